#pragma once

#include <cstdint>

// The low 32 bits of the value, most significant byte first.
void PutBigEndian32(std::int64_t llValue, std::uint8_t abyOut[4]);

// Four bytes, most significant first, read as a signed 32-bit value and sign-extended.
std::int64_t GetBigEndian32(const std::uint8_t abyBytes[4]);

// Pulses per revolution of a pulse code: 0 gives -1, 1..8 the table, anything else 1000.
int PulseCountFromIndex(int iCode);
