// The serial reader pass and the serial back-end's tables, on a pseudo-terminal without manager.
#include <gtest/gtest.h>
#include <termios.h>

#include <atomic>
#include <thread>

#include "PortTestSupport.h"
#include "PseudoTerminal.h"
#include "ports/Comm2.h"
#include "ports/FakeBaud2.h"
#include "ports/SerialLine.h"
#include "ports/ThreadMan.h"

namespace
{

// Records what a port delivers, on the reader thread.
class CRecorder
{
public:
    bool OnData(const unsigned char* pBytes, unsigned int nCount)
    {
        std::lock_guard lock(m_cs);
        m_strData.append(reinterpret_cast<const char*>(pBytes), nCount);
        m_nLargestChunk = std::max(m_nLargestChunk, nCount);
        ++m_nChunks;
        return true;
    }
    bool OnEvent(unsigned long dwBits, unsigned long)
    {
        std::lock_guard lock(m_cs);
        m_dwEvents |= dwBits;
        return true;
    }
    std::string Data()
    {
        std::lock_guard lock(m_cs);
        return m_strData;
    }
    unsigned int LargestChunk()
    {
        std::lock_guard lock(m_cs);
        return m_nLargestChunk;
    }
    void ResetLargest()
    {
        std::lock_guard lock(m_cs);
        m_nLargestChunk = 0;
    }
    unsigned long Events()
    {
        std::lock_guard lock(m_cs);
        return m_dwEvents;
    }
    bool WaitFor(const std::function<bool()>& pred) { return WaitUntil(pred); }

    TSpecificDataTarget<CRecorder> data{this, &CRecorder::OnData};
    TSpecificPortFunctor2<CRecorder, bool, unsigned long, unsigned long> event{this, &CRecorder::OnEvent};

private:
    std::mutex m_cs;
    std::string m_strData;
    unsigned int m_nLargestChunk = 0;
    int m_nChunks = 0;
    unsigned long m_dwEvents = 0;
};

// A serial port driven by its own reader thread, as a manager would drive it.
struct SPortOnPty
{
    SPortOnPty() : port(nullptr, 0)
    {
        port.SetThreadMan(&threadMan);
        threadMan.SetPort(&port);
    }
    ~SPortOnPty()
    {
        port.Close(false);
        threadMan.SetPort(nullptr);
    }
    CPseudoTerminal pty;
    CThreadMan threadMan;
    CComm2 port;
};

// A serial port whose driver reports one framing error at the next read.
class CComm2WithLineError : public CComm2
{
public:
    using CComm2::CComm2;
    std::atomic<uint32_t> dwInject{0};
    int BytesWaiting() { return m_line.BytesAvailable(); }

protected:
    uint32_t QueryLineErrors() override { return dwInject.exchange(0); }
};

} // namespace

TEST(SerialReader, StartingTwiceRefreshesTheRunningPass)
{
    CRecorder recorder; // outlives the port: the reader may still call it until the port closes
    SPortOnPty p;
    ASSERT_TRUE(p.port.Open(p.pty.SlavePath(), SDcb{}, &recorder.data, 256, nullptr, 0));
    ASSERT_TRUE(p.port.IsReaderRunning());
    ASSERT_TRUE(p.pty.Write(std::string(1000, 'a')));
    ASSERT_TRUE(recorder.WaitFor([&] { return recorder.Data().size() == 1000; }));
    EXPECT_LE(recorder.LargestChunk(), 256u);

    // The second start changes the chunk size of the pass that runs.
    recorder.ResetLargest();
    EXPECT_TRUE(p.port.StartReader(&recorder.data, 16, nullptr, 0));
    EXPECT_TRUE(p.port.IsReaderRunning());
    ASSERT_TRUE(p.pty.Write(std::string(1000, 'b')));
    ASSERT_TRUE(recorder.WaitFor([&] { return recorder.Data().size() == 2000; }));
    EXPECT_LE(recorder.LargestChunk(), 16u);

    // A larger chunk than the pass's buffer gets a larger buffer.
    recorder.ResetLargest();
    EXPECT_TRUE(p.port.StartReader(&recorder.data, 4096, nullptr, 0));
    ASSERT_TRUE(p.pty.Write(std::string(3000, 'c')));
    ASSERT_TRUE(recorder.WaitFor([&] { return recorder.Data().size() == 5000; }));
    EXPECT_LE(recorder.LargestChunk(), 4096u);
    EXPECT_EQ(recorder.Data(), std::string(1000, 'a') + std::string(1000, 'b') + std::string(3000, 'c'));
}

