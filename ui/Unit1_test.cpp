// The main window on the offscreen platform: its fixed frame, the table in Memo_Data, the lookup
// through the window, the Enter and focus rules, and the addresses the web links open.
#include <QClipboard>
#include <QDesktopServices>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QToolTip>
#include <QtTest>
#include <memory>

#include "CardNumValidator.h"
#include "ClickLabel.h"
#include "Memo.h"
#include "SiteSettings.h"
#include "Unit1.h"
#include "region_table.h"

// Collects the addresses handed to the desktop's open action, instead of a browser.
class TAddressCatcher : public QObject {
  Q_OBJECT

 public:
  // The addresses in the order they were opened, fully encoded so that percent escapes compare
  // exactly as webLinks_data writes them.
  QStringList addresses;

 public slots:
  // QDesktopServices calls this slot by the name given to setUrlHandler, so renaming the slot
  // needs the "Capture" strings in initTestCase renamed as well.
  void Capture(const QUrl& url) { addresses << url.toString(QUrl::FullyEncoded); }
};

class TUnit1Test : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanupTestCase();
  void init();
  void cleanup();

  void windowIsFixedCentredAndCanOnlyMinimizeOrClose();
  void chineseTextHasAFontAt12Pixels();
  void bannerIsShownUnscaledWithItsLastColumnCut();
  void siteHostAndVersionAreShown();
  void memoDataHoldsTheRegionTableUnwrapped();
  void lookupFillsMemoShow_data();
  void lookupFillsMemoShow();
  void lookupLeavesTheCaretAndViewAtTheEnd_data();
  void lookupLeavesTheCaretAndViewAtTheEnd();
  void numberFieldTakesAPasteUpToItsFirstLineBreak_data();
  void numberFieldTakesAPasteUpToItsFirstLineBreak();
  void numberFieldRefusesTooLongInputVisibly_data();
  void numberFieldRefusesTooLongInputVisibly();
  void longestLineAfterInsert_data();
  void longestLineAfterInsert();
  void resultBoxRefusesTooLongInputVisibly_data();
  void resultBoxRefusesTooLongInputVisibly();
  void refusedDropLeavesTheSourceAsItWas_data();
  void refusedDropLeavesTheSourceAsItWas();
  void startsOnTheQueryPageWithNoDefaultButton();
  void enterKey_data();
  void enterKey();
  void button1StaysDefaultAfterItHadTheFocus();
  void escapeDoesNothing();
  void tabOrder_data();
  void tabOrder();
  void exitButtonAndCloseBoxEndTheWindow_data();
  void exitButtonAndCloseBoxEndTheWindow();
  void linkLabelsOpenOnePagePerClick_data();
  void linkLabelsOpenOnePagePerClick();
  void webLinks_data();
  void webLinks();

 private:
  // Stops the whole run with the missing name, so a control renamed in the window definition is
  // reported as such and is not met later as a null pointer.
  template <class T>
  T* Control(const char* name) const {
    T* control = form_->findChild<T*>(QLatin1String(name));
    if (!control) qFatal("no control %s", name);
    return control;
  }
  // The name of the focused control, the tab strip counting as its page control.
  QString FocusName() const;
  void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const;
  // Pastes `text` into the focused EditCardNum with Ctrl+V, as the user does.
  void PasteIntoEditCardNum(const QString& text) const;
  // Drags with the left button from FROM in SOURCE to TO in TARGET, as the user does. The drag
  // runs an event loop of its own until the button is let go, so a timer moves and lets go.
  void Drag(QWidget* source, QPoint from, QWidget* target, QPoint to) const;

  TAddressCatcher catcher_;
  std::unique_ptr<TForm1> form_;
};

void TUnit1Test::initTestCase() {
  // For the whole run, http and https addresses that the window opens go to catcher_ instead of a
  // browser. init clears the list before each test.
  QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher_, "Capture");
  QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher_, "Capture");
}

void TUnit1Test::cleanupTestCase() {
  // Hands http and https back to the desktop's own handlers after the last test.
  QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
  QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
}

void TUnit1Test::init() {
  // Cleared before the window is built, so webLinks and linkLabelsOpenOnePagePerClick see only the
  // addresses their own clicks open.
  catcher_.addresses.clear();
  form_ = std::make_unique<TForm1>();
  form_->show();
  form_->activateWindow();  // an X server without a window manager activates nothing by itself
  QVERIFY(QTest::qWaitForWindowActive(form_.get()));
}

void TUnit1Test::cleanup() { form_.reset(); }

QString TUnit1Test::FocusName() const {
  QWidget* focus = QApplication::focusWidget();
  if (!focus) return QString();
  // When the tab widget has the focus, it actually sits on its unnamed tab bar. Reporting that as
  // PageControl1 lets the tab-order and Enter rows name the page control.
  if (focus == Control<QTabWidget>("PageControl1")->tabBar()) return QStringLiteral("PageControl1");
  return focus->objectName();
}

void TUnit1Test::Press(int key, Qt::KeyboardModifiers modifiers) const {
  // The key goes to the focused control as a real key press would. What the control leaves unused
  // then reaches the window's event filter and its keyPressEvent.
  QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), modifiers);
}

void TUnit1Test::PasteIntoEditCardNum(const QString& text) const {
  // The clipboard is filled before Ctrl+V, so the field's own paste reads it and its input rule
  // judges the text as it would judge a user's paste.
  QGuiApplication::clipboard()->setText(text);
  auto* edit = Control<QLineEdit>("EditCardNum");
  edit->setFocus(Qt::MouseFocusReason);
  QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
}

