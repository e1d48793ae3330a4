/*
 * Plays a multi-sensor interface on pseudo-terminals from one background thread. Each turn of Run
 * polls the terminals, passes what arrives through the sub-unit's frame reader to HandleRequest,
 * then sends the stream rounds and restart notices that are due. Start requests are handled here
 * because they concern several sub-units; other requests go to the sub-unit's own CSimSensor.
 * State shared with calling threads is guarded by m_mutex, and terminal writes happen after that
 * lock is released, so a slow reader does not hold up callers.
 */
#include "tools/sensorsim/SimHub.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "protocol/TervikSend.h"

namespace
{
constexpr uint8_t CODE_ACK = 0x06;
constexpr uint8_t CODE_START = 'Z';
constexpr uint8_t START_DATA_MEASURE = 0x03;
constexpr uint8_t START_DATA_SLAVE = 0x04;
constexpr int IDLE_POLL_MS = 50;
// A sensor streams one record per rate-code step of this length (rate code 5: 1000 records/s).
constexpr auto RATE_CODE_STEP = std::chrono::microseconds(200);
// Index into the request's data: byte 0 is the kind of start, byte 1 the rate code.
constexpr std::size_t START_RATE_CODE_AT = 1;
constexpr int WRITE_TIMEOUT_MS = 200;
// The master acknowledges first; the sub-units begin streaming together a little later.
constexpr auto STREAM_START_DELAY = std::chrono::milliseconds(20);
// At most this many rounds go out at once when the thread was held up.
constexpr int MAX_ROUNDS_PER_WAKE = 64;
// Stator header content: the interface's serial number at 3..6 (most significant first; the
// sensor type number before it stays the sub-unit's own), byte A (the sub-unit's sensor index) at
// 7, byte B (the interface's number of sub-units) at 8.
constexpr std::size_t SERIAL_NUMBER_AT = 1 + 3;
constexpr std::size_t HEADER_BYTE_A_AT = 1 + 7;
constexpr std::size_t HEADER_BYTE_B_AT = 1 + 8;
} // namespace

CSimHub::CSimHub(const SSimHubSettings& settings) : m_settings(settings)
{
    // Clamped before the span is made, since the store behind it has four slots.
    m_settings.nUnits = std::clamp(m_settings.nUnits, 1, 4);
    m_aUnit = std::span<SUnit>(m_aUnitStore.data(), static_cast<std::size_t>(m_settings.nUnits));
    for (int i = 0; i < m_settings.nUnits; ++i)
    {
        SSimSensorSettings sensor;
        sensor.byAddress = 1;
        sensor.bMultiSensorInterface = true;
        sensor.bUserCalibInForce = m_settings.bUserCalibInForce;
        if (m_settings.bEncoderPairs && i % 2 == 1)
        {
            sensor.byStatorId = 9;
            sensor.byPulsesCode = m_settings.byEncoderPulsesCode;
        }
        auto pSensor = std::make_unique<CSimSensor>(sensor);
        if (auto block = pSensor->StoredBlock(TERSEND_BLOCKNR_STATOR_HEADER); block && block->size() >= 32)
        {
            const auto uSerial = static_cast<uint32_t>(m_settings.iSerialNumber);
            // Shifts of 24, 16, 8 and 0 put the high byte first: 0x00123456 is stored as 00 12 34
            // 56.
            for (std::size_t b = 0; b < 4; ++b)
                (*block)[SERIAL_NUMBER_AT + b] = static_cast<char>((uSerial >> (8 * (3 - b))) & 0xFF);
            const std::size_t uUnit = static_cast<std::size_t>(i);
            (*block)[HEADER_BYTE_A_AT] = static_cast<char>(
                uUnit < m_settings.abySensorIndex.size() ? m_settings.abySensorIndex[uUnit] : i + 1);
            (*block)[HEADER_BYTE_B_AT] = static_cast<char>(m_settings.nUnits);
            // Runs after the header bytes are changed and before the store, because StoreBlock
            // keeps the bytes as it gets them.
            CTervik_Send::TerSend_BlockChecksum(reinterpret_cast<uint8_t*>(block->data()));
            pSensor->StoreBlock(TERSEND_BLOCKNR_STATOR_HEADER, *block);
        }
        m_aUnit[static_cast<std::size_t>(i)].pSensor = std::move(pSensor);
    }
}

