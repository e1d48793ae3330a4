/*
 * Edits one text box of the chart through a page of controls inside a modal dialog. Opening it
 * hands the box and the chart to the page, which copies the box's state into its members and from
 * there into the controls. Applying runs the other way, from controls to members to box, and then
 * repaints the chart. Font and text colour bypass this path and go to the box as soon as they are
 * chosen. The page holds plain pointers, so box and chart must outlive the dialog.
 */
#include "chart/LabelDlg.h"

#include "chart/ColorButton.h"
#include "chart/XGraph.h"
#include "chart/XGraphLabel.h"
#include "platform/MessageBoxService.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CLabelPage::CLabelPage(CLabelDlg& dialog, QWidget* pParent)
    : CChartPropertyPage(CLabelDlg::IDD, pParent), m_dialog(dialog)
{
    auto* pGrid = new QGridLayout;
    pGrid->addWidget(MakeLabel(0, QStringLiteral("Backgroundcolor")), 0, 0);
    pGrid->addWidget(MakeColour(IDC_BACK_COLOUR), 0, 1);
    QCheckBox* pBorder = MakeCheck(IDC_BORDER);
    pBorder->setText(QStringLiteral("Border"));
    pGrid->addWidget(pBorder, 1, 0);
    QCheckBox* pTransparent = MakeCheck(IDC_TRANSPARENT);
    pTransparent->setText(QStringLiteral("Transparent"));
    pGrid->addWidget(pTransparent, 1, 1);
    m_pAlignmentCaption = MakeLabel(0, QStringLiteral("Alignment"));
    pGrid->addWidget(m_pAlignmentCaption, 2, 0);
    QComboBox* pAlignment = MakeCombo(IDC_ALIGNMENT);
    pAlignment->addItems({QStringLiteral("Left"), QStringLiteral("Centered"), QStringLiteral("Right")});
    pGrid->addWidget(pAlignment, 2, 1);
    m_pCurveCaption = MakeLabel(0, QStringLiteral("Connect to curve"));
    pGrid->addWidget(m_pCurveCaption, 3, 0);
    pGrid->addWidget(MakeCombo(IDC_CURVE), 3, 1);
    QPushButton* pFont = MakeButton(IDC_FONT, QStringLiteral("Font"));
    pGrid->addWidget(pFont, 4, 0);
    connect(pFont, &QPushButton::clicked, this, [this] { OnFont(); });

    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->addLayout(pGrid);
    pLayout->addStretch(1);
    pLayout->addWidget(MakeButtonRow());
    SetDlgItemText(IDC_PAGE_CANCEL, QStringLiteral("Cancel"));
    SetDlgItemText(IDC_PAGE_APPLY, QStringLiteral("Apply"));
}

// The cast decides what the page offers: it yields null for a box that is not a label, and the
// alignment and curve steps then drop out. A null box is accepted and leaves both pointers null.
void CLabelPage::SetLabel(CXGraphTextBox* pBox)
{
    m_pBox = pBox;
    m_pLabel = dynamic_cast<CXGraphLabel*>(pBox);
}

// Without a box the controls stay as they were built. The curve list is cleared before it is
// filled, so a repeated call does not double its entries.
void CLabelPage::OnInitDialog()
{
    if (!m_pBox)
        return;
    const CFillGuard guard(*this);
    m_bBorder = m_pBox->m_bBorder;
    static_cast<CColorButton*>(GetDlgItem(IDC_BACK_COLOUR))->SetColor(m_pBox->m_crBack);
    m_bTransparent = m_pBox->m_bTransparent;
    // A notation stands at its point with its text centred: no alignment, no curve to tie it to.
    const bool bLabel = m_pLabel != nullptr;
    for (QWidget* pRow :
         {m_pAlignmentCaption, GetDlgItem(IDC_ALIGNMENT), m_pCurveCaption, GetDlgItem(IDC_CURVE)})
        pRow->setVisible(bLabel);
    auto* pCurve = static_cast<QComboBox*>(GetDlgItem(IDC_CURVE));
    pCurve->clear();
    if (m_pGraph && bLabel)
    {
        // Entries are added in series order, so an entry's position is the series index, which
        // OnApply relies on. The number shown is one higher and padded to two digits: series 0
        // reads "01", series 11 reads "12". The series label is inserted last, so a percent sign
        // in it is not taken for a placeholder.
        for (int i = 0; i < m_pGraph->GetSerieCount(); ++i)
            pCurve->addItem(QStringLiteral("%1 %2")
                                .arg(i + 1, 2, 10, QLatin1Char('0'))
                                .arg(m_pGraph->GetSerie(i).GetLabel()));
    }
    m_nAlignment = bLabel ? m_pLabel->m_nAlign : -1;
    m_nCurve = bLabel ? m_pLabel->m_nSerie : -1;
    UpdateData(false);
}

