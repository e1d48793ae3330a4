#include "base/ChannelValues.h"

#include "base/NumberText.h"
#include "base/PowerChannels.h"
#include "base/UnitTables.h"
#include "protocol/MeasureSettings.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
const QString kNoValueText = QStringLiteral("---");

// "Differs" holds for unordered values as well, so a NaN is always rewritten.
bool Differs(double a, double b)
{
    return !(a == b);
}

std::size_t Idx(int i)
{
    return static_cast<std::size_t>(i);
}

} // namespace

static_assert(SLinkValues::kRawCount == kMeasuredChannelCount && SLinkValues::kChannelSlots == kChannelCount);

CChannelValues::CChannelValues(SChannelSettings& rSettings, IChannelValueHost& rHost, IChannelValueOutput& rOutput)
    : m_rSettings(rSettings), m_rHost(rHost), m_rOutput(rOutput)
{
    // Nothing has been shown yet: the first value of every field is written.
    m_adShownValue.fill(kNaN);
    m_adShownTare.fill(kNaN);
    m_adShownMinimum.fill(kNaN);
    m_adShownMaximum.fill(kNaN);
    m_adMinimum.fill(kMinimumReset);
    m_adMaximum.fill(kMaximumReset);
    m_adPeak.fill(kMaximumReset);
    for (CAverageRing& rRing : m_apCalibRing)
        rRing.Resize(kCalibWindow);
    for (auto& astrField : m_astrField)
        astrField.fill(kNoValueText);
}

void CChannelValues::AddObserver(IChannelValuesObserver* pObserver)
{
    if (pObserver != nullptr &&
        std::find(m_apObserver.begin(), m_apObserver.end(), pObserver) == m_apObserver.end())
        m_apObserver.push_back(pObserver);
}

void CChannelValues::RemoveObserver(IChannelValuesObserver* pObserver)
{
    std::erase(m_apObserver, pObserver);
}

const QString& CChannelValues::FieldText(int iChannel, EChannelField eField) const
{
    static const QString strNone = kNoValueText;
    if (!IsValidChannel(iChannel))
        return strNone;
    return m_astrField[Idx(iChannel)][Idx(static_cast<int>(eField))];
}

bool CChannelValues::HasShownValue(int iChannel) const
{
    return IsValidChannel(iChannel) && m_astrField[Idx(iChannel)][0] != kNoValueText;
}

int CChannelValues::CountActivePorts() const
{
    return m_rHost.CountActivePorts();
}

const SChannelRecord& CChannelValues::RecordOf(int iChannel) const
{
    const int r = m_aiChannelSensor[Idx(iChannel)];
    return m_rSettings[IsValidChannel(r) ? r : iChannel];
}

void CChannelValues::Announce()
{
    const SChannelChange sChange = m_sChange;
    m_sChange = {};
    for (IChannelValuesObserver* pObserver : std::vector<IChannelValuesObserver*>(m_apObserver))
        pObserver->OnChannelValuesChanged(*this, sChange);
}

CChannelValues::SChannelOrigin CChannelValues::OriginOf(int iChannel, const SLinkValues& sValues) const
{
    SChannelOrigin sOrigin;
    const int r = sValues.aiChannelSensor[Idx(iChannel)];
    const SChannelRecord& rRecord = m_rSettings[IsValidChannel(r) ? r : iChannel];
    if (rRecord.m_iUnitIndex < 0 || rRecord.m_iUnitIndex >= kUnitSlotCount)
        return sOrigin;
    sOrigin.iUnitId = rRecord.m_aiUnitId[Idx(rRecord.m_iUnitIndex)];
    if (sOrigin.iUnitId <= 0 && rRecord.m_aiUnitId[0] <= 0)
        return sOrigin; // a record reset, not yet filled from a sensor
    // With one sensor both its channels are its own; with several each channel has its sensor,
    // and a power channel has the sensor of its torque.
    int iSensor = 0;
    if (m_rHost.CountActivePorts() > 1)
    {
        const int c = iChannel < kMeasuredChannelCount ? iChannel : TorqueChannelOfPower(iChannel);
        iSensor = sValues.aiChannelSensor[Idx(c)];
    }
    if (iSensor < 0 || iSensor >= SLinkValues::kRawCount)
        return sOrigin;
    sOrigin.sSensor = sValues.asSensor[Idx(iSensor)];
    sOrigin.bKnown = true;
    return sOrigin;
}

