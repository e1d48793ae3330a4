/*
 * Runs the user calibration as a chain of dialogs, and also handles deleting a calibration and
 * storing an uncertainty. OpenStep opens a dialog without blocking and passes its result to a
 * handler, which opens the next: confirmation, zero point, questions about control signals, end
 * values, acquisition. The dialogs share the run's state in this page, while the link calls in for
 * progress and for computing the adjustment. m_bRunActive keeps the buttons from starting a second
 * run; a calibration ends through EndRun, which clears it and frees the dialogs.
 */
#include "sensorpages/DlgSensorCalibration.h"

#include <QGroupBox>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "base/LangStrings.h"
#include "platform/MessageBoxService.h"
#include "link/ComPortTimers.h"
#include "link/ILinkOperations.h"
#include "sensorpages/CalibAdjustment.h"
#include "sensorpages/DlgCalibInaccuracyDefine.h"
#include "sensorpages/DlgCalibInaccuracyRangeFailure.h"
#include "sensorpages/DlgCalibMsgDeleteCalib.h"
#include "sensorpages/DlgCalibMsgDoCalib.h"
#include "sensorpages/DlgCalibMsgGetValueEnd.h"
#include "sensorpages/DlgCalibMsgGetValueZero.h"
#include "sensorpages/DlgCalibMsgWrongScaleValue.h"
#include "sensorpages/SensorCalibrationHost.h"

namespace
{
constexpr int IDS_SENSOR_ADJUSTMENT = 5925;
constexpr int IDS_PERFORM_USER_CALIB = 5235;
constexpr int IDS_DELETE_USER_CALIB = 5236;
constexpr int IDS_STORE_UNCERTAINTY = 5295;
constexpr int IDS_REFUSE_CALIB_MULTI = 5393;
constexpr int IDS_REFUSE_OPERATION_MULTI = 5394;
constexpr int IDS_RESYNC_IN_DIALOG = 5400;
constexpr int IDS_CONNECTED_DEVICES = 5021;
constexpr int IDS_CANNOT_ADJUST = 5389;
constexpr int IDS_ZERO_OUT_OF_TOLERANCE = 5266;
constexpr int IDS_CONTROL_NEAR_ZERO = 5396;
constexpr int IDS_NO_PARAMETER_FOR_ENCODER = 5419;

constexpr uint8_t CALIB_KIND_USER = 3;
constexpr uint8_t STATOR_ID_ENCODER = 9;
constexpr unsigned TIMER_DEFERRED_RUN = 1;
constexpr unsigned DEFERRED_RUN_MS = 250;
// A block write moves the progress as far as 60 readings that count once.
constexpr int PROGRESS_PER_WRITE = 60;

// Cleared by the first run of the program; from then on a run waits while a zero-point dialog of
// an earlier run still counts as open.
bool s_bFirstRun = true;

ECalibReadingSet ReadingSetOf(EAdjustmentInput eInput)
{
    return eInput == EAdjustmentInput::Scaled ? ECalibReadingSet::Scaled : ECalibReadingSet::Raw;
}
} // namespace

CDlgSensorCalibration::CDlgSensorCalibration() : CPageDialog(IDD) {}

// The page goes with the main window: its dialogs go first and ask nothing of the window any more.
CDlgSensorCalibration::~CDlgSensorCalibration()
{
    // Both are cleared before the dialogs go, so that Host() and Link() give null to anything
    // called during their destruction. The dialogs are deleted here because the base class would
    // delete them only after this class's members are gone.
    m_bGoing = true;
    m_pHost = nullptr;
    for (QPointer<CCalibStepDialog> pDialog : findChildren<CCalibStepDialog*>())
        delete pDialog.data();
}

ISensorCalibrationHost* CDlgSensorCalibration::Host()
{
    if (m_bGoing)
        return nullptr;
    return m_pHost;
}

// Null without a host or while the page is being destroyed, so callers test the result before each
// use.
ILinkOperations* CDlgSensorCalibration::Link()
{
    ISensorCalibrationHost* pHost = Host();
    return pHost != nullptr ? &pHost->CalibrationLink() : nullptr;
}

