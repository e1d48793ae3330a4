// The 32-byte configuration block as it rides in read-block replies and write-block requests:
// its id, its two sums, the check of a received block, and the assembly of a write request.
//
// Frame layout (40 bytes before doubling):
//   @0 STX, @1 code, @2 destination, @3 source, @4 LEN 33, @5 block number,
//   @6 block id, @7..33 content, @34..35 sum, @36..37 weighted sum (MSB first), @38..39 check bytes

#include "protocol/TervikSend.h"

#include <algorithm>

namespace
{
constexpr int kBlockAt = 6;            // frame offset of block byte 0
constexpr int kBlockBytes = 32;        // block id, content, sums
constexpr int kSummedBytes = 28;       // the sums cover the id and the content
constexpr uint8_t kInvalidMark = 0xCD; // added to each sum byte: 51 less than correct

struct SBlockNumberId
{
    int iNumber;
    uint8_t byId;
    int iSlot;
};

constexpr SBlockNumberId kBlocks[] = {
    {TERSEND_BLOCKNR_STATOR_HEADER, 0x10, TERSEND_SLOT_STATOR_HEADER},
    {TERSEND_BLOCKNR_STATOR_HARDWARE, 0x12, TERSEND_SLOT_STATOR_HARDWARE},
    {TERSEND_BLOCKNR_STATOR_OPERATION, 0x13, TERSEND_SLOT_STATOR_OPERATION},
    {TERSEND_BLOCKNR_STATOR_SW_CONFIG, 0x14, TERSEND_SLOT_STATOR_SW_CONFIG},
    {TERSEND_BLOCKNR_SPARE, 0x15, -1},
    {TERSEND_BLOCKNR_ROTOR_HEADER, 0x40, TERSEND_SLOT_ROTOR_HEADER},
    {TERSEND_BLOCKNR_ROTOR_CALIB_FACTORY, 0x41, TERSEND_SLOT_ROTOR_CALIB_FACTORY},
    {TERSEND_BLOCKNR_ROTOR_CALIB_USER, 0x42, TERSEND_SLOT_ROTOR_CALIB_USER},
    {TERSEND_BLOCKNR_ROTOR_OPERATION, 0x43, TERSEND_SLOT_ROTOR_OPERATION},
};

// Every text is 41 characters, trailing blanks included, so the log lines up.
constexpr const char* kTextGood = "Block vollständig I.O. wird verwendet!   ";
constexpr const char* kTextEmpty = "Block-Str ist Leer! Alles 0x00 or 0xFF   ";
constexpr const char* kTextIdNotSet = "Block ID ist nicht gesetzt 0x00 or 0xFF  ";
constexpr const char* kTextIdUnknown = "Block ID ist nicht bekannt!              ";
constexpr const char* kTextSumWrong = "          CheckSumme stimmt nicht!       ";
constexpr const char* kTextWeightedWrong = "GewichteteCheckSumme stimmt nicht!       ";
constexpr const char* kTextTooShort = "Block-Str zu kurz! Weniger als 40 Bytes  ";

bool IsKnownBlockId(uint8_t byId)
{
    return std::any_of(std::begin(kBlocks), std::end(kBlocks),
                       [byId](const SBlockNumberId& b) { return b.byId == byId; });
}

// s is the plain 16-bit sum; w folds by 0xFFFF (end-around carry), so it can be 0xFFFF but a
// running value of 0x10000 becomes 1. The sensor computes it this way; 0x10000 would not match.
void ComputeSums(const uint8_t* pbyBlock, uint16_t& uSum, uint16_t& uWeighted)
{
    uint32_t s = 0;
    uint32_t w = 0;
    for (int i = 0; i < kSummedBytes; ++i)
    {
        s += pbyBlock[i];
        if (s > 0xFFFF)
        {
            s -= 0x10000;
        }
        w += s;
        if (w > 0xFFFF)
        {
            w -= 0xFFFF;
        }
    }
    uSum = static_cast<uint16_t>(s);
    uWeighted = static_cast<uint16_t>(w);
}

std::string DescriptionHead()
{
    return std::string(20, '\t') + " ";
}
} // namespace

uint8_t CTervik_Send::TerSend_BlockId(int iBlockNumber)
{
    for (const auto& b : kBlocks)
    {
        if (b.iNumber == iBlockNumber)
        {
            return b.byId;
        }
    }
    return 0xFF;
}

int CTervik_Send::TerSend_BlockSlotIndex(int iBlockNumber)
{
    for (const auto& b : kBlocks)
    {
        if (b.iNumber == iBlockNumber)
        {
            return b.iSlot;
        }
    }
    return -1;
}

void CTervik_Send::TerSend_BlockChecksum(uint8_t* pbyBlock)
{
    uint16_t uSum = 0;
    uint16_t uWeighted = 0;
    ComputeSums(pbyBlock, uSum, uWeighted);
    pbyBlock[28] = static_cast<uint8_t>(uSum >> 8);
    pbyBlock[29] = static_cast<uint8_t>(uSum);
    pbyBlock[30] = static_cast<uint8_t>(uWeighted >> 8);
    pbyBlock[31] = static_cast<uint8_t>(uWeighted);
}

