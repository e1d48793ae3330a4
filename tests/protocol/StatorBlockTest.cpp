/*
 * Tests how the codec decodes the stator blocks 0 to 3, which are header, hardware, operation and
 * software configuration, and how it writes the last two. Replies are built from pairs of frame
 * position and byte value; a Take method then fills the record and keeps the raw block. Writing
 * tests start from a reply, change it in the callback of WriteFrame and check both the bytes that
 * should change and those that should stay. The codec object lives through a whole test, so a
 * record used for several replies keeps what earlier ones put there unless the next one overwrites
 * it.
 */
#include "BlockCodecTest.h"
#include "BlockFixture.h"
#include "HexBytes.h"
#include "protocol/SensorRecord.h"
#include "protocol/TervikSend.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>

namespace
{
class StatorBlockTest : public CBlockCodecTest
{
};

TEST_F(StatorBlockTest, HeaderReadsSensorTypeSerialNumberAndBytes)
{
    const std::string reply = MakeReadReply(
        0,
        {{7, 0x01}, {8, 0x23}, {9, 0x45}, {10, 0x80}, {11, 0x00}, {12, 0x00}, {13, 0x2A}, {14, 3}, {15, 4}});
    EXPECT_EQ(m_codec.TerSend_TakeStatorHeader(reply, m_rec), 0);
    EXPECT_EQ(m_rec.m_iSensorType, 0x012345);
    // The top bit of this serial number is set, so the comparison is made on unsigned values and
    // does not depend on the sign of the field.
    EXPECT_EQ(static_cast<uint32_t>(m_rec.m_iSerialNumber), 0x8000002Au);
    EXPECT_EQ(m_rec.m_byHeaderByteA, 3);
    EXPECT_EQ(m_rec.m_byHeaderByteB, 4);
    const BlockSlot& slot = m_codec.TerSend_GetBlockSlot(TERSEND_SLOT_STATOR_HEADER);
    EXPECT_EQ(slot.strRead, reply);
    EXPECT_EQ(slot.nReadVerdict, 0);
}

// A reply cut short is read as if padded with blanks to 40 bytes; nothing behind it is touched.
TEST_F(StatorBlockTest, ShortReplyIsReadAsPaddedWithBlanks)
{
    // Cutting after byte 11 leaves two of the four serial number bytes. The other two are read as
    // blanks, which is why 0x2020 ends the expected number.
    const std::string reply =
        MakeReadReply(0, {{7, 0x01}, {8, 0x23}, {9, 0x45}, {10, 0x11}, {11, 0x22}}).substr(0, 12);
    EXPECT_EQ(m_codec.TerSend_TakeStatorHeader(reply, m_rec), 12);
    EXPECT_EQ(m_rec.m_iSensorType, 0x012345);
    EXPECT_EQ(m_rec.m_iSerialNumber, 0x11222020);
    EXPECT_EQ(m_rec.m_byHeaderByteA, 0x20);
    // The slot keeps the reply as received, without the blanks used for decoding.
    EXPECT_EQ(m_codec.TerSend_GetBlockSlot(TERSEND_SLOT_STATOR_HEADER).strRead, reply);

    SSensorRecord rec;
    // The methods share one signature, so a list of member pointers can run the same three-byte
    // reply through the remaining blocks.
    for (const auto& take :
         {&CTervik_Send::TerSend_TakeStatorHardware, &CTervik_Send::TerSend_TakeStatorOperation,
          &CTervik_Send::TerSend_TakeStatorSoftwareConfiguration, &CTervik_Send::TerSend_TakeRotorHeader,
          &CTervik_Send::TerSend_TakeRotorCalibFactory, &CTervik_Send::TerSend_TakeRotorCalibUser,
          &CTervik_Send::TerSend_TakeRotorOperation})
    {
        EXPECT_NE((m_codec.*take)(std::string_view("\x02\x44\xFF"), rec), 0);
    }
    // Unit text bytes that are missing count as blanks and are trimmed away, which leaves an empty
    // text.
    EXPECT_EQ(rec.m_strUnitA, "");
}

TEST_F(StatorBlockTest, HardwareReadsTimeStampOptionClassAndPulses)
{
    struct Case
    {
        uint8_t byOption;
        int iClass;
        uint8_t byPulseCode;
        int iPulses;
    };
    // Option bytes 0x00 and 0xFF both give class 0. Pulse codes do not rise with the pulse count:
    // code 7 means 360 and code 9 means 60, so they have to be looked up.
    const Case cases[] = {{0x00, 0, 7, 360}, {0xFF, 0, 20, 1000}, {0x01, 1, 1, 6}, {0x05, 2, 9, 60}};
    for (const Case& c : cases)
    {
        const std::string reply = MakeReadReply(
            1, {{7, 0x5C}, {8, 0x7E}, {9, 0x8A}, {10, 0x5D}, {16, c.byOption}, {17, c.byPulseCode}});
        m_codec.TerSend_TakeStatorHardware(reply, m_rec);
        // The unary plus turns the byte into an int, so a failure message shows a number and not a
        // character.
        EXPECT_EQ(m_rec.m_iHardwareOptionClass, c.iClass) << +c.byOption;
        EXPECT_EQ(m_rec.m_iPulsesPerRevolution, c.iPulses) << +c.byPulseCode;
    }
    // The time stamp is stored most significant byte first, unlike the limits in the operation
    // block.
    EXPECT_EQ(m_rec.m_tHardwareTime, 0x5C7E8A5D);
    EXPECT_EQ(m_rec.m_sHardwareTime.iHour, 15); // 14:40:29 UTC in Berlin winter time
    EXPECT_EQ(m_rec.m_sHardwareTime.iMonth, 3);
    EXPECT_EQ(m_rec.m_sHardwareTime.iYear, 2019);

    std::string dateText;
    // Outputs the caller does not need are passed as null. The text shows local time, one hour
    // ahead of the stored UTC value here.
    m_codec.TerSend_ReadBlockGetContentStatorHardware(
        MakeReadReply(1, {{7, 0x5C}, {8, 0x7E}, {9, 0x8A}, {10, 0x5D}}), nullptr, nullptr, nullptr, nullptr,
        &dateText);
    EXPECT_EQ(dateText, "05.03.2019 15:40:29 Uhr");
}

TEST_F(StatorBlockTest, OperationTakesLimitsFromSpareBytesLeastSignificantFirst)
{
    // Limit 1 lower 1.5 (3F C0 00 00) and upper -2.0 (C0 00 00 00), stored LSB first; limit 2 lower
    // 100.0 (42 C8 00 00) spread over bytes 11 (MSB), 14, 32 and 33 (LSB).
    const std::string reply = MakeReadReply(2, {{11, 0x42},
                                                {14, 0xC8},
                                                {32, 0x00},
                                                {33, 0x00},
                                                {25, 0xC0},
                                                {26, 0x3F},
                                                {30, 0xC0},
                                                {31, 0b101'011'1'0}});
    // Limit 1 lower lies in bytes 23..26 and upper in 27..30. Byte 31 packs the lower decimals in
    // bits 7..5 (5), the upper decimals in bits 4..2 (3), the condition in bit 1 and the power
    // selection in bit 0.
    m_codec.TerSend_TakeStatorOperation(reply, m_rec);
    EXPECT_EQ(m_rec.m_fLimitLower, 1.5f);
    EXPECT_EQ(m_rec.m_fLimitUpper, -2.0f);
    EXPECT_EQ(m_rec.m_fLimitLowerB, 100.0f);
    EXPECT_EQ(m_rec.m_byLimitLowerDecimals, 5);
    EXPECT_EQ(m_rec.m_byLimitUpperDecimals, 3);
    EXPECT_EQ(m_rec.m_byLimitCondition, 1);
    EXPECT_EQ(m_rec.m_bLimitOnPower, 0);
    EXPECT_EQ(m_rec.m_strWriteBackStatorOperation, reply);

    // No limit: four bytes 0xFF, or the largest finite single.
    m_codec.TerSend_TakeStatorOperation(
        MakeReadReply(
            2,
            {{23, 0xFF}, {24, 0xFF}, {25, 0xFF}, {26, 0xFF}, {27, 0xFF}, {28, 0xFF}, {29, 0x7F}, {30, 0x7F}}),
        m_rec);
    // Four 0xFF bytes form a NaN, which is not equal even to itself, so the bit pattern is
    // compared. The pattern 0x7F7FFFFF is an ordinary number and can be compared with FLT_MAX
    // directly.
    EXPECT_EQ(std::bit_cast<uint32_t>(m_rec.m_fLimitLower), 0xFFFFFFFFu);
    EXPECT_EQ(m_rec.m_fLimitUpper, FLT_MAX);
}

TEST_F(StatorBlockTest, OperationDerivesModeTextAngleZeroingAndByte13)
{
    struct Case
    {
        uint8_t byMode;
        int iTextId;
        uint8_t byAngleZeroing;
        uint8_t byByte13;
        uint8_t byByte13InRecord;
    };
    // Byte 13 is tested at the edges of its range: 1 and 249 are kept, while 0, 250 and 255 read
    // as 1. Among these modes, 7 is the one that turns angle zeroing on, although it shares its
    // text with mode 4.
    const Case cases[] = {
        {3, 5032, 0, 0, 1}, {4, 5031, 0, 250, 1}, {7, 5031, 1, 249, 249},
        {0, 5129, 0, 1, 1}, {5, 5129, 0, 255, 1},
    };
    for (const Case& c : cases)
    {
        const std::string reply = MakeReadReply(2, {{17, c.byMode}, {13, c.byByte13}});
        m_codec.TerSend_TakeStatorOperation(reply, m_rec);
        EXPECT_EQ(m_rec.m_iDigitalFunctionTextId, c.iTextId) << +c.byMode;
        EXPECT_EQ(m_rec.m_byAngleZeroing, c.byAngleZeroing) << +c.byMode;
        EXPECT_EQ(m_rec.m_byOperationByte13, c.byByte13InRecord) << +c.byByte13;
        // The replacement value goes into the record field alone; the raw block still has the
        // received byte, so writing it back does not alter byte 13 by itself. The cast is needed
        // because char may be signed and 250 would then compare as -6.
        EXPECT_EQ(static_cast<uint8_t>(m_rec.m_strWriteBackStatorOperation[13]), c.byByte13)
            << "raw block as received";
    }
}

TEST_F(StatorBlockTest, OperationFlagIsSetOnlyByOneAndOtherBitsStay)
{
    // 0xA5 has bit 0 set, so the test can see the flag being cleared. The result 0xA4 shows that
    // the other seven bits stay.
    const std::string reply = MakeReadReply(2, {{15, 0xA5}});
    // The value 2 counts as not set: the codec compares with 1 and neither tests for non-zero nor
    // copies the value into the byte.
    for (const auto& [byFlag, byExpected] : {std::pair<uint8_t, uint8_t>{1, 0xA5}, {2, 0xA4}, {0, 0xA4}})
    {
        const std::string frame = WriteFrame(reply, 2,
                                             [&](std::string& t)
                                             {
                                                 m_codec.TerSend_WriteBlockSetContentStatorOperation(
                                                     t, nullptr, nullptr, nullptr, &byFlag, nullptr, nullptr,
                                                     nullptr, nullptr, nullptr);
                                             });
        EXPECT_EQ(static_cast<uint8_t>(frame[15]), byExpected) << +byFlag;
    }
}

TEST_F(StatorBlockTest, OperationWritesFiltersAndKeepsWhatItIsNotGiven)
{
    // Non-zero values are placed in bytes that the call is not given, so an accidental overwrite
    // with zero would be noticed.
    const std::string reply = MakeReadReply(2, {{12, 0x11}, {18, 0x22}, {23, 0x33}, {31, 0x44}});
    const int32_t iFilterA = 3000;
    const int32_t iFilterB = 70000; // too large for 16 bits: written as 80 00
    const uint8_t byBaud = 16;
    const std::string frame = WriteFrame(reply, 2,
                                         [&](std::string& t)
                                         {
                                             m_codec.TerSend_WriteBlockSetContentStatorOperation(
                                                 t, nullptr, nullptr, nullptr, nullptr, &byBaud, nullptr,
                                                 nullptr, &iFilterA, &iFilterB);
                                         });
    EXPECT_EQ(ToHex(frame.substr(16, 1)), "10");
    // 3000 is 0x0BB8, stored high byte first in bytes 19..20. Filter B in bytes 21..22 gets the
    // substitute 80 00 and not the low 16 bits of 70000.
    EXPECT_EQ(ToHex(frame.substr(19, 4)), "0B B8 80 00");
    // Together the three ranges cover bytes 7..33 except 16 and 19..22, the ones this call writes.
    EXPECT_EQ(frame.substr(7, 9), reply.substr(7, 9));
    EXPECT_EQ(frame.substr(17, 2), reply.substr(17, 2));
    EXPECT_EQ(frame.substr(23, 11), reply.substr(23, 11));
    EXPECT_EQ(m_codec.TerSend_GetBlockSlot(TERSEND_SLOT_STATOR_OPERATION).strWrite.substr(0, 34),
              frame.substr(0, 34));
}

// Scale factor A 0.1 (3D CC CC CC), B -10.0 (C1 20 00 00); unit texts; unit index 5 and 2 decimals
// for A (0b010'00101), averaging 3, channel kind 2, scaling active and sign for A (0b1'1'10'0011).
std::string SoftwareConfigReply(bool bBadSums = false, uint8_t byReductionHigh = 0x00,
                                uint8_t byReductionLow = 0x0A)
{
    // Each unit text has five bytes: A in 16..20 and B in 21..25. Bytes 28 and 29 hold the sign in
    // bit 7, scaling active in bit 6, the channel kind in bits 5..4 and averaging in bits 3..0.
    return MakeReadReply(3,
                         {{7, 4},
                          {8, 0x3D},
                          {9, 0xCC},
                          {10, 0xCC},
                          {11, 0xCC},
                          {12, 0xC1},
                          {13, 0x20},
                          {16, 'm'},
                          {17, 'V'},
                          {18, '/'},
                          {19, 'V'},
                          {20, ' '},
                          {21, 'N'},
                          {22, 0xB7},
                          {23, 'm'},
                          {24, 0x00},
                          {25, 0x00},
                          {26, 0b010'00101},
                          {27, 0b111'11111},
                          {28, 0b1'1'10'0011},
                          {29, 0b0'0'01'1111},
                          {30, byReductionHigh},
                          {31, byReductionLow},
                          {32, 12}},
                         bBadSums);
}

TEST_F(StatorBlockTest, SoftwareConfigurationDecodesEveryField)
{
    EXPECT_EQ(m_codec.TerSend_TakeStatorSoftwareConfiguration(SoftwareConfigReply(), m_rec), 0);
    EXPECT_EQ(m_rec.m_byConfigKind, 4);
    // 3D CC CC CC lies just below 0.1, since the nearest single would end in CD; the expected
    // value is therefore not 0.1 itself.
    EXPECT_DOUBLE_EQ(m_rec.m_dScaleFactorA, 0.099999994039535522);
    EXPECT_EQ(m_rec.m_dScaleFactorB, -10.0);
    EXPECT_EQ(m_rec.m_strUnitA, "mV/V");
    EXPECT_EQ(m_rec.m_strUnitB, "N·m"); // 0xB7 in Windows-1252, 0x00 counted as blank
    EXPECT_EQ(m_rec.m_byUnitIndexA, 5);
    EXPECT_EQ(m_rec.m_byDecimalsA, 2);
    // Byte 27 has all bits set, so both of its fields must show their maximum, 31 and 7. A wrong
    // mask or shift would give another number.
    EXPECT_EQ(m_rec.m_byUnitIndexB, 31);
    EXPECT_EQ(m_rec.m_byDecimalsB, 7);
    EXPECT_EQ(m_rec.m_byAveragingA, 3);
    EXPECT_EQ(m_rec.m_byChannelKindA, 2);
    EXPECT_EQ(m_rec.m_byScalingActiveA, 1);
    EXPECT_EQ(m_rec.m_bySignA, 1);
    EXPECT_EQ(m_rec.m_byAveragingB, 15);
    EXPECT_EQ(m_rec.m_byChannelKindB, 1);
    EXPECT_EQ(m_rec.m_byScalingActiveB, 0);
    EXPECT_EQ(m_rec.m_bySignB, 0);
    EXPECT_EQ(m_rec.m_iReductionFactor, 10);
    EXPECT_EQ(m_rec.m_iRateIndex, 12);
    EXPECT_EQ(m_rec.m_bySwConfigValid, 1);
    EXPECT_EQ(m_rec.m_bySwConfigValidKind, 1);
    EXPECT_EQ(m_rec.m_bySwConfigRead, 1);
}

TEST_F(StatorBlockTest, SoftwareConfigurationWithBadSumsIsDecodedButScalingIsNotActive)
{
    EXPECT_EQ(m_codec.TerSend_TakeStatorSoftwareConfiguration(SoftwareConfigReply(true), m_rec), 4);
    // The scaling bit is set in the block, but the record reports it as inactive because the sums
    // are wrong. The sign and the unit text are decoded regardless, and the block still counts as
    // read.
    EXPECT_EQ(m_rec.m_byScalingActiveA, 0);
    EXPECT_EQ(m_rec.m_bySignA, 1);
    EXPECT_EQ(m_rec.m_strUnitA, "mV/V");
    EXPECT_EQ(m_rec.m_bySwConfigValid, 0);
    EXPECT_EQ(m_rec.m_bySwConfigValidKind, 0);
    EXPECT_EQ(m_rec.m_bySwConfigRead, 1);
}

TEST_F(StatorBlockTest, SoftwareConfigurationReductionFactorOutsideRangeReadsAsOne)
{
    // Factors from 1 to 9999 are valid, and both ends are tested. Zero and anything from 10000 up
    // read as 1, so a division by the factor cannot meet a zero from this block.
    const std::pair<uint16_t, int> cases[] = {{0, 1}, {10000, 1}, {0xFFFF, 1}, {9999, 9999}, {1, 1}};
    for (const auto& [uRaw, iExpected] : cases)
    {
        m_codec.TerSend_TakeStatorSoftwareConfiguration(
            SoftwareConfigReply(false, static_cast<uint8_t>(uRaw >> 8), static_cast<uint8_t>(uRaw)), m_rec);
        EXPECT_EQ(m_rec.m_iReductionFactor, iExpected) << uRaw;
    }
}

TEST_F(StatorBlockTest, SoftwareConfigurationOfZeroBytesHasEmptyUnitTexts)
{
    std::string reply = MakeReadReply(3, {});
    // The old text shows that the field is really overwritten with an empty one.
    m_rec.m_strUnitA = "old";
    m_codec.TerSend_TakeStatorSoftwareConfiguration(reply, m_rec);
    EXPECT_EQ(m_rec.m_strUnitA, "");
    EXPECT_EQ(m_rec.m_strUnitB, "");
    EXPECT_EQ(m_rec.m_dScaleFactorA, 0.0); // 00 00 00 00 lies in the zero band
}

TEST_F(StatorBlockTest, SoftwareConfigurationWritesUnitTextsFactorsAndBitFields)
{
    // These strings are not const because the codec trims them in place. The tab and the blank at
    // the end both go, and the middle dot, two bytes in UTF-8, becomes the single byte B7 in the
    // frame.
    std::string strUnitA = "N·m\t ";
    std::string strUnitB = "kN·m/s"; // six characters: the first five are written
    const double dFactorA = 0.1;
    const double dFactorB = 1e39;     // saturates
    const uint8_t byScaling = 2;      // only exactly 1 sets the bit
    const uint8_t bySign = 7;         // any non-zero sign sets it
    const uint8_t byUnitIndex = 0x3F; // only the five low bits fit
    const std::string frame =
        WriteFrame(SoftwareConfigReply(), 3,
                   [&](std::string& t)
                   {
                       m_codec.TerSend_WriteBlockSetContentStatorSoftwareConfiguration(
                           t, nullptr, &dFactorA, &dFactorB, &strUnitA, &strUnitB, &byUnitIndex, nullptr,
                           nullptr, nullptr, nullptr, nullptr, nullptr, &bySign, &byScaling, nullptr, nullptr,
                           nullptr, nullptr, nullptr);
                   });
    EXPECT_EQ(strUnitA, "N·m") << "the caller's text is trimmed too";
    // 0.1 is cut off to 3D CC CC CC and not rounded up to CD, which matches the bytes in the
    // reply. 1e39 is beyond the range of a single and is written as 7F FF FF FF.
    EXPECT_EQ(ToHex(frame.substr(8, 8)), "3D CC CC CC 7F FF FF FF");
    // Text A fills its five bytes with two blanks at the end. Text B ends at the slash, so its 's'
    // does not spill into byte 26, where the unit index begins.
    EXPECT_EQ(ToHex(frame.substr(16, 10)), "4E B7 6D 20 20 6B 4E B7 6D 2F");
    EXPECT_EQ(ToHex(frame.substr(26, 4)),
              "5F FF A3 9F"); // 0b010'11111, B kept; A scaling cleared; B sign set
    // Result 0 means that the check passes on the finished frame after the changes to its
    // contents.
    EXPECT_EQ(m_codec.TerSend_CheckBlock(frame), 0);
}
} // namespace
