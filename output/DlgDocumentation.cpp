/*
 * Runs the settings page that decides how and where measured values, IO/NIO data and diagrams are
 * saved. The settings object in m_data holds the state and the widgets are views of it:
 * ApplyLanguageTexts() copies the settings into the widgets, and the edit handlers write the
 * user's changes back. The iReentry counter keeps these two directions apart, because a widget
 * filled by the page would otherwise report the change as if the user had made it. The host
 * supplies the stored record, the language and the locale, and built-in fallbacks serve when there
 * is none. Controls have to be built and settings loaded before the widgets are filled, which is
 * the order in OnInitDialog().
 */
#include "output/DlgDocumentation.h"

#include "base/BrowseCtrl.h"
#include "base/LangStrings.h"
#include "output/DocumentationHost.h"
#include "platform/Folders.h"
#include "platform/MessageBoxService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cstring>

// The page's widgets, null until BuildControls() has run; methods that may be called earlier test
// m_pControls first. The pointers do not own anything: Qt deletes the widgets with their parents.
// Arrays of three run in the order measured values, IO/NIO, diagram unless noted otherwise.
struct CDlgDocumentation::SControls
{
    QGroupBox* pMain = nullptr; // 1082
    QGroupBox* pMeasuredValues = nullptr;
    QGroupBox* pIoNio = nullptr;
    QGroupBox* pDiagram = nullptr;
    QGroupBox* pInfo = nullptr;
    QGroupBox* pHeadline = nullptr;
    QGroupBox* pAddress = nullptr;
    QGroupBox* pComment = nullptr;
    QGroupBox* pShowInfo = nullptr;
    std::array<QLabel*, 3> apFormatLabel{};                 // line end, column separator, decimal separator
    std::array<std::array<QLabel*, 3>, 3> aapOutputLabel{}; // per output: folder, prefix, storage
    QLabel* pPictureSizeLabel = nullptr;
    QComboBox* pLineEnd = nullptr;               // 1096
    QComboBox* pColumnSeparator = nullptr;       // 1172
    QComboBox* pDecimalSeparator = nullptr;      // 1173
    QComboBox* pMeasuredValuesStorage = nullptr; // 1175
    QComboBox* pIoNioStorage = nullptr;          // 1501
    QComboBox* pDiagramStorage = nullptr;        // 1189
    QComboBox* pPictureSize = nullptr;           // 1048
    std::array<CBrowseCtrl*, 3> apFolder{};      // 1201, 1410, 1202
    std::array<QLineEdit*, 3> apPrefix{};        // 1174, 1416, 1188
    QLineEdit* pHeadlineEdit = nullptr;          // 1198
    QPlainTextEdit* pAddressEdit = nullptr;      // 1199
    QPlainTextEdit* pCommentEdit = nullptr;      // 1200
    // The order is headline, address, uncertainty, comment, date and time, unit. ToggleFlag(),
    // ShowInfoCheckBoxes() and the text ids in ApplyLanguageTexts() rely on the same order, so a
    // change here has to be made in all of them.
    std::array<QCheckBox*, 6> apInfo{};          // 1182..1187
    // It serves twice: OnFolderEdited() compares against it to find what the user changed, and
    // UpdateBrowseControls() skips a folder that equals it.
    std::array<QString, 3> astrLastFolder;       // the path last put into each browse control
    // Raised and lowered in pairs. The handlers return without storing while it is above zero.
    int iReentry = 0;                            // set while the page itself rewrites a text
};

namespace
{
// kFolderCharacters below is built from this string during static initialisation, so this
// definition has to stay ahead of it.
const QString kPrefixCharacters =
    QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_ ");
// A folder also takes the path separators and the drive colon; on this system "/" separates, and
// "." and "-" are common in folder names.
const QString kFolderCharacters = kPrefixCharacters + QStringLiteral("\\:/.-");

QComboBox* MakeCombo(QWidget* pParent, const char* pszName)
{
    auto* pCombo = new QComboBox(pParent);
    pCombo->setObjectName(QLatin1String(pszName));
    return pCombo;
}

// Refills a combo with (text id, value) items; the recommended one is put in brackets.
void FillCombo(QComboBox* pCombo, std::initializer_list<std::pair<int, int>> items, int iBracketValue,
               int iSelected)
{
    // clear() and the first addItem() both change the current index; without the blocker
    // OnComboChanged() would take these steps for choices of the user.
    const QSignalBlocker block(pCombo);
    pCombo->clear();
    for (const auto& [iText, iValue] : items)
    {
        QString strText = LoadLangString(iText);
        if (iValue == iBracketValue)
            strText = QStringLiteral("[") + strText + QStringLiteral("]");
        // The value travels as item data, because row and value can differ: on a single monitor
        // the first row of the picture size holds the value 1.
        pCombo->addItem(strText, iValue);
    }
    // findData() gives -1 for a value that is not in the list. The first row is then shown, while
    // the record keeps its value, since signals are blocked here.
    const int iIndex = pCombo->findData(iSelected);
    pCombo->setCurrentIndex(iIndex >= 0 ? iIndex : 0);
}
} // namespace

