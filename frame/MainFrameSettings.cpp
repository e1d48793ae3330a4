// The main window's settings: read at creation and at start-up completion, written once when the
// window goes.

#include "base/FrameModePages.h"
#include "base/FramePages.h"
#include "base/LangStrings.h"
#include "frame/MainFrame.h"
#include "platform/ProfileStore.h"
#include "platform/QtTranslations.h"
#include "sensorpages/DlgStartUp.h"

#include <QTimer>

#include <QDockWidget>
#include <QStringList>

#include <span>

namespace
{

// Section names as they stand in the stored profile; the doubled backslash is a single one in the
// name. Loading and saving share these constants. Changing one cuts off the values users have
// already stored, and reading then falls back to the defaults.
const QString kDespiteReset = QStringLiteral("DespiteReset");
const QString kLanguage = QStringLiteral("Language");
const QString kConfigs = QStringLiteral("AllViewState\\Configs");
const QString kTreeState = QStringLiteral("AllViewState\\Configs\\TreeState");
const QString kWindowPos = QStringLiteral("AllViewState\\Configs\\WindowPos");
const QString kBarState = QStringLiteral("AllViewState\\BarState\\ViewBar");
const QString kComSettings = QStringLiteral("COM Einstellungen");
// The docking layout: the window's own layout bytes and the ids of the bars they place.
const QString kDockLayout = QStringLiteral("DockLayout");
// A comma-separated list of bar numbers, written by SaveSettings and checked by VerifyBarState.
const QString kDockBarIds = QStringLiteral("DockBarIds");

// A view of the record's own integers, not a copy: writing through it changes the record, and it
// must not outlive it.
std::span<uint8_t> BytesOf(STreeCtrlStruct& rRecord)
{
    return {reinterpret_cast<uint8_t*>(rRecord.ai.data()), static_cast<std::size_t>(STreeCtrlStruct::BYTES)};
}

} // namespace

// With an application object its store is used. Otherwise the window creates its own on the first
// call and keeps it, so later calls reach the same store and not a fresh one.
CProfileStore& CMainFrame::Profile() const
{
    if (IFrameApplication* pApp = IFrameApplication::Instance())
        return pApp->Profile();
    if (!m_pOwnProfile)
        m_pOwnProfile = std::make_unique<CProfileStore>();
    return *m_pOwnProfile;
}

// Builds a key with a three-digit number: index 7 and "Name" give "  7_", then "007_", then
// "007_Name". The blanks are replaced before the key is appended, so blanks within the key itself
// survive.
QString CMainFrame::PortEntryName(int iIndex, const char* pszKey)
{
    QString strPrefix = QString::asprintf("%3d_", iIndex);
    strPrefix.replace(QLatin1Char(' '), QLatin1Char('0'));
    return strPrefix + QLatin1String(pszKey);
}

// Fills the caller's buffer from the entry that SaveSettings writes; the buffer's size is passed
// along as the length. The result tells whether the read succeeded.
bool CMainFrame::LoadDocumentationRecord(std::span<uint8_t> record) const
{
    return Profile().GetProfileBinary(kDespiteReset, QStringLiteral("DocumentationStruct"), record.data(),
                                      record.size());
}

void CMainFrame::StoreLanguageOffset(int iOffset)
{
    // Spanish has no texts of its own: it and any unknown value become English.
    if (iOffset != LANG_GERMAN && iOffset != LANG_ENGLISH && iOffset != LANG_FRENCH)
        iOffset = LANG_ENGLISH;
    // From here on the corrected value is used, so the member, the text tables and Qt's
    // translations agree on one language.
    m_iLanguageOffset = iOffset;
    SetLanguageOffset(iOffset);
    // Qt's own dialogs and box buttons follow the program's language, not the system's locale.
    InstallQtTranslations(iOffset == LANG_GERMAN   ? QStringLiteral("de")
                          : iOffset == LANG_FRENCH ? QStringLiteral("fr")
                                                   : QStringLiteral("en"));
}

// LoadSettings takes the result as the sign of a first start.
bool CMainFrame::InitEnvironment()
{
    SetDecimalSeparatorIds(0, 1);
    SetColumnSeparatorIds(0, 1, 2, 3, 4);
    return CollectEnvironment(Profile());
}

