/*
 * Builds request frames of the sensor protocol and checks reply frames. The request builders pass
 * code and data to BuildRequest or BuildRequestKeepLen, which assemble the plain frame, append the
 * check bytes and only then double the start bytes. Building a frame also records the expected
 * reply in the object, so that expectation belongs to the last frame built. Addresses have to be
 * set beforehand, because frames take them from the object. Replies are checked in undoubled form,
 * without touching object state. The free functions at the end serve hand-assembled frames and a
 * mutex-guarded trace buffer.
 */
#include "protocol/TervikSend.h"

#include <algorithm>
#include <mutex>

namespace
{
// Indexed by slot, so the order must match the TERSEND_SLOT_ constants.
constexpr const char* kBlockNames[TERSEND_BLOCK_COUNT] = {
    "Stator Header", "Stator Hardware",     "Stator Operation", "Stator SoftwareConfig",
    "Rotor  Header", "Rotor  FactoryCalib", "Rotor  UserCalib", "Rotor  Operation"};

// Plain char may be signed; without the cast a byte such as 0x80 could turn into a huge length.
// The caller checks the bounds.
uint8_t ByteAt(std::string_view text, size_t i)
{
    return static_cast<uint8_t>(text[i]);
}

// Doubles every start byte in the body so the receiver can find the real frame start.
void AppendStuffed(std::string& out, std::string_view body)
{
    for (char c : body)
    {
        out.push_back(c);
        if (static_cast<uint8_t>(c) == TERSEND_STX)
        {
            out.push_back(c);
        }
    }
}
} // namespace

CTervik_Send::CTervik_Send()
{
    for (int i = 0; i < TERSEND_BLOCK_COUNT; ++i)
    {
        m_aBlock[i].strName = kBlockNames[i];
    }
    for (int i = 0; i < 8; ++i)
    {
        // Bit 3, for example, gives 0x08 at index 3 and its clear mask 0xF7 at index 11.
        m_abyBitMask[i] = static_cast<uint8_t>(1u << i);
        m_abyBitMask[8 + i] = static_cast<uint8_t>(~(1u << i));
    }
    // 8 exponent and 23 mantissa bits are the IEEE 754 single-precision layout.
    const int iExponentBits = 8;
    const int iMantissaBits = 23;
    m_pFloat32 = std::make_unique<CFloat32>(&iExponentBits, &iMantissaBits);
}

CTervik_Send::~CTervik_Send() = default;

// Builds the sensor's acknowledgement just for its check bytes and drops the text. As a side
// effect the expected reply becomes an ACK of 7 bytes, so call this before building a request, not
// between a request and its reply.
int CTervik_Send::TerSend_SetAddresses(uint8_t byDest, uint8_t bySrc)
{
    m_byDestAddr = byDest;
    m_bySrcAddr = bySrc;
    m_byAddressesSet = 1;
    std::string scratch;
    TerSend_BuildAck(scratch, true);
    return 0;
}

void CTervik_Send::TerSend_BuildAck(std::string& text, bool bStore)
{
    std::string frame;
    frame.push_back(static_cast<char>(TERSEND_STX));
    frame.push_back(static_cast<char>(TERSEND_ACK));
    // The stored form is the acknowledgement the sensor sends, so its addresses are swapped.
    frame.push_back(static_cast<char>(bStore ? m_bySrcAddr : m_byDestAddr));
    frame.push_back(static_cast<char>(bStore ? m_byDestAddr : m_bySrcAddr));
    frame.push_back(0);
    AppendFrameCheck(frame);
    if (bStore)
    {
        // With LEN 0 the check bytes sit at 5 and 6. The second one depends on byte order: for
        // destination 1 and source 2 the stored form yields 09 20, while the unswapped frame
        // yields 09 1F.
        m_abyAckCheck[0] = ByteAt(frame, 5);
        m_abyAckCheck[1] = ByteAt(frame, 6);
    }
    TerSend_FrameToString(text, frame);
    m_byExpectedCmd = TERSEND_ACK;
    m_iExpectedLen = 7;
}

void CTervik_Send::TerSend_BuildNak(std::string& text)
{
    BuildRequest(&text, TERSEND_NAK, {}, TERSEND_NAK, 8);
}

void CTervik_Send::TerSend_BuildReadValues(std::string& text)
{
    BuildRequest(&text, TERSEND_READ_VALUES, {}, TERSEND_READ_VALUES, 16);
}

void CTervik_Send::TerSend_BuildStatusLong(std::string& text)
{
    BuildRequest(&text, TERSEND_STATUS_LONG, {}, TERSEND_STATUS_LONG, 21);
}

