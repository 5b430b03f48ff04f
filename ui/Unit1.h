// The main window: the controls come from Unit1.ui; this class holds their handlers and the
// window's Enter-key rules.
#pragma once

#include <QWidget>
#include <memory>

namespace Ui {
class TForm1;
}

class QKeyEvent;

class TForm1 : public QWidget {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

 private slots:
  void Button1Click();
  void Button3Click();
  void Button2Click();
  void Label5Click();
  void Label6Click();
  void Button4Click();
  void EditCardNumEnter();
  void Button5Click();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::unique_ptr<Ui::TForm1> ui;
};
