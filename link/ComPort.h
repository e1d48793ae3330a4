#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "protocol/AdjustPhaseValues.h"
#include "link/ComPortStates.h"
#include "link/ILinkOperations.h"
#include "link/LinkState.h"
#include "link/ComPortTimers.h"
#include "link/MultiPortStream.h"
#include "protocol/PortRecord.h"
#include "protocol/SensorRecord.h"
#include "protocol/TervikSend.h"

class CPortMan;
class IPortList;
class IPortOwner;
class ILinkFrame;
class ILinkMeasureAdjust;
class ILinkMeasureDiagram;
class ILinkStartUp;
class ILinkSensorConnection;
class ILinkTimerHost;
class ILinkMultiPortFrame;
class CQueuedPortOwner;
enum class EConnectionAftermath;

// The link between the program and its sensors. Every request sets the link state and the answer the
// codec expects; received bytes are collected in one buffer, synchronised on their start byte and
// handed to the reply handler chosen by the expected reply code; the handler decides by the link
// state what comes next. Steps that must wait are left to one-shot timers of the frame or a page.
// Everything runs in the user-interface thread; the link takes no lock.
class CComPort : public CTervik_Send, public ILinkOperations, private SLinkState
{
public:
    // A reply handler works on m_strReceiveCOM; null in the slot means no answer is expected.
    using ReplyHandler = LinkStep;

    static constexpr std::size_t RECEIVE_LIMIT = 1024; // most bytes kept pending
    static constexpr std::size_t STATUS_ANSWER_LENGTH = 21;
    static constexpr std::size_t BLOCK_ANSWER_LENGTH = 40;

    CComPort();
    ~CComPort();
    CComPort(const CComPort&) = delete;
    CComPort& operator=(const CComPort&) = delete;

    // The link's own helpers work on its data.
    friend class CSensorWriteBack;
    // Tests set up states no operation leads to directly (testsupport/LinkTestAccess.h).
    friend struct SLinkTestAccess;

    // What the link knows, to read.
    const SLinkState& LinkView() const override { return *this; }

    // --- wiring --------------------------------------------------------------------------------
    // Takes the frame once; the pages are reached through it when they are needed.
    void COM_AttachMainFrame(ILinkFrame* pFrame);
    // Where the measured values go (the channel values); null: nowhere.
    void COM_AttachValueSink(ILinkValueSink* pSink) { m_pValueSink = pSink; }
    const ILinkValueSink* COM_ValueSink() const { return m_pValueSink; }
    void COM_SetTimerHost(ILinkTimerHost* pTimerHost) { m_pTimerHost = pTimerHost; }
    // The clock of the time stamp of written blocks (seconds since 1970); the system clock when empty.
    void COM_SetWriteClock(std::function<int64_t()> fnClock) { m_fnWriteClock = std::move(fnClock); }
    // Pauses the link for uMs (one-shot timer of its own window), then runs next; bytes received
    // meanwhile are kept and handled after next, as if they had arrived after the pause. A pause
    // asked for while another runs follows it.
    void COM_PauseThen(unsigned uMs, std::function<void()> next);
    // A timer of the link's own window has expired (the timer host calls this).
    void COM_OnLinkTimer(unsigned uId);
    // True while a pause of the link runs: received bytes are kept and looked at when it ends.
    bool COM_IsPaused() const { return m_bPaused; }

    // --- state ---------------------------------------------------------------------------------
    int COM_GetState() const override { return m_iZMCOMConfgFlow; }
    // A software-configuration write is out and the sensor has not acknowledged it yet (the
    // acknowledgement makes the written block the stored one).
    bool COM_IsSoftwareConfigWriteUnanswered() const override
    {
        return m_iZMCOMConfgFlow >= ZM_CNFG_SW_CONFIG_SET_SCALING_A &&
               m_iZMCOMConfgFlow <= ZM_CNFG_SW_CONFIG_DELETE_BLOCK && m_strSwConfigWritten != m_strRawSwConfig;
    }
    int COM_SetState(int iState) override { return m_iZMCOMConfgFlow = iState; }
    bool COM_IsNotRestarting() const override;
    bool COM_IsConnectionChainUnderWay() const override
    {
        return COM_IsGuardedChainState(m_iZMCOMConfgFlow);
    }
    static std::string ZMStateToText(int iState);
    // The sensor's blocks are read or written: the pages may be switched again.
    void COM_EndBlockTransfer() override { m_bBlockTransferPending = 0; }
    // The process monitor's test values: every measured value replaced by a counter per port.
    void COM_SetArtificialValues(bool bOn) override { m_bArtificialValues = bOn ? 1 : 0; }
    // Builds a raw request into strFrame with an empty receive buffer; the answer to the long
    // status request is taken as the long status.
    void COM_PrepareRawRequest(ERawRequest eRequest, std::string& strFrame);
    // Builds a raw request as above and writes it to the main port. The long status request goes
    // through the link's own request write, so it becomes the request the link waits on: a guard
    // still waiting for an earlier answer ends. The acknowledgements and the restart wait for
    // nothing and leave the request the link waits on as it is. False when nothing was written.
    bool COM_SendRawRequest(ERawRequest eRequest) override;

