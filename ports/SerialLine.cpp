#include "ports/SerialLine.h"

// termios2 (any baud rate) comes from the kernel's own header; <termios.h> must stay out of this
// file because it defines the same names differently.
#include <asm/termbits.h>
#include <fcntl.h>
#include <linux/serial.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace
{

struct SStandardSpeed
{
    uint32_t nRate;
    uint32_t nCode;
};

constexpr SStandardSpeed kStandardSpeeds[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},         {150, B150},
    {200, B200},         {300, B300},         {600, B600},         {1200, B1200},       {1800, B1800},
    {2400, B2400},       {4800, B4800},       {9600, B9600},       {19200, B19200},     {38400, B38400},
    {57600, B57600},     {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
};

const SStandardSpeed* FindStandardSpeed(uint32_t nRate)
{
    for (const SStandardSpeed& speed : kStandardSpeeds)
    {
        if (speed.nRate == nRate)
        {
            return &speed;
        }
    }
    return nullptr;
}

// Pseudo-terminals and some adapters have no modem lines or counters.
bool IsUnsupported(int nError)
{
    return nError == ENOTTY || nError == EINVAL || nError == ENOSYS;
}

} // namespace

int CSerialLine::MapDcb(const SDcb& dcb, SLineSettings& settings)
{
    settings = SLineSettings{};
    // Raw line: bytes pass unchanged, reads return at once with what has arrived.
    settings.c_cflag = CREAD | CLOCAL;
    // A break on the line is a line condition (counted as a line error), not a received zero byte
    // in the middle of a frame.
    settings.c_iflag = IGNBRK;
    switch (dcb.ByteSize)
    {
    case 5:
        settings.c_cflag |= CS5;
        break;
    case 6:
        settings.c_cflag |= CS6;
        break;
    case 7:
        settings.c_cflag |= CS7;
        break;
    case 8:
        settings.c_cflag |= CS8;
        break;
    default:
        return EINVAL;
    }
    switch (dcb.Parity)
    {
    case DCB_PARITY_NONE:
        break;
    case DCB_PARITY_ODD:
        settings.c_cflag |= PARENB | PARODD;
        break;
    case DCB_PARITY_EVEN:
        settings.c_cflag |= PARENB;
        break;
    case DCB_PARITY_MARK:
        settings.c_cflag |= PARENB | PARODD | CMSPAR;
        break;
    case DCB_PARITY_SPACE:
        settings.c_cflag |= PARENB | CMSPAR;
        break;
    default:
        return EINVAL;
    }
    if (dcb.Parity != DCB_PARITY_NONE && (dcb.fFlags & DCB_F_PARITY) != 0)
    {
        settings.c_iflag |= INPCK;
    }
    switch (dcb.StopBits)
    {
    case DCB_STOPBITS_ONE:
        break;
    case DCB_STOPBITS_ONE5: // one and a half exist only with five data bits, where CSTOPB means it
        if (dcb.ByteSize != 5)
        {
            return EINVAL;
        }
        settings.c_cflag |= CSTOPB;
        break;
    case DCB_STOPBITS_TWO: // with five data bits CSTOPB would give one and a half instead
        if (dcb.ByteSize == 5)
        {
            return EINVAL;
        }
        settings.c_cflag |= CSTOPB;
        break;
    default:
        return EINVAL;
    }
    // The line knows one hardware handshake for both directions (RTS/CTS); it is taken when the
    // output waits for CTS. DSR flow control does not exist on the line and is left out.
    if ((dcb.fFlags & DCB_F_OUTX_CTS_FLOW) != 0)
    {
        settings.c_cflag |= CRTSCTS;
    }
    if ((dcb.fFlags & DCB_F_OUTX) != 0)
    {
        settings.c_iflag |= IXON;
    }
    if ((dcb.fFlags & DCB_F_INX) != 0)
    {
        settings.c_iflag |= IXOFF;
    }
    settings.cStart = static_cast<uint8_t>(dcb.XonChar);
    settings.cStop = static_cast<uint8_t>(dcb.XoffChar);
    if (dcb.BaudRate == 0)
    {
        return EINVAL; // speed 0 would hang the line up
    }
    settings.nSpeed = dcb.BaudRate;
    settings.bStandardSpeed = FindStandardSpeed(dcb.BaudRate) != nullptr;
    settings.bDtrOn = DcbDtrControl(dcb) != DTR_CONTROL_DISABLE;
    settings.bRtsOn = DcbRtsControl(dcb) != RTS_CONTROL_DISABLE;
    return 0;
}

