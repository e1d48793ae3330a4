#include "tools/sensorsim/SimCalibReadings.h"

namespace
{
void AppendReadingU16(std::string& text, uint16_t u)
{
    text.push_back(static_cast<char>(u >> 8));
    text.push_back(static_cast<char>(u & 0xFF));
}

int16_t Clamp16(int i)
{
    return static_cast<int16_t>(i < -32768 ? -32768 : i > 32767 ? 32767 : i);
}
} // namespace

void CSimCalibReadings::SetControlSteps(int16_t iStepA, int16_t iStepB)
{
    m_iStepA = iStepA;
    m_iStepB = iStepB;
}

// Two small patterns of different lengths, so channel A and channel B never move alike and no
// phase of 300 answers averages to a whole number by accident.
std::string CSimCalibReadings::NextValuesData(int16_t iLoadA, int16_t iLoadB, bool bControl)
{
    const auto k = static_cast<int>(m_sent.size());
    const int iNoiseA = (k * 7) % 11 - 5;
    const int iNoiseB = (k * 3) % 7 - 3;
    SSimValueReading reading;
    reading.bControl = bControl;
    reading.iChannelA = Clamp16(iLoadA + (bControl ? m_iStepA : 0) + iNoiseA);
    reading.iChannelB = Clamp16(iLoadB + (bControl ? m_iStepB : 0) + iNoiseB);
    reading.uRawA = static_cast<uint16_t>(reading.iChannelA + 0x8000);
    reading.uRawB = static_cast<uint16_t>(reading.iChannelB + 0x8000);
    m_sent.push_back(reading);

    std::string data;
    AppendReadingU16(data, reading.uRawA);
    AppendReadingU16(data, reading.uRawB);
    AppendReadingU16(data, static_cast<uint16_t>(reading.iChannelA));
    AppendReadingU16(data, static_cast<uint16_t>(reading.iChannelB));
    data.push_back(bControl ? 1 : 0);
    return data;
}
