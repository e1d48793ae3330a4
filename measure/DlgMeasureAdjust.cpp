/*
 * Runs the measurement-configuration page: it turns what the user picks in its controls into
 * measurement settings and link operations, and hands those settings to the link when it asks for
 * them. Control signals are wired once, and handlers separate a user's change from a fill by the
 * program through the shared flag m_bFilling. A new scaling takes the longest path: a window-modal
 * dialog delivers it, the sensor record takes it, and it is then held until no other sensor write
 * is under way before the block goes out. The getters further down supply the exit write-back with
 * filter frequencies, axes and limits. Host() can be null, so code that needs the host tests it
 * first.
 */
#include "measure/DlgMeasureAdjust.h"

#include "measure/DlgMeasureDiagram.h"
#include "measure/DlgSoftwareConfig.h"
#include "measure/MeasureSettingsRules.h"
#include "link/ILinkOperations.h"
#include "link/ComPortStates.h"
#include "link/ComPortTimers.h"
#include "link/ILinkTimerHost.h"
#include "protocol/SensorRecord.h"
#include "base/BrowseCtrl.h"
#include "base/ChannelRangeText.h"
#include "base/ChannelRecord.h"
#include "base/KombiBox.h"
#include "base/LangStrings.h"
#include "base/NumberText.h"
#include "platform/BusyCursor.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <utility>

namespace
{
// The pause before the measuring page reads the sensor once with the new scaling: time for the
// sensor to acknowledge the scaling written to it.
constexpr unsigned SINGLE_SHOT_AFTER_SCALING_MS = 500;
} // namespace

// The order matters: the controls must exist before defaults and texts are put into them, and the
// signals are connected only after those first fills, so the fills reach no handler.
CDlgMeasureAdjust::CDlgMeasureAdjust()
    : CPageDialog(IDD), m_psMeasureSettings(std::make_unique<SMeasureSettings>())
{
    m_pAcceptButton = new QPushButton(this);
    m_pAcceptButton->setObjectName(QStringLiteral("1460"));
    BuildControls();
    // The defaults of a first show: only channel A in use, no trigger, one second of measuring.
    ResetMeasureDefaults();
    // The rate the program starts with (25 values per second) until the page sets another.
    m_psMeasureSettings->dSampleInterval = 0.04;
    // "n.a." stands for "no program chosen"; LoadProfileTexts puts the same text in place of an
    // empty stored path.
    m_strStartProgram = QStringLiteral("n.a.");
    m_strStopProgram = QStringLiteral("n.a.");
    for (QLineEdit* pEdit : m_apLimitEdit)
        pEdit->setText(QString());
    ConnectControls();
    // From here on the handlers are live, so texts set by the program need the flag around them,
    // or they would be taken for user input.
    m_bFilling = true;
    SetLanguageTexts();
    m_bFilling = false;
}

