// The main window under its skin component SkinData1: the settings its definition gives, the
// frame around an unchanged client area, and every way of closing ending the event loop with 0.
#include <QAccessible>
#include <QApplication>
#include <QHash>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "EventLoop.h"
#include "Unit1.h"
#include "skindata.h"
#include "skinframe.h"

namespace {

// Looks the skin component up by object name among all of FORM's descendants and gives null when
// there is none. skinSettingsComeFromTheDefinition checks for that null before it reads any
// setting.
TSkinData* SkinOf(const QWidget& form) {
  return form.findChild<TSkinData*>(QStringLiteral("SkinData1"));
}

}  // namespace

// Each test gets a new window from init, shown and active, and loses it in cleanup, so no focus,
// text or skin state carries from one test to the next.
class TUnit1SkinTest : public QObject {
  Q_OBJECT

 private slots:
  // The window has to be active before a test runs. The Alt+F4 row sends its key to
  // QApplication::focusWidget(), which is null while no window is active. The QVERIFY fails the
  // test here when activation never comes.
  void init() {
    form_ = std::make_unique<TForm1>();
    form_->show();
    form_->activateWindow();  // an X server without a window manager activates nothing by itself
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
  }
  void cleanup() {
    form_.reset();
    // Delivers the DeferredDelete events now, so every object handed to deleteLater while the
    // window went away is gone before the next test builds a new window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Compares each setting the window definition gives the skin component. The control flags are
  // compared as one whole set, so a flag added to the definition fails the test just as a dropped
  // one does.
  void skinSettingsComeFromTheDefinition() {
    const TSkinData* skin = SkinOf(*form_);
    QVERIFY(skin);
    QVERIFY(skin->Active());
    QCOMPARE(skin->SkinFormtype(), TSkinData::sfMainform);
    // The flags are OR-ed into one TSkinControls value, so the order they are listed in does not
    // matter.
    QCOMPARE(skin->SkinControls(),
             TSkinData::TSkinControls(
                 TSkinData::xcMainMenu | TSkinData::xcPopupMenu | TSkinData::xcToolbar |
                 TSkinData::xcControlbar | TSkinData::xcCombo | TSkinData::xcCheckBox |
                 TSkinData::xcRadioButton | TSkinData::xcProgress | TSkinData::xcScrollbar |
                 TSkinData::xcEdit | TSkinData::xcButton | TSkinData::xcBitBtn |
                 TSkinData::xcSpeedButton | TSkinData::xcSpin | TSkinData::xcPanel |
                 TSkinData::xcGroupBox | TSkinData::xcStatusBar | TSkinData::xcTab |
                 TSkinData::xcTrackBar));
    QCOMPARE(skin->DisableTag(), 99);
    QCOMPARE(skin->Options(),
             TSkinData::xoPreview | TSkinData::xoToolbarBK | TSkinData::xoCaptionButtonHint);
    QCOMPARE(skin->MenuUpdate(), true);
    QCOMPARE(skin->MenuMerge(), false);
    QCOMPARE(skin->SkinStore(), QStringLiteral("(Good)"));
    QCOMPARE(skin->Version(), QStringLiteral("5.60.03.29"));
  }

  // Under the skin, form_ is not a window of its own: form_->window() is the frame that holds it.
  // So the title and flags are read from the frame, and the form's geometry is in the frame's
  // coordinates.
  void frameHoldsTheClientAreaUnchanged() {
    auto* frame = qobject_cast<TSkinFrame*>(form_->window());
    QVERIFY(frame);
    QVERIFY(frame->windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(frame->windowTitle(), QStringLiteral("Veskaro"));
    QVERIFY(frame->TitleBar()->MinimizeButton()->isVisible());
    QVERIFY(frame->TitleBar()->CloseButton()->isVisible());
    // The client area keeps the 465 by 325 size that the window has without the skin, placed at
    // the frame's client offset.
    QCOMPARE(form_->geometry(), QRect(TSkinFrame::ClientOffset(), QSize(465, 325)));
    // QRect::bottom() is top + height - 1, so the + 1 makes the client start on the first row
    // below the title bar, with no gap and no overlap.
    QCOMPARE(form_->y(), frame->TitleBar()->geometry().bottom() + 1);
    // A Manhattan distance of at most 2 between the two centres leaves a pixel of rounding on each
    // axis.
    QVERIFY((frame->geometry().center() - frame->screen()->availableGeometry().center())
                .manhattanLength() <= 2);

    // The same window without the skin: every control stands where it stands under the skin.
    TForm1 plain;
    SkinOf(plain)->setActive(false);
    plain.setProperty("tag", 99);  // SkinData1 of form_ leaves it alone too
    plain.show();
    // Only exposure is awaited, since this window gets no keys and form_ stays the active one.
    QVERIFY(QTest::qWaitForWindowExposed(&plain));
    // With the skin inactive, the form stays a top-level window and gets no frame around it.
    QVERIFY(plain.isWindow());
    // Both trees were built alike, so their widgets pair up in order, inner parts included.
    const QList<QWidget*> mine = form_->findChildren<QWidget*>();
    const QList<QWidget*> theirs = plain.findChildren<QWidget*>();
    QCOMPARE(mine.size(), theirs.size());
    for (qsizetype i = 0; i < mine.size(); ++i) {
      QCOMPARE(mine[i]->objectName(), theirs[i]->objectName());
      // Each rectangle is mapped into its own form, so the frame's offset drops out. Only the
      // positions inside the client area are compared, inner parts of compound widgets included.
      QCOMPARE(QRect(mine[i]->mapTo(form_.get(), QPoint()), mine[i]->size()),
               QRect(theirs[i]->mapTo(&plain, QPoint()), theirs[i]->size()));
    }
  }

  // Each row names one way of closing, which the close lambda picks by its how text.
  void closingEndsTheEventLoopWithZero_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Button3") << "Button3";
    QTest::newRow("title-bar close button") << "close button";
    QTest::newRow("Alt+F4") << "alt+f4";
    QTest::newRow("system menu Close") << "menu";
  }
  void closingEndsTheEventLoopWithZero() {
    QFETCH(QString, how);
    auto* frame = qobject_cast<TSkinFrame*>(form_->window());
    QVERIFY(frame);
    // These closing steps are handed to RunEventLoopAfter. The compare below expects the loop it
    // runs to end with code 0 once the window has closed.
    const auto close = [&] {
      if (how == "Button3")
        QTest::mouseClick(form_->findChild<QWidget*>(QStringLiteral("Button3")), Qt::LeftButton);
      else if (how == "close button")
        QTest::mouseClick(frame->TitleBar()->CloseButton(), Qt::LeftButton);
      else if (how == "alt+f4")
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4, Qt::AltModifier);
      else
        frame->SystemMenu()->actions().constLast()->trigger();
    };
    QCOMPARE(RunEventLoopAfter(close), 0);
    // Both the frame and the form inside it have to be hidden. A frame that closed and left its
    // client shown fails here.
    QVERIFY(!frame->isVisible());
    QVERIFY(!form_->isVisible());
  }

