// The folders are the layers: these tests read every source file's includes and fail with the
// offending file and line when a lower folder reaches up, so a newcomer can trust the tree.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

struct SInclude
{
    std::string strFile; // the including file, relative to the source root
    int iLine = 0;
    bool bSystem = false;  // <...>
    std::string strTarget; // a project file relative to the source root, else the name as written
    bool bInTree = false;  // strTarget is a file of the tree
};

bool IsSourceFile(const fs::path& path)
{
    static const std::vector<std::string> exts{".h", ".hpp", ".hh", ".inl", ".cpp", ".cc", ".cxx"};
    return std::find(exts.begin(), exts.end(), path.extension().string()) != exts.end();
}

// The folders, lowest layer first. A file includes files of its own folder and of folders ranked
// at most `iReach`; so folders of one rank (the pages) never include each other. A folder missing
// here fails the test below instead of counting as allowed.
struct SFolderRank
{
    const char* pszFolder;
    int iRank;
    int iReach; // the highest rank it may include; -1: only its own folder
};

// clang-format off
constexpr SFolderRank kFolderRanks[] = {
    {"protocol", 0, -1},      // the codec
    {"ports", 1, 0},
    {"platform", 2, 1},
    {"base", 3, 2},
    {"link", 4, 3},           // the link
    {"chart", 5, 4},
    {"display", 6, 5},
    {"measure", 7, 6},        // the pages: each folder stands apart from the others
    {"sensorpages", 7, 6},
    {"output", 7, 6},
    {"resources", 8, 3},      // pictures for the frame; the generated string table fills the texts
    {"frame", 9, 8},
    {"app", 10, 9},
    {"tools", 11, 0},         // the simulators speak the codec only: they never test the link with itself
    {"testsupport", 11, 10},
    {"bench", 12, 11},
    {"tests", 12, 11},
    {"fuzz", 12, 10},         // the fuzz targets drive the program's own code, never the tests'
};
// clang-format on

const SFolderRank* RankOf(const std::string& strFolder)
{
    for (const SFolderRank& rank : kFolderRanks)
        if (strFolder == rank.pszFolder)
            return &rank;
    return nullptr;
}

// The folder a file belongs to for layering: the longest ranked folder holding it, else its
// top-level folder (which then has no rank).
std::string LayerOf(const std::string& strRel)
{
    std::string strBest;
    for (const SFolderRank& rank : kFolderRanks)
    {
        const std::string strFolder = std::string(rank.pszFolder) + "/";
        if (strRel.rfind(strFolder, 0) == 0 && strFolder.size() > strBest.size() + 1)
            strBest = rank.pszFolder;
    }
    if (!strBest.empty())
        return strBest;
    const std::size_t nSlash = strRel.find('/');
    return nSlash == std::string::npos ? std::string{} : strRel.substr(0, nSlash);
}

std::vector<SInclude> ReadIncludes(const fs::path& root, const std::vector<std::string>& folders)
{
    static const std::regex reInclude(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::vector<SInclude> out;
    for (const std::string& strFolder : folders)
    {
        if (!fs::is_directory(root / strFolder))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / strFolder))
        {
            if (!entry.is_regular_file() || !IsSourceFile(entry.path()))
                continue;
            const std::string strRel = entry.path().lexically_relative(root).generic_string();
            std::ifstream in(entry.path());
            std::string strLine;
            for (int iLine = 1; std::getline(in, strLine); ++iLine)
            {
                std::smatch m;
                if (!std::regex_search(strLine, m, reInclude))
                    continue;
                SInclude inc{strRel, iLine, m[1] == "<", m[2]};
                if (!inc.bSystem)
                {
                    // Like the compiler: beside the including file first, then from the root.
                    const fs::path beside = (entry.path().parent_path() / inc.strTarget).lexically_normal();
                    if (fs::exists(beside))
                        inc.strTarget = beside.lexically_relative(root).generic_string();
                    inc.bInTree = fs::is_regular_file(root / inc.strTarget);
                }
                out.push_back(inc);
            }
        }
    }
    return out;
}

const fs::path& Root()
{
    static const fs::path root{TQ7_SOURCE_DIR};
    return root;
}

std::string Describe(const std::vector<SInclude>& bad)
{
    std::string str;
    for (const SInclude& inc : bad)
        str += inc.strFile + ":" + std::to_string(inc.iLine) + " includes " + inc.strTarget + "\n";
    return str;
}

