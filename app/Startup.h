// What start-up gives the application before its window exists: the icon, and the translations
// for the desktop's language.
#pragma once

#include <QIcon>
#include <QLocale>
#include <QTranslator>
#include <memory>
#include <vector>

// The application icon from the program's resources, in the sizes drawn for it; a screen at
// device pixel ratio 2 gets the drawing of twice the size.
QIcon ApplicationIcon();

// The installed translations; each stays installed as long as it lives.
using TTranslations = std::vector<std::unique_ptr<QTranslator>>;

// Installs the translations for `locale`: Qt's own texts (the context menus of the edits and
// memos) from Qt's qtbase translation on the system, the program's own (the skin's system menu)
// from its resources. The window's own texts are never translated, and its layout stays left to
// right in every language. A language without a translation keeps the English texts.
TTranslations InstallTranslations(const QLocale& locale);
