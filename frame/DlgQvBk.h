#pragma once

#include "base/PageDialog.h"
#include "base/WndImage.h"

#include <QLabel>
#include <QPoint>
#include <QPointer>

// The view the start page sits in: it places the page's logo for the view's current size.
class IBackdropView
{
public:
    virtual void PlaceBackdropLogo() = 0;

protected:
    ~IBackdropView() = default;
};

// The start page: a light-blue backdrop that shows only the logo, placed and zoomed by the main
// view so that it stays centred in the client area.
class CDlgQvBk : public CPageDialog
{
    Q_OBJECT

public:
    static constexpr int IDD = 131;
    static constexpr int IDC_LOGO_PLACEHOLDER = 1023;

    CDlgQvBk();

    // The first call puts the logo window in place of the placeholder; every call sets the
    // logo's zoom and its top-left corner in the page.
    void PlaceLogo(int x, int y, double dZoom);

    bool IsLogoPending() const { return m_bLogoPending; }
    QPoint LogoOffset() const { return m_ptLogo; }
    double LogoZoom() const { return m_dLogoZoom; }
    CWndImage* LogoWindow() const { return m_pLogo.data(); }

protected:
    bool OnInitDialog() override;
    void showEvent(QShowEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    bool m_bLogoPending = true;
    QPoint m_ptLogo;
    double m_dLogoZoom = 1.0;
    QPointer<QLabel> m_pPlaceholder;
    QPointer<CWndImage> m_pLogo;
};
