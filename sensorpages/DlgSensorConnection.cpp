#include "sensorpages/DlgSensorConnection.h"

#include <QBrush>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QTextLayout>

#include <algorithm>
#include <cstdio>

#include "base/LangStrings.h"
#include "base/NumberText.h"
#include "base/PortNames.h"
#include "display/DisplayHelper.h"
#include "platform/MessageBoxService.h"
#include "protocol/PortRecord.h"
#include "protocol/TervikSend.h"
#include "link/ComPortStates.h"
#include "sensorpages/ConfigEthernetInterfaceDlg.h"
#include "sensorpages/DlgDiagnostic.h"
#include "sensorpages/SensorConnectionHost.h"
#include "sensorpages/XpicoAddress.h"

namespace
{
SBoxRequest TextBox(const QString& strText)
{
    SBoxRequest request;
    request.strText = strText;
    return request;
}

constexpr int TEXT_GROUP = 5021;
constexpr int TEXT_XPICO_ECHO_UNAVAILABLE = 5973;
constexpr int TEXT_ACTIVE = 5125;
constexpr int TEXT_AVAILABLE = 5126;
constexpr int TEXT_NOT_AVAILABLE = 5129;
constexpr int TEXT_NOT_SUPPORTED = 5133;
constexpr int TEXT_CHECK_INTERFACE = 5355;
constexpr int TEXT_UNDEFINED = 5385;
constexpr int TEXT_REFRESH = 5130;
constexpr int TEXT_COM_PORT = 5131;
constexpr int TEXT_CANNOT_ACTIVATE = 5132;
constexpr int TEXT_PORT_GONE = 5993;
constexpr int TEXT_ONLY_USB = 5405;
constexpr int TEXT_ONLY_PREVIOUS = 5446;
constexpr int TEXT_NO_MULTIPORT = 5447;
constexpr int TEXT_ACTIVATE_FIRST = 5671;
constexpr int TEXT_ACTIVATE_INTERFACE_FIRST = 5672;
constexpr int TEXT_INTERFACE_RATES_TOGETHER = 5673;
constexpr int TEXT_PROGRAM_TITLE = 57344;
constexpr unsigned SCAN_DELAY_MS = 1000;
constexpr unsigned REFRESH_SEARCH_DELAY_MS = 8000;
constexpr int MAX_ROWS = 256;
// The state every row shows while a search runs.
constexpr int STATE_CHECK_INTERFACE = 11;

// Column titles and their shares of the list width (of 126).
struct SColumn
{
    int iTitle;
    int iShare;
    Qt::Alignment alignment;
};
const SColumn kColumns[] = {
    {5127, 36, Qt::AlignLeft},    {5342, 5, Qt::AlignHCenter}, {5343, 10, Qt::AlignLeft},
    {5215, 4, Qt::AlignLeft},     {5135, 12, Qt::AlignLeft},   {5118, 12, Qt::AlignRight},
    {5128, 17, Qt::AlignHCenter}, {5112, 0, Qt::AlignHCenter},
};

QColor ColourOf(uint32_t uColour)
{
    return QColor(static_cast<int>(uColour & 0xFF), static_cast<int>((uColour >> 8) & 0xFF),
                  static_cast<int>((uColour >> 16) & 0xFF));
}

uint32_t ColourRefOf(const QColor& colour)
{
    return static_cast<uint32_t>(colour.red()) | (static_cast<uint32_t>(colour.green()) << 8) |
           (static_cast<uint32_t>(colour.blue()) << 16);
}

std::string Text(int iId)
{
    return LoadLangString(iId).toStdString();
}

bool ContainsLower(std::string strName, const char* pszPart)
{
    std::transform(strName.begin(), strName.end(), strName.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return strName.find(pszPart) != std::string::npos;
}
} // namespace

CDlgSensorConnection::CDlgSensorConnection()
    : CPageDialog(IDD), m_pGroup(new QGroupBox(this)), m_pList(new QTableWidget(0, CONNCOL_COUNT, m_pGroup)),
      m_pRefresh(new QPushButton(this)), m_pConfig(new QPushButton(QStringLiteral("Config"), this)),
      m_pOnlyPrevious(new QCheckBox(this)), m_pOnlyUsb(new QCheckBox(this)),
      m_pNoMultiport(new QCheckBox(this))
{
    m_pGroup->setObjectName(QStringLiteral("Control%1").arg(IDC_GROUP));
    m_pList->setObjectName(QStringLiteral("Control%1").arg(IDC_LIST));
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pList->verticalHeader()->hide();
    m_pList->setShowGrid(true);
    m_pList->installEventFilter(this);
    m_pRefresh->setObjectName(QStringLiteral("Control%1").arg(IDC_REFRESH));
    m_pConfig->setObjectName(QStringLiteral("Control%1").arg(IDC_CONFIG));
    m_pConfig->hide();
    m_pOnlyPrevious->setObjectName(QStringLiteral("Control%1").arg(IDC_ONLY_PREVIOUS));
    m_pOnlyUsb->setObjectName(QStringLiteral("Control%1").arg(IDC_ONLY_USB));
    m_pNoMultiport->setObjectName(QStringLiteral("Control%1").arg(IDC_NO_MULTIPORT));
    m_pNoMultiport->hide();

    connect(m_pList, &QTableWidget::cellDoubleClicked, this,
            [this](int iRow, int iColumn)
            {
                if (iRow >= 0 && iColumn >= 0)
                    ConnectPortOfRow(iRow, ERowConnectMode::UserPick);
            });
    connect(m_pList, &QTableWidget::cellClicked, this,
            [this](int iRow, int)
            {
                m_iSelectedRow = iRow;
                SetTimer(TMR_PLACE_CONFIG, 100);
            });
    connect(m_pList->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &CDlgSensorConnection::OnHeaderClicked);
    // A column dragged wider or narrower moves the selected row's cells.
    connect(m_pList->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this] { FollowSelectedRow(); });
    connect(m_pRefresh, &QPushButton::clicked, this, &CDlgSensorConnection::OnRefresh);
    connect(m_pConfig, &QPushButton::clicked, this, &CDlgSensorConnection::OnConfig);
    connect(m_pList, &QTableWidget::currentCellChanged, this,
            [this](int iRow, int, int, int)
            {
                m_iSelectedRow = iRow;
                SetTimer(TMR_PLACE_CONFIG, 100);
            });
    connect(m_pOnlyPrevious, &QCheckBox::clicked, this,
            [this](bool bChecked)
            { m_iOnlyPreviouslyAvailable = bChecked ? EPreviousScanFilter::On : EPreviousScanFilter::Off; });
    connect(m_pOnlyUsb, &QCheckBox::clicked, this,
            [this](bool bChecked)
            {
                if (Host() != nullptr)
                    Host()->SetOnlyUsb(bChecked);
            });
    connect(m_pNoMultiport, &QCheckBox::clicked, this,
            [this](bool bChecked)
            {
                if (Host() != nullptr)
                    Host()->SetNoMultiportDetection(bChecked);
            });
    SetLanguageTexts();
}

CDlgSensorConnection::~CDlgSensorConnection()
{
    m_bStopXpicoCheck = true;
    if (m_xpicoCheck.joinable())
        m_xpicoCheck.join();
}

ISensorConnectionHost* CDlgSensorConnection::Host()
{
    return m_pHost;
}

bool CDlgSensorConnection::OnInitDialog()
{
    Host();
    return true;
}

bool CDlgSensorConnection::SetLanguageTexts()
{
    m_pGroup->setTitle(LoadLangString(TEXT_GROUP));
    m_pRefresh->setText(LoadLangString(TEXT_REFRESH));
    m_pOnlyPrevious->setText(LoadLangString(TEXT_ONLY_PREVIOUS));
    m_pOnlyUsb->setText(LoadLangString(TEXT_ONLY_USB));
    m_pNoMultiport->setText(LoadLangString(TEXT_NO_MULTIPORT));
    SetColumnTitles();
    return !m_pGroup->title().isEmpty();
}

