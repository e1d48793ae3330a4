/*
 * Turns doubles into display text and typed text back into doubles. Output is formatted with a
 * decimal point first and localised afterwards; input is brought to a point first and parsed
 * afterwards, so the parser and the formatter handle one form only. Nothing is kept between calls:
 * the one outside value read is g_iLanguageOffset, when a caller passes language -1.
 */
#include "base/NumberText.h"

#include "base/LangStrings.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>

namespace
{

constexpr int kMaxDecimals = 7;

int ResolveLanguage(int iLanguage)
{
    return iLanguage == -1 ? g_iLanguageOffset : iLanguage;
}

// Every number the text layer prints goes through to_chars, which formats exactly as printf's
// "%.Nf" does in the "C" locale, independent of the process locale.
QString FormatFixed(double dValue, int iDecimals)
{
    std::array<char, 400> acBuffer{}; // DBL_MAX in fixed notation with 7 decimals fits
    const auto result = std::to_chars(acBuffer.data(), acBuffer.data() + acBuffer.size(), dValue,
                                      std::chars_format::fixed, iDecimals);
    // The longest result is 318 characters: a sign, the 309 integer digits of DBL_MAX, the point
    // and 7 decimals.
    if (result.ec != std::errc())
        return QString();
    // to_chars writes no terminating null, so the length has to come from result.ptr.
    return QString::fromLatin1(acBuffer.data(), result.ptr - acBuffer.data());
}

bool ConsistsOnlyOf(const QString& strText, QStringView chars)
{
    return std::all_of(strText.begin(), strText.end(), [chars](QChar c) { return chars.contains(c); });
}

} // namespace

QChar DecimalSeparatorOf(int iLanguage)
{
    switch (ResolveLanguage(iLanguage))
    {
    case LANG_GERMAN:
    case LANG_FRENCH:
    case LANG_SPANISH:
    case 4000:
        return u',';
    case LANG_ENGLISH:
        return u'.';
    default:
        return QChar();
    }
}

QString LocalizeDecimalSeparator(const QString& strText, int iLanguage)
{
    QString strOut = strText;
    const QChar separator = DecimalSeparatorOf(iLanguage);
    // A null separator matches neither branch, which leaves the text as it came.
    if (separator == u',')
        strOut.replace(u'.', u',');
    else if (separator == u'.')
        strOut.replace(u',', u'.');
    return strOut;
}

QString FormatNumber(QString& strText, double dValue, int iDecimals, int iLanguage)
{
    strText = FormatFixed(dValue, std::clamp(iDecimals, 0, kMaxDecimals));
    const int iResolved = ResolveLanguage(iLanguage);
    // With a comma language, -0.004 at 2 decimals goes from "-0.00" to "-0,00" and leaves as
    // "0,00", so the zero test has to accept both separators. Negative zero is not less than 0.0
    // and needs the second branch.
    if (iResolved != LANG_ENGLISH)
        strText = LocalizeDecimalSeparator(strText, iResolved);

    // A value that rounds to zero must not read as "-0,00".
    if (dValue < 0.0 && ConsistsOnlyOf(strText, u"-0.,"))
        strText.remove(0, 1);
    else if (dValue == 0.0 && strText.startsWith(u'-'))
        strText.remove(0, 1);
    return strText;
}

QString FormatNumber(double dValue, int iDecimals, int iLanguage)
{
    QString strText;
    return FormatNumber(strText, dValue, iDecimals, iLanguage);
}

QString NormalizeNumberText(const QString& strText)
{
    if (strText.startsWith(u','))
        return strText;
    QString strOut = strText;
    strOut.replace(u',', u'.');
    return strOut;
}

double ReadNumberText(const QString& strText)
{
    const std::string strUtf8 = NormalizeNumberText(strText).toStdString();
    const char* pBegin = strUtf8.data();
    const char* const pEnd = pBegin + strUtf8.size();
    // from_chars does not skip leading white space itself.
    while (pBegin != pEnd && (*pBegin == ' ' || (*pBegin >= '\t' && *pBegin <= '\r')))
        ++pBegin;
    // In "+-5" the plus stays, so parsing fails and gives 0.0 instead of -5.
    if (pBegin != pEnd && *pBegin == '+' && pBegin + 1 != pEnd && *(pBegin + 1) != '-')
        ++pBegin; // from_chars takes a minus sign but no plus sign
    double dValue = 0.0;
    const auto result = std::from_chars(pBegin, pEnd, dValue);
    // This error code covers overflow and underflow alike and leaves dValue untouched, so the text
    // is parsed again.
    if (result.ec == std::errc::result_out_of_range)
    {
        // Too large or too small for a double: the wider type gives infinity or zero with its sign.
        long double ldValue = 0.0L;
        if (std::from_chars(pBegin, pEnd, ldValue).ec == std::errc())
            return static_cast<double>(ldValue);
        return 0.0;
    }
    return result.ec == std::errc() ? dValue : 0.0;
}

int CountDecimals(const QString& strText)
{
    const QString strNormal = NormalizeNumberText(strText);
    const qsizetype iPoint = strNormal.indexOf(u'.');
    if (iPoint < 0)
        return 0;
    // "12,50" has its point at index 2 of 5 characters, which gives 5 - 2 - 1 = 2.
    return static_cast<int>(std::min<qsizetype>(strNormal.size() - iPoint - 1, kMaxDecimals));
}

double RoundToDecimals(double dValue, int n)
{
    static constexpr std::array<double, 16> adPowers = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    // Keeps n inside the table of powers.
    if (n < 0 || n >= static_cast<int>(adPowers.size()))
        return dValue;
    // Halves go up, not away from zero: with n = 0, 2.5 becomes 3 and -2.5 becomes -2.
    return std::floor(dValue * adPowers[n] + 0.5) / adPowers[n];
}

QString IntToString(int iValue)
{
    return QString::number(iValue);
}