std::array<CChannelValues::EOriginChange, kChannelCount>
CChannelValues::FollowOrigins(const SLinkValues& sValues)
{
    std::array<EOriginChange, kChannelCount> aeChange{};
    aeChange.fill(EOriginChange::None);
    for (int c = 0; c < kChannelCount; ++c)
    {
        const SChannelOrigin sNow = OriginOf(c, sValues);
        SChannelOrigin& rWas = m_asOrigin[Idx(c)];
        if (!sNow.bKnown)
            continue;
        if (rWas.bKnown && !(rWas.sSensor == sNow.sSensor))
            aeChange[Idx(c)] = EOriginChange::Sensor;
        else if (rWas.bKnown && rWas.iUnitId != sNow.iUnitId)
            aeChange[Idx(c)] = EOriginChange::Unit;
        rWas = sNow;
    }
    return aeChange;
}

void CChannelValues::TakeLinkValues(const SLinkValues& sValues)
{
    if (sValues.eKind == EChannelValueUpdate::Streamed || sValues.eKind == EChannelValueUpdate::Polled)
    {
        // A sensor found again may come back in another unit, and another sensor may come in the
        // place of the one that went: what the channels counted so far is the old one's.
        const std::array<EOriginChange, kChannelCount> aeChange = FollowOrigins(sValues);
        const std::array<double, kChannelCount> adOldFactor = m_adChannelFactor;
        m_aiRawValue = sValues.aiRawValue;
        m_adChannelFactor = sValues.adChannelFactor;
        m_aiChannelSensor = sValues.aiChannelSensor;
        m_nDisplayCountdown = sValues.eKind == EChannelValueUpdate::Streamed ? sValues.nDisplayCountdown : 0;
        for (int c = 0; c < kChannelCount; ++c)
        {
            const std::size_t i = Idx(c);
            if (aeChange[i] == EOriginChange::Unit)
            {
                // The same sensor in another unit: its numbers are converted.
                const std::size_t f = FactorSlot(c);
                ConvertNumbers(c, m_adChannelFactor[f] / adOldFactor[f]);
            }
            else if (aeChange[i] == EOriginChange::Sensor)
            {
                // Another sensor: the tare of the one before ends, and so do its extremes.
                m_adTare[i] = 0.0;
                m_rSettings[c].m_bNoTare = 1;
                m_apValueRing[i].Clear();
                RestartExtremes(c);
            }
        }
    }
    UpdateChannelValues(sValues.eKind);
}

void CChannelValues::UpdateChannelValues(EChannelValueUpdate eType)
{
    const bool bMeasuring = m_rHost.IsMeasuring();
    switch (eType)
    {
    case EChannelValueUpdate::Streamed:
        // After the trigger's stop the stream's tail is ignored until the next start.
        if (m_bStoppedByTrigger != 0)
            return;
        if (!bMeasuring)
            m_nDisplayCountdown = 0;
        break;
    case EChannelValueUpdate::Polled:
        m_nDisplayCountdown = 0;
        break;
    case EChannelValueUpdate::CalibReadings:
    case EChannelValueUpdate::TextsOnly:
        for (int i = 0; i < kChannelCount; ++i)
        {
            if (m_abChannelUsed[Idx(i)] != 0)
                ShowChannelValues(i);
        }
        Announce();
        return;
    case EChannelValueUpdate::Recompute:
        if (bMeasuring)
            eType = EChannelValueUpdate::Streamed;
        else
            m_nDisplayCountdown = 0;
        break;
    case EChannelValueUpdate::AfterTare:
        if (!bMeasuring)
        {
            m_nDisplayCountdown = 0;
            ResetChannelAverages(EChannelAverageReset::PassThrough);
        }
        break;
    }

    if (m_rHost.CountActivePorts() > 1)
    {
        for (int i = CHANNEL_A; i <= CHANNEL_D; ++i)
        {
            if (m_abChannelUsed[Idx(i)] == 0)
                continue;
            ComputeChannelValue(i, eType);
        }
        for (int pos = 0; pos < 2; ++pos)
        {
            if (IsPowerChannelOn(pos))
                ComputeChannelValue(CHANNEL_P1 + pos, eType);
        }
    }
    else
    {
        if (m_iChannelSelection != 2)
            ComputeChannelValue(CHANNEL_A, eType);
        if (m_iChannelSelection != 1)
            ComputeChannelValue(CHANNEL_B, eType);
    }

    if (!m_rHost.IsOutputFinished() && !m_rHost.IsTriggerArming())
        ProcessValueVector(m_adValue);
    Announce();
}