    // --- receive path --------------------------------------------------------------------------
    // Bytes from the main port (valid only during the call). Always returns 0.
    int COM_OnReceive(int nCount, const uint8_t* pbyData);
    // Bytes of the main port (its owner hands them over): noted for the measure page's receive
    // watchdog, then received as above.
    int COM_OnMainPortData(int nCount, const uint8_t* pbyData);
    // The receive buffer is emptied: nothing received so far belongs to the next answer.
    void COM_EmptyReceive() { m_strReceiveCOM.clear(); }
    // Bytes came in on the main port since the last call; the mark is cleared.
    bool COM_TakeMainPortData();
    bool COM_IsReceiveWaiting() override;
    int COM_TakeWaitingValues() override;
    bool COM_SyncAnswer();
    void COM_SelectReplyHandler();
    // Removes the doubled 0x02 bytes of the frame at the front of strText, up to the expected length.
    // *pnConsumed (when given) receives the number of input bytes the frame took.
    std::string COM_UnstuffAnswer(const std::string& strText, std::size_t* pnConsumed = nullptr) const;
    void COM_CallSavedHandler();
    void COM_ContinueAsAcked(int iState);
    bool COM_IsDefaultAck(const std::string& strBytes) const;
    bool COM_IsExpectedAck(const std::string& strText) const;

    // --- generic reply handlers ----------------------------------------------------------------
    void ZMCOMConfg_AnalyseAck();
    void ZMCOMConfg_AnalyseNak();
    void ZMCOMConfg_AnalyseRestartNotice();

    // --- reply handlers of the initialisation, search, measuring and multi-sensor concerns -----
    void ZMCOMConfg_AnalyseStatusLong();
    void ZMCOMConfg_AnalyseBlockStatorHeader();
    void ZMCOMConfg_AnalyseBlockStatorHardware();
    void ZMCOMConfg_AnalyseBlockStatorOperation();
    void ZMCOMConfg_AnalyseBlockStatorSoftwareConfig();
    void ZMCOMConfg_AnalyseBlockRotorHeader();
    void ZMCOMConfg_AnalyseBlockRotorCalibFactory();
    void ZMCOMConfg_AnalyseBlockRotorCalibUser();
    void ZMCOMConfg_AnalyseBlockRotorOperation();
    void ZMCOMConfg_AnalyseValues();
    void ZMCOMConfg_AnalyseValuesCalib();
    void ZMCOMConfg_AnalyseStreamTwoChannels();
    void ZMCOMConfg_AnalyseStreamOneChannel();
    void ZMCOMConfg_AnalyseAckMultiPort();
    void ZMCOMConfg_TakeSoftwareConfigBlock();

    // --- measuring -----------------------------------------------------------------------------
    // One row of the rate table: whether the rate streams, the display decimation and the period
    // of the polled request.
    struct SRateRow
    {
        bool bStreaming;
        int nValuesPer50ms;
        int nSamplePeriodMs;
    };
    static SRateRow COM_RateRow(int iRateIndex);
    void COM_ApplyRateIndex() override;
    void COM_UpdateAnswerTimeout() override;
    int COM_StartMeasurement(int iState = -1, bool bClearGraph = true) override;
    int COM_StopMeasurement() override;
    double COM_Unwrap16(int iSlot, int iValue, int iReset);
    // The measure page's receive watchdog waits for the next value of a polled run of one sensor.
    void COM_ArmPolledRunWatchdog();
    // A polled run of one sensor is going on: the page measures and the rate does not stream.
    bool COM_IsPolledRunMeasuring();
    // Channel B of an amplifier with a digital input is the state of that input.
    int COM_ChannelBValue(int iReceived) const;

    // --- port ----------------------------------------------------------------------------------
    // Makes the main port manager, owned by pOwner (which hands its data to COM_OnReceive), on the
    // given port list (the process-wide one when null): addresses 1 and 0xFF, reading armed for the
    // re-opened and removed events, port closed, its closed status text kept, 8N1 at the current
    // baud rate.
    void COM_CreatePortManager(IPortOwner* pOwner, IPortList* pPortList = nullptr);
    // Opens the main port manager's port strPort, 8N1 at dwBaud, as a connection does; false without
    // a manager or when the port does not open.
    bool COM_OpenMainPort(const std::string& strPort, uint32_t dwBaud);
    // True while the main port manager's port is open.
    bool COM_IsMainPortOpen();
    // The remembered port, when the port library lists it now; empty otherwise. A stale name from
    // the profile must not be opened.
    std::string COM_LastUsedPortIfListed();
    // Writes one request text to the main port; false without a port manager or when it fails.
    bool COM_WriteToMainPort(const std::string& strRequest);