// The choice of signal decides who can trigger a handler. QComboBox::activated and clicked follow
// user actions only, while toggled, textChanged and dateTimeChanged also fire when the program
// sets a value. Code that fills such controls after this call must therefore raise m_bFilling
// first.
void CDlgMeasureAdjust::ConnectControls()
{
    for (int r = 0; r < 4; ++r)
        connect(m_apRowCheck[static_cast<std::size_t>(r)], &QCheckBox::toggled, this,
                [this, r] { OnChannelEnableChanged(r, true); });
    for (int r = 0; r < 6; ++r)
    {
        const auto n = static_cast<std::size_t>(r);
        // The column order (decimals, unit, averaging, sign) is a contract: k indexes this array,
        // the old values in aiOld and the first argument of ApplyChannelSetting. Changing one
        // order alone would apply a unit as a number of decimals, for example. The lambda captures
        // the array by value because it outlives this loop pass.
        std::array<CKombiBox*, 4> apColumn{m_apDecimals[n], m_apUnit[n], m_apAveraging[n], m_apSign[n]};
        for (int k = 0; k < 4; ++k)
            connect(
                apColumn[static_cast<std::size_t>(k)], &QComboBox::activated, this,
                [this, r, k, apColumn]
                {
                    IMeasureAdjustHost* pHost = Host();
                    if (m_bFilling || pHost == nullptr)
                        return;
                    CKombiBox* pBox = apColumn[static_cast<std::size_t>(k)];
                    const int iNew = static_cast<int>(pBox->GetItemData(pBox->currentIndex()));
                    const SChannelRecord& rec = pHost->PageChannelSettings()[r];
                    // The old value is read at the moment of the choice, not when connecting,
                    // since the host's channel record may have changed in between.
                    const int aiOld[] = {rec.m_iDecimals, rec.m_iUnitIndex, rec.m_iAveraging, rec.m_iSign};
                    ApplyChannelSetting(k, iNew, r, aiOld[k]);
                });
        // Rows 4 and 5 have the four setting columns but no scaling button, so m_apScaling is
        // indexed for the first four rows only.
        if (r < 4)
            connect(m_apScaling[n], &QPushButton::clicked, this, [this, r] { OpenScalingDialog(r); });
    }
    connect(m_pRate, &QComboBox::activated, this,
            [this]
            {
                IMeasureAdjustHost* pHost = Host();
                const int iIndex = static_cast<int>(m_pRate->GetItemData(m_pRate->currentIndex()));
                // Choosing the rate already in force ends here, so it causes no new call of
                // ApplyMeasureRate. A negative item value is no rate and is ignored too.
                if (!m_bFilling && pHost != nullptr && iIndex >= 0 &&
                    iIndex != pHost->PageChannelSettings().m_iMeasureRateIndex)
                    ApplyMeasureRate(iIndex);
            });
    connect(m_pReduction, &QLineEdit::textChanged, this, [this] { OnReductionEdited(); });
    for (int k = 0; k < 7; ++k)
        connect(m_apAxis[static_cast<std::size_t>(k)], &QComboBox::activated, this,
                [this, k] { ApplyAxisSelection(k, false); });
    for (int p = 0; p < 2; ++p)
    {
        const auto n = static_cast<std::size_t>(p);
        connect(m_apPowerBox[n], &QCheckBox::toggled, this, [this, p] { ApplyPowerDisplay(p); });
        connect(m_apSpeedRadio[n], &QRadioButton::clicked, this,
                [this, p] { SetDigitalInputMode(p, false, false); });
        connect(m_apAngleRadio[n], &QRadioButton::clicked, this,
                [this, p] { SetDigitalInputMode(p, true, false); });
        connect(m_apAngleOption[n], &QCheckBox::clicked, this,
                [this, p](bool bChecked)
                {
                    IMeasureAdjustHost* pHost = Host();
                    if (m_bFilling || pHost == nullptr)
                        return;
                    // The digital input of pair p is channel 2p + 1: pair 0 gives channel 1 and
                    // pair 1 gives channel 3. If the link names no sensor within range, the option
                    // is not passed to it, yet the page still changes its mode below.
                    const int iEncoder = pHost->MeasureLink().COM_SensorOfChannel(2 * p + 1);
                    if (iEncoder >= 0 && iEncoder < SENSORS)
                        pHost->MeasureLink().COM_SetAngleOption(iEncoder, bChecked);
                    SetDigitalInputMode(p, true, true);
                });
    }
    for (int i = 0; i < 4; ++i)
        connect(m_apLowPass[static_cast<std::size_t>(i)], &QComboBox::activated, this,
                [this, i] { ApplyLowPassFilter(i); });
    connect(m_pExpand, &QPushButton::clicked, this, [this] { ToggleRowsExpanded(); });
    connect(m_pAcceptButton, &QPushButton::clicked, this,
            [this]
            {
                // The button's text doubles as its state. ShowCloseButton sets "Close", and from
                // then on a click no longer accepts settings here; both literals have to stay
                // identical.
                if (m_pAcceptButton->text() != QStringLiteral("Close"))
                    OnAccept();
            });
    connect(m_apSource[0], &QComboBox::activated, this, [this] { OnStartSourceChosen(); });
    connect(m_apSource[1], &QComboBox::activated, this, [this] { OnStopSourceChosen(); });
    for (int s = 0; s < 2; ++s)
    {
        connect(m_apDirection[static_cast<std::size_t>(s)], &QComboBox::activated, this,
                [this, s]
                {
                    CKombiBox* pBox = m_apDirection[static_cast<std::size_t>(s)];
                    const int iValue = static_cast<int>(pBox->GetItemData(pBox->currentIndex()));
                    const int iOld = s == 0 ? m_psMeasureSettings->iTrigStartDirection
                                            : m_psMeasureSettings->iTrigStopDirection;
                    // Settings 2 and 3 are the start and the stop direction, hence 2 + s. Choosing
                    // the current direction again, or an item with a negative value, changes
                    // nothing.
                    if (!m_bFilling && iValue >= 0 && iValue != iOld)
                        ApplyTriggerSetting(2 + s, iValue);
                });
        connect(m_apTrigValue[static_cast<std::size_t>(s)], &QLineEdit::textChanged, this,
                [this, s] { OnThresholdEdited(s == 1); });
    }
    connect(m_pStartTime, &QDateTimeEdit::dateTimeChanged, this,
            [this](const QDateTime& when)
            {
                if (m_bFilling)
                    return;
                const int64_t tNow = QDateTime::currentSecsSinceEpoch();
                // A date before 1900 counts as time 0 before the rule is applied.
                const int64_t tPicked = when.date().year() < 1900 ? 0 : when.toSecsSinceEpoch();
                const int64_t tStart = MeasureRules::StartTimeNotInPast(tPicked, tNow);
                if (tStart != tPicked)
                {
                    // setDateTime emits dateTimeChanged again, so without the flag this handler
                    // would call itself. The nested call returns at once, and the corrected time
                    // is stored once, below.
                    m_bFilling = true;
                    m_pStartTime->setDateTime(QDateTime::fromSecsSinceEpoch(tStart));
                    m_bFilling = false;
                }
                m_psMeasureSettings->tTrigStartTime = tStart;
            });
    connect(m_pDuration, &QLineEdit::textChanged, this, [this] { OnDurationEdited(); });
    connect(m_pCount, &QLineEdit::textChanged, this, [this] { OnCountEdited(); });
    connect(m_pSeries, &QLineEdit::textChanged, this, [this] { OnSeriesEdited(); });
    for (int c = 0; c < 2; ++c)
    {
        connect(m_apLimitMeasurand[static_cast<std::size_t>(c)], &QComboBox::activated, this,
                [this, c] { OnLimitMeasurandChosen(c); });
        connect(m_apLimitCheck[static_cast<std::size_t>(c)], &QCheckBox::clicked, this,
                [this, c]
                {
                    if (!m_bFilling)
                        ToggleLimitCondition(c);
                });
    }
    for (int e = 0; e < 4; ++e)
        connect(m_apLimitEdit[static_cast<std::size_t>(e)], &QLineEdit::textChanged, this,
                [this, e] { OnLimitEdited(e); });
    for (int i = 0; i < 2; ++i)
        connect(m_apProgram[static_cast<std::size_t>(i)], &CBrowseCtrl::PathChanged, this,
                [this, i](const QString& strPath)
                {
                    // The flag keeps LoadProfileTexts, which sets the paths itself, from having
                    // its texts overwritten by this handler.
                    if (!m_bFilling)
                        (i == 0 ? m_strStartProgram : m_strStopProgram) = strPath;
                });
}

