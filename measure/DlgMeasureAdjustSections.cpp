// The sections of the measure-configuration page: the channel rows, the measure rate and the
// reduction, the diagram axes with the power display, and Accept. Each handler changes the
// settings record through MeasureRules and then shows the record again.

#include "measure/DlgMeasureAdjust.h"

#include "base/ChannelRecord.h"
#include "base/KombiBox.h"
#include "base/LangStrings.h"
#include "base/PowerChannels.h"
#include "base/UnitTables.h"
#include "measure/DlgMeasureDiagram.h"
#include "protocol/SensorRecord.h"
#include "link/ComPortTimers.h"
#include "link/ILinkOperations.h"
#include "link/ComPortStates.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace MeasureRules;

namespace
{
constexpr unsigned TMR_MA_ACCEPT_NEXT = 57;
// How long a new rate's write may wait for the sensor's acknowledgement before the busy cursor is
// let go (the longest answer time-out is 800 ms).
constexpr unsigned TMR_MA_RATE_ACK_WAIT = 59;
constexpr int RATE_ACK_WAIT_MS = 2000;
// Both sending chains, Accept and the rate, leave this gap between the writes to two sensors.
constexpr int SEND_PAUSE_MS = 100;
constexpr int IDS_CHANNEL = 5320;
constexpr int IDS_SENSOR = 5111;
constexpr int IDS_SENSOR_SHORT = 5328;
constexpr int IDS_AXES = 5545;
constexpr int IDS_VALUE_ONE = 5362;
constexpr int IDS_VALUES = 5313;
constexpr int IDS_CREATE = 5346;
constexpr int IDS_CHANGE = 5296;

QString RowWord(int nSensors)
{
    return LoadLangString(nSensors > 1 ? IDS_SENSOR : IDS_CHANNEL);
}

// With several sensors a row stands for a sensor and is counted from 1, so row 2 is number 3. With
// one sensor the rows are that sensor's channels and get letters: row 0 is A, row 1 is B.
QString RowName(int iRow, int nSensors)
{
    if (nSensors > 1)
        return RowWord(nSensors) + QLatin1Char(' ') + QString::number(iRow + 1);
    return RowWord(nSensors) + QLatin1Char(' ') + QChar(u'A' + iRow);
}

// Turns a signed row, channel or axis number into an array index. Nothing is checked here: a
// negative number would become a huge index, so the caller has to keep the range.
std::size_t Ix(int i)
{
    return static_cast<std::size_t>(i);
}
} // namespace

// Without a host the count is 0, the same answer as for no sensor, so callers need only one test
// for both.
int CDlgMeasureAdjust::SensorCount()
{
    IMeasureAdjustHost* pHost = Host();
    return pHost != nullptr ? pHost->ConnectedSensors().nCount : 0;
}

// With one sensor, rows A and B both belong to sensor 0, so the row is ignored. Only with two or
// more does the link say which sensor feeds a row.
int CDlgMeasureAdjust::SensorOfRow(int iRow)
{
    IMeasureAdjustHost* pHost = Host();
    if (pHost == nullptr || SensorCount() <= 1)
        return 0;
    return pHost->MeasureLink().COM_SensorOfChannel(iRow);
}

int CDlgMeasureAdjust::LinkBaudRate()
{
    IMeasureAdjustHost* pHost = Host();
    return pHost != nullptr ? pHost->MeasureLink().LinkView().m_iCurrentBaud : 0;
}

// Takes a snapshot of the page state that the axis rules need. The rules work on this copy, so a
// caller that lets them change it has to hand it back through StoreAxisContext. The const_cast is
// there because SensorCount is not const, although it only reads.
MeasureRules::SAxisContext CDlgMeasureAdjust::AxisContext() const
{
    SAxisContext ctx;
    ctx.nSensors = const_cast<CDlgMeasureAdjust*>(this)->SensorCount();
    ctx.iChannelsInUse = m_iChannelsInUse;
    ctx.abPowerOn = {::IsPowerChannelOn(0), ::IsPowerChannelOn(1)};
    ctx.bKeepAxesOnce = m_bKeepAxesOnce != 0;
    ctx.bChannelChanging = m_bChannelChanging != 0;
    ctx.iSerialCompare = m_iSerialCompare;
    return ctx;
}

// Of the possible results only NoChannelActive reaches the user. The others pass silently.
void CDlgMeasureAdjust::ReportAxisResult(EAxisResult eResult)
{
    if (eResult == EAxisResult::NoChannelActive && Host() != nullptr)
        Host()->ShowMessageLater("one channel must be active! - Error", true);
}

void CDlgMeasureAdjust::ResetMeasureDefaults()
{
    SMeasureSettings& r = *m_psMeasureSettings;
    // The namespace has to be written out: inside the class the bare name finds this member
    // function, which takes no argument.
    MeasureRules::ResetMeasureDefaults(r);
    SAxisContext ctx = AxisContext();
    // The defaults have just replaced the axis settings, so the X axis rule runs on the new record
    // and its context is stored for later calls.
    ApplyXAxis(r, ctx, -1);
    StoreAxisContext(ctx);
}

void CDlgMeasureAdjust::SetEditGuarded(QLineEdit* pEdit, const QString& strText)
{
    // The old flag is saved and put back, not simply cleared. When this is called while a larger
    // fill is running, the outer fill stays guarded after it returns.
    const bool bWas = m_bFilling;
    m_bFilling = true;
    // An equal text is not set again, because setText moves the cursor to the end and would
    // disturb someone who is typing.
    if (pEdit->text() != strText)
        pEdit->setText(strText);
    m_bFilling = bWas;
}

// --- refresh from the sensors -----------------------------------------------------------------

bool CDlgMeasureAdjust::RefreshFromSensorChecked()
{
    IMeasureAdjustHost* pHost = Host();
    if (pHost == nullptr)
        return true;
    const SConnectedSensors sensors = pHost->ConnectedSensors();
    // The comparison is made once, at the first refresh that finds a sensor. The result is 1 when
    // its serial number is the last used one and 2 when it differs. It reaches the axis rules
    // through AxisContext.
    if (!m_bSerialCompared && sensors.nCount >= 1 && sensors.apSensor[0] != nullptr)
    {
        m_bSerialCompared = true;
        m_iSerialCompare = sensors.apSensor[0]->m_iSerialNumber == m_iLastUsedSerialNo ? 1 : 2;
    }
    // The rate box sets the sample interval: a stored rate it does not offer is replaced there.
    const bool bRate = FillMeasureRateCombo();
    const bool bRows = UpdateChannelAvailability();
    if (sensors.nCount >= 1)
        RefreshLowPassCombos();
    return bRate && bRows;
}

void CDlgMeasureAdjust::RefreshFromSensor()
{
    // This has to come first: it sets the bCheckShown flags and the channels in use, and
    // RefreshChannelRows then shows or hides the rows by those flags.
    RefreshFromSensorChecked();
    RefreshChannelRows();
    FillLimitMeasurandCombos();
    UpdateLimitUnitLabels(0);
    FillAxisSection();
}

