#pragma once

#include "chart/ChartTypes.h"
#include "chart/ISerieGraph.h"
#include "chart/Markers.h"
#include "chart/XGraphAxis.h"
#include "chart/XGraphDataSerie.h"
#include "chart/XGraphLabel.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QWidget>

#include <array>
#include <deque>
#include <memory>
#include <vector>

class CDCEx;
class CXGraphDataNotation;

// Interaction modes of the chart.
enum EXGMode : int
{
    XG_MODE_NONE = 0,
    XG_MODE_ZOOM = 1,
    XG_MODE_PAN = 3,
    XG_MODE_CURSOR = 4,
    XG_MODE_EDIT = 7,
    XG_MODE_MEASURE = 8,
};

// Commands of the chart.
constexpr int ID_XG_RESET_MODE = 60000;
constexpr int ID_XG_INSERT_LABEL = 60001;
constexpr int ID_XG_ZOOM = 60002;
constexpr int ID_XG_AUTOSCALE = 60003;
constexpr int ID_XG_PAN = 60004;
constexpr int ID_XG_OBJECT_PROPERTIES = 60005;
constexpr int ID_XG_PRINT = 60007;
constexpr int ID_XG_LINEAR_TREND = 60009;
constexpr int ID_XG_CUBIC_TREND = 60010;
constexpr int ID_XG_CURSOR = 60011;
constexpr int ID_XG_PROPERTIES = 60012;
constexpr int ID_XG_ZOOM_BACK = 60013;
constexpr int ID_XG_MEASURE = 60014;
constexpr int ID_XG_EDIT = 60015;

// What the chart tells its owner; the numbers are the chart's message numbers.
enum EXGNotification : unsigned
{
    WM_XG_YAXIS_CLICKED = 1025,
    WM_XG_XAXIS_CLICKED = 1026,
    WM_XG_SERIE_CLICKED = 1027,
    WM_XG_YAXIS_DBLCLK = 1028,
    WM_XG_XAXIS_DBLCLK = 1029,
    WM_XG_SERIE_DBLCLK = 1030,
    WM_XG_BACKGROUND_DBLCLK = 1031,
    WM_XG_CONTEXT_MENU = 1032,
    WM_XG_CURSOR_MOVED = 1033,
    WM_XG_ZOOM_CHANGED = 1034,
    WM_XG_POINT_MOVED = 1035,
    WM_XG_SERIE_HOVER = 1036,
    // The properties command, handed on to the owner.
    XG_NOTIFY_PROPERTIES = ID_XG_PROPERTIES,
};

// A data point dragged in edit mode: its series and point, its Y before and after the step.
struct PointMoveRecord
{
    std::int32_t nSerie = -1;
    std::int32_t nPoint = -1;
    double fOldY = 0.0;
    double fNewY = 0.0;
};

// One notification: the axis or series index it names (-1 none, 0 where it names nothing) and,
// for a dragged point, the step.
struct SXGNotification
{
    EXGNotification eMessage = WM_XG_CONTEXT_MENU;
    int nParam = 0;
    PointMoveRecord move;
};

// A measurement between two data points: series and point of each end.
struct MeasurePair
{
    std::int32_t nSerie1 = 0;
    std::int32_t nPoint1 = 0;
    std::int32_t nSerie2 = 0;
    std::int32_t nPoint2 = 0;
};

// One line of the legend and the series it names.
// What lies under a point of the chart, in the order the mouse reaches them.
enum class EGraphHitKind
{
    None,
    MarkerLine, // the grip band of an axis' marker line
    Axis,
    Object, // a label or notation, by its index among the chart's elements
    Serie,
    LegendLine, // by its index among the legend's lines
};

struct SGraphHit
{
    EGraphHitKind eKind = EGraphHitKind::None;
    EAxisKind eAxis = EAxisKind::X; // for a marker line or an axis
    int nIndex = -1;                // the axis, element, series or legend line
    int nMarker = -1;               // the marker line of the axis

    bool operator==(const SGraphHit&) const = default;
};

