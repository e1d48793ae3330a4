#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "link/ComPortStates.h"
#include "link/MultiPortStream.h"
#include "protocol/AdjustPhaseValues.h"
#include "protocol/LinkTypes.h"
#include "protocol/PortRecord.h"
#include "protocol/SensorRecord.h"

class CComPort;
class CPortMan;
class CQueuedPortOwner;
class ILinkFrame;
class ILinkValueSink;
class ILinkMultiPortFrame;
class IPortList;
class IPortOwner;

// Sensors the link connects at most, and the port records a search keeps.
inline constexpr int LINK_SENSORS = 4;
inline constexpr int LINK_SCAN_RECORDS = 256;

// What the link knows: the connected sensors, the port records of the search, the channel values,
// the state of the running request and of the measuring stream. The link alone changes it; the
// frame and the pages read it through the link's const view (ILinkOperations::LinkView) and change
// it through the link's named operations. It holds no pointer to what the link acts on (its frame,
// value sink, port owners and managers): those are the link's own, so the view lends nothing that
// could be changed through it.
struct SLinkState
{
    // A reply handler or search continuation of the link.
    using LinkStep = void (CComPort::*)();

    // The time stamp of written blocks, seconds since 1970; the system clock when not set.
    std::function<int64_t()> m_fnWriteClock;

    // How long the initialisation waits for the status answer (the link sets it when it is made).
    unsigned m_uStatusAnswerWaitMs = 100;

    ECalibPhase m_iCalibPhase = ECalibPhase::Zero;
    int m_nCalibValueCount = 0;               // value answers of the running phase
    int m_iCalibValueRequest = 1;             // 1: the next tick may ask for a value
    int m_nCalibSilentTicks = 0;              // ticks since the outstanding value request was sent
    std::array<int, 2> m_aiCalibRawReading{}; // raw bridge readings A and B of the last value answer
    int32_t m_iCalibScaleSumA = 0;            // channel-A values of the scaling phase, summed
    // Set by the calibration page when its procedure starts, cleared when an adjustment that cannot
    // be computed ends it; the page's progress moves only while it is set.
    uint8_t m_bCalibProcedureActive = 0;
    uint8_t m_bPxaNoDigitalInput = 0;         // sensor 0 is a PXA amplifier without digital input

    // --- data model (read by the frame and the pages) -------------------------------------------
    uint8_t m_bMainPortData = 0;            // bytes came in on the main port since it was last asked
    std::string m_strLastUsedComPort;
    std::string m_strRawUserCalib;
    std::string m_strRawFactoryCalib;
    std::string m_strRawStatorHeader;
    std::string m_strRawRotorHeader;
    std::string m_strRawStatorHardware;
    std::string m_strRawStatorOperation;
    std::string m_strRawSwConfig;
    std::string m_strSwConfigWritten;
    std::string m_strRawRotorOperation;
    std::string m_strClosedStatus;
    std::string m_strReceiveCOM; // receive buffer of the single-port path (bytes)
    std::string m_strActivePort;
    std::string m_strConnectedPort;
    std::string m_strStatusAtSearch;
    std::array<SSensorRecord, LINK_SENSORS> m_aSensor{};
    // The rate index each sensor keeps: read with its software configuration, or written and
    // acknowledged; -1 unknown. A rate the pages put into a sensor record counts only once the
    // sensor has acknowledged the write that carries it.
    std::array<int, LINK_SENSORS> m_aiKeptRateIndex{-1, -1, -1, -1};
    // The rate index of each sensor's software-configuration write that the sensor has not
    // acknowledged (it may have refused it); -1 when none is out.
    std::array<int, LINK_SENSORS> m_aiUnconfirmedRateIndex{-1, -1, -1, -1};
    std::array<SPortRecord, LINK_SCAN_RECORDS> m_aPortAkt{};
    std::array<SPortRecord, LINK_SCAN_RECORDS> m_aPortPrev{};

    // search and connection
    int m_iCurrentBaud = -1;
    int m_iForcedBaud = -1;
    int m_iForcedBaudRecord = -1;
    int m_iActiveRecord = -1;
    int m_iScanIndex = 0;
    int m_nScanRecords = 0;
    int m_nCompatibleFound = 0;
    uint8_t m_bFirstSearch = 1;
    int m_iChosenRecord = -1;
    int m_iLastCompatibleRecord = -1;
    int m_iOpenPortRecord = -1;
    uint8_t m_bRefreshSearch = 0;
    uint8_t m_bPortsChanged = 0;
    uint8_t m_bInitCompleted = 0;
    std::array<int, 256> m_aiBaudByComNumber{};
    std::array<int, 256> m_aiAnswerCount{};
    uint8_t m_bEthernetPortSeen = 0;
    uint8_t m_bRetryPort = 0;
    LinkStep m_pfnSearchContinuation = nullptr;

