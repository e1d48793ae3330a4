#include "link/ConnectionChoice.h"

#include "link/ComPortStates.h"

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
        if (!isEmptyOrClosed(in.strStatusAtSearch))
            choice.iRecord = in.iOpenPortRecord;
        else
            for (std::size_t i = 0; i < in.records.size(); ++i)
            {
                const SPortRecord& rRecord = in.records[i];
                if (rRecord.m_strName.empty())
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
            if (rRecord.m_strName.empty())
            {
                choice.eAftermath = EConnectionAftermath::LastUsedPortGone;
                break;
            }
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

    if (choice.iRecord >= static_cast<int>(in.records.size()))
        choice.iRecord = -1;
    if (choice.iRecord < 0)
        choice.iRecord = -1;
    return choice;
}
