#pragma once

#include "protocol/MeasureSettings.h"

class ILinkSoftwareConfig;

// One OK/not-OK condition of the page as the user entered it: the measurand of its channel combo
// box (0..3 channels A..D, 4 P1, 5 P2; -1 none), and each limit value with whether its text is
// filled in and how many decimals the text has.
struct SLimitSetting
{
    int iChannel = -1;
    bool bHasLower = false;
    bool bHasUpper = false;
    double dLower = 0.0;
    double dUpper = 0.0;
    int iLowerDecimals = 0;
    int iUpperDecimals = 0;
};

// What the link needs of the measure-configuration page (dialog 135) and its measurement settings
// record.
class ILinkMeasureAdjust
{
public:
    virtual ~ILinkMeasureAdjust() = default;

    // bActive of channel row iChannel (0 A .. 5 P2) of the settings record; the link chooses the
    // start-measure request and the stream parser by rows A and B.
    virtual int GetChannelActive(int iChannel) = 0;
    // dSampleInterval of the settings record: seconds per sample.
    virtual double GetSampleInterval() = 0;
    // Check box 1289: channel B in use.
    virtual bool IsChannelBInUse() = 0;
    // The low-pass frequency in Hz (30, 300, 1000 or 3000) of channel 0 (A) or 1 (B) of a sensor.
    virtual int GetLowPassHz(int iSensor, int iChannel) = 0;
    // The page's re-scaled mark of channel iChannel (0 A .. 3 D): its scaling dialog set a new
    // scaling that the next software-configuration write carries.
    virtual bool IsChannelRescaled(int /*iChannel*/) { return false; }
    // The diagram axis entry of a channel, or -1.
    virtual int FindAxisOfChannel(int iChannel) = 0;
    // The page's measurement settings record (m_psMeasureSettings).
    virtual const SMeasureSettings& MeasureSettings() = 0;
    // Limit condition 1 (iCondition 0) or 2 (iCondition 1).
    virtual SLimitSetting GetLimitSetting(int iCondition) = 0;
    // The open software scaling dialog, or null.
    virtual ILinkSoftwareConfig* GetSoftwareConfigDialog() = 0;

    // The sensor acknowledged a software-configuration write of channel iChannel (0 A, 1 B).
    virtual void OnChannelUnitChanged(int iChannel) = 0;
    virtual void UpdateScalingButton(int iChannel) = 0;
    // The sensor acknowledged the deletion of its software-configuration block: reload the page.
    virtual void RefreshFromSensor() = 0;
    // Button 1460 ("Close", shown during the close) toggles between shown and hidden.
    virtual void ToggleCloseButton() = 0;
    // Whether the page has taken over the measurement settings that sensor iSensor keeps (limits,
    // triggers, diagram axes). Only then may the close write the page's settings back into it.
    virtual bool HoldsSettingsOfSensor(int /*iSensor*/) { return true; }
};
