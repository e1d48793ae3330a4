/*
 * Turns the zero, scale and control readings of two channels into zero offsets and fixed-point
 * factors, and tests whether readings and entered numbers are fit for that. The computation brings
 * raw and scaled readings onto one scale, settles the control readings, requires a load on both
 * channels and then derives offsets, factors and digit counts. Failures are collected as bits. No
 * state is kept here; results go into the caller's record and the returned structure.
 */
#include "sensorpages/CalibAdjustment.h"

#include <cmath>
#include <cstdlib>

namespace
{
SCalibChannel& Part(AdjustPhaseValues& sCalib, int iChannel)
{
    return iChannel == 0 ? sCalib.a : sCalib.b;
}

const SCalibChannel& Part(const AdjustPhaseValues& sCalib, int iChannel)
{
    return iChannel == 0 ? sCalib.a : sCalib.b;
}

// The zero, scale and control readings of one channel in one set, on the raw scale.
struct SReadings
{
    int64_t iZero = 0;
    int64_t iScale = 0;
    int64_t iControl = 0;
};

// Scaled readings are shifted up by 32768, so a scaled zero of -120 becomes 32648 and meets the
// same window as a raw one. They are widened to 64 bits before the addition so that it cannot
// overflow. A set outside the enum gives zeros.
SReadings ReadingsOf(const SCalibChannel& rPart, ECalibReadingSet eSet)
{
    switch (eSet)
    {
    case ECalibReadingSet::Raw:
        return {rPart.iRawZero, rPart.iRawScale, rPart.iRawControl};
    case ECalibReadingSet::Scaled:
        return {static_cast<int64_t>(rPart.iScalZero) + CALIB_RAW_ZERO,
                static_cast<int64_t>(rPart.iScalScale) + CALIB_RAW_ZERO,
                static_cast<int64_t>(rPart.iScalControl) + CALIB_RAW_ZERO};
    }
    return {};
}

bool IsZeroInWindow(int64_t iZero)
{
    return iZero >= CALIB_RAW_ZERO - CALIB_ZERO_WINDOW && iZero <= CALIB_RAW_ZERO + CALIB_ZERO_WINDOW;
}
} // namespace

int CheckZeroReadings(const AdjustPhaseValues& sCalib, ECalibReadingSet eSet)
{
    int iResult = 0;
    if (!IsZeroInWindow(ReadingsOf(sCalib.a, eSet).iZero))
        iResult |= 1;
    if (!IsZeroInWindow(ReadingsOf(sCalib.b, eSet).iZero))
        iResult |= 2;
    return iResult;
}

// Only the distance between the two readings counts, so scaled readings need no shift here. The
// limit itself is still too close: with a zero of 32768, a control of 35268 gives false and 35269
// true.
bool IsControlSignalAwayFromZero(const AdjustPhaseValues& sCalib, int iChannel, ECalibReadingSet eSet)
{
    if (iChannel != 0 && iChannel != 1)
        return false;
    const SCalibChannel& rPart = Part(sCalib, iChannel);
    int64_t iZero = 0;
    int64_t iControl = 0;
    switch (eSet)
    {
    case ECalibReadingSet::Raw:
        iZero = rPart.iRawZero;
        iControl = rPart.iRawControl;
        break;
    case ECalibReadingSet::Scaled:
        iZero = rPart.iScalZero;
        iControl = rPart.iScalControl;
        break;
    default:
        return false;
    }
    return iControl < iZero - CALIB_CONTROL_MIN_DISTANCE || iControl > iZero + CALIB_CONTROL_MIN_DISTANCE;
}

bool FactorToQ15(double x, uint32_t* puOut)
{
    // Written so that NaN fails the test as well.
    if (!(x >= 0.0 && x <= 2.0))
    {
        *puOut = 0;
        return false;
    }
    *puOut = static_cast<uint32_t>(x * CALIB_FACTOR_ONE);
    return true;
}

SEnteredNumber ReadEnteredNumber(const std::string& strText)
{
    SEnteredNumber sNumber;
    sNumber.strText = strText;
    // A leading comma stays, so strtod finds no number in ",5" and gives 0, while "2,5" is read as
    // 2.5.
    if (strText.empty() || strText.front() != ',')
        for (char& c : sNumber.strText)
            if (c == ',')
                c = '.';
    sNumber.dValue = std::strtod(sNumber.strText.c_str(), nullptr);
    if (!std::isfinite(sNumber.dValue))
        sNumber.dValue = 0.0;
    return sNumber;
}

// A full-scale value of 100 admits values between 25 and 800, both ends excluded. A zero or
// negative full-scale value admits none.
bool IsScaleValuePlausible(double dFullScale, double dScale)
{
    return CALIB_SCALE_MAX_FACTOR * dFullScale > dScale && dScale > dFullScale / CALIB_SCALE_MIN_DIVISOR;
}