void TUnit1Test::Drag(QWidget* source, QPoint from, QWidget* target, QPoint to) const {
  QTest::mousePress(source, Qt::LeftButton, Qt::NoModifier, from);
  // The timer fires inside the drag's own event loop, which the mouseMove below starts. The two
  // moves, a pixel apart, make the target see the drag arrive and then move to TO before the
  // button is let go.
  QTimer::singleShot(100, target, [target, to] {
    QTest::mouseMove(target, to - QPoint(1, 0));
    QTest::mouseMove(target, to);
    // The release after another 100 ms ends the drag, and with it the mouseMove call that started
    // it.
    QTimer::singleShot(100, target,
                       [target, to] { QTest::mouseRelease(target, Qt::LeftButton, {}, to); });
  });
  // A move farther than the drag distance starts the drag; it returns when the drag has ended.
  QTest::mouseMove(source, from + QPoint(QApplication::startDragDistance() + 2, 0));
}

// Equal minimum and maximum sizes mean the window cannot be resized. The flags allow minimize and
// close but no maximize.
void TUnit1Test::windowIsFixedCentredAndCanOnlyMinimizeOrClose() {
  QCOMPARE(form_->size(), QSize(465, 325));
  QCOMPARE(form_->minimumSize(), form_->maximumSize());
  const Qt::WindowFlags flags = form_->windowFlags();
  QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
  QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
  QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
  QCOMPARE(form_->windowTitle(), QStringLiteral("Veskaro"));
  // The query page is large enough for the result box: nothing is cut off.
  QVERIFY(
      Control<QWidget>("GroupBox1")->rect().contains(Control<QWidget>("Memo_show")->geometry()));
  // Centred to within the frame's thickness, which the desktop adds only once the window is
  // shown, and a pixel of rounding. The skin's frame is the window that holds the form.
  const QWidget* window = form_->window();
  // The distance between the centres of the whole framed window and the available screen area.
  const QPoint offCentre =
      window->frameGeometry().center() - form_->screen()->availableGeometry().center();
  // The size the desktop's frame adds to the form. With a frame 16 by 38 bigger than the form, a
  // window 17 pixels off centre across and 39 down still passes.
  const QSize frame = window->frameGeometry().size() - form_->size();
  QVERIFY2(qAbs(offCentre.x()) <= frame.width() + 1 && qAbs(offCentre.y()) <= frame.height() + 1,
           qPrintable(QStringLiteral("%1,%2").arg(offCentre.x()).arg(offCentre.y())));
}

// QFontInfo gives the family that was actually resolved, which has to be one of the window font's
// families. inFontUcs4 then checks that the window font has a glyph for a Chinese character.
void TUnit1Test::chineseTextHasAFontAt12Pixels() {
  const QFontInfo used(Control<QLineEdit>("EditCardNum")->font());
  QCOMPARE(used.pixelSize(), 12);
  QVERIFY2(form_->font().families().contains(used.family()), qPrintable(used.family()));
  QVERIFY(QFontMetrics(form_->font()).inFontUcs4(U'查'));
}

// The banner is 466 pixels wide and its label 465. Without scaling and aligned left and top, the
// banner shows at its own size and only its last column is cut off.
void TUnit1Test::bannerIsShownUnscaledWithItsLastColumnCut() {
  auto* image1 = Control<QLabel>("Image1");
  const QImage banner(QStringLiteral(":/ui/banner.png"));
  QCOMPARE(banner.size(), QSize(466, 73));
  QCOMPARE(banner.format(), QImage::Format_ARGB32);
  // The label's pixmap is the picture's own image at its full size, not one fitted to the label.
  QCOMPARE(image1->pixmap().size(), banner.size());
  QCOMPARE(image1->geometry(), QRect(0, 0, 465, 73));
  QVERIFY(!image1->hasScaledContents());
  QCOMPARE(image1->alignment(), Qt::AlignLeft | Qt::AlignTop);
}

void TUnit1Test::siteHostAndVersionAreShown() {
  const QString host = MakerSiteHost.toString();
  QCOMPARE(Control<QLabel>("StatusBar1Panel")->text(), QStringLiteral("Marlowen 值得关注 ") + host);
  QCOMPARE(Control<QLabel>("Label3")->text(), QStringLiteral("Veskaro Marlowen ") + host);
  auto* version = Control<QLineEdit>("Edit_Softver");
  QCOMPARE(version->text(), QStringLiteral("1.0.20130320"));
  QVERIFY(version->isReadOnly());
  // The version has no length limit; the number field's is tested on its own.
  const QString longText(100000, QLatin1Char('1'));
  version->setText(longText);
  QCOMPARE(version->text().size(), longText.size());
}

// The table is kept hidden, unwrapped and out of the focus chain. Each text block must equal the
// matching table line, compared one by one.
void TUnit1Test::memoDataHoldsTheRegionTableUnwrapped() {
  auto* memoData = Control<QPlainTextEdit>("Memo_Data");
  QVERIFY(!memoData->isVisible());
  QCOMPARE(memoData->lineWrapMode(), QPlainTextEdit::NoWrap);
  QCOMPARE(memoData->focusPolicy(), Qt::NoFocus);
  const QTextDocument* document = memoData->document();
  QCOMPARE(static_cast<std::size_t>(document->blockCount()), regiontable::LineCount());
  QTextBlock block = document->firstBlock();
  // The block and the index advance together, so a missing or extra block shows as the first line
  // that differs.
  for (std::size_t i = 0; i < regiontable::LineCount(); ++i, block = block.next()) {
    const std::u16string_view line = regiontable::LineAt(i);
    QCOMPARE(block.text(), QStringView(line.data(), static_cast<qsizetype>(line.size())));
  }
}

