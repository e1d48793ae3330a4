#pragma once
// CComm2: a serial port (a real COM port, a USB-to-serial adapter, a pseudo-terminal standing in
// for a redirected network port). Its reader pass waits on the line and the stop and refresh
// requests in one poll, reads what has arrived in portions of at most the chunk size and hands
// each portion to the data target; a hang-up ends the pass and is reported to the manager.

#include <atomic>
#include <mutex>
#include <string>

#include "ports/Port.h"
#include "ports/SerialLine.h"

// The string id that names a serial failure: by the stored line-error bits first, else by the
// error kind of the last failing call (PORT_ERROR_*).
int SerialErrorStringId(uint32_t dwLineErrors, int nLastError);

class CComm2 : public CPort
{
public:
    CComm2(CPortMan* pManager, uint8_t byOption);
    ~CComm2() override;

    bool Open(const std::string& strName, const SDcb& dcb, CPortDataTarget* pDataTarget,
              unsigned int nChunkSize, CPortEventTarget* pEventTarget, uint32_t dwEventMask) override;
    bool ApplySettings() override;
    bool Close(bool bRemoved) override;
    int Read(unsigned char* pBuffer, int nCount) override;
    int ReadAvailable(unsigned char* pBuffer, int nCount) override;
    int ReadByteValue() override;
    int ReadByte(int* pnOut) override;
    bool WriteByte(unsigned char byValue) override;
    bool Write(const unsigned char* pBytes, size_t nCount) override;
    // Without overlapped writes on the line this is a write that gives up after the write time-out.
    bool WriteAsync(const unsigned char* pBytes, size_t nCount) override;
    uint32_t GetOutQueueCount() override;
    uint32_t GetInQueueCount() override;
    void WaitTxEmpty() override;
    bool PurgeRx() override;
    bool SetTimeouts(const SCommTimeouts& timeouts) override;
    int GetErrorStringId() override;
    bool GetModemStatus(uint32_t* pdwStatus) override;
    bool SetRts() override;
    bool ClrRts() override;
    bool SetDtr() override;
    bool ClrDtr() override;
    bool SetBreak() override;
    bool ClrBreak() override;

    void RefreshModemStatus();
    uint32_t GetLineErrors() const { return m_dwLineErrors.load(); }

protected:
    int ReaderRun() override;
    // Reads and delivers what has arrived, chunk by chunk, as one burst of at most kBurstBytes
    // (or one chunk, when that is larger); true when the burst was cut there, so more may wait.
    bool DeliverReceived(unsigned char* pBuffer, unsigned int nChunkSize);
    static constexpr size_t kBurstBytes = 16 * 1024;
    // The events the pass waits for: the base line events, EV_RXCHAR while a data target is set,
    // and the port's event mask, in the low 16 bits.
    uint32_t BuildEventMask() const;
    // Clears and returns the line errors the driver counted since the last call.
    virtual uint32_t QueryLineErrors();
    // Translates errno into the error kind GetErrorStringId reports.
    void RememberError(int nErrno);

    SDcb m_dcbApplied; // the settings as last applied to the line
    std::atomic<uint32_t> m_dwLineErrors{0};
    // A read failed the way a vanished device fails (I/O error, no such device).
    std::atomic<bool> m_bReadFailed{false};
    std::atomic<int> m_nLastError{PORT_ERROR_NONE};
    std::mutex m_csTimeouts;
    SCommTimeouts m_commTimeouts;
    CSerialLine m_line;
    std::string m_strOpenedName;

private:
    bool WaitWritable(int nMilliseconds);
    void NoteLineErrorEvent(int& nErrorCount, uint32_t dwPortMask);
};