    // --- configuration write-back at exit ------------------------------------------------------
    // Writes one finished block-write request of the write-back to sensor iSensor: through the main
    // port with one sensor, through that sensor's port on a multi-sensor interface. On success the
    // acknowledgement is awaited at most WRITE_BACK_ACK_MS; false when the write failed.
    bool COM_WriteBackBlock(int iSensor, const std::string& strRequest);
    // No acknowledgement is awaited any more (the step went on, or it wrote nothing).
    void COM_StopWriteBackWait();
    // The acknowledgement of a write-back block did not come in time: the chain goes on as if it had,
    // so the program can always close.
    void COM_WriteBackWithoutAnswer();
    static constexpr unsigned WRITE_BACK_ACK_MS = 2000;

    // --- requests the generic handlers continue with -------------------------------------------
    bool COM_InitSensor() { return COM_StartInit(); }
    bool COM_StartInit();
    bool COM_RequestValues();
    bool COM_RequestSingleShot() override;
    bool COM_SendStartMeasure();
    void COM_StartSingleShot(bool bForSoftwareConfig, int iSensor) override;
    void COM_RestartSensorDelayed();
    void COM_RestartSensor(const int* piState = nullptr);
    int COM_StartRawCalibAcquisition(ECalibPhase ePhase) override;

    // --- configuration writes and device commands -----------------------------------------------
    // (ComPortWrite.cpp, ComPortUserCalib.cpp, ComPortCommands.cpp.) Each write starts from the last
    // accepted text of its block, changes only its own fields and returns whether the request was
    // written. Sensor i goes through the main port with fewer than two active ports, else through
    // port i.
    void COM_BeginBlockWrite(int iState);
    bool COM_WriteStatorOperationBlock(int iSensor) override;
    bool COM_WriteLowPassFilter(int iSensor) override;
    bool COM_WriteBaudRate(int iRow, int iBaudCode);
    bool COM_ZMCOMConfgSetNewBaudrateIsSetRestartDevice();
    bool COM_ZMCOMConfgNewLowPassFilterIsSetRestartThatDevice();
    bool COM_WriteNewUserCalib();
    bool COM_ActivateUserCalib(int iSensor) override;
    bool COM_DeactivateUserCalib(int iSensor) override;
    bool COM_WriteUserCalibInaccuracy(int iSensor, double dUncertainty) override;
    bool COM_WriteRotorOperationBlock(int iSensor, ERotorTextChoice eWhich);
    bool COM_WriteSoftwareConfigBlock(int iSensor, int iState) override;
    bool COM_WriteSensorChannelSettings(int iSensor, const SSensorChannelSettings& sSettings) override;
    bool COM_WriteStatorHardwareBlock(int iSensor, int iState) override;
    bool COM_WriteStatorHardwareToPort(int iSensor, int iState);
    bool COM_ControlSignalOn() override;
    bool COM_ControlSignalOff() override;
    bool COM_ControlSignalOnStreaming() override;
    bool COM_ControlSignalOffStreaming() override;
    bool COM_SetAngleToZero(bool bSetState) override;
    // The link's part of the frame timers of the write sequences (ids 32, 35, 41, 42 and 63); false
    // for another id.
    bool COM_RunWriteTimerStep(unsigned uId);
    // How long a block write may wait for its acknowledgement and the sensor's restart before the
    // link gives up on it (TMR_MF_BLOCK_WRITE_OVERDUE), and how often that wait is extended while
    // the sensor is being read or searched for after it.
    static constexpr unsigned BLOCK_WRITE_WAIT_MS = 15000;
    static constexpr int BLOCK_WRITE_EXTENSIONS = 3;
    // Arms the bound of the wait that m_bBlockTransferPending stands for.
    void COM_ArmBlockWriteBound();
    // The bound ran out: a write still awaited is given up, with a message, and the pages may be
    // switched again.
    void COM_OnBlockWriteOverdue();
    // Writes a request to the port of sensor iSensor (the main port with fewer than two active ports).
    bool COM_WriteToPortOfSensor(int iSensor, const std::string& strRequest);
    // The sensor's baud-rate code of a line rate: 16 for 230400, 9 for any other.
    static uint8_t COM_BaudCodeOfRate(int iRate);
    // How long the initialisation waits for the sensor's status answer before it declares the
    // connection unstable: 100 ms. Tests whose simulated sensor shares a busy machine with the
    // program give the links they make from then on longer (s_uStatusAnswerWaitOfNewLinksMs).
    static constexpr unsigned STATUS_ANSWER_WAIT_MS = 100;
    static void COM_SetStatusAnswerWaitOfNewLinks(unsigned uMs) { s_uStatusAnswerWaitOfNewLinksMs = uMs; }