double CChannelValues::UnitDivisor(const SChannelRecord& rRecord, double dTableFactor)
{
    // The sensor's own scaling unit lies beyond the table: its factor is the record's own.
    const double dFactor = dTableFactor != 0.0 ? dTableFactor : rRecord.SelectedUnitFactor();
    return std::isfinite(dFactor) ? dFactor : 0.0;
}

bool CChannelValues::ComputePower(int iChannel, double& dOut) const
{
    const int t = TorqueChannelOfPower(iChannel);
    const int s = SpeedChannelOfTorque(t);
    const SChannelRecord& rSpeed = RecordOf(s);
    const SChannelRecord& rTorque = RecordOf(t);
    const double dSpeedDivisor = UnitDivisor(rSpeed, SpeedUnitFactor(rSpeed.m_iUnitIndex));
    const double dTorqueDivisor = UnitDivisor(rTorque, TorqueUnitFactor(rTorque.m_iUnitIndex));
    if (dSpeedDivisor == 0.0 || dTorqueDivisor == 0.0)
        return false;
    const int r = m_aiChannelSensor[Idx(iChannel)];
    const double dFactor = m_adChannelFactor[Idx(IsValidChannel(r) ? r : iChannel)];
    // Back to 1/min and cN·m, N·m by 0.01; the channel factor carries 2π/60 and the power unit.
    dOut = (m_adValue[Idx(s)] / dSpeedDivisor) * (m_adValue[Idx(t)] / dTorqueDivisor * 0.01) * dFactor;
    return std::isfinite(dOut);
}

bool CChannelValues::MayWrite(int iChannel, EChannelField eField) const
{
    return m_nDisplayCountdown == 0 &&
           (m_pGate == nullptr || m_pGate->IsFieldUpdateAllowed(iChannel, eField));
}

void CChannelValues::WriteField(int iChannel, EChannelField eField, double dValue)
{
    m_astrField[Idx(iChannel)][Idx(static_cast<int>(eField))] =
        FormatNumber(dValue, RecordOf(iChannel).m_iDecimals);
    m_sChange.Set(iChannel, eField);
}

void CChannelValues::WriteNoValue(int iChannel)
{
    m_adValue[Idx(iChannel)] = 0.0;
    if (m_abNoValue[Idx(iChannel)] == 0 && MayWrite(iChannel, EChannelField::Value))
    {
        m_abNoValue[Idx(iChannel)] = 1;
        m_adShownValue[Idx(iChannel)] = kNaN; // the next real value is written whatever it is
        m_astrField[Idx(iChannel)][0] = kNoValueText;
        m_sChange.Set(iChannel, EChannelField::Value);
    }
}

