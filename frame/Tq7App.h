#pragma once

#include "frame/FrameApplication.h"

#include <QObject>
#include <QStringList>

#include <memory>

class CMainFrame;
class CProfileStore;
class CTq7Doc;

// The application: the start-up order, the wait for an instance being restarted, the reset of
// all settings when another program version wrote them, and the exit.
class CTq7App : public QObject, public IFrameApplication
{
    Q_OBJECT

public:
    static constexpr const char* kProgramVersion = ProgramVersion::kNumber;
    static constexpr const char* kRestartSwitch = "--Restart";
    // The lock an instance that restarts the program holds until it has ended.
    static constexpr const char* kRestartLockName = "UPRK_KFHWXLQ-NXUMJ_DKSZ";
    static constexpr int IDR_MAINFRAME = 120;

    CTq7App();
    ~CTq7App() override;

    // The one application object while it exists.
    static CTq7App* Instance();

    // Start: false ends the program.
    bool InitInstance(const QStringList& arguments);
    // Exit: closes the main window (view and pages with it); returns nBaseResult.
    int ExitInstance(int nBaseResult);

    static bool HasRestartSwitch(const QStringList& arguments);
    static bool WaitForPreviousInstance();
    // The version text as the settings store it: its leading run of digits and dots.
    static QString VersionForProfile();
    // Deletes every setting when the stored version differs from this program's; true when it did.
    static bool ResetSettingsOnNewVersion(CProfileStore& profile);

    CProfileStore& Profile() override;
    CMainFrame* MainFrame() const { return m_pMainFrame.get(); }
    // Key of the last key press that passed the application.
    unsigned int LastKeyDown() const { return m_nLastKeyDown; }

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    static constexpr int IDS_SETTINGS_CANNOT_BE_READ = 5987;
    static constexpr int IDS_SETTINGS_DAMAGED = 5988;
    static constexpr int IDS_SETTINGS_DAMAGED_COPY = 5972;
    static constexpr int IDS_SETTINGS_CANNOT_BE_WRITTEN = 5989;
    void ReportSettingsProblem();
    bool m_bSettingsProblemShown = false;
    unsigned int m_nLastKeyDown = 0;
    std::unique_ptr<CProfileStore> m_pProfile;
    std::unique_ptr<CTq7Doc> m_pDocument;
    std::unique_ptr<CMainFrame> m_pMainFrame;
};
