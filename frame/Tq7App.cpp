/*
 * Brings the program up and takes it down again. The start waits for a predecessor if asked to,
 * opens the settings and clears them after a version change, connects the port names to them, and
 * then builds the document and the main window. Problems found on the way are logged, and those
 * the user should see are shown once the window is up. The settings store is created on first use
 * and shared by all these steps, and the exit releases window and document before it writes the
 * store out.
 */
#include "frame/Tq7App.h"
#include "platform/MessageBoxService.h"

#include "platform/PortProfileStore.h"
#include "platform/ProfileStore.h"
#include "platform/RestartLock.h"
#include "ports/PortAliasTable.h"
#include "ports/PortLists.h"
#include "ports/UsbPortSources.h"
#include "base/Environment.h"
#include "base/LangStrings.h"
#include "frame/MainFrame.h"
#include "frame/Tq7Doc.h"
#include "frame/Tq7View.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <utility>
#include <vector>

namespace
{

CTq7App* g_pApp = nullptr;

} // namespace

CTq7App::CTq7App()
{
    g_pApp = this;
}

CTq7App::~CTq7App()
{
    // The window goes while Instance() still answers and the document and settings members still
    // exist, so its teardown can reach them.
    m_pMainFrame.reset();
    // If another application object has registered itself since, its pointer is left alone.
    if (g_pApp == this)
        g_pApp = nullptr;
}

CTq7App* CTq7App::Instance()
{
    return g_pApp;
}

bool CTq7App::HasRestartSwitch(const QStringList& arguments)
{
    // The arguments are searched as one joined text, so the switch is also found inside a longer
    // argument.
    return arguments.join(QLatin1Char(' ')).contains(QLatin1String(kRestartSwitch));
}

bool CTq7App::WaitForPreviousInstance()
{
    return CRestartLock::WaitUntilFree(QLatin1String(kRestartLockName));
}

QString CTq7App::VersionForProfile()
{
    return ProgramVersion::ForProfile();
}

bool CTq7App::ResetSettingsOnNewVersion(CProfileStore& profile)
{
    // Settings without a version entry read as "0.0" and are reset like those of another version,
    // unless this program's own version text is "0.0".
    const QString strStored =
        profile.GetProfileString(QStringLiteral("Version"), QStringLiteral("Version"), QStringLiteral("0.0"));
    if (strStored == VersionForProfile())
        return false;

    // The COM names handed to serial devices belong to the devices, not to the settings of one
    // program version: they survive the reset, so every sensor keeps its port name.
    const QString strAliases = QLatin1String(CPortAliasTable::kSection);
    // The names are copied out before the deletion, which would take them along with everything
    // else.
    std::vector<std::pair<QString, QString>> portNames;
    for (const QString& strEntry : profile.EntryNames(strAliases))
        portNames.emplace_back(strEntry, profile.GetProfileString(strAliases, strEntry));

    if (CEnvironment::DeleteRegKeyTree(profile) == 0)
        qWarning("%s", qPrintable(profile.LastErrorText()));

    for (const auto& [strEntry, strIdentity] : portNames)
        profile.WriteProfileString(strAliases, strEntry, strIdentity);
    // The store is flushed here only if names were put back; a failure is logged and the function
    // still reports the reset.
    if (!portNames.empty() && !profile.Flush())
        qWarning("%s", qPrintable(profile.LastErrorText()));
    return true;
}

CProfileStore& CTq7App::Profile()
{
    if (!m_pProfile)
        m_pProfile = std::make_unique<CProfileStore>();
    return *m_pProfile;
}

bool CTq7App::InitInstance(const QStringList& arguments)
{
    // The wait comes before the settings are first opened. Its result is not used, so the start
    // goes on either way.
    if (HasRestartSwitch(arguments))
        WaitForPreviousInstance();

    QCoreApplication::setOrganizationName(QLatin1String(CProfileStore::kCompanyKey));
    QCoreApplication::setApplicationName(QLatin1String(CProfileStore::kApplicationKey));
    if (!Profile().LastErrorText().isEmpty())
        qWarning("%s", qPrintable(Profile().LastErrorText()));
    // The reset runs before the window is built, so the window does not start from settings about
    // to be deleted.
    ResetSettingsOnNewVersion(Profile());
    // The serial devices keep their COM names in the profile from run to run.
    GetPortEnumerator().SetAliasStore(std::make_shared<CPortProfileStore>(Profile().FilePath()));
    InstallUsbPortSources();

    m_pDocument = std::make_unique<CTq7Doc>();
    if (!m_pDocument->OnNewDocument())
        return false;
    m_pMainFrame = std::make_unique<CMainFrame>();
    if (!m_pMainFrame->LoadFrame(LoadResourceString(IDR_MAINFRAME)))
        return false;
    m_pMainFrame->MainView()->OnInitialUpdate();
    m_pMainFrame->show();
    ReportSettingsProblem();
    // What the start found (a data folder that cannot be written) is said now that the window is up.
    if (const QString strNotice = m_pMainFrame->TakeStartNotice(); !strNotice.isEmpty())
    {
        qWarning("%s", qPrintable(strNotice));
        CMessageBoxService::ShowLater(m_pMainFrame.get(),
                                      SBoxRequest{strNotice, QString(), EBoxButtons::Ok, EBoxIcon::Warning});
    }

    // The filter is installed as the last step, so keys pressed before that are not recorded and
    // LastKeyDown() stays 0 until then.
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::instance()->installEventFilter(this);
    return true;
}

// Trouble with the settings file reaches the user once per run, naming the file and what is wrong;
// the program goes on with what it could read, the defaults for the rest.
void CTq7App::ReportSettingsProblem()
{
    const SProfileProblem& problem = Profile().Problem();
    // Returning for lack of a window leaves the flag unset, so a later call can still report the
    // problem.
    if (problem.eKind == EProfileProblem::None || m_bSettingsProblemShown || m_pMainFrame == nullptr)
        return;
    m_bSettingsProblemShown = true;
    // Any kind other than unreadable or damaged gets the text for settings that cannot be written.
    const int iText = problem.eKind == EProfileProblem::CannotRead ? IDS_SETTINGS_CANNOT_BE_READ
                      : problem.eKind == EProfileProblem::Damaged  ? IDS_SETTINGS_DAMAGED
                                                                   : IDS_SETTINGS_CANNOT_BE_WRITTEN;
    QString strText = LoadLangString(iText) + QStringLiteral("\n\n") + problem.strPath;
    if (!problem.strReason.isEmpty())
        strText += QStringLiteral("\n(") + problem.strReason + QLatin1Char(')');
    if (!problem.strCopyPath.isEmpty())
        strText +=
            QStringLiteral("\n\n") + LoadLangString(IDS_SETTINGS_DAMAGED_COPY).arg(problem.strCopyPath);
    qWarning("%s", qPrintable(strText));
    m_pMainFrame->ShowMessageLater(strText.toStdString(), true);
}

int CTq7App::ExitInstance(int nBaseResult)
{
    // The order matters: whatever the window writes to the settings while closing is still covered
    // by the flush. The member is tested directly, since Profile() would create a store just to
    // flush it.
    m_pMainFrame.reset();
    m_pDocument.reset();
    if (m_pProfile)
        m_pProfile->Flush();
    return nBaseResult;
}

bool CTq7App::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // The key is only noted, and the event travels on to its receiver through the base class.
    if (pEvent->type() == QEvent::KeyPress)
        m_nLastKeyDown = static_cast<unsigned int>(static_cast<QKeyEvent*>(pEvent)->key());
    return QObject::eventFilter(pWatched, pEvent);
}
