// The HID kinds' pure parts: report descriptors and the lengths taken from them, classification
// and display names, and the report layouts both ways with their report-id offset and clipping.
#include <gtest/gtest.h>

#include <string>

#include "HidDescriptors.h"
#include "ports/HidInfo.h"
#include "ports/HidReportDescriptor.h"
#include "ports/HidReports.h"

namespace
{
// Copies characters one for one, with no terminator added, so a row's text has exactly as many
// bytes as the report builder is given.
Bytes ToBytes(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}
// Takes the length from the span rather than from a terminator, so zero bytes inside a report
// survive the conversion and are compared too.
std::string ToText(std::span<const uint8_t> bytes)
{
    return std::string(bytes.begin(), bytes.end());
}
} // namespace

// Runs the parser over sound and broken descriptors in one table. A sound row checks all the caps
// listed in it, a broken one checks that the parser refuses it and leaves the caps alone.
TEST(HidReportDescriptor, LengthsUsageAndCollections)
{
    struct SRow
    {
        const char* pszName;
        Bytes descriptor;
        // With false here the loop stops after the refusal check, so the zeros in the rest of such
        // a row are only filler and are not compared.
        bool bOk;
        uint16_t usPage, usUsage, nIn, nOut, nFeature;
        bool bNumbered;
        // Nested collections count too: the point of sale row expects 2, an outer one and one
        // inside it.
        size_t nCollections;
    };
    const SRow rows[] = {
        {"unnumbered serial", HidComDescriptor(), true, 0xFFA0, 1, 64, 64, 0, false, 1},
        {"numbered point of sale", HidPosDescriptor(), true, 0x8C, 2, 32, 64, 2, true, 2},
        {"4-byte usage, 2-byte count", SurePosSioDescriptor(), true, 0xFF45, 0x6400, 4, 16, 250, false, 1},
        // Reports of one id add up; the largest id decides; bits round up to whole bytes.
        {"two ids, odd bits",
         {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x85, 0x01, 0x75, 0x01, 0x95, 0x03, 0x81, 0x02, 0x85,
          0x02, 0x75, 0x08, 0x95, 0x02, 0x81, 0x02, 0x75, 0x04, 0x95, 0x01, 0x81, 0x02, 0xC0},
         true,
         1,
         2,
         4,
         0,
         0,
         true,
         1},
        // Push keeps the report size across the inner change.
        {"push and pop",
         {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x75, 0x08, 0xA4, 0x75,
          0x10, 0x95, 0x01, 0x81, 0x02, 0xB4, 0x95, 0x04, 0x81, 0x02, 0xC0},
         true,
         0xFF00,
         1,
         7,
         0,
         0,
         false,
         1},
        {"cut inside an item", {0x06, 0xA0}, false, 0, 0, 0, 0, 0, false, 0},
        {"collection left open", {0x09, 0x01, 0xA1, 0x01}, false, 0, 0, 0, 0, 0, false, 0},
        {"end without collection", {0xC0}, false, 0, 0, 0, 0, 0, false, 0},
        {"report id 0", {0x85, 0x00}, false, 0, 0, 0, 0, 0, false, 0},
        {"pop without push", {0xB4}, false, 0, 0, 0, 0, 0, false, 0},
        {"report beyond 64 KiB",
         {0x75, 0xFF, 0x97, 0xFF, 0xFF, 0xFF, 0x00, 0x81, 0x02},
         false,
         0,
         0,
         0,
         0,
         0,
         false,
         0},
    };
    for (const SRow& row : rows)
    {
        // The rows share one set of checks, so this name is what tells which row a failure belongs
        // to.
        SCOPED_TRACE(row.pszName);
        SHidCaps caps;
        caps.Usage = 0x7777; // a failed parse leaves the caps as they were
        ASSERT_EQ(ParseHidReportDescriptor(row.descriptor, caps), row.bOk);
        if (!row.bOk)
        {
            EXPECT_EQ(caps.Usage, 0x7777);
            continue;
        }
        EXPECT_EQ(caps.UsagePage, row.usPage);
        EXPECT_EQ(caps.Usage, row.usUsage);
        EXPECT_EQ(caps.InputReportByteLength, row.nIn);
        EXPECT_EQ(caps.OutputReportByteLength, row.nOut);
        EXPECT_EQ(caps.FeatureReportByteLength, row.nFeature);
        EXPECT_EQ(caps.bNumberedReports, row.bNumbered);
        EXPECT_EQ(caps.collections.size(), row.nCollections);
    }
    // The table compares only the number of collections. This second parse looks at the nesting:
    // entry 1 is the inner collection, and its parent is given as an index into the same list,
    // here 0 for the outer one.
    SHidCaps pos;
    ASSERT_TRUE(ParseHidReportDescriptor(HidPosDescriptor(), pos));
    EXPECT_EQ(pos.collections[1].usUsagePage, 0xFF66);
    EXPECT_EQ(pos.collections[1].nParent, 0);
}

