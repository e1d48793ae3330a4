/*
 * Edits the look of one chart series: title, line, markers and fill. Values pass through the
 * page's fields in both directions: FillFromSerie copies the series into the fields and
 * UpdateData(false) shows them, while OnApply reads the controls back with UpdateData(true) and
 * writes the series. The colour is the exception, held by its button alone. A user's change
 * refreshes the fields, enables Apply and then adjusts which controls are usable. List positions
 * and radio positions serve as the stored numbers, with -1 for no choice.
 */
#include "chart/CurveDlg.h"

#include "chart/ColorButton.h"
#include "chart/Markers.h"
#include "chart/XGraph.h"
#include "chart/XGraphDataSerie.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace
{
// OK has no entry because MakeButtonRow gives it a fixed caption. Controls 1008 and 1014 share one
// string.
constexpr SPageText kCurveTexts[] = {
    {-2, 5641},
    {IDC_PAGE_CANCEL, 5237},
    {IDC_PAGE_APPLY, 5142},
    {1010, 5642},
    {1011, 5643},
    {1012, 5644},
    {1013, 5645},
    {6009, 5568},
    {1008, 5647},
    {1014, 5647},
    {6038, 5570},
    {6062, 5648},
    {6059, 5649},
    {6011, 5650},
    {6012, 5651},
    {1009, 5652},
};

// The position in this array is the marker kind stored in the series: 0 for the number, 1 for the
// symbol. Reordering it would change what is saved.
constexpr std::array<int, 2> kMarkerKindRadios = {CCurveDlg::IDC_MARKER_NUMBER,
                                                  CCurveDlg::IDC_MARKER_SYMBOL_KIND};

// A number the list does not have clears the selection instead of picking a wrong entry.
void SetComboIndex(QComboBox* pCombo, int nIndex)
{
    pCombo->setCurrentIndex(nIndex >= 0 && nIndex < pCombo->count() ? nIndex : -1);
}
} // namespace

std::span<const SPageText> CCurveDlg::Texts()
{
    return kCurveTexts;
}

