// Texts the codec derives from sensor data: version and full-scale words, stator type names, block
// time stamps and the long status.
#include "protocol/BlockBytes.h"
#include "protocol/TervikSend.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <ctime>

namespace
{
// Shortens "12.50" to "12.5" and "3.00" to "3". A text without a point is left alone, or "100"
// would lose its zeros.
void StripFraction(std::string& text)
{
    if (text.find('.') == std::string::npos)
    {
        return;
    }
    // The point itself ends the search at the latest, so a position is always found and zeros left
    // of the point survive: "100.0" becomes "100." and then "100".
    const size_t nLast = text.find_last_not_of('0');
    text.erase(nLast + 1);
    if (!text.empty() && text.back() == '.')
    {
        text.pop_back();
    }
}

// A number's digits as they are read: no leading zeros but the one before a point, no zeros at the
// end of a fraction, and "0" for a word of zero digits.
std::string WithoutSurplusZeros(const std::string& strDigits)
{
    const size_t nFirst = strDigits.find_first_not_of('0');
    if (nFirst == std::string::npos)
    {
        return "0";
    }
    // One zero is put back when the point comes first after the leading zeros: "0.50" is cut to
    // ".50" and rebuilt as "0.5", while "023" simply becomes "23".
    std::string strNumber(strDigits[nFirst] == '.' ? 1 : 0, '0');
    strNumber.append(strDigits, nFirst);
    StripFraction(strNumber);
    return strNumber;
}

// Revisions up to 5, 6 to 12, and 13 upward each have their own name.
std::string PxaName(int iRev)
{
    if (iRev <= 5)
    {
        return "PXA-USB";
    }
    if (iRev <= 12)
    {
        return "PXA-USB2";
    }
    return "PXA-USB3";
}

std::string UnknownStatorName(int iStatorId)
{
    char achText[64];
    std::snprintf(achText, sizeof achText, "n.a. [Stator Typ %d]X-322421", iStatorId);
    return achText;
}

// Holds the names for both languages, so the DE and EN methods cannot drift apart in their ids.
// Revision, device kind and digital input matter for id 5 only; an id without a case gets a text
// that contains its number.
std::string StatorTypeName(int iStatorId, int iRev, int iDeviceKind, bool bHasDigitalInput, bool bGerman)
{
    switch (iStatorId)
    {
    case 1:
    case 2:
        return bGerman ? "unbekannt" : "unknown";
    case 3:
        return "MX-VELD";
    case 4:
        return "MX-RS485";
    case 5:
        // The device kind is tested first, so the revision and the digital input count only for
        // kind 1.
        if (iDeviceKind != 1)
        {
            return "HB-USB";
        }
        if (bHasDigitalInput)
        {
            return PxaName(iRev) + (bGerman ? " mit Digitaleingang" : " with digital input");
        }
        return PxaName(iRev);
    case 6:
        return "MXK-DSP";
    case 7:
        return "MX-USB";
    case 8:
        return bGerman ? "RS485 Speicher" : "RS485 memory";
    case 9:
        return "Quadrature Encoder";
    case 12:
        return bGerman ? "MX-USB" : UnknownStatorName(iStatorId);
    case 17:
        return "Quadrature Generator";
    default:
        return UnknownStatorName(iStatorId);
    }
}

constexpr const char* kDateError = "ERROR DATE TIME";

// A range check on each field, not a calendar check: the day is not compared with the length of
// the month, so 31 February passes.
bool IsPlausibleDate(const SLocalTime& t)
{
    return t.iSecond <= 60 && t.iMinute <= 60 && t.iHour <= 24 && t.iDay >= 1 && t.iDay <= 31 &&
           t.iMonth >= 1 && t.iMonth <= 12 && t.iYear >= 1970 && t.iYear <= 3000;
}

// Converts in the process's local time zone. On failure it returns false and leaves the output as
// it was.
bool ToLocalTime(int64_t iTime, SLocalTime& local)
{
    const auto tTime = static_cast<std::time_t>(iTime);
    std::tm tmLocal{};
    if (localtime_r(&tTime, &tmLocal) == nullptr)
    {
        return false;
    }
    local.iSecond = tmLocal.tm_sec;
    local.iMinute = tmLocal.tm_min;
    local.iHour = tmLocal.tm_hour;
    local.iDay = tmLocal.tm_mday;
    // The C library counts months from 0 and years from 1900, so July 2024 arrives as 6 and 124.
    // The weekday (Sunday is 0) and the day of the year are copied without such a shift.
    local.iMonth = tmLocal.tm_mon + 1;
    local.iYear = tmLocal.tm_year + 1900;
    local.iWeekDay = tmLocal.tm_wday;
    local.iYearDay = tmLocal.tm_yday;
    local.iDst = tmLocal.tm_isdst;
    return true;
}

// Fields are printed blank-padded and the blanks then turned into zeros; '_' marks a real blank.
std::string FormatDate(const SLocalTime& t, int iLanguage)
{
    char achText[64];
    // Language 6 puts the year first, 1000 uses month/day/year with a 12-hour clock, and every
    // other value gets the day.month.year form ending in "Uhr".
    if (iLanguage == 6)
    {
        std::snprintf(achText, sizeof achText, "%4i/%2i/%2i_%2i:%2i:%2i", t.iYear, t.iMonth, t.iDay, t.iHour,
                      t.iMinute, t.iSecond);
    }
    else if (iLanguage == 1000)
    {
        // Hours 0 and 12 both show as 12, and 13 shows as 1. An hour of 24 passes the plausibility
        // check and comes out as 12 AM.
        const int iHour12 = t.iHour % 12 == 0 ? 12 : t.iHour % 12;
        const char* pszSuffix = t.iHour % 24 < 12 ? "AM" : "PM";
        std::snprintf(achText, sizeof achText, "%2i/%2i/%4i_%2i:%2i:%2i_%s", t.iMonth, t.iDay, t.iYear,
                      iHour12, t.iMinute, t.iSecond, pszSuffix);
    }
    else
    {
        std::snprintf(achText, sizeof achText, "%2i.%2i.%4i_%2i:%2i:%2i_Uhr", t.iDay, t.iMonth, t.iYear,
                      t.iHour, t.iMinute, t.iSecond);
    }
    std::string text = achText;
    // Both replacements happen in one pass with else-if; in two passes, '_' first, the real blanks
    // would turn into zeros too. "2024/ 3/ 5_ 7: 8: 9" becomes "2024/03/05 07:08:09".
    for (char& c : text)
    {
        if (c == ' ')
        {
            c = '0';
        }
        else if (c == '_')
        {
            c = ' ';
        }
    }
    return text;
}

const char* CalibrationKindName(int iKind)
{
    switch (iKind)
    {
    case 1:
        return "keine";
    case 2:
        return "Werkskalibrierung";
    case 3:
        return "Anwenderkalibrierung";
    default:
        return "undefiniert";
    }
}
} // namespace

