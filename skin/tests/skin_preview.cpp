// Renders the test window with the skin to a PNG, for looking at the skin without a desktop:
//   QT_QPA_PLATFORM=offscreen skin_preview out.png [page [focus]]
// `page` 1 shows the second tab page; `focus` names the control that has the focus
// (default EditCardNum).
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
  const QString focus = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("EditCardNum");
  if (auto* control = form.findChild<QWidget*>(focus)) control->setFocus(Qt::TabFocusReason);
  ui.Button1->setDefault(true);
  QTest::qWait(50);
  return form.window()->grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
