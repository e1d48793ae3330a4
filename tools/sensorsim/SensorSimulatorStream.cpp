// The measuring side of the simulated sensor on its pseudo-terminal: the start request, the
// records of the stream sent on time, and the load the value answers follow.

#include "tools/sensorsim/SensorSimulator.h"

#include "protocol/TervikSend.h"

namespace
{
constexpr size_t kStartDataLength = 5; // 0x03, rate code, two configuration bytes, channel
constexpr size_t kStartRateCode = 1;
constexpr size_t kStartChannel = 4;
// Polled values run through the stream's load curve at 100 steps a second.
constexpr int kLoadStepMs = 10;
} // namespace

void CSensorSimulator::SetStreamFaults(const SSimStreamFaults& faults)
{
    std::lock_guard lock(m_mutex);
    m_stream.SetFaults(faults);
}

void CSensorSimulator::SilenceStream()
{
    std::lock_guard lock(m_mutex);
    m_stream.FallSilent(Clock::now());
}

void CSensorSimulator::ResumeStream()
{
    {
        std::lock_guard lock(m_mutex);
        m_stream.SpeakAgain(Clock::now());
    }
    Wake(); // the serving thread may wait for requests only
}

void CSensorSimulator::SetRisingLoad(bool bRising)
{
    std::lock_guard lock(m_mutex);
    m_bRisingLoad = bRising;
    m_loadStart = Clock::now();
}

std::vector<SSimRecord> CSensorSimulator::StreamedRecords() const
{
    std::lock_guard lock(m_mutex);
    return m_stream.Sent();
}

bool CSensorSimulator::IsStreaming() const
{
    std::lock_guard lock(m_mutex);
    return m_stream.IsActive();
}

int CSensorSimulator::StreamsStarted() const
{
    std::lock_guard lock(m_mutex);
    return m_stream.StreamsStarted();
}

int CSensorSimulator::StopBytesReceived() const
{
    std::lock_guard lock(m_mutex);
    return m_stream.StopBytesReceived();
}

// The start request: acknowledged, then the records follow; or refused once, as told.
bool CSensorSimulator::HandleStreamRequest(const SSimRequest& request)
{
    if (request.byCode != TERSEND_START_MEASURE)
        return false;
    const SSimSensorSettings& settings = m_sensor.Settings();
    if (request.byDest != settings.byAddress && !settings.bAnswerEveryAddress)
        return true;
    auto reply = [&](uint8_t byCode, const std::string& data)
    { SendFrame(CSimSensor::Frame(byCode, request.bySrc, settings.byAddress, data)); };
    if (!request.bCheckOk)
    {
        reply(TERSEND_NAK, std::string(1, static_cast<char>(SIM_ERROR_CHECK_BYTES)));
        return true;
    }
    if (request.data.size() != kStartDataLength)
    {
        reply(TERSEND_NAK, std::string(1, static_cast<char>(SIM_ERROR_PARM_SIZE)));
        return true;
    }
    if (m_stream.Faults().byRefuse != 0)
    {
        reply(TERSEND_NAK, std::string(1, static_cast<char>(m_stream.Faults().byRefuse)));
        m_stream.Faults().byRefuse = 0;
        return true;
    }
    reply(TERSEND_ACK, {});
    m_stream.Begin(static_cast<uint8_t>(request.data[kStartRateCode]), request.data[kStartChannel], Clock::now());
    m_observationChanged.notify_all();
    return true;
}

// Stream records are raw bytes: no frame, no doubled 0x02.
void CSensorSimulator::SendDueRecords()
{
    if (!m_stream.IsActive())
        return;
    const std::string wire = m_stream.TakeDue(Clock::now());
    if (!wire.empty())
        WriteToPort(wire);
}

void CSensorSimulator::UpdateLoad()
{
    if (!m_bRisingLoad)
        return;
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - m_loadStart);
    const int n = static_cast<int>(elapsed.count() / kLoadStepMs);
    m_sensor.SetValues(CSimStream::ValueA(n), CSimStream::ValueB(n));
}
