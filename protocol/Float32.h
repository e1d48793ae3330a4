#pragma once

#include <array>
#include <cstdint>

// The sensor's own 4-byte floating-point form: sign, E exponent bits, M mantissa bits (E + M = 31),
// most significant byte first. It looks like an IEEE single but every exponent field, 0 and all ones
// included, is an ordinary power of two: there are no subnormals, infinities or NaNs. Values very
// close to zero (the zero band) read as zero. Encoding truncates the mantissa; a sensor compares the
// bytes, so the rounding must stay exactly as it is.
class CFloat32
{
public:
    // A positive exponent width wins, then a positive mantissa width; otherwise 8 and 23.
    explicit CFloat32(const int* piExponentBits = nullptr, const int* piMantissaBits = nullptr);
    virtual ~CFloat32() = default;

    // The four bytes most significant first. Without bRaw a value inside the zero band (ends
    // included) reads as 0.0.
    double Decode(uint8_t by0, uint8_t by1, uint8_t by2, uint8_t by3, bool bRaw = false);

    // Converts dValue; the bytes are then available through GetEncodedBytes(). Returns false when
    // the magnitude could not be represented and the largest pattern was written instead.
    bool Encode(double dValue);

    void InitLimits();

    const std::array<uint8_t, 4>& GetEncodedBytes() const { return m_abyEncoded; }
    uint32_t GetPattern() const { return static_cast<uint32_t>(m_iPattern); }
    double GetValue() const { return m_dValue; }
    double GetZeroBandLower() const { return m_aLimit[LIMIT_ZERO_LOWER].dValue; }
    double GetZeroBandUpper() const { return m_aLimit[LIMIT_ZERO_UPPER].dValue; }
    int GetExponentBits() const { return m_iExponentBits; }
    int GetMantissaBits() const { return m_iMantissaBits; }

private:
    struct Limit
    {
        double dValue = 0.0;
        std::array<uint8_t, 4> abyPattern{};
    };
    enum LimitIndex
    {
        LIMIT_LARGEST = 0,
        LIMIT_MOST_NEGATIVE = 1,
        LIMIT_ZERO_UPPER = 2,
        LIMIT_ZERO_LOWER = 3
    };

    int Bias() const { return m_iBiasTerm - 1; }
    bool IsInZeroBand(double dValue) const;
    void StorePattern(uint32_t uPattern);
    // Writes the largest pattern (whatever the sign) and returns false: the clamped result.
    bool StoreLargest();
    static int FloorExponent(double dLog2);

    double m_dValue = 0.0;                 // last decoded or encoded value
    int32_t m_iPattern = 0;                // last 32-bit pattern decoded or encoded
    std::array<uint8_t, 4> m_abyEncoded{}; // last encoded bytes, most significant first
    float m_fSign = 1.0f;                  // +1 or -1
    int32_t m_iExponent = 0;               // unbiased exponent of the last value
    int32_t m_iExponentBits = 8;
    int32_t m_iBiasTerm = 128; // 2^(E-1); the bias is one less
    uint32_t m_uMantissa = 0;  // last mantissa with its implied leading bit
    int32_t m_iMantissaBits = 23;
    std::array<Limit, 4> m_aLimit{};
    int32_t m_iReserved = 0;
};
