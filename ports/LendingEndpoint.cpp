/*
 * Carries lending messages between processes over sequenced-packet Unix sockets, one socket file
 * per endpoint in a shared folder. The receiving thread polls a stop event, the listening socket
 * and the connected peers; an accepted connection is checked for its user, then read, decoded and
 * checked for its sender before the handler gets the message. Sending opens a short-lived
 * connection for each message, and a broadcast repeats that for each endpoint file found in the
 * folder. Start must succeed before anything is received, and Stop joins the thread before it
 * touches the peers that thread owns.
 */
#include "ports/LendingEndpoint.h"

#include <dirent.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "ports/PortLog.h"

namespace
{
constexpr const char* kSuffix = ".lend";

std::mutex& FolderMutex()
{
    // A local static is built on first use, so the folder can be set or asked for even while other
    // static objects are being initialised.
    static std::mutex mutex;
    return mutex;
}

std::string& FolderSetting()
{
    static std::string strFolder;
    return strFolder;
}

int64_t NowMs()
{
    // The steady clock keeps ticks and idle times right when the system time is changed.
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool MakeAddress(const std::string& strPath, sockaddr_un& address)
{
    address = sockaddr_un{};
    address.sun_family = AF_UNIX;
    // A path as long as the array is refused too, because the terminating zero needs a place.
    if (strPath.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, strPath.c_str(), strPath.size() + 1);
    return true;
}

// The folder must be the user's own and closed to others: its sockets accept lending messages.
bool PrepareFolder(const std::string& strFolder)
{
    // An existing folder is fine here; the check below applies to it just as to a new one.
    if (::mkdir(strFolder.c_str(), 0700) != 0 && errno != EEXIST)
    {
        PortLog("Port lending: cannot create " + strFolder + ": " + std::strerror(errno));
        return false;
    }
    struct stat st
    {
    };
    // lstat does not follow a symbolic link, so a link to a folder is refused. Any permission bit
    // for group or others fails as well: 0700 passes, 0750 does not.
    if (::lstat(strFolder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() ||
        (st.st_mode & 0077) != 0)
    {
        PortLog("Port lending: " + strFolder + " is not a folder of this user's own; lending is off");
        return false;
    }
    return true;
}
} // namespace

std::string DefaultLendingFolder()
{
    const char* pszRuntime = std::getenv("XDG_RUNTIME_DIR");
    if (pszRuntime != nullptr && *pszRuntime == '/')
        return std::string(pszRuntime) + "/tq7-lending";
    const char* pszTemp = std::getenv("TMPDIR");
    const std::string strTemp = pszTemp != nullptr && *pszTemp == '/' ? pszTemp : "/tmp";
    return strTemp + "/tq7-lending-" + std::to_string(geteuid());
}

void SetLendingFolder(const std::string& strFolder)
{
    std::lock_guard lock(FolderMutex());
    FolderSetting() = strFolder;
}

std::string GetLendingFolder()
{
    std::lock_guard lock(FolderMutex());
    return FolderSetting().empty() ? DefaultLendingFolder() : FolderSetting();
}

CLendingEndpoint::CLendingEndpoint(Handler handler, std::string strFolder)
    : m_handler(std::move(handler)),
      m_strFolder(strFolder.empty() ? GetLendingFolder() : std::move(strFolder)), m_uAcceptedUid(geteuid())
{
    static std::atomic<unsigned> s_nCounter{0};
    // The process id comes first because ReadPeer compares it with the connecting process. The
    // counter keeps several endpoints of one process apart, as in "4321-1.lend" and "4321-2.lend".
    m_strName = std::to_string(getpid()) + "-" + std::to_string(++s_nCounter) + kSuffix;
    m_strPath = m_strFolder + "/" + m_strName;
}

CLendingEndpoint::~CLendingEndpoint()
{
    Stop();
}

bool CLendingEndpoint::Start()
{
    if (m_thread.joinable())
        return true;
    sockaddr_un address{};
    if (!PrepareFolder(m_strFolder))
        return false;
    if (!MakeAddress(m_strPath, address))
    {
        PortLog("Port lending: the endpoint path " + m_strPath +
                " is longer than a socket address allows; lending is off");
        return false;
    }
    m_fdListen = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    m_fdStop = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    ::unlink(m_strPath.c_str()); // a socket left behind by an earlier process with our number
    if (m_fdListen < 0 || m_fdStop < 0 ||
        ::bind(m_fdListen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_fdListen, 16) != 0)
    {
        PortLog("Port lending: no endpoint in " + m_strFolder + ": " + std::strerror(errno) +
                "; lending is off");
        // No thread runs yet, so this only closes whichever descriptors were made and removes the
        // socket file.
        Stop();
        return false;
    }
    m_thread = std::thread(&CLendingEndpoint::Run, this);
    return true;
}

void CLendingEndpoint::Stop()
{
    if (m_thread.joinable())
    {
        // The write makes the stop event readable and wakes poll at once. Stop must not be called
        // from the handler or the tick, as the receiving thread would then join itself.
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(m_fdStop, &one, sizeof one);
        m_thread.join();
    }
    while (!m_peers.empty())
        DropPeer(m_peers.size() - 1);
    if (m_fdListen >= 0)
    {
        ::close(m_fdListen);
        ::unlink(m_strPath.c_str());
        m_fdListen = -1;
    }
    if (m_fdStop >= 0)
    {
        ::close(m_fdStop);
        m_fdStop = -1;
    }
}

void CLendingEndpoint::SetTickHandler(std::function<void()> tick)
{
    std::lock_guard lock(m_csTick);
    m_tick = std::move(tick);
}

void CLendingEndpoint::Run()
{
    int64_t nNextTick = NowMs() + LENDING_TICK_MS;
    std::vector<pollfd> fds;
    for (;;)
    {
        // Rebuilt on each round because peers come and go. The fixed order matters: stop event,
        // listening socket, then peer i at index i + 2.
        fds.assign({{m_fdStop, POLLIN, 0}, {m_fdListen, POLLIN, 0}});
        for (const SPeer& peer : m_peers)
            fds.push_back({peer.fd, POLLIN, 0});
        // Waits only for the time left until the next tick: 100 ms if it is due in 100 ms, and 0
        // if it is overdue.
        const int nWait = static_cast<int>(std::clamp<int64_t>(nNextTick - NowMs(), 0, LENDING_TICK_MS));
        if (::poll(fds.data(), fds.size(), nWait) < 0)
        {
            if (errno == EINTR)
                continue;
            PortLog(std::string("Port lending stopped: ") + std::strerror(errno));
            return;
        }
        if (fds[0].revents != 0)
            return;
        // Peers first (their slots match fds from index 2 on), then new connections.
        const int64_t nNow = NowMs();
        // Going backwards keeps the lower indices, and so their poll slots, valid when a peer is
        // erased. Accept comes later because new peers have no slot in this round.
        for (size_t i = m_peers.size(); i-- > 0;)
        {
            const bool bReady = fds[i + 2].revents != 0;
            if ((bReady && !ReadPeer(m_peers[i])) ||
                (!bReady && nNow - m_peers[i].nSinceMs >= LENDING_PEER_IDLE_MS))
                DropPeer(i);
        }
        if ((fds[1].revents & POLLIN) != 0)
            Accept();
        if (NowMs() >= nNextTick)
        {
            // Counted from now and not from the missed time, so a slow handler is not followed by
            // a burst of ticks.
            nNextTick = NowMs() + LENDING_TICK_MS;
            std::function<void()> tick;
            {
                // Copied under the lock and called outside it, so a tick that sets a new tick
                // handler does not deadlock.
                std::lock_guard lock(m_csTick);
                tick = m_tick;
            }
            if (tick)
                tick();
        }
    }
}

void CLendingEndpoint::Accept()
{
    for (;;)
    {
        const int fd = ::accept4(m_fdListen, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0)
            return; // EAGAIN: all taken
        ucred credentials{};
        socklen_t nLength = sizeof credentials;
        // The kernel supplies these credentials, so a peer cannot choose them. The process id is
        // kept for the sender check in ReadPeer.
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &nLength) != 0 ||
            credentials.uid != m_uAcceptedUid.load())
        {
            ::close(fd);
            Refuse("a message from another user (uid " + std::to_string(credentials.uid) + ")");
            continue;
        }
        if (m_peers.size() >= LENDING_MAX_PEERS)
        {
            PortLog("Port lending: too many connected peers; the one waiting longest is dropped");
            // Peers are appended as they connect and erasing keeps their order, so index 0 is the
            // oldest.
            DropPeer(0);
        }
        m_peers.push_back({fd, credentials.pid, NowMs()});
    }
}

