#pragma once

#include <QObject>

#include "ports/PortOwner.h"

class CComPort;

// Hands what the main port manager receives to the link in the user-interface thread: the reader
// thread queues each chunk, and the queued call feeds it to COM_OnReceive. Port events change
// nothing in the link. Calls still queued when the owner goes away are dropped with it.
class CComPortOwner : public IPortOwner
{
public:
    // Lives in the thread of the given link (the user-interface thread).
    explicit CComPortOwner(CComPort& rLink);

    void PostToOwner(std::function<void()> call) override;
    void OnPortMessage(unsigned int nMsgId, uintptr_t wParam, intptr_t lParam) override;

private:
    CComPort& m_rLink;
    QObject m_context; // queued calls run in its thread and die with it
};