// Both texts are stored before the controls are filled, because the loop reads them from the
// members. A refused path is replaced in the member only, so later readers see "n.a." for it.
void CDlgMeasureAdjust::LoadProfileTexts(const QString& strStart, const QString& strStop,
                                         int iLastUsedSerialNo)
{
    m_strStartProgram = strStart.isEmpty() ? QStringLiteral("n.a.") : strStart;
    m_strStopProgram = strStop.isEmpty() ? QStringLiteral("n.a.") : strStop;
    m_iLastUsedSerialNo = iLastUsedSerialNo;
    for (int i = 0; i < 2; ++i)
    {
        m_bFilling = true;
        // A stored path the control refuses (too long) is dropped with its warning.
        if (!m_apProgram[static_cast<std::size_t>(i)]->SetPathChecked(i == 0 ? m_strStartProgram
                                                                             : m_strStopProgram))
            (i == 0 ? m_strStartProgram : m_strStopProgram) = QStringLiteral("n.a.");
        m_bFilling = false;
    }
}

ILinkSoftwareConfig* CDlgMeasureAdjust::GetSoftwareConfigDialog()
{
    // Null once the dialog has finished, because the finished handler clears the pointer; callers
    // must test it.
    return m_pScalingDialog;
}

void CDlgMeasureAdjust::CancelScalingDialog()
{
    // Rejecting runs the finished handler, which clears the pointer and the measuring flag and
    // then stops, so no scaling is stored or sent.
    if (m_pScalingDialog != nullptr)
        m_pScalingDialog->reject();
}