    // --- sensor search ---------------------------------------------------------------------------
    void COM_StartSearch(int iMode);
    void COM_SearchStep();
    void COM_SearchActivatePort(int iStep);
    void COM_SearchProbePort(const std::string& strPort, bool bNoProbe);
    void COM_SearchEvaluateSensor(int iSensor);
    void COM_SearchEnd();
    void COM_SaveScan() { COM_CopyScanToPrevious(); }
    void COM_CopyScanToPrevious();
    void COM_MarkChangedPorts(int nCount, bool bForce);
    bool COM_IsRememberedPortMissing() const;
    void COM_StoreSensorText(const std::string& strText);
    std::string COM_MakePortDisplayName(const std::string& strPort);
    std::string COM_PortNameFromDisplay(const std::string& strDisplay) const;
    static bool IsTervikUsbPortName(const std::string& strLowerText);
    static bool IsLantronixCprPortName(const std::string& strText);
    bool COM_AllPortsAnswered() const;
    // The baud rates a new port is probed at, in order: the forced or remembered rate, then 115200
    // and 230400, none twice; a port of the Ethernet module without such a rate while only previously
    // available ports are searched gets {-1} (passed over).
    static std::vector<int> COM_MakeBaudList(int iForcedOrRemembered, bool bEthernet, bool bOnlyPrevious);
    // The remembered rate of a port number; -1 for a number outside the table.
    int COM_RememberedBaud(int iComNumber) const;

    // The link's part of a main-frame timer step (ComPortTimers.h ids 13, 23, 24, 26, 27, 28, 29, 30,
    // 31 and 33, and those of COM_RunWriteTimerStep); false for an id that is not the link's. The
    // frame runs it from its timer handler.
    bool COM_RunFrameTimerStep(unsigned uId);
    // Page 138's timers 1 (deferred search start) and 9 (no status answer: unstable connection).
    bool COM_RunMeasureDiagramTimerStep(unsigned uId);

    // --- connection and initialisation --------------------------------------------------------
    void COM_UpdateConnection(int iSensor, int iMode);
    // The page and cursor effects of a connection choice (ConnectionChoice.h).
    void COM_ApplyConnectionAftermath(EConnectionAftermath eAftermath);
    // The connection list's rows anew from the scan's records; with bTakeStatorIds sensor iSensor
    // takes each listed record's stator ID in turn (the chosen record's is put back after).
    void COM_WriteScanRows(int iSensor, bool bTakeStatorIds);
    int COM_ConnectPortIndex(int iSensor, const std::string& strPort, int iRecord, int iState);
    // Opens record iRecord's port for a probe: closed, opened after 100 ms, once more 100 ms later
    // when that fails; done(opened) continues.
    void COM_ActivatePort(int iRecord, std::function<void(bool)> done);
    void COM_OpenFirstPort();
    bool COM_SelectPortFromList(int iRow, std::string strPort, int iMode);
    void COM_HandleUnstableConnection();
    void COM_FinishInit();
    void COM_CompleteConnection();
    // A newly read sensor the program does not support (rRefused, as read) is let go: its row
    // reads "not supported" and its port is closed.
    void COM_ReleaseRefusedSensor(const SSensorRecord& rRefused);
    // The sensor connected first is the first of an interface whose ports are grouped and
    // activated next: the measuring page starts no run until the others follow it.
    void COM_AnnounceInterfaceActivation();
    void COM_CalcScaleFactor(int iChannel);
    void COM_ResetChannelValues() override;
    double COM_GetInaccuracy(int iSensor, uint8_t* pbyFlag, uint8_t* pbyKind, const double* pdValue,
                             bool bChannelA) const override;
    bool COM_IsUserCalibSameAsFactory(int iSensor) const override;
    static bool COM_IsSupportedBaud(int iRate, int* piRate = nullptr);
    int COM_SensorOfChannel(int iChannel) const override;
    void COM_ResetChannelMap();
    bool COM_AnyPortMarked() const;
    void COM_SetInterpolateSamples(uint8_t bFlag) { m_bInterpolateSamples = bFlag; }
    void COM_ShowPrepareError();

    // --- the settings of a connected sensor (ComPortSettings.cpp) ------------------------------
    void COM_SetRateIndex(int iSensor, int iRateIndex) override;
    void COM_SetAngleOption(int iSensor, bool bZeroAtStart) override;
    void COM_SetDigitalInputMode(int iSensor, bool bAngle) override;
    void COM_SetSensorScaling(int iSensor, bool bChannelB, double dFactor,
                              const std::string& strUnit) override;
    void COM_SetSerialNumber(int iSensor, bool bChannelB, const std::string& strSerial) override;
    void COM_SetPulsesCode(int iSensor, uint8_t byCode) override;
    void COM_ResetRecordCount() override { m_nRecordCount = 0; }

