// The measurement settings each sensor keeps in its stator-operation and rotor-operation blocks
// (trigger, diagram axes, power channel display, angle zero, auto-repeat, OK/not-OK limits), taken
// over by the measure-configuration page after a sensor configuration was read. The close writes
// them back from the page (link/SensorWriteBack.cpp), so what is read here must give the same
// bytes again when nothing was changed.

#include "measure/DlgMeasureAdjust.h"

#include "base/NumberText.h"
#include "base/PowerChannels.h"
#include "measure/DlgMeasureDiagram.h"
#include "protocol/SensorRecord.h"

#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <ctime>

namespace
{
constexpr uint32_t ALL_BITS = 0xFFFFFFFFu;
constexpr int64_t START_TIME_AHEAD = 31622400; // 366 days
constexpr uint8_t STATOR_ENCODER = 9;
constexpr uint8_t DIGITAL_SPEED = 3;
constexpr uint8_t DEVICE_INTERFACE = 0;

// Trigger kinds in bits 7..6 (start) and 4..3 (stop) of the trigger flags.
[[maybe_unused]] constexpr uint32_t KIND_THRESHOLD = 0;
constexpr uint32_t KIND_POWER_THRESHOLD = 1;
constexpr uint32_t KIND_TIME = 2;
constexpr uint32_t KIND_COUNT = 3;

// Trigger sources of the settings record.
constexpr int SOURCE_UNKNOWN = -1;
constexpr int SOURCE_OFF = 0;
constexpr int SOURCE_TIME = 7;
constexpr int SOURCE_COUNT = 8;

// Axis measurands.
constexpr int AXIS_OFF = 0;
constexpr int AXIS_TIME = 1;
constexpr int AXIS_NONE = 7; // the axis bits' "no axis"

// OK/not-OK bar states kept by the main window.
constexpr int32_t LIMIT_BAR_SHOWN = 1;
constexpr int32_t LIMIT_BAR_TOGGLE = 2;

float FloatOf(uint32_t uBits)
{
    return std::bit_cast<float>(uBits);
}

// A stored value means "none" as the largest finite single, and as all bits set (a NaN).
bool IsValidValue(float f)
{
    return !std::isnan(f) && f != FLT_MAX;
}

// The start time is stored most significant byte first; the record holds the four bytes the other
// way round.
int64_t StartTimeOf(uint32_t uStored)
{
    const uint32_t uTime =
        ((uStored & 0xFFu) << 24) | ((uStored & 0xFF00u) << 8) | ((uStored >> 8) & 0xFF00u) | (uStored >> 24);
    return static_cast<int32_t>(uTime);
}

int PairOfRow(int iRow)
{
    return iRow < 2 ? 0 : 1;
}
} // namespace

IMeasureAdjustHost* CDlgMeasureAdjust::Host()
{
    return m_pHost;
}

bool CDlgMeasureAdjust::HoldsSettingsOfSensor(int iSensor)
{
    if (iSensor < 0 || iSensor >= SENSORS)
        return false;
    const SHeldSettings& rHeld = m_asHeld[static_cast<std::size_t>(iSensor)];
    IMeasureAdjustHost* pHost = Host();
    if (!rHeld.bHeld || pHost == nullptr)
        return false;
    const SConnectedSensors sensors = pHost->ConnectedSensors();
    const SSensorRecord* pSensor = sensors.apSensor[static_cast<std::size_t>(iSensor)];
    return iSensor < sensors.nCount && pSensor != nullptr && sensors.uGeneration == rHeld.uGeneration &&
           pSensor->m_iSerialNumber == rHeld.iSerialNumber &&
           pSensor->m_iRotorSerialNumber == rHeld.iRotorSerialNumber;
}

