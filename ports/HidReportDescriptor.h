#pragma once
// What the port library needs to know of a HID device's report descriptor: its top-level usage,
// the byte lengths of its largest input, output and feature reports and its collections. The
// lengths count the report-id byte, which every report carries in front (0 for a device without
// numbered reports), so the byte offsets of the report layouts are the same whether or not the
// device numbers its reports.

#include <cstdint>
#include <span>
#include <vector>

struct SHidCollection
{
    uint16_t usUsagePage = 0;
    uint16_t usUsage = 0;
    uint8_t byType = 0; // 1 application, 2 logical, 0 physical, ...
    int nParent = -1;   // index of the enclosing collection, -1 at the top
};

struct SHidCaps
{
    uint16_t Usage = 0;                 // of the first top-level collection
    uint16_t UsagePage = 0;             // of the first top-level collection
    uint16_t InputReportByteLength = 0; // largest input report + 1; 0 without input reports
    uint16_t OutputReportByteLength = 0;
    uint16_t FeatureReportByteLength = 0;
    bool bNumberedReports = false;           // the device puts a report id in front of its reports
    std::vector<SHidCollection> collections; // every collection, in descriptor order
};

// Parses a report descriptor; false (caps unchanged) when it is cut short, nests collections
// wrongly or overflows its counts.
bool ParseHidReportDescriptor(std::span<const uint8_t> descriptor, SHidCaps& caps);