    // --- calibration flags ---------------------------------------------------------------------
    void COM_ResetCalib() override;
    void COM_SetCalibRunning() override;
    void COM_ClearCalibRunning() override;
    bool COM_IsCalibRunning() const;
    // The calibration page's part of m_sCalib: the channels the user declared without a built-in
    // control signal, and the adjustment it computed (zero offsets, factors and, for a channel
    // without control, the control readings replaced by the scale readings).
    void COM_SetCalibWithoutControl(uint8_t bWithoutControlA, uint8_t bWithoutControlB) override;
    void COM_TakeAdjustment(const AdjustPhaseValues& sAdjusted) override;
    // The sensors of a multi-sensor interface are connected one at a time from now on (the
    // calibration page works on one sensor only).
    void COM_SplitMultiPort() override;

    // --- calibration acquisition ----------------------------------------------------------------
    // A phase takes this many value answers; its requests follow the measure page's periodic timer.
    static constexpr int CALIB_PHASE_ANSWERS = 300;
    static constexpr unsigned CALIB_TICK_MS = 25;
    // Ticks without an answer after which the value request counts as lost and is sent again.
    static constexpr int CALIB_RESEND_TICKS = 10;
    // One tick of the measure page's periodic timer in ZM_READ_RAW_CALIB_INIT: asks for the next
    // value once the last one has been answered, or again when its answer is overdue.
    void COM_OnCalibTick() override;


    // --- the connected sensor ------------------------------------------------------------------
    void COM_ResetSensorRecords() override;
    // A PXA measuring amplifier (device kind 1) without digital input (digital-input byte 1).
    static bool IsPxaWithoutDigitalInput(const SSensorRecord& rSensor);


    // ===== Multi-sensor interface: several sub-units, one port each ===============================
    // Wiring: the frame's side of the multi-port path (power channels, trigger stop, the round
    // delivery); null leaves those steps out.
    void COM_AttachMultiPortFrame(ILinkMultiPortFrame* pFrame) { m_pMultiPortFrame = pFrame; }
    // Opens the next port of the interface (one attempt of the activation, iSensor its counter).
    void COM_OpenNextPort(int iSensor);
    // Channel slots A..D from the sensor indices the sub-units report.
    void COM_MapHubSensorIndex();
    // True when the ready sensors of the scan agree on one serial number. A first one without a
    // serial number refuses every ready sensor without one (told once) and gives false.
    bool COM_CheckSerialNumbers();
    void COM_RefuseSensorsWithoutSerialNumber();
    // A port ("COM<n>", or a device node the port list does not know: every port) came or went:
    // a sensor without a serial number on it is told about again at its next search.
    void COM_ForgetSerialNumberNotice(const std::string& strPortName);
    // Bytes of port iPort (valid during the call only).
    void COM_OnPortData(int nBytes, const uint8_t* pbyData, int iPort);
    void COM_TraceShortPortAnswer(int iPort);
    bool COM_ParsePortFrame(int iPort);
    // Verdict of the frame at the front of a port buffer: 0, or 4 / 8 (first / second check byte
    // wrong, added), or 16 (longer than any answer).
    static int COM_CheckPortFrame(const uint8_t* pbyBuffer, int nBytes);
    void COM_SelectMultiPortHandler();
    void COM_SendSlaveBroadcast() override;
    bool COM_SendStartMeasureMulti();
    bool COM_InitSensorAtConnection(int iBaudCode);
    bool COM_RestartAllPorts();
    bool COM_RequestValuesAllPorts(int iSensor);
    void COM_ClearPortBuffers();
    // Stops the multi-port stream: stop bytes to every port, the page re-arms the broadcast.
    void COM_StopMultiPortStream();
    // Closes and releases the per-port managers (a new search, the end of the program).
    void COM_ReleasePortManagers();
    void ZMCOMConfg_AnalyseNakMultiPort();
    void ZMCOMConfg_AnalyseValuesMultiPort();
    void ZMCOMConfg_AnalyseStreamMultiPort(int iPort);
    // The slave broadcast frame as written to the slave ports.
    static std::string COM_BuildSlaveBroadcast();
    // Writes one text to the manager of port iPort; false without one or when the write fails.
    bool COM_WriteToPort(int iPort, const std::string& strText);

    // The port the profile remembers as used last: the next search's connection prefers it.
    void COM_SetLastUsedPort(const std::string& strPort) { m_strLastUsedComPort = strPort; }
    // The activation of an interface's ports starts again at the list's first row, no port open.
    void COM_RestartPortActivation()
    {
        m_nCountActivePorts = 0;
        m_iLastOpenedRecord = -1;
    }

