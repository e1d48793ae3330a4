// Port combo boxes: the offered ports in list order and the selection by display-name prefix.
#include <gtest/gtest.h>

#include <QComboBox>

#include "sensorpages/PortCombo.h"

TEST(PortCombo, FillsInOrderAndSelectsByPrefix)
{
    QComboBox combo;
    combo.addItem("old entry");
    FillPortComboItems(combo, {"COM3   USB Serial Port", "COM12   Tervik USB", "COM1   Serial"}, true);
    ASSERT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.itemText(1).toStdString(), "COM12   Tervik USB");

    struct Row
    {
        const char* pszName;
        int iIndex;
    };
    const Row rows[] = {
        {"COM12   Tervik USB", 1},
        {"com1", 1}, // a prefix in any letter case: the first entry that begins with it
        {"COM1   Serial", 2},
        {"", 0},      // the empty text selects the first entry
        {"COM7", -1}, // none
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.pszName);
        EXPECT_EQ(SelectPortComboEntry(combo, row.pszName), row.iIndex);
        EXPECT_EQ(combo.currentIndex(), row.iIndex);
    }

    FillPortComboItems(combo, {"COM4   More"}, false);
    EXPECT_EQ(combo.count(), 4);
}
