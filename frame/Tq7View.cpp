#include "frame/Tq7View.h"

#include "display/DlgAroundTriggers.h"
#include "frame/DlgQvBk.h"
#include "frame/MainViewHost.h"
#include "measure/DlgMeasureAdjust.h"
#include "measure/DlgMeasureDiagram.h"
#include "output/DlgDocumentation.h"
#include "platform/MessageBoxService.h"
#include "platform/MessageIds.h"
#include "platform/WindowMessages.h"
#include "sensorpages/DlgDiagnostic.h"
#include "sensorpages/DlgSensorCalibration.h"
#include "sensorpages/DlgSensorConnection.h"
#include "sensorpages/DlgSensorInformationPxa.h"

#include <QApplication>
#include <QResizeEvent>

#include <array>
#include <cmath>

namespace
{

constexpr int OPMODE_BACKDROP = 131;

struct SLogoStep
{
    int nAbove; // the factor applies when the smaller side is above this
    double dFactor;
};

// Logo factor by the smaller side of the client area, largest first.
constexpr std::array<SLogoStep, 11> kLogoSteps{{
    {1200, 1.5},
    {1000, 1.1},
    {800, 1.0},
    {600, 0.9},
    {400, 0.8},
    {200, 0.7},
    {150, 0.6},
    {100, 0.5},
    {75, 0.25},
    {50, 0.125},
    {25, 0.08},
}};
constexpr double kSmallestLogoFactor = 0.0005;
constexpr double kLogoEnlargement = 1.3;

} // namespace

CTq7View::CTq7View(QWidget* pParent)
    : QPlainTextEdit(pParent), m_pDlgTOBk(std::make_unique<CDlgQvBk>()),
      m_pDlgSensorConnection(std::make_unique<CDlgSensorConnection>()),
      m_pDlgSensorInformation(std::make_unique<CDlgSensorInformationPxa>()),
      m_pDlgMeasureAdjust(std::make_unique<CDlgMeasureAdjust>()),
      m_pDlgDocumentation(std::make_unique<CDlgDocumentation>()),
      m_pDlgSensorCalibration(std::make_unique<CDlgSensorCalibration>()),
      m_pDlgMeasureDiagram(std::make_unique<CDlgMeasureDiagram>()),
      m_pDlgDiagnostic(std::make_unique<CDlgDiagnostic>())
{
    // A read-only area without scroll bars or caret: only the pages on top of it are seen.
    setReadOnly(true);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    ConstructAroundTriggersDialog();
    if (qApp != nullptr)
        qApp->installEventFilter(this);
}

CTq7View::~CTq7View()
{
    OnDestroy();
}

void CTq7View::SetPageHosts(const SPageHosts& hosts)
{
    m_pHost = hosts.pView;
    for (CPageDialog* pPage : Pages())
        pPage->SetFrameHost(hosts.pPageFrame);
    m_pDlgSensorConnection->SetHost(hosts.pSensorConnection);
    m_pDlgDocumentation->SetHost(hosts.pDocumentation);
    m_pDlgDiagnostic->SetHost(hosts.pDiagnostic);
    m_pDlgSensorInformation->SetHost(hosts.pSensorInformation);
    m_pDlgSensorCalibration->SetHost(hosts.pSensorCalibration);
    m_pDlgMeasureAdjust->SetHost(hosts.pMeasureAdjust);
    m_pDlgMeasureDiagram->SetHost(hosts.pMeasureDiagram);
}

void CTq7View::ConstructAroundTriggersDialog()
{
    auto* pDialog = new CDlgAroundTriggers(m_pDlgMeasureDiagram.get()); // owned by its parent page
    m_pDlgAroundTriggers = pDialog;
    if (!pDialog->Create(m_pDlgMeasureDiagram.get()))
        CMessageBoxService::Show(
            this, QStringLiteral("Error on Create( ... DLG_AROUND_OF_TRIGGER  ). It's just a warning."),
            EBoxButtons::Ok);
    // A window of its own above the main window, shown whatever page is in front; inside the page
    // it would stay hidden behind the page's controls or with the page.
    pDialog->setWindowFlags(Qt::Tool);
    pDialog->adjustSize();
}

void CTq7View::OnInitialUpdate()
{
    const std::array<CPageDialog*, kPageCount> apPages = Pages();
    for (CPageDialog* pPage : apPages)
    {
        if (pPage != nullptr && !pPage->IsCreated())
            pPage->Create(this);
    }
    for (CPageDialog* pPage : apPages)
    {
        if (pPage != nullptr)
            pPage->hide();
    }
    if (m_pDlgAroundTriggers)
        m_pDlgAroundTriggers->hide();
    RegisterPagesWithFrame();
}