int CMainFrame::LoadSettings()
{
    CProfileStore& rProfile = Profile();
    const bool bFirstStart = InitEnvironment();
    const int iDefaultLanguage = EnvReg().iSysLanguageOffset;
    // On a first start the system's language is used even if the profile holds an entry. On later
    // starts the stored value counts, with the system's language as default.
    StoreLanguageOffset(
        bFirstStart ? iDefaultLanguage
                    : rProfile.GetProfileInt(kLanguage, QStringLiteral("Language"), iDefaultLanguage));

    m_bWriteLogFile = rProfile.GetProfileInt(kLanguage, QStringLiteral("WriteLogFile"), 1);
    // Overrides the stored choice. SaveSettings writes the member back, so the 0 also reaches the
    // profile unless the member changes in between.
    if (IsSensorLogAccount(rProfile))
        m_bWriteLogFile = 0;

    // The member's present value is the default, so a missing entry leaves it unchanged.
    m_iActivDisplayMenu =
        rProfile.GetProfileInt(kConfigs, QStringLiteral("ActivDisplayMenu"), m_iActivDisplayMenu);

    for (int i = 0; i < STreeCtrlStruct::FOLDERS; ++i)
        m_sTreeCtrl.ai[static_cast<std::size_t>(i)] =
            rProfile.GetProfileInt(kTreeState, QStringLiteral("FolderState_%1").arg(i), 1);
    // These bars are marked as not in use whatever the profile says; the entries SaveSettings
    // writes for them are not read back here.
    for (int i = STreeCtrlStruct::FIRST_BAR; i < STreeCtrlStruct::DIAGRAM_BAR; ++i)
        m_sTreeCtrl.ai[static_cast<std::size_t>(i)] = STreeCtrlStruct::BAR_NOT_IN_USE;
    // The key counts from FIRST_BAR, not from the start of the array, and must match the numbering
    // in SaveSettings. The end is inclusive: STATUS_BAR is the last one read.
    for (int i = STreeCtrlStruct::DIAGRAM_BAR; i <= STreeCtrlStruct::STATUS_BAR; ++i)
        m_sTreeCtrl.ai[static_cast<std::size_t>(i)] = rProfile.GetProfileInt(
            kTreeState, QStringLiteral("CheckState_%1").arg(i - STreeCtrlStruct::FIRST_BAR), 1);

    m_connectionChoices.bSearchForOnlyUsbPorts =
        rProfile.GetProfileInt(QStringLiteral("Settings"), QStringLiteral("SearchForOnlyUSBPorts"), 0) != 0;

    // Every slot is handed on, including those without an entry, which arrive as "n.a." and -11.
    // Of the values saved for a port only the name and "Disabled" are read here.
    for (int i = 0; i < SCAN_RECORDS; ++i)
    {
        const QString strName =
            rProfile.GetProfileString(kComSettings, PortEntryName(i, "Name"), QStringLiteral("n.a."));
        COM_TakeRememberedPort(i, strName.toStdString(),
                               rProfile.GetProfileInt(kComSettings, PortEntryName(i, "Disabled"), -11));
    }
    return 1;
}

int CMainFrame::LoadPersistentSettings()
{
    CProfileStore& rProfile = Profile();
    COM_SetLastUsedPort(
        rProfile.GetProfileString(kDespiteReset, QStringLiteral("LastUsedComPort")).toStdString());
    // Read before the page below is filled, because LoadProfileTexts receives this number.
    m_iLastUsedSerialNo = rProfile.GetProfileInt(kDespiteReset, QStringLiteral("LastUsedSerialNo"), 0);

    // Two options in one number: bit 0 is the first, any value above 1 turns on the second. So 1,
    // the default, means the first only, 2 the second only and 3 both. SaveSettings builds the
    // number the same way.
    const int iViewUse = rProfile.GetProfileInt(kLanguage, QStringLiteral("ViewUseShowWindow"), 1);
    m_bViewUseFirstOption = (iViewUse & 1) != 0;
    m_bViewUseSecondOption = iViewUse > 1;
    // Without the page its texts are not read, but the two options are already in the members for
    // SaveSettings to write back.
    if (auto* pPage = ViewAs<IFrameMeasureAdjustPage>(VT_PAGE_MEASURE_ADJUST))
    {
        pPage->SetDisplayOptions(m_bViewUseFirstOption, m_bViewUseSecondOption);
        const QString strNone = QStringLiteral("n.a.");
        pPage->LoadProfileTexts(
            rProfile.GetProfileString(kDespiteReset, QStringLiteral("PartOfMeasureStartAddProg"), strNone),
            rProfile.GetProfileString(kDespiteReset, QStringLiteral("PartOfMeasureStopAddProg"), strNone),
            m_iLastUsedSerialNo);
    }

    return RestoreWindowPlacement(*this, rProfile);
}