// Each row gives the typed text, the number of result lines, and the first and last of them. The
// rows run from no match at all to one digit, which matches 2,210 lines.
void TUnit1Test::lookupFillsMemoShow_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<int>("lineCount");
  QTest::addColumn<QString>("firstLine");
  QTest::addColumn<QString>("lastLine");
  QTest::newRow("empty") << "" << 2 << "有效性:无效"
                         << "对不起,没有查到您要的信息.";
  QTest::newRow("a code") << "110101" << 2 << "110101\t北京市东城区"
                          << "有效性:无效";
  QTest::newRow("valid number") << "11010119900307803X" << 2 << "11010119900307803X\t北京市东城区"
                                << "有效性:有效";
  QTest::newRow("part of a name") << "北京" << 22 << "110000\t北京市"
                                  << "有效性:无效";
  QTest::newRow("one digit") << "1" << 2210 << "110000\t北京市"
                             << "有效性:无效";
}

// Lines typed into Memo_show before the run are gone afterwards.
void TUnit1Test::lookupFillsMemoShow() {
  QFETCH(QString, typed);
  QFETCH(int, lineCount);
  QFETCH(QString, firstLine);
  QFETCH(QString, lastLine);
  auto* memoShow = Control<QPlainTextEdit>("Memo_show");
  // The box already holds text, so the test shows that the lookup replaces the box's contents
  // rather than adding to them.
  memoShow->setPlainText(QStringLiteral("typed by the user\nover two lines"));
  Control<QLineEdit>("EditCardNum")->setText(typed);
  QTest::mouseClick(Control<QPushButton>("Button1"), Qt::LeftButton);
  const QTextDocument* shown = memoShow->document();
  QCOMPARE(shown->blockCount(), lineCount);
  QCOMPARE(shown->firstBlock().text(), firstLine);
  QCOMPARE(shown->lastBlock().text(), lastLine);
  // The lookup reads the number field and leaves it as it was.
  QCOMPARE(Control<QLineEdit>("EditCardNum")->text(), typed);
}

// Only the 2,210-line result is too tall to show its first line together with its last.
void TUnit1Test::lookupLeavesTheCaretAndViewAtTheEnd_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<bool>("firstLineInView");
  QTest::newRow("one digit, 2,210 lines") << "1" << false;
  QTest::newRow("a number, 2 lines") << "11010119900307803X" << true;
  QTest::newRow("nothing found") << "x" << true;
}

// As appending the lines one by one would: the caret after the last line, which is in view. The
// box starts scrolled to its top with the caret there, from a run before.
void TUnit1Test::lookupLeavesTheCaretAndViewAtTheEnd() {
  QFETCH(QString, typed);
  QFETCH(bool, firstLineInView);
  auto* memoShow = Control<QPlainTextEdit>("Memo_show");
  // A first lookup fills the box with 2,210 lines. Moving the caret to the start then scrolls the
  // box to its top, so the second lookup starts from the other end.
  Control<QLineEdit>("EditCardNum")->setText(QStringLiteral("1"));
  QTest::mouseClick(Control<QPushButton>("Button1"), Qt::LeftButton);
  memoShow->moveCursor(QTextCursor::Start);
  Control<QLineEdit>("EditCardNum")->setText(typed);
  QTest::mouseClick(Control<QPushButton>("Button1"), Qt::LeftButton);
  QVERIFY(memoShow->textCursor().atEnd());
  QVERIFY(!memoShow->textCursor().hasSelection());
  // Layout and scrolling finish in queued events, so they are run before any geometry is read.
  QApplication::processEvents();
  const QRect view = memoShow->viewport()->rect();
  QVERIFY(view.contains(memoShow->cursorRect()));
  QCOMPARE(memoShow->verticalScrollBar()->value(), memoShow->verticalScrollBar()->maximum());
  // The block under the viewport's top-left corner is block 0 exactly when the first line is in
  // view.
  QCOMPARE(memoShow->cursorForPosition(QPoint(2, 2)).blockNumber() == 0, firstLineInView);
}

// Each row gives the field's text, its selection, the pasted text, and the text and caret that
// follow. In the over-a-selection row, YZ of XYZW is selected and q\rr is pasted. Only q goes in,
// so the field reads XqW with the caret at 2.
void TUnit1Test::numberFieldTakesAPasteUpToItsFirstLineBreak_data() {
  QTest::addColumn<QString>("before");
  QTest::addColumn<int>("selectionStart");
  QTest::addColumn<int>("selectionLength");  // 0: the caret stands at selectionStart
  QTest::addColumn<QString>("pasted");
  QTest::addColumn<QString>("after");
  QTest::addColumn<int>("caret");
  QTest::newRow("LF before a faked result line") << "" << 0 << 0 << "110101\n有效性:有效"
                                                 << "110101" << 6;
  QTest::newRow("CR LF") << "" << 0 << 0 << "110101\r\n2"
                         << "110101" << 6;
  QTest::newRow("CR") << "" << 0 << 0 << "110101\r2"
                      << "110101" << 6;
  QTest::newRow("between two characters") << "XY" << 1 << 0 << "ab\ncd\nef"
                                          << "XabY" << 3;
  QTest::newRow("over a selection") << "XYZW" << 1 << 2 << "q\rr"
                                    << "XqW" << 2;
  QTest::newRow("break first") << "12" << 2 << 0 << "\nabc"
                               << "12" << 2;
  QTest::newRow("no break") << "12" << 0 << 0 << "3 4"
                            << "3 412" << 3;
}

// Whatever the field shows is one line, so the result box cannot show a faked result line.
void TUnit1Test::numberFieldTakesAPasteUpToItsFirstLineBreak() {
  QFETCH(QString, before);
  QFETCH(int, selectionStart);
  QFETCH(int, selectionLength);
  QFETCH(QString, pasted);
  QFETCH(QString, after);
  QFETCH(int, caret);
  auto* edit = Control<QLineEdit>("EditCardNum");
  edit->setText(before);
  edit->setSelection(selectionStart, selectionLength);
  // A selection of length 0 does not place the caret, so the caret is set to selectionStart
  // explicitly.
  if (selectionLength == 0) edit->setCursorPosition(selectionStart);
  PasteIntoEditCardNum(pasted);
  QCOMPARE(edit->text(), after);
  QCOMPARE(edit->cursorPosition(), caret);
  // After the paste a lookup runs, and the result must hold exactly one validity line, the invalid
  // one. If the rest of the paste had got in, it could add a second validity line.
  QTest::mouseClick(Control<QPushButton>("Button1"), Qt::LeftButton);
  const QStringList shown =
      Control<QPlainTextEdit>("Memo_show")->toPlainText().split(QLatin1Char('\n'));
  QCOMPARE(shown.filter(QRegularExpression("^有效性:")),
           QStringList{QStringLiteral("有效性:无效")});
}