bool CDlgMeasureAdjust::HoldsSettingsOfSameSensors(const SConnectedSensors& sensors) const
{
    if (m_bSkipSensorSettings != 0)
        return false;
    for (int i = 0; i < SENSORS; ++i)
    {
        const SHeldSettings& rHeld = m_asHeld[static_cast<std::size_t>(i)];
        const SSensorRecord* pSensor = sensors.apSensor[static_cast<std::size_t>(i)];
        const bool bConnected = i < sensors.nCount && pSensor != nullptr;
        if (rHeld.bHeld != bConnected)
            return false;
        if (bConnected && (pSensor->m_iSerialNumber != rHeld.iSerialNumber ||
                           pSensor->m_iRotorSerialNumber != rHeld.iRotorSerialNumber))
            return false;
    }
    return true;
}

// The triggers first (the stop duration needs the sample interval), then the axes, and the limits
// once the rows and axes are laid out.
void CDlgMeasureAdjust::TakeOverSensorSettings()
{
    IMeasureAdjustHost* pHost = Host();
    const SConnectedSensors sensors = pHost != nullptr ? pHost->ConnectedSensors() : SConnectedSensors{};
    if (sensors.nCount >= 1)
    {
        // The sensors whose settings the page holds, found again (a search after a port came or
        // went, a refresh): what the page holds is the user's, kept as it stands, also what no
        // sensor has been told yet; the close writes it back. A sensor newly connected brings its own.
        // The power display of several sensors, which every connection update switches off, is
        // built again from what they keep.
        const bool bSameSensors = HoldsSettingsOfSameSensors(sensors);
        if (!bSameSensors)
            LoadTriggerFromSensors();
        if (!bSameSensors || sensors.nCount > 1)
            LoadAxesFromSensors();
        // With both channels of one sensor in use, the axes the sensor keeps decide which channel
        // the first Y axis shows; the frame's channel selection (the curve each channel goes to,
        // the columns of the measured-value file) must say the same as the axis titles.
        const SMeasureSettings& r = *m_psMeasureSettings;
        if (pHost != nullptr && sensors.nCount == 1 && r.sChannel[0].bActive != 0 &&
            r.sChannel[1].bActive != 0)
            ApplyChannelsToFrame();
        if (!bSameSensors)
            LoadLimitsFromSensors();
        for (int i = 0; i < SENSORS; ++i)
        {
            SHeldSettings& rHeld = m_asHeld[static_cast<std::size_t>(i)];
            const SSensorRecord* pSensor = sensors.apSensor[static_cast<std::size_t>(i)];
            rHeld = {};
            // Defaults taken during a digital-input change are not what the sensor keeps.
            if (i < sensors.nCount && pSensor != nullptr && m_bSkipSensorSettings == 0)
                rHeld = {true, sensors.uGeneration, pSensor->m_iSerialNumber, pSensor->m_iRotorSerialNumber};
        }
    }
}

int CDlgMeasureAdjust::ThresholdSource(const SConnectedSensors& sensors, int iSensor, bool bOnPower,
                                       bool bOnB) const
{
    if (sensors.nCount <= 1)
        return bOnB ? 2 : 1;
    const int iRow = sensors.aiRow[static_cast<std::size_t>(iSensor)];
    if (bOnPower)
        return PairOfRow(iRow) == 0 ? 5 : 6;
    return iRow + 1;
}

bool CDlgMeasureAdjust::LoadTriggerFromSensors()
{
    IMeasureAdjustHost* pHost = Host();
    const SConnectedSensors sensors = pHost != nullptr ? pHost->ConnectedSensors() : SConnectedSensors{};
    const bool bSkip = m_bSkipSensorSettings != 0;
    LoadStartTriggerFromSensors(sensors, bSkip);
    LoadStopTriggerFromSensors(sensors, bSkip);
    LoadEncoderOptionsFromSensors(sensors, bSkip,
                                  pHost != nullptr ? pHost->MeasureDiagramSettingsPage() : nullptr);
    return true;
}

