/*
 * Tests the codec's block handling: the two block sums, the verdict on a read reply, and the way
 * from a kept reply to a write request. The plain sum adds block bytes 0..27; the weighted sum
 * adds up the running plain sum after each byte, so byte 0 counts 28 times and byte 27 once. For
 * writing, TerSend_BuildWriteBlock puts a new head on the reply, then TerSend_FinishWriteFrame
 * renews the sums and check bytes and doubles 0x02 bytes.
 */
#include "BlockFixture.h"
#include "HexBytes.h"
#include "protocol/TervikSend.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Opens an expected description once, however many findings follow. It is defined above kVerdicts
// because globals in one source file are initialized in order.
const std::string kHead = std::string(20, '\t') + " ";

std::string BlockBytes32(std::vector<uint8_t> bytes)
{
    // Fills up with zeros, which also leaves room for the four sum bytes; anything beyond 32 bytes
    // would be cut off.
    bytes.resize(32, 0);
    return std::string(bytes.begin(), bytes.end());
}

// Sums of block bytes 0..27 written as block bytes 28..31.
struct SumCase
{
    // Becomes part of the test name, so it has to be unique in its table and use only letters,
    // digits and underscores.
    const char* name;
    std::vector<uint8_t> block; // bytes 0..27, missing ones 0
    const char* sums;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of its
// type. Without it a failing case would be shown as raw bytes.
void PrintTo(const SumCase& c, std::ostream* os)
{
    *os << c.name;
}

class BlockSumTest : public ::testing::TestWithParam<SumCase>
{
};

TEST_P(BlockSumTest, WritesBothSumsMostSignificantFirst)
{
    std::string block = BlockBytes32(GetParam().block);
    CTervik_Send::TerSend_BlockChecksum(reinterpret_cast<uint8_t*>(block.data()));
    EXPECT_EQ(ToHex(block.substr(28)), GetParam().sums);
}

std::vector<uint8_t> AllFfWith(uint8_t byId, int iAt, uint8_t by)
{
    // iAt counts from the block start and must be 1..27, since 0 would overwrite the id. Passing
    // 0xFF as by leaves the plain run of 0xFF.
    std::vector<uint8_t> b(28, 0xFF);
    b[0] = byId;
    b[static_cast<size_t>(iAt)] = by;
    return b;
}

// IdOnly: 0x10 * 28 = 448 = 0x01C0. In the second case the weighted total is 67 * 28 + 255 * 378 =
// 98266, and less 65535 that is 32731 = 0x7FDB. The third has byte 3 lower by 26, which counts 25
// times: 98266 - 650 - 65535 = 32081 = 0x7D51.
const SumCase kSums[] = {
    {"IdOnly", {0x10}, "00 10 01 C0"},
    // The weighted sum passes 0xFFFF: folding by 0xFFFF gives 7F DB where 0x10000 would give 7F DA.
    {"WeightedFoldsBy0xFFFF", AllFfWith(0x43, 1, 0xFF), "1B 28 7F DB"},
    // Here the running weighted sum is exactly 0x10000 at byte 22 and becomes 1, not 0.
    {"RunningValue0x10000BecomesOne", AllFfWith(0x43, 3, 0xE5), "1B 0E 7D 51"},
};

INSTANTIATE_TEST_SUITE_P(Blocks, BlockSumTest, ::testing::ValuesIn(kSums),
                         [](const auto& info) { return std::string(info.param.name); });

struct VerdictCase
{
    const char* name;
    std::string reply;
    // The findings add up as bits: 1 for an id of 0x00 or 0xFF, 2 for an unknown id, 4 for the
    // plain sum, 8 for the weighted sum, 16 for a short reply. 255 stands alone for a block that
    // is all 0x00 or all 0xFF.
    int iVerdict;
    std::string description;
};

void PrintTo(const VerdictCase& c, std::ostream* os)
{
    *os << c.name;
}

std::string ReplyWithBlock(const std::string& block32)
{
    std::string reply = MakeReadReply(0, {});
    // block32 has to be exactly 32 bytes, or the reply changes its length. The frame check bytes
    // keep their old values, which the block verdict does not depend on.
    reply.replace(6, 32, block32);
    return reply;
}

std::string ReplyWithSummedBlock(std::vector<uint8_t> block28)
{
    // With matching sums, only the id can be at fault. The callers set a second byte of 0x01 so
    // that id 0x00 does not make an all-zero block, which would give 255 instead of 3.
    std::string block = BlockBytes32(std::move(block28));
    CTervik_Send::TerSend_BlockChecksum(reinterpret_cast<uint8_t*>(block.data()));
    return ReplyWithBlock(block);
}

std::string WithByte(std::string text, size_t i, uint8_t by)
{
    text[i] = static_cast<char>(by);
    return text;
}

class BlockVerdictTest : public ::testing::TestWithParam<VerdictCase>
{
};

TEST_P(BlockVerdictTest, GivesVerdictAndDescription)
{
    // The old text shows that the description is replaced, not appended to.
    std::string description = "old";
    EXPECT_EQ(CTervik_Send::TerSend_CheckBlock(GetParam().reply, &description), GetParam().iVerdict);
    EXPECT_EQ(description, GetParam().description);
    EXPECT_EQ(CTervik_Send::TerSend_CheckBlock(GetParam().reply), GetParam().iVerdict);
}

// The plain sum is 0x43 + 0x12 + 0x34 = 0x89 and the weighted sum 0x096E, so 0x00 at offset 35
// spoils only the first and 0x77 at 36 only the second. A changed id at offset 6 spoils both.
const std::string kGood = MakeReadReply(0x83, {{7, 0x12}, {33, 0x34}});

const VerdictCase kVerdicts[] = {
    {"Good", kGood, 0, kHead + "Block vollständig I.O. wird verwendet!   "},
    {"AllZero", ReplyWithBlock(std::string(32, '\x00')), 255,
     kHead + "Block-Str ist Leer! Alles 0x00 or 0xFF   "},
    {"AllFF", ReplyWithBlock(std::string(32, '\xFF')), 255,
     kHead + "Block-Str ist Leer! Alles 0x00 or 0xFF   "},
    {"IdZeroGoodSums", ReplyWithSummedBlock({0x00, 0x01}), 3,
     kHead + "Block ID ist nicht bekannt!              " + "Block ID ist nicht gesetzt 0x00 or 0xFF  "},
    {"IdFFGoodSums", ReplyWithSummedBlock({0xFF, 0x01}), 3,
     kHead + "Block ID ist nicht bekannt!              " + "Block ID ist nicht gesetzt 0x00 or 0xFF  "},
    {"Id0x11Unknown", ReplyWithSummedBlock({0x11, 0x01}), 2,
     kHead + "Block ID ist nicht bekannt!              "},
    {"SumWrong", WithByte(kGood, 35, 0x00), 4, kHead + "          CheckSumme stimmt nicht!       "},
    {"WeightedSumWrong", WithByte(kGood, 36, 0x77), 8, kHead + "GewichteteCheckSumme stimmt nicht!       "},
    {"BothSumsWrongUnknownId", WithByte(kGood, 6, 0x11), 14,
     kHead + "GewichteteCheckSumme stimmt nicht!       " + "          CheckSumme stimmt nicht!       " +
         "Block ID ist nicht bekannt!              "},
    // Fewer than 40 bytes hold no block; nothing past the reply is read.
    {"ShortReply", kGood.substr(0, 39), 16, kHead + "Block-Str zu kurz! Weniger als 40 Bytes  "},
    {"EmptyReply", "", 16, kHead + "Block-Str zu kurz! Weniger als 40 Bytes  "},
};

INSTANTIATE_TEST_SUITE_P(Blocks, BlockVerdictTest, ::testing::ValuesIn(kVerdicts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BlockPad, PadsShortTextsWithBlanksOnly)
{
    // 9 characters and 31 blanks make 40; texts of 40 bytes or more come back unchanged.
    const std::string padded = CTervik_Send::TerSend_PadTo40("leer READ");
    EXPECT_EQ(padded, "leer READ" + std::string(31, ' '));
    EXPECT_EQ(CTervik_Send::TerSend_PadTo40(kGood), kGood);
    const std::string longer = kGood + "xyz";
    EXPECT_EQ(CTervik_Send::TerSend_PadTo40(longer), longer);
}

struct WriteHeadCase
{
    const char* name;
    uint8_t byNumber;
    uint8_t byId;
};

void PrintTo(const WriteHeadCase& c, std::ostream* os)
{
    *os << c.name;
}

class WriteBlockHeadTest : public ::testing::TestWithParam<WriteHeadCase>
{
};

TEST_P(WriteBlockHeadTest, TurnsTheReadReplyIntoTheRequestHead)
{
    CTervik_Send codec;
    codec.TerSend_SetAddresses(1, 0xFF);
    // The reply is from block 0x83, while the cases ask for other numbers too: the number and id
    // in the request come from the argument, not from the reply. The 0x02 at offset 20 must still
    // be single here, as doubling belongs to the finishing step.
    const std::string reply = MakeReadReply(0x83, {{7, 0xAB}, {20, 0x02}, {33, 0xCD}});
    std::string text = reply;
    codec.TerSend_BuildWriteBlock(text, GetParam().byNumber);
    ASSERT_EQ(text.size(), 40u);
    EXPECT_EQ(ToHex(text.substr(0, 7)), "02 46 01 FF 21 " + ToHex(std::string(1, char(GetParam().byNumber))) +
                                            " " + ToHex(std::string(1, char(GetParam().byId))));
    EXPECT_EQ(text.substr(7), reply.substr(7)) << "content, sums and check bytes stay as read";
    // Building the request also sets which answer the codec expects next.
    EXPECT_EQ(codec.TerSend_GetExpectedCmd(), 0x06);
    EXPECT_EQ(codec.TerSend_GetExpectedLen(), 7);
}

// A number without an id is not refused here; the head simply carries 0xFF as its id.
const WriteHeadCase kWriteHeads[] = {
    {"StatorOperation", 2, 0x13},
    {"RotorOperation", 0x83, 0x43},
    {"SpareBlock4", 4, 0x15},
    {"NumberWithoutId", 7, 0xFF},
};

INSTANTIATE_TEST_SUITE_P(Blocks, WriteBlockHeadTest, ::testing::ValuesIn(kWriteHeads),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WriteBlock, ShortTextIsPaddedNotWrittenPast)
{
    CTervik_Send codec;
    codec.TerSend_SetAddresses(1, 0xFF);
    // The head alone takes 7 bytes and the text has only 9, so the text must grow to 40 before it
    // can pass as a frame.
    std::string text = "leer READ";
    codec.TerSend_BuildWriteBlock(text, 2);
    ASSERT_EQ(text.size(), 40u);
    EXPECT_EQ(ToHex(text.substr(0, 7)), "02 46 01 FF 21 02 13");
}

struct FinishCase
{
    const char* name;
    bool bInvalid;
    const char* wire;
};

void PrintTo(const FinishCase& c, std::ostream* os)
{
    *os << c.name;
}

class FinishWriteFrameTest : public ::testing::TestWithParam<FinishCase>
{
};

// A stator-operation block with a time stamp and a 0x02 content byte, which goes out doubled.
TEST_P(FinishWriteFrameTest, GivesExactWireText)
{
    CTervik_Send codec;
    codec.TerSend_SetAddresses(1, 0xFF);
    // The reply starts with a wrong plain sum, so the exact wire text also proves that finishing
    // computes the sums afresh.
    std::string text = MakeReadReply(2, {{7, 0x5C}, {8, 0x7E}, {9, 0x8A}, {10, 0x5D}, {12, 0x02}}, true);
    codec.TerSend_BuildWriteBlock(text, 2);
    EXPECT_EQ(ToHex(CTervik_Send::TerSend_FinishWriteFrame(text, GetParam().bInvalid)), GetParam().wire);
}

// The block number 0x02 is doubled as well, but the leading 0x02 is not, so 40 bytes go out as 42.
// The valid sums are 0x01D6 and 0x2EF2; in the invalid case 01 becomes CE and D6 becomes A3. The
// last two bytes differ because they are computed over the spoiled sums.
const FinishCase kFinishes[] = {
    {"Valid", false,
     "02 46 01 FF 21 02 02 13 5C 7E 8A 5D 00 02 02 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
     "00 "
     "00 01 D6 2E F2 36 EB"},
    // Each sum byte 0xCD (mod 256) higher, i.e. 51 lower, than correct.
    {"Invalid", true,
     "02 46 01 FF 21 02 02 13 5C 7E 8A 5D 00 02 02 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
     "00 "
     "00 CE A3 FB BF 6A EE"},
};

INSTANTIATE_TEST_SUITE_P(Blocks, FinishWriteFrameTest, ::testing::ValuesIn(kFinishes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FinishWriteFrame, InvalidBlockReadsBackWithVerdict12AndContentIntact)
{
    CTervik_Send codec;
    codec.TerSend_SetAddresses(1, 0xFF);
    const std::string reply = MakeReadReply(0x82, {{11, 0x80}, {27, 0x00}, {28, 0xFA}});
    for (bool bInvalid : {false, true})
    {
        // Each pass needs a fresh copy, because building the request changes the text.
        std::string text = reply;
        codec.TerSend_BuildWriteBlock(text, 0x82);
        const std::string frame = Unstuff(CTervik_Send::TerSend_FinishWriteFrame(text, bInvalid));
        ASSERT_EQ(frame.size(), 40u);
        EXPECT_EQ(CTervik_Send::TerSend_CheckFrame(frame), TERSEND_FRAME_OK);
        // 12 is 4 + 8: both sums are wrong, while the id is still known and the frame check still
        // passes. An invalid block thus arrives as a sound frame.
        EXPECT_EQ(CTervik_Send::TerSend_CheckBlock(frame), bInvalid ? 12 : 0);
        // Compares the id and content, offsets 6..33, and stops before the sums, which differ on
        // purpose in the invalid pass.
        EXPECT_EQ(frame.substr(6, 28), reply.substr(6, 28));
    }
}

TEST(FinishWriteFrame, RefusesTextsShorterThanAFrame)
{
    // 39 is one byte too few. Unlike the building step, finishing does not pad but returns an
    // empty text.
    EXPECT_EQ(CTervik_Send::TerSend_FinishWriteFrame(std::string(39, '\x01'), false), "");
    EXPECT_EQ(CTervik_Send::TerSend_FinishWriteFrame("", true), "");
}
} // namespace
