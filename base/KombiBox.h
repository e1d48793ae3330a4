#pragma once

#include <QComboBox>

// Result of a combo-box operation that failed (no such item, item not added).
constexpr int CB_ERR = -1;

// A combo box whose items carry a number (the item data) and are found by it. It counts the
// items added since the last ResetContent itself; FindItemData looks only at that many.
class CKombiBox : public QComboBox
{
    Q_OBJECT

public:
    explicit CKombiBox(QWidget* pParent = nullptr);

    // Adds the text (at its sorted place when the box sorts) with its item data. Returns the
    // new item's index, or CB_ERR when the box did not take it; counted either way.
    int AddItem(const QString& strText, qintptr itemData);
    void ResetContent();
    // The index of the one item among the counted ones whose data equals itemData; -1 when there
    // is none or more than one. The walk ends after an item whose data is -1.
    int FindItemData(qintptr itemData) const;

    // Item data of an index; CB_ERR for an index the box does not have, 0 for an item added
    // without data.
    qintptr GetItemData(int nIndex) const;
    // Keeps the items sorted by their text (case-insensitive) as they are added.
    void SetSorted(bool bSorted) { m_bSorted = bSorted; }
    int ItemCount() const { return m_nItemCount; }

private:
    int SortedIndexFor(const QString& strText) const;

    int m_nItemCount = 0;
    bool m_bSorted = false;
};
