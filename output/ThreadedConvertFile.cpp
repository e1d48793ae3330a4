#include "output/ThreadedConvertFile.h"

#include <chrono>
#include <pthread.h>
#include <sched.h>

CThreadedConvertFile::CThreadedConvertFile(PostFn fnPost, int iSlowMs, int iFastMs)
    : m_fnPost(std::move(fnPost)), m_iSlowMs(iSlowMs), m_iFastMs(iFastMs)
{
}

CThreadedConvertFile::~CThreadedConvertFile()
{
    StopAndWait();
}

int CThreadedConvertFile::Start()
{
    if (m_thread.joinable())
        StopAndWait();
    {
        std::lock_guard lock(m_mutex);
        m_bStopRequested = false;
    }
    m_bFinished.store(false);
    m_bActive.store(true);
    try
    {
        m_thread = std::thread([this] { Run(); });
    }
    catch (const std::system_error&)
    {
        m_bFinished.store(true);
        m_bActive.store(false);
        return START_FAILED;
    }
    // The pacing needs no time of its own: the lowest priority the system offers.
    sched_param param{};
    pthread_setschedparam(m_thread.native_handle(), SCHED_IDLE, &param);
    return 0;
}

void CThreadedConvertFile::Stop()
{
    m_bActive.store(false);
    StopAndWait();
}

void CThreadedConvertFile::StopAndWait()
{
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard lock(m_mutex);
        m_bStopRequested = true;
    }
    m_cvStop.notify_all();
    // The thread only waits on the stop request and posts, so it ends at once.
    m_thread.join();
}

void CThreadedConvertFile::Run()
{
    // Whatever ends the loop, the finished event is posted and the state says so.
    struct SFinish
    {
        CThreadedConvertFile& self;
        ~SFinish()
        {
            if (self.m_fnPost)
                self.m_fnPost(EConvertFileEvent::ConvertFileFinished);
            self.m_bFinished.store(true);
        }
    } finish{*this};

    if (m_fnPost)
        m_fnPost(EConvertFileEvent::ConvertFileStarted);
    int iPeriodMs = m_iSlowMs;
    std::unique_lock lock(m_mutex);
    while (
        !m_cvStop.wait_for(lock, std::chrono::milliseconds(iPeriodMs), [this] { return m_bStopRequested; }))
    {
        if (!m_bSlow.load())
            iPeriodMs = m_iFastMs;
        if (!m_bPause.load() && m_fnPost)
        {
            lock.unlock();
            m_fnPost(EConvertFileEvent::Count);
            lock.lock();
        }
    }
}
