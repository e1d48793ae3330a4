/*
 * Compares the text of the CSV output, from single numbers to whole files, with fixed strings or
 * with what the C library prints. For the rows, an SCsvRowInput is turned into a plan by
 * MakeCsvRowPlan, and the plan appends any range of rows to a string; CCsvRowWriter brings the
 * same rows to a sink in pieces. The header tests build their text from settings, facts and a text
 * lookup that depends on the global language, so the language is set before the lookup is used,
 * and each of them leaves it at German. The random values come from engines with fixed seeds.
 */
#include "output/CsvExport.h"
#include "base/LangStrings.h"
#include "output/CsvNumber.h"
#include "output/CsvRowWriter.h"
#include "output/DocumentationSettings.h"
#include "testsupport/LocalTime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <random>

namespace
{
// Turns the input into a plan and formats all its rows in one call, which is the short way for
// tests that only look at the finished text.
std::string Rows(const SCsvRowInput& input)
{
    const SCsvRowPlan plan = MakeCsvRowPlan(input);
    std::string strOut;
    plan.FormatRows(0, plan.nRows, strOut);
    return strOut;
}

// One sensor with channels A and B against time.
SCsvRowInput OneSensor(const std::vector<TDataPoint>& a, const std::vector<TDataPoint>& b, bool bGerman)
{
    SCsvRowInput in;
    // Offset 0 gives the decimal comma and 1000 the decimal point. Separator and line end are set
    // apart from it, so they have to be chosen to match.
    in.snapshot.iDecimalOffset = bGerman ? 0 : 1000;
    in.snapshot.strSeparator = bGerman ? QStringLiteral(";") : QStringLiteral(",");
    in.snapshot.strLineEnd = bGerman ? QStringLiteral("\r\n") : QStringLiteral("\n");
    in.snapshot.astrUnit[0] = QStringLiteral(" N·m");
    in.snapshot.astrUnit[1] = QStringLiteral(" 1/min");
    // Time is on the X axis. It gets no column of its own: a row is the row number followed by the
    // channel cells.
    in.snapshot.aiAxisMeasurand[0] = 1;
    in.nActivePorts = 1;
    in.nChannelsInUse = 2;
    in.abChannelUsed = {true, true, false, false, false, false};
    in.anDecimals = {2, 1, 0, 0, 0, 0};
    in.adChannelMin = {-100, -9000, 0, 0, 0, 0};
    in.adChannelMax = {100, 9000, 0, 0, 0, 0};
    in.aCurve[0] = a;
    in.aCurve[1] = b;
    return in;
}

// The middle values, -0.001 at two decimals and -0.04 at one, are negative but round to zero, so
// they show whether the minus sign is removed.
const std::vector<TDataPoint> kA{{0.0, 1.5}, {0.1, -0.001}, {0.2, 12.345}};
const std::vector<TDataPoint> kB{{0.0, 1000.0}, {0.1, -0.04}, {0.2, 3.0}};
} // namespace

// The rows are code page 1252: the unit "N·m" is the bytes 4E B7 6D.
TEST(CsvRows, OneSensorAgainstTimeByLanguage)
{
    // German: ";" columns, decimal comma, CRLF; the negative zeros lose their sign after the comma
    // is in; 12.345 rounds as the C library rounds it.
    EXPECT_EQ(Rows(OneSensor(kA, kB, true)), "0;1,50 N\xB7m;1000,0 1/min;\r\n"
                                             "1;0,00 N\xB7m;0,0 1/min;\r\n"
                                             "2;12,35 N\xB7m;3,0 1/min;\r\n");
    EXPECT_EQ(Rows(OneSensor(kA, kB, false)), "0,1.50 N\xB7m,1000.0 1/min,\n"
                                              "1,0.00 N\xB7m,0.0 1/min,\n"
                                              "2,12.35 N\xB7m,3.0 1/min,\n");
    SCsvRowInput noUnit = OneSensor(kA, kB, true);
    noUnit.bPhysicalUnit = false;
    // The numbering goes on from 7, and without the physical unit each cell is just the value and
    // its separator.
    noUnit.iFirstRowNumber = 7;
    EXPECT_EQ(Rows(noUnit), "7;1,50;1000,0;\r\n8;0,00;0,0;\r\n9;12,35;3,0;\r\n");
}

TEST(CsvRows, OnlyChannelBAndSwappedChannels)
{
    SCsvRowInput onlyB = OneSensor(kA, kB, true);
    onlyB.iChannelSelection = 2;
    onlyB.abChannelUsed = {false, true, false, false, false, false};
    onlyB.nChannelsInUse = 1;
    // The column of channel A stays in place but is empty, so B is still the third field of the
    // row.
    EXPECT_EQ(Rows(onlyB), "0;;1000,0 1/min;\r\n1;;0,0 1/min;\r\n2;;3,0 1/min;\r\n");
}