void CDlgSensorConnection::SetColumnTitles()
{
    QStringList titles;
    for (const SColumn& column : kColumns)
        titles << LoadLangString(column.iTitle);
    m_pList->setHorizontalHeaderLabels(titles);
    // Titles of another length need other minimum widths.
    if (isVisible())
        LayoutControls();
}

void CDlgSensorConnection::FitColumnsInto(std::array<int, CONNCOL_COUNT>& aiWidth,
                                          const std::array<int, CONNCOL_COUNT>& aiLeast, int iTotal)
{
    int iOver = -iTotal;
    int iSlack = 0;
    for (int c = 0; c < CONNCOL_COUNT; ++c)
    {
        iOver += aiWidth[c];
        iSlack += std::max(0, aiWidth[c] - aiLeast[c]);
    }
    if (iOver <= 0 || iSlack <= 0)
        return;
    // Each column gives up its part of the excess in proportion to its room above its least width.
    const int iTake = std::min(iOver, iSlack);
    int iTaken = 0;
    for (int c = 0; c < CONNCOL_COUNT; ++c)
    {
        const int iRoom = std::max(0, aiWidth[c] - aiLeast[c]);
        const int iCut = std::min(iRoom, (iTake * iRoom + iSlack - 1) / iSlack);
        const int iCutNow = std::min(iCut, iTake - iTaken);
        aiWidth[c] -= iCutNow;
        iTaken += iCutNow;
    }
}

int CDlgSensorConnection::ColumnTitleWidth(int iColumn) const
{
    const QHeaderView* pHeader = m_pList->horizontalHeader();
    const QTableWidgetItem* pTitle = m_pList->horizontalHeaderItem(iColumn);
    const QString strTitle = pTitle != nullptr ? pTitle->text() : QString();
    // The header's own margins around the text; the list is never sorted, so no sort indicator
    // needs room.
    // Measured in bold: the header sets the titles of the selected row's cells in bold.
    QFont bold = pHeader->font();
    bold.setBold(true);
    int iWidth = QFontMetrics(bold).horizontalAdvance(strTitle) +
                 2 * pHeader->style()->pixelMetric(QStyle::PM_HeaderMargin);
    // The baud rate's combo box shows its whole rate beside its arrow.
    if (iColumn == CONNCOL_BAUDRATE)
        iWidth = std::max(iWidth, m_pList->fontMetrics().horizontalAdvance(QStringLiteral("230,4k")) + 36);
    // The status column shows every state whole.
    if (iColumn == CONNCOL_STATUS)
        iWidth = std::max(iWidth, StatusColumnWidth());
    return iWidth;
}

int CDlgSensorConnection::StatusColumnWidth() const
{
    // An Ethernet module's port names state 0 otherwise than another device's.
    const std::pair<int, const char*> states[] = {
        {0, "lantronix cpr port"},     {0, ""},
        {PORT_REC_NO_ANSWER, ""},      {PORT_REC_COMPATIBLE, ""},
        {PORT_REC_NOT_COMPATIBLE, ""}, {PORT_REC_CONNECTED, ""},
        {STATE_CHECK_INTERFACE, ""},   {1, ""},
    };
    int iWidth = 0;
    for (const auto& [iState, pszPort] : states)
        iWidth = std::max(iWidth, WholeCellWidth(QString::fromStdString(StatusTextOfState(iState, pszPort))));
    return iWidth;
}

// The list breaks a cell's text at its blanks over the lines its row has room for, and cuts a line
// that is wider than the cell or that has no room below it. The narrowest width at which none is
// cut, with the cell's margins and its grid line.
int CDlgSensorConnection::WholeCellWidth(const QString& strText) const
{
    const int iGrid = m_pList->showGrid() ? 1 : 0;
    const int iMargins =
        2 * (m_pList->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_pList) + 1) + iGrid;
    const qreal dHeight = m_pList->verticalHeader()->defaultSectionSize() - iGrid;
    QTextLayout layout(strText, m_pList->font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    const auto fits = [&](int iWidth)
    {
        bool bFits = true;
        qreal dLines = 0;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
        {
            line.setLineWidth(iWidth);
            dLines += line.height();
            bFits = bFits && line.naturalTextWidth() <= iWidth && dLines <= dHeight;
        }
        layout.endLayout();
        return bFits;
    };
    // The text on one line is the widest it needs; a narrower column takes more lines.
    int iNarrow = 0;
    int iWide = m_pList->fontMetrics().horizontalAdvance(strText) + 1;
    if (!fits(iWide))
        return iWide + iMargins;
    while (iWide - iNarrow > 1)
    {
        const int iWidth = (iNarrow + iWide) / 2;
        if (fits(iWidth))
            iWide = iWidth;
        else
            iNarrow = iWidth;
    }
    return iWide + iMargins;
}

// ---------------------------------------------------------------------------------------------
// Layout

void CDlgSensorConnection::RecalcLayout()
{
    m_pList->setUpdatesEnabled(false);
    LayoutControls();
    m_pList->setUpdatesEnabled(true);
}

void CDlgSensorConnection::showEvent(QShowEvent* pEvent)
{
    CPageDialog::showEvent(pEvent);
    // A language switch while the page was hidden: its texts and rows follow at this showing.
    if (m_bTextsOutdated != 0)
    {
        m_bTextsOutdated = 0;
        SetLanguageTexts();
        RebuildList(EListRebuild::KeepColours);
    }
    RecalcLayout();
    // Ports came or went while the page was hidden and no connection update followed yet.
    if (ISensorConnectionHost* pHost = Host(); pHost != nullptr && pHost->IsStartUpFinished())
        pHost->CatchUpOnDeviceChange();
}

void CDlgSensorConnection::resizeEvent(QResizeEvent* pEvent)
{
    CPageDialog::resizeEvent(pEvent);
    LayoutControls();
    FollowSelectedRow();
}

void CDlgSensorConnection::FollowSelectedRow()
{
    if (m_iSelectedRow < 0)
        return;
    PlaceConfigButton();
    SetTimer(TMR_PLACE_CONFIG, 200);
}

