#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

// How the peer misbehaves, for the tests of the set-up client's failures.
enum class EPeerFault
{
    None,
    ShortGreeting,       // the greeting is under 100 bytes
    WrongFirmware,       // another firmware version
    WrongAesLibrary,     // another AES library version
    NoXpicoName,         // the greeting does not name the module
    CloseInSection,      // the connection closes after a few answers of section 1
    ResetInSection,      // the connection is reset after a few answers of section 1
    TwoPromptsInOneChunk // two questions of section 5 arrive in one chunk
};

struct SModulePeerSettings
{
    EPeerFault eFault = EPeerFault::None;
    // The first question of section 0 and the ninth of section 1 end with ")" and are asked four
    // times, as a module asks a password until it takes it.
    bool bBracketPrompts = false;
    // After "Parameters stored" the module restarts: it refuses connections for this long; a
    // negative time keeps it away for good.
    std::chrono::milliseconds restart{300};
    // Above 0: the greeting goes out in two parts, the second this many bytes on and a moment
    // later, as a slow network delivers it.
    std::size_t uGreetingSplitAt = 0;
    // Not empty: the greeting's first line (without its line end) in place of the module's own,
    // as a module of another make or firmware names itself.
    std::string strFirstLine;
};

// A loopback stand-in for the Ethernet module's set-up port: greets with its identity and
// versions, offers the main menu, asks the questions of sections 0, 1, 5 and 6, saves on "9" and
// then restarts, refusing connections meanwhile. Every byte a client sent is kept, in order.
class CModulePeer
{
public:
    explicit CModulePeer(const SModulePeerSettings& settings = {});
    ~CModulePeer();
    CModulePeer(const CModulePeer&) = delete;
    CModulePeer& operator=(const CModulePeer&) = delete;

    // Listens on 127.0.0.1 at uPort (0: a free port the system picks). False with the reason.
    bool Start(std::string* pError, uint16_t uPort = 0);
    void Stop();
    uint16_t Port() const { return m_uPort; }

    std::string Received() const;
    int Sessions() const { return m_nSessions.load(); }
    int Saves() const { return m_nSaves.load(); }
    bool IsRestarting() const { return m_bRestarting.load(); }
    // Waits until a save has been made and the restart is over; false on time-out.
    bool WaitForSaves(int n, std::chrono::milliseconds timeout) const;

private:
    bool Listen(std::string* pError);
    void Run();
    void Serve(int iClient);
    bool Send(int iClient, const std::string& strText);
    // Reads one answer of the given kind: a single character, or up to nLines carriage returns.
    bool ReadAnswer(int iClient, int nLines, std::string& rAnswer);
    bool AskSection(int iClient, int iSection);

    SModulePeerSettings m_settings;
    int m_iListen = -1;
    uint16_t m_uPort = 0;
    std::thread m_thread;
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bRestarting{false};
    std::atomic<int> m_nSessions{0};
    std::atomic<int> m_nSaves{0};
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::string m_strReceived;
};