const SSensorRecord* CDlgSensorCalibration::CalibSensor()
{
    ILinkOperations* pLink = Link();
    // Calibration works on the first sensor record; RefuseInMultiSensorMode turns the user away
    // while two or more ports are active.
    return pLink != nullptr ? &pLink->LinkView().m_aSensor[0] : nullptr;
}

// --- page set-up -------------------------------------------------------------------------------

bool CDlgSensorCalibration::OnInitDialog()
{
    // The controls are made here and not in the constructor, which is why the layout and text
    // methods test for null pointers.
    m_pGroup = new QGroupBox(this);
    m_pGroup->setObjectName(QString::number(IDC_GROUP));
    auto* pLayout = new QVBoxLayout(m_pGroup);
    // Makes a button without a caption, which SetLanguageTexts sets afterwards, and ties its click
    // to a method of the page.
    const auto addButton = [&](int nId, void (CDlgSensorCalibration::*pfn)())
    {
        auto* pButton = new QPushButton(m_pGroup);
        pButton->setObjectName(QString::number(nId));
        pButton->setMinimumHeight(44);
        pButton->setMaximumWidth(300);
        pLayout->addWidget(pButton);
        connect(pButton, &QPushButton::clicked, this, [this, pfn] { (this->*pfn)(); });
        return pButton;
    };
    m_pPerform = addButton(IDC_PERFORM, &CDlgSensorCalibration::OnPerformUserCalib);
    m_pDelete = addButton(IDC_DELETE, &CDlgSensorCalibration::OnDeleteUserCalib);
    m_pUncertainty = addButton(IDC_UNCERTAINTY, &CDlgSensorCalibration::OnStoreUncertainty);
    pLayout->addStretch(1);
    SetLanguageTexts();
    InitPage();
    return true;
}

void CDlgSensorCalibration::InitPage()
{
    if (m_bFirstInit == 0)
        return;
    m_bFirstInit = 0;
    // The buttons start disabled and stay so until this is called with true.
    ShowControlElements_RELEASE(false);
    LayoutControls();
}

void CDlgSensorCalibration::LayoutControls()
{
    if (m_pGroup == nullptr)
        return;
    if (parentWidget() != nullptr)
        setGeometry(parentWidget()->rect());
    const int w = width();
    const int h = height();
    // The minimum joins the formula without a jump: widths of 291 and 292 both give 273, and
    // heights of 152 and 153 both give 138. resizeEvent repeats these numbers, so change both
    // together.
    m_pGroup->setGeometry(10, 5, w < 292 ? 273 : w - 19, h < 153 ? 138 : h - 15);
}

void CDlgSensorCalibration::resizeEvent(QResizeEvent* pEvent)
{
    CPageDialog::resizeEvent(pEvent);
    if (m_pGroup != nullptr)
        m_pGroup->setGeometry(10, 5, width() < 292 ? 273 : width() - 19,
                              height() < 153 ? 138 : height() - 15);
}

void CDlgSensorCalibration::showEvent(QShowEvent* pEvent)
{
    CPageDialog::showEvent(pEvent);
    ISensorCalibrationHost* pHost = Host();
    // During start-up the measurement is not stopped and outdated texts keep their mark, so a
    // later show catches up.
    if (pHost == nullptr || pHost->IsStartUpPending())
        return;
    LayoutControls();
    pHost->StopMeasurementForPage();
    if (m_bTextsOutdated == 1)
    {
        SetLanguageTexts();
        m_bTextsOutdated = 0;
    }
}