// The expected 40 bytes are a full frame: 33 data bytes plus 7 for header and check bytes.
void CTervik_Send::TerSend_BuildReadBlock(std::string* pText, uint8_t byBlock)
{
    m_byRequestedBlock = byBlock;
    const char data[1] = {static_cast<char>(byBlock)};
    BuildRequest(pText, TERSEND_READ_BLOCK, std::string_view(data, 1), TERSEND_READ_BLOCK, 40);
}

void CTervik_Send::TerSend_BuildControlOn(std::string& text)
{
    const char data[1] = {1};
    BuildRequestKeepLen(text, TERSEND_CONTROL, std::string_view(data, 1), TERSEND_CONTROL);
}

void CTervik_Send::TerSend_BuildControlOff(std::string& text)
{
    // The view needs its explicit length, since a zero byte read as a C string would be empty.
    const char data[1] = {0};
    BuildRequestKeepLen(text, TERSEND_CONTROL, std::string_view(data, 1), TERSEND_CONTROL);
}

void CTervik_Send::TerSend_BuildRestart(std::string& text)
{
    BuildRequestKeepLen(text, TERSEND_RESTART, {}, TERSEND_RESTART);
}

// The sensor confirms zeroing the angle with the same reply as a restart.
void CTervik_Send::TerSend_BuildAngleToZero(std::string& text)
{
    BuildRequestKeepLen(text, TERSEND_ANGLE_TO_ZERO, {}, TERSEND_RESTART);
}

void CTervik_Send::TerSend_BuildStartMeasureBoth(std::string& text)
{
    BuildStartMeasure(text, 'C');
}

void CTervik_Send::TerSend_BuildStartMeasureA(std::string& text)
{
    BuildStartMeasure(text, 'A');
}

void CTervik_Send::TerSend_BuildStartMeasureB(std::string& text)
{
    BuildStartMeasure(text, 'B');
}

void CTervik_Send::BuildStartMeasure(std::string& text, char cChannel)
{
    const char data[5] = {0x03, static_cast<char>(m_byRateCode), static_cast<char>(m_abyMeasureCfg[1]),
                          static_cast<char>(m_abyMeasureCfg[0]), cChannel};
    BuildRequestKeepLen(text, TERSEND_START_MEASURE, std::string_view(data, 5), TERSEND_START_MEASURE);
}

void CTervik_Send::BuildRequest(std::string* pText, uint8_t byCode, std::string_view data,
                                uint8_t byExpectedCmd, int iExpectedLen)
{
    // A null text still runs the whole build on a scratch string, so the expected code is set as
    // well.
    m_iExpectedLen = iExpectedLen;
    std::string scratch;
    BuildRequestKeepLen(pText == nullptr ? scratch : *pText, byCode, data, byExpectedCmd);
}

// Leaves m_iExpectedLen as the previous request or setter left it. Example: ControlOn with
// destination 1 and source 2 gives the plain frame 02 45 01 02 01 01 4A 67; on the wire the source
// address is doubled, making 02 45 01 02 02 01 01 4A 67.
void CTervik_Send::BuildRequestKeepLen(std::string& text, uint8_t byCode, std::string_view data,
                                       uint8_t byExpectedCmd)
{
    std::string frame;
    frame.push_back(static_cast<char>(TERSEND_STX));
    frame.push_back(static_cast<char>(byCode));
    frame.push_back(static_cast<char>(m_byDestAddr));
    frame.push_back(static_cast<char>(m_bySrcAddr));
    frame.push_back(static_cast<char>(data.size()));
    frame.append(data);
    // The sums cover the undoubled bytes, so this must come before the stuffing in
    // TerSend_FrameToString.
    AppendFrameCheck(frame);
    TerSend_FrameToString(text, frame);
    m_byExpectedCmd = byExpectedCmd;
}

// The first byte is a plain sum modulo 256, the second adds up the running values of the first.
// Bytes 200 and 50 give a = 200, 250 and c = 200, then 450 - 255 = 195.
void CTervik_Send::TerSend_FrameChecksum(const uint8_t* pbyFrom, uint8_t abyOut[2], int n)
{
    unsigned a = 0;
    unsigned c = 0;
    for (int i = 0; i <= n; ++i)
    {
        a += pbyFrom[i];
        if (a > 255)
        {
            a -= 256;
        }
        c += a;
        // End-around carry: the second check byte can be 255 but never wraps to 0.
        if (c > 255)
        {
            c -= 255;
        }
    }
    abyOut[0] = static_cast<uint8_t>(a);
    abyOut[1] = static_cast<uint8_t>(c);
}

