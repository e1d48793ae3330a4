/*
 * Stores output bytes through a POSIX file descriptor. OpenForAppend creates the object; Write,
 * Length and Truncate work on its descriptor, while ReadBack opens a second one from the kept
 * path. A write error stays in m_iError and also makes a later Close report failure. After Close,
 * Write, Truncate and ReadBack return false and Length gives 0.
 */
#include "output/OutputFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

COutputFile::~COutputFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::unique_ptr<COutputFile> COutputFile::OpenForAppend(const QString& strPath, int* piError)
{
    const QByteArray path = strPath.toLocal8Bit();
    // Appending, never truncating: a file that gathers every measurement must keep the earlier ones.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0)
    {
        if (piError != nullptr)
            *piError = errno;
        return nullptr;
    }
    return std::unique_ptr<COutputFile>(new COutputFile(fd, path));
}

bool COutputFile::Write(const char* pData, std::size_t nBytes)
{
    if (m_fd < 0)
        return false;
    while (nBytes > 0)
    {
        // The system may take fewer bytes than asked, so the loop continues with the rest. On a
        // failure, what was already taken stays in the file.
        const ssize_t n = ::write(m_fd, pData, nBytes);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            m_iError = errno;
            return false;
        }
        // No progress and no error would repeat without end, so it counts as a full disk.
        if (n == 0)
        {
            m_iError = ENOSPC;
            return false;
        }
        pData += n;
        nBytes -= static_cast<std::size_t>(n);
    }
    return true;
}

bool COutputFile::Close()
{
    if (m_fd < 0)
        return m_iError == 0;
    const int fd = m_fd;
    // Given up before closing, so neither a second Close nor the destructor can close a number the
    // system has since handed out again.
    m_fd = -1;
    if (::close(fd) != 0 && m_iError == 0)
        m_iError = errno;
    return m_iError == 0;
}

long long COutputFile::Length() const
{
    struct stat st
    {
    };
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0)
        return 0;
    return static_cast<long long>(st.st_size);
}

bool COutputFile::Truncate(long long nLength)
{
    if (m_fd < 0 || nLength < 0)
        return false;
    while (::ftruncate(m_fd, static_cast<off_t>(nLength)) != 0)
        if (errno != EINTR)
            return false;
    return true;
}

bool COutputFile::ReadBack(long long nFrom, std::string& strOut) const
{
    strOut.clear();
    const long long nLength = Length();
    if (m_fd < 0 || nFrom < 0 || nFrom > nLength)
        return false;
    // m_fd is open for writing only and cannot be read from.
    const int fd = ::open(m_path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    strOut.resize(static_cast<std::size_t>(nLength - nFrom));
    std::size_t nDone = 0;
    while (nDone < strOut.size())
    {
        const ssize_t n = ::pread(fd, strOut.data() + nDone, strOut.size() - nDone,
                                  static_cast<off_t>(nFrom + static_cast<long long>(nDone)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        nDone += static_cast<std::size_t>(n);
    }
    ::close(fd);
    strOut.resize(nDone);
    // An empty result is a success only if nFrom was the end of the file.
    return nDone > 0 || nFrom == nLength;
}
