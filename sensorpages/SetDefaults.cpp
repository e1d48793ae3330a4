// The Ethernet module's set-up menu over a plain TCP socket: the greeting is checked for the
// module's name and the firmware and library versions the answer lists were written for, then
// each menu section is walked by answering its questions in order, one answer per received chunk.

#include "sensorpages/SetDefaults.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace
{
constexpr std::size_t READ_SIZE = 1023;
// Fewer bytes than this in the first non-empty read make CheckXpicoBanner reject the peer at once.
constexpr int FIRST_GREETING_MINIMUM = 100;
// Counts all reads of the greeting, not only empty ones: from the tenth read on, an empty one ends
// the wait. A silent peer costs about 18.8 s with the default timing (10 time-outs of 1000 ms and
// 9 pauses of 978 ms).
constexpr int GREETING_EMPTY_READS = 10;
// ReadAnswers tests this before it counts the current read, so 99 chunks are handled and the
// hundredth read ends the step. Empty reads count too, which bounds a silent module to roughly 110
// s with the default timing.
constexpr int MOST_READS = 98;
constexpr int READS_BEFORE_GIVING_UP = 23;
constexpr int BRACKET_REPEATS = 4;

const char* const TXT_XPICO_NO_CONNECTION = "a network connection to the XPico could not be established.\n";
const char* const TXT_XPICO_INFO_FOR_FEEDBACK = "\n\nInfo for feedback: ";
const char* const TXT_XPICO_SHELL_REBOOT = "\n\n* The device shell need some seconds for reboot.";
const char* const TXT_XPICO_REBOOT_LAST_STEP =
    "\n   Reboot is, in particular, the last step by changing of baud rate.";

const char* const kAcceptedFirmware[] = {"V6.10.0.0 (140522)", "V6.10.0.1 (141023)", "XXXXXXXXXXXXXXXXXX"};
const char* const kAcceptedAes = "1.8.2.1";

// The rows are indexed by the XPICO_LIST_ values, so their order must follow that enumeration. The
// menu and save rows are empty because those steps only wait for text. Within a row, the answer to
// question p stands at index p - 1. A carriage return is sent only where the entry contains one.
const std::vector<std::vector<std::string>>& AnswerTable()
{
    static const std::vector<std::vector<std::string>> table = {
        {},
        {"0000\r", "N", "0\r", "N", "N", "N", "N"},
        {"115200\r", "4C\r", "00\r", "10001\r", "C0\r", "Y", "Y", "N", "0000\r", "0\r", "40\r", "00\r",
         "00:00\r\r", "00\r", "0E\r", "\r"},
        {"45\r", "600\r", "0\r", "N", "80\r", "1400\r", "500\r", "N", "0\r"},
        // The second answer is the community name: the client's own goes out in its place.
        {"N", std::string(CSetDefaults::DEFAULT_COMMUNITY) + "\r", "\r", "N", "N", "0\r", "N", "N", "Y", "N",
         "N", "N"},
        {},
    };
    return table;
}

// The ")" prompt of a list's answer p whose question the module repeats until it takes the answer.
bool IsBracketPrompt(int iList, int p)
{
    return (iList == CSetDefaults::XPICO_LIST_SECTION_0 && p == 1) ||
           (iList == CSetDefaults::XPICO_LIST_SECTION_1 && p == 9);
}

bool IsBracketPromptRow3(int iList, int p)
{
    return iList == CSetDefaults::XPICO_LIST_SECTION_0 && p == 3;
}

bool IsColonPrompt(int iList, int p)
{
    return iList == CSetDefaults::XPICO_LIST_SECTION_6 && p == 2;
}

// p counts from 1 here as in the prompt tests above, so 2 is the second entry of the row.
bool IsCommunityAnswer(int iList, int p)
{
    return iList == CSetDefaults::XPICO_LIST_SECTION_6 && p == 2;
}

// The text after a label and one further character, up to the end of its line.
std::string ValueAfter(const std::string& strText, std::size_t uLabelEnd)
{
    std::string strValue = uLabelEnd + 1 <= strText.size() ? strText.substr(uLabelEnd + 1) : std::string();
    const std::size_t uEnd = strValue.find_first_of("\r\n");
    return uEnd == std::string::npos ? strValue : strValue.substr(0, uEnd);
}
} // namespace

CSetDefaults::CSetDefaults() = default;

