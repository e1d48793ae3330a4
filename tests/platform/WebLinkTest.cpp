/*
 * Runs a table of addresses through WebLinkUrl and OpenWebLink and compares the resulting URL, the
 * return value and what reached the opener. A recording opener stands in for the installed one, so
 * the test launches no browser or mail program.
 */
#include "platform/WebLink.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

TEST(WebLink, OnlyWebAndMailAddressesAreOpened)
{
    const struct
    {
        const char* pszAddress;
        const char* pszExpected; // empty: refused
    } cases[] = {
        {"https://www.tervik-placeholder.example", "https://www.tervik-placeholder.example"},
        {"http://example.com/a b", "http://example.com/a%20b"},
        {"mailto:info@example.com", "mailto:info@example.com"},
        {"www.example.com", "http://www.example.com"}, // an address without scheme is a web page
        {"  https://example.com  ", "https://example.com"},
        {"file:///etc/passwd", ""},
        {"/usr/bin/xterm", ""},
        {"javascript:alert(1)", ""},
        {"ftp://example.com", ""},
        {"smb://server/share", ""},
        {"", ""},
        {"n.a.", "http://n.a."}, // callers hold such placeholders back themselves
    };
    std::vector<QUrl> opened;
    // The recorder refers to the local vector, so the previous opener has to be back in place
    // before the test returns.
    const WebLinkOpener previous = InstallWebLinkOpener(
        [&opened](const QUrl& url)
        {
            opened.push_back(url);
            return true;
        });
    for (const auto& c : cases)
    {
        // Emptied for each row, so the size below is 1 for an accepted address and 0 for a refused
        // one.
        opened.clear();
        const QString strAddress = QString::fromUtf8(c.pszAddress);
        const bool bAccepted = *c.pszExpected != '\0';
        EXPECT_EQ(WebLinkUrl(strAddress).toString(QUrl::FullyEncoded).toStdString(), c.pszExpected)
            << c.pszAddress;
        EXPECT_EQ(OpenWebLink(strAddress), bAccepted) << c.pszAddress;
        EXPECT_EQ(opened.size(), bAccepted ? 1u : 0u) << c.pszAddress;
    }
    InstallWebLinkOpener(previous);
}

} // namespace