    // --- the main window's steps on the link's ports and records (ComPortFrameSteps.cpp) -------
    // The main port manager, to read; null before it is made.
    const CPortMan* COM_MainPortManager() const { return m_pPortMan.get(); }
    // The main port manager's status text (the open port's name, "OffLine" when closed); empty
    // without a manager.
    std::string COM_MainPortStatus() const;
    // Closes the main port and nothing else: its manager stays, and a request still waiting for its
    // answer keeps its guard (which ends by itself once it finds the port closed).
    void COM_CloseMainPortOnly();
    // The port managers go (the window's owner of the main port's data goes after them).
    void COM_DropPortManagers();
    // The device nodes changed while the main port was open and not kept: the port closes; when it
    // was the first port of a multi-sensor interface, the interface's other ports close and go and
    // the main port gets a fresh manager (the ports count as changed).
    void COM_ClosePortsAfterNodesChange();
    // A device went while an interface with several active ports was in use: the ports of its
    // active sensors other than the main port close and their managers go. True when one of them
    // had no manager any more.
    bool COM_CloseInterfacePortsAfterRemoval();
    // Port iPort of the interface closes; its manager goes unless it is the main port's.
    void COM_DropInterfacePort(int iPort);
    // With more than one active port, the interface's ports beyond the first close (their managers
    // stay) and no port counts as active any more.
    void COM_CloseFurtherInterfacePorts();
    // The port list has changed (a device came or went): the next search reads it anew.
    void COM_NotePortsChanged() { m_bPortsChanged = 1; }
    // A device came or went and no connection update has read the port list since.
    bool COM_ArePortsChanged() const { return m_bPortsChanged != 0; }
    // The ports changed while a multi-sensor interface was in use: its port managers close and go
    // and the main port gets a fresh manager; nothing while a single port is in use.
    void COM_RenewPortManagersAfterDeviceChange();
    // The next search is a new scan asked for by the user.
    void COM_MarkRefreshSearch() { m_bRefreshSearch = 1; }
    // A device came or went: the next search start waits a moment (the measuring page's timer),
    // so that the device and its port have settled before they are probed.
    void COM_DeferNextSearch() { m_bSearchDeferred = 1; }
    // The active port is none any more: it shows the closed port's status text.
    void COM_SetActivePortClosed() { m_strActivePort = m_strClosedStatus; }
    // The connected port's name becomes the active port's (its device went during a run).
    void COM_SetConnectedPortToActive() { m_strConnectedPort = m_strActivePort; }
    // The count of the interface's ports in use.
    void COM_SetActivePortCount(int nPorts) { m_nCountActivePorts = nPorts; }
    // The sensor the next steps of the interface's activation and writes are for.
    void COM_SetCurrentSensor(int iSensor) { m_nCurrentSensor = iSensor; }
    // The scan record the connection works on (the row the connection page activates).
    void COM_SetActiveRecord(int iRecord) { m_iActiveRecord = iRecord; }
    // The activation of the interface's ports walks the list from its first row again.
    void COM_ForgetLastOpenedRecord() { m_iLastOpenedRecord = -1; }
    // No port is open yet: the last compatible record becomes the one to open, and from now on
    // every row shown as available is opened with it.
    void COM_TakeLastCompatibleAsOpenRecord();
    // The activation of the interface's ports has ended: its first port's manager (when there is
    // one) is the main port manager, and no compatible record is kept for the next activation.
    void COM_EndPortActivation();
    // The stream counts as not started: the next run waits for its acknowledgement again.
    void COM_ClearStreamStarted() { m_bStreamStarted = 0; }
    // No answer is awaited: bytes that come are handed to no reply handler.
    void COM_ExpectNoAnswer() { m_pfnReplyHandler = nullptr; }
    // The state of the scan record of list row iRow; a row outside the records is left alone.
    void COM_SetScanRecordState(int iRow, int iState);
    // Scan record iRow takes the previous search's record iPreviousRow (a port gone since, with its
    // name, state and sensor): the row stays its own port's. A port that was active is kept as
    // available, for nothing is connected on it any more.
    void COM_KeepPreviousScanRecord(int iPreviousRow, int iRow);
    // Row iRow's port is probed at every rate again.
    void COM_MarkRecordBaudUnknown(int iRow);
    // Every port of this and the previous search is enabled (1) or disabled (0) for the search.
    void COM_SetAllPortsEnabled(int iValue);
    // Sensor iSensor's record takes the channel settings; nothing is written to the sensor (the
    // channel set-up keeps the record in step with the channels).
    void COM_TakeSensorChannelSettings(int iSensor, const SSensorChannelSettings& sSettings);
    // The channel kind (view state) of channel A or B in sensor iSensor's record.
    void COM_SetChannelKind(int iSensor, bool bChannelB, uint8_t byKind);
    // Row iRow's remembered port name and check value, as the profile keeps them.
    void COM_TakeRememberedPort(int iRow, const std::string& strName, int iCheckValue);
    // Sensor 0 is a PXA amplifier without digital input (the frame's channel set-up decides it): its
    // calibration readings have channel A only.
    void COM_SetPxaNoDigitalInput(bool bSet);
    // The sensor was given a new baud-rate code: the link's line rate follows it (230400 for that
    // rate's code, 115200 for any other).
    void COM_TakeNewBaudCode(int iBaudCode);
    // The calibration page has started a procedure; a failed adjustment ends it again.
    void COM_BeginCalibProcedure() override;

private:
    bool COM_DropForGapTest(int nBytes, const uint8_t* pbyData, int iPort);
    void COM_PutArtificialValues(int iPort);
    void COM_ShowMultiPortMessage(const std::string& strText, bool bError);
    void COM_MultiPortSyncError(int iPort, const char* pszCause);
    void COM_FreshRound();
    void COM_DeliverRounds();
    void COM_NoteReceiveStatistics(int iPort);
    void COM_NoteQueueStatistics(int iPort);
    void COM_ParseStreamOfPort(int iPort);
    // The steps of COM_ParseStreamOfPort; nPorts is the count of ports streaming in step.
    void COM_StartStreamOfPort(int iPort, int nPorts, ILinkMeasureDiagram* pPage);
    int COM_TakeStreamRecords(int iPort, int nPorts, ILinkMeasureDiagram* pPage);
    bool COM_QueueStreamRecord(int iPort, uint8_t bySequence, int iValue, int iAt);
    void COM_EndStreamRound(int iPort, int nPorts, int iAt, ILinkMeasureDiagram* pPage);
    void COM_RecountRoundAfterGap(int nPorts);
    void COM_NoteStreamRemainder(int iPort, bool bGapSeen, ILinkMeasureDiagram* pPage);
    void COM_CallPortHandlerEarly();
    bool m_bPortHandlerCalled = false; // the frame search has called the handler already
    int m_nBlockWriteExtensions = 0;   // how often the bound of the awaited write was extended
    // The per-port parser is not re-entered for the same port.
    std::array<bool, 4> m_abParsing{};

public:
    // ===== end of the multi-sensor interface ======================================================

private:
    // measuring helpers
    template <std::size_t N> void COM_AnalyseStream();
    bool COM_StreamFirstPhase(bool bTwoChannels);
    void COM_DeliverValues(bool bReadA, bool bReadB);
    // The raw values, channel factors and map, decimation and countdown, as one delivery of the
    // given kind to the value sink.
    void COM_PassValues(EChannelValueUpdate eKind);
    // One streamed delivery with the display countdown: the displays follow every
    // m_nValuesPer50ms-th value.
    void COM_PassStreamedValues();
    void COM_BreakStreamOff();
    int COM_AckAtBoundary(const std::string& strCopy, std::size_t nPos) const;
    void COM_EndStreamByAck(std::size_t nConsumed);

