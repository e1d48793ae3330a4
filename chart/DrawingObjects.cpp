/*
 * Swaps a font, pen or brush into a drawing context for the lifetime of a scoped object, and
 * measures text. Each constructor keeps what the select call returns and the destructor selects it
 * back, so nested selectors must end in reverse order and the context must outlive them. Fonts and
 * solid pens pass through a scaling step first, which computes the print factors if they are not
 * yet valid.
 */
#include "chart/DrawingObjects.h"

#include <cmath>

CQuickFont::CQuickFont(const QString& strFaceName, int nHeight, int nWeight, bool bUnderline, CDCEx* pDC)
    : m_pDC(pDC)
{
    SLogFont font;
    font.strFaceName = strFaceName;
    font.nHeight = nHeight;
    font.nWeight = nWeight;
    font.bUnderline = bUnderline;
    m_oldFont = m_pDC->SelectFont(font);
}

CQuickFont::~CQuickFont()
{
    m_pDC->SelectFont(m_oldFont);
}

SLogFont CFontSelector::ScaledFont(const SLogFont& font, CDCEx* pDC, bool bScale)
{
    if (!pDC->m_bPrinting || !bScale)
        return font;
    if (!pDC->m_bScaleValid)
        pDC->ComputePrintScale();
    SLogFont scaled = font;
    // The cast cuts toward zero: height -12 with factor 4.5 gives -13 * 4.5 = -58.5, so -58.
    scaled.nHeight = static_cast<int>(std::trunc((font.nHeight - 1) * static_cast<double>(pDC->m_fScaleY)));
    scaled.nWidth = static_cast<int>(std::trunc(font.nWidth * static_cast<double>(pDC->m_fScaleX)));
    return scaled;
}

CFontSelector::CFontSelector(const SLogFont& font, CDCEx* pDC, bool bScale) : m_pDC(pDC)
{
    m_oldFont = m_pDC->SelectFont(ScaledFont(font, pDC, bScale));
}

CFontSelector::~CFontSelector()
{
    m_pDC->SelectFont(m_oldFont);
}

SPen CPenSelector::ScaledPen(COLORREF crColor, int nWidth, CDCEx* pDC, EPenStyle eStyle)
{
    SPen pen{eStyle, nWidth, crColor};
    // Other pen styles keep their given width even when printing.
    if (pDC->m_bPrinting && eStyle == EPenStyle::Solid)
    {
        if (!pDC->m_bScaleValid)
            pDC->ComputePrintScale();
        pen.nWidth = static_cast<int>(std::trunc(nWidth * static_cast<double>(pDC->m_fScaleX)));
    }
    return pen;
}

CPenSelector::CPenSelector(COLORREF crColor, int nWidth, CDCEx* pDC, EPenStyle eStyle) : m_pDC(pDC)
{
    m_oldPen = m_pDC->SelectPen(ScaledPen(crColor, nWidth, pDC, eStyle));
}

CPenSelector::~CPenSelector()
{
    m_pDC->SelectPen(m_oldPen);
}

CBrushSelector::CBrushSelector(const SBrush& brush, CDCEx* pDC) : m_pDC(pDC)
{
    m_oldBrush = m_pDC->SelectBrush(brush);
}

CBrushSelector::~CBrushSelector()
{
    m_pDC->SelectBrush(m_oldBrush);
}

QSize GetMultiLineTextExtent(CDCEx* pDC, const QString& strText)
{
    if (!strText.contains(QLatin1Char('\n')))
        return pDC->GetTextExtent(strText);
    // DT_CALCRECT measures without drawing: the width comes from the rectangle it fills, the
    // height from the return value.
    SRect rc;
    const int nHeight = pDC->DrawTextEx(strText, rc, DT_CALCRECT | DT_CENTER | DT_VCENTER);
    return QSize(rc.Width(), nHeight);
}
