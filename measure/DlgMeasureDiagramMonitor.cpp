// The process monitor of the measure-and-diagram page: the counters the multi-sensor stream reports
// per sensor, shown only to developers (named in the settings) but kept up to date for everybody,
// and the developers' switches that replace or disturb the streamed values.

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "base/Environment.h"
#include "base/LedButton.h"
#include "measure/DlgMeasureDiagram.h"
#include "measure/MeasureDiagramHost.h"
#include "measure/ProcessMonitor.h"
#include "platform/ProfileStore.h"
#include "link/ComPortTimers.h"
#include "link/ILinkOperations.h"

namespace
{
// The incomplete-line count shown last, for all sensors together: a count that keeps rising past
// 1000 is shown only every tenth step.
int g_iIncompleteShownLast = 0;
constexpr int INCOMPLETE_SHOW_ALWAYS_BELOW = 1000;
constexpr int INCOMPLETE_SHOW_STEP = 9;

// Controls of the page that other groups own but that are visible only with the monitor: the
// number-of-values statics of the duration group and the four sensor boxes of the diagram group.
constexpr int kOwnedElsewhere[] = {1430, 1435, 1371, 1372, 1373, 1374};
} // namespace

void CDlgMeasureDiagram::InitProcessMonitor(QGridLayout* pLayout, int iRow)
{
    m_pProcessMonitor = new CProcessMonitor(this);
    m_pProcessMonitor->AdoptStatusLed(m_pStatus);
    pLayout->addWidget(m_pProcessMonitor, iRow, 0, 1, 4);
    connect(m_pProcessMonitor->OffButton(), &QPushButton::clicked, this, [this] { OnBnClickedMonitorOff(); });
    connect(m_pProcessMonitor->Box(CProcessMonitor::IDC_ARTIFICIAL), &QCheckBox::clicked, this,
            [this] { OnBnClickedArtificialValues(); });
    connect(m_pProcessMonitor->Box(CProcessMonitor::IDC_ONE_GAP), &QCheckBox::clicked, this,
            [this] { OnBnClickedSimulateOneGap(); });
    connect(m_pProcessMonitor->Box(CProcessMonitor::IDC_TWO_GAPS), &QCheckBox::clicked, this,
            [this] { OnBnClickedSimulateTwoGaps(); });

    const CProfileStore profile;
    if (CProcessMonitor::IsDeveloper(CEnvironment::GetLoginName(), profile))
        m_bMonitorUnlocked = true;
    ShowProcessMonitor(m_bMonitorUnlocked);
}

void CDlgMeasureDiagram::ShowProcessMonitor(bool bShow)
{
    if (m_pProcessMonitor == nullptr)
        return;
    m_pProcessMonitor->setVisible(bShow);
    for (int iId : kOwnedElsewhere)
        if (auto* pWidget = findChild<QWidget*>(QString::number(iId)))
            pWidget->setVisible(bShow);
}

void CDlgMeasureDiagram::OnBnClickedMonitorOff()
{
    ShowProcessMonitor(false);
}

void CDlgMeasureDiagram::OnBnClickedSimulateOneGap()
{
    if (m_pProcessMonitor == nullptr)
        return;
    CProcessMonitor& rMon = *m_pProcessMonitor;
    const bool bTwoWasChecked = rMon.Box(CProcessMonitor::IDC_TWO_GAPS)->isChecked();
    rMon.Box(CProcessMonitor::IDC_TWO_GAPS)->setChecked(false);
    const bool bChecked = rMon.Box(CProcessMonitor::IDC_ONE_GAP)->isChecked();
    rMon.Edit(1771)->setEnabled(bChecked);
    rMon.Edit(1772)->setEnabled(bChecked);
    for (int iId = 1773; iId <= 1776; ++iId)
        rMon.Edit(iId)->setEnabled(false);
    rMon.Edit(CProcessMonitor::IDC_FROM_VALUE)->setEnabled(bChecked || bTwoWasChecked);
}

void CDlgMeasureDiagram::OnBnClickedSimulateTwoGaps()
{
    if (m_pProcessMonitor == nullptr)
        return;
    CProcessMonitor& rMon = *m_pProcessMonitor;
    const bool bOneWasChecked = rMon.Box(CProcessMonitor::IDC_ONE_GAP)->isChecked();
    rMon.Box(CProcessMonitor::IDC_ONE_GAP)->setChecked(false);
    const bool bChecked = rMon.Box(CProcessMonitor::IDC_TWO_GAPS)->isChecked();
    for (int iId = 1773; iId <= 1776; ++iId)
        rMon.Edit(iId)->setEnabled(bChecked);
    rMon.Edit(1771)->setEnabled(false);
    rMon.Edit(1772)->setEnabled(false);
    rMon.Edit(CProcessMonitor::IDC_FROM_VALUE)->setEnabled(bOneWasChecked || bChecked);
}