// Drops the characters that are not allowed and keeps the order of the rest. "run-1.5" becomes
// "run15" as a prefix but stays "run-1.5" as a folder.
QString CDlgDocumentation::FilterText(const QString& strText, bool bFolder)
{
    const QString& strAllowed = bFolder ? kFolderCharacters : kPrefixCharacters;
    QString strResult;
    for (const QChar ch : strText)
        if (strAllowed.contains(ch))
            strResult += ch;
    return strResult;
}

CDlgDocumentation::CDlgDocumentation() : CPageDialog(IDD) {}

// Defined here, where SControls is a complete type, because the unique_ptr that holds it needs the
// full type to delete it.
CDlgDocumentation::~CDlgDocumentation() = default;

// May be null; the callers in this file test the result and fall back to a default or skip the
// step.
IDocumentationHost* CDlgDocumentation::Host()
{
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

// Loads once: later calls return true at once, so edits made since the first load are not
// overwritten by the stored record.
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
    // The span passed to Load() points into this array, so it has to be a named local that lives
    // until the call returns. A missing record becomes an empty array.
    const QByteArray bytes = stored.value_or(QByteArray());
    const bool bTaken = m_data.settings.Load(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                 static_cast<std::size_t>(bytes.size())),
        stored.has_value() && bSameVersion,
        [pHost](const char* pszName, QString& strValue)
        { return pHost != nullptr && pHost->StoredDocumentationText(pszName, strValue); },
        m_iLanguageOffset, LocaleOptions(), DocumentsDirectory());
    // Cleared whatever Load() returned, so a record that was not taken is not tried a second time.
    m_bFirstInit = false;
    return bTaken;
}

// ApplyLanguageTexts() comes last because it needs both earlier steps: without controls it returns
// early, and before loading it would show settings that are not yet the stored ones.
bool CDlgDocumentation::OnInitDialog()
{
    BuildControls();
    LoadSettings();
    ApplyLanguageTexts();
    return true;
}

