#pragma once
// An event that a thread can wait on alone or, through Fd(), together with a device in one
// poll(): the reader thread waits for received bytes, a stop request and a refresh request at
// the same time. Built on an eventfd.

class CSyncEvent
{
public:
    enum class EReset
    {
        Manual,
        Auto
    };

    explicit CSyncEvent(EReset eReset);
    ~CSyncEvent();
    CSyncEvent(const CSyncEvent&) = delete;
    CSyncEvent& operator=(const CSyncEvent&) = delete;

    void Set();
    void Reset();
    // Waits up to nMilliseconds (-1: no limit). An auto-reset event is consumed by the wait that
    // sees it, so one Set wakes one wait.
    bool Wait(int nMilliseconds);
    // Waits zero milliseconds (consumes an auto-reset event it sees).
    bool IsSet() { return Wait(0); }
    int Fd() const { return m_fd; }

private:
    bool TryConsume();

    int m_fd;
    EReset m_eReset;
};
