#pragma once

#include "display/DataManager.h"

#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

class CChartPage;
class CNiceSliderCtrl;
class CRangeSlider;
class CWindowTimers;
class CXGraph;
class CXGraphDataSerie;
class CXGraphLabel;
class QMenu;
struct SXGNotification;
enum class ERangeChange : int;
enum class ESliderScroll : int;

// One text of the chart's property dialog: -1 the dialog's title, -2 the caption of the page's
// tab, any other value a control on the page.
struct DLGTEXTELEMENT
{
    int nId = 0;
    QString strText;
};
using DlgTextTable = std::vector<DLGTEXTELEMENT>;

// How the X window follows the recording.
enum class EXRangeMode : int
{
    Whole = 0,  // the whole recorded range
    Scroll = 1, // a window of the scroll width that ends at the newest X
};

// Commands of the diagram's context menu.
enum EDiagramCommand : int
{
    ID_DIAGRAM_SELECT = 4000,
    ID_DIAGRAM_ZOOM_IN = 60001,
    ID_DIAGRAM_ZOOM_OUT = 60002,
    ID_DIAGRAM_PAN = 60003,
    ID_DIAGRAM_CURSOR = 60004,
    ID_DIAGRAM_GRID = 60005,
    ID_DIAGRAM_FIT_X = 60006,
    ID_DIAGRAM_FIT_Y = 60007,
    ID_DIAGRAM_LEGEND = 60008,
    ID_DIAGRAM_CURVE_ON_OFF = 60009,
    ID_DIAGRAM_MEASURE = 60010,
    ID_DIAGRAM_RESET = 60011,
    ID_DIAGRAM_PROPERTIES = 60012,
};

// The diagram window: the chart with the position slider above it and the interval slider below
// it, and the curve store the chart draws from.
//
// The X axis shows a window [from, to] of the recorded X range. The position slider (0..10000)
// puts the window's right end at a fraction of the largest recorded X, the interval slider sets
// both ends, and the form view sets the window directly or asks it to follow the newest X (scroll
// mode). Slider moves only note the new window and arm a 50 ms timer, so a fast drag repaints a
// few times, not on every step.
//
// The store's arrays are the chart's points: a curve is shown by handing its array to the chart,
// and a curve whose array the store replaces is handed over again before the old one goes.
class CGraphicDisplayWnd : public QWidget
{
public:
    static constexpr int ID_POSITION_SLIDER = 4711;
    static constexpr int ID_INTERVAL_SLIDER = 4712;
    static constexpr int SLIDER_RANGE = 10000;
    // Timers of the window.
    static constexpr unsigned int TIMER_REDRAW = 1;
    static constexpr unsigned int TIMER_TIP_SHOW = 2;
    static constexpr unsigned int TIMER_TIP_HIDE = 3;

    CGraphicDisplayWnd();
    ~CGraphicDisplayWnd() override;
    CGraphicDisplayWnd(const CGraphicDisplayWnd&) = delete;
    CGraphicDisplayWnd& operator=(const CGraphicDisplayWnd&) = delete;

    // Makes the chart, the sliders and the ten curves (hidden and empty) inside pParent. False when
    // the chart existed already.
    bool Create(QWidget* pParent, int nId);

    // Sizes the store for a recording: nMaxPoints for each channel in use (A, B, C, D, P1, P2), and
    // from then on points are taken. False when the store refused the sizing (its message shown).
    bool ReallocateStorage(int nMaxPoints, std::span<const bool> abChannelInUse);
    // Appends a point; the curve's new point count, 0 before the storage is sized, -1 when the
    // store takes no point for the curve.
    int AddPoint(int nCurve, double x, double y);
    // Hands the curve's points to the chart: shown or hidden, its Y axis visible or not, and with
    // bRange the axes fitted to the curve.
    void showCurve(int nCurve, bool bShow, bool bAxis, bool bRange);
    // The chart draws the curve (its series is visible).
    bool IsCurveShown(int nCurve) const;
    bool ClearCurve(int nCurve);
    void SetXRange(double a, double b);
    void RefreshXRange(EXRangeMode eMode);
    void SetScrollWidth(double fWidth);
    bool SaveGraphBitmap(const QString& strPath);
    // The chart's series of the curve (the caller gives a valid curve), null without a chart.
    CXGraphDataSerie* GetSerie(int nCurve);
    int GetCurvePointCount(int nCurve);
    static QString GetVersion() { return QStringLiteral("1.01"); }
    void RedrawGraph();
    // While held, a redraw only marks the chart for the next paint; the last release repaints it
    // once when any redraw was asked for meanwhile. A recording's start sets some thirty curve and
    // axis properties, each of which repaints the whole chart on its own.
    class CRedrawHold
    {
    public:
        explicit CRedrawHold(CGraphicDisplayWnd* pWnd);
        ~CRedrawHold();
        CRedrawHold(const CRedrawHold&) = delete;
        CRedrawHold& operator=(const CRedrawHold&) = delete;

