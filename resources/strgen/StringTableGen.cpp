// Build-time generator of the compiled-in string table.
//
// Reads the four language files of resources/strings/ (German, English, French, Spanish, in this
// order) and writes one C++ source that defines the sorted table behind LoadLangString. Every
// file is keyed by the German-range id; the generator adds the language offset. A broken line is
// a build error naming file and line, so a mistyped text can never reach a user as "@".
//
// Usage: tq7strgen <output.cpp> <german> <english> <french> <spanish>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{

constexpr int kLanguageStep = 1000;
constexpr int kLanguageCount = 4;
const char* const kSpanishPlaceholder = "leer";

struct SSourceText
{
    std::string strText;
    std::string strWhere; // file:line, for error messages
};

using TextMap = std::map<int, SSourceText>;

// Ids that follow the language offset: the texts (5000..5999) and the status-bar prompts
// (10000..10999). Any other id in the German file is language-neutral and kept as it is.
bool IsLanguageRangeId(int iId)
{
    return (iId >= 5000 && iId <= 5999) || (iId >= 10000 && iId <= 10999);
}

[[noreturn]] void Fail(const std::string& strWhere, const std::string& strWhat)
{
    std::cerr << strWhere << ": error: " << strWhat << '\n';
    std::exit(1);
}

bool IsValidUtf8(const std::string& str)
{
    size_t i = 0;
    while (i < str.size())
    {
        const auto c = static_cast<unsigned char>(str[i]);
        int iFollow = 0;
        if (c < 0x80)
            iFollow = 0;
        else if (c >= 0xC2 && c <= 0xDF)
            iFollow = 1;
        else if (c >= 0xE0 && c <= 0xEF)
            iFollow = 2;
        else if (c >= 0xF0 && c <= 0xF4)
            iFollow = 3;
        else
            return false;
        if (i + iFollow >= str.size())
            return false;
        for (int k = 1; k <= iFollow; ++k)
        {
            const auto f = static_cast<unsigned char>(str[i + k]);
            if ((f & 0xC0) != 0x80)
                return false;
        }
        i += iFollow + 1;
    }
    return true;
}

// Parses the quoted text that follows the id: "..." with the escapes \" \\ \n \t \r.
std::string ParseQuotedText(const std::string& strLine, size_t iPos, const std::string& strWhere)
{
    if (iPos >= strLine.size() || strLine[iPos] != '"')
        Fail(strWhere, "the text must follow the id in double quotes");
    std::string strText;
    size_t i = iPos + 1;
    for (;; ++i)
    {
        if (i >= strLine.size())
            Fail(strWhere, "the text has no closing double quote");
        const char c = strLine[i];
        if (c == '"')
            break;
        if (c != '\\')
        {
            strText += c;
            continue;
        }
        if (++i >= strLine.size())
            Fail(strWhere, "the text ends in a lone backslash");
        switch (strLine[i])
        {
        case '"':
            strText += '"';
            break;
        case '\\':
            strText += '\\';
            break;
        case 'n':
            strText += '\n';
            break;
        case 't':
            strText += '\t';
            break;
        case 'r':
            strText += '\r';
            break;
        default:
            Fail(strWhere, std::string("unknown escape \\") + strLine[i] + " (use \\\" \\\\ \\n \\t \\r)");
        }
    }
    for (++i; i < strLine.size(); ++i)
        if (strLine[i] != ' ' && strLine[i] != '\t' && strLine[i] != '\r')
            Fail(strWhere, "unexpected characters after the closing double quote");
    return strText;
}

