/*
 * Checks how the alias table gives device identities their COM numbers, and how the key-value
 * store beneath it keeps them. The tests work from outside: they fill a store or ask for aliases,
 * then compare the table's answers with what the store holds. File stores are used where values
 * must outlast the object that wrote them, memory stores where only the numbering matters. The
 * last test calls one table from several threads.
 */
#include "ports/PortAliasTable.h"
#include "ports/FileKeyValueStore.h"
#include "ports/MemoryKeyValueStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <stdlib.h>
#include <thread>
#include <vector>

namespace
{
// A temporary folder per test, removed with its contents at the end, so that no profile left by
// another run can supply numbers.
class CAliasFolder
{
public:
    CAliasFolder()
    {
        // mkdtemp replaces the X characters in place, so the pattern has to be a writable string.
        std::string pattern = (std::filesystem::temp_directory_path() / "tq7alias-XXXXXX").string();
        m_path = mkdtemp(pattern.data());
    }
    ~CAliasFolder() { std::filesystem::remove_all(m_path); }
    std::string File(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};
} // namespace

TEST(PortAliasTable, NumbersAreStableAcrossRunsAndSurviveReplugging)
{
    CAliasFolder folder;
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
    // Asked for in another order than in the first run: the numbers must come from the file, not
    // from the order of the calls.
    EXPECT_EQ(table.AliasFor("node:/tmp/sim0"), "COM3");
    EXPECT_EQ(table.AliasFor("usb:0403:6001:B2:00"), "COM4");
    EXPECT_EQ(table.AliasFor("usb:0403:6001:A1:00"), "COM1");
    // Port names are looked up without regard to case.
    EXPECT_EQ(table.IdentityOf("com2"), "path:platform/serial8250/tty/ttyS0");
}

TEST(PortAliasTable, NewDeviceTakesTheFirstFreeNumber)
{
    auto store = std::make_shared<CMemoryKeyValueStore>();
    // The entries are written before the table is constructed, as if an earlier run had left them.
    store->Write(CPortAliasTable::kSection, "COM1", "usb:a");
    store->Write(CPortAliasTable::kSection, "COM3", "usb:c");
    store->Write(CPortAliasTable::kSection, "COM4", "usb:a");   // damaged: usb:a twice, COM1 wins
    store->Write(CPortAliasTable::kSection, "COM255", "usb:x"); // out of range: ignored
    store->Write(CPortAliasTable::kSection, "COM5", "");        // empty: free
    CPortAliasTable table(store);
    EXPECT_EQ(table.Find("usb:a"), "COM1");
    // COM1 and COM3 are taken, so the gap at COM2 goes first. COM4 follows, because the second
    // usb:a entry does not hold its number, and then COM5.
    EXPECT_EQ(table.AliasFor("usb:new1"), "COM2");
    EXPECT_EQ(table.AliasFor("usb:new2"), "COM4");
    EXPECT_EQ(table.AliasFor("usb:new3"), "COM5");
    // The new owner is written through to the store and replaces the damaged entry.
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
        // Numbers 7 and 9 belong to the absent devices; the other 252 holders count as present.
        if (n != 7 && n != 9)
            present.insert(identity);
    }
    present.insert("node:/dev/pts/999");
    // Both COM7 and COM9 could be handed over; the lower number is chosen.
    EXPECT_EQ(table.AliasFor("node:/dev/pts/999", present), "COM7");
    EXPECT_EQ(table.Find("node:/dev/pts/7"), "");
    // COM7 now belongs to the present device 999, so with device 9 back no holder is absent and
    // there is no number left to give.
    present.insert("node:/dev/pts/9");
    EXPECT_EQ(table.AliasFor("node:/dev/pts/1000", present), "");
}

TEST(PortAliasTable, PortNameNumbers)
{
    // The number 0 marks a name that is refused. Valid names run from COM1 to COM254 in either
    // case, without a leading zero or anything after the digits; even the colon that port lookups
    // accept is refused here.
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
    CAliasFolder folder;
    const std::string path = folder.File("store.ini");
    {
        CFileKeyValueStore store(path);
        // A line break or backslash in a value must not be mistaken for the file's own line
        // structure.
        store.Write("S", "a", "one\ntwo\\three");
        store.Write("S", "b", "x=y");
        store.Remove("S", "b");
        EXPECT_TRUE(store.IsSaved());
    }
    // A second store on the same path has to get its values from the disk, not from the first
    // one's memory.
    CFileKeyValueStore again(path);
    EXPECT_EQ(again.Read("S", "a"), "one\ntwo\\three");
    EXPECT_FALSE(again.Read("S", "b"));

    // The parent folder does not exist, so the file cannot be created.
    CFileKeyValueStore unwritable(folder.File("missing/folder/store.ini"));
    unwritable.Write("S", "a", "1");
    EXPECT_FALSE(unwritable.IsSaved());
    EXPECT_EQ(unwritable.Read("S", "a"), "1"); // kept in memory all the same
}

// Enumerations run on the user-interface thread and on device-event threads at once: no number may
// be handed out twice, and none may be skipped.
TEST(PortAliasTable, NumbersFromSeveralThreadsAtOnceAreDistinct)
{
    auto store = std::make_shared<CMemoryKeyValueStore>();
    CPortAliasTable table(store);
    constexpr int kThreads = 8;
    // 8 threads with 25 devices each need 200 numbers, fewer than the 254 there are, so no number
    // has to be handed over.
    constexpr int kPerThread = 25;
    // Sized before the threads start: each thread appends to its own inner vector, so the names
    // need no lock.
    std::vector<std::vector<std::string>> names(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                for (int i = 0; i < kPerThread; ++i)
                    names[t].push_back(table.AliasFor("usb:t" + std::to_string(t) + ":" + std::to_string(i)));
            });
    }
    for (auto& thread : threads)
        thread.join();
    std::set<std::string> distinct;
    for (int t = 0; t < kThreads; ++t)
    {
        for (int i = 0; i < kPerThread; ++i)
        {
            const std::string& name = names[t][i];
            distinct.insert(name);
            EXPECT_EQ(table.Find("usb:t" + std::to_string(t) + ":" + std::to_string(i)), name);
            EXPECT_EQ(store->Read(CPortAliasTable::kSection, name),
                      "usb:t" + std::to_string(t) + ":" + std::to_string(i));
        }
    }
    ASSERT_EQ(distinct.size(), size_t{kThreads * kPerThread});
    EXPECT_EQ(*distinct.begin(), "COM1");
    // With exactly 200 distinct names, finding each of COM1 to COM200 proves that none was
    // skipped.
    for (int n = 1; n <= kThreads * kPerThread; ++n)
        EXPECT_EQ(distinct.count("COM" + std::to_string(n)), 1u) << n;
}