std::vector<SInclude> Offending(const std::vector<std::string>& folders,
                                const std::function<bool(const SInclude&)>& isBad)
{
    std::vector<SInclude> bad;
    for (const SInclude& inc : ReadIncludes(Root(), folders))
        if (isBad(inc))
            bad.push_back(inc);
    return bad;
}

bool StartsWithAny(const std::string& str, const std::vector<std::string>& prefixes)
{
    return std::any_of(prefixes.begin(), prefixes.end(),
                       [&](const std::string& p) { return str.rfind(p, 0) == 0; });
}

// <QString>, <QtCore>, <QtCore/qstring.h>, <qglobal.h>, <qt6/QtCore/QObject>: every Qt header's
// path starts with a q in one case or the other; of the standard headers only <queue> does.
bool IsQtHeader(const std::string& strName)
{
    std::string strFirst = strName.substr(0, strName.find('/'));
    std::transform(strFirst.begin(), strFirst.end(), strFirst.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return strFirst.rfind('q', 0) == 0 && strFirst != "queue";
}

// A build tree (its cache at the top or one folder down) holds generated sources, not the program's.
bool IsBuildTree(const fs::path& dir)
{
    if (fs::exists(dir / "CMakeCache.txt"))
        return true;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.is_directory() && fs::exists(entry.path() / "CMakeCache.txt"))
            return true;
    return false;
}

// Every top-level folder of the tree except hidden ones and build trees.
std::vector<std::string> AllFolders()
{
    std::vector<std::string> folders;
    for (const auto& entry : fs::directory_iterator(Root()))
    {
        const std::string strName = entry.path().filename().string();
        if (entry.is_directory() && strName.front() != '.' && !IsBuildTree(entry.path()))
            folders.push_back(strName);
    }
    std::sort(folders.begin(), folders.end());
    return folders;
}

// The source files of the folders and of the root itself.
std::vector<std::string> SourceFilesOf(const std::vector<std::string>& folders)
{
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(Root()))
        if (entry.is_regular_file() && IsSourceFile(entry.path()))
            files.push_back(entry.path().filename().string());
    for (const std::string& strFolder : folders)
        for (const auto& entry : fs::recursive_directory_iterator(Root() / strFolder))
            if (entry.is_regular_file() && IsSourceFile(entry.path()))
                files.push_back(entry.path().lexically_relative(Root()).generic_string());
    return files;
}

bool IsHeader(const fs::path& path)
{
    const std::string strExt = path.extension().string();
    return strExt == ".h" || strExt == ".hpp" || strExt == ".hh";
}

// A class's header and its sources are one unit: X.h, X.cpp and the files X spreads its operations
// over (XSearch.cpp beside X.h, without a header of its own).
std::string UnitOf(const std::string& strRel)
{
    const fs::path path(strRel);
    const fs::path dir = path.parent_path();
    const std::string strStem = path.stem().string();
    if (IsHeader(path))
        return (dir / strStem).generic_string();
    std::string strBest;
    for (const auto& entry : fs::directory_iterator(Root() / dir))
    {
        const std::string strHeader = entry.path().stem().string();
        if (IsHeader(entry.path()) && strStem.rfind(strHeader, 0) == 0 && strHeader.size() > strBest.size())
            strBest = strHeader;
    }
    return (dir / (strBest.empty() ? strStem : strBest)).generic_string();
}

// Units that include each other, directly or round a longer loop: their names, sorted, and the
// includes among them.
struct SKnot
{
    std::vector<std::string> units;
    std::string strIncludes;
};

