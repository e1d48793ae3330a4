/*
 * Shows a state as a round coloured lamp, drawn at the size of the view. SetLightState and
 * OnTestStep both go through ShowLamp, which records the shown state and has LayOut draw, place
 * and show the picture. Only SetLightState changes the stored state, so a test leaves
 * GetLightState as it was. Resizes are ignored until OnInitialUpdate has run once; that call then
 * draws the lamp for the current size.
 */
#include "display/AFormLight.h"

#include "display/DisplayFrameHost.h"

#include <QLabel>
#include <QPainter>
#include <QRadialGradient>
#include <QResizeEvent>

#include <algorithm>

namespace
{
// Drives the test step, shared by every light of the process.
int g_nTestCounter = 0;
} // namespace

CAFormLight::CAFormLight(QWidget* pParent) : QWidget(pParent)
{
    m_pPicture = new QLabel(this);
    m_pPicture->setScaledContents(true);
    m_pPicture->hide();
}

void CAFormLight::OnInitialUpdate(IDisplayFrameHost* pHost)
{
    if (m_bFirstUpdate)
    {
        m_pFrameHost = pHost;
        if (m_pFrameHost != nullptr)
            m_pFrameHost->RegisterLightView(*this);
        m_bFirstUpdate = false;
        ShowLamp(m_eShown);
    }
    setEnabled(true);
}

QPixmap CAFormLight::LampPicture(ELightState eState, int nSide)
{
    QColor colour(0x90, 0x90, 0x90);
    switch (eState)
    {
    case ELightState::Ok: colour = QColor(0x00, 0xC0, 0x00); break;
    case ELightState::Yellow: colour = QColor(0xF0, 0xD0, 0x00); break;
    case ELightState::NotOk: colour = QColor(0xE0, 0x00, 0x00); break;
    case ELightState::Off: break;
    }
    // A pixmap of side 0 is null and cannot be painted on, so a view without area still gets one
    // pixel.
    nSide = std::max(nSide, 1);
    QPixmap picture(nSide, nSide);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF rc(nSide * 0.05, nSide * 0.05, nSide * 0.9, nSide * 0.9);
    QRadialGradient gradient(rc.center() - QPointF(nSide * 0.15, nSide * 0.15), nSide * 0.6);
    gradient.setColorAt(0.0, colour.lighter(160));
    gradient.setColorAt(1.0, colour.darker(130));
    painter.setPen(QPen(QColor(0x40, 0x40, 0x40), std::max(1.0, nSide * 0.02)));
    painter.setBrush(gradient);
    painter.drawEllipse(rc);
    return picture;
}

void CAFormLight::ShowLamp(ELightState eState)
{
    m_eShown = eState;
    m_pPicture->hide();
    LayOut(width(), height());
}

void CAFormLight::SetLightState(int iState)
{
    if (iState < -1 || iState > 2)
        return;
    m_iLightState = iState;
    ShowLamp(static_cast<ELightState>(iState));
}

void CAFormLight::OnTestStep()
{
    // The counter is shared, so with two lights stepped in turn the first shows red, the second
    // yellow, and the first then green.
    const int nOld = g_nTestCounter++;
    switch (nOld)
    {
    case 0: ShowLamp(ELightState::NotOk); break;
    case 1: ShowLamp(ELightState::Yellow); break;
    case 2:
        g_nTestCounter = 0;
        ShowLamp(ELightState::Ok);
        break;
    default: break;
    }
}

QRect CAFormLight::LampGeometry() const
{
    return m_pPicture->geometry();
}

void CAFormLight::resizeEvent(QResizeEvent* pEvent)
{
    QWidget::resizeEvent(pEvent);
    if (m_bFirstUpdate)
        return;
    LayOut(pEvent->size().width(), pEvent->size().height());
}

void CAFormLight::LayOut(int cx, int cy)
{
    const int nSide = std::min(cx, cy);
    // A 300 x 200 view gives side 200 and offset 50, so the lamp sits at x 50, y 0.
    const int nOffset = static_cast<int>((std::max(cx, cy) - nSide) * 0.5);
    m_pPicture->setPixmap(LampPicture(m_eShown, nSide));
    m_pPicture->setGeometry(cx > cy ? nOffset : 0, cy > cx ? nOffset : 0, nSide, nSide);
    m_pPicture->raise();
    m_pPicture->show();
}
