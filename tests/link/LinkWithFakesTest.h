#pragma once

// The link wired to recording stand-ins for its frame, timer host and pause, addressed as sensor 1
// talking to the program (0xFF), with no port behind it: received bytes are handed in by the test.

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "testsupport/LinkFakes.h"
#include "link/ComPort.h"

class CLinkWithFakesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        link.COM_AttachMainFrame(&frame);
        link.COM_AttachValueSink(&frame);
        link.COM_SetTimerHost(&frame);
        link.TerSend_SetAddresses(0x01, 0xFF);
    }

    void Receive(const std::string& str)
    {
        link.COM_OnReceive(static_cast<int>(str.size()), reinterpret_cast<const uint8_t*>(str.data()));
    }

    CRecordingLinkFrame frame;
    CComPort link;
};

// Bytes that arrive while the link pauses wait in its buffer as they came, so that a test can take
// the receive path's steps, or call a reply handler, on them one at a time. The pause is left
// running.
inline void ReceiveDuringPause(CComPort& rLink, const std::string& str)
{
    if (!rLink.COM_IsPaused())
        rLink.COM_PauseThen(4321, {});
    rLink.COM_OnReceive(static_cast<int>(str.size()), reinterpret_cast<const uint8_t*>(str.data()));
}

// The same wiring for one case of a table: each case starts from a link just made.
struct SLinkWithFakes
{
    SLinkWithFakes()
    {
        link.COM_AttachMainFrame(&frame);
        link.COM_SetTimerHost(&frame);
        link.TerSend_SetAddresses(0x01, 0xFF);
    }
    SLinkWithFakes(const SLinkWithFakes&) = delete;
    SLinkWithFakes& operator=(const SLinkWithFakes&) = delete;

    void Receive(const std::string& str)
    {
        link.COM_OnReceive(static_cast<int>(str.size()), reinterpret_cast<const uint8_t*>(str.data()));
    }

    CRecordingLinkFrame frame;
    CComPort link;
};
