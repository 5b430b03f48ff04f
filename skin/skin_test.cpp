// The skin on a small window shaped like the main window: settings from the window definition,
// the look on and off, the frame and title bar, closing, minimizing, the system menu, focus.
#include <QDialog>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QWindow>
#include <functional>
#include <memory>

#include "EventLoop.h"
#include "skindata.h"
#include "skinframe.h"
#include "skinlook.h"
#include "ui_skintestform.h"

namespace {

// One instance of the test window, built from its definition.
struct TTestForm {
  // Owns the form; while the skin is on, the form becomes a child of a frame window, so its
  // top-level window is not the form itself.
  std::unique_ptr<QWidget> form = std::make_unique<QWidget>();
  Ui::TSkinTestForm ui;

  // A plain one carries the excluding tag, so that another form's skin leaves it alone too.
  explicit TTestForm(bool skinned) {
    // setupUi builds every child into the form, including SkinData1, which therefore exists only
    // after this call.
    ui.setupUi(form.get());
    // Turned on only after setupUi, because SkinData1 is created there.
    ui.SkinData1->setActive(skinned);
    // The value matches the DisableTag that the definition gives (checked in
    // settingsComeFromTheWindowDefinition), so the two must change together.
    if (!skinned) form->setProperty("tag", 99);
  }
  // Turns the skin off in the body, which runs before the members are destroyed, so the form is a
  // plain top-level window again when its owner deletes it.
  ~TTestForm() { ui.SkinData1->setActive(false); }

  // Searches recursively by object name and returns null when no child of that name and type
  // exists; the type defaults to QWidget for tests that only need a widget.
  template <typename T = QWidget>
  T* Child(const char* name) const {
    return form->findChild<T*>(QString::fromLatin1(name));
  }
  // window() climbs to the top-level ancestor, and the cast returns null when that ancestor is not
  // a frame: before showing, for a plain form, or with the skin off.
  TSkinFrame* Frame() const { return qobject_cast<TSkinFrame*>(form->window()); }
};

// Shows the form and waits until its window (frame or plain) is on the screen and active.
bool ShowAndActivate(QWidget* form) {
  form->show();
  // With the skin on, this is the frame and not the form, so activation and waiting target the
  // real top-level window.
  QWidget* window = form->window();
  window->activateWindow();
  // False if the window does not become active before Qt Test's timeout, which fails the caller's
  // QVERIFY.
  return QTest::qWaitForWindowActive(window);
}

// The widget as painted, without the focus anywhere (a focus rectangle would differ).
QImage Look(QWidget* widget) {
  // This clears the application's focus, so a test that cares about focus has to set it again
  // after calling Look.
  if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
  // Both grabs are converted to one format so that == compares them pixel for pixel.
  return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Object names and class names in the order Tab visits them, `count` steps from the first stop.
QStringList TabWalk(QWidget* form, int count) {
  QStringList visited;
  for (int i = 0; i < count; ++i) {
    // Each step reads the application's current focus, so the walk follows what Tab actually did
    // and not the declared order.
    QWidget* focus = QApplication::focusWidget();
    // With no focus there is nothing to send Tab to, so the walk stops early with a marker.
    if (!focus) return visited << QStringLiteral("<none>");
    // isAncestorOf guarantees that the focus widget has a parent, and the parent's name
    // distinguishes inner parts that share a name; focus that leaves the form is recorded as a
    // marker and the walk goes on.
    visited << (form->isAncestorOf(focus)
                    ? focus->parentWidget()->objectName() + '/' + focus->objectName()
                    : QStringLiteral("<outside the form>"));
    QTest::keyClick(focus, Qt::Key_Tab);
  }
  return visited;
}

}  // namespace

// Qt Test runs each private slot as one test, feeds a slot from its _data rows, and calls cleanup
// after each one.
class TSkinTest : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() {
    // Hides any tooltip left by captionButtonHints so that it cannot leak into the next test.
    QToolTip::hideText();
    // Runs pending deleteLater calls now, so frames released when a form unskins are gone before
    // the next test starts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Only reads what setupUi loaded; nothing is shown.
  void settingsComeFromTheWindowDefinition() {
    TTestForm skinned(true);
    const TSkinData* skin = skinned.ui.SkinData1;
    QVERIFY(skin->Active());
    QCOMPARE(skin->SkinFormtype(), TSkinData::sfMainform);
    QCOMPARE(skin->SkinControls(), TSkinData::TSkinControls(0x7ffff));
    // The system-menu kind is not set by the definition, which is why systemMenu sets it
    // explicitly for its skinned row.
    QVERIFY(!skin->SkinControls().testFlag(TSkinData::xcSystemMenu));
    QCOMPARE(skin->DisableTag(), 99);
    QCOMPARE(skin->Options(),
             TSkinData::xoPreview | TSkinData::xoToolbarBK | TSkinData::xoCaptionButtonHint);
    QCOMPARE(skin->MenuUpdate(), true);
    QCOMPARE(skin->MenuMerge(), false);
    QCOMPARE(skin->Skin3rd(), QStringList{"TOtherGrid=grid"});
    QCOMPARE(skin->SkinStore(), QStringLiteral("(Good)"));
    QCOMPARE(skin->Version(), QStringLiteral("5.60.03.29"));
    // The component is a hidden, zero-size widget, so it takes no room in the form's layout.
    QVERIFY(skin->isHidden());
    QCOMPARE(skin->size(), QSize(0, 0));
  }

