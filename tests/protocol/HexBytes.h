#pragma once

#include <cstdio>
#include <sstream>
#include <string>

// "02 44 01" <-> byte string, so frames in the tests read like a protocol trace.
inline std::string HexBytes(const std::string& hex)
{
    std::istringstream in(hex);
    std::string out;
    unsigned value = 0;
    while (in >> std::hex >> value)
    {
        out.push_back(static_cast<char>(value));
    }
    return out;
}

inline std::string ToHex(const std::string& bytes)
{
    std::string out;
    char buf[4];
    for (unsigned char c : bytes)
    {
        std::snprintf(buf, sizeof buf, out.empty() ? "%02X" : " %02X", c);
        out += buf;
    }
    return out;
}
