/*
 * Checks CKombiBox and CCheckBox on their own, without the program's frame around them. The combo
 * tests add items with attached data, then look them up by data, by index and in sorted order. The
 * check box test walks start states against wanted values, because a partially checked box ignores
 * SetCheck.
 */
#include "base/CheckBox.h"
#include "base/KombiBox.h"

#include "QtPrint.h"

#include <gtest/gtest.h>

namespace
{

struct SItem
{
    const char* pszText;
    qintptr data;
};

// Empties the box first, so an item's position in the list is also its index in an unsorted box.
void Fill(CKombiBox& box, std::initializer_list<SItem> items)
{
    box.ResetContent();
    for (const SItem& item : items)
        box.AddItem(QString::fromLatin1(item.pszText), item.data);
}

TEST(KombiBox, FindItemDataLooksForExactlyOneMatch)
{
    // Data held twice gives -1 just as missing data does, so a caller cannot tell the two apart.
    // Data -1 ends the search: with 10, -1, 30 the value 30 is not reached, yet -1 itself is found
    // at index 1.
    const struct
    {
        const char* pszName;
        std::initializer_list<SItem> items;
        qintptr wanted;
        int nExpected;
    } cases[] = {
        {"single match", {{"a", 10}, {"b", 20}, {"c", 30}}, 20, 1},
        {"no match", {{"a", 10}, {"b", 20}}, 99, -1},
        {"two items with the same data", {{"a", 10}, {"b", 20}, {"c", 20}}, 20, -1},
        {"walk ends after data -1", {{"a", 10}, {"b", -1}, {"c", 30}}, 30, -1},
        {"data -1 itself is found", {{"a", 10}, {"b", -1}, {"c", 30}}, -1, 1},
        {"empty box", {}, 0, -1},
    };
    for (const auto& c : cases)
    {
        CKombiBox box;
        Fill(box, c.items);
        EXPECT_EQ(box.FindItemData(c.wanted), c.nExpected) << c.pszName;
    }
}

TEST(KombiBox, CountsAddsNotItemsAndSortsWhenAsked)
{
    CKombiBox box;
    box.setMaxCount(2);
    EXPECT_EQ(box.AddItem("a", 1), 0);
    EXPECT_EQ(box.AddItem("b", 2), 1);
    EXPECT_EQ(box.AddItem("c", 3), CB_ERR); // the box is full
    EXPECT_EQ(box.ItemCount(), 3);          // the failed add still counts
    EXPECT_EQ(box.count(), 2);
    EXPECT_EQ(box.GetItemData(2), CB_ERR); // an index the box does not have
    EXPECT_EQ(box.FindItemData(3), -1);
    box.ResetContent();
    EXPECT_EQ(box.ItemCount(), 0);
    EXPECT_EQ(box.count(), 0);

    // The expected order kN, mV/V, Nm ignores case; by character code the capital N would come
    // first.
    CKombiBox sorted;
    sorted.SetSorted(true);
    sorted.AddItem("mV/V", 5);
    sorted.AddItem("kN", 7);
    sorted.AddItem("Nm", 9);
    EXPECT_EQ(sorted.itemText(0), "kN");
    EXPECT_EQ(sorted.itemText(1), "mV/V");
    EXPECT_EQ(sorted.itemText(2), "Nm");
    EXPECT_EQ(sorted.FindItemData(9), 2); // the data went with its text
    EXPECT_EQ(sorted.FindItemData(5), 1);
}

TEST(CheckBox, IndeterminateIsNotCheckedAndStaysAsItIs)
{
    CCheckBox box;
    box.setTristate(true);
    const struct
    {
        Qt::CheckState start;
        bool bWanted;
        Qt::CheckState expected;
    } cases[] = {
        {Qt::Unchecked, true, Qt::Checked},
        {Qt::Checked, false, Qt::Unchecked},
        {Qt::Checked, true, Qt::Checked},
        {Qt::Unchecked, false, Qt::Unchecked},
        {Qt::PartiallyChecked, true, Qt::PartiallyChecked},
        {Qt::PartiallyChecked, false, Qt::PartiallyChecked},
    };
    for (const auto& c : cases)
    {
        box.setCheckState(c.start);
        box.SetCheck(c.bWanted);
        EXPECT_EQ(box.checkState(), c.expected) << c.start << " -> " << c.bWanted;
        // Qt's own isChecked() is also true for a partially checked box; IsChecked() must be false
        // there.
        EXPECT_EQ(box.IsChecked(), c.expected == Qt::Checked);
    }
}

} // namespace
