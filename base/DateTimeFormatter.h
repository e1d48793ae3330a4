#pragma once

#include <QString>

#include <cstdint>

// Date, time and weekday texts of the status bar, the printout, the sensor log and the CSV
// headers, in the four user-interface languages. Built on the stack for one use.
//
// The language codes and the current language are shared by all formatters; every construction
// sets them. Callers pass 0, 1000, 2000 and, for Spanish, 1000 (status bar, sensor log: English
// texts) or 3000 (printout).
class CDateTimeFormatter
{
public:
    CDateTimeFormatter(int iCodeGerman, int iCodeEnglish, int iCodeFrench, int iCodeSpanish,
                       int iCurrentLanguage, int iShortYear, bool bAmPmWithM);

    // Takes the current time and formats its date and time.
    void UpdateNow(int iShortYear, bool bAmPmWithM);

    // The local date of a time (seconds since 1970), through FormatDateDMY.
    QString FormatDate(std::int64_t tTime, int iShortYear);
    // "05.03.2026" (German, French, Spanish) or "03/05/2026" (English); the two-digit year with
    // iShortYear = 1; "F:DATE234" outside 1..31, 1..12, 1970..3000.
    QString FormatDateDMY(int iDay, int iMonth, int iYear, int iShortYear);
    // The local time of a time, through FormatTimeHms.
    QString FormatTime(std::int64_t tTime, bool bAmPmWithM) const;
    // "So".."Sa" or "Sonntag".."Samstag" in the current language; "F:WDAY987" when the language
    // matches none of the codes or the time cannot be converted.
    QString FormatWeekday(std::int64_t tTime, bool bLongForm) const;

    const QString& TimeText() const { return m_strTime; }
    const QString& DateText() const { return m_strDate; }
    std::int64_t Time() const { return m_tTime; }
    bool IsValid() const { return m_bValid; }

    // The shared current language, as FormatTimeHms reads it.
    static int CurrentLanguage() { return s_iCurrentLanguage; }
    static void SetCurrentLanguage(int iLanguage) { s_iCurrentLanguage = iLanguage; }

private:
    QString m_strTime = QStringLiteral("06:06:06");
    QString m_strDate = QStringLiteral("06.06.06");
    std::int64_t m_tTime = 0;
    bool m_bAmPmWithM = false;
    bool m_bValid = false;
    int m_bShortYear = 0;

    static int s_iCodeGerman;
    static int s_iCodeEnglish;
    static int s_iCodeFrench;
    static int s_iCodeSpanish;
    static int s_iCurrentLanguage;
};

// The local time of tTime in the given language, with or without seconds; the shared current
// language is changed for this call only.
QString FormatTimeText(int iLanguage, std::int64_t tTime, bool bWithSeconds, bool bAmPmWithM);

// " 14:05:09  Uhr" (German), " 02:05:09 PM " (English), " 14.05.09  h" (French),
// " 14:05:09  h" (Spanish), by the shared current language; "F:TIME654" outside 0..23, 0..59.
QString FormatTimeHms(int iHour, int iMinute, int iSecond, bool bAmPmWithM);
QString FormatTimeHm(int iHour, int iMinute, bool bAmPmWithM);

// " AM" or " PM" (" A" / " P" without the M) and the hour turned to the 12-hour clock.
void AppendAmPm(int& iHour, QString& strText, bool bAmPmWithM);
