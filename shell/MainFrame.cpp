/*
 * Builds the main window around its view, enters the windows that announce themselves by message
 * into a slot table, and saves the program's version when the window closes. The table holds
 * guarded pointers, so a destroyed window reads as null and its slot can be taken again.
 */
#include "shell/MainFrame.h"

#include "platform/MessageIds.h"
#include "platform/ProfileStore.h"
#include "shell/Tq7App.h"
#include "shell/Tq7View.h"

#include <QCloseEvent>

CMainFrame::CMainFrame() = default;

CMainFrame::~CMainFrame() = default;

bool CMainFrame::LoadFrame(const QString& strTitle)
{
    setWindowTitle(strTitle);
    m_pView = new CTq7View(this); // owned by this window
    setCentralWidget(m_pView);
    resize(1024, 768);
    return true;
}

int CMainFrame::HandleShortcutKey(QObject*, QEvent*)
{
    // 0 lets the event go on to the window it was meant for.
    return 0;
}

qintptr CMainFrame::OnWindowMessage(unsigned int nMessage, quintptr wParam, qintptr /*lParam*/)
{
    auto* pWindow = CWindowMessages::ObjectOf<QObject>(wParam);
    int nSlot = -1;
    if (nMessage == WM_REGISTER_MAIN_VIEW)
    {
        if (!m_pMainView)
            m_pMainView = pWindow;
        return 0;
    }
    // Eight consecutive messages map to slots 7 to 14: the fourth, at offset 3, lands in slot 10.
    if (nMessage >= WM_REGISTER_MODE_PAGE && nMessage < WM_REGISTER_MODE_PAGE + 8)
        nSlot = VT_PAGE_BACKDROP + static_cast<int>(nMessage - WM_REGISTER_MODE_PAGE);
    else if (nMessage == WM_REGISTER_TRIGGER_DIALOG && wParam != 0)
        nSlot = VT_TRIGGER_DIALOG;
    // A slot keeps the first window that registered for it.
    if (nSlot >= 0 && !m_apView[static_cast<std::size_t>(nSlot)])
        m_apView[static_cast<std::size_t>(nSlot)] = pWindow;
    return 0;
}

QObject* CMainFrame::RegisteredView(int nSlot) const
{
    if (nSlot < 0 || nSlot >= VT_COUNT)
        return nullptr;
    return m_apView[static_cast<std::size_t>(nSlot)].data();
}

void CMainFrame::closeEvent(QCloseEvent* pEvent)
{
    SaveSettings();
    QMainWindow::closeEvent(pEvent);
}

// The version the settings belong to: a start of another version resets them.
void CMainFrame::SaveSettings()
{
    CProfileStore profile;
    profile.WriteProfileString(QStringLiteral("Version"), QStringLiteral("Version"),
                               CTq7App::VersionForProfile());
    // A failed write is only logged; the window closes all the same.
    if (!profile.Flush())
        qWarning("%s", qPrintable(profile.LastErrorText()));
}