    private:
        CGraphicDisplayWnd* m_pWnd;
    };

    // ---- curve and axis properties
    void SetCurveColor(int nCurve, unsigned int crColor);
    void SetCurveName(int nCurve, const QString& strName);
    void SetCurveLineWidth(int nCurve, int nWidth);
    void SetAxisColor(int nAxis, unsigned int crColor);
    void SetAxisFormat(int nAxis, const QString& strFormat);
    void SetAxisLabel(int nAxis, const QString& strLabel);
    void SetAxisAutoScale(int nAxis, bool bAuto);
    void SetXAxisLabel(const QString& strLabel);
    // Every axis chooses its own tick step again (scrolling and the cursor switch that off).
    void RestoreAutoStep();
    void SetDecimalSeparator(QChar chSeparator);

    // ---- context menu texts; an empty text removes the item
    void SetMenuText(EDiagramCommand eCommand, const QString& strText);
    QString MenuText(EDiagramCommand eCommand) const;
    void SetMenuTextSelect(const QString& s) { SetMenuText(ID_DIAGRAM_SELECT, s); }
    void SetMenuTextZoomIn(const QString& s) { SetMenuText(ID_DIAGRAM_ZOOM_IN, s); }
    void SetMenuTextZoomOut(const QString& s) { SetMenuText(ID_DIAGRAM_ZOOM_OUT, s); }
    void SetMenuTextPan(const QString& s) { SetMenuText(ID_DIAGRAM_PAN, s); }
    void SetMenuTextCursor(const QString& s) { SetMenuText(ID_DIAGRAM_CURSOR, s); }
    void SetMenuTextGrid(const QString& s) { SetMenuText(ID_DIAGRAM_GRID, s); }
    void SetMenuTextFitX(const QString& s) { SetMenuText(ID_DIAGRAM_FIT_X, s); }
    void SetMenuTextFitY(const QString& s) { SetMenuText(ID_DIAGRAM_FIT_Y, s); }
    void SetMenuTextLegend(const QString& s) { SetMenuText(ID_DIAGRAM_LEGEND, s); }
    void SetMenuTextCurveOnOff(const QString& s) { SetMenuText(ID_DIAGRAM_CURVE_ON_OFF, s); }
    void SetMenuTextMeasure(const QString& s) { SetMenuText(ID_DIAGRAM_MEASURE, s); }
    void SetMenuTextReset(const QString& s) { SetMenuText(ID_DIAGRAM_RESET, s); }
    void SetMenuTextProperties(const QString& s) { SetMenuText(ID_DIAGRAM_PROPERTIES, s); }
    // The chart's own output commands at the end of the menu (empty texts leave them out): print
    // the chart alone, save its picture as a BMP file.
    void SetChartOutputMenuTexts(const QString& strPrint, const QString& strSavePicture,
                                 const QString& strSaveFailed);
    // Where the chart's own save and print dialogs open (asked each time one opens).
    void SetOutputFolderSource(std::function<QString()> fnFolder) { m_fnOutputFolder = std::move(fnFolder); }
    QString OutputFolder() const { return m_fnOutputFolder ? m_fnOutputFolder() : QString(); }
    // The chart's picture to a chosen BMP file; false (with a message) when it cannot be written.
    bool SaveChartPictureAs(const QString& strPath);

    // ---- texts of the chart's property dialog pages
    // The three tables in the current language: the window's title and each page's captions.
    void LoadDialogTexts();
    void SetAxisDialogTexts(const DlgTextTable& table) { m_aAxisTexts = table; }
    void SetChartDialogTexts(const DlgTextTable& table) { m_aChartTexts = table; }
    void SetCurveDialogTexts(const DlgTextTable& table) { m_aCurveTexts = table; }
    const DlgTextTable& AxisDialogTexts() const { return m_aAxisTexts; }
    const DlgTextTable& ChartDialogTexts() const { return m_aChartTexts; }
    const DlgTextTable& CurveDialogTexts() const { return m_aCurveTexts; }
    // Shows the chart's property dialog (made once with the chart, hidden until asked for) and
    // gives it the texts of the three tables.
    void ShowPropertyDialog();
    CChartPage* ChartPage() const { return m_pChartPage; }

    // ---- what the chart and the sliders report
    // The position slider moved (a drag step, a key, the end of a drag).
    void OnHScroll();
    // The interval slider changed.
    void OnIntervalChange();
    // The chart's X axis was zoomed or panned.
    void OnZoomChanged();
    // The series under the mouse, -1 none.
    void OnSerieHover(int nSerie);
    // The tip's first line in the current language.
    void LoadTipTexts();
    // Right click on the chart: the menu at the global position.
    void OnContextMenu(const QPoint& ptGlobal);
    // The commands of the context menu.
    void OnCommand(int nCommand);
    void OnTimer(unsigned int nId);

