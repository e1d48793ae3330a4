// The protocol's small code tables: identification alphabet, byte helpers, accuracy classes, pulse,
// filter and rate codes, quantity letters and sensor error names.
#include "protocol/BlockBytes.h"
#include "protocol/TervikSend.h"

#include <string_view>

namespace
{
// Identification texts carry six bits per character.
constexpr std::string_view kAlphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ?";
// This is the position of '?' in kAlphabet, so a character that cannot be coded reads back as a
// question mark. Alphabet and constant have to change together.
constexpr uint8_t kUnknownCharCode = 63;

// One row per class; the text and the value state the same number, and the row's position is
// handed out as the index.
struct AccuracyClass
{
    int iCode;
    const char* pszText;
    double dValue;
};
// Callers receive the row position, so inserting or reordering rows changes the indices they get.
constexpr AccuracyClass kAccuracyClasses[] = {
    {40, "3.0", 3.0},    {60, "2.0", 2.0},  {80, "1.0", 1.0},    {100, "0.5", 0.5}, {120, "0.3", 0.3},
    {140, "0.25", 0.25}, {160, "0.2", 0.2}, {180, "0.15", 0.15}, {200, "0.1", 0.1}, {220, "0.05", 0.05}};

struct PulseCode
{
    int iCode;
    int iPulses;
};
// The position is handed out here too and is not the code: code 20 stands at index 8.
constexpr PulseCode kPulseCodes[] = {{1, 6},   {2, 30},  {3, 60},  {4, 90},   {5, 120},
                                     {6, 180}, {7, 360}, {8, 720}, {20, 1000}};

// Rate index -> rate code of the start-measuring request.
constexpr uint8_t kRateCodes[] = {1, 2, 4, 5, 10, 20, 25, 27, 50, 100, 151, 200, 250};

struct ErrorCode
{
    int iCode;
    const char* pszName;
};
// The codes have gaps; one without a row, such as 1, gets kUnknownErrorName.
constexpr ErrorCode kErrorCodes[] = {
    {0, "ERROR_OK"},
    {2, "ERROR_WATCHDOG"},
    {3, "ERROR_ROTOR_GENERIC"},
    {7, "ERROR_ROTOR_INCOMP"},
    {9, "ERROR_ROTOR_NOTFOUND"},
    {12, "ERROR_ROTOR_GOTNACK"},
    {13, "ERROR_ROTOR_BAD_ECHO"},
    {14, "ERROR_ROTOR_BEEW"},
    {16, "ERROR_ROTOR_BADMEASURE"},
    {17, "ERROR_ROTOR_CS"},
    {18, "ERROR_ROTOR_NOBLOCK"},
    {20, "ERROR_CONFIG_BLOCK"},
    {40, "ERROR_BADPARMSIZE"},
    {41, "ERROR_BADCMD"},
    {43, "ERROR_BAD_PARM"},
    {45, "ERROR_CANT_OVERWR"},
    {60, "ERROR_STACK"},
    {61, "ERROR_ANGLE_OVERFLOW"},
};
constexpr const char* kUnknownErrorName = "ERROR_NOT_AVAILABLE DEFUALT ZWEIG nicht auskodiert 23435153164444";
} // namespace

// The code is the position in the alphabet: 'a' gives 0, 'A' 26, '0' 52 and the blank 62. The
// result stays below 64 and so fits six bits.
uint8_t CTervik_Send::TerSend_TextCharToCode(char c)
{
    const size_t nPos = kAlphabet.find(c);
    return nPos == std::string_view::npos ? kUnknownCharCode : static_cast<uint8_t>(nPos);
}

// Codes from 64 up give '?' as well, so decoding cannot fail, but a '?' does not tell whether the
// source was a real one.
char CTervik_Send::TerSend_TextCodeToChar(unsigned uCode)
{
    return uCode < kAlphabet.size() ? kAlphabet[uCode] : '?';
}

void CTervik_Send::TerSend_PutU32(uint64_t uValue, uint8_t abyOut[4])
{
    BlockBytes::PutU32(uValue, abyOut);
}

int16_t CTervik_Send::TerSend_GetS16(uint8_t byHigh, uint8_t byLow)
{
    // The bytes are joined unsigned and then reinterpreted as two's complement: FF FE gives -2,
    // where TerSend_GetU16 gives 65534.
    return static_cast<int16_t>(static_cast<uint16_t>((byHigh << 8) | byLow));
}

uint16_t CTervik_Send::TerSend_GetU16(uint8_t byHigh, uint8_t byLow)
{
    return static_cast<uint16_t>((byHigh << 8) | byLow);
}

// -32768 is refused as well: the sensor's signed fields are symmetric.
bool CTervik_Send::TerSend_PutS16(int iValue, uint8_t* pbyHigh, uint8_t* pbyLow)
{
    // The range is tested before anything is written, so both outputs keep their old values when
    // false is returned.
    if (iValue <= -0x8000 || iValue >= 0x8000)
    {
        return false;
    }
    // The conversion wraps modulo 65536, which yields the two's complement bits: -2 becomes
    // 0xFFFE, written as FF and FE. Either pointer may be null.
    const auto uBits = static_cast<uint16_t>(iValue);
    if (pbyHigh != nullptr)
    {
        *pbyHigh = static_cast<uint8_t>(uBits >> 8);
    }
    if (pbyLow != nullptr)
    {
        *pbyLow = static_cast<uint8_t>(uBits);
    }
    return true;
}