void CDlgMeasureAdjust::RefreshAfterSensorRead()
{
    m_bTimeXAxis = 1;
    RefreshFromSensorChecked();
    TakeOverSensorSettings();
    SMeasureSettings& r = *m_psMeasureSettings;
    // The flag set to 1 above holds only for the refresh. From here on it follows the X axis in
    // the settings record, and it selects the way the Y axes are assigned.
    m_bTimeXAxis = r.sAxis[0].iMeasurand == AXIS_TIME ? 1 : 0;
    UpdateDigitalInputControls();
    SAxisContext ctx = AxisContext();
    if (m_bTimeXAxis != 0)
        ReportAxisResult(AssignAxesTimeBased(r, ctx, 0));
    else
        AssignAxesByChannel(r, ctx, r.sAxis[0].iMeasurand - 2, 2);
    StoreAxisContext(ctx);
    FillAxisSection();
    if (IMeasureAdjustHost* pHost = Host())
        SetEditGuarded(m_pReduction, QString::number(pHost->PageChannelSettings().m_iReductionFactor));
    RefreshChannelRows();
    CountActiveChannels();
    // Power needs more than one sensor. With a single one the boxes are unticked and the two power
    // entries, 4 and 5 in the channel list, are taken out of use.
    if (SensorCount() == 1)
    {
        for (int p = 0; p < 2; ++p)
        {
            m_apPowerBox[Ix(p)]->setChecked(false);
            r.sChannel[Ix(4 + p)].bActive = 0;
        }
    }
    FillLimitMeasurandCombos();
    LimitsToControls();
    UpdateLimitConditions();
    UpdateLimitUnitLabels(0);
    UpdateTriggerSection();
    m_bSkipSensorSettings = 0;
    // The sensors have been read again: a digital-input change waits no longer.
    EndDigitalInputWait();
    // The diagram names its axes after the settings just taken over, also while it shows.
    if (IMeasureAdjustHost* pHost = Host())
        if (CDlgMeasureDiagram* pDiagram = pHost->MeasureDiagramSettingsPage())
            pDiagram->ApplyAxesToDiagram();
}

// --- measure rate -----------------------------------------------------------------------------

bool CDlgMeasureAdjust::FillMeasureRateCombo()
{
    // Rebuilds the list of rates that the connected sensor, the baud rate and the active channels
    // permit, then fits the stored rate to it. Filling the box can therefore change the settings:
    // the rate index, the duration unit and, through TakeSampleIntervalOfRate, the interval with
    // its point count.
    IMeasureAdjustHost* pHost = Host();
    const bool bWas = m_bFilling;
    m_bFilling = true;
    m_pRate->ResetContent();
    SRateInputs in;
    const SConnectedSensors sensors = pHost != nullptr ? pHost->ConnectedSensors() : SConnectedSensors{};
    // No sensor counts as one, so the rates are worked out for a single sensor and not for zero.
    in.nSensors = sensors.nCount < 1 ? 1 : sensors.nCount;
    const SSensorRecord* pFirst = sensors.nCount >= 1 ? sensors.apSensor[0] : nullptr;
    if (pFirst != nullptr)
    {
        in.byStatorType = pFirst->m_byStatorId;
        in.byStatorRev = pFirst->m_byStatorRev;
        in.bEncoderSensor = pFirst->m_bEncoderSensor != 0;
    }
    in.iBaudRate = LinkBaudRate();
    in.bChannelAActive = m_psMeasureSettings->sChannel[0].bActive != 0;
    in.bChannelBActive = m_psMeasureSettings->sChannel[1].bActive != 0;
    const SRateRange range = OfferedRates(in);
    // Both ends of the range are included. The rate index is kept as item data because the list
    // may not start at rate 0, so an entry's position is not its index.
    for (int i = range.iFirst; i <= range.iLast; ++i)
        m_pRate->AddItem(LoadLangString(GetMeasureRateTextId(i)), i);
    if (pHost != nullptr)
    {
        // This is a reference into the host's settings, so a replaced index is stored there at
        // once and not only shown in the box.
        int& rIndex = pHost->PageChannelSettings().m_iMeasureRateIndex;
        rIndex = ChooseRateIndex(range, rIndex);
        if (pFirst != nullptr)
            pHost->MeasureLink().COM_SetRateIndex(0, rIndex);
        m_pRate->setCurrentIndex(m_pRate->FindItemData(rIndex));
        // Rates 0 to 14 count the duration in seconds, those from 15 on in minutes.
        m_psMeasureSettings->iDurationUnitId = rIndex <= 14 ? IDS_UNIT_SECONDS : IDS_UNIT_MINUTES;
        TakeSampleIntervalOfRate(rIndex);
        // A sensor read again (a reconnection, a search) brings the rate it keeps, which the box may
        // just have replaced: the measuring page names the rate the sensor is measured at.
        if (CDlgMeasureDiagram* pDiagram = pHost->MeasureDiagramSettingsPage())
            pDiagram->ShowMeasureRate();
    }
    m_bFilling = bWas;
    return true;
}

// The interval of the rate the box shows, which is the rate the next start asks the sensor for: a
// stored rate the box does not offer has just been replaced by the first one it does. Points and
// durations counted at another interval are counted again.
void CDlgMeasureAdjust::TakeSampleIntervalOfRate(int iIndex)
{
    // The interval is compared exactly. Refilling the box at an unchanged rate therefore leaves
    // the duration and the number of points alone, while any other stored interval is replaced.
    if (m_psMeasureSettings->dSampleInterval != SampleIntervalOfRate(iIndex))
        SetSampleIntervalOfRate(iIndex);
}

// The run ends after a duration stop's points, so they are counted at the interval the run
// measures with: the second of a stop is ten points at 10/s and one at 1/s.
void CDlgMeasureAdjust::SetSampleIntervalOfRate(int iIndex)
{
    SMeasureSettings& r = *m_psMeasureSettings;
    r.dSampleInterval = SampleIntervalOfRate(iIndex);
    // The cap comes before the division, so the number of points is taken from the duration that
    // is really kept. A 60 s duration gives 600 points at an interval of 0.1 s and 60 at 1 s.
    r.dMeasureDuration = CapDurationToValueLimit(m_iChannelsInUse, r.dMeasureDuration, r.dSampleInterval);
    // For other stop sources the number of measurements does not depend on the duration and stays
    // as it is.
    if (r.iTrigStopSource == SOURCE_DURATION)
        r.dNumberOfMeasurements = r.dMeasureDuration / r.dSampleInterval;
    ShowDuration();
    UpdateExpectedPointsText();
    UpdateCountDurationText();
}

void CDlgMeasureAdjust::ApplyMeasureRate(int iIndex)
{
    IMeasureAdjustHost* pHost = Host();
    if (pHost == nullptr)
        return;
    SMeasureSettings& r = *m_psMeasureSettings;
    pHost->PageChannelSettings().m_iMeasureRateIndex = iIndex;
    // An index outside 0 to 19 leaves the duration unit unchanged, but the interval is still set
    // and the rate still goes out.
    if (iIndex >= 0 && iIndex <= 19)
        r.iDurationUnitId = DurationUnitOfRate(iIndex);
    SetSampleIntervalOfRate(iIndex);
    SendRateToSensors();
    if (CDlgMeasureDiagram* pDiagram = pHost->MeasureDiagramSettingsPage())
    {
        pDiagram->SetMultiSensorReady(0);
        pDiagram->SetLanguageTexts();
    }
}