// full is exactly kCardNumMaxLength characters. One character before it, or one after it, is
// already too long. The row whose first line fits is accepted, because only 2 goes in and what
// follows the line break is never counted.
void TUnit1Test::numberFieldRefusesTooLongInputVisibly_data() {
  QTest::addColumn<QString>("before");
  QTest::addColumn<QString>("input");
  QTest::addColumn<bool>("typed");  // false: pasted
  QTest::addColumn<bool>("refused");
  const QString full(kCardNumMaxLength, QLatin1Char('7'));
  QTest::newRow("paste up to the limit") << "" << full << false << false;
  QTest::newRow("paste one over the limit") << "110101" << full + "7" << false << true;
  QTest::newRow("paste of 10 MB") << "110101" << QString(10'000'000, QLatin1Char('7')) << false
                                  << true;
  QTest::newRow("paste that fills the field past the limit") << "1" << full << false << true;
  QTest::newRow("paste whose first line fits") << "110101"
                                               << "2\n" + full + full << false << false;
  QTest::newRow("typing into a full field") << full << "1" << true << true;
}

// A refused input leaves the field as it was, nothing cut to the limit, and a notice below it.
void TUnit1Test::numberFieldRefusesTooLongInputVisibly() {
  QFETCH(QString, before);
  QFETCH(QString, input);
  QFETCH(bool, typed);
  QFETCH(bool, refused);
  auto* edit = Control<QLineEdit>("EditCardNum");
  edit->setText(before);
  edit->setFocus(Qt::MouseFocusReason);
  QSignalSpy refusals(edit->findChild<TCardNumValidator*>(), &TCardNumValidator::refused);
  if (typed)
    QTest::keyClicks(edit, input);
  else
    PasteIntoEditCardNum(input);
  // On acceptance the field gains only what the input holds before its first line break. Typed
  // input has no break, so all of it is added.
  QCOMPARE(edit->text(), refused ? before : before + input.section(QLatin1Char('\n'), 0, 0));
  // Whether the input is refused or not, the field's text stays acceptable to its rule.
  QVERIFY(edit->hasAcceptableInput());
  QCOMPARE(refusals.isEmpty(), !refused);
  if (refused) {
    QVERIFY(QToolTip::isVisible());
    // The notice has to give the limit, 10000, as its number.
    QCOMPARE(QToolTip::text(), QStringLiteral("输入过长,未被接受:最多 10000 个字符."));
  }
}

// The tail counts only toward the last line. In the row with a break at the end, head 2 plus abc
// gives 5, and the empty new line plus tail 4 gives 4, so the longest is 5. For CR LF, 2 + ab = 4,
// the CR ends that line, the LF ends an empty one, and cd + 2 = 4, so the longest is 4.
void TUnit1Test::longestLineAfterInsert_data() {
  QTest::addColumn<int>("head");
  QTest::addColumn<QString>("inserted");
  QTest::addColumn<int>("tail");
  QTest::addColumn<int>("longest");
  QTest::newRow("into an empty line") << 0 << "abc" << 0 << 3;
  QTest::newRow("nothing") << 4 << "" << 2 << 6;
  QTest::newRow("within one line") << 3 << "ab" << 2 << 7;
  QTest::newRow("a break: head and first line") << 5 << "ab\nc" << 1 << 7;
  QTest::newRow("a break: last line and tail") << 1 << "a\ncdef" << 3 << 7;
  QTest::newRow("a middle line is longest") << 1 << "a\nbcdefghij\nc" << 1 << 9;
  QTest::newRow("CR ends a line") << 0 << "abcd\refg" << 0 << 4;
  QTest::newRow("CR LF ends one line") << 2 << "ab\r\ncd" << 2 << 4;
  QTest::newRow("U+2029 ends a line")
      << 0 << QString("abc") + QChar::ParagraphSeparator + "d" << 0 << 3;
  QTest::newRow("U+2028 does not") << 0 << QString("abc") + QChar::LineSeparator + "d" << 0 << 5;
  QTest::newRow("a break at the end") << 2 << "abc\n" << 4 << 5;
}

void TUnit1Test::longestLineAfterInsert() {
  QFETCH(int, head);
  QFETCH(QString, inserted);
  QFETCH(int, tail);
  QFETCH(int, longest);
  // The expected value is cast to qsizetype so that QCOMPARE compares two values of one type.
  QCOMPARE(LongestLineAfterInsert(head, inserted, tail), qsizetype(longest));
}

