#pragma once

#include "protocol/AdjustPhaseValues.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

// The arithmetic of a user calibration, apart from the windows that lead through it: the tests of
// the readings, the plausibility window of the entered adjustment values and the new zero offsets,
// scale and control factors computed from the three phases.

// Raw reading of an unloaded channel; the scaled readings reach the raw scale by adding it.
constexpr int CALIB_RAW_ZERO = 32768;
// A raw zero reading must lie within this distance of CALIB_RAW_ZERO (both ends allowed).
constexpr int CALIB_ZERO_WINDOW = 4000;
// A control reading this close to the zero reading (or closer) shows no working control signal.
constexpr int CALIB_CONTROL_MIN_DISTANCE = 2500;
// The scale reading must exceed the zero reading by more than this share of the digit count.
constexpr double CALIB_TOLERANCE_FACTOR = 0.4;
// Fixed-point one of the factors the sensor keeps: factors 0..2 map to 0..65536.
constexpr int CALIB_FACTOR_ONE = 32768;
// The adjustment value must lie below 8 x and above 1/4 of the full-scale value.
constexpr double CALIB_SCALE_MAX_FACTOR = 8.0;
constexpr double CALIB_SCALE_MIN_DIVISOR = 4.0;
// Range of the step dialogs' progress bars.
constexpr int CALIB_PROGRESS_RANGE = 960;

// Failure bits of an adjustment.
constexpr int ADJUST_FAIL_SCALE_A = 0x01;
constexpr int ADJUST_FAIL_SCALE_B = 0x02;
constexpr int ADJUST_FAIL_CONTROL_A = 0x04;
constexpr int ADJUST_FAIL_CONTROL_B = 0x08;
constexpr int ADJUST_FAIL_NOT_LOADED_A = 0x10;
constexpr int ADJUST_FAIL_NOT_LOADED_B = 0x20;

// Which readings an adjustment or a test works on.
enum class ECalibReadingSet : int
{
    Raw = 0,    // the raw bridge readings, centred on 32768
    Scaled = 1, // the channel values, centred on 0
};

// Bit 0: channel A's zero reading of the set lies outside the window; bit 1 likewise channel B.
int CheckZeroReadings(const AdjustPhaseValues& sCalib, ECalibReadingSet eSet);
// True when the control reading of channel 0 (A) or 1 (B) lies more than 2500 away from its zero
// reading.
bool IsControlSignalAwayFromZero(const AdjustPhaseValues& sCalib, int iChannel, ECalibReadingSet eSet);
// A factor 0..2 as the sensor's fixed point (truncated); false and 0 for anything else, NaN too.
bool FactorToQ15(double x, uint32_t* puOut);

// One entered number as the end-value dialog hands it over: ',' becomes '.' (unless the text
// starts with it), the number is read as the C library reads it, 0 when it is none.
struct SEnteredNumber
{
    std::string strText;
    double dValue = 0.0;
};
SEnteredNumber ReadEnteredNumber(const std::string& strText);
// The adjustment value lies strictly between a quarter and eight times the full-scale value.
bool IsScaleValuePlausible(double dFullScale, double dScale);

// What an adjustment is computed from besides the readings.
struct SAdjustmentInput
{
    std::array<double, 2> adAcceptedScale{}; // last accepted adjustment values, A and B
    std::array<double, 2> adUnitFactor{1.0, 1.0};
    std::array<double, 2> adFullScale{};   // full-scale values of the sensor
    std::array<std::string, 2> astrDigits; // digit counts as entered
};

// What an adjustment gives besides the factors it writes into the readings' record.
struct SAdjustmentResult
{
    bool bUsable = false;
    int iFlags = 0;
    std::array<uint32_t, 2> auDigits{};   // digit counts; for the full-scale load when usable
    std::array<double, 2> adScaleRatio{}; // accepted adjustment value / unit factor
};

// Asked for a channel (0 A, 1 B) whose control reading lies near its zero reading while bAsk is
// set: true lets the channel count as one without a control signal.
using FnAskWithoutControl = std::function<bool(int iChannel)>;

// Zero offsets, scale and control factors of both channels from the readings of the set, written
// into sCalib only as far as the computation gets (nothing on a channel that was not loaded).
// A channel treated as without control gets its scale readings as control readings.
SAdjustmentResult ComputeAdjustment(const SAdjustmentInput& sInput, AdjustPhaseValues& sCalib, bool bAsk,
                                    ECalibReadingSet eSet, const FnAskWithoutControl& fnAsk);