// 1. and 2. The start trigger: the first sensor that names a start time or threshold gives it.
void CDlgMeasureAdjust::LoadStartTriggerFromSensors(const SConnectedSensors& sensors, bool bSkip)
{
    SMeasureSettings& r = *m_psMeasureSettings;
    auto sensor = [&](int i) -> const SSensorRecord*
    { return sensors.apSensor[static_cast<std::size_t>(i)]; };
    const int n = std::min(sensors.nCount, SENSORS);

    r.bTrigStartHasValue = 0;
    r.bTrigStartBySeries = 0;
    if (bSkip)
    {
        r.iTrigStartSource = SOURCE_OFF;
        r.iTrigStartDirection = 0;
        r.dTrigStartValue = 0.0;
        r.ucTrigStartDecimals = 0;
        r.bTrigStartByTime = 0;
        r.tTrigStartTime = static_cast<int64_t>(std::time(nullptr)) + START_TIME_AHEAD;
    }
    else
    {
        r.iTrigStartSource = SOURCE_UNKNOWN;
        r.iTrigStartDirection = -1;
        r.dTrigStartValue = FLT_MAX;
        // Without a threshold the decimals stay as the sensors keep them, so that an unchanged
        // sensor is not written for the decimals of a threshold it does not have.
        if (n > 0 && sensor(0) != nullptr)
            r.ucTrigStartDecimals = sensor(0)->m_byTrigStartDecimals;
        for (int i = 0; i < n; ++i)
        {
            const SSensorRecord* p = sensor(i);
            if (p == nullptr)
                continue;
            r.bTrigStartByTime = 0;
            const uint32_t uKind = (p->m_byTriggerFlags >> 6) & 3u;
            const uint32_t uData = p->m_uTrigStartData;
            if (uKind == KIND_TIME)
            {
                r.iTrigStartSource = SOURCE_TIME;
                r.tTrigStartTime = StartTimeOf(uData);
                r.bTrigStartByTime = 1;
                break;
            }
            if (uKind == KIND_COUNT)
            {
                // A series count does not end the search: a later sensor may still name a start.
                r.iTrigStartSource = SOURCE_OFF;
                if (FloatOf(uData) != FLT_MAX)
                {
                    r.iNumberOfSeries = static_cast<int32_t>(uData);
                    if (r.iNumberOfSeries >= 2 && r.iNumberOfSeries <= 1000)
                    {
                        r.iTrigStartSource = SOURCE_COUNT;
                        r.bTrigStartBySeries = 1;
                    }
                    else
                        r.iNumberOfSeries = 1;
                }
                continue;
            }
            const float fValue = FloatOf(uData);
            if (!IsValidValue(fValue))
                continue;
            r.iTrigStartSource =
                ThresholdSource(sensors, i, uKind == KIND_POWER_THRESHOLD, p->m_bTrigStartOnB != 0);
            r.bTrigStartHasValue = 1;
            r.iTrigStartDirection = (p->m_byTriggerFlags >> 5) & 1;
            r.dTrigStartValue = fValue;
            r.ucTrigStartDecimals = p->m_byTrigStartDecimals;
            break;
        }
        // No sensor names a start: the measurement starts with the button, as the stop does
        // without a stop setting. Written back, both give the same bytes.
        if (r.iTrigStartSource == SOURCE_UNKNOWN)
        {
            r.iTrigStartSource = SOURCE_OFF;
            r.iTrigStartDirection = 0;
        }
    }
}

