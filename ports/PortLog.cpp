/*
 * Sends diagnostic lines to one process-wide sink or to standard error, and thins out repeated
 * ones.
 */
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
    // The sink runs under this lock, so it must not call PortLog or SetPortLogSink.
    std::lock_guard lock(SinkMutex());
    if (Sink())
        Sink()(line);
    else
        std::fprintf(stderr, "tq7 ports: %s\n", line.c_str());
}

void CLogThrottle::Log(const std::string& line)
{
    std::string strOut;
    {
        std::lock_guard lock(m_mutex);
        ++m_nCount;
        if (m_nCount <= m_nFirst)
        {
            strOut = line;
            if (m_nCount == m_nFirst)
            {
                strOut += "\n" + m_strWhat + ": further ones are counted, not logged";
                m_nNextCount = 2 * m_nFirst;
            }
        }
        else if (m_nCount >= m_nNextCount)
        {
            strOut = m_strWhat + ": " + std::to_string(m_nCount) + " so far; the last: " + line;
            m_nNextCount = 2 * m_nCount;
        }
    }
    // Logged after m_mutex is released, so a slow sink does not block Count.
    if (!strOut.empty())
        PortLog(strOut);
}

unsigned long long CLogThrottle::Count() const
{
    std::lock_guard lock(m_mutex);
    return m_nCount;
}
