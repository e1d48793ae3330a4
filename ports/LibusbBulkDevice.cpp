/*
 * Opens a USB device node, takes an exclusive lock on it and hands the same descriptor to libusb,
 * which then moves data over one bulk-in and one bulk-out pipe. Open has to succeed before Read or
 * Write can work; until then both answer -EBADF. FindPipes picks the interface and pipes that Open
 * claims and the transfers use. Close undoes whatever part of Open was reached, so the failure
 * paths and the destructor share it. Open reports a positive errno, the transfers a negative one.
 */
#include "ports/LibusbBulkDevice.h"

#include <fcntl.h>
#include <libusb.h>
#include <poll.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace
{
// Reads are cut into short transfers so a stop request is seen promptly.
constexpr unsigned int kReadSliceMs = 100;
} // namespace

int LibusbErrno(int nResult)
{
    switch (nResult)
    {
    case LIBUSB_SUCCESS:
        return 0;
    case LIBUSB_ERROR_ACCESS:
        return -EACCES;
    case LIBUSB_ERROR_NO_DEVICE:
        return -ENODEV;
    case LIBUSB_ERROR_NOT_FOUND:
        return -ENOENT;
    case LIBUSB_ERROR_BUSY:
        return -EBUSY;
    case LIBUSB_ERROR_TIMEOUT:
        return -ETIMEDOUT;
    case LIBUSB_ERROR_PIPE:
        return -EPIPE;
    case LIBUSB_ERROR_NO_MEM:
        return -ENOMEM;
    case LIBUSB_ERROR_NOT_SUPPORTED:
        return -ENOTSUP;
    default:
        return -EIO;
    }
}

CLibusbBulkDevice::~CLibusbBulkDevice()
{
    Close();
}

int CLibusbBulkDevice::Open(const std::string& strPath)
{
    Close();
    m_fd = ::open(strPath.c_str(), O_RDWR | O_CLOEXEC);
    if (m_fd < 0)
    {
        const int nError = errno;
        return nError;
    }
    // The lock is advisory and non-blocking: a second opener that also uses flock gets EBUSY at
    // once. It lasts until the descriptor is closed.
    if (flock(m_fd, LOCK_EX | LOCK_NB) != 0)
    {
        Close();
        return EBUSY;
    }
    // libusb works on the node already opened (and locked) here.
    int nResult = libusb_init(&m_pContext);
    if (nResult == LIBUSB_SUCCESS)
    {
        nResult = libusb_wrap_sys_device(m_pContext, static_cast<intptr_t>(m_fd), &m_pHandle);
    }
    // FindPipes needs the handle, so it runs only when wrapping succeeded. A failure with nResult
    // still at success therefore means that no pipe pair was found, reported as ENODEV.
    if (nResult != LIBUSB_SUCCESS || !FindPipes())
    {
        Close();
        return nResult != LIBUSB_SUCCESS ? -LibusbErrno(nResult) : ENODEV;
    }
    // Must precede the claim, so that libusb detaches a bound kernel driver when claiming and
    // reattaches it on release.
    libusb_set_auto_detach_kernel_driver(m_pHandle, 1);
    nResult = libusb_claim_interface(m_pHandle, m_nInterface);
    if (nResult != LIBUSB_SUCCESS)
    {
        // The interface was not claimed, so Close must not release it.
        m_nInterface = -1;
        Close();
        return -LibusbErrno(nResult);
    }
    return 0;
}