// 3. The stop trigger: the first sensor that names a duration, count or threshold gives it.
void CDlgMeasureAdjust::LoadStopTriggerFromSensors(const SConnectedSensors& sensors, bool bSkip)
{
    SMeasureSettings& r = *m_psMeasureSettings;
    auto sensor = [&](int i) -> const SSensorRecord*
    { return sensors.apSensor[static_cast<std::size_t>(i)]; };
    const int n = std::min(sensors.nCount, SENSORS);

    r.bTrigStopHasValue = 0;
    r.bTrigStopByDuration = 0;
    r.bTrigStopByCount = 0;
    r.dMeasureDuration = 0.0;
    r.dNumberOfMeasurements = 0.0;
    if (bSkip)
    {
        r.iTrigStopSource = SOURCE_OFF;
        r.iTrigStopDirection = 0;
        r.dTrigStopValue = 0.0;
        r.ucTrigStopDecimals = 0;
    }
    else
    {
        r.iTrigStopSource = SOURCE_UNKNOWN;
        r.iTrigStopDirection = -1;
        if (n > 0 && sensor(0) != nullptr)
            r.ucTrigStopDecimals = sensor(0)->m_byTrigStopDecimals;
        for (int i = 0; i < n; ++i)
        {
            const SSensorRecord* p = sensor(i);
            if (p == nullptr)
                continue;
            const uint32_t uKind = (p->m_byTriggerFlags >> 3) & 3u;
            const uint32_t uData = p->m_uTrigStopData;
            if (uKind == KIND_TIME)
            {
                r.iTrigStopSource = SOURCE_TIME;
                r.bTrigStopByDuration = 1;
                // A stored duration is capped as the page's own edit caps it.
                r.dMeasureDuration = MeasureRules::CapDurationToValueLimit(
                    m_iChannelsInUse, static_cast<double>(uData), r.dSampleInterval);
                r.dNumberOfMeasurements =
                    r.dSampleInterval > 0.0 ? r.dMeasureDuration / r.dSampleInterval : 0.0;
                break;
            }
            if (uKind == KIND_COUNT)
            {
                r.dNumberOfMeasurements = static_cast<double>(uData);
                if (uData == ALL_BITS)
                {
                    r.iTrigStopSource = SOURCE_OFF;
                    continue;
                }
                r.dNumberOfMeasurements =
                    MeasureRules::CapCountToValueLimit(m_iChannelsInUse, r.dNumberOfMeasurements);
                r.iTrigStopSource = SOURCE_COUNT;
                r.bTrigStopByCount = 1;
                break;
            }
            const float fValue = FloatOf(uData);
            if (!IsValidValue(fValue))
            {
                r.iTrigStopSource = SOURCE_OFF;
                continue;
            }
            r.dTrigStopValue = fValue;
            r.ucTrigStopDecimals = p->m_byTrigStopDecimals;
            r.iTrigStopSource =
                ThresholdSource(sensors, i, uKind == KIND_POWER_THRESHOLD, p->m_bTrigStopOnB != 0);
            r.bTrigStopHasValue = 1;
            r.iTrigStopDirection = (p->m_byTriggerFlags >> 2) & 1;
            break;
        }
    }
}

// 4. Angle zero of the encoder sensors, 5. auto-repeat.
void CDlgMeasureAdjust::LoadEncoderOptionsFromSensors(const SConnectedSensors& sensors, bool bSkip,
                                                      CDlgMeasureDiagram* pDiagram)
{
    auto sensor = [&](int i) -> const SSensorRecord*
    { return sensors.apSensor[static_cast<std::size_t>(i)]; };
    const int n = std::min(sensors.nCount, SENSORS);
    bool bAutoRepeat = false;
    for (int i = 0; i < n; ++i)
    {
        const SSensorRecord* p = sensor(i);
        if (p == nullptr)
            continue;
        bAutoRepeat = bAutoRepeat || (p->m_byTriggerFlags & 0x02) != 0;
        if (p->m_byStatorId != STATOR_ENCODER)
            continue;
        const int iPair = PairOfRow(sensors.aiRow[static_cast<std::size_t>(i)]);
        const bool bZero =
            p->m_byDigitalFunction != DIGITAL_SPEED && (p->m_byTriggerFlags & 0x01) != 0 && !bSkip;
        SetAngleZeroOption(iPair, !bZero);
        if (pDiagram != nullptr)
            pDiagram->SetAngleZeroCheck(iPair == 1 && IsP1Available() ? 1 : 0, bZero);
    }
    if (pDiagram != nullptr)
    {
        // A start at a time of day the sensor keeps is not repeated either.
        pDiagram->AllowAutoRepeat(m_psMeasureSettings->iTrigStartSource != SOURCE_TIME);
        pDiagram->SetAutoRepeatCheck(bAutoRepeat && !bSkip);
    }
}

