// The program form: it prints its pseudo-terminal, keeps the link while it runs, answers there,
// and on SIGINT or SIGTERM stops with exit code 0 and removes the link.

#include "SimPort.h"

#include "protocol/SensorRecord.h"
#include "protocol/TervikSend.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace
{
// What StartProgram hands to a test: FirstLine reads from iOut, WaitForExit reaps pid, and the
// test closes iOut itself, since the struct has no destructor to do it.
struct SRunningProgram
{
    // Stays -1 when the pipe cannot be made and is also -1 when fork fails, so tests assert that
    // it is above 0 before using it: kill with -1 would signal every process the caller may reach.
    pid_t pid = -1;
    int iOut = -1;
};

// Forks and runs the simulator with its standard output going into a pipe, whose read end the
// parent keeps. If execv fails, the child ends with 127, which WaitForExit then returns as an exit
// code.
SRunningProgram StartProgram(const std::vector<std::string>& args)
{
    // Built before the fork: the child only duplicates handles and runs the program.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(TQ7_SENSORSIM_PATH));
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    // execv finds the end of the argument list by this null pointer.
    argv.push_back(nullptr);
    int aiPipe[2];
    if (::pipe(aiPipe) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        ::dup2(aiPipe[1], STDOUT_FILENO);
        ::close(aiPipe[0]);
        ::close(aiPipe[1]);
        ::execv(TQ7_SENSORSIM_PATH, argv.data());
        ::_exit(127);
    }
    ::close(aiPipe[1]);
    // The parent's copy of the write end is closed by now, so a read on iOut reports end of file
    // once the program has ended.
    return {pid, aiPipe[0]};
}

// The first line the program prints, within the time.
std::string FirstLine(int iFd)
{
    std::string line;
    pollfd fd{iFd, POLLIN, 0};
    char ch = 0;
    // Reading single bytes leaves whatever follows the newline in the pipe. The five seconds start
    // afresh for each byte; on a timeout, end of file or error the text so far is returned,
    // possibly empty.
    while (::poll(&fd, 1, 5000) > 0 && ::read(iFd, &ch, 1) == 1 && ch != '\n')
        line.push_back(ch);
    return line;
}

// Polls about 500 times 10 ms, so some five seconds. Returns the exit code, -1 if a signal ended
// the program, or -2 if it had to be killed here, so a hang never looks like a proper exit.
int WaitForExit(pid_t pid)
{
    for (int i = 0; i < 500; ++i)
    {
        int iStatus = 0;
        if (::waitpid(pid, &iStatus, WNOHANG) == pid)
            return WIFEXITED(iStatus) ? WEXITSTATUS(iStatus) : -1;
        std::this_thread::sleep_for(10ms);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return -2;
}
} // namespace

TEST(SensorSimProgram, ServesUntilASignalThenRemovesItsLink)
{
    for (int iSignal : {SIGINT, SIGTERM})
    {
        SCOPED_TRACE(iSignal);
        const std::filesystem::path link =
            std::filesystem::temp_directory_path() / ("tq7-simprog-" + std::to_string(::getpid()));
        const SRunningProgram program = StartProgram({"--link", link.string()});
        ASSERT_GT(program.pid, 0);
        // Waiting for this line also makes sure the program is up before its link is read.
        const std::string strPath = FirstLine(program.iOut);
        // rfind from position 0 can match only at the start, which makes this a prefix test.
        EXPECT_EQ(strPath.rfind("/dev/pts/", 0), 0u) << strPath;
        EXPECT_EQ(std::filesystem::read_symlink(link).string(), strPath);

        {
            CSimPort port(link.string());
            ASSERT_TRUE(port.IsOpen());
            CTervik_Send codec;
            codec.TerSend_SetAddresses(1, 0xFF);
            std::string request;
            codec.TerSend_BuildStatusLong(request);
            ASSERT_TRUE(port.Write(request));
            const auto reply = port.ReadFrame();
            ASSERT_TRUE(reply);
            EXPECT_EQ(reply->byCode, 'B');
        }

        ::kill(program.pid, iSignal);
        EXPECT_EQ(WaitForExit(program.pid), 0);
        // symlink_status does not follow the link, so one left dangling after the terminal is gone
        // would still count as existing.
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));
        ::close(program.iOut);
    }
}

