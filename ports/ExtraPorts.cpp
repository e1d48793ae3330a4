/*
 * Parses the extra-port list, checks whether a path can serve as a port, and reads the switch that
 * limits the program to such ports.
 */
#include "ports/ExtraPorts.h"
#include "ports/TextTrim.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

std::vector<SExtraPort> ParseExtraPorts(const std::string& text)
{
    std::vector<SExtraPort> ports;
    size_t start = 0;
    // With <=, empty text or a trailing ';' gives one more pass at start == size, where substr
    // yields an empty item that is skipped.
    while (start <= text.size())
    {
        size_t end = text.find(';', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string item = text.substr(start, end - start);
        start = end + 1;
        const size_t equals = item.find('=');
        SExtraPort port;
        // Without '=', equals is npos and the whole item is the path. Only the first '=' splits:
        // "/dev/pts/3=A=B" gets the description "A=B".
        port.strPath = TrimSpaces(item.substr(0, equals));
        if (port.strPath.empty())
            continue;
        if (equals != std::string::npos)
            port.strDescription = TrimSpaces(item.substr(equals + 1));
        if (port.strDescription.empty())
            port.strDescription = port.strPath;
        ports.push_back(std::move(port));
    }
    return ports;
}

std::string CheckExtraPortPath(const std::string& path)
{
    struct stat info
    {
    };
    if (::stat(path.c_str(), &info) != 0)
        return std::strerror(errno);
    if (!S_ISCHR(info.st_mode))
        return "not a character device";
    return {};
}

bool OnlyExtraPortsWanted()
{
    const char* value = std::getenv(kOnlyExtraPortsVariable);
    return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
}
