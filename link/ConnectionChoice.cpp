/*
 * Turns the result of a port search into one record to connect, plus a follow-up step for the
 * link. The function works only on its input and opens nothing itself. The branches are tried in
 * order: a single sensor or interface first, then no known port at all, then the active port, then
 * the port used last. Whatever index a branch sets passes a common range check before it is
 * returned.
 */
#include "link/ConnectionChoice.h"

#include "link/ComPortStates.h"

#include <algorithm>

namespace
{
int FirstCompatible(std::span<const SPortRecord> records)
{
    for (std::size_t i = 0; i < records.size(); ++i)
        if (records[i].m_iState == PORT_REC_COMPATIBLE)
            return static_cast<int>(i);
    return -1;
}
} // namespace

SConnectionChoice COM_ChooseConnectionRecord(const SConnectionChoiceInput& in)
{
    const auto isEmptyOrClosed = [&in](const std::string& str)
    { return str.empty() || str == in.strClosedStatus; };
    // A row kept for a port gone is no port of this search: a walk that reaches it has not found
    // its port, as at the first record without a name.
    const std::size_t nSearched =
        in.nSearchedRecords < 0 ? in.records.size()
                                : std::min(static_cast<std::size_t>(in.nSearchedRecords), in.records.size());
    // For example, with nSearchedRecords 2 and four named records, the walk ends at index 2.
    const auto endsWalk = [&](std::size_t i) { return i >= nSearched || in.records[i].m_strName.empty(); };
    SConnectionChoice choice;
    if (in.nCompatibleFound == 1 || in.bSerialNumbersAgree)
    {
        // The only compatible sensor, or the first of one interface's, unless the port connected
        // before has gone from the scan.
        if (!in.bRememberedPortMissing)
            choice.iRecord = FirstCompatible(in.records);
    }
    else if (in.strLastUsedPort.empty() && isEmptyOrClosed(in.strActivePort))
    {
        if (in.nCompatibleFound >= 1)
            choice.iRecord = FirstCompatible(in.records);
    }
    else if (!isEmptyOrClosed(in.strActivePort))
    {
        // With a port open when the search started, its index is taken over without comparing
        // names; only the range check at the end guards it.
        if (!isEmptyOrClosed(in.strStatusAtSearch))
            choice.iRecord = in.iOpenPortRecord;
        else
            for (std::size_t i = 0; i < in.records.size(); ++i)
            {
                const SPortRecord& rRecord = in.records[i];
                // Tested before the name, so a kept row that still bears the active port's name
                // counts as gone.
                if (endsWalk(i))
                {
                    choice.eAftermath = EConnectionAftermath::ActivePortGone;
                    break;
                }
                if (rRecord.m_strName == in.strActivePort)
                {
                    choice.iRecord = static_cast<int>(i);
                    break;
                }
            }
    }
    else if (!isEmptyOrClosed(in.strLastUsedPort))
    {
        for (std::size_t i = 0; i < in.records.size(); ++i)
        {
            const SPortRecord& rRecord = in.records[i];
            if (endsWalk(i))
            {
                choice.eAftermath = EConnectionAftermath::LastUsedPortGone;
                break;
            }
            // A name match that is not compatible does not stop the walk, which can then end in
            // LastUsedPortGone.
            if (rRecord.m_strName == in.strLastUsedPort && rRecord.m_iState == PORT_REC_COMPATIBLE)
            {
                choice.iRecord = static_cast<int>(i);
                break;
            }
        }
    }
    else if (in.strLastUsedPort == in.strClosedStatus)
        choice.eAftermath = EConnectionAftermath::CompleteWithoutPort;
    else
        choice.eAftermath = EConnectionAftermath::EndBusyCursor;

    // The size is cast to int so that -1 is not compared as a huge unsigned number. An
    // iOpenPortRecord of 5 with three records becomes -1.
    if (choice.iRecord >= static_cast<int>(in.records.size()))
        choice.iRecord = -1;
    if (choice.iRecord < 0)
        choice.iRecord = -1;
    return choice;
}
