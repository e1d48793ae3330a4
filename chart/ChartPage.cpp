/*
 * Hosts the chart, axis and curve pages in one non-modal window and keeps track of which curve and
 * which axis they edit. The pages are created at the first showing; a selection or text source
 * that arrives earlier is stored and handed over then. Each showing refills the pages from the
 * chart and rebuilds the tabs. Closing only hides the window, so pages and selection last until
 * the next showing.
 */
#include "chart/ChartPage.h"

#include "chart/AxisDlg.h"
#include "chart/ChartDlg.h"
#include "chart/CurveDlg.h"
#include "chart/XGraph.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QTabWidget>
#include <QVBoxLayout>

namespace
{
// The window's title before its owner sets one.
constexpr int IDS_PROPERTIES_TITLE = 5141;
} // namespace

CChartPage::CChartPage(QWidget* pParent) : QDialog(pParent)
{
    setObjectName(QStringLiteral("ChartPage"));
    setModal(false);
    m_pTab = new QTabWidget(this);
    m_pTab->setObjectName(QStringLiteral("ctrl%1").arg(IDC_TAB));
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(m_pTab);
    connect(m_pTab, &QTabWidget::currentChanged, this, [this](int nTab) { OnTabSelChange(nTab); });
}

CChartPage::~CChartPage() = default;

// Keeps the source for pages that are created later and captions those that exist. An empty source
// leaves the present captions alone. Tab captions are taken from the page titles, so they follow
// at the next showing.
void CChartPage::SetTextSource(ChartTextSource texts)
{
    m_texts = std::move(texts);
    if (!m_texts)
        return;
    setWindowTitle(m_texts(IDS_PROPERTIES_TITLE));
    for (CChartPropertyPage* pPage :
         {Page(EChartPageTab::Chart), Page(EChartPageTab::Curve), Page(EChartPageTab::Axis)})
        if (pPage != nullptr)
            pPage->ApplyTemplateTexts(m_texts);
}

// Gives null until CreatePages has run, so callers check the result.
CChartPropertyPage* CChartPage::Page(EChartPageTab eTab) const
{
    switch (eTab)
    {
    case EChartPageTab::Chart:
        return m_pChartDlg;
    case EChartPageTab::Axis:
        return m_pAxisDlg;
    case EChartPageTab::Curve:
        return m_pCurveDlg;
    }
    return nullptr;
}

void CChartPage::SelectSerie(int i)
{
    // Stored even without a page, since CreatePages reads it from here.
    m_nSerie = i;
    if (m_pCurveDlg)
    {
        m_pCurveDlg->SetSerie(i);
        m_pCurveDlg->FillFromSerie();
    }
}

void CChartPage::SelectXAxis(int i)
{
    SelectAxis(EAxisKind::X, i);
}

void CChartPage::SelectYAxis(int i)
{
    SelectAxis(EAxisKind::Y, i);
}

void CChartPage::SelectAxis(EAxisKind eKind, int i)
{
    // One choice serves both kinds of axis, so selecting an X axis replaces a selected Y axis.
    m_axis = SAxisChoice{eKind, i};
    if (m_pAxisDlg)
    {
        m_pAxisDlg->SetAxis(eKind, i);
        m_pAxisDlg->FillFromAxis();
    }
}

void CChartPage::showEvent(QShowEvent* pEvent)
{
    QDialog::showEvent(pEvent);
    // Spontaneous events come from the window system, for example when a minimised window is
    // restored. Refilling the pages then would overwrite edits not yet applied.
    if (!pEvent->spontaneous())
        OnShowWindow();
}

// The tab widget is the parent and so owns the pages. They stay hidden until they are inserted as
// tabs.
void CChartPage::CreatePages()
{
    m_pChartDlg = new CChartDlg(m_pTab);
    m_pCurveDlg = new CCurveDlg(m_pTab);
    m_pAxisDlg = new CAxisDlg(m_pTab);
    for (CChartPropertyPage* pPage :
         {static_cast<CChartPropertyPage*>(m_pChartDlg), static_cast<CChartPropertyPage*>(m_pCurveDlg),
          static_cast<CChartPropertyPage*>(m_pAxisDlg)})
    {
        pPage->SetGraph(m_pGraph);
        pPage->ApplyTemplateTexts(m_texts);
        pPage->hide();
    }
    m_pCurveDlg->SetSerie(m_nSerie);
    m_pAxisDlg->SetAxis(m_axis.eKind, m_axis.nIndex);
}

