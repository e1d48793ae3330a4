/*
 * Serves one simulated sensor from a thread that polls the pseudo-terminal and an eventfd. Bytes
 * go from ReadFromPort through the stream filter and the frame reader to HandleRequest, whose
 * answers are sent at once, held, or queued with a due time; RunDueWork then does what has fallen
 * due. The fault calls change state under m_mutex, and those that need prompt action also call
 * Wake. The thread holds the same mutex while it reads, answers and writes, but not while it
 * polls.
 */
#include "tools/sensorsim/SensorSimulator.h"

#include "protocol/TervikSend.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace
{
// A frame whose rest has not come within this time will not come: the sensor forgets it.
constexpr auto kPartialFrameTimeout = std::chrono::milliseconds(100);
constexpr int kWriteTimeoutMs = 200;
} // namespace

CSensorSimulator::CSensorSimulator(const SSimSensorSettings& settings) : m_sensor(settings) {}

CSensorSimulator::~CSensorSimulator()
{
    Stop();
}

bool CSensorSimulator::Start(std::string* pError, const std::string& strLink)
{
    Stop();
    if (!m_pty.Open(pError))
    {
        return false;
    }
    m_strSlavePath = m_pty.SlavePath();
    if (!strLink.empty() && !m_link.Create(strLink, m_strSlavePath, pError))
    {
        m_pty.Close();
        return false;
    }
    m_iWake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_iWake < 0)
    {
        if (pError)
        {
            *pError = std::string("eventfd: ") + std::strerror(errno);
        }
        m_link.Remove();
        m_pty.Close();
        return false;
    }
    // A previous Stop leaves the flag true and Run would return at once, so it is cleared before
    // the thread exists.
    m_bStop = false;
    m_thread = std::thread([this] { Run(); });
    return true;
}

void CSensorSimulator::Stop()
{
    // The flag is set before the wake-up, so the woken thread sees it. The join comes before the
    // descriptors are closed because the thread still polls and reads them.
    if (m_thread.joinable())
    {
        m_bStop = true;
        Wake();
        m_thread.join();
    }
    if (m_iWake >= 0)
    {
        ::close(m_iWake);
        m_iWake = -1;
    }
    m_pty.Close();
    m_link.Remove();
}

void CSensorSimulator::Wake()
{
    if (m_iWake >= 0)
    {
        const uint64_t uOne = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_iWake, &uOne, sizeof uOne);
    }
}

// ---- Faults ------------------------------------------------------------------------------------

void CSensorSimulator::CorruptCheckByte(int nReplies)
{
    std::lock_guard lock(m_mutex);
    m_nCorruptReplies = std::max(nReplies, 0);
}

void CSensorSimulator::DropBytes(int nOffset, int nCount)
{
    std::lock_guard lock(m_mutex);
    m_nDropOffset = std::max(nOffset, 0);
    m_nDropCount = std::max(nCount, 0);
}

void CSensorSimulator::CorruptReplyAt(int nReply)
{
    std::lock_guard lock(m_mutex);
    m_nRepliesUntilCorrupt = std::max(nReply, 0);
}

void CSensorSimulator::StallAfter(int nRequests)
{
    std::lock_guard lock(m_mutex);
    // With 2, two requests count it down to 0 and the third starts the stall; 0 stalls from the
    // next request on, and a negative number plans none.
    m_nAnswersBeforeStall = nRequests;
}

void CSensorSimulator::Stall(int iMs)
{
    std::lock_guard lock(m_mutex);
    m_bStalled = true;
    m_stallEnd.reset();
    if (iMs > 0)
    {
        m_stallEnd = Clock::now() + std::chrono::milliseconds(iMs);
    }
}

void CSensorSimulator::Resume()
{
    std::lock_guard lock(m_mutex);
    m_bStalled = false;
    m_stallEnd.reset();
}