CSetDefaults::~CSetDefaults()
{
    CloseXpicoSocket();
}

// ReadAnswers indexes a list by the count from ExpectedAnswerCount, not by the list's own size. A
// count larger than its list would read past the end, so a change to a list must change its count
// as well.
bool CSetDefaults::AnswerListsConsistent()
{
    for (int i = 0; i < XPICO_LIST_COUNT; ++i)
        if (static_cast<int>(Answers(i).size()) != ExpectedAnswerCount(i))
            return false;
    return true;
}

int CSetDefaults::ExpectedAnswerCount(int iList)
{
    switch (iList)
    {
    case XPICO_LIST_MENU:
        return 0;
    case XPICO_LIST_SECTION_0:
        return 7;
    case XPICO_LIST_SECTION_1:
        return 16;
    case XPICO_LIST_SECTION_5:
        return 9;
    case XPICO_LIST_SECTION_6:
        return 12;
    case XPICO_LIST_SAVE_EXIT:
        return 0;
    default:
        // No question position equals -1, so ReadAnswers can never take an unknown list as
        // completed.
        return -1;
    }
}

const std::vector<std::string>& CSetDefaults::Answers(int iList)
{
    // An unknown list yields a reference to this static empty one, so the returned reference stays
    // valid for the program's lifetime either way.
    static const std::vector<std::string> none;
    return iList >= 0 && iList < XPICO_LIST_COUNT ? AnswerTable()[static_cast<std::size_t>(iList)] : none;
}

// ---------------------------------------------------------------------------------------------
// Texts

std::string CSetDefaults::FormatReconnectText(const std::string& strAddress, int iCode)
{
    // Codes 1, 3 and 4 are the failures Connect returns. Code 9 is no connect result:
    // WarningAboutXpicoConnection uses it to fetch the advice text, which does not contain the
    // address.
    switch (iCode)
    {
    case 1:
        return "Reconnect XPico:\nCan't initiates use of the Winsock DLL.";
    case 3:
        return "Reconnect XPico:\nCan't establish a connection with this address: " + strAddress +
               "\nA possible reason: one another client is connected to it.";
    case 4:
        return "Reconnect XPico:\n\nIt isn't a address of some XPico:\n\n         " + strAddress;
    case 9:
        return "\nIf You need to work with this communications port:\n\n- check Your network connection\n- "
               "check "
               "the network connection* of XPico\n- make sure that this app is the only client that is "
               "connected to "
               "this port\n\nthen go on with OK, otherwise - with cancel.";
    default:
        return "error by reconnect XPico.";
    }
}

std::string CSetDefaults::FormatSetupErrorText(int iCode)
{
    if (iCode == -1)
        return ": SOCKET_ERROR.\nIf you need to work with this communications port, try first just with an "
               "OK "
               "button.\nif it does not help:\n- check Your network connection\n- check the network "
               "connection of "
               "XPico\n- make sure that this app is the only client that is connected to this port\n\nthen "
               "go on "
               "with OK, otherwise - with cancel.";
    if (iCode == READ_GAVE_UP)
        return " by reading of device settings ";
    // Connect results also arrive here through CheckConnectionOnce; for example, 4 gives "( code 4
    // ) by evaluation of device settings.". The longest int still fits in the 80 bytes.
    char szText[80];
    std::snprintf(szText, sizeof szText, "( code %d ) by evaluation of device settings.", iCode);
    return szText;
}

std::string CSetDefaults::WarningAboutXpicoConnection(const std::string& strCom)
{
    return "Warning.\n\nPort " + strCom + ": " + TXT_XPICO_NO_CONNECTION +
           FormatReconnectText(std::string(), 9) + TXT_XPICO_INFO_FOR_FEEDBACK +
           "CUtilitiesETH::WarningAboutXpicoConnection" + "/RCNT." + TXT_XPICO_SHELL_REBOOT +
           TXT_XPICO_REBOOT_LAST_STEP;
}

std::string CSetDefaults::SetupErrorMessage(const std::string& strCom, int iResult,
                                            const std::string& strOperation)
{
    return "Warning.\n\nPort " + strCom + ": " + TXT_XPICO_NO_CONNECTION + "Error " +
           FormatSetupErrorText(iResult) + TXT_XPICO_INFO_FOR_FEEDBACK + strOperation;
}

// ---------------------------------------------------------------------------------------------
// Progress, pauses, messages

