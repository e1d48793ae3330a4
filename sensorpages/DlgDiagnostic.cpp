/*
 * Sends raw requests to the sensor and, for the sensor search, keeps the candidate ports and
 * groups those that belong to one multi-sensor interface. FillPortCombo fills the hidden list,
 * GetPortComboText reads it by index, and DetectMultiPortDevices turns the link's port records
 * into detector entries and runs the detector. The group queries then read what the last detection
 * left. The link, the timers and the main view are reached through the host, which may be null;
 * those steps are then skipped.
 */
#include "sensorpages/DlgDiagnostic.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/MessageBoxService.h"
#include "link/ComPortStates.h"
#include "link/ComPortTimers.h"
#include "link/ILinkTimerHost.h"
#include "sensorpages/DiagnosticHost.h"
#include "sensorpages/PortCombo.h"
#include "base/LangStrings.h"
#include "base/PortNames.h"

namespace
{
constexpr int TEXT_TITLE = 5027;
constexpr unsigned ACTIVATE_MULTIPORT_MS = 20;
const char* const TEXT_TOO_MANY_PORTS =
    "The Number of connected und compatible with this Application Sensor is greater as %d\n"
    "The recognition of multiport devices can not be realized";

// The buttons with their template captions, which are not translated.
struct SButton
{
    int iId;
    const char* pszCaption;
    CDlgDiagnostic::ERawRequest eRequest;
};
// The constructor places the buttons from left to right in this order, and Button() finds them by
// the id in their object name.
const SButton kButtons[] = {
    {CDlgDiagnostic::IDC_ACK, "ACK", CDlgDiagnostic::ERawRequest::Ack},
    {CDlgDiagnostic::IDC_NACK, "NACK", CDlgDiagnostic::ERawRequest::Nack},
    {CDlgDiagnostic::IDC_READ_STATUS_LONG, "ReadStatusLong", CDlgDiagnostic::ERawRequest::ReadStatusLong},
    {CDlgDiagnostic::IDC_RESTART, "Restart Sensor", CDlgDiagnostic::ERawRequest::Restart},
};
} // namespace

// The edit field takes the group box as its parent, so m_pGroup has to stay declared before
// m_pEdit in the class.
CDlgDiagnostic::CDlgDiagnostic()
    : CPageDialog(IDD), m_pGroup(new QGroupBox(this)), m_pPortCombo(new QComboBox(this)),
      m_pPortLabel(new QLabel(QString::fromUtf8("gefundene COM Ports im System:"), this)),
      m_pEdit(new QLineEdit(m_pGroup)), m_pMasterSlaveDetector(std::make_unique<CMasterSlaveDetector>())
{
    m_pGroup->setObjectName(QStringLiteral("Control%1").arg(IDC_GROUP));
    m_pGroup->setTitle(LoadLangString(TEXT_TITLE));
    // The port list only carries the candidate ports of the search; the user never sees it.
    m_pPortCombo->setObjectName(QStringLiteral("Control%1").arg(IDC_PORT_COMBO));
    m_pPortCombo->hide();
    m_pPortLabel->setObjectName(QStringLiteral("Control%1").arg(IDC_PORT_LABEL));
    m_pPortLabel->hide();
    m_pEdit->setObjectName(QStringLiteral("Control%1").arg(IDC_EDIT));
    m_pEdit->setReadOnly(true);
    // The buttons start at 20, 140, 260 and 380; the last one ends at 490, where the edit field
    // below them ends too.
    int iX = 20;
    for (const SButton& button : kButtons)
    {
        auto* pButton = new QPushButton(QString::fromUtf8(button.pszCaption), m_pGroup);
        pButton->setObjectName(QStringLiteral("Control%1").arg(button.iId));
        pButton->setGeometry(iX, 30, 110, 25);
        iX += 120;
        const ERawRequest eRequest = button.eRequest;
        connect(pButton, &QPushButton::clicked, this, [this, eRequest] { SendRawRequest(eRequest); });
        m_apButtons.push_back(pButton);
    }
    m_pEdit->setGeometry(20, 70, 470, 25);
    // The sink captures the page, which is sound because the page owns the detector and so
    // outlives it.
    m_pMasterSlaveDetector->SetErrorSink(
        [this](const std::string& strText) {
            CMessageBoxService::Show(this, QString::fromStdString(strText), EBoxButtons::Ok, EBoxIcon::Error);
        });
}

