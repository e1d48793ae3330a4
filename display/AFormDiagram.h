#pragma once

#include "base/ChannelRecord.h"
#include "base/FrameModePages.h"
#include "display/GraphicDisplayWnd.h"

#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>
#include <span>

class CWindowTimers;
class IDisplayFrameHost;

// Axis measurands of the measurement settings: 0 off, 1 time, 2..7 the channels A, B, C, D, P1, P2.
constexpr int AXIS_MEASURAND_OFF = 0;
constexpr int AXIS_MEASURAND_TIME = 1;
constexpr int AXIS_MEASURAND_CHANNEL_A = 2;
constexpr int AXIS_MEASURAND_CHANNEL_P2 = 7;
// A channel value that did not arrive with the sample.
constexpr double DIAGRAM_ABSENT_VALUE = 8888888888.0;

// One axis entry of the measurement settings.
struct SDiagramAxisSetting
{
    int iMeasurand = -1;
    bool bShown = false;
};

// What the diagram takes from the measurement settings at the mapping and the start.
struct SDiagramSettings
{
    // The X axis, then the Y axes 1..6.
    std::array<SDiagramAxisSetting, 7> sAxis{};
    // Seconds per sample.
    double dSampleInterval = 0.1;
};

// Which Y axis (and so which curve) each channel goes to, and which channel each of Y1..Y5 shows;
// -1 for none. A channel goes to the axis that names it; while the X axis shows something, a channel
// no axis names takes the shown axes that name none, in turn.
struct SDiagramChannelAxes
{
    std::array<int, kChannelCount> aiChannelAxis{-1, -1, -1, -1, -1, -1};
    std::array<int, 5> aiAxisChannel{-1, -1, -1, -1, -1};
};
SDiagramChannelAxes DiagramChannelAxes(const SDiagramSettings& settings);

// Whether a recording's picture is saved at its end (the documentation settings).
struct SDiagramAutoSave
{
    bool bEnabled = false;
    // Every picture goes under the same file name (each one replaces the one before).
    bool bConstantName = false;
    QString strDirectory;
};

// What the diagram form needs of the main window, the measure pages and the documentation page.
class IDiagramFormHost
{
public:
    virtual ~IDiagramFormHost() = default;

    // ---- channels and settings
    virtual int CountActivePorts() const = 0;
    virtual std::array<uint8_t, kChannelCount> ChannelUsed() const = 0;
    // The sensor (and channel record) behind channel slot k.
    virtual int ChannelSensor(int iChannel) const = 0;
    virtual const SChannelRecord& ChannelRecord(int iRecord) const = 0;
    virtual int ReductionFactor() const = 0;
    // Feeds the moving-average ring; true when it delivered a mean into dOut. A ring that did not
    // deliver leaves its last output in dOut.
    virtual bool FilterValue(int iRing, double x, double& dOut) = 0;
    // A recording list exists (values are being recorded).
    virtual bool IsRecording() const = 0;
    virtual bool IsWaitingForTrigger() const = 0;
    virtual bool IsDiagramBarShown() const = 0;
    virtual int LanguageOffset() const = 0;
    virtual bool IsStartUpComplete() const = 0;
    // The first sensor is a measuring amplifier with a digital input.
    virtual bool IsPxaWithDigitalInput() const = 0;
    virtual SDiagramSettings DiagramSettings() const = 0;

