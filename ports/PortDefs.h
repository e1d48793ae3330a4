#pragma once
// Plain records and constants shared by every port kind and the port manager: the settings
// record with its flag word, the time-out record, the port states, the event bits, the line-error
// bits and the string ids the library hands out. They keep the values the rest of the program
// and the stored settings rely on; the serial back-end translates them to termios in one place
// (SerialLine.cpp).

#include <cstdint>

// Settings of a serial line, field for field as the program stores and edits them.
struct SDcb
{
    uint32_t DCBlength = 28;
    uint32_t BaudRate = 9600;
    uint32_t fFlags = 0x2012; // DCB_F_* bits below
    uint16_t wReserved = 0;
    uint16_t XonLim = 0;
    uint16_t XoffLim = 0;
    uint8_t ByteSize = 8;
    uint8_t Parity = 0;   // DCB_PARITY_*
    uint8_t StopBits = 0; // DCB_STOPBITS_*
    char XonChar = 0;
    char XoffChar = 0;
    char ErrorChar = 0;
    char EofChar = 0;
    char EvtChar = 0;
    uint16_t wReserved1 = 0;

    bool operator==(const SDcb&) const = default;
};

// Bits of SDcb::fFlags.
inline constexpr uint32_t DCB_F_BINARY = 0x0001;
inline constexpr uint32_t DCB_F_PARITY = 0x0002; // check the parity of received bytes
inline constexpr uint32_t DCB_F_OUTX_CTS_FLOW = 0x0004;
inline constexpr uint32_t DCB_F_OUTX_DSR_FLOW = 0x0008;
inline constexpr uint32_t DCB_F_DTR_CONTROL_MASK = 0x0030;
inline constexpr uint32_t DCB_F_DSR_SENSITIVITY = 0x0040;
inline constexpr uint32_t DCB_F_TX_CONTINUE_ON_XOFF = 0x0080;
inline constexpr uint32_t DCB_F_OUTX = 0x0100; // Xon/Xoff on output
inline constexpr uint32_t DCB_F_INX = 0x0200;  // Xon/Xoff on input
inline constexpr uint32_t DCB_F_ERROR_CHAR = 0x0400;
inline constexpr uint32_t DCB_F_NULL = 0x0800;
inline constexpr uint32_t DCB_F_RTS_CONTROL_MASK = 0x3000;
inline constexpr uint32_t DCB_F_ABORT_ON_ERROR = 0x4000;

// Values of the DTR control field (bits 4 and 5) and the RTS control field (bits 12 and 13).
inline constexpr uint32_t DTR_CONTROL_DISABLE = 0;
inline constexpr uint32_t DTR_CONTROL_ENABLE = 1;
inline constexpr uint32_t DTR_CONTROL_HANDSHAKE = 2;
inline constexpr uint32_t RTS_CONTROL_DISABLE = 0;
inline constexpr uint32_t RTS_CONTROL_ENABLE = 1;
inline constexpr uint32_t RTS_CONTROL_HANDSHAKE = 2;
inline constexpr uint32_t RTS_CONTROL_TOGGLE = 3;

inline constexpr uint32_t DcbDtrControl(const SDcb& dcb)
{
    return (dcb.fFlags >> 4) & 3;
}
inline constexpr uint32_t DcbRtsControl(const SDcb& dcb)
{
    return (dcb.fFlags >> 12) & 3;
}

inline constexpr uint8_t DCB_PARITY_NONE = 0;
inline constexpr uint8_t DCB_PARITY_ODD = 1;
inline constexpr uint8_t DCB_PARITY_EVEN = 2;
inline constexpr uint8_t DCB_PARITY_MARK = 3;
inline constexpr uint8_t DCB_PARITY_SPACE = 4;
inline constexpr uint8_t DCB_STOPBITS_ONE = 0;
inline constexpr uint8_t DCB_STOPBITS_ONE5 = 1;
inline constexpr uint8_t DCB_STOPBITS_TWO = 2;

// Time-outs of blocking reads and writes, in milliseconds. A read interval of
// TIMEOUT_MAXDWORD with both read totals 0 makes reads return at once with what has arrived.
inline constexpr uint32_t TIMEOUT_MAXDWORD = 0xFFFFFFFFu;
struct SCommTimeouts
{
    uint32_t ReadIntervalTimeout = TIMEOUT_MAXDWORD;
    uint32_t ReadTotalTimeoutMultiplier = 0;
    uint32_t ReadTotalTimeoutConstant = 0;
    uint32_t WriteTotalTimeoutMultiplier = 0;
    uint32_t WriteTotalTimeoutConstant = 5000;

