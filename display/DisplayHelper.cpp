/*
 * Turns the text of a measured number into display text with a unit, chosen by the channel's
 * quantity letter and the size of the value. FormatValue dispatches on the letter; the quantity's
 * formatter reads the number, rejects values outside a fixed range, counts the decade and picks
 * unit, divisor and decimals, and Compose then prints the text and fills the optional details.
 * Input has to use '.' as decimal point, because the separator is localised only on output. The
 * formatters keep no state; only FormatValue looks at the borrowed settings, for the channel's
 * unit or letter.
 */
#include "display/DisplayHelper.h"

#include "base/ChannelRecord.h"
#include "base/LangStrings.h"
#include "base/NumberText.h"
#include "base/UnitTables.h"
#include "protocol/TervikSend.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace
{

const QString kNotAvailable = QStringLiteral("n.a.");
const QString kNoValue = QStringLiteral("---");

// One decade's choice: the unit, the divisor from the value to the shown number, the printed
// decimals and the decimals reported to callers (they differ in a few decades).
struct SDecadeChoice
{
    int iUnitId = -1;
    double dDivisor = 1.0;
    int iPrintDecimals = 0;
    // Goes to the caller's details only and never changes the printed text: a speed of 3000 prints
    // as "3000" but reports 1 decimal.
    int iReportDecimals = 0;
};

// The decade of a valid value: k divisions by 10 while it is at least 10; for k = 0, m
// multiplications by 10 while it is at most 1 (so 1.0 itself counts once).
struct SDecade
{
    int k = 0;
    int m = 0;
};

// The number at the start of the text with '.' as decimal point; reading stops at the first
// character that cannot belong to it. NaN when there is no number at all.
double ReadLeadingNumber(const QString& strNumber)
{
    const QByteArray text = strNumber.toLatin1();
    const char* p = text.constData();
    const char* pEnd = p + text.size();
    while (p < pEnd && (*p == ' ' || *p == '\t'))
        ++p;
    if (p < pEnd && *p == '+')
        ++p;
    double d = 0.0;
    // from_chars is independent of the locale but accepts neither leading blanks nor a '+', hence
    // the skipping above. "12.5 abc" gives 12.5, "1,5" stops at the comma and gives 1, and a
    // number too large for a double fails and ends as 0.0.
    const auto result = std::from_chars(p, pEnd, d);
    if (result.ec != std::errc())
        return 0.0; // a text that is not a number reads as 0, which is out of range
    return d;
}

// Has to pass before DecadeOf is called: an infinite value would never leave the dividing loop
// there. Zero and negative numbers fail too, so they show as "n.a.". The limits also keep the
// counts small, with k at most 15.
bool IsInRange(double v)
{
    return v >= 0.01 && v <= 9.99e15; // false for NaN as well
}

// 5000 gives k = 3 and m = 0, while 0.5 gives k = 0 and m = 1. 0.1 gives m = 2, because its first
// multiplication lands on 1.0, which is still counted.
SDecade DecadeOf(double v)
{
    SDecade s;
    double e = v;
    while (e >= 10.0)
    {
        e /= 10.0;
        ++s.k;
    }
    if (s.k == 0)
    {
        while (e <= 1.0 && e > 0.0)
        {
            e *= 10.0;
            ++s.m;
        }
    }
    return s;
}

QString PrintNumber(double dNumber, int iDecimals)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%0.*f", iDecimals, dNumber);
    return QString::fromLatin1(buffer);
}

// Prints the chosen decade, fills the details and localises the separators.
QString Compose(double v, const SDecadeChoice& choice, int iUnitIndex, double dFactor,
                SFormatDetails* pDetails)
{
    const QString strNumber = PrintNumber(v / choice.dDivisor, choice.iPrintDecimals);
    const QString strUnit = LoadLangString(choice.iUnitId);
    if (pDetails != nullptr)
    {
        // The details get the same localised number as the returned text, but without the unit.
        // Callers that return "n.a." never get this far, so their pDetails keeps whatever it held
        // before.
        pDetails->strNumber = LocalizeDecimalSeparator(strNumber);
        pDetails->strUnit = LocalizeDecimalSeparator(strUnit);
        pDetails->iUnitStringId = choice.iUnitId;
        pDetails->iUnitIndex = iUnitIndex;
        pDetails->iDecimals = choice.iReportDecimals;
        pDetails->dFactor = dFactor;
    }
    return LocalizeDecimalSeparator(strNumber + u' ' + strUnit);
}

