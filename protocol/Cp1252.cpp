/*
 * Converts texts between Windows-1252 and UTF-8, going through Unicode code points in both
 * directions. Only the bytes 0x80 to 0x9F need a table; the others equal their code point. Neither
 * direction reports an error: decoding puts a replacement character where no byte fits.
 */
#include "protocol/Cp1252.h"

#include <array>
#include <cstdint>

namespace
{
// Code points of the bytes 0x80..0x9F; the rest of the page equals Latin-1.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t CodePointOfByte(uint8_t byByte)
{
    if (byByte >= 0x80 && byByte <= 0x9F)
    {
        return kHighControls[byByte - 0x80];
    }
    return byByte;
}

void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80)
    {
        out.push_back(static_cast<char>(cp));
    }
    else if (cp < 0x800)
    {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
    else
    {
        // Three bytes are enough because the table holds nothing above 0xFFFF. Byte 0x80 becomes
        // U+20AC and is written as E2 82 AC.
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Returns the byte for a code point, or -1 when Windows-1252 has none.
int ByteOfCodePoint(char32_t cp)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
    {
        return static_cast<int>(cp);
    }
    // Code points 0x80 to 0x9F are searched too, since most of these bytes stand for other
    // characters: U+0081 is found and gives 0x81, U+0080 gives -1.
    for (size_t i = 0; i < kHighControls.size(); ++i)
    {
        if (kHighControls[i] == cp)
        {
            return static_cast<int>(0x80 + i);
        }
    }
    return -1;
}

// Decodes one UTF-8 sequence at pos; returns false (and advances by one byte) when it is malformed.
bool NextCodePoint(std::string_view text, size_t& pos, char32_t& cp)
{
    const auto byLead = static_cast<uint8_t>(text[pos]);
    int iFollow = 0;
    char32_t cMin = 0;
    if (byLead < 0x80)
    {
        cp = byLead;
        ++pos;
        return true;
    }
    if ((byLead & 0xE0) == 0xC0)
    {
        iFollow = 1;
        cp = byLead & 0x1F;
        cMin = 0x80;
    }
    else if ((byLead & 0xF0) == 0xE0)
    {
        iFollow = 2;
        cp = byLead & 0x0F;
        cMin = 0x800;
    }
    else if ((byLead & 0xF8) == 0xF0)
    {
        iFollow = 3;
        cp = byLead & 0x07;
        cMin = 0x10000;
    }
    else
    {
        ++pos;
        return false;
    }
    // A sequence cut off by the end of the text is rejected before its missing bytes are read.
    if (pos + static_cast<size_t>(iFollow) >= text.size())
    {
        ++pos;
        return false;
    }
    for (int i = 1; i <= iFollow; ++i)
    {
        const auto byNext = static_cast<uint8_t>(text[pos + i]);
        if ((byNext & 0xC0) != 0x80)
        {
            // Stepping over the lead byte alone lets the next byte be decoded afresh: C3 41
            // becomes the replacement followed by "A".
            ++pos;
            return false;
        }
        cp = (cp << 6) | (byNext & 0x3F);
    }
    pos += static_cast<size_t>(iFollow) + 1;
    // Overlong forms, surrogates and values above 0x10FFFF are rejected only here, after pos has
    // passed the whole sequence, so each yields a single replacement.
    return cp >= cMin && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
}
} // namespace

namespace Cp1252
{
std::string ToUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char c : bytes)
    {
        AppendUtf8(out, CodePointOfByte(static_cast<uint8_t>(c)));
    }
    return out;
}

std::string FromUtf8(std::string_view utf8, char cReplacement)
{
    std::string out;
    out.reserve(utf8.size());
    size_t pos = 0;
    while (pos < utf8.size())
    {
        char32_t cp = 0;
        // pos advances on failure as well, which guarantees that the loop ends.
        const int iByte = NextCodePoint(utf8, pos, cp) ? ByteOfCodePoint(cp) : -1;
        out.push_back(iByte < 0 ? cReplacement : static_cast<char>(iByte));
    }
    return out;
}
} // namespace Cp1252