bool CDlgSensorCalibration::SetLanguageTexts()
{
    if (m_pGroup == nullptr)
        return true;
    int iFound = SetLangWindowText(m_pGroup, IDS_SENSOR_ADJUSTMENT);
    // The results are joined bit by bit, so a single text that returns 0 makes the whole method
    // return false.
    iFound &= SetLangWindowText(m_pPerform, IDS_PERFORM_USER_CALIB);
    iFound &= SetLangWindowText(m_pDelete, IDS_DELETE_USER_CALIB);
    iFound &= SetLangWindowText(m_pUncertainty, IDS_STORE_UNCERTAINTY);
    // A one-line caption wider than its button (the French ones are long) goes onto two lines,
    // broken at the blank nearest its middle, as the other captions are.
    for (QPushButton* pButton : {m_pPerform, m_pDelete, m_pUncertainty})
    {
        QString strText = pButton->text();
        // Captions that already have two lines, or that fit with 16 pixels to spare, stay as they
        // are.
        if (strText.contains(u'\n') ||
            pButton->fontMetrics().horizontalAdvance(strText) + 16 <= pButton->maximumWidth())
            continue;
        // In a caption of 30 characters with blanks at 12 and 20 the middle is 15; the distances
        // are 3 and 5, so the break goes to 12. On a tie the earlier blank wins.
        const qsizetype iMiddle = strText.size() / 2;
        const qsizetype iBefore = strText.lastIndexOf(u' ', iMiddle);
        const qsizetype iAfter = strText.indexOf(u' ', iMiddle);
        const qsizetype iBreak = iBefore < 0  ? iAfter
                                 : iAfter < 0 ? iBefore
                                              : (iMiddle - iBefore <= iAfter - iMiddle ? iBefore : iAfter);
        // Without a blank the position is -1 and the caption stays on one line.
        if (iBreak > 0)
            pButton->setText(strText.replace(iBreak, 1, u'\n'));
    }
    return iFound == 1;
}

void CDlgSensorCalibration::ShowControlElements_RELEASE(bool bEnable)
{
    if (m_pPerform == nullptr)
        return;
    m_pUncertainty->setEnabled(bEnable);
    m_pPerform->setEnabled(bEnable);
    const SSensorRecord* pSensor = CalibSensor();
    // Deleting is offered only while the sensor uses a calibration of the user kind.
    m_pDelete->setEnabled(bEnable && pSensor != nullptr && pSensor->ucUsedCalib == CALIB_KIND_USER);
}

// A run copies the answer into m_bHideChannelB, which among other things leaves out the control
// question for channel B.
bool CDlgSensorCalibration::HidesControlOptions()
{
    const SSensorRecord* pSensor = CalibSensor();
    if (pSensor == nullptr)
        return false;
    return (pSensor->m_byDeviceKind == 1 && pSensor->m_byStatorId == 5) || pSensor->m_byStatorId == 7;
}

// Returns true when the operation must not go on. The refusal does more than show a message: it
// also has the link split the multi-port connection and opens the connection page. Kind 0 selects
// the calibration text, other values the general one.
bool CDlgSensorCalibration::RefuseInMultiSensorMode(int iKind)
{
    ILinkOperations* pLink = Link();
    if (pLink == nullptr || pLink->LinkView().m_nCountActivePorts < 2)
        return false;
    const QString strText = LoadLangString(iKind == 0 ? IDS_REFUSE_CALIB_MULTI : IDS_REFUSE_OPERATION_MULTI) +
                            QStringLiteral("\n\n") + LoadLangString(IDS_RESYNC_IN_DIALOG) +
                            QStringLiteral("\"") + LoadLangString(IDS_CONNECTED_DEVICES) +
                            QStringLiteral("\".");
    CMessageBoxService::Show(this, strText, EBoxButtons::Ok, EBoxIcon::Information);
    pLink->COM_SplitMultiPort();
    if (ISensorCalibrationHost* pHost = Host())
        pHost->OpenSensorConnectionPage();
    return true;
}

// --- the user calibration ------------------------------------------------------------------------

void CDlgSensorCalibration::OnPerformUserCalib()
{
    // The running test comes first, so a click during a run does nothing and shows no message.
    if (m_bRunActive || RefuseInMultiSensorMode(0))
        return;
    const SSensorRecord* pSensor = CalibSensor();
    if (pSensor == nullptr)
        return;
    if (pSensor->m_byStatorId == STATOR_ID_ENCODER || pSensor->m_chQuantityA == 'T')
    {
        LangMessageBox(IDS_CANNOT_ADJUST, EBoxButtons::Ok, EBoxIcon::None);
        return;
    }
    RunCalibration(true, 0);
}

