/*
 * Shows the chart-wide settings of a graph, writes them back on apply, and offers the lists that
 * decide which curve and axis are being edited. Check boxes, numbers and list choices travel from
 * the graph into members and from there into the controls, and back the same way. The three
 * colours skip the members and live only in their buttons. A choice in a list takes effect at
 * once, in the property window and in the graph, while the other settings wait for OnApply.
 */
#include "chart/ChartDlg.h"

#include "chart/ColorButton.h"
#include "chart/IChartPropertyWindow.h"
#include "chart/XGraph.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

namespace
{
// The page's captions: control and string id (-2 the tab).
constexpr SPageText kChartTexts[] = {
    {-2, 5140},
    {IDC_PAGE_CANCEL, 5237},
    {IDC_PAGE_APPLY, 5142},
    {1001, 5143},
    {1002, 5558},
    {1003, 5559},
    {6050, 5560},
    {6076, 5561},
    {1004, 5562},
    {1005, 5550},
    {1006, 5557},
    {1007, 5563},
    {6052, 5564},
};

// A list shows one line per entry: a two-line title is shown on one.
QString ListEntry(int nIndex, const QString& strTitle)
{
    // Line breaks become spaces and the count starts at 1, so index 0 with the title "Speed" and
    // "km/h" on two lines reads "1 Speed km/h". The title is put in last, so a "%1" inside it
    // stays as it is.
    QString strLine = strTitle;
    strLine.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return QStringLiteral("%1 %2").arg(nIndex + 1).arg(strLine);
}

// Chooses an entry, or none when the index does not fit the list: with three entries, 2 chooses
// the last, while 3 and -1 both leave the list without a choice.
void SetComboIndex(QComboBox* pCombo, int nIndex)
{
    pCombo->setCurrentIndex(nIndex >= 0 && nIndex < pCombo->count() ? nIndex : -1);
}
} // namespace

std::span<const SPageText> CChartDlg::Texts()
{
    return kChartTexts;
}

CChartDlg::CChartDlg(QWidget* pParent) : CChartPropertyPage(IDD, pParent)
{
    auto* pGrid = new QGridLayout;
    pGrid->addWidget(MakeLabel(1001), 0, 0);
    pGrid->addWidget(MakeColour(IDC_BACK_COLOUR), 0, 1);
    pGrid->addWidget(MakeLabel(1002), 1, 0);
    pGrid->addWidget(MakeColour(IDC_OUTER_COLOUR), 1, 1);
    pGrid->addWidget(MakeLabel(1003), 2, 0);
    pGrid->addWidget(MakeColour(IDC_PLOT_COLOUR), 2, 1);

    pGrid->addWidget(MakeCheck(IDC_SHOW_LEGEND), 0, 2);
    QComboBox* pLegendPos = MakeCombo(IDC_LEGEND_POS);
    pLegendPos->addItems({QStringLiteral("Left"), QStringLiteral("Right")});
    pGrid->addWidget(pLegendPos, 0, 3);
    pGrid->addWidget(MakeCheck(IDC_DOUBLE_BUFFER), 1, 2, 1, 2);
    pGrid->addWidget(MakeCheck(IDC_CURSOR_SNAP), 2, 2, 1, 2);
    pGrid->addWidget(MakeLabel(1004), 3, 2);
    QSpinBox* pRadius = MakeSpin(IDC_SNAP_RADIUS, 0, 100);
    // The radius box is registered under the spin's id too, so both ids stand for one widget.
    AddAlias(IDC_SNAP_SPIN, pRadius);
    pGrid->addWidget(pRadius, 3, 3);

    pGrid->addWidget(MakeLabel(1005), 4, 0);
    QComboBox* pX = MakeCombo(IDC_X_AXIS);
    pGrid->addWidget(pX, 4, 1, 1, 3);
    pGrid->addWidget(MakeLabel(1006), 5, 0);
    QComboBox* pY = MakeCombo(IDC_Y_AXIS);
    pGrid->addWidget(pY, 5, 1, 1, 3);
    pGrid->addWidget(MakeLabel(1007), 6, 0);
    QComboBox* pCurve = MakeCombo(IDC_CURVE);
    pGrid->addWidget(pCurve, 6, 1, 1, 3);
    pGrid->setColumnStretch(3, 1);

    // The activated signal comes only from a choice by the user, not from setCurrentIndex, so
    // filling the lists or clearing one in code does not run these handlers. It also comes when
    // the user picks the entry that is already chosen.
    connect(pCurve, &QComboBox::activated, this, [this] { OnSelCurve(); });
    connect(pX, &QComboBox::activated, this, [this] { OnSelXAxis(); });
    connect(pY, &QComboBox::activated, this, [this] { OnSelYAxis(); });

    auto* pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pGrid);
    pLayout->addStretch(1);
    pLayout->addWidget(MakeButtonRow());
    SetTemplateTexts(kChartTexts);
}