// The page fills the main view; the list fills the group box and shares its width among the
// columns.
void CDlgSensorConnection::LayoutControls()
{
    QRect client = rect();
    if (ISensorConnectionHost* pHost = Host(); pHost != nullptr && pHost->PageArea().isValid())
    {
        client = pHost->PageArea();
        const QRect page(0, 0, client.width(), client.height());
        if (geometry() != page)
            setGeometry(page);
    }
    const int a = client.width() < 369 ? 350 : client.width() - 19;
    const int b = client.height() < 365 ? 350 : client.height() - 15;
    const int s = m_bShowNoMultiportBox != 0 ? 23 : 0;
    m_pGroup->setGeometry(10, 5, a, b);
    m_pList->setGeometry(10, 20, a - 20, b - 65 - s);
    // The list keeps room beside the columns for its scroll bar and frame. Every column is at
    // least as wide as its title, so no title is cut; a narrow page then scrolls sideways.
    const int w = (a - 20) - 98;
    std::array<int, CONNCOL_COUNT> aiTitle{};
    std::array<int, CONNCOL_COUNT> aiWidth{};
    int iSum = 0;
    for (int c = 0; c < CONNCOL_SENSOR_TYPE; ++c)
    {
        aiTitle[c] = ColumnTitleWidth(c);
        aiWidth[c] = std::max(w * kColumns[c].iShare / 126, aiTitle[c]);
        iSum += aiWidth[c];
    }
    aiTitle[CONNCOL_SENSOR_TYPE] = ColumnTitleWidth(CONNCOL_SENSOR_TYPE);
    aiWidth[CONNCOL_SENSOR_TYPE] = std::max(w - iSum - 2, aiTitle[CONNCOL_SENSOR_TYPE]);
    // Titles longer than their share (the other languages' are) widen their columns; the columns
    // wider than their titles give that room back, so the list still fits the page: into what the
    // list shows beside its frame and a vertical scroll bar.
    const int iShown = (a - 20) - 2 * m_pList->frameWidth() -
                       m_pList->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_pList);
    FitColumnsInto(aiWidth, aiTitle, std::max(w, iShown) - 2);
    for (int c = 0; c < CONNCOL_COUNT; ++c)
        m_pList->setColumnWidth(c, aiWidth[c]);

    // The refresh button fills the row below the list up to the option boxes.
    m_pNoMultiport->setVisible(m_bShowNoMultiportBox != 0);
    const int y = 5 + 20 + (b - 65 - s) + (m_bShowNoMultiportBox != 0 ? 33 : 10);
    const int wU = m_pOnlyUsb->sizeHint().width();
    const int wP = m_pOnlyPrevious->sizeHint().width();
    const int g = m_pNoMultiport->sizeHint().width() + 25;
    const int m = std::max(wP + wU, m_bShowNoMultiportBox != 0 ? g : 0);
    const int e = (a - 20) - m;
    const int x0 = 20;
    m_pRefresh->setGeometry(x0, y, std::max(e - 10, 60), 23);
    m_pOnlyUsb->setGeometry(x0 + e - 1, y - 3, wU, 27);
    m_pOnlyPrevious->setGeometry(x0 + e + wU, y - 3, wP, std::max(27, m_pOnlyPrevious->sizeHint().height()));
    if (m_bShowNoMultiportBox != 0)
        m_pNoMultiport->setGeometry(x0 + e - 4, y - 27, g + 4, 23);
}

// ---------------------------------------------------------------------------------------------
// Rows

void CDlgSensorConnection::SetCell(int iRow, int iColumn, const std::string& strText, uint32_t uColour)
{
    auto* pItem = m_pList->item(iRow, iColumn);
    if (pItem == nullptr)
    {
        pItem = new QTableWidgetItem();
        pItem->setTextAlignment(kColumns[iColumn].alignment | Qt::AlignVCenter);
        m_pList->setItem(iRow, iColumn, pItem);
    }
    pItem->setText(QString::fromStdString(strText));
    pItem->setForeground(QBrush(Qt::black));
    pItem->setBackground(QBrush(ColourOf(uColour)));
}

void CDlgSensorConnection::SetRowColour(int iRow, uint32_t uColour)
{
    for (int c = 0; c < CONNCOL_COUNT; ++c)
    {
        if (m_pList->item(iRow, c) == nullptr)
            SetCell(iRow, c, std::string(), uColour);
        else
            m_pList->item(iRow, c)->setBackground(QBrush(ColourOf(uColour)));
    }
}

uint32_t CDlgSensorConnection::RowColour(int iRow) const
{
    if (iRow < 0 || iRow >= m_pList->rowCount() || m_pList->item(iRow, CONNCOL_INTERFACE) == nullptr)
        return WHITE;
    const QBrush brush = m_pList->item(iRow, CONNCOL_INTERFACE)->background();
    return brush.style() == Qt::NoBrush ? WHITE : ColourRefOf(brush.color());
}

bool CDlgSensorConnection::IsStatusColour(uint32_t uColour)
{
    return std::find(m_acrGroupColour.begin(), m_acrGroupColour.end(), uColour) != m_acrGroupColour.end();
}

std::string CDlgSensorConnection::StatusTextOfState(int iState, const std::string& strPortName)
{
    switch (iState)
    {
    case 0:
        return ContainsLower(strPortName, "lantronix cpr port") ? Text(TEXT_UNDEFINED)
                                                                : "ignored device (C6)";
    case 4:
    case 6:
    case 10:
    case PORT_REC_NOT_AVAILABLE:
        return Text(TEXT_NOT_AVAILABLE);
    case PORT_REC_COMPATIBLE:
        return Text(TEXT_AVAILABLE);
    case 7:
        return Text(TEXT_NOT_SUPPORTED);
    case PORT_REC_CONNECTED:
        return Text(TEXT_ACTIVE);
    case STATE_CHECK_INTERFACE:
        return Text(TEXT_CHECK_INTERFACE);
    default:
        return "ignored device (C8)";
    }
}

void CDlgSensorConnection::SetPortRow(const std::string& strDisplay, int iRow, int iState, int iSerialNumber,
                                      uint32_t uColour)
{
    if (iRow < 0 || iRow >= MAX_ROWS)
        return;
    if (m_pList->rowCount() <= iRow)
        m_pList->setRowCount(iRow + 1);
    ISensorConnectionHost* pHost = Host();
    const SPortRecord* pRecord = pHost != nullptr ? pHost->ScanRecord(iRow) : nullptr;
    const std::string strName = pRecord != nullptr ? pRecord->m_strName : std::string();
    // The row shows the port in the user's language and keeps its display text as the link has
    // it, which the link and the multi-port groups read back.
    SetCell(iRow, CONNCOL_INTERFACE, std::string(), uColour);
    m_pList->item(iRow, CONNCOL_INTERFACE)
        ->setText(LocalisePortDescription(QString::fromStdString(strDisplay)));
    m_pList->item(iRow, CONNCOL_INTERFACE)->setData(Qt::UserRole, QString::fromStdString(strDisplay));
    SetCell(iRow, CONNCOL_STATUS, StatusTextOfState(iState, strName), uColour);
    m_pList->removeCellWidget(iRow, CONNCOL_BAUDRATE);
    std::string strAddress = "n.a.";
    std::string strSerial = "n.a.";
    std::string strRange = "n.a.";
    std::string strType = "n.a.";
    SetCell(iRow, CONNCOL_ENABLE, std::string(), uColour);
    const bool bSensor = iState == PORT_REC_COMPATIBLE || iState == PORT_REC_CONNECTED;
    if (pRecord != nullptr && (bSensor || iState == PORT_REC_NOT_COMPATIBLE))
        strType = SensorTypeText(pRecord->m_sSensor, strName);
    if (bSensor)
    {
        const int iBaud = pRecord != nullptr ? pRecord->m_iBaud : 115200;
        if (pRecord != nullptr)
        {
            strAddress = std::to_string(pRecord->m_byAddress);
            strRange = RangeEndText(pRecord->m_sSensor);
        }
        if (iSerialNumber != 0)
            strSerial = std::to_string(iSerialNumber);
        SetCell(iRow, CONNCOL_BAUDRATE, BaudrateToText(iBaud), uColour);
        // A record without a rate (-1: not read, or reset by a search that has begun meanwhile) has
        // no rate to report: its choice shows the first item.
        SetBaudCombo(iRow, iBaud > 0 ? BaudrateArrayIndex(iBaud) : 0, true, uColour);
    }
    else
        SetCell(iRow, CONNCOL_BAUDRATE, "n.a.", uColour);
    SetCell(iRow, CONNCOL_ADDRESS, strAddress, uColour);
    SetCell(iRow, CONNCOL_SERIAL_NUMBER, strSerial, uColour);
    SetCell(iRow, CONNCOL_RANGE_END_VALUE, strRange, uColour);
    SetCell(iRow, CONNCOL_SENSOR_TYPE, strType, uColour);
}

// The measuring ranges of a found sensor as the channel views show them: channel A alone for a
// one-channel sensor (a measuring amplifier of stator type 5 or 9, or stator type 7), else "A/B".
std::string CDlgSensorConnection::RangeEndText(const SSensorRecord& rSensor)
{
    const QString strA =
        CDisplayHelper::FullScaleText(rSensor.m_wFullScaleA, static_cast<char>(rSensor.m_chQuantityA));
    const bool bOneChannel =
        ((rSensor.m_byStatorId == 5 || rSensor.m_byStatorId == 9) && rSensor.m_byDeviceKind == 1) ||
        rSensor.m_byStatorId == 7;
    if (bOneChannel)
        return strA.toStdString();
    return (strA + u'/' +
            CDisplayHelper::FullScaleText(rSensor.m_wFullScaleB, static_cast<char>(rSensor.m_chQuantityB)))
        .toStdString();
}