void CChannelValues::ComputeChannelValue(int iChannel, EChannelValueUpdate eType)
{
    if (!IsValidChannel(iChannel))
        return;
    const std::size_t i = Idx(iChannel);
    const SChannelRecord& rRecord = RecordOf(iChannel);
    double& rValue = m_adValue[i];

    // A recompute takes the current value as it stands: it has had its sign, tare and angle
    // offset already.
    const bool bFromSensor = eType == EChannelValueUpdate::Streamed || eType == EChannelValueUpdate::Polled;
    if (eType != EChannelValueUpdate::Recompute)
    {
        // Until its sensor has sent a value the raw value is none of its own: nothing to show.
        if (!bFromSensor && m_abValueRead[i] == 0)
            return;
        double d = 0.0;
        if (iChannel < kMeasuredChannelCount)
            d = m_aiRawValue[i] * m_adChannelFactor[i];
        else if (!ComputePower(iChannel, d))
            d = kNaN;
        if (!std::isfinite(d))
        {
            WriteNoValue(iChannel);
            return;
        }
        m_abNoValue[i] = 0;
        m_apValueRing[i].Push(d);
        m_apValueRing[i].GetAverage(rValue);
        if (rRecord.m_iSign == 1)
            rValue *= -1.0;
        if (bFromSensor && m_abTareOnNextValue[i] != 0 && m_rSettings[iChannel].m_bNoTare == 0)
            m_adTare[i] = rValue;
        if (bFromSensor)
        {
            m_abValueRead[i] = 1;
            m_abTareOnNextValue[i] = 0;
        }
        rValue -= m_adTare[i];
    }
    else if (m_abNoValue[i] != 0)
        return;

    if (const std::optional<int> optPos = AnglePairOf(iChannel))
    {
        const int pos = *optPos;
        const auto p = Idx(pos);
        if (eType != EChannelValueUpdate::Recompute && IsAngleZeroActive(pos))
            rValue -= m_adAngleZeroOffset[p];
        EvaluateTrigger(iChannel);
        if (m_abAngleZeroPending[p] != 0 && IsAngleZeroRequested(pos))
        {
            m_adAngleZeroOffset[p] = rValue;
            m_abAngleZeroPending[p] = 0;
            rValue -= m_adAngleZeroOffset[p];
            SetAngleZeroState(pos, ANGLE_ZERO_ACTIVE);
        }
    }
    else
        EvaluateTrigger(iChannel);

    const double dValue = rValue;
    if (Differs(dValue, m_adShownValue[i]) && MayWrite(iChannel, EChannelField::Value))
    {
        m_adShownValue[i] = dValue;
        WriteField(iChannel, EChannelField::Value, dValue);
    }
    if (dValue > m_adMaximum[i])
    {
        m_adMaximum[i] = dValue;
        m_bNewMaximum = 1;
    }
    if (Differs(m_adMaximum[i], m_adShownMaximum[i]) && MayWrite(iChannel, EChannelField::Maximum))
    {
        m_adShownMaximum[i] = m_adMaximum[i];
        WriteField(iChannel, EChannelField::Maximum, m_adMaximum[i]);
    }
    if (m_adMinimum[i] > dValue)
        m_adMinimum[i] = dValue;
    if (Differs(m_adMinimum[i], m_adShownMinimum[i]) && MayWrite(iChannel, EChannelField::Minimum))
    {
        m_adShownMinimum[i] = m_adMinimum[i];
        WriteField(iChannel, EChannelField::Minimum, m_adMinimum[i]);
    }
    if (Differs(m_adTare[i], m_adShownTare[i]) && MayWrite(iChannel, EChannelField::Tare))
    {
        m_adShownTare[i] = m_adTare[i];
        WriteField(iChannel, EChannelField::Tare, m_adTare[i]);
    }
}

void CChannelValues::ShowChannelValues(int iChannel)
{
    if (!IsValidChannel(iChannel))
        return;
    const std::size_t i = Idx(iChannel);
    const int nPorts = m_rHost.CountActivePorts();
    // The raw value of every channel the current path computes. With one sensor that includes
    // channel B, whose raw value sits in the second slot although only one port is active.
    // Power is computed on the path of several sensors only.
    double d = 0.0;
    bool bValid = true;
    if (iChannel >= kMeasuredChannelCount)
        bValid = nPorts <= 1 || ComputePower(iChannel, d);
    else if (nPorts > 1 ? iChannel < nPorts
                        : (iChannel == CHANNEL_A && m_iChannelSelection != 2) ||
                              (iChannel == CHANNEL_B && m_iChannelSelection != 1))
        d = m_aiRawValue[i] * m_adChannelFactor[i];
    // Until its sensor has sent a value the channel has none to show: its raw value is not one
    // that sensor sent.
    if (!bValid || !std::isfinite(d) || m_abValueRead[i] == 0)
    {
        m_abNoValue[i] = 1;
        m_adValue[i] = 0.0;
        m_adShownValue[i] = kNaN;
        m_astrField[i][0] = kNoValueText;
        m_sChange.Set(iChannel, EChannelField::Value);
    }
    else
    {
        m_abNoValue[i] = 0;
        if (RecordOf(iChannel).m_iSign == 1)
            d = -d;
        d -= m_adTare[i];
        m_adValue[i] = m_adShownValue[i] = d;
        WriteField(iChannel, EChannelField::Value, d);
    }
    // Minimum and maximum are those of the values the sensor sent: a refresh of the texts makes
    // none of its own, and ones that started again wait for the next value.
    WriteExtreme(iChannel, EChannelField::Minimum);
    WriteExtreme(iChannel, EChannelField::Maximum);
    m_adShownTare[i] = m_adTare[i];
    WriteField(iChannel, EChannelField::Tare, m_adTare[i]);
}

void CChannelValues::WriteExtreme(int iChannel, EChannelField eField)
{
    const std::size_t i = Idx(iChannel);
    const bool bMinimum = eField == EChannelField::Minimum;
    const double d = bMinimum ? m_adMinimum[i] : m_adMaximum[i];
    double& rShown = bMinimum ? m_adShownMinimum[i] : m_adShownMaximum[i];
    if (std::isfinite(d) && (bMinimum ? d != kMinimumReset : d != kMaximumReset))
    {
        rShown = d;
        WriteField(iChannel, eField, d);
        return;
    }
    rShown = kNaN;
    m_astrField[i][Idx(static_cast<int>(eField))] = kNoValueText;
    m_sChange.Set(iChannel, eField);
}