// Builds each device by hand, without hardware: the descriptor supplies the caps, the row supplies
// ids and strings, and the classifier picks the port factory. A device that no kind claims gets a
// null factory, kind 0 and an empty display name.
TEST(HidInfo, KindAndDisplayNameOfEachDevice)
{
    struct SRow
    {
        const char* pszName;
        Bytes descriptor;
        uint16_t uVendor, uProduct;
        // The indexed string, when there is one, takes the place of the product string in the
        // display name: "Model X" wins over "HID POS Scanner". The interface number follows the
        // kind, as in "Scanner HidPos 01 - S1", and is left out when empty.
        std::string strProduct, strIndexed2, strInterface;
        PortFactory pFactory;
        uint32_t uKind;
        std::string strDisplay;
    };
    // Page 0xFF45 usage 0xA000, and a POS device by its ids without the usage.
    const Bytes flash = {0x0B, 0x00, 0xA0, 0x45, 0xFF, 0xA1, 0x01, 0x75, 0x08, 0x95, 0x40, 0x81, 0x02, 0xC0};
    const Bytes posById = {0x06, 0x00, 0xFF, 0x09, 0x05, 0xA1, 0x01, 0x06, 0x66, 0xFF, 0x09,
                           0x01, 0xA1, 0x02, 0x75, 0x08, 0x95, 0x08, 0x81, 0x02, 0xC0, 0xC0};
    // Used with the same vendor and product ids as the row claimed by usage, so only the
    // descriptor can be the reason that this device stays unclaimed.
    const Bytes posNoLink = {0x05, 0x8C, 0x09, 0x02, 0xA1, 0x01, 0x75, 0x08, 0x95, 0x08, 0x81, 0x02, 0xC0};
    const SRow rows[] = {
        {"serial", HidComDescriptor(), 0x1234, 1, "HB-USB", "", "", &CreatePortHidCom, HID_KIND_COM,
         "HB-USB HidCom - S1"},
        {"pos by usage", HidPosDescriptor(), 0x1234, 2, "Scanner", "", "01", &CreatePortHidPos, HID_KIND_POS,
         "Scanner HidPos 01 - S1"},
        {"pos by ids, indexed name", posById, 0x0536, 0x0127, "HID POS Scanner", "Model X", "",
         &CreatePortHidPos, HID_KIND_POS, "Model X HidPos - S1"},
        {"pos without its link collection", posNoLink, 0x1234, 2, "Scanner", "", "", nullptr, 0, ""},
        {"surepos serial by usage", SurePosSioDescriptor(), 0x1234, 3, "Printer", "", "",
         &CreatePortHidSurePosSio, HID_KIND_SUREPOS_SIO, "Printer SurePosSio - S1"},
        {"surepos serial by ids", HidPosDescriptor(), 0x0536, 0x0149, "Printer", "", "", &CreatePortHidPos,
         HID_KIND_POS, "Printer HidPos - S1"}, // the POS kind is tried first
        {"surepos flash", flash, 0x1234, 4, "Usage = A000", "Flash", "", &CreatePortHidSurePosFlash,
         HID_KIND_SUREPOS_FLASH, "Flash SurePosFlash - S1"},
        {"a mouse", {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0xC0}, 0x1234, 5, "Mouse", "", "", nullptr, 0, ""},
    };
    for (const SRow& row : rows)
    {
        SCOPED_TRACE(row.pszName);
        CHidInfo info;
        ASSERT_TRUE(info.RefreshFromDescriptor(row.descriptor));
        // Ids and strings have to be in place before the classifier runs, because it composes the
        // display name from them.
        info.m_attributes.VendorID = row.uVendor;
        info.m_attributes.ProductID = row.uProduct;
        info.m_strProduct = row.strProduct;
        info.m_strIndexedString2 = row.strIndexed2;
        info.m_strInterfaceNumber = row.strInterface;
        info.m_strSerialNumber = "S1";
        // This call must come before the checks below: besides returning the factory it fills in
        // the display name that they read.
        EXPECT_EQ(ClassifyHidDevice(info), row.pFactory);
        EXPECT_EQ(info.m_bUnclaimed, row.pFactory == nullptr);
        EXPECT_EQ(info.m_uKind, row.uKind);
        EXPECT_EQ(info.m_strDisplayName, row.strDisplay);
    }
}

