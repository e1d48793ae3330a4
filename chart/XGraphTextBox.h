#pragma once

#include "chart/DCEx.h"
#include "chart/XGraphObject.h"

class QMenu;
class QPoint;

// Command of a text box's own popup menu item "Properties".
constexpr int ID_XG_LABEL_PROPERTIES = 60006;

// A box of text on the chart (a free label, a data notation): its font, its colours, its border
// and whether its background shows. A right click inside it after a click on it offers its own
// "Properties" menu, whose item opens the label dialog for it.
class CXGraphTextBox : public CXGraphObject
{
public:
    CXGraphTextBox(const SLogFont& font, COLORREF crBack);

    // A popup menu with "Properties" at the mouse; choosing it opens the label dialog.
    void InvokeProperties() override;
    // The popup menu at a point of the screen, owned by the chart (null without a chart window).
    QMenu* ShowPropertiesMenu(const QPoint& ptGlobal);

    void SetFont(const SLogFont& font) { m_Font = font; }

    SLogFont m_Font;
    COLORREF m_crBack;
    COLORREF m_crText = 0;
    bool m_bBorder = true;
    bool m_bTransparent = false;
};