// Every sensor keeps the rate: its software configuration goes out one sensor per pause. The busy
// cursor runs from the choice until the sensor acknowledges the write, so that no run starts
// between the two.
void CDlgMeasureAdjust::SendRateToSensors()
{
    if (IMeasureAdjustHost* pHost = Host())
    {
        pHost->BeginBusyCursor();
        m_bRateAckAwaited = 1;
    }
    // Sending starts again at the first sensor, so a rate chosen while an earlier one is still
    // going out reaches each sensor. The writes themselves are made in OnTimer, after this handler
    // has returned.
    m_iRateSendNext = 0;
    SetTimer(TMR_MA_RATE_NEXT, 1);
}

void CDlgMeasureAdjust::OnReductionEdited()
{
    if (m_bFilling)
        return;
    IMeasureAdjustHost* pHost = Host();
    if (pHost == nullptr)
        return;
    // Anything but digits is dropped, so "1a2" becomes "12". The box is rewritten only when
    // something was dropped.
    QString strDigits;
    for (const QChar c : m_pReduction->text())
        if (c.isDigit())
            strDigits.append(c);
    if (strDigits != m_pReduction->text())
        SetEditGuarded(m_pReduction, strDigits);
    int iFactor = strDigits.toInt();
    // This catches an empty box, a typed 0 and a number too large for an int, since toInt gives 0
    // when it fails. The factor stays at least 1, which matters because it is a divisor further
    // down.
    if (iFactor <= 0)
    {
        iFactor = 1;
        SetEditGuarded(m_pReduction, QStringLiteral("1"));
    }
    pHost->PageChannelSettings().m_iReductionFactor = iFactor;
    // The sensors keep the factor: the next Accept or rate change carries it, and a pause without
    // typing sends it.
    SetTimer(TMR_MA_RATE_NEXT, 1000);
    // The send begins at the first sensor again. m_bRateAckAwaited is not raised here, so OnTimer
    // starts no busy cursor for these writes unless a rate change is still waiting.
    m_iRateSendNext = 0;
    m_pReductionUnit->setText(LoadLangString(iFactor > 1 ? IDS_VALUES : IDS_VALUE_ONE));
    UpdateCountDurationText();
    UpdateExpectedPointsText();
    SMeasureSettings& r = *m_psMeasureSettings;
    const int ch = ChannelsForBound(m_iChannelsInUse);
    // A run may hold at most 39,999,999 values over its channels. With ch at 2, 36,000 s at 0.001
    // s and a factor of 1 give 72,000,000 and are too many, while a factor of 2 gives 36,000,000
    // and fits. A smaller factor can thus make a duration too long that was accepted before.
    if (r.dSampleInterval > 0.0 && ch * (r.dMeasureDuration / r.dSampleInterval / iFactor) > 39999999.0)
    {
        // The text in the duration box goes through the same rule as a typed duration, now with
        // the new factor, and the corrected text is shown.
        const SEditResult res =
            DurationEditChanged(m_pDuration->text(), GetDurationUnitSeconds(r.iDurationUnitId),
                                m_iChannelsInUse, r.dSampleInterval, iFactor);
        m_pDuration->setText(res.strText);
    }
}

// --- channel rows -----------------------------------------------------------------------------

bool CDlgMeasureAdjust::UpdateChannelAvailability()
{
    // Decides for each row whether it is shown, enabled and in use, from the number and kind of
    // sensors and the view states in the channel records. The result goes to the record first,
    // then to the check boxes, and last to the frame.
    IMeasureAdjustHost* pHost = Host();
    SMeasureSettings& r = *m_psMeasureSettings;
    const SConnectedSensors sensors = pHost != nullptr ? pHost->ConnectedSensors() : SConnectedSensors{};
    const int n = sensors.nCount;
    const SSensorRecord* pFirst = n >= 1 ? sensors.apSensor[0] : nullptr;
    const bool bPxaWithInput = pFirst != nullptr && MeasureRules::IsPxaWithDigitalInput(*pFirst);
    const bool bSinglePxa = n == 1 && pFirst != nullptr && MeasureRules::IsPxaWithoutDigitalInput(*pFirst);
    // Rows A and B are both offered only for one sensor that is not a PXA without digital input.
    // That kind has a single channel to measure.
    const bool bTwoChannels = n == 1 && !bSinglePxa;
    m_pDigitalInputNote->setVisible(n == 1 && bPxaWithInput);
    m_pDigitalInputNote->setText(g_iLanguageOffset == LANG_GERMAN ? QStringLiteral("(Digitaleingang)")
                                                                  : QStringLiteral("(digital input)"));
    CDlgMeasureDiagram* pDiagram = pHost != nullptr ? pHost->MeasureDiagramSettingsPage() : nullptr;
    // A connected sensor is not enough: the diagram page must exist and report it active. As the
    // page comes from the host, the ready branch can use pHost without a test.
    const bool bReady = n >= 1 && pDiagram != nullptr && pDiagram->IsSensorActive() != 0;
    if (!bReady)
    {
        // The selection is saved only on the first pass that is not ready. A second pass would
        // find the zeros written below and save those over the real selection.
        if (!m_bSavedActive)
        {
            for (auto& c : r.sChannel)
                c.bSavedActive = c.bActive;
            m_bSavedActive = true;
        }
        for (int i = 0; i < 6; ++i)
        {
            auto& c = r.sChannel[Ix(i)];
            c.bActive = 0;
            c.bCheckEnabled = 0;
            // While nothing is ready, A and B stay visible, but unticked and disabled. The other
            // rows are hidden.
            c.bCheckShown = i < 2 ? 1 : 0;
            c.bSpare = 1;
        }
    }
    else
    {
        SChannelSettings& rRecords = pHost->PageChannelSettings();
        for (int i = 0; i < 6; ++i)
        {
            auto& c = r.sChannel[Ix(i)];
            c.bSpare = 1;
            if (i < 4)
            {
                // With three sensors, rows 0 to 2 can be ticked and row 3 cannot. A single PXA
                // without digital input gets no enabled box, so its only channel cannot be
                // switched off.
                c.bCheckEnabled = (n > 1 && i < n) || (bTwoChannels && i < 2) ? 1 : 0;
                // Row A is shown in each case. With several sensors the rows without a sensor are
                // shown too, disabled, unless m_bHideAbsentSensors is set.
                c.bCheckShown =
                    (i == 0 || (bTwoChannels && i == 1) || (n > 1 && (i < n || m_bHideAbsentSensors == 0)))
                        ? 1
                        : 0;
            }
        }
        // Row B is shown for this sensor as well, but it stays disabled and out of use.
        if (bSinglePxa)
            r.sChannel[1].bCheckShown = 1;
        m_bSavedActive = false;
        // The rows in use follow the channel records' display state: in use, not in use, or not
        // available on the connected sensors.
        const int nRows = n > 1 ? 4 : (bTwoChannels ? 2 : 1);
        for (int i = 0; i < 4; ++i)
            r.sChannel[Ix(i)].bActive = 0;
        for (int k = 0; k < nRows; ++k)
        {
            const uint8_t byState = rRecords[k].m_byViewState;
            const bool bPresent = n <= 1 || k < n;
            // A hidden channel is still in use, it is only not displayed. The single PXA channel
            // is in use whatever its view state says.
            r.sChannel[Ix(k)].bActive =
                bPresent && (bSinglePxa || byState == VIEWSTATE_HIDDEN || byState == VIEWSTATE_SHOWN) ? 1 : 0;
        }
        // Two unused channels would leave the sensor with nothing to measure, so A is put in use.
        if (bTwoChannels && r.sChannel[0].bActive == 0 && r.sChannel[1].bActive == 0)
            r.sChannel[0].bActive = 1;
        for (int p = 0; p < 2; ++p)
            r.sChannel[Ix(4 + p)].bActive = ::IsPowerChannelOn(p) ? 1 : 0;
    }
    // Ticking the boxes from the record must not look like a click by the user.
    // OnChannelEnableChanged returns while this flag is set.
    const bool bWas = m_bFilling;
    m_bFilling = true;
    for (int i = 0; i < 4; ++i)
    {
        const auto& c = r.sChannel[Ix(i)];
        m_apRowCheck[Ix(i)]->setChecked(c.bActive != 0);
        m_apRowCheck[Ix(i)]->setEnabled(c.bCheckEnabled != 0);
        m_apRowCheck[Ix(i)]->setVisible(c.bCheckShown != 0);
    }
    m_bFilling = bWas;
    m_bChannelBInUse = r.sChannel[1].bActive != 0;
    // The count has to come before ApplyChannelsToFrame, which may raise it to 2. In the other
    // order that correction would be lost.
    CountActiveChannels();
    if (bReady)
        ApplyChannelsToFrame();
    else if (pHost != nullptr && n >= 1)
    {
        // No channel is shown until the sensors are ready; the selection says so with one sensor.
        SFrameChannels none;
        none.bSetSelection = n == 1;
        pHost->ApplyFrameChannels(none);
    }
    UpdateSecondConditionVisibility();
    return true;
}

