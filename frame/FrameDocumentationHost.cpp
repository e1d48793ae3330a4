/*
 * Gives the documentation page its stored settings and the facts about the user's environment, and
 * runs the save notice for it. Stored values come from one profile section, and a missing entry is
 * reported apart from the value itself. The remaining queries are answered by the window, while
 * the notice also hands its screen position to the calibration page. Apart from the reference to
 * the window the host holds no state.
 */
#include "base/FrameModePages.h"
#include "frame/FrameHosts.h"
#include "frame/MainFrame.h"
#include "measure/DlgSaveMwMessage.h"
#include "output/DocumentationHost.h"
#include "platform/MessageBoxService.h"
#include "platform/ProfileStore.h"
#include "sensorpages/DlgSensorCalibration.h"

#include <memory>

namespace
{
// The documentation page's view of the main window: the settings stored in the profile, the
// program's language and the user's locale, the documents folder, the monitors, the measure page's
// text refresh and the save notice. The main window owns it and hands it to the page.
class CFrameDocumentationHost final : public IDocumentationHost
{
public:
    explicit CFrameDocumentationHost(CMainFrame& frame) : m_frame(frame) {}

    std::optional<QByteArray> StoredDocumentationRecord() override;
    bool StoredDocumentationText(const char* pszName, QString& strValue) override;
    bool IsSameAppVersion() override;
    int DocumentationLanguageOffset() override;
    CDocumentationSettings::SLocaleOptions LocaleOptions() override;
    QString DocumentsDirectory() override;
    int MonitorCount() override;
    void MarkMeasurePageTextsOutdated() override;
    std::optional<bool> AskSaveNotice() override;

private:
    CMainFrame& m_frame;
};
} // namespace

std::optional<QByteArray> CFrameDocumentationHost::StoredDocumentationRecord()
{
    return m_frame.Profile().GetProfileBinary(QStringLiteral("DespiteReset"),
                                              QStringLiteral("DocumentationStruct"));
}

bool CFrameDocumentationHost::StoredDocumentationText(const char* pszName, QString& strValue)
{
    const QString strSection = QStringLiteral("DespiteReset");
    CProfileStore& rProfile = m_frame.Profile();
    // The entry is checked first so that a stored empty text (true, empty string) differs from a
    // missing one (false). When it is missing, strValue keeps what the caller put in.
    if (!rProfile.HasEntry(strSection, QLatin1String(pszName)))
        return false;
    strValue = rProfile.GetProfileString(strSection, QLatin1String(pszName));
    return true;
}

bool CFrameDocumentationHost::IsSameAppVersion()
{
    return m_frame.IsSameAppVersion();
}

int CFrameDocumentationHost::DocumentationLanguageOffset()
{
    return m_frame.GetLanguageOffset();
}

CDocumentationSettings::SLocaleOptions CFrameDocumentationHost::LocaleOptions()
{
    // Filled by position: the decimal separator's id first, then the column separator's.
    // Reordering the fields of SLocaleOptions would swap them without a compile error.
    return {m_frame.EnvReg().iIdOfDecSep, m_frame.EnvReg().iIdOfColSep};
}

QString CFrameDocumentationHost::DocumentsDirectory()
{
    QString strPath;
    m_frame.GetDocumentsDir(strPath);
    return strPath;
}

int CFrameDocumentationHost::MonitorCount()
{
    return m_frame.GetMonitorCount();
}

void CFrameDocumentationHost::MarkMeasurePageTextsOutdated()
{
    // Without a registered measure page there is nothing to mark, and the request is not kept for
    // later.
    if (auto* pPage = m_frame.ViewAs<IFrameRefreshablePage>(CMainFrame::VT_PAGE_MEASURE_DIAGRAM))
        pPage->MarkTextsOutdated();
}

std::optional<bool> CFrameDocumentationHost::AskSaveNotice()
{
    // Three outcomes: false when the dialog reports 0, true for another number, and empty when it
    // reports nothing. It is declared before the dialog, so it outlives the callback that writes
    // to it.
    std::optional<bool> optShowAgain;
    // "Next" leaves the notice's place to the calibration's next step dialog.
    CDlgSaveMwMessage dialog(
        &m_frame, [&optShowAgain](int iShow) { optShowAgain = iShow != 0; },
        [this](const QRect& rcNotice)
        {
            // The calibration page is looked up when the callback runs, not when the dialog is
            // built; without it the position is dropped.
            if (auto* pCalibration =
                    m_frame.ViewAs<CDlgSensorCalibration>(CMainFrame::VT_PAGE_SENSOR_CALIBRATION))
                pCalibration->m_rcStepDialog = rcNotice;
        });
    CMessageBoxService::RunModal(dialog);
    return optShowAgain;
}

std::unique_ptr<IDocumentationHost> MakeDocumentationHost(CMainFrame& frame)
{
    return std::make_unique<CFrameDocumentationHost>(frame);
}