// The stator type's name with its revision; a port that is not the maker's USB interface names the
// interface it really is (RS-485 or the Ethernet module).
std::string CDlgSensorConnection::SensorTypeText(const SSensorRecord& rSensor, const std::string& strPortName)
{
    ISensorConnectionHost* pHost = Host();
    const int iLanguage = pHost != nullptr ? pHost->LanguageOffset() : 0;
    std::string strName;
    CTervik_Send::TerSend_StatorTypeName(strName, rSensor.m_byStatorId, rSensor.m_byStatorRev,
                                         rSensor.m_byDeviceKind, rSensor.m_byDigitalInput == 0, iLanguage);
    QString strType = QString::fromStdString(strName);
    if (strPortName.find("Tervik USB") == std::string::npos)
        AdjustInterfaceName(QString::fromStdString(strPortName), iLanguage, strType);
    return (strType + QStringLiteral(" (Rev.: %1)").arg(rSensor.m_byStatorRev)).toStdString();
}

// The row's baud cell becomes a choice of the two rates the sensors know.
void CDlgSensorConnection::SetBaudCombo(int iRow, int iSelected, bool bEnabled, uint32_t uColour)
{
    auto* pCombo = new QComboBox(); // owned by the list once set as its cell widget
    pCombo->setObjectName(QStringLiteral("BaudCombo%1").arg(iRow));
    pCombo->addItem(QString::fromStdString(BaudrateToText(115200)));
    pCombo->addItem(QString::fromStdString(BaudrateToText(230400)));
    pCombo->setMaxVisibleItems(2);
    // A flat combo without its arrow leaves the narrow cell to the rate; a click opens the choice.
    pCombo->setFrame(false);
    pCombo->setStyleSheet(
        QStringLiteral("QComboBox { padding: 0px 2px; } QComboBox::drop-down { width: 0px; "
                       "border: 0px; } QComboBox::down-arrow { image: none; width: 0px; }"));
    pCombo->setCurrentIndex(iSelected);
    pCombo->setEnabled(bEnabled);
    pCombo->setAutoFillBackground(true);
    QPalette palette = pCombo->palette();
    palette.setColor(QPalette::Button, ColourOf(uColour));
    pCombo->setPalette(palette);
    SetCell(iRow, CONNCOL_BAUDRATE, pCombo->currentText().toStdString(), uColour);
    connect(pCombo, &QComboBox::activated, this,
            [this, pCombo](int)
            {
                // The row may have moved since the cell was made: find it by its widget.
                for (int r = 0; r < m_pList->rowCount(); ++r)
                    if (m_pList->cellWidget(r, CONNCOL_BAUDRATE) == pCombo)
                    {
                        OnComboSelection(r, pCombo->currentText().toStdString());
                        return;
                    }
            });
    m_pList->setCellWidget(iRow, CONNCOL_BAUDRATE, pCombo);
}

std::string CDlgSensorConnection::RowBaudText(int iRow) const
{
    if (iRow < 0 || iRow >= m_pList->rowCount())
        return std::string();
    if (const auto* pCombo = qobject_cast<QComboBox*>(m_pList->cellWidget(iRow, CONNCOL_BAUDRATE)))
        return pCombo->currentText().toStdString();
    const auto* pItem = m_pList->item(iRow, CONNCOL_BAUDRATE);
    return pItem != nullptr ? pItem->text().toStdString() : std::string();
}

void CDlgSensorConnection::RebuildList(EListRebuild eMode)
{
    ISensorConnectionHost* pHost = Host();
    if (pHost == nullptr)
        return;
    std::vector<uint32_t> auColour;
    for (int r = 0; r < m_pList->rowCount(); ++r)
        auColour.push_back(eMode == EListRebuild::KeepColours ? RowColour(r) : WHITE);
    m_pList->setUpdatesEnabled(false);
    // The list is rebuilt with its columns: their titles follow the current language.
    SetColumnTitles();
    DeleteAllRows();
    // A new search lists the ports anew; the rows kept for ports gone are those it keeps.
    if (eMode == EListRebuild::NewColours)
    {
        m_astrKeptPorts.clear();
        // The search a device change asked for has begun: it tests every port.
        if (m_iOnlyPreviouslyAvailable == EPreviousScanFilter::AfterDeviceChange)
            m_bDeviceChangeSearchBegun = 1;
    }
    int nRows = 0;
    std::vector<std::string> astrListed;
    for (; nRows < MAX_ROWS; ++nRows)
    {
        const SPortRecord* pRecord = pHost->ScanRecord(nRows);
        if (pRecord == nullptr || pRecord->m_strName.empty())
            break;
        astrListed.push_back(pRecord->m_strName);
    }
    // With "only previously available" (not in the search a device change starts, which lists
    // the ports there are) a port the previous scan listed and this one does not keeps its own
    // row and state, after the ports listed now.
    if (m_iOnlyPreviouslyAvailable == EPreviousScanFilter::On)
        for (int p = 0; p < MAX_ROWS && nRows < MAX_ROWS; ++p)
        {
            const SPortRecord* pPrevious = pHost->PreviousScanRecord(p);
            if (pPrevious == nullptr || pPrevious->m_strName.empty())
                break;
            if (std::find(astrListed.begin(), astrListed.end(), pPrevious->m_strName) != astrListed.end())
                continue;
            const std::string strName = pPrevious->m_strName;
            pHost->KeepPreviousScanRecord(p, nRows);
            astrListed.push_back(strName);
            if (std::find(m_astrKeptPorts.begin(), m_astrKeptPorts.end(), strName) == m_astrKeptPorts.end())
                m_astrKeptPorts.push_back(strName);
            ++nRows;
        }
    for (int r = 0; r < nRows; ++r)
    {
        const SPortRecord* pRecord = pHost->ScanRecord(r);
        const std::string strDisplay = pHost->PortDisplayName(pRecord->m_strName);
        const uint32_t uColour =
            static_cast<std::size_t>(r) < auColour.size() ? auColour[static_cast<std::size_t>(r)] : WHITE;
        if (eMode == EListRebuild::KeepColours)
            SetPortRow(strDisplay, r, pRecord->m_iState, pRecord->m_sSensor.m_iSerialNumber, uColour);
        else
            SetPortRow(strDisplay, r, STATE_CHECK_INTERFACE, pRecord->m_sSensor.m_iSerialNumber, WHITE);
    }
    if (eMode == EListRebuild::KeepColours)
        UpdateRowStates(-1, false);
    m_pList->setUpdatesEnabled(true);
}

void CDlgSensorConnection::SetListUpdatesHeld(bool bHeld)
{
    m_pList->setUpdatesEnabled(!bHeld);
}

void CDlgSensorConnection::DeleteAllRows()
{
    m_pList->setRowCount(0);
}

int CDlgSensorConnection::GetRowCount()
{
    return m_pList->rowCount();
}

std::string CDlgSensorConnection::GetRowDisplayText(int iRow)
{
    const auto* pItem =
        iRow >= 0 && iRow < m_pList->rowCount() ? m_pList->item(iRow, CONNCOL_INTERFACE) : nullptr;
    if (pItem == nullptr)
        return std::string();
    const QVariant display = pItem->data(Qt::UserRole);
    return display.isValid() ? display.toString().toStdString() : pItem->text().toStdString();
}

void CDlgSensorConnection::SetRowHeaderText(int iRow, const std::string& strText)
{
    if (iRow >= 0 && iRow < m_pList->rowCount())
        SetCell(iRow, CONNCOL_SERIAL_NUMBER, strText, RowColour(iRow));
}

