/*
 * Fills the page with one fixed colour and holds the logo's place and zoom, which stay pending
 * until the first PlaceLogo.
 */
#include "shell/DlgQvBk.h"

#include <QPalette>

namespace
{

// Light blue (red 190, green 210, blue 250).
const QColor kBackdropColour(190, 210, 250);

} // namespace

CDlgQvBk::CDlgQvBk() : CPageDialog(IDD) {}

bool CDlgQvBk::OnInitDialog()
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, kBackdropColour);
    setPalette(palette);
    // Without this a child widget leaves its background unpainted.
    setAutoFillBackground(true);
    return true;
}

void CDlgQvBk::PlaceLogo(int x, int y, double dZoom)
{
    m_bLogoPending = false;
    m_ptLogo = QPoint(x, y);
    m_dLogoZoom = dZoom;
    update();
}