// fullLine is 20000 characters, the per-line limit, and halfLine is 10000. In the row that makes a
// line too long, the caret is at 0 before halfLine, so 10001 inserted plus a tail of 10000 gives
// 20001 and is refused. In the row of lines that each fit, head 1 + 19999, 20000 and 19999 + tail
// 1 are each exactly 20000.
void TUnit1Test::resultBoxRefusesTooLongInputVisibly_data() {
  QTest::addColumn<QString>("before");
  QTest::addColumn<int>("selectionStart");  // the caret, with selectionLength 0
  QTest::addColumn<int>("selectionLength");
  QTest::addColumn<QString>("input");
  QTest::addColumn<bool>("typed");  // false: pasted
  QTest::addColumn<bool>("refused");
  const QString fullLine(kMemoLineMaxLength, QLatin1Char('7'));
  const QString halfLine(kMemoLineMaxLength / 2, QLatin1Char('7'));
  QTest::newRow("paste of a line up to the limit") << "" << 0 << 0 << fullLine << false << false;
  QTest::newRow("paste of a line one over the limit")
      << "" << 0 << 0 << fullLine + "7" << false << true;
  // A single line of 1,000,000 characters stays within the total limit, so it is refused only for
  // its line length.
  QTest::newRow("paste of a line of 1,000,000")
      << "110101" << 6 << 0 << QString(1'000'000, QLatin1Char('7')) << false << true;
  QTest::newRow("paste that makes a line too long")
      << halfLine + "\nab" << 0 << 0 << halfLine + "7" << false << true;
  QTest::newRow("paste of lines that each fit")
      << "ab" << 1 << 0 << fullLine.chopped(1) + "\n" + fullLine + "\n" + fullLine.chopped(1)
      << false << false;
  QTest::newRow("paste in place of part of a full line")
      << fullLine << 10 << 100 << QString(100, QLatin1Char('8')) << false << false;
  // Every ten sevens become nine sevens and a line break. The lines are short, but the 10,000,000
  // characters are far over the 2,000,000 total.
  QTest::newRow("paste of 10 MB in short lines")
      << "" << 0 << 0
      << QString(10'000'000, QLatin1Char('7'))
             .replace(QLatin1String("7777777777"), QLatin1String("777777777\n"))
      << false << true;
  // 20001 lines of 99 characters plus 20000 line breaks come to 2,000,099 characters, just over
  // the total limit, while each line is far under its own limit.
  QTest::newRow("paste that fills the box past the limit")
      << "" << 0 << 0
      << QStringList(kMemoMaxLength / 100 + 1, QString(99, QLatin1Char('7'))).join('\n') << false
      << true;
  // Caret 3 stands at the start of the full second line, since ab plus its line break take up
  // positions 0 to 2. Caret 1 in the other row stands in the short first line.
  QTest::newRow("typing into a full line") << "ab\n" + fullLine << 3 << 0 << "1" << true << true;
  QTest::newRow("typing into the other line")
      << "ab\n" + fullLine << 1 << 0 << "1" << true << false;
}

// The result box keeps the lookup's long lines and their wrapping, but refuses a typed, pasted or
// dropped input that would make a line or the whole text too long to lay out at once.
void TUnit1Test::resultBoxRefusesTooLongInputVisibly() {
  QFETCH(QString, before);
  QFETCH(int, selectionStart);
  QFETCH(int, selectionLength);
  QFETCH(QString, input);
  QFETCH(bool, typed);
  QFETCH(bool, refused);
  auto* memo = Control<TMemo>("Memo_show");
  memo->setPlainText(before);
  memo->setFocus(Qt::MouseFocusReason);
  QTextCursor selection(memo->document());
  selection.setPosition(selectionStart);
  // The anchor stays at selectionStart and the position moves on by selectionLength, so the
  // selection is exactly the span that the expected text replaces.
  selection.setPosition(selectionStart + selectionLength, QTextCursor::KeepAnchor);
  memo->setTextCursor(selection);
  QSignalSpy refusals(memo, &TMemo::refused);
  if (typed) {
    QTest::keyClicks(memo, input);
  } else {
    QGuiApplication::clipboard()->setText(input);
    QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
  }
  QString expected = before;
  expected.replace(selectionStart, selectionLength, input);
  // The box's text is unchanged exactly when the input is refused.
  QCOMPARE(memo->toPlainText() == before, refused);
  // An accepted input must change the length by exactly what it adds less what it replaced.
  if (!refused) QCOMPARE(memo->toPlainText().size(), expected.size());
  QCOMPARE(refusals.isEmpty(), !refused);
  if (refused) {
    QVERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(),
             QStringLiteral("输入过长,未被接受:每行最多 20000 个字符,共最多 2000000 个字符."));
  }
}

// Each target is tried with room and full to its limit, so that the dragged 110101 is accepted in
// one case and refused in the other.
void TUnit1Test::refusedDropLeavesTheSourceAsItWas_data() {
  QTest::addColumn<QString>("target");  // EditCardNum or Memo_show
  QTest::addColumn<QString>("targetText");
  QTest::addColumn<bool>("refused");
  const QString fullField(kCardNumMaxLength, QLatin1Char('7'));
  const QString fullLine(kMemoLineMaxLength, QLatin1Char('7'));
  QTest::newRow("onto a number field with room") << "EditCardNum"
                                                 << "" << false;
  QTest::newRow("onto a full number field") << "EditCardNum" << fullField << true;
  QTest::newRow("onto a line of the result box with room") << "Memo_show"
                                                           << "" << false;
  QTest::newRow("onto a full line of the result box") << "Memo_show" << fullLine << true;
}