  void frameHoldsTheClientAreaUnchanged() {
    TTestForm plain(false);
    TTestForm skinned(true);
    // The plain form is shown too, so its layout is settled and can be used as the reference.
    QVERIFY(ShowAndActivate(plain.form.get()));
    QVERIFY(ShowAndActivate(skinned.form.get()));

    TSkinFrame* frame = skinned.Frame();
    QVERIFY(frame);
    QVERIFY(frame->isWindow());
    QVERIFY(frame->windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(frame->windowTitle(), QStringLiteral("Veskaro"));
    // Equal minimum and maximum sizes mean a fixed-size frame.
    QCOMPARE(frame->minimumSize(), frame->maximumSize());
    const QRect client = skinned.form->geometry();
    QCOMPARE(client.size(), QSize(465, 325));
    QCOMPARE(client.topLeft(), TSkinFrame::ClientOffset());
    // bottom() is top + height - 1, so a title bar at rows 0 to 27 has bottom 27 and the client
    // must start at row 28.
    QCOMPARE(client.top(), frame->TitleBar()->geometry().bottom() + 1);
    const QRect desktop = frame->screen()->availableGeometry();
    // Allows a two-pixel error in the centring, for example one pixel on each axis when an odd
    // size is halved.
    QVERIFY((frame->geometry().center() - desktop.center()).manhattanLength() <= 2);

    // Both trees were built alike, so their widgets pair up in order, inner parts (viewports,
    // scroll bars, the tab strip, the pages) included: each in its place and with its font.
    const QList<QWidget*> mine = skinned.form->findChildren<QWidget*>();
    const QList<QWidget*> theirs = plain.form->findChildren<QWidget*>();
    // Same count first, so the index pairing below cannot run past the shorter list.
    QCOMPARE(mine.size(), theirs.size());
    for (qsizetype i = 0; i < mine.size(); ++i) {
      QCOMPARE(mine[i]->objectName(), theirs[i]->objectName());
      // Positions are mapped to each tree's own form, so the frame's offset and the window's place
      // on screen do not matter.
      QCOMPARE(QRect(mine[i]->mapTo(skinned.form.get(), QPoint()), mine[i]->size()),
               QRect(theirs[i]->mapTo(plain.form.get(), QPoint()), theirs[i]->size()));
      QCOMPARE(mine[i]->font().toString(), theirs[i]->font().toString());
    }
  }

  // Every named value of the look reaches the style sheet: a name spelt wrong would be left in it.
  void styleSheetHasEveryValueFilledIn() {
    for (const char* name : {"fusion", "windows"}) {
      // unique_ptr owns the created style, and QStyleFactory returns null for a style this
      // platform lacks, which QVERIFY2 reports by name.
      const std::unique_ptr<QStyle> base(QStyleFactory::create(QString::fromLatin1(name)));
      QVERIFY2(base, name);
      const QString sheet = SkinStyleSheet(*base);
      // On failure the whole sheet is printed, so the leftover '@' can be found.
      QVERIFY2(!sheet.contains(QLatin1Char('@')), qPrintable(sheet));
      // QColor::name() gives the #rrggbb form, so the accent must appear in the sheet in exactly
      // that spelling.
      QVERIFY2(sheet.contains(QColor(SkinLook().Accent).name()), name);
    }
  }

  // Under the skin the tabs and pages keep the size and place that the style beneath gives them,
  // whichever style the application has.
  void tabsAndPagesKeepTheStylesExtents_data() {
    QTest::addColumn<QString>("style");
    QTest::newRow("fusion") << "fusion";
    QTest::newRow("windows") << "windows";
  }
  void tabsAndPagesKeepTheStylesExtents() {
    QFETCH(QString, style);
    // The application's style is recorded so it can be put back after the row.
    const QString desktopStyle = QApplication::style()->name();
    // The guard also runs when a failing QCOMPARE returns early, so later tests never inherit this
    // row's style.
    const auto restoreStyle = qScopeGuard([&] { QApplication::setStyle(desktopStyle); });
    // Set before either form is built, so both trees are laid out under the row's style.
    QApplication::setStyle(style);
    TTestForm plain(false);
    TTestForm skinned(true);
    QVERIFY(ShowAndActivate(plain.form.get()));
    QVERIFY(ShowAndActivate(skinned.form.get()));
    // Tab-bar geometry, then each tab's rect and its page's rect relative to the tab widget; two
    // tabs give five rects.
    const auto places = [](const TTestForm& form) {
      const auto* tabs = form.Child<QTabWidget>("PageControl1");
      QList<QRect> rects{tabs->tabBar()->geometry()};
      for (int i = 0; i < tabs->count(); ++i)
        rects << tabs->tabBar()->tabRect(i)
              << QRect(tabs->widget(i)->mapTo(tabs, QPoint()), tabs->widget(i)->size());
      return rects;
    };
    QCOMPARE(places(skinned), places(plain));
  }

  // Each row pairs an object name with whether the skin must change that widget's painted look.
  void skinDrawsItsKindsAndLeavesTheRest_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("skinned");
    QTest::newRow("button") << "Button2" << true;
    QTest::newRow("edit") << "EditCardNum" << true;
    QTest::newRow("memo") << "Memo_show" << true;
    QTest::newRow("group box") << "GroupBox1" << true;
    QTest::newRow("status bar") << "StatusBar1" << true;
    QTest::newRow("page control") << "PageControl1" << true;
    QTest::newRow("label") << "Label5" << false;
    QTest::newRow("banner") << "Image1" << false;
    QTest::newRow("borderless edit") << "Edit_Softver" << false;
    // Carries the excluding tag, so the skin leaves it as the plain form draws it.
    QTest::newRow("button with tag 99") << "Button4" << false;
  }
  void skinDrawsItsKindsAndLeavesTheRest() {
    QFETCH(QString, name);
    QFETCH(bool, skinned);
    TTestForm plain(false);
    TTestForm skin(true);
    QVERIFY(ShowAndActivate(plain.form.get()));
    QVERIFY(ShowAndActivate(skin.form.get()));
    const QByteArray n = name.toLatin1();
    const QImage native = Look(plain.Child(n));
    // The look differs from the plain one exactly when the row says the widget is skinned.
    QCOMPARE(Look(skin.Child(n)) != native, skinned);

    // Switching the skin off while the form is shown turns the form back into a visible,
    // ordinarily framed top-level window.
    skin.ui.SkinData1->setActive(false);
    QVERIFY(skin.form->isWindow());
    QVERIFY(!skin.form->windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(skin.form->isVisible());
    // The unskinned widget must paint like the plain one again, so every change the skin made has
    // to be undone.
    QVERIFY(Look(skin.Child(n)) == native);
  }

  void memoScrollBarsAreSkinned() {
    TTestForm plain(false);
    TTestForm skin(true);
    QVERIFY(ShowAndActivate(plain.form.get()));
    QVERIFY(ShowAndActivate(skin.form.get()));
    const auto* mine = skin.Child<QPlainTextEdit>("Memo_show");
    const auto* theirs = plain.Child<QPlainTextEdit>("Memo_show");
    // The skin reaches the memo's inner scroll bar, not only the memo's own frame.
    QVERIFY(Look(mine->verticalScrollBar()) != Look(theirs->verticalScrollBar()));
  }

  void skinControlsChoosesTheKinds() {
    TTestForm plain(false);
    TTestForm skin(true);
    QVERIFY(ShowAndActivate(plain.form.get()));
    QVERIFY(ShowAndActivate(skin.form.get()));
    TSkinData* data = skin.ui.SkinData1;
    // Clears only the button kind while the form is shown; the change must take effect at once.
    data->setSkinControls(data->SkinControls() & ~TSkinData::TSkinControls(TSkinData::xcButton));
    // The button gets back the plain form's font as well as its painting.
    QCOMPARE(skin.Child("Button2")->font().toString(), plain.Child("Button2")->font().toString());
    QVERIFY(Look(skin.Child("Button2")) == Look(plain.Child("Button2")));
    // Other kinds stay skinned after one kind is dropped.
    QVERIFY(Look(skin.Child("EditCardNum")) != Look(plain.Child("EditCardNum")));
    data->setDisableTag(0);  // now every control here carries the excluding tag
    QVERIFY(Look(skin.Child("EditCardNum")) == Look(plain.Child("EditCardNum")));
  }

  void captionButtonHints_data() {
    QTest::addColumn<bool>("hints");
    QTest::addColumn<QString>("minimizeHint");
    QTest::addColumn<QString>("closeHint");
    // Hint texts by row; an empty string means no tooltip at all.
    QTest::newRow("with xoCaptionButtonHint") << true << "Minimize"
                                              << "Close";
    QTest::newRow("without") << false << ""
                             << "";
  }
  void captionButtonHints() {
    QFETCH(bool, hints);
    QFETCH(QString, minimizeHint);
    QFETCH(QString, closeHint);
    TTestForm skin(true);
    TSkinData* data = skin.ui.SkinData1;
    // The option is cleared before the frame is shown and its title-bar buttons exist.
    if (!hints)
      data->setOptions(data->Options() & ~TSkinData::TSkinOptions(TSkinData::xoCaptionButtonHint));
    QVERIFY(ShowAndActivate(skin.form.get()));
    const std::pair<QAbstractButton*, QString> buttons[] = {
        {skin.Frame()->TitleBar()->MinimizeButton(), minimizeHint},
        {skin.Frame()->TitleBar()->CloseButton(), closeHint}};
    for (const auto& [button, hint] : buttons) {
      // Starts with no tooltip, so text() is empty until this button's own hint appears, and a
      // hint left by the previous button cannot satisfy the check.
      QToolTip::hideText();
      const QPoint at = button->rect().center();
      // A ToolTip help event at the button's centre, with local and global positions, stands in
      // for the pointer resting on it.
      QHelpEvent rest(QEvent::ToolTip, at, button->mapToGlobal(at));
      QApplication::sendEvent(button, &rest);
      // Retries until the tooltip shows; for the row without hints, the empty text already
      // matches.
      QTRY_COMPARE(QToolTip::text(), hint);
    }
  }

  void closingEndsTheWindow_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("title-bar close button") << "button";
    QTest::newRow("Alt+F4") << "alt+f4";
    QTest::newRow("the form's close()") << "form";
    QTest::newRow("system menu Close") << "menu";
  }
  void closingEndsTheWindow() {
    QFETCH(QString, how);
    TTestForm skin(true);
    QVERIFY(ShowAndActivate(skin.form.get()));
    TSkinFrame* frame = skin.Frame();
    // Each row closes the window by a different path, and all of them must end the same way.
    const auto close = [&] {
      if (how == "button") {
        QTest::mouseClick(frame->TitleBar()->CloseButton(), Qt::LeftButton);
      } else if (how == "alt+f4") {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4, Qt::AltModifier);
      } else if (how == "form") {
        skin.form->close();
      } else {
        // Close is the last entry in the system menu, as the list checked in systemMenu shows.
        frame->SystemMenu()->actions().constLast()->trigger();
      }
    };
    QCOMPARE(RunEventLoopAfter(close), 0);
    // Both the frame and the form must end up hidden, not only one of them.
    QVERIFY(!frame->isVisible());
    QVERIFY(skin.form->isHidden());
  }