bool CDlgMeasureAdjust::LoadAxesFromSensors()
{
    SMeasureSettings& r = *m_psMeasureSettings;
    IMeasureAdjustHost* pHost = Host();
    const SConnectedSensors sensors = pHost != nullptr ? pHost->ConnectedSensors() : SConnectedSensors{};
    CDlgMeasureDiagram* pDiagram = pHost != nullptr ? pHost->MeasureDiagramSettingsPage() : nullptr;
    const int n = std::min(sensors.nCount, SENSORS);
    const bool bSeveral = n > 1;
    auto axis = [&r](int j) -> SMeasureSettings::SAxis& { return r.sAxis[static_cast<std::size_t>(j)]; };
    auto rowActive = [&r](int iRow) { return r.sChannel[static_cast<std::size_t>(iRow)].bActive != 0; };

    // 1. The power display starts switched off.
    for (int p = 0; p < 2; ++p)
    {
        SwitchPowerChannelOff(p, true);
        SetPowerBarHidden(p, true);
        SetPowerAuxFlag(p, false);
        if (pDiagram != nullptr)
        {
            pDiagram->SetSensorInDiagramCheck(4 + p, false);
            pDiagram->SetPhysicalPowerCheck(p, false);
            pDiagram->ShowPowerBox(p, false);
        }
    }
    axis(0).iMeasurand = AXIS_TIME;
    axis(0).bShown = 1;

    // 2. Defaults: each row on its own axis against time.
    if (m_bSkipSensorSettings != 0)
    {
        const int nAxes = bSeveral ? 4 : 2;
        for (int i = 1; i <= nAxes; ++i)
        {
            axis(i).iMeasurand = rowActive(i - 1) ? i + 1 : AXIS_OFF;
            axis(i).bShown = rowActive(i - 1) ? 1 : 0;
        }
        m_bAxesLoaded = true;
        return false;
    }

    // 3. What each sensor keeps.
    for (int j = 1; j <= 6; ++j)
    {
        axis(j).iMeasurand = AXIS_OFF;
        // Y1..Y4 belong to the rows, Y5 and Y6 to the power channels.
        axis(j).bShown = j <= 4 ? (rowActive(j - 1) ? 1 : 0) : 0;
        if (!bSeveral && j > 2)
            axis(j).bShown = 0;
    }
    if (!bSeveral)
        axis(1).bShown = 1;
    if (pDiagram != nullptr)
        for (int c = 0; c < 6; ++c)
            pDiagram->SetSensorInDiagramCheck(c, false);

    int iChannelAAxis = AXIS_NONE;
    // The Y axes a sensor of this load has taken already.
    std::array<bool, 7> abAxisTaken{};
    for (int s = 0; s < n; ++s)
    {
        const SSensorRecord* p = sensors.apSensor[static_cast<std::size_t>(s)];
        if (p == nullptr)
            continue;
        const int iRow = bSeveral ? sensors.aiRow[static_cast<std::size_t>(s)] : 0;
        const uint8_t f = p->m_byDisplayFlags;
        const int iAxis = (f >> 5) & 7;
        if (s == 0)
            iChannelAAxis = iAxis;
        if (iAxis == 0)
            axis(0).iMeasurand = iRow + 2;
        else if (iAxis <= 6)
        {
            // Sensors of an interface last used alone (or never) all keep their channel on Y1:
            // taken as they stand, the last of them would take the axis and the others none. A
            // sensor whose axis an earlier one has taken goes on its own row's axis, else on the
            // first free one.
            auto isTaken = [&](int iY) { return abAxisTaken[static_cast<std::size_t>(iY)]; };
            int iTarget = iAxis;
            if (bSeveral && isTaken(iAxis))
            {
                iTarget = isTaken(iRow + 1) ? -1 : iRow + 1;
                for (int iY = 1; iTarget < 0 && iY <= 4; ++iY)
                    if (!isTaken(iY))
                        iTarget = iY;
            }
            if (iTarget >= 0)
            {
                axis(iTarget).iMeasurand = iRow + 2;
                abAxisTaken[static_cast<std::size_t>(iTarget)] = true;
            }
        }
        else
            axis(2).iMeasurand = AXIS_OFF;
        if (pDiagram != nullptr)
        {
            pDiagram->SetSensorInDiagramCheck(iRow, (f & 0x08) != 0);
            pDiagram->ApplySensorInDiagram(iRow);
        }

        if (bSeveral)
        {
            const int iPair = PairOfRow(iRow);
            if (p->m_bEncoderSensor != 0)
            {
                const bool bOn = (f & 0x04) != 0;
                const bool bBar = (f & 0x02) != 0;
                const bool bCurve = (f & 0x01) != 0;
                SwitchPowerChannelOff(iPair, !bOn);
                SetPowerBarHidden(iPair, !bBar);
                SetPowerAuxFlag(iPair, bCurve);
                if (pDiagram != nullptr)
                {
                    pDiagram->SetPhysicalPowerCheck(iPair, bBar);
                    pDiagram->ShowPowerBox(iPair, bOn);
                    pDiagram->SetSensorInDiagramCheck(4 + iPair, bCurve);
                    pDiagram->ApplySensorInDiagram(4 + iPair);
                }
            }
            else if (p->m_chQuantityA == 'D')
            {
                const uint8_t g = p->m_byPowerSettings;
                SPowerChannelFormat format;
                format.iDecimals = (f & 7) > 4 ? 0 : (f & 7);
                format.iSign = g & 1;
                format.iAveraging = (g >> 1) & 0x0F;
                format.iUnitIndex = (g >> 5) & 3;
                if (pHost != nullptr)
                    pHost->SetPowerChannelFormat(iPair, format);
                SMeasureSettings::SAxis& rPowerAxis = axis(iPair == 0 ? 5 : 6);
                rPowerAxis.iMeasurand = (g & 0x80) != 0 ? 6 + iPair : AXIS_OFF;
                rPowerAxis.bShown = (g & 0x80) != 0 ? 1 : 0;
            }
        }
        else
        {
            // Channel B of the one sensor.
            const uint8_t g = p->m_byDisplayFlagsB;
            const int iAxisB = (g >> 5) & 7;
            if (iAxisB == 0)
                axis(0).iMeasurand = 3;
            else if (iAxisB != AXIS_NONE)
                axis(iChannelAAxis == AXIS_NONE ? 1 : iAxisB).iMeasurand = 3;
            const bool bBoxApplies = p->m_byDeviceKind == DEVICE_INTERFACE || p->m_byDigitalInput == 0;
            if (pDiagram != nullptr)
            {
                pDiagram->SetSensorInDiagramCheck(1, bBoxApplies && (g & 0x08) != 0);
                pDiagram->ApplySensorInDiagram(1);
            }
        }
    }

    // 4. Axes that have nothing to show.
    if (axis(0).iMeasurand == AXIS_TIME)
    {
        if (!bSeveral && !(rowActive(0) && rowActive(1)))
            axis(2).bShown = 0;
    }
    else if (!bSeveral)
        axis(2).bShown = 0;
    else
        axis(n).bShown = 0;
    m_bAxesLoaded = true;
    return true;
}

