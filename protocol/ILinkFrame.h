#pragma once

#include <string>

struct SSensorRecord;
class ILinkMeasureDiagram;
class ILinkMeasureAdjust;
class ILinkStartUp;
class ILinkSensorConnection;
class ILinkSensorCalibration;
class ILinkCalibZeroDialog;
class ILinkWriteBack;

// What the link needs of the main frame that owns it: the busy cursor, the sensor log, the channel
// processing it triggers, user messages, and the pages of the frame's view table. Every page getter
// returns null while that page is not registered; the link then skips the page's step.
class ILinkFrame
{
public:
    virtual ~ILinkFrame() = default;

    virtual void BeginBusyCursor() = 0;
    virtual void EndBusyCursor() = 0;

    // m_bWriteLogFile: 0 while the sensor log is written, 1 while it is switched off.
    virtual int GetWriteLogFile() = 0;
    // One entry with two texts in the log of the sensor whose record is given.
    virtual void WriteSensorLog(const SSensorRecord& rSensor, const std::string& strText1,
                                const std::string& strText2) = 0;

    // Resets the channels' averaging rings: 0 windows from the settings, 1 pass-through, 2 per
    // channel, 3 and 4 the speed channels of P1 and P2.
    virtual void ResetChannelAverages(int iMode) = 0;
    // Copies sensor iSensor's own scaling (factor and unit text) into channels A and B.
    virtual void ApplySoftwareScaling(int iSensor) = 0;

    // A message box (error icon when bError) that the frame shows once the current handler has
    // returned; the receive path never opens a modal box itself.
    virtual void ShowMessageLater(const std::string& strText, bool bError) = 0;

    virtual ILinkMeasureDiagram* GetMeasureDiagramPage() = 0;
    virtual ILinkMeasureAdjust* GetMeasureAdjustPage() = 0;
    virtual ILinkStartUp* GetStartUpDialog() = 0;
    virtual ILinkSensorConnection* GetSensorConnectionPage() = 0;
    virtual ILinkSensorCalibration* GetSensorCalibrationPage() = 0;
    virtual ILinkCalibZeroDialog* GetCalibZeroDialog() = 0;
    virtual ILinkWriteBack* GetWriteBack() = 0;
};
