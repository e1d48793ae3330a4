/*
 * Plays a set-up dialogue over a loopback TCP socket on a background thread. Start opens the
 * listening socket before it launches Run, which accepts one client at a time and hands it to
 * Serve for the whole session. Serve sends the greeting, reads menu choices and lets AskSection
 * walk the question tables; a false from Send or ReadAnswer ends the session. A saved session
 * closes the listening socket and opens it again later on the same port. The mutex guards the
 * received bytes and, with the condition variable, the save count and restart flag that
 * WaitForSaves checks.
 */
#include "tools/modulepeer/ModulePeer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include <vector>

namespace
{
// The longest single poll, and so roughly how long Run and ReadAnswer can take to notice m_bStop.
constexpr int POLL_MS = 50;
// How long the peer waits for one answer before it gives the client up.
constexpr int ANSWER_WAIT_MS = 10000;

const char* const kMenu =
    "\r\nChange Setup:\r\n  0 Server\r\n  1 Channel 1\r\n  5 Expert\r\n  6 Security\r\n"
    "  7 Defaults\r\n  8 Exit without save\r\n  9 Save and exit            Your choice ? ";

// One question: its text (ending with its prompt character) and how its answer ends: 0 a single
// character, n after n carriage returns.
struct SQuestion
{
    const char* pszText;
    int nLines;
};

// The position of a question matters: AskSection picks its special cases by index (section 0: 0;
// section 1: 4 and 8; section 5: 2), so inserting or moving a row means adjusting those tests. The
// tables are static, which keeps the returned reference valid after the call.
const std::vector<SQuestion>& Section(int iSection)
{
    static const std::vector<SQuestion> section0 = {
        {"\r\nIP Address : 000.000.000.000 ?", 1}, // asked with ")" in the bracket variant
        {"\r\nSet Gateway IP Address (N) ?", 0},
        {"\r\nNetmask: Number of Bits for Host Part (0=default) (0)", 1},
        {"\r\nSet DNS Server IP addr  (N) ?", 0},
        {"\r\nChange Telnet/Web Manager password (N) ?", 0},
        {"\r\nEnable DHCP FQDN option (N) ?", 0},
        {"\r\nShow advanced settings (N) ?", 0},
    };
    static const std::vector<SQuestion> section1 = {
        {"\r\nBaudrate (9600) ?", 1},
        {"\r\nI/F Mode (4C) ?", 1},
        {"\r\nFlow (00) ?", 1},
        {"\r\nPort No (10001) ?", 1},
        {"\r\nConnectMode (C0) ?", 1},
        {"\r\nSend '+++' in Modem Mode  (Y) ?", 0},
        {"\r\nShow IP addr after 'RING'  (Y) ?", 0},
        {"\r\nAuto increment source port  (N) ?", 0},
        {"\r\nRemote IP Address : 000.000.000.000 ?", 1}, // asked with ")" in the bracket variant
        {"\r\nRemote Port  (0) ?", 1},
        {"\r\nDisConnMode (00) ?", 1},
        {"\r\nFlushMode   (00) ?", 1},
        {"\r\nInactivity timer (00:00) ?", 2},
        {"\r\nDisConnTime (00:00) ?", 1},
        {"\r\nSendChar 1  (00) ?", 1},
        {"\r\nSendChar 2  (00) ?", 1},
    };
    static const std::vector<SQuestion> section5 = {
        {"\r\nTCP Keepalive time in s (1s - 65s; 0s=disable): (45) ?", 1},
        {"\r\nARP Cache timeout in s (1s - 600s) : (600) ?", 1},
        {"\r\nCPU performance (0=Regular, 1=Low, 2=High): (0) ?", 1},
        {"\r\nDisable Monitor Mode @ bootup (N) ?", 0},
        {"\r\nHTTP Port Number : (80) ?", 1},
        {"\r\nMTU Size (512 - 1400): (1400) ?", 1},
        {"\r\nTCP Re-transmission timeout (500 - 4000) (ms): (500) ?", 1},
        {"\r\nEnable alternate MAC (N) ?", 0},
        {"\r\nEthernet connection type: (0) ?", 1},
    };
    static const std::vector<SQuestion> section6 = {
        {"\r\nDisable SNMP (N) ?", 0},
        {"\r\nSNMP Community Name (public):", 1},
        {"\r\nSNMP Contact () ?", 1},
        {"\r\nDisable Telnet Setup (N) ?", 0},
        {"\r\nDisable TFTP Firmware Update (N) ?", 0},
        {"\r\nDisable Port 77FEh (0) ?", 1},
        {"\r\nDisable Web Server (N) ?", 0},
        {"\r\nDisable Web Setup (N) ?", 0},
        {"\r\nDisable ECHO ports (Y) ?", 0},
        {"\r\nEnable Encryption (N) ?", 0},
        {"\r\nEnable Enhanced Password (N) ?", 0},
        {"\r\nDisable Port 77F0h (N) ?", 0},
    };
    static const std::vector<SQuestion> none;
    switch (iSection)
    {
    case 0:
        return section0;
    case 1:
        return section1;
    case 5:
        return section5;
    case 6:
        return section6;
    default:
        return none;
    }
}

// The short greeting is chosen first and ignores strFirstLine; a non-empty strFirstLine in turn
// wins over NoXpicoName. The version lines depend on the fault alone.
std::string Greeting(EPeerFault eFault, const std::string& strFirstLine)
{
    if (eFault == EPeerFault::ShortGreeting)
        return "*** XPICO ***\r\n";
    std::string strGreeting = !strFirstLine.empty() ? strFirstLine + "\r\n"
                              : eFault == EPeerFault::NoXpicoName
                                  ? "*** Lantronix Device Server ***\r\n"
                                  : "*** Lantronix XPICO Device Server ***\r\n";
    strGreeting += "MAC address 00204A000000\r\n";
    strGreeting += eFault == EPeerFault::WrongFirmware ? "Software version V6.11.0.2 (160101)\r\n"
                                                       : "Software version V6.10.0.1 (141023)\r\n";
    strGreeting += eFault == EPeerFault::WrongAesLibrary ? "AES library version 1.9.0.0\r\n"
                                                         : "AES library version 1.8.2.1\r\n";
    strGreeting += "\r\nPress Enter for Setup Mode \r\n";
    return strGreeting;
}
} // namespace