// Runs at each showing of the window, not just once, so it has to replace whatever the previous
// showing left behind. Without a graph the controls stay untouched.
void CChartDlg::OnInitDialog()
{
    if (!m_pGraph)
        return;
    const CFillGuard guard(*this);
    // The colours go straight into the buttons because UpdateData does not carry them.
    static_cast<CColorButton*>(GetDlgItem(IDC_BACK_COLOUR))->SetColor(m_pGraph->m_crBackground);
    static_cast<CColorButton*>(GetDlgItem(IDC_OUTER_COLOUR))->SetColor(m_pGraph->m_crInnerArea);
    static_cast<CColorButton*>(GetDlgItem(IDC_PLOT_COLOUR))->SetColor(m_pGraph->m_crPlotArea);
    m_bShowLegend = m_pGraph->m_bShowLegend;
    m_bDoubleBuffer = m_pGraph->m_bDoubleBuffer;
    m_nLegendPos = m_pGraph->m_nLegendPos;
    m_bCursorSnap = m_pGraph->m_bCursorSnap;
    m_nSnapRadius = m_pGraph->m_nCursorSnapDist;

    auto* pCurve = static_cast<QComboBox*>(GetDlgItem(IDC_CURVE));
    auto* pX = static_cast<QComboBox*>(GetDlgItem(IDC_X_AXIS));
    auto* pY = static_cast<QComboBox*>(GetDlgItem(IDC_Y_AXIS));
    // The lists are rebuilt from nothing, otherwise a second showing would append every curve and
    // axis again.
    pCurve->clear();
    pX->clear();
    pY->clear();
    for (int i = 0; i < m_pGraph->GetSerieCount(); ++i)
        pCurve->addItem(ListEntry(i, m_pGraph->GetSerie(i).GetLabel()));
    for (int i = 0; i < m_pGraph->GetXAxisCount(); ++i)
        pX->addItem(ListEntry(i, m_pGraph->GetXAxis(i).GetLabel()));
    for (int i = 0; i < m_pGraph->GetYAxisCount(); ++i)
        pY->addItem(ListEntry(i, m_pGraph->GetYAxis(i).GetLabel()));

    // Both axis choices start empty and at most one is set below, since the window edits a single
    // axis: with Y axis 0 current, the X list shows no choice.
    m_nCurve = -1;
    m_nXAxis = -1;
    m_nYAxis = -1;
    if (const IChartPropertyWindow* pWindow = PropertyWindow())
    {
        m_nCurve = pWindow->CurrentSerie();
        const SAxisChoice axis = pWindow->CurrentAxis();
        (axis.eKind == EAxisKind::X ? m_nXAxis : m_nYAxis) = axis.nIndex;
    }
    // Has to follow the filling of the lists, because an index is only accepted once its entry
    // exists.
    UpdateData(false);
    SetItemEnabled(IDC_LEGEND_POS, m_bShowLegend);
}