void CDlgMeasureAdjust::ApplyChannelsToFrame()
{
    if (IMeasureAdjustHost* pHost = Host())
    {
        const SFrameChannels channels =
            MeasureRules::ApplyChannelsToFrame(*m_psMeasureSettings, SensorCount());
        pHost->ApplyFrameChannels(channels);
        // The frame rules can report two channels in use where the plain count differs. Their
        // answer wins until the next CountActiveChannels.
        if (channels.bTwoChannelsInUse)
            m_iChannelsInUse = 2;
    }
}

void CDlgMeasureAdjust::CountActiveChannels()
{
    m_iChannelsInUse = MeasureRules::CountActiveChannels(*m_psMeasureSettings);
}

void CDlgMeasureAdjust::FillRowCombos(int iRow)
{
    IMeasureAdjustHost* pHost = Host();
    if (pHost == nullptr)
        return;
    SChannelRecord& rec = pHost->PageChannelSettings()[iRow];
    const int n = SensorCount();
    const bool bPowerRow = iRow >= 4;
    // With two sensors, rows 0, 1, 4 and 5 are usable. With one sensor the power rows 4 and 5 are
    // not.
    const bool bUsable = !(n > 1 && iRow >= n && !bPowerRow) && (!bPowerRow || n > 1);
    CKombiBox* apBox[] = {m_apDecimals[Ix(iRow)], m_apUnit[Ix(iRow)], m_apAveraging[Ix(iRow)],
                          m_apSign[Ix(iRow)]};
    // The boxes are emptied before the test below, so an unusable row ends up with empty boxes and
    // not with old entries.
    for (CKombiBox* p : apBox)
        p->ResetContent();
    if (!bUsable)
        return;
    for (int d = 0; d <= 4; ++d)
        m_apDecimals[Ix(iRow)]->AddItem(QString::number(d), d);
    m_apDecimals[Ix(iRow)]->setCurrentIndex(m_apDecimals[Ix(iRow)]->FindItemData(rec.m_iDecimals));
    if (bPowerRow)
    {
        // The power units are also written into the record, with string id, factor and text for
        // each slot, so that the record agrees with what the box offers.
        for (int u = 0; u < 4; ++u)
        {
            const SUnitInfo info = PowerUnitInfo(u);
            m_apUnit[Ix(iRow)]->AddItem(LoadLangString(info.iStringId), u);
            rec.m_aiUnitId[Ix(u)] = info.iStringId;
            rec.m_adUnitFactor[Ix(u)] = info.dFactor;
            rec.m_astrUnit[Ix(u)] = LoadLangString(info.iStringId);
        }
    }
    else
    {
        std::vector<QString> astrUnit(rec.m_astrUnit.begin(), rec.m_astrUnit.end());
        std::vector<int> aiUnitId(rec.m_aiUnitId.begin(), rec.m_aiUnitId.end());
        const int iUser = rec.m_iScalingSlot;
        // A scaling slot outside the unit table counts as factor 0 and is not used as an index.
        const double dUserFactor = iUser >= 0 && iUser < kUnitSlotCount ? rec.m_adUnitFactor[Ix(iUser)] : 0.0;
        const auto items = UnitComboItems(astrUnit, aiUnitId, iUser, dUserFactor);
        if (rec.m_iUnitIndex < 0 || rec.m_iUnitIndex > static_cast<int>(items.size()))
            rec.m_iUnitIndex = 0;
        for (const SUnitItem& item : items)
            m_apUnit[Ix(iRow)]->AddItem(item.strText, item.iSlot);
    }
    const int iUnit = m_apUnit[Ix(iRow)]->FindItemData(rec.m_iUnitIndex);
    // When the stored unit is not among the entries, the first one is shown. The record keeps its
    // own index, as only the box is changed here.
    m_apUnit[Ix(iRow)]->setCurrentIndex(iUnit >= 0 ? iUnit : 0);
    // The averaging is stored as a power of two: 0 stands for 1 value, 3 for 8 and 9 for 512. The
    // box shows the number of values and keeps the exponent as item data.
    for (int a = 0; a <= 9; ++a)
        m_apAveraging[Ix(iRow)]->AddItem(QString::number(1 << a), a);
    const int iAvg = m_apAveraging[Ix(iRow)]->FindItemData(rec.m_iAveraging);
    m_apAveraging[Ix(iRow)]->setCurrentIndex(iAvg >= 0 ? iAvg : 0);
    m_apSign[Ix(iRow)]->AddItem(QStringLiteral("+"), 0);
    m_apSign[Ix(iRow)]->AddItem(QStringLiteral("-"), 1);
    m_apSign[Ix(iRow)]->setCurrentIndex(rec.m_iSign == 1 ? 1 : 0);
    // Despite its name this controls only whether the boxes are enabled. Power rows are enabled in
    // any case, a channel row only when scaling is allowed or its first unit slot holds an id of 0
    // or more.
    const bool bShown = bPowerRow || rec.m_bScalingAllowed != 0 || rec.m_aiUnitId[0] >= 0;
    for (CKombiBox* p : apBox)
    {
        p->setEnabled(bShown);
    }
}