// A reading still unanswered (the measuring page's, or a single measurement) would hand its older
// answer to the scaling dialog: the dialog's reading follows that answer, or a short while later
// when none comes.
void CDlgMeasureAdjust::ReadValueForScaling(int iChannel, int nWaits)
{
    IMeasureAdjustHost* pHost = Host();
    if (pHost == nullptr || m_pScalingDialog == nullptr)
        return;
    const int iState = pHost->MeasureLink().COM_GetState();
    // The wait is bounded: each retry passes nWaits + 1, and once READING_WAITS is reached the
    // reading starts even if the old state still stands.
    if ((iState == ZM_SINGLE_SHOT || iState == ZM_4xS_SINGLE_SHOT) && nWaits < READING_WAITS)
    {
        // The timer is bound to this page, so it does not fire after the page is destroyed. A
        // dialog closed during the pause is caught by the null test at the top of the next call.
        QTimer::singleShot(READING_WAIT_MS, this,
                           [this, iChannel, nWaits] { ReadValueForScaling(iChannel, nWaits + 1); });
        return;
    }
    pHost->MeasureLink().COM_StartSingleShot(true, iChannel);
}

// Returns as soon as the dialog is open; everything that depends on its result happens in the
// finished handler. The row, the sensor and the sensor count are captured there, so the result
// goes to the sensor for which the dialog was opened.
void CDlgMeasureAdjust::OpenScalingDialog(int iRow)
{
    IMeasureAdjustHost* pHost = Host();
    // A scaling still held back is not replaced by the next.
    if (pHost == nullptr || m_pScalingDialog != nullptr || m_iHeldScalingSensor >= 0 || iRow < 0 || iRow >= 4)
        return;
    const int n = SensorCount();
    const int iSensor = SensorOfRow(iRow);
    ILinkOperations& rLink = pHost->MeasureLink();
    const SSensorRecord& rSensor = rLink.LinkView().m_aSensor[static_cast<std::size_t>(iSensor)];
    // Row 1 of a single sensor is its channel B. When channel A has no active scaling, A's entry
    // is first set to factor 0 and unit "n.a.".
    if (n == 1 && iRow == 1 && rSensor.m_byScalingActiveA == 0)
        rLink.COM_SetSensorScaling(iSensor, false, 0.0, "n.a.");
    const SChannelRecord& rec = pHost->PageChannelSettings()[iRow];
    const int iSlot = rec.m_iScalingSlot;
    // Without a valid unit slot the dialog starts with factor 0 and an empty unit, and the slot
    // arrays are not indexed.
    const bool bSlot = iSlot >= 0 && iSlot < kUnitSlotCount;
    CDlgSoftwareConfig::SSensorSide side;
    // With several sensors the group text carries the row's number counted from 1. A single sensor
    // has named groups for rows 0 and 1 only (texts 5321 and 5322), so rows 2 and 3 get "n.a.".
    side.strGroup = n > 1 ? LoadLangString(5111) + QStringLiteral(" %1").arg(iRow + 1)
                          : (iRow <= 1 ? LoadLangString(5321 + iRow) : QStringLiteral("n.a."));
    side.iLanguage = g_iLanguageOffset;
    if (rSensor.m_chQuantityA == 'Y')
    {
        // A 'Y' sensor has a fixed full scale that depends on its mode: 360 degrees when the
        // second channel mode is set, otherwise 30000 1/min. The full-scale words of its record
        // are not used.
        const bool bAngle = rSensor.m_bySecondChannelMode != 0;
        side.strQuantity = LoadLangString(bAngle ? 5031 : 5032);
        side.dFullScale = bAngle ? 360.0 : 30000.0;
        side.strUnit = bAngle ? QStringLiteral("°") : QStringLiteral("1/min");
        side.dDisplayFactor = 1.0;
    }
    else
    {
        // The quantity the channel measures, named as the sensor-information page names it: the
        // speed or angle channel of a torque sensor is no strain gauge.
        side.strQuantity = ChannelQuantityName(rLink.LinkView().m_aSensor, n > 1, n > 1 ? iSensor : iRow,
                                               true, g_iLanguageOffset);
        // A single sensor keeps both channels in one record, so row 1 must take the B fields. With
        // several sensors each row has its own record, and the A fields apply.
        const bool bChannelB = n == 1 && iRow == 1;
        CDlgSoftwareConfig::TakeFullScale(
            bChannelB ? rSensor.m_wFullScaleB : rSensor.m_wFullScaleA,
            static_cast<char>(bChannelB ? rSensor.m_chQuantityB : rSensor.m_chQuantityA), side);
    }
    side.dAduFullScale = rec.m_iFullScaleDigits;
    side.dRawFactor = rec.m_dDigitValue;
    auto* pDialog = new CDlgSoftwareConfig(
        this, iRow, n > 1, bSlot ? rec.m_adUnitFactor[static_cast<std::size_t>(iSlot)] : 0.0,
        bSlot ? rec.m_astrUnit[static_cast<std::size_t>(iSlot)] : QString(), side);
    pDialog->setAttribute(Qt::WA_DeleteOnClose);
    pDialog->setWindowModality(Qt::WindowModal);
    m_pScalingDialog = pDialog;
    // The flag stays 1 while the dialog is open; the finished handler sets it back to 0 whether
    // the dialog was accepted or cancelled.
    if (CDlgMeasureDiagram* pDiagram = pHost->MeasureDiagramSettingsPage())
        pDiagram->RunState().bMeasuring = 1;
    connect(pDialog, &CDlgSoftwareConfig::ReadValueRequested, this,
            [this](int iChannel) { ReadValueForScaling(iChannel, 0); });
    connect(pDialog, &CDlgSoftwareConfig::Refused, this,
            [this](const QString& strText) { Host()->ShowMessageLater(strText.toStdString(), true); });
    connect(pDialog, &QDialog::finished, this,
            [this, pDialog, iRow, iSensor, n](int iResult)
            {
                IMeasureAdjustHost* pHostNow = Host();
                // Cleared before any early return: Qt deletes the dialog after closing, and a
                // pointer left here would dangle and also block the next OpenScalingDialog.
                m_pScalingDialog = nullptr;
                if (pHostNow == nullptr)
                    return;
                if (CDlgMeasureDiagram* pDiagram = pHostNow->MeasureDiagramSettingsPage())
                    pDiagram->RunState().bMeasuring = 0;
                // A cancelled dialog, or a factor that is infinite or not a number, leaves the
                // sensor's scaling as it was.
                if (iResult != QDialog::Accepted || !std::isfinite(pDialog->m_dScaleFactor))
                    return;
                // The matching EndBusyCursor is in SendScalingWhenSensorFree, possibly many timer
                // ticks later. A new early return between the two would leave the cursor busy.
                pHostNow->BeginBusyCursor();
                ILinkOperations& rLinkNow = pHostNow->MeasureLink();
                const SSensorRecord& rTarget =
                    rLinkNow.LinkView().m_aSensor[static_cast<std::size_t>(iSensor)];
                // Looked up before COM_SetSensorScaling is called. A channel with no active
                // scaling of its own first gets the page's channel settings copied into the sensor
                // record.
                const bool bOwn =
                    (n == 1 && iRow == 1) ? rTarget.m_byScalingActiveB != 0 : rTarget.m_byScalingActiveA != 0;
                if (!bOwn)
                    pHostNow->CopyChannelsToSensorRecord(iSensor);
                const std::string strUnit = pDialog->m_strScaleUnit.toStdString();
                // Channel B is meant in two cases: row 1 of a single sensor, and, among several
                // sensors, a 'Y' sensor whose second channel mode is set.
                const bool bChannelB = (n == 1 && iRow == 1) || (n > 1 && rTarget.m_chQuantityA == 'Y' &&
                                                                 rTarget.m_bySecondChannelMode != 0);
                // Rows 2 and 3 of a single sensor have no channel in its record, so no scaling is
                // stored for them.
                if (!(n == 1 && iRow > 1))
                    rLinkNow.COM_SetSensorScaling(iSensor, bChannelB, pDialog->m_dScaleFactor, strUnit);
                pHostNow->SwitchTareOn(iRow);
                m_abSelectUserUnit[static_cast<std::size_t>(iRow)] = 1;
                // An index of 0 or more means that a scaling is waiting. It must be set before
                // SendScalingWhenSensorFree, which returns at once otherwise, and it keeps
                // OpenScalingDialog closed until the block has gone out.
                m_iHeldScalingSensor = iSensor;
                m_iHeldScalingState =
                    n == 1 && iRow != 0 ? ZM_CNFG_SW_CONFIG_SET_SCALING_B : ZM_CNFG_SW_CONFIG_SET_SCALING_A;
                m_nHeldScalingTicks = 0;
                SendScalingWhenSensorFree();
            });
    pDialog->open();
}

