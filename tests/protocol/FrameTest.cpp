/*
 * Pins the wire format of the sensor protocol byte for byte. A table drives the request builders
 * and compares the bytes they write and the reply they tell the codec to expect; the remaining
 * tests cover the checksum, the doubling of start bytes, the verdicts on received frames and the
 * trace text. A frame is start byte 02, command, destination, source, data length, data and two
 * check bytes. The check is computed over the plain frame without its start byte, and each later
 * 02 is doubled only afterwards, check bytes included.
 */
#include "HexBytes.h"
#include "protocol/TervikSend.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// One request: build runs on a fresh codec whose destination is byDest, and wire is the doubled
// text it must produce. iExpectedLen counts the reply without doubling, five header bytes plus
// data plus two check bytes, so 40 means 33 data bytes.
struct RequestCase
{
    const char* name;
    std::function<void(CTervik_Send&, std::string&)> build;
    uint8_t byDest;
    const char* wire;
    uint8_t byExpectedCmd;
    int iExpectedLen; // -1: the builder keeps the previous length
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RequestCase; without it a failing case is printed as raw bytes.
void PrintTo(const RequestCase& c, std::ostream* os)
{
    *os << c.name;
}

class RequestTest : public ::testing::TestWithParam<RequestCase>
{
};

TEST_P(RequestTest, BuildsExactBytesAndExpectation)
{
    const RequestCase& c = GetParam();
    CTervik_Send codec;
    codec.TerSend_SetAddresses(c.byDest, 0xFF);
    // A marker no builder in the table sets, so a builder that keeps the previous length can be
    // told from one that writes its own.
    codec.TerSend_SetExpectedLen(123);
    std::string text;
    c.build(codec, text);
    EXPECT_EQ(ToHex(text), c.wire);
    EXPECT_EQ(codec.TerSend_GetExpectedCmd(), c.byExpectedCmd);
    EXPECT_EQ(codec.TerSend_GetExpectedLen(), c.iExpectedLen < 0 ? 123 : c.iExpectedLen);
}

// The stored acknowledgement has the two addresses swapped, as the sensor would send it. Block
// numbers 169 and 189 are picked so that a check byte comes out as 02: for 189 the first sum is 45
// + BD = 102, kept as 02, and must be doubled on the wire.
const RequestCase kRequests[] = {
    {"Ack", [](CTervik_Send& s, std::string& t) { s.TerSend_BuildAck(t); }, 1, "02 06 01 FF 00 06 19", 0x06,
     7},
    {"AckStored", [](CTervik_Send& s, std::string& t) { s.TerSend_BuildAck(t, true); }, 1,
     "02 06 FF 01 00 06 17", 0x06, 7},
    {"AckStoredDoubledAddress", [](CTervik_Send& s, std::string& t) { s.TerSend_BuildAck(t, true); }, 2,
     "02 06 FF 02 02 00 07 19", 0x06, 7},
    {"Nak", [](CTervik_Send& s, std::string& t) { s.TerSend_BuildNak(t); }, 1, "02 15 01 FF 00 15 55", 0x15,
     8},
    {"ReadValues", [](CTervik_Send& s, std::string& t) { s.TerSend_BuildReadValues(t); }, 1,
     "02 41 01 FF 00 41 06", 'A', 16},
    {"StatusLong", [](CTervik_Send& s, std::string& t) { s.TerSend_BuildStatusLong(t); }, 1,
     "02 42 01 FF 00 42 0A", 'B', 21},
    {"ReadBlock0", [](CTervik_Send& s, std::string& t) { s.TerSend_BuildReadBlock(&t, 0); }, 1,
     "02 44 01 FF 01 00 45 58", 'D', 40},
    {"ReadBlockDoubledAddressAndNumber",
     [](CTervik_Send& s, std::string& t) { s.TerSend_BuildReadBlock(&t, 2); }, 2,
     "02 44 02 02 FF 01 02 02 48 5E", 'D', 40},
    {"ReadBlockDoubledCheck2", [](CTervik_Send& s, std::string& t) { s.TerSend_BuildReadBlock(&t, 169); }, 1,
     "02 44 01 FF 01 A9 EE 02 02", 'D', 40},
    {"ReadBlockDoubledCheck1", [](CTervik_Send& s, std::string& t) { s.TerSend_BuildReadBlock(&t, 189); }, 1,
     "02 44 01 FF 01 BD 02 02 15", 'D', 40},
    {"ControlOn", [](CTervik_Send& s, std::string& t) { s.TerSend_BuildControlOn(t); }, 1,
     "02 45 01 FF 01 01 47 5E", 'E', -1},
    {"ControlOff", [](CTervik_Send& s, std::string& t) { s.TerSend_BuildControlOff(t); }, 1,
     "02 45 01 FF 01 00 46 5D", 'E', -1},
    {"Restart", [](CTervik_Send& s, std::string& t) { s.TerSend_BuildRestart(t); }, 1, "02 4B 01 FF 00 4B 2E",
     'K', -1},
    {"AngleToZeroExpectsRestartReply", [](CTervik_Send& s, std::string& t) { s.TerSend_BuildAngleToZero(t); },
     1, "02 4D 01 FF 00 4D 36", 'K', -1},
    {"StartMeasureBoth", [](CTervik_Send& s, std::string& t) { s.TerSend_BuildStartMeasureBoth(t); }, 1,
     "02 5A 01 FF 05 03 19 00 00 43 BE 03", 'Z', -1},
    {"StartMeasureA", [](CTervik_Send& s, std::string& t) { s.TerSend_BuildStartMeasureA(t); }, 1,
     "02 5A 01 FF 05 03 19 00 00 41 BC 01", 'Z', -1},
    {"StartMeasureBDoubledCheck", [](CTervik_Send& s, std::string& t) { s.TerSend_BuildStartMeasureB(t); }, 1,
     "02 5A 01 FF 05 03 19 00 00 42 BD 02 02", 'Z', -1},
    {"StartMeasureAtRateIndex4",
     [](CTervik_Send& s, std::string& t)
     {
         // The rate index has to be set before building, since it decides the third data byte: 0A
         // here instead of 19, which lowers the first check byte from BE to AF.
         s.TerSend_SetRateIndex(4);
         s.TerSend_BuildStartMeasureBoth(t);
     },
     1, "02 5A 01 FF 05 03 0A 00 00 43 AF C6", 'Z', -1},
    {"StartMeasureAtAddress2",
     [](CTervik_Send& s, std::string& t)
     {
         s.TerSend_SetRateIndex(2);
         s.TerSend_BuildStartMeasureA(t);
     },
     2, "02 5A 02 02 FF 05 03 04 00 00 41 A8 B4", 'Z', -1},
};

// The names become part of the test names, so they must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Requests, RequestTest, ::testing::ValuesIn(kRequests),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Addresses, PrecomputeTheSensorsAcknowledgement)
{
    CTervik_Send codec;
    EXPECT_EQ(codec.TerSend_SetAddresses(1, 0xFF), 0);
    EXPECT_EQ(codec.TerSend_GetDestAddr(), 1);
    EXPECT_EQ(codec.TerSend_GetSrcAddr(), 0xFF);
    // Sums over 06 FF 01 00: the first runs 06, 05, 06, 06 and the second 06, 0B, 11, 17.
    EXPECT_EQ(codec.TerSend_GetAckCheck1(), 0x06);
    EXPECT_EQ(codec.TerSend_GetAckCheck2(), 0x17);
}

TEST(ReadBlock, NullTextOnlySetsBlockAndExpectation)
{
    CTervik_Send codec;
    codec.TerSend_SetAddresses(1, 0xFF);
    std::string text;
    // Leaves 'K' as the expected command, so the 'D' below can only come from the call with the
    // null text.
    codec.TerSend_BuildRestart(text);
    codec.TerSend_BuildReadBlock(nullptr, 0x82);
    EXPECT_EQ(codec.TerSend_GetRequestedBlock(), 0x82);
    EXPECT_EQ(codec.TerSend_GetExpectedCmd(), 'D');
    EXPECT_EQ(codec.TerSend_GetExpectedLen(), 40);
}

TEST(FrameChecksum, SecondByteFoldsWithEndAroundCarry)
{
    // n is the index of the last byte summed, not a count: 3 covers four bytes, and -1 covers none
    // and gives zeros.
    struct Case
    {
        const char* bytes;
        int n;
        uint8_t a, c;
    } const cases[] = {
        {"FF", 0, 0xFF, 0xFF},       // 255 stays 255
        {"FF 02", 1, 0x01, 0x01},    // 255 + 1 = 256 becomes 1, not 0
        {"FF 01", 1, 0x00, 0xFF},    // first byte wraps modulo 256
        {"80 80 80", 2, 0x80, 0x01}, // second byte runs 80, 80, 100 -> 01
        {"42 01 FF 00", 3, 0x42, 0x0A}, {"42", -1, 0x00, 0x00},
    };
    for (const Case& c : cases)
    {
        const std::string bytes = HexBytes(c.bytes);
        // Filled beforehand so that the case with n = -1 shows the zeros are really written.
        uint8_t out[2] = {0xAA, 0xAA};
        CTervik_Send::TerSend_FrameChecksum(reinterpret_cast<const uint8_t*>(bytes.data()), out, c.n);
        EXPECT_EQ(out[0], c.a) << c.bytes;
        EXPECT_EQ(out[1], c.c) << c.bytes;
    }
}

TEST(FrameText, DoublesStartBytesAfterTheFirstAndRefusesImpossibleLengths)
{
    std::string text;
    EXPECT_TRUE(CTervik_Send::TerSend_FrameToString(text, HexBytes("02 44 02 FF 01 02 48 5E")));
    EXPECT_EQ(ToHex(text), "02 44 02 02 FF 01 02 02 48 5E");

    // Length byte 05 calls for 5 + 5 + 2 = 12 bytes but only 8 are there; the text from the
    // previous call must be cleared as well.
    EXPECT_FALSE(CTervik_Send::TerSend_FrameToString(text, HexBytes("02 44 02 FF 05 02 48 5E")));
    EXPECT_TRUE(text.empty());
    // Length 0x22 is 34, one above the limit of 33. The 45 bytes would be enough for it, so the
    // refusal comes from the limit alone.
    std::string tooLong = HexBytes("02 44 02 FF 22") + std::string(40, '\0');
    EXPECT_FALSE(CTervik_Send::TerSend_FrameToString(text, tooLong));
}

TEST(FrameText, HandAssembledBroadcastGetsCheckThenStuffing)
{
    std::string text = HexBytes("02 5A 01 FF 02 04 41");
    AppendFrameCheck(text);
    StuffStx(text);
    // The check bytes are computed over the undoubled bytes; only the length byte 02 is doubled.
    EXPECT_EQ(ToHex(text), "02 5A 01 FF 02 02 04 41 A1 6E");

    // With nothing after the first byte both sums are zero. StuffStx puts 02 in the first place
    // whatever stood there.
    std::string single = HexBytes("77");
    AppendFrameCheck(single);
    EXPECT_EQ(ToHex(single), "77 00 00");
    StuffStx(single);
    EXPECT_EQ(ToHex(single), "02 00 00");
}

// A sound read-block reply in undoubled form: 5 header bytes, 0x21 = 33 data bytes (02 and then
// 0x10 to 0x2F) and 2 check bytes make 40, with the check bytes at 38 and 39.
std::string ReadBlockReply()
{
    std::string reply = HexBytes("02 44 FF 01 21 02");
    for (int i = 0; i < 32; ++i)
    {
        reply.push_back(static_cast<char>(0x10 + i));
    }
    AppendFrameCheck(reply);
    return reply;
}

TEST(CheckFrame, Verdicts)
{
    const std::string good = ReadBlockReply();
    ASSERT_EQ(good.size(), 40u);
    // Takes the frame by value, so the shared sound reply stays unchanged between cases.
    auto withByte = [](std::string s, size_t i, uint8_t by)
    {
        s[i] = static_cast<char>(by);
        return s;
    };
    const uint8_t byCs1 = static_cast<uint8_t>(good[38]);
    const uint8_t byCs2 = static_cast<uint8_t>(good[39]);

    // Verdicts 4 and 8 stand for the first and second check byte and add up to 12 when both are
    // wrong; 16 means the length is impossible. Mode 1 finds the check bytes from the length byte,
    // at 5 + 33 = 38, so a trailing byte does no harm there, while in mode 0 it makes both fail.
    struct Case
    {
        const char* what;
        std::string reply;
        int iMode;
        int iVerdict;
    } cases[] = {
        {"good", good, 0, 0},
        {"acknowledgement", HexBytes("02 06 FF 01 00 06 17"), 0, 0},
        {"check byte 1 wrong", withByte(good, 38, byCs1 ^ 1), 0, 4},
        {"check byte 2 wrong", withByte(good, 39, byCs2 ^ 1), 0, 8},
        {"both wrong", withByte(withByte(good, 38, byCs1 ^ 1), 39, byCs2 ^ 1), 0, 12},
        {"data byte changed", withByte(good, 20, 0x99), 0, 12},
        {"41 bytes are checked", good + "x", 0, 12},
        {"42 bytes are refused", good + "xy", 0, 16},
        {"mode 1 reads behind the data", good + "x", 1, 0},
        {"length byte above 33", withByte(good, 4, 34), 0, 16},
        {"length byte 0xFF", withByte(good, 4, 0xFF), 1, 16},
        {"shorter than its length byte", good.substr(0, 39), 0, 16},
        {"shorter than any frame", HexBytes("02 06 FF 01"), 0, 16},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(CTervik_Send::TerSend_CheckFrame(c.reply, c.iMode), c.iVerdict) << c.what;
    }
}

TEST(TraceText, ReturnsTheTextWhole)
{
    // Long enough to expose a fixed-size buffer that would cut the text.
    const std::string long_(3000, 'x');
    EXPECT_EQ(SetTraceTextStr(long_), long_);
    EXPECT_EQ(SetTraceText("Block gelesen"), "Block gelesen");
    EXPECT_EQ(SetTraceText(nullptr), "");
}
} // namespace