void CTq7View::RegisterPagesWithFrame()
{
    if (m_bFirstUpdate == 0)
        return;
    m_pMainFrame = window();
    QObject* pFrame = m_pMainFrame.data();

    CWindowMessages::Post(pFrame, WM_REGISTER_MAIN_VIEW, CWindowMessages::ParamOf(this),
                          WM_REGISTER_MAIN_VIEW);
    unsigned int nMessage = WM_REGISTER_MODE_PAGE;
    for (QWidget* pPage : Pages())
    {
        CWindowMessages::Post(pFrame, nMessage, CWindowMessages::ParamOf(pPage), nMessage);
        ++nMessage;
    }
    CWindowMessages::Post(pFrame, WM_REGISTER_TRIGGER_DIALOG,
                          CWindowMessages::ParamOf(m_pDlgAroundTriggers.data()), WM_REGISTER_TRIGGER_DIALOG);

    m_bFirstUpdate = 0;
}

std::array<CPageDialog*, CTq7View::kPageCount> CTq7View::Pages() const
{
    return {m_pDlgTOBk.get(),           m_pDlgSensorConnection.get(), m_pDlgSensorInformation.get(),
            m_pDlgMeasureAdjust.get(),  m_pDlgDocumentation.get(),    m_pDlgSensorCalibration.get(),
            m_pDlgMeasureDiagram.get(), m_pDlgDiagnostic.get()};
}

double CTq7View::LogoFactor(int m)
{
    for (const SLogoStep& step : kLogoSteps)
    {
        if (m > step.nAbove)
            return step.dFactor;
    }
    return kSmallestLogoFactor;
}

SLogoPlacement CTq7View::ComputeLogoPlacement(int cx, int cy)
{
    const double dZoom = LogoFactor(std::min(cx, cy)) * kLogoEnlargement;
    const int a = static_cast<int>(std::trunc(dZoom * kLogoWidth * 0.5));
    return SLogoPlacement{cx / 2 - a, cy / 2 - a, dZoom};
}

void CTq7View::resizeEvent(QResizeEvent* pEvent)
{
    QPlainTextEdit::resizeEvent(pEvent);
    OnSize(pEvent->size().width(), pEvent->size().height());
}

void CTq7View::OnSize(int cx, int cy)
{
    if (m_bFirstUpdate != 0)
        return;
    IMainViewHost* pFrame = Frame();
    if (m_pDlgTOBk && m_pDlgTOBk->IsCreated() && pFrame != nullptr &&
        pFrame->GetOperatingMode() == OPMODE_BACKDROP)
    {
        m_pDlgTOBk->setGeometry(0, 0, cx, cy);
        m_pDlgTOBk->update();
        const SLogoPlacement logo = ComputeLogoPlacement(cx, cy);
        m_pDlgTOBk->PlaceLogo(logo.x, logo.y, logo.dZoom);
    }
    else if (pFrame != nullptr && !pFrame->IsFrameInitPending() && m_pDlgSensorConnection &&
             m_pDlgSensorConnection->isVisible())
    {
        m_pDlgSensorConnection->RecalcLayout();
    }
    // A page takes the view's whole client area. The bars of the measure-and-diagram mode come
    // and go after a page was shown, and the view's size follows only once the window has laid
    // its docks out again; a page must not keep the size the view had before.
    for (CPageDialog* pPage : Pages())
    {
        if (pPage != nullptr && pPage->IsCreated() && pPage != m_pDlgTOBk.get() &&
            pPage->geometry() != QRect(0, 0, cx, cy))
            pPage->setGeometry(0, 0, cx, cy);
    }
}

void CTq7View::OnDestroy()
{
    // One by one in the pages' order; the around-trigger window goes with page 138.
    m_pDlgTOBk.reset();
    m_pDlgSensorConnection.reset();
    m_pDlgSensorInformation.reset();
    m_pDlgMeasureAdjust.reset();
    m_pDlgDocumentation.reset();
    m_pDlgSensorCalibration.reset();
    m_pDlgMeasureDiagram.reset();
    m_pDlgDiagnostic.reset();
}

CDlgAroundTriggers* CTq7View::AroundTriggersDialog() const
{
    return m_pDlgAroundTriggers.data();
}

IMainViewHost* CTq7View::Frame() const
{
    return m_pHost;
}

bool CTq7View::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (PreTranslateMessage(pWatched, pEvent))
        return true;
    return QPlainTextEdit::eventFilter(pWatched, pEvent);
}

// The main window sees keys and mouse moves meant for the view and its pages first; what it
// consumes goes no further.
bool CTq7View::PreTranslateMessage(QObject* pReceiver, QEvent* pEvent)
{
    const QEvent::Type type = pEvent->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::MouseMove)
        return false;
    auto* pWidget = qobject_cast<QWidget*>(pReceiver);
    if (pWidget == nullptr || (pWidget != this && !isAncestorOf(pWidget)))
        return false;
    // A key that a child leaves unhandled travels on to its parents; offer it only once.
    if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) && QApplication::focusWidget() != nullptr &&
        pWidget != QApplication::focusWidget())
        return false;
    // A page's controls go through the page's own key handling.
    for (CPageDialog* pPage : Pages())
        if (pPage != nullptr && (pWidget == pPage || pPage->isAncestorOf(pWidget)))
            return pPage->PreTranslateMessage(pReceiver, pEvent);
    IMainViewHost* pFrame = Frame();
    return pFrame != nullptr && pFrame->HandleShortcutKey(pReceiver, pEvent) == 1;
}
