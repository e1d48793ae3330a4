// Four sensors at the fastest rate (5000 values per second each) through the channel value
// processing up to the texts of the six channel views: raw values scaled, averaged, signed and
// tared, power from torque and speed, minimum and maximum, the display countdown of the link and
// the views' 100 ms refresh limit. The views' clock follows the simulated sample time, so the
// texts are written as often as they would be in a real measurement.
//
// Reported per delivery (one value of each of the four sensors, both power channels on): the cost,
// and the share of one core at 5000 deliveries per second. A link that delivered each sensor's
// value in its own call would make four times as many calls; that share is reported too.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>

#include <cmath>
#include <memory>
#include <numbers>

#include "base/ChannelValues.h"
#include "base/PowerChannels.h"
#include "base/UnitTables.h"
#include "display/AFormChannelX.h"
#include "display/ChannelViewTable.h"
#include "testsupport/IdleChannelHost.h"

namespace
{

constexpr double kValuesPerSecond = 5000.0;
constexpr int kValuesPer50ms = 250;

// Four sensors measuring; the diagram's share is only kept from being optimised away.
class CMeasuringHost : public CIdleChannelHost
{
public:
    CMeasuringHost() { nActivePorts = 4; }
    double AddSampleToDiagram(const ChannelVector& adValue, bool, const std::array<uint8_t, kChannelCount>&,
                              int) override
    {
        benchmark::DoNotOptimize(adValue);
        return -1.0;
    }
};

void BM_FourSensorsToViewTexts(benchmark::State& state)
{
    SChannelSettings settings;
    for (int c = 0; c < kChannelCount; ++c)
    {
        settings[c].m_iDecimals = 2;
        settings[c].m_iAveraging = 3; // 8 values
        settings[c].m_astrUnit[c >= CHANNEL_P1 ? 2 : 1] = QStringLiteral("unit");
    }
    settings[CHANNEL_A].m_iUnitIndex = settings[CHANNEL_C].m_iUnitIndex = 1; // N·m
    settings[CHANNEL_B].m_iUnitIndex = settings[CHANNEL_D].m_iUnitIndex = 0; // 1/min
    CMeasuringHost host;
    CChannelValues values(settings, host, host);
    // The link's side: its channel factors, map and countdown go with every delivery.
    SLinkValues link;
    link.adChannelFactor = {0.01 * TorqueUnitFactor(1),    1.0,
                            0.01 * TorqueUnitFactor(1),    1.0,
                            2.0 * std::numbers::pi / 60.0, 2.0 * std::numbers::pi / 60.0};
    link.nDisplayCountdown = kValuesPer50ms;
    values.SetShownChannels(true, true, true, true);
    ResetPowerChannelState();
    MarkP1Available();
    MarkP2Available();
    SwitchPowerChannelOff(0, false);
    SwitchPowerChannelOff(1, false);
    values.RefreshPowerChannelFlag(0);
    values.RefreshPowerChannelFlag(1);
    values.ResetChannelAverages(EChannelAverageReset::FromSettings);

    double dSampleTimeMs = 0.0;
    CChannelViewTable table(values);
    QWidget frame;
    std::array<std::unique_ptr<CAFormChannelX>, kChannelCount> apView;
    for (int c = 0; c < kChannelCount; ++c)
    {
        apView[static_cast<std::size_t>(c)].reset(CreateChannelView(c, nullptr));
        apView[static_cast<std::size_t>(c)]->SetClock([&dSampleTimeMs]
                                                      { return static_cast<int64_t>(dSampleTimeMs); });
        table.Register(c, apView[static_cast<std::size_t>(c)].get());
    }

    int64_t n = 0;
    for (auto _ : state)
    {
        // What the link does per delivery: new raw values, countdown down, the delivery to the
        // channel values (which take it over and process it), reload.
        const int iPhase = static_cast<int>(n % 1000);
        link.aiRawValue = {10000 + iPhase, 3000 + (iPhase >> 2), 12000 - iPhase, 2500 + (iPhase >> 3)};
        --link.nDisplayCountdown;
        values.TakeLinkValues(link);
        if (link.nDisplayCountdown <= 0)
            link.nDisplayCountdown = kValuesPer50ms;
        dSampleTimeMs += 1000.0 / kValuesPerSecond;
        ++n;
    }
    benchmark::DoNotOptimize(values.m_adValue);
    state.counters["deliveries"] = static_cast<double>(n);
    state.counters["view_texts_A"] = static_cast<double>(
        apView[0]->Field(EChannelField::Value)->text().size()); // proves texts were written
    // Share of one core: seconds per delivery times deliveries per second.
    state.counters["core_share_pct_5000_per_s"] =
        benchmark::Counter(1.0 / (kValuesPerSecond * 100.0),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["core_share_pct_20000_per_s"] =
        benchmark::Counter(1.0 / (4.0 * kValuesPerSecond * 100.0),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FourSensorsToViewTexts)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
