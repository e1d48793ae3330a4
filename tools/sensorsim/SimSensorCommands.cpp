// What a restart makes of the written configuration: a sensor listens at the baud rate of its stored
// operation block from its next start on, not while it still runs.

#include "tools/sensorsim/SimSensor.h"

namespace
{
constexpr uint8_t kBlockOperation = 0x02;
constexpr size_t kBaudCodeOffset = 10; // block offset of the baud-rate code in the operation block
constexpr uint8_t kCode115200 = 9;
constexpr uint8_t kCode230400 = 16;
} // namespace

uint8_t CSimSensor::StoredBaudCode() const
{
    const auto it = m_blocks.find(kBlockOperation);
    return it != m_blocks.end() && it->second.size() > kBaudCodeOffset
               ? static_cast<uint8_t>(it->second[kBaudCodeOffset])
               : 0;
}

// Only a code the sensor knows, and only one that differs from the code it started with: a sensor
// set up to answer at any rate keeps doing so until a new rate has been written to it.
void CSimSensor::TakeBaudRateAfterRestart()
{
    const uint8_t byCode = StoredBaudCode();
    if (byCode == m_byBaudCodeInForce || (byCode != kCode115200 && byCode != kCode230400))
        return;
    m_byBaudCodeInForce = byCode;
    m_settings.iBaudRate = byCode == kCode230400 ? 230400 : 115200;
}
