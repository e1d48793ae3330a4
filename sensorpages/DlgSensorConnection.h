#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "protocol/link/ILinkSensorConnection.h"
#include "base/FramePages.h"
#include "base/PageDialog.h"

class CMainFrame;
class QGroupBox;
class QTableWidget;

// The sensor-connection page: the list of the ports the sensor search found, one row per port
// record of the current scan, with the port's status in the status column. The ports of a
// multi-sensor interface share one background colour per interface.
class CDlgSensorConnection : public CPageDialog,
                             public ILinkSensorConnection,
                             public IFrameSensorConnectionPage
{
    Q_OBJECT

public:
    static constexpr int IDD = 133;
    static constexpr int IDC_GROUP = 1078;
    static constexpr int IDC_LIST = 1079;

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

    // The main window; found through the page's window when not set.
    void SetMainFrame(CMainFrame* pFrame) { m_pMainFrame = pFrame; }

    // Re-lays out the page's controls to its current size.
    void RecalcLayout();
    bool SetLanguageTexts() override;

    // Recolours and re-labels the rows of the multi-sensor interfaces the diagnostic page found;
    // iRow is a row being connected (or -1).
    void UpdateRowStates(int iRow, bool bSelectNew);
    // The background of a row's first column (0xBBGGRR); white for a row that does not exist.
    uint32_t RowColour(int iRow) const;
    static bool IsStatusColour(uint32_t uColour);
    // The status text of a port state.
    static std::string StatusTextOfState(int iState, const std::string& strPortName);
    int FindActiveRow();
    QTableWidget& List() { return *m_pList; }

    // ILinkSensorConnection
    EPreviousScanFilter GetOnlyPreviouslyAvailable() override { return EPreviousScanFilter::Off; }
    int GetActivateRow() override { return m_iActivateRow; }
    void SetBaudChangeRunning(bool bRunning) override { m_bBaudChangeRunning = bRunning ? 1 : 0; }
    int ConnectPortOfRow(int iRow, ERowConnectMode eMode) override;
    int CountSupportedPorts() override;
    void EnableControlsAfterScan() override {}
    void RebuildList(EListRebuild eMode) override;
    void ResetRowsForScan() override {}
    void SetAllPortsEnabled(bool bEnabled) override;
    void SetPortRow(const std::string& strDisplay, int iRow, int iState, int iHeaderNumber,
                    uint32_t uColour) override;
    void SetListUpdatesHeld(bool bHeld) override;
    void DeleteAllRows() override;
    int GetRowCount() override;
    std::string GetRowDisplayText(int iRow) override;
    void SetRowHeaderText(int iRow, const std::string& strText) override;
    std::string GetRowStatusText(int iRow) override;
    void SetRowStatusText(int iRow, const std::string& strText) override;

    // IFrameSensorConnectionPage
    void SetPortFilterMode(int iMode) override { m_iPortFilterMode = iMode; }
    void RefreshPortList() override {}
    void SetListRefreshPending() override { m_bListRefreshPending = 1; }
    void EnableRefreshButton(bool) override {}
    void RefreshStatusColumns() override { UpdateRowStates(-1, false); }
    int RowCount() override { return GetRowCount(); }
    std::string RowText(int iRow) override { return GetRowDisplayText(iRow); }
    int RowBaudCode(int iRow) override;

protected:
    bool OnInitDialog() override;
    void showEvent(QShowEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    CMainFrame* Frame();
    void SetCell(int iRow, int iColumn, const std::string& strText, uint32_t uColour);
    void SetRowColour(int iRow, uint32_t uColour);
    void LayoutControls();

    CMainFrame* m_pMainFrame = nullptr;
    QGroupBox* m_pGroup = nullptr;
    QTableWidget* m_pList = nullptr;
    int m_iActivateRow = -1;
    int m_iPortFilterMode = 0;
    uint8_t m_bBaudChangeRunning = 0;
    uint8_t m_bListRefreshPending = 0;
};
