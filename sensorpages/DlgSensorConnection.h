#pragma once

#include "sensorpages/XpicoAddress.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/FrameModePages.h"
#include "base/FramePages.h"
#include "base/PageDialog.h"
#include "link/ILinkSensorConnection.h"
#include "sensorpages/SetDefaults.h"
#include "sensorpages/StartUpHost.h"

class ISensorConnectionHost;
struct SSensorRecord;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;
class QTableWidget;

// Why the Ethernet module did not pass its check.
enum class EXpicoCheckFailure
{
    None,
    NoEcho,          // its address does not answer an echo
    SetupRefused,    // its set-up port refuses the connection
    EchoUnavailable, // this system lets the program send no echo: the port is left alone
};

// The sensor-connection page: the list of the ports the sensor search found, one row per port
// record of the current scan, with the port's status in the status column. The ports of a
// multi-sensor interface share one background colour per interface.
class CDlgSensorConnection : public CPageDialog,
                             public ILinkSensorConnection,
                             public IFrameSensorConnectionPage,
                             public ISearchProgressCells,
                             public IFrameRefreshablePage
{
    Q_OBJECT

public:
    static constexpr int IDD = 133;
    static constexpr int IDC_GROUP = 1078;
    static constexpr int IDC_LIST = 1079;
    static constexpr int IDC_REFRESH = 1080;
    static constexpr int IDC_CONFIG = 1480;
    static constexpr int IDC_ONLY_PREVIOUS = 1355;
    static constexpr int IDC_ONLY_USB = 1484;
    static constexpr int IDC_NO_MULTIPORT = 1429;
    // Link baud codes of the two rates the list offers.
    static constexpr int BAUD_CODE_115200 = 9;
    static constexpr int BAUD_CODE_230400 = 16;

    enum EColumn
    {
        CONNCOL_INTERFACE = 0,
        CONNCOL_ENABLE,
        CONNCOL_BAUDRATE,
        CONNCOL_ADDRESS,
        CONNCOL_SERIAL_NUMBER,
        CONNCOL_RANGE_END_VALUE,
        CONNCOL_STATUS,
        CONNCOL_SENSOR_TYPE,
        CONNCOL_COUNT
    };

    // Colours as 0xBBGGRR.
    static constexpr uint32_t WHITE = 0xFFFFFF;
    static constexpr std::array<uint32_t, 4> m_acrGroupColour = {0xFFE2B0, 0xFFFFBB, 0xD4FF7F, 0xC1FFC1};

    CDlgSensorConnection();

    // The main window's services; found through the page's window when not set.
    void SetHost(ISensorConnectionHost* pHost) { m_pHost = pHost; }

    // Re-lays out the page's controls to its current size.
    void RecalcLayout();
    bool SetLanguageTexts() override;
    void MarkTextsOutdated() override { m_bTextsOutdated = 1; }

    // Recolours and re-labels the rows of the multi-sensor interfaces the diagnostic page found;
    // iRow is a row being connected (or -1).
    void UpdateRowStates(int iRow, bool bSelectNew);
    // The background of a row's first column (0xBBGGRR); white for a row that does not exist.
    uint32_t RowColour(int iRow) const;
    static bool IsStatusColour(uint32_t uColour);
    // The status text of a port state.
    static std::string StatusTextOfState(int iState, const std::string& strPortName);
    int FindActiveRow();
    bool NoRowHasStatus(const std::string& strText);
    QTableWidget& List() { return *m_pList; }

    // Baud texts of the list and the link's codes and rates: "115,2k" and "230,4k" with the decimal
    // sign of the language (-1: the current one), "115.2k" in English.
    static std::string BaudrateToText(int iBaud, int iLanguage = -1);
    // "115,2k" (or "115.2k") gives 9, "230,4k" 16; any other text is reported and gives 9.
    static int BaudrateTextToCode(const std::string& strText, bool bReport = true);
    static int BaudrateCodeToValue(int iCode);
    // The item of a row's rate choice for a port record's rate: 0 for 115200, 1 for 230400; any
    // other rate is reported (a box shown once the current step has returned) and gives 0.
    int BaudrateArrayIndex(int iBaud);
    static int BaudrateTextToValue(const std::string& strText)
    {
        return BaudrateCodeToValue(BaudrateTextToCode(strText));
    }
    // False (with a message) when another row shows the same serial number: that row is one
    // interface of a multi-sensor device, whose rates change only together.
    bool CanChangeBaudrateAlone(int iRow);
    // A new rate picked in a row's baud cell.
    void OnComboSelection(int iRow, const std::string& strText);
    // The refresh button.
    void OnRefresh();
    // The Config button: the Ethernet module's dialog for the selected row.
    void OnConfig();
    // The baud text a row's cell shows.
    std::string RowBaudText(int iRow) const;

    // ISearchProgressCells
    int ProgressRowCount() override { return GetRowCount(); }
    void ShowRowProgress(int iRow, int iPercent) override;
    void RemoveRowProgress(int iRow) override;

    // ILinkSensorConnection
    EPreviousScanFilter GetOnlyPreviouslyAvailable() override;
    int GetActivateRow() override { return m_iActivateRow; }
    void SetBaudChangeRunning(bool bRunning) override { m_bBaudChangeRunning = bRunning ? 1 : 0; }
    // The port choice every pick of a row goes through (double click, Enter, a baud change, the
    // continuation after a closed port).
    int ConnectPortOfRow(int iRow, ERowConnectMode eMode) override;
    int CountSupportedPorts() override;
    void EnableControlsAfterScan() override;
    void RebuildList(EListRebuild eMode) override;
    void ResetRowsForScan() override;
    void SetAllPortsEnabled(bool bEnabled) override;

    void SetPortRow(const std::string& strDisplay, int iRow, int iState, int iSerialNumber,
                    uint32_t uColour) override;
    void SetListUpdatesHeld(bool bHeld) override;
    void DeleteAllRows() override;
    int GetRowCount() override;
    std::string GetRowDisplayText(int iRow) override;
    void SetRowHeaderText(int iRow, const std::string& strText) override;
    std::string GetRowStatusText(int iRow) override;
    void SetRowStatusText(int iRow, const std::string& strText) override;

    // IFrameSensorConnectionPage
    // The frame's mark after a device change: the search it starts tests every port, whatever
    // box 1355 says; the end of that search takes the box's state again.
    void SetPortFilterMode(int iMode) override;
    // F5 on the list and a port that came: the refresh action.
    void RefreshPortList() override { OnRefresh(); }
    void SetListRefreshPending() override { m_bListRefreshPending = 1; }
    bool RefreshListIfPending() override;
    void ArmScanTimer() override;
    bool IsListRefreshPending() const { return m_bListRefreshPending != 0; }
    void EnableRefreshButton(bool bEnable) override;
    void RefreshStatusColumns() override { UpdateRowStates(-1, false); }
    int RowCount() override { return GetRowCount(); }
    std::string RowText(int iRow) override { return GetRowDisplayText(iRow); }
    int RowBaudCode(int iRow) override;

protected:
    bool OnInitDialog() override;
    void OnTimer(unsigned uId) override;
    void showEvent(QShowEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

public:
    // Page timers (8: the refresh's follow-up search).
    enum : unsigned
    {
        TMR_PLACE_CONFIG = 2,
        TMR_REFRESH_AFTER_REFUSAL = 3,
        TMR_FOCUS_CONFIG = 4,
        TMR_MESSAGE = 5,
        TMR_INTERFACE_BAUD = 6,
        TMR_WAIT_INTERFACE_ANSWERS = 7,
        TMR_ARM_SCAN = 8,
        TMR_XPICO_CHECK = 9, // looks whether the Ethernet-module check has ended
    };

private:
    ISensorConnectionHost* Host();
    void SetCell(int iRow, int iColumn, const std::string& strText, uint32_t uColour);
    void SetRowColour(int iRow, uint32_t uColour);
    void SetBaudCombo(int iRow, int iSelected, bool bEnabled, uint32_t uColour);
    std::string RangeEndText(const SSensorRecord& rSensor);
    std::string SensorTypeText(const SSensorRecord& rSensor, const std::string& strPortName);
    void RevertBaudrateCell(int iRow, int iRefusedBaud);
    void LayoutControls();
    void SetColumnTitles();
    int ColumnTitleWidth(int iColumn) const;
    // The least width of the status column: every state text it can show, whole.
    int StatusColumnWidth() const;
    // The narrowest column in which the list shows this cell text whole.
    int WholeCellWidth(const QString& strText) const;
    // Narrows the columns wider than their least width until together they are iTotal wide (or
    // each is at its least width).
    static void FitColumnsInto(std::array<int, CONNCOL_COUNT>& aiWidth,
                               const std::array<int, CONNCOL_COUNT>& aiLeast, int iTotal);
    void EnableOptionControls(bool bEnable);
    // The Config button beside a selected Ethernet-module row, hidden for any other row.
    void PlaceConfigButton();
    // A moved row (resize, column widths): the button follows now and once the list has settled.
    void FollowSelectedRow();
    void OnHeaderClicked(int iColumn);
    void OnActivatePort(int iRow);
    // The port's row is kept from the previous search: the port was not listed by this one.
    bool IsKeptPort(const std::string& strName) const;
    void ShowMessage(const QString& strText);
    // A new rate for an Ethernet-module row: the module must answer an echo and its set-up port
    // before the rate goes to the sensor. The check runs on a worker thread.
    void CheckXpicoPortThenConnect(int iRow);
    void OnXpicoCheckDone(int iRow, bool bReachable, const std::vector<std::string>& astrMessages);
    // A module that did not answer: the user is warned and may check it once more (OK) or give
    // up (Cancel), which holds the row's rate until the next scan.
    void AskToCheckXpicoAgain(int iRow);
    void GiveUpXpicoRateChange(int iRow);

    ISensorConnectionHost* m_pHost = nullptr;
    QGroupBox* m_pGroup = nullptr;
    QTableWidget* m_pList = nullptr;
    QPushButton* m_pRefresh = nullptr;
    QPushButton* m_pConfig = nullptr;
    QCheckBox* m_pOnlyPrevious = nullptr;
    QCheckBox* m_pOnlyUsb = nullptr;
    QCheckBox* m_pNoMultiport = nullptr;
    int m_iActivateRow = -1;
    // Box 1355 as the search takes it; AfterDeviceChange from a device change until a search begun
    // after it has ended.
    EPreviousScanFilter m_iOnlyPreviouslyAvailable = EPreviousScanFilter::Off;
    // A search has begun since the last device change's mark (it tests every port).
    uint8_t m_bDeviceChangeSearchBegun = 0;
    // The ports whose rows the list keeps although the current search did not list them.
    std::vector<std::string> m_astrKeptPorts;
    int m_iSelectedRow = -1;
    // The interface row whose rate change waits for the page's timer; -1 none.
    int m_iMultiportBaudRow = -1;
    uint8_t m_bBaudChangeRunning = 0; // a row's activation or baud change runs (m_bActivationPending)
    uint8_t m_bListRefreshPending = 0;
    uint8_t m_bRowInGroup = 0;
    uint8_t m_bShowNoMultiportBox = 0;
    int m_bTextsOutdated = 0;
    uint8_t m_bXpicoBaudUnchanged = 0;
    uint8_t m_bFirstScanEnded = 0;
    uint8_t m_bFillingRows = 0;
    // A pick that waits for the previously open port to close.
    int m_iPendingRow = -1;
    std::string m_strPendingPort;
    uint8_t m_bPendingActivation = 0;
    QString m_strMessage;
    std::thread m_xpicoCheck;
    std::atomic<bool> m_bStopXpicoCheck{false};
    std::atomic<bool> m_bXpicoCheckEnded{false};
    std::atomic<bool> m_bXpicoReachable{false};
    std::atomic<int> m_iXpicoProgress{0};
    int m_iXpicoCheckRow = -1;
    std::vector<std::string> m_astrXpicoMessages; // written by the check until it ends
    EXpicoCheckFailure m_eXpicoFailure = EXpicoCheckFailure::None; // written by the check until it ends

public:
    ~CDlgSensorConnection() override;

    // How the Ethernet-module check reaches the module: an echo of its address, and its set-up
    // port. Tests give a loopback stand-in.
    std::function<XpicoAddress::EEchoResult(const QString& strAddress, int iTimeoutMs, QString* pstrWhy)>
        m_xpicoEcho;
    uint16_t m_uXpicoSetupPort = CSetDefaults::XPICO_SETUP_PORT;
};
