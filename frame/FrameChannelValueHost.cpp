/*
 * Answers questions about the running measurement from whichever pages are present, and passes
 * trigger values on to the around-trigger window. Each page is reached by a dynamic cast, so a
 * missing page and one of another kind are treated alike: the answer is false or default settings,
 * and an update is dropped.
 */
#include "frame/FrameChannelValueHost.h"

#include "base/FrameModePages.h"
#include "display/DlgAroundTriggers.h"
#include "link/ILinkOperations.h"
#include "link/ILinkMeasureAdjust.h"
#include "link/ILinkMeasureDiagram.h"
#include "measure/DlgMeasureDiagram.h"

#include <algorithm>
#include <ctime>

CChannelValueHost::CChannelValueHost(ILinkOperations& rLink, IRunControl& rRun, const CChannelValues& rValues)
    : m_rLink(rLink), m_rRun(rRun), m_rValues(rValues)
{
}

bool CChannelValueHost::IsMeasuring() const
{
    auto* pPage = dynamic_cast<ILinkMeasureDiagram*>(m_pMeasurePage.data());
    return pPage != nullptr && pPage->RunState().bMeasuring != 0;
}

bool CChannelValueHost::IsTriggerArmed() const
{
    auto* pPage = dynamic_cast<CDlgMeasureDiagram*>(m_pMeasurePage.data());
    return pPage != nullptr && pPage->RunState().bTriggerArmed != 0;
}

int CChannelValueHost::CountActivePorts() const
{
    // A negative count from the link is reported as 0.
    return std::max(m_rLink.LinkView().m_nCountActivePorts, 0);
}

STriggerSettings CChannelValueHost::TriggerSettings() const
{
    auto* pAdjust = dynamic_cast<ILinkMeasureAdjust*>(m_pAdjustPage.data());
    return pAdjust != nullptr ? TriggerSettingsOf(pAdjust->MeasureSettings()) : STriggerSettings{};
}

int64_t CChannelValueHost::CalendarTimeNow() const
{
    // Whole seconds, so calls within the same second return the same value.
    return static_cast<int64_t>(std::time(nullptr));
}

// The around-trigger window follows each evaluated value of the trigger channel, with the source
// of the trigger the value was judged against.
void CChannelValueHost::UpdateAroundTriggerDialog(const SAroundTriggerValues& sValues)
{
    auto* pDialog = dynamic_cast<CDlgAroundTriggers*>(m_pTriggerDialog.data());
    if (pDialog == nullptr)
        return;
    // 1 means stop and any other value start; the one flag picks both the kind and the source, so
    // the two cannot disagree.
    const bool bStop = sValues.iStartOrStop == 1;
    const int iSource = bStop ? m_rValues.m_iTrigStopSource : m_rValues.m_iTrigStartSource;
    pDialog->UpdateValues(bStop ? ETriggerKind::Stop : ETriggerKind::Start,
                          sValues.iDirection == 1 ? ETriggerDirection::DropBelow : ETriggerDirection::Exceed,
                          sValues.dValue, sValues.chCompare, sValues.chSign, sValues.dThreshold,
                          sValues.dHysteresis, sValues.bArmed, iSource);
}

// Compares the time with the page's longest duration, not a channel value with a threshold. With a
// limit of 60 s, 59.9 gives false, while 60.0 sets the stop state on the link and gives true.
bool CChannelValueHost::IsTriggerThresholdReached(double dTime)
{
    auto* pPage = dynamic_cast<IFrameMeasureTimingPage*>(m_pMeasurePage.data());
    // No time limit until the page has offered its choices.
    if (pPage == nullptr || pPage->MaxDurationSeconds() <= 0.0 || dTime < pPage->MaxDurationSeconds())
        return false;
    m_rLink.COM_SetState(ZM_TRIGGER_STOP);
    return true;
}
