#include "chart/XGraphTextBox.h"

#include "chart/IXGraph.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QWidget>

CXGraphTextBox::CXGraphTextBox(const SLogFont& font, COLORREF crBack) : m_Font(font), m_crBack(crBack) {}

QMenu* CXGraphTextBox::ShowPropertiesMenu(const QPoint& ptGlobal)
{
    IXGraph* pGraph = m_pGraph;
    QWidget* pChart = pGraph ? pGraph->GetChartWidget() : nullptr;
    if (!pChart)
        return nullptr;
    // Shown without a nested event loop, as the diagram's own menu is: its item opens the dialog
    // from the menu's signal. The menu belongs to the chart, and no box is deleted while the menu
    // holds the mouse and the keys.
    auto* pMenu = new QMenu(pChart);
    pMenu->setObjectName(QStringLiteral("XGraphLabelMenu"));
    pMenu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* pProperties = pMenu->addAction(QStringLiteral("Properties"));
    pProperties->setData(ID_XG_LABEL_PROPERTIES);
    QObject::connect(pProperties, &QAction::triggered, pChart,
                     [this, pGraph] { pGraph->OpenLabelDialog(*this); });
    pMenu->popup(ptGlobal);
    return pMenu;
}

void CXGraphTextBox::InvokeProperties()
{
    ShowPropertiesMenu(QCursor::pos());
}
