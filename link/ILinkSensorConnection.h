#pragma once

#include <cstdint>
#include <string>

#include "protocol/LinkTypes.h"

// m_iOnlyPreviouslyAvailable of the connection page (check box 1355).
enum class EPreviousScanFilter : int
{
    Off = 0,
    On = 1,                // skip ports that were neither available nor active in the previous scan
    AfterDeviceChange = 2, // set by the frame for its refresh after a device change
};

// What the link needs of the sensor-connection page (dialog 133) and its list of ports.
class ILinkSensorConnection
{
public:
    virtual ~ILinkSensorConnection() = default;

    virtual EPreviousScanFilter GetOnlyPreviouslyAvailable() = 0;
    // m_iActivateRow: the row the user activated.
    virtual int GetActivateRow() = 0;
    // The baud-change-running flag; the link clears it when a baud-rate write or restart fails.
    virtual void SetBaudChangeRunning(bool bRunning) = 0;

    // Makes the port of a row the active connection.
    virtual int ConnectPortOfRow(int iRow, ERowConnectMode eMode) = 0;
    // Records of the current scan whose name contains "tervik usb" or "lantronix cpr port".
    virtual int CountSupportedPorts() = 0;
    virtual void EnableControlsAfterScan() = 0;
    // Rebuilds the rows from the current scan.
    virtual void RebuildList(EListRebuild eMode) = 0;
    virtual void ResetRowsForScan() = 0;
    // The check value of all records of both scans.
    virtual void SetAllPortsEnabled(bool bEnabled) = 0;
    virtual void SetPortRow(const std::string& strDisplay, int iRow, int iState, int iSerialNumber,
                            uint32_t uColour) = 0;
    // Holds (true) or releases and redraws (false) the list's updates while the link renews it.
    virtual void SetListUpdatesHeld(bool bHeld) = 0;
    // Deletes every row.
    virtual void DeleteAllRows() = 0;
    virtual int GetRowCount() = 0;
    // Column 0 of a row: the port's display text (empty when there is no such row).
    virtual std::string GetRowDisplayText(int iRow) = 0;
    // Column 4 of a row: the sensor's header number.
    virtual void SetRowHeaderText(int iRow, const std::string& strText) = 0;
    // Column 6 (status) of a row: read and written by the connection choices.
    virtual std::string GetRowStatusText(int iRow) = 0;
    virtual void SetRowStatusText(int iRow, const std::string& strText) = 0;
};