// A write the sensors have not finished with yet (a filter whose restart is under way, a new rate
// or Accept not yet acknowledged): a block sent now would go to a sensor that does not listen, and
// the link would no longer wait for the end of the first.
bool CDlgMeasureAdjust::IsSensorWriteUnderWay()
{
    // A write counts as under way while the link has a block transfer pending, a rate is still to
    // be sent or acknowledged, or Accept still has a sensor to serve. The two "next" indexes are
    // negative when idle, so sensor 0 counts as pending work.
    IMeasureAdjustHost* pHost = Host();
    return pHost != nullptr && (pHost->MeasureLink().LinkView().m_bBlockTransferPending != 0 ||
                                m_iRateSendNext >= 0 || m_bRateAckAwaited != 0 || m_iAcceptNext >= 0);
}

// The confirmed scaling goes to the sensor once no other write is under way; until then the busy
// cursor stays, so that neither a run nor a page switch comes between. The link gives up on a
// write the sensor never answers, so the wait ends; should it not, the scaling goes out after
// HELD_SCALING_MAX_TICKS looks.
void CDlgMeasureAdjust::SendScalingWhenSensorFree()
{
    IMeasureAdjustHost* pHost = Host();
    // A tick that arrives after the scaling was sent finds the index at -1 and does nothing.
    if (pHost == nullptr || m_iHeldScalingSensor < 0)
        return;
    if (IsSensorWriteUnderWay() && m_nHeldScalingTicks < HELD_SCALING_MAX_TICKS)
    {
        // The held sensor and state stay untouched while waiting; only the tick count grows, which
        // is what bounds the wait. The finished handler resets it to 0 for each new scaling.
        ++m_nHeldScalingTicks;
        SetTimer(TMR_MA_SCALING_HELD, HELD_SCALING_RETRY_MS);
        return;
    }
    KillTimer(TMR_MA_SCALING_HELD);
    // The index is taken and cleared in one step before the write, so a call that came back here
    // during the write could not send the block twice.
    const int iSensor = std::exchange(m_iHeldScalingSensor, -1);
    pHost->MeasureLink().COM_WriteSoftwareConfigBlock(iSensor, m_iHeldScalingState);
    // The channel view holds the value just taken as tare until the sensor is read again: the
    // measuring page takes one single shot once the write had its time.
    pHost->MeasureTimers().SetTimer(ELinkTimerWindow::MeasureDiagram, TMR_MD_SINGLE_SHOT_AFTER_SCALING,
                                    SINGLE_SHOT_AFTER_SCALING_MS);
    if (CDlgMeasureDiagram* pDiagram = pHost->MeasureDiagramSettingsPage())
        pDiagram->SetMultiSensorReady(0);
    pHost->EndBusyCursor();
}

