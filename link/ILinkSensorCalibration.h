#pragma once

#include <cstdint>

#include "protocol/LinkTypes.h"

// What the link needs of the sensor-calibration page (dialog 137).
class ILinkSensorCalibration
{
public:
    virtual ~ILinkSensorCalibration() = default;

    // One progress tick of the open step dialog.
    virtual void StepCalibProgress(ECalibProgressStep eStep) = 0;
    // Gain, zero offset and control value of both channels from the acquired readings, stored in
    // the link's calibration context; error bits 0x10 (A) and 0x20 (B).
    virtual bool ComputeAdjustment(bool bAsk, EAdjustmentInput eInput, int* piErrors) = 0;
    // Enables or disables the page's buttons; disabled at the start of every configuration write.
    virtual void ShowControlElements_RELEASE(bool bEnable) = 0;

    // m_bUserCalib: the running procedure is a user calibration.
    virtual uint8_t GetUserCalib() = 0;
    // m_bUserUncertainty: the uncertainty belongs to the user calibration.
    virtual uint8_t GetUserUncertainty() = 0;
    // m_iUncertaintyKind.
    virtual EUncertaintyKind GetUncertaintyKind() = 0;
    // m_uDigitsA, m_uDigitsB: written into the new user calibration as values C and D.
    virtual uint32_t GetDigitsA() = 0;
    virtual uint32_t GetDigitsB() = 0;
    // m_bAcquireOnShow: an acquisition waits for the end-value dialog.
    virtual uint8_t GetAcquireOnShow() = 0;
};