    void COM_AppendReceived(int nCount, const uint8_t* pbyData);
    bool COM_ProcessReceived();
    bool COM_WaitsForShortAnswer() const;
    void COM_WaitForShortAnswer();
    void COM_HandleStreamingProbeAnswer();
    void COM_DropLateAnswers();
    void COM_DispatchByState();
    bool COM_IsDispatchState() const;
    bool COM_CheckFoundFrame();
    void COM_RejectFrame(std::size_t nFrameLength, int iVerdict);
    // The guard of the connection chain's answers (ComPortChainGuard.cpp).
    static bool COM_IsGuardedChainState(int iState);
    void COM_NoteChainRequest(const std::string& strRequest);
    void COM_EndChainGuard();
    bool COM_IsChainRequestPending() const;
    bool COM_RepeatChainRequest(const char* pszWhy);
    void COM_OnChainAnswerRejected();
    void COM_OnChainAnswerTimeout();
    void COM_RestoreExpectation();
    void COM_CallReplyHandler();
    void COM_TraceLink(const std::string& strEvent, const std::string& strDetail);
    void COM_SetTimer(ELinkTimerWindow eWindow, unsigned uId, unsigned uDelayMs);
    void COM_KillTimer(ELinkTimerWindow eWindow, unsigned uId);
    void COM_RemoveFront(std::size_t nCount);
    void COM_InitScanRecords();
    ILinkMeasureDiagram* COM_MeasureDiagramPage() const;
    ILinkMeasureAdjust* COM_MeasureAdjustPage() const;
    ILinkStartUp* COM_StartUpDialog() const;
    void COM_EndBusyCursor();
    void COM_ShowControlSignal(int iCtrlSignal);
    void COM_TellLinkCheckResult(ELinkCheckResult eResult);
    void COM_RunWriteBackStep(EWriteBackStep eStep);
    void COM_CommitSoftwareConfigWrite();
    // The sensor keeps that rate: read from it, or acknowledged; no write of it is unconfirmed.
    void COM_KeepRateIndex(int iSensor, int iRateIndex);
    void COM_ContinueChainWithoutSoftwareConfig();
    void COM_SetLastError(int iSensor, uint8_t byError);
    void COM_ClearSoftwareConfigFlags(int iSensor);
    void COM_StoreStatusAnswer(int iSensor);
    // calibration acquisition helpers
    bool COM_TakeCalibValueAnswer();
    void COM_CollectCalibReadings();
    void COM_CalibZeroStep();
    void COM_CalibControlStep();
    void COM_CalibScalingStep();
    void COM_StoreCalibMeans(ECalibPhase ePhase);
    void COM_ComputeAdjustmentAndWrite();
    void COM_StopCalibTimer();
    // search and chain helpers
    SPortRecord* COM_RecordAt(int iIndex);
    ILinkSensorConnection* COM_ConnectionPage() const;
    bool COM_OnlyPreviouslyAvailable() const;
    bool COM_OnlyUsb() const;
    void COM_StepStartUp();
    void COM_PortDone(int iPort);
    void COM_CloseMainPort();
    void COM_SearchFinishPort(int nTicks);
    void COM_AnalyseStatusForSearch();
    bool COM_SendSearchProbe(const std::string& strPort);
    void COM_ApplyQuadratureFlags(SSensorRecord& rSensor);
    void COM_SearchSensorFound();
    bool COM_TakeBlockAnswer(int (CTervik_Send::*pfnTake)(std::string_view, SSensorRecord&),
                             std::string& rRawAnswer);
    void COM_ContinueChain(uint8_t byNextBlock);
    bool COM_CheckStatorAgainstRotor(SSensorRecord& rSensor);
    void COM_ApplyQuadratureFullScale(SSensorRecord& rSensor);
    void COM_FinishSearchChain();
    void COM_FinishInitChain();
    // A device whose stator and rotor do not belong together (rRead, as read) is not used.
    void COM_RejectInconsistentDevice(const SSensorRecord& rRead);
    void COM_StoreWriteBackBlocks();
    std::string COM_Text(int iId) const;
    // write helpers (ComPortWrite.cpp)
    int64_t COM_WriteTime() const;
    bool COM_WriteStatorBlock(int iSensor, int iState, bool bHardware);
    std::string COM_SealWriteFrame(std::string strBase, uint8_t byBlock,
                                   const std::function<void(std::string&)>& fill, bool bInvalid,
                                   std::string* pSealed);
    bool COM_IsSensorIndex(int iSensor) const { return iSensor >= 0 && iSensor < SENSORS; }
    void COM_ApplyStatorOperationDefaults(SSensorRecord& rSensor, uint8_t byBaudCode);
    void COM_EndBaudChange();
    bool COM_WriteUserCalibBlock(int iSensor, int iState, bool bInvalid);
    bool COM_WriteControlSignal(bool bOn);

