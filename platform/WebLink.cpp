/*
 * Turns address text into a URL, refuses it unless its scheme is one of three, and hands it to the
 * installed opener or, when there is none, to the desktop.
 */
#include "platform/WebLink.h"

#include <QDesktopServices>

#include <utility>

namespace
{

WebLinkOpener& InstalledOpener()
{
    static WebLinkOpener opener;
    return opener;
}

} // namespace

QUrl WebLinkUrl(const QString& strAddress)
{
    const QString strTrimmed = strAddress.trimmed();
    if (strTrimmed.isEmpty())
        return QUrl();
    // An absolute path comes out of this as a file URL, so the scheme is checked on the result and
    // not on the text.
    const QUrl url = QUrl::fromUserInput(strTrimmed);
    const QString strScheme = url.scheme().toLower();
    if (!url.isValid() || (strScheme != u"http" && strScheme != u"https" && strScheme != u"mailto"))
        return QUrl();
    return url;
}

bool OpenWebLink(const QString& strAddress)
{
    const QUrl url = WebLinkUrl(strAddress);
    if (!url.isValid())
        return false;
    const WebLinkOpener& opener = InstalledOpener();
    return opener ? opener(url) : QDesktopServices::openUrl(url);
}

WebLinkOpener InstallWebLinkOpener(WebLinkOpener opener)
{
    return std::exchange(InstalledOpener(), std::move(opener));
}
