// The simulated multi-sensor interface seen from the program's end of its pseudo-terminals: every
// sub-unit reports the interface's serial number and its own sensor index, and only a slave that
// heard the broadcast streams when the master is started.

#include "tools/sensorsim/SimHub.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "protocol/TervikSend.h"
#include "tests/tools/SimPort.h"

using namespace std::chrono_literals;

TEST(SimHub, SubUnitsReportTheSerialNumberAndTheirIndexAndStreamOnlyAsSlaves)
{
    SSimHubSettings settings;
    settings.nUnits = 3;
    settings.iSerialNumber = 0x01020304;
    settings.abySensorIndex = {2, 3, 1};
    CSimHub hub(settings);
    std::string error;
    ASSERT_TRUE(hub.Start(&error)) << error;
    CSimPort master(hub.SlavePath(0));
    CSimPort slave(hub.SlavePath(1));
    CSimPort idle(hub.SlavePath(2));
    ASSERT_TRUE(master.IsOpen() && slave.IsOpen() && idle.IsOpen());

    CTervik_Send codec;
    codec.TerSend_SetAddresses(1, 0xFF);
    std::string strRequest;
    codec.TerSend_BuildReadBlock(&strRequest, TERSEND_BLOCKNR_STATOR_HEADER);
    for (int i = 0; i < 3; ++i)
    {
        CSimPort& rPort = i == 0 ? master : i == 1 ? slave : idle;
        ASSERT_TRUE(rPort.Write(strRequest));
        const auto answer = rPort.ReadFrame();
        ASSERT_TRUE(answer.has_value()) << i;
        int32_t iSensorType = 0;
        int32_t iSerial = 0;
        uint8_t byA = 0;
        EXPECT_EQ(codec.TerSend_ReadBlockGetContentStatorHeader(answer->frame, &iSensorType, &iSerial, &byA,
                                                                nullptr),
                  0);
        EXPECT_EQ(iSerial, 0x01020304) << i;
        EXPECT_NE(iSensorType, iSerial) << i;
        EXPECT_EQ(byA, settings.abySensorIndex[static_cast<std::size_t>(i)]) << i;
    }

    std::string strBroadcast{'\x02', 'Z', '\x01', '\xFF', '\x02', '\x04', 'A'};
    AppendFrameCheck(strBroadcast);
    StuffStx(strBroadcast);
    ASSERT_TRUE(slave.Write(strBroadcast));
    const auto ack = slave.ReadFrame();
    ASSERT_TRUE(ack.has_value());
    EXPECT_EQ(ack->byCode, 0x06);

    std::string strStart;
    codec.TerSend_BuildStartMeasureA(strStart);
    ASSERT_TRUE(master.Write(strStart));
    const auto started = master.ReadFrame();
    ASSERT_TRUE(started.has_value());
    EXPECT_EQ(started->byCode, 0x06);
    // The slave streams records 0, 1, 2, ...; the sub-unit that heard no broadcast stays quiet.
    std::string strRecords;
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (strRecords.size() < 30 && std::chrono::steady_clock::now() < end)
        strRecords += slave.ReadFor(20ms);
    ASSERT_GE(strRecords.size(), 30u);
    for (std::size_t r = 0; r < 10; ++r)
    {
        EXPECT_EQ(static_cast<uint8_t>(strRecords[3 * r]), r);
        const auto uValue = static_cast<uint16_t>((static_cast<uint8_t>(strRecords[3 * r + 1]) << 8) |
                                                  static_cast<uint8_t>(strRecords[3 * r + 2]));
        EXPECT_EQ(static_cast<int16_t>(uValue), CSimHub::ValueOf(1, static_cast<int>(r)));
    }
    EXPECT_EQ(hub.StreamingUnits(), 2);
    EXPECT_TRUE(idle.ReadFor(0ms).empty());

    // Stop bytes end the stream of the sub-unit that hears them.
    ASSERT_TRUE(master.Write(std::string(10, '\x02')));
    ASSERT_TRUE(slave.Write(std::string(10, '\x02')));
    EXPECT_TRUE(hub.WaitForStreamEnd(30s));
    hub.Stop();
}