// Shows all rows again from the settings and the channel records: names, visibility, box contents,
// scaling buttons and the power controls. UpdateChannelAvailability must have run before, since
// with one sensor the visible rows follow its bCheckShown flags.
void CDlgMeasureAdjust::RefreshChannelRows()
{
    const bool bWas = m_bFilling;
    m_bFilling = true;
    const int n = SensorCount();
    const SMeasureSettings& r = *m_psMeasureSettings;
    for (int i = 0; i < 4; ++i)
    {
        m_apRowCheck[Ix(i)]->setText(RowName(i, n));
        m_apRowLabel[Ix(i)]->clear();
        m_apRowLabel[Ix(i)]->hide();
        const bool bRowShown =
            n > 1 ? (i < n || m_bHideAbsentSensors == 0) : r.sChannel[Ix(i)].bCheckShown != 0;
        const bool bRowEnabled = n > 1 ? i < n : bRowShown;
        for (QWidget* p : {static_cast<QWidget*>(m_apDecimals[Ix(i)]), static_cast<QWidget*>(m_apUnit[Ix(i)]),
                           static_cast<QWidget*>(m_apAveraging[Ix(i)]),
                           static_cast<QWidget*>(m_apSign[Ix(i)]), static_cast<QWidget*>(m_apScaling[Ix(i)])})
        {
            p->setVisible(bRowShown);
            p->setEnabled(bRowEnabled);
        }
    }
    // This has to follow the loop above. FillRowCombos sets the enabled state of a usable row
    // again from its record, but returns early for a row without a sensor, which so keeps the
    // disabled state it was given there.
    for (int i = 0; i < 6; ++i)
    {
        FillRowCombos(i);
        if (i < 4)
            UpdateScalingButton(i);
    }
    for (int p = 0; p < 2; ++p)
    {
        // A power row needs two things to be seen: the rows are expanded and its power channel is
        // on.
        const bool bShown = m_bRowsExpanded != 0 && ::IsPowerChannelOn(p);
        for (QWidget* w :
             {static_cast<QWidget*>(m_apRowLabel[Ix(4 + p)]), static_cast<QWidget*>(m_apDecimals[Ix(4 + p)]),
              static_cast<QWidget*>(m_apUnit[Ix(4 + p)]), static_cast<QWidget*>(m_apAveraging[Ix(4 + p)]),
              static_cast<QWidget*>(m_apSign[Ix(4 + p)])})
            w->setVisible(bShown);
    }
    const bool bPowerAvailable = n > 1 && CountAvailablePowerChannels() > 0;
    for (int p = 0; p < 2; ++p)
    {
        // An encoder that measures the angle gives no speed: its pair has no power to offer.
        const bool bPossible =
            bPowerAvailable && (p == 0 ? IsP1Possible() : IsP2Possible()) && !IsAngleMode(p);
        m_apPowerBox[Ix(p)]->setVisible(bPossible);
        const bool bSpeedAvailable = bPowerAvailable && (p == 0 ? IsP1Available() : IsP2Available());
        for (QWidget* w :
             {static_cast<QWidget*>(m_apSpeedRadio[Ix(p)]), static_cast<QWidget*>(m_apAngleRadio[Ix(p)]),
              static_cast<QWidget*>(m_apSpeedLabel[Ix(p)]), static_cast<QWidget*>(m_apAngleLabel[Ix(p)])})
            w->setVisible(bSpeedAvailable);
        // The angle option is only hidden here. When speed is available, its visibility is left as
        // it was.
        if (!bSpeedAvailable)
            m_apAngleOption[Ix(p)]->hide();
    }
    m_pExpand->setVisible(!AreNoPowerChannelsOn());
    m_bFilling = bWas;
    UpdateTriggerSection();
    UpdateLimitUnitLabels(0);
}

void CDlgMeasureAdjust::UpdateScalingButton(int iRow)
{
    if (iRow < 0 || iRow >= 4)
        return;
    QPushButton* pButton = m_apScaling[Ix(iRow)];
    IMeasureAdjustHost* pHost = Host();
    const int n = SensorCount();
    if (pHost == nullptr || n < 1 || (n > 1 && iRow >= n))
    {
        pButton->setText(QString());
        pButton->setEnabled(false);
        return;
    }
    const SChannelRecord& rec = pHost->PageChannelSettings()[iRow];
    const SSensorRecord& sensor = pHost->MeasureLink().LinkView().m_aSensor[Ix(SensorOfRow(iRow))];
    // A scaling can be edited only for configuration kind 4 and where the record allows it. With
    // one sensor only A and B qualify.
    const bool bUsable = sensor.m_byConfigKind == 4 && rec.m_bScalingAllowed != 0 && (n > 1 || iRow < 2);
    if (!bUsable)
    {
        pButton->setText(QString());
        if (m_bUseShowWindow != 0)
            pButton->hide();
        else
            pButton->setEnabled(false);
        return;
    }
    // An earlier pass may have hidden the button, so it has to be shown again and not just
    // enabled.
    pButton->show();
    pButton->setEnabled(true);
    // Only the second row of a single sensor looks at the B flag. With several sensors each row is
    // the A channel of its own sensor.
    const bool bOwnScaling =
        (n == 1 && iRow == 1) ? sensor.m_byScalingActiveB != 0 : sensor.m_byScalingActiveA != 0;
    const int iSlot = rec.m_iScalingSlot;
    const double dFactor = iSlot >= 0 && iSlot < kUnitSlotCount ? rec.m_adUnitFactor[Ix(iSlot)] : 0.0;
    // The button offers to change a scaling only when one is active and its factor is not 0. A
    // slot outside the unit table gave 0 above and so leads to the create text.
    pButton->setText(LoadLangString(!bOwnScaling || dFactor == 0.0 ? IDS_CREATE : IDS_CHANGE));
}

void CDlgMeasureAdjust::OnChannelUnitChanged(int iChannel)
{
    if (iChannel < 0 || iChannel >= 6)
        return;
    UpdateTriggerSection();
    FillRowCombos(iChannel);
}

bool CDlgMeasureAdjust::IsChannelRescaled(int iChannel)
{
    return iChannel >= 0 && iChannel < 6 && m_abSelectUserUnit[Ix(iChannel)] != 0;
}

QString CDlgMeasureAdjust::RowUnitText(int iRow)
{
    if (iRow < 0 || iRow >= 6)
        return QString();
    return m_apUnit[Ix(iRow)]->currentText();
}

