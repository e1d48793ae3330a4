#pragma once

#include "ports/LendingEndpoint.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/un.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

// A lending folder of the test's own, so no other program's endpoints take part; the folder in use
// before comes back at the end. Its endpoints' paths must fit a socket address: below a temporary
// folder too deep for that, it is made in /tmp.
class CLendingFolder
{
public:
    CLendingFolder() : m_strPrevious(GetLendingFolder())
    {
        std::string strPattern = Pattern(testing::TempDir());
        if (strPattern.size() + kLongestEndpoint >= sizeof(sockaddr_un::sun_path))
            strPattern = Pattern("/tmp");
        const char* pszPath = mkdtemp(strPattern.data());
        EXPECT_NE(pszPath, nullptr) << strPattern << ": " << std::strerror(errno);
        m_strPath = pszPath != nullptr ? pszPath : strPattern;
        SetLendingFolder(m_strPath);
    }
    ~CLendingFolder()
    {
        SetLendingFolder(m_strPrevious);
        std::error_code ec;
        std::filesystem::remove_all(m_strPath, ec);
    }
    CLendingFolder(const CLendingFolder&) = delete;
    CLendingFolder& operator=(const CLendingFolder&) = delete;

    const std::string& Path() const { return m_strPath; }

private:
    // "/", a process number, "-", a count and ".lend".
    static constexpr std::size_t kLongestEndpoint = 1 + 7 + 1 + 10 + 5;
    static std::string Pattern(const std::string& strBelow)
    {
        return (std::filesystem::path(strBelow) / "tq7lend-XXXXXX").string();
    }

    std::string m_strPrevious;
    std::string m_strPath;
};