CModulePeer::CModulePeer(const SModulePeerSettings& settings) : m_settings(settings) {}

CModulePeer::~CModulePeer()
{
    Stop();
}

bool CModulePeer::Listen(std::string* pError)
{
    m_iListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_iListen < 0)
    {
        if (pError != nullptr)
            *pError = std::strerror(errno);
        return false;
    }
    // Lets the port be bound again after a restart while connections of the previous session still
    // linger in the system.
    const int iOn = 1;
    ::setsockopt(m_iListen, SOL_SOCKET, SO_REUSEADDR, &iOn, sizeof iOn);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(m_uPort);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(m_iListen, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_iListen, 4) != 0)
    {
        if (pError != nullptr)
            *pError = std::strerror(errno);
        ::close(m_iListen);
        m_iListen = -1;
        return false;
    }
    // With port 0 the system has picked the port. Storing the real one makes Port() usable and
    // lets the Listen after a restart bind the same port again.
    socklen_t uLength = sizeof address;
    ::getsockname(m_iListen, reinterpret_cast<sockaddr*>(&address), &uLength);
    m_uPort = ntohs(address.sin_port);
    return true;
}

// Listening begins before the thread exists, so a client may connect as soon as this returns true;
// it waits in the backlog until Run accepts it. Call Stop before starting a second time, since
// assigning to a thread that is still joinable terminates the program.
bool CModulePeer::Start(std::string* pError, uint16_t uPort)
{
    m_uPort = uPort;
    if (!Listen(pError))
        return false;
    m_bStop = false;
    m_thread = std::thread([this] { Run(); });
    return true;
}

