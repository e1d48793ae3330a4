#pragma once

// The far end of a pseudo-terminal that answers like a sensor: every request of its script that
// arrives is answered with the reply the script gives for it. It stands in for the sensor simulator
// in the end-to-end test; the test takes another port path (a simulator's) from TQ7_E2E_PORT.

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class CScriptedSensorPeer
{
public:
    explicit CScriptedSensorPeer(std::vector<std::pair<std::string, std::string>> script)
        : m_script(std::move(script))
    {
        m_fd = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_fd >= 0 && grantpt(m_fd) == 0 && unlockpt(m_fd) == 0)
            m_strPath = ptsname(m_fd);
        if (IsValid())
            m_thread = std::thread([this] { Serve(); });
    }
    ~CScriptedSensorPeer()
    {
        m_bStop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_fd >= 0)
            ::close(m_fd);
    }
    CScriptedSensorPeer(const CScriptedSensorPeer&) = delete;
    CScriptedSensorPeer& operator=(const CScriptedSensorPeer&) = delete;

    bool IsValid() const { return m_fd >= 0 && !m_strPath.empty(); }
    const std::string& Path() const { return m_strPath; }
    // Everything the program wrote to the sensor so far.
    std::string Received()
    {
        std::lock_guard lock(m_mutex);
        return m_strReceived;
    }

private:
    void Serve()
    {
        std::string strPending;
        while (!m_bStop)
        {
            pollfd pfd{m_fd, POLLIN, 0};
            if (poll(&pfd, 1, 20) <= 0 || (pfd.revents & POLLIN) == 0)
                continue;
            char achBuffer[512];
            const ssize_t n = ::read(m_fd, achBuffer, sizeof achBuffer);
            if (n <= 0)
                continue;
            strPending.append(achBuffer, static_cast<std::size_t>(n));
            {
                std::lock_guard lock(m_mutex);
                m_strReceived.append(achBuffer, static_cast<std::size_t>(n));
            }
            AnswerRequests(strPending);
        }
    }

    void AnswerRequests(std::string& strPending)
    {
        for (bool bAnswered = true; bAnswered;)
        {
            bAnswered = false;
            for (const auto& [strRequest, strReply] : m_script)
            {
                const auto pos = strPending.find(strRequest);
                if (pos == std::string::npos)
                    continue;
                strPending.erase(0, pos + strRequest.size());
                WriteAll(strReply);
                bAnswered = true;
            }
        }
    }

    void WriteAll(const std::string& str)
    {
        std::size_t nDone = 0;
        while (nDone < str.size())
        {
            const ssize_t n = ::write(m_fd, str.data() + nDone, str.size() - nDone);
            if (n <= 0)
                return;
            nDone += static_cast<std::size_t>(n);
        }
    }

    std::vector<std::pair<std::string, std::string>> m_script;
    int m_fd = -1;
    std::string m_strPath;
    std::atomic<bool> m_bStop{false};
    std::mutex m_mutex;
    std::string m_strReceived;
    std::thread m_thread;
};