    int m_nCountActivePorts = -1;
    // Counts the clearing and new reading of the sensor records, so a page can tell whether what
    // it took over from them still belongs to the sensors connected now.
    unsigned m_uSensorRecordGeneration = 0;
    int m_nCurrentSensor = 0;
    std::string m_strInterfaceName;
    uint8_t m_bSearchDeferred = 0;
    std::string m_strInterfaceDescription;
    uint8_t m_bBlockTransferPending = 0;
    AdjustPhaseValues m_sCalib;
    LinkStep m_pfnReplyHandler = nullptr;
    LinkStep m_pfnSavedReplyHandler = nullptr;
    int m_iZMCOMConfgFlow = ZM_STOP_MEASURE;
    int m_iNextZMCOMConfgFlow = -1;
    int m_iAnswerTimeout = 500;
    int m_iMultiPortMode = 0;
    std::array<int, 6> m_aiChannelPort{0, 1, 2, 3, 4, 5};
    std::array<int, 6> m_aiChannelSensor{0, 1, 2, 3, 4, 5};
    std::array<uint8_t, 4> m_abPortAnswered{};

    // search step values kept from one step to the next
    std::vector<int> m_aiBaudList;     // rates still to try on the port under test
    int m_iLastBaud = -2;              // -2 port finished, -1 new baud list, else the record's rate
    bool m_bPortMarkedDone = false;    // the Ethernet-module rule marked the port under test done
    uint8_t m_bMarkChangedAllowed = 1; // the remembered check values are taken once
    int m_nSelectCounter = 0;          // sensor slot of the next row marked "aktiv"
    // The ports (their "COM<n>") of ready sensors without a serial number the user has been told
    // about; told again only once such a port has gone and come again.
    std::vector<std::string> m_astrToldWithoutSerialNumber;

    // channel value set
    std::array<double, 6> m_adChannelFactor{1.0, 1.0, 1.0, 1.0, 1.0, 1.0};
    std::array<int, 4> m_aiRawValue{};
    std::array<int, 4> m_aiLastRawValue{};
    bool m_bRawValuesCleared = false;
    uint8_t m_bInterpolateSamples = 0;

    // measuring, commands and write-back members the generic handlers touch
    uint8_t m_bStreamStarted = 0;         // the sensor acknowledged the start-measure request
    int m_nRecordCount = 0;               // value records received
    uint8_t m_bValueToSoftwareConfig = 0; // the next value answer goes to the scaling dialog
    uint8_t m_bWriteBackDone = 0;         // the last write-back step has been acknowledged

    // measuring
    uint8_t m_bStreamingMode = 0;               // the current rate index streams
    uint8_t m_bMeasureActive = 1;               // started, and no parser has broken the stream off
    int m_nValuesPer50ms = 1;                   // display decimation of the rate
    int m_nDisplayCountdown = 0;                // values left until the next display refresh
    int m_nSamplePeriodMs = 1;                  // period of the polled request
    uint8_t m_bySequence = 0;                   // expected sequence byte of the next stream record
    uint8_t m_bInterpolatePending = 0;          // the record in hand lags by one
    std::array<int, 4> m_auRawReading{};        // unsigned bridge readings of the last value answer
    std::array<uint8_t, 4> m_abControlSignal{}; // control signal of the last value answer
    uint8_t m_bStreamRefused = 0;               // the sensor refused the start with ERROR_BAD_PARM
    struct SUnwrapSlot
    {
        double dLast = 0.0;
        double dOffset = 0.0;
    };
    std::array<SUnwrapSlot, 2> m_aUnwrap{};

    std::array<CPortBuffer, 4> m_aPortRx{}; // receive buffer of each port
    std::array<SPortStream, 4> m_aPortStream{};
    SRoundState m_sRound;
    int m_nSlaveAckCount = 0;
    int m_nConnectAckCount = 0;
    int m_iLastOpenedRecord = -1;
    uint8_t m_bSyncErrorShown = 0;
    // Process-monitor test hooks: the measured values replaced by a counter per port, and the one
    // gap of the page's one-gap test (fired once per stream, its port's counter then skips a value).
    uint8_t m_bArtificialValues = 0;
    std::array<int, 4> m_aiTestCounter{};
    uint8_t m_bGapTestFired = 0;
    uint8_t m_bGapTestSkip = 0;
    int m_iGapTestPort = -1;
};

// How long the measure page's receive watchdog waits for the next value of a run. A streamed record
// comes within the answer time-out. A polled value is asked for once a period, and a tick may give
// its turn to a control signal or an angle zeroing: the answer is due within two periods and the
// answer time-out.
inline int ReceiveWatchdogMs(const SLinkState& rState)
{
    if (rState.m_bStreamingMode != 0)
        return rState.m_iAnswerTimeout;
    return 2 * rState.m_nSamplePeriodMs + rState.m_iAnswerTimeout;
}
