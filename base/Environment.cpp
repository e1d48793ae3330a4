/*
 * Gathers facts about screens, user, language, number separators and folders, then renders them as
 * a diagnostic text. CollectEnvironment drives the sequence; the static readers of user and
 * machine names can also be called alone and mostly share EnvironmentText for trimming and
 * placeholders. Separator ids have to be registered before collection, otherwise the record holds
 * -2 for them. The screen source is owned here and can be exchanged, but values already collected
 * stay until the next collection.
 */
#include "base/Environment.h"

#include "platform/Folders.h"
#include "platform/QtScreenInfo.h"

#include <QLocale>
#include <QSysInfo>

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace
{
// One environment value as the program keeps it: trimmed and, for names, in lower case; a
// missing or blank value becomes "<NAME> n.a.". Paths keep their case: on this system a folder
// name in another case is another folder.
QString EnvironmentText(const char* name, const QString& value, bool isPath)
{
    // Blank and missing values take the same way here. The placeholder skips the lower-casing, so
    // an unset domain gives "USERDOMAIN n.a.".
    QString text = value.trimmed();
    if (text.isEmpty())
        return QLatin1String(name) + QStringLiteral(" n.a.");
    return isPath ? text : text.toLower();
}

QString VariableText(const char* variable)
{
    const char* value = std::getenv(variable);
    return value != nullptr ? QString::fromLocal8Bit(value) : QString();
}

QString CapitaliseFirst(QString text)
{
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

QString LoginName()
{
    // The user database knows the account even where $USER is not set (services, su).
    if (const passwd* entry = ::getpwuid(::geteuid()); entry != nullptr && entry->pw_name != nullptr)
        return QString::fromLocal8Bit(entry->pw_name);
    return VariableText("USER");
}
} // namespace

CEnvironment::CEnvironment() : CEnvironment(std::make_unique<CQtScreenInfo>()) {}

CEnvironment::CEnvironment(std::unique_ptr<IScreenInfo> screens) : m_pScreens(std::move(screens)) {}

CEnvironment::~CEnvironment() = default;

void CEnvironment::SetScreenInfo(std::unique_ptr<IScreenInfo> screens)
{
    m_pScreens = std::move(screens);
}

void CEnvironment::SetDecimalSeparatorIds(int idComma, int idPoint)
{
    m_aiDecSepIds[0] = idComma;
    m_aiDecSepIds[1] = idPoint;
    // The flag tells registered ids from the zero-filled start of the array, so 0 remains usable
    // as an id.
    m_bDecSepIdsSet = 1;
}

void CEnvironment::SetColumnSeparatorIds(int idTab, int idSemicolon, int idComma, int idPoint, int idBlank)
{
    // The slot order must match kSeparators in ColumnSeparatorId, where the index of the found
    // text picks the id.
    m_aiColSepIds[0] = idTab;
    m_aiColSepIds[1] = idSemicolon;
    m_aiColSepIds[2] = idComma;
    m_aiColSepIds[3] = idPoint;
    m_aiColSepIds[4] = idBlank;
    m_bColSepIdsSet = 1;
}

int CEnvironment::DecimalSeparatorId(const QString& text) const
{
    // Two failures are kept apart: -2 for ids not yet registered, -1 for a text that is neither
    // comma nor point, including an empty one.
    if (m_bDecSepIdsSet == 0)
        return -2;
    if (text == QLatin1String(","))
        return m_aiDecSepIds[0];
    if (text == QLatin1String("."))
        return m_aiDecSepIds[1];
    return -1;
}

int CEnvironment::ColumnSeparatorId(const QString& text) const
{
    if (m_bColSepIdsSet == 0)
        return -2;
    // With ";" the loop stops at i = 1 and returns the semicolon id. Only an exact match counts,
    // so "; " gives -1.
    static const char* const kSeparators[5] = {"\t", ";", ",", ".", " "};
    for (int i = 0; i < 5; ++i)
        if (text == QLatin1String(kSeparators[i]))
            return m_aiColSepIds[i];
    return -1;
}

QString CEnvironment::GetComputerNameEnv()
{
    // The host name comes from Qt, not from a variable; COMPUTERNAME only labels the placeholder.
    return EnvironmentText("COMPUTERNAME", QSysInfo::machineHostName(), false);
}

QString CEnvironment::GetUserDomainEnv()
{
    return EnvironmentText("USERDOMAIN", VariableText("USERDOMAIN"), false);
}

QString CEnvironment::GetHomePathEnv()
{
    // Read from HOME, while HOMEPATH appears only in the placeholder; the flag keeps the path's
    // case.
    return EnvironmentText("HOMEPATH", VariableText("HOME"), true);
}

QString CEnvironment::GetLogonServerEnv()
{
    return EnvironmentText("LOGONSERVER", VariableText("LOGONSERVER"), false);
}

QString CEnvironment::GetUserNameEnv(bool lowerCaseOnly)
{
    const QString name = LoginName();
    if (name.trimmed().isEmpty())
        return QStringLiteral("USERNAME n.a.");
    // Lower-cased in both modes first, so "OPERATOR" yields "operator" or, with lowerCaseOnly
    // false, "Operator".
    const QString text = EnvironmentText("USERNAME", name, false);
    return lowerCaseOnly ? text : CapitaliseFirst(text);
}

QString CEnvironment::GetLoginName()
{
    // Skips EnvironmentText to keep the original case and to return an empty string instead of a
    // placeholder.
    return LoginName().trimmed();
}

QString CEnvironment::GetTempDirEnv(bool /*lowerCaseOnly*/)
{
    // A path: its case is kept whatever the caller asks for.
    return EnvironmentText("temp", CFolders::TempDir(), true);
}

bool CEnvironment::GetLocaleText(int localeType, QString& text)
{
    const QLocale locale = QLocale::system();
    // Cleared first so that an unknown localeType leaves an empty text and returns false rather
    // than passing on the caller's old content.
    text.clear();
    switch (localeType)
    {
    case LOCALE_SDECIMAL:
        text = locale.decimalPoint();
        break;
    case LOCALE_SLIST:
        // The desktop keeps no list separator; a locale that writes decimal commas separates
        // lists with semicolons, any other with commas.
        text = locale.decimalPoint() == QLatin1String(",") ? QStringLiteral(";") : QStringLiteral(",");
        break;
    default:
        break;
    }
    constexpr int kLocaleTextLimit = 255;
    if (text.size() > kLocaleTextLimit)
        text.truncate(kLocaleTextLimit);
    return !text.isEmpty();
}

bool CEnvironment::CollectEnvironment(CProfileStore& app)
{
    m_sEnvReg.iNumberOfMonitors = GetMonitorCount();
    m_sEnvReg.rectVirtualScreen =
        GetMonitorRects(m_sEnvReg.rectSystemScreen[0], m_sEnvReg.rectSystemScreen[1]);
    m_sEnvReg.rectWorkArea = GetWorkArea();

    m_sEnvReg.strUserName = GetUserNameEnv(true);
    m_sEnvReg.strComputerName = GetComputerNameEnv();
    m_sEnvReg.strDomainName = GetUserDomainEnv();
    m_sEnvReg.strLogonserver = GetLogonServerEnv();
    m_sEnvReg.strHomePath = GetHomePathEnv();

    m_sEnvReg.langidSysLanguage = UserDefaultLangId();
    // Needs the language id stored just before; name, code and offset come back through the
    // arguments.
    LanguageName(m_sEnvReg.langidSysLanguage, m_sEnvReg.strSysLanguageName, m_sEnvReg.strSysLanguageCode,
                 m_sEnvReg.iSysLanguageOffset);

    m_sEnvReg.iWorkArea = MonitorOfRect(GetWorkArea());
    m_sEnvReg.rectDesktop = GetDesktopRect();

    GetLocaleText(LOCALE_SDECIMAL, m_sEnvReg.strLocaleDecimalSeparator);
    GetLocaleText(LOCALE_SLIST, m_sEnvReg.strLocaleColumnSeparator);
    // Must follow the two GetLocaleText calls, whose results are looked up here. With a decimal
    // comma the list separator is ";", so the stored ids are those registered as idComma and
    // idSemicolon.
    m_sEnvReg.iIdOfDecSep = DecimalSeparatorId(m_sEnvReg.strLocaleDecimalSeparator);
    m_sEnvReg.iIdOfColSep = ColumnSeparatorId(m_sEnvReg.strLocaleColumnSeparator);

    // A throwaway receiver for the three calls; the dump prints the folder members, not this
    // variable.
    QString path;
    GetAppDirectory(path);
    GetLocalAppDataDir(path);
    GetDocumentsDir(path);

    // Runs after the collection above because it reads the finished record. TestFirstTimeOfApp
    // follows it, so nothing that call changes shows up in this text.
    BuildSystemInfo();
    return TestFirstTimeOfApp(app);
}

void CEnvironment::BuildSystemInfo()
{
    const QString dashes = QStringLiteral("\t\t") + QString(60, QLatin1Char('-')) + QLatin1Char('\n');
    auto line = [](const QString& name, const QString& value)
    { return QStringLiteral("\t\t") + name + QStringLiteral("\t\t= ") + value + QLatin1Char('\n'); };
    auto number = [](long long value) { return QString::number(value); };
    // Prints left, top, width and height, not the right and bottom edges: a 1920 by 1080 screen at
    // the origin gives "(   0|   0|1920|1080)".
    auto rect = [](const SRect& r)
    { return QString::asprintf("(%4d|%4d|%4d|%4d)", r.left, r.top, r.Width(), r.Height()); };
    // Quotes make a tab or blank separator visible in the dump.
    auto quoted = [](const QString& text) { return QLatin1Char('\'') + text + QLatin1Char('\''); };
    const EnvRegStruct& e = m_sEnvReg;

    QString info = dashes + QStringLiteral("\t\tSystem Informationen\n") + dashes;
    info += line(QStringLiteral("m_sEnvReg.iNumberOfProcessors"), number(e.iNumberOfProcessors));
    info += line(QStringLiteral("m_sEnvReg.iNumberOfMonitors"), number(e.iNumberOfMonitors));
    info += line(QStringLiteral("m_sEnvReg.rectSystemScreen[0]"), rect(e.rectSystemScreen[0]));
    info += line(QStringLiteral("m_sEnvReg.rectSystemScreen[1]"), rect(e.rectSystemScreen[1]));
    info += line(QStringLiteral("m_sEnvReg.rectWorkArea"), rect(e.rectWorkArea));
    info += line(QStringLiteral("m_sEnvReg.strComputerName"), e.strComputerName);
    info += line(QStringLiteral("m_sEnvReg.strDomainName"), e.strDomainName);
    info += line(QStringLiteral("m_sEnvReg.strLogonserver"), e.strLogonserver);
    info += line(QStringLiteral("m_sEnvReg.strHomePath"), e.strHomePath);
    info += line(QStringLiteral("m_sEnvReg.strUserName"), e.strUserName);
    info += line(QStringLiteral("m_sEnvReg.langidSysLanguage"),
                 QString::number(e.langidSysLanguage) + QStringLiteral(" | ") + e.strSysLanguageName);
    info += line(QStringLiteral("m_sEnvReg.iWorkArea"), number(e.iWorkArea));
    info += line(QStringLiteral("m_sEnvReg.rectVirtualScreen"), rect(e.rectVirtualScreen));
    info += line(QStringLiteral("m_sEnvReg.strVersionOS"), e.strVersionOS);
    info += line(QStringLiteral("m_sEnvReg.iVersionOS"), number(e.iVersionOS));
    info += line(QStringLiteral("m_sEnvReg.iServicePackOS"), number(e.iServicePackOS));
    info += line(QStringLiteral("m_sEnvReg.iVersionOSProc"), number(e.iVersionOSProc));
    info += QStringLiteral("\n\n");
    info += line(QStringLiteral("m_sEnvReg.strLocaleDecimalSeparator"), quoted(e.strLocaleDecimalSeparator));
    info += line(QStringLiteral("m_sEnvReg.iIdOfDecSep"), number(e.iIdOfDecSep));
    info += line(QStringLiteral("m_sEnvReg.strLocaleColumnSeparator"), quoted(e.strLocaleColumnSeparator));
    info += line(QStringLiteral("m_sEnvReg.iIdOfColSep"), number(e.iIdOfColSep));
    info += QStringLiteral("\n\n");
    // The folders live in members of the class rather than in m_sEnvReg, so they are added
    // separately.
    info += line(QStringLiteral("m_strPathApplicationWhereExecuted"), m_strPathApplicationWhereExecuted);
    info += line(QStringLiteral("m_strPathUserNameAppdataLocalTemp"), m_strPathUserNameAppdataLocalTemp);
    info += line(QStringLiteral("m_strPathUserNameOwnFiles"), m_strPathUserNameOwnFiles);
    info += QLatin1Char('\n') + dashes + QLatin1Char('\n');
    // Assigned only once complete, so a repeated collection replaces the old text instead of
    // extending it.
    m_strSystemInfo = info;
}
