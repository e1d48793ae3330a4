#pragma once

#include <QString>

// Qt's own texts (the buttons of message boxes, the file and print dialogs) in the program's
// language. Qt writes English by itself; for another language its translation catalogue is
// loaded from the system's Qt translations and replaces the one installed before.
//
// strLanguage is a two-letter code ("de", "fr", "en"). False when no catalogue of that language
// could be loaded (Qt then writes English); true for English, which needs none.
bool InstallQtTranslations(const QString& strLanguage);

// The language whose catalogue is installed now, "en" when none.
QString InstalledQtLanguage();

// The folder the catalogues are read from (the Qt installation's translations folder, unless the
// environment variable TQ7_QT_TRANSLATIONS names another).
QString QtTranslationsFolder();
