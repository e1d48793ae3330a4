#pragma once

#include "chart/DCEx.h"
#include "chart/XGraphObject.h"

#include <QPointer>
#include <QString>

class QMenu;
class QPlainTextEdit;
class QPoint;

// Command of the label's own popup menu item "Properties".
constexpr int ID_XG_LABEL_PROPERTIES = 60006;

// A free text on the chart, movable and sizable, edited in place; it may be tied to a series by a
// line from the series' middle point.
class CXGraphLabel : public CXGraphObject
{
public:
    CXGraphLabel();
    ~CXGraphLabel() override;
    CXGraphLabel(const CXGraphLabel&) = delete;
    CXGraphLabel& operator=(const CXGraphLabel&) = delete;

    void Draw(CDCEx* pDC) override;
    void BeginEdit() override;
    void EndEdit() override;
    // A popup menu with "Properties" at the mouse; choosing it opens the label dialog.
    void InvokeProperties() override;
    // The popup menu at a point of the screen, owned by the chart (null without a chart window);
    // its item opens the label dialog.
    QMenu* ShowPropertiesMenu(const QPoint& ptGlobal);

    void SetFont(const SLogFont& font) { m_Font = font; }

    // A new label's rectangle: 100 x 100 pixels centred on the plot.
    static SRect CentredRect(const SRect& rcPlot);
    // The rectangle the text is drawn in: the label's rectangle less one pixel on every side.
    SRect TextRect() const;
    // DrawTextEx flags of the alignment.
    unsigned AlignFlags() const;
    QPlainTextEdit* GetEditControl() const;

    QString m_strText = QStringLiteral(" ");
    SLogFont m_Font;
    COLORREF m_crBack;
    COLORREF m_crText = 0;
    bool m_bBorder = true;
    bool m_bTransparent = false;
    // 0 left, 1 centred, 2 right.
    int m_nAlign = 0;
    // The series the label is tied to, -1 none.
    int m_nSerie = -1;

private:
    void DestroyEdit();

    QPointer<QPlainTextEdit> m_pEdit;
};