void CChannelValues::ResetChannelValues()
{
    m_adShownValue.fill(kNaN);
    m_adShownTare.fill(kNaN);
    m_adMinimum.fill(kMinimumReset);
    m_adMaximum.fill(kMaximumReset);
    m_adPeak.fill(kMaximumReset);
    m_adShownMinimum.fill(kNaN);
    m_adShownMaximum.fill(kNaN);
}

void CChannelValues::ShowNoValues()
{
    for (int c = 0; c < kChannelCount; ++c)
    {
        const std::size_t i = Idx(c);
        m_abValueRead[i] = 0;
        m_astrField[i].fill(kNoValueText);
        for (int f = 0; f < kChannelFieldCount; ++f)
            m_sChange.Set(c, static_cast<EChannelField>(f));
    }
    // The next values are written whatever they are: the fields no longer show the last ones.
    m_adShownValue.fill(kNaN);
    m_adShownTare.fill(kNaN);
    m_adShownMinimum.fill(kNaN);
    m_adShownMaximum.fill(kNaN);
    Announce();
}

void CChannelValues::TakeFirstSample(double x)
{
    if (m_bTrigFirstSample == 0)
        return;
    m_dTrigFirstValue = x;
    m_nDisplayCountdown = 0;
    m_bTrigFirstSample = 0;
}

void CChannelValues::StartByTrigger(double x)
{
    // One start per arming: the Trigger button's arming marks it, the start takes the mark. A
    // start event without the mark starts nothing.
    const bool bArmedStart = m_bTriggerArmedStart != 0;
    if (!bArmedStart)
        return;
    m_bTriggerArmedStart = 0;
    m_rHost.StartMeasurementByTrigger(bArmedStart);
    m_bTriggerStarted = 1;
    SetAngleZeroStateAll(ANGLE_ZERO_REQUESTED);
    m_tTrigStartTime = m_rHost.CalendarTimeNow();
    m_tTrigStopTime = m_tTrigStartTime + m_iTrigDurationSec;
    m_dTrigStartValue = x;
}

void CChannelValues::StopByTrigger(double x)
{
    m_rHost.PressStop();
    m_bTriggerStarted = 0;
    m_dTrigStopValue = x;
    m_nDisplayCountdown = 0;
    m_bStoppedByTrigger = 1;
}

// Over-run (direction 0) arms below threshold - hysteresis and fires at the threshold from below;
// under-run (1) arms above threshold + hysteresis and fires at the threshold from above.
void CChannelValues::EvaluateThreshold(bool bStop, int iDirection, double x)
{
    const double dThreshold = bStop ? m_dTrigStopThreshold : m_dTrigStartThreshold;
    const double dHysteresis = bStop ? m_dTrigStopHysteresis : m_dTrigStartHysteresis;
    uint8_t& rArmed = bStop ? m_bTrigStopArmed : m_bTrigStartArmed;
    if (iDirection != 0 && iDirection != 1)
        return;
    const bool bOverRun = iDirection == 0;
    // The around-trigger window is not kept up to date at the three fastest rates.
    if (m_rSettings.m_iMeasureRateIndex >= 3)
        m_rHost.UpdateAroundTriggerDialog({bStop ? 1 : 0, iDirection, x, bOverRun ? '<' : '>',
                                           bOverRun ? '-' : '+', dThreshold, dHysteresis, rArmed != 0});
    if (bOverRun ? x <= dThreshold - dHysteresis : x >= dThreshold + dHysteresis)
        rArmed = 1;
    if (rArmed != 0 && (bOverRun ? x >= dThreshold : x <= dThreshold))
    {
        if (bStop)
            StopByTrigger(x);
        else
            StartByTrigger(x);
    }
}