int CSetDefaults::ProgressValue(int iStep)
{
    const int v = 5 * iStep;
    if (v <= 50)
        return v;
    // The upper part flattens towards the end: step 10 still shows 50, step 11 (v = 55) shows 68,
    // step 12 shows 72, and step 18 (v = 90) shows 93.
    return static_cast<int>(7.0 - 0.0044 * v * v + 1.36 * v);
}

// A step of -1 leaves the position alone, so progress can be switched off and on again without
// starting over.
void CSetDefaults::SetProgressTarget(bool bOn, int iStep)
{
    m_bProgressOn = bOn;
    if (iStep != -1)
        m_iProgressStep = iStep;
}

void CSetDefaults::ProgressTick()
{
    if (!m_bProgressOn)
        return;
    // The step stops at 18, because 5 * 18 is no longer below 90. Further ticks repeat the value
    // 93, so a long restart wait cannot run past the end.
    if (5 * m_iProgressStep < 90)
        ++m_iProgressStep;
    // The member keeps the linear value, while the sink gets the curved one from ProgressValue.
    m_iProgressValue = 5 * m_iProgressStep;
    if (m_progressSink)
        m_progressSink(ProgressValue(m_iProgressStep));
}

bool CSetDefaults::Stopped() const
{
    // Without a flag an operation cannot be stopped. The flag belongs to the caller and must
    // outlive the operation that polls it.
    return m_pStop != nullptr && m_pStop->load();
}

// Pauses on the worker thread; a stop request ends them early.
void CSetDefaults::Pause(int iMs) const
{
    // The steady clock keeps the length of the pause independent of changes to the system time.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(iMs);
    // Sleeping in slices of at most about 20 ms lets a stop request take effect quickly. The added
    // millisecond makes up for the truncating cast, which would otherwise turn the last fraction
    // into zero-length sleeps and a busy loop.
    while (!Stopped() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::min(
            std::chrono::milliseconds(20),
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()) +
                std::chrono::milliseconds(1)));
}

void CSetDefaults::Message(const std::string& strText) const
{
    // The sink runs on the calling thread before the operation goes on, so a slow sink delays the
    // dialogue with the module.
    if (m_messageSink)
        m_messageSink(strText);
}

// ---------------------------------------------------------------------------------------------
// Socket

void CSetDefaults::CloseXpicoSocket()
{
    if (m_iSocket >= 0)
        ::close(m_iSocket);
    // The reset to -1 makes repeated calls harmless. Connect, Execute and the destructor may all
    // close in turn, and a second close of the same number could hit a descriptor opened elsewhere
    // meanwhile.
    m_iSocket = -1;
}

// Ownership of iSocket passes to this object, which closes it later. The greeting is not read
// here; that takes a call of ReadGreeting.
void CSetDefaults::AdoptSocket(int iSocket)
{
    CloseXpicoSocket();
    m_iSocket = iSocket;
    m_bPeerClosed = false;
}

bool CSetDefaults::SendText(const std::string& strText)
{
    std::size_t uSent = 0;
    // send may take only part of the text, so the rest is offered again until all of it is handed
    // over. An empty text succeeds without a call.
    while (uSent < strText.size())
    {
        // MSG_NOSIGNAL turns a write to a closed connection into the error EPIPE; the SIGPIPE
        // signal would by default end the whole program.
        const ssize_t n = ::send(m_iSocket, strText.data() + uSent, strText.size() - uSent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            // Only these two errors mean that the module ended the connection. ReadAnswers and
            // RunSection use the flag to choose between READ_GAVE_UP and READ_FAILED.
            m_bPeerClosed = n < 0 && (errno == EPIPE || errno == ECONNRESET);
            return false;
        }
        uSent += static_cast<std::size_t>(n);
    }
    return true;
}

