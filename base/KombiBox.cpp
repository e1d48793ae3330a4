/*
 * Extends QComboBox with numeric item data, optional sorting on insertion and its own item
 * counter, which limits the search in FindItemData.
 */
#include "base/KombiBox.h"

CKombiBox::CKombiBox(QWidget* pParent) : QComboBox(pParent) {}

int CKombiBox::SortedIndexFor(const QString& strText) const
{
    int nIndex = 0;
    // Equal texts are passed over, so duplicates keep their order of adding: "BETA" goes behind
    // "beta".
    while (nIndex < count() && itemText(nIndex).compare(strText, Qt::CaseInsensitive) <= 0)
        ++nIndex;
    return nIndex;
}

int CKombiBox::AddItem(const QString& strText, qintptr itemData)
{
    ++m_nItemCount;
    const int nBefore = count();
    const int nIndex = m_bSorted ? SortedIndexFor(strText) : nBefore;
    insertItem(nIndex, strText, QVariant::fromValue<qint64>(itemData));
    // insertItem returns nothing, so an unchanged count is the sign of a refused item.
    if (count() == nBefore)
        return CB_ERR;
    return nIndex;
}

void CKombiBox::ResetContent()
{
    m_nItemCount = 0;
    clear();
}

qintptr CKombiBox::GetItemData(int nIndex) const
{
    if (nIndex < 0 || nIndex >= count())
        return CB_ERR;
    const QVariant data = itemData(nIndex);
    return data.isValid() ? static_cast<qintptr>(data.toLongLong()) : 0;
}

int CKombiBox::FindItemData(qintptr itemData) const
{
    int nMatches = 0;
    int nFound = -1;
    for (int nIndex = 0; nIndex < m_nItemCount; ++nIndex)
    {
        const qintptr data = GetItemData(nIndex);
        if (data == itemData)
        {
            ++nMatches;
            nFound = nIndex;
        }
        // Tested after the comparison, so a search for -1 can still match the item that ends the
        // walk.
        if (data == CB_ERR)
            break;
    }
    return nMatches == 1 ? nFound : -1;
}
