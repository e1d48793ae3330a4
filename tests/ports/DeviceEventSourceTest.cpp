#include "FakeDeviceEventSource.h"
#include "PortListFixture.h"
#include "PseudoTerminal.h"
#include "ports/ExtraPortWatcher.h"
#include "ports/SysfsSerialScanner.h"
#include "ports/UdevDeviceMonitor.h"
#include "ports/UdevSerialScanner.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <thread>

#include <unistd.h>

namespace
{
// Records what a listener was told and on which thread.
struct SRecorder
{
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> events;
    std::thread::id thread;

    IDeviceEventSource::Listener Listener()
    {
        return [this](const SDeviceEvent& event)
        {
            std::lock_guard lock(mutex);
            events.push_back(std::string(event.bArrival ? "+" : "-") + event.GetName() + "|" +
                             event.strDeviceNode);
            thread = std::this_thread::get_id();
            changed.notify_all();
        };
    }
    // Waits until n events have come, up to a deadline long enough for a loaded machine.
    bool WaitForEvents(std::size_t n)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(30), [&] { return events.size() >= n; });
    }
    std::vector<std::string> Events()
    {
        std::lock_guard lock(mutex);
        return events;
    }
};
} // namespace

TEST(FakeDeviceEventSource, DeliversInOrderOnItsOwnThreadUntilStopped)
{
    SRecorder recorder;
    CFakeDeviceEventSource source;
    source.Arrive("COM3"); // not started: nobody watches, the event is lost
    ASSERT_TRUE(source.Start(recorder.Listener()));
    source.Remove("COM3");
    source.Arrive("/dev/ttyUSB1");
    source.Arrive("COM3");
    source.WaitUntilDelivered();
    EXPECT_EQ(recorder.Events(),
              (std::vector<std::string>{"-COM3|", "+/dev/ttyUSB1|/dev/ttyUSB1", "+COM3|"}));
    EXPECT_NE(recorder.thread, std::this_thread::get_id());

    source.Stop();
    EXPECT_FALSE(source.IsStarted());
    source.Remove("COM3");
    EXPECT_EQ(recorder.Events().size(), 3u);

    source.FailNextStart();
    EXPECT_FALSE(source.Start(recorder.Listener()));
    EXPECT_TRUE(source.Start(recorder.Listener()));
}

TEST(FakeDeviceEventSource, StopWaitsForTheListenerCallInProgress)
{
    std::atomic<bool> inside{false};
    std::atomic<bool> finished{false};
    CFakeDeviceEventSource source;
    source.Start(
        [&](const SDeviceEvent&)
        {
            inside = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            finished = true;
        });
    source.Arrive("COM1");
    while (!inside)
        std::this_thread::yield();
    source.Stop();
    EXPECT_TRUE(finished);
}

TEST(FakeDeviceEventHub, BecomesTheFactoryOfEverySourceAndBroadcasts)
{
    SRecorder first;
    SRecorder second;
    {
        CFakeDeviceEventHub hub;
        auto a = CreateDeviceEventSource();
        auto b = CreateDeviceEventSource();
        EXPECT_EQ(hub.GetSourceCount(), 2);
        a->Start(first.Listener());
        b->Start(second.Listener());
        EXPECT_EQ(hub.GetSourceCount(true), 2);
        hub.Remove("COM5");
        hub.Arrive("COM5");
        hub.WaitUntilDelivered();
        EXPECT_EQ(first.Events(), (std::vector<std::string>{"-COM5|", "+COM5|"}));
        EXPECT_EQ(second.Events(), first.Events());
        b.reset();
        EXPECT_EQ(hub.GetSourceCount(), 1);
    }
    // Without the hub the program's own source is made again: udev's monitor with the extra ports'
    // watch.
    EXPECT_NE(dynamic_cast<CCombinedDeviceSource*>(CreateDeviceEventSource().get()), nullptr);
}

using DeviceEventResolution = PortListFixture;