bool CLibusbBulkDevice::FindPipes()
{
    libusb_config_descriptor* pConfig = nullptr;
    if (libusb_get_active_config_descriptor(libusb_get_device(m_pHandle), &pConfig) != LIBUSB_SUCCESS)
    {
        return false;
    }
    bool bFound = false;
    // Only alternate setting 0 is considered, and both pipes must belong to the same interface.
    for (int i = 0; i < pConfig->bNumInterfaces && !bFound; ++i)
    {
        const libusb_interface& iface = pConfig->interface[i];
        if (iface.num_altsetting < 1)
        {
            continue;
        }
        const libusb_interface_descriptor& alt = iface.altsetting[0];
        uint8_t byIn = 0;
        uint8_t byOut = 0;
        for (int e = 0; e < alt.bNumEndpoints; ++e)
        {
            const libusb_endpoint_descriptor& ep = alt.endpoint[e];
            if ((ep.bmAttributes & LIBUSB_TRANSFER_TYPE_MASK) != LIBUSB_TRANSFER_TYPE_BULK)
            {
                continue;
            }
            uint8_t& byPipe = (ep.bEndpointAddress & LIBUSB_ENDPOINT_IN) != 0 ? byIn : byOut;
            // Zero means "none yet", as address 0 belongs to the control endpoint. The first pipe
            // per direction wins: 0x81, 0x02, 0x83 gives in 0x81 and out 0x02.
            if (byPipe == 0)
            {
                byPipe = ep.bEndpointAddress;
            }
        }
        if (byIn != 0 && byOut != 0)
        {
            m_nInterface = alt.bInterfaceNumber;
            m_byIn = byIn;
            m_byOut = byOut;
            bFound = true;
        }
    }
    libusb_free_config_descriptor(pConfig);
    return bFound;
}

// Goes in reverse order of Open. The descriptor comes last because libusb does not close a wrapped
// one and needs it until then. Each member is reset, so a repeated call does nothing.
void CLibusbBulkDevice::Close()
{
    if (m_pHandle != nullptr)
    {
        if (m_nInterface >= 0)
        {
            libusb_release_interface(m_pHandle, m_nInterface);
        }
        libusb_close(m_pHandle);
        m_pHandle = nullptr;
    }
    m_nInterface = -1;
    if (m_pContext != nullptr)
    {
        libusb_exit(m_pContext);
        m_pContext = nullptr;
    }
    if (m_fd >= 0)
    {
        ::close(m_fd);
        m_fd = -1;
    }
}

int CLibusbBulkDevice::Read(uint8_t* pBuffer, size_t nSize, std::span<const int> wakeFds)
{
    if (m_pHandle == nullptr)
    {
        return -EBADF;
    }
    for (;;)
    {
        int nTransferred = 0;
        const int nResult = libusb_bulk_transfer(m_pHandle, m_byIn, pBuffer, static_cast<int>(nSize),
                                                 &nTransferred, kReadSliceMs);
        // Checked before the result, since a transfer that times out may still have delivered
        // bytes.
        if (nTransferred > 0)
        {
            return nTransferred;
        }
        if (nResult != LIBUSB_SUCCESS && nResult != LIBUSB_ERROR_TIMEOUT)
        {
            return LibusbErrno(nResult);
        }
        for (int fd : wakeFds)
        {
            pollfd pfd{fd, POLLIN, 0};
            // A zero timeout only tests the descriptor and does not consume its signal. Returning
            // 0 thus means woken without data; with no wake descriptors the loop ends only on data
            // or an error.
            if (poll(&pfd, 1, 0) > 0)
            {
                return 0;
            }
        }
    }
}

int CLibusbBulkDevice::Write(const uint8_t* pBytes, size_t nCount, int nTimeoutMs)
{
    if (m_pHandle == nullptr)
    {
        return -EBADF;
    }
    int nTransferred = 0;
    const int nResult =
        libusb_bulk_transfer(m_pHandle, m_byOut, const_cast<uint8_t*>(pBytes), static_cast<int>(nCount),
                             &nTransferred, static_cast<unsigned int>(nTimeoutMs));
    // A partly sent block counts as progress: if 512 of 1000 bytes went out before a timeout, the
    // result is 512 and the caller has to handle the rest.
    if (nResult != LIBUSB_SUCCESS && nTransferred == 0)
    {
        return LibusbErrno(nResult);
    }
    return nTransferred;
}