// UpdateData casts the controls it looks up without a null check, so each id it uses must be
// created here with the matching type.
CCurveDlg::CCurveDlg(QWidget* pParent) : CChartPropertyPage(IDD, pParent)
{
    auto* pGrid = new QGridLayout;
    int nRow = 0;
    pGrid->addWidget(MakeLabel(1008), nRow, 0);
    pGrid->addWidget(MakeEdit(IDC_TITLE), nRow, 1, 1, 3);

    ++nRow;
    pGrid->addWidget(MakeLabel(1012), nRow, 0);
    QComboBox* pType = MakeCombo(IDC_LINE_TYPE);
    pType->addItems({QStringLiteral("Line"), QStringLiteral("Scatter")});
    pGrid->addWidget(pType, nRow, 1);
    pGrid->addWidget(MakeLabel(1013), nRow, 2);
    pGrid->addWidget(MakeColour(IDC_LINE_COLOUR), nRow, 3);

    ++nRow;
    pGrid->addWidget(MakeLabel(1010), nRow, 0);
    QSpinBox* pWidth = MakeSpin(IDC_LINE_WIDTH, 1, 5);
    AddAlias(IDC_LINE_WIDTH_SPIN, pWidth);
    pGrid->addWidget(pWidth, nRow, 1);
    pGrid->addWidget(MakeLabel(1009), nRow, 2);
    QComboBox* pStyle = MakeCombo(IDC_LINE_STYLE);
    pStyle->setIconSize(QSize(100, 16));
    // The item's position is the pen style, 0 to 4. A series with the null pen (5) therefore shows
    // no selection, reads back as -1 and keeps its style on Apply.
    for (int nStyle = 0; nStyle < 5; ++nStyle)
        pStyle->addItem(PenStyleIcon(nStyle, 100), QString());
    pGrid->addWidget(pStyle, nRow, 3);

    ++nRow;
    pGrid->addWidget(MakeCheck(IDC_VISIBLE), nRow, 0, 1, 2);

    ++nRow;
    pGrid->addWidget(MakeCheck(IDC_MARKERS), nRow, 0);
    // Radio buttons with the same parent exclude each other. The marker kinds and the fill styles
    // each get their own container, or choosing a fill would clear the marker kind.
    auto* pKinds = new QWidget(this);
    auto* pKindLayout = new QHBoxLayout(pKinds);
    pKindLayout->setContentsMargins(0, 0, 0, 0);
    for (int nId : kMarkerKindRadios)
        pKindLayout->addWidget(MakeRadio(nId));
    pGrid->addWidget(pKinds, nRow, 1, 1, 2);
    QComboBox* pSymbol = MakeCombo(IDC_MARKER_SYMBOL);
    pSymbol->setIconSize(QSize(16, 16));
    pGrid->addWidget(pSymbol, nRow, 3);

    ++nRow;
    pGrid->addWidget(MakeLabel(1011), nRow, 0, 1, 2);
    QSpinBox* pMarkerSize = MakeSpin(IDC_MARKER_SIZE, 1, 20);
    AddAlias(IDC_MARKER_SIZE_SPIN, pMarkerSize);
    pGrid->addWidget(pMarkerSize, nRow, 2);

    ++nRow;
    pGrid->addWidget(MakeCheck(IDC_FILL), nRow, 0);
    auto* pFills = new QWidget(this);
    auto* pFillLayout = new QHBoxLayout(pFills);
    pFillLayout->setContentsMargins(0, 0, 0, 0);
    for (std::size_t i = 0; i < kFillRadios.size(); ++i)
    {
        QRadioButton* pRadio = MakeRadio(kFillRadios[i]);
        // The loop index is both the icon's fill style and the number later stored in the series,
        // so the order of kFillRadios matters.
        pRadio->setIcon(FillStyleIcon(static_cast<int>(i)));
        pFillLayout->addWidget(pRadio);
    }
    pFillLayout->addStretch(1);
    pGrid->addWidget(pFills, nRow, 1, 1, 2);
    pGrid->addWidget(MakeCheck(IDC_TRANSPARENT), nRow, 3);

    ++nRow;
    pGrid->addWidget(MakeLabel(1014), nRow, 0);
    pGrid->addWidget(MakeCombo(IDC_FILL_TO), nRow, 1, 1, 3);
    pGrid->setColumnStretch(3, 1);

    auto* pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pGrid);
    pLayout->addStretch(1);
    pLayout->addWidget(MakeButtonRow());
    // The page keeps only a span on the table, which stays valid because the table is static.
    SetTemplateTexts(kCurveTexts);
}

CXGraphDataSerie* CCurveDlg::Serie() const
{
    // The index is checked on each call, so an unset selection (-1) or a series that no longer
    // exists gives null rather than an access out of range.
    if (!m_pGraph || m_nSerie < 0 || m_nSerie >= m_pGraph->GetSerieCount())
        return nullptr;
    return &m_pGraph->GetSerie(m_nSerie);
}

void CCurveDlg::FillFromSerie()
{
    const CXGraphDataSerie* pSerie = Serie();
    if (!pSerie)
        return;
    // The guard lasts until the function ends. UpdateData sets a second one inside it, which on
    // leaving restores the flag to true, not false.
    const CFillGuard guard(*this);
    auto* pFillTo = static_cast<QComboBox*>(GetDlgItem(IDC_FILL_TO));
    pFillTo->clear();
    for (int i = 0; i < m_pGraph->GetSerieCount(); ++i)
    {
        // The edited series is left out, so list positions and series numbers drift apart; the
        // real index travels as item data. With three series and index 1 being edited, the entries
        // carry 0 and 2.
        if (i != m_nSerie)
            pFillTo->addItem(QStringLiteral("%1 %2").arg(i + 1).arg(m_pGraph->GetSerie(i).GetLabel()), i);
    }
    auto* pSymbol = static_cast<QComboBox*>(GetDlgItem(IDC_MARKER_SYMBOL));
    pSymbol->clear();
    for (int nSymbol = 0; nSymbol < MARKER_COUNT; ++nSymbol)
        pSymbol->addItem(MarkerIcon(nSymbol), QString());

    m_nLineType = static_cast<int>(pSerie->m_eDrawMode);
    m_nLineWidth = pSerie->m_nLineWidth;
    // SetColor does not notify, so loading a series leaves Apply alone.
    static_cast<CColorButton*>(GetDlgItem(IDC_LINE_COLOUR))->SetColor(pSerie->m_crColor);
    m_nLineStyle = static_cast<int>(pSerie->m_ePenStyle);
    m_bVisible = pSerie->m_bVisible;
    m_bMarkers = pSerie->m_bShowMarkers;
    m_bFill = pSerie->m_bFill;
    m_nFillStyle = static_cast<int>(pSerie->m_eFillStyle);
    m_bTransparent = pSerie->m_bFillXor;
    m_strTitle = pSerie->m_strLabel;
    m_nMarkerKind = static_cast<int>(pSerie->m_eMarkerKind);
    m_nMarkerSize = pSerie->m_nMarkerSize;
    m_nMarkerSymbol = pSerie->m_nMarkerSymbol;
    // The field holds a list position, not a series index. In the example of three series, a fill
    // to series 2 is found at position 1. The bottom, or a series not in the list, gives -1.
    m_nFillTo =
        pSerie->m_nFillTo == FILL_TO_BOTTOM ? -1 : pFillTo->findData(static_cast<int>(pSerie->m_nFillTo));
    // The fields must be complete by now: this call shows them, and the enabling rules read them
    // as well.
    UpdateData(false);
    ApplyEnablingRules();
}