void CDlgMeasureAdjust::SetLimitCondition(int iCondition, float fLower, int iLowerDecimals, float fUpper,
                                          int iUpperDecimals)
{
    SMeasureSettings& r = *m_psMeasureSettings;
    QString& strLower = iCondition == 0 ? m_strLowerLimit1 : m_strLowerLimit2;
    QString& strUpper = iCondition == 0 ? m_strUpperLimit1 : m_strUpperLimit2;
    double& dLower = iCondition == 0 ? r.dLimitLower1 : r.dLimitLower2;
    double& dUpper = iCondition == 0 ? r.dLimitUpper1 : r.dLimitUpper2;
    if (IsValidValue(fLower))
    {
        strLower = FormatNumber(fLower, iLowerDecimals);
        dLower = fLower;
    }
    if (IsValidValue(fUpper))
    {
        strUpper = FormatNumber(fUpper, iUpperDecimals);
        dUpper = fUpper;
    }
}

void CDlgMeasureAdjust::LoadLimitsFromSensors()
{
    if (m_bSkipSensorSettings != 0)
        return;
    IMeasureAdjustHost* pHost = Host();
    const SConnectedSensors sensors = pHost != nullptr ? pHost->ConnectedSensors() : SConnectedSensors{};
    const int n = std::min(sensors.nCount, SENSORS);

    // 1. No condition until a sensor names one. A condition's texts go with its measurand, so
    // nothing of an earlier sensor stays behind.
    m_iLimitMeasurand1 = m_iLimitMeasurand2 = -1;
    for (QString* pText : {&m_strLowerLimit1, &m_strUpperLimit1, &m_strLowerLimit2, &m_strUpperLimit2})
        pText->clear();
    if (pHost != nullptr)
        pHost->SetLimitBarState(LIMIT_BAR_TOGGLE);

    if (n == 1)
    {
        // 2. One sensor: condition 1 on the channel the flag names, condition 2 on the other.
        const SSensorRecord* p = sensors.apSensor[0];
        if (p == nullptr)
            return;
        const int iFirst = p->m_byLimitCondition != 0 ? 1 : 0;
        if (IsValidValue(p->m_fLimitLower) || IsValidValue(p->m_fLimitUpper))
        {
            SetLimitCondition(0, p->m_fLimitLower, p->m_byLimitLowerDecimals, p->m_fLimitUpper,
                              p->m_byLimitUpperDecimals);
            m_iLimitMeasurand1 = iFirst;
        }
        if (m_psMeasureSettings->sChannel[1].bCheckShown != 0 &&
            (IsValidValue(p->m_fLimitLowerB) || IsValidValue(p->m_fLimitUpperB)))
        {
            SetLimitCondition(1, p->m_fLimitLowerB, p->m_byLimitLowerDecimalsB, p->m_fLimitUpperB,
                              p->m_byLimitUpperDecimalsB);
            m_iLimitMeasurand2 = 1 - iFirst;
        }
        return;
    }

    // 3. Several sensors: each names one condition; the first sensor to name it decides.
    for (int s = 0; s < n; ++s)
    {
        const SSensorRecord* p = sensors.apSensor[static_cast<std::size_t>(s)];
        if (p == nullptr)
            continue;
        const int iCondition = p->m_byLimitCondition != 0 ? 1 : 0;
        int& rMeasurand = iCondition == 0 ? m_iLimitMeasurand1 : m_iLimitMeasurand2;
        if (rMeasurand != -1 || !(IsValidValue(p->m_fLimitLower) || IsValidValue(p->m_fLimitUpper)))
            continue;
        SetLimitCondition(iCondition, p->m_fLimitLower, p->m_byLimitLowerDecimals, p->m_fLimitUpper,
                          p->m_byLimitUpperDecimals);
        if (pHost != nullptr)
            pHost->SetLimitBarState(LIMIT_BAR_SHOWN);
        const int iRow = sensors.aiRow[static_cast<std::size_t>(s)];
        rMeasurand = p->m_bLimitOnPower != 0 ? (PairOfRow(iRow) == 0 ? 4 : 5) : iRow;
    }
}

// The axes as the diagram draws them: a curve of a channel or power channel is drawn only while its
// box on the measure-and-diagram page is checked.
SDiagramSettings CDlgMeasureAdjust::DiagramSettings()
{
    const SMeasureSettings& r = *m_psMeasureSettings;
    IMeasureAdjustHost* pHost = Host();
    CDlgMeasureDiagram* pDiagram = pHost != nullptr ? pHost->MeasureDiagramSettingsPage() : nullptr;
    SDiagramSettings settings;
    settings.dSampleInterval = r.dSampleInterval;
    for (std::size_t j = 0; j < r.sAxis.size(); ++j)
    {
        const int iMeasurand = r.sAxis[j].iMeasurand;
        bool bShown = r.sAxis[j].bShown != 0;
        if (j > 0 && pDiagram != nullptr && iMeasurand >= 2 && iMeasurand <= 7)
            bShown = bShown && pDiagram->IsSensorInDiagramChecked(iMeasurand - 2);
        settings.sAxis[j] = {iMeasurand, bShown};
    }
    return settings;
}
