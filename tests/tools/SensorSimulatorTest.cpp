#include "SimulatorFixture.h"

#include "../protocol/HexBytes.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

using namespace std::chrono_literals;

namespace
{
std::string Data(std::initializer_list<int> bytes)
{
    std::string data;
    for (int b : bytes)
        data.push_back(static_cast<char>(b));
    return data;
}
} // namespace

using SensorSimulator = SimulatorFixture;

TEST_F(SensorSimulator, StatusAnswerIsACompatibleSensor)
{
    const auto reply = Ask(Status());
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->byCode, 'B');
    EXPECT_EQ(reply->frame.size(), 21u);
    EXPECT_EQ(reply->byDest, 0xFF);
    EXPECT_EQ(reply->bySrc, 1);
    EXPECT_EQ(CTervik_Send::TerSend_CheckFrame(reply->frame), TERSEND_FRAME_OK);

    SStatusLong status;
    ASSERT_TRUE(CTervik_Send::TerSend_DecodeStatusLong(reply->frame, status, nullptr));
    EXPECT_EQ(status.byAddress, 1);
    EXPECT_EQ(status.byStatorId, 5);
    EXPECT_EQ(status.byStatorRev, 6);
    EXPECT_EQ(status.byVersion, 0);
    EXPECT_EQ(status.byDeviceKind, 0);
    EXPECT_EQ(status.byDigitalInput, 1);
    EXPECT_EQ(status.byCalibrationKind, 2);
}

// Each command gets the answer the link waits for; the table runs in order on one sensor, so the
// control signal set by one row shows in the values of the next.
TEST_F(SensorSimulator, CommandsGetTheAnswersTheLinkExpects)
{
    using Build = std::function<void(std::string&)>;
    struct Row
    {
        const char* pszName;
        Build build;
        uint8_t byReply;
        std::string data;
    };
    const Row rows[] = {
        // Bridge readings offset by 0x8000, channel A 1234, channel B 1500, control off.
        {"values", [&](std::string& t) { m_codec.TerSend_BuildReadValues(t); }, 'A',
         Data({0x84, 0xD2, 0x85, 0xDC, 0x04, 0xD2, 0x05, 0xDC, 0x00})},
        {"control on", [&](std::string& t) { m_codec.TerSend_BuildControlOn(t); }, TERSEND_ACK, ""},
        // The control signal adds 16000 digits to channel A: 17234.
        {"values with control", [&](std::string& t) { m_codec.TerSend_BuildReadValues(t); }, 'A',
         Data({0xC3, 0x52, 0x85, 0xDC, 0x43, 0x52, 0x05, 0xDC, 0x01})},
        {"control off", [&](std::string& t) { m_codec.TerSend_BuildControlOff(t); }, TERSEND_ACK, ""},
        {"angle to zero", [&](std::string& t) { m_codec.TerSend_BuildAngleToZero(t); }, TERSEND_ACK, ""},
        {"block 4 has no content", [&](std::string& t) { m_codec.TerSend_BuildReadBlock(&t, 4); },
         TERSEND_NAK, Data({18})},
        // The stream that follows comes without frames; this is the last row.
        {"measuring starts", [&](std::string& t) { m_codec.TerSend_BuildStartMeasureBoth(t); }, TERSEND_ACK,
         ""},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.pszName);
        std::string request;
        row.build(request);
        const auto reply = Ask(request);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->byCode, row.byReply);
        EXPECT_EQ(ToHex(reply->data), ToHex(row.data));
        EXPECT_TRUE(reply->bCheckOk);
        EXPECT_EQ(reply->byDest, 0xFF);
    }
    m_sim.WithSensor(
        [](CSimSensor& sensor)
        {
            EXPECT_FALSE(sensor.ControlSignal());
            EXPECT_EQ(sensor.AngleZeroCount(), 1);
        });
}

TEST_F(SensorSimulator, WrongCheckBytesGetANak)
{
    std::string request = Status();
    request.back() = static_cast<char>(request.back() ^ 0x01);
    const auto reply = Ask(request);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->byCode, TERSEND_NAK);
    EXPECT_EQ(reply->frame.size(), 8u);
    EXPECT_EQ(ToHex(reply->data), "11"); // the sensor's check-byte error code, 17
    EXPECT_TRUE(reply->bCheckOk);
}