void CSensorSimulator::DelayAnswersTo(uint8_t byCode, std::chrono::milliseconds delay, int nFirst)
{
    std::lock_guard lock(m_mutex);
    m_byLateCode = byCode;
    m_lateDelay = delay;
    // An nFirst of 3 leaves 2 to skip: two matching requests are answered at once and the third is
    // late. Frames already queued keep their due time.
    m_nLateRequestsToSkip = std::max(nFirst - 1, 0);
}

void CSensorSimulator::HoldAnswers()
{
    std::lock_guard lock(m_mutex);
    m_bHoldAnswers = true;
}

void CSensorSimulator::ReleaseAnswers()
{
    {
        std::lock_guard lock(m_mutex);
        m_bHoldAnswers = false;
        m_bReleaseRequested = true;
    }
    Wake();
}

void CSensorSimulator::Unplug()
{
    {
        std::lock_guard lock(m_mutex);
        // Only a request: the serving thread closes the port itself, so the descriptor does not
        // vanish while that thread polls it. The call may return before the port has closed.
        m_bUnplugRequested = true;
    }
    Wake();
}

void CSensorSimulator::SendRestartNotice()
{
    {
        std::lock_guard lock(m_mutex);
        m_bNoticeRequested = true;
    }
    Wake();
}

void CSensorSimulator::SetRestartDelay(std::chrono::milliseconds delay)
{
    std::lock_guard lock(m_mutex);
    m_restartDelay = delay;
}

// ---- Observation -------------------------------------------------------------------------------

std::string CSensorSimulator::LinkPath() const
{
    std::lock_guard lock(m_mutex);
    return m_link.Path();
}

std::vector<SSimRequest> CSensorSimulator::Requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

bool CSensorSimulator::WaitForRequests(size_t n, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_mutex);
    // n is a total since construction, as m_requests is never cleared. The serving thread keeps
    // the mutex until it has handled what it read, so when this returns true those requests have
    // been through HandleRequest too.
    return m_observationChanged.wait_for(lock, timeout, [&] { return m_requests.size() >= n; });
}

bool CSensorSimulator::WaitForPartialFramesDropped(int n, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_mutex);
    return m_observationChanged.wait_for(lock, timeout, [&] { return m_nPartialFramesDropped >= n; });
}

void CSensorSimulator::WithSensor(const std::function<void(CSimSensor&)>& f)
{
    // f runs with m_mutex held, so calling a locking method of the simulator from it, such as
    // Requests, would deadlock.
    std::lock_guard lock(m_mutex);
    f(m_sensor);
}

// ---- The serving thread ------------------------------------------------------------------------

void CSensorSimulator::Run()
{
    while (!m_bStop)
    {
        // The timeout is computed under the lock but waited out without it, so faults can be set
        // meanwhile; a change that makes work due earlier must therefore call Wake.
        int iTimeoutMs = 0;
        {
            std::lock_guard lock(m_mutex);
            iTimeoutMs = PollTimeoutMs();
        }
        bool bPortReadable = false;
        if (!WaitForEvents(iTimeoutMs, bPortReadable))
        {
            break;
        }
        if (m_bStop)
        {
            break;
        }
        std::lock_guard lock(m_mutex);
        if (bPortReadable)
        {
            ReadFromPort();
        }
        RunDueWork();
    }
}

bool CSensorSimulator::WaitForEvents(int iTimeoutMs, bool& bPortReadable)
{
    pollfd fds[2] = {{m_iWake, POLLIN, 0}, {-1, POLLIN, 0}};
    {
        std::lock_guard lock(m_mutex);
        fds[1].fd = m_pty.MasterFd(); // -1 once unplugged: poll skips it
    }
    const int nReady = ::poll(fds, 2, iTimeoutMs);
    if (nReady < 0)
    {
        return errno == EINTR;
    }
    if (fds[0].revents & POLLIN)
    {
        uint64_t uCount = 0;
        // Reading resets the count to 0; left unread, it would make each following poll return at
        // once.
        [[maybe_unused]] const ssize_t n = ::read(m_iWake, &uCount, sizeof uCount);
    }
    bPortReadable = fds[1].fd >= 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
    return true;
}

