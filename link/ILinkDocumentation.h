#pragma once

#include <cstdint>

// What the link needs of the documentation page (dialog 136).
class ILinkDocumentation
{
public:
    virtual ~ILinkDocumentation() = default;

    // m_tMeasureStop: the stream parsers stamp the moment they break a stream off.
    virtual void SetMeasureStopTime(int64_t tStop) = 0;
};
