// A sustained byte stream through a pseudo-terminal into a port manager's owner: how many bytes
// per second reach the owner, and how long a chunk waits between the reader thread and the
// owner's thread. The program's fastest line runs at 230400 baud (23040 bytes/s); the reader must
// keep up with at least 100 times that.
//
// Each round pushes the same bytes through the same pseudo-terminal twice: once into a plain read
// loop (a thread that reads the terminal in pieces of the chunk size and counts them), once into
// the port manager's owner. Both are timed in the same run, one after the other, so a busy machine
// weighs on both alike; the last lines are port_vs_plain_read_<chunk>=<ratio>, the program's chunk
// size (256) last. Before them, per chunk size and way, each thread's CPU time, its time waiting for
// a core and how often it was put on one, per MB: whether a way is slower by its own work or by
// waiting for the scheduler.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ports/PortCom.h"
#include "ports/PortMan.h"

namespace
{
using Clock = std::chrono::steady_clock;

pid_t ThisThreadId()
{
    return static_cast<pid_t>(syscall(SYS_gettid));
}

// One thread's scheduler figures (/proc/self/task/<id>/schedstat): time on a core, time waiting
// for one while runnable, how often it was put on one, and how often it was taken off one while
// it could have run on (preempted: /proc/self/task/<id>/status).
struct SThreadTimes
{
    double dCpuMs = 0;
    double dWaitMs = 0;
    double dRuns = 0;
    double dPreempted = 0;
    SThreadTimes& operator+=(const SThreadTimes& o)
    {
        dCpuMs += o.dCpuMs;
        dWaitMs += o.dWaitMs;
        dRuns += o.dRuns;
        dPreempted += o.dPreempted;
        return *this;
    }
    SThreadTimes& operator-=(const SThreadTimes& o)
    {
        dCpuMs -= o.dCpuMs;
        dWaitMs -= o.dWaitMs;
        dRuns -= o.dRuns;
        dPreempted -= o.dPreempted;
        return *this;
    }
    SThreadTimes& operator/=(double d)
    {
        dCpuMs /= d;
        dWaitMs /= d;
        dRuns /= d;
        dPreempted /= d;
        return *this;
    }
};

std::map<pid_t, SThreadTimes> ReadThreadTimes()
{
    std::map<pid_t, SThreadTimes> times;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", error))
    {
        std::ifstream file(entry.path() / "schedstat");
        double dCpuNs = 0;
        double dWaitNs = 0;
        double dRuns = 0;
        if (!(file >> dCpuNs >> dWaitNs >> dRuns))
        {
            continue;
        }
        double dPreempted = 0;
        std::ifstream status(entry.path() / "status");
        for (std::string strLine; std::getline(status, strLine);)
        {
            if (strLine.starts_with("nonvoluntary_ctxt_switches:"))
            {
                dPreempted = std::stod(strLine.substr(strLine.find(':') + 1));
            }
        }
        times[static_cast<pid_t>(std::stol(entry.path().filename().string()))] = {dCpuNs / 1e6, dWaitNs / 1e6,
                                                                                     dRuns, dPreempted};
    }
    return times;
}

// The threads of one way, summed over its rounds: the writer (this process's main thread, which
// also waits for the bytes to arrive), the owner's thread (port only) and the readers (all others).
struct SWayTimes
{
    SThreadTimes writer;
    SThreadTimes reader;
    SThreadTimes owner;
    double dWallMs = 0;
};

void AddThreadTimes(SWayTimes& way, const std::map<pid_t, SThreadTimes>& before,
                    const std::map<pid_t, SThreadTimes>& after, pid_t owner)
{
    for (const auto& [tid, now] : after)
    {
        SThreadTimes delta = now;
        if (const auto it = before.find(tid); it != before.end())
        {
            delta -= it->second;
        }
        (tid == getpid() ? way.writer : tid == owner ? way.owner : way.reader) += delta;
    }
}

// The one port of the benchmark: "COM1" on the pseudo-terminal's slave.
class CSinglePortList : public IPortList
{
public:
    explicit CSinglePortList(std::string strPath) : m_strPath(std::move(strPath)) {}
    void RefreshPortList() override {}
    void EnsurePortListed(const std::string&) override {}
    std::string GetDisplayNameOf(const std::string& strName) override
    {
        return Known(strName) ? "COM1   Benchmark" : strName;
    }
    std::string GetSymbolicLinkOf(const std::string& strName) override
    {
        return Known(strName) ? m_strPath : strName;
    }
    bool IsSameEntry(const std::string& a, const std::string& b) override { return Known(a) == Known(b); }
    PortFactory GetFactory(const std::string& strName) override
    {
        return Known(strName) ? &CreatePortCom : &CreatePortDefault;
    }
    void MarkPortPresent(const std::string&, bool) override {}

private:
    bool Known(const std::string& strName) const
    {
        return strName == "COM1" || strName == "COM1   Benchmark" || strName == m_strPath;
    }
    std::string m_strPath;
};

// The owner's thread: runs queued calls in order, as the program's window thread does, and
// measures how long each call waited in the queue.
class CThreadOwner : public IPortOwner
{
public:
    CThreadOwner() : m_thread(&CThreadOwner::Run, this) {}
    ~CThreadOwner() override
    {
        {
            std::lock_guard lock(m_cs);
            m_bStop = true;
        }
        m_cv.notify_all();
        m_thread.join();
    }
    void PostToOwner(std::function<void()> call) override
    {
        {
            std::lock_guard lock(m_cs);
            m_calls.push_back({Clock::now(), std::move(call)});
        }
        m_cv.notify_one();
    }
    void OnPortMessage(unsigned int nMsgId, uintptr_t wParam, intptr_t) override
    {
        if (nMsgId == 2000)
        {
            m_nBytes.fetch_add(wParam);
            m_nDataMessages.fetch_add(1);
        }
    }
    uint64_t Bytes() const { return m_nBytes.load(); }
    pid_t ThreadId() const { return m_tid.load(); }
    uint64_t DataMessages() const { return m_nDataMessages.load(); }
    // Latencies (microseconds) of the chunks handled since the last call.
    std::vector<double> TakeLatencies()
    {
        std::lock_guard lock(m_cs);
        return std::exchange(m_latencies, {});
    }

private:
    struct SCall
    {
        Clock::time_point posted;
        std::function<void()> call;
    };
    void Run()
    {
        m_tid = ThisThreadId();
        pthread_setname_np(pthread_self(), "owner"); // for profilers
        std::unique_lock lock(m_cs);
        for (;;)
        {
            m_cv.wait(lock, [this] { return m_bStop || !m_calls.empty(); });
            if (m_bStop)
            {
                return;
            }
            SCall call = std::move(m_calls.front());
            m_calls.pop_front();
            lock.unlock();
            const auto started = Clock::now();
            call.call();
            lock.lock();
            m_latencies.push_back(std::chrono::duration<double, std::micro>(started - call.posted).count());
        }
    }

