#pragma once
// Special baud rates of one port: a requested rate can be replaced by another one, or scaled by
// a factor, for adapters whose clock makes them run at a different rate than they are told.
// Nothing in this program changes or loads an entry, so every rate passes unchanged; the
// entries exist so that the translation is in one place.

#include <cstdint>
#include <string>

struct CFakeBaud2
{
    struct SPair
    {
        int32_t nSubstitute = 0;
        int32_t nRequested = 0;
    };

    uint32_t bDisabled = 1;
    double dFactor = 1.0;
    SPair aPairs[4];

    // Disabled: rate; else the substitute of the first pair (pairs end at a substitute 0) that
    // requests the rate; else the rate times the factor, truncated toward zero.
    uint32_t Translate(uint32_t nRate) const;
    // Empty for an entry without pairs and factor 1.0; else the stored form
    // ",disabled,factor,4" and ",substitute,requested" for each pair.
    std::string Format() const;
};

// The entry of a port name; a new name gets an entry with the defaults.
CFakeBaud2 FindFakeBaud(const std::string& strPortName);
void SetFakeBaud(const std::string& strPortName, const CFakeBaud2& entry);
uint32_t TranslateBaudRate(const std::string& strPortName, uint32_t nRate);