// Creates the widgets without texts or choices, which ApplyLanguageTexts() adds, so that a change
// of language needs no rebuilding. The signals are connected while the combo boxes are still
// empty.
void CDlgDocumentation::BuildControls()
{
    m_pControls = std::make_unique<SControls>();
    SControls& c = *m_pControls;
    auto* pPageLayout = new QVBoxLayout(this);
    pPageLayout->setContentsMargins(10, 5, 9, 10);
    c.pMain = new QGroupBox(this);
    pPageLayout->addWidget(c.pMain);
    auto* pMainLayout = new QGridLayout(c.pMain);

    // Separators and line end of the files.
    auto* pFormat = new QGridLayout;
    c.pLineEnd = MakeCombo(c.pMain, "LineEnd");
    c.pColumnSeparator = MakeCombo(c.pMain, "ColumnSeparator");
    c.pDecimalSeparator = MakeCombo(c.pMain, "DecimalSeparator");
    QComboBox* apFormatCombo[] = {c.pLineEnd, c.pColumnSeparator, c.pDecimalSeparator};
    for (int i = 0; i < 3; ++i)
    {
        c.apFormatLabel[static_cast<std::size_t>(i)] = new QLabel(c.pMain);
        pFormat->addWidget(c.apFormatLabel[static_cast<std::size_t>(i)], i, 0);
        pFormat->addWidget(apFormatCombo[i], i, 1);
    }
    pFormat->setColumnStretch(1, 1);
    pMainLayout->addLayout(pFormat, 0, 0);

    // The three outputs: folder, prefix, automatic storage.
    c.pMeasuredValues = new QGroupBox(c.pMain);
    c.pIoNio = new QGroupBox(c.pMain);
    c.pDiagram = new QGroupBox(c.pMain);
    // The storage boxes start as children of the main group; adding them to an output's grid in
    // the loop below makes them children of that output's group.
    c.pMeasuredValuesStorage = MakeCombo(c.pMain, "MeasuredValuesStorage");
    c.pIoNioStorage = MakeCombo(c.pMain, "IoNioStorage");
    c.pDiagramStorage = MakeCombo(c.pMain, "DiagramStorage");
    QGroupBox* apOutput[] = {c.pMeasuredValues, c.pIoNio, c.pDiagram};
    QComboBox* apStorage[] = {c.pMeasuredValuesStorage, c.pIoNioStorage, c.pDiagramStorage};
    const char* aszName[] = {"MeasuredValues", "IoNio", "Diagram"};
    for (int k = 0; k < 3; ++k)
    {
        // One pass per output. The lambdas capture k by value, so each handler knows which output
        // it belongs to after the loop has ended.
        const auto uk = static_cast<std::size_t>(k);
        auto* pGrid = new QGridLayout(apOutput[k]);
        for (int j = 0; j < 3; ++j)
        {
            // Long labels (the French ones) take a second line rather than being cut.
            c.aapOutputLabel[uk][static_cast<std::size_t>(j)] = new QLabel(apOutput[k]);
            c.aapOutputLabel[uk][static_cast<std::size_t>(j)]->setWordWrap(true);
        }
        pGrid->addWidget(c.aapOutputLabel[uk][0], 0, 0);
        pGrid->addWidget(c.aapOutputLabel[uk][1], 1, 0);
        // The storage choices are the longest texts of the page: their box takes the group's whole
        // width below its label, so that beside the information column each shows whole.
        pGrid->addWidget(c.aapOutputLabel[uk][2], 2, 0, 1, 2);
        c.apFolder[uk] = new CBrowseCtrl(apOutput[k]);
        c.apFolder[uk]->setObjectName(QLatin1String(aszName[k]) + QStringLiteral("Folder"));
        c.apPrefix[uk] = new QLineEdit(apOutput[k]);
        c.apPrefix[uk]->setObjectName(QLatin1String(aszName[k]) + QStringLiteral("Prefix"));
        c.apPrefix[uk]->setMaxLength(100);
        pGrid->addWidget(c.apFolder[uk], 0, 1);
        pGrid->addWidget(c.apPrefix[uk], 1, 1);
        pGrid->addWidget(apStorage[k], 3, 0, 1, 2);
        pGrid->setColumnStretch(1, 1);
        // Its size hint is as wide as its longest choice (FillComboBoxes makes that its minimum).
        apStorage[k]->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        connect(c.apFolder[uk], &CBrowseCtrl::PathChanged, this,
                [this, k](const QString&) { OnFolderEdited(k); });
        // textEdited reports the user's edits and not setText(), so UpdateBrowseControls() can
        // fill the prefix without coming back through OnPrefixEdited().
        connect(c.apPrefix[uk], &QLineEdit::textEdited, this,
                [this, k](const QString&) { OnPrefixEdited(k); });
    }
    c.pPictureSizeLabel = new QLabel(c.pDiagram);
    c.pPictureSize = MakeCombo(c.pDiagram, "PictureSize");
    // The loop above gave the diagram group a QGridLayout and used its rows 0 to 3, which is why
    // the cast holds and the picture size goes to row 4.
    static_cast<QGridLayout*>(c.pDiagram->layout())->addWidget(c.pPictureSizeLabel, 4, 0);
    static_cast<QGridLayout*>(c.pDiagram->layout())->addWidget(c.pPictureSize, 4, 1);
    pMainLayout->addWidget(c.pMeasuredValues, 1, 0);
    pMainLayout->addWidget(c.pIoNio, 2, 0);
    pMainLayout->addWidget(c.pDiagram, 3, 0);

    // The additional information of the measured-value file.
    c.pInfo = new QGroupBox(c.pMain);
    auto* pInfoLayout = new QVBoxLayout(c.pInfo);
    c.pHeadline = new QGroupBox(c.pInfo);
    c.pHeadlineEdit = new QLineEdit(c.pHeadline);
    c.pHeadlineEdit->setObjectName(QStringLiteral("Headline"));
    c.pHeadlineEdit->setMaxLength(60);
    (new QVBoxLayout(c.pHeadline))->addWidget(c.pHeadlineEdit);
    c.pAddress = new QGroupBox(c.pInfo);
    c.pAddressEdit = new QPlainTextEdit(c.pAddress);
    c.pAddressEdit->setObjectName(QStringLiteral("Address"));
    (new QVBoxLayout(c.pAddress))->addWidget(c.pAddressEdit);
    c.pComment = new QGroupBox(c.pInfo);
    c.pCommentEdit = new QPlainTextEdit(c.pComment);
    c.pCommentEdit->setObjectName(QStringLiteral("Comment"));
    (new QVBoxLayout(c.pComment))->addWidget(c.pCommentEdit);
    pInfoLayout->addWidget(c.pHeadline);
    pInfoLayout->addWidget(c.pAddress);
    pInfoLayout->addWidget(c.pComment);
    c.pShowInfo = new QGroupBox(c.pInfo);
    auto* pChecks = new QGridLayout(c.pShowInfo);
    const char* aszCheck[] = {"InfoHeadline", "InfoAddress",  "InfoUncertainty",
                              "InfoComment",  "InfoDateTime", "InfoUnit"};
    for (int i = 0; i < 6; ++i)
    {
        auto* pBox = new QCheckBox(c.pShowInfo);
        pBox->setObjectName(QLatin1String(aszCheck[i]));
        c.apInfo[static_cast<std::size_t>(i)] = pBox;
        // Two columns filled row by row: box 3 lands in row 1, column 1.
        pChecks->addWidget(pBox, i / 2, i % 2);
        connect(pBox, &QCheckBox::toggled, this, [this, i](bool bChecked) { ToggleFlag(i, bChecked); });
    }
    // The uncertainty box stays disabled until EnableUncertaintyOption() reports a connected
    // device that supplies an uncertainty.
    c.apInfo[2]->setEnabled(false);
    pInfoLayout->addWidget(c.pShowInfo);
    // The information column spans rows 0 to 3 beside the format and output groups. The empty row
    // 4 takes the spare height, so the groups stay together at the top.
    pMainLayout->addWidget(c.pInfo, 0, 1, 4, 1);
    pMainLayout->setRowStretch(4, 1);
    pMainLayout->setColumnStretch(0, 3);
    pMainLayout->setColumnStretch(1, 2);

    connect(c.pLineEnd, &QComboBox::currentIndexChanged, this,
            [this] { OnComboChanged(this->c().pLineEnd); });
    connect(c.pColumnSeparator, &QComboBox::currentIndexChanged, this,
            [this] { OnComboChanged(this->c().pColumnSeparator); });
    connect(c.pDecimalSeparator, &QComboBox::currentIndexChanged, this,
            [this] { OnComboChanged(this->c().pDecimalSeparator); });
    connect(c.pMeasuredValuesStorage, &QComboBox::currentIndexChanged, this,
            [this] { OnComboChanged(this->c().pMeasuredValuesStorage); });
    connect(c.pIoNioStorage, &QComboBox::currentIndexChanged, this,
            [this] { OnComboChanged(this->c().pIoNioStorage); });
    connect(c.pDiagramStorage, &QComboBox::currentIndexChanged, this,
            [this] { OnComboChanged(this->c().pDiagramStorage); });
    connect(c.pPictureSize, &QComboBox::currentIndexChanged, this,
            [this] { OnComboChanged(this->c().pPictureSize); });
    // No iReentry test is needed here, as textEdited does not fire when the page calls setText().
    connect(c.pHeadlineEdit, &QLineEdit::textEdited, this,
            [this](const QString& strText) { m_data.settings.Paths().strHeadline = strText; });
    connect(c.pAddressEdit, &QPlainTextEdit::textChanged, this,
            [this]
            {
                // QPlainTextEdit has textChanged alone, which also fires on setPlainText(), so the
                // counter has to tell the page's own writes from typing. At most 200 characters
                // reach the settings.
                if (this->c().iReentry == 0)
                    m_data.settings.Paths().strAddress = this->c().pAddressEdit->toPlainText().left(200);
            });
    connect(c.pCommentEdit, &QPlainTextEdit::textChanged, this,
            [this]
            {
                if (this->c().iReentry == 0)
                    m_data.settings.Paths().strComment = this->c().pCommentEdit->toPlainText().left(200);
            });
}