void CDlgMeasureDiagram::OnBnClickedArtificialValues()
{
    if (m_pProcessMonitor == nullptr)
        return;
    CProcessMonitor& rMon = *m_pProcessMonitor;
    const bool bOn = rMon.Box(CProcessMonitor::IDC_ARTIFICIAL)->isChecked();
    if (IMeasureDiagramHost* pHost = Host())
        pHost->MeasureLink().COM_SetArtificialValues(bOn);
    if (!bOn)
    {
        rMon.Box(CProcessMonitor::IDC_ONE_GAP)->setChecked(false);
        OnBnClickedSimulateOneGap();
        rMon.Box(CProcessMonitor::IDC_TWO_GAPS)->setChecked(false);
        OnBnClickedSimulateTwoGaps();
        rMon.Edit(CProcessMonitor::IDC_FROM_VALUE)->setEnabled(false);
    }
    rMon.Box(CProcessMonitor::IDC_ONE_GAP)->setEnabled(bOn);
    rMon.Box(CProcessMonitor::IDC_TWO_GAPS)->setEnabled(bOn);
}

// The one-gap test as the link reads it: the sensor number counts from 1, the byte is compared as
// the signed byte it is on the wire, and the test counts only once the values are artificial.
SGapTest CDlgMeasureDiagram::GetGapTest()
{
    SGapTest sTest;
    if (m_pProcessMonitor == nullptr)
        return sTest;
    const CProcessMonitor& rMon = *m_pProcessMonitor;
    sTest.bArmed = rMon.Box(CProcessMonitor::IDC_ARTIFICIAL)->isChecked() &&
                   rMon.Box(CProcessMonitor::IDC_ONE_GAP)->isChecked();
    sTest.iPort = rMon.EditValue(CProcessMonitor::IDC_GAP_SENSOR) - 1;
    sTest.byTest = static_cast<int8_t>(rMon.EditValue(CProcessMonitor::IDC_GAP_BYTE) & 0xFF);
    sTest.uThreshold = static_cast<unsigned>(rMon.EditValue(CProcessMonitor::IDC_FROM_VALUE));
    return sTest;
}

void CDlgMeasureDiagram::NoteTriggerRestart()
{
    ++m_nTriggerRestarts;
    if (m_pProcessMonitor != nullptr)
        m_pProcessMonitor->ShowTriggerRestarts(m_nTriggerRestarts);
}

// --- the counters the multi-sensor stream reports ------------------------------------------------

int CDlgMeasureDiagram::MonitorValue(EMonitor eWhat, int iPort) const
{
    if (iPort < 0 || iPort >= 4)
        return 0;
    return m_aaiMonitor[static_cast<std::size_t>(eWhat)][static_cast<std::size_t>(iPort)];
}

void CDlgMeasureDiagram::SetMonitor(EMonitor eWhat, int iPort, int iValue, bool bShow)
{
    if (iPort < 0 || iPort >= 4)
        return;
    m_aaiMonitor[static_cast<std::size_t>(eWhat)][static_cast<std::size_t>(iPort)] = iValue;
    if (bShow && m_pProcessMonitor != nullptr)
        m_pProcessMonitor->ShowCounter(eWhat, iPort, iValue);
}

void CDlgMeasureDiagram::SetMissingValueCount(int iPort, int iValue)
{
    SetMonitor(MON_MISSING, iPort, iValue < 0 ? MonitorValue(MON_MISSING, iPort) + 1 : iValue);
}

void CDlgMeasureDiagram::SetIncompleteLineCount(int iPort, int iValue)
{
    const int iCount = iValue < 0 ? MonitorValue(MON_INCOMPLETE, iPort) + 1 : iValue;
    const bool bShow =
        iCount < INCOMPLETE_SHOW_ALWAYS_BELOW || iCount > g_iIncompleteShownLast + INCOMPLETE_SHOW_STEP;
    if (bShow && iPort >= 0 && iPort < 4)
        g_iIncompleteShownLast = iCount;
    SetMonitor(MON_INCOMPLETE, iPort, iCount, bShow);
}

void CDlgMeasureDiagram::SetRemainderLength(int iPort, int iValue)
{
    SetMonitor(MON_REMAINDER, iPort, iValue);
}

void CDlgMeasureDiagram::SetMaxReceiveLength(int iPort, int iValue)
{
    SetMonitor(MON_MAX_RECEIVE, iPort, iValue);
}

void CDlgMeasureDiagram::SetRecentMaxReceiveLength(int iPort, int iValue)
{
    if (iValue != MonitorValue(MON_RECENT_MAX_RECEIVE, iPort))
        SetMonitor(MON_RECENT_MAX_RECEIVE, iPort, iValue);
}

void CDlgMeasureDiagram::UpdateMaxQueueLength(int iPort, int iValue)
{
    if (iValue < 0)
        SetMonitor(MON_MAX_QUEUE, iPort, 0);
    else if (iValue > MonitorValue(MON_MAX_QUEUE, iPort))
        SetMonitor(MON_MAX_QUEUE, iPort, iValue);
}