std::string CDlgSensorConnection::GetRowStatusText(int iRow)
{
    const auto* pItem =
        iRow >= 0 && iRow < m_pList->rowCount() ? m_pList->item(iRow, CONNCOL_STATUS) : nullptr;
    return pItem != nullptr ? pItem->text().toStdString() : std::string();
}

void CDlgSensorConnection::SetRowStatusText(int iRow, const std::string& strText)
{
    if (iRow >= 0 && iRow < m_pList->rowCount())
        SetCell(iRow, CONNCOL_STATUS, strText, RowColour(iRow));
}

int CDlgSensorConnection::FindActiveRow()
{
    const std::string strActive = Text(TEXT_ACTIVE);
    for (int r = 0; r < m_pList->rowCount(); ++r)
        if (GetRowStatusText(r) == strActive)
            return r;
    return -1;
}

int CDlgSensorConnection::RowBaudCode(int iRow)
{
    return BaudrateTextToCode(RowBaudText(iRow), false);
}

int CDlgSensorConnection::CountSupportedPorts()
{
    ISensorConnectionHost* pHost = Host();
    if (pHost == nullptr)
        return 0;
    int nSupported = 0;
    for (int r = 0; r < MAX_ROWS; ++r)
    {
        const SPortRecord* pRecord = pHost->ScanRecord(r);
        if (pRecord == nullptr || pRecord->m_strName.empty())
            break;
        if (ContainsLower(pRecord->m_strName, "tervik usb") ||
            ContainsLower(pRecord->m_strName, "lantronix cpr port"))
            ++nSupported;
    }
    return nSupported;
}

void CDlgSensorConnection::SetAllPortsEnabled(bool bEnabled)
{
    if (ISensorConnectionHost* pHost = Host())
        pHost->SetAllPortsEnabled(bEnabled ? 1 : 0);
}

bool CDlgSensorConnection::NoRowHasStatus(const std::string& strText)
{
    for (int r = 0; r < std::min(m_pList->rowCount(), MAX_ROWS); ++r)
    {
        const std::string strStatus = GetRowStatusText(r);
        if (strStatus.empty())
            break;
        if (strStatus == strText)
            return false;
    }
    return true;
}

EPreviousScanFilter CDlgSensorConnection::GetOnlyPreviouslyAvailable()
{
    return m_iOnlyPreviouslyAvailable;
}

bool CDlgSensorConnection::IsKeptPort(const std::string& strName) const
{
    return !strName.empty() && std::find(m_astrKeptPorts.begin(), m_astrKeptPorts.end(), strName) != m_astrKeptPorts.end();
}