TEST(SerialReader, StopOnAnEndedPassKeepsTheTargets)
{
    CRecorder recorder; // outlives the port: the reader may still call it until the port closes
    SPortOnPty p;
    // Starting on a closed port only stores what the next open would use.
    EXPECT_TRUE(p.port.StartReader(&recorder.data, 64, nullptr, 0));
    EXPECT_FALSE(p.port.IsReaderRunning());
    EXPECT_EQ(p.port.GetChunkSize(), 64u);

    ASSERT_TRUE(p.port.Open(p.pty.SlavePath(), SDcb{}, &recorder.data, 256, nullptr, 0));
    p.pty.Close(); // the hang-up ends the pass by itself
    ASSERT_TRUE(recorder.WaitFor([&] { return !p.port.IsReaderRunning(); }));
    EXPECT_TRUE(p.port.StopReader(false));
    EXPECT_EQ(p.port.GetChunkSize(), 256u);
}

TEST(SerialReader, RxCharInTheEventMaskIsReportedInsteadOfDelivered)
{
    CRecorder recorder; // outlives the port: the reader may still call it until the port closes
    SPortOnPty p;
    ASSERT_TRUE(p.port.Open(p.pty.SlavePath(), SDcb{}, &recorder.data, 256, &recorder.event, EV_RXCHAR));
    ASSERT_TRUE(p.pty.Write("xyz"));
    ASSERT_TRUE(recorder.WaitFor([&] { return (recorder.Events() & EV_RXCHAR) != 0; }));
    EXPECT_EQ(recorder.Data(), "");
    unsigned char buffer[8];
    EXPECT_EQ(p.port.ReadAvailable(buffer, 8), 3);
}

TEST(SerialReader, StopEndsThePassWhileDataKeepsComing)
{
    CRecorder recorder; // outlives the port: the reader may still call it until the port closes
    SPortOnPty p;
    ASSERT_TRUE(p.port.Open(p.pty.SlavePath(), SDcb{}, &recorder.data, 256, nullptr, 0));
    // Non-blocking, so the writer never hangs once nobody reads any more.
    fcntl(p.pty.Fd(), F_SETFL, fcntl(p.pty.Fd(), F_GETFL) | O_NONBLOCK);
    std::atomic<bool> bWriting{true};
    std::thread writer(
        [&]
        {
            const std::string strBlock(512, 'w');
            while (bWriting.load())
            {
                p.pty.Write(strBlock);
            }
        });
    ASSERT_TRUE(recorder.WaitFor([&] { return recorder.Data().size() > 10000; }));
    EXPECT_TRUE(p.port.StopReader(true));
    EXPECT_FALSE(p.port.IsReaderRunning());
    const size_t nAfterStop = recorder.Data().size();
    // The line goes on bringing bytes. The test takes them itself until it has had 16 blocks, so a
    // pass still running would have had its share of them; none reaches the data target.
    size_t nTaken = 0;
    unsigned char buffer[512];
    for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
         nTaken < 16 * 512 && std::chrono::steady_clock::now() < end;)
    {
        const int n = p.port.ReadAvailable(buffer, static_cast<int>(sizeof buffer));
        if (n > 0)
            nTaken += static_cast<size_t>(n);
        else
            std::this_thread::yield();
    }
    EXPECT_GE(nTaken, 16u * 512u);
    EXPECT_EQ(recorder.Data().size(), nAfterStop); // nothing is delivered after the stop
    bWriting = false;
    writer.join();
}

