// Which record the link connects after a search: the only compatible sensor, the port that stays
// open, the port used last, or none, with what is tidied up when a known port has gone.

#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "link/ComPortStates.h"
#include "link/ConnectionChoice.h"

namespace
{
// Stands for the status text of a closed port; the loop below also hands it in as strClosedStatus,
// so a case using it in the active, last-used or at-search column names a closed state, not a
// port.
constexpr const char* CLOSED = "closed";
constexpr const char* P3 = "COM3   Tervik USB sensor interface port";
constexpr const char* P4 = "COM4   Tervik USB sensor interface port";
constexpr const char* P7 = "COM7   Generic serial port";
constexpr const char* P9 = "COM9   Tervik USB sensor interface port";

// One record of a scan. Its position in the list is the record number a case expects back.
struct SRow
{
    const char* pszName;
    int iState;
};

// One row of the table, filled by position, so the order of the fields must match the rows. The
// last two have defaults and most rows leave them out; a new optional field belongs at the end.
struct SCase
{
    const char* pszWhat;
    int nCompatibleFound;
    std::vector<SRow> scan;
    std::string strActive;
    std::string strLastUsed;
    std::string strAtSearch;
    // Index of the record whose port was open at the search, or -1 for none. 256 lies just past
    // the 256 records and must give -1, not a read beyond the array.
    int iOpenPortRecord;
    // When true, nothing is connected, not even a single compatible sensor or the first of one
    // interface's sensors: both rows that set it expect -1.
    bool bRememberedMissing;
    // Record index to connect, -1 for none, with the tidying up that goes with it.
    SConnectionChoice expected;
    // With true, two compatible records count as one interface: P9 used last would give record 3,
    // but the first compatible one, 2, is expected.
    bool bSerialNumbersAgree = false;
    int nSearchedRecords = -1; // the records after these are rows kept for ports gone
};

TEST(ConnectionChoice, RecordChosenAfterASearch)
{
    // Short names keep each scan on one line of the table.
    constexpr int C = PORT_REC_COMPATIBLE;
    constexpr int N = PORT_REC_NO_ANSWER;
    constexpr int X = PORT_REC_NOT_COMPATIBLE;
    using A = EConnectionAftermath;
    // Shared by the cases with two compatible sensors: record 0 is P7, 1 is P3, 2 is P4 and 3 is
    // P9. "The first" is therefore 2, and a choice of P9 shows as 3, so the two rules can't be
    // mistaken for each other.
    const std::vector<SRow> scan{{P7, N}, {P3, X}, {P4, C}, {P9, C}};
    // Columns after the text: number found, scan, active port, port used last, status at the
    // search, record of the open port, remembered port missing, expected result. In the rows with
    // a searched count of 2, P3 at index 2 is compatible yet counts as gone, while P9 at index 1
    // is still found.
    const SCase cases[] = {
        {"one compatible sensor", 1, {{P7, N}, {P3, X}, {P4, C}}, "", "", "", -1, false, {2, A::None}},
        {"one compatible sensor, the port connected before has gone",
         1,
         scan,
         "",
         "",
         "",
         -1,
         true,
         {-1, A::None}},
        {"one found but none compatible in the scan", 1, {{P7, N}}, "", "", "", -1, false, {-1, A::None}},
        {"two compatible, nothing known before: the first", 2, scan, "", "", "", -1, false, {2, A::None}},
        {"two compatible, the port was closed: the first", 2, scan, CLOSED, "", "", -1, false, {2, A::None}},
        {"none compatible, nothing known before", 0, {{P7, N}}, "", "", "", -1, false, {-1, A::None}},
        {"the port open at the search stays", 2, scan, P9, "", P9, 3, false, {3, A::None}},
        {"the port open at the search has no record", 2, scan, P9, "", P9, -1, false, {-1, A::None}},
        {"the port open at the search beyond the scan", 2, scan, P9, "", P9, 256, false, {-1, A::None}},
        {"the active port is found again, whatever its state", 2, scan, P3, "", "", -1, false, {1, A::None}},
        {"the active port has gone",
         2,
         scan,
         "COM12   Tervik USB sensor interface port",
         "",
         CLOSED,
         -1,
         false,
         {-1, A::ActivePortGone}},
        {"two compatible: the port used last", 2, scan, "", P9, "", -1, false, {3, A::None}},
        {"two compatible: the port used last, the active one closed",
         2,
         scan,
         CLOSED,
         P9,
         "",
         -1,
         false,
         {3, A::None}},
        {"the port used last no longer answers compatibly",
         2,
         scan,
         "",
         P3,
         "",
         -1,
         false,
         {-1, A::LastUsedPortGone}},
        {"the port used last has gone",
         2,
         scan,
         "",
         "COM12   Generic serial port",
         "",
         -1,
         false,
         {-1, A::LastUsedPortGone}},
        {"the user closed the port used last",
         2,
         scan,
         CLOSED,
         CLOSED,
         "",
         -1,
         false,
         {-1, A::CompleteWithoutPort}},
        // The sensors of one interface: its first, whichever port was used last.
        {"one interface's sensors", 2, scan, "", P9, "", -1, false, {2, A::None}, true},
        {"one interface's sensors, the port connected before has gone",
         2,
         scan,
         "",
         P9,
         "",
         -1,
         true,
         {-1, A::None},
         true},
        // A row kept for a port gone since the search before, after the two the search listed.
        {"the active port only in the row kept for it has gone",
         2,
         {{P4, C}, {P9, C}, {P3, C}},
         P3,
         "",
         CLOSED,
         -1,
         false,
         {-1, A::ActivePortGone},
         false,
         2},
        {"the port used last only in the row kept for it has gone",
         2,
         {{P4, C}, {P9, C}, {P3, C}},
         "",
         P3,
         "",
         -1,
         false,
         {-1, A::LastUsedPortGone},
         false,
         2},
        {"the active port listed before a kept row",
         2,
         {{P4, C}, {P9, C}, {P3, C}},
         P9,
         "",
         CLOSED,
         -1,
         false,
         {1, A::None},
         false,
         2},
    };
    for (const SCase& c : cases)
    {
        // Fresh for each case, so no name is left over from a longer scan. Records past the case's
        // rows stay unnamed, and the first unnamed one marks the end of the scan.
        std::array<SPortRecord, 256> records{};
        for (std::size_t i = 0; i < c.scan.size(); ++i)
        {
            records[i].m_strName = c.scan[i].pszName;
            records[i].m_iState = c.scan[i].iState;
        }
        SConnectionChoiceInput in;
        in.nCompatibleFound = c.nCompatibleFound;
        in.records = records;
        in.strActivePort = c.strActive;
        in.strLastUsedPort = c.strLastUsed;
        in.strStatusAtSearch = c.strAtSearch;
        in.strClosedStatus = CLOSED;
        in.iOpenPortRecord = c.iOpenPortRecord;
        in.bRememberedPortMissing = c.bRememberedMissing;
        in.bSerialNumbersAgree = c.bSerialNumbersAgree;
        in.nSearchedRecords = c.nSearchedRecords;
        const SConnectionChoice got = COM_ChooseConnectionRecord(in);
        // The case's text is added to the failure, as all rows share this line; EXPECT lets the
        // remaining rows run.
        EXPECT_EQ(got.iRecord, c.expected.iRecord) << c.pszWhat;
        EXPECT_EQ(got.eAftermath, c.expected.eAftermath) << c.pszWhat;
    }
}

TEST(ConnectionChoice, AFullScanWithoutTheActivePortLeavesItAsItIs)
{
    // Every record is named, so the scan has no end marker to say that the port has gone.
    std::array<SPortRecord, 256> records{};
    // Names run from COM1 at index 0 to COM256 at index 255, leaving no unnamed record.
    for (std::size_t i = 0; i < records.size(); ++i)
    {
        records[i].m_strName = "COM" + std::to_string(i + 1);
        records[i].m_iState = PORT_REC_NO_ANSWER;
    }
    SConnectionChoiceInput in;
    in.nCompatibleFound = 2;
    in.records = records;
    // Not among the names. In the short scan above a missing active port gives ActivePortGone;
    // here the aftermath must stay None.
    in.strActivePort = "COM300";
    in.strClosedStatus = CLOSED;
    EXPECT_EQ(COM_ChooseConnectionRecord(in), (SConnectionChoice{-1, EConnectionAftermath::None}));
    // The very last record, so a search that stops one short would miss it and return -1 instead
    // of 255.
    in.strActivePort = "COM256";
    EXPECT_EQ(COM_ChooseConnectionRecord(in), (SConnectionChoice{255, EConnectionAftermath::None}));
}
} // namespace
