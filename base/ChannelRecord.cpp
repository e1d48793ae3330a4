/*
 * Puts channel records into their "no sensor" state and answers range-checked lookups on them; a
 * new SChannelSettings starts with all records reset.
 */
#include "base/ChannelRecord.h"

QString SChannelRecord::SelectedUnitText() const
{
    if (m_iUnitIndex < 0 || m_iUnitIndex >= kUnitSlotCount)
        return QStringLiteral("n.a.");
    return m_astrUnit[static_cast<std::size_t>(m_iUnitIndex)];
}

double SChannelRecord::SelectedUnitFactor() const
{
    // CChannelValues::ComputePower gives no value for a divisor of 0, so this 0 can't end in a
    // division by zero there.
    if (m_iUnitIndex < 0 || m_iUnitIndex >= kUnitSlotCount)
        return 0.0;
    return m_adUnitFactor[static_cast<std::size_t>(m_iUnitIndex)];
}

SChannelSettings::SChannelSettings()
{
    InitAllChannelRecords(*this);
}

void InitChannelRecord(SChannelSettings& rSettings, int iChannel)
{
    if (!IsValidChannel(iChannel))
        return;
    SChannelRecord& r = rSettings[iChannel];
    // CChannelValues::OriginOf takes a record whose selected unit and slot 0 both have IDs of 0 or
    // less as not yet filled from a sensor.
    r.m_aiUnitId.fill(0);
    r.m_astrUnit.fill(QStringLiteral("n.a."));
    r.m_adUnitFactor.fill(0.0);
    r.m_iScalingSlot = 0;
    const bool bPower = iChannel >= CHANNEL_P1;
    r.m_iUnitIndex = bPower ? 2 : 0; // W for the power channels
    r.m_iDecimals = bPower ? 2 : 0;
    r.m_dRangeEndValue = 0.0;
    r.m_byAccuracyClass = 0;
    r.m_chMeasurand = 0;
    r.m_iAveraging = 0;
    r.m_iSign = 0;
    r.m_bScalingAllowed = 0;
    // These two belong to the whole set, so resetting a single channel changes them for the others
    // too.
    rSettings.m_iReductionFactor = 1;
    rSettings.m_iMeasureRateIndex = 11;
    if (iChannel == CHANNEL_A)
        r.m_byViewState = VIEWSTATE_SHOWN;
    else if (iChannel == CHANNEL_B)
        r.m_byViewState = VIEWSTATE_HIDDEN;
    else
        r.m_byViewState = VIEWSTATE_NOT_AVAILABLE;
}

void InitAllChannelRecords(SChannelSettings& rSettings)
{
    for (int c = 0; c < kChannelCount; ++c)
        InitChannelRecord(rSettings, c);
}

int AveragingWindow(int iAveraging)
{
    // Exponent 3 gives 8 values and 9 gives 512; 0 and 10 give 1, which is no averaging.
    if (iAveraging >= 1 && iAveraging <= 9)
        return 1 << iAveraging;
    return 1;
}

bool IsValidChannel(int iChannel)
{
    return iChannel >= 0 && iChannel < kChannelCount;
}