TEST(CsvRows, FourSensorsLeaveUnusedColumnsEmpty)
{
    std::array<std::vector<TDataPoint>, 4> curves;
    SCsvRowInput in;
    in.snapshot.aiAxisMeasurand[0] = 1;
    in.nActivePorts = 4;
    in.nChannelsInUse = 4;
    for (int c = 0; c < 4; ++c)
    {
        // The second value of each curve is a few thousandths below zero. At three decimals it
        // does not round to zero, so it keeps its minus sign.
        curves[c] = {{0.0, c + 1.0}, {0.1, -(c + 1.0) / 1000.0}};
        in.aCurve[c] = curves[c];
        in.abChannelUsed[c] = c != 2; // sensor 3 is not used
        in.anDecimals[c] = 3;
        in.snapshot.astrUnit[c] = QStringLiteral(" N·m");
    }
    // A row has six channel cells, whatever the number of sensors. The unused third and the last
    // two are bare separators, without a unit.
    EXPECT_EQ(Rows(in), "0;1,000 N\xB7m;2,000 N\xB7m;;4,000 N\xB7m;;;\r\n"
                        "1;-0,001 N\xB7m;-0,002 N\xB7m;;-0,004 N\xB7m;;;\r\n");
}

TEST(CsvRows, ChannelOnTheXAxisTakesItsOwnFormatAndUnit)
{
    // Both numbers of a point are measured values here: the first belongs to channel A on the X
    // axis and the second to channel B.
    const std::vector<TDataPoint> curve{{1.25, 1000.4}, {-0.04, 2000.6}};
    SCsvRowInput in = OneSensor(curve, {}, true);
    in.snapshot.aiAxisMeasurand[0] = 2; // channel A on X, B against it
    // The first curve holds the values of channel 1, which is B; -1 marks a place without a curve.
    in.aiCurveChannel = {1, -1, -1, -1, -1};
    in.anDecimals = {1, 0, 0, 0, 0, 0};
    // 1.25 is exactly halfway and is written as 1,2, as the C library does by rounding to the even
    // digit. The X value -0.04 loses its sign like any other cell.
    EXPECT_EQ(Rows(in), "0;1,2 N\xB7m;1000 1/min;\r\n1;0,0 N\xB7m;2001 1/min;\r\n");
}

TEST(CsvRows, RowCountRules)
{
    std::vector<TDataPoint> twelve;
    for (int i = 0; i < 12; ++i)
        twelve.push_back({i * 0.1, static_cast<double>(i)});
    struct Row
    {
        const char* pszName;
        // The count limits the rows only when the measurement stops by count. It is cut to a whole
        // number, so 5.9 gives 5 rows, and a count of 0 gives none although the curves have twelve
        // points.
        int iStopSource;
        double dCount;
        int nRows;
    } rows[] = {
        {"all", 0, 0, 12},
        {"count stop", CSV_STOP_SOURCE_COUNT, 5.9, 5},
        {"count stop of none", CSV_STOP_SOURCE_COUNT, 0, 0},
    };
    for (const Row& row : rows)
    {
        SCsvRowInput in = OneSensor(twelve, twelve, true);
        in.iTrigStopSource = row.iStopSource;
        in.dNumberOfMeasurements = row.dCount;
        EXPECT_EQ(MakeCsvRowPlan(in).nRows, row.nRows) << row.pszName;
    }
    // Twelve rows: the row number takes two places.
    const std::string strRows = Rows(OneSensor(twelve, twelve, true));
    EXPECT_EQ(strRows.substr(0, 3), " 0;");
    // Number 11 fills both places, so no blank stands between the line end and the number.
    EXPECT_NE(strRows.find("\r\n11;11,00 N\xB7m;"), std::string::npos);
}

TEST(CsvNumber, WritesWhatTheLibraryWrites)
{
    // The fixed seed gives the same sequence in each run, so a failure can be repeated.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> value(-20000.0, 20000.0);
    // The list holds exact halves such as 0.5 and 2.5, decimals that a double cannot hold exactly
    // such as 1.005, numbers that carry into a new digit such as 99999.9994, and some far too
    // large for eight digits.
    std::vector<double> values{0.0,         -0.0,        0.5,         1.5,        2.5,        0.125,
                               1e15,        -1e20,       0.045,       1.005,      123456.785, 99999.9994,
                               -99999.9996, 9999999.995, 0.999999995, 99999999.5, 99999998.5, 12345678.9};
    for (int i = 0; i < 200000; ++i)
        values.push_back(i % 3 == 0 ? std::round(value(random) * 1000) / 1000 : value(random));
    char szExpected[512];
    for (double d : values)
        for (int n = 0; n <= 8; ++n)
        {
            std::snprintf(szExpected, sizeof(szExpected), "%.*f", n, d);
            std::string strOut;
            // The last argument asks for the decimal point. The result must equal the library's
            // text fully, including the minus sign of -0.0, which this function keeps.
            AppendFixed(strOut, d, n, false);
            ASSERT_EQ(strOut, szExpected) << d << " with " << n;
        }
}