int CSensorSimulator::PollTimeoutMs() const
{
    std::optional<Clock::time_point> next = m_restartDue;
    if (!m_lateFrames.empty())
        next = next ? std::min(*next, m_lateFrames.front().first) : m_lateFrames.front().first;
    if (const auto due = m_stream.NextDue())
        next = next ? std::min(*next, *due) : *due;
    if (m_reader.HasPartialFrame())
    {
        const auto forget = m_lastByte + kPartialFrameTimeout;
        next = next ? std::min(*next, forget) : forget;
    }
    if (!next)
    {
        return -1;
    }
    // Rounded up: 1.2 ms left becomes 2. Rounded down, the poll would end before the work is due
    // and the loop would spin on timeouts of 0. A time already past gives 0.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*next - Clock::now());
    return static_cast<int>(std::max<int64_t>(wait.count(), 0));
}

void CSensorSimulator::ReadFromPort()
{
    char buffer[512];
    for (;;)
    {
        const ssize_t n = ::read(m_pty.MasterFd(), buffer, sizeof buffer);
        if (n <= 0)
        {
            // EAGAIN: all read. EIO only comes when nobody holds the slave; we always do, so there
            // is nothing more to do for either.
            return;
        }
        // Restarts the partial-frame time-out with each chunk, so a frame that arrives slowly
        // survives as long as the gaps between chunks stay below 100 ms.
        m_lastByte = Clock::now();
        const std::string received =
            m_stream.FilterReceived(std::string_view(buffer, static_cast<size_t>(n)));
        for (const SSimRequest& request : m_reader.Feed(received))
        {
            // Recorded before any check, so stalled, misaddressed or damaged requests show up in
            // Requests() as well.
            m_requests.push_back(request);
            m_observationChanged.notify_all();
            HandleRequest(request);
        }
    }
}

void CSensorSimulator::HandleRequest(const SSimRequest& request)
{
    // A timed stall is ended here, by the first request after its end, so PollTimeoutMs needs no
    // entry for it.
    if (m_bStalled && m_stallEnd && Clock::now() >= *m_stallEnd)
    {
        m_bStalled = false;
        m_stallEnd.reset();
    }
    if (m_nAnswersBeforeStall == 0)
    {
        // The planned stall begins once; Resume ends it like any other.
        m_bStalled = true;
        m_stallEnd.reset();
        m_nAnswersBeforeStall = -1;
    }
    // Counted before the rate and address checks, so a request that then gets no answer uses one
    // up too.
    if (m_nAnswersBeforeStall > 0)
        --m_nAnswersBeforeStall;
    // A restarting sensor and a stalled one hear nothing.
    if (m_bStalled || m_restartDue)
    {
        return;
    }
    // At another line rate than the sensor's the request is noise to it.
    const int iRate = m_sensor.Settings().iBaudRate;
    if (iRate != 0 && m_pty.LineRate() != iRate)
    {
        return;
    }
    if (request.byDest == m_sensor.Settings().byAddress)
    {
        m_byProgramAddress = request.bySrc;
    }
    if (HandleStreamRequest(request))
        return;
    UpdateLoad();
    SSimAnswer answer = m_sensor.Answer(request);
    bool bLate = m_lateDelay.count() > 0 && request.byCode == m_byLateCode;
    if (bLate && m_nLateRequestsToSkip > 0)
    {
        --m_nLateRequestsToSkip;
        bLate = false;
    }
    for (std::string& frame : answer.frames)
    {
        // Holding goes before lateness: a held frame gets no delay and leaves on release.
        if (m_bHoldAnswers)
            m_heldFrames.push_back(std::move(frame));
        else if (bLate)
            m_lateFrames.emplace_back(Clock::now() + m_lateDelay, std::move(frame));
        else
            SendFrame(std::move(frame));
    }
    if (answer.bRestart)
    {
        m_restartDue = Clock::now() + m_restartDelay;
    }
}

