// Renders the main window to a PNG, on the offscreen platform unless another is chosen.
// Usage: window_shot OUTPUT.png [TYPED-TEXT [PAGE]]: with a text, runs the lookup for it first;
// PAGE 1 shows the page "关于".
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <cstdio>

#include "Unit1.h"

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc < 2 || argc > 4) {
    std::fprintf(stderr, "usage: window_shot OUTPUT.png [TYPED-TEXT [PAGE]]\n");
    return 2;
  }
  TForm1 form;
  form.show();
  if (argc >= 3) {
    form.findChild<QLineEdit*>(QStringLiteral("EditCardNum"))
        ->setText(QString::fromLocal8Bit(argv[2]));
    form.findChild<QPushButton*>(QStringLiteral("Button1"))->click();
  }
  if (argc == 4)
    form.findChild<QTabWidget*>(QStringLiteral("PageControl1"))
        ->setCurrentIndex(QString::fromLocal8Bit(argv[3]).toInt());
  QApplication::processEvents();
  if (!form.window()->grab().save(QString::fromLocal8Bit(argv[1]), "PNG")) {
    std::fprintf(stderr, "window_shot: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
