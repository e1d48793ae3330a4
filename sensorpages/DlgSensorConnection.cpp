#include "sensorpages/DlgSensorConnection.h"

#include <QBrush>
#include <QColor>
#include <QGroupBox>
#include <QHeaderView>
#include <QTableWidget>

#include <algorithm>
#include <cstdio>

#include "protocol/link/ComPortStates.h"
#include "sensorpages/DlgDiagnostic.h"
#include "base/LangStrings.h"
#include "frame/MainFrame.h"
#include "base/PortNames.h"
#include "frame/Tq7View.h"

namespace
{
constexpr int TEXT_GROUP = 5021;
constexpr int TEXT_ACTIVE = 5125;
constexpr int TEXT_AVAILABLE = 5126;
constexpr int TEXT_NOT_AVAILABLE = 5129;
constexpr int TEXT_NOT_SUPPORTED = 5133;
constexpr int TEXT_CHECK_INTERFACE = 5355;
constexpr int TEXT_UNDEFINED = 5385;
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
    : CPageDialog(IDD), m_pGroup(new QGroupBox(this)), m_pList(new QTableWidget(0, CONNCOL_COUNT, m_pGroup))
{
    m_pGroup->setObjectName(QStringLiteral("Control%1").arg(IDC_GROUP));
    m_pList->setObjectName(QStringLiteral("Control%1").arg(IDC_LIST));
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pList->verticalHeader()->hide();
    m_pList->setShowGrid(true);
    SetLanguageTexts();
}

CMainFrame* CDlgSensorConnection::Frame()
{
    if (m_pMainFrame == nullptr)
        m_pMainFrame = dynamic_cast<CMainFrame*>(window());
    return m_pMainFrame;
}

bool CDlgSensorConnection::OnInitDialog()
{
    Frame();
    return true;
}

bool CDlgSensorConnection::SetLanguageTexts()
{
    m_pGroup->setTitle(LoadLangString(TEXT_GROUP));
    QStringList titles;
    for (const SColumn& column : kColumns)
        titles << LoadLangString(column.iTitle);
    m_pList->setHorizontalHeaderLabels(titles);
    return !m_pGroup->title().isEmpty();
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
    RecalcLayout();
}

void CDlgSensorConnection::resizeEvent(QResizeEvent* pEvent)
{
    CPageDialog::resizeEvent(pEvent);
    LayoutControls();
}

// The page fills the main view; the list fills the group box and shares its width among the
// columns.
void CDlgSensorConnection::LayoutControls()
{
    CMainFrame* pFrame = Frame();
    QRect client = rect();
    if (pFrame != nullptr && pFrame->MainView() != nullptr)
    {
        client = pFrame->MainView()->contentsRect();
        const QRect page(0, 0, client.width(), client.height());
        if (geometry() != page)
            setGeometry(page);
    }
    const int a = client.width() < 369 ? 350 : client.width() - 19;
    const int b = client.height() < 365 ? 350 : client.height() - 15;
    m_pGroup->setGeometry(10, 5, a, b);
    m_pList->setGeometry(10, 20, a - 20, b - 65);
    // The list keeps room beside the columns for its scroll bar and frame.
    const int w = (a - 20) - 98;
    int iSum = 0;
    for (int c = 0; c < CONNCOL_SENSOR_TYPE; ++c)
    {
        const int iWidth = w * kColumns[c].iShare / 126;
        m_pList->setColumnWidth(c, iWidth);
        iSum += iWidth;
    }
    m_pList->setColumnWidth(CONNCOL_SENSOR_TYPE, std::max(w - iSum - 2, 20));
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

void CDlgSensorConnection::SetPortRow(const std::string& strDisplay, int iRow, int iState, int iHeaderNumber,
                                      uint32_t uColour)
{
    if (iRow < 0 || iRow >= MAX_ROWS)
        return;
    if (m_pList->rowCount() <= iRow)
        m_pList->setRowCount(iRow + 1);
    CMainFrame* pFrame = Frame();
    const SPortRecord* pRecord =
        pFrame != nullptr ? &pFrame->m_aPortAkt[static_cast<std::size_t>(iRow)] : nullptr;
    const std::string strName = pRecord != nullptr ? pRecord->m_strName : std::string();
    SetCell(iRow, CONNCOL_INTERFACE, strDisplay, uColour);
    SetCell(iRow, CONNCOL_STATUS, StatusTextOfState(iState, strName), uColour);
    std::string strBaud = "n.a.";
    std::string strAddress = "n.a.";
    std::string strHeader = "n.a.";
    if (iState == PORT_REC_COMPATIBLE || iState == PORT_REC_CONNECTED)
    {
        if (pRecord != nullptr)
        {
            strBaud = pRecord->m_iBaud == 230400   ? "230,4k"
                      : pRecord->m_iBaud == 115200 ? "115,2k"
                                                   : "unknown(error)";
            strAddress = std::to_string(pRecord->m_byAddress);
        }
        if (iHeaderNumber != 0)
            strHeader = std::to_string(iHeaderNumber);
    }
    SetCell(iRow, CONNCOL_ENABLE, std::string(), uColour);
    SetCell(iRow, CONNCOL_BAUDRATE, strBaud, uColour);
    SetCell(iRow, CONNCOL_ADDRESS, strAddress, uColour);
    SetCell(iRow, CONNCOL_SERIAL_NUMBER, strHeader, uColour);
    SetCell(iRow, CONNCOL_RANGE_END_VALUE, std::string(), uColour);
    SetCell(iRow, CONNCOL_SENSOR_TYPE, std::string(), uColour);
}

void CDlgSensorConnection::RebuildList(EListRebuild eMode)
{
    CMainFrame* pFrame = Frame();
    if (pFrame == nullptr)
        return;
    std::vector<uint32_t> auColour;
    for (int r = 0; r < m_pList->rowCount(); ++r)
        auColour.push_back(eMode == EListRebuild::KeepColours ? RowColour(r) : WHITE);
    m_pList->setUpdatesEnabled(false);
    DeleteAllRows();
    for (int r = 0; r < MAX_ROWS; ++r)
    {
        const SPortRecord& rRecord = pFrame->m_aPortAkt[static_cast<std::size_t>(r)];
        if (rRecord.m_strName.empty())
            break;
        const std::string strDisplay = pFrame->COM_MakePortDisplayName(rRecord.m_strName);
        const uint32_t uColour =
            static_cast<std::size_t>(r) < auColour.size() ? auColour[static_cast<std::size_t>(r)] : WHITE;
        if (eMode == EListRebuild::KeepColours)
            SetPortRow(strDisplay, r, rRecord.m_iState, rRecord.m_sSensor.m_iHeaderNumber, uColour);
        else
            SetPortRow(strDisplay, r, STATE_CHECK_INTERFACE, rRecord.m_sSensor.m_iHeaderNumber, WHITE);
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
    return pItem != nullptr ? pItem->text().toStdString() : std::string();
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
    const auto* pItem =
        iRow >= 0 && iRow < m_pList->rowCount() ? m_pList->item(iRow, CONNCOL_BAUDRATE) : nullptr;
    return pItem != nullptr && pItem->text() == QStringLiteral("230,4k") ? 16 : 9;
}

// Connecting a row the user picks is not offered by this list yet.
int CDlgSensorConnection::ConnectPortOfRow(int, ERowConnectMode)
{
    return 0;
}

int CDlgSensorConnection::CountSupportedPorts()
{
    CMainFrame* pFrame = Frame();
    if (pFrame == nullptr)
        return 0;
    int nSupported = 0;
    for (const SPortRecord& rRecord : pFrame->m_aPortAkt)
    {
        if (rRecord.m_strName.empty())
            break;
        if (ContainsLower(rRecord.m_strName, "tervik usb") ||
            ContainsLower(rRecord.m_strName, "lantronix cpr port"))
            ++nSupported;
    }
    return nSupported;
}

void CDlgSensorConnection::SetAllPortsEnabled(bool bEnabled)
{
    CMainFrame* pFrame = Frame();
    if (pFrame == nullptr)
        return;
    for (SPortRecord& rRecord : pFrame->m_aPortAkt)
        rRecord.m_iCheckValue = bEnabled ? 1 : 0;
    for (SPortRecord& rRecord : pFrame->m_aPortPrev)
        rRecord.m_iCheckValue = bEnabled ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------
// Multi-sensor interfaces

void CDlgSensorConnection::UpdateRowStates(int iRow, bool bSelectNew)
{
    CMainFrame* pFrame = Frame();
    if (pFrame == nullptr)
        return;
    auto* pDiagnostic = dynamic_cast<CDlgDiagnostic*>(pFrame->GetDiagnosticPage());
    if (pDiagnostic == nullptr)
        return;
    std::vector<std::string> astrGroups;
    pDiagnostic->GetMultiPortGroups(astrGroups);
    const std::string strActive = Text(TEXT_ACTIVE);
    const std::string strAvailable = Text(TEXT_AVAILABLE);
    const int nRows = std::min(m_pList->rowCount(), MAX_ROWS);
    const auto portOfRow = [pFrame](int r)
    { return CDlgDiagnostic::PortNumberOfName(pFrame->m_aPortAkt[static_cast<std::size_t>(r)].m_strName); };
    const std::size_t nGroups = std::min(astrGroups.size(), m_acrGroupColour.size());
    for (std::size_t g = 0; g < nGroups; ++g)
    {
        const std::string& strGroup = astrGroups[g];
        std::string strGroupStatus;
        for (int r = 0; r < nRows; ++r)
        {
            const uint8_t byPort = portOfRow(r);
            if (byPort == 0 || strGroup.empty() ||
                strGroup.find(static_cast<char>(byPort)) == std::string::npos)
                continue;
            SetRowColour(r, m_acrGroupColour[g]);
            if (strGroupStatus.empty())
            {
                const bool bMissing = pFrame->COM_IsRememberedPortMissing();
                if (bSelectNew && iRow >= 0 && iRow < nRows &&
                    strGroup.find(static_cast<char>(portOfRow(iRow))) != std::string::npos)
                    strGroupStatus = strActive;
                else if (pFrame->m_nCompatibleFound == static_cast<int>(strGroup.size()))
                    strGroupStatus = bMissing ? strAvailable : strActive;
                else
                    strGroupStatus = bMissing ? strAvailable : GetRowStatusText(r);
            }
            const bool bChosen = pFrame->m_aiSensorGroup[g] == 1;
            SetRowStatusText(r, bChosen ? strGroupStatus : strAvailable);
            const SSensorRecord& rSensor = pFrame->m_aPortAkt[static_cast<std::size_t>(r)].m_sSensor;
            char szHeader[40];
            std::snprintf(szHeader, sizeof szHeader, "%d (%d)", rSensor.m_iHeaderNumber,
                          rSensor.m_byHeaderByteA);
            SetRowHeaderText(r, szHeader);
        }
    }
    pFrame->EndBusyCursor();
}