int CSetDefaults::ReadChunk(std::string& rText)
{
    // A stop request looks like a failed read to the callers, which ends their loops. It is tested
    // only on entry, so a stop during the poll below takes effect at the next read or pause.
    if (m_iSocket < 0 || Stopped())
        return -1;
    pollfd pfd{m_iSocket, POLLIN, 0};
    int iReady = 0;
    do
        iReady = ::poll(&pfd, 1, m_timing.iReadTimeoutMs);
    while (iReady < 0 && errno == EINTR);
    if (iReady < 0)
        return -1;
    // A time-out leaves rText as it was, so a caller that reuses its string must clear it first.
    if (iReady == 0)
        return 0;
    char achBuffer[READ_SIZE + 1];
    ssize_t n = 0;
    do
        n = ::recv(m_iSocket, achBuffer, READ_SIZE, 0);
    while (n < 0 && errno == EINTR);
    // A peer that closed the connection will send nothing more: that is a failed read.
    if (n <= 0)
    {
        // recv returns 0 for an orderly close and sets no errno then, so n is tested before errno.
        m_bPeerClosed = n == 0 || errno == ECONNRESET;
        return -1;
    }
    // The chunk replaces the former content of rText; a caller that needs the whole text, such as
    // CheckXpicoBanner, joins the chunks itself. The explicit length keeps zero bytes within the
    // data.
    rText.assign(achBuffer, static_cast<std::size_t>(n));
    return static_cast<int>(n);
}