namespace
{
// A row as the rules say it, cell by cell from the C library's text: the reference the fast row
// writer must equal byte for byte.
std::string ReferenceRows(const SCsvRowPlan& plan)
{
    std::string strRows;
    char szText[512];
    for (int r = 0; r < plan.nRows; ++r)
    {
        // Pads the row number with blanks on the left, so that the column has the same width in
        // all rows of the plan.
        std::snprintf(szText, sizeof(szText), "%*d", plan.nNumberWidth, plan.iFirstRowNumber + r);
        strRows += szText;
        strRows += plan.cSeparator;
        for (const SCsvCell& cell : plan.aCell)
        {
            // A channel without a curve gives only the separator and no unit.
            if (cell.iCurve < 0)
            {
                strRows += plan.cSeparator;
                continue;
            }
            const auto uc = static_cast<std::size_t>(cell.iChannel);
            const auto& curve = plan.aCurve[static_cast<std::size_t>(cell.iCurve)];
            // Past the end of a shorter curve the value is left out, but the unit below is still
            // written.
            if (static_cast<std::size_t>(r) < curve.size())
            {
                const TDataPoint& point = curve[static_cast<std::size_t>(r)];
                const int nDecimals = plan.anDecimals[uc];
                std::snprintf(szText, sizeof(szText), "%.*f", nDecimals, cell.bX ? point.fX : point.fY);
                std::string strValue = szText;
                if (plan.bDecimalComma)
                    std::replace(strValue.begin(), strValue.end(), '.', ',');
                // A negative value whose text is all zeros loses its sign.
                std::snprintf(szText, sizeof(szText), "%.*f", nDecimals, 0.0);
                std::string strZero = szText;
                if (plan.bDecimalComma)
                    std::replace(strZero.begin(), strZero.end(), '.', ',');
                if (strValue[0] == '-' && strValue.substr(1) == strZero)
                    strValue.erase(0, 1);
                strRows += strValue;
            }
            // The unit text already ends with the separator, so none is added here.
            strRows += plan.astrUnitCell[uc];
        }
        strRows += plan.strLineEnd;
    }
    return strRows;
}
} // namespace

