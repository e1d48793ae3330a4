#include "ports/ThreadMan.h"

#include <exception>

#include "ports/PortLog.h"

CThreadMan::CThreadMan()
{
    StartThread();
}

CThreadMan::~CThreadMan()
{
    StopThread();
}

bool CThreadMan::StartThread()
{
    std::unique_lock lock(m_cs);
    if (!m_bEnded)
    {
        return true;
    }
    if (m_thread.joinable())
    {
        // The previous thread ended by an error: collect it before starting anew.
        lock.unlock();
        m_thread.join();
        lock.lock();
    }
    m_bStop = false;
    m_bEnded = false;
    try
    {
        m_thread = std::thread(&CThreadMan::ThreadProc, this);
    }
    catch (const std::exception& e)
    {
        PortLog(std::string("reader thread could not be started: ") + e.what());
        m_bEnded = true;
        return false;
    }
    return true;
}

bool CThreadMan::StopThread()
{
    {
        std::lock_guard lock(m_cs);
        m_bStop = true;
    }
    m_cv.notify_all();
    if (m_thread.joinable())
    {
        m_thread.join();
    }
    return true;
}

void CThreadMan::SetPort(IReaderPass* pPort)
{
    std::lock_guard lock(m_cs);
    m_pPort = pPort;
}

bool CThreadMan::StartPass()
{
    std::unique_lock lock(m_cs);
    if (m_pPort == nullptr)
    {
        return false;
    }
    m_bStartAccepted = false;
    m_bStartRequested = true;
    // A pass that failed with an error takes its thread with it, possibly while this request is
    // on its way: a new thread then serves the request instead of leaving the caller waiting for
    // an answer that cannot come.
    for (int nThreads = 0; nThreads < 2; ++nThreads)
    {
        if (m_bEnded)
        {
            lock.unlock();
            const bool bStarted = StartThread();
            lock.lock();
            if (!bStarted)
            {
                break;
            }
        }
        m_cv.notify_all();
        m_cv.wait(lock, [this] { return m_bStartAccepted || m_bEnded; });
        if (m_bStartAccepted)
        {
            return true;
        }
    }
    m_bStartRequested = false;
    return false;
}

void CThreadMan::ThreadProc()
{
    std::unique_lock lock(m_cs);
    for (;;)
    {
        m_cv.wait(lock, [this] { return m_bStop || m_bStartRequested; });
        if (m_bStop)
        {
            break;
        }
        m_bStartRequested = false;
        IReaderPass* pPort = m_pPort;
        if (pPort == nullptr)
        {
            continue;
        }
        m_bStartAccepted = true;
        m_cv.notify_all();
        lock.unlock();
        try
        {
            pPort->RunReaderPass();
        }
        catch (const std::exception& e)
        {
            // Nothing may show a box from here; the error goes to the log and the next start request
            // starts a new thread.
            PortLog(std::string("reader pass ended by an error: ") + e.what());
            lock.lock();
            break;
        }
        catch (...)
        {
            PortLog("reader pass ended by an unknown error");
            lock.lock();
            break;
        }
        lock.lock();
    }
    m_bEnded = true;
    m_cv.notify_all();
}
