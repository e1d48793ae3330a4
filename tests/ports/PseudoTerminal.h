#pragma once
// The far end of a serial line for the tests: a pseudo-terminal master. The port under test opens
// the slave (SlavePath) like a serial device; closing the master unplugs it.

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <string>

class CPseudoTerminal
{
public:
    CPseudoTerminal()
    {
        m_fd = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_fd >= 0 && grantpt(m_fd) == 0 && unlockpt(m_fd) == 0)
        {
            m_strSlave = ptsname(m_fd);
        }
    }
    ~CPseudoTerminal() { Close(); }
    CPseudoTerminal(const CPseudoTerminal&) = delete;
    CPseudoTerminal& operator=(const CPseudoTerminal&) = delete;

    bool IsValid() const { return m_fd >= 0 && !m_strSlave.empty(); }
    const std::string& SlavePath() const { return m_strSlave; }
    int Fd() const { return m_fd; }

    bool Write(const std::string& strBytes)
    {
        size_t nDone = 0;
        while (nDone < strBytes.size())
        {
            const ssize_t n = ::write(m_fd, strBytes.data() + nDone, strBytes.size() - nDone);
            if (n <= 0)
            {
                return false;
            }
            nDone += static_cast<size_t>(n);
        }
        return true;
    }
    // Reads until nCount bytes have come or nothing more comes within the time limit.
    std::string Read(size_t nCount, std::chrono::milliseconds limit = std::chrono::seconds(5))
    {
        std::string strBytes;
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (strBytes.size() < nCount)
        {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd pfd{m_fd, POLLIN, 0};
            if (left.count() <= 0 || poll(&pfd, 1, static_cast<int>(left.count())) <= 0 ||
                (pfd.revents & POLLIN) == 0)
            {
                break;
            }
            char buffer[4096];
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n <= 0)
            {
                break;
            }
            strBytes.append(buffer, static_cast<size_t>(n));
        }
        return strBytes;
    }
    void Close()
    {
        if (m_fd >= 0)
        {
            ::close(m_fd);
            m_fd = -1;
        }
    }

private:
    int m_fd = -1;
    std::string m_strSlave;
};