// True reads the controls into the members, false writes the members into the controls. The
// background colour has no member and is handled by OnInitDialog and OnApply directly.
void CLabelPage::UpdateData(bool bSaveAndValidate)
{
    auto* pBorder = static_cast<QCheckBox*>(GetDlgItem(IDC_BORDER));
    auto* pTransparent = static_cast<QCheckBox*>(GetDlgItem(IDC_TRANSPARENT));
    auto* pAlignment = static_cast<QComboBox*>(GetDlgItem(IDC_ALIGNMENT));
    auto* pCurve = static_cast<QComboBox*>(GetDlgItem(IDC_CURVE));
    if (bSaveAndValidate)
    {
        m_bBorder = pBorder->isChecked();
        m_bTransparent = pTransparent->isChecked();
        m_nAlignment = pAlignment->currentIndex();
        m_nCurve = pCurve->currentIndex();
        return;
    }
    const CFillGuard guard(*this);
    pBorder->setChecked(m_bBorder);
    pTransparent->setChecked(m_bTransparent);
    // An index outside the list selects nothing; with three alignments, 0 to 2 are shown and 3
    // becomes -1.
    pAlignment->setCurrentIndex(m_nAlignment >= 0 && m_nAlignment < pAlignment->count() ? m_nAlignment : -1);
    pCurve->setCurrentIndex(m_nCurve >= 0 && m_nCurve < pCurve->count() ? m_nCurve : -1);
}

// Cancelling the font chooser ends the step with nothing changed. Cancelling only the colour
// chooser keeps the new font and the old text colour.
void CLabelPage::OnFont()
{
    if (!m_pBox)
        return;
    SLogFont font;
    if (!ChooseFont(this, font))
        return;
    m_pBox->SetFont(font);
    // The font chooser has no colour of its own: the text colour is chosen right after it.
    QColorDialog colour(ToQColor(m_pBox->m_crText), this);
    colour.setObjectName(QStringLiteral("TextColourChooser"));
    if (CMessageBoxService::RunModal(colour) == IDOK && colour.currentColor().isValid())
        m_pBox->m_crText = FromQColor(colour.currentColor());
    EnableApply(true);
}

// The controls are read first, because the members may still hold the values of the last fill.
void CLabelPage::OnApply()
{
    UpdateData(true);
    if (m_pBox)
    {
        m_pBox->m_bBorder = m_bBorder;
        m_pBox->m_crBack = static_cast<CColorButton*>(GetDlgItem(IDC_BACK_COLOUR))->GetColor();
        m_pBox->m_bTransparent = m_bTransparent;
    }
    if (m_pLabel)
    {
        // With no alignment selected the index is -1, and the label keeps the alignment it had.
        // The curve index has no such check: -1 is stored as it is.
        if (m_nAlignment >= 0 && m_nAlignment <= 2)
            m_pLabel->m_nAlign = m_nAlignment;
        m_pLabel->m_nSerie = m_nCurve;
    }
    InvalidateGraph();
    EnableApply(false);
}

// Applies before closing, so the box is already updated when the modal run returns.
void CLabelPage::OnOK()
{
    OnApply();
    m_dialog.accept();
}

void CLabelPage::OnCancel()
{
    m_dialog.reject();
}

CLabelDlg::CLabelDlg(QWidget* pParent) : QDialog(pParent)
{
    setObjectName(QStringLiteral("LabelDlg"));
    setWindowTitle(QStringLiteral("Properties"));
    m_pPage = new CLabelPage(*this, this);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(m_pPage);
}

// The order matters: filling the page reads both the box and the chart, so both are set first. The
// flag then keeps showEvent from filling the page again.
void CLabelDlg::SetLabel(CXGraphTextBox* pBox, CXGraph* pGraph)
{
    m_pPage->SetLabel(pBox);
    m_pPage->SetGraph(pGraph);
    m_pPage->OnInitDialog();
    m_bInitialised = true;
}

void CLabelDlg::showEvent(QShowEvent* pEvent)
{
    QDialog::showEvent(pEvent);
    if (!m_bInitialised)
    {
        m_pPage->OnInitDialog();
        m_bInitialised = true;
    }
}

// The dialog lives on the stack, and the modal run keeps it and the reference to the box in use
// until the user closes it.
void CXGraph::OpenLabelDialog(CXGraphTextBox& box)
{
    CLabelDlg dialog(this);
    dialog.SetLabel(&box, this);
    CMessageBoxService::RunModal(dialog);
}