// Makes the socket, connects within a time limit and lets CheckXpicoBanner judge the peer. The new
// socket stays local until the connection stands, so m_iSocket is valid only after CONNECT_OK. A
// failed TCP connect ends with a pause, which also paces callers that try again.
int CSetDefaults::Connect(bool bShowError)
{
    // Any earlier set-up connection goes before a new one is made.
    CloseXpicoSocket();
    int iResult = CONNECT_OK;
    in_addr address{};
    // SOCK_CLOEXEC keeps programs started by this one from inheriting the connection and holding
    // the module's port open.
    const int iSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (iSocket < 0)
        iResult = CONNECT_NO_NETWORK;
    else if (::inet_pton(AF_INET, m_strIpAddress.c_str(), &address) != 1)
    {
        ::close(iSocket);
        // inet_pton takes numeric IPv4 addresses only, so a host name ends here too. This path
        // reports the same result as a refused connection, but without the retry pause.
        Message("can't connect to " + m_strIpAddress + ": invalid address\n");
        iResult = CONNECT_REFUSED;
    }
    else
    {
        sockaddr_in peer{};
        peer.sin_family = AF_INET;
        peer.sin_port = htons(m_uPort);
        peer.sin_addr = address;
        // The connect waits at most the time-out, so a module that does not answer cannot hold
        // the operation for the system's long TCP time-out.
        const int iFlags = ::fcntl(iSocket, F_GETFL, 0);
        ::fcntl(iSocket, F_SETFL, iFlags | O_NONBLOCK);
        int iError = 0;
        if (::connect(iSocket, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0)
        {
            // errno is saved at once, because the calls that follow may overwrite it.
            iError = errno;
            // On a non-blocking socket this is the normal answer: the connect goes on in the
            // background, and poll waits for its end.
            if (iError == EINPROGRESS)
            {
                pollfd pfd{iSocket, POLLOUT, 0};
                const int iReady = ::poll(&pfd, 1, m_timing.iConnectTimeoutMs);
                socklen_t uLength = sizeof iError;
                // The preset stands when poll runs out of time or fails. When the socket becomes
                // writable, SO_ERROR replaces it with the real outcome, since writable alone does
                // not mean connected; 0 means success.
                iError = ETIMEDOUT;
                if (iReady > 0)
                    ::getsockopt(iSocket, SOL_SOCKET, SO_ERROR, &iError, &uLength);
            }
        }
        ::fcntl(iSocket, F_SETFL, iFlags);
        if (iError != 0)
        {
            ::close(iSocket);
            char szText[120];
            std::snprintf(szText, sizeof szText, "can't connect to %s:%u: %d\n", m_strIpAddress.c_str(),
                          static_cast<unsigned>(m_uPort), iError);
            // Kept even when it is not shown, because CheckForReboot reports the last one after
            // its wait has ended in vain.
            m_strLastConnectError = szText;
            if (!m_bRestartWait)
                Message(szText);
            ProgressTick();
            Pause(m_timing.iBannerRetryMs);
            iResult = CONNECT_REFUSED;
        }
        else
        {
            // The member must be set before the greeting is checked, because ReadChunk reads from
            // m_iSocket.
            m_iSocket = iSocket;
            ProgressTick();
            if (CheckXpicoBanner())
                ProgressTick();
            else
                iResult = CONNECT_NOT_XPICO;
        }
    }
    if (bShowError && iResult != CONNECT_OK)
        Message(FormatReconnectText(m_strIpAddress, iResult));
    // Matters for CONNECT_NOT_XPICO, where the connection stands but the peer was rejected. After
    // a refused connect nothing is open any more.
    if (iResult > 2)
        CloseXpicoSocket();
    ProgressTick();
    return iResult;
}

// Collects the greeting chunk by chunk and scans it once from left to right for its labels.
// "XPICO" must come before "Mode" is looked for, and the first "e" from there on, normally the
// last letter of "Mode" itself, ends the reading. The two version lines are recognised anywhere in
// the scanned text.
bool CSetDefaults::CheckXpicoBanner()
{
    std::string strReceived;
    bool bXpicoSeen = false;
    bool bModeSeen = false;
    bool bEndMark = false;
    bool bFirmwareSeen = false;
    bool bFirmwareOk = false;
    bool bAesSeen = false;
    bool bAesOk = false;
    int nReads = 0;
    // Where the next scan begins: a label whose line is still on its way is looked at again.
    std::size_t uScanFrom = 0;
    while (!bEndMark)
    {
        std::string strChunk;
        const int n = ReadChunk(strChunk);
        ++nReads;
        if (n < 0)
            break;
        // The first read that brings anything must bring a whole greeting line's worth; reads
        // that time out before the module speaks are only waits.
        if (n > 0 && strReceived.empty() && n < FIRST_GREETING_MINIMUM)
            return false;
        if (n == 0)
        {
            // The loop is left instead of returning false, so a greeting whose name and versions
            // were already accepted still counts without "Mode".
            if (nReads >= GREETING_EMPTY_READS)
                break;
            Pause(m_timing.iBannerRetryMs);
            continue;
        }
        strReceived += strChunk;
        std::size_t i = uScanFrom;
        for (; i < strReceived.size(); ++i)
        {
            // Control characters cannot begin a label, so line ends are passed over.
            if (static_cast<unsigned char>(strReceived[i]) <= 31)
                continue;
            const std::string_view rest(strReceived.data() + i, strReceived.size() - i);
            // A label cut off by the end of the chunk is looked at again with the next one.
            const auto cutOff = [&rest](std::string_view label)
            { return rest.size() < label.size() && label.starts_with(rest); };
            if (cutOff("Software version") || cutOff("AES library version") || cutOff("XPICO") ||
                cutOff("Mode"))
                break;
            if (!bFirmwareSeen && rest.starts_with("Software version"))
            {
                // The line may still be on its way: judge it once it is complete.
                const std::size_t uLabelEnd = i + std::strlen("Software version");
                // Leaving the scan here keeps i on the label's first letter, so the next chunk
                // starts the test of this label again.
                if (strReceived.find_first_of("\r\n", uLabelEnd) == std::string::npos)
                    break;
                bFirmwareSeen = true;
                const std::string strTail = strReceived.substr(uLabelEnd);
                for (const char* pszVersion : kAcceptedFirmware)
                    bFirmwareOk = bFirmwareOk || strTail.find(pszVersion) != std::string::npos;
                // A mismatch is reported but the scan goes on, so a wrong AES version is still
                // reported as well.
                if (!bFirmwareOk)
                    Message(std::string("The application version ") + XPICO_APP_VERSION +
                            "\ndoes not match the detected firmware version\n" +
                            ValueAfter(strReceived, uLabelEnd));
            }
            else if (!bAesSeen && rest.starts_with("AES library version"))
            {
                const std::size_t uLabelEnd = i + std::strlen("AES library version");
                if (strReceived.find_first_of("\r\n", uLabelEnd) == std::string::npos)
                    break;
                bAesSeen = true;
                bAesOk = strReceived.find(kAcceptedAes, uLabelEnd) != std::string::npos;
                if (!bAesOk)
                    Message(std::string("The application version ( ") + XPICO_APP_VERSION +
                            " )\ndoes not match the version ( " + ValueAfter(strReceived, uLabelEnd) +
                            " )\nof the library AES of the\nconnected XPico.");
            }
            else if (!bXpicoSeen)
                bXpicoSeen = rest.starts_with("XPICO");
            else if (!bModeSeen)
                bModeSeen = rest.starts_with("Mode");
            else if (strReceived[i] == 'e')
                bEndMark = true;
        }
        // After a full scan this is the end of the text, so the next chunk begins with its first
        // new character. After a break it is the start of the unfinished label.
        uScanFrom = i;
    }
    // "Mode" only ends the reading and is not demanded here.
    return bXpicoSeen && bFirmwareOk && bAesOk;
}

// ---------------------------------------------------------------------------------------------
// Menu steps

int CSetDefaults::ReadAnswers(int iList)
{
    // Each question is recognised by its prompt character and answered by its position p. A chunk
    // without a prompt keeps p, so a question may arrive in pieces. The step succeeds once the
    // last answer is sent, or at the first prompt for a list without answers.
    const int n = ExpectedAnswerCount(iList);
    const std::vector<std::string>& astrAnswers = Answers(iList);
    int nReads = 0;
    int p = 0;
    int nRepeats = 0;
    // True from an answered prompt until the next bytes arrive, so p moves on once per question.
    bool bNewChunk = true;
    std::string strChunk;
    int iRead = ReadChunk(strChunk);
    for (;;)
    {
        // A module that ends the connection in the middle of a step is reported as the step that
        // could not be read, not as a failure of the network.
        if (iRead < 0 || nReads > MOST_READS)
            return m_iResult = nReads >= READS_BEFORE_GIVING_UP || m_bPeerClosed ? READ_GAVE_UP : READ_FAILED;
        ++nReads;
        // An empty read does not advance p: the module has not asked anything new yet.
        if (bNewChunk && iRead > 0)
        {
            bNewChunk = false;
            ++p;
        }
        for (std::size_t i = 0; i < strChunk.size(); ++i)
        {
            const char c = strChunk[i];
            // The save step also ends well at a "?", since its list has no answers.
            if (iList == XPICO_LIST_SAVE_EXIT &&
                std::string_view(strChunk).substr(i).starts_with("Parameters stored"))
                return m_iResult = 0;
            // A "?" counts as a prompt everywhere. Brackets and colons count only at the positions
            // listed above, because elsewhere they are part of the text, such as around a shown
            // value.
            const bool bPrompt = c == '?' ||
                                 (c == ')' && (IsBracketPrompt(iList, p) || IsBracketPromptRow3(iList, p))) ||
                                 (c == ':' && IsColonPrompt(iList, p));
            if (!bPrompt)
                continue;
            if (iList == XPICO_LIST_SECTION_5)
                Pause(m_timing.iSection5PauseMs);
            if (p >= 1 && p <= n)
            {
                const std::string strAnswer = IsCommunityAnswer(iList, p)
                                                  ? m_strCommunity + "\r"
                                                  : astrAnswers[static_cast<std::size_t>(p - 1)];
                // The module asks a bracket question again until it takes the answer: the same
                // answer goes out to its first three repeats.
                if (c != '?' && IsBracketPrompt(iList, p) && ++nRepeats < BRACKET_REPEATS)
                    --p;
                // Set again after a prompt, the flag keeps a second prompt character in the same
                // chunk from sending another answer. In section 1, "0000" at p = 9 sets p back to
                // 8, and the next chunk makes it 9 again; the fourth bracket prompt leaves p at 9,
                // so the following chunk is question 10.
                if (!bNewChunk)
                {
                    if (!SendText(strAnswer))
                        return m_iResult = m_bPeerClosed ? READ_GAVE_UP : READ_FAILED;
                    Pause(m_timing.iAnswerPauseMs);
                }
            }
            bNewChunk = true;
            // The return comes right after the last answer; what the module sends next is left for
            // ReadBanner.
            if (n == 0 || p == n)
                return m_iResult = 0;
        }
        if (iRead <= 0)
            Pause(m_timing.iEmptyReadPauseMs);
        // ReadChunk leaves the string alone on a time-out, so without this the old prompt would be
        // found and answered a second time.
        strChunk.clear();
        iRead = ReadChunk(strChunk);
    }
}

// The menu list has no answers, so this reads up to the first "?" and sends nothing. RunSection
// uses it to confirm that the module has returned to its menu.
bool CSetDefaults::ReadBanner()
{
    Pause(m_timing.iCommandPauseMs);
    return ReadAnswers(XPICO_LIST_MENU) == 0;
}

// A section: its command, its answers, then the menu again; the menu read decides the step.
bool CSetDefaults::RunSection(const char* pszCommand, int iList)
{
    if (!SendText(pszCommand))
    {
        m_iResult = m_bPeerClosed ? READ_GAVE_UP : READ_FAILED;
        return false;
    }
    Pause(m_timing.iCommandPauseMs);
    // The save step is not followed by a menu read, as the module restarts after it.
    if (iList == XPICO_LIST_SAVE_EXIT)
        return ReadAnswers(iList) == 0;
    if (ReadAnswers(iList) != 0)
        return false;
    return ReadBanner();
}

bool CSetDefaults::Execute(const std::string& strAddress, const std::string& strCom)
{
    // A failed Connect leaves this -1 in place and has already shown its own message, so Execute
    // returns without a second one.
    m_iResult = -1;
    m_strIpAddress = strAddress;
    m_bPeerClosed = false;
    if (Connect(true) != CONNECT_OK)
        return false;
    bool bDone = SendText("\r") && ReadBanner();
    if (!bDone && m_iResult == 0)
        m_iResult = READ_FAILED;
    // The save command must stay last. A section that fails ends the loop before "9" is sent, so
    // the save is then not requested.
    const std::pair<const char*, int> aSteps[] = {{"0\r", XPICO_LIST_SECTION_0},
                                                  {"1\r", XPICO_LIST_SECTION_1},
                                                  {"5\r", XPICO_LIST_SECTION_5},
                                                  {"6\r", XPICO_LIST_SECTION_6},
                                                  {"9\r", XPICO_LIST_SAVE_EXIT}};
    for (const auto& [pszCommand, iList] : aSteps)
    {
        if (!bDone)
            break;
        bDone = RunSection(pszCommand, iList);
    }
    // A failed step leaves nothing open behind it; after the save the module restarts anyway.
    CloseXpicoSocket();
    if (!bDone)
    {
        // The text follows from m_iResult, which the failed step has set, so it must be read
        // before another operation changes it.
        Message(SetupErrorMessage(strCom, m_iResult, "CSetDefaults::Execute"));
        return false;
    }
    return true;
}

bool CSetDefaults::CheckForReboot(const std::string& strAddress)
{
    // Only the address last used by Execute or CheckConnectionOnce is accepted, because Connect
    // takes its target from m_strIpAddress.
    if (strAddress != m_strIpAddress)
    {
        Message("Error: improper call of CheckForReboot, IP Address is changed");
        return false;
    }
    // This start value also serves when a stop comes before the first attempt.
    int iResult = CONNECT_REFUSED;
    // The module refuses connections while it restarts: the dialog's notice says that it is being
    // waited for, and only a connect that still fails when the wait ends is reported.
    m_bRestartWait = true;
    // Cleared so that an error from an earlier operation is not reported as the result of this
    // wait.
    m_strLastConnectError.clear();
    // Each result other than CONNECT_OK is tried again, a rejected greeting included. A connection
    // refused at once costs 978 + 333 ms, so 100 attempts take about 131 s; connects that time out
    // add up to 3 s each.
    for (int iAttempt = 0; iAttempt < m_timing.iRebootAttempts && !Stopped(); ++iAttempt)
    {
        ProgressTick();
        iResult = Connect(false);
        if (iResult == CONNECT_OK)
        {
            m_bRestartWait = false;
            ProgressTick();
            // The connection only served as proof that the module is back, so it is given up at
            // once.
            CloseXpicoSocket();
            ProgressTick();
            return true;
        }
        Pause(m_timing.iRebootRetryMs);
    }
    m_bRestartWait = false;
    // The stored error is shown only when the last attempt itself was refused; after a rejected
    // greeting it would describe an earlier attempt.
    if (iResult == CONNECT_REFUSED && !m_strLastConnectError.empty())
        Message(m_strLastConnectError);
    Message(FormatReconnectText(strAddress, iResult));
    return false;
}

int CSetDefaults::CheckConnectionOnce(const std::string& strAddress, const std::string& strCom)
{
    m_strIpAddress = strAddress;
    m_iResult = Connect(false);
    // The check only asks whether the module answers: its set-up connection is not kept open,
    // so the module's serial side is free for the sensor again.
    CloseXpicoSocket();
    // A refused connection is left out because Connect has already reported it, as no restart wait
    // is running here.
    if (m_iResult != CONNECT_OK && m_iResult != CONNECT_REFUSED)
        Message(SetupErrorMessage(strCom, m_iResult, "CSetDefaults::ConnectionIsOK"));
    return m_iResult;
}
