// HID and bulk ports through the port manager, on fake devices: the same paths as a serial port
// (open, read on the reader thread, write, removal and re-arrival), and what each kind adds.
#include <gtest/gtest.h>

#include <thread>

#include "FakeDeviceEventSource.h"
#include "FakeUsbDevices.h"
#include "HidDescriptors.h"
#include "PortTestSupport.h"
#include "ports/HidInfo.h"
#include "ports/PortBulk.h"
#include "ports/PortHid.h"
#include "ports/PortMan.h"
#include "ports/PortRxQueue.h"

namespace
{

Bytes Report(size_t nLength, Bytes head)
{
    head.resize(nLength, 0);
    return head;
}

// A manager with a device thread for "COM9" of the given kind on the fake bus.
struct SUsbFixture
{
    SUsbFixture(PortFactory pFactory, Bytes descriptor)
    {
        pDevice = bus.Add("/dev/hidraw-test", std::move(descriptor));
        list.Add("COM9", "/dev/hidraw-test", pFactory, "Tervik HB-USB HidCom - 42");
        man.StartReading(nullptr, PORT_EV_REOPENED | PORT_EV_REMOVED);
    }
    ~SUsbFixture() { man.ClosePort(false); }

    CFakeDeviceEventHub hub;
    CFakeUsbBus bus;
    std::shared_ptr<SFakeUsbState> pDevice;
    CFakePortList list;
    CQueueOwner owner{kDataMsg};
    CPortMan man{list, &owner, kEventMsg, kDataMsg, true, 0};
};
} // namespace

TEST(UsbPorts, HidSerialReadsWritesAndFollowsItsDevice)
{
    SUsbFixture fx(&CreatePortHidCom, HidComDescriptor());
    ASSERT_TRUE(fx.man.OpenPort("COM9", nullptr, 256));
    EXPECT_EQ(fx.man.GetState(), PORT_STATE_OPEN);
    EXPECT_EQ(fx.man.GetStatusText(), "COM9   Tervik HB-USB HidCom - 42");

    // Unnumbered reports come without their id byte: the count is then at 1 of what was read.
    CFakeUsbBus::Input(*fx.pDevice, Report(63, {0x55, 5, 'h', 'e', 'l', 'l', 'o', 'X'}));
    CFakeUsbBus::Input(*fx.pDevice, Report(63, {0x55, 2, '!', '!'}));
    ASSERT_TRUE(fx.owner.PumpUntil([&] { return fx.owner.ReceivedBytes() == "hello!!"; }));

    ASSERT_TRUE(fx.man.WriteString("B\x02"));
    auto written = CFakeUsbBus::Written(*fx.pDevice);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0], Report(64, {0x00, 0x30, 2, 'B', 0x02}));

    // Unplugged: the failed read closes the port; plugged in again: re-opened and read again.
    CFakeUsbBus::Unplug(*fx.pDevice);
    ASSERT_TRUE(fx.owner.PumpUntil([&] { return fx.owner.CountEvents(kEventMsg, PORT_EV_REMOVED) == 1; }));
    EXPECT_EQ(fx.man.GetState(), PORT_STATE_REMOVED);
    EXPECT_FALSE(fx.man.WriteString("x"));
    CFakeUsbBus::PlugIn(*fx.pDevice);
    fx.hub.Arrive("COM9");
    ASSERT_TRUE(fx.owner.PumpUntil([&] { return fx.owner.CountEvents(kEventMsg, PORT_EV_REOPENED) == 1; }));
    EXPECT_EQ(fx.man.GetState(), PORT_STATE_OPEN);
    CFakeUsbBus::Input(*fx.pDevice, Report(63, {0x55, 4, 'b', 'a', 'c', 'k'}));
    ASSERT_TRUE(fx.owner.PumpUntil([&] { return fx.owner.ReceivedBytes() == "hello!!back"; }));
    // A failed read is also told to the owner as event 128 with the error (whatever the mask).
    EXPECT_GE(fx.owner.CountEvents(kEventMsg, PORT_EV_READ_ERROR), 1);
}

TEST(UsbPorts, HidWriteThatFailsInAnyReportIsAFailure)
{
    SUsbFixture fx(&CreatePortHidCom, HidComDescriptor());
    ASSERT_TRUE(fx.man.OpenPort("COM9", nullptr, 256));
    {
        std::lock_guard lock(fx.pDevice->cs);
        fx.pDevice->nFailWritesFrom = 1; // the second report fails
    }
    EXPECT_FALSE(fx.man.Write(Bytes(100, 'x').data(), 100));
    EXPECT_EQ(CFakeUsbBus::Written(*fx.pDevice).size(), 1u);
}

