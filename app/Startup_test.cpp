// What start-up sets up, on the real window in its skin: the translations for the desktop's
// language (the skin's system menu and Qt's context menus speak it; the window's own texts stay).
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "Startup.h"
#include "Unit1.h"
#include "skinframe.h"

namespace {

// The texts of a menu's entries, without separators and without the shortcut after a TAB.
QStringList EntryTexts(const QMenu& menu) {
  QStringList texts;
  for (const QAction* action : menu.actions()) {
    if (!action->isSeparator()) texts << action->text().section(QLatin1Char('\t'), 0, 0);
  }
  return texts;
}

// The entries of the context menu that `control` (a line edit or a plain-text box) opens.
template <class T>
QStringList ContextMenuTexts(T* control) {
  const std::unique_ptr<QMenu> menu(control->createStandardContextMenu());
  return EntryTexts(*menu);
}

}  // namespace

class TStartupTest : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  void menusFollowTheLocale_data();
  void menusFollowTheLocale();
  void rightToLeftLanguageKeepsTheLayout();
};

void TStartupTest::menusFollowTheLocale_data() {
  QTest::addColumn<QLocale>("locale");
  QTest::addColumn<QStringList>("systemMenu");
  QTest::addColumn<QStringList>("editMenu");
  QTest::addColumn<QStringList>("memoMenu");
  QTest::addColumn<QStringList>("versionMenu");
  const QStringList englishSystemMenu{"Restore", "Move", "Size", "Minimize", "Maximize", "Close"};
  const QStringList englishEditMenu{"&Undo",  "&Redo",  "Cu&t",      "&Copy",
                                    "&Paste", "Delete", "Select All"};
  const QStringList englishMemoMenu{"&Undo",  "&Redo",  "Cu&t",      "&Copy",
                                    "&Paste", "Delete", "Select All"};
  QTest::newRow("zh_CN") << QLocale(QLocale::Chinese, QLocale::China)
                         << QStringList{"还原", "移动", "大小", "最小化", "最大化", "关闭"}
                         << QStringList{"撤消(&U)", "重做(&R)", "剪切(&T)", "复制(&C)",
                                        "粘贴(&P)", "删除",     "全选"}
                         << QStringList{"撤消(&U)", "重做(&R)", "剪切(&T)", "复制(&C)",
                                        "粘贴(&P)", "删除",     "全选"}
                         << QStringList{"复制(&C)", "全选"};
  QTest::newRow("C") << QLocale::c() << englishSystemMenu << englishEditMenu << englishMemoMenu
                     << QStringList{"&Copy", "Select All"};
  QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << englishSystemMenu
                         << englishEditMenu << englishMemoMenu
                         << QStringList{"&Copy", "Select All"};
}

void TStartupTest::menusFollowTheLocale() {
  QFETCH(QLocale, locale);
  QFETCH(QStringList, systemMenu);
  QFETCH(QStringList, editMenu);
  QFETCH(QStringList, memoMenu);
  QFETCH(QStringList, versionMenu);
  const TTranslations translations = InstallTranslations(locale);
  TForm1 form;
  form.show();
  auto* frame = qobject_cast<TSkinFrame*>(form.window());
  QVERIFY(frame);

  QCOMPARE(EntryTexts(*frame->SystemMenu()), systemMenu);
  QCOMPARE(frame->SystemMenu()->actions().constLast()->text().section(QLatin1Char('\t'), 1),
           QStringLiteral("Alt+F4"));
  QCOMPARE(ContextMenuTexts(form.findChild<QLineEdit*>(QStringLiteral("EditCardNum"))), editMenu);
  QCOMPARE(ContextMenuTexts(form.findChild<QPlainTextEdit*>(QStringLiteral("Memo_show"))),
           memoMenu);
  QCOMPARE(ContextMenuTexts(form.findChild<QLineEdit*>(QStringLiteral("Edit_Softver"))),
           versionMenu);

  // The window's own texts and the title-bar hints are the same in every language.
  QCOMPARE(frame->windowTitle(), QStringLiteral("Veskaro"));
  QCOMPARE(form.findChild<QPushButton*>(QStringLiteral("Button3"))->text(), QStringLiteral("退出"));
  QCOMPARE(form.findChild<QLabel*>(QStringLiteral("Label2"))->text(), QStringLiteral("Ver:"));
  QCOMPARE(frame->TitleBar()->MinimizeButton()->toolTip(), QStringLiteral("Minimize"));
  QCOMPARE(frame->TitleBar()->CloseButton()->toolTip(), QStringLiteral("Close"));
}

// Qt's Arabic translation asks for right-to-left windows; the window keeps its look.
void TStartupTest::rightToLeftLanguageKeepsTheLayout() {
  const auto look = [](const QLocale& locale) {
    const TTranslations translations = InstallTranslations(locale);
    TForm1 form;
    form.show();
    return form.window()->grab().toImage();
  };
  const QImage english = look(QLocale::c());
  QCOMPARE(look(QLocale(QLocale::Arabic, QLocale::Egypt)), english);
}

QTEST_MAIN(TStartupTest)
#include "Startup_test.moc"
