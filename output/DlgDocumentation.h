#pragma once

#include "display/AFormDiagram.h"
#include "output/DocumentationData.h"
#include "protocol/ILinkDocumentation.h"
#include "shell/FrameModePages.h"
#include "shell/FramePages.h"
#include "shell/PageDialog.h"

class IDocumentationHost;

// The documentation page's data as the main window's output writers see it.
class IDocumentationDataPage
{
public:
    virtual ~IDocumentationDataPage() = default;
    virtual SDocumentationData& DocumentationData() = 0;
};

// The documentation page: folders, file names and texts of the saved results. It owns the
// documentation settings and the names of the current measurement's files.
class CDlgDocumentation : public CPageDialog,
                          public IFrameDocumentationPage,
                          public IFramePictureSizePage,
                          public IFrameLeavablePage,
                          public IFrameRefreshablePage,
                          public IDiagramPictureSettings,
                          public ILinkDocumentation,
                          public IDocumentationDataPage
{
    Q_OBJECT

public:
    static constexpr int IDD = 136;

    CDlgDocumentation();
    ~CDlgDocumentation() override;

    void SetHost(IDocumentationHost* pHost) { m_pHost = pHost; }
    // Reads the stored settings once (later calls return at once); true when the stored record was
    // taken.
    bool LoadSettings();

    // IFrameDocumentationPage
    std::span<uint8_t, RECORD_BYTES> Record() override;
    SDocumentationTexts ProfileTexts() override;
    void ResetToDefaults() override;
    // IFramePictureSizePage
    int PictureSizeOption() override;
    // IFrameLeavablePage: false, after message 5490, while an enabled storage lacks its folder or
    // prefix.
    bool CanLeavePage() override;
    // IFrameRefreshablePage
    void MarkTextsOutdated() override { m_bTextsOutdated = true; }
    // IDiagramPictureSettings
    SDiagramAutoSave DiagramAutoSave() override;
    QString PrepareDiagramFileName() override;
    // ILinkDocumentation
    void SetMeasureStopTime(int64_t tStop) override { m_data.tMeasureStop = tStop; }
    // IDocumentationDataPage
    SDocumentationData& DocumentationData() override { return m_data; }

    CDocumentationSettings& Settings() { return m_data.settings; }
    bool SetLanguageTexts() override;
    // The page's controls renew their texts and choices in the current language.
    bool ApplyLanguageTexts();

protected:
    bool OnInitDialog() override;
    void showEvent(QShowEvent* pEvent) override;

private:
    IDocumentationHost* Host();
    CDocumentationSettings::SLocaleOptions LocaleOptions();
    int LanguageOffset();
    QString DocumentsDirectory();

    struct SControls;
    std::unique_ptr<SControls> m_pControls;
    IDocumentationHost* m_pHost = nullptr;
    SDocumentationData m_data;
    bool m_bFirstInit = true;
    bool m_bTextsOutdated = false;
    int m_iLanguageOffset = 1000;
};