struct LegendHit
{
    SRect rc;
    const CXGraphDataSerie* pSerie = nullptr;
};

// Colours of new series, taken in turn (entries 2 and 4 are the same green).
inline constexpr std::array<COLORREF, 12> DefaultSerieColors = {
    0xFF0000, 0x0000FF, 0x008000, 0x4F4F2F, 0x008000, 0x00FF00,
    0x808000, 0xFFFF00, 0x0A6CE3, 0x800000, 0x800080, 0xFF00FF,
};

// The chart control: data series drawn against X and Y axes, with a legend, labels, data notations,
// a cursor with its value box, a zoom rectangle and measurements.
//
// It paints in two layers. The background, the legend, the axes, the series and their markers are
// drawn into a picture that is kept until a range, the size, a series' points or a setting
// changes; every paint puts the cursor, the zoom rectangle, the measurements, the labels and the
// notations on top of a copy of it. The combined picture is the snapshot of the last paint. So a
// mouse move repaints in the time of a picture copy, however long the curves are.
//
// Whoever changes a setting directly (a colour, the legend, a series' or an axis' settings) calls
// Invalidate() afterwards; ranges, sizes and points the chart notices itself.
class QPrinter;

class CXGraph : public QWidget, public ISerieGraph
{
    Q_OBJECT

public:
    explicit CXGraph(QWidget* pParent = nullptr);
    ~CXGraph() override;
    CXGraph(const CXGraph&) = delete;
    CXGraph& operator=(const CXGraph&) = delete;

    // ---- series and axes ----

    // Registers points as series nSerie (== the series count appends one) drawn through X axis
    // nXAxis and Y axis nYAxis (== their count appends one). Null, and nothing changed, without
    // points or with an index beyond the count.
    CXGraphDataSerie* SetData(const TDataPoint* pPoints, int nCount, int nSerie, int nXAxis, int nYAxis,
                              bool bFitAxes, bool bCopyPoints = false, bool bAutoRange = false);
    void FitAxesToSerie(int nXAxis, int nYAxis, int nSerie);
    bool DeleteSerie(int i);
    void ShowSerie(int i, bool bShow);
    bool SelectSerie(int i);
    bool SelectXAxis(int i);
    bool SelectYAxis(int i);

    // Element i; the index must be valid. A reference is good until the next series or axis is
    // added or deleted.
    CXGraphDataSerie& GetSerie(int i) override;
    CXGraphAxis& GetXAxis(int i);
    CXGraphAxis& GetYAxis(int i);
    int GetSerieIndex(const CXGraphDataSerie* pSerie) const override;
    int GetXAxisIndex(const CXGraphAxis* pAxis) const;
    int GetXAxisCount() const { return static_cast<int>(m_aXAxes.size()); }
    int GetYAxisCount() const { return static_cast<int>(m_aYAxes.size()); }

    // ---- labels and notations ----

    CXGraphLabel* InsertLabel(const QString& strText);
    void OnInsertLabel();
    CXGraphDataNotation* InsertDataNotation(int nSerie, int nPoint);
    // Takes an element off the chart and deletes it; the cursor label stays.
    bool DeleteObject(CXGraphObject* pObject);
    // Takes the notations made on the points of series nSerie off the chart (its points are
    // gone: a new recording); the number taken off.
    int DeleteDataNotations(int nSerie);

    // ---- trends ----

    void OnLinearTrend();
    void OnCubicTrend();

    // ---- painting ----

