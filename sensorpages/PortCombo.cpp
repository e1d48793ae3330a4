/*
 * Fills a combo box with port names and selects one by its display name. FillPortCombo refreshes
 * the port list first, so that the entries and the display name looked up afterwards follow the
 * current ports.
 */
#include "sensorpages/PortCombo.h"

#include <QComboBox>

#include "ports/PortLists.h"
#include "ports/ProcessPortList.h"

void FillPortCombo(QComboBox& combo, const std::string& strPortName, bool bClear)
{
    RefreshPortList();
    FillPortComboItems(combo, bClear);
    SelectPortComboEntry(combo, GetProcessPortList().GetDisplayNameOf(strPortName));
}

void FillPortComboItems(QComboBox& combo, bool bClear)
{
    FillPortComboItems(combo, GetOfferedPortNames(), bClear);
}

void FillPortComboItems(QComboBox& combo, const std::vector<std::string>& names, bool bClear)
{
    if (bClear)
    {
        combo.clear();
    }
    for (const std::string& strName : names)
    {
        combo.addItem(QString::fromStdString(strName));
    }
}

int SelectPortComboEntry(QComboBox& combo, const std::string& strDisplayName)
{
    // A prefix search from the start that ignores letter case, as the port names are typed.
    const int iIndex = combo.findText(QString::fromStdString(strDisplayName), Qt::MatchStartsWith);
    // findText gives -1 when nothing matches, and setting that index leaves the box with no
    // selection.
    combo.setCurrentIndex(iIndex);
    return iIndex;
}
