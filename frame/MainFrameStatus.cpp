// The status bar: the message pane with the program's state and the command prompts, and the
// weekday, date and clock panes.

#include "base/DateTimeFormatter.h"
#include "base/LangStrings.h"
#include "frame/MainFrame.h"
#include "frame/MenuCommands.h"
#include "frame/OperatingModes.h"

#include <QEvent>
#include <QLabel>
#include <QStatusBar>

#include <ctime>

void CMainFrame::SetStatusText(const QString& strText)
{
    m_strStatus = strText;
    if (m_pStatusBar != nullptr)
        m_pStatusBar->showMessage(m_strStatus);
}

void CMainFrame::ShowStatusMessage(int iStringId)
{
    // The texts show only while the status bar is wanted; the bookkeeping runs regardless.
    const bool bShow = m_sTreeCtrl.ai[STreeCtrlStruct::STATUS_BAR] == 1;
    if (iStringId == 0)
    {
        if (m_iLastStatusId == 0)
        {
            if (bShow)
                SetStatusText(m_strStatus);
            return;
        }
        iStringId = m_iLastStatusId;
    }
    // A new run starts afresh; while the last one stands as failed, "ready" would claim a sensor
    // that does not answer: the failure stays in its place.
    if (iStringId == STATUS_MEASURING || iStringId == STATUS_WAIT_TRIGGER_START ||
        iStringId == STATUS_WAIT_TRIGGER_STOP)
        m_eRunEnd = ERunEnd::Normal;
    else if (iStringId == STATUS_SENSOR_READY && m_eRunEnd != ERunEnd::Normal)
        iStringId = RunEndStatusId(m_eRunEnd);
    if (iStringId != STATUS_CSV_PROGRESS)
        m_iLastStatusId = iStringId;
    if (bShow)
        SetStatusText(StatusMessageText(iStringId, m_sCsvProgress));
}

int CMainFrame::RunEndStatusId(ERunEnd eEnd)
{
    switch (eEnd)
    {
    case ERunEnd::NoAnswer:
        return STATUS_RUN_ENDED_NO_ANSWER;
    case ERunEnd::ProtocolError:
        return STATUS_RUN_ENDED_PROTOCOL_ERROR;
    case ERunEnd::PortLost:
        return STATUS_RUN_ENDED_PORT_LOST;
    case ERunEnd::NotStarted:
        return STATUS_RUN_NOT_STARTED;
    case ERunEnd::Normal:
        break;
    }
    return STATUS_SENSOR_READY;
}

void CMainFrame::NoteRunEnd(ERunEnd eEnd)
{
    if (eEnd == ERunEnd::Normal)
    {
        m_eRunEnd = ERunEnd::Normal;
        return;
    }
    // A sensor that stopped answering sent nothing after the values the run has: the run ends on
    // them, without the last values repeated as a point of its own.
    if (eEnd == ERunEnd::NoAnswer || eEnd == ERunEnd::NotStarted)
        m_bProtocolError = 1;
    // The first cause counts: a stream that broke off also stops sending, and the watchdog that
    // notices it must not hide why.
    if (m_eRunEnd != ERunEnd::Normal)
        return;
    m_eRunEnd = eEnd;
    ShowStatusMessage(RunEndStatusId(eEnd));
}

void CMainFrame::OnSetMessageString(int iId)
{
    // A command or tree prompt: shown, but not kept as the status; a mouse move elsewhere brings
    // the status back.
    if (iId == 0)
    {
        ShowStatusMessage(0);
        return;
    }
    OnSetMessageText(GetMessageString(iId));
}

void CMainFrame::OnSetMessageText(const QString& strText)
{
    if (m_pStatusBar != nullptr && m_sTreeCtrl.ai[STreeCtrlStruct::STATUS_BAR] == 1)
        m_pStatusBar->showMessage(strText);
}

bool CMainFrame::event(QEvent* pEvent)
{
    // The menus' own prompts come through their hover handler; a closed menu gives the status
    // back through its hide handler.
    if (pEvent->type() == QEvent::StatusTip)
    {
        pEvent->accept();
        return true;
    }
    return QMainWindow::event(pEvent);
}

void CMainFrame::OnUpdateTimePane()
{
    m_tNow = std::time(nullptr);
    std::tm local{};
    int iHour = -1;
    int iMinute = -1;
    if (localtime_r(&m_tNow, &local) != nullptr)
    {
        iHour = local.tm_hour;
        iMinute = local.tm_min;
    }
    if (m_apStatusPane[2] != nullptr)
        m_apStatusPane[2]->setText(FormatClockPane(iHour, iMinute, m_iLanguageOffset));
}

void CMainFrame::OnUpdateDatePane()
{
    std::tm local{};
    const bool bLocal = localtime_r(&m_tNow, &local) != nullptr;
    const bool bNewDay = bLocal && local.tm_hour == 0 && local.tm_min == 0 && local.tm_sec <= 5;
    if (!bNewDay && m_bDateForce == 0)
        return;
    const QString strDate = bLocal ? FormatDate(local.tm_mday, local.tm_mon + 1, local.tm_year + 1900)
                                   : QStringLiteral("n.a.");
    if (m_apStatusPane[1] != nullptr)
        m_apStatusPane[1]->setText(strDate);
    m_bWeekdayRefresh = 1;
    m_bDateForce = 0;
}

void CMainFrame::OnUpdateWeekdayPane()
{
    if (m_bWeekdayRefresh == 0)
        return;
    // Spanish shares the English code, so it shows the English name.
    CDateTimeFormatter formatter(LANG_OFFSET_GERMAN, LANG_OFFSET_ENGLISH, LANG_OFFSET_FRENCH, LANG_OFFSET_ENGLISH,
                                 m_iLanguageOffset, 0, true);
    if (m_apStatusPane[0] != nullptr)
        m_apStatusPane[0]->setText(u' ' + formatter.FormatWeekday(std::time(nullptr), false) + u' ');
    m_bWeekdayRefresh = 0;
}

QString CMainFrame::PaneText(int iPaneId) const
{
    switch (iPaneId)
    {
    case 0:
        return m_pStatusBar != nullptr ? m_pStatusBar->currentMessage() : QString();
    case ID_INDICATOR_PANE3:
        return m_apStatusPane[0] != nullptr ? m_apStatusPane[0]->text() : QString();
    case ID_INDICATOR_DATE:
        return m_apStatusPane[1] != nullptr ? m_apStatusPane[1]->text() : QString();
    case ID_INDICATOR_CLOCK:
        return m_apStatusPane[2] != nullptr ? m_apStatusPane[2]->text() : QString();
    default:
        return QString();
    }
}