    std::mutex m_cs;
    std::condition_variable m_cv;
    std::deque<SCall> m_calls;
    std::vector<double> m_latencies;
    std::atomic<uint64_t> m_nBytes{0};
    std::atomic<uint64_t> m_nDataMessages{0};
    std::atomic<pid_t> m_tid{0};
    bool m_bStop = false;
    std::thread m_thread;
};

// The plain read loop: a thread reads the terminal's slave (raw, as the port sets its line) in
// pieces of the chunk size with blocking reads and counts the bytes.
class CPlainReader
{
public:
    CPlainReader(const char* pszPath, size_t nChunk) : m_buffer(nChunk)
    {
        m_fd = ::open(pszPath, O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios tio{};
        if (m_fd < 0 || tcgetattr(m_fd, &tio) != 0)
        {
            return;
        }
        cfmakeraw(&tio);
        tio.c_cc[VMIN] = 1;
        tio.c_cc[VTIME] = 0;
        if (tcsetattr(m_fd, TCSANOW, &tio) != 0)
        {
            return;
        }
        m_thread = std::thread(&CPlainReader::Run, this);
    }
    ~CPlainReader() { close(m_fd); }
    bool IsValid() const { return m_thread.joinable(); }
    uint64_t Bytes() const { return m_nBytes.load(); }
    // Ends the loop with one zero byte through the master (the stream's bytes are never zero): the
    // blocking read returns, and the byte is read here, not left for whoever opens the terminal next.
    void Stop(int fdMaster)
    {
        const char by = 0;
        if (write(fdMaster, &by, 1) == 1)
        {
            m_thread.join();
        }
        else
        {
            m_thread.detach();
        }
    }

private:
    void Run()
    {
        pthread_setname_np(pthread_self(), "plain reader"); // for profilers
        for (;;)
        {
            const ssize_t n = read(m_fd, m_buffer.data(), m_buffer.size());
            if (n <= 0 || m_buffer[static_cast<size_t>(n) - 1] == 0)
            {
                return;
            }
            m_nBytes.fetch_add(static_cast<uint64_t>(n));
        }
    }
    int m_fd = -1;
    std::vector<char> m_buffer;
    std::atomic<uint64_t> m_nBytes{0};
    std::thread m_thread;
};

// Writes nBytes into the master and waits until received() has counted them all; the seconds it
// took, or a negative value when the bytes were not all received (a reader that loses bytes or
// stalls ends the run with an error instead of hanging it).
double PushAndWait(int fdMaster, size_t nBytes, const std::function<uint64_t()>& received)
{
    static const std::vector<char> block(64 * 1024, 0x5A);
    const uint64_t nTarget = received() + nBytes;
    const auto started = Clock::now();
    for (size_t nDone = 0; nDone < nBytes;)
    {
        const ssize_t n = write(fdMaster, block.data(), std::min(block.size(), nBytes - nDone));
        if (n <= 0)
        {
            return -1;
        }
        nDone += static_cast<size_t>(n);
    }
    const auto giveUp = Clock::now() + std::chrono::seconds(30);
    while (received() < nTarget && Clock::now() < giveUp)
    {
        // A short sleep, not a spin: the waiting thread must not take a core from the readers.
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    if (received() != nTarget)
    {
        return -1;
    }
    return std::chrono::duration<double>(Clock::now() - started).count();
}

// Bytes per second of both ways by chunk size, for the ratios printed at the end.
struct SRates
{
    double dPort = 0;
    double dPlain = 0;
    SWayTimes port;
    SWayTimes plain;
};
std::map<int64_t, SRates> g_rates;

void BM_PortStreamIntoOwner(benchmark::State& state)
{
    const int fdMaster = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fdMaster < 0 || grantpt(fdMaster) != 0 || unlockpt(fdMaster) != 0)
    {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    const std::string strSlave = ptsname(fdMaster);
    const auto nChunk = static_cast<unsigned int>(state.range(0));
    constexpr size_t kBytesPerRound = 4 * 1024 * 1024;
    CSinglePortList list(strSlave);
    CThreadOwner owner;
    {
        CPortMan man(list, &owner, 2200, 2000, true, 0);
        man.m_dcb.BaudRate = 230400;
        man.SetFlowControl(0);
        double dPortSeconds = 0;
        double dPlainSeconds = 0;
        uint64_t nRounds = 0;
        bool bFailed = false;
        std::vector<double> latencies;
        SWayTimes portTimes;
        SWayTimes plainTimes;
        for (auto _ : state)
        {
            // The plain read loop and the port on the same terminal, in turns first: neither gains
            // by its place in the round.
            const auto pushPlain = [&]() -> double
            {
                CPlainReader plain(strSlave.c_str(), nChunk);
                if (!plain.IsValid())
                {
                    return -1.0;
                }
                const auto before = ReadThreadTimes();
                const double dSeconds = PushAndWait(fdMaster, kBytesPerRound, [&] { return plain.Bytes(); });
                AddThreadTimes(plainTimes, before, ReadThreadTimes(), 0);
                plain.Stop(fdMaster);
                return dSeconds;
            };
            const auto pushPort = [&]() -> double
            {
                if (!man.OpenPort("COM1", nullptr, nChunk))
                {
                    return -1;
                }
                const auto before = ReadThreadTimes();
                const double dSeconds = PushAndWait(fdMaster, kBytesPerRound, [&] { return owner.Bytes(); });
                AddThreadTimes(portTimes, before, ReadThreadTimes(), owner.ThreadId());
                man.ClosePort(false);
                return dSeconds;
            };
            double dPlain = 0;
            double dPort = 0;
            if (nRounds % 2 == 0)
            {
                dPlain = pushPlain();
                dPort = dPlain < 0 ? 0 : pushPort();
            }
            else
            {
                dPort = pushPort();
                dPlain = dPort < 0 ? 0 : pushPlain();
            }
            if (dPlain < 0 || dPort < 0)
            {
                state.SkipWithError(dPlain < 0 ? "the plain reader did not receive every byte"
                                               : "the owner did not receive every byte");
                bFailed = true;
                break;
            }
            state.SetIterationTime(dPort);
            dPortSeconds += dPort;
            dPlainSeconds += dPlain;
            ++nRounds;
            std::vector<double> more = owner.TakeLatencies();
            latencies.insert(latencies.end(), more.begin(), more.end());
        }
        if (bFailed || nRounds == 0 || dPortSeconds <= 0 || dPlainSeconds <= 0)
        {
            close(fdMaster);
            return;
        }
        const double nSent = static_cast<double>(nRounds * kBytesPerRound);
        state.SetBytesProcessed(static_cast<int64_t>(nSent));
        std::sort(latencies.begin(), latencies.end());
        if (!latencies.empty())
        {
            double dSum = 0;
            for (double d : latencies)
            {
                dSum += d;
            }
            state.counters["calls"] = static_cast<double>(latencies.size());
            state.counters["call_latency_mean_us"] = dSum / static_cast<double>(latencies.size());
            state.counters["call_latency_p99_us"] = latencies[latencies.size() * 99 / 100];
            state.counters["call_latency_max_us"] = latencies.back();
        }
        state.counters["chunks"] = static_cast<double>(owner.DataMessages());
        // Bytes per second over the byte rate of a 230400 baud line (10 bits per byte); at least 100.
        state.counters["times_230400_baud"] = nSent * 10.0 / 230400.0 / dPortSeconds;
        SRates& rates = g_rates[state.range(0)];
        rates.dPort = nSent / dPortSeconds;
        rates.dPlain = nSent / dPlainSeconds;
        rates.port = portTimes;
        rates.port.dWallMs = dPortSeconds * 1e3;
        rates.plain = plainTimes;
        rates.plain.dWallMs = dPlainSeconds * 1e3;
        rates.port.dWallMs /= nSent / 1e6; // everything per MB from here on
        rates.plain.dWallMs /= nSent / 1e6;
        for (SWayTimes* pWay : {&rates.port, &rates.plain})
        {
            for (SThreadTimes* pThread : {&pWay->writer, &pWay->reader, &pWay->owner})
            {
                *pThread /= nSent / 1e6;
            }
        }
        state.counters["plain_read_MBps"] = rates.dPlain / 1e6;
        state.counters["port_MBps"] = rates.dPort / 1e6;
    }
    close(fdMaster);
}
// Two seconds of port time per chunk size: enough rounds that a busy machine weighs on both ways alike.
BENCHMARK(BM_PortStreamIntoOwner)
    ->Arg(1024)
    ->Arg(256)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
    {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Per MB: wall time of the way; for each thread CPU ms, ms waiting for a core, times put on one,
    // times taken off one while it could have run on.
    for (const auto& [nChunk, rates] : g_rates)
    {
        for (const auto& [pszWay, way] : {std::pair{"plain", rates.plain}, std::pair{"port", rates.port}})
        {
            std::printf("per_MB_%lld %-5s wall_ms=%.2f", static_cast<long long>(nChunk), pszWay, way.dWallMs);
            for (const auto& [pszThread, t] :
                 {std::pair{"reader", way.reader}, std::pair{"owner", way.owner}, std::pair{"writer", way.writer}})
            {
                if (t.dRuns > 0)
                {
                    std::printf(" | %s cpu_ms=%.2f waiting_ms=%.2f runs=%.0f preempted=%.0f", pszThread, t.dCpuMs,
                                t.dWaitMs, t.dRuns, t.dPreempted);
                }
            }
            std::printf("\n");
        }
    }
    for (const int64_t nChunk : {int64_t{1024}, int64_t{256}})
    {
        const auto it = g_rates.find(nChunk);
        if (it != g_rates.end() && it->second.dPlain > 0)
        {
            std::printf("port_vs_plain_read_%lld=%.3f\n", static_cast<long long>(nChunk),
                        it->second.dPort / it->second.dPlain);
        }
    }
    return 0;
}