    // Repaints everything, the kept picture included.
    void Invalidate();
    // Repaints only what lies on top of the kept picture (cursor, zoom rectangle, measurements,
    // labels, notations).
    void RedrawOverlay();
    // Draws the whole chart into a drawing context (a printer, a picture) over the rectangle.
    void DrawChart(CDCEx* pDC, const SRect& rc);
    // The picture of the last paint.
    const QImage& GetSnapshot() const { return m_Snapshot; }
    // Paints now as a paint of the window would, without a window on screen: into the snapshot,
    // or onto the printer's page while m_pPrintDC is set. The snapshot is the whole picture.
    const QImage& PaintToSnapshot();
    // The same as one turn of the window's paints: a curve drawn anew in steps (see
    // SetPaintBudget) may be drawn in part.
    const QImage& PaintStepToSnapshot();
    // Writes the picture of the last paint (cursor, zoom rectangle, labels and notations included)
    // as a BMP file; before the first paint the chart is painted into a picture first. False when
    // the file cannot be created, written or closed (the previous file then stays as it was).
    bool SaveBitmap(const QString& strPath);
    // The print command (ID_XG_PRINT): the print dialog, then the chart alone on one page, scaled
    // to the printable area. Nothing happens when the dialog is cancelled.
    void OnPrint();
    // Prints the chart on one page of a printer that is set up already; false when the page could
    // not be started.
    bool PrintTo(QPrinter& printer);
    // How often the kept picture was drawn anew.
    int GetBaseRebuildCount() const { return m_nBaseRebuilds; }

    // Series that keep their picture from paint to paint (those whose points are not in rising x
    // order) draw it anew after a change of the axes or the size in steps: the paints of one turn
    // of the event loop spend about this many milliseconds on it and leave the rest to a paint in
    // the next turn, which the chart asks for. 0: every paint draws everything.
    void SetPaintBudget(int nMilliseconds) { m_nPaintBudgetMs = nMilliseconds; }
    // The last paint drew every series whole (no series left part of its points for a later paint).
    bool IsDrawingComplete() const { return !m_bDrawingIncomplete; }
    // For a series drawing in steps: the time of this paint is spent.
    bool IsPaintBudgetSpent() const override;
    // A series left part of its points for the next paint.
    void MarkDrawingIncomplete() override { m_bDrawingIncomplete = true; }
    // A picture for the paint: in a paint in steps one made ready on the worker, null while there
    // is none yet (the paint goes on in a later one); else made here.
    QImage PreparedImage(const void* pOwner, QSize size, QImage::Format eFormat) override;
    QImage PrefetchedImage(const void* pOwner, QSize size, QImage::Format eFormat) override;
    bool IsEditingPoints() const override { return m_nInteraction == XG_MODE_EDIT; }

    // ---- IXGraph ----

    SRect GetPlotRect() const override { return m_rcPlot; }
    COLORREF GetInnerAreaColor() const override { return m_crInnerArea; }
    bool IsChartVisible() const override { return isVisible(); }
    QChar GetDecimalSeparator() const override { return m_chDecimalSeparator; }
    // The owner gives the user's decimal separator; axis labels and the value box write it.
    void SetDecimalSeparator(QChar chSeparator) { m_chDecimalSeparator = chSeparator; }
    int GetSerieCount() const override { return static_cast<int>(m_aSeries.size()); }
    bool GetSerieInfo(int nSerie, SSerieInfo& info) const override;
    int GetAxisCount(EAxisKind eKind) const override;
    CXGraphAxis* GetAxis(EAxisKind eKind, int nIndex) override;
    int GetAxisIndex(const CXGraphAxis* pAxis) const override { return GetXAxisIndex(pAxis); }
    void InvalidateChart() override { Invalidate(); }
    QWidget* GetChartWidget() override { return this; }
    // The label dialog, modal, for the label or notation whose "Properties" item was chosen.
    void OpenLabelDialog(CXGraphTextBox& box) override;

    // ---- interaction (modes, hit test, view tools) ----