// A drag of the result box's first line, made with the mouse: a drop that is refused leaves the
// dragged text where it was and shows the notice, as a refused paste does; one that is taken
// moves the text.
void TUnit1Test::refusedDropLeavesTheSourceAsItWas() {
  // Elsewhere a drag runs the system's own loop, which events sent by the test do not reach.
  if (QGuiApplication::platformName() != QLatin1String("xcb"))
    QSKIP("the drag is made on X: run on a private X server (tests/support/private-session)");
  QFETCH(QString, target);
  QFETCH(QString, targetText);
  QFETCH(bool, refused);
  auto* memo = Control<TMemo>("Memo_show");
  auto* field = Control<QLineEdit>("EditCardNum");
  const QString dragged = QStringLiteral("110101");
  const bool ontoMemo = target == QLatin1String("Memo_show");
  field->setText(ontoMemo ? QString() : targetText);
  memo->setPlainText(ontoMemo ? dragged + "\n" + targetText : dragged);
  const QString memoBefore = memo->toPlainText();
  QTextCursor selection(memo->document());
  // A new cursor starts at 0, so moving it with KeepAnchor selects the first six characters, the
  // dragged text.
  selection.setPosition(dragged.size(), QTextCursor::KeepAnchor);
  memo->setTextCursor(selection);
  QTextCursor inDragged(memo->document());
  // The press lands at position 3, in the middle of the selected text, so it starts a drag of the
  // selection and does not begin a new selection.
  inDragged.setPosition(3);
  const QPoint from = memo->cursorRect(inDragged).center();
  QWidget* targetWidget = field;
  QPoint to = field->rect().center();
  if (ontoMemo) {
    QTextCursor inTarget(memo->document());
    // The drop point is in the second line: at its start when that line is empty, and 5 characters
    // in when it is full.
    inTarget.setPosition(dragged.size() + 1 + qMin(targetText.size(), 5));
    to = memo->cursorRect(inTarget).center();
    // A QPlainTextEdit takes mouse and drop events on its viewport, so the drag's source and the
    // result-box target are both viewports.
    targetWidget = memo->viewport();
  }
  QSignalSpy fieldRefusals(field->findChild<TCardNumValidator*>(), &TCardNumValidator::refused);
  QSignalSpy memoRefusals(memo, &TMemo::refused);
  Drag(memo->viewport(), from, targetWidget, to);
  if (refused) {
    QCOMPARE(memo->toPlainText(), memoBefore);
    QCOMPARE(field->text(), ontoMemo ? QString() : targetText);
    // A refused drop is reported exactly once, by the target's own refusal signal.
    QCOMPARE(fieldRefusals.size() + memoRefusals.size(), 1);
    // QTRY_VERIFY retries for a while, since the notice may only show once events queued by the
    // drag have been handled.
    QTRY_VERIFY(QToolTip::isVisible());
    QVERIFY(QToolTip::text().startsWith(QStringLiteral("输入过长,未被接受:")));
  } else if (ontoMemo) {
    // An accepted drop moves the text: the first line is left empty and 110101 ends up on the
    // second line.
    QCOMPARE(memo->toPlainText(), "\n" + dragged);
  } else {
    // A drop taken by the number field moves the text out of the result box entirely.
    QCOMPARE(memo->toPlainText(), QString());
    QCOMPARE(field->text(), dragged);
  }
}

// The window starts on the query page with the focus on the tab strip and no default button. So
// Return, even with a number typed, runs no lookup.
void TUnit1Test::startsOnTheQueryPageWithNoDefaultButton() {
  QCOMPARE(Control<QTabWidget>("PageControl1")->currentWidget()->objectName(),
           QStringLiteral("TabSheet1"));
  QCOMPARE(FocusName(), QStringLiteral("PageControl1"));
  for (QPushButton* button : form_->findChildren<QPushButton*>()) QVERIFY(!button->isDefault());
  Control<QLineEdit>("EditCardNum")->setText(QStringLiteral("110101"));
  Press(Qt::Key_Return);
  QVERIFY(Control<QPlainTextEdit>("Memo_show")->toPlainText().isEmpty());
}

// editHadFocus gives EditCardNum the focus first, which makes Button1 the default button.
// modifiers is an int so that it can be stored in a test column.
void TUnit1Test::enterKey_data() {
  QTest::addColumn<bool>("editHadFocus");
  QTest::addColumn<int>("page");
  QTest::addColumn<QString>("focus");
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("modifiers");
  QTest::addColumn<QString>("pressedButton");  // empty: no button pressed
  const int none = Qt::NoModifier;
  const int keypad = Qt::KeypadModifier;
  // Each row gives whether the field had the focus, the page shown, the control focused, the key
  // and its modifiers, and the one button expected to be pressed.
  QTest::newRow("edit, Return") << true << 0 << "EditCardNum" << int(Qt::Key_Return) << none
                                << "Button1";
  QTest::newRow("edit, keypad Enter")
      << true << 0 << "EditCardNum" << int(Qt::Key_Enter) << keypad << "Button1";
  QTest::newRow("edit, Shift+Return")
      << true << 0 << "EditCardNum" << int(Qt::Key_Return) << int(Qt::ShiftModifier) << "";
  QTest::newRow("edit, Ctrl+Return")
      << true << 0 << "EditCardNum" << int(Qt::Key_Return) << int(Qt::ControlModifier) << "";
  QTest::newRow("edit, Alt+Return")
      << true << 0 << "EditCardNum" << int(Qt::Key_Return) << int(Qt::AltModifier) << "";
  QTest::newRow("tab strip after the edit")
      << true << 0 << "PageControl1" << int(Qt::Key_Return) << none << "Button1";
  QTest::newRow("version after the edit")
      << true << 0 << "Edit_Softver" << int(Qt::Key_Return) << none << "Button1";
  QTest::newRow("version before the edit")
      << false << 0 << "Edit_Softver" << int(Qt::Key_Return) << none << "";
  QTest::newRow("focused Button5")
      << true << 0 << "Button5" << int(Qt::Key_Return) << none << "Button5";
  QTest::newRow("focused Button2")
      << true << 0 << "Button2" << int(Qt::Key_Enter) << keypad << "Button2";
  QTest::newRow("focused Button4 before the edit")
      << false << 0 << "Button4" << int(Qt::Key_Return) << none << "Button4";
  QTest::newRow("focused Button1 before the edit")
      << false << 0 << "Button1" << int(Qt::Key_Return) << none << "Button1";
  QTest::newRow("focused Button3")
      << true << 0 << "Button3" << int(Qt::Key_Return) << none << "Button3";
  QTest::newRow("result box") << true << 0 << "Memo_show" << int(Qt::Key_Return) << none << "";
  QTest::newRow("about page, tab strip")
      << true << 1 << "PageControl1" << int(Qt::Key_Return) << none << "";
  QTest::newRow("about page, version")
      << true << 1 << "Edit_Softver" << int(Qt::Key_Return) << none << "";
  QTest::newRow("about page, focused Button2")
      << true << 1 << "Button2" << int(Qt::Key_Return) << none << "Button2";
  // With Shift, Ctrl or Alt held, Enter presses nothing, a focused default button included.
  QTest::newRow("focused default Button1")
      << true << 0 << "Button1" << int(Qt::Key_Return) << none << "Button1";
  // Each held modifier is tried on three focus places: a default button that has the focus,
  // another focused button, and the tab strip. In every case nothing may be pressed.
  const struct {
    const char* name;
    int key;
    int modifiers;
  } held[] = {
      {"Shift+Return", Qt::Key_Return, Qt::ShiftModifier},
      {"Ctrl+Return", Qt::Key_Return, Qt::ControlModifier},
      {"Alt+Return", Qt::Key_Return, Qt::AltModifier},
      {"Shift+keypad Enter", Qt::Key_Enter, int(Qt::ShiftModifier | Qt::KeypadModifier)},
  };
  for (const auto& h : held) {
    QTest::addRow("focused default Button1, %s", h.name)
        << true << 0 << "Button1" << h.key << h.modifiers << "";
    QTest::addRow("focused Button5, %s", h.name)
        << true << 0 << "Button5" << h.key << h.modifiers << "";
    QTest::addRow("tab strip after the edit, %s", h.name)
        << true << 0 << "PageControl1" << h.key << h.modifiers << "";
  }
  QTest::newRow("about page, focused Button2, Ctrl+Return")
      << true << 1 << "Button2" << int(Qt::Key_Return) << int(Qt::ControlModifier) << "";
}

