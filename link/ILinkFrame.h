#pragma once

#include <cstdint>
#include <string>

#include "protocol/LinkTypes.h"

struct SSensorRecord;
class ILinkMeasureDiagram;
class ILinkMeasureAdjust;
class ILinkStartUp;
class ILinkSensorConnection;
class ILinkSensorCalibration;
class ILinkCalibZeroDialog;
class ILinkWriteBack;
class ILinkSensorInformation;
class ILinkCalibEndDialog;
class ILinkDiagnostic;
class ILinkDocumentation;

// What the scale factor of a channel needs of the frame's channel record.
struct SChannelScaling
{
    int iFullScaleDigits = 0;       // raw digits at full scale; 0: not known
    int iSelectedUnitId = 0;        // string id of the unit at the selected slot (5319 "ADU", 5539 "°C")
    double dSelectedUnitFactor = 1; // unit factor at the selected slot
    int iScalingSlot = 0;           // slot of the sensor's own scaling unit; 0: none
};

// One reading of each of the four calibration rings, or their four means.
struct SCalibReadings
{
    double dRawA = 0.0;    // raw bridge reading of channel A
    double dRawB = 0.0;    // raw bridge reading of channel B
    double dScaledA = 0.0; // channel value A
    double dScaledB = 0.0; // channel value B
};

// What a power channel (0 P1, 1 P2) keeps of its display, as a torque/speed sensor pair stores it.
struct SPowerChannelStore
{
    bool bAngleZeroOption = false; // the angle of the speed channel is zeroed at the start
    bool bOn = false;
    bool bBarShown = false;
    bool bAuxFlag = false;
    int iDecimals = 0;
    int iSign = 0;
    int iAveraging = 0;
    int iUnitIndex = 0;
    bool bOnOwnAxis = false; // the power curve is on its Y axis (Y5 for P1, Y6 for P2)
};

// What the link needs of the main frame that owns it: the busy cursor, the sensor log, the channel
// set-up it triggers (the measured values themselves go to the value sink), user messages, and the pages of the frame's view table. Every page getter
// returns null while that page is not registered; the link then skips the page's step.
class ILinkFrame
{
public:
    virtual ~ILinkFrame() = default;

    virtual void BeginBusyCursor() = 0;
    virtual void EndBusyCursor() = 0;
    // A run ended otherwise than by the user or its own limits; the status bar says why.
    virtual void NoteRunEnd(ERunEnd eEnd) = 0;

    // m_bWriteLogFile: false while the sensor log is written, true while it is switched off.
    virtual bool IsSensorLogOff() = 0;
    // One entry with two texts in the log of the sensor whose record is given.
    virtual void WriteSensorLog(const SSensorRecord& rSensor, const std::string& strText1,
                                const std::string& strText2) = 0;

