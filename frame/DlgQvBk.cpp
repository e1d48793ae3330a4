#include "frame/DlgQvBk.h"

#include "base/ImageResources.h"
#include "base/WndImage.h"

#include <QLabel>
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
    palette.setColor(QPalette::WindowText, Qt::black);
    setPalette(palette);
    setAutoFillBackground(true);

    // The logo's place; the logo window takes it over when the view first places the logo.
    m_pPlaceholder = new QLabel(this);
    m_pPlaceholder->setProperty(CWndImage::kControlIdProperty, IDC_LOGO_PLACEHOLDER);
    m_pPlaceholder->setGeometry(rect());
    return true;
}

void CDlgQvBk::PlaceLogo(int x, int y, double dZoom)
{
    if (m_bLogoPending)
    {
        auto* pLogo = new CWndImage(this);
        if (m_pPlaceholder != nullptr && pLogo->AttachToStatic(m_pPlaceholder))
            m_pPlaceholder = nullptr;
        else
            pLogo->setGeometry(rect());
        m_pLogo = pLogo;
        m_pLogo->SetBackgroundBrush(kBackdropColour);
        m_pLogo->LoadBitmapResource(IDB_LOGO);
        m_pLogo->SetBlitMode(CWndImage::BLIT_NORMAL);
        m_pLogo->show();
        m_bLogoPending = false;
    }
    m_ptLogo = QPoint(x, y);
    m_dLogoZoom = dZoom;
    // The offsets are the view's client coordinates, so the logo window spans the whole page.
    m_pLogo->setGeometry(rect());
    m_pLogo->SetZoom(dZoom);
    m_pLogo->SetOffset(x, y);
}

void CDlgQvBk::showEvent(QShowEvent* pEvent)
{
    // Place the logo for the page's current size: the view's size handling does that.
    for (QWidget* pWidget = parentWidget(); pWidget != nullptr; pWidget = pWidget->parentWidget())
    {
        if (auto* pView = dynamic_cast<IBackdropView*>(pWidget))
        {
            pView->PlaceBackdropLogo();
            break;
        }
    }
    CPageDialog::showEvent(pEvent);
}

void CDlgQvBk::resizeEvent(QResizeEvent* pEvent)
{
    CPageDialog::resizeEvent(pEvent);
    if (m_pLogo != nullptr)
        m_pLogo->setGeometry(rect());
    else if (m_pPlaceholder != nullptr)
        m_pPlaceholder->setGeometry(rect());
}
