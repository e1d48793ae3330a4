// Parse a read reply into a record, fill the block's write request from that record, finish it,
// parse the request as the sensor would hand it back: the record must come out the same.

#include "BlockFixture.h"
#include "HexBytes.h"
#include "protocol/SensorRecord.h"
#include "protocol/TervikSend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <vector>

namespace
{
using Take = std::function<int(CTervik_Send&, std::string_view, SSensorRecord&)>;
using Fill = std::function<void(CTervik_Send&, std::string&, const SSensorRecord&)>;
// Copies the values that the block's filler leaves as the block had them.
using Keep = std::function<void(const SSensorRecord& from, SSensorRecord& to)>;

struct RoundTripCase
{
    const char* name;
    uint8_t byNumber;
    std::string reply;
    Take take;
    Fill fill; // empty for the read-only blocks: the request then carries the block as read
    // Frame bytes 7..33 when the record is filled into a block whose content bytes are all zero.
    const char* blankFilled = nullptr;
    Keep keep = {};
};

void PrintTo(const RoundTripCase& c, std::ostream* os)
{
    *os << c.name;
}

// Writes the record into the kept block as the case's filler does (the read-only blocks carry the
// block as read) and returns the frame as the sensor would hand it back.
std::string WriteCase(CTervik_Send& codec, const RoundTripCase& c, const std::string& kept,
                      const SSensorRecord& rec)
{
    return WriteBlockFrame(codec, kept, c.byNumber,
                           [&](std::string& text)
                           {
                               if (c.fill)
                               {
                                   c.fill(codec, text, rec);
                               }
                           });
}

class RecordRoundTripTest : public ::testing::TestWithParam<RoundTripCase>
{
protected:
    static void SetUpTestSuite() { UseBerlinTime(); }

    void SetUp() override
    {
        m_codec.TerSend_SetAddresses(1, 0xFF);
        ASSERT_EQ(GetParam().take(m_codec, GetParam().reply, m_read), 0);
    }