  void minimizing_data() {
    QTest::addColumn<bool>("fromMenu");
    QTest::newRow("title-bar button") << false;
    QTest::newRow("system menu") << true;
  }
  void minimizing() {
    QFETCH(bool, fromMenu);
    TTestForm skin(true);
    QVERIFY(ShowAndActivate(skin.form.get()));
    TSkinFrame* frame = skin.Frame();
    if (fromMenu)
      frame->SystemMenu()->actions().at(3)->trigger();
    else
      QTest::mouseClick(frame->TitleBar()->MinimizeButton(), Qt::LeftButton);
    // Minimizing goes through the windowing system, so the state is polled rather than read once.
    QTRY_VERIFY(frame->isMinimized());
    // The form stays visible inside the minimized frame; it is not hidden.
    QVERIFY(skin.form->isVisible());
  }

  void dialogsHaveNoMinimizeButton() {
    TTestForm skin(true);
    QVERIFY(ShowAndActivate(skin.form.get()));
    QVERIFY(skin.Frame()->TitleBar()->MinimizeButton()->isVisible());
    // A dialog with the form as parent is still a window of its own, so it gets its own frame.
    QDialog dialog(skin.form.get());
    dialog.resize(200, 100);
    dialog.show();
    auto* frame = qobject_cast<TSkinFrame*>(dialog.window());
    QVERIFY(frame);
    // A dialog's frame has only a close button, while the main form's frame shows both buttons.
    QVERIFY(!frame->TitleBar()->MinimizeButton()->isVisible());
    QVERIFY(frame->TitleBar()->CloseButton()->isVisible());
  }

