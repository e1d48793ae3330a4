#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The pauses and time-outs of a set-up session with the Ethernet module. The defaults pace the
// module's slow text menu; tests run a loopback peer with shorter ones.
struct SXpicoTiming
{
    int iConnectTimeoutMs = 3000; // a TCP connect that takes longer counts as refused
    int iReadTimeoutMs = 1000;    // a read that brings nothing in this time counts as an empty read
    int iBannerRetryMs = 978;     // pause after an empty read of the greeting, and after a failed connect
    int iCommandPauseMs = 100;    // after a section command and before each menu read
    int iEmptyReadPauseMs = 100;  // after an empty read of a menu step
    int iAnswerPauseMs = 1;       // after each answer sent
    int iSection5PauseMs = 3;     // before each answer of section 5
    int iRebootRetryMs = 333;     // between the attempts of the restart wait
    int iRebootAttempts = 100;
    int iRestoreStartPauseMs = 2000; // before a restore: the module's serial side settles
};

// The program's client of the Ethernet module's text set-up menu (TCP port 9999): restores the
// settings the maker delivers the module with, waits for the module's restart and checks that the
// set-up port answers as a module of the expected firmware.
//
// Every operation blocks on the network, so it runs on a worker thread; its messages and progress
// go to the sinks the owner sets, which must pass them on to the user-interface thread. A stop flag
// ends a running operation at its next pause or read.
class CSetDefaults
{
public:
    static constexpr uint16_t XPICO_SETUP_PORT = 9999;
    static constexpr const char* XPICO_APP_VERSION = "1.01";
    // The SNMP community name the module is delivered with; a restore sends it unless told another.
    static constexpr const char* DEFAULT_COMMUNITY = "marzel";

    enum EAnswerList : int
    {
        XPICO_LIST_MENU = 0,
        XPICO_LIST_SECTION_0 = 1,
        XPICO_LIST_SECTION_1 = 2,
        XPICO_LIST_SECTION_5 = 3,
        XPICO_LIST_SECTION_6 = 4,
        XPICO_LIST_SAVE_EXIT = 5,
        XPICO_LIST_COUNT = 6,
    };
    // Results of Connect.
    enum EConnectResult : int
    {
        CONNECT_OK = 0,
        CONNECT_NO_NETWORK = 1, // the socket could not be made
        CONNECT_REFUSED = 3,    // no TCP connection
        CONNECT_NOT_XPICO = 4,  // the peer is not a supported module
    };
    // Results of ReadAnswers besides 0 (the list was answered).
    static constexpr int READ_GAVE_UP = 99; // after at least 23 reads
    static constexpr int READ_FAILED = -1;  // earlier, or the connection broke

    CSetDefaults();
    ~CSetDefaults();
    CSetDefaults(const CSetDefaults&) = delete;
    CSetDefaults& operator=(const CSetDefaults&) = delete;

    // The answer lists agree with their counts (the lists are fixed; a test holds them to it).
    static bool AnswerListsConsistent();
    static int ExpectedAnswerCount(int iList);
    static const std::vector<std::string>& Answers(int iList);

    void SetPort(uint16_t uPort) { m_uPort = uPort; }
    // The community name section 6 gives the module (the delivered one by default).
    void SetCommunityName(const std::string& strName) { m_strCommunity = strName; }
    void SetTiming(const SXpicoTiming& timing) { m_timing = timing; }
    void SetMessageSink(std::function<void(const std::string&)> sink) { m_messageSink = std::move(sink); }
    // Progress in the connection list's status cell, 5..93; off until SetProgressTarget.
    void SetProgressSink(std::function<void(int)> sink) { m_progressSink = std::move(sink); }
    void SetProgressTarget(bool bOn, int iStep = -1);
    void SetStopFlag(const std::atomic<bool>* pStop) { m_pStop = pStop; }

    // Restores the defaults; true when every section was answered and saved.
    bool Execute(const std::string& strAddress, const std::string& strCom);
    // True when the module accepts a set-up connection again within the attempts.
    bool CheckForReboot(const std::string& strAddress);
    // One try of the connection check: the Connect result (0 connected and identified; the
    // connection is closed again, so nothing stays open behind the check).
    int CheckConnectionOnce(const std::string& strAddress, const std::string& strCom);

    int Connect(bool bShowError);
    // Takes over a connected stream or packet socket as the set-up connection (a test's or the
    // fuzzing harness's end of a socket pair) and reads the module's greeting from it.
    void AdoptSocket(int iSocket);
    bool ReadGreeting() { return CheckXpicoBanner(); }
    int ReadAnswers(int iList);
    void CloseXpicoSocket();
    int Result() const { return m_iResult; }
    const std::string& Address() const { return m_strIpAddress; }

    // The shown value of progress step iStep.
    static int ProgressValue(int iStep);
    static std::string FormatReconnectText(const std::string& strAddress, int iCode);
    static std::string FormatSetupErrorText(int iCode);
    static std::string WarningAboutXpicoConnection(const std::string& strCom);
    static std::string SetupErrorMessage(const std::string& strCom, int iResult,
                                         const std::string& strOperation);

private:
    bool CheckXpicoBanner();
    bool SendText(const std::string& strText);
    // One read: > 0 bytes appended to rText, 0 nothing within the time-out, < 0 failed or closed.
    int ReadChunk(std::string& rText);
    bool RunSection(const char* pszCommand, int iList);
    bool ReadBanner();
    void Pause(int iMs) const;
    bool Stopped() const;
    void Message(const std::string& strText) const;
    void ProgressTick();

    int m_iSocket = -1;
    uint16_t m_uPort = XPICO_SETUP_PORT;
    SXpicoTiming m_timing;
    std::string m_strIpAddress;
    int m_iResult = -1;
    // Set while the module restarts: a refused connect is expected then and is not reported; the
    // last one is kept for the case that the wait ends without the module.
    bool m_bRestartWait = false;
    std::string m_strLastConnectError;
    // The module ended the connection (closed or reset it): a step it cut short is named.
    bool m_bPeerClosed = false;
    uint8_t m_bExitMode = 0;
    std::string m_strCommunity = DEFAULT_COMMUNITY;
    bool m_bProgressOn = false;
    int m_iProgressStep = 0;
    int m_iProgressValue = 0;
    const std::atomic<bool>* m_pStop = nullptr;
    std::function<void(const std::string&)> m_messageSink;
    std::function<void(int)> m_progressSink;
};