void CMainFrame::RestoreWindowAndBarState()
{
    CProfileStore& rProfile = Profile();
    if (rProfile.GetProfileInt(kWindowPos, QStringLiteral("IsMaximized"), 0) != 0)
        showMaximized();
    else
        showNormal();
    // Without a valid stored bar state the bars are left alone here. Inside the branch the order
    // counts: the layout is restored first, then the settings decide which bars show, and the
    // sizes follow once control is back in the event loop. If the layout entry is missing, the
    // last two steps still run.
    if (m_bStoredBarStateValid)
    {
        BarState::LoadSizes(*this, rProfile);
        if (const std::optional<QByteArray> optLayout = rProfile.GetProfileBinary(kBarState, kDockLayout))
            restoreState(*optLayout);
        // The stored layout shows the bars that were shown when it was kept; which of them belong
        // on the screen now is the view commands' business.
        ShowBarsBySettings();
        // A layout stored from a window shrunk to its smallest size holds squeezed bars; once the
        // restored layout has been applied they get their own sizes back.
        QTimer::singleShot(0, this, [this] { RestoreDockSizes(true); });
    }
    // Stands after the restoring of the bars, so ApplyViewLayout works on top of the stored layout
    // and not the other way round.
    if (m_bSameAppVersion != 0)
        EndBusyCursor();
    else
        ApplyViewLayout(2);
}

// Returns 1 only if each listed id has a dock widget among the window's direct children, and 0 at
// the first one that fails. An empty or missing list gives 1. For example, 65537 is reduced to 1
// and looked up as "Bar1", while 65536 becomes 0 and is skipped.
int CMainFrame::VerifyBarState(const QString& strSection)
{
    const QString strIds = Profile().GetProfileString(strSection, kDockBarIds);
    for (const QString& strId : strIds.split(QLatin1Char(','), Qt::SkipEmptyParts))
    {
        bool bNumber = false;
        const uint uId = strId.trimmed().toUInt(&bNumber);
        // Ids above 16 bits stand for their low 16 bits.
        const uint uBarId = uId & 0xFFFFu;
        // Must come before the test for zero: toUInt yields 0 for text that is no number, and such
        // an entry would otherwise be skipped instead of failing the check.
        if (!bNumber)
            return 0;
        if (uBarId == 0)
            continue;
        if (findChild<QDockWidget*>(QStringLiteral("Bar%1").arg(uBarId), Qt::FindDirectChildrenOnly) ==
            nullptr)
            return 0;
    }
    return 1;
}

// Empty when there is no diagram view; SaveSettings then leaves the version stored earlier
// untouched.
QString CMainFrame::DiagramVersionText() const
{
    const auto* pDiagram = ViewAs<IFrameDiagramOutputView>(VT_DIAGRAM_VIEW);
    return pDiagram != nullptr ? pDiagram->DiagramVersion() : QString();
}

