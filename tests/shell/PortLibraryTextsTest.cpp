// The port library keeps the baud-rate texts in its own table (it has no string table below the
// user interface); the string table must hold the same texts under the same ids.
#include <gtest/gtest.h>

#include "ports/BaudRates.h"
#include "ports/DevicePermission.h"
#include "ports/PortDefs.h"
#include "base/LangStrings.h"
#include "base/PortErrorText.h"

TEST(PortLibraryTexts, BaudRateTextsMatchTheStringTable)
{
    for (const SBaudRateText& row : BaudRateTable())
    {
        SCOPED_TRACE(row.nRate);
        bool bFound = false;
        EXPECT_EQ(LoadResourceString(row.nStringId, &bFound).toStdString(), row.pszText);
        EXPECT_TRUE(bFound);
    }
}

// A device the user may not open: every language names the node, the group that owns it (here
// /dev/null's) and what the user must do; placeholders in the node stays text.
TEST(PortLibraryTexts, PermissionRefusalNamesNodeGroupAndRemedy)
{
    struct SRow
    {
        int iLanguage;
        const char* pszRemedy;
    };
    const SRow rows[] = {{LANG_GERMAN, "melden Sie sich danach ab und wieder an"},
                         {LANG_ENGLISH, "log out and log in again"},
                         {LANG_FRENCH, "reconnectez-vous"}};
    const std::string strGroup = DeviceGroupName("/dev/null");
    ASSERT_FALSE(strGroup.empty());
    for (const SRow& row : rows)
    {
        SCOPED_TRACE(row.iLanguage);
        SetLanguageOffset(row.iLanguage);
        const QString strText = FormatPortErrorText(IDS_PORT_NO_PERMISSION, "/dev/null");
        EXPECT_TRUE(strText.contains(QStringLiteral("/dev/null")));
        EXPECT_TRUE(strText.contains(QString::fromStdString(strGroup)));
        EXPECT_TRUE(strText.contains(QString::fromUtf8(row.pszRemedy))) << strText.toStdString();
        EXPECT_FALSE(strText.contains(QStringLiteral("%s")));
    }
    SetLanguageOffset(LANG_GERMAN);
    const QString strOdd = FormatPortErrorText(IDS_PORT_NO_PERMISSION, "/tmp/%s%d");
    EXPECT_TRUE(strOdd.contains(QStringLiteral("/tmp/%s%d")));
    EXPECT_FALSE(strOdd.contains(QString::fromStdString(strGroup) + QStringLiteral("%d")));
    // The other failures keep the library's texts.
    EXPECT_EQ(FormatPortErrorText(IDS_PORT_IN_USE, "/dev/null"), LoadResourceString(IDS_PORT_IN_USE));
}
