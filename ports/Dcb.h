#pragma once
// CDcb: the settings record of a port manager: state, manual line flags, names, the serial
// settings and the open-ok byte. Callers write BaudRate, ByteSize, Parity and StopBits of m_dcb
// directly before opening.

#include <atomic>
#include <string>

#include "ports/PortDefs.h"

class CDcb
{
public:
    CDcb() = default;
    CDcb(const CDcb& other) { CopyFrom(other); }
    CDcb& operator=(const CDcb& other)
    {
        CopyFrom(other);
        return *this;
    }
    virtual ~CDcb() = default;

    // Copies settings, names, flags, state and the open-ok byte (nothing when copying onto itself).
    void CopyFrom(const CDcb& other);
    // Rewrites the flow-control bits of the flag word: 0 none (RTS, DTR on), 1 Xon/Xoff, 2 RTS/CTS,
    // 3 DTR/DSR, 4 manual RTS and DTR. Any other preset changes nothing.
    void SetFlowControl(int nPreset);

    // The state is read by the user-interface thread while the device-change thread changes it.
    std::atomic<int> m_nState{PORT_STATE_PENDING};
    int m_bManualRts = 0;
    int m_bManualDtr = 0;
    std::string m_strDisplayName = "COM1:";
    std::string m_strSymbolicLink;
    SDcb m_dcb;
    std::string m_strSection;
    // The last open succeeded; in the manager's pending record: the record holds settings.
    std::atomic<bool> m_bOpenOk{false};
};