void CDlgSensorConnection::SetPortFilterMode(int iMode)
{
    switch (iMode)
    {
    case static_cast<int>(EPreviousScanFilter::On):
        m_iOnlyPreviouslyAvailable = EPreviousScanFilter::On;
        break;
    case static_cast<int>(EPreviousScanFilter::AfterDeviceChange):
        m_iOnlyPreviouslyAvailable = EPreviousScanFilter::AfterDeviceChange;
        // A search still running began before this change: its end leaves the mark for the
        // search the change starts.
        m_bDeviceChangeSearchBegun = 0;
        break;
    default:
        m_iOnlyPreviouslyAvailable = EPreviousScanFilter::Off;
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Baud rates

std::string CDlgSensorConnection::BaudrateToText(int iBaud, int iLanguage)
{
    if (iBaud == 115200)
        return LocalizeDecimalSeparator(QStringLiteral("115,2k"), iLanguage).toStdString();
    if (iBaud == 230400)
        return LocalizeDecimalSeparator(QStringLiteral("230,4k"), iLanguage).toStdString();
    return "unknown(error)";
}

int CDlgSensorConnection::BaudrateTextToCode(const std::string& strText, bool bReport)
{
    std::string strRate = strText;
    std::replace(strRate.begin(), strRate.end(), '.', ',');
    if (strRate == "115,2k")
        return BAUD_CODE_115200;
    if (strRate == "230,4k")
        return BAUD_CODE_230400;
    if (bReport)
        CMessageBoxService::ShowLater(
            nullptr, TextBox(QStringLiteral("Fehler 321KLM4354\n\n") + QString::fromStdString(strText)));
    return BAUD_CODE_115200;
}

int CDlgSensorConnection::BaudrateCodeToValue(int iCode)
{
    return iCode == BAUD_CODE_230400 ? 230400 : 115200;
}

int CDlgSensorConnection::BaudrateArrayIndex(int iBaud)
{
    if (iBaud == 115200)
        return 0;
    if (iBaud == 230400)
        return 1;
    char szText[96];
    std::snprintf(szText, sizeof szText,
                  "int CDlgSensorConnection::BaudrateArrayIndex( int )Error: Baudrate = %d", iBaud);
    ShowMessage(QString::fromLatin1(szText));
    return 0;
}

void CDlgSensorConnection::RevertBaudrateCell(int iRow, int iRefusedBaud)
{
    SetBaudCombo(iRow, iRefusedBaud == 115200 ? 1 : 0, true, RowColour(iRow));
}

bool CDlgSensorConnection::CanChangeBaudrateAlone(int iRow)
{
    const auto* pItem = m_pList->item(iRow, CONNCOL_SERIAL_NUMBER);
    const std::string strSerial = pItem != nullptr ? pItem->text().toStdString() : std::string();
    if (strSerial == "0" || std::atoi(strSerial.c_str()) < 0)
        return true;
    for (int r = 0; r < m_pList->rowCount(); ++r)
    {
        if (r == iRow)
            continue;
        const auto* pOther = m_pList->item(r, CONNCOL_SERIAL_NUMBER);
        if (pOther != nullptr && pOther->text().toStdString() == strSerial)
        {
            ShowMessage(LoadLangString(TEXT_INTERFACE_RATES_TOGETHER));
            return false;
        }
    }
    return true;
}

void CDlgSensorConnection::OnComboSelection(int iRow, const std::string& strText)
{
    ISensorConnectionHost* pHost = Host();
    const SPortRecord* pRecord = pHost != nullptr ? pHost->ScanRecord(iRow) : nullptr;
    if (pRecord == nullptr)
        return;
    const int iBaud = BaudrateTextToValue(strText);
    if (iBaud == pRecord->m_iBaud)
        return;
    m_bRowInGroup = IsStatusColour(RowColour(iRow)) ? 1 : 0;
    if (GetRowStatusText(iRow) != Text(TEXT_ACTIVE))
    {
        m_strMessage =
            LoadLangString(m_bRowInGroup != 0 ? TEXT_ACTIVATE_INTERFACE_FIRST : TEXT_ACTIVATE_FIRST);
        SetTimer(TMR_MESSAGE, 20);
        RevertBaudrateCell(iRow, iBaud);
        return;
    }
    if (m_bRowInGroup != 0)
    {
        m_iMultiportBaudRow = iRow;
        SetTimer(TMR_INTERFACE_BAUD, 100);
        return;
    }
    if (!CanChangeBaudrateAlone(iRow))
    {
        RevertBaudrateCell(iRow, iBaud);
        return;
    }
    // For a sensor behind the Ethernet module the module is checked first; a refusal is
    // reported when the check has ended (OnXpicoCheckDone).
    ConnectPortOfRow(iRow, ERowConnectMode::AfterBaudChange);
}

// ---------------------------------------------------------------------------------------------
// Connecting and disconnecting

int CDlgSensorConnection::ConnectPortOfRow(int iRow, ERowConnectMode eMode)
{
    ISensorConnectionHost* pHost = Host();
    if (pHost == nullptr)
        return 0;
    pHost->SetSearchActive(true);
    if (m_bBaudChangeRunning != 0)
        return 0;
    const auto end = [pHost]
    {
        pHost->SetSearchActive(false);
        return 0;
    };

    // A row kept for a port gone since the last search: there is nothing to connect, and the sensor
    // connected now stays so. The user is told that the port is not there.
    if (const SPortRecord* pKept = pHost->ScanRecord(iRow); pKept != nullptr && IsKeptPort(pKept->m_strName))
    {
        ShowMessage(LoadLangString(TEXT_COM_PORT) + QStringLiteral(" \"") +
                    LocalisePortDescription(QString::fromStdString(GetRowDisplayText(iRow))) +
                    QStringLiteral("\" ") + LoadLangString(TEXT_PORT_GONE));
        return end();
    }

    // A new rate for a sensor behind the Ethernet module: the module must be reachable first.
    const SPortRecord* pPicked = pHost->ScanRecord(iRow);
    if (eMode == ERowConnectMode::AfterBaudChange && pPicked != nullptr &&
        ContainsLower(pPicked->m_strName, "lantronix cpr port") && m_bPendingActivation == 0)
    {
        pHost->BeginBusyCursor();
        CheckXpicoPortThenConnect(iRow);
        return 0;
    }

    // The second half of a pick that had to close another port first.
    if (m_bPendingActivation != 0)
    {
        m_bPendingActivation = 0;
        pHost->OnSensorDisconnected();
        pHost->ConnectSinglePort(m_iPendingRow, m_strPendingPort);
        pHost->BeginBusyCursor();
        OnActivatePort(m_iPendingRow);
        return 0;
    }
    if (eMode == ERowConnectMode::AfterAddressChange)
        return end();

    const SConnectionLinkState link = pHost->LinkState();
    if (link.bSearching)
        return end();
    const SPortRecord* pRecord = pHost->ScanRecord(iRow);
    // A new rate for the port that is open now: the link writes it to the sensor.
    if (eMode == ERowConnectMode::AfterBaudChange && pRecord != nullptr && iRow == link.iConnectRecord &&
        !link.strOpenPortStatus.empty() && link.strOpenPortStatus == pRecord->m_strName)
    {
        pHost->BeginBusyCursor();
        OnActivatePort(iRow);
        return 0;
    }
    if (iRow < 0 || pRecord == nullptr)
        return end();
    if (!link.bHasPortManager)
    {
        ShowMessage(QStringLiteral("Please update ports"));
        return end();
    }
    const uint32_t uColour = RowColour(iRow);
    const std::string strDisplay = GetRowDisplayText(iRow);
    const std::string strPort = pHost->PortNameFromDisplay(strDisplay);
    const std::string strStatus = GetRowStatusText(iRow);

    if (strStatus == Text(TEXT_ACTIVE))
    {
        pHost->SetUsedPortRow(-1);
        if (IsStatusColour(uColour))
            pHost->DisconnectInterface();
        else
            pHost->DisconnectSinglePort(strPort);
        pHost->OnSensorDisconnected();
        return end();
    }
    if (strStatus == Text(TEXT_AVAILABLE))
    {
        if (!NoRowHasStatus(Text(TEXT_ACTIVE)))
        {
            if (link.nActivePorts > 1)
                pHost->DisconnectInterface();
            else
                pHost->CloseOpenPort();
            if (eMode == ERowConnectMode::AfterBaudChange)
            {
                m_bPendingActivation = 1;
                m_iPendingRow = iRow;
                m_strPendingPort = strPort;
                pHost->ContinueConnectionSoon();
                return 0;
            }
        }
        const auto itGroup = std::find(m_acrGroupColour.begin(), m_acrGroupColour.end(), uColour);
        if (itGroup != m_acrGroupColour.end())
        {
            pHost->ChooseInterface(static_cast<int>(itGroup - m_acrGroupColour.begin()));
            pHost->OnSensorDisconnected();
            UpdateRowStates(iRow, true);
            pHost->ActivateChosenInterface();
            return end();
        }
        pHost->OnSensorDisconnected();
        pHost->SetUsedPortRow(iRow);
        pHost->ConnectSinglePort(iRow, strPort);
        return end();
    }
    // The port is named as its row names it, in the user's language.
    if (strStatus == Text(TEXT_NOT_AVAILABLE))
        ShowMessage(LoadLangString(TEXT_COM_PORT) + QStringLiteral(" \"") +
                    LocalisePortDescription(QString::fromStdString(strDisplay)) + QStringLiteral("\" ") +
                    LoadLangString(TEXT_CANNOT_ACTIVATE));
    return end();
}

// The link takes over the row once the list's own handling has returned: the frame writes the
// row's baud rate to its sensor shortly after.
void CDlgSensorConnection::OnActivatePort(int iRow)
{
    m_iActivateRow = iRow;
    m_bBaudChangeRunning = 1;
    if (ISensorConnectionHost* pHost = Host())
        pHost->ApplyRowBaudRateSoon();
}

void CDlgSensorConnection::CheckXpicoPortThenConnect(int iRow)
{
    ISensorConnectionHost* pHost = Host();
    const SPortRecord* pRecord = pHost != nullptr ? pHost->ScanRecord(iRow) : nullptr;
    if (pRecord == nullptr || m_xpicoCheck.joinable())
        return;
    const QString strCom = ExtractComPortNumber(QString::fromStdString(pRecord->m_strName));
    m_bStopXpicoCheck = false;
    m_bXpicoCheckEnded = false;
    m_iXpicoCheckRow = iRow;
    m_iXpicoProgress = 0;
    m_astrXpicoMessages.clear();
    m_eXpicoFailure = EXpicoCheckFailure::None;
    ShowRowProgress(iRow, 0);
    const auto echo = m_xpicoEcho ? m_xpicoEcho : &XpicoAddress::Echo;
    const uint16_t uSetupPort = m_uXpicoSetupPort;
    // The worker only writes its own members and atomics; the page's timer looks at them.
    m_xpicoCheck = std::thread(
        [this, strCom, echo, uSetupPort]
        {
            std::vector<std::string>& rMessages = m_astrXpicoMessages;
            const auto message = [&rMessages](const QString& strText)
            { rMessages.push_back(strText.toStdString()); };
            bool bReachable = false;
            const QString strAddress = XpicoAddress::Lookup(strCom, message);
            if (!strAddress.isEmpty())
            {
                // Up to three echoes; the last one decides.
                XpicoAddress::EEchoResult eEcho = XpicoAddress::EEchoResult::NoReply;
                QString strWhy;
                for (int i = 0; i < 3 && !m_bStopXpicoCheck; ++i)
                {
                    eEcho = echo(strAddress, 50, &strWhy);
                    if (eEcho == XpicoAddress::EEchoResult::Unavailable)
                        break;
                }
                bReachable = eEcho == XpicoAddress::EEchoResult::Reply;
                if (eEcho == XpicoAddress::EEchoResult::Unavailable)
                {
                    // Said once for this port, with the system's reason in the log.
                    m_eXpicoFailure = EXpicoCheckFailure::EchoUnavailable;
                    const QString strText =
                        LoadLangString(TEXT_XPICO_ECHO_UNAVAILABLE).arg(strAddress, strCom);
                    qWarning("%s (%s)", qPrintable(strText), qPrintable(strWhy));
                    message(strText);
                }
                else if (!bReachable)
                    m_eXpicoFailure = EXpicoCheckFailure::NoEcho;
                else
                {
                    CSetDefaults client;
                    client.SetPort(uSetupPort);
                    client.SetStopFlag(&m_bStopXpicoCheck);
                    client.SetMessageSink([&rMessages](const std::string& strText)
                                          { rMessages.push_back(strText); });
                    client.SetProgressTarget(true, 0);
                    client.SetProgressSink([this](int iValue) { m_iXpicoProgress.store(iValue); });
                    const int iResult =
                        client.CheckConnectionOnce(strAddress.toStdString(), strCom.toStdString());
                    if (iResult == CSetDefaults::CONNECT_REFUSED)
                        m_eXpicoFailure = EXpicoCheckFailure::SetupRefused;
                    bReachable = iResult == CSetDefaults::CONNECT_OK;
                }
            }
            m_bXpicoReachable.store(bReachable);
            m_bXpicoCheckEnded.store(true, std::memory_order_release);
        });
    SetTimer(TMR_XPICO_CHECK, 20);
}

void CDlgSensorConnection::OnXpicoCheckDone(int iRow, bool bReachable,
                                            const std::vector<std::string>& astrMessages)
{
    if (m_xpicoCheck.joinable())
        m_xpicoCheck.join();
    RemoveRowProgress(iRow);
    ISensorConnectionHost* pHost = Host();
    for (const std::string& strMessage : astrMessages)
        ShowMessage(QString::fromStdString(strMessage));
    if (pHost == nullptr)
        return;
    pHost->EndBusyCursor();
    if (!bReachable && m_eXpicoFailure != EXpicoCheckFailure::None &&
        m_eXpicoFailure != EXpicoCheckFailure::EchoUnavailable)
    {
        AskToCheckXpicoAgain(iRow);
        return;
    }
    if (bReachable)
    {
        // The module answers: the new rate goes to the sensor of the open port.
        const SConnectionLinkState link = pHost->LinkState();
        const SPortRecord* pRecord = pHost->ScanRecord(iRow);
        if (pRecord != nullptr && iRow == link.iConnectRecord && link.strOpenPortStatus == pRecord->m_strName)
        {
            pHost->BeginBusyCursor();
            OnActivatePort(iRow);
        }
        return;
    }
    GiveUpXpicoRateChange(iRow);
}

void CDlgSensorConnection::GiveUpXpicoRateChange(int iRow)
{
    ISensorConnectionHost* pHost = Host();
    if (pHost == nullptr)
        return;
    // The rate cannot be changed now: the cell is held and the row's rate unknown until the next
    // scan, which reports it.
    SetBaudCombo(iRow, 0, false, RowColour(iRow));
    pHost->MarkRowBaudUnknown(iRow);
    m_bXpicoBaudUnchanged = 1;
    SetTimer(TMR_REFRESH_AFTER_REFUSAL, 500);
}

void CDlgSensorConnection::AskToCheckXpicoAgain(int iRow)
{
    ISensorConnectionHost* pHost = Host();
    const SPortRecord* pRecord = pHost != nullptr ? pHost->ScanRecord(iRow) : nullptr;
    const QString strCom =
        pRecord != nullptr ? ExtractComPortNumber(QString::fromStdString(pRecord->m_strName)) : QString();
    // A refused set-up port is first told as the module's own check tells it.
    if (m_eXpicoFailure == EXpicoCheckFailure::SetupRefused)
        ShowMessage(QStringLiteral("go on with OK"));
    SBoxRequest box;
    box.strText = QString::fromStdString(CSetDefaults::WarningAboutXpicoConnection(strCom.toStdString()));
    box.eButtons = EBoxButtons::OkCancel;
    box.eIcon = EBoxIcon::Warning;
    // The answer comes once the page's handler has returned; the page may be gone by then.
    const QPointer<CDlgSensorConnection> pPage(this);
    CMessageBoxService::ShowLater(this, box,
                                  [pPage, iRow](int nAnswer)
                                  {
                                      if (pPage.isNull())
                                          return;
                                      ISensorConnectionHost* pHost = pPage->Host();
                                      if (nAnswer == IDOK && pHost != nullptr)
                                      {
                                          pHost->BeginBusyCursor();
                                          pPage->CheckXpicoPortThenConnect(iRow);
                                      }
                                      else
                                          pPage->GiveUpXpicoRateChange(iRow);
                                  });
}

void CDlgSensorConnection::OnConfig()
{
    ISensorConnectionHost* pHost = Host();
    const SPortRecord* pRecord = pHost != nullptr ? pHost->ScanRecord(m_iSelectedRow) : nullptr;
    const QString strCom =
        pRecord != nullptr ? ExtractComPortNumber(QString::fromStdString(pRecord->m_strName)) : QString();
    if (strCom.isEmpty())
    {
        ShowMessage(QStringLiteral("can't define the number of selected port"));
        return;
    }
    CConfigEthernetInterfaceDlg dialog(pHost->LanguageOffset(), strCom, this);
    if (CMessageBoxService::RunModal(dialog) == IDOK)
        OnRefresh();
}

void CDlgSensorConnection::ShowMessage(const QString& strText)
{
    CMessageBoxService::ShowLater(this, TextBox(strText));
}

// ---------------------------------------------------------------------------------------------
// Buttons, boxes, keys and timers

void CDlgSensorConnection::EnableOptionControls(bool bEnable)
{
    m_pRefresh->setEnabled(bEnable);
    m_pOnlyPrevious->setEnabled(bEnable);
    m_pOnlyUsb->setEnabled(bEnable);
    m_pNoMultiport->setEnabled(bEnable);
}

void CDlgSensorConnection::EnableRefreshButton(bool bEnable)
{
    m_pRefresh->setEnabled(bEnable);
}

void CDlgSensorConnection::OnRefresh()
{
    ISensorConnectionHost* pHost = Host();
    if (pHost == nullptr)
        return;
    EnableOptionControls(false);
    // The new search keeps the measurement settings' axes and the measuring page's sensor boxes
    // as the user left them.
    pHost->KeepMeasureChoicesOnce();
    pHost->SetSearchActive(true);
    m_bListRefreshPending = 0;
    SetTimer(TMR_ARM_SCAN, REFRESH_SEARCH_DELAY_MS);
    pHost->RefreshPorts();
}

void CDlgSensorConnection::ArmScanTimer()
{
    if (ISensorConnectionHost* pHost = Host())
        pHost->ScheduleSearch(SCAN_DELAY_MS);
}

bool CDlgSensorConnection::RefreshListIfPending()
{
    if (m_bListRefreshPending == 0)
        return false;
    OnRefresh();
    return true;
}

void CDlgSensorConnection::EnableControlsAfterScan()
{
    if (m_bXpicoBaudUnchanged != 0)
    {
        ShowMessage(QStringLiteral("n.l. Die Baudrate des XPico-Gerätes wurde nicht geändert"));
        m_bXpicoBaudUnchanged = 0;
    }
    ISensorConnectionHost* pHost = Host();
    if (m_bFirstScanEnded == 0 && pHost != nullptr)
        m_pOnlyUsb->setChecked(pHost->GetOnlyUsb());
    m_bFirstScanEnded = 1;
    EnableOptionControls(true);
    // The search after a device change has tested every port; the next follows the box again. A
    // search that began before the change (a refresh's) leaves the mark to the change's own.
    if (m_iOnlyPreviouslyAvailable != EPreviousScanFilter::AfterDeviceChange || m_bDeviceChangeSearchBegun != 0)
        m_iOnlyPreviouslyAvailable =
            m_pOnlyPrevious->isChecked() ? EPreviousScanFilter::On : EPreviousScanFilter::Off;
    // The refresh is done; its fallback search is not needed.
    KillTimer(TMR_ARM_SCAN);
}

void CDlgSensorConnection::ResetRowsForScan()
{
    setWindowTitle(LoadLangString(TEXT_PROGRAM_TITLE));
}

// No cell of the list carries a check box, so the enable column's header enables every port: a
// header click never leaves the next search without a port to test.
void CDlgSensorConnection::OnHeaderClicked(int iColumn)
{
    if (iColumn == CONNCOL_ENABLE)
    {
        SetAllPortsEnabled(true);
        setWindowTitle(LoadLangString(TEXT_PROGRAM_TITLE) + QStringLiteral(" *"));
    }
    m_iSelectedRow = -1;
    SetTimer(TMR_PLACE_CONFIG, 100);
}

// Enter or Space act on the list's current row when they are released.
bool CDlgSensorConnection::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched == m_pList && (pEvent->type() == QEvent::KeyRelease || pEvent->type() == QEvent::KeyPress))
    {
        const auto* pKey = static_cast<QKeyEvent*>(pEvent);
        const int iKey = pKey->key();
        if (iKey == Qt::Key_Return || iKey == Qt::Key_Enter || iKey == Qt::Key_Space)
        {
            if (pEvent->type() == QEvent::KeyRelease && !pKey->isAutoRepeat())
                ConnectPortOfRow(m_pList->currentRow(), ERowConnectMode::UserPick);
            return true;
        }
    }
    return CPageDialog::eventFilter(pWatched, pEvent);
}

