/*
 * Drives one hidraw node through a single descriptor, m_fd, which is -1 while the device is
 * closed. Open must succeed before the other calls can do anything; without it they report
 * failure. The descriptor is non-blocking, so ReadReport and WriteReport do their waiting in poll,
 * which lets a read be ended through the wake descriptors and a write give up after a while. Open
 * returns a positive errno, whereas the transfer calls return it negated, leaving positive results
 * for byte counts.
 */
#include "ports/HidrawDevice.h"

#include <fcntl.h>
#include <linux/hidraw.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

CHidrawDevice::~CHidrawDevice()
{
    Close();
}

int CHidrawDevice::Open(const std::string& strPath)
{
    Close();
    const int fd = ::open(strPath.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
    {
        return errno;
    }
    struct stat st
    {
    };
    // Holds the first error, since the close below can change errno.
    int nError = 0;
    if (fstat(fd, &st) != 0)
    {
        nError = errno;
    }
    else if (!S_ISCHR(st.st_mode))
    {
        nError = ENODEV;
    }
    else if (flock(fd, LOCK_EX | LOCK_NB) != 0)
    {
        // hidraw lets any number of openers in; the lock keeps two port managers apart.
        nError = errno == EWOULDBLOCK ? EBUSY : errno;
    }
    if (nError != 0)
    {
        ::close(fd);
        return nError;
    }
    // Set only after all checks have passed, so a failed Open leaves the device closed.
    m_fd = fd;
    return 0;
}

void CHidrawDevice::Close()
{
    if (m_fd >= 0)
    {
        ::close(m_fd);
        m_fd = -1;
    }
}

bool CHidrawDevice::GetReportDescriptor(std::vector<uint8_t>& descriptor)
{
    int nSize = 0;
    // The size is checked against the capacity of desc.value, the array the descriptor is copied
    // from below.
    if (m_fd < 0 || ioctl(m_fd, HIDIOCGRDESCSIZE, &nSize) != 0 || nSize < 0 ||
        nSize > HID_MAX_DESCRIPTOR_SIZE)
    {
        return false;
    }
    hidraw_report_descriptor desc{};
    // The kernel reads this field to know how many bytes to deliver, so it is set before the
    // request.
    desc.size = static_cast<__u32>(nSize);
    if (ioctl(m_fd, HIDIOCGRDESC, &desc) != 0)
    {
        return false;
    }
    descriptor.assign(desc.value, desc.value + desc.size);
    return true;
}

int CHidrawDevice::ReadReport(uint8_t* pBuffer, size_t nSize, std::span<const int> wakeFds)
{
    if (m_fd < 0)
    {
        return -EBADF;
    }
    for (;;)
    {
        // Room for the device and three wake descriptors.
        pollfd fds[4];
        size_t nFds = 0;
        fds[nFds++] = {m_fd, POLLIN, 0};
        for (int fd : wakeFds)
        {
            if (nFds < 4)
            {
                fds[nFds++] = {fd, POLLIN, 0};
            }
        }
        const int n = poll(fds, static_cast<nfds_t>(nFds), -1);
        if (n < 0)
        {
            if (errno == EINTR)
            {
                continue;
            }
            return -errno;
        }
        // Looked at before the device, so a steady flow of reports cannot hold up a wake. Nothing
        // is read from the wake descriptors here: until the caller drains them, the next call
        // returns 0 at once.
        for (size_t i = 1; i < nFds; ++i)
        {
            if (fds[i].revents != 0)
            {
                return 0;
            }
        }
        if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0)
        {
            return -ENODEV;
        }
        const ssize_t nRead = ::read(m_fd, pBuffer, nSize);
        if (nRead > 0)
        {
            return static_cast<int>(nRead);
        }
        // The report was gone or a signal came in between, so wait again.
        if (nRead < 0 && (errno == EAGAIN || errno == EINTR))
        {
            continue;
        }
        // A read of 0 bytes becomes an error because 0 already means a wake to the caller.
        return nRead == 0 ? -ENODEV : -errno;
    }
}

int CHidrawDevice::WriteReport(const uint8_t* pReport, size_t nLength)
{
    if (m_fd < 0)
    {
        return -EBADF;
    }
    for (int nTries = 0;; ++nTries)
    {
        const ssize_t n = ::write(m_fd, pReport, nLength);
        if (n >= 0)
        {
            return static_cast<int>(n);
        }
        // After 50 waits a device that is still busy gives -EAGAIN; another error ends the write
        // at once.
        if (errno != EAGAIN || nTries >= 50)
        {
            return -errno;
        }
        pollfd pfd{m_fd, POLLOUT, 0};
        poll(&pfd, 1, 100); // at most 5 s in all, as a USB write is given
    }
}

int CHidrawDevice::SetFeature(const uint8_t* pReport, size_t nLength)
{
    if (m_fd < 0)
    {
        return -EBADF;
    }
    // The request code itself contains the length. The first byte of the buffer is the report id,
    // 0 for a device without numbered reports.
    const int n = ioctl(m_fd, HIDIOCSFEATURE(nLength), pReport);
    return n < 0 ? -errno : n;
}

int CHidrawDevice::GetFeature(uint8_t* pReport, size_t nLength)
{
    if (m_fd < 0)
    {
        return -EBADF;
    }
    // The buffer is input too: its first byte must name the wanted report id before the call.
    const int n = ioctl(m_fd, HIDIOCGFEATURE(nLength), pReport);
    return n < 0 ? -errno : n;
}