// Stores the chosen value in the record field that belongs to the box. An index below zero means
// that nothing is selected, as in a box without items, and there is no value to store.
void CDlgDocumentation::OnComboChanged(QComboBox* pCombo)
{
    if (m_pControls == nullptr || m_pControls->iReentry != 0 || pCombo->currentIndex() < 0)
        return;
    SControls& c = *m_pControls;
    SDocumentationRecord& r = m_data.settings.Record();
    const int iValue = pCombo->currentData().toInt();
    // The last branch takes every box not named above it. A new combo box needs its own branch, or
    // its value would land in the picture size.
    int32_t* piField = pCombo == c.pLineEnd                 ? &r.iLineEnd
                       : pCombo == c.pColumnSeparator       ? &r.iColumnSeparator
                       : pCombo == c.pDecimalSeparator      ? &r.iDecimalSeparator
                       : pCombo == c.pMeasuredValuesStorage ? &r.iAutoStorageMW
                       : pCombo == c.pIoNioStorage          ? &r.iAutoStorageIONIO
                       : pCombo == c.pDiagramStorage        ? &r.iAutoStorageDM
                                                            : &r.iPictureSize;
    // Choosing the same value again ends here, so it neither marks texts as outdated nor asks the
    // save notice again.
    if (*piField == iValue)
        return;
    *piField = iValue;
    // The record is handed out in packed form, so a changed field is followed by Pack(), as in the
    // other methods that change one.
    r.Pack();
    // All three storages outdate the texts of the measure page, but the notice below concerns the
    // first two. Changing the measured values' storage from 0 to 2 asks while bShowNoticeMW is 1;
    // going back to 0 does not. An empty answer leaves the notice setting as it is.
    const bool bStorage =
        pCombo == c.pMeasuredValuesStorage || pCombo == c.pIoNioStorage || pCombo == c.pDiagramStorage;
    if (bStorage)
        if (IDocumentationHost* pHost = Host())
            pHost->MarkMeasurePageTextsOutdated();
    // The save notice follows the measured values' own flag for both storages.
    if ((pCombo == c.pMeasuredValuesStorage || pCombo == c.pIoNioStorage) && iValue != 0 &&
        r.bShowNoticeMW == 1)
        if (IDocumentationHost* pHost = Host())
            if (const std::optional<bool> optShowAgain = pHost->AskSaveNotice())
                m_data.settings.SetShowSaveNotice(*optShowAgain);
    // Runs last so that it sees the new field value and the answer to the notice.
    m_data.settings.UpdateAutoStorageState();
}

