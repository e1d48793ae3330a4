// The real tq7 program against the sensor simulator, started the way scripts/run.sh --simulate
// starts them: the simulator on a pseudo-terminal, the program with TQ7_EXTRA_PORTS naming it, its
// settings and folders in a fresh place. Each test ends the program as a desktop ends it (SIGTERM);
// what it stored at exit tells what it had reached.

#include "platform/ProfileStore.h"
#include "link/ComPortStates.h"
#include "protocol/TervikSend.h"
#include "tools/sensorsim/SensorSimulator.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <dirent.h>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;

namespace
{

// The program as a child process with its own environment.
class CProgram
{
public:
    CProgram(const std::vector<std::string>& environment)
    {
        std::vector<char*> envp;
        for (const std::string& entry : environment)
            envp.push_back(const_cast<char*>(entry.c_str()));
        envp.push_back(nullptr);
        char* argv[] = {const_cast<char*>(TQ7_PROGRAM_PATH), nullptr};
        m_pid = ::fork();
        if (m_pid == 0)
        {
            ::execve(TQ7_PROGRAM_PATH, argv, envp.data());
            ::_exit(127);
        }
    }
    ~CProgram()
    {
        if (m_pid > 0 && !m_bEnded)
        {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    CProgram(const CProgram&) = delete;
    CProgram& operator=(const CProgram&) = delete;

    pid_t Pid() const { return m_pid; }
    bool IsRunning()
    {
        int iStatus = 0;
        if (m_bEnded || ::waitpid(m_pid, &iStatus, WNOHANG) != m_pid)
            return !m_bEnded;
        End(iStatus);
        return false;
    }
    // The exit code once the program has ended within the time; -1 when it had to be killed.
    int Terminate(std::chrono::milliseconds timeout)
    {
        if (!m_bEnded)
            ::kill(m_pid, SIGTERM);
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (IsRunning() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(10ms);
        if (!m_bEnded)
            return -1;
        return m_iExitCode;
    }

private:
    void End(int iStatus)
    {
        m_bEnded = true;
        m_iExitCode = WIFEXITED(iStatus) ? WEXITSTATUS(iStatus) : 128 + WTERMSIG(iStatus);
    }

    pid_t m_pid = -1;
    bool m_bEnded = false;
    int m_iExitCode = -1;
};

// Scheduling states of the threads of a process (from /proc), the calling thread left out.
std::vector<char> ThreadStates(pid_t pid, pid_t tidLeftOut)
{
    std::vector<char> states;
    const std::string strTasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* pDir = ::opendir(strTasks.c_str());
    if (pDir == nullptr)
        return states;
    while (const dirent* pEntry = ::readdir(pDir))
    {
        if (pEntry->d_name[0] == '.' || std::stoi(pEntry->d_name) == tidLeftOut)
            continue;
        std::ifstream stat(strTasks + "/" + pEntry->d_name + "/stat");
        std::string strLine;
        std::getline(stat, strLine);
        const std::size_t nParen = strLine.rfind(')');
        if (nParen != std::string::npos && nParen + 2 < strLine.size())
            states.push_back(strLine[nParen + 2]);
    }
    ::closedir(pDir);
    return states;
}

bool AllSleeping(const std::vector<char>& states)
{
    for (char ch : states)
    {
        if (ch != 'S' && ch != 'D' && ch != 'I')
            return false;
    }
    return true;
}

// Distinct configuration blocks the program has asked the sensor for.
std::set<uint8_t> BlocksRead(const CSensorSimulator& simulator)
{
    std::set<uint8_t> blocks;
    for (const SSimRequest& request : simulator.Requests())
    {
        if (request.byCode == TERSEND_READ_BLOCK && !request.data.empty())
            blocks.insert(static_cast<uint8_t>(request.data[0]));
    }
    return blocks;
}

// The blocks the program has written, in order.
std::vector<uint8_t> BlocksWritten(const CSensorSimulator& simulator)
{
    std::vector<uint8_t> blocks;
    for (const SSimRequest& request : simulator.Requests())
    {
        if (request.byCode == TERSEND_WRITE_BLOCK && !request.data.empty())
            blocks.push_back(static_cast<uint8_t>(request.data[0]));
    }
    return blocks;
}

// Waits until the condition holds, the program has ended or the time is up; true when it holds.
template <class Condition>
bool WaitWhileRunning(CProgram& program, Condition condition, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition() && program.IsRunning() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    return condition();
}

// Whether the program stored the simulator's port as the connected one.
bool ConnectedListed(CProfileStore& profile)
{
    for (int i = 0; i < 256; ++i)
    {
        const QString strIndex = QString::asprintf("%03d_", i);
        const QString strName = profile.GetProfileString("COM Einstellungen", strIndex + "Name");
        if (strName.isEmpty())
            break;
        if (strName.contains("Tervik USB sensor interface port") &&
            profile.GetProfileInt("COM Einstellungen", strIndex + "State  ID", 0) == PORT_REC_CONNECTED)
            return true;
    }
    return false;
}

// Whether the program has sent a request with this code.
bool Requested(const CSensorSimulator& simulator, uint8_t byCode)
{
    for (const SSimRequest& request : simulator.Requests())
        if (request.byCode == byCode)
            return true;
    return false;
}

class ProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string strError;
        ASSERT_TRUE(m_simulator.Start(&strError)) << strError;
        ASSERT_TRUE(m_home.isValid());
        QDir(m_home.path()).mkpath("config");
        QDir(m_home.path()).mkpath("data");
        QDir(m_home.path()).mkpath("runtime");
    }

    std::vector<std::string> Environment() const
    {
        const std::string strHome = m_home.path().toStdString();
        std::vector<std::string> environment = {
            "QT_QPA_PLATFORM=offscreen",
            "HOME=" + strHome,
            "XDG_CONFIG_HOME=" + strHome + "/config",
            "XDG_DATA_HOME=" + strHome + "/data",
            "XDG_RUNTIME_DIR=" + strHome + "/runtime",
            "TMPDIR=" + strHome,
            "TQ7_EXTRA_PORTS=" + m_simulator.SlavePath() + "=Tervik USB sensor interface port",
            "TQ7_ONLY_EXTRA_PORTS=1",
            // The simulated sensor answers from a thread of this process: on a loaded machine its
            // status answer may take longer than the 100 ms a sensor is given, which is not what
            // these tests are about.
            "TQ7_STATUS_ANSWER_WAIT_MS=5000",
        };
        for (const char* pszName : {"PATH", "LANG", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS"})
        {
            if (const char* pszValue = std::getenv(pszName))
                environment.push_back(std::string(pszName) + "=" + pszValue);
        }
        return environment;
    }

    // The program and the simulator have nothing left to do: every thread of both sleeps, several
    // looks in a row.
    bool WaitUntilQuiet(const CProgram& program, std::chrono::seconds limit)
    {
        const pid_t tidSelf = static_cast<pid_t>(::syscall(SYS_gettid));
        const auto deadline = std::chrono::steady_clock::now() + limit;
        int nQuietLooks = 0;
        while (std::chrono::steady_clock::now() < deadline)
        {
            const bool bQuiet = AllSleeping(ThreadStates(program.Pid(), 0)) &&
                                AllSleeping(ThreadStates(::getpid(), tidSelf));
            nQuietLooks = bQuiet ? nQuietLooks + 1 : 0;
            if (nQuietLooks >= 5)
                return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }

    // Starts the program and waits until it has connected the simulated sensor and settled.
    void StartConnected(std::unique_ptr<CProgram>& rpProgram)
    {
        rpProgram = std::make_unique<CProgram>(Environment());
        ASSERT_GT(rpProgram->Pid(), 0);
        ASSERT_TRUE(WaitWhileRunning(
            *rpProgram, [this] { return Requested(m_simulator, TERSEND_READ_VALUES); }, 60s));
        ASSERT_TRUE(WaitUntilQuiet(*rpProgram, 20s));
    }

    // A sensor whose stator-operation block still carries limit decimals of a limit it no longer
    // keeps (frame byte 31): the program's close tidies that byte.
    void KeepStaleLimitDecimals()
    {
        m_simulator.WithSensor(
            [](CSimSensor& rSensor)
            {
                std::string block = rSensor.StoredBlock(TERSEND_BLOCKNR_STATOR_OPERATION).value();
                block[kLimitDecimalsInBlock] = static_cast<char>(0x28);
                CTervik_Send::TerSend_BlockChecksum(reinterpret_cast<uint8_t*>(block.data()));
                rSensor.StoreBlock(TERSEND_BLOCKNR_STATOR_OPERATION, block);
            });
    }
    static constexpr std::size_t kLimitDecimalsInBlock = 25; // frame byte 31

    // The rotor-operation block as this program leaves it: no trigger (a series count of none),
    // channel A on Y1 and channel B on Y2, both curves drawn, and the channel views shown as the
    // sensor's software configuration keeps them.
    void KeepSettingsAsTheProgramLeavesThem()
    {
        m_simulator.WithSensor(
            [](CSimSensor& rSensor)
            {
                std::string block = rSensor.StoredBlock(TERSEND_BLOCKNR_ROTOR_OPERATION).value();
                block[5] = static_cast<char>(0xC0); // frame byte 11: trigger flags
                block[6] = static_cast<char>(0x38); // frame bytes 12, 13: the diagram bytes
                block[7] = static_cast<char>(0x58);
                CTervik_Send::TerSend_BlockChecksum(reinterpret_cast<uint8_t*>(block.data()));
                rSensor.StoreBlock(TERSEND_BLOCKNR_ROTOR_OPERATION, block);
            });
    }

    QString ProfilePath() const { return m_home.path() + "/config/Tervik Omnidat GmbH/TQ7.conf"; }

    CSensorSimulator m_simulator;
    QTemporaryDir m_home;
};

TEST_F(ProgramTest, StartsCompletesItsStartUpAndEndsOnTheDesktopsRequest)
{
    CProgram program(Environment());
    ASSERT_GT(program.Pid(), 0);
    // The program keeps its settings file from its first moments (the first-start marker).
    ASSERT_TRUE(WaitWhileRunning(
        program, [this] { return QFile::exists(ProfilePath()); }, 30s));
    ASSERT_TRUE(WaitUntilQuiet(program, 20s));

    EXPECT_EQ(program.Terminate(20s), 0);
    CProfileStore profile(ProfilePath());
    EXPECT_EQ(profile.GetProfileInt("AllViewState\\Configs", "ActivDisplayMenu", 0), 135)
        << "start-up completed and showed the measure configuration";
    EXPECT_EQ(profile.GetProfileString("Version", "Version"), "3.03");
    EXPECT_TRUE(profile.HasEntry("Settings", "SearchForOnlyUSBPorts"));
}

TEST_F(ProgramTest, FindsAndConnectsTheSimulatedSensorOnItsOwn)
{
    CProgram program(Environment());
    ASSERT_GT(program.Pid(), 0);

    // The start-up search probes the port and reads the sensor's eight blocks; the connection then
    // reads them again and, once connected, asks for measured values.
    const bool bAsked = WaitWhileRunning(
        program, [this] { return Requested(m_simulator, TERSEND_READ_VALUES); }, 60s);
    ASSERT_TRUE(program.IsRunning());
    ASSERT_EQ(BlocksRead(m_simulator).size(), 8u) << m_simulator.Requests().size() << " requests";
    ASSERT_TRUE(bAsked) << m_simulator.Requests().size() << " requests";
    ASSERT_TRUE(WaitUntilQuiet(program, 20s));

    EXPECT_EQ(program.Terminate(20s), 0);
    CProfileStore profile(ProfilePath());
    EXPECT_EQ(profile.GetProfileInt("AllViewState\\Configs", "ActivDisplayMenu", 0), 135)
        << "start-up completed and showed the measure configuration";
    EXPECT_EQ(profile.GetProfileInt("DespiteReset", "LastUsedSerialNo", 0), 123456) << "the sensor's serial number";
    EXPECT_TRUE(ConnectedListed(profile)) << "the simulator's port is stored as the connected one";
}

// A status answer to the connection's first request that comes late, as from a sensor on a loaded
// machine, still connects the sensor: the program waits for it as long as it was told to.
TEST_F(ProgramTest, ALateStatusAnswerStillConnectsTheSensor)
{
    // The search's probe is answered at once, the connection's status request 500 ms late.
    m_simulator.DelayAnswersTo(TERSEND_STATUS_LONG, 500ms, 2);
    std::unique_ptr<CProgram> pProgram;
    ASSERT_NO_FATAL_FAILURE(StartConnected(pProgram));

    EXPECT_EQ(pProgram->Terminate(30s), 0);
    CProfileStore profile(ProfilePath());
    EXPECT_TRUE(ConnectedListed(profile)) << "the simulator's port is stored as the connected one";
}

// Once the measure configuration has taken over what the sensor keeps, a close without changes
// finds nothing to write, and the program ends.
TEST_F(ProgramTest, ClosingWithoutChangesWritesNothingAndEnds)
{
    KeepSettingsAsTheProgramLeavesThem();
    std::unique_ptr<CProgram> pProgram;
    ASSERT_NO_FATAL_FAILURE(StartConnected(pProgram));

    EXPECT_EQ(pProgram->Terminate(30s), 0);
    EXPECT_EQ(BlocksWritten(m_simulator), std::vector<uint8_t>{});
}

// A stale byte in the sensor's limit fields is what differs from the page's settings: the close
// writes that one block, tidied, and the program ends.
TEST_F(ProgramTest, ClosingWritesTheChangedBlockAndEnds)
{
    KeepSettingsAsTheProgramLeavesThem();
    KeepStaleLimitDecimals();
    std::unique_ptr<CProgram> pProgram;
    ASSERT_NO_FATAL_FAILURE(StartConnected(pProgram));
    std::string statorBefore;
    m_simulator.WithSensor([&](CSimSensor& rSensor)
                           { statorBefore = rSensor.StoredBlock(TERSEND_BLOCKNR_STATOR_OPERATION).value(); });

    EXPECT_EQ(pProgram->Terminate(30s), 0);
    EXPECT_EQ(BlocksWritten(m_simulator), std::vector<uint8_t>{TERSEND_BLOCKNR_STATOR_OPERATION});
    m_simulator.WithSensor(
        [&](CSimSensor& rSensor)
        {
            const std::string statorAfter = rSensor.StoredBlock(TERSEND_BLOCKNR_STATOR_OPERATION).value();
            EXPECT_EQ(static_cast<uint8_t>(statorAfter[kLimitDecimalsInBlock]), 0);
            for (std::size_t n = 1; n < 28; ++n)
                if (n != kLimitDecimalsInBlock)
                {
                    EXPECT_EQ(statorAfter[n], statorBefore[n]) << "block byte " << n;
                }
        });
}

// A sensor that stops answering must not keep the program from ending.
TEST_F(ProgramTest, ClosingEndsTheProgramWhenTheSensorNoLongerAnswers)
{
    KeepStaleLimitDecimals();
    std::unique_ptr<CProgram> pProgram;
    ASSERT_NO_FATAL_FAILURE(StartConnected(pProgram));
    m_simulator.Stall();

    EXPECT_EQ(pProgram->Terminate(30s), 0);
}

} // namespace