// With true the controls are read into the members, with false the members are written to the
// controls. Either direction carries all fields together, so a caller that changes one member and
// writes back must have read the controls first, or pending edits in the others are lost.
void CChartDlg::UpdateData(bool bSaveAndValidate)
{
    auto* pCurve = static_cast<QComboBox*>(GetDlgItem(IDC_CURVE));
    auto* pX = static_cast<QComboBox*>(GetDlgItem(IDC_X_AXIS));
    auto* pY = static_cast<QComboBox*>(GetDlgItem(IDC_Y_AXIS));
    auto* pLegendPos = static_cast<QComboBox*>(GetDlgItem(IDC_LEGEND_POS));
    auto* pShowLegend = static_cast<QCheckBox*>(GetDlgItem(IDC_SHOW_LEGEND));
    auto* pBuffer = static_cast<QCheckBox*>(GetDlgItem(IDC_DOUBLE_BUFFER));
    auto* pSnap = static_cast<QCheckBox*>(GetDlgItem(IDC_CURSOR_SNAP));
    auto* pRadius = static_cast<QSpinBox*>(GetDlgItem(IDC_SNAP_RADIUS));
    if (bSaveAndValidate)
    {
        // A list without a choice gives -1, the same value the members use for none.
        m_nCurve = pCurve->currentIndex();
        m_nXAxis = pX->currentIndex();
        m_nYAxis = pY->currentIndex();
        m_nLegendPos = pLegendPos->currentIndex();
        m_bShowLegend = pShowLegend->isChecked();
        m_bDoubleBuffer = pBuffer->isChecked();
        m_bCursorSnap = pSnap->isChecked();
        m_nSnapRadius = pRadius->value();
        return;
    }
    const CFillGuard guard(*this);
    SetComboIndex(pCurve, m_nCurve);
    SetComboIndex(pX, m_nXAxis);
    SetComboIndex(pY, m_nYAxis);
    SetComboIndex(pLegendPos, m_nLegendPos);
    pShowLegend->setChecked(m_bShowLegend);
    pBuffer->setChecked(m_bDoubleBuffer);
    pSnap->setChecked(m_bCursorSnap);
    pRadius->setValue(m_nSnapRadius);
}

// Reads the choice, then passes it to the property window and to the graph. Either may be absent,
// and the other is still told.
void CChartDlg::OnSelCurve()
{
    UpdateData(true);
    if (IChartPropertyWindow* pWindow = PropertyWindow())
        pWindow->SelectSerie(m_nCurve);
    if (m_pGraph)
        m_pGraph->SelectSerie(m_nCurve);
}

// Makes an X axis the one being edited, which takes the choice away from the Y list.
void CChartDlg::OnSelXAxis()
{
    UpdateData(true);
    if (IChartPropertyWindow* pWindow = PropertyWindow())
        pWindow->SelectXAxis(m_nXAxis);
    // The order matters: the reset comes after the controls were read, which would otherwise bring
    // the old Y choice back, and before they are written, which empties the Y list. Picking the
    // second X axis thus ends with m_nXAxis at 1 and m_nYAxis at -1.
    m_nYAxis = -1;
    UpdateData(false);
    if (m_pGraph)
        m_pGraph->SelectXAxis(m_nXAxis);
}

void CChartDlg::OnSelYAxis()
{
    UpdateData(true);
    if (IChartPropertyWindow* pWindow = PropertyWindow())
        pWindow->SelectYAxis(m_nYAxis);
    // The mirror of OnSelXAxis: the X choice is dropped between reading and writing the controls.
    m_nXAxis = -1;
    UpdateData(false);
    if (m_pGraph)
        m_pGraph->SelectYAxis(m_nYAxis);
}

void CChartDlg::OnChange()
{
    // Changes made while the page is not visible do not count as edits and leave the apply button
    // alone.
    if (!isVisible())
        return;
    UpdateData(true);
    EnableApply(true);
    // The position list follows the legend check box immediately, before anything is applied.
    SetItemEnabled(IDC_LEGEND_POS, m_bShowLegend);
}

// Writes the page's settings to the graph, then redraws it and disables the apply button again.
// The curve and axis choices are not written here, as they were passed on when they were made.
void CChartDlg::OnApply()
{
    UpdateData(true);
    if (m_pGraph)
    {
        // The colours are read from the buttons, the only place where an edited colour is kept.
        m_pGraph->m_crBackground = static_cast<CColorButton*>(GetDlgItem(IDC_BACK_COLOUR))->GetColor();
        m_pGraph->m_crInnerArea = static_cast<CColorButton*>(GetDlgItem(IDC_OUTER_COLOUR))->GetColor();
        m_pGraph->m_crPlotArea = static_cast<CColorButton*>(GetDlgItem(IDC_PLOT_COLOUR))->GetColor();
        m_pGraph->m_bShowLegend = m_bShowLegend;
        m_pGraph->m_bDoubleBuffer = m_bDoubleBuffer;
        m_pGraph->m_nLegendPos = m_nLegendPos;
        m_pGraph->m_bCursorSnap = m_bCursorSnap;
        m_pGraph->m_nCursorSnapDist = m_nSnapRadius;
    }
    InvalidateGraph();
    EnableApply(false);
}
