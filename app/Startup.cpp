#include "Startup.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QStringList>

namespace {

// The folders that may hold Qt's own translations, in the order they are tried: the one Qt
// reports, and on Windows also those of a deployed copy, beside the program.
QStringList QtTranslationFolders() {
  QStringList folders{QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
#ifdef _WIN32
  const QString programFolder = QCoreApplication::applicationDirPath();
  folders << programFolder + QStringLiteral("/translations") << programFolder;
#endif
  return folders;
}

// Installs the translation `name`_<language>.qm for `locale` from `folder` into `installed`;
// false when the folder has none for that language.
bool Install(const QLocale& locale, const QString& name, const QString& folder,
             TTranslations& installed) {
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load(locale, name, QStringLiteral("_"), folder)) return false;
  if (!QCoreApplication::installTranslator(translator.get())) return false;
  installed.push_back(std::move(translator));
  return true;
}

}  // namespace

QIcon ApplicationIcon() {
  QIcon icon;
  for (const int size : {16, 24, 32, 48, 256}) {
    icon.addFile(QStringLiteral(":/icons/tovrand-%1.png").arg(size), QSize(size, size));
  }
  return icon;
}

TTranslations InstallTranslations(const QLocale& locale) {
  // The window's controls stand at fixed places from the left: a right-to-left language (whose
  // qtbase translation asks Qt to mirror every window) must not move them.
  QGuiApplication::setLayoutDirection(Qt::LeftToRight);
  TTranslations installed;
  for (const QString& folder : QtTranslationFolders()) {
    if (Install(locale, QStringLiteral("qtbase"), folder, installed)) break;
  }
  Install(locale, QStringLiteral("tovrand"), QStringLiteral(":/i18n"), installed);
  return installed;
}