void CCurveDlg::UpdateData(bool bSaveAndValidate)
{
    auto check = [this](int nId) { return static_cast<QCheckBox*>(GetDlgItem(nId)); };
    auto spin = [this](int nId) { return static_cast<QSpinBox*>(GetDlgItem(nId)); };
    auto combo = [this](int nId) { return static_cast<QComboBox*>(GetDlgItem(nId)); };
    auto radio = [this](int nId) { return static_cast<QRadioButton*>(GetDlgItem(nId)); };
    auto readRadios = [&](auto ids)
    {
        for (std::size_t i = 0; i < ids.size(); ++i)
        {
            if (radio(ids[i])->isChecked())
                return static_cast<int>(i);
        }
        // No radio is checked, which OnApply takes as no choice.
        return -1;
    };
    auto writeRadios = [&](auto ids, int nIndex)
    {
        for (std::size_t i = 0; i < ids.size(); ++i)
        {
            // Without auto-exclusion a radio can be cleared, so no choice can be shown.
            QRadioButton* pRadio = radio(ids[i]);
            pRadio->setAutoExclusive(false);
            pRadio->setChecked(static_cast<int>(i) == nIndex);
            pRadio->setAutoExclusive(true);
        }
    };
    auto* pTitle = static_cast<QLineEdit*>(GetDlgItem(IDC_TITLE));
    if (bSaveAndValidate)
    {
        // Reading changes no control, so this branch needs no fill guard.
        m_nLineType = combo(IDC_LINE_TYPE)->currentIndex();
        m_nLineWidth = spin(IDC_LINE_WIDTH)->value();
        m_nLineStyle = combo(IDC_LINE_STYLE)->currentIndex();
        m_bMarkers = check(IDC_MARKERS)->isChecked();
        m_bVisible = check(IDC_VISIBLE)->isChecked();
        m_bFill = check(IDC_FILL)->isChecked();
        m_nFillStyle = readRadios(kFillRadios);
        m_bTransparent = check(IDC_TRANSPARENT)->isChecked();
        m_strTitle = pTitle->text();
        m_nMarkerKind = readRadios(kMarkerKindRadios);
        m_nMarkerSymbol = combo(IDC_MARKER_SYMBOL)->currentIndex();
        m_nMarkerSize = spin(IDC_MARKER_SIZE)->value();
        m_nFillTo = combo(IDC_FILL_TO)->currentIndex();
        return;
    }
    // Without the guard the first setValue that changes a spin box would run OnChange, which reads
    // back controls that are only half written.
    const CFillGuard guard(*this);
    SetComboIndex(combo(IDC_LINE_TYPE), m_nLineType);
    spin(IDC_LINE_WIDTH)->setValue(m_nLineWidth);
    SetComboIndex(combo(IDC_LINE_STYLE), m_nLineStyle);
    check(IDC_MARKERS)->setChecked(m_bMarkers);
    check(IDC_VISIBLE)->setChecked(m_bVisible);
    check(IDC_FILL)->setChecked(m_bFill);
    writeRadios(kFillRadios, m_nFillStyle);
    check(IDC_TRANSPARENT)->setChecked(m_bTransparent);
    pTitle->setText(m_strTitle);
    writeRadios(kMarkerKindRadios, m_nMarkerKind);
    SetComboIndex(combo(IDC_MARKER_SYMBOL), m_nMarkerSymbol);
    spin(IDC_MARKER_SIZE)->setValue(m_nMarkerSize);
    SetComboIndex(combo(IDC_FILL_TO), m_nFillTo);
}

