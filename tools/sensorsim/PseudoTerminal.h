#pragma once

#include <string>

// A pseudo-terminal pair seen from the sensor's end: the master side is the sensor, the slave path
// is the port the program opens. The simulator keeps a slave handle of its own so that the pair
// survives while the program closes and reopens the port (without it the master would read a
// hang-up each time); that handle is opened without becoming a controlling terminal.
class CPseudoTerminal
{
public:
    CPseudoTerminal() = default;
    ~CPseudoTerminal();
    CPseudoTerminal(const CPseudoTerminal&) = delete;
    CPseudoTerminal& operator=(const CPseudoTerminal&) = delete;

    // Opens a new pair in raw mode (no echo, no line editing, bytes pass unchanged). False, with the
    // reason in *pError, when the system has no pseudo-terminal to give.
    bool Open(std::string* pError);
    // Closes both ends: for the program the port has gone.
    void Close();

    bool IsOpen() const { return m_iMaster >= 0; }
    int MasterFd() const { return m_iMaster; }
    // The line rate the program set on its end (bits per second); 0 when it cannot be read.
    int LineRate() const;
    const std::string& SlavePath() const { return m_strSlavePath; }

private:
    int m_iMaster = -1;
    int m_iSlave = -1;
    std::string m_strSlavePath;
};