    // The items the context menu would show now, in order (0 for the separator).
    std::vector<int> ContextMenuItems() const;

    // ---- state, for the form view and for tests
    CDataManager* DataManager() { return m_pDataManager.get(); }
    CXGraph* Graph() { return m_pGraph; }
    CNiceSliderCtrl* PositionSlider() { return m_pSlider; }
    CRangeSlider* IntervalSlider() { return m_pRangeSlider; }
    CWindowTimers& Timers() { return *m_pTimers; }
    double XFrom() const { return m_dXFrom; }
    double XTo() const { return m_dXTo; }
    double ScrollWidth() const { return m_dScrollWidth; }
    int SliderPos() const { return m_nSliderPos; }
    EXRangeMode RangeMode() const { return m_eRangeMode; }
    bool IsStorageReady() const { return m_bStorageReady; }
    bool IsTipShown() const { return m_bTipShown; }
    CXGraphLabel* TipLabel() { return m_pTipLabel; }
    // The storage message of AddPoint appears once per run; tests start a new "run".
    static void ResetStorageMessage();

    int m_nSliderHeight = 20;
    int m_nRangeSliderHeight = 20;
    int m_nRangeSliderPlacement = 0; // 1 = interval slider band at the top
    int m_nSliderPlacement = 1;      // 1 = position slider band at the top
    unsigned int m_crChartInner = 0xFFFFFF;
    unsigned int m_crChartBackground = 0x7F7F7F;
    unsigned int m_crChartOuter = 0xC0C0C0;
    QString m_strTipTitle = QStringLiteral("Kurve %1");
    QString m_strTipFormat = QStringLiteral("%1 %2\r\n%3 %4");
    int m_nTipDelay = 2000;
    int m_nTipHideDelay = 3000;
    int m_nTipWidth = 100;
    int m_nTipHeight = 50;

protected:
    void resizeEvent(QResizeEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    struct SLayout
    {
        QRect rcSlider;
        QRect rcRangeSlider;
        QRect rcChart;
    };
    SLayout ComputeLayout() const;
    void LayOutChildren();
    bool HasXAxis() const;
    // X axis 0 and the curve's Y axis, just fitted to its points: those that keep the steps they
    // are given take a tidy step and whole steps.
    void TidyFittedAxes(int nCurve);
    // The largest recorded X as the sliders divide by it: never below the smallest positive
    // step, so nothing recorded yet cannot make the position run off.
    double SliderDivisor() const;
    // The position slider's value of a window ending at fTo, inside 0..10000.
    int SliderPosOf(double fTo) const;
    void SetPositionSlider(int nPos);
    void ShowTip();
    void ApplyDialogTexts();
    // False when the chart's interaction stayed off, so the mode was not set.
    bool SetChartMode(int nMode);
    void OnChartNotification(const SXGNotification& notification);
    QMenu* BuildContextMenu(QWidget* pParent);

    // The store is read with its m_bBusy set (each curve's count then names its last point).
    class CBusyStore
    {
    public:
        explicit CBusyStore(CDataManager& store) : m_store(store) { m_store.m_bBusy = true; }
        ~CBusyStore() { m_store.m_bBusy = false; }
        CBusyStore(const CBusyStore&) = delete;
        CBusyStore& operator=(const CBusyStore&) = delete;

    private:
        CDataManager& m_store;
    };

    CXGraph* m_pGraph = nullptr; // children of this window
    CNiceSliderCtrl* m_pSlider = nullptr;
    CRangeSlider* m_pRangeSlider = nullptr;
    CChartPage* m_pChartPage = nullptr; // a window of the chart's, deleted with it
    std::unique_ptr<CDataManager> m_pDataManager;
    std::unique_ptr<CWindowTimers> m_pTimers;
    QWidget* m_pParent = nullptr;
    double m_dXFrom = 0.0;
    double m_dXTo = 0.0;
    int m_nSliderPos = 0;
    bool m_bSliderBusy = false;
    EXRangeMode m_eRangeMode = EXRangeMode::Whole;
    double m_dScrollWidth = 0.0;
    std::array<QString, 13> m_astrMenuText;
    QString m_strMenuPrint;
    QString m_strMenuSavePicture;
    QString m_strSavePictureFailed;
    std::function<QString()> m_fnOutputFolder;
    int m_nHoverSerie = -1;
    bool m_bTipShown = false;
    CXGraphLabel* m_pTipLabel = nullptr;
    DlgTextTable m_aAxisTexts;
    DlgTextTable m_aChartTexts;
    DlgTextTable m_aCurveTexts;
    // The chart and, per curve, the store array the chart draws.
    SCurveChartLink m_link;
    bool m_bUpdating = false;
    std::recursive_mutex m_lock;
    bool m_bSettingRange = false;
    bool m_bStorageReady = false;
    int m_nRedrawHolds = 0;
    bool m_bRedrawHeld = false;
};