    // The mode operations. Reset always acts; the others only while m_bInteraction is set.
    void OnResetMode();
    void OnZoomMode();
    void OnAutoScale();
    void OnPanMode();
    void OnCursorMode();
    void OnMeasureMode();
    void OnEditMode();
    void OnZoomBack();
    void OnObjectProperties();
    void OnProperties();
    // Runs one of the chart's commands by its number; false for a number the chart does not know
    // (printing goes through the print job, not through here).
    bool OnCommand(int nId);
    // The testing pass (bTestOnly) reports whether something lies under m_ptMouse; the selecting
    // pass selects, notifies and returns false. Nothing happens while m_bInteraction is clear.
    bool HitTestObjects(bool bDoubleClick, bool bTestOnly);
    // What lies under a point, changing nothing: the axes with their marker lines' grip bands
    // (AxisHitAt), else the elements, series and legend lines of the plot (PlotHitAt).
    SGraphHit HitAt(const QPoint& pt) const;
    SGraphHit AxisHitAt(const QPoint& pt) const;
    SGraphHit PlotHitAt(const QPoint& pt) const;
    // The first visible series whose last drawing passes near the point, -1 none.
    int SerieUnder(const QPoint& pt) const;
    void ZoomToRect();
    void PanAxes(int x, int y);
    // The wheel scrolls the X axes, with Shift the Y axes, by a tenth of their span.
    bool OnMouseWheel(bool bShift, int nDelta);
    // Home, the arrows and the keypad's plus and minus; false for any other key.
    bool OnKeyUp(int nKey, bool bKeypad);
    // Moves the point's row onto the nearest series point in its column and records the series
    // and point as the first end (the point is m_ptDown) or the second end of the measurement.
    void SnapPoint(QPoint& point);
    // Finds the series and point under the cursor column (and moves m_ptMouse's row there when
    // it snaps); what the cursor and its value box show.
    void UpdateCursorPosition();
    // The value box's text from the cursor's readings, sized to it on the drawing context (none:
    // the size stays).
    void DrawCursorLabel(CDCEx* pDC);

    void DrawMeasurement(CDCEx* pDC, const SRect& rc);
    // The mouse as the chart's handlers take it (the Qt events call these).
    void OnLButtonDown(const QPoint& pt);
    void OnLButtonUp(const QPoint& pt);
    void OnLButtonDblClk(const QPoint& pt);
    void OnRButtonDown(const QPoint& pt);
    void OnRButtonUp(const QPoint& pt);
    void OnMouseMove(const QPoint& pt, bool bLeftDown, bool bRightDown);
    // The Delete key: removes the element whose resize frame shows (never the cursor label).
    bool OnDeleteKey();

private:
    // The steps of HitTestObjects: the hover test, and acting on what a click hit.
    SRect MarkerGrip(const CXGraphAxis& axis, int nMarker, bool bY) const;
    bool WalkMarkers(CXGraphAxis& axis, bool bY, int& nDragMarker, const QPoint& pt, bool bHover);
    bool FollowMarkerDrag(const QPoint& pt);
    bool HoverAt(const QPoint& pt);
    void ActOnPoint(const QPoint& pt, bool bDoubleClick);
    bool ActOnAxes(const QPoint& pt, bool bDoubleClick);
    bool ActOnObjects(const QPoint& pt, bool bDoubleClick, bool& rbHit);
    void SelectSerieAt(int nSerie, const QPoint& pt, bool bDoubleClick);
    void DragEditedPoint(const QPoint& pt);
    void ActOnLegend(const QPoint& pt, bool bDoubleClick);
    // The element drawn on top at the point, null none.
    CXGraphObject* ObjectUnder(const QPoint& pt) const;
    // The selecting pass of a click in cursor mode.
    void SelectInCursorMode(const QPoint& pt);

public:
    // ---- data ----

