// The chart as a picture file and on paper.

#include "chart/XGraph.h"

#include "base/Environment.h"
#include "chart/DCEx.h"
#include "platform/MessageBoxService.h"

#include <QDir>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <vector>

bool CXGraph::SaveBitmap(const QString& strPath)
{
    if (m_Snapshot.isNull() || m_bDrawingIncomplete)
    {
        // The file gets the whole picture, not one step of a picture drawn in steps.
        const int nBudget = m_nPaintBudgetMs;
        m_nPaintBudgetMs = 0;
        m_bBaseDirty = true;
        PaintToSnapshot();
        m_nPaintBudgetMs = nBudget;
    }
    if (m_Snapshot.isNull())
        return false;
    return CEnvironment::SaveWindowAsBitmap(strPath, m_Snapshot);
}

void CXGraph::OnPrint()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Graph"));
    if (!m_strPrintFolder.isEmpty() && QPrinterInfo::availablePrinters().isEmpty())
        printer.setOutputFileName(QDir(m_strPrintFolder).filePath(QStringLiteral("Graph.pdf")));
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("ChartPrintDialog"));
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    if (CMessageBoxService::RunModal(dialog) != IDOK)
        return;
    PrintTo(printer);
}

bool CXGraph::PrintTo(QPrinter& printer)
{
    printer.setDocName(QStringLiteral("Graph"));
    printer.setFullPage(false);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    CDCEx dc(&painter);
    dc.ComputePrintScale();
    // The printable area in screen units: the paint scales every coordinate back to the printer.
    const QRect rcPage = printer.pageLayout().paintRectPixels(printer.resolution());
    m_rcPrint = SRect{0, 0, static_cast<int>(rcPage.width() / dc.m_fScaleX),
                      static_cast<int>(rcPage.height() / dc.m_fScaleY)};
    dc.m_bPrinting = true;
    // The page shows the window's view: the cursor reads there what it reads on the window (its
    // last reading, DrawCursor), and the ranges the page's layout widens to its own steps are the
    // window's again afterwards.
    struct SAxisView
    {
        CXGraphAxis* pAxis;
        double fCurMin;
        double fCurMax;
        double fStep;
    };
    std::vector<SAxisView> aViews;
    for (auto* pAxes : {&m_aXAxes, &m_aYAxes})
        for (CXGraphAxis& axis : *pAxes)
            aViews.push_back({&axis, axis.m_fCurMin, axis.m_fCurMax, axis.m_fStep});
    // The value box is placed and sized on the page's layout; on the window it stays where it was.
    const SRect rcCursorLabel = m_CursorLabel.m_rect;
    const SRect rcCursorTracker = m_CursorLabel.m_Tracker.m_rect;
    m_pPrintDC = &dc;
    PaintToPrinter();
    m_pPrintDC = nullptr;
    painter.end();
    m_CursorLabel.m_rect = rcCursorLabel;
    m_CursorLabel.m_Tracker.m_rect = rcCursorTracker;
    for (const SAxisView& view : aViews)
    {
        view.pAxis->m_fCurMin = view.fCurMin;
        view.pAxis->m_fCurMax = view.fCurMax;
        view.pAxis->m_fStep = view.fStep;
    }
    // The window is laid out anew: the page's layout is no layout of the window.
    Invalidate();
    return true;
}
