#pragma once

#include "tools/sensorsim/PseudoTerminal.h"
#include "tools/sensorsim/SimFrameReader.h"
#include "tools/sensorsim/SimLink.h"
#include "tools/sensorsim/SimSensor.h"
#include "tools/sensorsim/SimStream.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <utility>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// One simulated sensor on a pseudo-terminal, served by a thread of its own: the program opens the
// slave path like any serial port and talks to it as to a real sensor. Tests run it in-process and
// inject the faults of a real line: a spoilt check byte, lost bytes, a sensor that stops answering,
// an unplugged cable and a restart the sensor announces by itself.
class CSensorSimulator
{
public:
    using Clock = std::chrono::steady_clock;

    explicit CSensorSimulator(const SSimSensorSettings& settings = {});
    ~CSensorSimulator();
    CSensorSimulator(const CSensorSimulator&) = delete;
    CSensorSimulator& operator=(const CSensorSimulator&) = delete;

    // Opens the pseudo-terminal, makes the optional stable link to it and starts serving. False,
    // with the reason in *pError, when either fails; nothing is left behind then.
    bool Start(std::string* pError, const std::string& strLink = {});
    // Stops serving, joins the thread, closes the pseudo-terminal and removes the link.
    void Stop();

    const std::string& SlavePath() const { return m_strSlavePath; }
    // The stable link, empty when none was asked for or the sensor has been unplugged.
    std::string LinkPath() const;

    // ---- Faults ----------------------------------------------------------------------------
    // The next nReplies frames go out with their second check byte spoilt.
    void CorruptCheckByte(int nReplies = 1);
    // The nth frame sent from now on (1: the next) goes out with its second check byte spoilt.
    void CorruptReplyAt(int nReply);
    // nCount bytes of the next frame, from byte nOffset of its wire form on, are lost.
    void DropBytes(int nOffset, int nCount);
    // The sensor hears requests but answers none for iMs (0: until Resume).
    void Stall(int iMs = 0);
    // The sensor answers the next nRequests requests, then stalls as Stall() does.
    void StallAfter(int nRequests);
    void Resume();
    // The sensor takes requests as usual but keeps its answers back until ReleaseAnswers, which
    // sends them in their order: a sensor slow to acknowledge.
    void HoldAnswers();
    void ReleaseAnswers();
    // The cable is pulled: the pseudo-terminal closes and the link goes.
    void Unplug();
    // The sensor restarts by itself and announces it.
    void SendRestartNotice();
    // How long a requested restart takes before the sensor announces it.
    void SetRestartDelay(std::chrono::milliseconds delay);
    // Every answer to a request with this code, from its nFirst-th request on (1: the next),
    // goes out this late (a sensor on a loaded line); the answers to other requests keep their
    // pace. A zero delay ends it.
    void DelayAnswersTo(uint8_t byCode, std::chrono::milliseconds delay, int nFirst = 1);

    // ---- Measuring stream (SensorSimulatorStream.cpp) ----------------------------------------
    // Faults for the next stream; a refused start is used once.
    void SetStreamFaults(const SSimStreamFaults& faults);
    // The measuring stream falls silent: no record goes out after this returns, until
    // ResumeStream; then the next record follows at the stream's rate.
    void SilenceStream();
    void ResumeStream();
    // Value answers ('A') follow a load that rises and falls over time, so a curve shows.
    void SetRisingLoad(bool bRising);
    std::vector<SSimRecord> StreamedRecords() const;
    bool IsStreaming() const;
    int StreamsStarted() const;
    // 0x02 stop bytes received since the last stream started.
    int StopBytesReceived() const;

    // ---- Observation -------------------------------------------------------------------------
    std::vector<SSimRequest> Requests() const;
    // Waits until at least n requests have arrived; false on time-out.
    bool WaitForRequests(size_t n, std::chrono::milliseconds timeout) const;
    // Waits until the sensor has forgotten at least n partial frames after a quiet line; false on
    // time-out.
    bool WaitForPartialFramesDropped(int n, std::chrono::milliseconds timeout) const;
    // Runs f on the sensor while the simulator does not touch it.
    void WithSensor(const std::function<void(CSimSensor&)>& f);

private:
    void Run();
    void Wake();
    bool WaitForEvents(int iTimeoutMs, bool& bPortReadable);
    int PollTimeoutMs() const;
    void ReadFromPort();
    void HandleRequest(const SSimRequest& request);
    void RunDueWork();
    void SendFrame(std::string frame);
    void WriteToPort(const std::string& bytes);
    void ClosePort();
    // measuring stream
    bool HandleStreamRequest(const SSimRequest& request);
    void SendDueRecords();
    void UpdateLoad();

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_observationChanged; // a request arrived or a partial frame went
    CSimSensor m_sensor;
    CSimFrameReader m_reader;
    CPseudoTerminal m_pty;
    CSimLink m_link;
    std::string m_strSlavePath;
    std::thread m_thread;
    std::atomic<bool> m_bStop{false};
    int m_iWake = -1; // eventfd that wakes the thread for a command or the stop

    std::vector<SSimRequest> m_requests;
    int m_nPartialFramesDropped = 0;
    uint8_t m_byProgramAddress = 0xFF; // the address of the last request's sender
    Clock::time_point m_lastByte{};
    std::optional<Clock::time_point> m_restartDue;
    std::chrono::milliseconds m_restartDelay{200};
    bool m_bStalled = false;
    int m_nAnswersBeforeStall = -1; // -1: no stall planned
    std::optional<Clock::time_point> m_stallEnd;
    int m_nCorruptReplies = 0;
    int m_nRepliesUntilCorrupt = 0; // 0: none planned
    int m_nDropOffset = 0;
    int m_nDropCount = 0;
    bool m_bUnplugRequested = false;
    bool m_bHoldAnswers = false;
    bool m_bReleaseRequested = false;
    std::vector<std::string> m_heldFrames;
    uint8_t m_byLateCode = 0;
    std::chrono::milliseconds m_lateDelay{0};
    int m_nLateRequestsToSkip = 0;
    std::vector<std::pair<Clock::time_point, std::string>> m_lateFrames; // in sending order
    bool m_bNoticeRequested = false;
    CSimStream m_stream;
    bool m_bRisingLoad = false;
    Clock::time_point m_loadStart = Clock::now();
};
