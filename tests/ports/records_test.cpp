// The port library's plain records: baud-rate table, flow-control presets, settings copies.
#include <gtest/gtest.h>

#include "ports/BaudRates.h"
#include "ports/Dcb.h"

// A listed rate gives its string id and short text; an unlisted one gives -1 and its plain digits,
// so 1000000 stays "1000000" while 500000 reads "500K".
TEST(BaudRates, FormatAndStringIdFollowTheTable)
{
    struct Row
    {
        uint32_t nRate;
        int nId;
        const char* pszText;
    };
    const Row rows[] = {
        {110, 13100, "110"},       {9600, 13120, "9600"},
        {14400, 13104, "14.4k"},   {115200, 13101, "115.2k"},
        {230400, 13108, "230.4k"}, {921600, 13119, "921.6k"},
        {500000, 13155, "500K"},   {1000000, -1, "1000000"},
        {166666, -1, "166666"},    {0, -1, "0"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.nRate);
        EXPECT_EQ(FindBaudRateStringId(row.nRate), row.nId);
        EXPECT_EQ(FormatBaudRate(row.nRate), row.pszText);
    }
    ASSERT_EQ(BaudRateTable().size(), 21u);
    EXPECT_EQ(BaudRateTable().front().nRate, 110u);
    EXPECT_EQ(BaudRateTable()[16].nRate, 125000u); // the rates past 921600 follow the standard ones
    // The table is not sorted by rate: after 921600 it drops back to 125000, so the last entry is
    // not the highest and a binary search could miss rows.
    EXPECT_EQ(BaudRateTable().back().nRate, 500000u);
}

TEST(Dcb, DefaultsAreTheStoredOnes)
{
    CDcb dcb;
    EXPECT_EQ(dcb.m_nState.load(), PORT_STATE_PENDING);
    EXPECT_EQ(dcb.m_strDisplayName, "COM1:");
    EXPECT_EQ(dcb.m_dcb.DCBlength, 28u);
    EXPECT_EQ(dcb.m_dcb.BaudRate, 9600u);
    // In the Win32 DCB layout this is parity checking (0x2), DTR enabled (0x10) and RTS handshake
    // (0x2000).
    EXPECT_EQ(dcb.m_dcb.fFlags, 0x2012u);
    EXPECT_EQ(dcb.m_dcb.ByteSize, 8);
    EXPECT_FALSE(dcb.m_bOpenOk.load());
}

TEST(Dcb, FlowControlPresets)
{
    struct Row
    {
        int nPreset;
        uint32_t dwBefore;
        uint32_t dwAfter;
        int nManual; // expected manual RTS/DTR flags
    };
    // Preset 0 on 0xFFFF clears 0x232C: CTS and DSR flow, both Xon/Xoff bits, and the upper bits
    // of the DTR and RTS fields, leaving both at plain enable. Preset 4 clears only 0x030C, so
    // 0x333E becomes 0x3032.
    const Row rows[] = {
        {0, 0x2012, 0x1012, 0},   {1, 0x2012, 0x1312, 0}, {2, 0x0012, 0x2016, 0},
        {3, 0x2012, 0x102A, 0},   {0, 0xFFFF, 0xDCD3, 0}, // only the flow bits change
        {4, 0x333E, 0x3032, 1},  // DTR and RTS control kept, flow and Xon/Xoff cleared
        {5, 0x2012, 0x2012, -1}, // unknown preset: nothing changes
        {-1, 0x2012, 0x2012, -1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.nPreset);
        CDcb dcb;
        dcb.m_dcb.fFlags = row.dwBefore;
        // 7 is a value no preset here writes, so it shows whether SetFlowControl touched the
        // flags; rows with -1 expect it to survive.
        dcb.m_bManualRts = 7;
        dcb.m_bManualDtr = 7;
        dcb.SetFlowControl(row.nPreset);
        EXPECT_EQ(dcb.m_dcb.fFlags, row.dwAfter);
        const int nManual = row.nManual < 0 ? 7 : row.nManual;
        EXPECT_EQ(dcb.m_bManualRts, nManual);
        EXPECT_EQ(dcb.m_bManualDtr, nManual);
    }
}

TEST(Dcb, CopyFromTakesEverythingAndIgnoresSelf)
{
    CDcb source;
    // State, name, baud rate and open flag differ from the defaults checked above, so a field that
    // CopyFrom skipped would show.
    source.m_nState = PORT_STATE_REMOVED;
    source.m_bManualRts = 1;
    source.m_strDisplayName = "COM7   USB Serial Port";
    source.m_strSymbolicLink = "/dev/ttyUSB0";
    source.m_strSection = "Port";
    source.m_dcb.BaudRate = 230400;
    source.m_bOpenOk = true;
    CDcb copy;
    copy.CopyFrom(source);
    EXPECT_EQ(copy.m_nState.load(), PORT_STATE_REMOVED);
    EXPECT_EQ(copy.m_bManualRts, 1);
    EXPECT_EQ(copy.m_strDisplayName, source.m_strDisplayName);
    EXPECT_EQ(copy.m_strSymbolicLink, source.m_strSymbolicLink);
    EXPECT_EQ(copy.m_strSection, "Port");
    EXPECT_EQ(copy.m_dcb, source.m_dcb);
    EXPECT_TRUE(copy.m_bOpenOk.load());
    // Copying a record onto itself must not empty its strings.
    copy.CopyFrom(copy);
    EXPECT_EQ(copy.m_strDisplayName, source.m_strDisplayName);
}