// Carries one changed row setting through the record, the running values, the tare, the display
// and the sensor. iKind is 0 for decimals, 1 for the unit, 2 for averaging and 3 for the sign.
// Another kind changes no field, but the values are still reset and the settings sent.
void CDlgMeasureAdjust::ApplyChannelSetting(int iKind, int iNew, int iRow, int iOld)
{
    IMeasureAdjustHost* pHost = Host();
    // The test for an unchanged value is more than a shortcut: InvertChannelSign would turn the
    // channel's values round although the sign stayed the same.
    if (iNew == iOld || pHost == nullptr || iRow < 0 || iRow >= 6)
        return;
    pHost->BeginBusyCursor();
    // The record gets the new value before the conversion below, which works with the new unit.
    SChannelRecord& rec = pHost->PageChannelSettings()[iRow];
    switch (iKind)
    {
    case 0:
        rec.m_iDecimals = iNew;
        break;
    case 1:
        rec.m_iUnitIndex = iNew;
        break;
    case 2:
        rec.m_iAveraging = iNew;
        break;
    case 3:
        rec.m_iSign = iNew;
        break;
    default:
        break;
    }
    // Minimum and maximum of the setting before start again at the next value; the scale factors
    // follow the setting.
    pHost->MeasureLink().COM_ResetChannelValues();
    if (iKind == 1)
    {
        // The channel's numbers are converted with the new unit's factors, so a tare that goes on
        // now takes the value in the new unit, and a tare that was on keeps the same offset.
        pHost->ConvertChannelToNewUnit(iRow);
        pHost->SwitchTareOn(iRow);
        UpdateTriggerSection();
        UpdateLimitUnitLabels(0);
    }
    else if (iKind == 3)
    {
        // The tare follows the sign as it follows a unit: the tared value keeps its size.
        pHost->InvertChannelSign(iRow);
        pHost->SwitchTareOn(iRow);
    }
    pHost->RefreshChannelTexts();
    // Only rows 0 to 3 are backed by a sensor. A change to a power row stays in the program.
    if (iRow < 4)
    {
        pHost->SendChannelSettingsToSensor(SensorOfRow(iRow));
        if (CDlgMeasureDiagram* pDiagram = pHost->MeasureDiagramSettingsPage())
            pDiagram->SetMultiSensorReady(0);
    }
    pHost->EndBusyCursor();
}

// Takes over a ticked or unticked row and rebuilds what depends on the rows in use: triggers,
// rates, axes, frame and limits. The record comes first, as the later steps read it.
void CDlgMeasureAdjust::OnChannelEnableChanged(int iRow, bool bSend)
{
    if (m_bFilling || iRow < 0 || iRow >= 4)
        return;
    IMeasureAdjustHost* pHost = Host();
    SMeasureSettings& r = *m_psMeasureSettings;
    // AxisContext passes this flag on, so the axis rules below know that the change comes from a
    // row. It is lowered at the end, and there is no return in between.
    m_bChannelChanging = 1;
    ReleaseSensorChecks();
    r.sChannel[Ix(iRow)].bActive = m_apRowCheck[Ix(iRow)]->isChecked() ? 1 : 0;
    // An expanded view is folded again, which brings the diagram group back.
    if (m_bRowsExpanded != 0)
        ToggleRowsExpanded();
    bool bAny = false;
    for (int i = 0; i < 4; ++i)
        bAny = bAny || r.sChannel[Ix(i)].bActive != 0;
    if (pHost != nullptr)
    {
        SChannelSettings& rec = pHost->PageChannelSettings();
        if (bAny)
            rec[iRow].m_byViewState =
                r.sChannel[Ix(iRow)].bActive != 0 ? VIEWSTATE_SHOWN : VIEWSTATE_NOT_IN_USE;
        else
        {
            // At least one row stays in use: A comes back.
            const bool bWas = m_bFilling;
            m_bFilling = true;
            // The guard is needed because setting the tick could otherwise call this handler again
            // for row A.
            m_apRowCheck[0]->setChecked(true);
            m_bFilling = bWas;
            r.sChannel[0].bActive = 1;
            rec[0].m_byViewState = VIEWSTATE_SHOWN;
            for (int i = 1; i < 4; ++i)
                rec[i].m_byViewState = VIEWSTATE_NOT_IN_USE;
        }
    }
    // A trigger on a row no longer in use falls back to the buttons.
    if (r.sChannel[Ix(iRow)].bActive == 0)
    {
        // Trigger sources count the rows from 1, so source 1 is row 0 and source 4 is row 3.
        if (r.iTrigStartSource == iRow + 1)
            ApplyTriggerSetting(0, SOURCE_OFF);
        if (r.iTrigStopSource == iRow + 1)
            ApplyTriggerSetting(1, SOURCE_OFF);
    }
    int nChecked = 0;
    for (int i = 0; i < 4; ++i)
        nChecked += m_apRowCheck[Ix(i)]->isChecked() ? 1 : 0;
    // A second limit condition needs a second channel. With fewer than two rows ticked its
    // measurand is set to none.
    if (nChecked < 2)
        m_iLimitMeasurand2 = -1;
    // The count must be right before the rates are filled: a changed interval caps the duration
    // with m_iChannelsInUse, and the offered rates depend on whether A and B are active.
    CountActiveChannels();
    m_bChannelBInUse = r.sChannel[1].bActive != 0;
    FillMeasureRateCombo();
    UpdateDigitalInputControls();
    // The X axis goes back to time and the Y axes follow the rows in use.
    SAxisContext ctx = AxisContext();
    r.sAxis[0].iMeasurand = AXIS_TIME;
    ReportAxisResult(SetAxisMeasurand(r, ctx, 0, AXIS_TIME).eResult);
    StoreAxisContext(ctx);
    FillAxisSection();
    if (bSend && pHost != nullptr)
    {
        pHost->SendChannelSettingsToSensor(SensorOfRow(iRow));
    }
    ApplyChannelsToFrame();
    // Both limit conditions are dropped on a change of rows, before the list of measurands is
    // built again for the rows now in use.
    ClearLimitCondition(0, true);
    ClearLimitCondition(1, true);
    FillLimitMeasurandCombos();
    UpdateSecondConditionVisibility();
    UpdateTriggerSection();
    if (pHost != nullptr)
        if (CDlgMeasureDiagram* pDiagram = pHost->MeasureDiagramSettingsPage())
            pDiagram->SetMultiSensorReady(0);
    m_bChannelChanging = 0;
}

bool CDlgMeasureAdjust::CheckPowerUnits() const
{
    for (int p = 0; p < 2; ++p)
    {
        if (!::IsPowerChannelOn(p))
            continue;
        // Each power channel is made from two neighbouring rows: the first from rows 0 and 1, the
        // second from rows 2 and 3. A unit text with a bracket in either row fails the check.
        // Pairs whose power is off are not looked at.
        for (int iRow = 2 * p; iRow <= 2 * p + 1; ++iRow)
            if (m_apUnit[Ix(iRow)]->currentText().contains(QLatin1Char('[')))
                return false;
    }
    return true;
}

// --- diagram axes -----------------------------------------------------------------------------

void CDlgMeasureAdjust::SetAxisLabelText(int iAxis, bool bShown)
{
    QLabel* pLabel = m_apAxisLabel[Ix(iAxis)];
    if (!bShown)
    {
        pLabel->clear();
        pLabel->hide();
        return;
    }
    QString strText;
    // Without power, axes 0 to 4 have texts of their own, with ids 5550 to 5554, and axes 5 and 6
    // show just their number. With power on, only the first Y axis carries the word and those
    // after it are plain numbers such as "2:".
    if (iAxis == 0 || AreNoPowerChannelsOn())
        strText =
            iAxis <= 4 ? LoadLangString(5550 + iAxis) + QLatin1Char(':') : QStringLiteral("%1:").arg(iAxis);
    else if (iAxis == 1)
        strText = QStringLiteral("Y-") + LoadLangString(IDS_AXES) + QStringLiteral(" 1:");
    else
        strText = QStringLiteral("%1:").arg(iAxis);
    pLabel->setText(strText);
    pLabel->show();
}

