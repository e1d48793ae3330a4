/*
 * Sorts the entries of a fixed port table into devices and turns each device into a string of port
 * characters. Detect drives the work: NextGroup finds a head, CollectGroup marks the entries
 * sharing its serial number, and BuildGroupText reads those marks back from the table. The search
 * position and group counter persist between calls, so a new search needs Reset first, then the
 * entries filled in again.
 */
#include "link/MasterSlaveDetector.h"

#include <algorithm>
#include <cstdio>

namespace
{
const char* const TEXT_COUNT_MISMATCH =
    "Die zwei Sensors\n (: Ports \"%s\"\n      und \"%s\")\nhaben die gleichen Seriennummern, aber \n"
    "die unterschiedliche Angaben fur die Anzahl von Sensors in einem Multiport-Gerät.";
}

void CMasterSlaveDetector::Reset()
{
    m_iCurrent = -1;
    m_byGroupCounter = 0;
    m_nEntries = 0;
    m_nSecondCounter = 0;
    m_aEntry.fill(PortEntry{});
}

void CMasterSlaveDetector::Detect()
{
    ClearResults();
    for (;;)
    {
        const int iHead = NextGroup();
        if (iHead < 0)
            return;
        CollectGroup(iHead);
        BuildGroupText();
    }
}

int CMasterSlaveDetector::NextGroup()
{
    // m_nEntries is set from outside, so it is clamped to the table size before it bounds the
    // loop.
    const int nUsed = std::clamp(m_nEntries, 0, ENTRIES);
    for (int i = std::max(m_iCurrent + 1, 0); i < nUsed; ++i)
    {
        PortEntry& rEntry = m_aEntry[static_cast<std::size_t>(i)];
        if (rEntry.byDeviceIndex != 1)
            continue;
        m_byGroupCounter = static_cast<uint8_t>(m_byGroupCounter + 1);
        m_iCurrent = i;
        rEntry.iMembership = MEMBERSHIP_HEAD;
        rEntry.byGroup = m_byGroupCounter;
        return i;
    }
    return -1;
}

// Returns whether all sub-units were found; Detect ignores this, so an incomplete group still gets
// its text.
bool CMasterSlaveDetector::CollectGroup(int iHead)
{
    const int nUsed = std::clamp(m_nEntries, 0, ENTRIES);
    if (iHead < 0 || iHead >= nUsed)
        return false;
    const PortEntry& rHead = m_aEntry[static_cast<std::size_t>(iHead)];
    const int nCount = rHead.byDeviceCount;
    if (nCount < 1 || nCount == UNKNOWN)
        return false;
    // One mark per device index, the head's being set at once. With a count of 3 and a member of
    // index 3 the marks read "101", so the group is incomplete until index 2 turns them into
    // "111".
    std::string strMark(static_cast<std::size_t>(nCount), '0');
    strMark.front() = '1';
    for (int i = 0; i < nUsed; ++i)
    {
        PortEntry& rEntry = m_aEntry[static_cast<std::size_t>(i)];
        // Comparing ports keeps the head from joining its own group as a member.
        if (rEntry.iSerialNumber != rHead.iSerialNumber || rEntry.byPort == rHead.byPort)
            continue;
        if (rEntry.byDeviceCount != rHead.byDeviceCount)
        {
            if (m_errorSink)
            {
                char szText[400];
                // Long port names are cut to fit the buffer.
                std::snprintf(szText, sizeof szText, TEXT_COUNT_MISMATCH, rHead.strName.c_str(),
                              rEntry.strName.c_str());
                m_errorSink(szText);
            }
            // Entries joined before the mismatch keep their membership and group number.
            return false;
        }
        rEntry.iMembership = MEMBERSHIP_MEMBER;
        rEntry.byGroup = rHead.byGroup;
        // A device index outside the device's count marks nothing.
        if (rEntry.byDeviceIndex >= 1 && rEntry.byDeviceIndex <= nCount)
            strMark[static_cast<std::size_t>(rEntry.byDeviceIndex - 1)] = '1';
    }
    return strMark.find('0') == std::string::npos;
}

// Members follow the head in table order: head '5' with members '3' and '4' gives "534".
void CMasterSlaveDetector::BuildGroupText()
{
    if (m_iCurrent < 0 || m_iCurrent >= ENTRIES)
        return;
    const PortEntry& rHead = m_aEntry[static_cast<std::size_t>(m_iCurrent)];
    std::string strText(1, static_cast<char>(rHead.byPort));
    const int nUsed = std::clamp(m_nEntries, 0, ENTRIES);
    for (int i = 0; i < nUsed; ++i)
    {
        const PortEntry& rEntry = m_aEntry[static_cast<std::size_t>(i)];
        if (i != m_iCurrent && rEntry.iMembership == MEMBERSHIP_MEMBER && rEntry.byGroup == rHead.byGroup)
            strText.push_back(static_cast<char>(rEntry.byPort));
    }
    m_astrResults.push_back(strText);
}

bool CMasterSlaveDetector::IsPortInGroup(uint8_t byPort) const
{
    const int nUsed = std::clamp(m_nEntries, 0, ENTRIES);
    for (int i = 0; i < nUsed; ++i)
    {
        const PortEntry& rEntry = m_aEntry[static_cast<std::size_t>(i)];
        if (rEntry.byPort == byPort &&
            (rEntry.iMembership == MEMBERSHIP_HEAD || rEntry.iMembership == MEMBERSHIP_MEMBER))
            return true;
    }
    return false;
}