TEST_F(DeviceEventResolution, ArrivalRefreshesTheListAndNamesThePort)
{
    m_sysfs.AddUart("ttyS0", 4);
    RefreshPortList();
    m_sysfs.AddUsbSerial("ttyUSB0", "1-2", "0403", "6001", "FTDI", "FT232R USB UART", "A1B2C3");

    SDeviceEvent arrival;
    arrival.bArrival = true;
    arrival.strDeviceNode = m_sysfs.Node("ttyUSB0");
    ASSERT_TRUE(ResolveDeviceEvent(arrival));
    EXPECT_EQ(arrival.strPortName, "COM2");
    EXPECT_EQ(arrival.strIdentity, "usb:0403:6001:A1B2C3:00");
    EXPECT_EQ(arrival.GetName(), "COM2");

    // The removal is resolved from the list alone: the device's sysfs entry is already gone.
    m_sysfs.RemoveTty("ttyUSB0");
    SDeviceEvent removal;
    removal.strDeviceNode = m_sysfs.Node("ttyUSB0");
    ASSERT_TRUE(ResolveDeviceEvent(removal));
    EXPECT_EQ(removal.strPortName, "COM2");

    SDeviceEvent stranger;
    stranger.strDeviceNode = "/dev/tty5";
    EXPECT_FALSE(ResolveDeviceEvent(stranger));
    EXPECT_EQ(stranger.GetName(), "/dev/tty5");
}

TEST_F(DeviceEventResolution, FakeResolvesLikeTheMonitorWhenAsked)
{
    SRecorder recorder;
    CFakeDeviceEventSource source;
    source.Start(recorder.Listener());
    m_sysfs.AddUart("ttyS0", 4);
    SDeviceEvent arrival;
    arrival.bArrival = true;
    arrival.strDeviceNode = m_sysfs.Node("ttyS0");
    source.Inject(arrival, true);
    source.WaitUntilDelivered();
    EXPECT_EQ(recorder.Events(), (std::vector<std::string>{"+COM1|" + m_sysfs.Node("ttyS0")}));
    EXPECT_TRUE(GetPortDetailArray().FindEntry("COM1")->m_bPresent);
}

TEST(UdevDeviceMonitor, StartsAndStopsCleanlyOrSaysWhyItCannot)
{
    std::vector<std::string> log;
    SetPortLogSink([&](const std::string& line) { log.push_back(line); });
    {
        CUdevDeviceMonitor monitor;
        const bool started = monitor.Start([](const SDeviceEvent&) {});
        if (!started)
        {
            ASSERT_EQ(log.size(), 1u);
            EXPECT_NE(log[0].find("Device monitor"), std::string::npos);
        }
        const auto before = std::chrono::steady_clock::now();
        monitor.Stop();
        EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
        monitor.Stop();                                                // a second stop finds nothing to do
        EXPECT_EQ(monitor.Start([](const SDeviceEvent&) {}), started); // and it can start again
    }                                                                  // the destructor stops
    SetPortLogSink(nullptr);
}

// Both back-ends read the same kernel attributes, so a device keeps its name whether or not a
// udev daemon runs. Checked on this machine's own serial devices, when it has any.
TEST(SerialScanners, UdevAndSysfsAgreeOnThisMachine)
{
    std::vector<SSerialDeviceInfo> fromSysfs;
    std::vector<SSerialDeviceInfo> fromUdev;
    ASSERT_TRUE(CSysfsSerialScanner().Scan(fromSysfs));
    if (!CUdevSerialScanner().Scan(fromUdev))
        GTEST_SKIP() << "udev cannot enumerate here";
    ASSERT_EQ(fromUdev.size(), fromSysfs.size());
    for (size_t i = 0; i < fromSysfs.size(); ++i)
    {
        EXPECT_EQ(fromUdev[i].strDeviceNode, fromSysfs[i].strDeviceNode);
        EXPECT_EQ(MakeSerialIdentity(fromUdev[i]), MakeSerialIdentity(fromSysfs[i]));
        EXPECT_EQ(fromUdev[i].strDriver, fromSysfs[i].strDriver);
    }
}

