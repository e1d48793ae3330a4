#pragma once

#include "output/DocumentationHost.h"

class CMainFrame;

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
