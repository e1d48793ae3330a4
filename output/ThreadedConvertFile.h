#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

// Events the pacing thread posts (the message's first parameter).
enum class EConvertFileEvent : int
{
    First = 0,              // EV_First, never posted
    ConvertFileStarted = 1, // EV_ConvertFileStarted
    Count = 2,              // EV_Count: one tick
    Error = 3,              // EV_Error, never posted by the thread
    ConvertFileFinished = 4 // EV_ConvertFileFinished
};

// The pacing thread of the measured-value writer: a low-priority thread that only waits and posts
// its ticks to the main window, which does the writing. The first tick comes 3000 ms after the
// start, the next ones every 3000 ms, or every 1000 ms once the slow flag was seen clear. While
// the pause flag is set no tick is posted. Every way out of the thread posts the finished event
// and marks the thread finished, so a stop always returns. A stop is signalled through a counter
// the thread waits on with its period (no lock is shared with it), so asking for one never waits.
class CThreadedConvertFile
{
public:
    static constexpr int START_FAILED = 123122;
    using PostFn = std::function<void(EConvertFileEvent)>;

    explicit CThreadedConvertFile(PostFn fnPost, int iSlowMs = 3000, int iFastMs = 1000);
    ~CThreadedConvertFile();
    CThreadedConvertFile(const CThreadedConvertFile&) = delete;
    CThreadedConvertFile& operator=(const CThreadedConvertFile&) = delete;

    // Stops a running thread first; 0, or START_FAILED when no thread could be made.
    int Start();
    // Clears the active flag and ends the thread.
    void Stop();
    void StopAndWait();
    // Clears the active flag and asks the thread to end without waiting for it: the window's thread
    // never waits on a thread of the lowest priority, which on a busy machine may get no core for
    // long. The finished event follows when the thread has ended; a Start meanwhile waits for it.
    void RequestStop();

    bool IsActive() const { return m_bActive.load(); }
    bool IsRunning() const { return !m_bFinished.load(); }
    void SetPause(bool bPause) { m_bPause.store(bPause); }
    void SetSlow(bool bSlow) { m_bSlow.store(bSlow); }
    bool IsSlow() const { return m_bSlow.load(); }

private:
    void Run();

    PostFn m_fnPost;
    const int m_iSlowMs;
    const int m_iFastMs;
    std::atomic<bool> m_bActive{false};
    std::atomic<bool> m_bPause{false};
    std::atomic<bool> m_bSlow{true};
    std::atomic<bool> m_bFinished{true};
    // Counts the stop requests (an event counter of the system); -1 when none could be had.
    int m_fdStop = -1;
    std::thread m_thread;
};