CSimHub::~CSimHub()
{
    Stop();
}

// Opens all terminals and links before the thread starts, so Run never sees a half-built set. Call
// Stop before starting again: assigning to a std::thread that is still joinable ends the process.
bool CSimHub::Start(std::string* pError)
{
    // mkdtemp overwrites the six X's in place, which gives each running interface a folder of its
    // own.
    std::string strFolder = (std::filesystem::temp_directory_path() / "tq7-hub-XXXXXX").string();
    if (::mkdtemp(strFolder.data()) == nullptr)
    {
        if (pError)
            *pError = "mkdtemp " + strFolder + ": " + std::strerror(errno);
        return false;
    }
    m_strLinkFolder = strFolder;
    for (std::size_t i = 0; i < m_aUnit.size(); ++i)
    {
        SUnit& rUnit = m_aUnit[i];
        const std::string strLink = m_strLinkFolder + "/unit" + std::to_string(i);
        // The link is made only once the terminal is open, because it needs the slave path.
        if (!rUnit.pty.Open(pError) || !rUnit.link.Create(strLink, rUnit.pty.SlavePath(), pError))
        {
            CloseUnits();
            return false;
        }
    }
    m_iWake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // Cleared before the thread exists; after an earlier Stop, Run would otherwise return at once.
    m_bStop = false;
    m_thread = std::thread([this] { Run(); });
    return true;
}

void CSimHub::Stop()
{
    if (m_thread.joinable())
    {
        // Set before the wake-up write, so the thread finds the flag when poll returns. Without
        // the write it would notice only at its next time-out.
        m_bStop = true;
        const uint64_t uOne = 1;
        if (m_iWake >= 0)
            (void)!::write(m_iWake, &uOne, sizeof uOne);
        m_thread.join();
    }
    // Only after the join, since the thread reads and writes these terminals.
    CloseUnits();
    if (m_iWake >= 0)
        ::close(m_iWake);
    m_iWake = -1;
}

void CSimHub::CloseUnits()
{
    // The names go before the terminals, so nothing finds a name that leads nowhere or elsewhere.
    for (SUnit& rUnit : m_aUnit)
        rUnit.link.Remove();
    // rmdir removes only an empty folder, so the links must be gone by now.
    if (!m_strLinkFolder.empty())
        ::rmdir(m_strLinkFolder.c_str());
    m_strLinkFolder.clear();
    for (SUnit& rUnit : m_aUnit)
        rUnit.pty.Close();
}

// An index outside 0..3 throws std::out_of_range; the check is against the four slots, not the
// number of sub-units in use.
const std::string& CSimHub::SlavePath(int iUnit) const
{
    return m_aUnitStore.at(static_cast<std::size_t>(iUnit)).pty.SlavePath();
}

const std::string& CSimHub::PortPath(int iUnit) const
{
    return m_aUnitStore.at(static_cast<std::size_t>(iUnit)).link.Path();
}

// Takes effect when StreamDueRounds reaches the round, so it must be called before that. It may be
// called before the stream starts; the list is cleared when the sub-unit's stream is stopped.
void CSimHub::LoseRecord(int iUnit, int iRound)
{
    std::lock_guard lock(m_mutex);
    m_aUnitStore.at(static_cast<std::size_t>(iUnit)).aiLostRounds.push_back(iRound);
}

// With iRound 5 the sub-unit sends sequence 4 and then 7.
void CSimHub::SendOutOfStep(int iUnit, int iRound)
{
    std::lock_guard lock(m_mutex);
    auto& rLost = m_aUnitStore.at(static_cast<std::size_t>(iUnit)).aiLostRounds;
    rLost.push_back(iRound);
    rLost.push_back(iRound + 1);
}

// A start that is still pending does not count, so this can be 0 shortly after the master's
// request was acknowledged.
int CSimHub::StreamingUnits() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(
        std::count_if(m_aUnit.begin(), m_aUnit.end(), [](const SUnit& r) { return r.bStreaming; }));
}

