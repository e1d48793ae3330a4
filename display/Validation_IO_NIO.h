#pragma once

#include <QString>

#include <array>
#include <cstdint>

// Measurands of a pass/fail condition, in the order of the measured values.
constexpr int IONIO_MEASURAND_COUNT = 6; // A, B, C, D, P1, P2

// What the last evaluation judged, kept for the IO/NIO result file: per condition the measurand
// index, its measured value and the string id of its name (0 while the condition had none).
struct SIoNioRecord
{
    std::array<int, 2> aiMeasurand{-1, -1};
    std::array<double, 2> adValue{};
    std::array<int, 2> aiNameId{};
};

// Judges the last measurement against the pass/fail limits of two conditions. Each condition
// names a measurand (negative: no condition) and a lower and an upper limit as entered; an empty
// limit is no limit. A value on a limit passes.
class CValidation_IO_NIO
{
public:
    // byResult1/byResult2: 1 pass, 0 fail. adValues: A, B, C, D, P1, P2.
    void Execute(std::uint8_t& byResult1, std::uint8_t& byResult2,
                 const std::array<double, IONIO_MEASURAND_COUNT>& adValues, int iMeasurand1, int iMeasurand2,
                 const QString& strLower1, const QString& strUpper1, const QString& strLower2,
                 const QString& strUpper2);

    // The record of the last evaluation in this process.
    static const SIoNioRecord& LastRecord();
    // The limit text read as a number the way the limits are compared: a decimal comma counts
    // as a point, and a text that does not start with a number reads as 0.
    static double ReadLimit(const QString& strLimit);
};