// Writes one flag as 0 or 1; iBox is the index in apInfo. The counter test keeps
// ShowInfoCheckBoxes() from writing back what it has just read from the record.
void CDlgDocumentation::ToggleFlag(int iBox, bool bChecked)
{
    if (m_pControls == nullptr || m_pControls->iReentry != 0)
        return;
    SDocumentationRecord& r = m_data.settings.Record();
    uint8_t* apFlag[] = {&r.bHeadline, &r.bAddress,  &r.bUncertainty,
                         &r.bComment,  &r.bDateTime, &r.bPhysicalUnit};
    *apFlag[iBox] = bChecked ? 1 : 0;
    r.Pack();
}

// Takes over a changed folder. It finds the edited stretch by comparing the new text with the last
// accepted one from both ends, and filters that stretch alone. With "/home/jürgen" before and
// "/home/jürgen/a*b" now, the common head is 12 characters, the middle "/a*b" becomes "/ab", and
// the "ü" in the head survives.
void CDlgDocumentation::OnFolderEdited(int iOutput)
{
    SControls& c = *m_pControls;
    if (c.iReentry != 0)
        return;
    CBrowseCtrl* pFolder = c.apFolder[static_cast<std::size_t>(iOutput)];
    const QString strTyped = pFolder->GetPathName();
    // Only what the user typed or pasted is filtered: a folder taken from the chooser or from the
    // stored settings keeps every character of its name (a home folder such as "/home/jürgen"), and
    // so does the part of the path the user did not touch, or the files would go to another folder.
    QString strFiltered = strTyped;
    if (pFolder->Edit()->isModified())
    {
        const QString& strBefore = c.astrLastFolder[static_cast<std::size_t>(iOutput)];
        const qsizetype nShorter = std::min(strBefore.size(), strTyped.size());
        qsizetype nHead = 0;
        while (nHead < nShorter && strBefore.at(nHead) == strTyped.at(nHead))
            ++nHead;
        // The common tail may not reach into the head. For "aa" changed to "aaa" the head is 2 and
        // the bound leaves the tail at 0, so the middle is the one new character; without the
        // bound, characters would count twice.
        qsizetype nTail = 0;
        while (nTail < nShorter - nHead &&
               strBefore.at(strBefore.size() - 1 - nTail) == strTyped.at(strTyped.size() - 1 - nTail))
            ++nTail;
        strFiltered = strTyped.left(nHead) +
                      FilterText(strTyped.mid(nHead, strTyped.size() - nHead - nTail), true) +
                      strTyped.right(nTail);
    }
    if (strFiltered != strTyped)
    {
        // setText() below can raise PathChanged again; the counter makes that inner call return
        // before it stores anything.
        ++c.iReentry;
        // The cursor moves back by the number of characters removed, so it keeps its place in the
        // text: at 16 in a text cut from 16 to 15 characters, it goes to 15.
        const int iCursor = std::max<int>(0, pFolder->Edit()->cursorPosition() -
                                                 static_cast<int>(strTyped.size() - strFiltered.size()));
        pFolder->Edit()->setText(strFiltered);
        pFolder->Edit()->setCursorPosition(std::min<int>(iCursor, strFiltered.size()));
        --c.iReentry;
    }
    SDocumentationPaths& p = m_data.settings.Paths();
    QString* apFolder[] = {&p.strMwTargetDirectory, &p.strIoNioTargetDirectory, &p.strDmTargetDirectory};
    *apFolder[iOutput] = strFiltered;
    // The accepted text is the base of the next comparison, and it also lets
    // UpdateBrowseControls() leave this box alone.
    c.astrLastFolder[static_cast<std::size_t>(iOutput)] = strFiltered;
    m_data.settings.UpdateAutoStorageState();
}

