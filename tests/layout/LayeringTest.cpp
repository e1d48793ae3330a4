// The folders are the layers: these tests read every source file's includes and fail with the
// offending file and line when a lower folder reaches up, so a newcomer can trust the tree.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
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
};

// The folder a file belongs to for layering; the link is its own layer inside protocol/.
std::string LayerOf(const std::string& strRel)
{
    if (strRel.rfind("protocol/link/", 0) == 0)
        return "protocol/link";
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
            const std::string strExt = entry.path().extension().string();
            if (!entry.is_regular_file() || (strExt != ".h" && strExt != ".cpp"))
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

bool IsQtHeader(const std::string& strName)
{
    return strName.rfind("Q", 0) == 0 || strName.rfind("qt", 0) == 0;
}

} // namespace

TEST(Layering, TheScanSeesTheProgramsSources)
{
    // A wrong source root would let every rule below pass on nothing.
    const std::vector<SInclude> incs = ReadIncludes(Root(), {"protocol", "frame"});
    EXPECT_GT(incs.size(), 100u);
    EXPECT_TRUE(std::any_of(incs.begin(), incs.end(),
                            [](const SInclude& i) { return i.strTarget == "protocol/link/ComPort.h"; }));
    EXPECT_EQ(LayerOf("protocol/link/ComPort.cpp"), "protocol/link");
    EXPECT_EQ(LayerOf("protocol/Frame.h"), "protocol");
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
    const auto bad = Offending({"protocol", "ports"},
                               [](const SInclude& inc)
                               {
                                   if (LayerOf(inc.strFile) == "protocol/link")
                                       return false;
                                   // Quoted includes reach only the same folders, checked by the rule
                                   // below; a Qt header is always written with angle brackets.
                                   return inc.bSystem && IsQtHeader(inc.strTarget);
                               });
    EXPECT_TRUE(bad.empty()) << Describe(bad);
}

TEST(Layering, TheCodecAndThePortsIncludeOnlyEachOther)
{
    // What they include stays Qt-free only while it stays in these folders (the link and the
    // layers above use Qt).
    const auto bad = Offending({"protocol", "ports"},
                               [](const SInclude& inc)
                               {
                                   if (inc.bSystem || LayerOf(inc.strFile) == "protocol/link")
                                       return false;
                                   const std::string strLayer = LayerOf(inc.strTarget);
                                   const bool bFromCodec = LayerOf(inc.strFile) == "protocol";
                                   return strLayer != "protocol" && (bFromCodec || strLayer != "ports");
                               });
    EXPECT_TRUE(bad.empty()) << Describe(bad);
}

TEST(Layering, EveryFolderIncludesOnlyItsOwnLayerAndThoseBelow)
{
    // Lowest first; the pages' three folders share a layer, as do the frame and app/.
    const std::vector<std::vector<std::string>> layers{
        {"protocol"},      {"ports"}, {"platform"}, {"base"},
        {"protocol/link"}, {"chart"}, {"display"},  {"measure", "sensorpages", "output"},
        {"frame", "app"}};
    const auto rankOf = [&](const std::string& strLayer)
    {
        for (std::size_t i = 0; i < layers.size(); ++i)
            if (std::find(layers[i].begin(), layers[i].end(), strLayer) != layers[i].end())
                return static_cast<int>(i);
        return -1;
    };
    const auto bad = Offending({"protocol", "ports", "platform", "base", "chart", "display", "measure",
                                "sensorpages", "output", "frame", "app"},
                               [&](const SInclude& inc)
                               {
                                   const int iTarget = inc.bSystem ? -1 : rankOf(LayerOf(inc.strTarget));
                                   return iTarget > rankOf(LayerOf(inc.strFile));
                               });
    EXPECT_TRUE(bad.empty()) << Describe(bad);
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
