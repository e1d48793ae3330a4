#include "ports/PortAliasTable.h"
#include "ports/FileKeyValueStore.h"
#include "ports/MemoryKeyValueStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdlib.h>

namespace
{
class TempFolder
{
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tq7alias-XXXXXX").string();
        m_path = mkdtemp(pattern.data());
    }
    ~TempFolder() { std::filesystem::remove_all(m_path); }
    std::string File(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};
} // namespace

TEST(PortAliasTable, NumbersAreStableAcrossRunsAndSurviveReplugging)
{
    TempFolder folder;
    const std::string profile = folder.File("profile.ini");
    {
        CPortAliasTable table(std::make_shared<CFileKeyValueStore>(profile));
        EXPECT_EQ(table.AliasFor("usb:0403:6001:A1:00"), "COM1");
        EXPECT_EQ(table.AliasFor("path:platform/serial8250/tty/ttyS0"), "COM2");
        // Unplugged and plugged in again (the table is simply asked again): same number.
        EXPECT_EQ(table.AliasFor("node:/tmp/sim0"), "COM3");
        EXPECT_EQ(table.AliasFor("usb:0403:6001:A1:00"), "COM1");
    }
    // The next run reads the table back; a device seen first now still gets the next free number.
    CPortAliasTable table(std::make_shared<CFileKeyValueStore>(profile));
    EXPECT_EQ(table.AliasFor("node:/tmp/sim0"), "COM3");
    EXPECT_EQ(table.AliasFor("usb:0403:6001:B2:00"), "COM4");
    EXPECT_EQ(table.AliasFor("usb:0403:6001:A1:00"), "COM1");
    EXPECT_EQ(table.IdentityOf("com2"), "path:platform/serial8250/tty/ttyS0");
}

TEST(PortAliasTable, NewDeviceTakesTheFirstFreeNumber)
{
    auto store = std::make_shared<CMemoryKeyValueStore>();
    store->Write(CPortAliasTable::kSection, "COM1", "usb:a");
    store->Write(CPortAliasTable::kSection, "COM3", "usb:c");
    store->Write(CPortAliasTable::kSection, "COM4", "usb:a");   // damaged: usb:a twice, COM1 wins
    store->Write(CPortAliasTable::kSection, "COM255", "usb:x"); // out of range: ignored
    store->Write(CPortAliasTable::kSection, "COM5", "");        // empty: free
    CPortAliasTable table(store);
    EXPECT_EQ(table.Find("usb:a"), "COM1");
    EXPECT_EQ(table.AliasFor("usb:new1"), "COM2");
    EXPECT_EQ(table.AliasFor("usb:new2"), "COM4");
    EXPECT_EQ(table.AliasFor("usb:new3"), "COM5");
    EXPECT_EQ(store->Read(CPortAliasTable::kSection, "COM4"), "usb:new2");
    EXPECT_EQ(table.AliasFor(""), "");
}

TEST(PortAliasTable, FullTableHandsOverTheNumberOfAnAbsentDevice)
{
    auto store = std::make_shared<CMemoryKeyValueStore>();
    CPortAliasTable table(store);
    std::set<std::string> present;
    for (int n = 1; n <= 254; ++n)
    {
        const std::string identity = "node:/dev/pts/" + std::to_string(n);
        ASSERT_EQ(table.AliasFor(identity), "COM" + std::to_string(n));
        if (n != 7 && n != 9)
            present.insert(identity);
    }
    present.insert("node:/dev/pts/999");
    EXPECT_EQ(table.AliasFor("node:/dev/pts/999", present), "COM7");
    EXPECT_EQ(table.Find("node:/dev/pts/7"), "");
    present.insert("node:/dev/pts/9");
    EXPECT_EQ(table.AliasFor("node:/dev/pts/1000", present), "");
}

TEST(PortAliasTable, PortNameNumbers)
{
    const struct
    {
        const char* name;
        int number;
    } cases[] = {{"COM1", 1},  {"com254", 254}, {"Com17", 17}, {"COM255", 0}, {"COM0", 0},
                 {"COM05", 0}, {"COM", 0},      {"COM1:", 0},  {"LPT1", 0},   {"COM1x", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(CPortAliasTable::NumberOf(c.name), c.number) << c.name;
}

TEST(FileKeyValueStore, KeepsValuesWithLineBreaksAndReportsAnUnwritableFile)
{
    TempFolder folder;
    const std::string path = folder.File("store.ini");
    {
        CFileKeyValueStore store(path);
        store.Write("S", "a", "one\ntwo\\three");
        store.Write("S", "b", "x=y");
        store.Remove("S", "b");
        EXPECT_TRUE(store.IsSaved());
    }
    CFileKeyValueStore again(path);
    EXPECT_EQ(again.Read("S", "a"), "one\ntwo\\three");
    EXPECT_FALSE(again.Read("S", "b"));

    CFileKeyValueStore unwritable(folder.File("missing/folder/store.ini"));
    unwritable.Write("S", "a", "1");
    EXPECT_FALSE(unwritable.IsSaved());
    EXPECT_EQ(unwritable.Read("S", "a"), "1"); // kept in memory all the same
}