// Works from the fields, not from the controls, so UpdateData(true) has to run first after a
// user's change.
void CCurveDlg::ApplyEnablingRules()
{
    for (int nId : kFillRadios)
        SetItemEnabled(nId, m_bFill);
    SetItemEnabled(IDC_TRANSPARENT, m_bFill);
    SetItemEnabled(IDC_FILL_TO, m_bFill);
    for (int nId : kMarkerKindRadios)
        SetItemEnabled(nId, m_bMarkers);
    // The symbol list matters only for kind 1, the symbol; with numbers as markers it stays
    // disabled even when markers are on.
    SetItemEnabled(IDC_MARKER_SYMBOL, m_bMarkers && m_nMarkerKind == 1);
}

void CCurveDlg::OnChange()
{
    // Changes that arrive while the page is hidden touch neither the fields nor Apply.
    if (!isVisible())
        return;
    UpdateData(true);
    EnableApply(true);
    ApplyEnablingRules();
}

void CCurveDlg::OnApply()
{
    // The controls are read again because a colour change or an OK without edits does not pass
    // through OnChange.
    UpdateData(true);
    if (CXGraphDataSerie* pSerie = Serie())
    {
        // A combo box without a selection gives -1; the check keeps the series' own value instead
        // of casting -1 to the enum. The pen style, fill style, marker kind and symbol below
        // follow the same rule.
        if (m_nLineType == 0 || m_nLineType == 1)
            pSerie->m_eDrawMode = static_cast<ESerieDrawMode>(m_nLineType);
        // No check is needed here: the spin box limits the width to 1 to 5, and likewise the
        // marker size to 1 to 20.
        pSerie->m_nLineWidth = m_nLineWidth;
        pSerie->m_crColor = static_cast<CColorButton*>(GetDlgItem(IDC_LINE_COLOUR))->GetColor();
        if (m_nLineStyle >= 0 && m_nLineStyle <= 4)
            pSerie->m_ePenStyle = static_cast<EPenStyle>(m_nLineStyle);
        pSerie->m_bVisible = m_bVisible;
        pSerie->m_bShowMarkers = m_bMarkers;
        pSerie->m_bFill = m_bFill;
        if (m_nFillStyle >= 0 && m_nFillStyle <= 6)
            pSerie->m_eFillStyle = static_cast<ESerieFillStyle>(m_nFillStyle);
        pSerie->m_bFillXor = m_bTransparent;
        pSerie->m_strLabel = m_strTitle;
        if (m_nMarkerKind == 0 || m_nMarkerKind == 1)
            pSerie->m_eMarkerKind = static_cast<ESerieMarkerKind>(m_nMarkerKind);
        pSerie->m_nMarkerSize = m_nMarkerSize;
        if (m_nMarkerSymbol >= 0 && m_nMarkerSymbol < MARKER_COUNT)
            pSerie->m_nMarkerSymbol = m_nMarkerSymbol;
        const auto* pFillTo = static_cast<QComboBox*>(GetDlgItem(IDC_FILL_TO));
        // Turns the list position back into a series index through the item data: position 1 in
        // the example of three series gives 2. No selection means a fill down to the bottom.
        pSerie->m_nFillTo = m_nFillTo >= 0 ? static_cast<short>(pFillTo->itemData(m_nFillTo).toInt())
                                           : static_cast<short>(FILL_TO_BOTTOM);
    }
    // This runs even when there is no series to write to, so Apply ends up disabled either way.
    InvalidateGraph();
    EnableApply(false);
}
