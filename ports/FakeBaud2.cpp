/*
 * Keeps one baud-rate substitution entry per port name in a map shared by the process and guarded
 * by one mutex. A rate is translated by an exact match in the entry's pairs or, failing that, by
 * its factor.
 */
#include "ports/FakeBaud2.h"

#include <cstdio>
#include <map>
#include <mutex>

namespace
{
std::mutex& FakeBaudLock()
{
    static std::mutex cs;
    return cs;
}
std::map<std::string, CFakeBaud2>& FakeBaudMap()
{
    static std::map<std::string, CFakeBaud2> map;
    return map;
}
} // namespace

uint32_t CFakeBaud2::Translate(uint32_t nRate) const
{
    if (bDisabled != 0)
    {
        return nRate;
    }
    for (const SPair& pair : aPairs)
    {
        // A zero substitute ends the table; pairs after it are not looked at.
        if (pair.nSubstitute == 0)
        {
            break;
        }
        if (static_cast<uint32_t>(pair.nRequested) == nRate)
        {
            return static_cast<uint32_t>(pair.nSubstitute);
        }
    }
    const double dScaled = static_cast<double>(nRate) * dFactor;
    // The cast drops the fraction: 9601 with factor 0.5 gives 4800. A zero, negative or NaN
    // product gives 0.
    return dScaled > 0 ? static_cast<uint32_t>(dScaled) : 0;
}

std::string CFakeBaud2::Format() const
{
    bool bAllZero = true;
    for (const SPair& pair : aPairs)
    {
        bAllZero = bAllZero && pair.nSubstitute == 0 && pair.nRequested == 0;
    }
    if (bAllZero && dFactor == 1.0)
    {
        return {};
    }
    char szText[64];
    std::snprintf(szText, sizeof szText, ",%i,%.14G,%i", static_cast<int>(bDisabled), dFactor, 4);
    std::string strText = szText;
    for (const SPair& pair : aPairs)
    {
        std::snprintf(szText, sizeof szText, ",%i,%i", pair.nSubstitute, pair.nRequested);
        strText += szText;
    }
    return strText;
}

CFakeBaud2 FindFakeBaud(const std::string& strPortName)
{
    std::lock_guard lock(FakeBaudLock());
    // operator[] adds a default entry for an unknown name, so even a lookup changes the map and
    // needs the lock. The caller gets a copy to use without it.
    return FakeBaudMap()[strPortName];
}

void SetFakeBaud(const std::string& strPortName, const CFakeBaud2& entry)
{
    std::lock_guard lock(FakeBaudLock());
    FakeBaudMap()[strPortName] = entry;
}

uint32_t TranslateBaudRate(const std::string& strPortName, uint32_t nRate)
{
    return FindFakeBaud(strPortName).Translate(nRate);
}