// Tarjan's strongly connected components over the units' includes.
std::vector<SKnot> IncludeKnots(const std::vector<SInclude>& incs)
{
    std::map<std::string, std::vector<const SInclude*>> edges;
    for (const SInclude& inc : incs)
        if (inc.bInTree && UnitOf(inc.strFile) != UnitOf(inc.strTarget))
            edges[UnitOf(inc.strFile)].push_back(&inc);

    std::map<std::string, int> index, low;
    std::map<std::string, bool> onStack;
    std::vector<std::string> stack;
    std::vector<std::vector<std::string>> cycles;
    int iNext = 0;
    std::function<void(const std::string&)> visit = [&](const std::string& strUnit)
    {
        index[strUnit] = low[strUnit] = iNext++;
        stack.push_back(strUnit);
        onStack[strUnit] = true;
        for (const SInclude* pInc : edges[strUnit])
        {
            const std::string strTo = UnitOf(pInc->strTarget);
            if (!index.count(strTo))
            {
                visit(strTo);
                low[strUnit] = std::min(low[strUnit], low[strTo]);
            }
            else if (onStack[strTo])
                low[strUnit] = std::min(low[strUnit], index[strTo]);
        }
        if (low[strUnit] != index[strUnit])
            return;
        std::vector<std::string> group;
        std::string strMember;
        do
        {
            strMember = stack.back();
            stack.pop_back();
            onStack[strMember] = false;
            group.push_back(strMember);
        } while (strMember != strUnit);
        if (group.size() > 1)
            cycles.push_back(group);
    };
    std::vector<std::string> units;
    for (const auto& [strUnit, out] : edges)
        units.push_back(strUnit);
    for (const std::string& strUnit : units)
        if (!index.count(strUnit))
            visit(strUnit);

    std::vector<SKnot> knots;
    for (std::vector<std::string>& group : cycles)
    {
        std::sort(group.begin(), group.end());
        SKnot knot{group, {}};
        for (const std::string& strUnit : group)
            for (const SInclude* pInc : edges[strUnit])
                if (std::binary_search(group.begin(), group.end(), UnitOf(pInc->strTarget)))
                    knot.strIncludes += "  " + pInc->strFile + ":" + std::to_string(pInc->iLine) +
                                        " includes " + pInc->strTarget + "\n";
        knots.push_back(knot);
    }
    return knots;
}

std::string Describe(const SKnot& knot)
{
    std::string str = "include cycle among";
    for (const std::string& strUnit : knot.units)
        str += " " + strUnit;
    return str + ":\n" + knot.strIncludes;
}

} // namespace

TEST(Layering, TheScanSeesTheProgramsSources)
{
    // A wrong source root would let every rule below pass on nothing.
    const std::vector<SInclude> incs = ReadIncludes(Root(), {"protocol", "frame"});
    EXPECT_GT(incs.size(), 100u);
    EXPECT_TRUE(std::any_of(incs.begin(), incs.end(),
                            [](const SInclude& i) { return i.strTarget == "link/ComPort.h"; }));
    EXPECT_EQ(LayerOf("link/ComPort.cpp"), "link");
    EXPECT_EQ(LayerOf("protocol/Frame.h"), "protocol");
    EXPECT_EQ(LayerOf("tools/sensorsim/SimSensor.h"), "tools");
    EXPECT_EQ(LayerOf("newpages/Page.h"), "newpages");
    const std::vector<std::string> folders = AllFolders();
    for (const char* pszFolder : {"protocol", "frame", "tests", "tools"})
        EXPECT_NE(std::find(folders.begin(), folders.end(), pszFolder), folders.end()) << pszFolder;
    EXPECT_EQ(std::find(folders.begin(), folders.end(), "build"), folders.end());
}

TEST(Layering, LowerFoldersIncludeNothingOfTheDisplayThePagesOrTheFrame)
{
    const std::vector<std::string> upper{"display/", "measure/", "sensorpages/", "output/", "frame/", "app/"};
    const auto bad = Offending({"protocol", "ports", "platform", "chart"}, [&](const SInclude& inc)
                               { return !inc.bSystem && StartsWithAny(inc.strTarget, upper); });
    EXPECT_TRUE(bad.empty()) << Describe(bad);
}

TEST(Layering, OnlyTheFrameIncludesTheFrameTheViewOrTheApplication)
{
    // app/ starts the application and tests/ test the frame; everything else is below the frame.
    const std::vector<std::string> folders{"protocol",    "ports",   "platform",    "base",
                                           "chart",       "display", "measure",     "output",
                                           "sensorpages", "bench",   "testsupport", "tools"};
    const auto bad =
        Offending(folders,
                  [](const SInclude& inc)
                  {
                      const std::string strName = fs::path(inc.strTarget).filename().string();
                      return !inc.bSystem && (strName == "MainFrame.h" || strName == "Tq7View.h" ||
                                              strName == "Tq7App.h" || inc.strTarget.rfind("frame/", 0) == 0);
                  });
    EXPECT_TRUE(bad.empty()) << Describe(bad);
}

TEST(Layering, BenchmarksIncludeNoTestCode)
{
    const auto bad = Offending({"bench"}, [](const SInclude& inc)
                               { return !inc.bSystem && inc.strTarget.rfind("tests/", 0) == 0; });
    EXPECT_TRUE(bad.empty()) << Describe(bad);
}

TEST(Layering, TheCodecAndThePortsAreQtFree)
{
    // Checked on quoted includes too: a Qt header found through an include path is still Qt.
    const auto bad =
        Offending({"protocol", "ports"}, [](const SInclude& inc)
                  { return IsQtHeader(inc.strTarget); });
    EXPECT_TRUE(bad.empty()) << Describe(bad);
}

