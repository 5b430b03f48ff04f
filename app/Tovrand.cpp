// The program's start: the single-instance guard, then the application and its one window.

#include <QApplication>

#include "InstanceGuard.h"
#include "Startup.h"
#include "Unit1.h"

namespace {

// The display title: the guard's name and the application's title; the window definition
// carries the same text as the caption.
const char DisplayTitle[] = "Veskaro";

}  // namespace

// Takes the guard before Qt's application or any window of it exists, so that a second copy, or
// one that cannot make the guard, ends at once with code 0 and without a word. Otherwise shows the
// main window and runs until it closes; that end is code 0 too.
int main(int, char*[]) {
  if (AcquireInstanceGuard(DisplayTitle) != TGuardResult::grHeld) return 0;

  // The program takes no command line: Qt sees the program's name alone, so that no option of
  // its own (a platform, a style sheet, a plugin path) changes what starts.
  char programName[] = "tovrand";
  char* qtArguments[] = {programName, nullptr};
  int qtArgumentCount = 1;
  QApplication application(qtArgumentCount, qtArguments);
  QApplication::setApplicationDisplayName(QString::fromLatin1(DisplayTitle));
  QApplication::setDesktopFileName(QStringLiteral(TOVRAND_APP_ID));
  QApplication::setWindowIcon(ApplicationIcon());
  const TTranslations translations = InstallTranslations(QLocale::system());

  TForm1 Form1;
  Form1.setObjectName(QStringLiteral("Form1"));
  Form1.show();
  QApplication::exec();
  return 0;
}
