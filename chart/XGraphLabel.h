#pragma once

#include "chart/DCEx.h"
#include "chart/XGraphTextBox.h"

#include <QPointer>
#include <QString>

class QPlainTextEdit;

// A free text on the chart, movable and sizable, edited in place; it may be tied to a series by a
// line from the series' middle point.
class CXGraphLabel : public CXGraphTextBox
{
public:
    CXGraphLabel();
    ~CXGraphLabel() override;
    CXGraphLabel(const CXGraphLabel&) = delete;
    CXGraphLabel& operator=(const CXGraphLabel&) = delete;

    void Draw(CDCEx* pDC) override;
    void BeginEdit() override;
    void EndEdit() override;
    // A new label's rectangle: 100 x 100 pixels centred on the plot.
    static SRect CentredRect(const SRect& rcPlot);
    // The rectangle the text is drawn in: the label's rectangle less one pixel on every side.
    SRect TextRect() const;
    // DrawTextEx flags of the alignment.
    unsigned AlignFlags() const;
    QPlainTextEdit* GetEditControl() const;

    QString m_strText = QStringLiteral(" ");
    // 0 left, 1 centred, 2 right.
    int m_nAlign = 0;
    // The series the label is tied to, -1 none.
    int m_nSerie = -1;

private:
    void DestroyEdit();

    QPointer<QPlainTextEdit> m_pEdit;
};
