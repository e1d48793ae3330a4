/*
 * Checks that port names and device identities written by one store are read back by the next, and
 * that removals last.
 */
#include "platform/PortProfileStore.h"
#include "TempConfigHome.h"

#include <gtest/gtest.h>

TEST(PortProfileStore, KeepsDeviceIdentitiesInTheProfileAcrossRuns)
{
    CTempConfigHome home;
    const std::string path = "path:pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/ttyUSB0";
    // Semicolon, equals sign, hash and umlaut could be misread in a settings file; they must come
    // back unchanged.
    const std::string serial = "usb:0403:6001:Prüf;Nr=7 #1:00";
    {
        CPortProfileStore store;
        store.Write("PortAliases", "COM1", path);
        store.Write("PortAliases", "COM2", serial);
        store.Write("PortAliases", "COM3", "");
        store.Write("HidePorts", "file000", "COM9");
    }
    CPortProfileStore store;
    EXPECT_EQ(store.Read("PortAliases", "COM1"), path);
    EXPECT_EQ(store.Read("PortAliases", "COM2"), serial);
    // A stored empty text differs from a missing entry, which gives nullopt.
    EXPECT_EQ(store.Read("PortAliases", "COM3"), "");
    EXPECT_EQ(store.Read("PortAliases", "COM4"), std::nullopt);

    store.Remove("PortAliases", "COM1");
    store.RemoveSection("HidePorts");
    // Opened while the first store is still alive, so the removals must show without closing it.
    CPortProfileStore again;
    EXPECT_EQ(again.Read("PortAliases", "COM1"), std::nullopt);
    EXPECT_EQ(again.Read("PortAliases", "COM2"), serial);
    EXPECT_EQ(again.Read("HidePorts", "file000"), std::nullopt);
}
