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

// Removes the doubling of the start byte from a wire text, as the link does on receipt.
inline std::string Unstuff(const std::string& wire)
{
    std::string frame;
    for (size_t i = 0; i < wire.size(); ++i)
    {
        frame.push_back(wire[i]);
        if (i > 0 && wire[i] == '\x02' && i + 1 < wire.size() && wire[i + 1] == '\x02')
        {
            ++i;
        }
    }
    return frame;
}
