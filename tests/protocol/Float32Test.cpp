/*
 * Checks a 32-bit floating-point codec against fixed bit patterns in both directions. Small
 * helpers turn a pattern into the four bytes the codec takes, two tables pin decoding and encoding
 * separately, and a sweep then feeds decoded values back into the encoder. The format has the IEEE
 * single layout, but exponents 0 and 255 are ordinary powers of two and a narrow band around zero
 * collapses to 0.0. Encode leaves its result in the codec object, so the bytes are read after the
 * call that made them.
 */
#include "protocol/Float32.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Most significant byte first: 0x40A00000 becomes 40 A0 00 00.
std::array<uint8_t, 4> Bytes(uint32_t uPattern)
{
    return {static_cast<uint8_t>(uPattern >> 24), static_cast<uint8_t>(uPattern >> 16),
            static_cast<uint8_t>(uPattern >> 8), static_cast<uint8_t>(uPattern)};
}

double DecodePattern(CFloat32& f, uint32_t uPattern, bool bRaw = false)
{
    const auto b = Bytes(uPattern);
    return f.Decode(b[0], b[1], b[2], b[3], bRaw);
}

TEST(Float32, DecodesEveryExponentAsAnOrdinaryPowerOfTwo)
{
    // Worked example: 0x40A00000 has exponent 129 and mantissa 0x200000, so it is 1.25 * 2^(129 -
    // 127) = 5.0. With bRaw set the zero band is not applied, which is why the all-zero pattern
    // appears twice with different values.
    struct Case
    {
        uint32_t uPattern;
        bool bRaw;
        double dValue;
    } const cases[] = {
        {0x3F800000, false, 1.0},
        {0x40A00000, false, 5.0},
        {0xC1200000, false, -10.0},
        {0x3DCCCCCC, false, 0x1.999998p-4},
        {0x7F800000, false, std::ldexp(1.0, 128)},                                // no infinity
        {0x7FFFFFFF, false, (2.0 - std::ldexp(1.0, -23)) * std::ldexp(1.0, 128)}, // no NaN
        {0xFFFFFFFF, false, -(2.0 - std::ldexp(1.0, -23)) * std::ldexp(1.0, 128)},
        {0x00800000, false, std::ldexp(1.0, -126)},
        {0x00000000, false, 0.0},
        {0x80000000, false, 0.0},
        {0x00000001, false, 0.0}, // the zero band reaches one step above the zero patterns
        {0x80000001, false, 0.0},
        {0x00000002, false, (1.0 + std::ldexp(1.0, -22)) * std::ldexp(1.0, -127)},
        {0x00000000, true, std::ldexp(1.0, -127)}, // no subnormals
        {0x80000000, true, -std::ldexp(1.0, -127)},
        {0x00000001, true, (1.0 + std::ldexp(1.0, -23)) * std::ldexp(1.0, -127)},
    };
    CFloat32 f;
    for (const Case& c : cases)
    {
        // Exact comparison is sound here: a 24-bit significand with these exponents fits a double
        // without rounding.
        EXPECT_EQ(DecodePattern(f, c.uPattern, c.bRaw), c.dValue) << std::hex << c.uPattern;
    }
}

