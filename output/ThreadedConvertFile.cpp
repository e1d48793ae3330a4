#include "output/ThreadedConvertFile.h"

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <unistd.h>

CThreadedConvertFile::CThreadedConvertFile(PostFn fnPost, int iSlowMs, int iFastMs)
    : m_fnPost(std::move(fnPost)), m_iSlowMs(iSlowMs), m_iFastMs(iFastMs),
      m_fdStop(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

CThreadedConvertFile::~CThreadedConvertFile()
{
    StopAndWait();
    if (m_fdStop >= 0)
        ::close(m_fdStop);
}

int CThreadedConvertFile::Start()
{
    if (m_thread.joinable())
        StopAndWait();
    if (m_fdStop < 0)
        return START_FAILED;
    // Stop requests of the runs before are taken back.
    std::uint64_t nRequests = 0;
    while (::read(m_fdStop, &nRequests, sizeof nRequests) < 0 && errno == EINTR)
    {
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

void CThreadedConvertFile::RequestStop()
{
    m_bActive.store(false);
    if (!m_thread.joinable())
        return;
    const std::uint64_t nOne = 1;
    while (::write(m_fdStop, &nOne, sizeof nOne) < 0 && errno == EINTR)
    {
    }
}

void CThreadedConvertFile::StopAndWait()
{
    if (!m_thread.joinable())
        return;
    RequestStop();
    // The thread only waits on the stop request and posts, so it ends as soon as it gets a core.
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
    for (;;)
    {
        pollfd stop{m_fdStop, POLLIN, 0};
        const int nReady = ::poll(&stop, 1, iPeriodMs);
        if (nReady < 0 && errno == EINTR)
            continue;
        // A stop request, or a counter that can no longer be waited on: the thread ends.
        if (nReady != 0)
            return;
        if (!m_bSlow.load())
            iPeriodMs = m_iFastMs;
        if (!m_bPause.load() && m_fnPost)
            m_fnPost(EConvertFileEvent::Count);
    }
}
