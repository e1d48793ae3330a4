// Operating modes: one page of the main view is shown at a time.

#include "shell/MainFrame.h"
#include "shell/PageDialog.h"
#include "shell/Tq7View.h"

namespace
{
constexpr int OPMODE_MEASURE_ADJUST = 135;
} // namespace

bool CMainFrame::SwitchOperatingMode(int iMode)
{
    // Mode 0 asks for the current page again, or for the default page before the first switch.
    if (iMode == 0)
        iMode = m_iActivDisplayMenu != 0 ? m_iActivDisplayMenu : OPMODE_MEASURE_ADJUST;
    CPageDialog* pShown = nullptr;
    for (int nSlot = VT_PAGE_BACKDROP; nSlot <= VT_PAGE_DIAGNOSTIC; ++nSlot)
    {
        auto* pPage = ViewAs<CPageDialog>(nSlot);
        if (pPage == nullptr)
            continue;
        if (pPage->DialogId() == iMode)
            pShown = pPage;
        else
            pPage->hide();
    }
    // The other pages are hidden by now, so an unknown mode leaves no page of these slots showing
    // while m_iActivDisplayMenu keeps its old value.
    if (pShown == nullptr)
        return false;
    m_iActivDisplayMenu = iMode;
    ApplyMinimumTrackSize();
    // Sized before it is shown, so the page appears at the view's full size.
    if (m_pView != nullptr)
        pShown->setGeometry(m_pView->rect());
    pShown->show();
    if (m_pView != nullptr)
        m_pView->OnSize(m_pView->width(), m_pView->height());
    return true;
}

void CMainFrame::LocalizeMenu(int) {}
