#pragma once
// CThreadMan: the reader thread of one port manager. The thread sits idle until the current port
// asks it to run a reader pass, runs the pass and waits again; it lives as long as the manager.

#include <condition_variable>
#include <mutex>
#include <thread>

// What the thread runs: one reader pass of a port, until the port asks it to stop or its device
// fails; returns the pass's code.
class IReaderPass
{
public:
    virtual int RunReaderPass() = 0;

protected:
    ~IReaderPass() = default;
};

class CThreadMan
{
public:
    CThreadMan(); // starts the thread
    ~CThreadMan();
    CThreadMan(const CThreadMan&) = delete;
    CThreadMan& operator=(const CThreadMan&) = delete;

    bool StartThread();
    bool StopThread();
    // The port whose passes the thread runs (none: nullptr). Set it only while no pass runs.
    void SetPort(IReaderPass* pPort);
    // Asks the thread to run a pass of the port; returns once the thread has accepted the request
    // (before the pass runs). False when no port is set.
    bool StartPass();

private:
    void ThreadProc();

    std::mutex m_cs;
    std::condition_variable m_cv;
    bool m_bStop = false;
    bool m_bStartRequested = false;
    bool m_bStartAccepted = false;
    bool m_bEnded = true; // no thread runs
    IReaderPass* m_pPort = nullptr;
    std::thread m_thread;
};
