#include "output/DlgDocumentation.h"

#include "output/DocumentationHost.h"
#include "platform/Folders.h"
#include "platform/MessageBoxService.h"
#include "shell/LangStrings.h"

#include <QDateTime>
#include <QShowEvent>

#include <cstring>

struct CDlgDocumentation::SControls
{
};

CDlgDocumentation::CDlgDocumentation() : CPageDialog(IDD) {}

CDlgDocumentation::~CDlgDocumentation() = default;

IDocumentationHost* CDlgDocumentation::Host()
{
    if (m_pHost == nullptr)
        m_pHost = dynamic_cast<IDocumentationHost*>(window());
    return m_pHost;
}

int CDlgDocumentation::LanguageOffset()
{
    IDocumentationHost* pHost = Host();
    return pHost != nullptr ? pHost->DocumentationLanguageOffset() : g_iLanguageOffset;
}

CDocumentationSettings::SLocaleOptions CDlgDocumentation::LocaleOptions()
{
    IDocumentationHost* pHost = Host();
    return pHost != nullptr ? pHost->LocaleOptions() : CDocumentationSettings::SLocaleOptions{};
}

QString CDlgDocumentation::DocumentsDirectory()
{
    IDocumentationHost* pHost = Host();
    return pHost != nullptr ? pHost->DocumentsDirectory() : CFolders::DocumentsDir();
}

bool CDlgDocumentation::LoadSettings()
{
    if (!m_bFirstInit)
        return true;
    IDocumentationHost* pHost = Host();
    m_iLanguageOffset = LanguageOffset();
    std::optional<QByteArray> stored;
    bool bSameVersion = false;
    if (pHost != nullptr)
    {
        stored = pHost->StoredDocumentationRecord();
        bSameVersion = pHost->IsSameAppVersion();
    }
    const QByteArray bytes = stored.value_or(QByteArray());
    const bool bTaken = m_data.settings.Load(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                 static_cast<std::size_t>(bytes.size())),
        stored.has_value() && bSameVersion,
        [pHost](const char* pszName, QString& strValue)
        { return pHost != nullptr && pHost->StoredDocumentationText(pszName, strValue); },
        m_iLanguageOffset, LocaleOptions(), DocumentsDirectory());
    m_bFirstInit = false;
    return bTaken;
}

bool CDlgDocumentation::OnInitDialog()
{
    LoadSettings();
    return true;
}

std::span<uint8_t, IFrameDocumentationPage::RECORD_BYTES> CDlgDocumentation::Record()
{
    return m_data.settings.Record().Pack();
}

SDocumentationTexts CDlgDocumentation::ProfileTexts()
{
    const SDocumentationPaths& p = m_data.settings.Paths();
    return {p.strMwTargetDirectory, p.strMwPrefix,          p.strIoNioTargetDirectory,
            p.strIoNioPrefix,       p.strDmTargetDirectory, p.strDmPrefix,
            p.strHeadline,          p.strAddress,           p.strComment};
}

void CDlgDocumentation::ResetToDefaults()
{
    m_data.settings.SetDefaultOptions(LanguageOffset(), LocaleOptions());
    m_data.settings.SetDefaultPaths(DocumentsDirectory());
    ApplyLanguageTexts();
}

int CDlgDocumentation::PictureSizeOption()
{
    return m_data.settings.Record().iPictureSize;
}

bool CDlgDocumentation::CanLeavePage()
{
    if (m_data.settings.IsOutputComplete())
        return true;
    SBoxRequest request;
    request.strText = LoadLangString(5490);
    request.eIcon = EBoxIcon::Warning;
    CMessageBoxService::Show(this, request);
    return false;
}

SDiagramAutoSave CDlgDocumentation::DiagramAutoSave()
{
    SDiagramAutoSave setting;
    setting.bEnabled = m_data.settings.DiagramStorage() != EAutoStorageDiagram::None &&
                       !m_data.settings.Paths().strDmTargetDirectory.isEmpty();
    setting.strDirectory = m_data.settings.Paths().strDmTargetDirectory;
    return setting;
}

QString CDlgDocumentation::PrepareDiagramFileName()
{
    m_data.names.Prepare(1, m_data.settings, QDateTime::currentSecsSinceEpoch());
    return m_data.names.DiagramFileName();
}

bool CDlgDocumentation::SetLanguageTexts()
{
    return ApplyLanguageTexts();
}

bool CDlgDocumentation::ApplyLanguageTexts()
{
    m_iLanguageOffset = LanguageOffset();
    return true;
}

void CDlgDocumentation::showEvent(QShowEvent* pEvent)
{
    CPageDialog::showEvent(pEvent);
    if (m_bTextsOutdated)
    {
        ApplyLanguageTexts();
        m_bTextsOutdated = false;
    }
}