bool CTervik_Send::TerSend_FrameToString(std::string& text, std::string_view frame)
{
    // Cleared before the frame is read, so the frame must not be a view into text.
    text.clear();
    if (frame.size() < 5)
    {
        return false;
    }
    const size_t nLen = ByteAt(frame, 4);
    if (nLen > TERSEND_MAX_DATA || frame.size() < nLen + 7)
    {
        return false;
    }
    text.push_back(static_cast<char>(TERSEND_STX));
    // LEN + 6 bytes from byte 1 reach through both check bytes, which are therefore doubled too
    // when they equal 0x02. Anything behind them is dropped.
    AppendStuffed(text, frame.substr(1, nLen + 6));
    return true;
}

int CTervik_Send::TerSend_CheckFrame(std::string_view reply, int iMode)
{
    // One byte more than the longest frame, 33 + 7 = 40, is still accepted.
    if (reply.size() > TERSEND_MAX_REPLY)
    {
        return TERSEND_FRAME_BAD_LENGTH;
    }
    // A length byte above 33, or fewer bytes than it announces, cannot be a frame; checking it would
    // read past the reply.
    if (reply.size() < 7)
    {
        return TERSEND_FRAME_BAD_LENGTH;
    }
    const size_t nLen = ByteAt(reply, 4);
    if (nLen > TERSEND_MAX_DATA || reply.size() < nLen + 7)
    {
        return TERSEND_FRAME_BAD_LENGTH;
    }

    uint8_t abyReceived[2];
    // Both modes pick the same bytes when the reply is exactly LEN + 7 long; they differ only if
    // extra bytes follow the frame.
    if (iMode == 1)
    {
        abyReceived[0] = ByteAt(reply, nLen + 5);
        abyReceived[1] = ByteAt(reply, nLen + 6);
    }
    else
    {
        abyReceived[0] = ByteAt(reply, reply.size() - 2);
        abyReceived[1] = ByteAt(reply, reply.size() - 1);
    }
    uint8_t abyComputed[2];
    // Skips the start byte and covers LEN + 4 bytes: code, two addresses, length and data.
    TerSend_FrameChecksum(reinterpret_cast<const uint8_t*>(reply.data()) + 1, abyComputed,
                          static_cast<int>(nLen) + 3);

    // The failures add up, so 12 means that both check bytes differ.
    int iVerdict = TERSEND_FRAME_OK;
    if (abyComputed[0] != abyReceived[0])
    {
        iVerdict += TERSEND_FRAME_CHECK1_WRONG;
    }
    if (abyComputed[1] != abyReceived[1])
    {
        iVerdict += TERSEND_FRAME_CHECK2_WRONG;
    }
    return iVerdict;
}

// Replaces the first byte with the start byte whatever it was; an empty text becomes a lone start
// byte. Run it once per frame, as a second pass would double the doubled bytes again.
void StuffStx(std::string& text)
{
    std::string stuffed;
    stuffed.reserve(text.size() * 2);
    stuffed.push_back(static_cast<char>(TERSEND_STX));
    if (text.size() > 1)
    {
        AppendStuffed(stuffed, std::string_view(text).substr(1));
    }
    text = std::move(stuffed);
}

void AppendFrameCheck(std::string& text)
{
    uint8_t abyCheck[2] = {0, 0};
    if (text.size() >= 2)
    {
        // The function takes the byte count minus one: a 5-byte header passes 3 and sums bytes 1
        // to 4. Texts under 2 bytes have nothing to sum and get 00 00.
        CTervik_Send::TerSend_FrameChecksum(reinterpret_cast<const uint8_t*>(text.data()) + 1, abyCheck,
                                            static_cast<int>(text.size()) - 2);
    }
    text.push_back(static_cast<char>(abyCheck[0]));
    text.push_back(static_cast<char>(abyCheck[1]));
}

namespace
{
constexpr size_t kTraceBufferSize = 1024;
std::mutex g_traceMutex;
char g_achTraceBuffer[kTraceBufferSize];
} // namespace

void CopyToTraceBuffer(std::string_view text)
{
    const std::lock_guard<std::mutex> lock(g_traceMutex);
    // Cuts at 1024 bytes and writes no terminator; after a shorter text the tail of an earlier one
    // stays in the buffer.
    std::copy_n(text.data(), std::min(text.size(), kTraceBufferSize), g_achTraceBuffer);
}

// Null counts as empty text. The copy ends at the first zero byte, so frames, which may contain
// zeros, need SetTraceTextStr.
std::string SetTraceText(const char* pszText)
{
    std::string text = pszText == nullptr ? std::string() : std::string(pszText);
    CopyToTraceBuffer(text);
    return text;
}

std::string SetTraceTextStr(std::string_view text)
{
    CopyToTraceBuffer(text);
    return std::string(text);
}
