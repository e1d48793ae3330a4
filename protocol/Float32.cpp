#include "protocol/Float32.h"

#include <cmath>

CFloat32::CFloat32(const int* piExponentBits, const int* piMantissaBits)
{
    if (piExponentBits != nullptr && *piExponentBits > 0 && *piExponentBits < 31)
    {
        m_iExponentBits = *piExponentBits;
        m_iMantissaBits = 31 - m_iExponentBits;
    }
    else if (piMantissaBits != nullptr && *piMantissaBits > 0 && *piMantissaBits < 31)
    {
        m_iMantissaBits = *piMantissaBits;
        m_iExponentBits = 31 - m_iMantissaBits;
    }
    else
    {
        m_iExponentBits = 8;
        m_iMantissaBits = 23;
    }
    m_iBiasTerm = m_iExponentBits == 1 ? 1 : (1 << (m_iExponentBits - 1));
    InitLimits();
}

double CFloat32::Decode(uint8_t by0, uint8_t by1, uint8_t by2, uint8_t by3, bool bRaw)
{
    const uint32_t uPattern = (uint32_t{by0} << 24) | (uint32_t{by1} << 16) | (uint32_t{by2} << 8) | by3;
    const uint32_t uMantissaMask = (uint32_t{1} << m_iMantissaBits) - 1;
    const uint32_t uExponentMask = (uint32_t{1} << m_iExponentBits) - 1;

    const bool bNegative = (uPattern & 0x80000000u) != 0;
    const int iExponentField = static_cast<int>((uPattern >> m_iMantissaBits) & uExponentMask);
    const uint32_t uMantissaField = uPattern & uMantissaMask;

    m_iPattern = static_cast<int32_t>(uPattern);
    m_fSign = bNegative ? -1.0f : 1.0f;
    m_iExponent = iExponentField - Bias();
    m_uMantissa = (uint32_t{1} << m_iMantissaBits) + uMantissaField;

    // Scaling by a power of two is exact for every pattern of this form.
    double dValue = std::ldexp(static_cast<double>(m_uMantissa), m_iExponent - m_iMantissaBits);
    if (bNegative)
    {
        dValue = -dValue;
    }
    if (!bRaw && IsInZeroBand(dValue))
    {
        dValue = 0.0;
    }
    m_dValue = dValue;
    return dValue;
}

bool CFloat32::Encode(double dValue)
{
    m_dValue = dValue;
    if (IsInZeroBand(dValue))
    {
        StorePattern(0);
        return true;
    }

    const double dMagnitude = std::fabs(dValue);
    // Too large (or not a number at all): the largest pattern whatever the sign.
    if (!(dMagnitude < std::ldexp(1.0, Bias() + 2)))
    {
        return StoreLargest();
    }

    const double dLog2 = std::log(dMagnitude) / std::log(2.0);
    int iExponent = FloorExponent(dLog2);

    const int64_t iFull = int64_t{1} << m_iMantissaBits;
    int64_t iMantissa = static_cast<int64_t>(
        std::trunc((dMagnitude / std::ldexp(1.0, iExponent) - 1.0) * static_cast<double>(iFull)));
    // The logarithm can land a hair beside an exact power of two; keep the mantissa inside its field
    // so such a value never loses or doubles its magnitude.
    if (iMantissa < 0)
    {
        iMantissa = 0;
    }
    if (iMantissa >= iFull)
    {
        iMantissa -= iFull;
        ++iExponent;
    }

    const uint32_t uExponentMask = (uint32_t{1} << m_iExponentBits) - 1;
    // A value a hair below the saturation limit can get a logarithm rounded up to the limit's own
    // exponent, one more than the field holds; masking it would wrap the exponent to the bottom and
    // turn the largest magnitudes into zero. Such a value saturates like one at the limit.
    if (iExponent + Bias() > static_cast<int>(uExponentMask))
    {
        return StoreLargest();
    }
    const uint32_t uExponentField = static_cast<uint32_t>(iExponent + Bias()) & uExponentMask;
    const uint32_t uSign = dValue < 0 ? 0x80000000u : 0u;
    m_fSign = dValue < 0 ? -1.0f : 1.0f;
    m_iExponent = iExponent;
    m_uMantissa = static_cast<uint32_t>(iFull + iMantissa);
    StorePattern(uSign | (uExponentField << m_iMantissaBits) | static_cast<uint32_t>(iMantissa));
    return true;
}

void CFloat32::InitLimits()
{
    const uint32_t uLargest = m_iExponentBits + m_iMantissaBits >= 32
                                  ? 0xFFFFFFFFu
                                  : (uint32_t{1} << (m_iExponentBits + m_iMantissaBits)) - 1;
    const uint32_t auPattern[4] = {uLargest, 0xFFFFFFFFu, 0x00000000u, 0x80000000u};
    for (int i = 0; i < 4; ++i)
    {
        Limit& limit = m_aLimit[i];
        limit.abyPattern = {static_cast<uint8_t>(auPattern[i] >> 24),
                            static_cast<uint8_t>(auPattern[i] >> 16), static_cast<uint8_t>(auPattern[i] >> 8),
                            static_cast<uint8_t>(auPattern[i])};
        limit.dValue =
            Decode(limit.abyPattern[0], limit.abyPattern[1], limit.abyPattern[2], limit.abyPattern[3], true);
    }
    // The band reaches up to the smallest magnitudes above the two zero patterns, so those read as
    // zero as well.
    m_aLimit[LIMIT_ZERO_UPPER].dValue = Decode(0x00, 0x00, 0x00, 0x01, false);
    m_aLimit[LIMIT_ZERO_LOWER].dValue = Decode(0x80, 0x00, 0x00, 0x01, false);
}

bool CFloat32::IsInZeroBand(double dValue) const
{
    return m_aLimit[LIMIT_ZERO_LOWER].dValue <= dValue && dValue <= m_aLimit[LIMIT_ZERO_UPPER].dValue;
}

bool CFloat32::StoreLargest()
{
    const auto& aby = m_aLimit[LIMIT_LARGEST].abyPattern;
    StorePattern((uint32_t{aby[0]} << 24) | (uint32_t{aby[1]} << 16) | (uint32_t{aby[2]} << 8) | aby[3]);
    return false;
}

void CFloat32::StorePattern(uint32_t uPattern)
{
    m_iPattern = static_cast<int32_t>(uPattern);
    m_abyEncoded = {static_cast<uint8_t>(uPattern >> 24), static_cast<uint8_t>(uPattern >> 16),
                    static_cast<uint8_t>(uPattern >> 8), static_cast<uint8_t>(uPattern)};
}

// Truncation towards zero, nudged for negative logarithms so that a value whose logarithm falls a
// rounding error short of a negative integer still gets that integer as its exponent.
int CFloat32::FloorExponent(double dLog2)
{
    if (dLog2 >= 0.0)
    {
        return static_cast<int>(std::trunc(dLog2));
    }
    return static_cast<int>(std::trunc(dLog2 - 0.99999999999));
}
