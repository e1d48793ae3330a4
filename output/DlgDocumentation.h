#pragma once

#include "base/FrameModePages.h"
#include "base/FramePages.h"
#include "base/PageDialog.h"
#include "display/AFormDiagram.h"
#include "output/DocumentationData.h"
#include "link/ILinkDocumentation.h"

class IDocumentationHost;
class QComboBox;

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
    // The uncertainty option follows the connected sensor: forced off while it has none, the
    // user's choice back once one with an uncertainty is connected.
    void EnableUncertaintyOption(bool bConnected, bool bHasUncertainty);
    // The characters a prefix (or a folder) may hold; others vanish as they are typed.
    static QString FilterText(const QString& strText, bool bFolder);

protected:
    bool OnInitDialog() override;
    void showEvent(QShowEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    struct SControls;
    SControls& c() { return *m_pControls; }
    void BuildControls();
    void FillComboBoxes();
    void ShowInfoCheckBoxes();
    void UpdateBrowseControls();
    void OnComboChanged(QComboBox* pCombo);
    void ToggleFlag(int iBox, bool bChecked);
    void OnFolderEdited(int iOutput);
    void OnPrefixEdited(int iOutput);
    IDocumentationHost* Host();
    CDocumentationSettings::SLocaleOptions LocaleOptions();
    int LanguageOffset();
    QString DocumentsDirectory();

    std::unique_ptr<SControls> m_pControls;
    bool m_bUncertaintyForcedOff = false;
    IDocumentationHost* m_pHost = nullptr;
    SDocumentationData m_data;
    bool m_bFirstInit = true;
    bool m_bTextsOutdated = false;
    int m_iLanguageOffset = 1000;
};