void CChannelValues::EvaluateTrigger(int iChannel)
{
    if (!m_rHost.IsTriggerArmed())
        return;
    const double x = m_adValue[Idx(iChannel)];
    const bool bStarted = m_bTriggerStarted != 0;
    if (m_iTrigStartSource == iChannel + 1 && !bStarted)
    {
        TakeFirstSample(x);
        EvaluateThreshold(false, m_rHost.TriggerSettings().iStartDirection, x);
    }
    else if (m_iTrigStopSource == iChannel + 1 && bStarted)
        EvaluateThreshold(true, m_rHost.TriggerSettings().iStopDirection, x);
    else if (m_iTrigStartSource == TRIG_SRC_OFF && !bStarted && iChannel == m_iFirstUsedChannel)
    {
        // Started by the measure page itself; only the first value is noted here.
        if (m_bTrigFirstSample != 0)
        {
            m_dTrigFirstValue = m_dTrigStartValue = x;
            m_nDisplayCountdown = 0;
            m_bTrigFirstSample = 0;
        }
    }
    else if (m_iTrigStartSource == TRIG_SRC_TIME && !bStarted && iChannel == m_iFirstUsedChannel)
    {
        TakeFirstSample(x);
        if (m_rHost.CalendarTimeNow() >= m_rHost.TriggerSettings().tStartTime)
            StartByTrigger(x);
    }
    else if ((m_iTrigStopSource == TRIG_SRC_TIME || m_iTrigStopSource == TRIG_SRC_SERIES) && bStarted)
    {
        const auto nLimit = static_cast<long long>(m_rHost.TriggerSettings().dNumberOfMeasurements);
        if (m_rOutput.DiagramMaxPointCount() >= nLimit)
            StopByTrigger(x);
    }
    else if (m_iTrigStartSource == TRIG_SRC_SERIES && !bStarted && iChannel == CHANNEL_A &&
             m_bTrigFirstSample != 0)
    {
        ++m_nSeriesCount;
        m_dTrigFirstValue = x;
        m_nDisplayCountdown = 0;
        m_bTrigFirstSample = 0;
        // The series is complete: the Trigger button disarms; otherwise the next one starts.
        if (m_nSeriesCount > m_rHost.TriggerSettings().iNumberOfSeries)
        {
            m_rHost.PressTrigger();
            // The value that ended the series belongs to no run.
            m_bStoppedByTrigger = 1;
        }
        else
            m_rHost.PressStart();
    }
}

void CChannelValues::ProcessValueVector(const ChannelVector& adValue)
{
    const bool bSeveralPorts = m_rHost.CountActivePorts() > 1;
    // The vector that brought the stop event (it disarmed the trigger) is not part of the run.
    if (!m_rHost.IsTriggerArmed() && m_bStoppedByTrigger == 0)
    {
        const double t =
            m_rOutput.AddSampleToDiagram(adValue, bSeveralPorts, m_abChannelUsed, m_iChannelSelection);
        NotePeaks(adValue);
        if (m_rHost.IsTriggerThresholdReached(t))
        {
            m_bStoppedByTrigger = 1;
            m_rHost.OnTimeLimitReached(true);
        }
    }
    else if (m_bTriggerStarted != 0)
    {
        const double t =
            m_rOutput.AddSampleToDiagram(adValue, bSeveralPorts, m_abChannelUsed, m_iChannelSelection);
        NotePeaks(adValue);
        if (m_bStoppedByTrigger == 0 && m_rHost.IsTriggerThresholdReached(t))
        {
            m_bStoppedByTrigger = 1;
            m_rHost.OnTimeLimitReached(false);
        }
    }
    if (!m_rOutput.IsRecordingStarted())
        m_rOutput.StoreValueVector(adValue);
}

void CChannelValues::NotePeaks(const ChannelVector& adValue)
{
    for (std::size_t i = 0; i < adValue.size(); ++i)
        if (std::isfinite(adValue[i]) && adValue[i] > m_adPeak[i])
            m_adPeak[i] = adValue[i];
}

bool CChannelValues::FilterValue(int iRing, double x, double& dOut)
{
    return m_reductionFilter.Filter(iRing, x, m_rOutput.IsRecordingStarted(), dOut);
}

void CChannelValues::ResetAverageRing(CAverageRing& rRing, int nWindow)
{
    rRing.Clear();
    rRing.Resize(nWindow);
}

