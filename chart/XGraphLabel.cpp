/*
 * Draws a free text on the chart and lets it be edited in place. BeginEdit lays a text widget over
 * the label, Draw then places that widget at each paint instead of drawing the text, and EndEdit
 * takes the typed text back and destroys the widget. The widget is held by a guarded pointer,
 * which turns null by itself if the parent widget deletes it first.
 */
#include "chart/XGraphLabel.h"

#include "chart/DrawingObjects.h"
#include "chart/IXGraph.h"
#include "chart/XGraphAxis.h"

#include <QGuiApplication>
#include <QPalette>
#include <QPlainTextEdit>
#include <QTextOption>

namespace
{

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

SLogFont LabelFont()
{
    SLogFont font;
    font.nHeight = 14;
    font.nWeight = 400;
    return font;
}

COLORREF WindowColour()
{
    return FromQColor(QGuiApplication::palette().color(QPalette::Base));
}

} // namespace

CXGraphLabel::CXGraphLabel() : CXGraphTextBox(LabelFont(), WindowColour())
{
    m_bMovable = true;
    m_bSizable = true;
}

CXGraphLabel::~CXGraphLabel()
{
    DestroyEdit();
}

SRect CXGraphLabel::CentredRect(const SRect& rcPlot)
{
    // Integer halves: a plot from 0 to 301 has its centre at 150, so the label runs from 100 to
    // 200, whatever the plot's size.
    const int x = (rcPlot.left + rcPlot.right) / 2;
    const int y = (rcPlot.top + rcPlot.bottom) / 2;
    return SRect{x - 50, y - 50, x + 50, y + 50};
}

SRect CXGraphLabel::TextRect() const
{
    return InflatedRect(m_rect, -1, -1);
}

unsigned CXGraphLabel::AlignFlags() const
{
    switch (m_nAlign)
    {
    case 1:
        return DT_CENTER;
    case 2:
        return DT_RIGHT;
    default:
        return DT_LEFT;
    }
}

void CXGraphLabel::Draw(CDCEx* pDC)
{
    if (!m_bVisible)
        return;
    const COLORREF crBack = pDC->m_bMono ? kWhite : m_crBack;
    CFontSelector font(m_Font, pDC);
    CBrushSelector brush(m_bTransparent ? SBrush::NullBrush() : SBrush::Solid(crBack), pDC);
    // Kept by hand because the pen is replaced only for a bordered label; without a border the tie
    // is drawn with the pen already selected.
    const SPen oldPen = pDC->GetCurrentPen();
    if (m_bBorder)
        pDC->SelectPen(CPenSelector::ScaledPen(kBlack, 1, pDC, EPenStyle::Solid));

    // The tie to a series runs from the series' middle point to the label's centre; a series that
    // is gone has no tie.
    SSerieInfo info;
    if (m_nSerie != -1 && m_pGraph && m_pGraph->GetSerieInfo(m_nSerie, info) && info.pPoints &&
        info.nCount > 0)
    {
        CXGraphAxis* pXAxis = m_pGraph->GetAxis(EAxisKind::X, info.nXAxis);
        CXGraphAxis* pYAxis = m_pGraph->GetAxis(EAxisKind::Y, info.nYAxis);
        if (pXAxis && pYAxis)
        {
            // The middle is taken by index, not by value: 4 or 5 points both give index 2. The
            // count above zero keeps the index valid.
            const TDataPoint& middle = info.pPoints[info.nCount / 2];
            // The tie goes down before the background, so an opaque label covers its inner end,
            // while a transparent one shows it up to the centre.
            pDC->MoveTo(pXAxis->ValueToPixel(middle).x(), pYAxis->ValueToPixel(middle).y());
            pDC->LineTo((m_rect.left + m_rect.right) / 2, (m_rect.top + m_rect.bottom) / 2);
        }
    }

    const EBkMode eOldMode = pDC->GetBkMode();
    if (m_bTransparent)
    {
        pDC->SetBkMode(EBkMode::Transparent);
    }
    else
    {
        pDC->FillSolidRect(m_rect, crBack);
        pDC->SetBkMode(EBkMode::Opaque);
    }
    if (m_bBorder)
        pDC->RectangleRect(m_rect);
    const COLORREF crOldBk = pDC->SetBkColor(crBack);
    const COLORREF crOldText = pDC->SetTextColor(pDC->m_bMono ? kBlack : m_crText);

    if (m_bSizing)
        m_Tracker.Draw(pDC);

    SRect rcText = TextRect();
    // Both tests are needed: without a parent widget BeginEdit sets m_bEditing but makes no
    // editor, and the text must still be drawn.
    if (m_bEditing && m_pEdit)
    {
        m_pEdit->setGeometry(rcText.left, rcText.top, rcText.Width(), rcText.Height());
        m_pEdit->show();
    }
    else
    {
        pDC->DrawTextEx(m_strText, rcText, AlignFlags());
    }

    pDC->SetTextColor(crOldText);
    pDC->SetBkColor(crOldBk);
    pDC->SetBkMode(eOldMode);
    pDC->SelectPen(oldPen);
}

void CXGraphLabel::DestroyEdit()
{
    if (m_pEdit)
        delete m_pEdit.data();
    m_pEdit = nullptr;
}

void CXGraphLabel::BeginEdit()
{
    if (!m_bEditable)
        return;
    // An editor still open is dropped without its text being copied; only EndEdit keeps what was
    // typed.
    DestroyEdit();
    m_bSizing = false;
    m_bEditing = true;
    QWidget* pParent = m_pGraph ? m_pGraph->GetChartWidget() : nullptr;
    if (!pParent)
        return;
    auto* pEdit = new QPlainTextEdit(pParent);
    pEdit->setObjectName(QStringLiteral("XGraphLabelEdit"));
    const SRect rc = TextRect();
    pEdit->setGeometry(rc.left, rc.top, rc.Width(), rc.Height());
    pEdit->setFrameShape(QFrame::NoFrame);
    pEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
    pEdit->setFont(CDCEx::ToQFont(m_Font));
    QTextOption option = pEdit->document()->defaultTextOption();
    // Must match AlignFlags, or the text would jump sideways when editing starts or ends.
    option.setAlignment(m_nAlign == 1 ? Qt::AlignHCenter : m_nAlign == 2 ? Qt::AlignRight : Qt::AlignLeft);
    pEdit->document()->setDefaultTextOption(option);
    pEdit->setPlainText(m_strText);
    m_pEdit = pEdit;
    pEdit->show();
    m_pGraph->InvalidateChart();
    pEdit->setFocus();
    pEdit->selectAll();
    pEdit->ensureCursorVisible();
}

void CXGraphLabel::EndEdit()
{
    if (!m_bEditable)
        return;
    // Read before DestroyEdit, which takes the text with it. With no editor the old text stays.
    if (m_pEdit)
        m_strText = m_pEdit->toPlainText();
    DestroyEdit();
    m_bEditing = false;
}

QPlainTextEdit* CXGraphLabel::GetEditControl() const
{
    return m_pEdit.data();
}