// Every layout, every number of decimals, both separators, values of every size and sign, values
// next to rounding boundaries, huge ones, infinity and NaN, curves of different lengths: the rows
// equal the reference, formatted whole and in pieces.
TEST(CsvRows, EqualTheLibrarysTextCellByCell)
{
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-9, 12);
    // The index modulo 8 picks the kind of value, so a run of indices goes through all kinds in
    // turn.
    const auto value = [&](int i) -> double
    {
        switch (i % 8)
        {
        case 0: // a plain value of any size
            return unit(random) * std::pow(10.0, exponent(random));
        case 1: // on a rounding boundary of some number of decimals, or next to it
        {
            const double dScale = std::pow(10.0, i % 9);
            // A whole number plus one half, divided by ten to the power k, lies halfway between
            // two texts with k decimals, as nearly as a double can hold it. Depending on the
            // index, the value itself or its nearest neighbour above or below is returned.
            const double d = (std::round(unit(random) * 1e6) + 0.5) / dScale;
            return i % 3 == 0 ? d : std::nextafter(d, i % 3 == 1 ? 1e300 : -1e300);
        }
        case 2: // tiny values of both signs, which round to zero
            // Smaller than 1e-9, so zero even at eight decimals, the most this test uses.
            return unit(random) * 1e-9;
        case 3: // whole numbers near the eight-digit limit
            // The factor 1.2e8 places some of the whole numbers above 1e8 and the others below it,
            // and the division spreads them over different numbers of decimals.
            return std::round(unit(random) * 1.2e8) / std::pow(10.0, i % 9);
        case 4:
            return i % 16 == 4 ? -0.0 : 0.0;
        case 5: // beyond any short text
            // Indices 5, 13, 21 and 29 give 1e20, -1e20, infinity and minus infinity, and then the
            // pattern repeats.
            return (i % 16 == 5 ? 1 : -1) * (i % 32 < 16 ? 1e20 : HUGE_VAL);
        case 6:
            return i % 16 == 6 ? std::nan("") : -std::nan("");
        default: // the usual measured value
            return std::round(unit(random) * 5e5) / 1000.0;
        }
    };
    std::array<std::vector<TDataPoint>, 4> curves;
    for (std::size_t c = 0; c < curves.size(); ++c)
    {
        // The lengths are 3000, 2300, 1600 and 900.
        curves[c].resize(3000 - 700 * c); // the later curves end early
        // X and Y walk through the kinds at different steps, 1 and 7, and each curve starts
        // elsewhere, so that unlike kinds meet in one point and in one row.
        for (std::size_t i = 0; i < curves[c].size(); ++i)
            curves[c][i] = {value(static_cast<int>(i + 3 * c)), value(static_cast<int>(i * 7 + c))};
    }
    for (int nDecimals = 0; nDecimals <= 8; ++nDecimals)
        for (bool bGerman : {true, false})
        {
            SCsvRowInput against = OneSensor(curves[0], curves[1], bGerman);
            // The two channels use n and 8 - n decimals, so neighbouring cells have different
            // formats in most passes.
            against.anDecimals = {nDecimals, 8 - nDecimals, 0, 0, 0, 0};
            // The start grows from 0 to 7976, which changes the width of the row number.
            against.iFirstRowNumber = nDecimals * 997;
            SCsvRowInput four = against;
            four.nActivePorts = 4;
            four.nChannelsInUse = 4;
            four.abChannelUsed = {true, true, false, true, false, false};
            four.anDecimals = {nDecimals, 3, 1, 8 - nDecimals, 0, 0};
            four.snapshot.astrUnit[3] = QStringLiteral(" a unit too long for a short copy");
            // The curves are assigned again because the copy of the one-sensor input has only the
            // first two.
            for (std::size_t c = 0; c < curves.size(); ++c)
                four.aCurve[c] = curves[c];
            SCsvRowInput onX = against;
            onX.snapshot.aiAxisMeasurand[0] = 3; // channel B on X, A against it
            onX.aiCurveChannel = {0, -1, -1, -1, -1};
            for (const SCsvRowInput* pInput : {&against, &four, &onX})
            {
                const SCsvRowPlan plan = MakeCsvRowPlan(*pInput);
                const std::string strReference = ReferenceRows(plan);
                std::string strWhole;
                plan.FormatRows(0, plan.nRows, strWhole);
                // The strings are compared inside ASSERT_TRUE, so a mismatch does not print two
                // texts of thousands of rows.
                ASSERT_TRUE(strWhole == strReference) << nDecimals << (bGerman ? " German" : " English");
                // The string is not empty at the start: FormatRows must add to what is there and
                // leave it untouched.
                std::string strPieces = "header\n";
                // Each range ends before its second number, so the pieces join without a gap or a
                // repeated row. The minimum keeps the last piece within the plan.
                for (int r = 0; r < plan.nRows; r += 777)
                    plan.FormatRows(r, std::min(plan.nRows, r + 777), strPieces);
                ASSERT_TRUE(strPieces == "header\n" + strReference) << nDecimals;
            }
        }
}

// Two cells converted side by side write what each writes alone, with and without the sign of an
// all-zero text; values the short path cannot take are left to the caller.
TEST(CsvNumber, PairsWriteWhatEachWritesAlone)
{
    std::mt19937_64 random(5);
    std::uniform_real_distribution<double> value(-2.0, 2.0);
    std::uniform_int_distribution<int> exponent(-10, 9);
    std::uniform_int_distribution<int> decimals(0, 8);
    // Gives the text of one value from the ordinary writer, which returns the length it wrote. The
    // buffer is filled before the string is built, because arguments are evaluated before the
    // constructor runs.
    const auto alone = [](double d, const SFixedFormat& format, bool bDrop)
    {
        char szText[kFixedTextMax + 32];
        return std::string(szText, bDrop ? WriteFixed<ENegativeZero::Drop>(szText, d, format)
                                         : WriteFixed<ENegativeZero::Keep>(szText, d, format));
    };
    int nShort = 0;
    for (int i = 0; i < 200000; ++i)
    {
        // The exponents reach from values that round to zero up to values too large for the short
        // path. In one of five pairs the second value is -0.0, next to an ordinary first one.
        const double adValue[2] = {value(random) * std::pow(10.0, exponent(random)),
                                   i % 5 == 0 ? -0.0 : value(random) * std::pow(10.0, exponent(random))};
        // Each half of the pair has its own decimals and its own decimal sign, so one must not
        // influence the other.
        const SFixedFormat aFormat[2] = {SFixedFormat(decimals(random), i % 2 == 0),
                                         SFixedFormat(decimals(random), i % 3 == 0)};
        SFixedPair keep;
        SFixedPair drop;
        const bool bShort =
            ShortFixedPair<ENegativeZero::Keep>(adValue[0], adValue[1], aFormat[0], aFormat[1], keep);
        // Whether a pair is short depends on the values and formats alone, so keeping or dropping
        // the sign must not change the answer.
        ASSERT_EQ(ShortFixedPair<ENegativeZero::Drop>(adValue[0], adValue[1], aFormat[0], aFormat[1], drop),
                  bShort);
        // A refused pair has no digits to compare, as its caller has to write both values one by
        // one.
        if (!bShort)
            continue;
        ++nShort;
        for (int k = 0; k < 2; ++k)
        {
            char szText[kFixedTextMax + 32];
            ASSERT_EQ(std::string(szText, PutFixedText(szText, keep.aDigits[k], aFormat[k])),
                      alone(adValue[k], aFormat[k], false))
                << adValue[k];
            ASSERT_EQ(std::string(szText, PutFixedText(szText, drop.aDigits[k], aFormat[k])),
                      alone(adValue[k], aFormat[k], true))
                << adValue[k];
        }
    }
    // Without this the test would also pass if the short path refused each pair and nothing was
    // compared.
    EXPECT_GT(nShort, 50000);
}