// Opens a step and returns at once; the flow goes on in onFinished when the dialog ends. A null
// dialog counts as cancelled.
void CDlgSensorCalibration::OpenStep(CCalibStepDialog* pDialog, std::function<void(int)> onFinished)
{
    if (pDialog == nullptr)
    {
        onFinished(IDCANCEL);
        return;
    }
    // The same dialog can be opened more than once with different handlers, as the end-value
    // dialog is. Without this the handler of the earlier showing would run as well.
    disconnect(pDialog, &QDialog::finished, this, nullptr);
    connect(pDialog, &QDialog::finished, this,
            [this, onFinished = std::move(onFinished)](int iResult)
            {
                // Cleared before the handler is called, because the handler may open the next step
                // and set the pointer anew.
                m_pOpenStep = nullptr;
                // QDialog::reject() reports 0, which the handlers receive as IDCANCEL.
                onFinished(iResult == 0 ? IDCANCEL : iResult);
            });
    m_pOpenStep = pDialog;
    pDialog->open();
}

CCalibStepDialog* CDlgSensorCalibration::OpenStepDialog() const
{
    return m_pOpenStep.data();
}

// Prepares the shared state and opens the first step. A positive iResume is the restart from the
// deferred timer: the state is set up again, but the user is not asked to confirm a second time.
void CDlgSensorCalibration::RunCalibration(bool bUser, int iResume)
{
    m_bRunActive = true;
    m_bUserCalib = bUser ? 1 : 0;
    if (ILinkOperations* pLink = Link())
        pLink->COM_BeginCalibProcedure();
    ResetCalibProgress();
    m_bFirstStepShow = 1;
    m_bFirstEndValueShow = 1;
    m_bHideChannelB = HidesControlOptions() ? 1 : 0;
    // Answers from an earlier run must not count for this one, since ComputeAdjustment reads them
    // later without asking.
    m_abWithoutControlAnswer = {false, false};
    // The dialogs of a run are made for it and go with it.
    if (m_pDoCalib == nullptr)
        m_pDoCalib = new CDlgCalibMsgDoCalib(*this, this);
    if (m_pGetValueZero == nullptr)
        m_pGetValueZero = new CDlgCalibMsgGetValueZero(*this, this);
    if (m_pGetValueEnd == nullptr)
        m_pGetValueEnd = new CDlgCalibMsgGetValueEnd(*this, this);
    if (m_pWrongScale == nullptr)
        m_pWrongScale = new CDlgCalibMsgWrongScaleValue(*this, this);
    m_iCalibStep = CALIB_STEP_CONFIRM;
    if (iResume > 0)
        ShowZeroStep();
    else
        OpenStep(m_pDoCalib, [this](int iResult) { OnConfirmFinished(iResult); });
}

void CDlgSensorCalibration::OnConfirmFinished(int iResult)
{
    if (iResult != IDOK)
        EndRun();
    else
        ShowZeroStep();
}

void CDlgSensorCalibration::ShowZeroStep()
{
    m_iCalibStep = CALIB_STEP_ZERO;
    if (!s_bFirstRun && CDlgCalibMsgGetValueZero::IsMarkedOpen())
    {
        // The run tries again after 250 ms: OnTimer calls RunCalibration with iResume 1, which
        // reuses the dialogs and comes back here.
        SetTimer(TIMER_DEFERRED_RUN, DEFERRED_RUN_MS);
        return;
    }
    s_bFirstRun = false;
    OpenStep(m_pGetValueZero, [this](int iResult) { OnZeroFinished(iResult); });
}

void CDlgSensorCalibration::OnTimer(unsigned uId)
{
    // A tick that comes after the run has ended must not start it again.
    if (uId == TIMER_DEFERRED_RUN && m_bRunActive)
        RunCalibration(m_bUserCalib != 0, 1);
}