// The top hex digit is a power of ten and the other three are the digits, with the point after the
// first: 0x0150 gives "1.5", 0x1234 "23.4", 0x2100 "100" and 0x4123 "12300". The return value is 0
// in every case; an empty text marks a word without a value.
int CTervik_Send::TerSend_VersionText(std::string& text, uint32_t uWord)
{
    text.clear();
    // Rejects 0xFFFF and anything larger, which also guarantees that the word prints as exactly
    // four hex digits.
    if (uWord > 0xFFFE)
    {
        return 0;
    }
    char achHex[8];
    std::snprintf(achHex, sizeof achHex, "%04x", static_cast<unsigned>(uWord));
    // Skips the first hex digit, which is the exponent. Digits a to f are not converted, so 0x0a12
    // yields "a.12".
    const std::string digits(achHex + 1, 3);
    const int iExponent = static_cast<int>(uWord >> 12);

    switch (iExponent)
    {
    case 0:
        text = digits.substr(0, 1) + "." + digits.substr(1);
        break;
    case 1:
        text = digits.substr(0, 2) + "." + digits.substr(2);
        break;
    case 2:
        text = digits + ".0";
        break;
    case 3:
        text = digits + "0.0";
        break;
    default:
        // From exponent 4 on the point lies beyond the three digits, so zeros fill up the number:
        // exponent 4 appends two.
        text = digits + std::string(static_cast<size_t>(iExponent - 2), '0');
        break;
    }

    text = WithoutSurplusZeros(text);
    return 0;
}