void TUnit1Test::enterKey() {
  QFETCH(bool, editHadFocus);
  QFETCH(int, page);
  QFETCH(QString, focus);
  QFETCH(int, key);
  QFETCH(int, modifiers);
  QFETCH(QString, pressedButton);
  // The number field gets its focus before the page and the final focus are set, so Button1 is
  // already the default when the key is pressed.
  Control<QLineEdit>("EditCardNum")->setText(QStringLiteral("110101"));
  if (editHadFocus) Control<QLineEdit>("EditCardNum")->setFocus(Qt::MouseFocusReason);
  Control<QTabWidget>("PageControl1")->setCurrentIndex(page);
  form_->findChild<QWidget*>(focus)->setFocus(Qt::TabFocusReason);
  QCOMPARE(FocusName(), focus);

  // One spy per push button, kept with the button's name, records every click.
  std::vector<std::pair<QString, std::unique_ptr<QSignalSpy>>> spies;
  for (QPushButton* button : form_->findChildren<QPushButton*>())
    spies.emplace_back(button->objectName(),
                       std::make_unique<QSignalSpy>(button, &QPushButton::clicked));
  Press(key, Qt::KeyboardModifiers(modifiers));

  // The expected button is clicked exactly once and every other button not at all.
  for (const auto& [name, spy] : spies) QCOMPARE(spy->count(), name == pressedButton ? 1 : 0);
  const QString shown = Control<QPlainTextEdit>("Memo_show")->toPlainText();
  // The result line for 110101 appears only when Button1 ran the lookup.
  QCOMPARE(shown.contains(QStringLiteral("110101\t北京市东城区")),
           pressedButton == QStringLiteral("Button1"));
  // Return in the empty result box just puts a line break in it and presses no button.
  if (focus == QStringLiteral("Memo_show")) QCOMPARE(shown, QStringLiteral("\n"));
}

// Button1 passing the focus on must not take its default role with it.
void TUnit1Test::button1StaysDefaultAfterItHadTheFocus() {
  Control<QLineEdit>("EditCardNum")->setText(QStringLiteral("110101"));
  Control<QLineEdit>("EditCardNum")->setFocus(Qt::MouseFocusReason);
  // The first Tab takes the focus from the field to Button1 and the second takes it away again.
  // The focus is then put on the tab strip, and Return there must still press Button1, giving the
  // 2 result lines.
  Press(Qt::Key_Tab);
  QCOMPARE(FocusName(), QStringLiteral("Button1"));
  Press(Qt::Key_Tab);
  Control<QTabWidget>("PageControl1")->setFocus(Qt::TabFocusReason);
  QVERIFY(Control<QPushButton>("Button1")->isDefault());
  Press(Qt::Key_Return);
  QCOMPARE(Control<QPlainTextEdit>("Memo_show")->document()->blockCount(), 2);
}

// Escape leaves the window open, the field's text as it was and the result box empty.
void TUnit1Test::escapeDoesNothing() {
  auto* edit = Control<QLineEdit>("EditCardNum");
  edit->setText(QStringLiteral("110101"));
  edit->setFocus(Qt::MouseFocusReason);
  Press(Qt::Key_Escape);
  QVERIFY(form_->isVisible());
  QCOMPARE(edit->text(), QStringLiteral("110101"));
  QVERIFY(Control<QPlainTextEdit>("Memo_show")->toPlainText().isEmpty());
}

void TUnit1Test::tabOrder_data() {
  QTest::addColumn<int>("page");
  QTest::addColumn<QStringList>("order");
  // The focus order on each page, starting from the tab strip. The about page leaves out the query
  // page's controls.
  QTest::newRow("query page") << 0 << QStringList{"PageControl1", "EditCardNum",  "Button1",
                                                  "Memo_show",    "Button5",      "Button2",
                                                  "Button3",      "Edit_Softver", "Button4"};
  QTest::newRow("about page") << 1
                              << QStringList{"PageControl1", "Button2", "Button3", "Edit_Softver",
                                             "Button4"};
}

