/*
 * Tests how the codec turns the rotor blocks 0x80 to 0x83 into a sensor record and how it builds
 * write frames from values. Reading tests set single bytes by frame position with MakeReadReply,
 * pass the reply to a Take method and look at the record. Writing tests hand a reply to
 * WriteFrame, whose callback changes the block; they then compare frame bytes or decode the frame
 * again. The codec also keeps raw read and write blocks in one slot per block type, so several
 * tests check the slot as well as the record.
 */
#include "BlockCodecTest.h"
#include "BlockFixture.h"
#include "HexBytes.h"
#include "protocol/SensorRecord.h"
#include "protocol/TervikSend.h"

#include <gtest/gtest.h>

#include <bit>

namespace
{
class RotorBlockTest : public CBlockCodecTest
{
protected:
    // A null text pointer leaves that text as it stands in the reply, so tests can change one text
    // and check that the other survives.
    std::string WriteTexts(const std::string& reply, const std::string* pA, const std::string* pB)
    {
        return WriteFrame(reply, 0x83,
                          [&](std::string& t)
                          { m_codec.TerSend_WriteBlockSetContentRotorOperation(t, nullptr, pA, pB); });
    }
};

// The word holds a decimal exponent in its top digit and three BCD digits with two decimals below
// it: 0x1225 is 2.25 * 10 = 22.5, and 0x4200 is 2.00 * 10000 = 20000. The word 0xFFFF has no BCD
// digits and reads as 0.0.
struct FullScaleCase
{
    uint16_t uWord;
    double dValue;
};

TEST_F(RotorBlockTest, HeaderReadsLettersFullScaleWordsAndAccuracyClasses)
{
    const FullScaleCase cases[] = {{0x2500, 500.0},   {0x1250, 25.0}, {0x0123, 1.23}, {0x3100, 1000.0},
                                   {0x4200, 20000.0}, {0x1225, 22.5}, {0xFFFF, 0.0},  {0x2000, 0.0}};
    for (const FullScaleCase& c : cases)
    {
        // The same word goes into bytes 16..17 for A and 20..21 for B, high byte first, so one
        // table covers both channels.
        const auto byHigh = static_cast<uint8_t>(c.uWord >> 8);
        const auto byLow = static_cast<uint8_t>(c.uWord);
        const std::string reply = MakeReadReply(0x80, {{7, 0x0A},
                                                       {8, 0xBC},
                                                       {9, 0xDE},
                                                       {13, 0x07},
                                                       {14, 0x99},
                                                       {15, 'D'},
                                                       {16, byHigh},
                                                       {17, byLow},
                                                       {18, 100},
                                                       {19, 'Y'},
                                                       {20, byHigh},
                                                       {21, byLow},
                                                       {22, 255}});
        EXPECT_EQ(m_codec.TerSend_TakeRotorHeader(reply, m_rec), 0);
        EXPECT_EQ(m_rec.m_wFullScaleA, c.uWord);
        EXPECT_DOUBLE_EQ(m_rec.m_dFullScaleA, c.dValue) << std::hex << c.uWord;
        EXPECT_DOUBLE_EQ(m_rec.m_dFullScaleB, c.dValue) << std::hex << c.uWord;
    }
    // The loop sends these bytes unchanged in each reply, so one check after it is enough. The
    // serial number is three bytes, most significant first: 0A BC DE. An accuracy class of 255 is
    // kept as it is, unlike the full-scale word 0xFFFF.
    EXPECT_EQ(m_rec.m_iRotorSerialNumber, 0x0ABCDE);
    EXPECT_EQ(m_rec.m_iRotorHeaderNumber, 7);
    EXPECT_EQ(m_rec.m_byRotorHeaderByte, 0x99);
    EXPECT_EQ(m_rec.m_chQuantityA, 'D');
    EXPECT_EQ(m_rec.m_chQuantityB, 'Y');
    EXPECT_EQ(m_rec.m_byAccuracyClassA, 100);
    EXPECT_EQ(m_rec.m_byAccuracyClassB, 255);
}

// Gains and control values are raw / 32768, offsets signed, uncertainties raw / 10000 with 0x0000
// and 0xFFFF meaning none.
TEST_F(RotorBlockTest, CalibrationReadsRawValuesAndFactors)
{
    const std::string reply = MakeReadReply(
        0x81, {{11, 0x80}, {12, 0x00}, {13, 0xFF}, {14, 0xFF}, {15, 0xFF}, {16, 0xFF}, {17, 0x80},
               {18, 0x00}, {19, 0x40}, {20, 0x00}, {21, 0x00}, {22, 0x01}, {23, 0x12}, {24, 0x34},
               {25, 0xFF}, {26, 0xFF}, {27, 0xFF}, {28, 0xFF}, {29, 0x00}, {30, 0xFA}});
    EXPECT_EQ(m_codec.TerSend_TakeRotorCalibFactory(reply, m_rec), 0);
    const SCalibBlockValues& c = m_rec.m_sFactoryCalib;
    EXPECT_EQ(c.iGainARaw, 0x8000);
    // Exact comparison is right here: dividing by 32768, a power of two, loses nothing in a
    // double. 0xFFFF gives 65535 / 32768 = 1.999969482421875. The uncertainty further down is
    // divided by 10000 and needs EXPECT_DOUBLE_EQ.
    EXPECT_EQ(c.dGainA, 1.0);
    EXPECT_EQ(c.iOffsetA, -1);
    EXPECT_EQ(c.iGainBRaw, 0xFFFF);
    EXPECT_EQ(c.dGainB, 1.999969482421875);
    // The bytes 80 00 mean 1.0 as a gain but -32768 as an offset, because offsets are signed
    // 16-bit values.
    EXPECT_EQ(c.iOffsetB, -32768);
    EXPECT_EQ(c.dControlA, 0.5);
    EXPECT_EQ(c.dControlB, 1.0 / 32768);
    EXPECT_EQ(c.iValueC, 0x1234);
    // 0xFFFF stays 0xFFFF in this field, while the same two bytes in an uncertainty become raw 0.
    EXPECT_EQ(c.iValueD, 0xFFFF);
    EXPECT_EQ(c.iUncertaintyARaw, 0);
    EXPECT_EQ(c.dUncertaintyA, 0.0);
    EXPECT_EQ(c.iUncertaintyBRaw, 250);
    EXPECT_DOUBLE_EQ(c.dUncertaintyB, 0.025);
    EXPECT_EQ(m_codec.TerSend_GetBlockSlot(TERSEND_SLOT_ROTOR_CALIB_FACTORY).strRead, reply);
}

TEST_F(RotorBlockTest, UserCalibrationUsesItsOwnSlotAndCarriesLimit2UpperLowBytes)
{
    // Limit 2 upper value 250.0 (43 7A 00 00): low bytes 00 00 7A in user-calibration bytes 31..33,
    // the most significant byte 0x43 in rotor-operation byte 33.
    const std::string user = MakeReadReply(0x82, {{11, 0x80}, {31, 0x00}, {32, 0x00}, {33, 0x7A}}, true);
    // Verdict 4 reports the bad sums, yet the values are still decoded and the raw reply is still
    // stored. Callers must look at the verdict before they rely on the values.
    EXPECT_EQ(m_codec.TerSend_TakeRotorCalibUser(user, m_rec), 4);
    EXPECT_EQ(m_rec.m_sUserCalib.iVerdict, 4);
    EXPECT_EQ(m_rec.m_sUserCalib.dGainA, 1.0);
    EXPECT_EQ(m_codec.TerSend_GetBlockSlot(TERSEND_SLOT_ROTOR_CALIB_USER).strRead, user);
    EXPECT_EQ(m_codec.TerSend_GetBlockSlot(TERSEND_SLOT_ROTOR_CALIB_USER).nReadVerdict, 4);
    // A slot into which no reply was taken in this test shows -2, which differs from the verdicts
    // 0, 4, 12 and 255 that the Take methods return in these tests.
    EXPECT_EQ(m_codec.TerSend_GetBlockSlot(TERSEND_SLOT_ROTOR_CALIB_FACTORY).nReadVerdict, -2) << "untouched";
    EXPECT_EQ(m_rec.m_strWriteBackRotorCalibUser, user);

    // Byte 33 completes the value: 0x43 joined with the stored 7A 00 00 gives 0x437A0000, which is
    // 250.0. Byte 32 holds the lower decimals in bits 7..5 (3) and the upper decimals in bits 4..2
    // (2).
    m_codec.TerSend_TakeRotorOperation(MakeReadReply(0x83, {{33, 0x43}, {32, 0b011'010'00}}), m_rec);
    EXPECT_EQ(m_rec.m_fLimitUpperB, 250.0f);
    EXPECT_EQ(m_rec.m_byLimitLowerDecimalsB, 3);
    EXPECT_EQ(m_rec.m_byLimitUpperDecimalsB, 2);

    // The blocks may arrive in either order; each fills its own bytes of the value.
    SSensorRecord other;
    m_codec.TerSend_TakeRotorOperation(MakeReadReply(0x83, {{33, 0x43}}), other);
    m_codec.TerSend_TakeRotorCalibUser(user, other);
    EXPECT_EQ(other.m_fLimitUpperB, 250.0f);
}

TEST_F(RotorBlockTest, OperationTakesTriggerAndDiagramSettings)
{
    // Trigger data is stored least significant byte first: 78 56 34 12 reads as 0x12345678. Byte
    // 22 packs the start decimals in bits 7..5 (6), the stop decimals in bits 4..2 (1), start-on-B
    // in bit 1 and stop-on-B in bit 0.
    const std::string reply = MakeReadReply(0x83, {{11, 0xC5},
                                                   {12, 0x3A},
                                                   {13, 0x5B},
                                                   {14, 0x78},
                                                   {15, 0x56},
                                                   {16, 0x34},
                                                   {17, 0x12},
                                                   {18, 0xFF},
                                                   {19, 0xFF},
                                                   {20, 0x7F},
                                                   {21, 0x7F},
                                                   {22, 0b110'001'1'0}});
    m_codec.TerSend_TakeRotorOperation(reply, m_rec);
    EXPECT_EQ(m_rec.m_byTriggerFlags, 0xC5);
    EXPECT_EQ(m_rec.m_byDisplayFlags, 0x3A);
    // Byte 13 fills two record fields, so a change to how it is read affects both.
    EXPECT_EQ(m_rec.m_byPowerSettings, 0x5B);
    EXPECT_EQ(m_rec.m_byDisplayFlagsB, 0x5B);
    EXPECT_EQ(m_rec.m_uTrigStartData, 0x12345678u);
    EXPECT_EQ(m_rec.m_uTrigStopData, 0x7F7FFFFFu); // the largest finite single: no value
    EXPECT_EQ(m_rec.m_byTrigStartDecimals, 6);
    EXPECT_EQ(m_rec.m_byTrigStopDecimals, 1);
    EXPECT_EQ(m_rec.m_bTrigStartOnB, 1);
    EXPECT_EQ(m_rec.m_bTrigStopOnB, 0);
    EXPECT_EQ(m_rec.m_strWriteBackRotorOperation, reply);
}

TEST_F(RotorBlockTest, AllFFTextBytesReadAsNotAvailableAndNotAvailableWritesThemBack)
{
    // Six-bit code 63 on its own reads as '?', as the UnknownCharacters case below shows. A run of
    // 0xFF over bytes 23..31 must therefore be recognised before the codes are decoded.
    const std::string reply = MakeReadReply(0x83, WithRun({}, 23, 31, 0xFF));
    m_codec.TerSend_TakeRotorOperation(reply, m_rec);
    EXPECT_EQ(m_rec.m_strSerialA, "n.a.");
    EXPECT_EQ(m_rec.m_strSerialB, "n.a.");

    const std::string naText = "n.a.";
    // The reply has zeros in the text bytes, so the 0xFF bytes in the frame can come only from
    // writing the two texts.
    const std::string frame = WriteTexts(MakeReadReply(0x83, {}), &naText, &naText);
    EXPECT_EQ(ToHex(frame.substr(23, 9)), "FF FF FF FF FF FF FF FF FF");
}

TEST_F(RotorBlockTest, ErasedBlockHasEmptyTexts)
{
    // MakeReadReply alone does not give an erased block. Bytes 6..37 must all be zero before the
    // verdict becomes 255.
    std::string reply = MakeReadReply(0x83, {});
    reply.replace(6, 32, std::string(32, '\0'));
    // The old text proves that an erased block overwrites the field with an empty text and does
    // not merely leave it alone.
    m_rec.m_strSerialA = "old";
    EXPECT_EQ(m_codec.TerSend_TakeRotorOperation(reply, m_rec), 255);
    EXPECT_EQ(m_rec.m_strSerialA, "");
    EXPECT_EQ(m_rec.m_strSerialB, "");
    // Zero text bytes in a block that holds anything else are codes like any other.
    m_codec.TerSend_TakeRotorOperation(MakeReadReply(0x83, {}), m_rec);
    EXPECT_EQ(m_rec.m_strSerialA, "aaaaaa");
}

TEST_F(RotorBlockTest, IdentificationTextsPackIntoNineBytes)
{
    // The codes run a..z = 0..25, A..Z = 26..51, 0..9 = 52..61, blank = 62, and 63 for an unknown
    // character. Texts hold six characters, are filled up with blanks and lose trailing blanks on
    // reading, while the blank inside "Z9 ?" stays.
    struct Case
    {
        const char* name;
        std::string textA;
        std::string textB;
        const char* bytes; // frame bytes 23..31
        const char* readA;
        const char* readB;
    };
    // A: codes in bits 5..0 of bytes 23..28. B: codes 0..2 in bits 5..0 of 29..31, codes 3..5 two
    // bits at a time in bits 7..6 of 23..25, 26..28, 29..31, lowest code bits first.
    const Case cases[] = {
        // "AB12": 26, 27, 53, 54, then two blanks (62). B blank: 62 = 0b11'11'10.
        {"FourCharactersAndBlanks", "AB12", "", "9A DB F5 B6 FE FE BE FE FE", "AB12", ""},
        // B "abcdef": codes 0..5; code 3 = 0b00'00'11, 4 = 0b00'01'00, 5 = 0b00'01'01.
        {"TextB", "", "abcdef", "FE 3E 3E 3E 7E 3E 40 41 02", "", "abcdef"},
        // A character outside the alphabet (and a UTF-8 one) reads back as '?'.
        {"UnknownCharacters", "a-ä", "Z9 ?", "C0 FF FF BE FE FE B3 FD FE", "a??", "Z9 ?"},
        {"LongTextIsCut", "abcdefgh", "  ", "80 C1 C2 83 C4 C5 BE FE FE", "abcdef", ""},
    };
    for (const Case& c : cases)
    {
        // The reply's text bytes are zero, which is the code for 'a', so the blanks in the
        // expected bytes must have been written by the codec.
        const std::string frame = WriteTexts(MakeReadReply(0x83, {}), &c.textA, &c.textB);
        EXPECT_EQ(ToHex(frame.substr(23, 9)), c.bytes) << c.name;
        SSensorRecord rec;
        m_codec.TerSend_TakeRotorOperation(frame, rec);
        EXPECT_EQ(rec.m_strSerialA, c.readA) << c.name;
        EXPECT_EQ(rec.m_strSerialB, c.readB) << c.name;
        // The finished write frame can be taken as a reply with verdict 0, so it serves for the
        // round trip without being rebuilt.
        EXPECT_EQ(rec.m_iRotorOperationVerdict, 0) << c.name;
    }
}

TEST_F(RotorBlockTest, WritingOneTextKeepsTheOther)
{
    const std::string textA = "XY";
    // The fourth character matters: '7' is code 59 and lies in bits 7..6 of bytes 23..25, next to
    // the codes of text A. Writing A without masking those bits would damage it.
    const std::string textB = "qrs7";
    const std::string both = WriteTexts(MakeReadReply(0x83, {}), &textA, &textB);
    // A shorter text must replace the old one completely; if the rest were not blanked, the 'Y'
    // would remain and "ZY" would come back.
    const std::string newA = "Z";
    const std::string onlyA = WriteTexts(both, &newA, nullptr);
    m_codec.TerSend_TakeRotorOperation(onlyA, m_rec);
    EXPECT_EQ(m_rec.m_strSerialA, "Z");
    EXPECT_EQ(m_rec.m_strSerialB, "qrs7");
}

TEST_F(RotorBlockTest, UserCalibrationFillWritesRawIntegers)
{
    const int32_t iGainA = 0x8000;
    const int32_t iOffsetA = -1;
    const int32_t iOffsetB = -32768; // refused: the bytes stay as read
    const int32_t iControlA = 70000; // too large: 80 00
    const int32_t iUncertaintyB = 250;
    const int64_t tTime = 0x15C7E8A5D; // only the low 32 bits are stored
    // Bytes 17..18 hold offset B and start as 12 34, so the refused -32768 shows up as unchanged
    // bytes. Byte 31 belongs to limit 2 and must pass through untouched.
    const std::string reply = MakeReadReply(0x82, {{17, 0x12}, {18, 0x34}, {31, 0xAA}});
    const std::string frame =
        WriteFrame(reply, 0x82,
                   [&](std::string& t)
                   {
                       m_codec.TerSend_WriteBlockSetContentRotorCalibUser(
                           t, &tTime, &iGainA, &iOffsetA, nullptr, &iOffsetB, &iControlA, nullptr, nullptr,
                           nullptr, nullptr, &iUncertaintyB);
                   });
    // From byte 7 on: four time bytes, then two bytes per value, most significant first. The
    // oversized control value becomes 80 00, not its low 16 bits 11 70, and 250 ends the run as 00
    // FA.
    EXPECT_EQ(ToHex(frame.substr(7, 24)),
              "5C 7E 8A 5D 80 00 FF FF 00 00 12 34 80 00 00 00 00 00 00 00 00 00 00 FA");
    EXPECT_EQ(ToHex(frame.substr(31, 3)), "AA 00 00");
    EXPECT_EQ(m_codec.TerSend_GetBlockSlot(TERSEND_SLOT_ROTOR_CALIB_USER).strWrite.substr(7, 27),
              frame.substr(7, 27));
    // This text is what the factory slot holds when nothing has been written to it, so the user
    // block did not land in the wrong slot.
    EXPECT_EQ(m_codec.TerSend_GetBlockSlot(TERSEND_SLOT_ROTOR_CALIB_FACTORY).strWrite, "leer WRITE");
}

TEST_F(RotorBlockTest, DeactivatedUserCalibrationStaysReadable)
{
    SSensorRecord rec;
    const std::string reply =
        MakeReadReply(0x82, {{11, 0x80}, {13, 0x00}, {14, 0x10}, {27, 0x00}, {28, 0x64}});
    m_codec.TerSend_TakeRotorCalibUser(reply, rec);
    const std::string frame = WriteFrame(
        reply, 0x82, [&](std::string& t) { m_codec.TerSend_FillRotorCalibUser(t, rec); }, true);
    SSensorRecord back;
    // The frame made with the last argument true reads with verdict 12, but its values are still
    // decoded.
    EXPECT_EQ(m_codec.TerSend_TakeRotorCalibUser(frame, back), 12);
    // The verdict is expected to differ, so it is aligned first; the dumps can then be compared as
    // a whole.
    back.m_sUserCalib.iVerdict = rec.m_sUserCalib.iVerdict;
    EXPECT_EQ(DumpRecord(back), DumpRecord(rec));
}
} // namespace
