#include "ports/ExtraPortWatcher.h"

#include "ports/ExtraPorts.h"
#include "ports/PortLists.h"
#include "ports/ResolveDeviceEvent.h"
#include "ports/PortLog.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>

namespace
{
std::string FolderOf(const std::string& path)
{
    const std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? std::string(".") : folder;
}

bool IsUsable(const std::string& path)
{
    return CheckExtraPortPath(path).empty();
}

bool IsFolder(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

// The folder to watch for a port's folder: the folder itself, or while it is not there (a simulator
// or bridge that makes it when it starts) the nearest folder above it that is.
std::string WatchableFolder(std::string folder)
{
    while (!IsFolder(folder))
    {
        const std::string parent = std::filesystem::path(folder).parent_path().string();
        if (parent.empty() || parent == folder)
            return {};
        folder = parent;
    }
    return folder;
}

// The entry a path names, told apart from one made anew under the same name (an inode number may
// be used again at once, the change time is new); all zero while there is none.
std::array<long long, 4> EntryIdentity(const std::string& path)
{
    struct stat info
    {
    };
    if (lstat(path.c_str(), &info) != 0)
        return {};
    return {static_cast<long long>(info.st_dev), static_cast<long long>(info.st_ino),
            static_cast<long long>(info.st_ctim.tv_sec), static_cast<long long>(info.st_ctim.tv_nsec)};
}

constexpr uint32_t kWatchedEvents = IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM | IN_ATTRIB;
} // namespace

CExtraPortWatcher::CExtraPortWatcher(std::vector<std::string> paths) : m_paths(std::move(paths)) {}

CExtraPortWatcher::~CExtraPortWatcher()
{
    Stop();
}

bool CExtraPortWatcher::Start(Listener listener)
{
    if (m_thread.joinable())
        return true;
    if (m_paths.empty())
        m_paths = GetPortEnumerator().ExtraPortPaths();
    if (m_paths.empty())
        return false;
    m_fdNotify = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    m_fdStop = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_fdNotify < 0 || m_fdStop < 0)
    {
        PortLog(std::string("Extra ports are not watched: ") + std::strerror(errno));
        Stop();
        return false;
    }
    for (const std::string& path : m_paths)
    {
        m_present[path] = IsUsable(path);
        m_entry[path] = EntryIdentity(path);
    }
    WatchFolders();
    m_thread = std::thread(&CExtraPortWatcher::Run, this, std::move(listener));
    return true;
}

void CExtraPortWatcher::WatchFolders()
{
    std::set<std::string> folders;
    for (const std::string& path : m_paths)
        folders.insert(FolderOf(path));
    for (const std::string& folder : folders)
    {
        const std::string watched = WatchableFolder(folder);
        if (watched.empty() || m_watched.count(watched) != 0)
            continue;
        if (inotify_add_watch(m_fdNotify, watched.c_str(), kWatchedEvents) < 0)
        {
            PortLog("Extra ports in " + folder + " are not watched: " + std::strerror(errno));
            continue;
        }
        m_watched.insert(watched);
    }
}

void CExtraPortWatcher::Stop()
{
    if (m_thread.joinable())
    {
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t written = write(m_fdStop, &one, sizeof one);
        m_thread.join();
    }
    if (m_fdNotify >= 0)
        close(m_fdNotify);
    if (m_fdStop >= 0)
        close(m_fdStop);
    m_fdNotify = m_fdStop = -1;
    m_watched.clear();
}

void CExtraPortWatcher::Run(Listener listener)
{
    pollfd fds[2] = {{m_fdStop, POLLIN, 0}, {m_fdNotify, POLLIN, 0}};
    for (;;)
    {
        const int ready = poll(fds, 2, -1);
        if (ready < 0)
        {
            if (errno == EINTR)
                continue;
            PortLog(std::string("Extra port watch stopped: ") + std::strerror(errno));
            return;
        }
        if (fds[0].revents != 0)
            return;
        if (fds[1].revents & POLLIN)
            ReadEvents(listener);
    }
}

void CExtraPortWatcher::ReadEvents(const Listener& listener)
{
    // Every watched path is looked at again. A path made anew counts as an arrival even when it was
    // there before: a simulator or bridge that was killed leaves its link behind, pointing at a
    // terminal that has gone, and makes it again when it restarts.
    std::set<std::string> created;
    alignas(inotify_event) char buffer[4096];
    ssize_t n = 0;
    while ((n = read(m_fdNotify, buffer, sizeof buffer)) > 0)
    {
        for (ssize_t i = 0; i + static_cast<ssize_t>(sizeof(inotify_event)) <= n;)
        {
            const auto* pEvent = reinterpret_cast<const inotify_event*>(buffer + i);
            if ((pEvent->mask & (IN_CREATE | IN_MOVED_TO)) != 0 && pEvent->len > 0)
                created.insert(pEvent->name);
            i += static_cast<ssize_t>(sizeof(inotify_event) + pEvent->len);
        }
    }
    // A port's folder made meanwhile is watched from now on.
    WatchFolders();
    Recheck(listener, created);
}

void CExtraPortWatcher::Recheck(const Listener& listener, const std::set<std::string>& created)
{
    for (auto& [path, bPresent] : m_present)
    {
        const bool bNow = IsUsable(path);
        const std::array<long long, 4> entry = EntryIdentity(path);
        const bool bMadeAnew = bNow && bPresent &&
                               created.count(std::filesystem::path(path).filename().string()) != 0 &&
                               entry != m_entry[path];
        if (bNow == bPresent && !bMadeAnew)
            continue;
        bPresent = bNow;
        m_entry[path] = entry;
        SDeviceEvent event;
        event.bArrival = bNow;
        event.strDeviceNode = path;
        if (ResolveDeviceEvent(event))
            listener(event);
    }
}

CCombinedDeviceSource::CCombinedDeviceSource(std::unique_ptr<IDeviceEventSource> pFirst,
                                             std::unique_ptr<IDeviceEventSource> pSecond)
    : m_pFirst(std::move(pFirst)), m_pSecond(std::move(pSecond))
{
}

CCombinedDeviceSource::~CCombinedDeviceSource()
{
    Stop();
}

bool CCombinedDeviceSource::Start(Listener listener)
{
    auto serialised = [pMutex = m_pSerialise, listener](const SDeviceEvent& event)
    {
        std::lock_guard lock(*pMutex);
        listener(event);
    };
    const bool bFirst = m_pFirst->Start(serialised);
    const bool bSecond = m_pSecond->Start(serialised);
    return bFirst || bSecond;
}

void CCombinedDeviceSource::Stop()
{
    m_pFirst->Stop();
    m_pSecond->Stop();
}
