#pragma once
// CDeviceChangeHandler: the device-change thread of one port manager. Device notifications from
// any thread are queued here and handled one after the other on this thread, so a re-open with
// its retries never runs on the user-interface thread and two roads bringing the same
// notification cannot race each other.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class CDeviceChangeHandler
{
public:
    using Handler = std::function<void(const std::string& strName, bool bArrival)>;

    explicit CDeviceChangeHandler(Handler handler);
    // Ends the thread after the notification in progress; queued ones are dropped.
    ~CDeviceChangeHandler();
    CDeviceChangeHandler(const CDeviceChangeHandler&) = delete;
    CDeviceChangeHandler& operator=(const CDeviceChangeHandler&) = delete;

    void Queue(const std::string& strName, bool bArrival);
    // Any other work for the manager that must not overlap a notification (the lending messages).
    void QueueCall(std::function<void()> call);

private:
    void ThreadProc();

    Handler m_handler;
    std::mutex m_cs;
    std::condition_variable m_cv;
    std::deque<std::function<void()>> m_queue;
    bool m_bClosing = false;
    std::thread m_thread;
};
