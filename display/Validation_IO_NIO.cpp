/*
 * Compares the measured values of two conditions with their entered limits and keeps what was
 * compared in one process-wide record. Execute starts both results at pass and clears a
 * condition's result when a limit is broken, so a later limit cannot turn a fail back into a pass.
 * Each run overwrites the record that LastRecord hands out by reference.
 */
#include "display/Validation_IO_NIO.h"

#include "platform/MessageBoxService.h"

#include <cfloat>
#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace
{
SIoNioRecord g_lastRecord;

// String ids of the measurand names: "Kanal A".."Kanal D", then the power channels.
constexpr std::array<int, IONIO_MEASURAND_COUNT> kMeasurandNameIds = {5321, 5322, 5323, 5324, 5033, 5033};

// The limits are entered with a point whatever the user's locale, so they are read in the C one.
locale_t CLocale()
{
    // Made at the first call and kept for the life of the process, so reading a limit does not
    // build a locale each time.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}
} // namespace

const SIoNioRecord& CValidation_IO_NIO::LastRecord()
{
    return g_lastRecord;
}

double CValidation_IO_NIO::ReadLimit(const QString& strLimit)
{
    QString strText = strLimit;
    // Turns "2,5" into "2.5"; at a comma strtod_l would stop and read 2.
    strText.replace(QLatin1Char(','), QLatin1Char('.'));
    const QByteArray text = strText.toLatin1();
    return strtod_l(text.constData(), nullptr, CLocale());
}

void CValidation_IO_NIO::Execute(std::uint8_t& byResult1, std::uint8_t& byResult2,
                                 const std::array<double, IONIO_MEASURAND_COUNT>& adValues, int iMeasurand1,
                                 int iMeasurand2, const QString& strLower1, const QString& strUpper1,
                                 const QString& strLower2, const QString& strUpper2)
{
    std::array<std::uint8_t, 2> abyResult{1, 1};
    // The reset leaves value and name id at 0 for a condition skipped below, while its measurand
    // index is kept as passed.
    g_lastRecord = SIoNioRecord{};
    g_lastRecord.aiMeasurand = {iMeasurand1, iMeasurand2};

    struct SLimit
    {
        int iCondition;
        bool bLower;
        const QString& strText;
    };
    const SLimit limits[] = {
        {0, true, strLower1}, {0, false, strUpper1}, {1, true, strLower2}, {1, false, strUpper2}};
    const std::array<int, 2> aiMeasurand{iMeasurand1, iMeasurand2};
    // An empty limit is the widest that a sensor's single-precision limit can hold.
    const QString strNoLimit = QString::asprintf("%.9e", static_cast<double>(FLT_MAX));

    for (const SLimit& limit : limits)
    {
        QString strText = limit.strText;
        if (strText.isEmpty())
            strText = limit.bLower ? QLatin1Char('-') + strNoLimit : strNoLimit;
        const int iMeasurand = aiMeasurand[static_cast<std::size_t>(limit.iCondition)];
        if (iMeasurand < 0)
            continue;
        // The index is tested before it is used in adValues and kMeasurandNameIds, which have six
        // entries.
        if (iMeasurand >= IONIO_MEASURAND_COUNT)
        {
            CMessageBoxService::Show(nullptr, QStringLiteral("one of measurands for IO/NIO Control cannot be defined"),
                                     EBoxButtons::Ok, EBoxIcon::None);
            continue;
        }
        const auto nMeasurand = static_cast<std::size_t>(iMeasurand);
        const double dValue = adValues[nMeasurand];
        const auto nCondition = static_cast<std::size_t>(limit.iCondition);
        g_lastRecord.adValue[nCondition] = dValue;
        g_lastRecord.aiNameId[nCondition] = kMeasurandNameIds[nMeasurand];

        const double dLimit = ReadLimit(strText);
        // With limits 10 and 12.5 a value of 12.5 passes, since 12.5 < 12.5 is false, and 12.6
        // sets the result to 0.
        if (limit.bLower ? dLimit > dValue : dLimit < dValue)
            abyResult[nCondition] = 0;
    }
    byResult1 = abyResult[0];
    byResult2 = abyResult[1];
}
