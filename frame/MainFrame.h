#pragma once

#include "base/ChannelValues.h"
#include "base/Environment.h"
#include "base/PageDialog.h"
#include "display/ChannelViewTable.h"
#include "display/ControlBars.h"
#include "display/DisplayFrameHost.h"
#include "frame/ChannelSetup.h"
#include "frame/FrameChannelValueHost.h"
#include "frame/FrameApplication.h"
#include "frame/FrameHosts.h"
#include "frame/MainMenu.h"
#include "frame/MainViewHost.h"
#include "frame/NavigationTree.h"
#include "frame/RecordingList.h"
#include "frame/StatusTexts.h"
#include "frame/TreeCtrlStruct.h"
#include "frame/ValueRecorder.h"
#include "output/CsvExport.h"
#include "output/DocumentationData.h"
#include "output/SensorLog.h"
#include "output/ThreadedConvertFile.h"
#include "platform/WindowMessages.h"
#include "link/ComPort.h"
#include "link/ILinkFrame.h"
#include "link/ILinkMultiPortFrame.h"
#include "link/ILinkTimerHost.h"
#include "measure/MeasureAdjustHost.h"
#include "measure/MeasureDiagramHost.h"
#include "output/DocumentationHost.h"
#include "sensorpages/DiagnosticHost.h"
#include "sensorpages/SensorCalibrationHost.h"
#include "sensorpages/SensorConnectionHost.h"
#include "sensorpages/SensorInformationHost.h"
#include "sensorpages/StartUpHost.h"

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

class CQueuedPortOwner;
class QPrinter;
class CMeasurementOutput;
class IMeasurementOutputHost;
enum class EOutputStart : int;
struct SDiagramSettings;
class CDlgStartUp;
class CPageDialog;
class CProfileStore;
class CTq7View;
struct SPageHosts;
class CWindowTimers;
class IDeviceEventSource;
class IDiagramFormHost;
class IFrameDocumentationPage;
class IFrameMeasureAdjustPage;
class IFrameMeasureDiagramPage;
class IFrameSensorConnectionPage;
class QDockWidget;
class QEvent;
class QLabel;
class QStatusBar;
class QTreeWidget;
struct SDeviceEvent;
struct SCsvWriteProgress;

// What registers in the main window's view table: the registration message numbers double as the
// kinds, except for the channel views (0..5) and the light view (6).
enum class ERegisterKind : unsigned int
{
    ChannelA = 0,
    ChannelB = 1,
    ChannelC = 2,
    ChannelD = 3,
    ChannelP1 = 4,
    ChannelP2 = 5,
    LightView = 6,
    MainView = 1024,
    PageBackdrop = 1025,
    PageSensorConnection = 1026,
    PageSensorInformation = 1027,
    PageMeasureAdjust = 1028,
    PageDocumentation = 1029,
    PageSensorCalibration = 1030,
    PageMeasureDiagram = 1031,
    PageDiagnostic = 1032,
    DiagramView = 1210,
    CalibDoCalib = 1229,
    CalibGetValueZero = 1230,
    CalibGetValueEnd = 1231,
    CalibWrongScaleValue = 1232,
    CalibDeleteCalib = 1233,
    TriggerDialog = 1241,
    StartUpDialog = 1260,
    // Any other number stores nothing and only runs the start-up test.
    None = 0xFFFFFFFFu
};

// Device notifications the main window follows (the numbers the desktop gave them).
enum class EDeviceChange : unsigned int
{
    NodesChanged = 7,
    Arrival = 0x8000,
    RemovePending = 0x8003,
    RemoveComplete = 0x8004
};

// What came with a device notification: nothing, the window's own repeat of a kept notification
// (from its timers), or a device.
struct SDeviceNotification
{
    enum class EKind
    {
        None,   // the notification names no device
        Repeat, // the main window repeats an earlier notification (timers 16 and 17)
        Device  // a device came or went
    };
    EKind eKind = EKind::None;
    bool bIsPort = false; // the device is a serial port
    std::string strName;  // its port name ("COM<n>") or device node
};

