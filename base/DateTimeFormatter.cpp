/*
 * Turns times in seconds since 1970 into local date, clock and weekday texts. ToLocalTime breaks a
 * time down, then the parts are range-checked and formatted by the shared current language, which
 * must therefore be set before a call. Dates and weekdays compare that language with the four
 * shared codes, while clock texts choose their style by fixed values. Invalid input yields a
 * marker text instead of an error.
 */
#include "base/DateTimeFormatter.h"

#include <array>
#include <ctime>

int CDateTimeFormatter::s_iCodeGerman = 0;
int CDateTimeFormatter::s_iCodeEnglish = 1000;
int CDateTimeFormatter::s_iCodeFrench = 2000;
int CDateTimeFormatter::s_iCodeSpanish = 3000;
int CDateTimeFormatter::s_iCurrentLanguage = 0;

namespace
{

const QString kBadDate = QStringLiteral("F:DATE234");
const QString kBadTime = QStringLiteral("F:TIME654");
const QString kBadWeekday = QStringLiteral("F:WDAY987");

// The broken-down local time; false when the system cannot convert the value.
bool ToLocalTime(std::int64_t tTime, std::tm& local)
{
    const auto t = static_cast<std::time_t>(tTime);
    return localtime_r(&t, &local) != nullptr;
}

QString TwoDigits(int iValue)
{
    return QStringLiteral("%1").arg(iValue, 2, 10, QLatin1Char('0'));
}

struct STimeStyle
{
    QChar separator;
    bool bAmPm;
    const char* pszSuffix;
};

// The cases are literal values, so the codes handed to a constructor have no influence here. An
// unlisted language gets colons, 24 hours and no suffix.
STimeStyle TimeStyleOf(int iLanguage)
{
    switch (iLanguage)
    {
    case 0:
        return {u':', false, " Uhr"};
    case 1000:
        return {u':', true, ""};
    case 2000:
        return {u'.', false, " h"};
    case 3000:
        return {u':', false, " h"};
    default:
        return {u':', false, ""};
    }
}

QString FormatClock(int iHour, int iMinute, int iSecond, bool bWithSeconds, bool bAmPmWithM)
{
    // The range check must precede AppendAmPm, which would turn an hour of -1 into 12. Seconds are
    // not checked when they are not shown.
    if (iHour < 0 || iHour > 23 || iMinute < 0 || iMinute > 59 ||
        (bWithSeconds && (iSecond < 0 || iSecond > 59)))
        return kBadTime;
    const STimeStyle style = TimeStyleOf(CDateTimeFormatter::CurrentLanguage());
    QString strAmPm;
    // AppendAmPm also rewrites the local iHour, so it has to run before the hour is turned into
    // text: 14 becomes 2 and prints as "02" with " PM".
    if (style.bAmPm)
        AppendAmPm(iHour, strAmPm, bAmPmWithM);
    QString strText = u' ' + TwoDigits(iHour) + style.separator + TwoDigits(iMinute);
    if (bWithSeconds)
        strText += style.separator + TwoDigits(iSecond);
    // A blank always stands between the AM/PM text and the suffix.
    return strText + strAmPm + u' ' + QString::fromLatin1(style.pszSuffix);
}

using WeekdayNames = std::array<const char*, 7>;

// The tables start with Sunday because tm_wday counts from Sunday = 0; index 3 gives "Mi" here.
const WeekdayNames kShortGerman = {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"};
const WeekdayNames kLongGerman = {"Sonntag",    "Montag",  "Dienstag", "Mittwoch",
                                  "Donnerstag", "Freitag", "Samstag"};
const WeekdayNames kShortEnglish = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const WeekdayNames kLongEnglish = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                   "Thursday", "Friday", "Saturday"};
const WeekdayNames kShortFrench = {"Di", "Lu", "Ma", "Me", "Je", "Ve", "Sa"};
const WeekdayNames kLongFrench = {"Dimanche", "Lundi", "Mardi", "Mercredi", "Jeudi", "Vendredi", "Samedi"};
const WeekdayNames kShortSpanish = {"Do", "Lu", "Ma", "Mi", "Ju", "Vi", "Sá"};
const WeekdayNames kLongSpanish = {"Domingo", "Lunes", "Martes", "Miércoles", "Jueves", "Viernes", "Sábado"};

} // namespace

CDateTimeFormatter::CDateTimeFormatter(int iCodeGerman, int iCodeEnglish, int iCodeFrench, int iCodeSpanish,
                                       int iCurrentLanguage, int iShortYear, bool bAmPmWithM)
{
    // The shared language must be in place before UpdateNow, which formats at once by these
    // values.
    s_iCodeGerman = iCodeGerman;
    s_iCodeEnglish = iCodeEnglish;
    s_iCodeFrench = iCodeFrench;
    s_iCodeSpanish = iCodeSpanish;
    s_iCurrentLanguage = iCurrentLanguage;
    UpdateNow(iShortYear, bAmPmWithM);
}

void CDateTimeFormatter::UpdateNow(int iShortYear, bool bAmPmWithM)
{
    // One clock reading serves both texts, so date and time cannot fall on different sides of
    // midnight.
    const std::int64_t tNow = static_cast<std::int64_t>(std::time(nullptr));
    m_strDate = FormatDate(tNow, iShortYear);
    m_strTime = FormatTime(tNow, bAmPmWithM);
    m_tTime = tNow;
    m_bShortYear = iShortYear;
    m_bAmPmWithM = bAmPmWithM;
    m_bValid = true;
}

