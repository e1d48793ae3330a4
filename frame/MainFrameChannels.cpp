// The channel processing the link triggers. The channel records, their units and the value
// processing live with the channels; these are the main window's entry points to them.

#include "link/ILinkMeasureAdjust.h"
#include "frame/MainFrame.h"
#include "base/PowerChannels.h"

void CMainFrame::ResetChannelAverages(EChannelAverageReset eKind)
{
    m_channelValues.ResetChannelAverages(eKind);
}

void CMainFrame::ResetAverageFilters()
{
    m_channelValues.ResetAverageFilters();
}

// Each of the four readings goes into its own ring of m_channelValues. GetCalibMeans reads back
// the same rings, so the pairing of field and ring has to match in both methods.
void CMainFrame::PushCalibReadings(const SCalibReadings& sReadings)
{
    m_channelValues.PushCalibReading(ECalibRing::RawA, sReadings.dRawA);
    m_channelValues.PushCalibReading(ECalibRing::RawB, sReadings.dRawB);
    m_channelValues.PushCalibReading(ECalibRing::ScaledA, sReadings.dScaledA);
    m_channelValues.PushCalibReading(ECalibRing::ScaledB, sReadings.dScaledB);
}

SCalibReadings CMainFrame::GetCalibMeans()
{
    SCalibReadings sMeans;
    sMeans.dRawA = m_channelValues.CalibMean(ECalibRing::RawA);
    sMeans.dRawB = m_channelValues.CalibMean(ECalibRing::RawB);
    sMeans.dScaledA = m_channelValues.CalibMean(ECalibRing::ScaledA);
    sMeans.dScaledB = m_channelValues.CalibMean(ECalibRing::ScaledB);
    return sMeans;
}

void CMainFrame::ApplySoftwareScaling(int iSensor)
{
    m_channelSetup.ApplySoftwareScaling(iSensor);
}

void CMainFrame::ApplySensorRecordToChannels(int iSensor, EChannelRecordSetup eSetup, const SSensorRecord* pRecord)
{
    m_channelSetup.ApplySensorRecordToChannels(iSensor, eSetup, pRecord);
}

void CMainFrame::SetChannelViewLabels()
{
    m_channelViews.LocalizeChannelViews();
}

void CMainFrame::UpdateSensorRecordFromChannels(int iSensor)
{
    m_channelSetup.UpdateSensorRecordFromChannels(iSensor);
}

// The leading :: picks the free function of the same name. Without it the call would find this
// member again and recurse without end; MarkP1Available and IsPowerChannelOn depend on it in the
// same way.
void CMainFrame::ResetPowerChannels()
{
    ::ResetPowerChannels();
}

void CMainFrame::MarkP1Available()
{
    ::MarkP1Available();
}

bool CMainFrame::IsPowerChannelOn(int iPower)
{
    return ::IsPowerChannelOn(iPower);
}

bool CMainFrame::IsPowerChannelPossible(int iPower)
{
    // Index 0 asks for P1 and 1 for P2. Another index, say 2, fails the second comparison and
    // gives false without asking either.
    return iPower == 0 ? IsP1Possible() : iPower == 1 && IsP2Possible();
}

void CMainFrame::ResetAngleZeroOffsets()
{
    m_channelValues.m_adAngleZeroOffset.fill(0.0);
}

bool CMainFrame::IsChannelViewShown(int iChannel)
{
    // The index check has to stand first: && stops there, so an invalid channel never indexes the
    // settings.
    return IsValidChannel(iChannel) && m_channelSettings[iChannel].m_byViewState == VIEWSTATE_SHOWN;
}

SPowerChannelStore CMainFrame::GetPowerChannelStore(int iPower)
{
    SPowerChannelStore store;
    // An index other than 0 or 1 gets the store as constructed, before anything is looked up with
    // it.
    if (iPower != 0 && iPower != 1)
        return store;
    store.bAngleZeroOption = ::GetAngleZeroOption(iPower);
    store.bOn = ::IsPowerChannelOn(iPower);
    store.bBarShown = ::IsPowerBarVisible(iPower);
    store.bAuxFlag = ::GetPowerAuxFlag(iPower);
    // The power channels' records follow those of the four channels: P1 is record 4, P2 record 5.
    const SChannelRecord& r = m_channelSettings[4 + iPower];
    store.iDecimals = r.m_iDecimals;
    store.iSign = r.m_iSign;
    store.iAveraging = r.m_iAveraging;
    store.iUnitIndex = r.m_iUnitIndex;
    // The power curve's own axis: Y5 for P1, Y6 for P2, showing measurand 6 or 7.
    if (ILinkMeasureAdjust* pPage = GetMeasureAdjustPage())
    {
        const SMeasureSettings::SAxis& rAxis =
            pPage->MeasureSettings().sAxis[static_cast<std::size_t>(5 + iPower)];
        // With iPower 1 this compares axis entry 6 with measurand 7. Without a page the flag keeps
        // its constructed value.
        store.bOnOwnAxis = rAxis.iMeasurand == 6 + iPower;
    }
    return store;
}

bool CMainFrame::GetChannelScaling(int iChannel, SChannelScaling& rScaling)
{
    // On false the caller's rScaling is left untouched, so its content counts only after true.
    if (!IsValidChannel(iChannel))
        return false;
    const SChannelRecord& r = m_channelSettings[iChannel];
    rScaling.iFullScaleDigits = r.m_iFullScaleDigits;
    // The unit index is tested before it selects an array element; one outside the slots reports
    // UNIT_ID_UNUSED.
    rScaling.iSelectedUnitId = r.m_iUnitIndex >= 0 && r.m_iUnitIndex < kUnitSlotCount
                                   ? r.m_aiUnitId[static_cast<std::size_t>(r.m_iUnitIndex)]
                                   : UNIT_ID_UNUSED;
    rScaling.dSelectedUnitFactor = r.SelectedUnitFactor();
    rScaling.iScalingSlot = r.m_iScalingSlot;
    return true;
}

void CMainFrame::SetChannelDigitValue(int iChannel, double dValue)
{
    if (IsValidChannel(iChannel))
        m_channelSettings[iChannel].m_dDigitValue = dValue;
}

void CMainFrame::SetChannelScalingUnit(int iChannel, double dFactor, const std::string& strUnit)
{
    if (!IsValidChannel(iChannel))
        return;
    SChannelRecord& r = m_channelSettings[iChannel];
    if (r.m_iScalingSlot < 0 || r.m_iScalingSlot >= kUnitSlotCount)
        return;
    // Factor and text go into the same slot so that they stay a pair. It is the scaling slot, not
    // the one m_iUnitIndex selects.
    const auto nSlot = static_cast<std::size_t>(r.m_iScalingSlot);
    r.m_adUnitFactor[nSlot] = dFactor;
    // fromStdString reads the bytes as UTF-8, so a unit with a non-ASCII sign has to arrive in
    // that encoding.
    r.m_astrUnit[nSlot] = QString::fromStdString(strUnit);
}
