#include "ports/PortLog.h"

#include <cstdio>
#include <mutex>

namespace
{
std::mutex& SinkMutex()
{
    static std::mutex mutex;
    return mutex;
}

PortLogSink& Sink()
{
    static PortLogSink sink;
    return sink;
}
} // namespace

void SetPortLogSink(PortLogSink sink)
{
    std::lock_guard lock(SinkMutex());
    Sink() = std::move(sink);
}

void PortLog(const std::string& line)
{
    std::lock_guard lock(SinkMutex());
    if (Sink())
        Sink()(line);
    else
        std::fprintf(stderr, "tq7 ports: %s\n", line.c_str());
}