void CChannelValues::ResetChannelAverages(EChannelAverageReset eType)
{
    const int nPorts = m_rHost.CountActivePorts();
    const int n =
        nPorts < 2 ? 2 : (CountPowerChannelsOn() > 0 ? kChannelCount : std::min(nPorts, kChannelCount));
    auto windowOf = [this](int iChannel) { return AveragingWindow(RecordOf(iChannel).m_iAveraging); };
    switch (eType)
    {
    case EChannelAverageReset::FromSettings:
    {
        const int nWindow = std::max(m_rSettings.m_iReductionFactor, 1);
        for (int k = 0; k <= n; ++k)
        {
            m_reductionFilter.Reset(k, nWindow);
            if (k >= 1)
                ResetAverageRing(m_apValueRing[Idx(k - 1)], windowOf(k - 1));
        }
        return;
    }
    case EChannelAverageReset::PassThrough:
        for (int k = 0; k < n; ++k)
            ResetAverageRing(m_apValueRing[Idx(k)], 1);
        return;
    case EChannelAverageReset::PerChannel:
        for (int k = 0; k < n; ++k)
            ResetAverageRing(m_apValueRing[Idx(k)], windowOf(k));
        return;
    case EChannelAverageReset::SpeedP1:
    case EChannelAverageReset::SpeedP2:
        // Both kinds reset the speed ring of every available power channel: a control-signal
        // change and an angle zeroing both disturb whichever pair is measuring.
        if (IsP1Available())
            ResetAverageRing(m_apValueRing[CHANNEL_B], windowOf(CHANNEL_B));
        if (IsP2Available())
            ResetAverageRing(m_apValueRing[CHANNEL_D], windowOf(CHANNEL_D));
        return;
    }
}

void CChannelValues::ResetAverageFilters()
{
    for (CAverageRing& rRing : m_apCalibRing)
        ResetAverageRing(rRing, kCalibWindow);
}

void CChannelValues::PushCalibReading(ECalibRing eRing, double x)
{
    m_apCalibRing[static_cast<std::size_t>(eRing)].Push(x);
}

double CChannelValues::CalibMean(ECalibRing eRing) const
{
    double dMean = 0.0;
    m_apCalibRing[static_cast<std::size_t>(eRing)].GetAverage(dMean);
    return dMean;
}

void CChannelValues::TareChannel(int iChannel)
{
    if (!IsValidChannel(iChannel))
        return;
    const std::size_t i = Idx(iChannel);
    m_adTare[i] = m_rSettings[iChannel].m_bNoTare != 0 ? 0.0 : m_adValue[i];
    m_abTareOnNextValue[i] = m_rSettings[iChannel].m_bNoTare == 0 && m_abValueRead[i] == 0 ? 1 : 0;
    UpdateChannelValues(EChannelValueUpdate::AfterTare);
    if (m_rHost.IsMeasuring())
    {
        ResetChannelMin(iChannel);
        ResetChannelMax(iChannel);
    }
}

void CChannelValues::ResetChannelMin(int iChannel)
{
    if (!IsValidChannel(iChannel))
        return;
    m_adMinimum[Idx(iChannel)] = kMinimumReset;
    UpdateChannelValues(EChannelValueUpdate::Recompute);
}

void CChannelValues::ResetExtremes()
{
    m_adMinimum.fill(kMinimumReset);
    m_adMaximum.fill(kMaximumReset);
    m_adPeak.fill(kMaximumReset);
    m_bNewMaximum = 0;
}

std::optional<int> CChannelValues::AnglePairOf(int iChannel) const
{
    if (iChannel == CHANNEL_B && IsP1Available() && IsAngleMode(0))
        return 0;
    if (iChannel == CHANNEL_D && IsP2Available() && IsAngleMode(1))
        return 1;
    return std::nullopt;
}

std::size_t CChannelValues::FactorSlot(int iChannel) const
{
    const std::size_t i = Idx(iChannel);
    const int r = m_aiChannelSensor[i];
    return iChannel < kMeasuredChannelCount || !IsValidChannel(r) ? i : Idx(r);
}

void CChannelValues::RestartExtremes(int iChannel)
{
    const std::size_t i = Idx(iChannel);
    m_adMinimum[i] = kMinimumReset;
    m_adMaximum[i] = m_adPeak[i] = kMaximumReset;
    // The fields show numbers counted before: every one of them is written anew.
    m_adShownValue[i] = m_adShownTare[i] = m_adShownMinimum[i] = m_adShownMaximum[i] = kNaN;
}

void CChannelValues::ConvertChannelUnit(int iChannel, const std::array<double, kChannelCount>& adFactor)
{
    if (!IsValidChannel(iChannel))
        return;
    const std::size_t f = FactorSlot(iChannel);
    const double dRatio = adFactor[f] / m_adChannelFactor[f];
    m_adChannelFactor = adFactor;
    ConvertNumbers(iChannel, dRatio);
    // The numbers are now of the unit the record names.
    SChannelOrigin& rOrigin = m_asOrigin[Idx(iChannel)];
    const SChannelRecord& rRecord = RecordOf(iChannel);
    if (rOrigin.bKnown && rRecord.m_iUnitIndex >= 0 && rRecord.m_iUnitIndex < kUnitSlotCount)
        rOrigin.iUnitId = rRecord.m_aiUnitId[Idx(rRecord.m_iUnitIndex)];
}