TEST(Layering, QtHeadersAreKnownInEitherCase)
{
    for (const char* pszQt :
         {"QString", "QtCore", "QtCore/qstring.h", "qglobal.h", "qt6/QtCore/QObject", "QTCORE/QSTRING"})
        EXPECT_TRUE(IsQtHeader(pszQt)) << pszQt;
    for (const char* pszOther : {"queue", "cstdint", "sys/queue.h", "termios.h", "protocol/Frame.h"})
        EXPECT_FALSE(IsQtHeader(pszOther)) << pszOther;
}

TEST(Layering, TheCodecAndThePortsIncludeOnlyEachOther)
{
    // What they include stays Qt-free only while it stays in these folders (the link and the
    // layers above use Qt).
    const auto bad = Offending({"protocol", "ports"},
                               [](const SInclude& inc)
                               {
                                   if (inc.bSystem)
                                       return false;
                                   const std::string strLayer = LayerOf(inc.strTarget);
                                   const bool bFromCodec = LayerOf(inc.strFile) == "protocol";
                                   return strLayer != "protocol" && (bFromCodec || strLayer != "ports");
                               });
    EXPECT_TRUE(bad.empty()) << Describe(bad);
}

TEST(Layering, EveryFolderHasARank)
{
    // A folder the table does not know would otherwise be free to include anything and to be
    // included by anything.
    std::string strBad;
    for (const std::string& strFile : SourceFilesOf(AllFolders()))
        if (RankOf(LayerOf(strFile)) == nullptr)
            strBad += strFile + " lies in a folder without a rank\n";
    EXPECT_TRUE(strBad.empty()) << strBad;
}

TEST(Layering, EveryFolderIncludesOnlyItsOwnFilesAndThoseOfLowerRanks)
{
    const auto bad = Offending(AllFolders(),
                               [](const SInclude& inc)
                               {
                                   if (inc.bSystem)
                                       return false;
                                   const std::string strFrom = LayerOf(inc.strFile);
                                   const std::string strTo = LayerOf(inc.strTarget);
                                   if (strFrom == strTo)
                                       return false;
                                   const SFolderRank* pFrom = RankOf(strFrom);
                                   const SFolderRank* pTo = RankOf(strTo);
                                   return pFrom == nullptr || pTo == nullptr || pTo->iRank > pFrom->iReach;
                               });
    EXPECT_TRUE(bad.empty()) << Describe(bad);
}

TEST(Layering, NoTwoUnitsIncludeEachOther)
{
    // A class whose header or source includes another's, which in turn reaches back, cannot be
    // understood, built or tested alone; the way round is a forward declaration or a small
    // interface the lower one calls.
    EXPECT_EQ(UnitOf("ports/PortMan.cpp"), "ports/PortMan");
    EXPECT_EQ(UnitOf("link/ComPortSearch.cpp"), "link/ComPort");

    std::string strBad;
    for (const SKnot& knot : IncludeKnots(ReadIncludes(Root(), AllFolders())))
        strBad += Describe(knot);
    EXPECT_TRUE(strBad.empty()) << strBad;
}

TEST(Layering, BelowTheFrameNoFileNamesTheFramesClasses)
{
    // A forward declaration would tie a page to the frame as firmly as an include: pages get a
    // typed host instead.
    static const std::regex reFrameClass(R"(\bC(MainFrame|Tq7View|Tq7App)\b)");
    std::string strBad;
    for (const char* pszFolder : {"protocol", "ports", "platform", "base", "chart", "display", "measure",
                                  "sensorpages", "output", "bench", "testsupport", "tools"})
    {
        if (!fs::is_directory(Root() / pszFolder))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(Root() / pszFolder))
        {
            const std::string strExt = entry.path().extension().string();
            if (!entry.is_regular_file() || (strExt != ".h" && strExt != ".cpp"))
                continue;
            std::ifstream in(entry.path());
            std::string strLine;
            for (int iLine = 1; std::getline(in, strLine); ++iLine)
                if ((strLine.find("MainFrame") != std::string::npos ||
                     strLine.find("Tq7") != std::string::npos) &&
                    std::regex_search(strLine, reFrameClass))
                    strBad += entry.path().lexically_relative(Root()).generic_string() + ":" +
                              std::to_string(iLine) + ": " + strLine + "\n";
        }
    }
    EXPECT_TRUE(strBad.empty()) << strBad;
}