void CDlgDocumentation::OnPrefixEdited(int iOutput)
{
    SControls& c = *m_pControls;
    if (c.iReentry != 0)
        return;
    QLineEdit* pEdit = c.apPrefix[static_cast<std::size_t>(iOutput)];
    const QString strTyped = pEdit->text();
    // The whole prefix is filtered at every edit, unlike a folder, whose untouched ends are kept.
    const QString strFiltered = FilterText(strTyped, false);
    if (strFiltered != strTyped)
    {
        ++c.iReentry;
        const int iCursor = std::max(0, pEdit->cursorPosition() - 1);
        pEdit->setText(strFiltered);
        pEdit->setCursorPosition(std::min<int>(iCursor, strFiltered.size()));
        --c.iReentry;
    }
    // The settings receive the filtered text even when the box had to be corrected, so box and
    // settings agree.
    SDocumentationPaths& p = m_data.settings.Paths();
    QString* apPrefix[] = {&p.strMwPrefix, &p.strIoNioPrefix, &p.strDmPrefix};
    *apPrefix[iOutput] = strFiltered;
}

// Switches the uncertainty column off while no uncertainty is available and brings the user's
// choice back afterwards. With the flag at 1, losing the device saves 1 and sets 0; the next
// suitable device restores 1.
void CDlgDocumentation::EnableUncertaintyOption(bool bConnected, bool bHasUncertainty)
{
    SDocumentationRecord& r = m_data.settings.Record();
    if (bConnected && bHasUncertainty)
    {
        // Restores only after a forced switch-off. Otherwise a repeated call with a suitable
        // device would replace the user's newer choice with the older saved one.
        if (m_bUncertaintyForcedOff)
            r.bUncertainty = r.bUncertaintySaved;
        m_bUncertaintyForcedOff = false;
    }
    else
    {
        // Saves on the first switch-off only. A second call would find the flag already at 0 and
        // save that, losing the user's choice.
        if (!m_bUncertaintyForcedOff)
            r.bUncertaintySaved = r.bUncertainty;
        m_bUncertaintyForcedOff = true;
        r.bUncertainty = 0;
    }
    r.Pack();
    // The call may come before the page is built; the record is updated all the same and the box
    // is left out.
    if (m_pControls != nullptr)
        m_pControls->apInfo[2]->setEnabled(!m_bUncertaintyForcedOff);
    ShowInfoCheckBoxes();
}

// Copies the record's flags into the boxes. Exactly 1 counts as checked, and the raised counter
// stops ToggleFlag() from storing in response.
void CDlgDocumentation::ShowInfoCheckBoxes()
{
    if (m_pControls == nullptr)
        return;
    const SDocumentationRecord& r = m_data.settings.Record();
    const uint8_t abFlag[] = {r.bHeadline, r.bAddress,  r.bUncertainty,
                              r.bComment,  r.bDateTime, r.bPhysicalUnit};
    ++m_pControls->iReentry;
    for (int i = 0; i < 6; ++i)
    {
        QCheckBox* pBox = m_pControls->apInfo[static_cast<std::size_t>(i)];
        if (pBox->isChecked() != (abFlag[i] == 1))
            pBox->setChecked(abFlag[i] == 1);
    }
    --m_pControls->iReentry;
}

// Needs the controls to exist; ApplyLanguageTexts() tests that before calling it, and
// FillComboBoxes() relies on the same test.
void CDlgDocumentation::UpdateBrowseControls()
{
    SControls& c = *m_pControls;
    const SDocumentationPaths& p = m_data.settings.Paths();
    const QString* apFolder[] = {&p.strMwTargetDirectory, &p.strIoNioTargetDirectory,
                                 &p.strDmTargetDirectory};
    const QString* apPrefix[] = {&p.strMwPrefix, &p.strIoNioPrefix, &p.strDmPrefix};
    ++c.iReentry;
    for (int k = 0; k < 3; ++k)
    {
        const auto uk = static_cast<std::size_t>(k);
        // A refused path is not noted in astrLastFolder, which therefore still matches what the
        // box shows, and the next call tries the path again.
        if (*apFolder[k] != c.astrLastFolder[uk])
        {
            // A folder of 1024 characters or more is refused with its warning and not shown.
            if (c.apFolder[uk]->SetPathChecked(*apFolder[k]) || apFolder[k]->isEmpty())
                c.astrLastFolder[uk] = *apFolder[k];
            // An empty path counts as taken whatever SetPathChecked() returned, and the box is
            // cleared directly.
            if (apFolder[k]->isEmpty())
                c.apFolder[uk]->Edit()->clear();
        }
        c.apPrefix[uk]->setText(*apPrefix[k]);
    }
    c.pHeadlineEdit->setText(p.strHeadline);
    // Setting the same text again would move the cursor to the start and drop the undo history, so
    // the text is compared first. The comment below is treated alike.
    if (c.pAddressEdit->toPlainText() != p.strAddress)
        c.pAddressEdit->setPlainText(p.strAddress);
    if (c.pCommentEdit->toPlainText() != p.strComment)
        c.pCommentEdit->setPlainText(p.strComment);
    --c.iReentry;
}

