#pragma once

#include "tools/sensorsim/SimFrameReader.h"

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <string>
#include <termios.h>
#include <unistd.h>
#include <vector>

// The program's end of the simulator's pseudo-terminal, for the tests: writes request texts as the
// codec builds them and cuts the answers back into frames.
class CSimPort
{
public:
    // How long a read waits for what it expects. The simulator answers from a thread that a busy
    // machine may hold up for seconds; what is expected ends the wait, so only a fault waits it out.
    static constexpr std::chrono::milliseconds kAnswerDeadline{30000};

    explicit CSimPort(const std::string& path)
    {
        m_iFd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (m_iFd >= 0)
        {
            termios tio{};
            ::tcgetattr(m_iFd, &tio);
            ::cfmakeraw(&tio);
            ::tcsetattr(m_iFd, TCSANOW, &tio);
        }
    }
    ~CSimPort()
    {
        if (m_iFd >= 0)
            ::close(m_iFd);
    }
    CSimPort(const CSimPort&) = delete;
    CSimPort& operator=(const CSimPort&) = delete;

    bool IsOpen() const { return m_iFd >= 0; }

    bool Write(const std::string& bytes)
    {
        return ::write(m_iFd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }

    // Every byte that arrives within the time, as it came.
    std::string ReadFor(std::chrono::milliseconds time)
    {
        std::string bytes;
        const auto end = std::chrono::steady_clock::now() + time;
        while (WaitReadable(end))
        {
            char buffer[256];
            const ssize_t n = ::read(m_iFd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            bytes.append(buffer, static_cast<size_t>(n));
        }
        return bytes;
    }

    // Exactly nCount bytes as they came, or fewer when no more came in time. The count ends the wait.
    std::string ReadBytes(size_t nCount, std::chrono::milliseconds timeout = kAnswerDeadline)
    {
        std::string bytes;
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (bytes.size() < nCount && WaitReadable(end))
        {
            char buffer[256];
            const ssize_t n = ::read(m_iFd, buffer, std::min(sizeof buffer, nCount - bytes.size()));
            if (n <= 0)
                break;
            bytes.append(buffer, static_cast<size_t>(n));
        }
        return bytes;
    }

    // The bytes of the next whole frame as they came on the wire (every later 0x02 doubled), with
    // whatever came before it; nothing when no frame came in time.
    std::optional<std::string>
    ReadWireFrame(std::chrono::milliseconds timeout = kAnswerDeadline)
    {
        std::string bytes;
        CSimFrameReader reader;
        const auto end = std::chrono::steady_clock::now() + timeout;
        char c = 0;
        while (WaitReadable(end) && ::read(m_iFd, &c, 1) == 1)
        {
            bytes.push_back(c);
            if (!reader.Feed(std::string_view(&c, 1)).empty())
                return bytes;
        }
        return std::nullopt;
    }

    // Every byte that came before the next frame with code byCode, which ends the wait; nothing
    // when that frame did not come in time. The frame itself is read too.
    std::optional<std::string>
    ReadUntilFrame(uint8_t byCode, std::chrono::milliseconds timeout = kAnswerDeadline)
    {
        std::string bytes;
        CSimFrameReader reader;
        const auto end = std::chrono::steady_clock::now() + timeout;
        char c = 0;
        while (WaitReadable(end) && ::read(m_iFd, &c, 1) == 1)
        {
            bytes.push_back(c);
            for (const SSimRequest& frame : reader.Feed(std::string_view(&c, 1)))
            {
                if (frame.byCode != byCode)
                    continue;
                // On the wire every 0x02 after the start byte went out twice.
                const auto nDoubled =
                    static_cast<size_t>(std::count(frame.frame.begin() + 1, frame.frame.end(), '\x02'));
                return bytes.substr(0, bytes.size() - frame.frame.size() - nDoubled);
            }
        }
        return std::nullopt;
    }

    // The next complete frame, undoubled; nothing when none comes in time.
    std::optional<SSimRequest> ReadFrame(std::chrono::milliseconds timeout = kAnswerDeadline)
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (m_frames.empty() && WaitReadable(end))
        {
            char buffer[256];
            const ssize_t n = ::read(m_iFd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            for (SSimRequest& frame : m_reader.Feed(std::string_view(buffer, static_cast<size_t>(n))))
                m_frames.push_back(std::move(frame));
        }
        if (m_frames.empty())
            return std::nullopt;
        SSimRequest frame = std::move(m_frames.front());
        m_frames.erase(m_frames.begin());
        return frame;
    }

    // Whether the line reports a hang-up (the sensor's end has gone) within the time.
    bool HangsUp(std::chrono::milliseconds timeout)
    {
        pollfd fd{m_iFd, POLLIN, 0};
        if (::poll(&fd, 1, static_cast<int>(timeout.count())) <= 0)
            return false;
        return (fd.revents & (POLLHUP | POLLERR)) != 0;
    }

private:
    bool WaitReadable(std::chrono::steady_clock::time_point end)
    {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd fd{m_iFd, POLLIN, 0};
        return ::poll(&fd, 1, static_cast<int>(left.count())) > 0 && (fd.revents & POLLIN);
    }

    int m_iFd = -1;
    CSimFrameReader m_reader;
    std::vector<SSimRequest> m_frames;
};