TEST(SensorSimProgram, RefusesAnAddressOutOfRange)
{
    const SRunningProgram program = StartProgram({"--address", "255"});
    ASSERT_GT(program.pid, 0);
    // No signal is sent: the program has to end by itself, otherwise the result would be -2.
    EXPECT_EQ(WaitForExit(program.pid), 2);
    ::close(program.iOut);
}

// The measurement settings and the serial number given on the command line are the ones the
// sensor's blocks keep.
TEST(SensorSimProgram, KeepsTheRateIndexStopDurationAndSerialNumberItIsGiven)
{
    const SRunningProgram program =
        StartProgram({"--rate-index", "13", "--stop-duration", "3", "--serial", "987654"});
    ASSERT_GT(program.pid, 0);
    {
        CSimPort port(FirstLine(program.iOut));
        ASSERT_TRUE(port.IsOpen());
        CTervik_Send codec;
        codec.TerSend_SetAddresses(1, 0xFF);
        // One record collects all three answers, so the values are checked only after the loop.
        SSensorRecord rec;
        for (uint8_t byBlock : {0x00, 0x03, 0x83})
        {
            std::string request;
            codec.TerSend_BuildReadBlock(&request, byBlock);
            ASSERT_TRUE(port.Write(request));
            const auto reply = port.ReadFrame();
            ASSERT_TRUE(reply) << "block " << int{byBlock};
            if (byBlock == 0x00)
                codec.TerSend_TakeStatorHeader(reply->frame, rec);
            else if (byBlock == 0x03)
                codec.TerSend_TakeStatorSoftwareConfiguration(reply->frame, rec);
            else
                codec.TerSend_TakeRotorOperation(reply->frame, rec);
        }
        EXPECT_EQ(rec.m_iRateIndex, 13);
        // Bits 3 and 4 hold the kind of stop: flags of 0x10 give 2 here.
        EXPECT_EQ((rec.m_byTriggerFlags >> 3) & 3, 2) << "a stop after a duration";
        EXPECT_EQ(rec.m_uTrigStopData, 3u);
        EXPECT_EQ(rec.m_iSerialNumber, 987654);
    }
    ::kill(program.pid, SIGTERM);
    EXPECT_EQ(WaitForExit(program.pid), 0);
    ::close(program.iOut);
}

// A stop after a count or where channel A rises over a value, given on the command line, is the
// one the sensor's rotor operation block keeps; two stop conditions at once are refused.
TEST(SensorSimProgram, KeepsTheStopConditionItIsGiven)
{
    struct SCase
    {
        std::vector<std::string> args;
        uint32_t uKind;
        // The raw 32 bits expected in the block: the count itself, or the bit pattern of the float
        // threshold.
        uint32_t uData;
    };
    const float f = 400.5F;
    uint32_t uBits = 0;
    // Copies the bits without converting the value: 400.5 becomes 0x43C84000, not 400. It is exact
    // in binary, so parsing the text "400.5" gives the same bits.
    std::memcpy(&uBits, &f, sizeof uBits);
    for (const SCase& c : {SCase{{"--stop-count", "250"}, 3, 250}, SCase{{"--stop-over-a", "400.5"}, 0, uBits}})
    {
        SCOPED_TRACE(c.args[0]);
        const SRunningProgram program = StartProgram(c.args);
        ASSERT_GT(program.pid, 0);
        {
            CSimPort port(FirstLine(program.iOut));
            ASSERT_TRUE(port.IsOpen());
            CTervik_Send codec;
            codec.TerSend_SetAddresses(1, 0xFF);
            std::string request;
            codec.TerSend_BuildReadBlock(&request, 0x83);
            ASSERT_TRUE(port.Write(request));
            const auto reply = port.ReadFrame();
            ASSERT_TRUE(reply);
            SSensorRecord rec;
            codec.TerSend_TakeRotorOperation(reply->frame, rec);
            EXPECT_EQ((rec.m_byTriggerFlags >> 3) & 3, c.uKind);
            EXPECT_EQ(rec.m_uTrigStopData, c.uData);
            EXPECT_EQ(rec.m_bTrigStopOnB, 0) << "on channel A";
        }
        ::kill(program.pid, SIGTERM);
        EXPECT_EQ(WaitForExit(program.pid), 0);
        ::close(program.iOut);
    }
    const SRunningProgram program = StartProgram({"--stop-count", "250", "--stop-duration", "3"});
    ASSERT_GT(program.pid, 0);
    EXPECT_EQ(WaitForExit(program.pid), 2);
    ::close(program.iOut);
}
