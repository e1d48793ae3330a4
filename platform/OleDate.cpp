#include "platform/OleDate.h"

#include <cmath>

namespace
{

const QDate kEpoch(1899, 12, 30);
constexpr double kMsPerDay = 86400000.0;
// The range the day count is defined for: 100-01-01 .. 9999-12-31.
constexpr double kMinValue = -657434.0;
constexpr double kMaxValue = 2958466.0;

} // namespace

double COleDate::FromDateTime(const QDateTime& dateTime)
{
    const qint64 nDays = kEpoch.daysTo(dateTime.date());
    const double dFraction = dateTime.time().msecsSinceStartOfDay() / kMsPerDay;
    // For days before the epoch the fraction is added to the magnitude.
    return nDays >= 0 ? static_cast<double>(nDays) + dFraction : static_cast<double>(nDays) - dFraction;
}

QDateTime COleDate::ToDateTime(double dValue)
{
    if (!std::isfinite(dValue) || dValue < kMinValue || dValue >= kMaxValue)
        return QDateTime();
    double dDays = std::trunc(dValue);
    qint64 nMs = std::llround(std::fabs(dValue - dDays) * kMsPerDay);
    if (nMs >= static_cast<qint64>(kMsPerDay))
    {
        // Rounding reached the next midnight: one whole day further from the epoch.
        nMs -= static_cast<qint64>(kMsPerDay);
        dDays += dValue >= 0 ? 1.0 : -1.0;
    }
    const QDate date = kEpoch.addDays(static_cast<qint64>(dDays));
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(static_cast<int>(nMs)));
}
