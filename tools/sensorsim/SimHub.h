#pragma once

#include "tools/sensorsim/PseudoTerminal.h"
#include "tools/sensorsim/SimFrameReader.h"
#include "tools/sensorsim/SimLink.h"
#include "tools/sensorsim/SimSensor.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

// What the simulated multi-sensor interface is: how many sub-units, the interface's serial number
// they all report, each sub-unit's sensor index, and how fast the stream runs.
struct SSimHubSettings
{
    int nUnits = 2;                      // 1..4 sub-units, one pseudo-terminal each
    int32_t iSerialNumber = 0x00123456;  // reported by every sub-unit in its stator header
    std::vector<uint8_t> abySensorIndex; // per sub-unit; empty: 1, 2, 3, ... in port order
    // Torque and encoder pairs: sub-units 2 and 4 are quadrature encoders (their digital input
    // measures speed or angle) beside the torque sensors 1 and 3.
    bool bEncoderPairs = false;
    uint8_t byEncoderPulsesCode = 3; // the encoders' stator pulses code
    // One record per sub-unit and period. Zero paces the stream like a sensor does: by the rate
    // code of the master's start request, 200 us per code step. A fixed period (e.g. 1 ms) gives
    // tests a fast stream whatever rate the program set.
    std::chrono::microseconds recordPeriod{0};
    // A sub-unit told to restart ('K') announces that it is back with the restart notice this long
    // after the request, as a sensor does. Off: it restarts silently.
    bool bAnnounceRestart = false;
    // Every sub-unit has its user calibration in force, not the factory one.
    bool bUserCalibInForce = false;
    std::chrono::milliseconds restartDelay{100};
    // A busy machine: each sub-unit's first answer comes late, after the program has given up
    // waiting for it and asked again, and reaches the program in one write with the answer to
    // that second request.
    bool bLateFirstAnswer = false;
};

// A multi-sensor interface on N pseudo-terminals: every sub-unit answers at address 1 like a
// sensor of its own. The slave broadcast makes a sub-unit a slave; the master's (sub-unit 0's)
// start-measure request starts the master and every slave together, each streaming 3-byte records
// [sequence][value high][value low] in step, one per period. A 0x02 byte from the program stops the
// stream of the sub-unit that hears it. Tests inject lost records and records out of step.
//
// The value of sub-unit u in round r is ValueOf(u, r): linear in r, so the mean of two neighbours
// is exactly the value between them.
class CSimHub
{
public:
    explicit CSimHub(const SSimHubSettings& settings = {});
    ~CSimHub();
    CSimHub(const CSimHub&) = delete;
    CSimHub& operator=(const CSimHub&) = delete;

    bool Start(std::string* pError);
    void Stop();

    int Units() const { return m_settings.nUnits; }
    // The sub-unit's terminal as the system numbered it.
    const std::string& SlavePath(int iUnit) const;
    // The name to tell the program: a link to the terminal in a folder of the interface's own, gone
    // again when the interface stops. A program that keeps looking for its ports after the
    // interface went thus never meets a later terminal that the system gave the same number
    // (another simulator's, in another test).
    const std::string& PortPath(int iUnit) const;
    static int16_t ValueOf(int iUnit, int iRound)
    {
        return static_cast<int16_t>((iUnit + 1) * 1000 + iRound % 700);
    }

    // ---- Faults (r counts the rounds of the current stream from 0) ----------------------------
    // Sub-unit iUnit does not send its record of round iRound.
    void LoseRecord(int iUnit, int iRound);
    // Sub-unit iUnit skips its records of rounds iRound and iRound + 1: the next one it sends is
    // two sequence numbers ahead.
    void SendOutOfStep(int iUnit, int iRound);

    // ---- Observation ---------------------------------------------------------------------------
    // Sub-units streaming now.
    int StreamingUnits() const;
    // Rounds sent in the current or last stream.
    int RoundsSent() const;
    // Requests each sub-unit received, in order.
    std::vector<SSimRequest> Requests(int iUnit) const;
    // Waits until no sub-unit streams; false on time-out.
    bool WaitForStreamEnd(std::chrono::milliseconds timeout) const;
    // Runs f on sub-unit iUnit's sensor while the interface is held still (to prepare or look at
    // its blocks).
    void WithUnit(int iUnit, const std::function<void(CSimSensor&)>& f);

private:
    struct SUnit
    {
        std::unique_ptr<CSimSensor> pSensor;
        CSimFrameReader reader;
        CPseudoTerminal pty;
        CSimLink link;
        std::vector<SSimRequest> requests;
        bool bSlave = false;
        bool bStreaming = false;
        // The stop run that ended a stream may go on in the next reads: its 0x02 bytes start no frame.
        bool bInStopRun = false;
        std::vector<int> aiLostRounds;
        // The restart notice is due then (the sub-unit was told to restart).
        std::optional<std::chrono::steady_clock::time_point> restartDue;
        uint8_t byRestartDest = 0;
        // The first answer, kept back while bLateFirstAnswer holds it; then whether it went.
        std::string heldAnswer;
        bool bFirstAnswerSent = false;
    };

    void CloseUnits();
    void Run();
    void ReadUnit(SUnit& rUnit, int iUnit);
    void HandleRequest(SUnit& rUnit, int iUnit, const SSimRequest& request);
    void SendFrame(SUnit& rUnit, std::string frame);
    void WriteBytes(SUnit& rUnit, const std::string& bytes);
    void StreamDueRounds();
    void AnnounceDueRestarts();
    bool AnyStreaming() const;
    std::chrono::microseconds Period() const; // with m_mutex held

    SSimHubSettings m_settings;
    std::array<SUnit, 4> m_aUnitStore;
    std::span<SUnit> m_aUnit; // the sub-units in use
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::thread m_thread;
    std::atomic<bool> m_bStop{false};
    int m_iWake = -1;
    std::string m_strLinkFolder; // holds the sub-units' links while the interface runs
    std::chrono::steady_clock::time_point m_streamStart{};
    bool m_bStreamPending = false; // the master was asked to start; the stream begins shortly
    int m_nRoundsSent = 0;
    std::chrono::microseconds m_ratePeriod{1000}; // from the rate code of the last start request
};
