// A sustained byte stream through a pseudo-terminal into a port manager's owner: how many bytes
// per second reach the owner, and how long a chunk waits between the reader thread and the
// owner's thread. The program's fastest line runs at 230400 baud (23040 bytes/s); the reader must
// keep up with at least 100 times that.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "ports/PortCom.h"
#include "ports/PortMan.h"

namespace
{
using Clock = std::chrono::steady_clock;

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
        }
    }
    uint64_t Bytes() const { return m_nBytes.load(); }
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
    bool m_bStop = false;
    std::thread m_thread;
};

void BM_PortStreamIntoOwner(benchmark::State& state)
{
    const int fdMaster = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fdMaster < 0 || grantpt(fdMaster) != 0 || unlockpt(fdMaster) != 0)
    {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    CSinglePortList list(ptsname(fdMaster));
    CThreadOwner owner;
    {
        CPortMan man(list, &owner, 2200, 2000, true, 0);
        man.m_dcb.BaudRate = 230400;
        man.SetFlowControl(0);
        if (!man.OpenPort("COM1", nullptr, static_cast<unsigned int>(state.range(0))))
        {
            state.SkipWithError("the port did not open");
            close(fdMaster);
            return;
        }
        const std::vector<char> block(64 * 1024, 0x5A);
        constexpr size_t kBytesPerIteration = 4 * 1024 * 1024;
        uint64_t nSent = 0;
        std::vector<double> latencies;
        const auto started = Clock::now();
        for (auto _ : state)
        {
            for (size_t nDone = 0; nDone < kBytesPerIteration;)
            {
                const ssize_t n =
                    write(fdMaster, block.data(), std::min(block.size(), kBytesPerIteration - nDone));
                if (n <= 0)
                {
                    state.SkipWithError("write to the pseudo-terminal failed");
                    break;
                }
                nDone += static_cast<size_t>(n);
                nSent += static_cast<size_t>(n);
            }
            // A reader that loses bytes or stalls ends the run with an error instead of hanging it.
            const auto giveUp = Clock::now() + std::chrono::seconds(30);
            while (owner.Bytes() < nSent && Clock::now() < giveUp)
            {
                std::this_thread::yield();
            }
            if (owner.Bytes() < nSent)
            {
                state.SkipWithError("the owner did not receive every byte");
                break;
            }
            std::vector<double> more = owner.TakeLatencies();
            latencies.insert(latencies.end(), more.begin(), more.end());
        }
        const double dSeconds = std::chrono::duration<double>(Clock::now() - started).count();
        man.ClosePort(false);
        state.SetBytesProcessed(static_cast<int64_t>(nSent));
        std::sort(latencies.begin(), latencies.end());
        if (!latencies.empty())
        {
            double dSum = 0;
            for (double d : latencies)
            {
                dSum += d;
            }
            state.counters["chunks"] = static_cast<double>(latencies.size());
            state.counters["chunk_latency_mean_us"] = dSum / static_cast<double>(latencies.size());
            state.counters["chunk_latency_p99_us"] = latencies[latencies.size() * 99 / 100];
            state.counters["chunk_latency_max_us"] = latencies.back();
        }
        // Bytes per second over the byte rate of a 230400 baud line (10 bits per byte); at least 100.
        if (dSeconds > 0)
        {
            state.counters["times_230400_baud"] = static_cast<double>(nSent) * 10.0 / 230400.0 / dSeconds;
        }
    }
    close(fdMaster);
}
BENCHMARK(BM_PortStreamIntoOwner)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