TEST(SerialReader, BytesBehindALineErrorAreNotLost)
{
    CPseudoTerminal pty;
    CThreadMan threadMan;
    CComm2WithLineError port(nullptr, 0);
    port.SetThreadMan(&threadMan);
    threadMan.SetPort(&port);
    // No data target: the test reads itself.
    ASSERT_TRUE(port.Open(pty.SlavePath(), SDcb{}, nullptr, 256, nullptr, 0));
    ASSERT_TRUE(pty.Write("kept"));
    ASSERT_TRUE(WaitUntil([&] { return port.BytesWaiting() == 4; }));
    port.dwInject = CE_FRAME;
    unsigned char buffer[8];
    EXPECT_EQ(port.ReadAvailable(buffer, 8), 0);
    EXPECT_EQ(port.GetErrorStringId(), IDS_PORT_FRAME_ERROR);
    ASSERT_EQ(port.ReadAvailable(buffer, 8), 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 4), "kept");
    port.Close(false);
    threadMan.SetPort(nullptr);
}

TEST(SerialReader, EveryRateOfTheTableOpensAPseudoTerminal)
{
    SPortOnPty p;
    for (uint32_t nRate :
         {110u, 9600u, 14400u, 115200u, 125000u, 172800u, 230400u, 250000u, 256000u, 500000u, 921600u})
    {
        SCOPED_TRACE(nRate);
        SDcb dcb;
        dcb.BaudRate = nRate;
        EXPECT_TRUE(p.port.Open(p.pty.SlavePath(), dcb, nullptr, 256, nullptr, 0));
        p.port.Close(false);
    }
}

TEST(SerialLine, SettingsRecordMapsToTheLine)
{
    struct Row
    {
        const char* pszName;
        void (*edit)(SDcb&);
        int nError;
        uint32_t dwCflagSet;
        uint32_t dwCflagClear;
        uint32_t dwIflagSet;
    };
    const Row rows[] = {
        {"8N1", [](SDcb&) {}, 0, CS8 | CREAD | CLOCAL, PARENB | CSTOPB | CRTSCTS, 0},
        {"7E1 checked", [](SDcb& d) { d.ByteSize = 7, d.Parity = DCB_PARITY_EVEN; }, 0, CS7 | PARENB, PARODD,
         INPCK},
        {"odd", [](SDcb& d) { d.Parity = DCB_PARITY_ODD; }, 0, PARENB | PARODD, CMSPAR, INPCK},
        {"mark", [](SDcb& d) { d.Parity = DCB_PARITY_MARK; }, 0, PARENB | PARODD | CMSPAR, 0, INPCK},
        {"space", [](SDcb& d) { d.Parity = DCB_PARITY_SPACE; }, 0, PARENB | CMSPAR, PARODD, INPCK},
        {"two stop bits", [](SDcb& d) { d.StopBits = DCB_STOPBITS_TWO; }, 0, CSTOPB, 0, 0},
        {"1.5 stop bits with 5 bits", [](SDcb& d) { d.ByteSize = 5, d.StopBits = DCB_STOPBITS_ONE5; }, 0,
         CS5 | CSTOPB, 0, 0},
        {"RTS/CTS", [](SDcb& d) { d.fFlags = 0x2014; }, 0, CRTSCTS, 0, 0},
        {"Xon/Xoff", [](SDcb& d) { d.fFlags = 0x1310; }, 0, 0, CRTSCTS, IXON | IXOFF},
        {"9 data bits", [](SDcb& d) { d.ByteSize = 9; }, EINVAL, 0, 0, 0},
        {"1.5 stop bits with 8 bits", [](SDcb& d) { d.StopBits = DCB_STOPBITS_ONE5; }, EINVAL, 0, 0, 0},
        {"2 stop bits with 5 bits", [](SDcb& d) { d.ByteSize = 5, d.StopBits = DCB_STOPBITS_TWO; }, EINVAL, 0,
         0, 0},
        {"parity 5", [](SDcb& d) { d.Parity = 5; }, EINVAL, 0, 0, 0},
        {"rate 0", [](SDcb& d) { d.BaudRate = 0; }, EINVAL, 0, 0, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.pszName);
        SDcb dcb;
        row.edit(dcb);
        SLineSettings line;
        ASSERT_EQ(CSerialLine::MapDcb(dcb, line), row.nError);
        if (row.nError != 0)
        {
            continue;
        }
        EXPECT_EQ(line.c_cflag & row.dwCflagSet, row.dwCflagSet);
        EXPECT_EQ(line.c_cflag & row.dwCflagClear, 0u);
        EXPECT_EQ(line.c_iflag & row.dwIflagSet, row.dwIflagSet);
        // Always raw: no echo, no line editing, no output processing, received bytes unchanged
        // (no CR/LF translation, no stripping, a break is no byte).
        EXPECT_EQ(line.c_lflag, 0u);
        EXPECT_EQ(line.c_oflag, 0u);
        EXPECT_EQ(line.c_iflag & (ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | PARMRK | IXANY), 0u);
        EXPECT_NE(line.c_iflag & IGNBRK, 0u);
    }
}

