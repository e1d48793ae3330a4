/*
 * Turns a refused open into one log line that names the node's group. The group is looked up
 * afresh from the node each time a line is built.
 */
#include "ports/DevicePermission.h"

#include <grp.h>
#include <sys/stat.h>

#include <cerrno>
#include <mutex>
#include <set>

#include "ports/PortLog.h"
#include <vector>

bool IsPermissionRefusal(int nErrno)
{
    return nErrno == EACCES || nErrno == EPERM;
}

std::string DeviceGroupName(const std::string& strNode)
{
    struct stat st
    {
    };
    if (::stat(strNode.c_str(), &st) != 0)
    {
        return {};
    }
    std::vector<char> buffer(4096);
    group entry{};
    group* pResult = nullptr;
    // ERANGE means the entry did not fit, so the buffer doubles from 4096 bytes up to 1 MiB; if it
    // still does not fit, pResult stays null and the group number is returned.
    while (getgrgid_r(st.st_gid, &entry, buffer.data(), buffer.size(), &pResult) == ERANGE &&
           buffer.size() < 1024 * 1024)
    {
        buffer.resize(buffer.size() * 2);
    }
    if (pResult != nullptr && pResult->gr_name != nullptr)
    {
        return pResult->gr_name;
    }
    return std::to_string(st.st_gid);
}

std::string DescribePermissionRefusal(const std::string& strNode)
{
    const std::string strGroup = DeviceGroupName(strNode);
    return "No permission to open " + strNode + (strGroup.empty() ? "" : " (group " + strGroup + ")") +
           ": join that group and log in again";
}

void LogPermissionRefusal(const std::string& strNode)
{
    static std::mutex s_cs;
    static std::set<std::string> s_logged;
    {
        std::lock_guard lock(s_cs);
        // insert reports false in second for a node already in the set, which ends the call before
        // the line is built.
        if (!s_logged.insert(strNode).second)
        {
            return;
        }
    }
    PortLog(DescribePermissionRefusal(strNode));
}
