#pragma once

#include <cstdint>
#include <string>

// What the link needs of the sensor-connection page (dialog 133) and its list of ports.
class ILinkSensorConnection
{
public:
    virtual ~ILinkSensorConnection() = default;

    // m_iOnlyPreviouslyAvailable (check box 1355): 1 skips ports that were neither available nor
    // active in the previous scan.
    virtual int GetOnlyPreviouslyAvailable() = 0;
    // m_iActivateRow: the row the user activated.
    virtual int GetActivateRow() = 0;
    // The baud-change-running flag; the link clears it when a baud-rate write or restart fails.
    virtual void SetBaudChangeRunning(bool bRunning) = 0;

    // Makes the port of a row the active connection (mode 0 user pick, 1 after a baud change, 2
    // after an address change).
    virtual int ConnectPortOfRow(int iRow, int iMode) = 0;
    // Records of the current scan whose name contains "tervik usb" or "lantronix cpr port".
    virtual int CountSupportedPorts() = 0;
    virtual void EnableControlsAfterScan() = 0;
    // Rebuilds the rows from the current scan (mode 2 keeps the row colours).
    virtual void RebuildList(int iMode) = 0;
    virtual void ResetRowsForScan() = 0;
    // The check value of all records of both scans.
    virtual void SetAllPortsEnabled(int iValue) = 0;
    virtual void SetPortRow(const std::string& strDisplay, int iRow, int iState, int iHeaderNumber,
                            uint32_t uColour) = 0;
    // Column 6 (status) of a row: read and written by the connection choices.
    virtual std::string GetRowStatusText(int iRow) = 0;
    virtual void SetRowStatusText(int iRow, const std::string& strText) = 0;
};
