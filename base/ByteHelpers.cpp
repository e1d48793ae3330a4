/*
 * Converts integers to and from four big-endian bytes and looks up pulse counts, with no shared
 * state.
 */
#include "base/ByteHelpers.h"

void PutBigEndian32(std::int64_t llValue, std::uint8_t abyOut[4])
{
    // The unsigned steps keep the low 32 bits of a negative value: -2 becomes FF FF FF FE.
    const auto uValue = static_cast<std::uint32_t>(static_cast<std::uint64_t>(llValue));
    abyOut[0] = static_cast<std::uint8_t>(uValue >> 24);
    abyOut[1] = static_cast<std::uint8_t>(uValue >> 16);
    abyOut[2] = static_cast<std::uint8_t>(uValue >> 8);
    abyOut[3] = static_cast<std::uint8_t>(uValue);
}

std::int64_t GetBigEndian32(const std::uint8_t abyBytes[4])
{
    const std::uint32_t uValue = (std::uint32_t{abyBytes[0]} << 24) | (std::uint32_t{abyBytes[1]} << 16) |
                                 (std::uint32_t{abyBytes[2]} << 8) | std::uint32_t{abyBytes[3]};
    // The signed cast restores the sign: FF FF FF FE is -2 again, not 4294967294.
    return static_cast<std::int32_t>(uValue);
}

// Just the low byte counts: 257 is read as code 1 and gives 6, while -1 is read as 255 and gives
// 1000.
int PulseCountFromIndex(int iCode)
{
    // The code is a byte of the sensor's hardware block, so it is taken as an unsigned byte.
    switch (static_cast<std::uint8_t>(iCode))
    {
    case 0:
        return -1;
    case 1:
        return 6;
    case 2:
        return 30;
    case 3:
        return 60;
    case 4:
        return 90;
    case 5:
        return 120;
    case 6:
        return 180;
    case 7:
        return 360;
    case 8:
        return 720;
    default:
        return 1000;
    }
}
