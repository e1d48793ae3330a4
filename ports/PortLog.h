#pragma once

#include <functional>
#include <mutex>
#include <string>

// Where the port library's diagnostic lines go (an ignored extra port, a monitor that could not
// start, a table that could not be saved). Standard error until the application installs its own
// sink; an empty sink restores that default. Safe to call from any thread.
using PortLogSink = std::function<void(const std::string& line)>;

void SetPortLogSink(PortLogSink sink);
void PortLog(const std::string& line);

// Lines of one kind that a peer can cause at will (refused messages): the first few are logged as
// they come, after that only the count, at each doubling, so a flood cannot fill a log. Safe to
// call from any thread.
class CLogThrottle
{
public:
    explicit CLogThrottle(std::string strWhat, unsigned long long nFirst = 10)
        : m_strWhat(std::move(strWhat)), m_nFirst(nFirst)
    {
    }
    void Log(const std::string& line);
    unsigned long long Count() const;

private:
    const std::string m_strWhat; // "refused lending messages"
    const unsigned long long m_nFirst;
    mutable std::mutex m_mutex;
    unsigned long long m_nCount = 0;
    unsigned long long m_nNextCount = 0;
};
