#pragma once

#include <QRect>

#include <string>
#include <vector>

struct SPortRecord;

// The link's state that decides what a pick in the connection list does.
struct SConnectionLinkState
{
    bool bSearching = false;             // a search runs (the link's state 1)
    bool bHasPortManager = false;        // the single-port path has its port manager
    int iConnectRecord = -1;             // the record the link connected last
    std::string strOpenPortStatus;       // what the single-port manager reports as its open port
    bool bConnectionReady = false;       // the frame finished connecting at start-up
    bool bConnectionInitialised = false; // the connected sensor finished its initialisation
    int nActivePorts = 0;                // ports of a multi-sensor interface in use
    bool bSearchUnderWay = false;        // a search probes the ports, or one is about to start
};

// What the sensor-connection page needs of the main window: the port records of the search, the
// link's state, and the named link operations a pick in the list starts.
class ISensorConnectionHost
{
public:
    virtual ~ISensorConnectionHost() = default;

    // --- reading --------------------------------------------------------------------------------
    // Record iRow of the current scan (null outside 0..255); the previous scan's record likewise.
    virtual const SPortRecord* ScanRecord(int iRow) = 0;
    virtual const SPortRecord* PreviousScanRecord(int iRow) = 0;
    virtual std::string PortDisplayName(const std::string& strPortName) = 0;
    virtual std::string PortNameFromDisplay(const std::string& strDisplay) = 0;
    virtual bool IsRememberedPortMissing() = 0;
    virtual int CompatibleSensorsFound() = 0;
    // The multi-sensor interfaces found (each the COM numbers of its ports as characters) and
    // whether the user chose interface g.
    virtual std::vector<std::string> MultiPortGroups() = 0;
    virtual bool IsGroupChosen(int iGroup) = 0;
    virtual SConnectionLinkState LinkState() = 0;
    // The area the page fills, in the main view's coordinates.
    virtual QRect PageArea() = 0;
    virtual int LanguageOffset() = 0;
    virtual bool IsStartUpFinished() = 0;
    virtual bool GetOnlyUsb() = 0;
    virtual void SetOnlyUsb(bool bOnlyUsb) = 0;
    virtual bool GetNoMultiportDetection() = 0;
    virtual void SetNoMultiportDetection(bool bNoDetection) = 0;
    virtual void SetSearchActive(bool bActive) = 0;
    virtual void BeginBusyCursor() = 0;
    virtual void EndBusyCursor() = 0;

    // --- link operations ------------------------------------------------------------------------
    // A port gone since the previous scan keeps its record (name and state): the previous scan's
    // record iPreviousRow is taken into the current scan's record iRow.
    virtual void KeepPreviousScanRecord(int iPreviousRow, int iRow) = 0;
    // The row's rate is unknown until the next scan (an Ethernet module that did not answer).
    virtual void MarkRowBaudUnknown(int iRow) = 0;
    // The list row whose port the link uses (-1 none).
    virtual void SetUsedPortRow(int iRow) = 0;
    // The enable flag of every record of both scans.
    virtual void SetAllPortsEnabled(int iValue) = 0;
    // Closes the single port in use and marks its row available again.
    virtual void DisconnectSinglePort(const std::string& strPort) = 0;
    // Closes every port of the multi-sensor interface in use; iActiveRow finds each port's row.
    virtual void DisconnectInterface() = 0;
    // Closes the single port open now so that another may be connected.
    virtual void CloseOpenPort() = 0;
    // Opens the port of a row and initialises its sensor.
    virtual void ConnectSinglePort(int iRow, const std::string& strPort) = 0;
    // The user chose multi-sensor interface g; its ports are activated shortly after.
    virtual void ChooseInterface(int iGroup) = 0;
    virtual void ActivateChosenInterface() = 0;
    // A pick that waits until the closed port is gone: the page is called back with
    // ERowConnectMode::AfterAddressChange shortly after.
    virtual void ContinueConnectionSoon() = 0;
    // The baud rate the row's list cell shows is written to its sensor shortly after.
    virtual void ApplyRowBaudRateSoon() = 0;
    // The new rate (link baud code) is sent to every sensor of the interface in use.
    virtual void ChangeInterfaceBaudRate(int iBaudCode) = 0;
    virtual bool AllInterfacePortsAnswered() = 0;
    virtual void RestartAllInterfacePorts() = 0;
    // The sensor pages' notice that no sensor is connected any more.
    virtual void OnSensorDisconnected() = 0;
    // A new scan of the ports and a new connection (the refresh button).
    virtual void RefreshPorts() = 0;
    // The next new search leaves the measurement settings' axes and the measuring page's sensor
    // boxes as the user set them.
    virtual void KeepMeasureChoicesOnce() = 0;
    // When ports came or went and no connection update has followed yet (none under way): the
    // port managers anew and a connection update.
    virtual void CatchUpOnDeviceChange() = 0;
    // A search starts after uDelayMs.
    virtual void ScheduleSearch(unsigned uDelayMs) = 0;
};