void CDlgSensorCalibration::OnZeroFinished(int iResult)
{
    ISensorCalibrationHost* pHost = Host();
    // Ends the cursor that the zero-point dialog began in OnNext, before the result is looked at,
    // so that a failed step does not leave it on.
    if (pHost != nullptr)
        pHost->EndBusyCursor();
    ILinkOperations* pLink = Link();
    if (iResult != IDOK || pLink == nullptr)
    {
        EndRun();
        return;
    }
    if (CheckZeroReadings(pLink->LinkView().m_sCalib, ECalibReadingSet::Raw) != 0)
    {
        SBoxRequest request;
        request.strText = LoadLangString(IDS_ZERO_OUT_OF_TOLERANCE);
        // The box is answered later, so the run stays active until then and EndRun is called from
        // the answer.
        CMessageBoxService::ShowLater(this, request, [this](int) { EndRun(); });
        return;
    }
    AskAboutControlSignals(0);
}

// The control readings are in: a channel whose control reading lies near its zero reading has no
// working control signal, and the user says now whether it may be adjusted without one. The
// adjustment itself is computed by the link's reply handler, where no question can be asked.
void CDlgSensorCalibration::AskAboutControlSignals(int iChannel)
{
    ILinkOperations* pLink = Link();
    // Starts at the given channel, so that the answer for one channel can go on with the next. If
    // both are in doubt, the box for A leads to a call with 1, the box for B to a call with 2, and
    // that one falls through to the end values.
    for (int c = iChannel; pLink != nullptr && c < 2; ++c)
    {
        const SCalibChannel& rPart = c == 0 ? pLink->LinkView().m_sCalib.a : pLink->LinkView().m_sCalib.b;
        // A channel that is measured without control anyway needs no question.
        if (rPart.bWithoutControl == 1 ||
            IsControlSignalAwayFromZero(pLink->LinkView().m_sCalib, c, ECalibReadingSet::Raw))
            continue;
        if (c == 1 && m_bHideChannelB != 0)
            break;
        SBoxRequest request;
        request.strText =
            LoadLangString(IDS_CONTROL_NEAR_ZERO).replace(QStringLiteral("%s"), c == 0 ? "A" : "B");
        request.eButtons = EBoxButtons::YesNo;
        request.eIcon = EBoxIcon::Warning;
        // Enter does not calibrate on a control signal that may be missing.
        request.eDefault = EBoxDefault::Second;
        CMessageBoxService::ShowLater(this, request,
                                      [this, c](int iAnswer)
                                      {
                                          m_abWithoutControlAnswer[static_cast<std::size_t>(c)] =
                                              iAnswer == IDYES;
                                          AskAboutControlSignals(c + 1);
                                      });
        return;
    }
    ShowEndValueStep();
}

// Opens the end-value dialog for the entries, both on the way in and after an acquisition that did
// not end with IDOK.
void CDlgSensorCalibration::ShowEndValueStep()
{
    m_iCalibStep = CALIB_STEP_END_VALUE;
    OpenStep(m_pGetValueEnd, [this](int iResult) { OnEndValueFinished(iResult); });
}

void CDlgSensorCalibration::OnEndValueFinished(int iResult)
{
    if (iResult != IDOK)
    {
        EndRun();
        return;
    }
    // IDOK alone does not mean that the values were plausible, so the wrong-scale mark is tested
    // too. The message then ends the whole run, whatever its result.
    if (m_bWrongScale != 0)
    {
        if (ISensorCalibrationHost* pHost = Host())
            pHost->EndBusyCursor();
        m_iCalibStep = CALIB_STEP_WRONG_SCALE;
        OpenStep(m_pWrongScale, [this](int) { EndRun(); });
        return;
    }
    // The second showing of the end-value dialog acquires the scale readings; the link (or the
    // measure page once the sensor has been read again) closes it.
    m_bAcquireOnShow = 1;
    OpenStep(m_pGetValueEnd, [this](int iResult) { OnAcquisitionFinished(iResult); });
}

void CDlgSensorCalibration::OnAcquisitionFinished(int iResult)
{
    // Anything but IDOK leads back to the entries and keeps the run alive.
    if (iResult == IDOK)
        EndRun();
    else
        ShowEndValueStep();
}