// The thread is joined before the socket is closed because Serve also closes and replaces
// m_iListen. Calling it again, or without a Start, does nothing harmful: joinable() and the -1
// guard both steps.
void CModulePeer::Stop()
{
    m_bStop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_iListen >= 0)
        ::close(m_iListen);
    m_iListen = -1;
}

std::string CModulePeer::Received() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_strReceived;
}

// n is the total since construction, not the number of further saves. With a negative restart time
// m_bRestarting stays true, so this runs to its time-out and returns false.
bool CModulePeer::WaitForSaves(int n, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return m_nSaves.load() >= n && !m_bRestarting.load(); });
}

void CModulePeer::Run()
{
    while (!m_bStop)
    {
        // Serve leaves -1 here when the module stays away for good or could not listen again; the
        // thread then ends.
        if (m_iListen < 0)
            return;
        pollfd pfd{m_iListen, POLLIN, 0};
        if (::poll(&pfd, 1, POLL_MS) <= 0)
            continue;
        const int iClient = ::accept4(m_iListen, nullptr, nullptr, SOCK_CLOEXEC);
        if (iClient < 0)
            continue;
        ++m_nSessions;
        Serve(iClient);
    }
}

// A partial send counts as failure. MSG_NOSIGNAL turns writing to a closed connection into an
// error return instead of a SIGPIPE that would end the process.
bool CModulePeer::Send(int iClient, const std::string& strText)
{
    return ::send(iClient, strText.data(), strText.size(), MSG_NOSIGNAL) ==
           static_cast<ssize_t>(strText.size());
}

// Reads byte by byte so that anything sent ahead stays in the socket for the next question. The
// answer keeps its carriage returns: with nLines 2, "5\r30\r" is complete only at the second one.
// A line feed does not end an answer and would become the first character of the next.
bool CModulePeer::ReadAnswer(int iClient, int nLines, std::string& rAnswer)
{
    rAnswer.clear();
    int nWaited = 0;
    int nReturns = 0;
    while (!m_bStop && nWaited < ANSWER_WAIT_MS)
    {
        pollfd pfd{iClient, POLLIN, 0};
        if (::poll(&pfd, 1, POLL_MS) <= 0)
        {
            // Only polls that bring nothing count, and arriving bytes do not reset the sum: 200
            // silent polls of 50 ms use up the 10000 ms for one answer.
            nWaited += POLL_MS;
            continue;
        }
        char ch = 0;
        // recv gives 0 when the client has closed and -1 on an error; both end the session.
        if (::recv(iClient, &ch, 1, 0) != 1)
            return false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_strReceived += ch;
        }
        rAnswer += ch;
        if (nLines == 0)
            return true;
        if (ch == '\r' && ++nReturns == nLines)
            return true;
    }
    return false;
}