CDlgDiagnostic::~CDlgDiagnostic() = default;

// Returns null for an id that is not in the button table.
QPushButton* CDlgDiagnostic::Button(int iId) const
{
    for (QPushButton* pButton : m_apButtons)
        if (pButton->objectName() == QStringLiteral("Control%1").arg(iId))
            return pButton;
    return nullptr;
}

IDiagnosticHost* CDlgDiagnostic::Host()
{
    return m_pHost;
}

// ---------------------------------------------------------------------------------------------
// The port list

void CDlgDiagnostic::FillPortCombo()
{
    // Refreshes the port list first, so that ports plugged in since the last search are walked.
    ::FillPortCombo(*m_pPortCombo, std::string(), true);
}

bool CDlgDiagnostic::GetPortComboText(int iIndex, std::string& strText)
{
    // An index past the end leaves strText untouched and gives false, so a caller can count up
    // from 0 until the list ends.
    if (iIndex < 0 || iIndex >= m_pPortCombo->count())
        return false;
    strText = m_pPortCombo->itemText(iIndex).toStdString();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Multi-sensor interfaces

uint8_t CDlgDiagnostic::PortNumberOfName(const std::string& strName)
{
    // "COM12" gives 12; a name without a readable number gives 0. The result has 8 bits, so it
    // holds port numbers up to 255.
    bool bOk = false;
    const int iNumber = ExtractComPortNumber(QString::fromStdString(strName)).toInt(&bOk);
    return bOk ? static_cast<uint8_t>(iNumber) : 0;
}

void CDlgDiagnostic::DetectMultiPortDevices()
{
    IDiagnosticHost* pHost = Host();
    if (pHost == nullptr)
        return;
    ILinkOperations& rLink = pHost->DiagnosticLink();
    const int nPorts = m_pPortCombo->count();
    CMasterSlaveDetector& rDetector = *m_pMasterSlaveDetector;
    // Earlier entries and results go first, so that the early returns below do not leave the
    // groups of the previous search standing.
    rDetector.Reset();
    rDetector.ClearResults();
    int nQualifying = 0;
    // Row i of the port list and record i of the link are taken together, and the loop stops at
    // the shorter of the two.
    for (int i = 0; i < nPorts && i < ILinkOperations::SCAN_RECORDS; ++i)
    {
        const SPortRecord& rRecord = rLink.LinkView().m_aPortAkt[static_cast<std::size_t>(i)];
        if (rRecord.m_iState != PORT_REC_COMPATIBLE && rRecord.m_iState != PORT_REC_CONNECTED)
            continue;
        // Counting goes on after the entries are full, so that the check after the loop can tell a
        // full detector from one with too many ports.
        if (nQualifying < MAX_DETECTED_PORTS)
        {
            CMasterSlaveDetector::PortEntry& rEntry =
                rDetector.m_aEntry[static_cast<std::size_t>(nQualifying)];
            rEntry.byPort = PortNumberOfName(rRecord.m_strName);
            rEntry.strName = rRecord.m_strName;
            rEntry.iSerialNumber = rRecord.m_sSensor.m_iSerialNumber;
            // Two header bytes of the sensor record serve as the device's index and count, by
            // which the detector can tell which ports belong together.
            rEntry.byDeviceIndex = rRecord.m_sSensor.m_byHeaderByteA;
            rEntry.byDeviceCount = rRecord.m_sSensor.m_byHeaderByteB;
        }
        ++nQualifying;
    }
    // The count may be larger than the entry array here; Detect() is reached only when it fits.
    rDetector.m_nEntries = nQualifying;
    if (nQualifying > MAX_DETECTED_PORTS)
    {
        // The entries beyond the detector's room are not grouped at all.
        rDetector.Reset();
        CMessageBoxService::Show(this, QString::asprintf(TEXT_TOO_MANY_PORTS, MAX_DETECTED_PORTS),
                                 EBoxButtons::Ok, EBoxIcon::Error);
        return;
    }
    if (nQualifying == 0)
        return;
    rDetector.Detect();
    pHost->EndBusyCursor();
    rLink.COM_EndBlockTransfer();
    // The next step is left to a main-frame timer and so runs after this call has returned. The
    // timer is set whether or not the detector found a group.
    pHost->DiagnosticTimers().SetTimer(TIMER_WND_MAIN_FRAME, TMR_MF_ACTIVATE_MULTIPORT, ACTIVATE_MULTIPORT_MS);
}

int CDlgDiagnostic::GetMultiPortGroupCount()
{
    std::vector<std::string> astrGroups;
    // The groups are copied out just to be counted; the detector keeps its results.
    m_pMasterSlaveDetector->GetResults(astrGroups);
    return static_cast<int>(astrGroups.size());
}

void CDlgDiagnostic::GetMultiPortGroups(std::vector<std::string>& rGroups) const
{
    m_pMasterSlaveDetector->GetResults(rGroups);
}

bool CDlgDiagnostic::HasMultiPortGroups()
{
    return GetMultiPortGroupCount() > 0;
}

bool CDlgDiagnostic::IsPortInMultiPortGroup(const std::string& strPort)
{
    // A name without a port number is looked up as port 0.
    return m_pMasterSlaveDetector->IsPortInGroup(PortNumberOfName(strPort));
}

// ---------------------------------------------------------------------------------------------
// Raw requests

void CDlgDiagnostic::SendRawRequest(ERawRequest eRequest)
{
    // The result of the write is not evaluated: the answers arrive through the link's receive path.
    if (IDiagnosticHost* pHost = Host())
        pHost->DiagnosticLink().COM_SendRawRequest(eRequest);
}

// ---------------------------------------------------------------------------------------------
// Texts, show and layout

bool CDlgDiagnostic::SetLanguageTexts()
{
    m_pGroup->setTitle(LoadLangString(TEXT_TITLE));
    // An empty title means that the language text was not found.
    return !m_pGroup->title().isEmpty();
}

bool CDlgDiagnostic::OnInitDialog()
{
    InitPage();
    return true;
}

void CDlgDiagnostic::InitPage()
{
    if (!m_bFirstInit)
        return;
    // Cleared before the host is checked, so the page gets no second initialisation. If the frame
    // is still starting up, the layout is made up for by paintEvent.
    m_bFirstInit = false;
    IDiagnosticHost* pHost = Host();
    if (pHost != nullptr && !pHost->IsFrameInitPending())
        LayoutControls();
}

void CDlgDiagnostic::showEvent(QShowEvent* pEvent)
{
    CPageDialog::showEvent(pEvent);
    IDiagnosticHost* pHost = Host();
    // While the frame starts up the outdated mark stays set, and a later show brings the texts up
    // to date.
    if (pHost == nullptr || pHost->IsFrameInitPending())
        return;
    pHost->PressStop();
    if (m_bTextsOutdated == 1)
    {
        SetLanguageTexts();
        m_bTextsOutdated = 0;
    }
}

// The layout is checked on each paint, so the page follows the main view without a resize notice
// from it.
void CDlgDiagnostic::paintEvent(QPaintEvent* pEvent)
{
    IDiagnosticHost* pHost = Host();
    if (isVisible() && pHost != nullptr && !pHost->IsFrameInitPending())
        LayoutControls();
    CPageDialog::paintEvent(pEvent);
}

// The page fills the main view; the group box keeps a margin but never gets smaller than
// 500 x 400.
void CDlgDiagnostic::LayoutControls()
{
    IDiagnosticHost* pHost = Host();
    const std::optional<QRect> clientRect = pHost != nullptr ? pHost->MainViewClientRect() : std::nullopt;
    if (!clientRect)
        return;
    const QRect client = *clientRect;
    const QRect page(0, 0, client.width(), client.height());
    // The geometry is set only when it differs. Setting it causes another paint, and paintEvent
    // calls this method, so the comparison lets the sequence come to rest.
    if (geometry() != page)
        setGeometry(page);
    // The limits meet the formula without a jump: widths of 518 and 519 both give 500, and 520
    // gives 501. In height, 415 gives 400.
    const int iWidth = client.width() < 519 ? 500 : client.width() - 19;
    const int iHeight = client.height() < 415 ? 400 : client.height() - 15;
    const QRect group(10, 5, iWidth, iHeight);
    if (m_pGroup->geometry() != group)
        m_pGroup->setGeometry(group);
}