// Checks where each kind keeps its byte count and its data. The count comes from the device and
// may be larger than the report, so the result is clipped to the bytes that really arrived: a
// count of 200 with two data bytes gives two.
TEST(HidReports, InputReportsIntoData)
{
    struct SRow
    {
        const char* pszName;
        EHidReportKind eKind;
        Bytes report;
        // Bytes after the count are padding and must not appear: count 5 before "abcdefg" gives
        // "abcde". The flash row states its length of 3 because its text begins with a zero byte,
        // where a plain literal would end.
        std::string strData;
    };
    const SRow rows[] = {
        {"serial: count at 2, data from 3",
         EHidReportKind::Com,
         {0, 9, 5, 'a', 'b', 'c', 'd', 'e', 'f', 'g'},
         "abcde"},
        {"serial: count beyond the report", EHidReportKind::Com, {0, 9, 200, 'a', 'b'}, "ab"},
        {"serial: no data byte", EHidReportKind::Com, {0, 9, 4}, ""},
        {"serial: too short for the count", EHidReportKind::Com, {0, 9}, ""},
        {"pos: count at 1, data from 5", EHidReportKind::Pos, {1, 2, 'x', 'x', 'x', 'o', 'k', 'z'}, "ok"},
        {"pos: count beyond the report", EHidReportKind::Pos, {1, 255, 0, 0, 0, 'o'}, "o"},
        {"flash: all of it", EHidReportKind::SurePosFlash, {0, 1, 2}, std::string("\0\1\2", 3)},
        {"surepos serial: none", EHidReportKind::SurePosSio, {0, 0x30, 0}, ""},
    };
    for (const SRow& row : rows)
    {
        SCOPED_TRACE(row.pszName);
        EXPECT_EQ(ToText(HidInputData(row.eKind, row.report)), row.strData);
    }
    // hidraw leaves the id byte out of unnumbered reports; the offsets count it.
    EXPECT_EQ(WithReportIdByte(Bytes{9, 2, 'a', 'b'}, false), (Bytes{0, 9, 2, 'a', 'b'}));
    // A numbered report already starts with its id; another byte in front would move the count and
    // the data by one.
    EXPECT_EQ(WithReportIdByte(Bytes{1, 2, 'a', 'b'}, true), (Bytes{1, 2, 'a', 'b'}));
}

TEST(HidReports, SurePosStatusAndFeatureData)
{
    EXPECT_EQ(SurePosSioStatus(Bytes{0, 0x00, 0, 0, 0x20, 0}), 0x20); // every triplet counts
    EXPECT_EQ(SurePosSioStatus(Bytes{0, 0x01, 0, 0x30}), 0x01);       // not a multiple of 3: byte 1
    // Nine bytes are three triplets, and the middle byte of each contributes: 0x10, 0x20 and 0x04
    // together give 0x34.
    EXPECT_EQ(SurePosSioStatus(Bytes{0, 0x10, 0, 0, 0x20, 0, 0, 0x04, 0}), 0x34);
    // Two bytes are too few even though byte 1 is present. The result -1 cannot be mistaken for a
    // status, which is a byte value from 0 up.
    EXPECT_EQ(SurePosSioStatus(Bytes{0, 0x30}), -1);
    struct SRow
    {
        const char* pszName;
        Bytes feature;
        std::string strData;
    };
    // The length byte counts two more than the data: 5 means three bytes, so the 'x' is dropped. A
    // value of 1 would give a negative count and must yield nothing, and 250 asks for 248 bytes
    // but is clipped to the two present.
    const SRow rows[] = {
        {"length + 2 at 1, data from 3", {0, 5, 0, 'a', 'b', 'c', 'x'}, "abc"},
        {"length byte 2: nothing", {0, 2, 0, 'a'}, ""},
        {"length byte below 2: nothing", {0, 1, 0, 'a'}, ""},
        {"length beyond the report", {0, 250, 0, 'a', 'b'}, "ab"},
        {"too short", {0, 5, 0}, ""},
    };
    for (const SRow& row : rows)
    {
        SCOPED_TRACE(row.pszName);
        EXPECT_EQ(ToText(SurePosFeatureData(row.feature)), row.strData);
    }
}