    // ---- the picture at the end of a recording and on the save and print commands
    virtual SDiagramAutoSave AutoSaveSetting() const = 0;
    // The documentation page's name of the next diagram file.
    virtual QString PrepareDiagramFileName() = 0;
    virtual void SizeDiagramBarForOutput() = 0;
    virtual void RestoreDiagramBar() = 0;
    // Where the frame's save command and its print job want the picture.
    virtual QString ChosenDiagramFile() const = 0;
    virtual QString PrintDiagramFile() const = 0;
    // The folder the chart's own save and print dialogs open in (the documentation page's folder
    // of diagram pictures); empty for the dialogs' own choice.
    virtual QString DiagramOutputFolder() const { return {}; }
    virtual void PrintMeasurement() = 0;
    // The program is ready again after a recording: channel values re-shown, the ready status,
    // the focus on the measure page's Start button, the busy cursor ended.
    virtual void ShowReadyAfterRecording(bool bChannelValuesToo) = 0;
    virtual void EndBusyCursor() = 0;
    virtual bool IsSensorLostDuringMeasurement() const = 0;
    // After an automatic picture: the program closes when a close waited for the stop, else the
    // measure page starts the next series.
    virtual void ContinueAfterAutoSavedPicture() = 0;
};

// Refresh of the diagram view: the periodic one, or the final one at the end of a measurement
// (which leaves the timer stopped).
enum class EViewRefresh : int
{
    Timer = 0,
    Final = 1,
};

// What the measure-and-diagram page uses of the diagram to run a recording.
class IDiagramRecording
{
public:
    virtual ~IDiagramRecording() = default;
    // Sizes the curve store: nMaxPoints per channel in use (A, B, C, D, P1, P2). False when the
    // store refused (its message was shown): the recording must not start.
    virtual bool ReallocateStorage(int nMaxPoints, std::span<const bool> abChannelInUse) = 0;
    // Takes the curves, Y axes and the X axis from the measurement settings.
    virtual void MapChannelsToCurves() = 0;
    // The page's curve check boxes: curve k drawn or not, and its measurand.
    virtual void SetCurveUse(int iCurve, bool bInUse, int iMeasurand) = 0;
    // The X axis of the settings (its measurand and whether it is shown): a diagram that holds no
    // recording yet names it as the start will.
    virtual void SetXAxisUse(int iMeasurand, bool bShown) = 0;
    virtual void SetPointLimit(bool bEnabled, int nMaxCount) = 0;
    // Begins a recording. False, with the error shown, when the channels were not mapped since
    // the last start: the measurement must not start.
    virtual bool StartGraph(bool bClear) = 0;
    virtual int GetMaxPointCount() const = 0;
    virtual void UpdateView(EViewRefresh eMode) = 0;
    virtual void AutoSaveDiagram() = 0;
};

// The measure page's part before a start: the store sized for the channels in use (A when none is)
// and the channels mapped from the settings. The link's start then begins the recording
// (StartGraph). False when the store refused the sizing (its message shown).
bool PrepareDiagramRecording(IDiagramRecording& diagram,
                             const std::array<uint8_t, kChannelCount>& abChannelUsed, int nMaxPoints);

// The diagram form: lives in the diagram bar, owns the diagram window and drives it. It decides
// which channel goes to which curve and what the X axis shows, feeds the samples into the curves,
// refreshes the view on a timer (never per sample), gives the axes their captions and formats,
// and writes the picture at the end of a recording.
class CAFormDiagram : public QWidget, public IDiagramRecording, public IFrameDiagramOutputView
{
public:
    static constexpr int IDD = 184;
    static constexpr int ID_GRAPH_PLACEHOLDER = 1209;
    static constexpr int REGISTRATION_TAG = 222;
    // Timers of the form.
    static constexpr unsigned int TIMER_REFRESH = 6;
    static constexpr unsigned int TIMER_AUTO_SAVE = 10;
    static constexpr unsigned int TIMER_SAVE = 11;
    static constexpr unsigned int TIMER_PRINT = 12;

    explicit CAFormDiagram(QWidget* pParent = nullptr);
    ~CAFormDiagram() override;

    void SetHost(IDiagramFormHost* pHost) { m_pHost = pHost; }
    void SetOwnedHost(std::unique_ptr<IDiagramFormHost> pHost)
    {
        m_pOwnedHost = std::move(pHost);
        m_pHost = m_pOwnedHost.get();
    }
    // Runs once the form is in its bar: registers the form with the main window and creates the
    // diagram window.
    void OnInitialUpdate(IDisplayFrameHost* pHost);

