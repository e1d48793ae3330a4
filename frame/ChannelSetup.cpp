/*
 * Carries display and unit settings between sensor records and the measured channels, in both
 * directions. Towards the channels, a sensor record is copied, preset where it holds no valid
 * settings, and passed channel by channel to SetupChannelUnits, which fills the unit slots,
 * chooses the display values and mirrors the view state to the host. Towards the sensor,
 * SensorChannelSettings gathers the values that are then given to the host or written over the
 * link. In the state LINK_STATE_MEASURE_CONFIG the setup gives each sensor one channel with the
 * sensor's own index; in other states one sensor's A and B sides go to channels A and B.
 */
#include "frame/ChannelSetup.h"
#include "link/ILinkOperations.h"

#include "display/DisplayHelper.h"
#include "protocol/SensorRecord.h"
#include "protocol/TervikSend.h"
#include "base/LangStrings.h"
#include "base/UnitTables.h"

namespace
{

constexpr uint8_t CALIB_NONE = 1;
constexpr uint8_t CALIB_FACTORY = 2;
constexpr uint8_t CALIB_USER = 3;
constexpr uint8_t STATOR_ID_PXA = 5;
constexpr uint8_t STATOR_ID_ENCODER = 9;
constexpr int kDigitCountWithoutCalibration = 2;

// The digit input of an amplifier shows as a plain on/off channel.
constexpr int UNIT_ID_DIGITAL_INPUT = 1;
constexpr int UNIT_ID_DIGITAL_END = -7;

// Chooses the unit table together with the quantity letter, and decides for a 'Y' sensor whether
// its unit is kept in the channel-B fields.
bool AngleModeOf(const SSensorRecord& r)
{
    return r.m_bySecondChannelMode != 0;
}

// With a zero here the record's display fields are not used: PresetSensorChannelSettings clears
// them in the copy and SetupChannelUnits works out defaults.
bool HasValidDisplaySettings(const SSensorRecord& r)
{
    return r.m_bySwConfigValidKind != 0;
}

} // namespace

CChannelSetup::CChannelSetup(SChannelSettings& rSettings, IChannelSetupHost& rHost)
    : m_rSettings(rSettings), m_rHost(rHost)
{
}

// The flag reads the other way round from what one may expect: 1 means that there is no digital
// input.
bool CChannelSetup::IsPxaWithoutDigitalInput(const SSensorRecord& r)
{
    return r.m_byDeviceKind == 1 && r.m_byDigitalInput == 1;
}

// Not the plain opposite of the test above: a device of kind 1 whose flag is 0 but whose stator id
// differs from STATOR_ID_PXA satisfies neither.
bool CChannelSetup::IsPxaWithDigitalInput(const SSensorRecord& r)
{
    return r.m_byDeviceKind == 1 && r.m_byDigitalInput == 0 && r.m_byStatorId == STATOR_ID_PXA;
}

// ResetAll ignores the sensor and the record. For FromSensor a null pRecord means the record the
// host holds for iSensor.
void CChannelSetup::ApplySensorRecordToChannels(int iSensor, EChannelRecordSetup eMode,
                                                const SSensorRecord* pRecord)
{
    switch (eMode)
    {
    case EChannelRecordSetup::ResetAll:
        InitAllChannelRecords(m_rSettings);
        return;
    case EChannelRecordSetup::FromSensor:
        SetChannelDigitCounts(iSensor, pRecord);
        SetupChannelsFromSensorRecord(iSensor, pRecord);
        return;
    }
}

