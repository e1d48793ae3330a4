#pragma once

#include <string>
#include <string_view>

// Texts inside sensor blocks travel as Windows-1252 bytes; inside the program they are UTF-8. These
// two conversions sit at the edge of the codec, where block texts are read and written.
namespace Cp1252
{
// Every byte has a character: the five bytes Windows-1252 leaves unassigned (0x81, 0x8D, 0x8F, 0x90,
// 0x9D) map to the control characters of the same number, so a block text survives a round trip.
std::string ToUtf8(std::string_view bytes);

// Characters without a Windows-1252 byte, and malformed UTF-8 sequences, become cReplacement.
std::string FromUtf8(std::string_view utf8, char cReplacement = '?');
} // namespace Cp1252
