/*
 * Makes the records of a measuring stream on demand: no timer runs here, the caller passes the
 * time in, and TakeDue turns the records that have fallen due into wire bytes and a log of what
 * was sent. A record's due time follows from the start time and its index alone, so a silence is
 * handled by moving the start time. FilterReceived watches the opposite direction and ends a
 * running stream at the first byte that arrives.
 */
#include "tools/sensorsim/SimStream.h"

#include <algorithm>
#include <utility>

namespace
{
constexpr uint8_t kStx = 0x02;
// A slow program cannot make the sensor keep a backlog of more than this many records per round.
constexpr int kMaxRecordsPerRound = 2000;
} // namespace

void CSimStream::Begin(uint8_t byRateCode, char cChannel, Clock::time_point now)
{
    m_bActive = true;
    m_bTwoChannels = cChannel != 'A' && cChannel != 'B';
    m_bChannelB = cChannel == 'B';
    m_interval = std::chrono::microseconds(200) * std::max<int>(byRateCode, 1);
    m_start = now;
    m_silentSince.reset();
    m_nNext = 0;
    // Moved out of the settings, so the silence strikes this one stream; the other faults stay set
    // and apply to later streams too.
    m_iSilentFrom = std::exchange(m_faults.iSilentFrom, -1);
    m_bySequence = 0;
    m_bSwallowStops = false;
    m_bHeldStx = false;
    m_nStopBytes = 0;
    m_sent.clear();
    ++m_nStarts;
}

// Unlike a byte arriving through FilterReceived, this does not turn on the swallowing of stop
// bytes.
void CSimStream::End()
{
    m_bActive = false;
}

void CSimStream::FallSilent(Clock::time_point now)
{
    if (!m_silentSince)
        m_silentSince = now;
}

void CSimStream::SpeakAgain(Clock::time_point now)
{
    // Shifts the whole schedule by the length of the silence: silent from 3 ms to 10 ms, a record
    // due at 3 ms becomes due at 10 ms.
    if (m_silentSince)
        m_start += now - *m_silentSince;
    m_silentSince.reset();
}

std::optional<CSimStream::Clock::time_point> CSimStream::NextDue() const
{
    if (!m_bActive || m_silentSince)
        return std::nullopt;
    return m_start + m_interval * m_nNext;
}

int16_t CSimStream::ValueA(int n)
{
    // A triangle of 4000 records between -2000 and 18000 digits.
    const int iPhase = n % 4000;
    return static_cast<int16_t>(-2000 + (iPhase < 2000 ? iPhase : 4000 - iPhase) * 10);
}

int16_t CSimStream::ValueB(int n)
{
    return static_cast<int16_t>(1500 + (n / 10) % 300);
}

void CSimStream::AppendRecord(std::string& wire, int n, uint8_t bySequence)
{
    SSimRecord record;
    record.bySequence = bySequence;
    record.iA = m_bChannelB ? ValueB(n) : ValueA(n);
    record.iB = m_bTwoChannels ? ValueB(n) : 0;
    wire.push_back(static_cast<char>(bySequence));
    for (int16_t iValue : m_bTwoChannels ? std::vector<int16_t>{record.iA, record.iB} : std::vector<int16_t>{record.iA})
    {
        wire.push_back(static_cast<char>((static_cast<uint16_t>(iValue) >> 8) & 0xFF));
        wire.push_back(static_cast<char>(static_cast<uint16_t>(iValue) & 0xFF));
    }
    m_sent.push_back(record);
}

std::string CSimStream::TakeDue(Clock::time_point now)
{
    std::string wire;
    // Records beyond the cap stay due for the next call, as m_nNext advances only with records
    // taken.
    for (int nRound = 0; NextDue() && nRound < kMaxRecordsPerRound && *NextDue() <= now; ++nRound)
    {
        if (m_nNext == m_iSilentFrom)
        {
            // Silent from the time the record was due: spoken to again, it follows at once.
            m_iSilentFrom = -1;
            FallSilent(*NextDue());
            break;
        }
        const int n = m_nNext++;
        if (n == m_faults.iGapAt)
            ++m_bySequence;
        if (n == m_faults.iLagAt)
        {
            // With 7 as the next number, this record goes out as 6 and the following one as 9; a
            // repeat set for the same index is skipped.
            AppendRecord(wire, n, static_cast<uint8_t>(m_bySequence - 1));
            m_bySequence = static_cast<uint8_t>(m_bySequence + 2);
            continue;
        }
        AppendRecord(wire, n, m_bySequence);
        if (n == m_faults.iRepeatAt)
            AppendRecord(wire, n, m_bySequence);
        ++m_bySequence;
    }
    return wire;
}

std::string CSimStream::FilterReceived(std::string_view bytes)
{
    if (m_bActive && !bytes.empty())
    {
        m_bActive = false;
        m_bSwallowStops = true;
    }
    if (!m_bSwallowStops)
        return std::string(bytes);
    std::string kept;
    for (std::size_t i = 0; i < bytes.size(); ++i)
    {
        const auto by = static_cast<uint8_t>(bytes[i]);
        if (by == kStx)
        {
            // Counted as a stop byte at first and taken back if a frame's code follows, even in a
            // later call: 0x02 0x02 0x02 0x41 counts two stop bytes and passes on 0x02 0x41.
            ++m_nStopBytes;
            m_bHeldStx = true;
            continue;
        }
        // The stop is over: a held start byte begins the frame whose code this is.
        if (m_bHeldStx)
        {
            --m_nStopBytes;
            kept.push_back(static_cast<char>(kStx));
        }
        kept.append(bytes.substr(i));
        m_bSwallowStops = false;
        m_bHeldStx = false;
        return kept;
    }
    return kept;
}
