/*
 * Hands out zero-filled pictures that a single background thread allocates in advance. Callers and
 * the thread share one queue of requests under one mutex: Take either removes a finished picture
 * or queues a request and returns a null picture at once, and the thread fills the oldest open
 * request. Owners are compared by address only and not dereferenced.
 */
#include "chart/PreparedImages.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace
{
struct SRequest
{
    const void* pOwner = nullptr;
    QSize size;
    QImage::Format eFormat = QImage::Format_Invalid;
    // Made ready (image holds it) or still to be made.
    bool bReady = false;
    QImage image;

    bool Matches(const void* pOther, QSize otherSize, QImage::Format eOther) const
    {
        return pOwner == pOther && size == otherSize && eFormat == eOther;
    }
};

class CWorker
{
public:
    static CWorker& Instance()
    {
        static CWorker worker;
        return worker;
    }

    QImage Take(const void* pOwner, QSize size, QImage::Format eFormat)
    {
        std::unique_lock lock(m_Mutex);
        for (auto it = m_aRequests.begin(); it != m_aRequests.end(); ++it)
        {
            if (!it->Matches(pOwner, size, eFormat))
                continue;
            // Still in the making: a repeated Take returns null without queueing a second request.
            if (!it->bReady)
                return {};
            QImage image = std::move(it->image);
            m_aRequests.erase(it);
            return image;
        }
        // Requests that nobody took are not kept for ever: a few owners' pictures at most.
        if (m_aRequests.size() >= kMaxRequests)
            m_aRequests.pop_front();
        m_aRequests.push_back(SRequest{pOwner, size, eFormat, false, {}});
        // Started by the first request; the lock held here keeps two callers from both starting
        // it.
        if (!m_Thread.joinable())
            m_Thread = std::thread([this] { Run(); });
        // Unlocked first, so the woken thread does not run straight into a held mutex.
        lock.unlock();
        m_Wake.notify_one();
        return {};
    }

    void Forget(const void* pOwner)
    {
        // Declared outside the locked block, so the pictures' memory is freed only after the mutex
        // is released.
        std::vector<QImage> aDropped;
        {
            std::lock_guard lock(m_Mutex);
            for (auto it = m_aRequests.begin(); it != m_aRequests.end();)
            {
                if (it->pOwner == pOwner)
                {
                    aDropped.push_back(std::move(it->image));
                    it = m_aRequests.erase(it);
                }
                else
                {
                    ++it;
                }
            }
        }
    }

    ~CWorker()
    {
        {
            // The flag is set under the lock, so the thread cannot miss it between testing its
            // wait condition and going to sleep.
            std::lock_guard lock(m_Mutex);
            m_bStop = true;
        }
        m_Wake.notify_one();
        if (m_Thread.joinable())
            m_Thread.join();
    }

private:
    static constexpr std::size_t kMaxRequests = 32;

    CWorker() = default;

    void Run()
    {
        std::unique_lock lock(m_Mutex);
        for (;;)
        {
            m_Wake.wait(lock, [this] { return m_bStop || FirstWaiting() != nullptr; });
            if (m_bStop)
                return;
            SRequest* pRequest = FirstWaiting();
            // The key is copied because the queue may change once the lock is released, which
            // would leave the pointer dangling.
            const void* pOwner = pRequest->pOwner;
            const QSize size = pRequest->size;
            const QImage::Format eFormat = pRequest->eFormat;
            lock.unlock();
            // Made and written once outside the lock: the page faults are this thread's.
            QImage image(size, eFormat);
            if (!image.isNull())
                image.fill(0u);
            lock.lock();
            // The request may have been dropped meanwhile.
            for (SRequest& request : m_aRequests)
            {
                if (!request.bReady && request.Matches(pOwner, size, eFormat))
                {
                    request.image = std::move(image);
                    // A picture that could not be allocated is marked ready too, or the thread
                    // would retry it endlessly. Take then returns null and removes the entry, and
                    // the next Take asks afresh.
                    request.bReady = true;
                    break;
                }
            }
        }
    }

    // Call with the mutex held, and use the result only until it is released. The queue is
    // searched from the front, so requests are served oldest first.
    SRequest* FirstWaiting()
    {
        for (SRequest& request : m_aRequests)
        {
            if (!request.bReady)
                return &request;
        }
        return nullptr;
    }

    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::deque<SRequest> m_aRequests;
    std::thread m_Thread;
    bool m_bStop = false;
};
} // namespace

QImage CPreparedImages::Take(const void* pOwner, QSize size, QImage::Format eFormat)
{
    return CWorker::Instance().Take(pOwner, size, eFormat);
}

void CPreparedImages::Forget(const void* pOwner)
{
    CWorker::Instance().Forget(pOwner);
}