// A run of a column's values worked out four at a time (where the processor can) gives what two at a
// time gives, the same values marked for the long path included, for runs of every length and
// offset in the column.
TEST(CsvNumber, ARunGivesTheSameDigitsFourOrTwoAtATime)
{
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-9, 9);
    std::vector<TDataPoint> points(4000);
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        // Mostly short values; now and then one for the long path, a zero of either sign.
        const double d = i % 37 == 5   ? 1e20
                         : i % 41 == 3 ? std::nan("")
                         : i % 29 == 7 ? -0.0
                                       : unit(random) * std::pow(10.0, exponent(random));
        // The comparison below reads only the Y value. X is filled with a different number, so
        // reading the wrong member would show.
        points[i] = {d, -d / 3};
    }
    // The run of nValues values from iFirst on, both ways.
    const auto compare =
        [](const std::vector<TDataPoint>& run, std::size_t iFirst, int nValues, const SFixedFormat& format)
    {
        std::vector<SRunDigits> widest(static_cast<std::size_t>(nValues));
        std::vector<SRunDigits> two(static_cast<std::size_t>(nValues));
        // The run is passed as bytes with a stride of one whole point, which steps from one Y
        // value to the next over the X value between them.
        const auto* pValues = reinterpret_cast<const char*>(&run[iFirst].fY);
        WorkOutRunDigits(pValues, sizeof(TDataPoint), nValues, format, widest.data(), EDigitWidth::Widest);
        WorkOutRunDigits(pValues, sizeof(TDataPoint), nValues, format, two.data(), EDigitWidth::Two);
        for (std::size_t i = 0; i < widest.size(); ++i)
        {
            const double dValue = run[iFirst + i].fY;
            // A value marked bAlone is left to the long path. Both widths must mark the same ones,
            // and the digits of a marked value are not compared.
            ASSERT_EQ(widest[i].bAlone, two[i].bAlone) << dValue;
            if (widest[i].bAlone)
                continue;
            char szWidest[kFixedTextMax + 32];
            char szTwo[kFixedTextMax + 32];
            char szAlone[kFixedTextMax + 32];
            const std::string strTwo(szTwo, PutFixedText(szTwo, two[i].digits, format));
            ASSERT_EQ(std::string(szWidest, PutFixedText(szWidest, widest[i].digits, format)), strTwo)
                << dValue;
            // Ties both widths to the single-value writer as well, so they cannot agree on a wrong
            // text.
            ASSERT_EQ(std::string(szAlone, WriteFixed<ENegativeZero::Drop>(szAlone, dValue, format)), strTwo)
                << dValue;
        }
    };
    for (int nDecimals : {0, 3, 8})
        for (bool bComma : {true, false})
        {
            const SFixedFormat format(nDecimals, bComma);
            // The lengths 1, 2, 3, 5 and 1999 leave a rest after groups of four, and 0 must write
            // nothing. The start is the length modulo 3: 128 starts at point 2 and 1999 at point
            // 1. An ASSERT inside the lambda only leaves the lambda, so the macro around the call
            // is needed to end the test.
            for (int nValues : {0, 1, 2, 3, 5, 128, 1999})
                ASSERT_NO_FATAL_FAILURE(
                    compare(points, static_cast<std::size_t>(nValues % 3), nValues, format));
            // Every digit count, at both its ends, of either sign.
            std::vector<TDataPoint> edges;
            // For each power of ten, the number just below it and the power itself are the last
            // and the first with their digit count. Dividing by the scale makes them the digits to
            // be written: 99 and 100 at three decimals are 0.099 and 0.1. The list ends at 1e8,
            // the first number with nine digits.
            for (double dPower = 1.0; dPower <= 1e8; dPower *= 10.0)
                for (const double dUnits : {dPower - 1.0, dPower})
                    for (const double dSign : {1.0, -1.0})
                        edges.push_back({0.0, dSign * dUnits / format.dScale});
            ASSERT_NO_FATAL_FAILURE(compare(edges, 0, static_cast<int>(edges.size()), format));
        }
}

