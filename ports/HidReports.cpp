/*
 * Translates between port data and the HID reports of the four kinds, without any device access.
 * For sending, BuildHidOutputReports asks HidMaxPortion how much fits into one report, cuts the
 * data accordingly and lets Header and BuildHidReport lay out each piece. For receiving,
 * HidInputData finds the data in an input report, while the SurePOS serial kind uses
 * SurePosSioStatus and SurePosFeatureData instead. The spans returned for received data point into
 * the caller's report, so they are valid only as long as its bytes are.
 */
#include "ports/HidReports.h"

#include <algorithm>

namespace
{
// The data from byte nFrom, as many as the count byte nCountAt says but no more than there are.
std::span<const uint8_t> CountedData(std::span<const uint8_t> report, size_t nCountAt, size_t nFrom)
{
    // Both positions must exist before the count is read and the subtraction is made, which would
    // otherwise wrap. A HidPos report of 8 bytes with count 10 yields the 3 bytes from byte 5.
    if (report.size() <= nCountAt || report.size() <= nFrom)
        return {};
    const size_t nCount = std::min<size_t>(report[nCountAt], report.size() - nFrom);
    return report.subspan(nFrom, nCount);
}

// The count is narrowed to one byte, so n has to stay within HidMaxPortion: up to 255, or 251
// where 4 is added to it.
std::vector<uint8_t> Header(EHidReportKind eKind, size_t n)
{
    const auto byN = static_cast<uint8_t>(n);
    switch (eKind)
    {
    case EHidReportKind::Com:
        return {0x00, 0x30, byN};
    case EHidReportKind::Pos:
        return {0xFD, byN};
    case EHidReportKind::SurePosSio:
        return {0x00, static_cast<uint8_t>(n + 4), 0x00, 0x08, 0x00};
    case EHidReportKind::SurePosFlash:
        return {};
    }
    return {};
}
} // namespace

std::vector<uint8_t> WithReportIdByte(std::span<const uint8_t> raw, bool bNumberedReports)
{
    std::vector<uint8_t> report;
    report.reserve(raw.size() + 1);
    if (!bNumberedReports)
        report.push_back(0);
    report.insert(report.end(), raw.begin(), raw.end());
    return report;
}

std::span<const uint8_t> HidInputData(EHidReportKind eKind, std::span<const uint8_t> report)
{
    switch (eKind)
    {
    case EHidReportKind::Com:
        return CountedData(report, 2, 3);
    case EHidReportKind::Pos:
        return CountedData(report, 1, 5);
    case EHidReportKind::SurePosSio:
        return {};
    case EHidReportKind::SurePosFlash:
        return report;
    }
    return {};
}

int SurePosSioStatus(std::span<const uint8_t> report)
{
    if (report.size() < 3)
        return -1;
    int nStatus = report[1];
    // A 6-byte report holds two triplets, with status in bytes 1 and 4: 0x10 and 0x20 give 0x30.
    // For a length such as 7 only byte 1 counts.
    if (report.size() > 3 && report.size() % 3 == 0)
    {
        for (size_t i = 4; i < report.size(); i += 3)
            nStatus |= report[i];
    }
    return nStatus;
}

std::span<const uint8_t> SurePosFeatureData(std::span<const uint8_t> feature)
{
    if (feature.size() < 4)
        return {};
    // A length byte of 0 or 1 gives a negative number here, where an unsigned one would turn huge.
    // With 10 in byte 1 the data is 8 bytes, cut to 4 if the report has only 7.
    const int nLength = static_cast<int>(feature[1]) - 2; // signed until checked
    if (nLength < 1)
        return {};
    return feature.subspan(3, std::min<size_t>(static_cast<size_t>(nLength), feature.size() - 3));
}

size_t HidMaxPortion(EHidReportKind eKind, size_t nOutputLength)
{
    // The header plus the portion stay below the report length (one byte kept free, as the
    // devices expect); the SurePOS serial count byte also holds n + 4.
    size_t nReserve = 0;
    switch (eKind)
    {
    case EHidReportKind::Com:
        nReserve = 4;
        break;
    case EHidReportKind::Pos:
        nReserve = 2;
        break;
    case EHidReportKind::SurePosSio:
        nReserve = 5;
        break;
    case EHidReportKind::SurePosFlash:
        return nOutputLength;
    }
    // A length no larger than the reserve gives 0 instead of wrapping around.
    size_t nMax = nOutputLength > nReserve ? nOutputLength - nReserve : 0;
    if (eKind == EHidReportKind::SurePosSio)
        nMax = std::min<size_t>(nMax, 255 - 4);
    return std::min<size_t>(nMax, 255); // the count is one byte
}

std::vector<uint8_t> BuildHidReport(std::span<const uint8_t> header, std::span<const uint8_t> payload,
                                    size_t nOutputLength)
{
    // Also covers a length of 0, so the copies below stay inside the report.
    if (payload.size() >= nOutputLength || header.size() + payload.size() > nOutputLength)
        return {};
    std::vector<uint8_t> report(nOutputLength, 0);
    std::copy(header.begin(), header.end(), report.begin());
    std::copy(payload.begin(), payload.end(), report.begin() + static_cast<std::ptrdiff_t>(header.size()));
    return report;
}

std::vector<std::vector<uint8_t>> BuildHidOutputReports(EHidReportKind eKind, std::span<const uint8_t> data,
                                                        size_t nOutputLength)
{
    std::vector<std::vector<uint8_t>> reports;
    if (data.empty())
        return reports;
    // Handled before the portion is worked out, because this kind is neither cut nor padded and
    // goes out even with an output length of 0.
    if (eKind == EHidReportKind::SurePosFlash)
    {
        reports.emplace_back(data.begin(), data.end());
        return reports;
    }
    const size_t nPortion = HidMaxPortion(eKind, nOutputLength);
    // A portion of 0 would keep the loop below from ever advancing.
    if (nPortion == 0)
        return reports;
    // 130 bytes for HidCom with reports of 64 bytes have a portion of 60 and go out as 60, 60 and
    // 10.
    for (size_t nDone = 0; nDone < data.size(); nDone += nPortion)
    {
        const auto part = data.subspan(nDone, std::min(nPortion, data.size() - nDone));
        std::vector<uint8_t> report = BuildHidReport(Header(eKind, part.size()), part, nOutputLength);
        // One piece that does not fit drops the whole result, so the caller does not send half of
        // the data.
        if (report.empty())
            return {};
        reports.push_back(std::move(report));
    }
    return reports;
}