TextMap ReadLanguageFile(const std::string& strPath, bool bGerman)
{
    std::ifstream in(strPath, std::ios::binary);
    if (!in)
        Fail(strPath, "cannot open the string table");
    TextMap texts;
    std::string strLine;
    int iLine = 0;
    while (std::getline(in, strLine))
    {
        ++iLine;
        const std::string strWhere = strPath + ":" + std::to_string(iLine);
        if (!IsValidUtf8(strLine))
            Fail(strWhere, "the line is not valid UTF-8");
        const size_t iStart = strLine.find_first_not_of(" \t\r");
        if (iStart == std::string::npos || strLine[iStart] == '#')
            continue;
        size_t iEnd = iStart;
        while (iEnd < strLine.size() && strLine[iEnd] >= '0' && strLine[iEnd] <= '9')
            ++iEnd;
        if (iEnd == iStart || iEnd - iStart > 6)
            Fail(strWhere, "a line must start with a numeric id (or '#' for a comment)");
        const int iId = std::stoi(strLine.substr(iStart, iEnd - iStart));
        if (!bGerman && !IsLanguageRangeId(iId))
            Fail(strWhere, "id " + std::to_string(iId) +
                               " is outside 5000..5999 and 10000..10999; language-neutral texts belong in "
                               "the German file only");
        const size_t iQuote = strLine.find_first_not_of(" \t", iEnd);
        if (iQuote == iEnd)
            Fail(strWhere, "the id must be followed by blanks and the quoted text");
        std::string strText = ParseQuotedText(strLine, iQuote, strWhere);
        const auto [it, bNew] = texts.emplace(iId, SSourceText{std::move(strText), strWhere});
        if (!bNew)
            Fail(strWhere,
                 "id " + std::to_string(iId) + " appears twice (first at " + it->second.strWhere + ")");
    }
    return texts;
}

// Every byte outside printable ASCII becomes a three-digit octal escape, so the literal holds
// the UTF-8 bytes exactly, whatever the compiler's source character set.
std::string ToCppLiteral(const std::string& strText)
{
    std::string strOut = "\"";
    for (const char ch : strText)
    {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\')
        {
            strOut += '\\';
            strOut += ch;
        }
        else if (c == '?')
            strOut += "\\?"; // no trigraph can form
        else if (c >= 0x20 && c < 0x7F)
            strOut += ch;
        else
        {
            char acEscape[8];
            std::snprintf(acEscape, sizeof acEscape, "\\%03o", c);
            strOut += acEscape;
        }
    }
    return strOut + "\"";
}

void AddToTable(std::map<int, SSourceText>& table, int iId, const SSourceText& text)
{
    const auto [it, bNew] = table.emplace(iId, text);
    if (!bNew)
        Fail(text.strWhere, "the text lands on id " + std::to_string(iId) + ", which " + it->second.strWhere +
                                " already holds");
}

void WriteIfChanged(const std::string& strPath, const std::string& strContent)
{
    {
        std::ifstream in(strPath, std::ios::binary);
        std::stringstream old;
        old << in.rdbuf();
        if (in && old.str() == strContent)
            return; // keeps the timestamp, so nothing recompiles
    }
    std::ofstream out(strPath, std::ios::binary | std::ios::trunc);
    out << strContent;
    if (!out)
        Fail(strPath, "cannot write the generated table");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 + kLanguageCount)
    {
        std::cerr << "usage: tq7strgen <output.cpp> <german> <english> <french> <spanish>\n";
        return 2;
    }
    std::vector<TextMap> languages;
    for (int i = 0; i < kLanguageCount; ++i)
        languages.push_back(ReadLanguageFile(argv[2 + i], i == 0));

    std::map<int, SSourceText> table;
    for (int i = 0; i < kLanguageCount; ++i)
        for (const auto& [iId, text] : languages[i])
            AddToTable(table, IsLanguageRangeId(iId) ? iId + i * kLanguageStep : iId, text);

    // The Spanish set holds a placeholder wherever no Spanish text was written.
    const TextMap& german = languages[0];
    const TextMap& spanish = languages[3];
    for (const auto& [iId, text] : german)
        if (IsLanguageRangeId(iId) && !spanish.count(iId))
            AddToTable(table, iId + 3 * kLanguageStep,
                       SSourceText{kSpanishPlaceholder, text.strWhere + " (Spanish placeholder)"});

    std::ostringstream out;
    out << "// Generated by tq7strgen from resources/strings/; edit those files, not this one.\n"
        << "#include \"base/LangTable.h\"\n\n"
        << "const SLangEntry g_asLangTable[] = {\n";
    for (const auto& [iId, text] : table)
        out << "    {" << iId << ", " << ToCppLiteral(text.strText) << "},\n";
    out << "};\n\n"
        << "const std::size_t g_nLangTableSize = sizeof g_asLangTable / sizeof g_asLangTable[0];\n";
    WriteIfChanged(argv[1], out.str());
    return 0;
}