TEST(SerialLine, SpeedsAndModemLines)
{
    SDcb dcb;
    SLineSettings line;
    dcb.BaudRate = 230400;
    ASSERT_EQ(CSerialLine::MapDcb(dcb, line), 0);
    EXPECT_TRUE(line.bStandardSpeed);
    dcb.BaudRate = 250000;
    ASSERT_EQ(CSerialLine::MapDcb(dcb, line), 0);
    EXPECT_FALSE(line.bStandardSpeed); // through termios2
    EXPECT_EQ(line.nSpeed, 250000u);
    // The stored default: DTR enabled, RTS handshake; both lines on. Disabled lines stay off.
    EXPECT_TRUE(line.bDtrOn);
    EXPECT_TRUE(line.bRtsOn);
    dcb.fFlags = 0;
    ASSERT_EQ(CSerialLine::MapDcb(dcb, line), 0);
    EXPECT_FALSE(line.bDtrOn);
    EXPECT_FALSE(line.bRtsOn);
}

TEST(SerialErrors, StringIdByLineErrorsThenByLastError)
{
    struct Row
    {
        uint32_t dwErrors;
        int nLastError;
        int nId;
    };
    const Row rows[] = {
        {0, PORT_ERROR_NONE, 13133},
        {0, PORT_ERROR_ACCESS_DENIED, 13136},
        {0, PORT_ERROR_INVALID_HANDLE, 13139},
        {0, PORT_ERROR_OTHER, 13133},
        {CE_MODE | CE_FRAME, PORT_ERROR_NONE, 13139}, // mode error first
        {CE_OVERRUN | CE_FRAME, PORT_ERROR_NONE, 13143},
        {CE_RXOVER, PORT_ERROR_NONE, 13143},
        {CE_FRAME | CE_RXPARITY, PORT_ERROR_NONE, 13144},
        {CE_RXPARITY, PORT_ERROR_NONE, 13142},
        {CE_IOE, PORT_ERROR_NONE, 13146},
        {CE_TXFULL, PORT_ERROR_NONE, 13143},
        {CE_TIMEOUT, PORT_ERROR_ACCESS_DENIED, 13145},
        {CE_BREAK, PORT_ERROR_NONE, 13147},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.dwErrors);
        EXPECT_EQ(SerialErrorStringId(row.dwErrors, row.nLastError), row.nId);
    }
}

TEST(SpecialBaudRates, TranslateAndFormat)
{
    CFakeBaud2 entry;
    EXPECT_EQ(entry.Translate(115200), 115200u);
    EXPECT_EQ(entry.Format(), "");
    EXPECT_EQ(TranslateBaudRate("COM3", 230400), 230400u); // a new name gets the defaults

    entry.bDisabled = 0;
    entry.dFactor = 0.5;
    EXPECT_EQ(entry.Translate(115200), 57600u);
    entry.aPairs[0] = {250000, 230400};
    entry.aPairs[2] = {9600, 19200}; // behind the pair with substitute 0: never reached
    EXPECT_EQ(entry.Translate(230400), 250000u);
    EXPECT_EQ(entry.Translate(19200), 9600u);
    EXPECT_EQ(entry.Format(), ",0,0.5,4,250000,230400,0,0,9600,19200,0,0");
    entry.bDisabled = 1;
    EXPECT_EQ(entry.Translate(230400), 230400u);
}