// Formats through a decade table of a quantity whose units come from one unit table.
template <class Choose>
QString FormatByTable(const QString& strNumber, EUnitTable eTable, SFormatDetails* pDetails, Choose choose)
{
    const double v = ReadLeadingNumber(strNumber);
    if (!IsInRange(v))
        return kNotAvailable;
    // The chooser may decline a decade by returning no choice; the speed table does so for values
    // that are too large.
    const std::optional<SDecadeChoice> choice = choose(v, DecadeOf(v));
    if (!choice)
        return kNotAvailable;
    // The index is looked up from the chosen string ID, so a unit the table lacks still prints its
    // text and shows up only in the reported index and factor.
    const int iIndex = UnitIndex(eTable, choice->iUnitId);
    return Compose(v, *choice, iIndex, UnitInfo(eTable, iIndex).dFactor, pDetails);
}

// Force and mass share their decades: milli-, base, kilo- and mega-unit.
std::optional<SDecadeChoice> MetricDecade(SDecade d, const int (&aiUnit)[4], int iMegaLowReport)
{
    // Takes in 1.0 itself, since DecadeOf counts it once: 1.0 prints as "1000.0" in the
    // milli-unit, while 1.5 prints as "1.50" in the base unit.
    if (d.k == 0 && d.m >= 1)
        return SDecadeChoice{aiUnit[0], 0.001, 1, 1};
    if (d.k == 0)
        return SDecadeChoice{aiUnit[1], 1.0, 2, 2};
    if (d.k <= 2)
        return SDecadeChoice{aiUnit[1], 1.0, 1, 1};
    if (d.k == 3)
        return SDecadeChoice{aiUnit[2], 1e3, 2, 2};
    if (d.k <= 5)
        return SDecadeChoice{aiUnit[2], 1e3, 1, 1};
    // The two callers differ only in the reported decimals here: 5e6 prints "5.00" for both, but
    // force reports 2 decimals and mass 1.
    if (d.k == 6)
        return SDecadeChoice{aiUnit[3], 1e6, 2, iMegaLowReport};
    if (d.k <= 9)
        return SDecadeChoice{aiUnit[3], 1e6, 1, 1};
    // Reached from 1e10 upwards, where 5e10 prints as "50000".
    return SDecadeChoice{aiUnit[3], 1e6, 0, 0};
}

} // namespace

QString CDisplayHelper::FormatValue(int iChannel, const QString& strNumber, std::optional<char> chLetter,
                                    EFormatMode eMode, SFormatDetails* pDetails) const
{
    // Stays null without settings or for an invalid channel. Plain mode then puts "n.a." in place
    // of the unit, and the other modes fall back to 'X' unless a letter is given.
    const SChannelRecord* pRecord =
        (m_pSettings != nullptr && IsValidChannel(iChannel)) ? &(*m_pSettings)[iChannel] : nullptr;
    if (eMode == EFormatMode::Plain)
    {
        // The placeholder for a missing value is passed on without a unit.
        if (strNumber == kNoValue)
            return strNumber;
        return strNumber + u' ' + (pRecord != nullptr ? pRecord->SelectedUnitText() : kNotAvailable);
    }
    const char chUse = chLetter ? *chLetter : (pRecord != nullptr ? pRecord->m_chMeasurand : 'X');
    switch (chUse)
    {
    case 'A':
        return FormatVoltage(strNumber, pDetails);
    case 'S':
        return FormatCurrent(strNumber, pDetails);
    // The letters are case-sensitive: 'd' is the bridge ratio, 'D' the torque.
    case 'd':
        return FormatBridgeRatio(strNumber, pDetails);
    case 'D':
        return FormatTorque(strNumber, pDetails);
    case 'K':
        return FormatForce(strNumber, pDetails);
    case 'W':
        return FormatMass(strNumber, pDetails);
    case 'P':
        return FormatPower(strNumber, pDetails);
    case 'Y':
        return FormatSpeed(strNumber, pDetails);
    // Plain mode has already returned, so anything but AutoRange here means
    // AutoRangeNoTemperature. The number is then ignored and pDetails is not filled.
    case 'T':
        if (eMode == EFormatMode::AutoRange)
            return FormatTemperature(strNumber, pDetails);
        return TemperatureRangeText();
    default:
        return FormatUnknown(strNumber, pDetails);
    }
}