// The row number is counted up as text; it must read as the number itself, blank-padded, across
// carries into a new digit and from a start below zero.
TEST(CsvNumber, RowNumbersCountedAsTextReadAsTheirNumbers)
{
    // Twelve numbers are counted from each start. From 95 they pass 99 to 100, from -3 they pass
    // zero, and from 2147483640 they go beyond the largest 32-bit int, so the numbers are long
    // long.
    for (long long nFirst : {0LL, 7LL, 95LL, 995LL, 99995LL, 2147483640LL, -3LL})
        for (int nWidth : {0, 1, 4, 7})
        {
            CRowNumberText number(nFirst, nWidth);
            // The text counter and the number advance together, so each step compares the counted
            // text with one written afresh.
            for (long long n = nFirst; n < nFirst + 12; ++n, number.Next())
            {
                char szCounted[64];
                char szWritten[64];
                const std::string strCounted(szCounted, number.Write(szCounted));
                const std::string strWritten(szWritten, WriteRowNumber(szWritten, n, nWidth));
                ASSERT_EQ(strCounted, strWritten) << n << " in " << nWidth;
            }
        }
}

TEST(CsvHeader, MeasuredValueHeaderInGerman)
{
    SetLanguageOffset(LANG_GERMAN);
    CDocumentationSettings s;
    s.SetDefaultOptions(0, {});
    s.SetDefaultPaths(QStringLiteral("/d"));
    SCsvHeaderFacts f;
    SCsvSensorFacts sensor;
    sensor.strType = QStringLiteral("T1");
    sensor.strRange = QStringLiteral("0..500 N·m");
    sensor.iSerialNumber = 123456;
    sensor.strRotorSerial = QStringLiteral("AB1234");
    // Numbers that arrive with a decimal point are written with the comma of the German file:
    // 500.0 becomes 500,0 and the accuracy 0.1 becomes 0,1.
    sensor.strFullScale = QStringLiteral("500.0 N·m");
    sensor.strAccuracy = QStringLiteral("0.1");
    sensor.iAveragingFactor = 4;
    // The blanks around the date do not reach the file. The same holds for the start date and for
    // the blank before the start time, while the two blanks before "Uhr" remain.
    sensor.strFactoryDate = QStringLiteral(" 01.02.2024 ");
    sensor.strUserDate = QStringLiteral("n.a.");
    // With this kind the factory adjustment is marked active and the user adjustment inactive.
    sensor.iCalibKind = 2;
    f.aSensor = {sensor};
    f.strMeasureRate = QStringLiteral("1000/sek");
    f.astrLowPass = {QStringLiteral("Aus"), QStringLiteral("Aus")};
    // A factor of 1 gives the singular "1 Wert"; the factor 4 used further down gives "4 Werte".
    f.iReductionFactor = 1;
    f.strStartDate = QStringLiteral(" 05.03.2024 ");
    f.strStartTime = QStringLiteral(" 07:08:09  Uhr");
    f.nChannelsInUse = 2;
    f.abChannelUsed = {true, true, false, false, false, false};
    f.astrUnitName = {QStringLiteral("N·m"), QStringLiteral("1/min")};
    const CsvTextFn text = [](int iId) { return LoadLangString(iId); };
    const QString strExpected = QString(55, QLatin1Char('-')) +
                                "\r\n"
                                "Messinformationen:\r\n\r\n"
                                "Sensor:T1;;;\r\n"
                                "Sensortyp:;0..500 N·m\r\n"
                                "Seriennummer:;123456\r\n\r\n"
                                "Seriennummer (Kanal):;AB1234\r\n"
                                "Messbereichsendwert:;500,0 N·m\r\n"
                                "Genauigkeitsklasse:;0,1 %\r\n"
                                "Messrate:;1000/sek\r\n"
                                "Tiefpassfilter:;Aus;Aus;\r\n"
                                "gleitender Mittelwert:;4\r\n"
                                "Reduzierung der Messrate mit Mittelung über 1 Wert(Diagramm).\r\n\r\n"
                                "Werksjustierung:;01.02.2024 aktiv\r\n"
                                "Benutzerjustierung:;n.a. inaktiv\r\n"
                                "Start (Datum Uhrzeit):;05.03.2024;07:08:09  Uhr\r\n\r\n\r\n"
                                "#;Kanal A (N·m);Kanal B (1/min);\r\n"
                                "\r\n";
    EXPECT_EQ(BuildInfoHeader(0, s, f, text), strExpected);

    // Headline and comment on, four reduced values, the date off.
    s.Record().bHeadline = 1;
    // Switches off the start line in the header and also the whole stop block, as the last two
    // expectations show.
    s.Record().bDateTime = 0;
    s.Paths().strHeadline = QStringLiteral("Prüfstand 3");
    f.iReductionFactor = 4;
    const QString strHeader = BuildInfoHeader(0, s, f, text);
    // The expected text begins with the last dash of the rule, which fixes the headline between
    // the rule and the measurement information.
    EXPECT_TRUE(
        strHeader.contains(QStringLiteral("-\r\nÜberschrift:\r\nPrüfstand 3\r\n\r\nMessinformationen:")));
    EXPECT_TRUE(strHeader.contains(QStringLiteral("über 4 Werte(Diagramm).\r\n")));
    // An address of two lines (as its edit keeps it, with a bare line feed) takes the file's line
    // end between its lines, whichever line end the file has.
    s.Record().bAddress = 1;
    s.Paths().strAddress = QStringLiteral("Werkstraße 1\n89073 Ulm");
    for (const auto& [iLineEnd, pszAddress] : {std::pair{0, "Adresse:\r\nWerkstraße 1\r\n89073 Ulm\r\n\r\n"},
                                               std::pair{3, "Adresse:\nWerkstraße 1\n89073 Ulm\n\n"}})
    {
        s.Record().iLineEnd = iLineEnd;
        const QString strWithAddress = BuildInfoHeader(0, s, f, text);
        EXPECT_TRUE(strWithAddress.contains(QString::fromUtf8(pszAddress))) << strWithAddress.toStdString();
        if (iLineEnd == 0)
        {
            // If each line feed belongs to a carriage return and line feed pair, the two counts
            // are equal. A bare line feed left over from the address would make the first one
            // larger.
            EXPECT_EQ(strWithAddress.count(QLatin1Char('\n')), strWithAddress.count(QStringLiteral("\r\n")));
        }
    }
    EXPECT_FALSE(strHeader.contains(QStringLiteral("Start (Datum")));
    EXPECT_EQ(BuildStopBlock(s, {}, {}, {}, text), QString());
}

