// The main window: the controls come from Unit1.ui; this class holds their handlers and the
// window's Enter-key rules.
#pragma once

#include <QWidget>
#include <memory>

namespace Ui {
class TForm1;
}

class QDropEvent;
class QKeyEvent;
class TCardNumValidator;

class TForm1 : public QWidget {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

 private slots:
  // "查询": lists the region lines for the text of EditCardNum in Memo_show.
  void Button1Click();
  // "退出": closes the window, which ends the program.
  void Button3Click();
  // "更新": opens the maker's start page with the tool's name and version.
  void Button2Click();
  // "更多免费小工具": opens the maker's download section of free tools.
  void Label5Click();
  // The sharing site's name on the About page: opens that site.
  void Label6Click();
  // "正品行货": opens the shop's address as set.
  void Button4Click();
  // EditCardNum took the focus: Button1 becomes the default button for good.
  void EditCardNumEnter();
  // "在线": opens the maker's identity-number page with the typed number.
  void Button5Click();

 protected:
  // Reports EditCardNum taking the focus to EditCardNumEnter, hands drops onto it to
  // DropIntoEditCardNum, and keeps Enter with a modifier from pressing a button.
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Enter that no control used: presses the focused button, or the default button.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // A drop onto EditCardNum; one that the field's rule refuses leaves its source as it was.
  void DropIntoEditCardNum(QDropEvent& drop);

  std::unique_ptr<Ui::TForm1> ui;
  TCardNumValidator* cardNumRule_ = nullptr;  // EditCardNum's input rule, owned by the field
};