// An unrepresentable value (negative, or above 0xFFFF) writes 80 00 and reports false.
bool CTervik_Send::TerSend_PutU16(int64_t iValue, uint8_t* pbyHigh, uint8_t* pbyLow)
{
    return BlockBytes::PutU16(iValue, pbyHigh, pbyLow);
}

// Copies one bit and leaves the target's other bits alone. It relies on m_abyBitMask holding the
// single-bit masks in entries 0..7 and their complements in entries 8..15.
bool CTervik_Send::TerSend_CopyBit(uint8_t* pbyTarget, int iTargetBit, const uint8_t* pbySource,
                                   int iSourceBit) const
{
    // The bit limits also keep the table index within 0..15; on a refusal the target is unchanged.
    if (pbyTarget == nullptr || pbySource == nullptr || iTargetBit < 0 || iTargetBit > 7 || iSourceBit < 0 ||
        iSourceBit > 7)
    {
        return false;
    }
    if ((*pbySource & m_abyBitMask[iSourceBit]) != 0)
    {
        *pbyTarget |= m_abyBitMask[iTargetBit];
    }
    else
    {
        *pbyTarget &= m_abyBitMask[8 + iTargetBit];
    }
    return true;
}

// Looks for an exact match, not the nearest class: code 100 gives index 3 and "0.5", while 90
// falls back to the default.
void CTervik_Send::TerSend_AccuracyClassText(std::string& text, int iCode, int* piIndex, double* pdValue)
{
    // The default value equals that of code 40, so only index -1 or the "(def)" text tells an
    // unknown code from a real 3.0.
    int iIndex = -1;
    const char* pszText = "(def) 3.0";
    double dValue = 3.0;
    for (int i = 0; i < static_cast<int>(std::size(kAccuracyClasses)); ++i)
    {
        if (kAccuracyClasses[i].iCode == iCode)
        {
            iIndex = i;
            pszText = kAccuracyClasses[i].pszText;
            dValue = kAccuracyClasses[i].dValue;
            break;
        }
    }
    text = pszText;
    if (piIndex != nullptr)
    {
        *piIndex = iIndex;
    }
    if (pdValue != nullptr)
    {
        *pdValue = dValue;
    }
}

void CTervik_Send::TerSend_PulseCount(std::string& text, int iCode, int* piIndex, int* piPulses)
{
    // Unknown codes report -2 here, not -1 as in the accuracy lookup. The count of 60 is also what
    // code 3 gives, so the index has to be tested to tell them apart.
    int iIndex = -2;
    int iPulses = 60;
    for (int i = 0; i < static_cast<int>(std::size(kPulseCodes)); ++i)
    {
        if (kPulseCodes[i].iCode == iCode)
        {
            iIndex = i;
            iPulses = kPulseCodes[i].iPulses;
            break;
        }
    }
    text = std::to_string(iPulses);
    if (piIndex != nullptr)
    {
        *piIndex = iIndex;
    }
    if (piPulses != nullptr)
    {
        *piPulses = iPulses;
    }
}

// Each limit belongs to the lower band: 30 gives 0, 31 gives 1, 1000 gives 2 and 1001 gives 3.
// Negative values and those above 65536 give 0.
int CTervik_Send::TerSend_FilterToCode(int64_t iHz)
{
    if (iHz <= 30)
    {
        return 0;
    }
    if (iHz <= 300)
    {
        return 1;
    }
    if (iHz <= 1000)
    {
        return 2;
    }
    if (iHz <= 65536)
    {
        return 3;
    }
    return 0;
}

// Returns one frequency per band, so a round trip is not exact: 100 Hz becomes code 1 and comes
// back as 300, 5000 Hz comes back as 3000. Unknown codes give 30.
int CTervik_Send::TerSend_CodeToFilter(int iCode)
{
    switch (iCode)
    {
    case 1:
        return 300;
    case 2:
        return 1000;
    case 3:
        return 3000;
    default:
        return 30;
    }
}

void CTervik_Send::TerSend_SetRateIndex(int iIndex)
{
    // An index outside the table is ignored without notice and the previous rate code stays in
    // force. Index 4, for example, selects rate code 10.
    if (iIndex >= 0 && iIndex < static_cast<int>(std::size(kRateCodes)))
    {
        m_byRateCode = kRateCodes[iIndex];
    }
}

// The case of the letter matters: 'd' gives 0 and 'D' gives 3. 'P' lies apart at 100 and an
// unknown letter gives -1, so the result must be checked before it indexes an array.
int CTervik_Send::TerSend_QuantityIndex(char cLetter)
{
    switch (cLetter)
    {
    case 'd':
        return 0;
    case 'A':
        return 1;
    case 'S':
        return 2;
    case 'D':
        return 3;
    case 'K':
        return 4;
    case 'W':
        return 5;
    case 'X':
        return 6;
    case 'T':
        return 7;
    case 'Y':
        return 8;
    case 'P':
        return 100;
    default:
        return -1;
    }
}

// The text is replaced in either case, so the caller learns of an unknown code only from the text.
void CTervik_Send::TerSend_ErrorName(std::string& text, int iCode)
{
    for (const ErrorCode& error : kErrorCodes)
    {
        if (error.iCode == iCode)
        {
            text = error.pszName;
            return;
        }
    }
    text = kUnknownErrorName;
}
