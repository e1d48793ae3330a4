// The stator-operation and rotor-operation blocks of one to four sensors, as the link takes them
// into the sensor records, loaded into the measurement settings: whatever the blocks hold, the
// settings stay within the page's bounds and the run's arithmetic stays defined (the sanitizers
// check every conversion).

#include "base/PowerChannels.h"
#include "measure/DlgMeasureAdjust.h"
#include "measure/DlgMeasureDiagram.h"
#include "measure/MeasureDiagramRules.h"
#include "measure/MeasureSettingsRules.h"
#include "protocol/SensorRecord.h"
#include "protocol/TervikSend.h"
#include "link/ComPort.h"
#include "link/ILinkTimerHost.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
// The loaders arm no page timer.
class CNoTimers : public ILinkTimerHost
{
public:
    void SetTimer(ELinkTimerWindow, unsigned, unsigned) override {}
    void KillTimer(ELinkTimerWindow, unsigned) override {}
};

class CHost : public IMeasureAdjustHost
{
public:
    std::vector<SSensorRecord> aSensor;
    std::vector<int> aiRow;
    CDlgMeasureDiagram diagram;
    CComPort link;
    CNoTimers timers;
    SChannelSettings channels;

    SConnectedSensors ConnectedSensors() override
    {
        SConnectedSensors sensors;
        sensors.nCount = static_cast<int>(aSensor.size());
        sensors.uGeneration = 1;
        for (std::size_t i = 0; i < aSensor.size() && i < 4; ++i)
        {
            sensors.apSensor[i] = &aSensor[i];
            sensors.aiRow[i] = aiRow[i];
        }
        return sensors;
    }
    CDlgMeasureDiagram* MeasureDiagramSettingsPage() override { return &diagram; }
    void SetPowerChannelFormat(int, const SPowerChannelFormat&) override {}
    void SetLimitBarState(int32_t) override {}
    CComPort& MeasureLink() override { return link; }
    ILinkTimerHost& MeasureTimers() override { return timers; }
    SChannelSettings& PageChannelSettings() override { return channels; }
    void RefreshChannelTexts() override {}
    void SwitchTareOn(int) override {}
    void ConvertChannelToNewUnit(int) override {}
    void InvertChannelSign(int) override {}
    void ApplyFrameChannels(const MeasureRules::SFrameChannels&) override {}
    void CopyChannelsToSensorRecord(int) override {}
    bool SendChannelSettingsToSensor(int) override { return false; }
    void SetTriggerThresholds(double, double) override {}
    void SetTriggerSources(int, int) override {}
    void ShowMessageLater(const std::string&, bool) override {}
    void BeginBusyCursor() override {}
    void EndBusyCursor() override {}
};

} // namespace

namespace
{
// A read-block answer as the link hands it to the codec: the frame with its check bytes.
std::string BlockReply(uint8_t byBlock, const uint8_t* pData)
{
    std::string strFrame = {0x02, 'D', static_cast<char>(0xFF), 0x01, 33, static_cast<char>(byBlock)};
    strFrame.append(reinterpret_cast<const char*>(pData), 32);
    AppendFrameCheck(strFrame);
    return strFrame;
}

void Fail(const char* pszWhat, double dValue)
{
    std::fprintf(stderr, "%s: %.17g\n", pszWhat, dValue);
    std::abort();
}

constexpr size_t kSensorBytes = 1 + 32 + 32; // row, stator operation, rotor operation
} // namespace

// The page and its host are made once: making them costs far more than a run of the loaders. Every
// field the loaders read is set anew for each input.
CHost* g_pHost = nullptr;
CDlgMeasureAdjust* g_pPage = nullptr;

extern "C" int LLVMFuzzerInitialize(int* pArgc, char*** pppArgv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication application(*pArgc, *pppArgv);
    static CHost host;
    static CDlgMeasureAdjust page;
    page.SetHost(&host);
    g_pHost = &host;
    g_pPage = &page;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    if (nSize < 2 + kSensorBytes)
        return 0;
    // The sample interval the rate gives (any of the offered ones), and the channels in use.
    const int iRate = pData[0] % 20;
    const int nChannels = 1 + pData[1] % 6;
    pData += 2;
    nSize -= 2;
    ResetPowerChannelState();
    CHost* pHost = g_pHost;
    pHost->aSensor.clear();
    pHost->aiRow.clear();
    static CTervik_Send codec;
    for (size_t i = 0; i + kSensorBytes <= nSize && pHost->aSensor.size() < 4; i += kSensorBytes)
    {
        SSensorRecord sensor;
        codec.TerSend_TakeStatorOperation(BlockReply(0x02, pData + i + 1), sensor);
        codec.TerSend_TakeRotorOperation(BlockReply(0x82, pData + i + 33), sensor);
        pHost->aSensor.push_back(sensor);
        pHost->aiRow.push_back(pData[i] % 4);
    }
    CDlgMeasureAdjust& page = *g_pPage;
    SMeasureSettings& r = page.Settings();
    r = SMeasureSettings{};
    MeasureRules::ResetMeasureDefaults(r);
    r.dSampleInterval = MeasureRules::SampleIntervalOfRate(iRate);
    page.LoadTriggerFromSensors();
    page.LoadAxesFromSensors();
    page.LoadLimitsFromSensors();

    const double dBound =
        MeasureRules::MAX_RECORDED_VALUES / MeasureRules::ChannelsForBound(page.ChannelsInUse());
    if (r.iTrigStopSource == MeasureRules::SOURCE_COUNT && !(r.dNumberOfMeasurements <= dBound))
        Fail("a count of measurements beyond the bound was loaded", r.dNumberOfMeasurements);
    if (r.iTrigStopSource == MeasureRules::SOURCE_DURATION && r.dSampleInterval > 0.0 &&
        !(r.dMeasureDuration / r.dSampleInterval <= dBound + 1.0))
        Fail("a duration beyond the bound was loaded", r.dMeasureDuration);
    if (r.iNumberOfSeries < 0 || r.iNumberOfSeries > 1000)
        Fail("a number of series out of range was loaded", r.iNumberOfSeries);
    const SPointLimit limit =
        ArmedPointLimit(r.iTrigStopSource, r.dNumberOfMeasurements, r.dMeasureDuration, r.dSampleInterval);
    if (limit.bSet && limit.nCount < 0)
        Fail("the armed run's point limit is negative", limit.nCount);
    PlannedSeconds(r.iTrigStopSource, r.dMeasureDuration, r.dNumberOfMeasurements, r.dSampleInterval);
    for (int iLanguage : {0, 1000})
    {
        MeasureRules::ExpectedPointsText(r, nChannels, 1, iLanguage);
        MeasureRules::CountDurationText(r, nChannels, 1, iLanguage,
                                        static_cast<long long>(std::min(r.dNumberOfMeasurements, 1e15)));
    }
    return 0;
}
