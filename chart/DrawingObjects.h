#pragma once

#include "chart/DCEx.h"

#include <QSize>
#include <QString>

// Scoped drawing objects: each selects its object into a drawing context when made and selects
// the previous one back when it goes.

// A font made from face name, height, weight and underline flag (no italic, no turn).
class CQuickFont
{
public:
    CQuickFont(const QString& strFaceName, int nHeight, int nWeight, bool bUnderline, CDCEx* pDC);
    ~CQuickFont();
    CQuickFont(const CQuickFont&) = delete;
    CQuickFont& operator=(const CQuickFont&) = delete;

private:
    CDCEx* m_pDC;
    SLogFont m_oldFont;
};

// Selects a font; on a printing context with bScale it selects a copy whose height is
// (height - 1) times the vertical factor and whose width is width times the horizontal factor.
class CFontSelector
{
public:
    CFontSelector(const SLogFont& font, CDCEx* pDC, bool bScale = true);
    ~CFontSelector();
    CFontSelector(const CFontSelector&) = delete;
    CFontSelector& operator=(const CFontSelector&) = delete;

    // The font as it was selected (scaled when printing).
    static SLogFont ScaledFont(const SLogFont& font, CDCEx* pDC, bool bScale);

private:
    CDCEx* m_pDC;
    SLogFont m_oldFont;
};

// Selects a pen; a solid pen on a printing context gets width times the horizontal factor.
class CPenSelector
{
public:
    CPenSelector(COLORREF crColor, int nWidth, CDCEx* pDC, EPenStyle eStyle = EPenStyle::Solid);
    ~CPenSelector();
    CPenSelector(const CPenSelector&) = delete;
    CPenSelector& operator=(const CPenSelector&) = delete;

    static SPen ScaledPen(COLORREF crColor, int nWidth, CDCEx* pDC, EPenStyle eStyle);

private:
    CDCEx* m_pDC;
    SPen m_oldPen;
};

class CBrushSelector
{
public:
    CBrushSelector(const SBrush& brush, CDCEx* pDC);
    ~CBrushSelector();
    CBrushSelector(const CBrushSelector&) = delete;
    CBrushSelector& operator=(const CBrushSelector&) = delete;

private:
    CDCEx* m_pDC;
    SBrush m_oldBrush;
};

// Size of a text in the selected font: a text with line feeds is measured as the lines it makes
// (width and height of the laid-out block, in device units), any other as one line.
QSize GetMultiLineTextExtent(CDCEx* pDC, const QString& strText);
