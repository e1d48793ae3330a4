#pragma once

// The few short fixed pauses the link makes in the user-interface thread (waiting for the rest of a
// short answer, the pauses around a delayed restart). Tests replace it with one that only records.
class ILinkSleep
{
public:
    virtual ~ILinkSleep() = default;

    virtual void Sleep(unsigned uMs) = 0;
};