// Sets the full-scale digit counts from the calibration in use. The counts come from pRecord when
// it is given, but which calibration is in use is read from the host's record. An unknown kind, or
// no host record, leaves the counts at 0 unless the encoder rule at the end applies.
void CChannelSetup::SetChannelDigitCounts(int iSensor, const SSensorRecord* pRecord)
{
    const SSensorRecord* pSource = pRecord != nullptr ? pRecord : m_rHost.SensorRecord(iSensor);
    if (pSource == nullptr)
        return;
    const bool bOnePerSensor = m_rHost.LinkState() == LINK_STATE_MEASURE_CONFIG;
    // In this mode the sensor index is used directly as the channel index, so it is checked before
    // anything is written.
    if (bOnePerSensor && (iSensor < 0 || iSensor >= kMeasuredChannelCount))
        return;
    const int iTarget = bOnePerSensor ? iSensor : CHANNEL_A;
    // With one channel per sensor the other channels belong to other sensors and must keep their
    // counts; otherwise all four are cleared, so that C and D hold nothing from an earlier setup.
    if (bOnePerSensor)
        m_rSettings[iTarget].m_iFullScaleDigits = 0;
    else
        for (int c = CHANNEL_A; c <= CHANNEL_D; ++c)
            m_rSettings[c].m_iFullScaleDigits = 0;

    const SSensorRecord* pKindSource = m_rHost.SensorRecord(bOnePerSensor ? iSensor : 0);
    const uint8_t byKind = pKindSource != nullptr ? pKindSource->ucUsedCalib : 0;
    int iCountA = 0;
    int iCountB = 0;
    if (byKind == CALIB_NONE)
        iCountA = iCountB = kDigitCountWithoutCalibration;
    else if (byKind == CALIB_FACTORY)
    {
        iCountA = pSource->m_sFactoryCalib.iValueC;
        iCountB = pSource->m_sFactoryCalib.iValueD;
    }
    else if (byKind == CALIB_USER)
    {
        iCountA = pSource->m_sUserCalib.iValueC;
        iCountB = pSource->m_sUserCalib.iValueD;
    }
    m_rSettings[iTarget].m_iFullScaleDigits = iCountA;
    if (!bOnePerSensor)
        m_rSettings[CHANNEL_B].m_iFullScaleDigits = iCountB;
    // A quadrature-encoder stator counts by its factory calibration whatever calibration is used.
    if (pSource->m_byStatorId == STATOR_ID_ENCODER)
        m_rSettings[iTarget].m_iFullScaleDigits = pSource->m_sFactoryCalib.iValueC;
}

// Gives the display fields neutral values when the record has no valid ones. The validity flag
// itself stays 0. The reduction factor becomes 1, not 0 like the other fields.
void CChannelSetup::PresetSensorChannelSettings(SSensorRecord& r)
{
    if (HasValidDisplaySettings(r))
        return;
    r.m_byUnitIndexA = r.m_byUnitIndexB = 0;
    r.m_byDecimalsA = r.m_byDecimalsB = 0;
    r.m_byAveragingA = r.m_byAveragingB = 0;
    r.m_bySignA = r.m_bySignB = 0;
    r.m_iRateIndex = 0;
    r.m_byChannelKindA = r.m_byChannelKindB = 0;
    r.m_iReductionFactor = 1;
}

