#include "SimulatorFixture.h"

#include <filesystem>
#include <unistd.h>

using namespace std::chrono_literals;

using SimulatorFaults = SimulatorFixture;

TEST_F(SimulatorFaults, CorruptedCheckByteFailsTheCodecsCheckOnce)
{
    m_sim.CorruptCheckByte(1);
    const auto bad = Ask(Status());
    ASSERT_TRUE(bad);
    EXPECT_EQ(CTervik_Send::TerSend_CheckFrame(bad->frame), TERSEND_FRAME_CHECK2_WRONG);
    const auto good = Ask(Status());
    ASSERT_TRUE(good);
    EXPECT_EQ(CTervik_Send::TerSend_CheckFrame(good->frame), TERSEND_FRAME_OK);
}

TEST_F(SimulatorFaults, DroppedBytesAreMissingFromTheWire)
{
    ASSERT_TRUE(m_port->Write(Status()));
    const std::optional<std::string> clean = m_port->ReadWireFrame();
    ASSERT_TRUE(clean);
    ASSERT_GE(clean->size(), 21u);

    m_sim.DropBytes(3, 2);
    ASSERT_TRUE(m_port->Write(Status()));
    std::string expected = *clean;
    expected.erase(3, 2);
    EXPECT_EQ(m_port->ReadBytes(expected.size()), expected);
    // Only that one answer: the next comes whole, with nothing left over before it.
    ASSERT_TRUE(m_port->Write(Status()));
    EXPECT_EQ(m_port->ReadBytes(clean->size()), *clean);
}

TEST_F(SimulatorFaults, StalledSensorHearsButDoesNotAnswer)
{
    m_sim.Stall();
    ASSERT_TRUE(m_port->Write(Status()));
    ASSERT_TRUE(m_sim.WaitForRequests(1, 2s));
    // Heard and let go unanswered: once resumed, the answer to a request of another kind is the
    // first thing on the line.
    m_sim.Resume();
    ASSERT_TRUE(m_port->Write(ReadValues()));
    EXPECT_EQ(m_port->ReadUntilFrame(TERSEND_READ_VALUES), "");
    EXPECT_TRUE(Ask(Status()));

    // A stall for a time ends by itself. It is long against the scheduling delays of a loaded
    // machine, so the request sent right after it arrives inside it; the pause waits out its end.
    m_sim.Stall(500);
    ASSERT_TRUE(m_port->Write(Status()));
    ASSERT_TRUE(m_sim.WaitForRequests(4, 2s));
    // Once its time is over a request is answered again; until then each one goes unheard. The
    // requests after the status request are of another kind, so the first answer shows that the
    // status request inside the stall went unanswered.
    std::optional<SSimRequest> answer;
    for (const auto end = std::chrono::steady_clock::now() + 10s;
         !answer && std::chrono::steady_clock::now() < end;)
    {
        ASSERT_TRUE(m_port->Write(ReadValues()));
        answer = m_port->ReadFrame(100ms);
    }
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->byCode, TERSEND_READ_VALUES);
}

TEST_F(SimulatorFaults, UnpluggedSensorHangsUpTheLineAndTakesTheLink)
{
    const std::filesystem::path link =
        std::filesystem::temp_directory_path() / ("tq7-simfault-" + std::to_string(::getpid()));
    CSensorSimulator sim;
    std::string error;
    ASSERT_TRUE(sim.Start(&error, link.string())) << error;
    CSimPort port(link.string());
    ASSERT_TRUE(port.IsOpen());
    EXPECT_FALSE(port.HangsUp(50ms));

    sim.Unplug();
    EXPECT_TRUE(port.HangsUp(2s));
    for (int i = 0; i < 100 && std::filesystem::exists(std::filesystem::symlink_status(link)); ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));
    EXPECT_EQ(sim.LinkPath(), "");
    sim.Stop();
}

TEST_F(SimulatorFaults, SpontaneousRestartIsAnnouncedUnasked)
{
    m_sim.SendRestartNotice();
    const auto notice = m_port->ReadFrame();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->byCode, TERSEND_RESTART_NOTICE);
    EXPECT_EQ(notice->frame.size(), 8u);
    EXPECT_TRUE(notice->bCheckOk);
    EXPECT_TRUE(m_sim.Requests().empty());
}
