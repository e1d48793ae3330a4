/*
 * Creates a pseudo-terminal pair in raw mode and reports the line rate set on it. Open collects
 * the first failure in a string and has one clean-up path, so it ends with both descriptors open
 * or both at -1. Close copes with a half-opened pair, which that path relies on.
 */
#include "tools/sensorsim/PseudoTerminal.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace
{
std::string SystemError(const char* pszStep)
{
    return std::string(pszStep) + ": " + std::strerror(errno);
}
} // namespace

CPseudoTerminal::~CPseudoTerminal()
{
    Close();
}

bool CPseudoTerminal::Open(std::string* pError)
{
    Close();
    std::string error;
    // O_NONBLOCK matters to the simulator: it reads the master until read fails, with its mutex
    // held, and a blocking read would stop it there.
    m_iMaster = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_iMaster < 0)
    {
        error = SystemError("posix_openpt");
    }
    else if (::grantpt(m_iMaster) != 0 || ::unlockpt(m_iMaster) != 0)
    {
        error = SystemError("unlockpt");
    }
    else
    {
        char szName[128] = {};
        if (::ptsname_r(m_iMaster, szName, sizeof szName) != 0)
        {
            error = SystemError("ptsname");
        }
        else
        {
            m_strSlavePath = szName;
            m_iSlave = ::open(szName, O_RDWR | O_NOCTTY | O_CLOEXEC);
            if (m_iSlave < 0)
            {
                error = SystemError("open slave");
            }
        }
    }
    if (error.empty())
    {
        termios tio{};
        if (::tcgetattr(m_iSlave, &tio) != 0)
        {
            error = SystemError("tcgetattr");
        }
        else
        {
            ::cfmakeraw(&tio);
            if (::tcsetattr(m_iSlave, TCSANOW, &tio) != 0)
            {
                error = SystemError("tcsetattr");
            }
        }
    }
    if (!error.empty())
    {
        Close();
        if (pError)
        {
            *pError = error;
        }
        return false;
    }
    return true;
}

void CPseudoTerminal::Close()
{
    if (m_iSlave >= 0)
    {
        ::close(m_iSlave);
        m_iSlave = -1;
    }
    if (m_iMaster >= 0)
    {
        ::close(m_iMaster);
        m_iMaster = -1;
    }
}

int CPseudoTerminal::LineRate() const
{
    termios tio{};
    // The settings belong to the terminal, not to one handle, so the handle kept here shows the
    // rate the program set through its own.
    if (m_iSlave < 0 || tcgetattr(m_iSlave, &tio) != 0)
        return 0;
    // cfgetospeed returns a B constant, which need not equal the bits per second; an unlisted rate
    // gives 0, just like a failed read.
    switch (cfgetospeed(&tio))
    {
    case B9600:
        return 9600;
    case B19200:
        return 19200;
    case B38400:
        return 38400;
    case B57600:
        return 57600;
    case B115200:
        return 115200;
    case B230400:
        return 230400;
    case B460800:
        return 460800;
    default:
        return 0;
    }
}