// The program's one main window and the hub through which every part finds every other: it is
// the link to the sensors (CComPort) and the program's view of the machine (CEnvironment), keeps
// the view table in which every view and page announces itself once, runs the deferred steps the
// link and the pages arm on it, and holds the settings read at start and written at exit.
//
// The class is split by concern over several files: MainFrame.cpp (construction, creation,
// registration, start-up, close, window messages), MainFrameBars.cpp (status bar, bars and their
// docking places), MainFrameTimers.cpp (deferred steps), MainFrameDevices.cpp (device arrival and
// removal), MainFrameSettings.cpp (profile values), MainFrameLink.cpp (what the link asks of the
// frame) and MainFrameChannels.cpp (the channel processing the link triggers).
class CMainFrame : public QMainWindow,
                   public CMessageReceiver,
                   public CEnvironment,
                   public CComPort,
                   public ILinkFrame,
                   public ILinkMultiPortFrame,
                   public ILinkTimerHost,
                   public IPromptTarget,
                   public IControlBarHost,
                   public IRunControl,
                   public IValueRecorderHost,
                   public IChannelSetupHost
{
    Q_OBJECT

public:
    // View-table slots.
    static constexpr int VT_CHANNEL_A = 0;
    static constexpr int VT_CHANNEL_B = 1;
    static constexpr int VT_CHANNEL_C = 2;
    static constexpr int VT_CHANNEL_D = 3;
    static constexpr int VT_CHANNEL_P1 = 4;
    static constexpr int VT_CHANNEL_P2 = 5;
    static constexpr int VT_DIAGRAM_VIEW = 6;
    static constexpr int VT_PAGE_BACKDROP = 7;
    static constexpr int VT_PAGE_SENSOR_CONNECTION = 8;
    static constexpr int VT_PAGE_SENSOR_INFORMATION = 9;
    static constexpr int VT_PAGE_MEASURE_ADJUST = 10;
    static constexpr int VT_PAGE_DOCUMENTATION = 11;
    static constexpr int VT_PAGE_SENSOR_CALIBRATION = 12;
    static constexpr int VT_PAGE_MEASURE_DIAGRAM = 13;
    static constexpr int VT_PAGE_DIAGNOSTIC = 14;
    static constexpr int VT_CALIB_DO_CALIB = 15;
    static constexpr int VT_CALIB_GET_VALUE_ZERO = 16;
    static constexpr int VT_CALIB_GET_VALUE_END = 17;
    static constexpr int VT_CALIB_WRONG_SCALE_VALUE = 18;
    static constexpr int VT_CALIB_DELETE_CALIB = 19;
    static constexpr int VT_START_UP_DIALOG = 20;
    static constexpr int VT_LIGHT_VIEW = 21;
    static constexpr int VT_WRITE_BACK = 22;
    static constexpr int VT_TRIGGER_DIALOG = 23;
    static constexpr int VT_COUNT = 24;

    // Control ids of the bars and the tree.
    static constexpr int ID_STATUS_BAR = 59393;
    static constexpr int ID_CHANNEL_BAR_FIRST = 110; // 110..115: A, B, C, D, P1, P2
    static constexpr int ID_LIGHT_BAR = 119;
    static constexpr int ID_NAVI_BAR = 121;
    static constexpr int ID_DIAGRAM_BAR = 185;
    static constexpr int ID_NAVI_TREE = 10000;
    static constexpr int VIEW_BARS = 7; // six channel bars and the OK/not-OK bar

    // Status-bar panes after the message pane.
    static constexpr int ID_INDICATOR_PANE3 = 32783;
    static constexpr int ID_INDICATOR_DATE = 32784;
    static constexpr int ID_INDICATOR_CLOCK = 32782;

    // Command that ends the program (posted by the continuous-mode error).
    static constexpr unsigned int ID_APP_EXIT = 57665;

    // Text ids the frame shows.
    static constexpr int IDS_SENSOR_DISCONNECTED = 5271;
    static constexpr int IDS_OLD_CONFIG_NOTICE = 5924;

    CMainFrame();
    ~CMainFrame() override;

    // Creates the window: its settings, folders, view, status bar, bars and docking places
    // (OnCreate); false when a part cannot be made.
    bool LoadFrame(const QString& strTitle);
    CTq7View* MainView() const { return m_pView; }

    // 1 when the main window consumes the key or mouse event before the window it is meant for.
    virtual int HandleShortcutKey(QObject* pReceiver, QEvent* pEvent);

    qintptr OnWindowMessage(unsigned int nMessage, quintptr wParam, qintptr lParam) override;

    // --- registration and start-up (MainFrame.cpp) ---------------------------------------------
    // Stores the window in the slot of its kind when that slot is empty, then tests whether
    // start-up can complete; 1 when start-up completion ran now.
    int OnRegisterView(QObject* pWindow, qintptr nSecond, ERegisterKind eKind);
    int RegisterViewDirect(QObject* pWindow, qintptr nSecond, ERegisterKind eKind);
    static ERegisterKind KindOfMessage(unsigned int nMessage);
    static int SlotOfKind(ERegisterKind eKind);
    QObject* RegisteredView(int nSlot) const;
    QObject* RegisteredMainView() const { return m_pMainView.data(); }
    // The registered window of a slot as the interface a caller needs; null when the slot is empty
    // or its window does not offer that interface.
    template <class T> T* ViewAs(int nSlot) const { return dynamic_cast<T*>(RegisteredView(nSlot)); }

    // --- operations other parts call (MainFrame.cpp) -------------------------------------------
    void BeginBusyCursor() override;
    void EndBusyCursor() override;
    // A write to the sensors is underway (no run starts then).
    bool IsWaitingForSensorWrite();
    bool UpdateAllPages();
    void CheckSensorRecordVersions() override;
    // The sensor is searched and connected again (after a stop when bStop).
    void ReconnectSensor(bool bStop);
    // The user is told (a message box with this text) and, once the box is answered, the sensor is
    // searched and connected again.
    void ReconnectSensorAfterNotice(const std::string& strNotice);
    // The status-pane text of a string id (pane 0); the status bar's full behaviour lives with it.
    void ShowStatusMessage(int iStringId);
    // ILinkFrame: why the last run ended; the status bar says so until the
    // sensor answers again or a new run starts.
    void NoteRunEnd(ERunEnd eEnd) override;
    static int RunEndStatusId(ERunEnd eEnd);
    QString StatusText() const { return m_strStatus; }
    // Minimum tracking size for a work area (width, height) in the current mode.
    QSize MinimumTrackSize(int iWorkWidth, int iWorkHeight) const;
    // The window may not be made smaller than the minimum tracking size of the current mode.
    void ApplyMinimumTrackSize();
    // A window rectangle moved (not sized) inside an area: it keeps its size and stays visible.
    static SRect ShiftIntoArea(const SRect& rect, const SRect& area);
    // Focuses an edit field, selects its whole text and shows the caret.
    static void FocusAndSelectEdit(QWidget* pEdit);
    // Saves the settings (unless the multi-sensor serial conflict forbids it) and marks the window
    // gone; runs once, when a close is carried out.
    void DestroyWindow();
    bool IsDestroyed() const { return m_bDestroyed != 0; }
    // The hosts this window owns for its pages, as the view hands them on.
    SPageHosts PageHosts();

    // --- modes and status (MainFrameModes.cpp, MainFrameStatus.cpp) -----------------------------
    // Shows the page of an operating mode (0: the stored mode, the measure configuration when none
    // is stored); false when the switch is refused.
    virtual bool SwitchOperatingMode(int iMode);
    virtual void LocalizeMenu(int iMode);
    // Shows and hides the bars by their stored states (mode 2: as the settings hold them).
    virtual void ApplyViewLayout(int iMode);

    // --- close (MainFrame.cpp) -----------------------------------------------------------------
    // The close request: true when the window may close now.
    bool OnClose();
    // The configuration write-back object of slot 22; the frame owns it.
    void SetWriteBack(std::unique_ptr<ILinkWriteBack> pWriteBack);

    // --- deferred steps (MainFrameTimers.cpp) --------------------------------------------------
    void SetTimer(ELinkTimerWindow eWindow, unsigned uId, unsigned uDelayMs) override;
    void KillTimer(ELinkTimerWindow eWindow, unsigned uId) override;
    void OnTimer(unsigned uId);
    CWindowTimers& FrameTimers() const { return *m_pTimers; }
    bool IsInterfaceActivationPending() const;
    // The timers the link arms on a page (by the page's window); made on first use.
    CWindowTimers& PageTimers(ELinkTimerWindow eWindow);

    // --- device arrival and removal (MainFrameDevices.cpp) -------------------------------------
    int OnDeviceChange(EDeviceChange eEvent, const SDeviceNotification& data);
    // Starts following serial devices coming and going (at start-up completion).
    void StartDeviceNotifications();

    // --- settings (MainFrameSettings.cpp) ------------------------------------------------------
    int LoadSettings();
    bool InitEnvironment();
    int LoadPersistentSettings();
    void RestoreWindowAndBarState() override;
    int VerifyBarState(const QString& strSection);
    void SaveSettings();
    // Entry names of port record i in "COM Einstellungen": "007_Name" and its siblings.
    // The message after a multi-sensor activation that reached one sensor only, by language.
    static QString OneSensorActivatedText(int iLanguageOffset);
    // The folder a save or print dialog opens in for output meant for strFolder.
    static QString OutputDialogFolder(const QString& strFolder);
    static QString PortEntryName(int iIndex, const char* pszKey);
    // The profile's language offset as the frame keeps it: 0, 1000 or 2000.
    void StoreLanguageOffset(int iOffset);
    CProfileStore& Profile() const;
    // The documentation page's record as stored; false (record untouched) when it is missing or
    // was stored with another length.
    bool LoadDocumentationRecord(std::span<uint8_t> record) const;
    // Version text of the diagram window kept in the settings; empty while there is none.
    QString DiagramVersionText() const;

    // --- what the link asks of the frame (MainFrameLink.cpp) -----------------------------------
    bool IsSensorLogOff() override { return m_bWriteLogFile != 0; }
    void WriteSensorLog(const SSensorRecord& rSensor, const std::string& strText1,
                        const std::string& strText2) override;
    void SetConnectionReady(EConnectionReady eReady) override;
    bool IsConnectionReady() override { return m_bConnectionReady; }
    // A search has read the port list. An arrival whose device nodes are still settling is kept:
    // that search may have started before the port came, and the arrival's own refresh follows.
    void ClearPortArrived() override
    {
        if (m_nNodesChangedCount == 0)
            m_bPortArrivalPending = 0;
    }
    void SetSensorInitDone(uint8_t bDone) override { m_bSensorInitDone = bDone; }
    void ShowMessageLater(const std::string& strText, bool bError) override;
    ILinkMeasureDiagram* GetMeasureDiagramPage() override;
    ILinkMeasureAdjust* GetMeasureAdjustPage() override;
    ILinkStartUp* GetStartUpDialog() override;
    ILinkSensorConnection* GetSensorConnectionPage() override;
    ILinkSensorCalibration* GetSensorCalibrationPage() override;
    ILinkCalibZeroDialog* GetCalibZeroDialog() override;
    ILinkCalibEndDialog* GetCalibEndDialog() override;
    ILinkSensorInformation* GetSensorInformationPage() override;
    ILinkDiagnostic* GetDiagnosticPage() override;
    ILinkDocumentation* GetDocumentationPage() override;
    ILinkWriteBack* GetWriteBack() override { return m_pWriteBack.get(); }
    // The port owner that hands the main port's bytes to the link.
    CQueuedPortOwner* MainPortOwner() const { return m_pPortOwner.get(); }
    bool IsMeasurementRunning();
    // A search probes the ports, or its connection or interface activation is being made.
    bool IsSearchRunning();
    // The same, or a search is about to start.
    bool IsSearchUnderWay();
    // A run, or a series of triggered runs that goes on after the run that is ending now.
    bool IsRunOrSeriesUnderWay();
    // The latest sensor-log entries (two texts joined by a blank), newest last.
    const std::vector<std::string>& SensorLogTail() const { return m_sensorLogTail; }

    // --- channel processing the link triggers (MainFrameChannels.cpp) --------------------------
    void ResetChannelAverages(EChannelAverageReset eKind) override;
    void ResetAverageFilters() override;
    void PushCalibReadings(const SCalibReadings& sReadings) override;
    SCalibReadings GetCalibMeans() override;
    void ApplySoftwareScaling(int iSensor) override;
    void ApplySensorRecordToChannels(int iSensor, EChannelRecordSetup eSetup,
                                     const SSensorRecord* pRecord) override;
    void UpdateChannelBarTitles();
    void ResetPowerChannels() override;
    void MarkP1Available() override;
    bool IsPowerChannelOn(int iPower) override;
    bool IsPowerChannelPossible(int iPower) override;
    void ResetAngleZeroOffsets() override;
    bool IsChannelViewShown(int iChannel) override;
    SPowerChannelStore GetPowerChannelStore(int iPower) override;
    bool GetChannelScaling(int iChannel, SChannelScaling& rScaling) override;
    void SetChannelDigitValue(int iChannel, double dValue) override;
    void SetChannelScalingUnit(int iChannel, double dFactor, const std::string& strUnit) override;
    // The sensor record of a sensor takes the channel settings.
    void UpdateSensorRecordFromChannels(int iSensor);
    void SetChannelViewLabels();
    CChannelValues& ChannelValues() { return m_channelValues; }

    // --- measuring (MainFrameMeasure.cpp) -----------------------------------------------------
    int GetMeasureRateIndex() override;
    void ClearMeasureStartFlags() override;
    void StartDiagramRecording(bool bClearGraph) override;
    void ClearTriggerStarted() override;
    bool IsStoppedByTrigger() override;
    bool IsAnyPowerChannelAvailable() override;
    // The end of a measurement: the measure page shows its buttons for the connected sensor again.
    void FinishMeasurement();
    // The values present at the end of a run Stop ended before its stop event: its last point.
    void AddLastVectorOnceMore();
    void ShowLastRecordedValues();
    void ReconnectAfterLostSensor();
    // The initialisation of a single sensor lost during a run counts as not done any more.
    void ForgetLostSensorInit();
    // A sensor is connected and ready on the main port, the link idle.
    bool IsSensorReadyOnMainPort();
    // Runs the connection list's refresh when a device change during the run asked for one.
    bool RefreshPortListIfPending();
    // A close that stopped the measurement comes back once the run has ended.
    void RepeatCloseAfterRun();
    // The measure page's start sizes and maps the diagram, the link's start begins its recording,
    // and the measurement's end refreshes it a last time and ends the recording
    // (MainFrameDiagram.cpp).
    void ConnectDiagramToMeasurePage();
    void FinishDiagramRecording();
    // Points reserved per curve at a start; the store grows beyond by doubling.
    static constexpr int DIAGRAM_POINTS_AT_START = 100000;
    // The OK/not-OK bar's stored state (entry 11 of the bar states), as the measure configuration
    // takes it over (MainFrameLayout.cpp).
    void SetLimitBarState(int32_t iState);
    // True until every view and page has registered and the start-up has completed.
    bool IsFrameInitPending() const { return m_bInitPending != 0; }
    // A sensor was accepted: in the measure-and-diagram mode the bars are laid out again.
    void ApplyMeasureViewLayout();
    // The trigger and the end of a run (MainFrameTrigger.cpp), as the measure page's host asks.
    // Every arming: the sources' armed marks, the dead bands and the planned time of the run.
    void PrepareTriggerWatch(double dStartDeadBand, double dStopDeadBand, int iPlannedSeconds, bool bUserArmed);
    // The trigger is armed and the run has not started (true), or a run starts (false).
    void SetTriggerArming(bool bArming);
    // The start event: the run's files open and the diagram starts a cleared recording.
    void StartTriggeredRecording();
    bool HasRecordingStarted() const { return m_bRecordingStarted != 0; }
    // The OK/not-OK light; a verdict brings its bar out in the measure-and-diagram mode.
    void SetLightState(ELightState eState);
    // An OK/not-OK condition with a limit is set on the measure-configuration page.
    bool HasLimitCondition();
    // The two conditions judged against the extremes of the run: 1 pass, 0 fail.
    std::array<uint8_t, 2> EvaluateLimits();
    // Diagram pictures are stored automatically at the end of a run.
    bool IsDiagramAutoSaved();
    CDlgMeasureDiagram* MeasurePage() const;
    const SChannelSettings& ChannelSettings() const { return m_channelSettings; }
    CChannelViewTable& ChannelViewTable() { return m_channelViews; }

    // --- the run as the frame and the channel set-up see it (MainFrameChannelHost.cpp,
    // MainFrameTrigger.cpp); the channel values ask their own host (CChannelValueHost)
    bool IsTriggerArmed() const;
    int CountActivePorts() const override;
    STriggerSettings TriggerSettings() const;
    // IRunControl: the measure page's buttons a trigger, a series or the time limit presses.
    void StartMeasurementByTrigger(bool bArmedStart) override;
    void PressStop() override;
    void PressTrigger() override;
    void PressStart() override;
    void OnTimeLimitReached(bool bDisableStop) override;
    bool IsOutputFinished() const;
    bool IsTriggerArming() const;
    // The recording has taken the first vector of the run.
    bool IsRecordingStarted() const;
    // IValueRecorderHost (MainFrameOutput.cpp): the recording's start, its lack of memory and the
    // facts of the rows.
    void OnRecordingStarted(SCsvExportSnapshot& rSnapshot) override;
    void OnRecordingFull() override;
    void FillRowFacts(SCsvRowInput& rInput) override;
    // Where the channel values' vectors go: the diagram view and the recording.
    CValueRecorder& ValueRecorder() { return m_valueRecorder; }
    int LinkState() const override;
    int NextLinkState() const override;
    const SSensorRecord* SensorRecord(int iSensor) override;
    void TakeSensorChannelSettings(int iSensor, const SSensorChannelSettings& sSettings) override
    {
        COM_TakeSensorChannelSettings(iSensor, sSettings);
    }
    void SetSensorChannelKind(int iSensor, bool bChannelB, uint8_t byKind) override
    {
        COM_SetChannelKind(iSensor, bChannelB, byKind);
    }
    void SetPxaNoDigitalInput(bool bSet) override;
    void SetMeasureChannelRow(int iRow, const SMeasureRowMirror& sRow) override;
    void SetTreeViewState(int iRow, uint8_t byViewState) override;

    // --- the calibration and information pages' side (MainFrameSensorPages.cpp) ---------------
    // A running measurement is stopped (the measure page's Stop).
    void StopMeasurementForPage();
    // A calibration step dialog gives its view-table slot up.
    void ReleaseCalibDialog(QObject* pDialog);
    // Bit 0 of the view option: controls that do not apply are disabled, not hidden.
    bool DisablesInsteadOfHiding() const { return m_bViewUseFirstOption; }
    // The rotor operation block of the sensor is written once typing has paused for a second.
    void WriteSerialNumberLater(int iSensor);

    // === Operating modes, language, menu, keys, status bar, navigation tree and bar layout =======
    // --- modes, language, menu and keys (MainFrameModes.cpp, MainFrameCommands.cpp) ----------
    // Ctrl+Tab: 1 next, 0 previous mode of the cycle.
    bool CycleOperatingMode(int iDirection);
    // Mode 133 as its menu command, then the connection page's port check (its timer 3).
    void OpenSensorConnectionPage();
    int GetOperatingMode() const { return m_iActivDisplayMenu; }
    int GetLanguageOffset() const { return m_iLanguageOffset; }
    // The worker of the language commands; true when the language changed and every text was
    // renewed.
    bool SwitchLanguage(int iOffset);
    void MarkPagesForRefresh();
    // " 05.03.2026 " / " 03/05/2026 "; "n.a." for an impossible date.
    QString FormatDate(int iDay, int iMonth, int iYear) const;
    // " 01:02:03" of a span in seconds (dots in French).
    QString FormatTime(std::int64_t tSeconds) const;
    // Installs the menu with its pictures (once, at creation).
    void SetMenuIcons();
    CMainMenu* MainMenu() const { return m_pMainMenu; }
    // Runs a menu, key or tree command.
    void OnCommand(int iCommand);
    // What a command's menu item shows: enabled, checked.
    SCommandUi OnUpdateCommand(int iCommand);
    // The status-bar prompt of a command (the language offset added), of the tree's hover item
    // (id 10000), or of any other id as it stands.
    QString GetMessageString(int iId) const;
    // Copies the selection of the edit field a key went to; nothing is cut.
    void CopyEditSelectionToClipboard(QObject* pReceiver);
    // The CSV writer's pacing thread is writing a file.
    virtual bool IsCsvWriterBusy() const;
    // The manual save of the measured values to a chosen file (the documentation's output).
    virtual bool StartManualCsvSave(const QString& strPath);

    // --- status bar (MainFrameStatus.cpp) --------------------------------------------------------
    void SetStatusText(const QString& strText);
    void OnSetMessageString(int iId) override;
    void OnSetMessageText(const QString& strText);
    // The idle update of the clock panes (time, date, weekday).
    void OnUpdateTimePane();
    void OnUpdateDatePane();
    void OnUpdateWeekdayPane();
    QString PaneText(int iPaneId) const;

    // --- navigation tree (MainFrameNavTree.cpp) --------------------------------------------------
    void InitNavigationTree();
    int RebuildNavigationTree();
    void RelocalizeNavigationTree();
    void RefreshNavigationTree();
    void UpdateNavTreeItems();
    // The tree marks the page the window shows, also after a switch the window refused.
    void MarkShownPageInTree();
    // After a click on a tree item: the mark and the status bar name the page shown, also when the
    // window refused the page clicked.
    void NameShownPageAfterClick(int iData);
    // After the user asked for a page (iAskedMode), by any road: the tree marks the page shown and,
    // when the window refused, the status bar names the page shown.
    enum class EPageRoad
    {
        Tree,        // a click in the tree, the mouse resting on the item clicked
        CommandOrKey // a menu item (by mouse or keys), Ctrl+Tab, Ctrl+Shift+Tab
    };
    void NameShownPage(int iAskedMode, EPageRoad eRoad);
    int ToggleTreeFolder(int iData);
    int GetNavTreeItemImage(int iBarIndex) const;
    bool CreateNavTreeImages();
    int OnNavTreeCommand(const QString& strEvent, const QString& strItem, int iData);
    CMyTreeCtrl* NavigationTree() const { return m_pTree; }
    QTreeWidgetItem* NavTreeItem(int iData) const;

    // --- bars (MainFrameLayout.cpp) --------------------------------------------------------------
    bool IsStartUpComplete() const override { return m_bStartUpDone != 0; }
    void OnBarClosedByUser(CSizingControlBarCF* pBar) override;
    void ShowViewBar(QDockWidget* pBar, bool bShow);
    void ShowBarsBySettings();
    void LayoutDiagramMode();
    // Whether the channel bars at the right or the diagram below take the window's bottom right corner.
    void ChooseDiagramCorner();
    // In the measure-and-diagram mode: the diagram bar takes the height the page does not need.
    void FitDiagramBarToPage();
    void OnDigitalView(int iBar);
    // The sensor of channel bar iChannel (A..D) keeps the bar's state: its software configuration
    // takes the channel settings and is written once no other write or run holds the line.
    void WriteBarStateToSensor(int iChannel);
    void SendPendingBarStates();
    void OnDiagram();
    void OnNavigationBar();
    void OnStatusBar();
    void OnResetViews();
    // Gives the docked bars their own sizes again; with bOnlySqueezed only those below them.
    void RestoreDockSizes(bool bOnlySqueezed);
    // The navigation bar's own width: the one it had when it was last hidden, at least its stored
    // size.
    int NaviBarOwnWidth() const;
    void OnAroundTrigger();
    bool OnCloseViewBar(QDockWidget* pBar);
    // Sizes the diagram bar for a saved or printed picture (option -1: the documentation setting).
    QRect SizeDiagramBarForOutput(int iOption);
    void RestoreDiagramBar();
    bool CanLeaveDocumentationPage();
    // Power bar of P1 (0) or P2 (1) wanted, power channel on (the power-channel state).
    virtual bool IsPowerBarWanted(int iPos) const;
    virtual bool IsPowerChannelOn(int iPos) const;
    // Keys and mouse moves for the bars and the tree go to HandleShortcutKey first.
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    // The window writes its status pane itself: the tips a menu sends as the mouse or the keys
    // move over it (empty ones, as no item carries a tip of its own) leave it alone.
    bool event(QEvent* pEvent) override;
    static bool IsLogSwitchKey(const QEvent* pEvent);
    // Whether the widget is this window's or in a window of its own that this window owns.
    bool BelongsToThisWindow(const QWidget* pWidget) const;
    // === end of the modes, menu, status bar, tree and bar block ================================

    // --- recorded measurements kept as files (MainFrameOutput.cpp) -------------------------------
    // A measurement with automatic storage starts: the kept recording is freed, the file names are
    // made and the automatically stored files opened with their headers. The measure page's start
    // calls it before the recording begins; rows of the last recording still being written are
    // completed first, as the new recording reuses the curves they are read from.
    bool StartAutoSave(EOutputStart eMode);
    // The measurement has ended: its rows go to the measured-value file (on a worker, progress in
    // the status bar) and the files are closed with their closing texts.
    void FinishRecordingOutput();
    // Every file of the last measurement is finished.
    void OnRecordingOutputFinished();
    void OnConvertFileEvent(EConvertFileEvent eEvent);
    // The diagram form's host over this window: its channels, settings and the pages it asks.
    std::unique_ptr<IDiagramFormHost> MakeDiagramFormHost();
    // The print command's page: the system's print dialog, then logo, headline, comment, date and
    // time, the diagram picture just written and the address on one A4 page. A cancelled dialog
    // prints nothing.
    void PrintMeasurement();
    // The page on a printer already chosen; false when it could not be printed.
    // The print dialog's proposal of an output file, when there is no printer to print on.
    void PrepareMeasurementPrinter(QPrinter& printer);
    bool PrintMeasurementTo(QPrinter& printer);
    SDocumentationData& DocumentationData();
    CMeasurementOutput& MeasurementOutput();
    CThreadedConvertFile& ConvertPacing();
    SCsvHeaderFacts CsvHeaderFacts();
    // The OK/not-OK criteria of the last measurement as the result file shows them.
    std::array<SIoNioCriterion, 2> IoNioCriteria(int iDecimalOffset);
    const CRecordingList& RecordingList() const { return m_valueRecorder.Recording(); }
    bool IsRecordingAvailable() const { return m_bRecordingAvailable != 0; }
    // The settings the profile holds were stored by this program version.
    bool IsSameAppVersion() const { return m_bSameAppVersion != 0; }

    // --- the multi-sensor interface's side of the frame (MainFrameMultiPort.cpp) --------------
    bool IsP1Possible() override;
    bool IsP2Possible() override;
    int CountAvailablePowerChannels() override;
    void MarkP2Available() override;
    // IsStoppedByTrigger: the measuring side's, declared above, serves both.
    bool IsMultiPortSyncError() override { return m_bMultiPortSyncError != 0; }
    void SetMultiPortSyncError(bool bSet) override { m_bMultiPortSyncError = bSet ? 1 : 0; }
    bool IsStartTriggerArmed() override;
    uint32_t GetConnectionRowColour(int iRow) override;
    // --- end of the multi-sensor interface's side ---------------------------------------------

    // --- the window's state as its views, bars and the tests read it -----------------------------
    CDlgStartUp* StartUpDialog() const { return m_pDlgStartUp; }
    // The bar of a view by its index (A, B, C, D, P1, P2, OK/not-OK); null for any other index.
    QDockWidget* ViewBar(int iBar) const;
    QDockWidget* DiagramBar() const { return m_pDiagramBar; }
    QDockWidget* NavigationBar() const { return m_pNaviBar; }
    // The folder and bar states the settings keep.
    const STreeCtrlStruct& TreeCtrlState() const { return m_sTreeCtrl; }
    bool IsBusyCursorShown() const { return m_bBusyCursor != 0; }
    // The search for a sensor searched again keeps the wait cursor on from its start to its end,
    // whatever other step ends its own wait meanwhile, and never longer than a bounded time.
    bool IsReconnectionBusy() const { return m_bReconnectBusy != 0; }
    void OnReconnectBusyTick();
    void EndReconnectBusy();
    // The string id the status pane shows last.
    int LastStatusId() const { return m_iLastStatusId; }
    ERunEnd LastRunEnd() const { return m_eRunEnd; }
    bool IsModeSwitchAllowed() const { return m_bModeSwitchAllowed != 0; }
    bool IsSensorInitDone() const { return m_bSensorInitDone != 0; }
    // Bytes came in on the main port since the last run started.
    bool IsDataReceived() const { return LinkView().m_bMainPortData != 0; }
    bool AreViewCommandsEnabled() const { return m_bViewCommandsEnabled != 0; }
    // The per-sensor log and the receive trace are written (Ctrl+Shift+L switches).
    bool IsSensorLogWritten() const { return m_bWriteLogFile == 0; }
    // The largest value each OK/not-OK criterion judged in the last measurement.
    const std::array<double, 2>& CriterionMaxima() const { return m_adCriterionMax; }
    bool AreValuesRegistered() const { return m_bValuesRegistered != 0; }
    bool IsStoredBarStateValid() const { return m_bStoredBarStateValid; }
    int StartUpCompletions() const { return m_nStartUpCompletions; }
    bool IsSensorLostDuringMeasurement() const { return m_bSensorLostDuringMeasurement != 0; }
    // The diagram picture the user chose to write, and the one the printout uses.
    QString DiagramFile() const { return m_strDiagramFile; }
    QString TempDiagramPicture() const { return m_strTempDiagramBmp; }
    // What a close request has left to wait for.
    struct SCloseState
    {
        bool bAfterStreamStop = false; // the close repeats once the stream has stopped
        bool bAfterPollStop = false;   // the close repeats once the polling has stopped
        bool bWhileActive = false;     // the close came while the link was busy
        bool bLogPending = false;      // the closing log entries are still to be written
    };
    SCloseState CloseState() const;
    // Device-change bookkeeping: the notifications followed, the node changes and removals
    // counted so far, a port arrival waiting for its node change, the removal kept for a repeat.
    struct SDeviceChangeState
    {
        int nEvents = 0; // devices the desktop reported coming or going, also while blocked
        int nCalls = 0;
        int nNodesChanged = 0;
        int nRemovals = 0;
        bool bPortArrivalPending = false;
        bool bBlocked = false;
    };
    SDeviceChangeState DeviceChangeState() const;
    // The source the window follows devices through (null before start-up completion, or where the
    // system reports no devices coming and going).
    const IDeviceEventSource* DeviceEventSource() const { return m_pDeviceEvents.get(); }
    const std::optional<SDeviceNotification>& KeptRemoval() const { return m_optKeptRemoval; }

    // --- operations on that state -------------------------------------------------------------
    // The application the window belongs to: its settings store and the start-up completion.
    void AttachToApplication(IFrameApplication* pApp) { m_pApp = pApp; }
    // Ctrl+Shift+L: the per-sensor log and the receive trace are written or no longer written;
    // a box names the state just set.
    void ToggleSensorLog();
    // The multi-sensor interface in use sits on this port (-1: none); its ports going one after
    // the other are taken as one removal.
    void UseMultiSensorPort(int iPortIndex) { m_iMultiSensorPortIndex = iPortIndex; }
    // The CSV writer's progress in the status bar, and its end.
    void ShowCsvProgress(const SCsvWriteProgress& progress);
    void ClearCsvProgress();

    // A search over the ports (mode 4: all ports again, as the start-up dialog asks); the timers'
    // search steps and the start-up dialog's host start it.
    virtual void LinkStartSearch(int iMode);

protected:
    void closeEvent(QCloseEvent* pEvent) override;
    void moveEvent(QMoveEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;

    // The steps the frame's timers run that belong to the sensor search and connection, the
    // device commands and the multi-sensor interface: each calls the link operation of its name.
    virtual void LinkSearchActivatePort(int iPhase);
    virtual void LinkSearchStep();
    virtual void LinkUpdateConnection(int iMode);
    virtual void LinkOpenFirstPort();
    virtual void LinkOpenNextPort();
    virtual void LinkMapHubSensorIndex();
    virtual void LinkShowPrepareError();
    virtual void LinkSetNewBaudrateRestartDevice();
    virtual void LinkSetNewLowPassRestartDevice();
    virtual void LinkWriteBaudRate(int iBaudCode);
    virtual void LinkWriteSoftwareConfigBlock(int iState);
    virtual void LinkWriteRotorOperationBlock(int iTextChoice);
    // The port name of a connection-list row: its text without the description.
    static std::string PortNameOfRow(const std::string& strRow);

public:
    // The recording list is freed (when a finished recording is kept).
    virtual void FreeRecording();

protected:
    // Re-derives the link's rate data from the current rate index; true when the rate streams.
    virtual bool LinkRederiveRateStreams();

private:
    void CreateMeasurementOutput();
    void EndMeasurementOutput();
    SDiagramSettings DiagramSettingsForOutput() const;
    int CountCurvesInUse() const;
    int OnCreate();
    void CreateBars();
    bool StartUpReady() const;
    void CompleteStartUp();
    void CreateMainPortManager();
    void VerifyDocumentationRecord();
    void ShowStartUpDialog();
    void PressMeasureStop();
    bool IsMeasureStopState();
    void WriteCloseLogEntries();
    void StepActivateMultiport();
    void StepMultiportActivation();
    void HandleRemoval(const SDeviceNotification& used, bool bFromRepeat);
    void OnMainPortEvent(uint32_t dwEvents);
    CPageDialog* PageOfTimerWindow(ELinkTimerWindow eWindow) const;
    void OnLinkPauseTimer(unsigned uId);
    void OnPageTimer(ELinkTimerWindow eWindow, unsigned uId);
    // The deferred search start and the search's watchdog: a search now, unless a run goes on.
    void StartDeferredSearch();
    void DeferSearchAfterDeviceChange(bool bStartsSearch);
    void OnSearchWatchdog();
    void OnDeviceEvent(const SDeviceEvent& event);
    std::unique_ptr<CQueuedPortOwner> MakeMainPortOwner();
    // The remembered port is among the ports of the current scan.
    bool RememberedPortInScan() const;

    CTq7View* m_pView = nullptr; // child of this window
    QPointer<QObject> m_pMainView;
    std::array<QPointer<QObject>, VT_COUNT> m_apView;
    std::unique_ptr<ILinkWriteBack> m_pWriteBack;
    std::unique_ptr<CWindowTimers> m_pTimers;
    std::unique_ptr<CWindowTimers> m_pLinkTimers; // the link's own pauses
    std::map<ELinkTimerWindow, std::unique_ptr<CWindowTimers>> m_pageTimers;
    std::unique_ptr<CQueuedPortOwner> m_pPortOwner;
    std::unique_ptr<IDeviceEventSource> m_pDeviceEvents;
    std::vector<std::string> m_sensorLogTail;
    std::array<QLabel*, 3> m_apStatusPane{}; // panes 32783, 32784, 32782
    uint8_t m_bDestroyed = 0;
    mutable std::unique_ptr<CProfileStore> m_pOwnProfile; // when no application object exists
    // The channels: the values exist before the views that show them register.
    SChannelSettings m_channelSettings;
    // What the channel values ask with every value, and the recorder their vectors go to (declared
    // first: the values hold them).
    CChannelValueHost m_channelValueHost{*this, *this, m_channelValues};
    CValueRecorder m_valueRecorder{m_channelSettings, m_channelValues, *this};
    CChannelValues m_channelValues{m_channelSettings, m_channelValueHost, m_valueRecorder};
    CChannelSetup m_channelSetup{m_channelSettings, *this};
    CChannelViewTable m_channelViews{m_channelValues};
    // The measurement's files: the pacing thread, the output and its view of this window.
    std::unique_ptr<CThreadedConvertFile> m_pThreadedConvertFile;
    std::unique_ptr<IMeasurementOutputHost> m_pOutputHost;
    std::unique_ptr<CMeasurementOutput> m_pOutput;
    SDocumentationData m_ownDocumentationData; // while no documentation page is registered
    // The hosts of the view, its pages, the bars' views and the start-up dialog (FrameHosts.h).
    SConnectionChoices m_connectionChoices;
    std::unique_ptr<IMainViewHost> m_pViewHost = MakeViewHost(*this);
    std::unique_ptr<IPageFrameHost> m_pPageFrameHost = MakePageFrameHost(*this);
    std::unique_ptr<IDisplayFrameHost> m_pDisplayHost = MakeDisplayHost(*this);
    std::unique_ptr<IStartUpHost> m_pStartUpHost = MakeStartUpHost(*this);
    std::unique_ptr<ISensorConnectionHost> m_pSensorConnectionHost =
        MakeSensorConnectionHost(*this, m_connectionChoices);
    std::unique_ptr<IDocumentationHost> m_pDocumentationHost = MakeDocumentationHost(*this);
    std::unique_ptr<IDiagnosticHost> m_pDiagnosticHost = MakeDiagnosticHost(*this);
    std::unique_ptr<ISensorInformationHost> m_pSensorInformationHost = MakeSensorInformationHost(*this);
    std::unique_ptr<ISensorCalibrationHost> m_pSensorCalibrationHost = MakeSensorCalibrationHost(*this);
    std::unique_ptr<IMeasureAdjustHost> m_pMeasureAdjustHost =
        MakeMeasureAdjustHost(*this, m_channelSettings, m_channelValues, m_channelSetup, m_channelViews);
    std::unique_ptr<IMeasureDiagramHost> m_pMeasureDiagramHost =
        MakeMeasureDiagramHost(*this, m_channelValues);
    uint8_t m_bRecordingActive = 0;
    CSensorLog m_sensorLog; // one log file per sensor

    // --- the window's state: read through the accessors above, changed by the operations ---------
    // Values came in since the measurement started.
    uint8_t m_bValuesRegistered = 0;
    // The start event has begun the recording of the run (m_bRecordingStarted).
    uint8_t m_bRecordingStarted = 0;
    // m_bProtocolError: the last measurement ended because its sensor stopped answering (the receive
    // watchdog, or the polled tick on an RS-485 line); it ends on the last values the sensor sent.
    uint8_t m_bProtocolError = 0;
    // The sensor whose rotor operation block frame timer 38 writes.
    int m_iDeferredWriteSensor = 0;
    QString m_strDiagramFile; // the diagram picture to write
    QRect m_rcPrintDiagram;   // the diagram bar's rectangle kept for the printout
    // The CSV writer's progress, shown by status 5291.
    SCsvProgress m_sCsvProgress;
    uint8_t m_bWeekdayRefresh = 0;
    uint8_t m_bDateForce = 1;
    // Every tree item by its data (the German-range id of its text); rebuilt with the tree.
    std::map<int, QTreeWidgetItem*> m_mapTreeItem;
    uint8_t m_bViewCommandsEnabled = 0;
    // The diagram bar as it was before a picture was taken of it.
    struct SDiagramBarNote
    {
        bool bNoSizing = false;
        bool bWasVisible = false;
        Qt::DockWidgetArea eArea = Qt::NoDockWidgetArea;
        QRect rcFloating;
    } m_sDiagramBarNote;
    CMainMenu* m_pMainMenu = nullptr; // owned by this window
    // The largest value each OK/not-OK criterion judged in the last measurement; the evaluation's
    // starting value until a measurement with values has been judged.
    static constexpr double kCriterionMaxInitial = -3.4028234663852886e+38;
    std::array<double, 2> m_adCriterionMax{kCriterionMaxInitial, kCriterionMaxInitial};
    CDlgStartUp* m_pDlgStartUp = nullptr; // start-up and sensor-search dialog; child of this window
    QStatusBar* m_pStatusBar = nullptr;
    std::array<QDockWidget*, VIEW_BARS> m_aViewBar{}; // A, B, C, D, P1, P2, OK/not-OK
    QDockWidget* m_pDiagramBar = nullptr;
    QDockWidget* m_pNaviBar = nullptr;
    // The navigation bar's width when it was last hidden: it comes back at it.
    int m_iNaviBarWidth = 0;
    CMyTreeCtrl* m_pTree = nullptr;
    IFrameApplication* m_pApp = nullptr;
    int m_iLastStatusId = 0;
    ERunEnd m_eRunEnd = ERunEnd::Normal; // why the last run ended, until the sensor answers again
    QString m_strStatus;
    uint8_t m_bModeSwitchAllowed = 1;
    // Current operating mode (the page's dialog id); 0 before the first switch.
    int m_iActivDisplayMenu = 0;
    STreeCtrlStruct m_sTreeCtrl{};
    // Rows A..D the connected sensors keep in use (mirrored by the channel set-up).
    std::array<bool, 4> m_abMeasureRowActive{};
    int m_iLanguageOffset = 1000;
    // 0 while the per-sensor log and the receive trace are written, 1 while they are not.
    int m_bWriteLogFile = 1;
    QString m_strTempDiagramBmp = QStringLiteral("TEMP_DIAGRAM.bmp");
    QString m_strPrintLogoBmp = QStringLiteral("TEMP_TERVIK.bmp");
    uint8_t m_bBusyCursor = 0;
    // Set until every view and page has registered and the start-up has completed; views and pages
    // skip their paint and show handling meanwhile.
    int m_bInitPending = 1;
    uint8_t m_bStartUpDone = 0;
    uint8_t m_bSameAppVersion = 0;
    uint8_t m_bRecordingAvailable = 0;
    uint8_t m_bCloseAfterStreamStop = 0;
    uint8_t m_bCloseAfterPollStop = 0;
    uint8_t m_bCloseWhileActive = 0;
    uint8_t m_bStatusResetAllowed = 1;
    uint8_t m_bCloseLogPending = 0;
    uint8_t m_bDeviceChangeBlocked = 0;
    uint8_t m_bSensorLostDuringMeasurement = 0;
    // Sensors (bit per sensor) whose channel bar changed and whose software configuration is still
    // to be written, and how often that write has waited for another write to end.
    unsigned m_uBarStatesPending = 0;
    int m_nBarStateWaits = 0;
    // A bar state's write is out: the sensor's acknowledgement ends the busy light, or the wait.
    uint8_t m_bBarStateAckAwaited = 0;
    // The reconnection's own hold on the wait cursor, and how long it has looked at the search.
    uint8_t m_bReconnectBusy = 0;
    int m_nReconnectBusyTicks = 0;
    int m_nReconnectIdleTicks = 0;
    static constexpr unsigned kReconnectBusyTickMs = 500;
    // No step of the search pending and its own wait cursor off for this many looks in a row: the
    // search is over.
    static constexpr int kReconnectIdleTicks = 2;
    // At most a minute, however long a search goes on.
    static constexpr int kReconnectMaxTicks = 120;
    static constexpr unsigned kBarStateAckWaitMs = 2000;
    // The connected port went during the run: the end of the run reconnects.
    uint8_t m_bReconnectPending = 0;
    // The connected sensor's initialisation has finished (set by the link); a disconnection from the
    // connection list, or the connection of another row, clears it.
    uint8_t m_bSensorInitDone = 0;
    // A multi-port stream broke off: what the ports still send is dropped until the next broadcast.
    uint8_t m_bMultiPortSyncError = 0;
    std::time_t m_tNow = 0;
    // The measure-configuration page's two display options ("ViewUseShowWindow").
    bool m_bViewUseFirstOption = true;
    bool m_bViewUseSecondOption = false;

    // Device-change bookkeeping.
    int m_nDeviceChangeCalls = 0;
    int m_nDeviceEvents = 0;
    int m_nNodesChangedCount = 0;
    int m_nRemovalCount = 0;
    uint8_t m_bPortArrivalPending = 0;
    uint8_t m_bSensorReadyAtArrival = 0; // a sensor was connected when the pending port came
    std::vector<std::string> m_astrArrivedPorts; // the ports that came since the arrival became pending
    // A removal kept for the repeat of timer 17: a copy, the notification itself is gone by then.
    std::optional<SDeviceNotification> m_optKeptRemoval;
    // A port that arrived while device notifications were held back: handled once they count again.
    std::optional<SDeviceNotification> m_optHeldArrival;

    // The stored docking layout names only bars this window has; otherwise it is never loaded.
    bool m_bStoredBarStateValid = true;
    // The search has found its sensors and the link is idle.
    bool m_bConnectionReady = false;
    // Port index of the multi-sensor interface in use; -1 without one.
    int m_iMultiSensorPortIndex = -1;
    // Serial number of the sensor used last ("LastUsedSerialNo").
    int m_iLastUsedSerialNo = 0;
    // Sensors the pages and outputs work with.
    int m_nSensorsForPages = 1;

    // Counts of work done, read by the tests and the trace.
    int m_nStartUpCompletions = 0;
};