// Set back to 0 by the next start-measure request, not by the end of a stream. A round counts even
// if a sub-unit left out its record.
int CSimHub::RoundsSent() const
{
    std::lock_guard lock(m_mutex);
    return m_nRoundsSent;
}

std::vector<SSimRequest> CSimHub::Requests(int iUnit) const
{
    std::lock_guard lock(m_mutex);
    return m_aUnitStore.at(static_cast<std::size_t>(iUnit)).requests;
}

// The caller holds m_mutex. A pending start counts as streaming, so WaitForStreamEnd does not
// return in the gap between the request and round 0.
bool CSimHub::AnyStreaming() const
{
    return m_bStreamPending ||
           std::any_of(m_aUnit.begin(), m_aUnit.end(), [](const SUnit& r) { return r.bStreaming; });
}

std::chrono::microseconds CSimHub::Period() const
{
    return m_settings.recordPeriod.count() > 0 ? m_settings.recordPeriod : m_ratePeriod;
}

// Returns true at once if no stream was started. The wait releases m_mutex, and ReadUnit signals
// m_changed when a stop byte arrives.
bool CSimHub::WaitForStreamEnd(std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [this] { return !AnyStreaming(); });
}

void CSimHub::Run()
{
    while (!m_bStop)
    {
        // The terminals come first in unit order, so aFd[i] belongs to sub-unit i; the wake-up
        // descriptor is last.
        std::vector<pollfd> aFd;
        for (SUnit& rUnit : m_aUnit)
            aFd.push_back({rUnit.pty.MasterFd(), POLLIN, 0});
        aFd.push_back({m_iWake, POLLIN, 0});
        int iTimeoutMs = IDLE_POLL_MS;
        {
            std::lock_guard lock(m_mutex);
            // At least 1 ms, because a 200 us period would round down to 0 and make the loop spin.
            // StreamDueRounds sends the several rounds that fall due in one wait.
            if (AnyStreaming())
                iTimeoutMs = std::max(1, static_cast<int>(Period().count() / 1000));
        }
        // Read without the lock, since restartDue is touched by this thread only. The cap keeps
        // the notice from waiting for a full idle poll.
        for (const SUnit& rUnit : m_aUnit)
            if (rUnit.restartDue)
                iTimeoutMs = std::min(iTimeoutMs, 10);
        if (::poll(aFd.data(), aFd.size(), iTimeoutMs) < 0 && errno != EINTR)
            return;
        if (m_bStop)
            return;
        // Input is read before rounds are sent, so a stop byte that has already arrived prevents
        // further records.
        for (std::size_t i = 0; i < m_aUnit.size(); ++i)
            if ((aFd[i].revents & POLLIN) != 0)
                ReadUnit(m_aUnit[i], static_cast<int>(i));
        StreamDueRounds();
        AnnounceDueRestarts();
    }
}

void CSimHub::AnnounceDueRestarts()
{
    const auto now = std::chrono::steady_clock::now();
    for (SUnit& rUnit : m_aUnit)
    {
        if (!rUnit.restartDue || now < *rUnit.restartDue)
            continue;
        // Cleared first so that the notice goes out once.
        rUnit.restartDue.reset();
        std::string notice;
        {
            std::lock_guard lock(m_mutex);
            rUnit.pSensor->Restart();
            notice = rUnit.pSensor->RestartNotice(rUnit.byRestartDest);
        }
        SendFrame(rUnit, std::move(notice));
    }
}