void CChannelValues::ConvertNumbers(int iChannel, double dRatio)
{
    const std::size_t i = Idx(iChannel);
    const std::optional<int> optAnglePos = AnglePairOf(iChannel);
    // The values averaged so far are in the old unit: the average starts again.
    m_apValueRing[i].Clear();
    if (std::isfinite(dRatio) && dRatio != 0.0)
    {
        // Every number of the channel is a multiple of the raw value's factor.
        m_adValue[i] *= dRatio;
        m_adTare[i] *= dRatio;
        if (optAnglePos)
            m_adAngleZeroOffset[Idx(*optAnglePos)] *= dRatio;
    }
    else
    {
        // The values so far were counted with no known factor: they start again from the raw
        // value, and a tare that is on takes the value now shown.
        double d = 0.0;
        if (iChannel < kMeasuredChannelCount)
            d = m_aiRawValue[i] * m_adChannelFactor[i];
        if (!std::isfinite(d))
            d = 0.0;
        if (RecordOf(iChannel).m_iSign == 1)
            d = -d;
        m_adTare[i] = m_rSettings[iChannel].m_bNoTare == 0 ? d : 0.0;
        m_adValue[i] = d - m_adTare[i];
    }
    RestartExtremes(iChannel);
}

void CChannelValues::InvertChannelSign(int iChannel)
{
    if (!IsValidChannel(iChannel))
        return;
    const std::size_t i = Idx(iChannel);
    // The average is taken before the sign: it goes on as it is.
    m_adValue[i] = -m_adValue[i];
    m_adTare[i] = -m_adTare[i];
    if (const std::optional<int> optPos = AnglePairOf(iChannel))
        m_adAngleZeroOffset[Idx(*optPos)] = -m_adAngleZeroOffset[Idx(*optPos)];
    RestartExtremes(iChannel);
}

void CChannelValues::ResetChannelMax(int iChannel)
{
    if (!IsValidChannel(iChannel))
        return;
    m_bNewMaximum = 0;
    m_adMaximum[Idx(iChannel)] = kMaximumReset;
    UpdateChannelValues(EChannelValueUpdate::Recompute);
}

void CChannelValues::SetShownChannels(bool bA, bool bB, bool bC, bool bD)
{
    const std::array<bool, 4> abShown{bA, bB, bC, bD};
    m_iFirstUsedChannel = -1;
    for (int i = 0; i < kMeasuredChannelCount; ++i)
    {
        m_abChannelUsed[Idx(i)] = abShown[Idx(i)] ? 1 : 0;
        if (abShown[Idx(i)] && m_iFirstUsedChannel < 0)
            m_iFirstUsedChannel = i;
    }
}

void CChannelValues::SetChannelSelection(int iSelection)
{
    m_iChannelSelection = iSelection;
    m_iFirstUsedChannel = iSelection == 2 ? CHANNEL_B : CHANNEL_A;
}

void CChannelValues::RefreshPowerChannelFlag(int pos)
{
    m_abChannelUsed[Idx(CHANNEL_P1 + (pos == 1 ? 1 : 0))] = IsPowerChannelOn(pos) ? 1 : 0;
}

void CChannelValues::SetTriggerSources(int iStartSource, int iStopSource)
{
    m_iTrigStartSource = iStartSource;
    m_iTrigStopSource = iStopSource;
    auto isChannel = [](int iSource) { return iSource >= 1 && iSource <= 4; };
    m_bTrigStartArmed = isChannel(iStartSource) ? 0 : 1;
    m_bTrigStopArmed = isChannel(iStopSource) ? 0 : 1;
}

STriggerSettings TriggerSettingsOf(const SMeasureSettings& rSettings)
{
    STriggerSettings s;
    s.iStartDirection = rSettings.iTrigStartDirection;
    s.iStopDirection = rSettings.iTrigStopDirection;
    s.tStartTime = rSettings.tTrigStartTime;
    s.dNumberOfMeasurements = rSettings.dNumberOfMeasurements;
    s.iNumberOfSeries = rSettings.iNumberOfSeries;
    return s;
}
