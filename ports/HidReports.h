#pragma once
// The report layouts of the HID port kinds, as pure functions: what data an input report carries
// and how data is cut into output reports. Every report here starts with its report-id byte (0 for
// a device without numbered reports), so the offsets are those of the layout tables:
//
//   kind          input report                         output report (zero-filled to the length)
//   HidCom        @2 count n, @3.. data                @0 0x00, @1 0x30, @2 n, @3.. data
//   HidPos        @1 count n, @5.. data                @0 0xFD, @1 n, @2.. data
//   SurePosSio    status triplets (status @1, @4, ..)  @0 0x00, @1 n + 4, @2 0x00, @3 0x08, @4 0x00, @5..
//   data
//                 data by feature report: @1 length + 2, @3.. data
//   SurePosFlash  the whole report is data             the caller's bytes unchanged
//
// Counts come from the device: they are clipped to the bytes the report really holds.

#include <cstdint>
#include <span>
#include <vector>

enum class EHidReportKind
{
    Com,
    Pos,
    SurePosSio,
    SurePosFlash
};

// The input report with the report-id byte in front: hidraw leaves it out for devices without
// numbered reports, so a 0 is put there.
std::vector<uint8_t> WithReportIdByte(std::span<const uint8_t> raw, bool bNumberedReports);

// The data bytes an input report of a kind carries (SurePosSio: none; its data comes by feature).
std::span<const uint8_t> HidInputData(EHidReportKind eKind, std::span<const uint8_t> report);

// The status of a SurePOS serial input report: byte 1, ORed over every triplet when the report is
// longer than 3 and a multiple of 3; -1 for a report shorter than 3 bytes.
int SurePosSioStatus(std::span<const uint8_t> report);
inline constexpr int SUREPOS_STATUS_DATA_WAITING = 0x30;
// The data of a SurePOS feature report: byte 1 minus 2 bytes from byte 3, clipped; none below 1.
std::span<const uint8_t> SurePosFeatureData(std::span<const uint8_t> feature);

// The most data bytes one output report of the kind carries (0: the length is too small).
size_t HidMaxPortion(EHidReportKind eKind, size_t nOutputLength);
// The output reports that carry the data, each nOutputLength bytes long. Empty when the data
// cannot be sent (no output reports, a length too small for the header, or no data).
// SurePosFlash: the data itself as one report, whatever its length.
std::vector<std::vector<uint8_t>> BuildHidOutputReports(EHidReportKind eKind, std::span<const uint8_t> data,
                                                        size_t nOutputLength);

// One output report: header at 0, payload after it, zero-filled to the length. Empty when the
// payload is not shorter than the length or the whole does not fit.
std::vector<uint8_t> BuildHidReport(std::span<const uint8_t> header, std::span<const uint8_t> payload,
                                    size_t nOutputLength);