CDlgMeasureAdjust::~CDlgMeasureAdjust()
{
    // A page that goes while it waits for a digital-input change takes its wait cursor with it.
    if (m_bDigitalInputWait != 0)
        CBusyCursor::End();
}

// Only stores the frequency for the getter; nothing is sent to a sensor here. An index out of
// range is ignored.
void CDlgMeasureAdjust::SetLowPassHz(int iSensor, int iChannel, int iHz)
{
    if (iSensor >= 0 && iSensor < SENSORS && (iChannel == 0 || iChannel == 1))
        m_auLowPassHz[static_cast<std::size_t>(iSensor)][static_cast<std::size_t>(iChannel)] = iHz;
}

// Condition 0 is the first limit, any other value the second. Text and number are kept side by
// side because the number cannot say "no limit": an empty text gives 0.0, which is also a valid
// limit. GetLimitSetting decides by the text.
void CDlgMeasureAdjust::SetLimit(int iCondition, int iChannel, const QString& strLower,
                                 const QString& strUpper)
{
    SMeasureSettings& r = *m_psMeasureSettings;
    const double dLower = strLower.isEmpty() ? 0.0 : ReadNumberText(strLower);
    const double dUpper = strUpper.isEmpty() ? 0.0 : ReadNumberText(strUpper);
    if (iCondition == 0)
    {
        m_iLimitMeasurand1 = iChannel;
        m_strLowerLimit1 = strLower;
        m_strUpperLimit1 = strUpper;
        r.dLimitLower1 = dLower;
        r.dLimitUpper1 = dUpper;
    }
    else
    {
        m_iLimitMeasurand2 = iChannel;
        m_strLowerLimit2 = strLower;
        m_strUpperLimit2 = strUpper;
        r.dLimitLower2 = dLower;
        r.dLimitUpper2 = dUpper;
    }
    UpdateLimitConditions();
}