QString CDateTimeFormatter::FormatDate(std::int64_t tTime, int iShortYear)
{
    std::tm local{};
    // The -1 values fail the range check in FormatDateDMY and so produce its marker text.
    if (!ToLocalTime(tTime, local))
        return FormatDateDMY(-1, -1, -1, iShortYear);
    // tm_mon counts from 0 and tm_year from 1900, so 2 and 126 become March 2026.
    return FormatDateDMY(local.tm_mday, local.tm_mon + 1, local.tm_year + 1900, iShortYear);
}

QString CDateTimeFormatter::FormatDateDMY(int iDay, int iMonth, int iYear, int iShortYear)
{
    if (iDay < 1 || iDay > 31 || iMonth < 1 || iMonth > 12 || iYear < 1970 || iYear > 3000)
        return kBadDate;
    m_bShortYear = iShortYear;
    QString strYear = QString::number(iYear);
    // The range check guarantees four digits, so dropping two turns "2026" into "26"; a value
    // other than 1 keeps the full year.
    if (iShortYear == 1)
        strYear.remove(0, 2);
    // Month first applies only when the language equals the English code and not also the German
    // one; unknown languages get day first with dots.
    const bool bGermanForm = s_iCurrentLanguage == s_iCodeGerman || s_iCurrentLanguage != s_iCodeEnglish;
    const QChar separator = bGermanForm ? u'.' : u'/';
    const int iFirst = bGermanForm ? iDay : iMonth;
    const int iSecond = bGermanForm ? iMonth : iDay;
    return TwoDigits(iFirst) + separator + TwoDigits(iSecond) + separator + strYear;
}

QString CDateTimeFormatter::FormatTime(std::int64_t tTime, bool bAmPmWithM) const
{
    std::tm local{};
    if (!ToLocalTime(tTime, local))
        return FormatTimeHms(-1, -1, -1, bAmPmWithM);
    return FormatTimeHms(local.tm_hour, local.tm_min, local.tm_sec, bAmPmWithM);
}

QString CDateTimeFormatter::FormatWeekday(std::int64_t tTime, bool bLongForm) const
{
    std::tm local{};
    if (!ToLocalTime(tTime, local) || local.tm_wday < 0 || local.tm_wday > 6)
        return kBadWeekday;
    const WeekdayNames* pNames = nullptr;
    // The codes are compared in this order, so a Spanish code equal to the English one gives English.
    if (s_iCurrentLanguage == s_iCodeGerman)
        pNames = bLongForm ? &kLongGerman : &kShortGerman;
    else if (s_iCurrentLanguage == s_iCodeEnglish)
        pNames = bLongForm ? &kLongEnglish : &kShortEnglish;
    else if (s_iCurrentLanguage == s_iCodeFrench)
        pNames = bLongForm ? &kLongFrench : &kShortFrench;
    else if (s_iCurrentLanguage == s_iCodeSpanish)
        pNames = bLongForm ? &kLongSpanish : &kShortSpanish;
    else
        return kBadWeekday;
    // Names such as "Sá" are not plain ASCII, so the table bytes are read as UTF-8.
    return QString::fromUtf8((*pNames)[local.tm_wday]);
}

QString FormatTimeText(int iLanguage, std::int64_t tTime, bool bWithSeconds, bool bAmPmWithM)
{
    // FormatClock takes its language from the shared value, not from a parameter, so the value is
    // swapped here and put back below.
    const int iPrevious = CDateTimeFormatter::CurrentLanguage();
    CDateTimeFormatter::SetCurrentLanguage(iLanguage);
    std::tm local{};
    QString strText;
    if (!ToLocalTime(tTime, local))
        strText = kBadTime;
    else if (bWithSeconds)
        strText = FormatTimeHms(local.tm_hour, local.tm_min, local.tm_sec, bAmPmWithM);
    else
        strText = FormatTimeHm(local.tm_hour, local.tm_min, bAmPmWithM);
    // The three branches above all reach this line; a return added before it would leave the
    // caller's language changed.
    CDateTimeFormatter::SetCurrentLanguage(iPrevious);
    return strText;
}

QString FormatTimeHms(int iHour, int iMinute, int iSecond, bool bAmPmWithM)
{
    return FormatClock(iHour, iMinute, iSecond, true, bAmPmWithM);
}

QString FormatTimeHm(int iHour, int iMinute, bool bAmPmWithM)
{
    return FormatClock(iHour, iMinute, 0, false, bAmPmWithM);
}

// strText is replaced, not extended. The AM/PM choice must read the hour before it is converted: 0
// gives 12 AM, 12 stays 12 PM and 15 gives 3 PM.
void AppendAmPm(int& iHour, QString& strText, bool bAmPmWithM)
{
    strText = iHour >= 12 ? QStringLiteral(" PM") : QStringLiteral(" AM");
    if (!bAmPmWithM)
        strText.remove(u'M');
    if (iHour > 12)
        iHour -= 12;
    else if (iHour <= 0)
        iHour = 12;
}