void CDlgSensorConnection::PlaceConfigButton()
{
    ISensorConnectionHost* pHost = Host();
    const SPortRecord* pRecord = pHost != nullptr ? pHost->ScanRecord(m_iSelectedRow) : nullptr;
    if (pRecord == nullptr || m_iSelectedRow >= m_pList->rowCount() ||
        !ContainsLower(pRecord->m_strName, "lantronix cpr port"))
    {
        m_pConfig->hide();
        return;
    }
    const QRect cell = m_pList->visualRect(m_pList->model()->index(m_iSelectedRow, CONNCOL_INTERFACE));
    const QPoint at = m_pList->viewport()->mapTo(this, cell.topRight());
    const QSize size(m_pConfig->sizeHint().width(), std::max(cell.height() - 2, 18));
    m_pConfig->setGeometry(at.x() - size.width() - 1, at.y() + 1, size.width(), size.height());
    m_pConfig->show();
    m_pConfig->raise();
    SetTimer(TMR_FOCUS_CONFIG, 100);
}

void CDlgSensorConnection::OnTimer(unsigned uId)
{
    ISensorConnectionHost* pHost = Host();
    switch (uId)
    {
    case TMR_PLACE_CONFIG:
        PlaceConfigButton();
        break;
    case TMR_FOCUS_CONFIG:
        if (m_pConfig->isVisible())
            m_pConfig->setFocus();
        break;
    case TMR_REFRESH_AFTER_REFUSAL:
        if (pHost != nullptr && pHost->GetNoMultiportDetection())
        {
            m_bShowNoMultiportBox = 1;
            m_pNoMultiport->setChecked(true);
            LayoutControls();
        }
        OnRefresh();
        break;
    case TMR_MESSAGE:
        ShowMessage(m_strMessage);
        break;
    case TMR_INTERFACE_BAUD:
        if (pHost != nullptr && m_iMultiportBaudRow >= 0)
        {
            pHost->ChangeInterfaceBaudRate(BaudrateTextToCode(RowBaudText(m_iMultiportBaudRow)));
            m_iMultiportBaudRow = -1;
            SetTimer(TMR_WAIT_INTERFACE_ANSWERS, 500);
        }
        break;
    case TMR_WAIT_INTERFACE_ANSWERS:
        if (pHost == nullptr)
            break;
        if (!pHost->AllInterfacePortsAnswered())
            SetTimer(TMR_WAIT_INTERFACE_ANSWERS, 500);
        else
            pHost->RestartAllInterfacePorts();
        break;
    case TMR_XPICO_CHECK:
        if (!m_bXpicoCheckEnded.load(std::memory_order_acquire))
        {
            ShowRowProgress(m_iXpicoCheckRow, m_iXpicoProgress.load());
            SetTimer(TMR_XPICO_CHECK, 20);
            break;
        }
        if (m_xpicoCheck.joinable())
            m_xpicoCheck.join();
        OnXpicoCheckDone(m_iXpicoCheckRow, m_bXpicoReachable.load(), m_astrXpicoMessages);
        break;
    case TMR_ARM_SCAN:
        // The refresh's search has not ended in a connected sensor: search once more. A sensor
        // connected and initialised meanwhile is left alone (a search now would break its run),
        // and so is a search still under way or about to start (its own watchdog looks after it).
        if (pHost != nullptr && !pHost->LinkState().bConnectionInitialised &&
            !pHost->LinkState().bSearchUnderWay)
            ArmScanTimer();
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Search progress in the status column

void CDlgSensorConnection::ShowRowProgress(int iRow, int iPercent)
{
    if (iRow < 0 || iRow >= m_pList->rowCount())
        return;
    auto* pBar = qobject_cast<QProgressBar*>(m_pList->cellWidget(iRow, CONNCOL_STATUS));
    if (pBar == nullptr)
    {
        pBar = new QProgressBar(); // owned by the list once set as its cell widget
        pBar->setRange(0, 100);
        pBar->setTextVisible(true);
        pBar->setFormat(QStringLiteral("%p%"));
        m_pList->setCellWidget(iRow, CONNCOL_STATUS, pBar);
    }
    pBar->setValue(std::clamp(iPercent, 0, 100));
}

void CDlgSensorConnection::RemoveRowProgress(int iRow)
{
    if (iRow >= 0 && iRow < m_pList->rowCount() &&
        qobject_cast<QProgressBar*>(m_pList->cellWidget(iRow, CONNCOL_STATUS)) != nullptr)
        m_pList->removeCellWidget(iRow, CONNCOL_STATUS);
}

// ---------------------------------------------------------------------------------------------
// Multi-sensor interfaces

void CDlgSensorConnection::UpdateRowStates(int iRow, bool bSelectNew)
{
    ISensorConnectionHost* pHost = Host();
    if (pHost == nullptr)
        return;
    const std::vector<std::string> astrGroups = pHost->MultiPortGroups();
    const std::string strActive = Text(TEXT_ACTIVE);
    const std::string strAvailable = Text(TEXT_AVAILABLE);
    const int nRows = std::min(m_pList->rowCount(), MAX_ROWS);
    const auto portOfRow = [pHost](int r)
    {
        const SPortRecord* pRecord = pHost->ScanRecord(r);
        return pRecord != nullptr ? CDlgDiagnostic::PortNumberOfName(pRecord->m_strName) : uint8_t{0};
    };
    const std::size_t nGroups = std::min(astrGroups.size(), m_acrGroupColour.size());
    for (std::size_t g = 0; g < nGroups; ++g)
    {
        const std::string& strGroup = astrGroups[g];
        std::string strGroupStatus;
        bool bUsedPortFound = false;
        for (int r = 0; r < nRows; ++r)
        {
            const uint8_t byPort = portOfRow(r);
            if (byPort == 0 || strGroup.empty() ||
                strGroup.find(static_cast<char>(byPort)) == std::string::npos)
                continue;
            SetRowColour(r, m_acrGroupColour[g]);
            if (strGroupStatus.empty())
            {
                const bool bMissing = pHost->IsRememberedPortMissing();
                if (bSelectNew && iRow >= 0 && iRow < nRows &&
                    strGroup.find(static_cast<char>(portOfRow(iRow))) != std::string::npos)
                    strGroupStatus = strActive;
                else if (pHost->CompatibleSensorsFound() == static_cast<int>(strGroup.size()))
                    strGroupStatus = bMissing ? strAvailable : strActive;
                else
                    strGroupStatus = bMissing ? strAvailable : GetRowStatusText(r);
            }
            SetRowStatusText(r, pHost->IsGroupChosen(static_cast<int>(g)) ? strGroupStatus : strAvailable);
            if (!bUsedPortFound && strGroupStatus == strActive)
            {
                pHost->SetUsedPortRow(r);
                bUsedPortFound = true;
            }
            const SPortRecord* pRecord = pHost->ScanRecord(r);
            char szHeader[40];
            std::snprintf(szHeader, sizeof szHeader, "%d (%d)", pRecord->m_sSensor.m_iSerialNumber,
                          pRecord->m_sSensor.m_byHeaderByteA);
            SetRowHeaderText(r, szHeader);
        }
    }
    pHost->EndBusyCursor();
}
