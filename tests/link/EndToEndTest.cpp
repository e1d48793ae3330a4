// The status request through the real port library to a sensor on a pseudo-terminal, and its
// answer, received by the reader thread and handed to the link in the user-interface thread,
// decoded into the sensor record.
//
// By default a scripted peer answers; TQ7_E2E_PORT=<path> points the test at another sensor (the
// simulator's pseudo-terminal) instead.

#include <cstdlib>
#include <filesystem>
#include <memory>

#include <unistd.h>

#include <gtest/gtest.h>

#include "LinkFrames.h"
#include "LinkOverPortTest.h"
#include "ScriptedSensorPeer.h"

namespace
{
const std::string STATUS_REQUEST = Bytes({0x02, 0x42, 0x01, 0xFF, 0x00, 0x42, 0x0A});
const std::string READ_STATOR_HEADER = Bytes({0x02, 0x44, 0x01, 0xFF, 0x01, 0x00, 0x45, 0x58});
// A compatible sensor: user calibration, digital input, stator id 4 revision 7, rotor 0x11/0x12.
const std::string STATUS_REPLY = StatusAnswer(0x03, 4, 7);

class EndToEnd : public CLinkOverPortTest
{
protected:
    void SetUp() override
    {
        const char* pszPort = std::getenv("TQ7_E2E_PORT");
        if (pszPort != nullptr && *pszPort != '\0')
            m_strPath = pszPort;
        else
        {
            m_pPeer = std::make_unique<CScriptedSensorPeer>(
                std::vector<std::pair<std::string, std::string>>{{STATUS_REQUEST, STATUS_REPLY}});
            ASSERT_TRUE(m_pPeer->IsValid());
            // The port is listed by a link of our own: a freed pseudo-terminal number is soon
            // taken by another process, so only removing the link unplugs the device for good.
            char szFolder[] = "/tmp/tq7-e2e-XXXXXX";
            ASSERT_NE(::mkdtemp(szFolder), nullptr);
            m_strFolder = szFolder;
            m_strPath = m_strFolder + "/sensor";
            std::filesystem::create_symlink(m_pPeer->Path(), m_strPath);
        }
        ASSERT_NO_FATAL_FAILURE(OpenLinkOn(m_strPath));
    }

    void TearDown() override
    {
        CLinkOverPortTest::TearDown();
        if (!m_strFolder.empty())
            std::filesystem::remove_all(m_strFolder);
    }

    bool WaitForState(int iState)
    {
        return RunUntil([&] { return m_link.COM_GetState() == iState; });
    }

    std::unique_ptr<CScriptedSensorPeer> m_pPeer;
    std::string m_strFolder;
    std::string m_strPath;
};

TEST_F(EndToEnd, StatusRequestIsAnsweredAndDecodedIntoTheSensorRecord)
{
    EXPECT_TRUE(m_link.COM_IsMainPortOpen());

    // The diagnostic page's status request.
    m_link.COM_SetState(ZM_GET_STATUS_LONG);
    std::string strRequest;
    m_link.TerSend_BuildStatusLong(strRequest);
    ASSERT_TRUE(m_link.COM_WriteToMainPort(strRequest));

    ASSERT_TRUE(WaitForState(ZM_STOP_MEASURE));
    const SSensorRecord& rSensor = m_link.LinkView().m_aSensor[0];
    EXPECT_EQ(rSensor.m_bySensorAddress, 0x01);
    EXPECT_TRUE(m_link.LinkView().m_strReceiveCOM.empty());
    if (m_pPeer)
    {
        EXPECT_EQ(ToHex(m_pPeer->Received()), ToHex(STATUS_REQUEST));
        EXPECT_EQ(rSensor.m_byStatusOk, 0x01);
        EXPECT_EQ(rSensor.ucUsedCalib, 3);
        EXPECT_EQ(rSensor.m_byDigitalInput, 0);
        EXPECT_EQ(rSensor.m_byDeviceKind, 0);
        EXPECT_EQ(rSensor.m_byStatorId, 4);
        EXPECT_EQ(rSensor.m_byStatorRev, 7);
        EXPECT_EQ(rSensor.m_byRotorId, 0x11);
        EXPECT_EQ(rSensor.m_byRotorRev, 0x12);
        EXPECT_EQ(rSensor.m_byWatchdog, 0x2A);
    }
}

TEST_F(EndToEnd, InitialisationGoesOnWithTheStatorHeaderAfterTheStatusAnswer)
{
    ASSERT_TRUE(m_link.COM_StartInit());
    RunUntil([&] { return m_link.LinkView().m_bBlockTransferPending != 0; });
    EXPECT_EQ(m_link.LinkView().m_bBlockTransferPending, 1);
    EXPECT_EQ(m_link.TerSend_GetExpectedCmd(), 'D');
    EXPECT_EQ(m_link.LinkView().m_aSensor[0].m_bySensorAddress, 0x01);
    if (m_pPeer)
    {
        RunUntil([&]
                 { return m_pPeer->Received().size() >= STATUS_REQUEST.size() + READ_STATOR_HEADER.size(); });
        EXPECT_EQ(ToHex(m_pPeer->Received()), ToHex(STATUS_REQUEST + READ_STATOR_HEADER));
    }
}
TEST_F(EndToEnd, TheRememberedPortIsOfferedOnlyWhileTheLibraryListsIt)
{
    const std::string strDisplay = GetPortDetailArray().GetDisplayNameOf(m_strPortName);
    const struct
    {
        std::string strRemembered;
        std::string strOffered;
    } cases[] = {
        {m_strPortName, m_strPortName}, {strDisplay, strDisplay}, {"COM250", ""}, {"OffLine", ""}, {"", ""},
    };
    for (const auto& c : cases)
    {
        m_link.COM_SetLastUsedPort(c.strRemembered); // as the profile remembers it
        EXPECT_EQ(m_link.COM_LastUsedPortIfListed(), c.strOffered) << c.strRemembered;
    }

    if (!m_pPeer)
        return;
    // Unplugged since (the removal notice clears the present flag): the entry stays in the list,
    // but the port is no longer offered.
    m_link.COM_CloseMainPortOnly();
    std::filesystem::remove(m_strPath);
    m_pPeer.reset();
    MarkPortPresent(m_strPortName, false);
    m_link.COM_SetLastUsedPort(m_strPortName);
    EXPECT_EQ(m_link.COM_LastUsedPortIfListed(), "");
}
} // namespace