    static inline unsigned s_uStatusAnswerWaitOfNewLinksMs = STATUS_ANSWER_WAIT_MS;
    // The link's wiring: what it reaches and the ports it owns. Not part of its readable state, so
    // no one else acts through it; the window reads the main port through COM_MainPortManager.
    ILinkFrame* m_pMainFrame = nullptr;
    ILinkValueSink* m_pValueSink = nullptr; // the channel values the measured values go to
    ILinkMultiPortFrame* m_pMultiPortFrame = nullptr;
    IPortOwner* m_pPortOwner = nullptr; // the owner and list the main port manager was made with
    IPortList* m_pPortList = nullptr;
    // One queued owner per port, tagged with its port index; made with the port's first manager and
    // kept while the link lives (the managers that deliver to it go first).
    std::array<std::shared_ptr<CQueuedPortOwner>, 4> m_apPortOwner{};
    std::shared_ptr<CPortMan> m_pPortMan; // main port manager of the single-port path
    // Per-port managers of a multi-sensor interface; the first may be the main port manager itself.
    std::array<std::shared_ptr<CPortMan>, 4> m_apPortMan{};
    ILinkTimerHost* m_pTimerHost = nullptr;
    bool m_bPaused = false;
    std::function<void()> m_pauseNext;
    // Set by the synchroniser when the frame it found failed its check and was dropped.
    bool m_bFrameRejected = false;
    // The request of the connection chain that waits for its answer, the state it was written in,
    // its expectation and how often it has been written again.
    std::string m_strChainRequest;
    int m_iChainRequestState = -1;
    uint8_t m_byChainExpectedCmd = 0;
    int m_iChainExpectedLen = 0;
    int m_nChainRetries = 0;
    bool m_bChainRetrying = false;
    // Set by the synchroniser when the frame it found still waits for bytes its doubling held back.
    bool m_bFrameHeldBack = false;
    // Expectation and handler slots before the synchroniser looked at the buffer; a rejected frame
    // restores them, so it counts as not received.
    struct SExpectationSnapshot
    {
        uint8_t byCmd = 0;
        int iLen = 0;
        ReplyHandler pfnHandler = nullptr;
        ReplyHandler pfnSaved = nullptr;
    } m_sBeforeSync;
};
