#pragma once

#include "platform/QueuedPortOwner.h"

class CComPort;

// The owner of the link's main port manager: the queued owner with the link's data handler. What
// the port receives reaches COM_OnReceive in the user-interface thread; port events change nothing
// in the link.
class CComPortOwner : public CQueuedPortOwner
{
public:
    explicit CComPortOwner(CComPort& rLink);
};