void CChannelSetup::SetupChannelsFromSensorRecord(int iSensor, const SSensorRecord* pRecord)
{
    const int iState = m_rHost.LinkState();
    const bool bOnePerSensor = iState == LINK_STATE_MEASURE_CONFIG;
    // Returns before any channel is touched, so the present settings stay while the link is about
    // to enter that state.
    if (m_rHost.NextLinkState() == LINK_STATE_MULTI_OPERATION_BLOCK && !bOnePerSensor)
        return;
    const SSensorRecord* pSource = pRecord != nullptr ? pRecord : m_rHost.SensorRecord(iSensor);
    // Two records are in play: pSource supplies the values to set, while pSensor, the host's own,
    // supplies the angle mode. They are the same record when pRecord is null.
    const SSensorRecord* pSensor = m_rHost.SensorRecord(iSensor);
    if (pSource == nullptr || pSensor == nullptr)
        return;
    // The presets go into a copy, so neither the caller's record nor the host's is changed.
    SSensorRecord r = *pSource;
    PresetSensorChannelSettings(r);

    SUnitSetup s;
    s.iReductionFactor = r.m_iReductionFactor;
    s.iRateIndex = r.m_iRateIndex;
    if (bOnePerSensor)
    {
        // An angle sensor keeps its angle unit in the channel-B fields.
        const bool bAngleInB = r.m_chQuantityA == 'Y' && AngleModeOf(*pSensor);
        s.iSensor = iSensor;
        s.iChannel = CHANNEL_A;
        s.chLetter = static_cast<char>(r.m_chQuantityA);
        s.dRangeEnd = r.m_dFullScaleA;
        s.byAccuracyClass = r.m_byAccuracyClassA;
        s.wNominalRange = r.m_wFullScaleA;
        s.iDecimals = r.m_byDecimalsA;
        s.iAveraging = r.m_byAveragingA;
        s.iSign = r.m_bySignA;
        // The sensor has one channel here, so its A side supplies both view states.
        s.byViewStateA = s.byViewStateB = r.m_byChannelKindA;
        // Unit index, factor and text have to come from the same side; mixing A and B would pair a
        // unit's text with the factor of another.
        s.iUnitIndex = bAngleInB ? r.m_byUnitIndexB : r.m_byUnitIndexA;
        s.dScalingFactor = bAngleInB ? r.m_dScaleFactorB : r.m_dScaleFactorA;
        s.strScalingText = bAngleInB ? r.m_strUnitB : r.m_strUnitA;
        SetupChannelUnits(s);
    }
    else
    {
        // SetupChannelUnits looks up the flags of this sensor, so in this mode they come from
        // sensor 0 whatever iSensor is.
        s.iSensor = 0;
        s.byViewStateA = r.m_byChannelKindA;
        s.byViewStateB = r.m_byChannelKindB;
        s.iChannel = CHANNEL_A;
        s.chLetter = static_cast<char>(r.m_chQuantityA);
        s.dRangeEnd = r.m_dFullScaleA;
        s.byAccuracyClass = r.m_byAccuracyClassA;
        s.wNominalRange = r.m_wFullScaleA;
        s.strScalingText = r.m_strUnitA;
        s.dScalingFactor = r.m_dScaleFactorA;
        s.iDecimals = r.m_byDecimalsA;
        s.iUnitIndex = r.m_byUnitIndexA;
        s.iAveraging = r.m_byAveragingA;
        s.iSign = r.m_bySignA;
        SetupChannelUnits(s);
        // The same structure is used again for channel B. Sensor, view states, reduction factor
        // and rate carry over; each field that differs between the sides must be assigned again
        // here, or channel B would get channel A's value.
        s.iChannel = CHANNEL_B;
        s.chLetter = static_cast<char>(r.m_chQuantityB);
        s.dRangeEnd = r.m_dFullScaleB;
        s.byAccuracyClass = r.m_byAccuracyClassB;
        s.wNominalRange = r.m_wFullScaleB;
        s.strScalingText = r.m_strUnitB;
        s.dScalingFactor = r.m_dScaleFactorB;
        s.iDecimals = r.m_byDecimalsB;
        s.iUnitIndex = r.m_byUnitIndexB;
        s.iAveraging = r.m_byAveragingB;
        s.iSign = r.m_bySignB;
        SetupChannelUnits(s);
    }
    // Called with false as well, so an earlier true is withdrawn when another sensor or mode is
    // set up.
    m_rHost.SetPxaNoDigitalInput(iSensor == 0 && !bOnePerSensor && IsPxaWithoutDigitalInput(r));
}

// Loads the units of the channel's quantity and puts the scaling slot right behind the last one in
// use. With units at 0, 1 and 2, n ends at 3; with none it stays 0. If every slot is in use, n
// equals kUnitSlotCount, so the arrays need room for that index too.
void CChannelSetup::FillUnitSlots(SChannelRecord& r, char chLetter, bool bAngleMode)
{
    const EUnitTable eTable = UnitTableOfLetter(chLetter, bAngleMode);
    int n = 0;
    for (int i = 0; i < kUnitSlotCount; ++i)
    {
        const auto slot = static_cast<std::size_t>(i);
        const SUnitInfo info = UnitInfo(eTable, i);
        r.m_adUnitFactor[slot] = info.dFactor;
        if (info.iStringId >= 0)
        {
            r.m_aiUnitId[slot] = info.iStringId;
            r.m_astrUnit[slot] = LoadLangString(info.iStringId);
            n = i + 1;
        }
        else
        {
            r.m_aiUnitId[slot] = UNIT_ID_UNUSED;
            r.m_astrUnit[slot] = QStringLiteral("n.a.");
        }
    }
    r.m_iScalingSlot = n;
}

