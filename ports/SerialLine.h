#pragma once
// CSerialLine: the one place where the port library talks to a serial device through termios
// and its ioctls. It opens a character device for exclusive use, translates the settings record
// to the line's settings, and reads, writes, purges and switches modem lines without blocking.
// Failures come back as errno values; CComm2 turns them into the library's error kinds.

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "ports/PortDefs.h"

// A settings record translated to the line (what SetLine writes), kept free of the termios
// headers so tests can check the translation.
struct SLineSettings
{
    uint32_t c_iflag = 0;
    uint32_t c_oflag = 0;
    uint32_t c_cflag = 0;
    uint32_t c_lflag = 0;
    uint8_t cStart = 0; // Xon character
    uint8_t cStop = 0;  // Xoff character
    uint32_t nSpeed = 0;
    bool bStandardSpeed = false; // the speed has its own termios constant
    bool bDtrOn = false;
    bool bRtsOn = false;
};

class CSerialLine
{
public:
    CSerialLine() = default;
    ~CSerialLine() { Close(); }
    CSerialLine(const CSerialLine&) = delete;
    CSerialLine& operator=(const CSerialLine&) = delete;

    // Translates a settings record: raw 8N1-style line (no echo, no line editing, no character
    // translation, reads return at once), data bits, parity, stop bits, Xon/Xoff and CTS flow,
    // speed, DTR and RTS. Returns 0 or EINVAL for settings the line cannot take.
    static int MapDcb(const SDcb& dcb, SLineSettings& settings);

    // Opens a character device (non-blocking, never as controlling terminal) for exclusive use:
    // TIOCEXCL keeps other openers out, flock also keeps out openers running as root, which
    // TIOCEXCL lets through. Any failure closes the device again. Returns 0 or errno.
    int Open(const std::string& strPath);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }
    int Fd() const { return m_fd; }

    // Applies the settings record; returns 0 or errno.
    int Apply(const SDcb& dcb);
    // Non-blocking read and write: the byte count, 0 when nothing is there / nothing fits now, -1
    // with errno on failure (EIO once the device has hung up).
    ssize_t ReadSome(unsigned char* pBuffer, size_t nCount);
    ssize_t WriteSome(const unsigned char* pBytes, size_t nCount);
    int BytesAvailable();
    int OutQueueCount();
    bool Purge(bool bRx, bool bTx);
    // Modem lines: pseudo-terminals and some adapters have none (ENOTTY, EINVAL); that is not an
    // error, the lines then read as off.
    bool GetModemStatus(uint32_t* pdwStatus);
    bool SetDtr(bool bOn);
    bool SetRts(bool bOn);
    bool SetBreak(bool bOn);
    // Line errors counted by the driver since the last call, as CE_* bits (0 where the driver
    // keeps no counts).
    uint32_t TakeLineErrors();

private:
    bool SetModemLine(int nLine, bool bOn);

    int m_fd = -1;
    bool m_bCountsKnown = false;
    bool m_bCountsUnsupported = false;
    int m_anCounts[5] = {}; // frame, overrun, parity, break, buffer overrun
};
