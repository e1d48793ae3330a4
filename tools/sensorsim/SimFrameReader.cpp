/*
 * Cuts a byte stream into request frames and undoes the doubling of 0x02. Feed passes each byte to
 * TakeByte, which finds the frame starts, and AppendFrameByte completes a frame once its length
 * byte says so. The state lives in members, so a frame may be spread over several Feed calls.
 */
#include "tools/sensorsim/SimFrameReader.h"

#include "protocol/TervikSend.h"

namespace
{
// Start, code, two addresses, length, then the data and two check bytes.
constexpr size_t kHeadLength = 5;
constexpr size_t kFrameOverhead = 7;
} // namespace

std::vector<SSimRequest> CSimFrameReader::Feed(std::string_view bytes)
{
    std::vector<SSimRequest> requests;
    for (char c : bytes)
    {
        TakeByte(static_cast<uint8_t>(c), requests);
    }
    return requests;
}

void CSimFrameReader::DropPartialFrame()
{
    if (m_bInFrame)
    {
        m_nDropped += static_cast<int>(m_frame.size()) + (m_bStxPending ? 1 : 0);
    }
    m_frame.clear();
    m_bInFrame = false;
    m_bStxPending = false;
}

void CSimFrameReader::BeginFrame()
{
    m_frame.assign(1, static_cast<char>(TERSEND_STX));
    m_bInFrame = true;
    m_bStxPending = false;
}

void CSimFrameReader::TakeByte(uint8_t by, std::vector<SSimRequest>& requests)
{
    if (!m_bInFrame)
    {
        if (by == TERSEND_STX)
        {
            BeginFrame();
        }
        else
        {
            ++m_nDropped;
        }
        return;
    }
    if (m_bStxPending)
    {
        // Inside a frame, 02 02 stands for one byte of 0x02, while 02 30 starts a new frame whose
        // code is 0x30.
        m_bStxPending = false;
        if (by == TERSEND_STX)
        {
            AppendFrameByte(TERSEND_STX, requests);
            return;
        }
        // The lone 0x02 was the start of the next frame: the frame so far is incomplete.
        m_nDropped += static_cast<int>(m_frame.size());
        BeginFrame();
        AppendFrameByte(by, requests);
        return;
    }
    if (by == TERSEND_STX)
    {
        m_bStxPending = true;
        return;
    }
    AppendFrameByte(by, requests);
}

void CSimFrameReader::AppendFrameByte(uint8_t by, std::vector<SSimRequest>& requests)
{
    m_frame.push_back(static_cast<char>(by));
    if (m_frame.size() < kHeadLength)
    {
        return;
    }
    const auto nLen = static_cast<uint8_t>(m_frame[4]);
    if (nLen > TERSEND_MAX_DATA)
    {
        DropPartialFrame();
        return;
    }
    // With 3 data bytes the frame is complete at 3 + 7 = 10 bytes, counted after the doubling is
    // undone.
    if (m_frame.size() < nLen + kFrameOverhead)
    {
        return;
    }
    SSimRequest request;
    request.byCode = static_cast<uint8_t>(m_frame[1]);
    request.byDest = static_cast<uint8_t>(m_frame[2]);
    request.bySrc = static_cast<uint8_t>(m_frame[3]);
    request.data = m_frame.substr(kHeadLength, nLen);
    // A failed check does not discard the frame; the flag leaves the decision to whoever handles
    // the request. The check must run before m_frame is moved from below.
    request.bCheckOk = CTervik_Send::TerSend_CheckFrame(m_frame) == TERSEND_FRAME_OK;
    request.frame = std::move(m_frame);
    requests.push_back(std::move(request));
    m_frame.clear();
    m_bInFrame = false;
}
