#include "Unit1.h"

#include <QApplication>
#include <QDropEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStyle>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolTip>
#include <string_view>

#include "AccessibleTree.h"
#include "CardNumValidator.h"
#include "Memo.h"
#include "SiteSettings.h"
#include "WebLinks.h"
#include "lookup.h"
#include "ui_Unit1.h"

namespace {

// Fixed border with the system menu, minimize and close buttons; no maximize.
constexpr Qt::WindowFlags kWindowFlags = Qt::Window | Qt::CustomizeWindowHint |
                                         Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                         Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;

// The window font: "宋体" at 12 px, falling back to the CJK serif and sans faces of a Linux
// desktop.
QFont WindowFont(QFont font) {
  font.setFamilies({QStringLiteral("SimSun"), QStringLiteral("宋体"), QStringLiteral("NSimSun"),
                    QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Source Han Serif SC"),
                    QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Zen Hei")});
  font.setPixelSize(12);
  return font;
}

// The lines lineAt(0) to lineAt(count - 1) as one text, a line break between two lines.
template <class LineAt>
QString JoinedLines(std::size_t count, LineAt lineAt) {
  QString text;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) text += QLatin1Char('\n');
    text += QStringView(lineAt(i));
  }
  return text;
}

// A QString's code units as a view, without a copy.
std::u16string_view ViewOf(const QString& text) {
  return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

// The lines of a plain-text box, for the lookup: one line per text block.
class TMemoLines : public lookup::TLineHolder {
 public:
  explicit TMemoLines(const QTextDocument& document) : document_(document) {}

  std::size_t LineCount() const override {
    return static_cast<std::size_t>(document_.blockCount());
  }

  // The view stays valid until the next call: it shows the holder's copy of the line.
  std::u16string_view LineAt(std::size_t index) const override {
    line_ = document_.findBlockByNumber(static_cast<int>(index)).text();
    return ViewOf(line_);
  }

 private:
  const QTextDocument& document_;
  mutable QString line_;
};

// Enter or keypad Enter, whatever modifiers are held.
bool IsEnterKey(const QKeyEvent& event) {
  return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
}

// Enter or keypad Enter with no Shift, Ctrl, Alt or Meta held.
bool IsPlainEnter(const QKeyEvent& event) {
  return IsEnterKey(event) && (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// Shows TEXT right below CONTROL, as the notice that an input was refused.
void ShowRefusalNotice(QWidget& control, const QString& text) {
  QToolTip::showText(control.mapToGlobal(QPoint(0, control.height())), text, &control);
}

}  // namespace

// The region table is the one thing the window definition cannot hold well (59,161 characters),
// so the constructor puts it into Memo_Data, and the number field's input rule, which a window
// definition cannot state, is set here too; everything else comes from Unit1.ui.
TForm1::TForm1(QWidget* parent)
    : QWidget(parent, kWindowFlags), ui(std::make_unique<Ui::TForm1>()) {
  ui->setupUi(this);
  KeepOutOfAccessibility(ui->Memo_Data);  // the table is no text for a screen reader to read out
  setFont(WindowFont(font()));
  ui->StatusBar1->setFont(QApplication::font(ui->StatusBar1));  // the desktop's status-bar font
  const lookup::TLineHolder& table = lookup::BuiltInTable();
  ui->Memo_Data->setPlainText(
      JoinedLines(table.LineCount(), [&table](std::size_t i) { return table.LineAt(i); }));
  ui->EditCardNum->installEventFilter(this);
  for (QPushButton* button : findChildren<QPushButton*>()) button->installEventFilter(this);
  // A refused input leaves the field or the result box as it was, and says so right below it.
  cardNumRule_ = &ApplyCardNumRule(*ui->EditCardNum);
  connect(cardNumRule_, &TCardNumValidator::refused, this, [this] {
    ShowRefusalNotice(*ui->EditCardNum,
                      QStringLiteral("输入过长,未被接受:最多 %1 个字符.").arg(kCardNumMaxLength));
  });
  connect(ui->Memo_show, &TMemo::refused, this, [this] {
    ShowRefusalNotice(*ui->Memo_show,
                      QStringLiteral("输入过长,未被接受:每行最多 %1 个字符,共最多 %2 个字符.")
                          .arg(kMemoLineMaxLength)
                          .arg(kMemoMaxLength));
  });
  move(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen()->availableGeometry())
           .topLeft());
}

TForm1::~TForm1() = default;

// The lookup command: Memo_show gets the result lines for the text of EditCardNum, in one update,
// and is left as appending them one by one would leave it: the caret after the last line, which
// is scrolled into view, so that the validity line is what the user sees.
void TForm1::Button1Click() {
  const QString typedText = ui->EditCardNum->text();
  const TMemoLines table(*ui->Memo_Data->document());
  const std::vector<std::u16string> lines = lookup::LookUp(ViewOf(typedText), table);
  ui->Memo_show->setPlainText(
      JoinedLines(lines.size(), [&lines](std::size_t i) { return QStringView(lines[i]); }));
  ui->Memo_show->moveCursor(QTextCursor::End);
}

void TForm1::Button3Click() { close(); }

void TForm1::Button2Click() {
  weblinks::OpenAddress(*this, weblinks::UpdateAddress(MakerSiteRoot, ui->Edit_Softver->text()));
}

void TForm1::Label5Click() {
  weblinks::OpenAddress(*this, weblinks::MoreToolsAddress(MakerSiteRoot, ui->Edit_Softver->text()));
}

void TForm1::Label6Click() {
  weblinks::OpenAddress(*this, weblinks::ShareAddress(ShareSiteRoot, ui->Edit_Softver->text()));
}

void TForm1::Button4Click() { weblinks::OpenAddress(*this, ShopAddress.toString()); }

// From the first time EditCardNum takes the focus, Button1 is the default button for good.
void TForm1::EditCardNumEnter() { ui->Button1->setDefault(true); }

void TForm1::Button5Click() {
  const QString cardNumber = ui->EditCardNum->text();
  weblinks::OpenAddress(
      *this, weblinks::OnlineAddress(MakerSiteRoot, cardNumber, ui->Edit_Softver->text()));
}

// A default button would press itself on Enter with Shift, Ctrl or Alt held too: on a button, as
// everywhere else in the window, Enter with a modifier presses nothing.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ui->EditCardNum && event->type() == QEvent::FocusIn) EditCardNumEnter();
  if (watched == ui->EditCardNum && event->type() == QEvent::Drop) {
    DropIntoEditCardNum(static_cast<QDropEvent&>(*event));
    return true;
  }
  if (event->type() == QEvent::KeyPress && qobject_cast<QPushButton*>(watched)) {
    const auto& key = static_cast<const QKeyEvent&>(*event);
    if (IsEnterKey(key) && !IsPlainEnter(key)) return true;
  }
  return QWidget::eventFilter(watched, event);
}

// The field takes a drop as accepted before its rule sees the text, and a moved text would then
// be taken from its source even when the rule refuses it: a refused drop is made to count as
// refused.
void TForm1::DropIntoEditCardNum(QDropEvent& drop) {
  bool refused = false;
  // The connection ends below, before refused does.
  const QMetaObject::Connection watch =
      connect(cardNumRule_, &TCardNumValidator::refused, this,
              [&refused] { refused = true; });           // clazy:exclude=lambda-in-connect
  static_cast<QObject*>(ui->EditCardNum)->event(&drop);  // the field's own handling
  disconnect(watch);
  if (refused) {
    drop.setDropAction(Qt::IgnoreAction);
    drop.ignore();
  }
}

// Enter that the focused control leaves unused: a focused button is pressed, otherwise the
// default button when there is one and its page is shown. Everything else does nothing.
// The buttons keep autoDefault off: outside a QDialog an auto-default button drops its default
// role when it loses the focus, which would undo EditCardNumEnter.
void TForm1::keyPressEvent(QKeyEvent* event) {
  if (IsPlainEnter(*event)) {
    if (auto* focusedButton = qobject_cast<QPushButton*>(focusWidget())) {
      focusedButton->click();
      return;
    }
    if (ui->Button1->isDefault() && ui->Button1->isVisibleTo(this)) {
      ui->Button1->click();
      return;
    }
  }
  QWidget::keyPressEvent(event);
}