// Refills the boxes in the current language and selects the values from the record, so a change of
// language keeps the user's choices while the brackets may move to another entry.
void CDlgDocumentation::FillComboBoxes()
{
    SControls& c = *m_pControls;
    SDocumentationRecord& r = m_data.settings.Record();
    const bool bEnglish = m_iLanguageOffset == 1000;
    ++c.iReentry;
    FillCombo(c.pLineEnd, {{5218, 0}, {5219, 1}, {5220, 2}, {5221, 3}}, 0, r.iLineEnd);
    // Text ids and values are not parallel, and the same text has different values in different
    // boxes: 5224 is value 2 as column separator and 0 as decimal separator.
    FillCombo(c.pColumnSeparator, {{5222, 0}, {5223, 1}, {5224, 2}, {5226, 3}, {5225, 4}}, bEnglish ? 2 : 1,
              r.iColumnSeparator);
    FillCombo(c.pDecimalSeparator, {{5224, 0}, {5226, 1}}, bEnglish ? 1 : 0, r.iDecimalSeparator);
    // The bracket value -1 matches no item, so the storage boxes show no recommendation.
    FillCombo(c.pMeasuredValuesStorage, {{5227, 0}, {5230, 1}, {5228, 2}}, -1, r.iAutoStorageMW);
    FillCombo(c.pIoNioStorage, {{5227, 0}, {5230, 1}, {5228, 2}}, -1, r.iAutoStorageIONIO);
    FillCombo(c.pDiagramStorage, {{5227, 0}, {5231, 1}, {5232, 2}}, -1, r.iAutoStorageDM);
    // A storage box is never narrower than its longest choice in this language: the layout cuts
    // none of them once chosen (the box's own minimum stays that of the first texts it held).
    for (QComboBox* pCombo : {c.pMeasuredValuesStorage, c.pIoNioStorage, c.pDiagramStorage})
        pCombo->setMinimumWidth(pCombo->sizeHint().width());
    IDocumentationHost* pHost = Host();
    // Without a host the page counts as having one monitor.
    const bool bSeveralMonitors = pHost != nullptr && pHost->MonitorCount() > 1;
    // "max" only where there is more than one monitor; a stored "max" becomes "normal" otherwise.
    if (!bSeveralMonitors && r.iPictureSize == 0)
    {
        // The record itself has to change: FillCombo() would show value 1 in the first row but,
        // with signals blocked, leave the 0 in the record.
        r.iPictureSize = 1;
        r.Pack();
    }
    if (bSeveralMonitors)
        FillCombo(c.pPictureSize, {{5281, 0}, {5282, 1}, {5283, 2}, {5285, 3}}, -1, r.iPictureSize);
    else
        FillCombo(c.pPictureSize, {{5282, 1}, {5283, 2}, {5285, 3}}, -1, r.iPictureSize);
    --c.iReentry;
}

// Packs anew at each call, so the bytes handed out do not depend on an earlier Pack().
std::span<uint8_t, IFrameDocumentationPage::RECORD_BYTES> CDlgDocumentation::Record()
{
    return m_data.settings.Record().Pack();
}

// The values are matched by position: folder and prefix of each output, then headline, address and
// comment. They are all texts, so a swapped pair could pass unnoticed by the compiler.
SDocumentationTexts CDlgDocumentation::ProfileTexts()
{
    const SDocumentationPaths& p = m_data.settings.Paths();
    return {p.strMwTargetDirectory, p.strMwPrefix,          p.strIoNioTargetDirectory,
            p.strIoNioPrefix,       p.strDmTargetDirectory, p.strDmPrefix,
            p.strHeadline,          p.strAddress,           p.strComment};
}