// Reads at most 512 bytes a turn; anything left keeps the terminal readable for the next poll.
// Depending on the sub-unit's state the bytes are a stop, the tail of a stop run, or requests.
void CSimHub::ReadUnit(SUnit& rUnit, int iUnit)
{
    char achBuffer[512];
    const ssize_t n = ::read(rUnit.pty.MasterFd(), achBuffer, sizeof achBuffer);
    if (n <= 0)
        return;
    std::string_view bytes(achBuffer, static_cast<std::size_t>(n));
    {
        std::lock_guard lock(m_mutex);
        // The master can also be stopped during the start delay, which cancels the pending start.
        // Whatever is read in this state is discarded, with or without a stop byte.
        if (rUnit.bStreaming || (iUnit == 0 && m_bStreamPending))
        {
            // The program's stop bytes: this sub-unit stops streaming; they start no frame.
            if (bytes.find('\x02') != std::string_view::npos)
            {
                rUnit.bStreaming = false;
                rUnit.bInStopRun = true;
                rUnit.aiLostRounds.clear(); // faults count for one stream
                if (iUnit == 0)
                    m_bStreamPending = false;
                m_changed.notify_all();
            }
            return;
        }
    }
    if (rUnit.bInStopRun)
    {
        // The rest of the stop run: a request that follows it starts at the last 0x02 before
        // another byte.
        const std::size_t nOther = bytes.find_first_not_of('\x02');
        if (nOther == std::string_view::npos)
            return;
        rUnit.bInStopRun = false;
        // Keeps one 0x02 as the start byte: 02 02 02 10 becomes 02 10.
        bytes.remove_prefix(nOther > 0 ? nOther - 1 : 0);
    }
    for (const SSimRequest& request : rUnit.reader.Feed(bytes))
        HandleRequest(rUnit, iUnit, request);
}

// Records the request before any filtering, so Requests also shows those with wrong check bytes or
// another address. Such requests get no answer from the interface.
void CSimHub::HandleRequest(SUnit& rUnit, int iUnit, const SSimRequest& request)
{
    {
        std::lock_guard lock(m_mutex);
        rUnit.requests.push_back(request);
        m_changed.notify_all();
    }
    if (request.byDest != rUnit.pSensor->Settings().byAddress || !request.bCheckOk)
        return;
    // Other kinds of start, and a measure request to a sub-unit other than 0, are acknowledged
    // without further effect.
    if (request.byCode == CODE_START && !request.data.empty())
    {
        const std::string ack = CSimSensor::Frame(CODE_ACK, request.bySrc, request.byDest, {});
        const auto byKind = static_cast<uint8_t>(request.data[0]);
        if (byKind == START_DATA_SLAVE)
        {
            std::lock_guard lock(m_mutex);
            rUnit.bSlave = true;
        }
        else if (byKind == START_DATA_MEASURE && iUnit == 0)
        {
            std::lock_guard lock(m_mutex);
            m_bStreamPending = true;
            m_nRoundsSent = 0;
            m_streamStart = std::chrono::steady_clock::now() + STREAM_START_DELAY;
            const int iRateCode = request.data.size() > START_RATE_CODE_AT
                                      ? static_cast<uint8_t>(request.data[START_RATE_CODE_AT])
                                      : 0;
            // Rate code 5 gives 5 * 200 = 1000 us; a missing or zero code counts as 1, so the
            // period cannot be zero when Period divides the elapsed time.
            m_ratePeriod = RATE_CODE_STEP * std::max(iRateCode, 1);
        }
        SendFrame(rUnit, ack);
        return;
    }
    // The sensor's state (its stored blocks, its settings) is read by WithUnit on other threads.
    SSimAnswer answer;
    {
        std::lock_guard lock(m_mutex);
        answer = rUnit.pSensor->Answer(request);
    }
    for (const std::string& frame : answer.frames)
        SendFrame(rUnit, frame);
    if (answer.bRestart && m_settings.bAnnounceRestart)
    {
        // Run stays free to serve the other sub-units during the delay; AnnounceDueRestarts then
        // restarts the sensor and sends the notice to the address kept here.
        rUnit.restartDue = std::chrono::steady_clock::now() + m_settings.restartDelay;
        rUnit.byRestartDest = request.bySrc;
    }
}

// Frames are stuffed one by one, before a held answer is joined to the next. Stream records bypass
// this method and go out unstuffed.
void CSimHub::SendFrame(SUnit& rUnit, std::string frame)
{
    StuffStx(frame);
    if (m_settings.bLateFirstAnswer && !rUnit.bFirstAnswerSent)
    {
        if (rUnit.heldAnswer.empty())
        {
            rUnit.heldAnswer = std::move(frame);
            return;
        }
        frame = rUnit.heldAnswer + frame;
        rUnit.heldAnswer.clear();
        rUnit.bFirstAnswerSent = true;
    }
    WriteBytes(rUnit, frame);
}

