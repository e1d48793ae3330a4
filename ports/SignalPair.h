#pragma once
// A request and its acknowledgement, both auto-reset: the controlling thread asks a running
// reader pass to stop or to take up changed settings, and waits until the pass has done so.

#include "ports/SyncEvent.h"

class CSignalPair
{
public:
    CSignalPair() : m_request(CSyncEvent::EReset::Auto), m_acknowledge(CSyncEvent::EReset::Auto) {}

    // Resets the acknowledgement, then signals the request.
    void Request()
    {
        m_acknowledge.Reset();
        m_request.Set();
    }
    void Acknowledge() { m_acknowledge.Set(); }
    bool WaitAcknowledge(int nMilliseconds) { return m_acknowledge.Wait(nMilliseconds); }
    // Consumes a pending request.
    bool IsRequested() { return m_request.IsSet(); }
    void ResetBoth()
    {
        m_request.Reset();
        m_acknowledge.Reset();
    }
    // The request can be polled together with a device.
    int RequestFd() const { return m_request.Fd(); }

private:
    CSyncEvent m_request;
    CSyncEvent m_acknowledge;
};
