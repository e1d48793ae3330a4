// The port library keeps the baud-rate texts in its own table (it has no string table below the
// user interface); the string table must hold the same texts under the same ids.
#include <gtest/gtest.h>

#include "ports/BaudRates.h"
#include "shell/LangStrings.h"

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
