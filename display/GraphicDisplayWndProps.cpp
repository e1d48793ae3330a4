// The diagram window's side of the chart's property dialog: showing it and giving it its texts.
#include "display/GraphicDisplayWnd.h"

#include "base/LangStrings.h"
#include "chart/AxisDlg.h"
#include "chart/ChartDlg.h"
#include "chart/ChartPage.h"
#include "chart/ChartPropertyPage.h"
#include "chart/CurveDlg.h"

#include <array>
#include <utility>

void CGraphicDisplayWnd::ShowPropertyDialog()
{
    if (!m_pChartPage)
        return;
    m_pChartPage->show();
    m_pChartPage->raise();
    m_pChartPage->activateWindow();
    ApplyDialogTexts();
}

namespace
{
// The title of the property window.
constexpr int kPropertyWindowTitle = 5141;

DlgTextTable TextsOf(std::span<const SPageText> pageTexts)
{
    DlgTextTable table{{-1, LoadLangString(kPropertyWindowTitle)}};
    for (const SPageText& text : pageTexts)
        table.push_back({text.nControl, LoadLangString(text.nStringId)});
    return table;
}
} // namespace

void CGraphicDisplayWnd::LoadDialogTexts()
{
    m_aChartTexts = TextsOf(CChartDlg::Texts());
    m_aAxisTexts = TextsOf(CAxisDlg::Texts());
    m_aCurveTexts = TextsOf(CCurveDlg::Texts());
}

void CGraphicDisplayWnd::ApplyDialogTexts()
{
    // The tabs are made again from the tables: a page whose table has no caption gets no tab.
    m_pChartPage->DeleteAllTabs();
    const std::array<std::pair<EChartPageTab, const DlgTextTable*>, 3> pages = {{
        {EChartPageTab::Chart, &m_aChartTexts},
        {EChartPageTab::Axis, &m_aAxisTexts},
        {EChartPageTab::Curve, &m_aCurveTexts},
    }};
    for (const auto& [eTab, pTable] : pages)
    {
        CChartPropertyPage* pPage = m_pChartPage->Page(eTab);
        if (!pPage)
            continue;
        for (const DLGTEXTELEMENT& element : *pTable)
        {
            if (element.nId == -2)
            {
                pPage->setWindowTitle(element.strText);
                m_pChartPage->InsertTab(eTab, element.strText);
            }
            else if (element.nId == -1)
            {
                m_pChartPage->setWindowTitle(element.strText);
            }
            else
            {
                pPage->SetDlgItemText(element.nId, element.strText);
            }
        }
    }
    m_pChartPage->FitToPages();
}