    CTervik_Send m_codec;
    SSensorRecord m_read; // the case's reply as taken
};

TEST_P(RecordRoundTripTest, RecordSurvivesWriteAndReadBack)
{
    const RoundTripCase& c = GetParam();
    const std::string frame = WriteCase(m_codec, c, c.reply, m_read);
    ASSERT_EQ(frame.size(), 40u);
    EXPECT_EQ(CTervik_Send::TerSend_CheckFrame(frame), TERSEND_FRAME_OK);

    SSensorRecord back;
    EXPECT_EQ(c.take(m_codec, frame, back), 0);
    EXPECT_EQ(DumpRecord(back), DumpRecord(m_read));
}

Take TakeBy(int (CTervik_Send::*take)(std::string_view, SSensorRecord&))
{
    return [take](CTervik_Send& codec, std::string_view reply, SSensorRecord& rec)
    { return (codec.*take)(reply, rec); };
}

Fill FillBy(void (CTervik_Send::*fill)(std::string&, const SSensorRecord&))
{
    return [fill](CTervik_Send& codec, std::string& text, const SSensorRecord& rec)
    { (codec.*fill)(text, rec); };
}

// Only the user calibration is ever written; the factory block is filled the same way for the test.
void FillFactoryCalib(CTervik_Send& codec, std::string& text, const SSensorRecord& rec)
{
    const SCalibBlockValues& c = rec.m_sFactoryCalib;
    codec.TerSend_WriteBlockSetContentRotorCalibFactory(
        text, &c.tTime, &c.iGainARaw, &c.iOffsetA, &c.iGainBRaw, &c.iOffsetB, &c.iControlARaw,
        &c.iControlBRaw, &c.iValueC, &c.iValueD, &c.iUncertaintyARaw, &c.iUncertaintyBRaw, false);
}

// A block time stamp of 2019-03-05 14:40:29 UTC, then the given bytes.
std::string Reply(uint8_t byNumber, const std::vector<std::pair<int, uint8_t>>& bytes, bool bWithTime = true)
{
    std::vector<std::pair<int, uint8_t>> all;
    if (bWithTime)
    {
        all = {{7, 0x5C}, {8, 0x7E}, {9, 0x8A}, {10, 0x5D}};
    }
    all.insert(all.end(), bytes.begin(), bytes.end());
    return MakeReadReply(byNumber, all);
}

// The limits live in spare bytes of the stator-operation block that its filler does not write.
void KeepStatorOperationLimits(const SSensorRecord& from, SSensorRecord& to)
{
    to.m_fLimitLower = from.m_fLimitLower;
    to.m_fLimitUpper = from.m_fLimitUpper;
    to.m_byLimitLowerDecimals = from.m_byLimitLowerDecimals;
    to.m_byLimitUpperDecimals = from.m_byLimitUpperDecimals;
    to.m_byLimitCondition = from.m_byLimitCondition;
    to.m_bLimitOnPower = from.m_bLimitOnPower;
    to.m_fLimitLowerB = from.m_fLimitLowerB;
}

// -32768 cannot be written: the filler leaves the offset bytes as the block had them.
void KeepRefusedFactoryOffsetB(const SSensorRecord& from, SSensorRecord& to)
{
    to.m_sFactoryCalib.iOffsetB = from.m_sFactoryCalib.iOffsetB;
}

void KeepLimit2Upper(const SSensorRecord& from, SSensorRecord& to)
{
    to.m_fLimitUpperB = from.m_fLimitUpperB;
}

// Trigger, diagram and limit-2 settings sit in rotor-operation bytes that its filler keeps.
void KeepRotorOperationSettings(const SSensorRecord& from, SSensorRecord& to)
{
    to.m_byTriggerFlags = from.m_byTriggerFlags;
    to.m_byDisplayFlags = from.m_byDisplayFlags;
    to.m_byPowerSettings = from.m_byPowerSettings;
    to.m_byDisplayFlagsB = from.m_byDisplayFlagsB;
    to.m_uTrigStartData = from.m_uTrigStartData;
    to.m_uTrigStopData = from.m_uTrigStopData;
    to.m_byTrigStartDecimals = from.m_byTrigStartDecimals;
    to.m_byTrigStopDecimals = from.m_byTrigStopDecimals;
    to.m_bTrigStartOnB = from.m_bTrigStartOnB;
    to.m_bTrigStopOnB = from.m_bTrigStopOnB;
    to.m_byLimitLowerDecimalsB = from.m_byLimitLowerDecimalsB;
    to.m_byLimitUpperDecimalsB = from.m_byLimitUpperDecimalsB;
    KeepLimit2Upper(from, to);
}

const RoundTripCase kCases[] = {
    {"StatorHeader",
     0,
     Reply(0, {{7, 0xFF}, {9, 0x02}, {10, 0x12}, {13, 0x34}, {14, 2}, {15, 4}}, false),
     TakeBy(&CTervik_Send::TerSend_TakeStatorHeader),
     {}},
    {"StatorHardware", 1, Reply(1, {{16, 0x01}, {17, 8}}), TakeBy(&CTervik_Send::TerSend_TakeStatorHardware),
     FillBy(&CTervik_Send::TerSend_FillStatorHardware),
     "5C 7E 8A 5D 00 00 00 00 00 01 08 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
    {"StatorHardwareSummerTime", 1,
     Reply(1, {{7, 0x5D}, {8, 0x0F}, {9, 0x3C}, {10, 0x80}, {16, 0x42}, {17, 0x63}}),
     TakeBy(&CTervik_Send::TerSend_TakeStatorHardware), FillBy(&CTervik_Send::TerSend_FillStatorHardware),
     "5D 0F 3C 80 00 00 00 00 00 42 63 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
    // Limits in the spare bytes (limit 2 lower split over 11, 14, 32, 33), a byte 13 of 0 that the
    // record holds as 1, a flag byte with foreign bits, filters.
    {"StatorOperation", 2,
     Reply(2, {{11, 0x42}, {12, 0x03}, {13, 0x00}, {14, 0xC8}, {15, 0xF1}, {16, 9},    {17, 7},
               {18, 0x55}, {19, 0x0B}, {20, 0xB8}, {21, 0x00}, {22, 0x1E}, {25, 0xC0}, {26, 0x3F},
               {27, 0xFF}, {28, 0xFF}, {29, 0x7F}, {30, 0x7F}, {31, 0xB6}, {32, 0x00}, {33, 0x00}}),
     TakeBy(&CTervik_Send::TerSend_TakeStatorOperation), FillBy(&CTervik_Send::TerSend_FillStatorOperation),
     "5C 7E 8A 5D 00 03 01 00 01 09 07 55 0B B8 00 1E 00 00 00 00 00 00 00 00 00 00 00",
     KeepStatorOperationLimits},
    {"StatorOperationNoLimits", 2,
     Reply(2, WithRun({{11, 0xFF}, {13, 0xFF}, {14, 0xFF}, {17, 3}}, 23, 33, 0xFF)),
     TakeBy(&CTervik_Send::TerSend_TakeStatorOperation), FillBy(&CTervik_Send::TerSend_FillStatorOperation),
     "5C 7E 8A 5D 00 00 01 00 00 00 03 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00",
     KeepStatorOperationLimits},
    {"SoftwareConfiguration", 3,
     Reply(3,
           {{7, 4},     {8, 0x3D},  {9, 0xCC},  {10, 0xCC}, {11, 0xCC}, {12, 0xC1}, {13, 0x20}, {16, 'm'},
            {17, 'V'},  {18, '/'},  {19, 'V'},  {20, ' '},  {21, 'N'},  {22, 0xB7}, {23, 'm'},  {24, 0x00},
            {26, 0x45}, {27, 0xFF}, {28, 0xE3}, {29, 0x1F}, {30, 0x27}, {31, 0x0F}, {32, 12},   {33, 0x99}},
           false),
     TakeBy(&CTervik_Send::TerSend_TakeStatorSoftwareConfiguration),
     FillBy(&CTervik_Send::TerSend_FillStatorSoftwareConfiguration),
     "04 3D CC CC CC C1 20 00 00 6D 56 2F 56 20 4E B7 6D 20 20 45 FF E3 1F 27 0F 0C 00"},
    // An old configuration: kind 1, factors that are large, tiny (zero band) and negative.
    {"SoftwareConfigurationOldKind", 3,
     Reply(3,
           {{7, 1},
            {8, 0x7F},
            {9, 0xFF},
            {10, 0xFF},
            {11, 0xFF},
            {12, 0x80},
            {15, 0x01},
            {16, 0xE4},
            {17, 0xC4},
            {18, 0xDF},
            {19, 0x80},
            {20, 0x24},
            {28, 0x40},
            {30, 0x00},
            {31, 0x00}},
           false),
     TakeBy(&CTervik_Send::TerSend_TakeStatorSoftwareConfiguration),
     FillBy(&CTervik_Send::TerSend_FillStatorSoftwareConfiguration),
     "01 7F FF FF FF 00 00 00 00 E4 C4 DF 80 24 20 20 20 20 20 00 00 40 00 00 01 00 00"},
    {"RotorHeader",
     0x80,
     Reply(0x80,
           {{7, 0x12},
            {8, 0x02},
            {9, 0x02},
            {15, 'D'},
            {16, 0x25},
            {17, 0x00},
            {18, 100},
            {19, 'Y'},
            {20, 0x1A},
            {21, 0x50},
            {22, 7}},
           false),
     TakeBy(&CTervik_Send::TerSend_TakeRotorHeader),
     {}},
    // Gains at 1.0 and just below 2.0, offsets -1 and -32768 (the latter cannot be written and
    // stays as read), uncertainty 0xFFFF (none) and 250.
    {"FactoryCalibration", 0x81,
     Reply(0x81, {{11, 0x80},
                  {12, 0x00},
                  {13, 0xFF},
                  {14, 0xFF},
                  {15, 0xFF},
                  {16, 0xFF},
                  {17, 0x80},
                  {18, 0x00},
                  {19, 0x40},
                  {21, 0x02},
                  {22, 0x02},
                  {23, 0xFF},
                  {24, 0xFF},
                  {25, 0x12},
                  {26, 0x34},
                  {27, 0xFF},
                  {28, 0xFF},
                  {29, 0x00},
                  {30, 0xFA}}),
     TakeBy(&CTervik_Send::TerSend_TakeRotorCalibFactory), FillFactoryCalib,
     "5C 7E 8A 5D 80 00 FF FF FF FF 00 00 40 00 02 02 FF FF 12 34 00 00 00 FA 00 00 00",
     KeepRefusedFactoryOffsetB},
    {"UserCalibration", 0x82,
     Reply(0x82, {{11, 0x7F},
                  {12, 0xF0},
                  {13, 0x00},
                  {14, 0x10},
                  {15, 0x80},
                  {16, 0x10},
                  {19, 0x80},
                  {20, 0x00},
                  {21, 0x80},
                  {22, 0x00},
                  {25, 0xFF},
                  {26, 0xFF},
                  {27, 0x00},
                  {28, 0x64},
                  {31, 0x00},
                  {32, 0x00},
                  {33, 0x7A}}),
     TakeBy(&CTervik_Send::TerSend_TakeRotorCalibUser), FillBy(&CTervik_Send::TerSend_FillRotorCalibUser),
     "5C 7E 8A 5D 7F F0 00 10 80 10 00 00 80 00 80 00 00 00 FF FF 00 64 00 00 00 00 00", KeepLimit2Upper},
    {"RotorOperation", 0x83,
     Reply(0x83,
           {{11, 0xC5}, {12, 0x3A}, {13, 0x5B}, {14, 0x78}, {15, 0x56}, {16, 0x34}, {17, 0x12}, {18, 0xFF},
            {19, 0xFF}, {20, 0x7F}, {21, 0x7F}, {22, 0xC6}, {23, 0x9A}, {24, 0xDB}, {25, 0xF5}, {26, 0xB6},
            {27, 0xFE}, {28, 0xFE}, {29, 0xBE}, {30, 0xFE}, {31, 0xFE}, {32, 0x68}, {33, 0x43}}),
     TakeBy(&CTervik_Send::TerSend_TakeRotorOperation), FillBy(&CTervik_Send::TerSend_FillRotorOperation),
     "5C 7E 8A 5D 00 00 00 00 00 00 00 00 00 00 00 00 9A DB F5 B6 FE FE BE FE FE 00 00",
     KeepRotorOperationSettings},
    {"RotorOperationNoTexts", 0x83, Reply(0x83, WithRun({}, 23, 31, 0xFF)),
     TakeBy(&CTervik_Send::TerSend_TakeRotorOperation), FillBy(&CTervik_Send::TerSend_FillRotorOperation),
     "5C 7E 8A 5D 00 00 00 00 00 00 00 00 00 00 00 00 FF FF FF FF FF FF FF FF FF 00 00",
     KeepRotorOperationSettings},
};

INSTANTIATE_TEST_SUITE_P(Blocks, RecordRoundTripTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Filling into the block as read hides a filler that forgets a field or writes it where the parser
// also looks wrongly. Filled into a block of zero content, every byte the filler owns must show the
// record's value at its place (expected bytes worked out by hand), and the block must read back
// as the record, apart from what the filler leaves as it was.
class RecordFillTest : public RecordRoundTripTest
{
};

TEST_P(RecordFillTest, FillerWritesEveryFieldItOwnsAtItsPlace)
{
    const RoundTripCase& c = GetParam();
    const std::string frame = WriteCase(m_codec, c, MakeReadReply(c.byNumber, {}), m_read);
    ASSERT_EQ(frame.size(), 40u);
    EXPECT_EQ(ToHex(frame.substr(7, 27)), c.blankFilled);

    SSensorRecord back;
    EXPECT_EQ(c.take(m_codec, frame, back), 0);
    if (c.keep)
    {
        c.keep(m_read, back);
    }
    EXPECT_EQ(DumpRecord(back), DumpRecord(m_read));
}

std::vector<RoundTripCase> WritableCases()
{
    std::vector<RoundTripCase> cases;
    std::copy_if(std::begin(kCases), std::end(kCases), std::back_inserter(cases),
                 [](const RoundTripCase& c) { return static_cast<bool>(c.fill); });
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Blocks, RecordFillTest, ::testing::ValuesIn(WritableCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The whole read chain of one sensor, then every writable block written from the record and read
// back in the same order: values split over several blocks (limit 2 upper) come out whole.
TEST(RecordRoundTrip, WholeSensorReadWriteRead)
{
    UseBerlinTime();
    CTervik_Send codec;
    codec.TerSend_SetAddresses(1, 0xFF);
    // The first case of each block, in the order of the read chain.
    std::vector<const RoundTripCase*> chain;
    for (const RoundTripCase& c : kCases)
    {
        if (chain.empty() || chain.back()->byNumber != c.byNumber)
        {
            chain.push_back(&c);
        }
    }
    ASSERT_EQ(chain.size(), 8u);
    SSensorRecord read;
    for (const RoundTripCase* c : chain)
    {
        c->take(codec, c->reply, read);
    }
    EXPECT_EQ(read.m_fLimitUpperB, 250.0f);

    SSensorRecord back;
    for (const RoundTripCase* c : chain)
    {
        c->take(codec, WriteCase(codec, *c, c->reply, read), back);
    }
    EXPECT_EQ(DumpRecord(back), DumpRecord(read));
}
} // namespace