// Gets the number by way of the text, so both follow the same rules: 0x1234 gives 23.4. A result
// of 0.0 can mean a real zero, an empty text or one that does not start as a number.
double CTervik_Send::TerSend_FullScaleValue(uint32_t uWord)
{
    std::string text;
    TerSend_VersionText(text, uWord);
    if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text.front())) || text.front() == '.'))
    {
        return 0.0;
    }
    double dValue = 0.0;
    // from_chars ignores the locale, so the point is read as a decimal point whatever language the
    // process runs in.
    const auto result = std::from_chars(text.data(), text.data() + text.size(), dValue);
    return result.ec == std::errc() ? dValue : 0.0;
}

void CTervik_Send::TerSend_StatorTypeName(std::string& text, int iStatorId, int iRev, int iDeviceKind,
                                          bool bHasDigitalInput, int iLanguageOffset)
{
    // Offsets 0, 2000 and 3000 select the German names, all others the English ones.
    const bool bGerman = iLanguageOffset == 0 || iLanguageOffset == 2000 || iLanguageOffset == 3000;
    if (bGerman)
    {
        TerSend_StatorTypeNameDE(text, iStatorId, iRev, iDeviceKind, bHasDigitalInput);
    }
    else
    {
        TerSend_StatorTypeNameEN(text, iStatorId, iRev, iDeviceKind, bHasDigitalInput);
    }
}

void CTervik_Send::TerSend_StatorTypeNameDE(std::string& text, int iStatorId, int iRev, int iDeviceKind,
                                            bool bHasDigitalInput)
{
    text = StatorTypeName(iStatorId, iRev, iDeviceKind, bHasDigitalInput, true);
}

void CTervik_Send::TerSend_StatorTypeNameEN(std::string& text, int iStatorId, int iRev, int iDeviceKind,
                                            bool bHasDigitalInput)
{
    text = StatorTypeName(iStatorId, iRev, iDeviceKind, bHasDigitalInput, false);
}

// A given pTime is the source and pLocal then only receives the result; without pTime, pLocal is
// the input. With both null the text is the error text and the result is false.
bool CTervik_Send::TerSend_DateTimeText(std::string& text, int iLanguage, std::string* pDateText,
                                        const int64_t* pTime, SLocalTime* pLocal)
{
    SLocalTime local;
    bool bValid = false;
    if (pTime != nullptr)
    {
        bValid = ToLocalTime(*pTime, local);
        // The fields are handed out before the plausibility check, so a false result can still
        // come with a filled pLocal.
        if (bValid && pLocal != nullptr)
        {
            *pLocal = local;
        }
    }
    else if (pLocal != nullptr)
    {
        local = *pLocal;
        bValid = true;
    }
    // The short circuit keeps IsPlausibleDate away from fields that were not filled.
    bValid = bValid && IsPlausibleDate(local);
    text = bValid ? FormatDate(local, iLanguage) : kDateError;
    if (pDateText != nullptr)
    {
        *pDateText = text;
    }
    return bValid;
}