// Continues after partial writes. If the terminal stays full for WRITE_TIMEOUT_MS the rest is
// dropped, so a program that stops reading cannot block the thread for good.
void CSimHub::WriteBytes(SUnit& rUnit, const std::string& bytes)
{
    std::size_t nDone = 0;
    while (!m_bStop && rUnit.pty.IsOpen() && nDone < bytes.size())
    {
        const ssize_t n = ::write(rUnit.pty.MasterFd(), bytes.data() + nDone, bytes.size() - nDone);
        if (n > 0)
        {
            nDone += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN)
        {
            pollfd fd{rUnit.pty.MasterFd(), POLLOUT, 0};
            if (::poll(&fd, 1, WRITE_TIMEOUT_MS) > 0)
                continue;
        }
        return;
    }
}

void CSimHub::StreamDueRounds()
{
    std::vector<std::string> aBytes(m_aUnit.size());
    {
        std::lock_guard lock(m_mutex);
        const auto now = std::chrono::steady_clock::now();
        // The master and the marked slaves switch on in the same step, which makes them begin with
        // the same round.
        if (m_bStreamPending && now >= m_streamStart)
        {
            m_bStreamPending = false;
            for (std::size_t i = 0; i < m_aUnit.size(); ++i)
            {
                m_aUnit[i].bStreaming = i == 0 || m_aUnit[i].bSlave;
                m_aUnit[i].bSlave = false; // a slave again only after the next broadcast
            }
        }
        if (!std::any_of(m_aUnit.begin(), m_aUnit.end(), [](const SUnit& r) { return r.bStreaming; }))
            return;
        const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(now - m_streamStart);
        // Round 0 is due at the start itself: 2500 us into a 1000 us stream, 2 + 1 = 3 rounds are
        // due (0, 1 and 2).
        const int nDue = static_cast<int>(elapsed / Period()) + 1;
        // Rounds above the cap are not skipped; they follow on later wakes.
        const int nEnd = std::min(nDue, m_nRoundsSent + MAX_ROUNDS_PER_WAKE);
        for (int r = m_nRoundsSent; r < nEnd; ++r)
            for (std::size_t i = 0; i < m_aUnit.size(); ++i)
            {
                SUnit& rUnit = m_aUnit[i];
                // A lost record leaves a gap in the sequence, since r moves on for every sub-unit.
                if (!rUnit.bStreaming || std::find(rUnit.aiLostRounds.begin(), rUnit.aiLostRounds.end(), r) !=
                                             rUnit.aiLostRounds.end())
                    continue;
                const auto uValue = static_cast<uint16_t>(ValueOf(static_cast<int>(i), r));
                // The sequence byte wraps after 255. Sub-unit index 1 in round 5 has the value
                // 2005 (0x07D5) and sends 05 07 D5.
                aBytes[i].push_back(static_cast<char>(r & 0xFF));
                aBytes[i].push_back(static_cast<char>(uValue >> 8));
                aBytes[i].push_back(static_cast<char>(uValue & 0xFF));
            }
        // While a slave still streams and a new start is pending, elapsed is negative and nEnd can
        // fall below 0; the maximum keeps the count from going backwards.
        m_nRoundsSent = std::max(m_nRoundsSent, nEnd);
    }
    for (std::size_t i = 0; i < m_aUnit.size(); ++i)
        if (!aBytes[i].empty())
            WriteBytes(m_aUnit[i], aBytes[i]);
}

// f runs with m_mutex held, so it must not call hub methods that lock it, such as Requests or
// StreamingUnits. An index out of range does nothing, unlike the methods that throw.
void CSimHub::WithUnit(int iUnit, const std::function<void(CSimSensor&)>& f)
{
    std::lock_guard lock(m_mutex);
    if (iUnit >= 0 && iUnit < static_cast<int>(m_aUnit.size()) &&
        m_aUnit[static_cast<std::size_t>(iUnit)].pSensor)
        f(*m_aUnit[static_cast<std::size_t>(iUnit)].pSensor);
}