// Sets up one channel from the values in s and the flags in the host's record of s.iSensor. The
// steps build on each other: the unit slots fix the scaling slot, the display values and view
// states follow, then the digital input may replace some of them, and the mirroring comes last
// because it reports the finished view state.
void CChannelSetup::SetupChannelUnits(const SUnitSetup& s)
{
    const bool bOnePerSensor = m_rHost.LinkState() == LINK_STATE_MEASURE_CONFIG;
    // c is the channel written and j the sensor's side, 0 for A. For sensor 2 in measure
    // configuration c is 2 and j is 0; otherwise both equal s.iChannel.
    const int c = bOnePerSensor ? s.iSensor : s.iChannel;
    const int j = bOnePerSensor ? 0 : s.iChannel;
    const SSensorRecord* pSensor = m_rHost.SensorRecord(s.iSensor);
    if (pSensor == nullptr || c < 0 || c >= kMeasuredChannelCount)
        return;
    const SSensorRecord& rSensor = *pSensor;
    SChannelRecord& r = m_rSettings[c];

    r.m_byAccuracyClass = s.byAccuracyClass;
    r.m_chMeasurand = s.chLetter;
    r.m_dRangeEndValue = s.dRangeEnd;
    // Has to run before m_iScalingSlot is read below, since it sets that index for the new
    // quantity.
    FillUnitSlots(r, s.chLetter, AngleModeOf(rSensor));

    const int n = r.m_iScalingSlot;
    const auto slotN = static_cast<std::size_t>(n);
    r.m_aiUnitId[slotN] = UNIT_ID_SCALING;
    const uint8_t byScalingActive = j == 0 ? rSensor.m_byScalingActiveA : rSensor.m_byScalingActiveB;
    // The flag comes from the host's record, the text and factor from s. An inactive scaling keeps
    // its slot but shows "n.a." with factor 0.
    if (byScalingActive != 0)
    {
        r.m_astrUnit[slotN] = QString::fromStdString(s.strScalingText);
        r.m_adUnitFactor[slotN] = s.dScalingFactor;
    }
    else
    {
        r.m_astrUnit[slotN] = QStringLiteral("n.a.");
        r.m_adUnitFactor[slotN] = 0.0;
    }

    // Channel B of such a stator allows scaling for device kind 0 and not for kind 1; for other
    // kinds the earlier value stays.
    if (c == CHANNEL_B && !bOnePerSensor && rSensor.m_byStatorId == STATOR_ID_PXA)
    {
        if (rSensor.m_byDeviceKind == 0)
            r.m_bScalingAllowed = 1;
        else if (rSensor.m_byDeviceKind == 1)
            r.m_bScalingAllowed = 0;
    }
    else
        r.m_bScalingAllowed = 1;

    int t = c; // the row of the measure-configuration page that mirrors the view state
    bool bDigitalInputStep = !bOnePerSensor;
    // Tests the host's record, not the source record the values in s were taken from.
    if (HasValidDisplaySettings(rSensor))
    {
        r.m_iDecimals = s.iDecimals;
        r.m_iUnitIndex = s.iUnitIndex;
        r.m_iAveraging = s.iAveraging;
        r.m_iSign = s.iSign;
        // Reduction factor and rate exist once for all channels, so the channel set up last
        // decides them.
        m_rSettings.m_iReductionFactor = s.iReductionFactor;
        m_rSettings.m_iMeasureRateIndex = s.iRateIndex;
        if (bOnePerSensor)
        {
            r.m_byViewState = s.byViewStateA;
            t = rSensor.m_byHeaderByteA - 1; // the sensor index on the interface, from 1
        }
        else
        {
            // The sensor has two sides, so in this mode channels C and D have no source.
            m_rSettings[CHANNEL_C].m_byViewState = VIEWSTATE_NOT_AVAILABLE;
            m_rSettings[CHANNEL_D].m_byViewState = VIEWSTATE_NOT_AVAILABLE;
            if (IsPxaWithoutDigitalInput(rSensor))
            {
                // On the call for channel B, r is channel B itself, so the next assignment must
                // stay after this one or B would end up as shown.
                r.m_byViewState = VIEWSTATE_SHOWN;
                m_rSettings[CHANNEL_B].m_byViewState = VIEWSTATE_NOT_AVAILABLE;
            }
            else
            {
                m_rSettings[CHANNEL_A].m_byViewState = s.byViewStateA;
                m_rSettings[CHANNEL_B].m_byViewState = s.byViewStateB;
            }
        }
    }
    else
    {
        // Defaults from the sensor channel's nominal range, auto-ranged as the view would show it.
        std::string strRange;
        // The nominal range is formatted as if it were a measured value, and the unit and decimals
        // chosen for it become the channel's defaults. The display fields of s are not read in
        // this branch.
        CTervik_Send::TerSend_VersionText(strRange, static_cast<uint32_t>(s.wNominalRange));
        SFormatDetails details;
        details.iUnitIndex = 0;
        details.iDecimals = 0;
        CDisplayHelper helper;
        helper.SetChannelSettings(&m_rSettings);
        helper.FormatValue(c, QString::fromStdString(strRange), std::nullopt, EFormatMode::AutoRange,
                           &details);
        // A unit beyond the channel's table (a range in MN·m) falls back to the first unit.
        r.m_iUnitIndex = details.iUnitIndex >= 0 ? details.iUnitIndex : 0;
        r.m_iDecimals = details.iDecimals;
        r.m_iAveraging = 2;
        r.m_iSign = 0;
        m_rSettings.m_iReductionFactor = 1;
        m_rSettings.m_iMeasureRateIndex = 6;
        if (bOnePerSensor)
        {
            r.m_byViewState = VIEWSTATE_SHOWN;
            t = rSensor.m_byHeaderByteA - 1;
        }
        else if (IsPxaWithoutDigitalInput(rSensor))
        {
            r.m_byViewState = VIEWSTATE_SHOWN;
            // Here channel B becomes not in use rather than not available, which MirrorViewState
            // treats differently. C and D keep their view states in this branch.
            m_rSettings[CHANNEL_B].m_byViewState = VIEWSTATE_NOT_IN_USE;
        }
        else
        {
            m_rSettings[CHANNEL_A].m_byViewState = VIEWSTATE_SHOWN;
            m_rSettings[CHANNEL_B].m_byViewState = VIEWSTATE_SHOWN;
        }
    }

    if (bDigitalInputStep && c == CHANNEL_B && IsPxaWithDigitalInput(rSensor))
    {
        // Replaces the unit and display values set above with those of an on/off signal: one unit
        // "IN", no decimals, no averaging. It must therefore follow both branches.
        r.m_aiUnitId[0] = UNIT_ID_DIGITAL_INPUT;
        r.m_astrUnit[0] = QStringLiteral("IN");
        r.m_aiUnitId[1] = UNIT_ID_DIGITAL_END;
        r.m_iScalingSlot = 0;
        r.m_adUnitFactor[slotN] = 1.0;
        r.m_iDecimals = 0;
        r.m_iUnitIndex = 0;
        r.m_iAveraging = 0;
        r.m_iSign = 0;
    }
    MirrorViewState(c, t, j, s.iSensor);
}