void CChartPage::OnShowWindow()
{
    // With nothing selected yet, the first Y axis and the first curve are edited. This comes
    // before the pages are created and filled, because both steps use the selection.
    if (m_axis.nIndex < 0)
        m_axis = SAxisChoice{EAxisKind::Y, 0};
    if (m_nSerie < 0)
        m_nSerie = 0;
    if (!m_pChartDlg)
        CreatePages();
    // Every showing starts from what the chart holds now: the chart may have changed meanwhile
    // (legend, grid, ranges from the diagram's menu), and OK writes every field back.
    m_pChartDlg->OnInitDialog();
    m_pCurveDlg->FillFromSerie();
    m_pAxisDlg->FillFromAxis();

    DeleteAllTabs();
    InsertTab(EChartPageTab::Chart, m_pChartDlg->windowTitle());
    InsertTab(EChartPageTab::Axis, m_pAxisDlg->windowTitle());
    InsertTab(EChartPageTab::Curve, m_pCurveDlg->windowTitle());
    m_pTab->setCurrentIndex(0);
    // Called directly because setCurrentIndex stays silent when tab 0 is already current, as it is
    // after the first insertion.
    OnTabSelChange(0);
    FitToPages();
}

// Only ever enlarges the window: at 400 by 300 with a hint of 350 by 420 it becomes 400 by 420.
// The layout is activated first so that the hint takes in the new tabs.
void CChartPage::FitToPages()
{
    if (QLayout* pLayout = layout())
        pLayout->activate();
    resize(size().expandedTo(sizeHint()));
}

void CChartPage::DeleteAllTabs()
{
    // Removing tabs changes the current one, and the blocked signal keeps OnTabSelChange from
    // running halfway. Clearing does not delete the pages, so they can be inserted again.
    const QSignalBlocker blocker(m_pTab);
    m_pTab->clear();
}

void CChartPage::InsertTab(EChartPageTab eTab, const QString& strText)
{
    CChartPropertyPage* pPage = Page(eTab);
    if (!pPage)
        return;
    // A page has one tab at most: a second caption only renames it.
    const int nExisting = m_pTab->indexOf(pPage);
    if (nExisting >= 0)
    {
        m_pTab->setTabText(nExisting, strText);
        return;
    }
    // An index beyond the present tabs appends, so the order of the calls matters as well as the
    // enum value.
    m_pTab->insertTab(static_cast<int>(eTab), pPage, strText);
}

// Enables the page in front and disables the others. An index of -1, meaning no tab, disables them
// all.
void CChartPage::OnTabSelChange(int nTab)
{
    QWidget* pCurrent = nTab >= 0 ? m_pTab->widget(nTab) : nullptr;
    for (EChartPageTab eTab : {EChartPageTab::Chart, EChartPageTab::Axis, EChartPageTab::Curve})
    {
        if (CChartPropertyPage* pPage = Page(eTab))
            pPage->setEnabled(pPage == pCurrent);
    }
}

// Hides the window and repaints the graph, but writes no settings itself; that is left to the
// pages' OnApply.
void CChartPage::OnOK()
{
    hide();
    if (m_pGraph)
    {
        m_pGraph->Invalidate();
        m_pGraph->update();
    }
}

void CChartPage::OnCancel()
{
    // Nothing is rolled back here: the next showing refills the pages from the chart.
    OnOK();
}

void CChartPage::closeEvent(QCloseEvent* pEvent)
{
    // The window's close box cancels: the window is hidden, never destroyed.
    pEvent->ignore();
    OnCancel();
}

void CChartPage::keyPressEvent(QKeyEvent* pEvent)
{
    if (IsSwallowedKey(pEvent))
    {
        // Accepted here so that QDialog does not act on the key; by default it closes on Escape
        // and presses the default button on Enter.
        pEvent->accept();
        return;
    }
    QDialog::keyPressEvent(pEvent);
}