// Asks for the language offset afresh, because m_iLanguageOffset is not updated until
// ApplyLanguageTexts(), which then shows the defaults if the page is built.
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

// Refuses with a warning as long as the settings report the output as incomplete, so the user
// stays on the page to finish them.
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
    // Saving needs both a storage mode and a folder: with a mode chosen but the folder empty,
    // bEnabled is false although bConstantName may still be true.
    setting.bEnabled = m_data.settings.DiagramStorage() != EAutoStorageDiagram::None &&
                       !m_data.settings.Paths().strDmTargetDirectory.isEmpty();
    setting.bConstantName = m_data.settings.DiagramStorage() == EAutoStorageDiagram::ConstFileName;
    setting.strDirectory = m_data.settings.Paths().strDmTargetDirectory;
    return setting;
}

QString CDlgDocumentation::PrepareDiagramFileName()
{
    // The name is prepared with the current time in seconds before it is read, so each call
    // reflects the settings and the time of that call.
    m_data.names.Prepare(1, m_data.settings, QDateTime::currentSecsSinceEpoch());
    return m_data.names.DiagramFileName();
}

bool CDlgDocumentation::SetLanguageTexts()
{
    return ApplyLanguageTexts();
}

// Reloads the texts and then refills the widgets from the settings. It can be called before the
// page is built: it then notes the language offset and returns true.
bool CDlgDocumentation::ApplyLanguageTexts()
{
    m_iLanguageOffset = LanguageOffset();
    if (m_pControls == nullptr)
        return true;
    SControls& c = *m_pControls;
    const QString colon = QStringLiteral(":");
    c.pMain->setTitle(LoadLangString(5024));
    c.pMeasuredValues->setTitle(LoadLangString(5211));
    c.pIoNio->setTitle(LoadLangString(5441));
    c.pDiagram->setTitle(LoadLangString(5212));
    c.pInfo->setTitle(LoadLangString(5213));
    c.pHeadline->setTitle(LoadLangString(5214));
    c.pAddress->setTitle(LoadLangString(5215));
    c.pComment->setTitle(LoadLangString(5216));
    c.pShowInfo->setTitle(LoadLangString(5205));
    // The three labels use consecutive ids: the column separator, i = 1, takes 5203.
    for (int i = 0; i < 3; ++i)
        c.apFormatLabel[static_cast<std::size_t>(i)]->setText(LoadLangString(5202 + i) + colon);
    // The outputs share their label texts, 5208 to 5210 for folder, prefix and storage.
    for (auto& apLabel : c.aapOutputLabel)
        for (int j = 0; j < 3; ++j)
            apLabel[static_cast<std::size_t>(j)]->setText(LoadLangString(5208 + j) + colon);
    c.pPictureSizeLabel->setText(LoadLangString(5284) + colon);
    // Listed one by one because the ids do not follow the order of the boxes: uncertainty (5217)
    // comes before comment (5216). Headline, address and comment reuse the titles of their groups.
    const int aiCheckText[] = {5214, 5215, 5217, 5216, 5206, 5207};
    for (int i = 0; i < 6; ++i)
        c.apInfo[static_cast<std::size_t>(i)]->setText(LoadLangString(aiCheckText[i]));
    for (CBrowseCtrl* pFolder : c.apFolder)
    {
        pFolder->SetButtonToolTip(LoadLangString(5247));
        pFolder->SetDialogTitle(LoadLangString(5249));
    }
    FillComboBoxes();
    ShowInfoCheckBoxes();
    UpdateBrowseControls();
    return true;
}

void CDlgDocumentation::showEvent(QShowEvent* pEvent)
{
    CPageDialog::showEvent(pEvent);
    // The page fills the main view and follows its size: a page shown while the measuring mode's
    // bars still narrow the view grows with it once they go.
    if (QWidget* pParent = parentWidget(); pParent != nullptr && !pEvent->spontaneous())
    {
        // The page can be shown many times, so the filter is removed before it is installed again.
        // A spontaneous show, such as restoring a minimised window, skips this because the filter
        // is still in place.
        pParent->removeEventFilter(this);
        pParent->installEventFilter(this);
        // The filter reacts to later resizes only, so the present size is taken over here.
        setGeometry(pParent->rect());
    }
    // A refresh of the texts can wait until the page is visible; the flag is cleared afterwards,
    // so it is done once.
    if (m_bTextsOutdated)
    {
        ApplyLanguageTexts();
        m_bTextsOutdated = false;
    }
}

// Follows the parent's size. The event is passed on to the base class and not consumed, so the
// parent still handles its own resize.
bool CDlgDocumentation::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched == parentWidget() && pEvent->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return CPageDialog::eventFilter(pWatched, pEvent);
}
