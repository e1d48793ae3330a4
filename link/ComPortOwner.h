#pragma once

#include "platform/QueuedPortOwner.h"

#include <cstdint>
#include <functional>

class CComPort;

// The owner of the link's main port manager: the queued owner with the link's data handler. What
// the port receives reaches the link (COM_OnMainPortData) in the user-interface thread; the port's
// events (the port's flags) go to onPortEvent when given, and change nothing in the link.
class CComPortOwner : public CQueuedPortOwner
{
public:
    explicit CComPortOwner(CComPort& rLink, std::function<void(uint32_t)> onPortEvent = {});
};