bool CDlgMeasureAdjust::FillAxisCombo(int iAxis)
{
    const int n = SensorCount();
    if (n < 0)
        return false;
    CKombiBox* pCombo = m_apAxis[Ix(iAxis)];
    const auto& a = m_psMeasureSettings->sAxis[Ix(iAxis)];
    pCombo->ResetContent();
    if (a.bShown == 0)
    {
        pCombo->hide();
        m_apAxisLabel[Ix(iAxis)]->hide();
        return true;
    }
    pCombo->show();
    // With one sensor the measurands run from 0 to 3. Several sensors add entries up to 7: 2 to 5
    // are sensors 1 to 4, 6 and 7 are P 1 and P 2.
    const int iLastMeasurand = n > 1 ? 7 : 3;
    const bool bShortWord =
        !AreNoPowerChannelsOn() && (g_iLanguageOffset == 2000 || g_iLanguageOffset == 4000);
    for (int i = 0; i <= iLastMeasurand; ++i)
    {
        if (a.abAllowed[Ix(i)] == 0)
            continue;
        QString strText;
        if (n <= 1 || i < 2)
            strText = LoadLangString(GetAxisMeasurandTextId(i));
        else if (i <= 5)
            strText = QStringLiteral("%1 %2")
                          .arg(LoadLangString(bShortWord ? IDS_SENSOR_SHORT : IDS_SENSOR))
                          .arg(i - 1);
        else
            strText = QStringLiteral("P %1").arg(i - 5);
        // Measurands that are not allowed are skipped, so the position in the box does not tell
        // the measurand. It is kept as item data, which ApplyAxisSelection reads back.
        pCombo->AddItem(strText, i);
    }
    pCombo->setCurrentIndex(pCombo->FindItemData(a.iMeasurand));
    return true;
}

bool CDlgMeasureAdjust::FillAxisSection()
{
    const bool bWas = m_bFilling;
    m_bFilling = true;
    IMeasureAdjustHost* pHost = Host();
    const int iFactor = pHost != nullptr ? pHost->PageChannelSettings().m_iReductionFactor : 1;
    m_pReductionUnit->setText(LoadLangString(iFactor < 2 ? IDS_VALUE_ONE : IDS_VALUES));
    const SMeasureSettings& r = *m_psMeasureSettings;
    const int n = SensorCount();
    SetAxisLabelText(0, r.sAxis[0].bShown != 0);
    bool bOk = FillAxisCombo(0);
    const int nY = ShownYAxisCount(r, n);
    for (int i = 1; i <= 6; ++i)
    {
        if (i <= nY && (n > 1 || r.sAxis[Ix(i)].bShown != 0))
        {
            SetAxisLabelText(i, r.sAxis[Ix(i)].bShown != 0);
            // FillAxisCombo stands on the left of the && so that it runs for each shown axis. The
            // other way round, one failure would leave the remaining boxes unfilled.
            bOk = FillAxisCombo(i) && bOk;
        }
        else
        {
            m_apAxis[Ix(i)]->ResetContent();
            m_apAxis[Ix(i)]->hide();
            m_apAxisLabel[Ix(i)]->hide();
        }
    }
    m_bFilling = bWas;
    return bOk;
}

// The user has changed what is measured or drawn: the measuring page's sensor boxes no longer keep
// the check marks the sensors stored, every box whose axis shows a sensor is checked.
void CDlgMeasureAdjust::ReleaseSensorChecks()
{
    if (IMeasureAdjustHost* pHost = Host())
        if (CDlgMeasureDiagram* pDiagram = pHost->MeasureDiagramSettingsPage())
            pDiagram->SetKeepSensorChecks(false);
}

// Takes the measurand chosen for one axis into the settings and lets the rules adjust the other
// axes. bForce applies it even while boxes are being filled and when the measurand has not
// changed.
void CDlgMeasureAdjust::ApplyAxisSelection(int iAxis, bool bForce)
{
    if ((m_bFilling && !bForce) || iAxis < 0 || iAxis >= 7)
        return;
    IMeasureAdjustHost* pHost = Host();
    SMeasureSettings& r = *m_psMeasureSettings;
    CKombiBox* pCombo = m_apAxis[Ix(iAxis)];
    const int m = static_cast<int>(pCombo->GetItemData(pCombo->currentIndex()));
    if (m < 0)
        return;
    if (m != r.sAxis[Ix(iAxis)].iMeasurand || bForce)
    {
        ReleaseSensorChecks();
        SAxisContext ctx = AxisContext();
        // Choosing time for the X axis with several sensors is the one case that does not go
        // through SetAxisMeasurand. There the whole assignment is reset.
        if (SensorCount() <= 1 || iAxis != 0 || m != AXIS_TIME)
        {
            const SAxisChange change = SetAxisMeasurand(r, ctx, iAxis, m);
            ReportAxisResult(change.eResult);
            if (change.bSelectionChanged && pHost != nullptr)
                ApplyChannelsToFrame();
        }
        else
            ResetAxisAssignment(r);
        StoreAxisContext(ctx);
    }
    // The section is filled even if nothing was changed, since a choice on one axis can alter what
    // the others show and allow.
    FillAxisSection();
    if (pHost != nullptr)
        if (CDlgMeasureDiagram* pDiagram = pHost->MeasureDiagramSettingsPage())
            pDiagram->ApplyAxesToDiagram();
}

void CDlgMeasureAdjust::ApplyPowerDisplay(int iPos)
{
    if (m_bFilling || (iPos != 0 && iPos != 1))
        return;
    SMeasureSettings& r = *m_psMeasureSettings;
    // The function takes "off" as its argument, hence the negation. The lines below ask
    // IsPowerChannelOn for the state and do not rely on the check box.
    SwitchPowerChannelOff(iPos, !m_apPowerBox[Ix(iPos)]->isChecked());
    r.sChannel[Ix(4 + iPos)].bActive = ::IsPowerChannelOn(iPos) ? 1 : 0;
    if (IMeasureAdjustHost* pHost = Host())
    {
        SChannelRecord& rec = pHost->PageChannelSettings()[4 + iPos];
        rec.m_chMeasurand = ::IsPowerChannelOn(iPos) ? 'P' : 0;
        pHost->ApplyFrameChannels(MeasureRules::ApplyChannelsToFrame(r, SensorCount()));
    }
    m_pExpand->setVisible(!AreNoPowerChannelsOn());
    SAxisContext ctx = AxisContext();
    // Both calls work on the same context, so the second one builds on what the first one left.
    // The context is stored only after them.
    ApplyXAxis(r, ctx, -1);
    ApplyXAxis(r, ctx, 1);
    StoreAxisContext(ctx);
    FillAxisSection();
    if (r.sChannel[Ix(4 + iPos)].bActive == 0)
    {
        // The power channels follow the four rows as trigger sources: position 0 is source 5 and
        // position 1 is source 6.
        if (r.iTrigStartSource == iPos + 5)
            ApplyTriggerSetting(0, SOURCE_OFF);
        if (r.iTrigStopSource == iPos + 5)
            ApplyTriggerSetting(1, SOURCE_OFF);
    }
    UpdateTriggerSection();
    FillLimitMeasurandCombos();
    if (IMeasureAdjustHost* pHost = Host())
        if (CDlgMeasureDiagram* pDiagram = pHost->MeasureDiagramSettingsPage())
        {
            pDiagram->OnPowerDisplayChanged(iPos);
            pDiagram->SetMultiSensorReady(0);
        }
    m_pExpand->setFocus();
}

