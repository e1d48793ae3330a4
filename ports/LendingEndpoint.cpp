#include "ports/LendingEndpoint.h"

#include <dirent.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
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
    static std::mutex mutex;
    return mutex;
}

std::string& FolderSetting()
{
    static std::string strFolder;
    return strFolder;
}

bool MakeAddress(const std::string& strPath, sockaddr_un& address)
{
    address = sockaddr_un{};
    address.sun_family = AF_UNIX;
    if (strPath.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, strPath.c_str(), strPath.size() + 1);
    return true;
}

// The folder must be the user's own and closed to others: its sockets accept lending messages.
bool PrepareFolder(const std::string& strFolder)
{
    if (::mkdir(strFolder.c_str(), 0700) != 0 && errno != EEXIST)
    {
        PortLog("Port lending: cannot create " + strFolder + ": " + std::strerror(errno));
        return false;
    }
    struct stat st
    {
    };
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
    if (!PrepareFolder(m_strFolder) || !MakeAddress(m_strPath, address))
        return false;
    m_fdListen = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    m_fdStop = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    ::unlink(m_strPath.c_str()); // a socket left behind by an earlier process with our number
    if (m_fdListen < 0 || m_fdStop < 0 ||
        ::bind(m_fdListen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_fdListen, 16) != 0)
    {
        PortLog("Port lending: no endpoint in " + m_strFolder + ": " + std::strerror(errno));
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
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(m_fdStop, &one, sizeof one);
        m_thread.join();
    }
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

void CLendingEndpoint::Run()
{
    pollfd fds[2] = {{m_fdStop, POLLIN, 0}, {m_fdListen, POLLIN, 0}};
    for (;;)
    {
        if (::poll(fds, 2, -1) < 0)
        {
            if (errno == EINTR)
                continue;
            PortLog(std::string("Port lending stopped: ") + std::strerror(errno));
            return;
        }
        if (fds[0].revents != 0)
            return;
        if ((fds[1].revents & POLLIN) != 0)
            ReceiveOne(m_fdListen);
    }
}

void CLendingEndpoint::ReceiveOne(int fdListen)
{
    const int fd = ::accept4(fdListen, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
        return;
    ucred credentials{};
    socklen_t nLength = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &nLength) != 0 ||
        credentials.uid != m_uAcceptedUid.load())
    {
        ++m_nRefused;
        PortLog("Port lending: a message from another user (uid " + std::to_string(credentials.uid) +
                ") was refused");
        ::close(fd);
        return;
    }
    // A peer that connects and sends nothing must not hold up the endpoint.
    timeval timeout{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::vector<uint8_t> buffer(LENDING_MAX_MESSAGE + 1);
    const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
    ::close(fd);
    if (n <= 0)
        return;
    const auto message = DecodeLendingMessage({buffer.data(), static_cast<size_t>(n)});
    if (!message)
    {
        PortLog("Port lending: a malformed message was ignored");
        return;
    }
    m_handler(*message);
}

bool CLendingEndpoint::SendTo(const std::string& strEndpoint, const SLendingMessage& message)
{
    const std::vector<uint8_t> bytes = EncodeLendingMessage(message);
    sockaddr_un address{};
    if (bytes.empty() || strEndpoint.find('/') != std::string::npos ||
        !MakeAddress(m_strFolder + "/" + strEndpoint, address))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool bSent = false;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
    {
        bSent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    else if (errno == ECONNREFUSED)
    {
        // Nobody listens any more: the instance that made it has ended without removing it.
        struct stat st
        {
        };
        const std::string strPath = m_strFolder + "/" + strEndpoint;
        if (::lstat(strPath.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == geteuid())
            ::unlink(strPath.c_str());
    }
    ::close(fd);
    return bSent;
}

int CLendingEndpoint::Broadcast(const SLendingMessage& message)
{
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