bool CModulePeer::AskSection(int iClient, int iSection)
{
    const std::vector<SQuestion>& questions = Section(iSection);
    for (std::size_t q = 0; q < questions.size(); ++q)
    {
        std::string strText = questions[q].pszText;
        const bool bBracket =
            m_settings.bBracketPrompts && ((iSection == 0 && q == 0) || (iSection == 1 && q == 8));
        // The cut keeps the text up to the colon and the space after it, hence the + 2.
        if (bBracket)
        {
            // "IP Address : 000.000.000.000 ?" becomes "IP Address : (000)".
            strText = strText.substr(0, strText.find(':') + 2) + "(000)";
        }
        if (bBracket)
        {
            // The module asks again until it takes the answer: four times here.
            for (int iRepeat = 0; iRepeat < 4; ++iRepeat)
            {
                // The answer is read but not judged; the count alone ends the repetition.
                std::string strAnswer;
                if (!Send(iClient, strText) || !ReadAnswer(iClient, questions[q].nLines, strAnswer))
                    return false;
            }
            continue;
        }
        if (m_settings.eFault == EPeerFault::TwoPromptsInOneChunk && iSection == 5 && q == 2)
        {
            // Two questions in one chunk: the client answers only one of them.
            std::string strAnswer;
            // Both answers are still awaited, one ended by a carriage return and one of a single
            // character. A client that sends just the first holds the peer here until the wait
            // runs out or it disconnects.
            if (!Send(iClient, strText + questions[q + 1].pszText) ||
                !ReadAnswer(iClient, questions[q].nLines, strAnswer) ||
                !ReadAnswer(iClient, questions[q + 1].nLines, strAnswer))
                return false;
            // Together with the loop's own increment this moves on from question 2 to question 4.
            ++q;
            continue;
        }
        // Questions 0 to 3 have been answered by now; the fifth is never sent.
        if (iSection == 1 && q == 4 &&
            (m_settings.eFault == EPeerFault::CloseInSection ||
             m_settings.eFault == EPeerFault::ResetInSection))
        {
            if (m_settings.eFault == EPeerFault::ResetInSection)
            {
                // A reset rather than an orderly close.
                const linger reset{1, 0};
                ::setsockopt(iClient, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
            }
            // Serve closes the socket after this return, and that is when a zero linger time takes
            // effect as a reset.
            return false;
        }
        std::string strAnswer;
        if (!Send(iClient, strText) || !ReadAnswer(iClient, questions[q].nLines, strAnswer))
            return false;
    }
    // The menu follows the last question, so Serve can go straight on to read the next choice.
    return Send(iClient, kMenu);
}

void CModulePeer::Serve(int iClient)
{
    bool bSaved = false;
    const std::string strGreeting = Greeting(m_settings.eFault, m_settings.strFirstLine);
    // The clamp keeps substr in range. A split at or beyond the end sends the whole greeting first
    // and then an empty rest, which Send reports as success.
    const std::size_t uSplit = std::min(m_settings.uGreetingSplitAt, strGreeting.size());
    bool bGreeted = true;
    if (uSplit > 0)
    {
        bGreeted = Send(iClient, strGreeting.substr(0, uSplit));
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
    }
    if (bGreeted && Send(iClient, strGreeting.substr(uSplit)))
    {
        std::string strAnswer;
        // Enter opens the set-up menu.
        if (ReadAnswer(iClient, 1, strAnswer) && Send(iClient, kMenu))
            while (!m_bStop)
            {
                std::string strChoice;
                if (!ReadAnswer(iClient, 1, strChoice))
                    break;
                if (strChoice == "9\r")
                {
                    Send(iClient, "\r\nParameters stored ...\r\n");
                    bSaved = true;
                    break;
                }
                // A choice is one character and its carriage return: "5\r" gives 5. Other lengths
                // give -1, and a choice that names no section just brings the menu again.
                const int iSection = strChoice.size() == 2 ? strChoice[0] - '0' : -1;
                if (iSection == 0 || iSection == 1 || iSection == 5 || iSection == 6)
                {
                    if (!AskSection(iClient, iSection))
                        break;
                }
                else if (!Send(iClient, kMenu))
                    break;
            }
    }
    ::close(iClient);
    // Without a save the listening socket stays open, and Run takes the next client.
    if (!bSaved)
        return;
    // The restart: no listening socket, so connections are refused until the module is back.
    {
        // Both change under the lock so that WaitForSaves cannot see the new save with the restart
        // not yet begun.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bRestarting = true;
        ++m_nSaves;
    }
    ::close(m_iListen);
    m_iListen = -1;
    if (m_settings.restart.count() < 0)
    {
        m_changed.notify_all();
        return;
    }
    // Waiting in short steps lets Stop cut a long restart short.
    const auto end = std::chrono::steady_clock::now() + m_settings.restart;
    while (!m_bStop && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::string strError;
    // This runs even when Stop ended the wait; Stop closes the new socket after the join.
    Listen(&strError);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bRestarting = false;
    }
    m_changed.notify_all();
}
