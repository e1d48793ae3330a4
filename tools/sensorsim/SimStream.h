#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One record of the measuring stream as the simulated sensor sent it.
struct SSimRecord
{
    uint8_t bySequence = 0;
    int16_t iA = 0;
    int16_t iB = 0; // 0 in a one-channel stream
    bool operator==(const SSimRecord&) const = default;
};

// Faults of the measuring stream, each at a record index (counted from 0 in the stream); -1: none.
struct SSimStreamFaults
{
    int iGapAt = -1;       // the sequence byte skips one number before this record
    int iRepeatAt = -1;    // this record is sent twice, with the same sequence byte
    int iLagAt = -1;       // this record carries the number before its own, the next one two more
    int iSilentFrom = -1;  // the next stream falls silent before this record, as FallSilent does
    uint8_t byRefuse = 0;  // nonzero: the next start request is refused with this error code
};

// The measuring stream of the simulated sensor, without port and thread: after the start request
// it produces records at the requested rate (5000 / rate code per second) with a rising sequence
// byte, one or both channels, and the faults it was told to inject. Any byte the program sends
// ends the stream; the stop bytes (0x02) that follow are swallowed, a request after them is kept.
class CSimStream
{
public:
    using Clock = std::chrono::steady_clock;

    // Starts streaming; cChannel is 'A', 'B' or 'C' (both).
    void Begin(uint8_t byRateCode, char cChannel, Clock::time_point now);
    void End();
    bool IsActive() const { return m_bActive; }
    // A sensor that falls silent while it streams: no record is due until it speaks again; then
    // the records go on with the next one at the same rate, none made up for the silent time.
    void FallSilent(Clock::time_point now);
    void SpeakAgain(Clock::time_point now);

    // The wire bytes of every record due by now.
    std::string TakeDue(Clock::time_point now);
    std::optional<Clock::time_point> NextDue() const;

    // What reaches the sensor's receiver of the bytes the program sent: a byte into a running
    // stream ends it; a run of 0x02 then is the stop and goes, except a last one followed by a
    // frame's code, which starts that frame.
    std::string FilterReceived(std::string_view bytes);

    void SetFaults(const SSimStreamFaults& faults) { m_faults = faults; }
    SSimStreamFaults& Faults() { return m_faults; }
    const std::vector<SSimRecord>& Sent() const { return m_sent; }
    int StopBytesReceived() const { return m_nStopBytes; }
    int StreamsStarted() const { return m_nStarts; }

    // The values of record n: a load that rises and falls again, and a slower second channel.
    static int16_t ValueA(int n);
    static int16_t ValueB(int n);

private:
    void AppendRecord(std::string& wire, int n, uint8_t bySequence);

    bool m_bActive = false;
    bool m_bTwoChannels = true;
    bool m_bChannelB = false; // the one channel is B
    Clock::time_point m_start{};
    std::optional<Clock::time_point> m_silentSince;
    std::chrono::microseconds m_interval{200};
    int m_nNext = 0;          // index of the next record
    int m_iSilentFrom = -1;   // the record this stream falls silent before; -1: none
    uint8_t m_bySequence = 0; // sequence byte of the next record
    bool m_bSwallowStops = false;
    bool m_bHeldStx = false;
    int m_nStopBytes = 0;
    int m_nStarts = 0;
    SSimStreamFaults m_faults;
    std::vector<SSimRecord> m_sent;
};
