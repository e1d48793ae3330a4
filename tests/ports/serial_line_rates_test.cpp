// What the serial line really gets from the port: the speed code the kernel holds for each rate
// of the baud table, and the refusal of a device node the user may not open.
#include <asm/termbits.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <thread>

#include "PortTestSupport.h"
#include "PseudoTerminal.h"
#include "ports/BaudRates.h"
#include "ports/Comm2.h"
#include "ports/PortCom.h"
#include "ports/PortMan.h"

namespace
{
// The kernel's speed code for each rate of the table; 0: no standard code, so the line must carry
// the rate itself (BOTHER with the rate in the speed fields).
struct SRateRow
{
    uint32_t nRate;
    unsigned int nCode;
};
constexpr SRateRow kExpectedCodes[] = {
    {110, B110},       {300, B300},     {600, B600},       {1200, B1200},     {2400, B2400},
    {4800, B4800},     {7200, 0},       {9600, B9600},     {14400, 0},        {19200, B19200},
    {38400, B38400},   {57600, B57600}, {115200, B115200}, {230400, B230400}, {460800, B460800},
    {921600, B921600}, {125000, 0},     {172800, 0},       {250000, 0},       {256000, 0},
    {500000, B500000},
};
} // namespace

TEST(SerialLineRates, EveryRateOfTheBaudTableReachesTheLine)
{
    CPseudoTerminal pty;
    ASSERT_TRUE(pty.IsValid());
    CFakePortList list;
    list.Add("COM5", pty.SlavePath(), &CreatePortCom);
    CPortMan man(list, nullptr, 0, 0, false, 0);
    ASSERT_EQ(BaudRateTable().size(), std::size(kExpectedCodes));
    ASSERT_TRUE(man.OpenPort("COM5", nullptr, 256));
    for (const SRateRow& row : kExpectedCodes)
    {
        SCOPED_TRACE(row.nRate);
        ASSERT_NE(FindBaudRateStringId(row.nRate), -1); // the row is a rate of the table
        man.m_dcb.BaudRate = row.nRate;
        ASSERT_TRUE(man.GetPort()->ApplySettings());
        // The master side reads the settings of the terminal's line.
        termios2 tio{};
        ASSERT_EQ(ioctl(pty.Fd(), TCGETS2, &tio), 0);
        const unsigned int nCode = tio.c_cflag & CBAUD;
        if (row.nCode != 0)
        {
            EXPECT_EQ(nCode, row.nCode);
        }
        else
        {
            EXPECT_EQ(nCode, static_cast<unsigned int>(BOTHER));
            EXPECT_EQ(tio.c_ospeed, row.nRate);
        }
    }
    man.ClosePort(false);
}

// The most common failure on Linux: the user is not in the device's group. It must not read as
// "in use", which sends the user looking for another program.
TEST(SerialLineRates, PermissionRefusalIsNotInUse)
{
    CPseudoTerminal pty;
    ASSERT_TRUE(pty.IsValid());
    ASSERT_EQ(chmod(pty.SlavePath().c_str(), 0600), 0);
    // A thread of its own takes another user's identity (the raw system call changes only the
    // calling thread), so the node is closed to it even when the tests run as root.
    int nErrorId = 0;
    int nSwitch = 0;
    std::thread worker(
        [&]
        {
            if (getuid() == 0)
            {
                nSwitch = static_cast<int>(syscall(SYS_setresuid, 65534, 65534, 65534));
            }
            else
            {
                nSwitch = chmod(pty.SlavePath().c_str(), 0);
            }
            if (nSwitch != 0)
            {
                return;
            }
            CPortCom port(nullptr, 0);
            SDcb dcb;
            if (!port.Open(pty.SlavePath(), dcb, nullptr, 256, nullptr, 0))
            {
                nErrorId = port.GetErrorStringId();
            }
        });
    worker.join();
    ASSERT_EQ(nSwitch, 0);
    EXPECT_EQ(nErrorId, IDS_PORT_NO_PERMISSION);
}