TEST(UsbPorts, HidPosIsEnabledOnOpenAndDisabledOnlyOnANormalClose)
{
    SUsbFixture fx(&CreatePortHidPos, HidPosDescriptor());
    ASSERT_TRUE(fx.man.OpenPort("COM9", nullptr, 256));
    const auto featuresSet = [&]
    {
        std::lock_guard lock(fx.pDevice->cs);
        return fx.pDevice->featuresSet;
    };
    ASSERT_EQ(featuresSet().size(), 1u);
    EXPECT_EQ(featuresSet()[0], (Bytes{0xFE, 1}));

    // Numbered reports keep their id byte: count at 1, data from 5.
    CFakeUsbBus::Input(*fx.pDevice, Report(32, {0x01, 3, 0, 0, 0, 'p', 'o', 's', 'X'}));
    ASSERT_TRUE(fx.owner.PumpUntil([&] { return fx.owner.ReceivedBytes() == "pos"; }));
    ASSERT_TRUE(fx.man.WriteString("ab"));
    EXPECT_EQ(CFakeUsbBus::Written(*fx.pDevice).back(), Report(64, {0xFD, 2, 'a', 'b'}));

    fx.man.ClosePort(false);
    ASSERT_EQ(featuresSet().size(), 2u);
    EXPECT_EQ(featuresSet()[1], (Bytes{0xFE, 0}));

    ASSERT_TRUE(fx.man.OpenPort("COM9", nullptr, 256));
    CFakeUsbBus::Unplug(*fx.pDevice);
    ASSERT_TRUE(fx.owner.PumpUntil([&] { return fx.owner.CountEvents(kEventMsg, PORT_EV_REMOVED) == 1; }));
    EXPECT_EQ(featuresSet().size(), 3u); // the enable of the second open, no disable
}

TEST(UsbPorts, SurePosSerialFetchesWaitingDataByFeatureReport)
{
    SUsbFixture fx(&CreatePortHidSurePosSio, SurePosSioDescriptor());
    {
        std::lock_guard lock(fx.pDevice->cs);
        fx.pDevice->featureAnswer = Report(250, {0, 6, 0, 'd', 'a', 't', 'a'});
    }
    ASSERT_TRUE(fx.man.OpenPort("COM9", nullptr, 256));
    CFakeUsbBus::Input(*fx.pDevice, Bytes{0x00, 0x00, 0x00}); // no data waiting
    CFakeUsbBus::Input(*fx.pDevice, Bytes{0x20, 0x00, 0x00}); // status 0x20 at byte 1 (after the id)
    ASSERT_TRUE(fx.owner.PumpUntil([&] { return fx.owner.ReceivedBytes() == "data"; }));
    std::lock_guard lock(fx.pDevice->cs);
    ASSERT_EQ(fx.pDevice->featuresGot.size(), 1u);
    EXPECT_EQ(fx.pDevice->featuresGot[0].size(), 250u);
}

TEST(UsbPorts, BulkReadsWritesAndStopsDuringARead)
{
    CFakeDeviceEventHub hub;
    CFakeUsbBus bus;
    auto pDevice = bus.Add("/dev/bus/usb/001/007");
    CFakePortList list;
    list.Add("COM12", "/dev/bus/usb/001/007", &CreatePortBulk, "Tervik bulk  B1");
    CQueueOwner owner{kDataMsg};
    CPortMan man(list, &owner, kEventMsg, kDataMsg, true, 0);
    man.StartReading(nullptr, PORT_EV_REOPENED | PORT_EV_REMOVED);
    ASSERT_TRUE(man.OpenPort("COM12", nullptr, 4));

    // A transfer longer than the chunk size arrives in chunks, in order.
    CFakeUsbBus::Input(*pDevice, Bytes{'0', '1', '2', '3'});
    CFakeUsbBus::Input(*pDevice, Bytes{'4', '5'});
    ASSERT_TRUE(owner.PumpUntil([&] { return owner.ReceivedBytes() == "012345"; }));
    ASSERT_TRUE(man.WriteString("request"));
    EXPECT_EQ(CFakeUsbBus::Written(*pDevice).back(), Bytes({'r', 'e', 'q', 'u', 'e', 's', 't'}));

    // The reader sits in a read with nothing coming: closing ends it.
    ASSERT_TRUE(WaitUntil(
        [&]
        {
            std::lock_guard lock(pDevice->cs);
            return pDevice->nReadsWaiting == 1;
        }));
    man.ClosePort(false);
    EXPECT_FALSE(man.GetPort()->IsReaderRunning());
    EXPECT_FALSE(man.WriteString("late"));
    std::lock_guard lock(pDevice->cs);
    EXPECT_FALSE(pDevice->bOpen);
    EXPECT_EQ(pDevice->nReadsWaiting, 0);
}