void CSensorSimulator::RunDueWork()
{
    const auto now = Clock::now();
    if (m_reader.HasPartialFrame() && now - m_lastByte >= kPartialFrameTimeout)
    {
        m_reader.DropPartialFrame();
        ++m_nPartialFramesDropped;
        m_observationChanged.notify_all();
    }
    // Unplugging comes before the sending steps: frames due in the same round then find the port
    // closed, and WriteToPort discards them.
    if (m_bUnplugRequested)
    {
        m_bUnplugRequested = false;
        ClosePort();
    }
    if (m_bReleaseRequested)
    {
        m_bReleaseRequested = false;
        std::vector<std::string> frames;
        frames.swap(m_heldFrames);
        for (std::string& frame : frames)
            SendFrame(std::move(frame));
    }
    while (!m_lateFrames.empty() && m_lateFrames.front().first <= now)
    {
        std::string frame = std::move(m_lateFrames.front().second);
        m_lateFrames.erase(m_lateFrames.begin());
        SendFrame(std::move(frame));
    }
    SendDueRecords();
    const bool bRestartDone = m_restartDue && now >= *m_restartDue;
    if (bRestartDone || m_bNoticeRequested)
    {
        m_restartDue.reset();
        m_bNoticeRequested = false;
        m_sensor.Restart();
        SendFrame(m_sensor.RestartNotice(m_byProgramAddress));
    }
}

void CSensorSimulator::SendFrame(std::string frame)
{
    // With 3 planned, the counter goes 2, 1, 0 and the third frame is spoilt. A planned hit leaves
    // m_nCorruptReplies as it is.
    const bool bPlanned = m_nRepliesUntilCorrupt > 0 && --m_nRepliesUntilCorrupt == 0;
    if ((m_nCorruptReplies > 0 || bPlanned) && frame.size() >= 2)
    {
        if (!bPlanned)
            --m_nCorruptReplies;
        // Spoilt before StuffStx, so a check byte that turns from 0xFD into 0x02 still passes
        // through it; a lone 0x02 on the wire would read as a frame start.
        frame.back() = static_cast<char>(static_cast<uint8_t>(frame.back()) ^ 0xFF);
    }
    StuffStx(frame);
    if (m_nDropCount > 0)
    {
        // Offset 4 and count 2 turn 9 wire bytes into 7. An offset past the end removes nothing,
        // yet the fault is used up.
        const size_t nFrom = std::min(static_cast<size_t>(m_nDropOffset), frame.size());
        frame.erase(nFrom, static_cast<size_t>(m_nDropCount));
        m_nDropCount = 0;
    }
    WriteToPort(frame);
}

void CSensorSimulator::WriteToPort(const std::string& bytes)
{
    size_t nDone = 0;
    while (m_pty.IsOpen() && nDone < bytes.size())
    {
        const ssize_t n = ::write(m_pty.MasterFd(), bytes.data() + nDone, bytes.size() - nDone);
        if (n > 0)
        {
            nDone += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
        {
            continue;
        }
        if (n < 0 && errno == EAGAIN)
        {
            // The program does not read: wait a little for room, as a line driver would, and give
            // the rest up after that.
            pollfd fd{m_pty.MasterFd(), POLLOUT, 0};
            // The wait starts anew whenever some bytes get through. m_mutex is held throughout, so
            // other threads' calls wait as well.
            if (::poll(&fd, 1, kWriteTimeoutMs) > 0)
            {
                continue;
            }
        }
        return;
    }
}

void CSensorSimulator::ClosePort()
{
    // A partial frame or pending restart would otherwise come due after the port has gone. This
    // drop does not count in m_nPartialFramesDropped.
    m_reader.DropPartialFrame();
    m_restartDue.reset();
    m_pty.Close();
    m_link.Remove();
}
