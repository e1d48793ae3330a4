#pragma once

#include "shell/PageDialog.h"

#include <QPoint>

// The start page: a light-blue backdrop that shows only the logo, placed and zoomed by the main
// view so that it stays centred in the client area.
class CDlgQvBk : public CPageDialog
{
    Q_OBJECT

public:
    static constexpr int IDD = 131;

    CDlgQvBk();

    void PlaceLogo(int x, int y, double dZoom);

    bool IsLogoPending() const { return m_bLogoPending; }
    QPoint LogoOffset() const { return m_ptLogo; }
    double LogoZoom() const { return m_dLogoZoom; }

protected:
    bool OnInitDialog() override;

private:
    bool m_bLogoPending = true;
    QPoint m_ptLogo;
    double m_dLogoZoom = 1.0;
};