// The common way out of a calibration run, after success as well as after a cancel or an error. It
// can be called when some or all of the dialogs do not exist.
void CDlgSensorCalibration::EndRun()
{
    m_bRunActive = false;
    KillTimer(TIMER_DEFERRED_RUN);
    ISensorCalibrationHost* pHost = Host();
    for (QPointer<CCalibStepDialog> pDialog : std::initializer_list<QPointer<CCalibStepDialog>>{
             m_pDoCalib.data(), m_pGetValueZero.data(), m_pGetValueEnd.data(), m_pWrongScale.data()})
    {
        if (pDialog == nullptr)
            continue;
        // The slot is free at once, not only when the dialog is deleted after this handler.
        if (pHost != nullptr)
            pHost->ReleaseCalibDialog(pDialog);
        // This often runs inside the finished signal of one of these dialogs, so they are deleted
        // later and not on the spot. hide() does not emit finished, so no step handler is started
        // again.
        pDialog->hide();
        pDialog->deleteLater();
    }
    // With the pointers cleared, the next run makes new dialogs and does not pick up one that is
    // waiting to be deleted.
    m_pDoCalib = nullptr;
    m_pGetValueZero = nullptr;
    m_pGetValueEnd = nullptr;
    m_pWrongScale = nullptr;
    // The zero-point dialog calls COM_ClearCalibRunning before its acquisition; this call follows
    // at the end of a run, cancelled ones included.
    if (ILinkOperations* pLink = Link())
        pLink->COM_SetCalibRunning();
}

// --- what the link calls during a run ------------------------------------------------------------

void CDlgSensorCalibration::ResetCalibProgress()
{
    m_bWrongScale = 0;
    m_iProgressRange = CALIB_PROGRESS_RANGE;
    m_iProgressInterval = 9;
    m_iProgressTicks = 0;
    m_iProgressUpdates = 0;
    m_bAcquireOnShow = 0;
}

void CDlgSensorCalibration::StepCalibProgress(ECalibProgressStep eStep)
{
    // The progress belongs to a procedure the page started: once the link has ended it (an
    // adjustment that could not be computed), later answers move nothing.
    ILinkOperations* pLink = Link();
    if (pLink == nullptr || pLink->LinkView().m_bCalibProcedureActive == 0)
        return;
    // A reading counts 1, or 2 when bNoControlPhase is set, and a block write 60. Other steps add
    // nothing.
    if (eStep == ECalibProgressStep::Reading)
        m_iProgressTicks += pLink->LinkView().m_sCalib.bNoControlPhase != 0 ? 2 : 1;
    else if (eStep == ECalibProgressStep::BlockWrite)
        m_iProgressTicks += PROGRESS_PER_WRITE;
    // The bar is redrawn when the tick count is a multiple of the interval. With 9, single ticks
    // redraw at 9 and 18, double ticks first at 18. The test for 0 comes first because the
    // remainder would divide by it.
    if (m_iProgressInterval == 0 || m_iProgressTicks % m_iProgressInterval != 0)
        return;
    ++m_iProgressUpdates;
    // The current step selects the dialog to update; EndRun clears these pointers, so they are
    // tested as well.
    if (m_iCalibStep == CALIB_STEP_ZERO && m_pGetValueZero != nullptr)
        m_pGetValueZero->UpdateProgress();
    else if (m_iCalibStep == CALIB_STEP_END_VALUE && m_pGetValueEnd != nullptr)
        m_pGetValueEnd->UpdateProgress();
}

// Collects the entries, full-scale values and readings, and lets the free function of the same
// name do the computing. Returns whether the result can be used; piErrors may be null.
bool CDlgSensorCalibration::ComputeAdjustment(bool bAsk, EAdjustmentInput eInput, int* piErrors)
{
    ILinkOperations* pLink = Link();
    if (pLink == nullptr)
        return false;
    SAdjustmentInput sInput;
    // These are the last values that passed the plausibility check, not simply the last ones
    // typed.
    sInput.adAcceptedScale = {m_dAcceptedScaleA, m_dAcceptedScaleB};
    sInput.adUnitFactor = {m_dUnitFactorA, m_dUnitFactorB};
    sInput.adFullScale = {pLink->LinkView().m_aSensor[0].m_dFullScaleA,
                          pLink->LinkView().m_aSensor[0].m_dFullScaleB};
    sInput.astrDigits = {m_strDigitsA.toStdString(), m_strDigitsB.toStdString()};
    // The computation works on a copy, which goes back to the link through COM_TakeAdjustment,
    // whether or not the result is usable.
    AdjustPhaseValues sCalib = pLink->LinkView().m_sCalib;
    const SAdjustmentResult sResult = ::ComputeAdjustment(
        sInput, sCalib, bAsk, ReadingSetOf(eInput),
        [this](int iChannel) { return m_abWithoutControlAnswer[static_cast<std::size_t>(iChannel)]; });
    pLink->COM_TakeAdjustment(sCalib);
    m_dScaleRatioA = sResult.adScaleRatio[0];
    m_dScaleRatioB = sResult.adScaleRatio[1];
    m_uDigitsA = sResult.auDigits[0];
    m_uDigitsB = sResult.auDigits[1];
    if (piErrors != nullptr)
        *piErrors = sResult.iFlags;
    return sResult.bUsable;
}