int CSerialLine::Open(const std::string& strPath)
{
    Close();
    const int fd = ::open(strPath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
    {
        return errno;
    }
    int nError = 0;
    struct stat st
    {
    };
    if (fstat(fd, &st) != 0)
    {
        nError = errno;
    }
    else if (!S_ISCHR(st.st_mode))
    {
        nError = ENOTTY; // only character devices are serial lines
    }
    else if (ioctl(fd, TIOCEXCL) != 0)
    {
        nError = errno;
    }
    else if (flock(fd, LOCK_EX | LOCK_NB) != 0)
    {
        nError = errno == EWOULDBLOCK ? EBUSY : errno;
    }
    if (nError != 0)
    {
        ::close(fd); // also drops a lock taken above
        return nError;
    }
    m_fd = fd;
    m_bCountsKnown = false;
    m_bCountsUnsupported = false;
    return 0;
}

void CSerialLine::Close()
{
    if (m_fd < 0)
    {
        return;
    }
    // The exclusive flag belongs to the device, not to this descriptor: clear it for the next opener.
    ioctl(m_fd, TIOCNXCL);
    flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
}

int CSerialLine::Apply(const SDcb& dcb)
{
    SLineSettings settings;
    if (const int nError = MapDcb(dcb, settings); nError != 0)
    {
        return nError;
    }
    termios2 tio{};
    if (ioctl(m_fd, TCGETS2, &tio) != 0)
    {
        return errno;
    }
    tio.c_iflag = settings.c_iflag;
    tio.c_oflag = settings.c_oflag;
    tio.c_lflag = settings.c_lflag;
    tio.c_cflag = settings.c_cflag;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    tio.c_cc[VSTART] = settings.cStart;
    tio.c_cc[VSTOP] = settings.cStop;
    if (const SStandardSpeed* pSpeed = FindStandardSpeed(settings.nSpeed))
    {
        tio.c_cflag |= pSpeed->nCode;
    }
    else
    {
        tio.c_cflag |= BOTHER;
        tio.c_ispeed = settings.nSpeed;
        tio.c_ospeed = settings.nSpeed;
    }
    if (ioctl(m_fd, TCSETS2, &tio) != 0)
    {
        return errno;
    }
    SetDtr(settings.bDtrOn);
    SetRts(settings.bRtsOn);
    return 0;
}

ssize_t CSerialLine::ReadSome(unsigned char* pBuffer, size_t nCount)
{
    const ssize_t n = ::read(m_fd, pBuffer, nCount);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
    {
        return 0;
    }
    return n;
}

ssize_t CSerialLine::WriteSome(const unsigned char* pBytes, size_t nCount)
{
    const ssize_t n = ::write(m_fd, pBytes, nCount);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
    {
        return 0;
    }
    return n;
}

int CSerialLine::BytesAvailable()
{
    int n = 0;
    return ioctl(m_fd, FIONREAD, &n) == 0 ? n : 0;
}

int CSerialLine::OutQueueCount()
{
    int n = 0;
    return ioctl(m_fd, TIOCOUTQ, &n) == 0 ? n : 0;
}

bool CSerialLine::Purge(bool bRx, bool bTx)
{
    if (!bRx && !bTx)
    {
        return true;
    }
    const int nQueue = bRx && bTx ? TCIOFLUSH : (bRx ? TCIFLUSH : TCOFLUSH);
    return ioctl(m_fd, TCFLSH, nQueue) == 0;
}

bool CSerialLine::GetModemStatus(uint32_t* pdwStatus)
{
    int nLines = 0;
    if (ioctl(m_fd, TIOCMGET, &nLines) != 0)
    {
        if (!IsUnsupported(errno))
        {
            return false;
        }
        nLines = 0;
    }
    uint32_t dwStatus = 0;
    dwStatus |= (nLines & TIOCM_CTS) != 0 ? MS_CTS_ON : 0;
    dwStatus |= (nLines & TIOCM_DSR) != 0 ? MS_DSR_ON : 0;
    dwStatus |= (nLines & TIOCM_RNG) != 0 ? MS_RING_ON : 0;
    dwStatus |= (nLines & TIOCM_CAR) != 0 ? MS_RLSD_ON : 0;
    *pdwStatus = dwStatus;
    return true;
}

bool CSerialLine::SetModemLine(int nLine, bool bOn)
{
    return ioctl(m_fd, bOn ? TIOCMBIS : TIOCMBIC, &nLine) == 0 || IsUnsupported(errno);
}

bool CSerialLine::SetDtr(bool bOn)
{
    return SetModemLine(TIOCM_DTR, bOn);
}

bool CSerialLine::SetRts(bool bOn)
{
    return SetModemLine(TIOCM_RTS, bOn);
}

bool CSerialLine::SetBreak(bool bOn)
{
    return ioctl(m_fd, bOn ? TIOCSBRK : TIOCCBRK) == 0 || IsUnsupported(errno);
}

uint32_t CSerialLine::TakeLineErrors()
{
    if (m_bCountsUnsupported)
    {
        return 0;
    }
    serial_icounter_struct counts{};
    if (ioctl(m_fd, TIOCGICOUNT, &counts) != 0)
    {
        m_bCountsUnsupported = IsUnsupported(errno);
        return 0;
    }
    const int anNow[5] = {counts.frame, counts.overrun, counts.parity, counts.brk, counts.buf_overrun};
    constexpr uint32_t kBits[5] = {CE_FRAME, CE_OVERRUN, CE_RXPARITY, CE_BREAK, CE_RXOVER};
    uint32_t dwErrors = 0;
    if (m_bCountsKnown)
    {
        for (int i = 0; i < 5; ++i)
        {
            dwErrors |= anNow[i] != m_anCounts[i] ? kBits[i] : 0;
        }
    }
    for (int i = 0; i < 5; ++i)
    {
        m_anCounts[i] = anNow[i];
    }
    m_bCountsKnown = true;
    return dwErrors;
}