void CDlgMeasureAdjust::ToggleRowsExpanded()
{
    m_bRowsExpanded = m_bRowsExpanded != 0 ? 0 : 1;
    const bool bExpanded = m_bRowsExpanded != 0;
    // The axes' visibility has to be noted before the group is hidden. isVisibleTo also takes
    // hidden parents into account, so boxes inside the group would afterwards all read as hidden.
    if (bExpanded)
        for (int k = 0; k < 7; ++k)
            m_abAxisShownBeforeExpand[Ix(k)] = m_apAxis[Ix(k)]->isVisibleTo(this);
    m_pDiagramGroup->setVisible(!bExpanded);
    for (int p = 0; p < 2; ++p)
    {
        const bool bShown = bExpanded && ::IsPowerChannelOn(p);
        for (QWidget* w :
             {static_cast<QWidget*>(m_apRowLabel[Ix(4 + p)]), static_cast<QWidget*>(m_apDecimals[Ix(4 + p)]),
              static_cast<QWidget*>(m_apUnit[Ix(4 + p)]), static_cast<QWidget*>(m_apAveraging[Ix(4 + p)]),
              static_cast<QWidget*>(m_apSign[Ix(4 + p)])})
            w->setVisible(bShown);
    }
    m_pExpand->setText(bExpanded ? QStringLiteral("-") : QStringLiteral("+"));
    m_pExpand->setFocus();
}

// --- Accept -----------------------------------------------------------------------------------

void CDlgMeasureAdjust::OnAccept()
{
    IMeasureAdjustHost* pHost = Host();
    if (pHost == nullptr || SensorCount() < 1)
        return;
    pHost->BeginBusyCursor();
    // The button stays locked until the chain has ended, so a second click cannot set
    // m_iAcceptNext back to 0 in the middle of it.
    m_pAcceptButton->setEnabled(false);
    m_iAcceptNext = 0;
    pHost->CopyChannelsToSensorRecord(0);
    SetTimer(TMR_MA_ACCEPT_NEXT, SEND_PAUSE_MS);
}

void CDlgMeasureAdjust::SendNextAcceptedSensor()
{
    IMeasureAdjustHost* pHost = Host();
    const int n = SensorCount();
    // An index of -1 means that no Accept is running. A late timer then does nothing.
    if (pHost == nullptr || m_iAcceptNext < 0)
        return;
    pHost->MeasureLink().COM_WriteSoftwareConfigBlock(m_iAcceptNext, ZM_CNFG_SW_CONFIG_EXPSTN_CONFIGS);
    ++m_iAcceptNext;
    if (m_iAcceptNext < n)
    {
        // The next sensor's record is filled one pause before it is written, as OnAccept does for
        // the first. The number of sensors is read anew at each step, so the chain ends early when
        // sensors have gone.
        pHost->CopyChannelsToSensorRecord(m_iAcceptNext);
        SetTimer(TMR_MA_ACCEPT_NEXT, SEND_PAUSE_MS);
        return;
    }
    // The -1 also tells the acknowledgement wait in OnTimer that Accept no longer needs the busy
    // cursor.
    m_iAcceptNext = -1;
    m_pAcceptButton->setEnabled(true);
    m_pAcceptButton->hide();
    pHost->EndBusyCursor();
}

// Sends each timer of the page to its step. The sending chains keep their position in members, so
// each tick writes to one sensor and sets the timer for the next.
void CDlgMeasureAdjust::OnTimer(unsigned uId)
{
    if (uId == TMR_MA_REFRESH)
    {
        RefreshAfterSensorRead();
        if (IMeasureAdjustHost* pHost = Host())
            pHost->EndBusyCursor();
        return;
    }
    if (uId == TMR_MA_REENABLE)
    {
        EndDigitalInputWait();
        return;
    }
    if (uId == TMR_MA_ACCEPT_NEXT)
    {
        SendNextAcceptedSensor();
        return;
    }
    if (uId == TMR_MA_SCALING_HELD)
    {
        SendScalingWhenSensorFree();
        return;
    }
    if (uId == TMR_MA_RATE_NEXT)
    {
        IMeasureAdjustHost* pHost = Host();
        const int n = SensorCount();
        // The index is compared with the present number of sensors, so sensors that have gone
        // since the last tick are not written to.
        if (pHost == nullptr || m_iRateSendNext < 0 || m_iRateSendNext >= n)
        {
            if (pHost != nullptr && m_iRateSendNext >= 0 && m_bRateAckAwaited != 0)
                pHost->EndBusyCursor(); // no sensor to write to
            m_bRateAckAwaited = 0;
            m_iRateSendNext = -1;
            return;
        }
        // The acknowledgement ends the busy cursor; a write that did not go out leaves nothing to
        // wait for once it was the last.
        if (m_bRateAckAwaited != 0)
            pHost->BeginBusyCursor();
        // Only the result of the last write counts below. If the first of three fails and the
        // third goes out, the page still waits for an acknowledgement.
        const bool bSent = pHost->SendChannelSettingsToSensor(m_iRateSendNext);
        ++m_iRateSendNext;
        if (m_iRateSendNext < n)
            SetTimer(TMR_MA_RATE_NEXT, SEND_PAUSE_MS);
        else
        {
            m_iRateSendNext = -1;
            if (m_bRateAckAwaited != 0 && !bSent)
            {
                m_bRateAckAwaited = 0;
                pHost->EndBusyCursor();
            }
            else if (m_bRateAckAwaited != 0)
                SetTimer(TMR_MA_RATE_ACK_WAIT, RATE_ACK_WAIT_MS);
        }
        return;
    }
    if (uId == TMR_MA_RATE_ACK_WAIT)
    {
        // A sensor that never acknowledges does not hold the program busy: the link stays in the
        // write's state, which the next request replaces. A request that replaced it before the
        // acknowledgement came (a single shot) leaves nothing that would end the wait either.
        KillTimer(TMR_MA_RATE_ACK_WAIT);
        IMeasureAdjustHost* pHost = Host();
        // A held scaling or a running Accept has its own need of the busy cursor, so in those
        // cases it is not ended here.
        if (m_bRateAckAwaited != 0 && pHost != nullptr && m_iHeldScalingSensor < 0 && m_iAcceptNext < 0)
        {
            const ILinkOperations& rLink = pHost->MeasureLink();
            const int iState = rLink.COM_GetState();
            const bool bWriteState =
                iState >= ZM_CNFG_SW_CONFIG_SET_SCALING_A && iState <= ZM_CNFG_SW_CONFIG_DELETE_BLOCK;
            // The cursor is ended here when the write is still unanswered or another request has
            // taken its place. A link still in a write state with its answer received needs
            // nothing, as the acknowledgement has ended the cursor.
            if (rLink.COM_IsSoftwareConfigWriteUnanswered() || !bWriteState)
                pHost->EndBusyCursor();
        }
        // The flag is cleared on each path, also when the cursor was left alone, so the next
        // reduction send does not take itself for an awaited rate change.
        m_bRateAckAwaited = 0;
    }
}