TEST_F(SensorSimulator, RequestForAnotherAddressIsNotAnswered)
{
    m_codec.TerSend_SetAddresses(2, 0xFF);
    ASSERT_TRUE(m_port->Write(Status()));
    ASSERT_TRUE(m_sim.WaitForRequests(1, 2s));
    // The answer to a request of another kind for this sensor is the first thing on the line.
    m_codec.TerSend_SetAddresses(1, 0xFF);
    ASSERT_TRUE(m_port->Write(ReadValues()));
    EXPECT_EQ(m_port->ReadUntilFrame(TERSEND_READ_VALUES), "");
}

TEST_F(SensorSimulator, RestartIsAnnouncedWithoutAnAcknowledgement)
{
    std::string request;
    m_codec.TerSend_BuildControlOn(request);
    ASSERT_TRUE(Ask(request));
    m_sim.SetRestartDelay(50ms);

    m_codec.TerSend_BuildRestart(request);
    const auto notice = Ask(request);
    ASSERT_TRUE(notice);
    EXPECT_EQ(ToHex(notice->frame.substr(0, 6)), "02 40 FF 01 01 00");
    EXPECT_TRUE(notice->bCheckOk);
    m_sim.WithSensor([](CSimSensor& sensor) { EXPECT_FALSE(sensor.ControlSignal()); });
}

TEST_F(SensorSimulator, WrittenBlockIsAcknowledgedAndReadBack)
{
    // Block 0x83 with 0x02 bytes inside, which travel doubled both ways.
    std::string block = HexBytes("43 02 02 00 00 11 22 33");
    block.resize(32, '\x02');
    std::string request = CSimSensor::Frame(TERSEND_WRITE_BLOCK, 1, 0xFF, std::string(1, '\x83') + block);
    StuffStx(request);
    const auto ack = Ask(request);
    ASSERT_TRUE(ack);
    EXPECT_EQ(ack->byCode, TERSEND_ACK);
    EXPECT_EQ(ToHex(ack->frame), "02 06 FF 01 00 06 17");

    std::string read;
    m_codec.TerSend_BuildReadBlock(&read, 0x83);
    const auto reply = Ask(read);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->frame.size(), 40u);
    EXPECT_EQ(reply->byCode, 'D');
    EXPECT_EQ(ToHex(reply->data), ToHex(std::string(1, '\x83') + block));

    // A block number the sensor does not keep is refused and nothing is stored.
    request = CSimSensor::Frame(TERSEND_WRITE_BLOCK, 1, 0xFF, std::string(1, '\x04') + block);
    StuffStx(request);
    const auto nak = Ask(request);
    ASSERT_TRUE(nak);
    EXPECT_EQ(nak->byCode, TERSEND_NAK);
    m_sim.WithSensor([](CSimSensor& sensor) { EXPECT_FALSE(sensor.StoredBlock(4)); });
}

// A request cut off after a single 0x02 is forgotten once the line is quiet, so the next request
// is not taken for the rest of it.
TEST_F(SensorSimulator, BrokenRequestDoesNotSpoilTheNext)
{
    ASSERT_TRUE(m_port->Write(HexBytes("77 02 44 01 FF 01 02")));
    ASSERT_TRUE(m_sim.WaitForPartialFramesDropped(1, 2s));
    const auto reply = Ask(Status());
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->byCode, 'B');
}

TEST(SensorSimulatorLink, KeepsAStableLinkWhileRunning)
{
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tq7-simlink-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string link = (dir / "sim0").string();
    {
        // A link left over from an earlier run is replaced.
        std::filesystem::create_symlink("/nonexistent", link);
        CSensorSimulator sim;
        std::string error;
        ASSERT_TRUE(sim.Start(&error, link)) << error;
        EXPECT_EQ(std::filesystem::read_symlink(link).string(), sim.SlavePath());
        EXPECT_EQ(sim.LinkPath(), link);
        sim.Stop();
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));
    }
    {
        // Something that is not a link is never replaced.
        std::ofstream(link) << "keep";
        CSensorSimulator sim;
        std::string error;
        EXPECT_FALSE(sim.Start(&error, link));
        EXPECT_NE(error.find("not a symbolic link"), std::string::npos) << error;
        std::ifstream in(link);
        std::string text;
        in >> text;
        EXPECT_EQ(text, "keep");
    }
    std::filesystem::remove_all(dir);
}