// A channel outside the settings array counts as inactive.
int CDlgMeasureAdjust::GetChannelActive(int iChannel)
{
    if (iChannel < 0 || iChannel >= static_cast<int>(m_psMeasureSettings->sChannel.size()))
        return 0;
    return m_psMeasureSettings->sChannel[static_cast<std::size_t>(iChannel)].bActive;
}

double CDlgMeasureAdjust::SampleIntervalOfRate(int iRateIndex)
{
    // Seconds between two values, indexed by the rate index, so entries may not be reordered or
    // inserted without changing that index everywhere. Index 11 gives 0.04 s, which is 25 values
    // per second, the constructor's starting rate. Index -1 or 20 lies outside the 20 entries and
    // gives 1 second.
    static constexpr double kInterval[] = {0.0002,    0.0004, 0.0008, 0.001,    0.002, 0.004, 0.005,
                                           1.0 / 185, 0.01,   0.02,   1.0 / 33, 0.04,  0.05,  0.1,
                                           1.0,       1.2,    3.0,    6.0,      60.0,  3600.0};
    constexpr int nRates = static_cast<int>(sizeof(kInterval) / sizeof(kInterval[0]));
    return iRateIndex >= 0 && iRateIndex < nRates ? kInterval[iRateIndex] : 1.0;
}

// Without a host the last interval stays in force.
void CDlgMeasureAdjust::UpdateSampleInterval()
{
    if (IMeasureAdjustHost* pHost = Host())
        m_psMeasureSettings->dSampleInterval =
            SampleIntervalOfRate(pHost->PageChannelSettings().m_iMeasureRateIndex);
}

// The rate may have changed since the page last looked (a sensor's stored rate, a new connection).
double CDlgMeasureAdjust::GetSampleInterval()
{
    UpdateSampleInterval();
    return m_psMeasureSettings->dSampleInterval;
}

QString CDlgMeasureAdjust::LowPassText(int iCombo) const
{
    if (iCombo < 0 || iCombo >= static_cast<int>(m_apLowPass.size()))
        return {};
    const auto u = static_cast<std::size_t>(iCombo);
    // A filter box marked as not shown yields an empty text even if it still holds a selection.
    return m_abLowPassShown[u] != 0 && m_apLowPass[u] != nullptr ? m_apLowPass[u]->currentText() : QString();
}