// The stream keeps the measuring rate the program started it with: at rate code 250 a record
// follows its predecessor 50 ms later, so the third record cannot arrive before 100 ms have passed.
// (A loaded machine only makes it later.)
TEST(SimHub, StreamIsPacedByTheStartRequestsRateCode)
{
    SSimHubSettings settings;
    settings.nUnits = 1;
    CSimHub hub(settings);
    std::string error;
    ASSERT_TRUE(hub.Start(&error)) << error;
    CSimPort master(hub.SlavePath(0));
    ASSERT_TRUE(master.IsOpen());

    CTervik_Send codec;
    codec.TerSend_SetAddresses(1, 0xFF);
    codec.TerSend_SetRateIndex(12);
    ASSERT_EQ(codec.TerSend_GetRateCode(), 250);
    std::string strStart;
    codec.TerSend_BuildStartMeasureA(strStart);
    const auto sent = std::chrono::steady_clock::now();
    ASSERT_TRUE(master.Write(strStart));
    const auto started = master.ReadFrame();
    ASSERT_TRUE(started.has_value());
    EXPECT_EQ(started->byCode, 0x06);

    std::string strRecords;
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (strRecords.size() < 9 && std::chrono::steady_clock::now() < end)
        strRecords += master.ReadFor(10ms);
    const auto elapsed = std::chrono::steady_clock::now() - sent;
    ASSERT_GE(strRecords.size(), 9u);
    EXPECT_GE(elapsed, 100ms);
    EXPECT_EQ(static_cast<uint8_t>(strRecords[6]), 2);

    ASSERT_TRUE(master.Write(std::string(10, '\x02')));
    EXPECT_TRUE(hub.WaitForStreamEnd(30s));
    hub.Stop();
}

// The program is told each sub-unit by a name of the interface's own, which leads to the sub-unit's
// terminal while the interface runs and is gone once it stops: a program still looking for its
// ports then never opens a later terminal the system numbered alike (another test's sensor).
TEST(SimHub, PortNamesLeadToTheTerminalsOnlyWhileTheInterfaceRuns)
{
    SSimHubSettings settings;
    settings.nUnits = 2;
    CSimHub hub(settings);
    std::string error;
    ASSERT_TRUE(hub.Start(&error)) << error;
    std::vector<std::string> names;
    for (int u = 0; u < hub.Units(); ++u)
    {
        names.push_back(hub.PortPath(u));
        EXPECT_NE(names.back(), hub.SlavePath(u));
        EXPECT_EQ(std::filesystem::read_symlink(names.back()).string(), hub.SlavePath(u));
    }
    CSimPort port(names[1]);
    ASSERT_TRUE(port.IsOpen());
    CTervik_Send codec;
    codec.TerSend_SetAddresses(1, 0xFF);
    std::string strStatus;
    codec.TerSend_BuildStatusLong(strStatus);
    ASSERT_TRUE(port.Write(strStatus));
    const auto answer = port.ReadFrame();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->byCode, TERSEND_STATUS_LONG);

    hub.Stop();
    for (const std::string& name : names)
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(name))) << name;
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(names[0]).parent_path()));
}

// A busy machine: a sub-unit's first answer is held back and goes out in one write with its
// answer to the next request; the other sub-units answer at once.
TEST(SimHub, ALateFirstAnswerGoesOutWithTheSecond)
{
    SSimHubSettings settings;
    settings.nUnits = 2;
    settings.bLateFirstAnswer = true;
    CSimHub hub(settings);
    std::string error;
    ASSERT_TRUE(hub.Start(&error)) << error;
    CSimPort late(hub.SlavePath(0));
    CSimPort witness(hub.SlavePath(1));
    ASSERT_TRUE(late.IsOpen() && witness.IsOpen());
    CTervik_Send codec;
    codec.TerSend_SetAddresses(1, 0xFF);
    std::string strStatus;
    codec.TerSend_BuildStatusLong(strStatus);

    ASSERT_TRUE(late.Write(strStatus));
    // The sub-unit that answers after the late one has heard its request: nothing came meanwhile.
    const auto heard = std::chrono::steady_clock::now() + 30s;
    while (hub.Requests(0).empty() && std::chrono::steady_clock::now() < heard)
        std::this_thread::sleep_for(1ms);
    ASSERT_EQ(hub.Requests(0).size(), 1u);
    ASSERT_TRUE(witness.Write(strStatus) && witness.Write(strStatus));
    ASSERT_TRUE(witness.ReadUntilFrame(TERSEND_STATUS_LONG).has_value());
    EXPECT_EQ(late.ReadFor(0ms), "");

    ASSERT_TRUE(late.Write(strStatus));
    const std::string strBoth = late.ReadBytes(2 * 22);
    ASSERT_EQ(strBoth.size(), 44u);
    EXPECT_EQ(strBoth.substr(0, 22), strBoth.substr(22));
}
