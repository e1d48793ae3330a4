// The block ids come from the codec's own table, which the other tests also build their replies
// with; here they are held against the ids a sensor actually stores, written out by hand.

#include <gtest/gtest.h>

#include "protocol/TervikSend.h"
#include "tests/protocol/HexBytes.h"

namespace
{
TEST(BlockIdTable, EveryBlockNumberHasTheIdTheSensorStores)
{
    const std::pair<int, int> table[] = {{0x00, 0x10}, {0x01, 0x12}, {0x02, 0x13}, {0x03, 0x14}, {0x04, 0x15},
                                         {0x80, 0x40}, {0x81, 0x41}, {0x82, 0x42}, {0x83, 0x43}};
    for (const auto& [iNumber, iId] : table)
        EXPECT_EQ(CTervik_Send::TerSend_BlockId(iNumber), iId) << "block " << iNumber;
    EXPECT_EQ(CTervik_Send::TerSend_BlockId(0x05), 0xFF);
}

TEST(BlockIdTable, AHandWrittenSoftwareConfigurationBlockReadsAsSound)
{
    // Id 0x14, kind 4, everything else zero; sum 0x0018 and weighted sum 0x029C worked out by hand.
    std::string strReply = HexBytes("02 44 FF 01 21 03 14 04");
    strReply += std::string(26, '\0');
    strReply += HexBytes("00 18 02 9C");
    AppendFrameCheck(strReply);
    EXPECT_EQ(CTervik_Send::TerSend_CheckBlock(strReply), TERSEND_BLOCK_OK);
    // With an id no block has (0x11) the same bytes are not sound, whatever the sums say.
    std::string strWrongId = strReply;
    strWrongId[6] = 0x11;
    EXPECT_NE(CTervik_Send::TerSend_CheckBlock(strWrongId) & 2, 0);
}
} // namespace
