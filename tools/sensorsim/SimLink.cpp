#include "tools/sensorsim/SimLink.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
std::string ReadLink(const std::string& path)
{
    char szTarget[4096];
    const ssize_t n = ::readlink(path.c_str(), szTarget, sizeof szTarget);
    if (n < 0 || static_cast<size_t>(n) >= sizeof szTarget)
    {
        return {};
    }
    return std::string(szTarget, static_cast<size_t>(n));
}
} // namespace

CSimLink::~CSimLink()
{
    Remove();
}

bool CSimLink::Create(const std::string& strLink, const std::string& strTarget, std::string* pError)
{
    Remove();
    auto fail = [&](const std::string& reason)
    {
        if (pError)
        {
            *pError = strLink + ": " + reason;
        }
        return false;
    };
    struct stat info
    {
    };
    if (::lstat(strLink.c_str(), &info) == 0 && !S_ISLNK(info.st_mode))
    {
        return fail("exists and is not a symbolic link; left as it is");
    }
    // A new link under a temporary name, then renamed over the old one, so the name never points
    // nowhere and an older link of a previous run is replaced in one step.
    const std::string strTemp = strLink + ".new" + std::to_string(::getpid());
    ::unlink(strTemp.c_str());
    if (::symlink(strTarget.c_str(), strTemp.c_str()) != 0)
    {
        return fail(std::strerror(errno));
    }
    if (::rename(strTemp.c_str(), strLink.c_str()) != 0)
    {
        const std::string reason = std::strerror(errno);
        ::unlink(strTemp.c_str());
        return fail(reason);
    }
    m_strLink = strLink;
    m_strTarget = strTarget;
    return true;
}

void CSimLink::Remove()
{
    if (m_strLink.empty())
    {
        return;
    }
    if (ReadLink(m_strLink) == m_strTarget)
    {
        ::unlink(m_strLink.c_str());
    }
    m_strLink.clear();
    m_strTarget.clear();
}
