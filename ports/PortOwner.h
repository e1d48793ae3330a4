#pragma once
// The owner of a port manager: the object that receives the manager's data and event messages.
// The port library is free of the user-interface toolkit. In the program every port manager's
// owner is a CQueuedPortOwner (platform/QueuedPortOwner.h): it keeps the calls in a locked queue,
// wakes the user-interface thread through an event descriptor and runs them there, in order, each
// inside the message-box service's receive scope. Tests and tools may use a queue of their own.
//
// Contract:
// - PostToOwner queues `call` to run later on the owner's thread and returns at once; it never
//   waits for the owner. It is called from reader threads and device-change threads; calls
//   queued by one thread run in the order they were queued.
// - OnPortMessage runs on the owner's thread, only from calls queued through PostToOwner.
//   Data message: wParam = number of bytes (at most the chunk size), lParam = pointer to the
//   bytes, valid only during the call. Event message: wParam = event bits, lParam = argument.
// - A chunk that was read from a port that has since been closed or replaced is dropped before
//   it reaches OnPortMessage; events still arrive (a removal is reported after the close).

#include <cstdint>
#include <functional>

class IPortOwner
{
public:
    virtual ~IPortOwner() = default;
    virtual void PostToOwner(std::function<void()> call) = 0;
    virtual void OnPortMessage(unsigned int nMsgId, uintptr_t wParam, intptr_t lParam) = 0;
};