    // Resets the channels' averaging rings.
    virtual void ResetChannelAverages(EChannelAverageReset eKind) = 0;
    // Clears the calibration averaging rings (window 300).
    virtual void ResetAverageFilters() = 0;
    // The calibration rings (window 300): one reading into each, and the mean of each (0 for a ring
    // that holds nothing).
    virtual void PushCalibReadings(const SCalibReadings& sReadings) = 0;
    virtual SCalibReadings GetCalibMeans() = 0;
    // Copies sensor iSensor's own scaling (factor and unit text) into channels A and B.
    virtual void ApplySoftwareScaling(int iSensor) = 0;
    // Channel records from a sensor: all six reset, or set up from sensor iSensor (from pRecord when
    // given).
    virtual void ApplySensorRecordToChannels(int iSensor, EChannelRecordSetup eSetup,
                                             const SSensorRecord* pRecord) = 0;
    // Notes connected sensors whose software configuration is of an older kind.
    virtual void CheckSensorRecordVersions() = 0;
    // The search is over (Ready): link state idle and, 2500 ms later, the end of the busy state.
    virtual void SetConnectionReady(EConnectionReady eReady) = 0;
    // The connection-ready flag as SetConnectionReady left it.
    virtual bool IsConnectionReady() = 0;
    // The power channels P1 and P2 back to not available, not selected, off.
    virtual void ResetPowerChannels() = 0;
    // Power channel P1 becomes available (a quadrature-encoder sensor).
    virtual void MarkP1Available() = 0;
    // Power channel iPower (0 P1, 1 P2) is on.
    virtual bool IsPowerChannelOn(int iPower) = 0;
    // The view of channel iChannel (0..5) is shown (its record's view state is "shown").
    virtual bool IsChannelViewShown(int iChannel) = 0;
    // The display state power channel iPower (0 P1, 1 P2) keeps.
    virtual SPowerChannelStore GetPowerChannelStore(int iPower) = 0;
    // Clears the frame's port-arrival flag (a connection update has looked at the ports).
    virtual void ClearPortArrived() = 0;
    // Channel record iChannel (0..5) as the scale factor needs it; false when there is none.
    virtual bool GetChannelScaling(int iChannel, SChannelScaling& rScaling) = 0;
    // m_dDigitValue of channel record iChannel: the value of one raw digit.
    virtual void SetChannelDigitValue(int iChannel, double dValue) = 0;
    // The unit factor and unit text at channel record iChannel's scaling slot (the sensor's own
    // scaling).
    virtual void SetChannelScalingUnit(int iChannel, double dFactor, const std::string& strUnit) = 0;
    // m_bSensorInitDone: the sensor initialisation has finished.
    virtual void SetSensorInitDone(uint8_t bDone) = 0;
    // The main window and its bars as stored (end of the first search).
    virtual void RestoreWindowAndBarState() = 0;

    // --- measuring ---------------------------------------------------------------------------
    // The measuring rate index 0..19 of the channel settings.
    virtual int GetMeasureRateIndex() = 0;
    // A measurement starts: the frame's trigger-armed and protocol-error flags are cleared.
    virtual void ClearMeasureStartFlags() = 0;
    // The diagram starts recording (cleared first when bClearGraph).
    virtual void StartDiagramRecording(bool bClearGraph) = 0;
    // A measurement stops: the frame's trigger-started mark is cleared.
    virtual void ClearTriggerStarted() = 0;
    // m_bStoppedByTrigger: the stop condition was met; the rest of the stream is dropped.
    virtual bool IsStoppedByTrigger() = 0;
    // At least one power channel is available.
    virtual bool IsAnyPowerChannelAvailable() = 0;

    // A message box (error icon when bError) that the frame shows once the current handler has
    // returned; the receive path never opens a modal box itself.
    virtual void ShowMessageLater(const std::string& strText, bool bError) = 0;

    // Power channel iPower (0 P1, 1 P2) can be computed from the connected sensors.
    virtual bool IsPowerChannelPossible(int iPower) = 0;
    // The angle-zero offsets of both power channels back to 0 (a new zero is being set).
    virtual void ResetAngleZeroOffsets() = 0;

    virtual ILinkMeasureDiagram* GetMeasureDiagramPage() = 0;
    virtual ILinkMeasureAdjust* GetMeasureAdjustPage() = 0;
    virtual ILinkStartUp* GetStartUpDialog() = 0;
    virtual ILinkSensorConnection* GetSensorConnectionPage() = 0;
    virtual ILinkSensorCalibration* GetSensorCalibrationPage() = 0;
    virtual ILinkCalibZeroDialog* GetCalibZeroDialog() = 0;
    virtual ILinkCalibEndDialog* GetCalibEndDialog() = 0;
    virtual ILinkSensorInformation* GetSensorInformationPage() = 0;
    virtual ILinkDiagnostic* GetDiagnosticPage() = 0;
    virtual ILinkDocumentation* GetDocumentationPage() = 0;
    virtual ILinkWriteBack* GetWriteBack() = 0;
};
