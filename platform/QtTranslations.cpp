/*
 * Keeps at most one Qt catalogue installed, held with its language code in a single function-local
 * static. A change of language first removes the old translator, then tries to load the new one,
 * and records the language only once Qt has accepted it. InstalledQtLanguage reads that same
 * record.
 */
#include "platform/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace
{

struct SInstalled
{
    std::unique_ptr<QTranslator> pTranslator;
    QString strLanguage = QStringLiteral("en");
};

SInstalled& Installed()
{
    static SInstalled s_installed;
    return s_installed;
}

} // namespace

QString QtTranslationsFolder()
{
    const QString strOverride = qEnvironmentVariable("TQ7_QT_TRANSLATIONS");
    if (!strOverride.isEmpty())
        return strOverride;
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

bool InstallQtTranslations(const QString& strLanguage)
{
    SInstalled& installed = Installed();
    if (installed.strLanguage == strLanguage)
        return true;
    if (installed.pTranslator)
    {
        QCoreApplication::removeTranslator(installed.pTranslator.get());
        installed.pTranslator.reset();
    }
    // Set before loading, so each failure below leaves "en" on record and a later call for the
    // same language tries again instead of returning early.
    installed.strLanguage = QStringLiteral("en");
    if (strLanguage == QLatin1String("en"))
        return true;
    auto pTranslator = std::make_unique<QTranslator>();
    // "qt_xx" gathers the catalogues of every Qt module; "qtbase_xx" holds the widgets' own texts.
    const QString strFolder = QtTranslationsFolder();
    if (!pTranslator->load(QStringLiteral("qt_") + strLanguage, strFolder) &&
        !pTranslator->load(QStringLiteral("qtbase_") + strLanguage, strFolder))
        return false;
    if (!QCoreApplication::installTranslator(pTranslator.get()))
        return false;
    // Qt does not take ownership of an installed translator, so it must be kept alive here.
    installed.pTranslator = std::move(pTranslator);
    installed.strLanguage = strLanguage;
    return true;
}

QString InstalledQtLanguage()
{
    return Installed().strLanguage;
}