QString CDisplayHelper::FullScaleText(int32_t wFullScale, char chLetter, SFormatDetails* pDetails,
                                      EFormatMode eMode)
{
    std::string strNumber;
    // The mask keeps the low 16 bits, so a word that arrives sign-extended, such as -1, is read as
    // 0xFFFF.
    CTervik_Send::TerSend_VersionText(strNumber, static_cast<uint32_t>(wFullScale) & 0xFFFFu);
    // The temporary helper has no settings, so the channel passed here has no effect and the
    // quantity comes from chLetter alone.
    return CDisplayHelper().FormatValue(CHANNEL_A, QString::fromStdString(strNumber), chLetter, eMode,
                                        pDetails);
}

QString CDisplayHelper::TemperatureRangeText()
{
    return QStringLiteral("[-200 °C; 860 °C]");
}

QString CDisplayHelper::FormatTorque(const QString& strNumber, SFormatDetails* pDetails)
{
    // MN·m lies beyond the torque table: its index reads -1 and its factor 0.
    return FormatByTable(strNumber, EUnitTable::Torque, pDetails,
                         [](double, SDecade d) -> std::optional<SDecadeChoice>
                         {
                             // The values are in cN·m. 0.05 is divided by 0.1 and prints as
                             // "0.50"; 0.5 falls into the next branch and prints as "5.0".
                             if (d.k == 0 && d.m >= 2)
                                 return SDecadeChoice{5094, 0.1, 2, 2};
                             if (d.k == 0 && d.m == 1)
                                 return SDecadeChoice{5094, 0.1, 1, 1};
                             if (d.k == 0)
                                 return SDecadeChoice{5093, 1.0, 2, 2};
                             if (d.k == 1)
                                 return SDecadeChoice{5093, 1.0, 1, 1};
                             // 500 cN·m has k = 2 and prints as "5.00"; 5000 has k = 3 and prints
                             // as "50.0" in the same unit.
                             if (d.k == 2)
                                 return SDecadeChoice{5092, 100.0, 2, 2};
                             if (d.k <= 4)
                                 return SDecadeChoice{5092, 100.0, 1, 1};
                             if (d.k == 5)
                                 return SDecadeChoice{5091, 1e5, 2, 2};
                             if (d.k <= 8)
                                 return SDecadeChoice{5091, 1e5, 1, 1};
                             if (d.k == 9)
                                 return SDecadeChoice{5091, 1e5, 0, 0};
                             if (d.k <= 11)
                                 return SDecadeChoice{IDS_UNIT_MNM, 1e8, 1, 1};
                             return SDecadeChoice{IDS_UNIT_MNM, 1e8, 0, 0};
                         });
}

QString CDisplayHelper::FormatForce(const QString& strNumber, SFormatDetails* pDetails)
{
    // Static, so that the lambda below can use the array without capturing it.
    static constexpr int aiUnit[4] = {5529, 5528, 5530, 5537};
    return FormatByTable(strNumber, EUnitTable::Force, pDetails,
                         [](double, SDecade d) { return MetricDecade(d, aiUnit, 2); });
}

QString CDisplayHelper::FormatMass(const QString& strNumber, SFormatDetails* pDetails)
{
    static constexpr int aiUnit[4] = {5538, 5531, 5532, 5533};
    return FormatByTable(strNumber, EUnitTable::Mass, pDetails,
                         [](double, SDecade d) { return MetricDecade(d, aiUnit, 1); });
}