bool CLendingEndpoint::ReadPeer(const SPeer& peer)
{
    // One recv takes one whole message, as this socket type keeps message boundaries. The extra
    // byte lets an overlong message show up as longer than the limit.
    std::vector<uint8_t> buffer(LENDING_MAX_MESSAGE + 1);
    const ssize_t n = ::recv(peer.fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return true; // woken without a message: keep waiting for it
    if (n <= 0)
        return false; // hung up without a message (a borrower's presence check does that)
    const auto message = DecodeLendingMessage({buffer.data(), static_cast<size_t>(n)});
    if (!message)
    {
        Refuse("a malformed message");
        return false;
    }
    // The sender named in the message must be the connecting process's own endpoint: answers and
    // returns are matched by that name.
    const std::string strPrefix = std::to_string(peer.pid) + "-";
    // The dash belongs to the prefix: without it, process 43 could pass as the sender
    // "4321-1.lend".
    if (message->strSender.compare(0, strPrefix.size(), strPrefix) != 0)
    {
        Refuse("a message that names " + message->strSender + " as its sender but comes from process " +
               std::to_string(peer.pid));
        return false;
    }
    // Runs on the receiving thread, so a slow handler holds up the other peers and the tick. The
    // connection is dropped afterwards: it carries one message only.
    m_handler(*message);
    return false;
}

void CLendingEndpoint::DropPeer(size_t nIndex)
{
    ::close(m_peers[nIndex].fd);
    m_peers.erase(m_peers.begin() + static_cast<std::ptrdiff_t>(nIndex));
}

void LogLendingRefusal(const std::string& strLine)
{
    // Shared by all endpoints of the process, so their refusals are throttled together.
    static CLogThrottle throttle("Port lending: refused messages");
    throttle.Log(strLine);
}

void CLendingEndpoint::Refuse(const std::string& strWhy)
{
    ++m_nRefused;
    LogLendingRefusal("Port lending: " + strWhy + " was refused");
}

CLendingConnection::~CLendingConnection()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool CLendingConnection::Send(const SLendingMessage& message)
{
    const std::vector<uint8_t> bytes = EncodeLendingMessage(message);
    // Empty bytes mean the message could not be encoded, for example because of a bad sender name.
    if (m_fd < 0 || bytes.empty())
        return false;
    // Non-blocking: a peer whose queue is full does not hold up the sender; the message is lost.
    return ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT) ==
           static_cast<ssize_t>(bytes.size());
}

