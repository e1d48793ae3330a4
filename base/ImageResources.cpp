/*
 * Turns resource numbers into Qt resource paths. An unknown number yields an empty string, which
 * callers such as CLedButton::LoadStateIcon test before loading.
 */
#include "base/ImageResources.h"

#include <array>
#include <utility>

QString BitmapResourcePath(int nResourceId)
{
    if (nResourceId == IDB_LOGO)
        return QStringLiteral(":/tq7/images/logo.png");
    return QString();
}

QString IconResourcePath(int nResourceId)
{
    // The array size must grow with each new row: a seventh row does not compile while it says 6.
    static constexpr std::array<std::pair<int, const char*>, 6> kIcons{{
        {IDI_LED_OFF, ":/tq7/images/led_off.png"},
        {IDI_LED_YELLOW, ":/tq7/images/led_yellow.png"},
        {IDI_LED_ON, ":/tq7/images/led_green.png"},
        {IDI_LED_RED, ":/tq7/images/led_red.png"},
        {IDI_LED_BUSY, ":/tq7/images/led_busy.png"},
        {IDI_LED_BLUE, ":/tq7/images/led_blue.png"},
    }};
    for (const auto& [nId, pszPath] : kIcons)
    {
        if (nId == nResourceId)
            return QString::fromLatin1(pszPath);
    }
    return QString();
}

QString LicenceTextPath(bool bGerman)
{
    return bGerman ? QStringLiteral(":/tq7/licence/licence_de.txt")
                   : QStringLiteral(":/tq7/licence/licence_en.txt");
}