QString CDisplayHelper::FormatPower(const QString& strNumber, SFormatDetails* pDetails)
{
    // Repeats the checks of FormatByTable instead of calling it, because that would look up index
    // and factor in a unit table. Since both are fixed here, only iUnitStringId tells a caller
    // which power unit was chosen. 5000 W prints as "5.00" in unit 5106, and values from 1e10
    // upwards give "n.a.".
    const double v = ReadLeadingNumber(strNumber);
    if (!IsInRange(v))
        return kNotAvailable;
    const SDecade d = DecadeOf(v);
    SDecadeChoice choice;
    if (d.k == 0 && d.m >= 3) // exactly 0.01 W
        choice = {5107, 1.0, 1, 2};
    else if (d.k == 0 && d.m == 2)
        choice = {5107, 1.0, 2, 2};
    else if (d.k == 0 && d.m == 1)
        choice = {5107, 1.0, 1, 1};
    else if (d.k == 0)
        choice = {5107, 1.0, 2, 2};
    else if (d.k <= 2)
        choice = {5107, 1.0, 1, 1};
    else if (d.k == 3)
        choice = {5106, 1e3, 2, 2};
    else if (d.k <= 5)
        choice = {5106, 1e3, 1, 1};
    else if (d.k == 6)
        choice = {5105, 1e6, 2, 2};
    else if (d.k <= 8)
        choice = {5105, 1e6, 1, 1};
    else if (d.k == 9)
        choice = {5105, 1e6, 0, 0};
    else
        return kNotAvailable;
    // The power channels keep their own unit choice: the reported index and factor are fixed.
    return Compose(v, choice, 0, 1.0, pDetails);
}

// The input is in 1/min. 9 has k = 0 and prints as "0.15" per second, 300 prints as "300.0" and
// 3000 as "3000".
QString CDisplayHelper::FormatSpeed(const QString& strNumber, SFormatDetails* pDetails)
{
    return FormatByTable(strNumber, EUnitTable::Speed, pDetails,
                         [](double, SDecade d) -> std::optional<SDecadeChoice>
                         {
                             // Slow speeds read better per second: 1/min divided by 60.
                             if (d.k == 0)
                                 return SDecadeChoice{5103, 60.0, 2, 2};
                             if (d.k <= 2)
                                 return SDecadeChoice{5101, 1.0, 1, 1};
                             if (d.k <= 5)
                                 return SDecadeChoice{5101, 1.0, 0, 1};
                             // From 1,000,000 1/min upwards FormatByTable turns the missing choice
                             // into "n.a.".
                             return std::nullopt;
                         });
}

// One fixed unit and format at any size; the decade is ignored, but the range check of
// FormatByTable still applies.
QString CDisplayHelper::FormatVoltage(const QString& strNumber, SFormatDetails* pDetails)
{
    return FormatByTable(strNumber, EUnitTable::Voltage, pDetails,
                         [](double, SDecade) {
                             return std::optional(SDecadeChoice{5535, 1.0, 2, 2});
                         });
}

QString CDisplayHelper::FormatCurrent(const QString& strNumber, SFormatDetails* pDetails)
{
    return FormatByTable(strNumber, EUnitTable::Current, pDetails,
                         [](double, SDecade) {
                             return std::optional(SDecadeChoice{5536, 1.0, 2, 2});
                         });
}

QString CDisplayHelper::FormatBridgeRatio(const QString& strNumber, SFormatDetails* pDetails)
{
    // Three decimals, one more than voltage and current have: 2 prints as "2.000".
    return FormatByTable(strNumber, EUnitTable::Bridge, pDetails,
                         [](double, SDecade) {
                             return std::optional(SDecadeChoice{5534, 1.0, 3, 3});
                         });
}

// FormatValue comes here only in AutoRange mode; otherwise a temperature shows the fixed range
// text.
QString CDisplayHelper::FormatTemperature(const QString& strNumber, SFormatDetails* pDetails)
{
    return FormatByTable(strNumber, EUnitTable::Temperature, pDetails,
                         [](double, SDecade) {
                             return std::optional(SDecadeChoice{5539, 1.0, 2, 2});
                         });
}

// Also the fallback for letters FormatValue does not know. Whole numbers only, so 0.4 prints as
// "0".
QString CDisplayHelper::FormatUnknown(const QString& strNumber, SFormatDetails* pDetails)
{
    return FormatByTable(strNumber, EUnitTable::Unknown, pDetails,
                         [](double, SDecade) {
                             return std::optional(SDecadeChoice{5361, 1.0, 0, 0});
                         });
}
