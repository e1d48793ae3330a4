#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One request as the simulated sensor received it, with its doubled start bytes removed.
struct SSimRequest
{
    uint8_t byCode = 0;
    uint8_t byDest = 0;
    uint8_t bySrc = 0;
    std::string data;     // the LEN data bytes
    std::string frame;    // the whole undoubled frame, check bytes included
    bool bCheckOk = true; // both check bytes match the frame
};

// Cuts requests out of the byte stream the program writes, the way a sensor's receiver does: it
// waits for a start byte, undoubles every later 0x02, and takes the frame once its length byte says
// it is complete. A single 0x02 inside a frame can only be a new start (bytes were lost), so the
// partial frame is dropped and the new one begins there; a length above 33 cannot be a frame and
// is dropped as well. Frames with wrong check bytes are delivered, marked, so the sensor can
// refuse them.
class CSimFrameReader
{
public:
    std::vector<SSimRequest> Feed(std::string_view bytes);

    // True while a frame has begun and is not complete.
    bool HasPartialFrame() const { return m_bInFrame; }
    // Drops a partial frame; the sensor does this when the line has been quiet too long for the
    // rest of it to come.
    void DropPartialFrame();
    // Bytes dropped so far: noise before a start byte and broken frames.
    int DroppedBytes() const { return m_nDropped; }

private:
    void TakeByte(uint8_t by, std::vector<SSimRequest>& requests);
    void AppendFrameByte(uint8_t by, std::vector<SSimRequest>& requests);
    void BeginFrame();

    std::string m_frame;
    bool m_bInFrame = false;
    bool m_bStxPending = false; // a 0x02 inside the frame whose partner has not come yet
    int m_nDropped = 0;
};