// The start line and the stop block carry the local time of day whole: English with "AM"/"PM"
// (the small hours and the afternoon), German on the 24-hour clock.
TEST(CsvHeader, StartAndStopTimesInTheLanguagesClock)
{
    // Midnight is hour 12 AM and noon is hour 12 PM on the English clock, so both are in the table
    // beside an afternoon time. The German text has two blanks before "Uhr".
    const struct
    {
        int iLanguage;
        int iHour, iMinute, iSecond;
        const char* pszTime;
    } cases[] = {
        {LANG_ENGLISH, 0, 0, 35, "12:00:35 AM"},  {LANG_ENGLISH, 14, 5, 9, "02:05:09 PM"},
        {LANG_ENGLISH, 12, 0, 0, "12:00:00 PM"},  {LANG_GERMAN, 0, 0, 35, "00:00:35  Uhr"},
        {LANG_GERMAN, 14, 5, 9, "14:05:09  Uhr"},
    };
    CDocumentationSettings s;
    s.SetDefaultOptions(0, {});
    s.SetDefaultPaths(QStringLiteral("/d"));
    // The times are written only when this option is on, so without it the searches below would
    // fail for a reason that has nothing to do with the clock.
    ASSERT_EQ(s.Record().bDateTime, 1);
    for (const auto& c : cases)
    {
        // Set before the time text and the header are built, since both depend on the language.
        SetLanguageOffset(c.iLanguage);
        const CsvTextFn text = [](int iId) { return LoadLangString(iId); };
        const QString strTime =
            MeasurementTimeText(c.iLanguage, LocalTimeOnTestDay(c.iHour, c.iMinute, c.iSecond));
        SCsvHeaderFacts f;
        f.strStartDate = QStringLiteral("05.03.2024");
        f.strStartTime = strTime;
        const QString strSep = s.GetColumnSeparator();
        const QString strEol = s.GetLineEnd();
        // Separator and line end around the time show that the cell holds the whole time and
        // nothing else. In the stop block another cell follows, so a separator closes it there.
        EXPECT_TRUE(BuildInfoHeader(0, s, f, text).contains(strSep + c.pszTime + strEol)) << c.pszTime;
        EXPECT_TRUE(BuildStopBlock(s, QStringLiteral("05.03.2024"), strTime, QStringLiteral("1 s"), text)
                        .contains(strSep + c.pszTime + strSep))
            << c.pszTime;
    }
    SetLanguageOffset(LANG_GERMAN);
}

