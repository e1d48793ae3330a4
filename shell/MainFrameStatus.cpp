// The status bar's message pane and the bars' shown states.

#include "shell/LangStrings.h"
#include "shell/MainFrame.h"

#include <QStatusBar>

void CMainFrame::ShowStatusMessage(int iStringId)
{
    m_iLastStatusId = iStringId;
    m_strStatus = LoadLangString(iStringId);
    if (m_pStatusBar != nullptr)
        m_pStatusBar->showMessage(m_strStatus);
}

void CMainFrame::ApplyViewLayout(int) {}
