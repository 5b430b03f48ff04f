// Renders the test window with the skin to a PNG, for looking at the skin without a desktop:
//   QT_QPA_PLATFORM=offscreen skin_preview out.png [page]
// `page` 1 shows the second tab page; the focus rests in the first edit either way.
#include <QApplication>
#include <QTabWidget>
#include <QTest>

#include "ui_skintestform.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) return 2;
  QWidget form;
  Ui::TSkinTestForm ui;
  ui.setupUi(&form);
  if (argc > 2) ui.PageControl1->setCurrentIndex(QByteArray(argv[2]).toInt());
  ui.StatusBar1->showMessage(QStringLiteral("Marlowen 值得关注 host.example"));
  form.show();
  form.window()->activateWindow();
  if (!QTest::qWaitForWindowActive(form.window())) return 1;
  ui.EditCardNum->setFocus();
  ui.Button1->setDefault(true);
  QTest::qWait(50);
  return form.window()->grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
