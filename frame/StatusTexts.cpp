/*
 * Turns a status id into the text for the status bar. Plain messages come straight from the
 * language strings, while the progress message is assembled from the writer's numbers, and an
 * unknown id gets a fixed text.
 */
#include "frame/StatusTexts.h"

#include "base/LangStrings.h"
#include "base/NumberText.h"

#include <cmath>

namespace
{

// A rounded number without decimals, right-aligned in iWidth places.
QString WholeNumber(double dValue, int iWidth)
{
    // Infinity and NaN are shown as 0.
    return FormatNumber(std::isfinite(dValue) ? dValue : 0.0, 0).rightJustified(iWidth, u' ');
}

QString CsvProgressText(const SCsvProgress& progress)
{
    QString strText = LoadLangString(STATUS_CSV_PROGRESS) + u' ' + WholeNumber(progress.dPercent, 2);
    // Without a measured interval the text ends after the percentage, with the bracket closed
    // here.
    if (!progress.bRateValid)
        return strText + QStringLiteral(" %)");
    strText += QStringLiteral(" %  ") + LoadLangString(5294) + QStringLiteral(": ");
    const double dRate = std::isfinite(progress.dRateKBytesPerSecond) ? progress.dRateKBytesPerSecond : 0.0;
    // From 500 KB upwards the rate is given in MB with one decimal, so 1536 is divided down to
    // 1.5.
    if (dRate < 500.0)
        strText += WholeNumber(dRate, 0) + QStringLiteral(" KB/");
    else
        strText += FormatNumber(dRate / 1024.0, 1) + QStringLiteral(" MB/");
    return strText + LoadLangString(5190) + u')';
}

} // namespace

QString StatusMessageText(int iId, const SCsvProgress& progress)
{
    switch (iId)
    {
    case STATUS_SENSOR_READY:
    case STATUS_SENSOR_DISCONNECTED:
    case STATUS_MEASURING:
    case STATUS_WAIT_TRIGGER_START:
    case STATUS_WAIT_TRIGGER_STOP:
    case STATUS_RUN_ENDED_NO_ANSWER:
    case STATUS_RUN_ENDED_PROTOCOL_ERROR:
    case STATUS_RUN_ENDED_PORT_LOST:
    case STATUS_RUN_NOT_STARTED:
        return LoadLangString(iId);
    case STATUS_CSV_PROGRESS:
        return CsvProgressText(progress);
    default:
        return QStringLiteral("n.a. unbekannte Status Nachricht");
    }
}