  // What a screen reader finds, walking the tree from the window: a name for every control that
  // takes the focus, the title-bar buttons named as their hints, and nowhere the region table.
  void screenReadersFindNamesAndNoTable() {
    QWidget* frame = form_->window();
    QHash<QObject*, QAccessibleInterface*> found;
    QStringList texts;
    // A std::function is needed because a lambda cannot call itself by name. Every node is
    // recorded by its object, and all four kinds of text, plus the whole text of any text
    // interface, go into texts. The table search below therefore covers every string a screen
    // reader could get.
    const std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
      found.insert(node->object(), node);
      for (const QAccessible::Text t :
           {QAccessible::Name, QAccessible::Description, QAccessible::Value, QAccessible::Help})
        texts << node->text(t);
      if (QAccessibleTextInterface* text = node->textInterface())
        texts << text->text(0, text->characterCount());
      for (int i = 0; i < node->childCount(); ++i)
        if (QAccessibleInterface* child = node->child(i)) walk(child);
    };
    // The walk starts at the frame, the top of the accessibility tree, so title-bar buttons are
    // reached as well as the form's controls.
    walk(QAccessible::queryAccessibleInterface(frame));

    auto* frameOf = qobject_cast<TSkinFrame*>(frame);
    QVERIFY(frameOf);
    const auto control = [&](const char* name) {
      return form_->findChild<QWidget*>(QLatin1String(name));
    };
    // Each entry pairs a control with the accessible name it must have. The tab bar and Button1
    // share the same name.
    const struct {
      QWidget* control;
      QString name;
    } named[] = {
        {control("PageControl1"), QStringLiteral("页面")},
        {form_->findChild<QTabWidget*>(QStringLiteral("PageControl1"))->tabBar(),
         QStringLiteral("查询")},
        {control("EditCardNum"), QStringLiteral("输入查询的身份证号码:")},
        {control("Button1"), QStringLiteral("查询")},
        {control("Memo_show"), QStringLiteral("查询结果")},
        {control("Button5"), QStringLiteral("在线")},
        {control("Button2"), QStringLiteral("更新")},
        {control("Button3"), QStringLiteral("退出")},
        {control("Edit_Softver"), QStringLiteral("Ver:")},
        {control("Button4"), QStringLiteral("正品行货")},
        {frameOf->TitleBar()->MinimizeButton(), QStringLiteral("Minimize")},
        {frameOf->TitleBar()->CloseButton(), QStringLiteral("Close")},
    };
    for (const auto& n : named) {
      // found.value would give null for a control the walk never reached, so contains is checked
      // first, and the control's object name goes into the failure message.
      QVERIFY2(found.contains(n.control), qPrintable(n.control->objectName()));
      QCOMPARE(found.value(n.control)->text(QAccessible::Name), n.name);
    }
    // Every visible control that can take the focus must be reached by the walk and have a
    // non-empty name. A null node from found.value and an empty name both fail with that widget's
    // object name.
    for (QWidget* widget : frame->findChildren<QWidget*>()) {
      // A control that hands its focus on still counts: screen readers list it as focusable.
      if (widget->focusPolicy() == Qt::NoFocus || !widget->isVisibleTo(frame)) continue;
      QAccessibleInterface* node = found.value(widget);
      QVERIFY2(node && !node->text(QAccessible::Name).isEmpty(), qPrintable(widget->objectName()));
    }

    // The table widget must not be in the tree at all, and no collected text may contain a place
    // name that appears in the table.
    QWidget* memoData = control("Memo_Data");
    QVERIFY(!found.contains(memoData));
    for (const QString& text : texts)
      QVERIFY2(!text.contains(QStringLiteral("北京市东城区")), qPrintable(text.left(80)));
    // Asked for directly, the table shows nothing either.
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(memoData);
    QVERIFY(table);
    QVERIFY(!table->textInterface());
    QVERIFY(table->text(QAccessible::Value).isEmpty());
    QCOMPARE(table->childCount(), 0);
  }

 private:
  std::unique_ptr<TForm1> form_;
};

QTEST_MAIN(TUnit1SkinTest)
#include "Unit1Skin_test.moc"