void CMainFrame::SaveSettings()
{
    CProfileStore& rProfile = Profile();
    auto* pDocumentation = ViewAs<IFrameDocumentationPage>(VT_PAGE_DOCUMENTATION);
    auto* pAdjust = ViewAs<IFrameMeasureAdjustPage>(VT_PAGE_MEASURE_ADJUST);

    // The check values are part of the record, so they must be in it before the record is written
    // further down. A later change to the record would leave them out of date.
    if (pDocumentation != nullptr)
        RecordChecksum(pDocumentation->Record(), IFrameDocumentationPage::RECORD_BYTES,
                       IFrameDocumentationPage::CHECK_LENGTH_OFFSET,
                       IFrameDocumentationPage::CHECK_SUM_OFFSET,
                       IFrameDocumentationPage::CHECK_WEIGHTED_OFFSET, CHECKSUM_STORE);
    // The check positions are indexes of four-byte integers, while RecordChecksum takes byte
    // offsets, hence the factor 4: index 5 would be byte 20.
    RecordChecksum(BytesOf(m_sTreeCtrl), STreeCtrlStruct::BYTES, STreeCtrlStruct::CHECK_LENGTH * 4,
                   STreeCtrlStruct::CHECK_SUM * 4, STreeCtrlStruct::CHECK_WEIGHTED * 4, CHECKSUM_STORE);

    SaveSystemInfo(*this, rProfile);

    const QString strDiagramVersion = DiagramVersionText();
    if (!strDiagramVersion.isEmpty())
        rProfile.WriteProfileString(kDespiteReset, QStringLiteral("GrafikklasseVersion"), strDiagramVersion);
    rProfile.WriteProfileString(kDespiteReset, QStringLiteral("ApplicationVersion"),
                                QLatin1String(ProgramVersion::kNumber));
    // Taken from the first sensor of the link, not from m_iLastUsedSerialNo, which holds the
    // number loaded at start.
    rProfile.WriteProfileInt(kDespiteReset, QStringLiteral("LastUsedSerialNo"),
                             LinkView().m_aSensor[0].m_iSerialNumber);
    // Without the page its entries are not written, so those of earlier runs remain in the
    // profile.
    if (pDocumentation != nullptr)
    {
        const std::span<uint8_t, IFrameDocumentationPage::RECORD_BYTES> record = pDocumentation->Record();
        rProfile.WriteProfileBinary(kDespiteReset, QStringLiteral("DocumentationStruct"), record.data(),
                                    record.size());
        // The table below holds pointers into this local copy, so the copy has to live until the
        // loop has written the texts.
        const SDocumentationTexts texts = pDocumentation->ProfileTexts();
        const std::pair<const char*, const QString*> aTexts[] = {
            {"MWTargetDirectory", &texts.strMwTargetDirectory},
            {"MWPrefix", &texts.strMwPrefix},
            {"IONIOTargetDirectory", &texts.strIoNioTargetDirectory},
            {"IONIOPrefix", &texts.strIoNioPrefix},
            {"DMTargetDirectory", &texts.strDmTargetDirectory},
            {"DMPrefix", &texts.strDmPrefix},
            {"Headline", &texts.strHeadline},
            {"Address", &texts.strAddress},
            {"Comment", &texts.strComment},
        };
        for (const auto& [pszEntry, pText] : aTexts)
            rProfile.WriteProfileString(kDespiteReset, QLatin1String(pszEntry), *pText);
    }
    if (pAdjust != nullptr)
    {
        const SMeasureAdjustTexts texts = pAdjust->ProfileTexts();
        const std::pair<const char*, const QString*> aTexts[] = {
            {"PartOfMeasureStartAddProg", &texts.strStartProgram},
            {"PartOfMeasureStopAddProg", &texts.strStopProgram},
            {"IndexOfLimitedMeasurand_1", &texts.strLimitMeasurand1},
            {"IndexOfLimitedMeasurand_2", &texts.strLimitMeasurand2},
            {"IOLowerLimitOfMeasurand_1", &texts.strLowerLimit1},
            {"IOUpperLimitOfMeasurand_1", &texts.strUpperLimit1},
            {"IOLowerLimitOfMeasurand_2", &texts.strLowerLimit2},
            {"IOUpperLimitOfMeasurand_2", &texts.strUpperLimit2},
        };
        for (const auto& [pszEntry, pText] : aTexts)
            rProfile.WriteProfileString(kDespiteReset, QLatin1String(pszEntry), *pText);
        // Has to happen before "ViewUseShowWindow" is written below. Without the page the members
        // still hold what was loaded or set before, and that is written.
        m_bViewUseFirstOption = pAdjust->FirstDisplayOption();
        m_bViewUseSecondOption = pAdjust->SecondDisplayOption();
    }

    rProfile.WriteProfileInt(kConfigs, QStringLiteral("ActivDisplayMenu"), m_iActivDisplayMenu);

    // The record is stored twice, as one block and as single entries; LoadSettings rebuilds it
    // from the single entries.
    rProfile.WriteProfileBinary(kTreeState, QStringLiteral("TreeCtrlStruct"), m_sTreeCtrl.ai.data(),
                                STreeCtrlStruct::BYTES);
    for (int i = 0; i < STreeCtrlStruct::FOLDERS; ++i)
        rProfile.WriteProfileInt(kTreeState, QStringLiteral("FolderState_%1").arg(i),
                                 m_sTreeCtrl.ai[static_cast<std::size_t>(i)]);
    for (int i = STreeCtrlStruct::FIRST_BAR; i <= STreeCtrlStruct::STATUS_BAR; ++i)
        rProfile.WriteProfileInt(kTreeState,
                                 QStringLiteral("CheckState_%1").arg(i - STreeCtrlStruct::FIRST_BAR),
                                 m_sTreeCtrl.ai[static_cast<std::size_t>(i)]);

    rProfile.WriteProfileString(QStringLiteral("Version"), QStringLiteral("Version"),
                                ProgramVersion::ForProfile());

    // The replacement applies to the stored value only, the member is left as it is. At the next
    // start the value passes through StoreLanguageOffset, which turns any language it does not
    // know into English.
    rProfile.WriteProfileInt(kLanguage, QStringLiteral("Language"),
                             m_iLanguageOffset == 4000 ? LANG_FRENCH : m_iLanguageOffset);
    rProfile.WriteProfileInt(kLanguage, QStringLiteral("WriteLogFile"), m_bWriteLogFile);
    // The counterpart to LoadPersistentSettings: both options on give 1 + 2 = 3, only the second
    // gives 2.
    rProfile.WriteProfileInt(kLanguage, QStringLiteral("ViewUseShowWindow"),
                             (m_bViewUseFirstOption ? 1 : 0) + 2 * (m_bViewUseSecondOption ? 1 : 0));

    // While the start-up dialog exists its choice is the current one; otherwise the value already
    // in the member is written.
    if (m_pDlgStartUp != nullptr)
        m_connectionChoices.bSearchForOnlyUsbPorts = m_pDlgStartUp->GetOnlyUsb();
    rProfile.WriteProfileInt(QStringLiteral("Settings"), QStringLiteral("SearchForOnlyUSBPorts"),
                             m_connectionChoices.bSearchForOnlyUsbPorts ? 1 : 0);

    // The ports of the last search, up to the first record it did not list; entries of higher
    // numbers from earlier runs stay.
    for (int i = 0; i < SCAN_RECORDS; ++i)
    {
        const SPortRecord& rRecord = LinkView().m_aPortAkt[static_cast<std::size_t>(i)];
        // A negative state ends the list. If two ports were found now and five in an earlier run,
        // entries 000 and 001 are rewritten, 002 to 004 stay, and LoadSettings hands all five on
        // at the next start.
        if (rRecord.m_iState < 0)
            break;
        rProfile.WriteProfileString(kComSettings, PortEntryName(i, "Name"),
                                    QString::fromStdString(rRecord.m_strName));
        rProfile.WriteProfileInt(kComSettings, PortEntryName(i, "Disabled"), rRecord.m_iCheckValue);
        rProfile.WriteProfileInt(kComSettings, PortEntryName(i, "Baudrate"), rRecord.m_iBaud);
        // The two blanks are part of the stored key name.
        rProfile.WriteProfileInt(kComSettings, PortEntryName(i, "State  ID"), rRecord.m_iState);
    }

    // Direct children only, the same range VerifyBarState searches, so a bar listed here can be
    // found there.
    QStringList barIds;
    for (const QDockWidget* pBar : findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly))
    {
        // Whatever follows "Bar" goes into the list and is later read as a number. A bar named
        // "BarMain" would be stored as "Main" and make VerifyBarState return 0, so such names need
        // a number that fits in 16 bits.
        QString strName = pBar->objectName();
        if (strName.startsWith(QLatin1String("Bar")))
            barIds << strName.mid(3);
    }
    BarState::SaveSizes(*this, rProfile);
    // Qt identifies the dock widgets in these bytes by their object names, so renaming a bar
    // detaches it from layouts stored before.
    rProfile.WriteProfileBinary(kBarState, kDockLayout, saveState());
    rProfile.WriteProfileString(kBarState, kDockBarIds, barIds.join(QLatin1Char(',')));
    SaveWindowPlacement(*this, rProfile);

    // A failure is only logged; the method returns nothing, so the caller does not learn that
    // settings may be lost.
    if (!rProfile.Flush())
        qWarning("%s", qPrintable(rProfile.LastErrorText()));
}
