// The arithmetic of a user calibration and the texts of the information page, as tables of cases.

#include "sensorpages/CalibAdjustment.h"
#include "sensorpages/DlgCalibInaccuracyRangeFailure.h"
#include "sensorpages/DlgCalibMsgWrongScaleValue.h"
#include "sensorpages/SensorInformationTexts.h"

#include "protocol/SensorRecord.h"
#include "protocol/TervikSend.h"
#include "base/LangStrings.h"

#include <gtest/gtest.h>

#include <array>

#include <cmath>
#include <limits>

namespace
{
// Builds a consistent set of readings for channels A and B: zero, loaded scale point and control
// signal, first as raw numbers and then as channel values. Because both sets describe the same
// signal, one table of cases can test either reading set and must give the same answer.
AdjustPhaseValues Readings(int iZeroA, int iScaleA, int iControlA, int iZeroB, int iScaleB, int iControlB)
{
    AdjustPhaseValues s;
    s.a.iRawZero = iZeroA;
    s.a.iRawScale = iScaleA;
    s.a.iRawControl = iControlA;
    s.b.iRawZero = iZeroB;
    s.b.iRawScale = iScaleB;
    s.b.iRawControl = iControlB;
    s.a.dRawScale = iScaleA;
    s.b.dRawScale = iScaleB;
    // The channel values are the raw readings less the zero of the raw scale.
    s.a.iScalZero = iZeroA - 32768;
    s.a.iScalScale = iScaleA - 32768;
    s.a.iScalControl = iControlA - 32768;
    s.b.iScalZero = iZeroB - 32768;
    s.b.iScalScale = iScaleB - 32768;
    s.b.iScalControl = iControlB - 32768;
    return s;
}

// The window reaches 4000 to each side of the raw centre 32768, so 28768 and 36768 pass while
// 28767 and 36769 fail. The result is a bit mask: 1 for channel A, 2 for channel B, and 3 when
// both are outside.
TEST(CalibAdjustment, ZeroReadingWindowIncludesBothEnds)
{
    struct SCase
    {
        int iZeroA, iZeroB, iExpected;
    };
    for (const SCase& c : {SCase{28768, 36768, 0}, SCase{28767, 32768, 1}, SCase{32768, 36769, 2},
                           SCase{20000, 40000, 3}, SCase{32768, 32768, 0}})
    {
        // Scale and control readings are passed as 0 because the expected result depends on the
        // zero readings alone.
        const AdjustPhaseValues s = Readings(c.iZeroA, 0, 0, c.iZeroB, 0, 0);
        EXPECT_EQ(CheckZeroReadings(s, ECalibReadingSet::Raw), c.iExpected) << c.iZeroA << " " << c.iZeroB;
        EXPECT_EQ(CheckZeroReadings(s, ECalibReadingSet::Scaled), c.iExpected) << c.iZeroA << " " << c.iZeroB;
    }
}

// The distance counts in both directions and must exceed the limit: 2500 above or below the zero
// is still too near, 2501 is enough.
TEST(CalibAdjustment, ControlSignalMustBeMoreThan2500AwayFromZero)
{
    struct SCase
    {
        int iControl;
        bool bAway;
    };
    for (const SCase& c : {SCase{32768 + 2500, false}, SCase{32768 + 2501, true}, SCase{32768 - 2500, false},
                           SCase{32768 - 2501, true}, SCase{32768, false}})
    {
        // Both channels get the same readings, so checking channel 0 with the raw set and channel
        // 1 with the channel values covers both indexes and both sets in one pass.
        const AdjustPhaseValues s = Readings(32768, 0, c.iControl, 32768, 0, c.iControl);
        EXPECT_EQ(IsControlSignalAwayFromZero(s, 0, ECalibReadingSet::Raw), c.bAway) << c.iControl;
        EXPECT_EQ(IsControlSignalAwayFromZero(s, 1, ECalibReadingSet::Scaled), c.bAway) << c.iControl;
    }
    // The control reading lies 32768 away from the zero, far beyond the limit, so the refusal here
    // comes from the channel index 2 alone.
    EXPECT_FALSE(IsControlSignalAwayFromZero(Readings(32768, 0, 0, 32768, 0, 0), 2, ECalibReadingSet::Raw));
}

// The factor is stored as x * 32768 with the fraction cut off: 0.5 gives 16384, and 1.99999 gives
// 65535 although the product is about 65535.67. Exactly 2.0 is still allowed and gives 65536,
// which no longer fits into 16 bits.
TEST(CalibAdjustment, FactorToQ15CoversZeroToTwoOnly)
{
    struct SCase
    {
        double x;
        bool bOk;
        uint32_t uOut;
    };
    for (const SCase& c :
         {SCase{0.0, true, 0}, SCase{1.0, true, 32768}, SCase{0.5, true, 16384}, SCase{2.0, true, 65536},
          SCase{1.99999, true, 65535}, SCase{2.0000001, false, 0}, SCase{-0.0001, false, 0},
          SCase{std::numeric_limits<double>::quiet_NaN(), false, 0},
          SCase{std::numeric_limits<double>::infinity(), false, 0}})
    {
        // A refused factor must set the output to 0 and not leave the 12345. NaN and infinity have
        // to be caught before the conversion, since casting them to an integer is undefined in
        // C++.
        uint32_t uOut = 12345;
        EXPECT_EQ(FactorToQ15(c.x, &uOut), c.bOk) << c.x;
        EXPECT_EQ(uOut, c.uOut) << c.x;
    }
}

// For a full scale of 500 the limits are 125 and 4000, and neither limit itself is accepted. A
// full scale of 0 leaves no room between the limits, so it is refused as well.
TEST(CalibAdjustment, ScaleValueMustLieStrictlyBetweenAQuarterAndEightTimesFullScale)
{
    EXPECT_FALSE(IsScaleValuePlausible(500, 4000));
    EXPECT_TRUE(IsScaleValuePlausible(500, 3999.99));
    EXPECT_FALSE(IsScaleValuePlausible(500, 125));
    EXPECT_TRUE(IsScaleValuePlausible(500, 125.01));
    EXPECT_FALSE(IsScaleValuePlausible(0, 0));
    // Entered numbers: a comma reads as a point unless the text starts with it.
    EXPECT_DOUBLE_EQ(ReadEnteredNumber("12,5").dValue, 12.5);
    EXPECT_EQ(ReadEnteredNumber("12,5").strText, "12.5");
    // Text that cannot be read gives 0, just like an entered zero, so dValue alone does not tell
    // the two apart.
    EXPECT_DOUBLE_EQ(ReadEnteredNumber(",5").dValue, 0.0);
    EXPECT_DOUBLE_EQ(ReadEnteredNumber("abc").dValue, 0.0);
}

// Both channels receive the same accepted value, full scale and digits; differences between A and
// B in a result therefore come from the readings.
SAdjustmentInput Input(double dScale, double dFullScale, const char* pszDigits)
{
    SAdjustmentInput in;
    in.adAcceptedScale = {dScale, dScale};
    in.adFullScale = {dFullScale, dFullScale};
    in.astrDigits = {pszDigits, pszDigits};
    return in;
}

// The failure bits in the order they are found: not loaded stops everything; otherwise the control
// factors, then the scale factors.
TEST(CalibAdjustment, FailureBitsOfTheAdjustment)
{
    // In iFlags, 0x01 and 0x02 are the scale factors of A and B, 0x04 and 0x08 their control
    // factors, and 0x10 and 0x20 a channel that was not loaded. A result is usable when no bit is
    // set.
    struct SCase
    {
        const char* pszName;
        AdjustPhaseValues s;
        const char* pszDigits;
        int iFlags;
        bool bUsable;
    };
    // A factor is the digits divided by the distance of a reading from its zero, and must lie
    // between 0 and 2. With 20000 digits the load must exceed 8000: 40769 - 32768 = 8001 passes
    // that test, but 20000 / 8001 is about 2.5, hence bit 0x01. A control reading 16000 below the
    // zero gives -1.25 and bit 0x04. With 0 digits the factors are 0, which is within the range,
    // so the case is usable.
    const SCase cases[] = {
        {"usable", Readings(32768, 52768, 48768, 32768, 52768, 48768), "20000", 0, true},
        // scale must exceed zero + trunc(0.4 * digits): 8000 more is not enough
        {"A not loaded", Readings(32768, 40768, 48768, 32768, 52768, 48768), "20000", 0x10, false},
        {"both not loaded", Readings(32768, 40768, 48768, 32768, 40768, 48768), "20000", 0x30, false},
        {"A just loaded", Readings(32768, 40769, 48768, 32768, 52768, 48768), "20000", 0x01, false},
        // control 5000 away with 20000 digits: factor 4
        {"control B too small", Readings(32768, 52768, 48768, 32768, 52768, 37768), "20000", 0x08, false},
        {"control below zero", Readings(32768, 52768, 16768, 32768, 52768, 48768), "20000", 0x04, false},
        // a gain above 2: 20000 digits over 9000 of load
        {"scale B", Readings(32768, 52768, 48768, 32768, 41768, 48768), "20000", 0x02, false},
        {"no digits", Readings(32768, 52768, 48768, 32768, 52768, 48768), "0", 0, true},
    };
    for (const SCase& c : cases)
    {
        // The calculation writes offsets and factors back into the readings, so it works on a copy
        // and the case table stays constant.
        AdjustPhaseValues s = c.s;
        // Accepted value and full scale are equal, so the digits are not rescaled. Asking is
        // switched off, which is why the callback can be left empty.
        const SAdjustmentResult r =
            ComputeAdjustment(Input(500, 500, c.pszDigits), s, false, ECalibReadingSet::Raw, {});
        EXPECT_EQ(r.iFlags, c.iFlags) << c.pszName;
        EXPECT_EQ(r.bUsable, c.bUsable) << c.pszName;
    }
}

TEST(CalibAdjustment, UsableAdjustmentGivesOffsetsFactorsAndFullScaleDigits)
{
    // The zeros are 1000 above and 1000 below the centre 32768, so the offsets are -1000 and 1000,
    // what has to be added to bring each zero to the centre. Factors use distances from the
    // channel's own zero: for A the control lies 49768 - 33768 = 16000 away.
    AdjustPhaseValues s = Readings(33768, 53768, 49768, 31768, 51768, 41768);
    // Loaded with half the full scale: the sensor keeps the digits of the full load.
    const SAdjustmentResult r =
        ComputeAdjustment(Input(250, 500, "20000"), s, false, ECalibReadingSet::Raw, {});
    ASSERT_TRUE(r.bUsable);
    EXPECT_EQ(s.a.iZeroOffset, -1000);
    EXPECT_EQ(s.b.iZeroOffset, 1000);
    EXPECT_EQ(s.a.uScaleFactor, 32768);   // 20000 / 20000
    EXPECT_EQ(s.a.uControlFactor, 40960); // 20000 / 16000
    EXPECT_EQ(s.b.uControlFactor, 65536); // 20000 / 10000: exactly 2
    // The load was half the full scale, so the 20000 digits are multiplied by 500 / 250 to give
    // 40000.
    EXPECT_EQ(r.auDigits[0], 40000u);
    EXPECT_DOUBLE_EQ(r.adScaleRatio[0], 250.0);
    // The scaled set reaches the same result.
    AdjustPhaseValues t = Readings(33768, 53768, 49768, 31768, 51768, 41768);
    // The channel values of A are 1000 for the zero and 21000 for the scale point. Their distance
    // is again 20000, because the shift of 32768 cancels out, so the factors cannot differ from
    // the raw set.
    const SAdjustmentResult r2 =
        ComputeAdjustment(Input(250, 500, "20000"), t, false, ECalibReadingSet::Scaled, {});
    EXPECT_TRUE(r2.bUsable);
    EXPECT_EQ(t.a.uScaleFactor, s.a.uScaleFactor);
}

// A control reading near zero is asked about only when asking is allowed; "yes" adjusts the channel
// on its scale readings alone, and a channel the user declared without control is never asked about.
TEST(CalibAdjustment, ControlNearZeroIsAskedAboutAndCanBeSkipped)
{
    // The control reading of A is only 1000 from its zero, within the 2500 limit, and would need a
    // factor of 20. The one of B is 16000 away and gives no reason to ask.
    const AdjustPhaseValues near = Readings(32768, 52768, 33768, 32768, 52768, 48768);
    int nAsked = 0;
    AdjustPhaseValues s = near;
    // The callback counts the question and then returns its answer through the comma operator.
    // Asking is not allowed in this call, so the count must stay 0 and the control factor of A
    // fails with 0x04, although the answer would have been yes.
    SAdjustmentResult r = ComputeAdjustment(Input(500, 500, "20000"), s, false, ECalibReadingSet::Raw,
                                            [&](int) { return ++nAsked, true; });
    EXPECT_EQ(nAsked, 0);
    EXPECT_EQ(r.iFlags, 0x04);

    // The previous call changed the readings, so each run starts again from the untouched set.
    s = near;
    // The answer is yes for channel A. Its control reading is then replaced by the scale reading,
    // which makes both factors equal to 20000 / 20000, and the channel passes.
    r = ComputeAdjustment(Input(500, 500, "20000"), s, true, ECalibReadingSet::Raw,
                          [&](int iChannel) { return ++nAsked, iChannel == 0; });
    EXPECT_EQ(nAsked, 1);
    EXPECT_TRUE(r.bUsable);
    EXPECT_EQ(s.a.iRawControl, s.a.iRawScale);
    EXPECT_EQ(s.a.uControlFactor, s.a.uScaleFactor);

    s = near;
    // The callback below would answer no, so a usable result shows that the declaration alone lets
    // the channel do without its control reading.
    s.a.bWithoutControl = 1;
    nAsked = 0;
    r = ComputeAdjustment(Input(500, 500, "20000"), s, true, ECalibReadingSet::Raw,
                          [&](int) { return ++nAsked, false; });
    EXPECT_EQ(nAsked, 0);
    EXPECT_TRUE(r.bUsable);
}

// Nothing that cannot be stored is written: no adjustment value leaves the factors unusable.
TEST(CalibAdjustment, NoAdjustmentValueIsRefused)
{
    AdjustPhaseValues s = Readings(32768, 52768, 48768, 32768, 52768, 48768);
    const SAdjustmentResult r =
        ComputeAdjustment(Input(0, 500, "20000"), s, false, ECalibReadingSet::Raw, {});
    EXPECT_FALSE(r.bUsable);
    // The flag is tested as a bit and not by comparing the whole value, because further bits may
    // be set alongside it.
    EXPECT_NE(r.iFlags & 0x01, 0);
}

// The numbers in the templates are placeholders: 1,3 and 2 are overwritten with 8,0 and 4,0, the
// same limits of eight times and a quarter of the full scale that IsScaleValuePlausible applies.
// German texts use a decimal comma, English ones a point.
TEST(CalibTexts, WrongScaleAndRangeTextsCarryTheBoundsInTheLanguagesForm)
{
    EXPECT_EQ(
        CDlgCalibMsgWrongScaleValue::WindowText(
            "[ Messbereichsendwert · 1,3 ] > [ Justierwert ] > [ Messbereichsendwert / 2 ]", LANG_GERMAN),
        "[ Messbereichsendwert · 8,0 ] > [ Justierwert ] > [ Messbereichsendwert / 4,0 ]");
    EXPECT_EQ(CDlgCalibMsgWrongScaleValue::WindowText(
                  "[ full-scale value · 1.3 ] > [ x ] > [ full-scale value / 2 ]", LANG_ENGLISH),
              "[ full-scale value · 8.0 ] > [ x ] > [ full-scale value / 4.0 ]");
    // The two # marks are filled from left to right, the upper bound 5 first and then the lower
    // bound 0.
    EXPECT_EQ(
        CDlgCalibInaccuracyRangeFailure::RangeText("[ # % ] > [ Messunsicherheit ] > [ # % ]", LANG_GERMAN),
        "[ 5 % ] > [ Messunsicherheit ] > [ 0 % ]");
}

TEST(SensorInformationTexts, NumbersAccuracyUncertaintyPulsesAndSerials)
{
    EXPECT_EQ(PercentNumberText(0.025, LANG_GERMAN), "0,025");
    EXPECT_EQ(PercentNumberText(0.025, LANG_ENGLISH), "0.025");
    EXPECT_EQ(PercentNumberText(5.0, LANG_GERMAN), "5");
    // The leading space belongs to the text, while the missing uncertainty below gives a plain
    // "n.a." without it.
    EXPECT_EQ(UncertaintyText(0.025, true, LANG_GERMAN), " 0,025 %");
    EXPECT_EQ(UncertaintyText(5.0, false, LANG_GERMAN), "n.a.");
    // Six pulses are the fewest shown here and a million is still accepted; 0, 5 and two million
    // give "n.a.".
    for (auto [iPulses, pszText] : {std::pair{5, "n.a."}, std::pair{6, "6"}, std::pair{1000000, "1000000"},
                                    std::pair{2000000, "n.a."}, std::pair{0, "n.a."}})
        EXPECT_EQ(PulsesText(iPulses), pszText) << iPulses;
    EXPECT_EQ(SerialNumberText(0), "n.a.");
    EXPECT_EQ(SerialNumberText(123456), "123456");
    // An accuracy class the table knows gets " %", in the language's number form.
    const QString strGerman = AccuracyText(0xC8, LANG_GERMAN);
    EXPECT_TRUE(strGerman.endsWith(" %") || strGerman.contains("n.a.")) << strGerman.toStdString();
    EXPECT_FALSE(AccuracyText(0xC8, LANG_ENGLISH).contains(','));
}

// The template names channel A. Index 1 changes the letter to B, while with several sensors the
// word and the letter are both replaced, and sensors count from 1: index 2 becomes "Sensor 3".
TEST(SensorInformationTexts, SerialConfirmationNamesChannelOrSensor)
{
    const QString strTemplate = "Sind Sie sicher, dass Sie die Seriennummer vom Kanal A ändern möchten?";
    EXPECT_EQ(SerialConfirmText(strTemplate, "Kanal", "Sensor", false, 0), strTemplate);
    EXPECT_EQ(SerialConfirmText(strTemplate, "Kanal", "Sensor", false, 1),
              "Sind Sie sicher, dass Sie die Seriennummer vom Kanal B ändern möchten?");
    EXPECT_EQ(SerialConfirmText(strTemplate, "Kanal", "Sensor", true, 2),
              "Sind Sie sicher, dass Sie die Seriennummer vom Sensor 3 ändern möchten?");
}

TEST(SensorInformationTexts, ListOrderTreatsNaAsEqualToEverything)
{
    EXPECT_LT(CompareListTexts("1", "2"), 0);
    EXPECT_GT(CompareListTexts("3", "2"), 0);
    EXPECT_EQ(CompareListTexts("n.a.", "2"), 0);
    EXPECT_EQ(CompareListTexts("1", "n.a."), 0);
}

// Revision and digital input are the same for the sensors built here; stator id, device kind and
// the quantity letters of the two channels are what the cases vary.
SSensorRecord Sensor(uint8_t byStatorId, uint8_t byDeviceKind, char chA, char chB)
{
    SSensorRecord r;
    r.m_byStatorId = byStatorId;
    r.m_byStatorRev = 6;
    r.m_byDeviceKind = byDeviceKind;
    r.m_byDigitalInput = 1;
    r.m_chQuantityA = static_cast<uint8_t>(chA);
    r.m_chQuantityB = static_cast<uint8_t>(chB);
    return r;
}

TEST(SensorInformationTexts, ChannelRangeHeadingAndQuantityName)
{
    // The language has to be set before the strings are loaded. The expected names are looked up
    // through the quantity letters, so the test does not depend on their wording.
    SetLanguageOffset(LANG_GERMAN);
    const QString strTorque = LoadLangString(GetMeasTypeStringId(CTervik_Send::TerSend_QuantityIndex('D')));
    const QString strSpeed = LoadLangString(GetMeasTypeStringId(CTervik_Send::TerSend_QuantityIndex('Y')));

    const SSensorRecord ethernet = Sensor(5, 0, 'D', 'Y');
    const SChannelRange a = FormatChannelRange(ethernet, false, 42, 'D', LANG_GERMAN);
    const SChannelRange b = FormatChannelRange(ethernet, false, 42, 'Y', LANG_GERMAN);
    EXPECT_EQ(a.strResult, "42");
    EXPECT_EQ(a.strQuantity, strTorque);
    // The second argument asks for the quantity to be added in brackets behind the range;
    // QuantityNameOf further down takes it out again.
    EXPECT_EQ(FormatChannelRange(ethernet, true, 42, 'D', LANG_GERMAN).strResult, "42 (" + strTorque + ")");
    // For this sensor the port description decides the interface in the heading: the first text
    // gives HB-ETH, an ordinary serial port HB-RS485, and the USB port keeps the interface name
    // found with the range.
    EXPECT_EQ(SensorHeading(ethernet, "Sensor", a, b, "COM3   Lantronix CPR Port"),
              "Sensor (HB-ETH: " + strTorque + " / " + strSpeed + ")");
    EXPECT_EQ(SensorHeading(ethernet, "Sensor", a, b, "COM1   some serial port"),
              "Sensor (HB-RS485: " + strTorque + " / " + strSpeed + ")");
    EXPECT_EQ(SensorHeading(ethernet, "Sensor", a, b, "COM4   Tervik USB sensor interface port"),
              "Sensor (" + a.strInterface + ": " + strTorque + " / " + strSpeed + ")");

    const SSensorRecord seven = Sensor(7, 0, 'D', 'Y');
    const SChannelRange a7 = FormatChannelRange(seven, false, 1, 'D', LANG_GERMAN);
    EXPECT_EQ(SensorHeading(seven, "Sensor", a7, a7, ""),
              "Sensor (" + a7.strInterface + ": " + strTorque + ")");
    // With device kind 2 the heading stays at the bare word, even though filled ranges are passed
    // in.
    EXPECT_EQ(SensorHeading(Sensor(5, 2, 'D', 'Y'), "Sensor", a, b, ""), "Sensor");

    // Other stator IDs have no type text; the encoder's interface is the quadrature encoder.
    EXPECT_EQ(FormatChannelRange(Sensor(3, 0, 'D', 'Y'), true, 42, 'D', LANG_GERMAN).strResult, "");
    EXPECT_EQ(FormatChannelRange(Sensor(9, 0, 'Y', 'Y'), false, 42, 'Y', LANG_GERMAN).strInterface,
              LoadLangString(5123));

    EXPECT_EQ(QuantityNameOf("42 (" + strTorque + ")"), strTorque + ":");
    EXPECT_EQ(QuantityNameOf(""), ":");

    // A channel's quantity: with one sensor channel B is its second letter, with several sensors
    // channel c is sensor c; a sensor without a type text has none.
    const std::array<SSensorRecord, 4> aSensor = {Sensor(5, 0, 'D', 'Y'), Sensor(9, 0, 'Y', 'D'),
                                                  Sensor(3, 0, 'D', 'D'), Sensor(5, 0, 'K', 'D')};
    // The two speed cases reach their name by different routes: with one sensor, channel 1 reads
    // the second letter of sensor 0, and with several it reads the first letter of sensor 1, whose
    // second letter is 'D'. Sensor 2 has no type text and channel 4 lies outside the array, so
    // both give a lone colon, the same as QuantityNameOf for an empty text.
    const struct
    {
        bool bSeveral;
        int iChannel;
        QString strName;
    } names[] = {
        {false, 0, strTorque + ":"},
        {false, 1, strSpeed + ":"},
        {true, 0, strTorque + ":"},
        {true, 1, strSpeed + ":"},
        {true, 2, ":"},
        {false, 4, ":"},
    };
    for (const auto& c : names)
        EXPECT_EQ(ChannelQuantityName(aSensor, c.bSeveral, c.iChannel, true, LANG_GERMAN), c.strName)
            << c.bSeveral << " " << c.iChannel;
}
} // namespace