TEST(UsbPorts, WithoutADataTargetBytesWaitInTheQueue)
{
    CFakeUsbBus bus;
    auto pDevice = bus.Add("/dev/bus/usb/001/008");
    CFakePortList list;
    list.Add("COM12", "/dev/bus/usb/001/008", &CreatePortBulk);
    CPortMan man(list, nullptr, 0, 0, false, 0); // no owner: no data target
    ASSERT_TRUE(man.OpenPort("COM12", nullptr, 256));
    CFakeUsbBus::Input(*pDevice, Bytes{'q', 'u'});
    auto* pPort = dynamic_cast<CPortBulk*>(man.GetPort());
    ASSERT_NE(pPort, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return pPort->GetRxQueue()->Count() == 2; }));
    // Read interval MAXDWORD with both totals 0: Read returns at once with what is there.
    unsigned char buffer[8] = {};
    EXPECT_EQ(pPort->Read(buffer, 8), 2);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 2), "qu");
    EXPECT_EQ(pPort->ReadByteValue(), -1);
    man.ClosePort(false);
}

TEST(UsbPorts, ReceiveQueueRefusesWhatDoesNotFitWhole)
{
    CPortRxQueue queue(8);
    const uint8_t bytes[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_EQ(queue.Put(bytes, 6), 6u);
    EXPECT_EQ(queue.Put(bytes, 3), 0u); // 2 free: none of the 3 stored
    EXPECT_TRUE(queue.HasOverflowed());
    uint8_t out[8] = {};
    EXPECT_EQ(queue.Get(out, 4), 4u);
    EXPECT_EQ(queue.Put(bytes + 6, 4), 4u); // wraps around the end
    EXPECT_EQ(queue.Get(out, 8), 6u);
    EXPECT_EQ(Bytes(out, out + 6), (Bytes{5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(queue.GetByte(), -1);
}

TEST(UsbPorts, ReaderBlockedInAReadReturnsWhenThePortCloses)
{
    CPortRxQueue queue(16);
    SCommTimeouts timeouts;
    timeouts.ReadIntervalTimeout = 0;
    timeouts.ReadTotalTimeoutConstant = 600000; // far longer than the test may take
    queue.SetTimeouts(timeouts);
    std::atomic<int> nResult{-2};
    std::thread reader(
        [&]
        {
            uint8_t buffer[4];
            nResult = static_cast<int>(queue.WaitGet(buffer, 4));
        });
    const uint8_t two[2] = {1, 2};
    queue.Put(two, 2);
    // A wake given before the reader waits is not kept (as a reset event), so wake until it returns.
    EXPECT_TRUE(WaitUntil(
        [&]
        {
            queue.Wake();
            return nResult.load() != -2;
        }));
    reader.join();
    EXPECT_GE(nResult.load(), 0);
    EXPECT_LE(nResult.load(), 2);
}

TEST(UsbPorts, OpenFailuresNameTheirCause)
{
    struct SRow
    {
        int nErrno;
        int nStringId;
    };
    const SRow rows[] = {
        {EACCES, IDS_PORT_NO_PERMISSION}, {EBUSY, IDS_PORT_IN_USE}, {EIO, IDS_PORT_OPEN_FAILED}};
    for (const SRow& row : rows)
    {
        SCOPED_TRACE(row.nErrno);
        SUsbFixture fx(&CreatePortHidCom, HidComDescriptor());
        {
            std::lock_guard lock(fx.pDevice->cs);
            fx.pDevice->nOpenError = row.nErrno;
        }
        EXPECT_FALSE(fx.man.OpenPort("COM9", nullptr, 256));
        EXPECT_EQ(fx.man.GetPort()->GetErrorStringId(), row.nStringId);
    }
    // A device whose descriptor cannot be read does not open.
    SUsbFixture fx(&CreatePortHidCom, Bytes{0x06, 0xA0});
    EXPECT_FALSE(fx.man.OpenPort("COM9", nullptr, 256));
}
