#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One value answer as the calibration readings send it.
struct SSimValueReading
{
    uint16_t uRawA = 0; // raw bridge readings, offset binary
    uint16_t uRawB = 0;
    int16_t iChannelA = 0; // channel values, signed digits
    int16_t iChannelB = 0;
    bool bControl = false; // the control signal was on
};

// Readings for a calibration: values that move a little from answer to answer around the sensor's
// load, so the mean of a phase says something, and a control signal that shifts both channels, so
// the control phase differs from the zero point. Every reading sent is kept, so a test can work out
// the means the program must arrive at.
class CSimCalibReadings
{
public:
    // While off, the sensor answers with its plain values.
    void Enable(bool bOn) { m_bEnabled = bOn; }
    bool Enabled() const { return m_bEnabled; }
    // What the control signal adds to channels A and B.
    void SetControlSteps(int16_t iStepA, int16_t iStepB);

    // The next reading around the load (iLoadA, iLoadB), kept, as the data bytes of a value answer.
    std::string NextValuesData(int16_t iLoadA, int16_t iLoadB, bool bControl);
    const std::vector<SSimValueReading>& Sent() const { return m_sent; }

private:
    bool m_bEnabled = false;
    int16_t m_iStepA = 16000;
    int16_t m_iStepB = 8000;
    std::vector<SSimValueReading> m_sent;
};