// --- the end-value dialog's entries --------------------------------------------------------------

bool CDlgSensorCalibration::TakeScaleValues(const QString& strFullScaleA, const QString& strScaleA,
                                            const QString& strFullScaleB, const QString& strScaleB)
{
    const SEnteredNumber sFullScaleA = ReadEnteredNumber(strFullScaleA.toStdString());
    const SEnteredNumber sScaleA = ReadEnteredNumber(strScaleA.toStdString());
    const SEnteredNumber sFullScaleB = ReadEnteredNumber(strFullScaleB.toStdString());
    const SEnteredNumber sScaleB = ReadEnteredNumber(strScaleB.toStdString());
    // The entries are stored before they are checked, so that refused values can be proposed
    // again.
    m_strFullScaleA = QString::fromStdString(sFullScaleA.strText);
    m_dFullScaleA = sFullScaleA.dValue;
    m_strScaleA = QString::fromStdString(sScaleA.strText);
    m_dScaleA = sScaleA.dValue;
    m_strFullScaleB = QString::fromStdString(sFullScaleB.strText);
    m_dFullScaleB = sFullScaleB.dValue;
    m_strScaleB = QString::fromStdString(sScaleB.strText);
    m_dScaleB = sScaleB.dValue;
    // Each channel is judged alone: if A passes and B does not, A's value is taken over while B
    // keeps its earlier accepted value, and the result is false.
    const bool bAcceptedA = IsScaleValuePlausible(m_dFullScaleA, m_dScaleA);
    if (bAcceptedA)
    {
        m_dAcceptedScaleA = m_dScaleA;
        MarkScaleAAccepted();
    }
    const bool bAcceptedB = IsScaleValuePlausible(m_dFullScaleB, m_dScaleB);
    if (bAcceptedB)
    {
        m_dAcceptedScaleB = m_dScaleB;
        MarkScaleBAccepted();
    }
    return bAcceptedA && bAcceptedB;
}

// Gives the entered value once after it has been marked: the call clears the mark, so the next one
// returns the full-scale text and false until a new mark is set.
bool CDlgSensorCalibration::GetScaleTextA(QString& strOut)
{
    if (m_bNewScaleA != 0)
    {
        strOut = m_strScaleA;
        m_bNewScaleA = 0;
        return true;
    }
    strOut = m_strFullScaleA;
    return false;
}

// Works as for channel A but with its own mark, so reading one channel does not use up the other.
bool CDlgSensorCalibration::GetScaleTextB(QString& strOut)
{
    if (m_bNewScaleB != 0)
    {
        strOut = m_strScaleB;
        m_bNewScaleB = 0;
        return true;
    }
    strOut = m_strFullScaleB;
    return false;
}

// --- deleting the user calibration ---------------------------------------------------------------

void CDlgSensorCalibration::OnDeleteUserCalib()
{
    if (m_bRunActive || RefuseInMultiSensorMode(1))
        return;
    if (m_pDeleteCalib == nullptr)
        m_pDeleteCalib = new CDlgCalibMsgDeleteCalib(*this, this);
    m_pDeleteCalib->SetUserFlag(true);
    // The result is not looked at: after the dialog has ended, the page just releases its slot and
    // frees it.
    OpenStep(m_pDeleteCalib,
             [this](int)
             {
                 // The member may have been cleared before the handler runs.
                 if (m_pDeleteCalib == nullptr)
                     return;
                 if (ISensorCalibrationHost* pHost = Host())
                     pHost->ReleaseCalibDialog(m_pDeleteCalib);
                 m_pDeleteCalib->deleteLater();
                 m_pDeleteCalib = nullptr;
             });
}