// Reads the four time bytes 7..10. True means only that the reply was long enough; the date text
// may still be the error text. On false no output is touched.
bool CTervik_Send::TerSend_BlockDateText(std::string_view reply, int64_t* pTime, SLocalTime* pLocal,
                                         std::string* pDateText, uint32_t* puRaw)
{
    if (reply.size() < 11)
    {
        return false;
    }
    const uint32_t uRaw = BlockBytes::GetBigEndian(reply, 7, 4);
    // Widening from the unsigned value keeps times from 0x80000000 up positive instead of turning
    // them into dates before 1970.
    const int64_t iTime = uRaw;
    SLocalTime local;
    std::string text;
    // An implausible time is not an error here: raw 0 in a zone west of Greenwich falls in 1969,
    // gives the error text, and the raw value is still returned.
    TerSend_DateTimeText(text, 0, nullptr, &iTime, &local);
    if (pTime != nullptr)
    {
        *pTime = iTime;
    }
    if (pLocal != nullptr)
    {
        *pLocal = local;
    }
    if (pDateText != nullptr)
    {
        *pDateText = text;
    }
    if (puRaw != nullptr)
    {
        *puRaw = uRaw;
    }
    return true;
}

// A reply under 18 bytes is refused before any field of the status changes. The fields come from
// fixed offsets, and the description is built only on request.
bool CTervik_Send::TerSend_DecodeStatusLong(std::string_view reply, SStatusLong& status,
                                            std::string* pDescription)
{
    if (reply.size() < 18)
    {
        return false;
    }
    // char may be signed, so without the cast a byte such as 0x85 could arrive as a negative
    // number.
    auto at = [&reply](size_t i) { return static_cast<uint8_t>(reply[i]); };
    const uint8_t byFlags = at(6);
    status.byAddress = at(3);
    status.byOk = at(5);
    // Byte 6 packs several fields: 0xC7 gives calibration kind 3, hence user calibration 1,
    // support info 1, digital input 0, device kind 1 and version 1. Bit 4 is not read.
    status.byCalibrationKind = byFlags & 0x03;
    status.byUserCalibration = status.byCalibrationKind == 3 ? 1 : 0;
    status.bySupportInfo = (byFlags >> 2) & 0x03;
    status.byDigitalInput = (byFlags >> 5) & 0x01;
    status.byDeviceKind = (byFlags >> 6) & 0x01;
    status.byVersion = (byFlags >> 7) & 0x01;
    status.byStatorId = at(7);
    status.byStatorRev = at(8);
    // The top bit is masked off both rotor bytes, so 0x85 reads as 5.
    status.byRotorId = at(9) & 0x7F;
    status.byRotorRev = at(10) & 0x7F;
    // A short reply ends before the watchdog byte; the previous value then stands.
    status.bWatchdogPresent = reply.size() >= 19;
    if (status.bWatchdogPresent)
    {
        status.byWatchdog = at(18);
    }

    if (pDescription != nullptr)
    {
        char achText[320];
        // snprintf cuts an overlong text to the buffer and still terminates it. The watchdog part
        // is appended afterwards to the std::string, because it exists only in replies of 19 bytes
        // or more.
        std::snprintf(achText, sizeof achText,
                      "Status: Adresse %u, OK 0x%02X, Kalibrierung %u (%s), Support %u, Digitaleingang %s, "
                      "Gerät %s, Version %s, Stator ID %u REV %u, Rotor ID %u REV %u",
                      status.byAddress, status.byOk, status.byCalibrationKind,
                      CalibrationKindName(status.byCalibrationKind), status.bySupportInfo,
                      status.byDigitalInput == 0 ? "ja" : "nein",
                      status.byDeviceKind == 0 ? "Interface" : "PXA",
                      status.byVersion == 0 ? "Hersteller" : "OEM", status.byStatorId, status.byStatorRev,
                      status.byRotorId, status.byRotorRev);
        *pDescription = achText;
        if (status.bWatchdogPresent)
        {
            *pDescription += ", Watchdog " + std::to_string(status.byWatchdog);
        }
    }
    return true;
}