    // ---- IDiagramRecording
    bool ReallocateStorage(int nMaxPoints, std::span<const bool> abChannelInUse) override;
    void MapChannelsToCurves() override;
    void SetCurveUse(int iCurve, bool bInUse, int iMeasurand) override;
    void SetXAxisUse(int iMeasurand, bool bShown) override;
    void SetPointLimit(bool bEnabled, int nMaxCount) override;
    bool StartGraph(bool bClear) override;
    int GetMaxPointCount() const override;
    void UpdateView(EViewRefresh eMode) override;
    void AutoSaveDiagram() override;

    // ---- IFrameDiagramOutputView
    void SaveDiagramPictureSoon() override;
    void PrintDiagramSoon() override;
    void ApplyLanguageTexts() override;
    QString DiagramVersion() const override { return CGraphicDisplayWnd::GetVersion(); }

    // One sample of the six channels. abPresent says which values arrived; iSelection is the
    // channel selection of the measure configuration. Returns the sample's time in time mode,
    // else dXInOut unchanged (the frame passes -1).
    double AddSample(const std::array<double, kChannelCount>& adValues, bool bSeveralSensors,
                     const std::array<uint8_t, kChannelCount>& abPresent, int iSelection,
                     double dXInOut = -1.0);
    void ApplyCurveSettings();
    void ResetPointCount(int iChannel);
    QString GetChannelCaption(int iMeasurand, bool bTwoLines) const;
    QString GetAxisFormat(int iMeasurand, int& nDecimals) const;
    QString MakeChannelFormat(int iChannel, int& nDecimals, int nDecimalsGiven = -1) const;
    // The decimals of the record behind channel k (0..8).
    int ChannelDecimals(int iChannel) const;
    static bool CreateOutputDirectory(const QString& strPath);
    void FitToBar(QWidget* pBar, int nLeft, int nTop, int nRight, int nBottom);
    void OnTimer(unsigned int nId);

    // ---- state, for the measure page and for tests
    CGraphicDisplayWnd* GraphWnd() { return m_pGraphWnd; }
    CWindowTimers& Timers() { return *m_pTimers; }
    bool IsRecordingRunning() const { return m_bGraphMeasureStart; }
    bool IsMapped() const { return m_bMapped; }
    int XMeasurand() const { return m_iXMeasurand; }
    int ViewPeriod() const { return m_nViewPeriod; }
    bool IsCurveInUse(int k) const { return m_abCurveInUse[static_cast<std::size_t>(k)] != 0; }
    int YMeasurand(int k) const { return m_aiYMeasurand[static_cast<std::size_t>(k)]; }
    int ChannelAxis(int k) const { return m_aiChannelAxis[static_cast<std::size_t>(k)]; }
    int AxisChannel(int j) const { return m_aiAxisChannel[static_cast<std::size_t>(j)]; }
    int PointCount(int k) const { return m_anPointCount[static_cast<std::size_t>(k)]; }
    double LastSample(int k) const { return m_adSample[static_cast<std::size_t>(k)]; }
    double XMin() const { return m_dXMin; }
    double XMax() const { return m_dXMax; }

