#pragma once

#include <array>
#include <cstdint>

// The measurement settings record of the measure-configuration page: which channel rows are in
// use, what each diagram axis shows, the sample interval, the start and stop triggers and the
// limits of the two OK/not-OK conditions. The page is its only writer; the link, the frame and the
// diagram read it through the page.
struct SMeasureSettings
{
    // One channel row (A, B, C, D, P1, P2).
    struct SChannel
    {
        uint8_t bActive = 0;
        uint8_t bSavedActive = 0;
        uint8_t bCheckEnabled = 0;
        uint8_t bCheckShown = 0;
        uint8_t bSpare = 0;
    };
    // One diagram axis (X, Y1..Y6). Measurand codes: 0 off, 1 time, 2..5 channels A..D, 6 P1, 7 P2.
    struct SAxis
    {
        int32_t iMeasurand = 0;
        uint8_t bShown = 0;
        std::array<uint8_t, 8> abAllowed{};
    };

    std::array<SChannel, 6> sChannel{};
    int32_t iDurationUnitId = 0;
    double dSampleInterval = 0.0;
    std::array<SAxis, 7> sAxis{};
    double dTrigStartValue = 0.0;
    int64_t tTrigStartTime = 0;
    // Start sources: 0 off, 1..4 channels A..D, 5 P1, 6 P2, 7 system time, 8 series; -1 unknown.
    int32_t iTrigStartSource = 0;
    uint8_t bTrigStartByTime = 0;
    uint8_t bTrigStartBySeries = 0;
    int32_t iTrigStartDirection = 0; // 0 over-run, 1 under-run
    uint8_t bTrigStartHasValue = 0;
    uint8_t ucTrigStartDecimals = 0;
    int32_t iNumberOfSeries = 0;
    double dTrigStopValue = 0.0;
    double dMeasureDuration = 0.0;
    double dNumberOfMeasurements = 0.0;
    // Stop sources: 0 off, 1..4 channels A..D, 5 P1, 6 P2, 7 duration, 8 number of measurements.
    int32_t iTrigStopSource = 0;
    uint8_t bTrigStopByDuration = 0;
    uint8_t bTrigStopByCount = 0;
    int32_t iTrigStopDirection = 0;
    uint8_t bTrigStopHasValue = 0;
    uint8_t ucTrigStopDecimals = 0;
    double dLimitLower1 = 0.0;
    double dLimitUpper1 = 0.0;
    double dLimitLower2 = 0.0;
    double dLimitUpper2 = 0.0;
};
