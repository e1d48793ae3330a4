// Replies and block texts from outside, random or damaged, fed to the codec's checks and parsers:
// nothing is read past the input (the sanitizer builds watch that), every verdict is one the codec
// documents, and damage inside a frame or a block is never passed as sound.

#include "BlockFixture.h"
#include "HexBytes.h"
#include "protocol/Cp1252.h"
#include "protocol/SensorRecord.h"
#include "protocol/TervikSend.h"
#include "tests/protocol/RandomBytes.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace
{
// Every cut of a sound frame, and the frame with one byte changed at each place (a random new
// value), each paired with the position changed (-1 for a cut).
struct Damaged
{
    std::string bytes;
    int iChangedAt;
};

std::vector<Damaged> DamagedForms(const std::string& sound, std::mt19937& rng)
{
    std::vector<Damaged> forms;
    for (size_t n = 0; n < sound.size(); ++n)
    {
        forms.push_back({sound.substr(0, n), -1});
    }
    for (size_t i = 0; i < sound.size(); ++i)
    {
        std::string changed = sound;
        changed[i] = static_cast<char>(changed[i] ^ std::uniform_int_distribution<int>(1, 255)(rng));
        forms.push_back({changed, static_cast<int>(i)});
    }
    return forms;
}

// A reply frame from sensor 1 to the program with the given code and data, check bytes in place.
std::string MakeReply(char cCode, const std::string& data)
{
    std::string frame = {'\x02', cCode, '\xFF', '\x01', static_cast<char>(data.size())};
    frame += data;
    AppendFrameCheck(frame);
    return frame;
}

const uint8_t kBlockNumbers[] = {TERSEND_BLOCKNR_STATOR_HEADER,    TERSEND_BLOCKNR_STATOR_HARDWARE,
                                 TERSEND_BLOCKNR_STATOR_OPERATION, TERSEND_BLOCKNR_STATOR_SW_CONFIG,
                                 TERSEND_BLOCKNR_ROTOR_HEADER,     TERSEND_BLOCKNR_ROTOR_CALIB_FACTORY,
                                 TERSEND_BLOCKNR_ROTOR_CALIB_USER, TERSEND_BLOCKNR_ROTOR_OPERATION};

// A sound read-block reply of the block number with random content bytes.
std::string RandomBlockReply(uint8_t byNumber, std::mt19937& rng)
{
    std::vector<std::pair<int, uint8_t>> content;
    for (int i = 7; i <= 33; ++i)
    {
        content.emplace_back(i, static_cast<uint8_t>(rng() & 0xFF));
    }
    return MakeReadReply(byNumber, content);
}

void ExpectFrameHelpersStayInside(const std::string& reply)
{
    const int iVerdict0 = CTervik_Send::TerSend_CheckFrame(reply, 0);
    const int iVerdict1 = CTervik_Send::TerSend_CheckFrame(reply, 1);
    const std::set<int> documented = {0, 4, 8, 12, 16};
    EXPECT_TRUE(documented.count(iVerdict0)) << iVerdict0;
    EXPECT_TRUE(documented.count(iVerdict1)) << iVerdict1;

    const bool bWhole = reply.size() >= 5 && static_cast<uint8_t>(reply[4]) <= TERSEND_MAX_DATA &&
                        reply.size() >= static_cast<uint8_t>(reply[4]) + 7u;
    if (!bWhole || reply.size() > TERSEND_MAX_REPLY)
    {
        EXPECT_EQ(iVerdict0, TERSEND_FRAME_BAD_LENGTH);
    }
    std::string wire = "untouched";
    const bool bWritten = CTervik_Send::TerSend_FrameToString(wire, reply);
    EXPECT_EQ(bWritten, bWhole);
    // The wire text is a start byte and the rest of the frame up to its check bytes, no byte more
    // or less.
    if (bWhole)
    {
        EXPECT_EQ(ToHex(Unstuff(wire)), ToHex("\x02" + reply.substr(1, static_cast<uint8_t>(reply[4]) + 6u)));
    }
    else
    {
        EXPECT_EQ(wire, "");
    }

    SStatusLong status;
    std::string strDescription;
    EXPECT_EQ(CTervik_Send::TerSend_DecodeStatusLong(reply, status, &strDescription), reply.size() >= 18);
    EXPECT_EQ(status.bWatchdogPresent, reply.size() >= 19);

    int64_t iTime = -1;
    std::string strDate;
    uint32_t uRaw = 0;
    EXPECT_EQ(CTervik_Send::TerSend_BlockDateText(reply, &iTime, nullptr, &strDate, &uRaw),
              reply.size() >= 11);
    if (reply.size() >= 11)
    {
        EXPECT_EQ(iTime, static_cast<int64_t>(uRaw));
        EXPECT_FALSE(strDate.empty());
    }
}

TEST(MalformedReplies, FrameChecksAndHelpersNeverReadPastTheReplyNorPassDamage)
{
    UseBerlinTime();
    std::mt19937 rng(1234);
    std::vector<std::string> sound = {MakeReply('B', std::string(14, '\x02')),
                                      MakeReply('A', "\x01\x02\x03\x04\x05\x06\x07\x08\x09"),
                                      MakeReply(TERSEND_ACK, ""), MakeReply('Z', "\x03\x19\x00\x00\x43")};
    for (uint8_t byNumber : kBlockNumbers)
    {
        sound.push_back(RandomBlockReply(byNumber, rng));
    }
    for (const std::string& frame : sound)
    {
        ASSERT_EQ(CTervik_Send::TerSend_CheckFrame(frame, 0), TERSEND_FRAME_OK);
        ExpectFrameHelpersStayInside(frame);
        for (const Damaged& d : DamagedForms(frame, rng))
        {
            ExpectFrameHelpersStayInside(d.bytes);
            // The start byte is not checked and a changed length byte moves the check bytes; any
            // other change must fail the check.
            if (d.iChangedAt != 0 && d.iChangedAt != 4)
            {
                EXPECT_NE(CTervik_Send::TerSend_CheckFrame(d.bytes, 1), TERSEND_FRAME_OK) << d.iChangedAt;
            }
        }
    }
    for (int i = 0; i < 3000; ++i)
    {
        std::string bytes = RandomBytes(rng, 300);
        if (i % 2 == 0 && bytes.size() > 4)
        {
            bytes[4] = static_cast<char>(rng() % 40); // mostly plausible lengths, so the checks run
        }
        ExpectFrameHelpersStayInside(bytes);
    }
}

using Take = std::function<int(CTervik_Send&, std::string_view, SSensorRecord&)>;

const Take kTakes[] = {
    [](CTervik_Send& c, std::string_view r, SSensorRecord& s) { return c.TerSend_TakeStatorHeader(r, s); },
    [](CTervik_Send& c, std::string_view r, SSensorRecord& s) { return c.TerSend_TakeStatorHardware(r, s); },
    [](CTervik_Send& c, std::string_view r, SSensorRecord& s) { return c.TerSend_TakeStatorOperation(r, s); },
    [](CTervik_Send& c, std::string_view r, SSensorRecord& s)
    { return c.TerSend_TakeStatorSoftwareConfiguration(r, s); },
    [](CTervik_Send& c, std::string_view r, SSensorRecord& s) { return c.TerSend_TakeRotorHeader(r, s); },
    [](CTervik_Send& c, std::string_view r, SSensorRecord& s)
    { return c.TerSend_TakeRotorCalibFactory(r, s); },
    [](CTervik_Send& c, std::string_view r, SSensorRecord& s) { return c.TerSend_TakeRotorCalibUser(r, s); },
    [](CTervik_Send& c, std::string_view r, SSensorRecord& s) { return c.TerSend_TakeRotorOperation(r, s); },
};

// Runs the block's parser on the text; the verdict is that of the block check, and the parser says
// sound only when the block bytes are those of the sound reply.
void ExpectParsedWithTheCheckVerdict(int iBlock, const std::string& text, const std::string& sound)
{
    CTervik_Send codec;
    SSensorRecord rec;
    const int iVerdict = kTakes[iBlock](codec, text, rec);
    const std::string padded = CTervik_Send::TerSend_PadTo40(text);
    std::string strDescription;
    EXPECT_EQ(iVerdict, CTervik_Send::TerSend_CheckBlock(padded, &strDescription));
    EXPECT_FALSE(strDescription.empty());
    EXPECT_EQ(codec.TerSend_GetBlockSlot(CTervik_Send::TerSend_BlockSlotIndex(kBlockNumbers[iBlock])).strRead,
              text);
    if (iVerdict == TERSEND_BLOCK_OK && !sound.empty())
    {
        EXPECT_EQ(padded.substr(6, 32), sound.substr(6, 32)) << "block " << iBlock;
    }
}

TEST(MalformedReplies, BlockParsersReadOnlyTheReplyAndNeverPassADamagedBlock)
{
    UseBerlinTime();
    std::mt19937 rng(4321);
    for (int iBlock = 0; iBlock < TERSEND_BLOCK_COUNT; ++iBlock)
    {
        const std::string sound = RandomBlockReply(kBlockNumbers[iBlock], rng);
        ExpectParsedWithTheCheckVerdict(iBlock, sound, sound);
        EXPECT_EQ(CTervik_Send::TerSend_CheckBlock(sound), TERSEND_BLOCK_OK);
        for (const Damaged& d : DamagedForms(sound, rng))
        {
            ExpectParsedWithTheCheckVerdict(iBlock, d.bytes, sound);
        }
        for (int i = 0; i < 200; ++i)
        {
            ExpectParsedWithTheCheckVerdict(iBlock, RandomBytes(rng, 300), "");
        }
    }
}

bool IsValidUtf8(const std::string& text)
{
    for (size_t i = 0; i < text.size();)
    {
        const auto by = static_cast<uint8_t>(text[i]);
        const size_t nMore = by < 0x80 ? 0 : (by & 0xE0) == 0xC0 ? 1 : (by & 0xF0) == 0xE0 ? 2 : 9;
        if (nMore == 9 || (nMore == 1 && by < 0xC2) || i + nMore >= text.size())
        {
            return false;
        }
        for (size_t k = 1; k <= nMore; ++k)
        {
            if ((static_cast<uint8_t>(text[i + k]) & 0xC0) != 0x80)
            {
                return false;
            }
        }
        i += nMore + 1;
    }
    return true;
}

TEST(MalformedTexts, BlockTextConversionTakesAnyBytes)
{
    std::mt19937 rng(77);
    for (int i = 0; i < 2000; ++i)
    {
        const std::string bytes = RandomBytes(rng, 300);
        const std::string utf8 = Cp1252::ToUtf8(bytes);
        EXPECT_TRUE(IsValidUtf8(utf8));
        EXPECT_EQ(Cp1252::FromUtf8(utf8), bytes);
        // Random bytes read as UTF-8: at most one byte out per byte in.
        EXPECT_LE(Cp1252::FromUtf8(bytes).size(), bytes.size());
    }
}
} // namespace