TEST(CsvHeader, OkNotOkHeaderAndRow)
{
    const CsvTextFn text = [](int iId) { return LoadLangString(iId); };
    CDocumentationSettings s;
    s.SetDefaultOptions(0, {});
    SetLanguageOffset(LANG_ENGLISH);
    // The separators come from the settings, so they stay semicolons with English texts.
    EXPECT_EQ(BuildIoNioHeader(s, text),
              QStringLiteral("Date;Time;Criterion 1;;;Criterion 2;;;General;\r\n"
                             "(Stop - Event);;Maximum;Unit;OK/NOK;Maximum;Unit;OK/NOK;OK/NOK;\r\n"));
    std::array<SIoNioCriterion, 2> criteria{};
    // The leading blank of the date is removed, and a criterion that was not filled in gives a
    // dash in each of its three cells.
    EXPECT_EQ(
        BuildIoNioResultRow(s, true, QStringLiteral(" 1.2.24"), QStringLiteral("10:00"), criteria, text),
        QStringLiteral("1.2.24;10:00; -; -; -; -; -; -;IO;"));
    criteria[0] = {false, QStringLiteral("12,5"), QStringLiteral("N·m"), true};
    criteria[1] = {false, QStringLiteral("3"), QStringLiteral("1/min"), false};
    EXPECT_EQ(BuildIoNioResultRow(s, false, QStringLiteral("d"), QStringLiteral("t"), criteria, text),
              QStringLiteral("No values registered, sorry!\nd;t;12,5;N·m;IO;3;1/min;NOK;NOK;"));
    SetLanguageOffset(LANG_GERMAN);
}

namespace
{
// Keeps what is written; the write numbered nFailAt (counted from 1) fails as on a full disk.
class CMemorySink final : public IOutputSink
{
public:
    // With the default 0 no write fails, because the counter is raised before it is compared and
    // so starts at 1.
    explicit CMemorySink(int nFailAt = 0) : m_nFailAt(nFailAt) {}
    bool Write(const char* pData, std::size_t nBytes) override
    {
        // A failing write is counted but stores nothing, so strData holds only what was accepted.
        if (++nWrites == m_nFailAt)
            return false;
        strData.append(pData, nBytes);
        return true;
    }
    bool Close() override { return true; }
    long long Length() const override { return static_cast<long long>(strData.size()); }
    // Reports the full disk from the failing write on, and 0 for a sink that is not meant to fail.
    int LastError() const override { return nWrites >= m_nFailAt && m_nFailAt > 0 ? ENOSPC : 0; }

    std::string strData;
    int nWrites = 0;

private:
    int m_nFailAt;
};
} // namespace

// The rows are formatted in pieces side by side; the file must get them in order, exactly as one
// formatter writes them, and a failing write must stop the rows there.
TEST(CsvRowWriter, PiecesFormattedSideBySideReachTheFileInOrder)
{
    // Long enough for the writer to split the rows into more than three pieces, which the check of
    // the write count confirms.
    std::vector<TDataPoint> a(300000), b(300000);
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        a[i] = {static_cast<double>(i) * 0.001, 500.0 * std::sin(static_cast<double>(i) * 0.01)};
        b[i] = {static_cast<double>(i) * 0.001, static_cast<double>(i % 7) - 3.0};
    }
    const SCsvRowPlan plan = MakeCsvRowPlan(OneSensor(a, b, true));
    std::string strOnce;
    plan.FormatRows(0, plan.nRows, strOnce);

    CMemorySink sink;
    int iLastPercent = 0;
    bool bRising = true;
    const SCsvWriteResult result =
        CCsvRowWriter::WriteRows(plan, sink,
                                 [&](const SCsvWriteProgress& progress)
                                 {
                                     // Each report must be above the one before it, and the first
                                     // must be above 0. The flag stays false once a report has
                                     // broken the order.
                                     bRising = bRising && progress.iPercent > iLastPercent;
                                     iLastPercent = progress.iPercent;
                                 });
    ASSERT_TRUE(result.bOk);
    // The failing sink below refuses the third write, so there must be more writes than that for
    // the stop to be visible.
    EXPECT_GT(sink.nWrites, 3);
    EXPECT_TRUE(sink.strData == strOnce);
    EXPECT_EQ(result.nBytes, static_cast<long long>(strOnce.size()));
    EXPECT_TRUE(bRising);
    EXPECT_GT(iLastPercent, 0);
    // The progress of the rows alone does not reach 100.
    EXPECT_LT(iLastPercent, 100);

    CMemorySink failing(3);
    const SCsvWriteResult failed = CCsvRowWriter::WriteRows(plan, failing, {});
    EXPECT_FALSE(failed.bOk);
    EXPECT_EQ(failed.iError, ENOSPC);
    // The refused write is the last one: no later piece may be tried, or the file would have a
    // gap.
    EXPECT_EQ(failing.nWrites, 3);
    // The byte count covers the two accepted pieces only, and these must be the beginning of the
    // correct text.
    EXPECT_EQ(failed.nBytes, static_cast<long long>(failing.strData.size()));
    EXPECT_EQ(strOnce.compare(0, failing.strData.size(), failing.strData), 0);

    // Abandoned before the first piece: nothing written, and the formatters end.
    const std::atomic<bool> bAbandon{true};
    CMemorySink abandoned;
    CCsvRowWriter::WriteRows(plan, abandoned, {}, &bAbandon);
    EXPECT_EQ(abandoned.nWrites, 0);
}