    bool operator==(const SCommTimeouts&) const = default;
};

// Port states (CDcb::m_nState).
inline constexpr int PORT_STATE_OPEN = 0;
inline constexpr int PORT_STATE_CLOSED = 1;  // closed by the user
inline constexpr int PORT_STATE_GRANTED = 2; // lent to another running instance
inline constexpr int PORT_STATE_REMOVED = 3; // closed because the device went away
inline constexpr int PORT_STATE_PENDING = 4; // not yet open, or waiting to be opened again

// Serial line and modem events a port kind reports (event target bits, reader mask).
inline constexpr uint32_t EV_RXCHAR = 0x0001;
inline constexpr uint32_t EV_RXFLAG = 0x0002;
inline constexpr uint32_t EV_TXEMPTY = 0x0004;
inline constexpr uint32_t EV_CTS = 0x0008;
inline constexpr uint32_t EV_DSR = 0x0010;
inline constexpr uint32_t EV_RLSD = 0x0020;
inline constexpr uint32_t EV_BREAK = 0x0040;
inline constexpr uint32_t EV_ERR = 0x0080;
inline constexpr uint32_t EV_RING = 0x0100;
// Event 128 (EV_ERR's bit) with an error code as argument also reports a failed USB read.
inline constexpr uint32_t PORT_EV_READ_ERROR = 0x0080;

// Events of the port manager itself.
inline constexpr uint32_t PORT_EV_BORROW = 0x1000000;    // the port was lent or came back
inline constexpr uint32_t PORT_EV_REOPENED = 0x10000000; // re-opened after the device came back
inline constexpr uint32_t PORT_EV_REMOVED = 0x20000000;  // closed because the device went away

// Bits of the cached modem status.
inline constexpr uint32_t MS_CTS_ON = 0x10;
inline constexpr uint32_t MS_DSR_ON = 0x20;
inline constexpr uint32_t MS_RING_ON = 0x40;
inline constexpr uint32_t MS_RLSD_ON = 0x80;

// Line-error bits a serial port stores when it clears a line error.
inline constexpr uint32_t CE_RXOVER = 0x0001;
inline constexpr uint32_t CE_OVERRUN = 0x0002;
inline constexpr uint32_t CE_RXPARITY = 0x0004;
inline constexpr uint32_t CE_FRAME = 0x0008;
inline constexpr uint32_t CE_BREAK = 0x0010;
inline constexpr uint32_t CE_TXFULL = 0x0100;
inline constexpr uint32_t CE_IOE = 0x0400;
inline constexpr uint32_t CE_TIMEOUT = 0x0200;
inline constexpr uint32_t CE_MODE = 0x8000;

// Error kinds a port remembers from its last failing system call (see GetErrorStringId).
inline constexpr int PORT_ERROR_NONE = 0;
inline constexpr int PORT_ERROR_ACCESS_DENIED = 5;  // busy or in use by another program
inline constexpr int PORT_ERROR_INVALID_HANDLE = 6; // settings the device refuses
inline constexpr int PORT_ERROR_OTHER = 31;
// The user may not open the device node (not yet in the group that owns it).
inline constexpr int PORT_ERROR_NO_PERMISSION = 1314;

// Result of a reader pass that was not asked to stop (nobody reads it).
inline constexpr int PORT_PASS_NOT_RUN = 1359;

// String ids of the port library's failure texts (shown by nobody in this program).
inline constexpr int IDS_PORT_OPEN_FAILED = 13133;
inline constexpr int IDS_PORT_IN_USE = 13136;
inline constexpr int IDS_PORT_PARAMS_UNSUPPORTED = 13139;
inline constexpr int IDS_PORT_PARITY_ERROR = 13142;
inline constexpr int IDS_PORT_OVERRUN_ERROR = 13143;
inline constexpr int IDS_PORT_FRAME_ERROR = 13144;
inline constexpr int IDS_PORT_TIMEOUT = 13145;
inline constexpr int IDS_PORT_IO_ERROR = 13146;
inline constexpr int IDS_PORT_UNKNOWN_ERROR = 13147;
// Translated, with the device node and its owning group filled in ("%s" twice, in this order).
inline constexpr int IDS_PORT_NO_PERMISSION = 5990;

// String ids of the flow-control presets of CDcb::SetFlowControl.
inline constexpr int IDS_FLOW_NONE = 13149;
inline constexpr int IDS_FLOW_XONXOFF = 13150;
inline constexpr int IDS_FLOW_RTSCTS = 13151;
inline constexpr int IDS_FLOW_DTRDSR = 13152;
inline constexpr int IDS_FLOW_MANUAL = 13156;
