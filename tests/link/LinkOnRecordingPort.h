#pragma once

// The link wired to a recording frame (of the test's kind) as its frame and timer host, its main
// port manager open on the recording port "COM9": every request it writes can be read back, and
// received bytes are handed in by the test. Writes are cleared for each test.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ports/PortMan.h"
#include "link/ComPort.h"
#include "tests/link/RecordingPort.h"
#include "testsupport/LinkFakes.h"

template <class TFrame = CRecordingLinkFrame> class TLinkOnRecordingPort : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CRecordingPort::Writes().clear();
        link.COM_AttachMainFrame(&frame);
        link.COM_AttachValueSink(&frame);
        link.COM_SetTimerHost(&frame);
        link.COM_CreatePortManager(nullptr, &portList);
        if (m_bOpenOnSetUp)
            OpenRecordingPort();
    }

    void OpenRecordingPort() { ASSERT_TRUE(link.LinkView().m_pPortMan->OpenPort("COM9", nullptr, 256)); }

    void Receive(const std::string& str)
    {
        link.COM_OnReceive(static_cast<int>(str.size()), reinterpret_cast<const uint8_t*>(str.data()));
    }

    static std::vector<std::string> Writes() { return CRecordingPort::Writes(); }

    // A fixture whose tests open the port themselves clears this in its constructor; one that
    // needs the link set up before the port manager is made (its line rate) does so there too.
    bool m_bOpenOnSetUp = true;

    CRecordingPortList portList;
    TFrame frame;
    CComPort link;
};
