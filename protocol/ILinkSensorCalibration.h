#pragma once

#include <cstdint>

// What the link needs of the sensor-calibration page (dialog 137).
class ILinkSensorCalibration
{
public:
    virtual ~ILinkSensorCalibration() = default;

    // One progress tick of the open step dialog: kind 0 one reading, kind 1 one acknowledged
    // calibration write.
    virtual void StepCalibProgress(int iKind) = 0;
    // Gain, zero offset and control value of both channels from the acquired readings (mode 0 raw,
    // 1 scaled), stored in the link's calibration context; error bits 0x10 (A) and 0x20 (B).
    virtual bool ComputeAdjustment(bool bAsk, int iMode, int* piErrors) = 0;
    // Called with 0 at the start of every configuration write.
    virtual void ShowControlElements_RELEASE(int iMode) = 0;

    // m_bUserCalib: the running procedure is a user calibration.
    virtual uint8_t GetUserCalib() = 0;
    // m_bUserUncertainty: the uncertainty belongs to the user calibration.
    virtual uint8_t GetUserUncertainty() = 0;
    // m_iUncertaintyKind: 0 change A, 1 change B, 2 delete A, 3 delete B.
    virtual int GetUncertaintyKind() = 0;
    // m_uDigitsA, m_uDigitsB: written into the new user calibration as values C and D.
    virtual uint32_t GetDigitsA() = 0;
    virtual uint32_t GetDigitsB() = 0;
    // m_bAcquireOnShow: an acquisition waits for the end-value dialog.
    virtual uint8_t GetAcquireOnShow() = 0;
};
