/*
 * Holds helpers without state of their own: a checksum stored inside the record it covers, and
 * small text functions for trimming, replacing, padding and dumping bytes. RecordChecksum relies
 * on the little-endian and range helpers above it, while the start-up text goes through
 * ReplaceInCopy before its end is trimmed.
 */
#include "base/Environment.h"

#include <algorithm>

namespace
{
// The company named in texts of this build.
constexpr const char* kMakerName = "Tervik Omnidat GmbH";
// Product names of the start-up information text; this build shows them as they are.
constexpr const char* kStartUpProductNames[] = {"TQ7", "Tervik"};

// Built byte by byte, so neither the host's byte order nor alignment matters: 78 56 34 12 reads as
// 0x12345678. The caller checks the offset with FieldInside first.
uint32_t ReadLe32(std::span<const uint8_t> bytes, int offset)
{
    return uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8 | uint32_t(bytes[offset + 2]) << 16 |
           uint32_t(bytes[offset + 3]) << 24;
}

void WriteLe32(std::span<uint8_t> bytes, int offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = uint8_t(value >> (8 * i));
}

// In a record of 12 bytes, offset 8 is the last one that fits.
bool FieldInside(int offset, int length)
{
    return offset >= 0 && offset + 4 <= length;
}

bool InsideField(int index, int offset)
{
    return index >= offset && index < offset + 4;
}
} // namespace

// The weighted sum adds up the running sums, so it also notices swapped bytes: 1,2,3 gives 6 and
// 10, while 3,2,1 gives 6 and 14. True means a verify that matched; storing returns false as well.
bool CEnvironment::RecordChecksum(std::span<uint8_t> record, int length, int lengthOffset, int sumOffset,
                                  int weightedSumOffset, int mode)
{
    // The sums never read past the record, whatever length the caller claims.
    const int walked = std::min<long long>(std::max(length, 0), static_cast<long long>(record.size()));
    // Unsigned sums wrap the same way when storing and when verifying, so long records still
    // compare equal.
    uint32_t sum = 0;
    uint32_t weighted = 0;
    for (int i = 0; i < walked; ++i)
    {
        // The three fields are left out because storing changes them; counted in, they would alter
        // the sums they hold.
        if (InsideField(i, lengthOffset) || InsideField(i, sumOffset) || InsideField(i, weightedSumOffset))
            continue;
        sum += record[i];
        weighted += sum;
    }

    // Checked against the real record size, not the claimed length, before a field is read or
    // written.
    const int size = static_cast<int>(record.size());
    if (!FieldInside(lengthOffset, size) || !FieldInside(sumOffset, size) ||
        !FieldInside(weightedSumOffset, size))
        return false;
    if (mode == CHECKSUM_STORE)
    {
        WriteLe32(record, lengthOffset, static_cast<uint32_t>(length));
        WriteLe32(record, sumOffset, sum);
        WriteLe32(record, weightedSumOffset, weighted);
        return false;
    }
    if (mode == CHECKSUM_VERIFY)
    {
        return ReadLe32(record, sumOffset) == sum && ReadLe32(record, weightedSumOffset) == weighted &&
               ReadLe32(record, lengthOffset) == static_cast<uint32_t>(length);
    }
    return false;
}

// "12.500" becomes "12.5" and "3.000" becomes "3"; "100" has no point and keeps its zeros.
QString CEnvironment::StripTrailingZeros(const QString& text)
{
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point < 0)
        return text;
    QString result = text;
    while (result.size() > point + 1 && result.endsWith(QLatin1Char('0')))
        result.chop(1);
    if (result.size() == point + 1)
        result.chop(1);
    return result;
}

bool CEnvironment::RemoveChar(QChar ch, QString& text, int* count)
{
    const qsizetype before = text.size();
    text.remove(ch);
    const int removed = static_cast<int>(before - text.size());
    if (count != nullptr)
        *count = removed;
    return removed > 0;
}

// An empty search text is skipped because QString::replace would insert the new text around every
// character.
QString CEnvironment::ReplaceInCopy(const QString& text, const QString& oldText, const QString& newText)
{
    QString copy = text;
    if (!oldText.isEmpty())
        copy.replace(oldText, newText);
    return copy;
}

QString CEnvironment::ReplaceMakerName(const QString& text)
{
    return ReplaceInCopy(text, QLatin1String(kMakerName), QLatin1String(kMakerName));
}

QString CEnvironment::CleanUpStartUpText(const QString& text)
{
    QString result = text;
    for (const char* product : kStartUpProductNames)
        result = ReplaceInCopy(result, QLatin1String(product), QLatin1String(product));
    // One character is always kept, so "---" ends as "-".
    while (result.size() > 1)
    {
        const QChar last = result.back();
        if (last != QLatin1Char('\n') && last != QLatin1Char(' ') && last != QLatin1Char('-'))
            break;
        result.chop(1);
    }
    return result;
}

// Each byte takes three characters, which keeps columns aligned: 0x41 gives " A|" in mode 1 and
// "41|" otherwise, and 0x0a gives " a|" in hex.
QString CEnvironment::HexDumpByte(uint8_t byte, bool enabled, int mode)
{
    if (!enabled)
        return {};
    if (mode == 1)
    {
        // A zero byte has no visible character, so it is written as digits.
        if (byte == 0)
            return QStringLiteral("00|");
        return QLatin1Char(' ') + QChar(QLatin1Char(static_cast<char>(byte))) + QLatin1Char('|');
    }
    return QString::asprintf("%2x|", static_cast<unsigned>(byte));
}

QString CEnvironment::HexDumpText(const QByteArray& bytes, bool appendNewline, bool enabled, int mode)
{
    if (!enabled)
        return {};
    QString text;
    // Three characters per byte plus the optional newline.
    text.reserve(bytes.size() * 3 + 1);
    for (const char byte : bytes)
        text += HexDumpByte(static_cast<uint8_t>(byte), true, mode);
    if (appendNewline)
        text += QLatin1Char('\n');
    return text;
}

// Longer text is returned whole, never cut to the width.
QString CEnvironment::PadWithBlanks(const QString& text, int width)
{
    if (text.size() >= width)
        return text;
    return text.leftJustified(width, QLatin1Char(' '));
}
