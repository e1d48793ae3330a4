#include "base/Environment.h"

#include <QSaveFile>

namespace
{
// A packed device-independent bitmap: the 40-byte information header, the colour table and
// the pixel rows, bottom row first, each row a multiple of four bytes.
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kFileHeaderSize = 14;

void PutLe16(std::vector<uint8_t>& out, std::size_t at, uint16_t value)
{
    out[at] = uint8_t(value);
    out[at + 1] = uint8_t(value >> 8);
}

void PutLe32(std::vector<uint8_t>& out, std::size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = uint8_t(value >> (8 * i));
}

uint32_t GetLe32(const std::vector<uint8_t>& in, std::size_t at)
{
    return uint32_t(in[at]) | uint32_t(in[at + 1]) << 8 | uint32_t(in[at + 2]) << 16 |
           uint32_t(in[at + 3]) << 24;
}

uint16_t GetLe16(const std::vector<uint8_t>& in, std::size_t at)
{
    return uint16_t(in[at] | in[at + 1] << 8);
}

// Colour-table entries for a bit count: 2^(bits mod 32), none when that exceeds 256. A 32-bit
// bitmap thus carries one (unused) 4-byte slot after its header.
uint32_t ColourTableEntries(uint16_t bitCount)
{
    const unsigned shift = bitCount % 32u;
    if (shift > 8)
        return 0;
    return 1u << shift;
}
} // namespace

std::optional<std::vector<uint8_t>> CEnvironment::BitmapToDib(const QImage& bitmap, uint32_t compression)
{
    // Only uncompressed pixels are made; bit fields in particular are refused.
    if (compression != BI_RGB || bitmap.isNull())
        return std::nullopt;

    // The program's bitmaps always become 32 bits per pixel: blue, green, red and a zero byte.
    const QImage image = bitmap.convertToFormat(QImage::Format_RGB32);
    if (image.isNull())
        return std::nullopt;
    const uint16_t bitCount = 32;
    const uint32_t width = static_cast<uint32_t>(image.width());
    const uint32_t height = static_cast<uint32_t>(image.height());
    const uint64_t rowBytes = uint64_t(width) * 4;
    const uint64_t imageSize = rowBytes * height;
    const uint64_t tableBytes = uint64_t(ColourTableEntries(bitCount)) * 4;
    const uint64_t total = kInfoHeaderSize + tableBytes + imageSize;
    if (total + kFileHeaderSize > 0xFFFFFFFFull)
        return std::nullopt;

    std::vector<uint8_t> dib(static_cast<std::size_t>(total), 0);
    PutLe32(dib, 0, kInfoHeaderSize);
    PutLe32(dib, 4, width);
    PutLe32(dib, 8, height);
    PutLe16(dib, 12, 1);
    PutLe16(dib, 14, bitCount);
    PutLe32(dib, 16, compression);
    PutLe32(dib, 20, static_cast<uint32_t>(imageSize));

    std::size_t at = kInfoHeaderSize + tableBytes;
    for (int row = image.height() - 1; row >= 0; --row)
    {
        const auto* pixels = reinterpret_cast<const QRgb*>(image.constScanLine(row));
        for (uint32_t column = 0; column < width; ++column)
        {
            const QRgb pixel = pixels[column];
            dib[at++] = uint8_t(qBlue(pixel));
            dib[at++] = uint8_t(qGreen(pixel));
            dib[at++] = uint8_t(qRed(pixel));
            dib[at++] = 0;
        }
    }
    return dib;
}

bool CEnvironment::WriteDibFile(const QString& path, const std::vector<uint8_t>& dib)
{
    if (dib.size() < kInfoHeaderSize)
        return false;
    const uint32_t headerSize = GetLe32(dib, 0);
    const uint16_t bitCount = GetLe16(dib, 14);
    const uint64_t fileSize = uint64_t(dib.size()) + kFileHeaderSize;
    if (headerSize < kInfoHeaderSize || headerSize > dib.size() || fileSize > 0xFFFFFFFFull)
        return false;

    std::vector<uint8_t> fileHeader(kFileHeaderSize, 0);
    PutLe16(fileHeader, 0, 0x4D42); // "BM"
    PutLe32(fileHeader, 2, static_cast<uint32_t>(fileSize));
    PutLe32(fileHeader, 10, kFileHeaderSize + headerSize + 4 * ColourTableEntries(bitCount));

    // Written beside the target and renamed over it at the end, so a full disk leaves the
    // previous picture rather than half a new one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(reinterpret_cast<const char*>(fileHeader.data()), static_cast<qint64>(fileHeader.size()));
    file.write(reinterpret_cast<const char*>(dib.data()), static_cast<qint64>(dib.size()));
    return file.commit();
}

bool CEnvironment::SaveWindowAsBitmap(const QString& path, const QImage& bitmap)
{
    const std::optional<std::vector<uint8_t>> dib = BitmapToDib(bitmap, BI_RGB);
    return dib.has_value() && WriteDibFile(path, *dib);
}
