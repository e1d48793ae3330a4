#include "tools/sensorsim/SimFrameReader.h"

#include "../protocol/HexBytes.h"
#include "protocol/TervikSend.h"

#include <gtest/gtest.h>

namespace
{
struct ReaderCase
{
    const char* pszName;
    const char* pszWire;
    std::vector<std::string> codes; // hex of code, dest, src, data of each frame found
    std::vector<bool> checks;
    int nDropped;
};

void PrintTo(const ReaderCase& c, std::ostream* os)
{
    *os << c.pszName;
}

std::string Head(const SSimRequest& r)
{
    return ToHex(
        std::string{static_cast<char>(r.byCode), static_cast<char>(r.byDest), static_cast<char>(r.bySrc)} +
        r.data);
}

class FrameReaderCases : public ::testing::TestWithParam<ReaderCase>
{
};

void ExpectFrames(const ReaderCase& c, const std::vector<SSimRequest>& found, int nDropped)
{
    ASSERT_EQ(found.size(), c.codes.size());
    for (size_t i = 0; i < found.size(); ++i)
    {
        EXPECT_EQ(Head(found[i]), c.codes[i]) << "frame " << i;
        EXPECT_EQ(found[i].bCheckOk, c.checks[i]) << "frame " << i;
    }
    EXPECT_EQ(nDropped, c.nDropped);
}

// The same bytes give the same frames whether they come in one piece or one byte at a time.
TEST_P(FrameReaderCases, CutsFramesInOnePieceAndBytewise)
{
    const ReaderCase& c = GetParam();
    const std::string wire = HexBytes(c.pszWire);
    {
        CSimFrameReader reader;
        SCOPED_TRACE("one piece");
        const auto found = reader.Feed(wire);
        ExpectFrames(c, found, reader.DroppedBytes());
    }
    {
        CSimFrameReader reader;
        std::vector<SSimRequest> found;
        for (char ch : wire)
        {
            for (SSimRequest& r : reader.Feed(std::string(1, ch)))
                found.push_back(std::move(r));
        }
        SCOPED_TRACE("bytewise");
        ExpectFrames(c, found, reader.DroppedBytes());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Wire, FrameReaderCases,
    ::testing::Values(
        ReaderCase{"StatusRequest", "02 42 01 FF 00 42 0A", {"42 01 FF"}, {true}, 0},
        ReaderCase{"NoiseBeforeTheStart", "55 AA 02 42 01 FF 00 42 0A", {"42 01 FF"}, {true}, 2},
        // Address and block number 2 are doubled on the wire.
        ReaderCase{"DoubledStartBytes", "02 44 02 02 FF 01 02 02 48 5E", {"44 02 FF 02"}, {true}, 0},
        ReaderCase{"WrongCheckByteIsMarked", "02 42 01 FF 00 42 0B", {"42 01 FF"}, {false}, 0},
        // A lone start byte inside a frame begins the next one: the broken frame is dropped.
        ReaderCase{"TruncatedFrameThenNext", "02 44 01 FF 01 02 42 01 FF 00 42 0A", {"42 01 FF"}, {true}, 5},
        ReaderCase{"LengthAboveThirtyThree", "02 46 01 FF 30 02 42 01 FF 00 42 0A", {"42 01 FF"}, {true}, 5},
        ReaderCase{"TwoFramesInOneChunk",
                   "02 42 01 FF 00 42 0A 02 44 01 FF 01 00 45 58",
                   {"42 01 FF", "44 01 FF 00"},
                   {true, true},
                   0}),
    [](const auto& info) { return std::string(info.param.pszName); });

// Every address, whatever its check bytes come to (0x02 among them), reads back as sent.
TEST(FrameReader, ReadsEveryAddressTheCodecCanSend)
{
    for (int iDest = 0; iDest < 256; ++iDest)
    {
        CTervik_Send codec;
        codec.TerSend_SetAddresses(static_cast<uint8_t>(iDest), 0xFF);
        std::string request;
        codec.TerSend_BuildReadBlock(&request, 0x02);
        CSimFrameReader reader;
        const auto found = reader.Feed(request);
        ASSERT_EQ(found.size(), 1u) << "address " << iDest;
        EXPECT_EQ(found[0].byDest, iDest);
        EXPECT_EQ(found[0].data, std::string(1, '\x02'));
        EXPECT_TRUE(found[0].bCheckOk) << "address " << iDest;
    }
}

// A frame cut off right after a lone 0x02 would swallow the next frame's start as its doubled
// partner; the sensor forgets such a frame once the line has been quiet.
TEST(FrameReader, ForgottenPartialFrameLetsTheNextOneThrough)
{
    CSimFrameReader reader;
    EXPECT_TRUE(reader.Feed(HexBytes("02 44 01 FF 01 02")).empty());
    EXPECT_TRUE(reader.HasPartialFrame());
    reader.DropPartialFrame();
    const auto found = reader.Feed(HexBytes("02 42 01 FF 00 42 0A"));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].byCode, 'B');
}

} // namespace