SAdjustmentResult ComputeAdjustment(const SAdjustmentInput& sInput, AdjustPhaseValues& sCalib, bool bAsk,
                                    ECalibReadingSet eSet, const FnAskWithoutControl& fnAsk)
{
    SAdjustmentResult sResult;
    bool bResult = true;
    for (int c = 0; c < 2; ++c)
        sResult.adScaleRatio[c] = sInput.adAcceptedScale[c] / sInput.adUnitFactor[c];

    // A channel without a working control signal is adjusted on its scale readings alone.
    for (int c = 0; c < 2; ++c)
    {
        SCalibChannel& rPart = Part(sCalib, c);
        bool bWithoutControl = rPart.bWithoutControl == 1;
        // The question is left out when the record already marks the channel, and an empty fnAsk
        // counts as no. The answer is not stored in bWithoutControl; only the readings copied
        // below carry it on.
        if (!bWithoutControl && bAsk && !IsControlSignalAwayFromZero(sCalib, c, eSet) && fnAsk)
            bWithoutControl = fnAsk(c);
        if (bWithoutControl)
        {
            rPart.iRawControl = rPart.iRawScale;
            rPart.dRawControl = rPart.dRawScale;
            rPart.iScalControl = rPart.iScalScale;
            rPart.dScalControl = rPart.dScalScale;
        }
    }

    // Taken after the loop above, so that a control reading replaced there enters the arithmetic.
    // A set outside the enum leaves zeros, which fail the load test below.
    std::array<SReadings, 2> aReadings{};
    if (eSet == ECalibReadingSet::Raw || eSet == ECalibReadingSet::Scaled)
        aReadings = {ReadingsOf(sCalib.a, eSet), ReadingsOf(sCalib.b, eSet)};
    for (int c = 0; c < 2; ++c)
        sResult.auDigits[c] = static_cast<uint32_t>(std::strtol(sInput.astrDigits[c].c_str(), nullptr, 10));

    // The load must have moved the reading far enough from the zero point.
    constexpr std::array<int, 2> aiNotLoaded{ADJUST_FAIL_NOT_LOADED_A, ADJUST_FAIL_NOT_LOADED_B};
    for (int c = 0; c < 2; ++c)
    {
        // With 10000 digits the margin is 4000, so a zero of 32768 needs a scale reading above
        // 36768.
        const auto iMargin = static_cast<int64_t>(std::trunc(CALIB_TOLERANCE_FACTOR * sResult.auDigits[c]));
        if (!(aReadings[c].iScale > aReadings[c].iZero + iMargin))
        {
            sResult.iFlags |= aiNotLoaded[c];
            bResult = false;
        }
    }
    // Both channels are tested before this return, so one unloaded channel keeps both from getting
    // offsets and factors. Control readings replaced above stay replaced.
    if (!bResult)
        return sResult;

    for (int c = 0; c < 2; ++c)
        Part(sCalib, c).iZeroOffset = static_cast<int>(CALIB_RAW_ZERO - aReadings[c].iZero);

    constexpr std::array<int, 2> aiControlFail{ADJUST_FAIL_CONTROL_A, ADJUST_FAIL_CONTROL_B};
    for (int c = 0; c < 2; ++c)
    {
        // A distance of 8000 for 10000 digits gives 1.25, stored as 40960. A factor out of range
        // is stored as 0, and the loop goes on so that the other channel is judged too.
        const auto d = static_cast<double>(aReadings[c].iControl - aReadings[c].iZero);
        const double x = d == 0.0 ? 0.0 : sResult.auDigits[c] / d;
        uint32_t uFactor = 0;
        if (!FactorToQ15(x, &uFactor))
        {
            sResult.iFlags |= aiControlFail[c];
            bResult = false;
        }
        Part(sCalib, c).uControlFactor = static_cast<int>(uFactor);
    }

    constexpr std::array<int, 2> aiScaleFail{ADJUST_FAIL_SCALE_A, ADJUST_FAIL_SCALE_B};
    for (int c = 0; c < 2; ++c)
    {
        const auto e = static_cast<double>(aReadings[c].iScale - aReadings[c].iZero);
        const double dRatio = sResult.adScaleRatio[c];
        const double dFullScale = sInput.adFullScale[c];
        const double r = dFullScale == 0.0 ? 0.0 : dRatio / dFullScale;
        double x = 0.0;
        // Ratio and full-scale value cancel out, so x is the digit count divided by e apart from
        // rounding: 10000 digits over 12500 give 0.8, stored as 26214. A zero ratio gives factor 0
        // here and is refused by the digit count test further down.
        if (dRatio != 0.0 && e * r != 0.0)
            x = sResult.auDigits[c] / dRatio / e * r * dFullScale;
        uint32_t uFactor = 0;
        if (!FactorToQ15(x, &uFactor))
        {
            sResult.iFlags |= aiScaleFail[c];
            bResult = false;
        }
        Part(sCalib, c).uScaleFactor = static_cast<int>(uFactor);
    }

    // The digit counts the sensor keeps are those of the full-scale load. A count that cannot be
    // stored (no adjustment value, a full-scale value out of reason) refuses the adjustment rather
    // than writing a wrapped number.
    if (bResult)
        for (int c = 0; c < 2; ++c)
        {
            const double dDigits =
                std::trunc(sResult.auDigits[c] / sResult.adScaleRatio[c] * sInput.adFullScale[c]);
            if (!(dDigits >= 0.0 && dDigits <= 4294967295.0))
            {
                sResult.iFlags |= aiScaleFail[c];
                bResult = false;
                break;
            }
            sResult.auDigits[c] = static_cast<uint32_t>(dDigits);
        }
    // After a failure sCalib may already hold new offsets and factors, and channel A's digit count
    // may already be converted, so bUsable must be checked first.
    sResult.bUsable = bResult;
    return sResult;
}