    std::array<PFN_MARKER, MARKER_COUNT> m_apfnMarker = kMarkerTable;
    COLORREF m_crBackground;
    COLORREF m_crInnerArea;
    COLORREF m_crPlotArea;
    // The chart always paints through pictures; the flag is kept for the property page.
    bool m_bDoubleBuffer = true;
    bool m_bShowLegend = true;
    bool m_bInteraction = true;
    QChar m_chDecimalSeparator = QLatin1Char('.');
    // Where the print dialog proposes a file when there is no printer to print on; empty for the
    // dialog's own choice.
    QString m_strPrintFolder;
    bool m_bCursorDrawing = false;
    // 0 legend at the left, 1 at the right; any other value draws no legend box.
    int m_nLegendPos = 1;
    bool m_bCursorSnap = true;
    int m_nCursorSnapDist = 10;
    // Bit 1 horizontal line, bit 2 vertical line, bit 4 value box.
    int m_nCursorStyle = 7;
    // The printer's drawing context while a print job paints the chart.
    CDCEx* m_pPrintDC = nullptr;
    // Resize frame of the element being sized.
    CRectTracker* m_pActiveTracker = nullptr;
    SRect m_rcPlot;
    SRect m_rcMeasure;
    SRect m_rcPrint;
    QPoint m_ptPanAnchor;
    EXGMode m_nInteraction = XG_MODE_NONE;
    int m_nSnapSerie = -1;
    int m_nSnapSerie2 = 0;
    int m_nLeftMargin = 5;
    int m_nTopMargin = 5;
    int m_nRightMargin = 5;
    int m_nBottomMargin = 5;
    int m_nAxisSpace = 5;
    int m_nCursorSerie = -1;
    SRect m_rcZoom;
    QPoint m_ptDown;
    QPoint m_ptLastCursor;
    QPoint m_ptUp;
    QPoint m_ptMouse;
    bool m_bLButtonDown = false;
    bool m_bRButtonDown = false;
    bool m_bOverObject = false;
    double m_fEditValue = 0.0;
    bool m_bShowEditValue = false;
    int m_nSelectedSerie = -1;
    double m_fCursorX = 0.0;
    double m_fCursorY = 0.0;
    CXGraphLabel m_CursorLabel;
    MeasurePair m_PendingMeasure;
    std::vector<MeasurePair> m_aMeasures;
    std::vector<LegendHit> m_aLegendHits;
    std::deque<CXGraphDataSerie> m_aSeries;
    std::deque<CXGraphAxis> m_aXAxes;
    std::deque<CXGraphAxis> m_aYAxes;
    // The cursor label first, then labels and notations in the order they were added.
    std::vector<CXGraphObject*> m_Objects;
    CXGraphObject* m_pObjectAtDown = nullptr;

Q_SIGNALS:
    // Every notification to the owner; an owner that wants them handled after the chart's own
    // handler has returned connects queued.
    void Notify(const SXGNotification& notification);

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void wheelEvent(QWheelEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void keyReleaseEvent(QKeyEvent* pEvent) override;

private:
    // What the kept picture was drawn from, beyond the settings that Invalidate() reports.
    struct SBaseState
    {
        int nWidth = 0;
        int nHeight = 0;
        std::vector<double> afAxisRanges;
        std::vector<std::uintptr_t> anSeries;
        friend bool operator==(const SBaseState&, const SBaseState&) = default;
    };

    void AddTrend(bool bCubic);
    bool SerieIndexValid(int i) const { return i >= 0 && i < GetSerieCount(); }
    void DropStaleSerieIndices();

    bool PaintToPrinter();
    SBaseState CurrentBaseState() const;
    // False, with nothing drawn, while a paint in steps waits for the memory of a new size.
    bool RenderBase();
    void ComposeFrame();
    // The marks on top of the base (bBase: the base is drawn), into the snapshot.
    void ComposeOverlay(bool bBase);
    void QueueFollowUp(int nDelayMs = 0);
    // Something is drawn on top of the base (view tools' marks, measurements, objects, a value).
    bool HasOverlay() const;
    // The layers in paint order; both expect the drawing context's state saved by the caller.
    void DrawBaseLayer(CDCEx* pDC, const SRect& rc);
    // The base layer's two parts: what lies under the series (backgrounds, legend, axes, laid
    // out), then the series and their markers.
    void DrawBackdrop(CDCEx* pDC, const SRect& rc);
    // All series, or from series nFirst on (the series' count: the markers) in a step that goes
    // on where the last one stopped. A paint in steps whose series all draw at once stops between
    // two series when its time is spent, and the next step goes on with the next series on the
    // base as it stands; the series are drawn in the same order, so the last step leaves the
    // picture one drawing would.
    void DrawSeriesLayer(CDCEx* pDC, int nFirst = -1);
    void DrawOverlayLayer(CDCEx* pDC);
    void DrawLegend(CDCEx* pDC, SRect& rcInner);
    void LayoutAxes(CDCEx* pDC, const SRect& rcInner);

    // Hooks of the view tools (zoom, cursor, measurement), drawn on top of the series.
    void DrawMeasure(CDCEx* pDC, const SRect& rc, const MeasurePair& measure);
    void DrawZoomRect(CDCEx* pDC);
    void DrawCursor(CDCEx* pDC);

    // The cursor's readings where it stands on the chart's present layout (m_ptMouse, snapped).
    // They are what its value box shows.
    void ReadCursor();
    // Where the held readings lie on the present layout; sets the snapped series and point from
    // them.
    QPoint HeldCursorPoint();
    // The current range of every X axis, then of every Y axis (minimum, maximum).
    std::vector<double> CurrentRanges() const;
    // The user moved the cursor or changed a range: it reads where it stands again.
    void ReleaseCursor()
    {
        m_bCursorHeld = false;
        m_CursorReading.size = QSize();
    }

    // Interaction helpers.
    void Post(EXGNotification eMessage, int nParam, const PointMoveRecord& move = {});
    void HideCursorLabel();
    void UpdateZoomRect();
    void UpdateCursorShape(const QPoint& pt);
    void DrawCursorImage(CDCEx* pDC, const QPoint& pt);
    bool TrackerPress(const QPoint& pt);
    void TrackerMove(const QPoint& pt);
    void TrackerRelease(const QPoint& pt);

    // Drags of this chart: the marker line index on the Y and on the X axes, the series and point
    // of edit mode (-1 none), and the element whose resize frame follows the mouse.
    int m_nDragYMarker = -1;
    int m_nDragXMarker = -1;
    int m_nDragSerie = -1;
    int m_nDragPoint = -1;
    CXGraphObject* m_pTracking = nullptr;
    int m_nTrackHandle = -1;
    QPoint m_ptTrackStart;
    SRect m_rcTrackStart;

    // What the cursor reads: the value of every X axis at its column and of every Y axis at its
    // row, the series it snapped to (-1 none) and the X and Y of that series' point; the point it
    // was read at, and the size and the axes' ranges of the chart it was read on.
    struct SCursorReading
    {
        QPoint pt;
        QSize size;
        std::vector<double> afRanges;
        std::vector<double> afX;
        std::vector<double> afY;
        int nSnapSerie = -1;
        double fCursorX = 0.0;
        double fCursorY = 0.0;
    };
    SCursorReading m_CursorReading;
    // The cursor keeps the values it reads through a new layout of the chart (another size, and
    // back; a printed page): it is drawn where those values lie and its box reads them, until the
    // user moves it or changes a range.
    bool m_bCursorHeld = false;

    std::vector<std::unique_ptr<CXGraphObject>> m_aOwnedObjects;
    QImage m_Base;
    QImage m_Frame;
    QImage m_Snapshot;
    bool m_bBaseDirty = true;
    // A picture drawn in steps goes on in the next paint: the base is drawn again, but what lies
    // under the series is as it was.
    bool m_bStepPending = false;
    // What lay under the series at the last full drawing of the base, and the drawing state the
    // series were drawn with; kept for a chart whose pictures come in steps.
    QImage m_Backdrop;
    CDCEx::SDrawingState m_BackdropState;
    // The series the next step of a picture drawn in steps goes on with on the base (the series'
    // count: their markers), and the drawing state it goes on with; -1 when none.
    int m_nSeriesResume = -1;
    CDCEx::SDrawingState m_SeriesState;
    SBaseState m_BaseState;
    int m_nBaseRebuilds = 0;
    int m_nPaintBudgetMs = 10;
    QElapsedTimer m_PaintClock;
    // Since when the chart waits for a picture made ready on the worker (CPreparedImages).
    QElapsedTimer m_PreparedWait;
    int m_nPreparedMisses = 0;
    // m_Backdrop holds what lay under the series at the last full drawing.
    bool m_bBackdropValid = false;
    bool m_bDrawingIncomplete = false;
    bool m_bPaintingBase = false;
    bool m_bFollowUpQueued = false;
    // The last paint's snapshot lacks the marks on top (the window got them directly).
    bool m_bOverlayPending = false;
};