// Reports a channel's view state to three places at the host: the measure-configuration row, the
// tree and the sensor's channel kind. iRow differs from iChannel when the sensor's place on the
// interface is not its index; a header byte of 0 gives row -1 and reports nothing.
void CChannelSetup::MirrorViewState(int iChannel, int iRow, int iSensorChannel, int iSensor)
{
    // A sensor index outside the interface's four places has no row to mirror into.
    if (iRow < 0 || iRow >= kMeasuredChannelCount)
        return;
    const bool bOnePerSensor = m_rHost.LinkState() == LINK_STATE_MEASURE_CONFIG;
    SChannelRecord& r = m_rSettings[iChannel];
    SMeasureRowMirror row;
    if (r.m_byViewState <= VIEWSTATE_SHOWN)
        row = {1, 1, 1, 0};
    else if (r.m_byViewState == VIEWSTATE_NOT_IN_USE)
        row = {0, static_cast<uint8_t>(bOnePerSensor ? 1 : 0), 0, 0};
    else
    {
        // r is a reference, so when iRow equals iChannel the tree and the sensor below receive
        // this new state, not the one tested above.
        m_rSettings[iRow].m_byViewState = VIEWSTATE_SHOWN;
        row = {1, 1, 1, 1};
    }
    m_rHost.SetMeasureChannelRow(iRow, row);
    m_rHost.SetTreeViewState(iRow, r.m_byViewState);
    // The second argument picks the sensor's side: false for A, true for B.
    m_rHost.SetSensorChannelKind(iSensor, iSensorChannel != 0, r.m_byViewState);
}

// Renews text and factor in the scaling slots without reloading the units, so the channels must
// have been set up before. Channel A follows iSensor, channel B follows sensor 0.
void CChannelSetup::ApplySoftwareScaling(int iSensor)
{
    const SSensorRecord* pSensor = m_rHost.SensorRecord(iSensor);
    if (pSensor == nullptr)
        return;
    auto apply = [](SChannelRecord& r, uint8_t byActive, const std::string& strText, double dFactor)
    {
        const auto slot = static_cast<std::size_t>(r.m_iScalingSlot);
        if (byActive == 1)
        {
            r.m_astrUnit[slot] = QString::fromStdString(strText);
            r.m_adUnitFactor[slot] = dFactor;
        }
        else
            r.m_adUnitFactor[slot] = 0.0;
    };
    apply(m_rSettings[CHANNEL_A], pSensor->m_byScalingActiveA, pSensor->m_strUnitA, pSensor->m_dScaleFactorA);
    const SSensorRecord* pFirst = m_rHost.SensorRecord(0);
    // With two or more active ports channel B is not the second side of sensor 0. With a digital
    // input its scaling slot is 0, where the setup put "IN", so writing there would overwrite that
    // unit.
    if (pFirst == nullptr || m_rHost.CountActivePorts() >= 2 || IsPxaWithDigitalInput(*pFirst))
        return;
    apply(m_rSettings[CHANNEL_B], pFirst->m_byScalingActiveB, pFirst->m_strUnitB, pFirst->m_dScaleFactorB);
}

