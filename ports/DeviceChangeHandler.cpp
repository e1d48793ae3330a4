/*
 * Runs queued calls one at a time, in order of arrival, on a thread that lives as long as the
 * object. Notifications and other calls share one deque under m_cs, so neither kind overtakes the
 * other.
 */
#include "ports/DeviceChangeHandler.h"

// m_thread is declared last in the class, so the mutex, condition variable, deque and flag exist
// before ThreadProc uses them.
CDeviceChangeHandler::CDeviceChangeHandler(Handler handler)
    : m_handler(std::move(handler)), m_thread(&CDeviceChangeHandler::ThreadProc, this)
{
}

CDeviceChangeHandler::~CDeviceChangeHandler()
{
    {
        std::lock_guard lock(m_cs);
        m_bClosing = true;
        m_queue.clear();
    }
    m_cv.notify_all();
    m_thread.join();
}

void CDeviceChangeHandler::Queue(const std::string& strName, bool bArrival)
{
    {
        std::lock_guard lock(m_cs);
        if (m_bClosing)
        {
            return;
        }
        m_queue.emplace_back([this, strName, bArrival] { m_handler(strName, bArrival); });
    }
    m_cv.notify_all();
}

void CDeviceChangeHandler::QueueCall(std::function<void()> call)
{
    {
        std::lock_guard lock(m_cs);
        if (m_bClosing)
        {
            return;
        }
        m_queue.push_back(std::move(call));
    }
    m_cv.notify_all();
}

void CDeviceChangeHandler::ThreadProc()
{
    std::unique_lock lock(m_cs);
    for (;;)
    {
        m_cv.wait(lock, [this] { return m_bClosing || !m_queue.empty(); });
        if (m_bClosing)
        {
            return;
        }
        std::function<void()> call = std::move(m_queue.front());
        m_queue.pop_front();
        // Unlocked during the call, so that the call itself can queue more work without deadlock.
        lock.unlock();
        call();
        lock.lock();
    }
}