TEST(HidReports, DataIntoOutputReports)
{
    // 100 bytes to a serial device with 64-byte reports: 60 and 40 data bytes.
    Bytes data(100);
    // The values run from 1 to 100, so each byte tells its own position and none can be confused
    // with the zero padding.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i + 1);
    auto reports = BuildHidOutputReports(EHidReportKind::Com, data, 64);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].size(), 64u);
    EXPECT_EQ(Bytes(reports[0].begin(), reports[0].begin() + 4), (Bytes{0x00, 0x30, 60, 1}));
    // Data starts at index 3, so the 60th byte lies at 3 + 59 = 62. Index 63 stays zero: a serial
    // report carries at most its length minus 4.
    EXPECT_EQ(reports[0][62], 60);
    EXPECT_EQ(reports[0][63], 0);
    EXPECT_EQ(Bytes(reports[1].begin(), reports[1].begin() + 4), (Bytes{0x00, 0x30, 40, 61}));
    // The remaining 40 bytes fill indexes 3 to 42, which leaves 64 - 43 = 21 bytes of padding.
    EXPECT_EQ(reports[1][42], 100);
    EXPECT_EQ(Bytes(reports[1].begin() + 43, reports[1].end()), Bytes(21, 0)); // zero-filled

    struct SRow
    {
        const char* pszName;
        EHidReportKind eKind;
        std::string strData;
        size_t nLength;
        // One entry per report, in sending order; an empty list means that nothing is to be sent.
        std::vector<Bytes> expected;
    };
    // For the POS kind a length of 8 leaves 6 data bytes, so ten characters go out as 6 and 4, the
    // second report padded to full length. A serial length of 4 leaves 4 - 4 = 0, hence no report
    // at all. Flash data is neither framed nor padded, even with a length of 64.
    const SRow rows[] = {
        {"pos in portions of length - 2",
         EHidReportKind::Pos,
         "abcdefghij",
         8,
         {{0xFD, 6, 'a', 'b', 'c', 'd', 'e', 'f'}, {0xFD, 4, 'g', 'h', 'i', 'j', 0, 0}}},
        {"surepos serial header",
         EHidReportKind::SurePosSio,
         "xyz",
         10,
         {{0, 7, 0, 8, 0, 'x', 'y', 'z', 0, 0}}},
        {"one byte", EHidReportKind::Com, "k", 6, {{0, 0x30, 1, 'k', 0, 0}}},
        {"flash: the bytes unchanged", EHidReportKind::SurePosFlash, "raw", 64, {{'r', 'a', 'w'}}},
        {"a length too small for any data", EHidReportKind::Com, "k", 4, {}},
        {"no output reports", EHidReportKind::Pos, "k", 0, {}},
        {"nothing to send", EHidReportKind::Com, "", 64, {}},
    };
    for (const SRow& row : rows)
    {
        SCOPED_TRACE(row.pszName);
        // Comparing whole lists checks the number of reports, their lengths and their padding in
        // one go.
        EXPECT_EQ(BuildHidOutputReports(row.eKind, ToBytes(row.strData), row.nLength), row.expected);
    }
    // One report: the payload must be shorter than the report.
    EXPECT_TRUE(BuildHidReport(Bytes{0xFD}, ToBytes("abc"), 3).empty());
    // One header byte and two data bytes make three, and a zero fills the report up to its length
    // of 4.
    EXPECT_EQ(BuildHidReport(Bytes{0xFD}, ToBytes("ab"), 4), (Bytes{0xFD, 'a', 'b', 0}));
}
