// The main window's status bar, its docking bars with their views and the navigation tree, as
// creation makes them. How the bars are shown, sized and stored belongs to the bar layout.

#include "display/ControlBars.h"
#include "frame/BarViews.h"
#include "base/LangStrings.h"
#include "frame/MainFrame.h"
#include "display/AFormDiagram.h"

#include <QDockWidget>
#include <QLabel>
#include <QStatusBar>
#include <QApplication>
#include <QTimer>

namespace
{

constexpr int IDS_CHANNEL = 5320;
constexpr int IDS_POWER = 5033;
constexpr int IDS_LIGHT_BAR = 5437;
constexpr int IDS_DIAGRAM_BAR = 5140;
constexpr int IDS_NAVI_BAR = 5076;

} // namespace

void CMainFrame::CreateBars()
{
    // Status bar: the stretching message pane, then pane 3, the date and the clock.
    m_pStatusBar = new QStatusBar(this); // owned by this window
    m_pStatusBar->setObjectName(QStringLiteral("StatusBar%1").arg(ID_STATUS_BAR));
    setStatusBar(m_pStatusBar);
    const int anPaneIds[] = {ID_INDICATOR_PANE3, ID_INDICATOR_DATE, ID_INDICATOR_CLOCK};
    for (std::size_t i = 0; i < m_apStatusPane.size(); ++i)
    {
        m_apStatusPane[i] = new QLabel(m_pStatusBar); // owned by the status bar
        m_apStatusPane[i]->setObjectName(QStringLiteral("Pane%1").arg(anPaneIds[i]));
        m_pStatusBar->addPermanentWidget(m_apStatusPane[i]);
    }

    // The six channel bars on the right, A first, each below the one before; then the OK/not-OK
    // bar below P2.
    for (int i = 0; i < VIEW_BARS; ++i)
    {
        QString strTitle;
        if (i < 4)
            strTitle = LoadLangString(IDS_CHANNEL) + QLatin1Char(' ') + QChar(u'1' + i);
        else if (i < 6)
            strTitle = LoadLangString(IDS_POWER) + QLatin1Char(' ') + QChar(u'1' + i - 4);
        else
            strTitle = LoadLangString(IDS_LIGHT_BAR);
        auto* pBar = new CViewBar(i < 6 ? CSizingControlBarCF::BAR_CHANNEL : CSizingControlBarCF::BAR_LIGHT, i,
                                  strTitle, this); // owned by the frame
        pBar->SetHost(this);
        pBar->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
        pBar->Create(CreateBarView(static_cast<EBarView>(i), pBar, *m_pDisplayHost, *this));
        addDockWidget(Qt::RightDockWidgetArea, pBar, Qt::Vertical);
        m_aViewBar[static_cast<std::size_t>(i)] = pBar;
    }
    // The channel bars appear with a sensor in the measure-and-diagram mode (ShowBarsBySettings);
    // until then, also behind the start-up search, none is shown.
    for (QDockWidget* pBar : m_aViewBar)
        pBar->hide();

    auto* pDiagramBar = new CViewBarDiagram(LoadLangString(IDS_DIAGRAM_BAR), this); // owned by the frame
    pDiagramBar->SetHost(this);
    pDiagramBar->setAllowedAreas(Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea);
    pDiagramBar->Create(CreateBarView(EBarView::Diagram, pDiagramBar, *m_pDisplayHost, *this, MakeDiagramFormHost()));
    m_pDiagramBar = pDiagramBar;
    addDockWidget(Qt::BottomDockWidgetArea, m_pDiagramBar);

    auto* pNaviBar = new CViewBarNavi(LoadLangString(IDS_NAVI_BAR), this); // owned by the frame
    pNaviBar->SetHost(this);
    m_pNaviBar = pNaviBar;
    m_pNaviBar->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    m_pTree = new CMyTreeCtrl(m_pNaviBar); // owned by the navigation bar
    m_pTree->setObjectName(QStringLiteral("Tree%1").arg(ID_NAVI_TREE));
    m_pNaviBar->setWidget(m_pTree);
    addDockWidget(Qt::LeftDockWidgetArea, m_pNaviBar);

    // The diagram bar appears with the measure-and-diagram mode.
    m_pDiagramBar->hide();

    InitNavigationTree();
    m_pTree->SetClickCallback([this](const QString& strEvent, const QString& strItem, int iData) {
        return OnNavTreeCommand(strEvent, strItem, iData);
    });
    SetMenuIcons();
    // Keys and mouse moves meant for the bars and the tree reach the frame's key handling first
    // (the view offers its own).
    qApp->installEventFilter(this);
    // The clock panes are brought up to date while the program idles.
    auto* pClock = new QTimer(this); // owned by this window
    connect(pClock, &QTimer::timeout, this, [this] {
        OnUpdateTimePane();
        OnUpdateDatePane();
        OnUpdateWeekdayPane();
    });
    pClock->start(500);
    OnUpdateTimePane();
    OnUpdateDatePane();
    OnUpdateWeekdayPane();
}

QDockWidget* CMainFrame::ViewBar(int iBar) const
{
    if (iBar < 0 || iBar >= VIEW_BARS)
        return nullptr;
    return m_aViewBar[static_cast<std::size_t>(iBar)];
}
