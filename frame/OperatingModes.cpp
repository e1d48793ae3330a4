/*
 * Turns mode ids, language offsets and clock values into what the main window stores or shows. Two
 * constant tables drive the mode part: one maps an id to its page slot and doubles as the test for
 * a valid id, the other gives the keyboard cycle, which both neighbour functions search for a
 * position. The formatters pad numbers with blanks, join them with the separators of the language
 * and then turn the blanks into zeros. The functions share no mutable state, so they can be called
 * in any order.
 */
#include "frame/OperatingModes.h"

#include <array>
#include <utility>

namespace
{

// Mode id and the view-table slot of its page, in the order the pages register.
constexpr std::array<std::pair<int, int>, 8> kModeSlots{{
    {OPMODE_BACKDROP, 7},
    {OPMODE_SENSOR_CONNECTION, 8},
    {OPMODE_SENSOR_INFORMATION, 9},
    {OPMODE_MEASURE_CONFIGURATION, 10},
    {OPMODE_DOCUMENTATION, 11},
    {OPMODE_SENSOR_CALIBRATION, 12},
    {OPMODE_MEASURE_AND_DIAGRAM, 13},
    {OPMODE_DIAGNOSTIC, 14},
}};

// The Ctrl+Tab cycle in its forward order.
constexpr std::array<int, 6> kCycle{OPMODE_SENSOR_CONNECTION,     OPMODE_SENSOR_INFORMATION,
                                    OPMODE_MEASURE_CONFIGURATION, OPMODE_DOCUMENTATION,
                                    OPMODE_SENSOR_CALIBRATION,    OPMODE_MEASURE_AND_DIAGRAM};

// Gives the index in the cycle, or -1 for an id outside it, which includes the start page and the
// diagnostic mode.
int CyclePosition(int iMode)
{
    for (std::size_t i = 0; i < kCycle.size(); ++i)
    {
        if (kCycle[i] == iMode)
            return static_cast<int>(i);
    }
    return -1;
}

// printf's "%2i": right-aligned in two places, wider numbers as they are.
QString Pad2(int iValue)
{
    return QString::number(iValue).rightJustified(2, u' ');
}

// Two-digit fields are shown with leading zeros: every blank of the joined fields becomes '0'.
QString ZeroFilled(QString strText)
{
    // Blanks that must stay, such as the outer ones or the one before "Uhr", have to be added
    // after this call.
    strText.replace(u' ', u'0');
    return strText;
}

} // namespace

bool IsOperatingMode(int iMode)
{
    return ModePageSlot(iMode) >= 0;
}

int ModePageSlot(int iMode)
{
    for (const auto& [iId, iSlot] : kModeSlots)
    {
        if (iId == iMode)
            return iSlot;
    }
    return -1;
}

int NextOperatingMode(int iMode)
{
    const int iPos = CyclePosition(iMode);
    if (iPos < 0)
        return OPMODE_SENSOR_CONNECTION;
    // The remainder closes the ring: from the last position, 5, (5 + 1) % 6 gives 0, the
    // connection page.
    return kCycle[static_cast<std::size_t>(iPos + 1) % kCycle.size()];
}

int PrevOperatingMode(int iMode)
{
    const int iPos = CyclePosition(iMode);
    if (iPos < 0)
        return OPMODE_SENSOR_CONNECTION;
    // The size is added before 1 is taken off so that the sum stays positive: position 0 gives (0
    // + 6 - 1) % 6 = 5. A plain -1 would become a huge unsigned value with the wrong remainder.
    return kCycle[static_cast<std::size_t>(iPos + static_cast<int>(kCycle.size()) - 1) % kCycle.size()];
}

int ModeToShowAgain(int iCurrentMode)
{
    // This test has to come first, because 0 is no mode either and would otherwise end at the
    // start page.
    if (iCurrentMode <= 0)
        return OPMODE_MEASURE_CONFIGURATION;
    if (!IsOperatingMode(iCurrentMode))
        return OPMODE_BACKDROP;
    return iCurrentMode;
}

int StorableLanguageOffset(int iOffset)
{
    if (iOffset == LANG_OFFSET_GERMAN || iOffset == LANG_OFFSET_ENGLISH || iOffset == LANG_OFFSET_FRENCH)
        return iOffset;
    return LANG_OFFSET_ENGLISH;
}

QString FormatFrameDate(int iDay, int iMonth, int iYear, int iLanguage)
{
    if (iDay < 1 || iDay > 31 || iMonth < 1 || iMonth > 12 || iYear < 1970 || iYear > 3000)
        return QStringLiteral("n.a.");
    const QString strYear = QString::number(iYear).rightJustified(4, u' ');
    QString strDate;
    if (iLanguage == LANG_OFFSET_ENGLISH)
        strDate = Pad2(iMonth) + u'/' + Pad2(iDay) + u'/' + strYear;
    else
        strDate = Pad2(iDay) + u'.' + Pad2(iMonth) + u'.' + strYear;
    return u' ' + ZeroFilled(strDate) + u' ';
}

QString FormatFrameTime(std::int64_t tSeconds, int iLanguage)
{
    // Whole units are cut off by integer division: 90061 seconds are 25 hours, 1 minute and 1
    // second, shown as " 01:01:01".
    const int iHours = static_cast<int>((tSeconds / 3600) % 24);
    const int iMinutes = static_cast<int>((tSeconds / 60) % 60);
    const int iSeconds = static_cast<int>(tSeconds % 60);
    const QChar separator = iLanguage == LANG_OFFSET_FRENCH ? u'.' : u':';
    return u' ' + ZeroFilled(Pad2(iHours) + separator + Pad2(iMinutes) + separator + Pad2(iSeconds));
}

QString FormatClockPane(int iHour, int iMinute, int iLanguage)
{
    switch (iLanguage)
    {
    case LANG_OFFSET_GERMAN:
        return u' ' + ZeroFilled(Pad2(iHour) + u':' + Pad2(iMinute)) + QStringLiteral(" Uhr");
    case LANG_OFFSET_ENGLISH:
    {
        // The 12-hour clock: 0 is 12 AM, 12 is 12 PM.
        const bool bPm = iHour >= 12 && iHour <= 23;
        // Hours 1 to 12 stay as they are, as does a value outside 0 to 23, which gets AM.
        int iHour12 = iHour;
        if (iHour == 0)
            iHour12 = 12;
        else if (iHour > 12 && iHour <= 23)
            iHour12 = iHour - 12;
        return u' ' + ZeroFilled(Pad2(iHour12) + u':' + Pad2(iMinute)) +
               (bPm ? QStringLiteral(" PM") : QStringLiteral(" AM"));
    }
    case LANG_OFFSET_FRENCH:
        return u' ' + ZeroFilled(Pad2(iHour) + u'.' + Pad2(iMinute));
    case LANG_OFFSET_SPANISH:
        return u' ' + ZeroFilled(Pad2(iHour) + u':' + Pad2(iMinute));
    default:
        return u' ' + ZeroFilled(Pad2(iHour) + u':' + Pad2(iMinute)) + u' ';
    }
}