// The write-back asks with the channel slot and filter 0 or 1. It skips a result of 0, as it does
// one above 65535, so the sensor keeps its stored filter.
int CDlgMeasureAdjust::GetLowPassHz(int iSensor, int iChannel)
{
    if (iSensor < 0 || iSensor >= SENSORS || (iChannel != 0 && iChannel != 1))
        return 0;
    return m_auLowPassHz[static_cast<std::size_t>(iSensor)][static_cast<std::size_t>(iChannel)];
}

// The axis the write-back stores for a channel: one sensor has only X, Y1 and Y2, several sensors
// X..Y4 (Y5 and Y6 belong to the power channels).
int CDlgMeasureAdjust::FindAxisOfChannel(int iChannel)
{
    IMeasureAdjustHost* pHost = Host();
    // With no host the page assumes one sensor, which selects the shorter set of axes.
    const int nSensors = pHost != nullptr ? pHost->ConnectedSensors().nCount : 1;
    return MeasureRules::FindAxisOfChannel(*m_psMeasureSettings, nSensors, iChannel);
}

// A limit exists when its text is not empty. With an empty lower text and an upper text "12.5",
// bHasLower is false and bHasUpper is true, and the write-back then leaves out the lower value
// whatever dLower holds. The decimals come from the text because the number no longer shows how
// many the user typed.
SLimitSetting CDlgMeasureAdjust::GetLimitSetting(int iCondition)
{
    const SMeasureSettings& r = *m_psMeasureSettings;
    const bool bFirst = iCondition == 0;
    const QString& strLower = bFirst ? m_strLowerLimit1 : m_strLowerLimit2;
    const QString& strUpper = bFirst ? m_strUpperLimit1 : m_strUpperLimit2;
    SLimitSetting limit;
    limit.iChannel = bFirst ? m_iLimitMeasurand1 : m_iLimitMeasurand2;
    limit.bHasLower = !strLower.isEmpty();
    limit.bHasUpper = !strUpper.isEmpty();
    limit.dLower = bFirst ? r.dLimitLower1 : r.dLimitLower2;
    limit.dUpper = bFirst ? r.dLimitUpper1 : r.dLimitUpper2;
    limit.iLowerDecimals = CountDecimals(strLower);
    limit.iUpperDecimals = CountDecimals(strUpper);
    return limit;
}

void CDlgMeasureAdjust::ToggleCloseButton()
{
    // isHidden tells the button's own state. isVisible would also be false while the page itself
    // is not on screen, and the button would then never toggle back to hidden. NextSensor calls
    // this each time its index reaches 2 or more.
    m_pAcceptButton->setHidden(!m_pAcceptButton->isHidden());
}

// Undoes a hidden state left by ToggleCloseButton, and the new text switches off the accept action
// of a click. The focus moves from the controls to the page itself.
void CDlgMeasureAdjust::ShowCloseButton()
{
    m_pAcceptButton->setText(QStringLiteral("Close"));
    m_pAcceptButton->show();
    setFocus();
}

void CDlgMeasureAdjust::MarkOldSettings()
{
    m_bOldSettings = 1;
    m_pAcceptButton->show();
}

// Stores the two options only; controls already on screen are not updated here.
void CDlgMeasureAdjust::SetDisplayOptions(bool bFirst, bool bSecond)
{
    m_bUseShowWindow = bFirst ? 1 : 0;
    m_bHideAbsentSensors = bSecond ? 1 : 0;
}

SMeasureAdjustTexts CDlgMeasureAdjust::ProfileTexts()
{
    SMeasureAdjustTexts texts;
    texts.strStartProgram = m_strStartProgram;
    texts.strStopProgram = m_strStopProgram;
    // The measurands are passed on as index numbers, not as names, so they do not depend on the
    // language. A program text of "n.a." goes out as it stands, and LoadProfileTexts takes it back
    // unchanged.
    texts.strLimitMeasurand1 = QString::number(m_iLimitMeasurand1);
    texts.strLimitMeasurand2 = QString::number(m_iLimitMeasurand2);
    texts.strLowerLimit1 = m_strLowerLimit1;
    texts.strUpperLimit1 = m_strUpperLimit1;
    texts.strLowerLimit2 = m_strLowerLimit2;
    texts.strUpperLimit2 = m_strUpperLimit2;
    return texts;
}
