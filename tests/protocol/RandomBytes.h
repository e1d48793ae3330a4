#pragma once

#include <random>
#include <string>

// Up to nMaxLen bytes of any value, drawn from the test's seeded generator so a failure repeats.
inline std::string RandomBytes(std::mt19937& rng, size_t nMaxLen)
{
    std::string bytes(std::uniform_int_distribution<size_t>(0, nMaxLen)(rng), '\0');
    for (char& c : bytes)
    {
        c = static_cast<char>(rng() & 0xFF);
    }
    return bytes;
}