// A port named in the extra ports: its link going, coming back, and made anew over a link that
// stayed behind (a killed simulator's, pointing at a terminal that has gone) are reported.
TEST_F(DeviceEventResolution, ExtraPortWatcherReportsThePathGoingComingAndMadeAnew)
{
    CPseudoTerminal first;
    CPseudoTerminal second;
    ASSERT_TRUE(first.IsValid() && second.IsValid());
    std::filesystem::create_directories(m_sysfs.DevRoot());
    const std::string strLink = m_sysfs.DevRoot() + "/tq7-sim0";
    ASSERT_EQ(symlink(first.SlavePath().c_str(), strLink.c_str()), 0);
    Configure(strLink + "=Tervik USB sensor interface port");
    RefreshPortList();

    SRecorder recorder;
    CExtraPortWatcher watcher({strLink});
    ASSERT_TRUE(watcher.Start(recorder.Listener()));
    const std::string strEntry = "COM1|" + strLink;

    ASSERT_EQ(unlink(strLink.c_str()), 0);
    ASSERT_TRUE(recorder.WaitForEvents(1));
    ASSERT_EQ(symlink(second.SlavePath().c_str(), strLink.c_str()), 0);
    ASSERT_TRUE(recorder.WaitForEvents(2));
    // Made anew while it was still there: renamed over the old link in one step.
    const std::string strNew = strLink + ".new";
    ASSERT_EQ(symlink(first.SlavePath().c_str(), strNew.c_str()), 0);
    ASSERT_EQ(rename(strNew.c_str(), strLink.c_str()), 0);
    ASSERT_TRUE(recorder.WaitForEvents(3));
    watcher.Stop();
    EXPECT_EQ(recorder.Events(), (std::vector<std::string>{"-" + strEntry, "+" + strEntry, "+" + strEntry}));
}

// A port that is not there when the program starts, in a folder that is not there either (a
// simulator or bridge started later makes both): its arrival is reported, also when the folder
// came well before the port. A second port beside the folder is the witness that the watcher has
// looked at the folders after the new one was made.
TEST_F(DeviceEventResolution, ExtraPortWatcherReportsAPortThatWasNotThereAtTheStart)
{
    CPseudoTerminal pty;
    ASSERT_TRUE(pty.IsValid());
    std::filesystem::create_directories(m_sysfs.DevRoot());
    const std::string strFolder = m_sysfs.DevRoot() + "/later/bridge";
    const std::string strLink = strFolder + "/tq7-sim0";
    const std::string strWitness = m_sysfs.DevRoot() + "/tq7-witness";
    Configure(strLink + "=Tervik USB sensor interface port;" + strWitness +
              "=Tervik USB sensor interface port");
    RefreshPortList();

    SRecorder recorder;
    CExtraPortWatcher watcher({strLink, strWitness});
    ASSERT_TRUE(watcher.Start(recorder.Listener()));
    std::filesystem::create_directories(strFolder);
    ASSERT_EQ(symlink(pty.SlavePath().c_str(), strWitness.c_str()), 0);
    ASSERT_TRUE(recorder.WaitForEvents(1));
    ASSERT_NE(recorder.Events()[0].find(strWitness), std::string::npos) << recorder.Events()[0];
    ASSERT_EQ(symlink(pty.SlavePath().c_str(), strLink.c_str()), 0);
    ASSERT_TRUE(recorder.WaitForEvents(2)) << "the port in the folder made after the start";
    watcher.Stop();
    ASSERT_EQ(recorder.Events().size(), 2u);
    EXPECT_EQ(recorder.Events()[1].substr(0, 2), "+C");
    EXPECT_NE(recorder.Events()[1].find(strLink), std::string::npos);
}