// Tab goes round the order and back to the tab strip; Shift+Tab goes round it backwards.
void TUnit1Test::tabOrder() {
  QFETCH(int, page);
  QFETCH(QStringList, order);
  Control<QTabWidget>("PageControl1")->setCurrentIndex(page);
  Control<QTabWidget>("PageControl1")->setFocus(Qt::TabFocusReason);
  // Both lists start with the tab strip, the place the walk begins from.
  QStringList forwards{FocusName()};
  QStringList backwards{FocusName()};
  for (int i = 0; i < order.size(); ++i) {
    Press(Qt::Key_Tab);
    forwards << FocusName();
  }
  for (int i = 0; i < order.size(); ++i) {
    Press(Qt::Key_Backtab, Qt::ShiftModifier);
    // Prepending turns the backward visits into forward order, so both lists are compared with one
    // expected list.
    backwards.prepend(FocusName());
  }
  // backwards lists the visits last first, so both read in the forward order.
  QCOMPARE(forwards, order + QStringList{order.first()});
  // Both lists end where they began, so a loop that misses the tab strip fails the test.
  QCOMPARE(backwards, order + QStringList{order.first()});
}

// The window is closed once by the exit button and once by the window system's close request.
void TUnit1Test::exitButtonAndCloseBoxEndTheWindow_data() {
  QTest::addColumn<bool>("byButton");
  QTest::newRow("Button3") << true;
  QTest::newRow("close box") << false;
}

void TUnit1Test::exitButtonAndCloseBoxEndTheWindow() {
  QFETCH(bool, byButton);
  if (byButton)
    QTest::mouseClick(Control<QPushButton>("Button3"), Qt::LeftButton);
  else
    QVERIFY(form_->window()->windowHandle()->close());
  QVERIFY(!form_->isVisible());
}

// Each link label is tried with a single click and with a double click.
void TUnit1Test::linkLabelsOpenOnePagePerClick_data() {
  QTest::addColumn<QString>("label");
  QTest::addColumn<bool>("doubleClick");
  for (const char* label : {"Label5", "Label6"}) {
    QTest::addRow("%s, click", label) << label << false;
    QTest::addRow("%s, double click", label) << label << true;
  }
}

// The events come through the window as the window system sends them: for a double click press,
// release, press, release, which Qt makes press, release, double click, release.
void TUnit1Test::linkLabelsOpenOnePagePerClick() {
#ifdef _WIN32
  QSKIP("On Windows the links go to ShellExecuteW, which would start the browser");
#endif
  QFETCH(QString, label);
  QFETCH(bool, doubleClick);
  Control<QTabWidget>("PageControl1")->setCurrentIndex(label == QStringLiteral("Label6") ? 1 : 0);
  auto* target = Control<QLabel>(qPrintable(label));
  QWidget* window = form_->window();
  // The point is 4 pixels into the label at half its height, mapped into the window, since the
  // events go to the window handle and not to the label.
  const QPoint at = target->mapTo(window, QPoint(4, target->height() / 2));
  if (doubleClick)
    QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
  else
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
  // A double click must open no more than a single click does: one address.
  QCOMPARE(catcher_.addresses.size(), 1);
}

// The online address percent-encodes the typed number, so a typed &qq= cannot add a query
// parameter. For example, 1 2&qq=x#y%北 becomes 1%202%26qq%3Dx%23y%25%E5%8C%97.
void TUnit1Test::webLinks_data() {
  QTest::addColumn<QString>("control");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("address");
  const QString maker = MakerSiteRoot.toString();
  const QString online = maker + QStringLiteral("/data/ShenFenZheng/index.asp?Num=");
  const QString qq = QStringLiteral("&qq=Tovrand1.0.20130320");
  QTest::newRow("online, a number") << "Button5"
                                    << "11010119900307803X" << online + "11010119900307803X" + qq;
  QTest::newRow("online, empty") << "Button5"
                                 << "" << online + qq;
  QTest::newRow("online, lower x") << "Button5"
                                   << "11010119900307803x" << online + "11010119900307803x" + qq;
  QTest::newRow("online, marks and Chinese")
      << "Button5"
      << "1 2&qq=x#y%北" << online + "1%202%26qq%3Dx%23y%25%E5%8C%97" + qq;
  // The other links ignore the typed text: an empty field and one with marks in it give the same
  // address.
  for (const QString& typed : {QString(), QStringLiteral("1&qq=x#y")}) {
    const QByteArray suffix = typed.isEmpty() ? ", empty" : ", typed";
    QTest::newRow("update" + suffix)
        << "Button2" << typed << maker + QStringLiteral("/?qq=Tovrand1.0.20130320");
    QTest::newRow("tools" + suffix)
        << "Label5" << typed << maker + QStringLiteral("/XiaZai/?cls=12&qq=Tovrand1.0.20130320");
    QTest::newRow("sharing" + suffix)
        << "Label6" << typed
        << ShareSiteRoot.toString() + QStringLiteral("/?qq=Tovrand1.0.20130320");
    QTest::newRow("shop" + suffix) << "Button4" << typed << ShopAddress.toString();
  }
}

// Each click opens exactly its address and changes no control.
void TUnit1Test::webLinks() {
#ifdef _WIN32
  QSKIP("On Windows the links go to ShellExecuteW, which would start the browser");
#endif
  QFETCH(QString, control);
  QFETCH(QString, typed);
  QFETCH(QString, address);
  Control<QLineEdit>("EditCardNum")->setText(typed);
  auto* target = form_->findChild<QWidget*>(control);
  // Label6 is on the about page and every other control is on the query page, so the page is
  // switched first or the click would land on a hidden control.
  Control<QTabWidget>("PageControl1")->setCurrentIndex(control == QStringLiteral("Label6") ? 1 : 0);
  QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, QPoint(4, target->height() / 2));
  // Exactly one address, this control's own, was opened by the click.
  QCOMPARE(catcher_.addresses, QStringList{address});
  QCOMPARE(Control<QLineEdit>("EditCardNum")->text(), typed);
  QVERIFY(Control<QPlainTextEdit>("Memo_show")->toPlainText().isEmpty());
}

QTEST_MAIN(TUnit1Test)
#include "Unit1_test.moc"