  void modalDialogRunsInAModalFrame() {
    TTestForm skin(true);
    QVERIFY(ShowAndActivate(skin.form.get()));
    QDialog dialog(skin.form.get());
    dialog.resize(200, 100);
    bool framedModal = false;
    // Runs inside exec()'s event loop once the dialog is up, and records what it sees in a flag,
    // because a QVERIFY inside the lambda would only return from the lambda.
    QTimer::singleShot(0, &dialog, [&] {
      auto* frame = qobject_cast<TSkinFrame*>(dialog.window());
      framedModal = frame && frame->isVisible() && frame->isModal();
      // Closing through the frame rejects the dialog, which ends exec().
      QTest::mouseClick(frame->TitleBar()->CloseButton(), Qt::LeftButton);
    });
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    QVERIFY(framedModal);
    QVERIFY(!dialog.window()->isVisible());
    // Closing the modal dialog leaves the form that owns it on screen.
    QVERIFY(skin.form->isVisible());
  }

  void systemMenu_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("skinnedMenu");
    QTest::newRow("right click on the title bar") << "click" << false;
    QTest::newRow("Alt+Space") << "alt+space" << false;
    QTest::newRow("Alt+Space, xcSystemMenu set") << "alt+space" << true;
  }
  void systemMenu() {
    QFETCH(QString, how);
    QFETCH(bool, skinnedMenu);
    TTestForm skin(true);
    TSkinData* data = skin.ui.SkinData1;
    // Set before showing, so the frame is created with the skinned menu.
    if (skinnedMenu) data->setSkinControls(data->SkinControls() | TSkinData::xcSystemMenu);
    QVERIFY(ShowAndActivate(skin.form.get()));
    TSkinFrame* frame = skin.Frame();
    if (how == "click")
      QTest::mouseClick(frame->TitleBar(), Qt::RightButton, {}, QPoint(60, 10));
    else
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space, Qt::AltModifier);
    QMenu* menu = frame->SystemMenu();
    // The menu opens through events, so its visibility is polled.
    QTRY_VERIFY(menu->isVisible());

    QStringList texts;
    QList<bool> enabled;
    for (const QAction* action : menu->actions()) {
      texts << action->text();
      enabled << action->isEnabled();
    }
    QCOMPARE(texts,
             (QStringList{"Restore", "Move", "Size", "Minimize", "Maximize", "", "Close\tAlt+F4"}));
    // Matched by index to the texts above; the separator, with empty text, counts as enabled.
    QCOMPARE(enabled, (QList<bool>{false, true, false, true, false, true, true}));
    // A menu without a parent is a top-level popup.
    QCOMPARE(menu->parentWidget(), nullptr);
    // The menu keeps the application's style unless the system-menu kind is skinned.
    QCOMPARE(menu->style() == QApplication::style(), !skinnedMenu);
    // Closed here so the popup does not stay open into the next test.
    menu->hide();
  }

  void moveFromTheSystemMenu_data() {
    QTest::addColumn<int>("finalKey");
    QTest::addColumn<QPoint>("shift");
    // Two Right presses and one Down give (16, 8), so each arrow press moves the frame 8 pixels.
    QTest::newRow("Enter keeps the new place") << int(Qt::Key_Return) << QPoint(16, 8);
    QTest::newRow("Escape goes back") << int(Qt::Key_Escape) << QPoint(0, 0);
  }
  void moveFromTheSystemMenu() {
    QFETCH(int, finalKey);
    QFETCH(QPoint, shift);
    TTestForm skin(true);
    QVERIFY(ShowAndActivate(skin.form.get()));
    TSkinFrame* frame = skin.Frame();
    const QPoint start = frame->pos();
    // Index 1 is Move; after it, arrow keys sent to the frame move it.
    frame->SystemMenu()->actions().at(1)->trigger();
    for (Qt::Key key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Down}) QTest::keyClick(frame, key);
    QTest::keyClick(frame, Qt::Key(finalKey));
    QCOMPARE(frame->pos(), start + shift);
    // Once Enter or Escape has ended the move, a further arrow key must not move the frame.
    QTest::keyClick(frame, Qt::Key_Right);  // the move has ended
    QCOMPARE(frame->pos(), start + shift);
  }

  void titleBarDragsAndIgnoresDoubleClicks() {
    TTestForm skin(true);
    QVERIFY(ShowAndActivate(skin.form.get()));
    TSkinFrame* frame = skin.Frame();
    QWidget* bar = frame->TitleBar();
    const QPoint start = frame->pos();
    const QSize size = frame->size();

    // A double click on the title bar must neither maximize nor move the frame.
    QTest::mouseDClick(bar, Qt::LeftButton, {}, QPoint(100, 10));
    QCOMPARE(frame->windowState(), Qt::WindowNoState);
    QCOMPARE(frame->size(), size);
    QCOMPARE(frame->pos(), start);

    if (QGuiApplication::platformName() == QLatin1String("windows"))
      QSKIP(
          "Windows moves the window itself (startSystemMove), following the real pointer, "
          "which Qt Test's mouse events do not move");
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(100, 10));
    QTest::mouseMove(bar, QPoint(140, 30));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(140, 30));
    // The drag from (100, 10) to (140, 30) moves the frame by the pointer's (40, 20).
    QCOMPARE(frame->pos(), start + QPoint(40, 20));
  }

  void focusOrderStaysTheForms() {
    TTestForm plain(false);
    QVERIFY(ShowAndActivate(plain.form.get()));
    plain.Child("EditCardNum")->setFocus();
    // The plain form's Tab order, started from the same control, is the expected walk.
    const QStringList expected = TabWalk(plain.form.get(), 12);
    // Closed so the plain window takes no part in the skinned walk.
    plain.form->close();

    TTestForm skin(true);
    QVERIFY(ShowAndActivate(skin.form.get()));
    // isActiveWindow on a child reports its top-level window, here the frame.
    QVERIFY(skin.form->isActiveWindow());
    for (QAbstractButton* button :
         {skin.Frame()->TitleBar()->MinimizeButton(), skin.Frame()->TitleBar()->CloseButton()})
      QCOMPARE(button->focusPolicy(), Qt::NoFocus);
    skin.Child("EditCardNum")->setFocus();
    QCOMPARE(TabWalk(skin.form.get(), 12), expected);

    // Switched off, the skin hands the focus back with the window, and the frame, deleted later,
    // keeps no hold on a control that is no longer inside it.
    QWidget* focused = skin.form->focusWidget();
    QVERIFY(focused);
    // QPointer becomes null if the frame is deleted, so the check below shows the frame still
    // exists after switching off.
    const QPointer<TSkinFrame> frame = skin.Frame();
    skin.ui.SkinData1->setActive(false);
    QVERIFY(frame);
    QCOMPARE(frame->focusWidget(), nullptr);
    QCOMPARE(skin.form->focusWidget(), focused);
  }

  void everyWindowOrOnlyItsOwn_data() {
    QTest::addColumn<TSkinData::TSkinFormtype>("formtype");
    QTest::addColumn<bool>("otherFramed");
    // sfMainform also frames windows the form does not own; sfThisForm frames only its own form.
    QTest::newRow("sfMainform") << TSkinData::sfMainform << true;
    QTest::newRow("sfThisForm") << TSkinData::sfThisForm << false;
  }
  void everyWindowOrOnlyItsOwn() {
    QFETCH(TSkinData::TSkinFormtype, formtype);
    QFETCH(bool, otherFramed);
    TTestForm skin(true);
    skin.ui.SkinData1->setSkinFormtype(formtype);
    QVERIFY(ShowAndActivate(skin.form.get()));
    QVERIFY(skin.Frame());
    // A dialog with no parent is a separate top-level window.
    QDialog other;
    other.setWindowTitle(QStringLiteral("Other"));
    other.resize(200, 100);
    other.show();
    QCOMPARE(qobject_cast<TSkinFrame*>(other.window()) != nullptr, otherFramed);
  }

  void skinTurnedOnOverShownWindows() {
    TTestForm skin(false);
    // Tag 0 replaces the excluding tag set by the constructor, so the skin will take this form.
    skin.form->setProperty("tag", 0);
    QVERIFY(ShowAndActivate(skin.form.get()));
    // Turning the skin on over a window that is already shown wraps it in a frame immediately.
    skin.ui.SkinData1->setActive(true);
    QVERIFY(skin.Frame());
    QVERIFY(skin.Frame()->isVisible());
    // The client lands at the same offset and size as a form skinned from the start.
    QCOMPARE(skin.form->geometry(), QRect(TSkinFrame::ClientOffset(), QSize(465, 325)));
    skin.ui.SkinData1->setActive(false);
    QVERIFY(skin.form->isWindow());
    QVERIFY(skin.form->isVisible());
  }

  void windowShownAgainUnderTheSkinGetsItsFrame() {
    TTestForm skin(false);
    skin.form->setProperty("tag", 0);
    QVERIFY(ShowAndActivate(skin.form.get()));
    skin.form->hide();
    skin.ui.SkinData1->setActive(true);
    // A hidden window is left unframed when the skin is turned on.
    QVERIFY(!skin.Frame());  // hidden windows wait until they show
    skin.form->show();
    // The frame appears through the show events, so it is polled.
    QTRY_VERIFY(skin.Frame());
    QVERIFY(skin.Frame()->isVisible());
    QVERIFY(skin.form->isVisible());
  }

  // The frame shows the client's own icon, else the application's, and follows changes of both.
  void frameFollowsTheWindowIcon() {
    TTestForm skin(true);
    QVERIFY(ShowAndActivate(skin.form.get()));
    TSkinFrame* frame = skin.Frame();
    // The application icon is saved so it can be restored at the end.
    const QIcon before = QApplication::windowIcon();
    QPixmap red(16, 16), blue(16, 16);
    red.fill(Qt::red);
    blue.fill(Qt::blue);
    const QIcon application(red), own(blue);

    QApplication::setWindowIcon(application);
    // Equal cache keys mean the frame shows this icon's data itself.
    QCOMPARE(frame->windowIcon().cacheKey(), application.cacheKey());
    skin.form->setWindowIcon(own);
    QCOMPARE(frame->windowIcon().cacheKey(), own.cacheKey());
    // Clearing the form's own icon makes the frame fall back to the application's icon.
    skin.form->setWindowIcon(QIcon());
    QCOMPARE(frame->windowIcon().cacheKey(), application.cacheKey());
    QApplication::setWindowIcon(before);
  }
};

// Creates the QApplication and runs every test slot; the moc include that follows is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TSkinTest)
#include "skin_test.moc"
