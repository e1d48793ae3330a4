#pragma once

#include "base/ChannelValues.h"

#include <QObject>
#include <QPointer>

class ILinkOperations;


// The measure page's buttons as a trigger, a series or the time limit presses them: the main
// window carries them out. They change the run's state; no value goes with them.
class IRunControl
{
public:
    virtual ~IRunControl() = default;
    // The measure page starts a measurement; bArmedStart is its started-by-trigger mark.
    virtual void StartMeasurementByTrigger(bool bArmedStart) = 0;
    virtual void PressStop() = 0;
    virtual void PressTrigger() = 0;
    virtual void PressStart() = 0;
    // The time limit was reached: link stop state, the page's timer, its Stop button (disabled
    // when bDisableStop) and its Stop handler.
    virtual void OnTimeLimitReached(bool bDisableStop) = 0;
};

// What the channel values ask with every value: whether a run is measuring, armed or recorded
// to the end, how many sensors deliver, the trigger's settings and window, the time limit. It
// reads the measure pages, the trigger window and the link directly; the main window gives it
// the pages as they register and tells it the state it keeps (output finished, trigger arming).
// The buttons a trigger or a limit presses go to the main window (IRunControl).
class CChannelValueHost final : public IChannelValueHost
{
public:
    CChannelValueHost(ILinkOperations& rLink, IRunControl& rRun, const CChannelValues& rValues);

    // The windows registered in the main window's slots of the measure page, the measure settings
    // page and the trigger window (asked through the interfaces they offer, as the slots are).
    void AttachMeasurePage(QObject* pPage) { m_pMeasurePage = pPage; }
    void AttachMeasureAdjustPage(QObject* pPage) { m_pAdjustPage = pPage; }
    void AttachTriggerDialog(QObject* pDialog) { m_pTriggerDialog = pDialog; }
    // The files of the last measurement are finished (no recording is waiting for them).
    void SetOutputFinished(bool bFinished) { m_bOutputFinished = bFinished; }
    // The trigger is being armed: the values are not recorded meanwhile.
    void SetTriggerArming(bool bArming) { m_bTriggerArming = bArming; }

    // IChannelValueHost
    bool IsMeasuring() const override;
    bool IsTriggerArmed() const override;
    int CountActivePorts() const override;
    STriggerSettings TriggerSettings() const override;
    int64_t CalendarTimeNow() const override;
    void UpdateAroundTriggerDialog(const SAroundTriggerValues& sValues) override;
    void StartMeasurementByTrigger(bool bArmedStart) override { m_rRun.StartMeasurementByTrigger(bArmedStart); }
    void PressStop() override { m_rRun.PressStop(); }
    void PressTrigger() override { m_rRun.PressTrigger(); }
    void PressStart() override { m_rRun.PressStart(); }
    bool IsTriggerThresholdReached(double dTime) override;
    void OnTimeLimitReached(bool bDisableStop) override { m_rRun.OnTimeLimitReached(bDisableStop); }
    bool IsOutputFinished() const override { return m_bOutputFinished; }
    bool IsTriggerArming() const override { return m_bTriggerArming; }

private:
    ILinkOperations& m_rLink;
    IRunControl& m_rRun;
    const CChannelValues& m_rValues;
    QPointer<QObject> m_pMeasurePage;
    QPointer<QObject> m_pAdjustPage;
    QPointer<QObject> m_pTriggerDialog;
    bool m_bOutputFinished = true;
    bool m_bTriggerArming = false;
};