    // A diagram needs height to be read: the bar starts with room for the axes and a curve.
    QSize sizeHint() const override { return {720, 340}; }
    QSize minimumSizeHint() const override { return {200, 160}; }

protected:
    void resizeEvent(QResizeEvent* pEvent) override;
    void showEvent(QShowEvent* pEvent) override;

private:
    // The window's own picture, where it is shown for the first time, made ready ahead.
    void PrepareWindowPicture();
    // The curve of channel k in time mode with one sensor.
    static int TimeModeCurve(int iChannel, bool bSeveralSensors, int iSelection);
    // The curves of the channels in time mode with several sensors: each sensor's values go to the
    // curve whose axis is titled with that sensor. Taken from the axes as mapped, so that a
    // sensor box switching a curve off or on never moves a sensor's points to another curve.
    static std::array<int, kChannelCount> SensorCurves(const std::array<int, kChannelCount>& aiYMeasurand);
    // Title, name, format and colour of curve i for its measurand.
    void ApplyCurveCaption(int i);
    // Title of the X axis and the decimals of its channel, for its measurand.
    void ApplyXAxisCaption();
    const SChannelRecord& RecordOfChannel(int iChannel) const;
    // The decimals a point of channel k drawn on curve j is rounded to: those of the curve's axis
    // when that axis shows channel k, else the channel's own.
    int PointDecimals(int iChannel, int iCurve) const;
    bool IsChannelMode() const
    {
        return m_iXMeasurand >= AXIS_MEASURAND_CHANNEL_A && m_iXMeasurand <= AXIS_MEASURAND_CHANNEL_P2;
    }
    void SaveGraphAndRestore(unsigned int nTimer);
    void SetMenuTexts(int iLanguageOffset);

    std::unique_ptr<IDiagramFormHost> m_pOwnedHost;
    IDiagramFormHost* m_pHost = nullptr;
    IDisplayFrameHost* m_pFrameHost = nullptr; // the main window, which owns the form
    std::unique_ptr<CWindowTimers> m_pTimers;
    bool m_bFirstUpdate = true;
    CGraphicDisplayWnd* m_pGraphWnd = nullptr; // a child of this form
    std::array<uint8_t, kChannelCount> m_abCurveInUse{};
    std::array<int, kChannelCount> m_aiYMeasurand{-1, -1, -1, -1, -1, -1};
    // The curve of each sensor in time mode with several sensors, fixed by the mapping.
    std::array<int, kChannelCount> m_aiSensorCurve{0, 1, 2, 3, 4, 5};
    // The curve each channel's points went to in this recording (-1 none yet).
    std::array<int, kChannelCount> m_aiStoredCurve{-1, -1, -1, -1, -1, -1};
    std::array<int, kChannelCount> m_aiChannelAxis{-1, -1, -1, -1, -1, -1};
    std::array<int, 5> m_aiAxisChannel{-1, -1, -1, -1, -1};
    int m_iXMeasurand = AXIS_MEASURAND_TIME;
    bool m_bXAxisShown = false;
    int m_nXDecimals = 0;
    std::array<int, kChannelCount> m_anDecimals{};
    double m_dXMin = 0.0;
    double m_dXMax = 0.0;
    double m_dX = 0.0;
    std::array<double, kChannelCount> m_adLastValues{};
    double m_dSampleInterval = 0.1;
    double m_dDisplayPeriod = 0.1;
    int m_nViewPeriod = 450;
    std::array<int, kChannelCount> m_anPointCount{};
    bool m_bPointLimit = false;
    int m_nPointLimit = 0;
    std::array<double, kChannelCount> m_adSample{};
    bool m_bGraphMeasureStart = false;
    bool m_bAxesSettled = false;
    int m_nSettleCountdown = 2;
    bool m_bStarted = false;
    bool m_bMapped = false;
    QString m_strAutoSaveFile;
};

// The pages that the frame's host asks, found through the main window's view table; a page that
// does not offer its interface leaves the defaults (the channels in use against time, no picture
// saved automatically).
class IDiagramSettingsSource // the measure-configuration page
{
public:
    virtual ~IDiagramSettingsSource() = default;
    // False while the page has no axes of its own yet: the diagram then plots every channel in use
    // against time.
    virtual bool HasDiagramSettings() { return true; }
    virtual SDiagramSettings DiagramSettings() = 0;
};
class IDiagramPictureSettings // the documentation page
{
public:
    virtual ~IDiagramPictureSettings() = default;
    virtual SDiagramAutoSave DiagramAutoSave() = 0;
    virtual QString PrepareDiagramFileName() = 0;
};
class IDiagramSeriesPage // the measure-and-diagram page
{
public:
    virtual ~IDiagramSeriesPage() = default;
    virtual void RestartSeries(int iMode) = 0;
};