// Collects what a sensor should store from the channels that show it. With several sensors both
// sides are read from the channel of iSensor, so for sensor 2 rA and rB are the same record; with
// one sensor they are channels A and B. On false rOut is left untouched.
bool CChannelSetup::SensorChannelSettings(int iSensor, const SSensorRecord& s, bool bSeveral,
                                          SSensorChannelSettings& rOut) const
{
    if (bSeveral && !IsValidChannel(iSensor))
        return false;
    const SChannelRecord& rA = m_rSettings[bSeveral ? iSensor : CHANNEL_A];
    const SChannelRecord& rB = m_rSettings[bSeveral ? iSensor : CHANNEL_B];
    // The casts keep the low eight bits, so the channel values have to lie within 0..255.
    rOut.byDecimalsA = static_cast<uint8_t>(rA.m_iDecimals);
    rOut.byDecimalsB = static_cast<uint8_t>(rB.m_iDecimals);
    rOut.byAveragingA = static_cast<uint8_t>(rA.m_iAveraging);
    rOut.byAveragingB = static_cast<uint8_t>(rB.m_iAveraging);
    rOut.bySignA = static_cast<uint8_t>(rA.m_iSign);
    rOut.bySignB = static_cast<uint8_t>(rB.m_iSign);
    rOut.byChannelKindA = rA.m_byViewState;
    rOut.byChannelKindB = rB.m_byViewState;
    rOut.iReductionFactor = m_rSettings.m_iReductionFactor;
    rOut.iRateIndex = m_rSettings.m_iMeasureRateIndex;
    // Starts from the sensor's own unit indexes, because a 'Y' sensor has just one of them
    // replaced below: B in angle mode, A otherwise.
    rOut.byUnitIndexA = s.m_byUnitIndexA;
    rOut.byUnitIndexB = s.m_byUnitIndexB;
    // A speed or angle sensor takes the unit of its own channel: with several sensors that is the
    // sensor's channel, not channel A of the first.
    if (s.m_chQuantityA == 'Y' && AngleModeOf(s))
        rOut.byUnitIndexB = static_cast<uint8_t>(rA.m_iUnitIndex);
    else if (s.m_chQuantityA == 'Y')
        rOut.byUnitIndexA = static_cast<uint8_t>(rA.m_iUnitIndex);
    else
    {
        rOut.byUnitIndexA = static_cast<uint8_t>(rA.m_iUnitIndex);
        rOut.byUnitIndexB = static_cast<uint8_t>(rB.m_iUnitIndex);
    }
    return true;
}

// Hands the present channel settings to the host for this sensor. Without a record, or with
// several ports and an index that is no channel, the host is not called.
void CChannelSetup::UpdateSensorRecordFromChannels(int iSensor)
{
    const SSensorRecord* pSensor = m_rHost.SensorRecord(iSensor);
    if (pSensor == nullptr)
        return;
    SSensorChannelSettings c;
    if (!SensorChannelSettings(iSensor, *pSensor, m_rHost.CountActivePorts() >= 2, c))
        return;
    m_rHost.TakeSensorChannelSettings(iSensor, c);
}

// Takes the sensor records and the port count from the link's view instead of the host.
bool CChannelSetup::SendToSensor(int iSensor, ILinkOperations& rLink) const
{
    const SLinkState& view = rLink.LinkView();
    SSensorChannelSettings settings;
    // The range check comes first because the next operand indexes the array. If either test
    // fails, the software configuration block is written instead, and the caller gets the result
    // of whichever write was made.
    if (iSensor >= 0 && iSensor < static_cast<int>(view.m_aSensor.size()) &&
        SensorChannelSettings(iSensor, view.m_aSensor[static_cast<std::size_t>(iSensor)],
                              view.m_nCountActivePorts >= 2, settings))
        return rLink.COM_WriteSensorChannelSettings(iSensor, settings);
    return rLink.COM_WriteSoftwareConfigBlock(iSensor, ZM_CNFG_SW_CONFIG_EXPSTN_CONFIGS);
}
