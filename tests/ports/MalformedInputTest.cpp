// Texts from outside the port library, random or hostile: the extra-ports variable and the values
// of the alias table as a damaged or hand-edited file holds them.

#include "ports/ExtraPorts.h"
#include "ports/FileKeyValueStore.h"
#include "ports/PortAliasTable.h"
#include "ports/TextTrim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <stdlib.h>
#include <string>

namespace
{
// Random text of 0..300 characters, mostly the ones the parser cares about.
std::string RandomText(std::mt19937& rng)
{
    static const std::string kCharacters = ";;==  \t\n\\[]/ab";
    std::string text(std::uniform_int_distribution<size_t>(0, 300)(rng), '\0');
    for (char& c : text)
    {
        c = rng() % 4 == 0 ? static_cast<char>(rng() & 0xFF) : kCharacters[rng() % kCharacters.size()];
    }
    return text;
}

TEST(MalformedExtraPorts, EveryEntryIsATrimmedPathWithADescription)
{
    std::mt19937 rng(8086);
    for (int i = 0; i < 2000; ++i)
    {
        const std::string text = RandomText(rng);
        size_t nNamed = 0; // entries whose part before any '=' holds more than blanks
        for (size_t start = 0; start <= text.size();)
        {
            const size_t end = std::min(text.find(';', start), text.size());
            const std::string item = text.substr(start, end - start);
            nNamed += TrimSpaces(item.substr(0, item.find('='))).empty() ? 0 : 1;
            start = end + 1;
        }
        const std::vector<SExtraPort> ports = ParseExtraPorts(text);
        EXPECT_EQ(ports.size(), nNamed);
        for (const SExtraPort& port : ports)
        {
            EXPECT_FALSE(port.strPath.empty());
            EXPECT_EQ(port.strPath, TrimSpaces(port.strPath));
            EXPECT_EQ(port.strPath.find_first_of(";="), std::string::npos);
            EXPECT_FALSE(port.strDescription.empty());
            EXPECT_EQ(port.strDescription.find(';'), std::string::npos);
            EXPECT_NE(text.find(port.strPath), std::string::npos);
        }
    }
}

class TempFolder
{
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tq7malformed-XXXXXX").string();
        m_path = mkdtemp(pattern.data());
    }
    ~TempFolder() { std::filesystem::remove_all(m_path); }
    std::string File(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

// Identities with line breaks, section heads, '=' and backslashes are stored and read back as they
// were, so one device's identity can never forge another entry of the table; a table whose values
// name one identity twice still hands out every number once.
TEST(MalformedAliasValues, StoredIdentitiesComeBackWhateverTheyHold)
{
    TempFolder folder;
    const std::string path = folder.File("aliases.ini");
    std::mt19937 rng(1999);
    std::map<int, std::string> stored;
    {
        auto store = std::make_shared<CFileKeyValueStore>(path);
        for (int i = 0; i < 60; ++i)
        {
            const int number = 1 + static_cast<int>(rng() % CPortAliasTable::kLastNumber);
            std::string identity = i % 10 == 0 && !stored.empty() ? stored.begin()->second : RandomText(rng);
            if (i == 1)
            {
                identity = "x\n[PortAliases]\nCOM200=forged\r\n";
            }
            store->Write(CPortAliasTable::kSection, CPortAliasTable::PortNameOf(number), identity);
            stored[number] = identity;
        }
        ASSERT_TRUE(store->IsSaved());
    }

    CPortAliasTable table(std::make_shared<CFileKeyValueStore>(path));
    std::set<std::string> seen;
    for (int number = CPortAliasTable::kFirstNumber; number <= CPortAliasTable::kLastNumber; ++number)
    {
        const std::string name = CPortAliasTable::PortNameOf(number);
        const std::string identity = table.IdentityOf(name);
        const auto it = stored.find(number);
        if (it == stored.end() || it->second.empty())
        {
            EXPECT_EQ(identity, "") << name;
            continue;
        }
        // The lowest number of an identity stored twice keeps it; the other is free.
        if (seen.insert(it->second).second)
        {
            EXPECT_EQ(identity, it->second) << name;
            EXPECT_EQ(table.Find(identity), name);
        }
        else
        {
            EXPECT_EQ(identity, "") << name;
        }
    }

    // New devices fill the free numbers, each a different one.
    std::set<std::string> names;
    for (int i = 0; i < 40; ++i)
    {
        const std::string identity = "new device " + std::to_string(i);
        const std::string name = table.AliasFor(identity);
        EXPECT_EQ(table.IdentityOf(name), identity);
        EXPECT_TRUE(names.insert(name).second) << name;
    }
}
} // namespace