// --- the measurement uncertainty -----------------------------------------------------------------

void CDlgSensorCalibration::OnStoreUncertainty()
{
    if (m_bRunActive || RefuseInMultiSensorMode(1))
        return;
    const SSensorRecord* pSensor = CalibSensor();
    if (pSensor == nullptr)
        return;
    if (pSensor->m_byStatorId == STATOR_ID_ENCODER)
    {
        LangMessageBox(IDS_NO_PARAMETER_FOR_ENCODER, EBoxButtons::Ok, EBoxIcon::None);
        return;
    }
    // Set after the refusals, so that an early return does not leave the page locked.
    m_bRunActive = true;
    if (m_pRangeFailure == nullptr)
        m_pRangeFailure = new CDlgCalibInaccuracyRangeFailure(*this, this);
    m_bHideChannelB = HidesControlOptions() ? 1 : 0;
    m_bUserUncertainty = 1;
    m_bFirstStepShow = 1;
    ShowUncertaintyDialog();
}

// Starts each attempt with a value of 0 and a new dialog, so nothing carries over from the attempt
// before.
void CDlgSensorCalibration::ShowUncertaintyDialog()
{
    m_dUncertainty = 0.0;
    // The old dialog may be the one whose finished signal led here, so it is deleted later.
    if (m_pInaccuracyDefine != nullptr)
        m_pInaccuracyDefine->deleteLater();
    m_pInaccuracyDefine = new CDlgCalibInaccuracyDefine(*this, this);
    OpenStep(m_pInaccuracyDefine, [this](int iResult) { OnUncertaintyFinished(iResult); });
}

void CDlgSensorCalibration::OnUncertaintyFinished(int iResult)
{
    ILinkOperations* pLink = Link();
    if (iResult == IDCANCEL || pLink == nullptr)
    {
        EndUncertainty();
        return;
    }
    // A result that is neither IDOK nor IDCANCEL asks again with a new dialog.
    if (iResult != IDOK)
    {
        ShowUncertaintyDialog();
        return;
    }
    // Starts as 0, so the value counts as out of range unless the link reports it as valid.
    uint8_t byValid = 0;
    pLink->COM_GetInaccuracy(0, &byValid, nullptr, &m_dUncertainty, true);
    if (byValid == 0)
    {
        OpenStep(m_pRangeFailure, [this](int) { EndUncertainty(); });
        return;
    }
    ISensorCalibrationHost* pHost = Host();
    if (pHost != nullptr)
        pHost->BeginBusyCursor();
    // The two change kinds write the entered uncertainty; any other kind writes 0.0.
    const bool bChange =
        m_iUncertaintyKind == EUncertaintyKind::ChangeA || m_iUncertaintyKind == EUncertaintyKind::ChangeB;
    // A request that never went out gets no answer that would end the busy cursor.
    if (!pLink->COM_WriteUserCalibInaccuracy(0, bChange ? m_dUncertainty : 0.0) && pHost != nullptr)
        pHost->EndBusyCursor();
    // The page does not wait for the sensor's answer; its dialogs go as soon as the request has
    // been made.
    EndUncertainty();
}

// Ends the uncertainty procedure on success, cancel and range failure. The dialogs are deleted
// later, because this is called from their finished handlers.
void CDlgSensorCalibration::EndUncertainty()
{
    m_bRunActive = false;
    for (QPointer<CCalibStepDialog> pDialog : std::initializer_list<QPointer<CCalibStepDialog>>{
             m_pInaccuracyDefine.data(), m_pRangeFailure.data()})
        if (pDialog != nullptr)
        {
            pDialog->hide();
            pDialog->deleteLater();
        }
    m_pInaccuracyDefine = nullptr;
    m_pRangeFailure = nullptr;
}