int CTervik_Send::TerSend_CheckBlock(std::string_view reply, std::string* pDescription)
{
    if (reply.size() < static_cast<size_t>(TERSEND_BLOCK_FRAME_LEN))
    {
        if (pDescription != nullptr)
        {
            *pDescription = DescriptionHead() + kTextTooShort;
        }
        return TERSEND_BLOCK_TOO_SHORT;
    }
    uint8_t abyBlock[kBlockBytes];
    std::copy_n(reply.begin() + kBlockAt, kBlockBytes, reinterpret_cast<char*>(abyBlock));

    const auto isAll = [&abyBlock](uint8_t by)
    { return std::all_of(std::begin(abyBlock), std::end(abyBlock), [by](uint8_t b) { return b == by; }); };
    if (isAll(0x00) || isAll(0xFF))
    {
        if (pDescription != nullptr)
        {
            *pDescription = DescriptionHead() + kTextEmpty;
        }
        return TERSEND_BLOCK_EMPTY;
    }

    int iVerdict = 0;
    const uint8_t byId = abyBlock[0];
    if (byId == 0x00 || byId == 0xFF)
    {
        iVerdict |= TERSEND_BLOCK_ID_NOT_SET;
    }
    if (!IsKnownBlockId(byId))
    {
        iVerdict |= TERSEND_BLOCK_ID_UNKNOWN;
    }
    uint16_t uSum = 0;
    uint16_t uWeighted = 0;
    ComputeSums(abyBlock, uSum, uWeighted);
    if (abyBlock[28] != (uSum >> 8) || abyBlock[29] != (uSum & 0xFF))
    {
        iVerdict |= TERSEND_BLOCK_SUM_WRONG;
    }
    if (abyBlock[30] != (uWeighted >> 8) || abyBlock[31] != (uWeighted & 0xFF))
    {
        iVerdict |= TERSEND_BLOCK_WEIGHTED_SUM_WRONG;
    }

    if (pDescription != nullptr)
    {
        *pDescription = DescriptionHead();
        if (iVerdict == TERSEND_BLOCK_OK)
        {
            *pDescription += kTextGood;
        }
        const std::pair<int, const char*> bitTexts[] = {
            {TERSEND_BLOCK_WEIGHTED_SUM_WRONG, kTextWeightedWrong},
            {TERSEND_BLOCK_SUM_WRONG, kTextSumWrong},
            {TERSEND_BLOCK_ID_UNKNOWN, kTextIdUnknown},
            {TERSEND_BLOCK_ID_NOT_SET, kTextIdNotSet}};
        for (const auto& [iBit, pszText] : bitTexts)
        {
            if ((iVerdict & iBit) != 0)
            {
                *pDescription += pszText;
            }
        }
    }
    return iVerdict;
}

std::string CTervik_Send::TerSend_PadTo40(std::string_view text)
{
    std::string padded(text);
    if (padded.size() < static_cast<size_t>(TERSEND_BLOCK_FRAME_LEN))
    {
        padded.resize(TERSEND_BLOCK_FRAME_LEN, ' ');
    }
    return padded;
}

void CTervik_Send::TerSend_BuildWriteBlock(std::string& text, uint8_t byBlockNumber)
{
    // A kept read reply is always 40 bytes; a shorter text is padded rather than written past.
    text = TerSend_PadTo40(text);
    text[0] = static_cast<char>(TERSEND_STX);
    text[1] = static_cast<char>(TERSEND_WRITE_BLOCK);
    text[2] = static_cast<char>(m_byDestAddr);
    text[3] = static_cast<char>(m_bySrcAddr);
    text[4] = static_cast<char>(TERSEND_MAX_DATA);
    text[5] = static_cast<char>(byBlockNumber);
    text[6] = static_cast<char>(TerSend_BlockId(byBlockNumber));
    m_byExpectedCmd = TERSEND_ACK;
    m_iExpectedLen = 7;
}

std::string CTervik_Send::TerSend_FinishWriteFrame(std::string_view text, bool bInvalid)
{
    if (text.size() < static_cast<size_t>(TERSEND_BLOCK_FRAME_LEN))
    {
        return {};
    }
    uint8_t abyFrame[TERSEND_BLOCK_FRAME_LEN];
    std::copy_n(text.begin(), TERSEND_BLOCK_FRAME_LEN, reinterpret_cast<char*>(abyFrame));
    // A write request always carries 33 data bytes; a stray length byte would cut the frame short.
    abyFrame[4] = TERSEND_MAX_DATA;
    TerSend_BlockChecksum(abyFrame + kBlockAt);
    if (bInvalid)
    {
        for (int i = kBlockAt + kSummedBytes; i < kBlockAt + kBlockBytes; ++i)
        {
            abyFrame[i] = static_cast<uint8_t>(abyFrame[i] + kInvalidMark);
        }
    }
    uint8_t abyCheck[2];
    TerSend_FrameChecksum(abyFrame + 1, abyCheck, TERSEND_MAX_DATA + 3); // bytes 1..37
    abyFrame[38] = abyCheck[0];
    abyFrame[39] = abyCheck[1];
    std::string wire;
    TerSend_FrameToString(wire, std::string_view(reinterpret_cast<const char*>(abyFrame), sizeof abyFrame));
    return wire;
}