CLendingConnection CLendingEndpoint::Connect(const std::string& strEndpoint)
{
    sockaddr_un address{};
    // A slash is refused so that the name cannot lead out of the lending folder.
    if (strEndpoint.empty() || strEndpoint.find('/') != std::string::npos ||
        !MakeAddress(m_strFolder + "/" + strEndpoint, address))
        return {};
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return {};
    // A Unix socket connects at once or not at all; EAGAIN means its backlog is full, the endpoint
    // is there but busy.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
        return CLendingConnection(fd);
    if (errno == ECONNREFUSED)
    {
        // Nobody listens any more: the instance that made it has ended without removing it.
        struct stat st
        {
        };
        const std::string strPath = m_strFolder + "/" + strEndpoint;
        // Removes the leftover only if it is a socket owned by this user, so a plain file of that
        // name stays.
        if (::lstat(strPath.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == geteuid())
            ::unlink(strPath.c_str());
    }
    ::close(fd);
    return {};
}

bool CLendingEndpoint::IsListening(const std::string& strEndpoint)
{
    sockaddr_un address{};
    if (strEndpoint.empty() || strEndpoint.find('/') != std::string::npos ||
        !MakeAddress(m_strFolder + "/" + strEndpoint, address))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return true; // cannot tell: assume it is there
    // A full backlog still proves that somebody listens. The endpoint sees this probe as a peer
    // that hangs up without a message.
    const bool bListening =
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 || errno == EAGAIN;
    ::close(fd);
    return bListening;
}

bool CLendingEndpoint::SendTo(const std::string& strEndpoint, const SLendingMessage& message)
{
    // The temporary connection closes right after sending; a message already queued can still be
    // read by the peer.
    return Connect(strEndpoint).Send(message);
}

int CLendingEndpoint::Broadcast(const SLendingMessage& message)
{
    // The names are gathered first because Connect may delete dead sockets, which would change the
    // folder while it is being read.
    std::vector<std::string> names;
    if (DIR* pDir = ::opendir(m_strFolder.c_str()))
    {
        while (const dirent* pEntry = ::readdir(pDir))
        {
            const std::string strName = pEntry->d_name;
            if (strName.size() > std::strlen(kSuffix) &&
                strName.compare(strName.size() - std::strlen(kSuffix), std::string::npos, kSuffix) == 0)
                names.push_back(strName);
        }
        ::closedir(pDir);
    }
    int nReached = 0;
    for (const std::string& strName : names)
        nReached += SendTo(strName, message) ? 1 : 0;
    return nReached;
}
