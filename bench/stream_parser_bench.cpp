// The single-port stream parsers on a long recorded stream, handed over in chunks of random size as
// the port's reader thread hands them over: records per second through the parser and the handing
// of every value to the frame (a frame that does nothing with them). The fastest rate is 5000
// records per second per sensor; the parser must keep up with at least 1000 times that on one core.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "link/ComPort.h"
#include "protocol/TervikSend.h"
#include "testsupport/LinkFakes.h"

namespace
{
constexpr int kRecords = 200000;

std::vector<std::string> RecordedStream(bool bTwoChannels)
{
    std::string strStream;
    for (int n = 0; n < kRecords; ++n)
    {
        strStream.push_back(static_cast<char>(n & 0xFF));
        const int nValues = bTwoChannels ? 2 : 1;
        for (int k = 0; k < nValues; ++k)
        {
            const auto u = static_cast<uint16_t>(n * (k + 3));
            strStream.push_back(static_cast<char>(u >> 8));
            strStream.push_back(static_cast<char>(u & 0xFF));
        }
    }
    // Chunks of 1 to 256 bytes, split anywhere in a record.
    std::mt19937 random(42);
    std::vector<std::string> chunks;
    for (std::size_t nPos = 0; nPos < strStream.size();)
    {
        const std::size_t nChunk = std::uniform_int_distribution<std::size_t>(1, 256)(random);
        chunks.push_back(strStream.substr(nPos, nChunk));
        nPos += nChunk;
    }
    return chunks;
}

// The sensor's acknowledgement of the start request (sensor 1 to the program, 0xFF): it starts the
// stream, from sequence number 0.
std::string StartAcknowledgement()
{
    std::string strAck = {static_cast<char>(TERSEND_STX), static_cast<char>(TERSEND_ACK), '\xFF', '\x01',
                          '\0'};
    AppendFrameCheck(strAck);
    StuffStx(strAck);
    return strAck;
}

void Feed(CComPort& rLink, const std::string& strChunk)
{
    rLink.COM_OnReceive(static_cast<int>(strChunk.size()), reinterpret_cast<const uint8_t*>(strChunk.data()));
}

void StreamParser(benchmark::State& state, bool bTwoChannels)
{
    const std::vector<std::string> chunks = RecordedStream(bTwoChannels);
    CRecordingLinkFrame frame;
    frame.bQuietValues = true;
    frame.aiChannelActive[1] = bTwoChannels ? 1 : 0;
    CComPort link;
    link.COM_AttachMainFrame(&frame);
    link.COM_AttachValueSink(&frame);
    link.COM_SetTimerHost(&frame);
    link.TerSend_SetAddresses(0x01, 0xFF);
    frame.iRateIndex = 0;
    link.COM_ApplyRateIndex();
    const std::string strAck = StartAcknowledgement();
    int64_t nDelivered = 0;
    frame.onChannelValues = [&](EChannelValueUpdate) { ++nDelivered; };
    for (auto _ : state)
    {
        // Each run is a measurement of its own, started as the program starts it and acknowledged
        // by the sensor; only the records that follow are timed.
        state.PauseTiming();
        link.COM_StartMeasurement(-1, true);
        Feed(link, strAck);
        frame.calls.clear();
        frame.timerCalls.clear();
        state.ResumeTiming();
        for (const std::string& strChunk : chunks)
            Feed(link, strChunk);
    }
    if (nDelivered != static_cast<int64_t>(state.iterations()) * kRecords)
        state.SkipWithError("not every record was delivered");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kRecords);
    state.counters["records_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kRecords, benchmark::Counter::kIsRate);
}

void TwoChannels(benchmark::State& state)
{
    StreamParser(state, true);
}

void OneChannel(benchmark::State& state)
{
    StreamParser(state, false);
}
} // namespace

BENCHMARK(TwoChannels)->Unit(benchmark::kMillisecond);
BENCHMARK(OneChannel)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