TEST(Float32, EncodesByTruncationAndSaturates)
{
    // Value of exponent 255 with all 23 mantissa bits set, the top of the range.
    const double dLargest = (2.0 - std::ldexp(1.0, -23)) * std::ldexp(1.0, 128);
    struct Case
    {
        double dValue;
        uint32_t uPattern;
        bool bResult;
    } const cases[] = {
        {1.0, 0x3F800000, true},
        {-0.75, 0xBF400000, true},
        {0.1, 0x3DCCCCCC, true}, // truncated, not rounded to ...CD
        {-0.1, 0xBDCCCCCC, true},
        {5.0, 0x40A00000, true},
        {1e-3, 0x3A83126E, true},
        {std::ldexp(1.0, 128), 0x7F800000, true},
        {dLargest, 0x7FFFFFFF, true},
        {std::ldexp(1.0, 129), 0x7FFFFFFF, false},
        // Just below the limit the logarithm rounds up to 129: saturated, not wrapped to zero.
        {std::nextafter(std::ldexp(1.0, 129), 0.0), 0x7FFFFFFF, false},
        {-std::nextafter(std::ldexp(1.0, 129), 0.0), 0x7FFFFFFF, false},
        {1e39, 0x7FFFFFFF, false},
        {-1e39, 0x7FFFFFFF, false}, // the largest pattern whatever the sign
        {std::numeric_limits<double>::infinity(), 0x7FFFFFFF, false},
        {std::numeric_limits<double>::quiet_NaN(), 0x7FFFFFFF, false},
        {0.0, 0x00000000, true},
        {1e-40, 0x00000000, true},
        {-1e-40, 0x00000000, true},
        {(1.0 + std::ldexp(1.0, -23)) * std::ldexp(1.0, -127), 0x00000000, true}, // band end included
        {(1.0 + std::ldexp(1.0, -22)) * std::ldexp(1.0, -127), 0x00000002, true},
        {-(1.0 + std::ldexp(1.0, -22)) * std::ldexp(1.0, -127), 0x80000002, true},
        {std::ldexp(1.0, -126), 0x00800000, true},
    };
    CFloat32 f;
    for (const Case& c : cases)
    {
        EXPECT_EQ(f.Encode(c.dValue), c.bResult) << c.dValue;
        // Checked after a false result too: saturation still has to leave the largest pattern in
        // the buffer.
        EXPECT_EQ(f.GetEncodedBytes(), Bytes(c.uPattern)) << c.dValue;
    }
}

TEST(Float32, EveryExactValueRoundTripsBitForBit)
{
    CFloat32 f;
    // Both ends of the mantissa range, their neighbours, the top bit alone and an alternating
    // pattern.
    const uint32_t auMantissa[] = {0x000000, 0x000001, 0x400000, 0x555555, 0x7FFFFE, 0x7FFFFF};
    for (uint32_t uSign : {0u, 0x80000000u})
    {
        for (uint32_t uExponent = 0; uExponent < 256; ++uExponent)
        {
            for (uint32_t uMantissa : auMantissa)
            {
                const uint32_t uPattern = uSign | (uExponent << 23) | uMantissa;
                const double dValue = DecodePattern(f, uPattern);
                if (dValue == 0.0)
                {
                    // Mantissas 0 and 1 at exponent 0 decode to 0.0 under either sign and encode
                    // as all zeros, so their bits cannot come back.
                    continue; // the zero band
                }
                ASSERT_TRUE(f.Encode(dValue)) << std::hex << uPattern;
                ASSERT_EQ(f.GetEncodedBytes(), Bytes(uPattern)) << std::hex << uPattern;
            }
        }
    }
}

TEST(Float32, WidthsAndZeroBand)
{
    CFloat32 f;
    EXPECT_EQ(f.GetExponentBits(), 8);
    EXPECT_EQ(f.GetMantissaBits(), 23);
    // One mantissa step is about 7e-46 here, less than the tolerance; the exact band edge is
    // pinned by the two tables.
    EXPECT_NEAR(f.GetZeroBandUpper(), 5.877472e-39, 1e-45);
    EXPECT_EQ(f.GetZeroBandLower(), -f.GetZeroBandUpper());

    // Only the mantissa width is given; the exponent takes what the sign bit leaves over, 32 - 1 -
    // 20 = 11 bits.
    const int iMantissa = 20;
    CFloat32 g(nullptr, &iMantissa);
    EXPECT_EQ(g.GetExponentBits(), 11);
    // 1.0 with bias 1023 in 11 exponent bits: 0 01111111111 000...
    EXPECT_TRUE(g.Encode(1.0));
    EXPECT_EQ(g.GetPattern(), 0x3FF00000u);
    EXPECT_EQ(g.Decode(0x3F, 0xF0, 0x00, 0x00), 1.0);
}
} // namespace
