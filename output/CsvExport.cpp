/*
 * Turns a finished recording into the parts of a CSV file: data rows as code page 1252 bytes, and
 * headers, stop block and result row as QString text. MakeCsvRowPlan first settles everything
 * about the rows (cells, curves, decimals, unit texts, row count), and SCsvRowPlan then formats
 * any range of them without going back to the input. The plan holds only views of the points, so
 * the curves must outlive it. BuildColumnHeader makes the same layout decisions a second time from
 * SCsvHeaderFacts, so a change to the column order has to be made in both places.
 */
#include "output/CsvExport.h"

#include "base/DateTimeFormatter.h"
#include "output/CsvNumber.h"
#include "output/DocumentationSettings.h"
#include "protocol/Cp1252.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <cstring>

// Goes through UTF-8 because that is what the code page conversion takes. The separator, line end
// and units of the data rows pass through here too, so their sizes are byte counts of the file.
std::string OutputFileText(const QString& strText)
{
    return Cp1252::FromUtf8(strText.toStdString());
}

QByteArray OutputFileBytes(const QString& strText)
{
    const std::string strBytes = OutputFileText(strText);
    // The size is passed along, so the text does not end early at a zero byte.
    return QByteArray(strBytes.data(), static_cast<qsizetype>(strBytes.size()));
}

namespace
{
std::string FileText(const QString& strText)
{
    return OutputFileText(strText);
}

// A text of several lines (an address) with the file's own line end between its lines.
QString WithLineEnd(const QString& strText, const QString& strLineEnd)
{
    // The pair stands first in the pattern so that "\r\n" counts as one break; with "\r" first it
    // would be split twice and leave an empty line. Being static, the pattern is compiled once.
    static const QRegularExpression reBreak(QStringLiteral("\\r\\n|\\r|\\n"));
    return strText.split(reBreak).join(strLineEnd);
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Data rows

SCsvRowPlan MakeCsvRowPlan(const SCsvRowInput& in)
{
    SCsvRowPlan plan;
    const std::string strSeparator = FileText(in.snapshot.strSeparator);
    // Data rows use a single byte as separator: the first of the converted text, or ';' when that
    // text is empty.
    plan.cSeparator = strSeparator.empty() ? ';' : strSeparator[0];
    const std::string strLineEnd = FileText(in.snapshot.strLineEnd);
    // At most two bytes are kept, and an empty line end stays empty.
    plan.strLineEnd = strLineEnd.substr(0, std::min<std::size_t>(2, strLineEnd.size()));
    plan.bDecimalComma = in.snapshot.iDecimalOffset != 1000;
    plan.iFirstRowNumber = in.iFirstRowNumber;
    // From 2 on, the X axis shows a channel instead of time, and that channel gets a column of its
    // own in front: 2 is channel 0, 3 is channel 1.
    const int iX = in.snapshot.aiAxisMeasurand[0];
    const bool bSeveral = in.nActivePorts >= 2;

    // Which window curve stands for column k.
    for (int k = 0; k < CSV_CHANNELS; ++k)
    {
        const auto uk = static_cast<std::size_t>(k);
        if (iX >= 2)
        {
            // With a channel on the X axis the curves keep the window's order, and the cells below
            // find the channel of each through aiCurveChannel.
            if (k < in.nChannelsInUse)
                plan.aCurve[uk] = in.aCurve[uk];
        }
        else if (in.abChannelUsed[uk])
        {
            // Without a channel on X, plan.aCurve is indexed by channel, not by window position.
            // Selection 4 has the first two exchanged: window curve 0 is stored under channel 1
            // and window curve 1 under channel 0. The cells for selection 4 are exchanged as well,
            // so the first column is again window curve 0, now with the decimals and unit of
            // channel 1.
            int j = k;
            if (in.iChannelSelection == 4)
                j = k == 0 ? 1 : 0;
            plan.aCurve[uk] = in.aCurve[static_cast<std::size_t>(j)];
        }
    }

    // Formats of the channel columns.
    for (int c = 0; c < CSV_CHANNELS; ++c)
    {
        const auto uc = static_cast<std::size_t>(c);
        // The condition covers both tests: a channel that is used, or any channel once X shows
        // one, keeps its decimals, and the others get 0. The clamp keeps the format within 0 to 8
        // decimals.
        const int nDecimals = std::clamp(in.abChannelUsed[uc] || iX >= 2 ? in.anDecimals[uc] : 0, 0, 8);
        plan.anDecimals[uc] = nDecimals;
        // The separator is part of the unit cell, so a value and this one text make a complete
        // cell. Without units only the separator remains.
        plan.astrUnitCell[uc] =
            (in.bPhysicalUnit ? FileText(in.snapshot.astrUnit[uc]) : std::string()) + plan.cSeparator;
    }

    // The cells of a row.
    if (iX >= 2)
    {
        // The X value is read from the points of curve 0, so this column has values only as far as
        // that curve goes. Its format and unit come from the channel on the axis: measurand 3
        // gives channel 1.
        plan.aCell.push_back({0, true, std::clamp(iX - 2, 0, CSV_CHANNELS - 1)});
        // One of the channels in use is on the X axis, so one Y column fewer follows: 3 channels
        // in use give k = 0 and 1. The second limit keeps k inside the five entries of
        // aiCurveChannel, and an entry of -1 is clamped to channel 0.
        for (int k = 0; k <= in.nChannelsInUse - 2 && k < CSV_CHANNELS - 1; ++k)
            plan.aCell.push_back(
                {k, false, std::clamp(in.aiCurveChannel[static_cast<std::size_t>(k)], 0, CSV_CHANNELS - 1)});
    }
    else if (bSeveral)
    {
        // Each channel has its fixed place here. An unused one leaves an empty cell, so the
        // columns behind it do not move.
        for (int c = 0; c < CSV_CHANNELS; ++c)
            plan.aCell.push_back(in.abChannelUsed[static_cast<std::size_t>(c)] ? SCsvCell{c, false, c}
                                                                               : SCsvCell{});
    }
    else if (in.iChannelSelection == 2)
    {
        // Channel 1 alone still stands in the second column, behind an empty first one.
        plan.aCell.push_back({});
        plan.aCell.push_back({1, false, 1});
    }
    else
    {
        for (int k = 0; k < in.nChannelsInUse && k < CSV_CHANNELS; ++k)
        {
            // Under selection 4 channel 1 comes first and channel 0 second; from the third column
            // on the order is unchanged.
            int j = k;
            if (in.iChannelSelection == 4 && k < 2)
                j = 1 - k;
            plan.aCell.push_back({j, false, j});
        }
    }

    // Row count: the longest curve, limited by a count stop.
    std::size_t nRows = 0;
    if (iX >= 2)
    {
        // Looks at the same number of curves as there are Y columns, one fewer than the channels
        // in use.
        for (int k = 0; k < in.nChannelsInUse - 1 && k < CSV_CHANNELS; ++k)
            nRows = std::max(nRows, plan.aCurve[static_cast<std::size_t>(k)].size());
    }
    else
    {
        for (int c = 0; c < CSV_CHANNELS; ++c)
            if (in.abChannelUsed[static_cast<std::size_t>(c)])
                nRows = std::max(nRows, plan.aCurve[static_cast<std::size_t>(c)].size());
    }
    // Counted in 64 bits so that the limits below work before the value is narrowed to int. A
    // negative number of measurements sets no limit, and a fraction is cut off: 100.9 allows 100
    // rows.
    long long nRowCount = static_cast<long long>(nRows);
    if (in.iTrigStopSource == CSV_STOP_SOURCE_COUNT && in.dNumberOfMeasurements >= 0.0)
        nRowCount = std::min(nRowCount, static_cast<long long>(in.dNumberOfMeasurements));
    plan.nRows = static_cast<int>(std::min<long long>(nRowCount, 0x7FFFFFFF));
    // With no buffer and size 0, snprintf writes nothing and returns the length it would need:
    // 1500 rows give a width of 4.
    plan.nNumberWidth = std::snprintf(nullptr, 0, "%d", plan.nRows);

    // A row's length: the row number, the widest of each column's extremes and its unit cell.
    std::size_t nEstimate = static_cast<std::size_t>(plan.nNumberWidth) + 1 + plan.strLineEnd.size();
    for (const SCsvCell& cell : plan.aCell)
    {
        if (cell.iCurve < 0)
        {
            ++nEstimate;
            continue;
        }
        const auto uc = static_cast<std::size_t>(cell.iChannel);
        std::string strMin, strMax;
        // With a fixed number of decimals the longest text belongs to one of the two extremes, but
        // not always to the maximum: with one decimal, "-5.0" is longer than "3.0".
        AppendFixed(strMin, in.adChannelMin[uc], plan.anDecimals[uc], false);
        AppendFixed(strMax, in.adChannelMax[uc], plan.anDecimals[uc], false);
        nEstimate += std::max(strMin.size(), strMax.size()) + plan.astrUnitCell[uc].size();
    }
    // This only sizes buffers. A row may turn out longer, because FormatRowsInto checks the room
    // against a true upper limit.
    plan.nRowBytesEstimate = nEstimate;
    return plan;
}

namespace
{
// Write also copies half of this for the shorter texts. FormatRowsInto reserves room by this
// constant, so both follow when it changes.
constexpr std::size_t kShortText = 32;

// A short text kept padded, so it is written with a copy of a fixed size; a longer one is copied
// as it is.
struct SShortText
{
    SShortText() = default;
    explicit SShortText(const std::string& strText) : pLong(&strText), n(strText.size())
    {
        // A longer text leaves the array zeroed and is read through pLong instead.
        if (n <= kShortText)
            std::memcpy(szText, strText.data(), n);
    }
    // Needs room for the text and kShortText characters at p.
    char* Write(char* p) const
    {
        // Most are a unit and a separator: one register.
        if (n <= kShortText / 2)
            std::memcpy(p, szText, kShortText / 2);
        else if (n <= kShortText)
            std::memcpy(p, szText, kShortText);
        else
            std::memcpy(p, pLong->data(), n);
        // Moves on by the real length only, so the next text overwrites the padding. For " Nm;" 16
        // bytes are copied and p advances by 4.
        return p + n;
    }
    char szText[kShortText]{};
    // Not owned: the string given to the constructor must stay alive and unchanged for as long as
    // Write may be called.
    const std::string* pLong = nullptr;
    std::size_t n = 0;
};

// A column with values, ready to write: where its values are, their format, and the text after each
// value: its unit cell, the separators of the empty cells up to the next column with values, and
// after the last column the line end.
struct SValueColumn
{
    const TDataPoint* pPoints = nullptr;
    // A pointer to member lets the same loops read either fX or fY without asking for each value
    // which one is meant.
    double TDataPoint::*pmValue = &TDataPoint::fY;
    std::size_t nValues = 0; // the rows that have a value in this column
    SFixedFormat format;
    SShortText after;
};

// Rows whose digits are worked out together, before their texts are placed.
constexpr int kBlockRows = 128;
} // namespace

void SCsvRowPlan::FormatRows(int iFrom, int iTo, std::string& strOut) const
{
    // The current size is the start, so existing text is kept. FormatRowsInto may leave the buffer
    // larger than needed, and the resize cuts it back to the end it returns. An empty range
    // returns the start and changes nothing.
    strOut.resize(FormatRowsInto(iFrom, iTo, strOut, strOut.size()));
}

// The result is an offset into strBuffer, not a pointer, because growing the buffer can move it.
// The caller has to use the returned end, since strBuffer.size() may lie beyond it.
std::size_t SCsvRowPlan::FormatRowsInto(int iFrom, int iTo, std::string& strBuffer, std::size_t nStart) const
{
    if (iTo <= iFrom)
        return nStart;
    // The longest a row can be: every value at the library's longest, every unit cell, the number,
    // and the slack of the fixed-size copies below.
    std::size_t nRowMax = CRowNumberText::kRowNumberRoom + strLineEnd.size() + 2 * kShortText;
    // Each cell counts one byte more than its unit cell, which already holds the separator. The
    // sum is an upper limit, so it may be too large but never too small.
    for (const SCsvCell& cell : aCell)
        nRowMax += 1 + (cell.iCurve < 0
                            ? 0
                            : kFixedTextMax + astrUnitCell[static_cast<std::size_t>(cell.iChannel)].size());
    // The extra nRowMax is for the last rows: the loop below starts a row only with room for the
    // longest one, and would otherwise grow the buffer near the end although the text fits.
    const std::size_t nWanted =
        nStart + std::max(nRowBytesEstimate, std::size_t{16}) * static_cast<std::size_t>(iTo - iFrom) +
        nRowMax;
    if (strBuffer.size() < nWanted)
        strBuffer.resize(nWanted);

    // Everything a row needs is looked up once here, not per value: which values, their format, and
    // the fixed texts between them, each copied with one fixed-size copy (a call of the library's
    // copy per value would cost more than the value's text). Rows are the row number, the texts
    // before the first value (its separator and the empty cells), and each value with what follows
    // it.
    std::array<std::string, CSV_CHANNELS + 1> astrBetween; // before the first value, after each
    std::array<SValueColumn, CSV_CHANNELS> aColumn;
    std::size_t nColumns = 0;
    astrBetween[0] = cSeparator;
    for (const SCsvCell& cell : aCell)
    {
        if (cell.iCurve < 0)
        {
            // An empty cell is only a separator, added to the text that follows the last value so
            // far. With channels 0 and 3 used out of six, the text after channel 0 is its unit
            // cell and ";;", and the one after channel 3 is its unit cell, ";;" and the line end.
            astrBetween[nColumns] += cSeparator;
            continue;
        }
        // There are six column slots, and cells from a seventh value on are not written.
        if (nColumns == aColumn.size())
            break;
        const auto uc = static_cast<std::size_t>(cell.iChannel);
        const std::span<const TDataPoint>& curve = aCurve[static_cast<std::size_t>(cell.iCurve)];
        SValueColumn& column = aColumn[nColumns++];
        column.pPoints = curve.data();
        column.pmValue = cell.bX ? &TDataPoint::fX : &TDataPoint::fY;
        column.nValues = curve.size();
        // A number without decimals has no decimal mark, so the comma is asked for only when there
        // are some.
        column.format = SFixedFormat(anDecimals[uc], bDecimalComma && anDecimals[uc] > 0);
        // nColumns has already been raised, so this is the text after the column just added, and
        // separators of later empty cells are appended to it.
        astrBetween[nColumns] = astrUnitCell[uc];
    }
    // Without any value column this lands in the first text, and a row is its number, the
    // separators and the line end.
    astrBetween[nColumns] += strLineEnd;
    // Must come after the line end was added: SShortText takes its copy and length now and would
    // miss later changes to astrBetween.
    const SShortText before(astrBetween[0]);
    // The rows up to the shortest curve have a value in every column.
    std::size_t nEveryColumn = nColumns > 0 ? SIZE_MAX : 0;
    // The minimum over the columns marks where the block path ends. Without columns it is 0, and
    // the rows take the simple path.
    for (std::size_t i = 0; i < nColumns; ++i)
    {
        aColumn[i].after = SShortText(astrBetween[i + 1]);
        nEveryColumn = std::min(nEveryColumn, aColumn[i].nValues);
    }

    char* p = strBuffer.data() + nStart;
    // The number is derived from iFrom, so separate ranges can be formatted independently and
    // still number on. The sum is made in 64 bits so that it cannot overflow an int.
    CRowNumberText number(static_cast<long long>(iFirstRowNumber) + iFrom, nNumberWidth);
    // The digits of a block of rows, worked out before any of its texts is placed.
    std::array<std::array<SRunDigits, kBlockRows>, CSV_CHANNELS> aDigits;
    // The loop has no step of its own; the inner loops advance r together with the row number.
    for (int r = iFrom; r < iTo;)
    {
        // Room for the longest row; rows longer than the estimate make the buffer grow. The rows that
        // surely fit are written without looking again.
        auto nRoom = static_cast<std::size_t>(strBuffer.data() + strBuffer.size() - p);
        if (nRoom < nRowMax)
        {
            // Resizing can move the buffer, so the position is kept as an offset and p is made
            // anew from it.
            const std::size_t nUsed = static_cast<std::size_t>(p - strBuffer.data());
            strBuffer.resize(strBuffer.size() * 2 + nRowMax);
            p = strBuffer.data() + nUsed;
            nRoom = strBuffer.size() - nUsed;
        }
        // At least 1, because the room was just ensured. With 10000 bytes free and a longest row
        // of 300, 33 rows are written before the next look; they are usually shorter, so more fit
        // afterwards.
        const int iFit =
            static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(iTo - r), nRoom / nRowMax));
        const int iEnd = r + iFit;
        if (static_cast<std::size_t>(r) < nEveryColumn)
        {
            // Rows with a value in every column go in blocks: first the digits of all the block's
            // values, column by column (the same arithmetic over and over, with nothing waiting for
            // where a text goes), then the texts placed row by row. Done value by value, each text's
            // place would wait for the long arithmetic of its digits.
            const int iBlockEnd = static_cast<int>(std::min<std::size_t>(
                {static_cast<std::size_t>(iEnd), nEveryColumn, static_cast<std::size_t>(r) + kBlockRows}));
            // The block stops at the first of three limits. With curves of 1000 and 900 points,
            // all rows wanted and enough room, the block at row 896 ends at 900 instead of 1024
            // and has 4 rows.
            const int nBlock = iBlockEnd - r;
            for (std::size_t i = 0; i < nColumns; ++i)
            {
                const SValueColumn& column = aColumn[i];
                // Gets the address of the member in the block's first point and the size of a
                // point as stride, and so steps through the fX or fY values where they lie.
                WorkOutRunDigits(reinterpret_cast<const char*>(&(column.pPoints[r].*column.pmValue)),
                                 sizeof(TDataPoint), nBlock, column.format, aDigits[i].data());
            }
            for (int k = 0; k < nBlock; ++k, ++r, number.Next())
            {
                p = number.Write(p);
                p = before.Write(p);
                const auto ur = static_cast<std::size_t>(r);
                for (std::size_t i = 0; i < nColumns; ++i)
                {
                    const SValueColumn& column = aColumn[i];
                    const SRunDigits& cell = aDigits[i][static_cast<std::size_t>(k)];
                    // A value marked bAlone does not use the digits of the block; its text is made
                    // here from the point itself.
                    if (cell.bAlone)
                        p = WriteFixed<ENegativeZero::Drop>(p, column.pPoints[ur].*column.pmValue,
                                                            column.format);
                    else
                        p = PutFixedText(p, cell.digits, column.format);
                    p = column.after.Write(p);
                }
            }
            // Back to the room check, as the rows just written may have used up what was known to
            // be free.
            continue;
        }
        // Rows beyond the shortest curve, where each column has to be asked whether it still has a
        // value.
        for (; r < iEnd; ++r, number.Next())
        {
            p = number.Write(p);
            p = before.Write(p);
            // A curve shorter than the longest one has nothing in this row.
            const auto ur = static_cast<std::size_t>(r);
            for (std::size_t i = 0; i < nColumns; ++i)
            {
                const SValueColumn& column = aColumn[i];
                if (ur < column.nValues)
                    p = WriteFixed<ENegativeZero::Drop>(p, column.pPoints[ur].*column.pmValue, column.format);
                // Written even without a value: this text holds the separators and, after the last
                // column, the line end, so the row keeps its shape.
                p = column.after.Write(p);
            }
        }
    }
    return static_cast<std::size_t>(p - strBuffer.data());
}

// ---------------------------------------------------------------------------------------------
// Headers

namespace
{
// Separators stand only between items; an empty list gives an empty text.
QString JoinList(const std::vector<QString>& astrItems, const QString& strSep)
{
    QString strText;
    for (std::size_t i = 0; i < astrItems.size(); ++i)
    {
        if (i > 0)
            strText += strSep;
        strText += astrItems[i];
    }
    return strText;
}

QString ChannelLetterName(int iChannel, const CsvTextFn& text)
{
    // The ids for channels 0 to 3 follow one another, 5321 to 5324. Callers keep the channel
    // within that range.
    return text(5321 + iChannel);
}
} // namespace

QString BuildColumnHeader(const CDocumentationSettings& settings, const SCsvHeaderFacts& f,
                          const CsvTextFn& text)
{
    const QString sep = settings.GetColumnSeparator();
    const QString eol = settings.GetLineEnd();
    const int n = static_cast<int>(f.aSensor.size());
    const bool bSeveral = n >= 2;
    // Selections 2 and 4 count only with at most one sensor; with several, each channel has its
    // fixed column.
    const bool bOnlyB = n <= 1 && f.iChannelSelection == 2;
    const bool bSwapped = n <= 1 && f.iChannelSelection == 4;
    // Every cell ends with the separator, as the cells of the data rows do.
    const auto cell = [&sep](const QString& strName, const QString& strUnit)
    { return strName + QStringLiteral(" (") + strUnit + QStringLiteral(")") + sep; };
    const auto sensorName = [&text](int ch)
    {
        // Channels 0 to 3 are numbered 1 to 4 under the first text, channels 4 and 5 are numbered
        // 1 and 2 under the second.
        return ch < 4 ? text(5111) + QLatin1Char(' ') + QString::number(ch + 1)
                      : text(5033) + QLatin1Char(' ') + QString::number(ch - 3);
    };
    const auto unitOf = [&f](int ch)
    { return ch >= 0 && ch < CSV_CHANNELS ? f.astrUnitName[static_cast<std::size_t>(ch)] : QString(); };

    // The "#" stands over the row numbers.
    QString strLine = QStringLiteral("#") + sep;
    const int m = f.iXMeasurand;
    const bool bXColumn = m >= 2 && m <= 8;
    if (bXColumn)
    {
        const int c = m - 2;
        // The unit is the one of the channel whose values the column holds.
        if (bSeveral)
            strLine += cell(text(5111) + QLatin1Char(' ') + QString::number(c + 1), unitOf(c));
        else
            strLine += cell(c < 4 ? ChannelLetterName(c, text)
                                  : text(5033) + QLatin1Char(' ') + QString::number(c - 3),
                            unitOf(c));
        // One column fewer than the channels in use, since the X column in front already shows
        // one.
        for (int k = 0; k < CSV_CHANNELS && k + 1 < f.nChannelsInUse; ++k)
        {
            // The table has five entries, so a sixth column counts as having no channel and
            // becomes an empty cell.
            const int ch = k < 5 ? f.aiCurveChannel[static_cast<std::size_t>(k)] : -1;
            if (ch < 0)
            {
                strLine += sep;
                continue;
            }
            strLine += cell(bSeveral ? sensorName(ch) : ChannelLetterName(std::min(ch, 3), text), unitOf(ch));
        }
    }
    else if (bSeveral)
    {
        for (int ch = 0; ch < CSV_CHANNELS; ++ch)
        {
            // Without power channels the line ends after the sensors' cells.
            if (ch >= n && f.nAvailablePowerChannels < 1)
                break;
            if (!f.abChannelUsed[static_cast<std::size_t>(ch)])
            {
                strLine += sep;
                continue;
            }
            strLine += cell(sensorName(ch), unitOf(ch));
        }
    }
    else
    {
        for (int k = 0; k < CSV_CHANNELS; ++k)
        {
            // For channel 1 alone the loop covers exactly two columns, the empty one and its own,
            // whatever the number of channels in use.
            if (bOnlyB ? k > 1 : k >= f.nChannelsInUse)
                break;
            if (bOnlyB && k == 0)
            {
                strLine += sep;
                continue;
            }
            int ch = k;
            if (bSwapped && k < 2)
                ch = 1 - k;
            strLine += cell(ChannelLetterName(std::min(ch, 3), text), unitOf(ch));
        }
    }
    return strLine + eol;
}

QString BuildIoNioHeader(const CDocumentationSettings& settings, const CsvTextFn& text)
{
    const QString sep = settings.GetColumnSeparator();
    const QString eol = settings.GetLineEnd();
    // Both lines have nine cells, matching BuildIoNioResultRow: date, time, three for each of the
    // two criteria, and the overall result. The extra separators here let a criterion's title span
    // its three columns.
    QString s = text(5470) + sep + text(5256) + sep + text(5481) + sep + sep + sep + text(5482) + sep + sep +
                sep + text(5110) + sep + eol;
    s += QStringLiteral("(Stop - Event)") + sep + sep + text(5480) + sep + text(5137) + sep + text(5410) +
         sep + text(5480) + sep + text(5137) + sep + text(5410) + sep + text(5410) + sep + eol;
    return s;
}

QString BuildInfoHeader(int iKind, const CDocumentationSettings& settings, const SCsvHeaderFacts& f,
                        const CsvTextFn& text)
{
    const SDocumentationRecord& r = settings.Record();
    const SDocumentationPaths& paths = settings.Paths();
    const QString sep = settings.GetColumnSeparator();
    const QString eol = settings.GetLineEnd();
    const QString colon = QStringLiteral(":");
    const int n = static_cast<int>(f.aSensor.size());
    const auto list = [&](const std::function<QString(const SCsvSensorFacts&)>& item)
    {
        std::vector<QString> astrItems;
        for (const SCsvSensorFacts& s : f.aSensor)
            astrItems.push_back(item(s));
        return JoinList(astrItems, sep);
    };

    QString h = QString(55, QLatin1Char('-')) + eol;
    if (r.bHeadline == 1)
        h += text(5214) + colon + eol + WithLineEnd(paths.strHeadline, eol) + eol + eol;
    if (r.bAddress == 1)
        h += text(5215) + colon + eol + WithLineEnd(paths.strAddress, eol) + eol + eol;
    if (r.bComment == 1)
        h += text(5216) + colon + eol + WithLineEnd(paths.strComment, eol) + eol + eol;
    h += text(5250) + colon + eol + eol;

    // The sensor cell.
    h += text(5111) + colon;
    // Without a sensor the default facts are used, so the type reads "n.a." instead of an access
    // to an empty vector.
    const SCsvSensorFacts s0 = n > 0 ? f.aSensor[0] : SCsvSensorFacts{};
    if (f.iStatorId0 != 5)
        h += s0.strType + sep + sep + sep;
    else if (f.iDeviceKind0 == 0)
        h += (f.strPortDeviceText.contains(QStringLiteral("Tervik USB")) ? s0.strType
                                                                         : QStringLiteral("HB-RS485")) +
             sep + s0.strQuantity + sep + sep;
    else if (f.iDeviceKind0 == 1 && n < 2)
        h += s0.strType + sep + s0.strQuantity + sep;
    else if (f.iDeviceKind0 == 1)
        h += QStringLiteral("HB-USB3") + sep + list([](const SCsvSensorFacts& s) { return s.strQuantity; });
    h += eol;

    h += text(5112) + colon + sep + list([](const SCsvSensorFacts& s) { return s.strRange; }) + eol;
    h += text(5113) + colon + sep +
         list([](const SCsvSensorFacts& s) { return QString::number(s.iSerialNumber); }) + eol + eol;
    const QString strLabel = n >= 2 ? text(5320) + QStringLiteral("/") + text(5111) : text(5320);
    h += text(5113) + QStringLiteral(" (") + strLabel + QStringLiteral("):") + sep +
         list([](const SCsvSensorFacts& s) { return s.strRotorSerial; }) + eol;
    h += text(5118) + colon + sep +
         list([&settings](const SCsvSensorFacts& s)
              { return settings.ApplyDecimalSeparator(s.strFullScale); }) +
         eol;

    QString strAccuracy;
    for (int i = 0; i < n; ++i)
    {
        const QString& strClass = f.aSensor[static_cast<std::size_t>(i)].strAccuracy;
        if (strClass.contains(QStringLiteral("n.a.")))
            continue;
        strAccuracy += settings.ApplyDecimalSeparator(strClass) + QStringLiteral(" %");
        if (i != n - 1)
            strAccuracy += sep;
    }
    h += text(5119) + colon + sep + strAccuracy + eol;
    if (r.bUncertainty == 1)
        h += text(5217) + colon + sep +
             list(
                 [&settings](const SCsvSensorFacts& s)
                 {
                     // An invalid uncertainty is written without the percent sign. A valid one
                     // gets three decimals and then the decimal separator of the settings: 0.25
                     // becomes "0.250 %" with a point.
                     if (!s.bUncertaintyValid)
                         return QStringLiteral("n.a.");
                     char szValue[64];
                     std::snprintf(szValue, sizeof(szValue), "%3.3f", s.dUncertainty);
                     return settings.ApplyDecimalSeparator(QLatin1String(szValue)) + QStringLiteral(" %");
                 }) +
             eol + eol;
    h += text(5151) + colon + sep + f.strMeasureRate + eol;
    h += text(5374) + colon + sep;
    // Unlike the texts made by list, each value here is followed by a separator, the last one too.
    for (const QString& strLowPass : f.astrLowPass)
        h += strLowPass + sep;
    h += eol;
    h += text(5293) + colon + sep +
         list([](const SCsvSensorFacts& s) { return QString::number(s.iAveragingFactor); }) + eol;
    QString strWord = text(f.iReductionFactor >= 2 ? 5313 : 5362);
    // The sentence goes on with a bracket after this word, so a full stop at its end is removed.
    if (strWord.endsWith(QLatin1Char('.')))
        strWord.chop(1);
    h += text(5312) + QLatin1Char(' ') + QString::number(f.iReductionFactor) + QLatin1Char(' ') + strWord +
         QStringLiteral("(") + text(5140) + QStringLiteral(").") + eol + eol;
    h += text(5120) + colon + sep +
         list(
             [&text](const SCsvSensorFacts& s) {
                 return s.strFactoryDate.trimmed() + QLatin1Char(' ') + text(s.iCalibKind == 2 ? 5125 : 5187);
             }) +
         eol;
    h += text(5121) + colon + sep +
         list(
             [&text, &f](const SCsvSensorFacts& s)
             {
                 QString strState = text(s.iCalibKind == 3 ? 5125 : 5187);
                 if (s.iCalibKind == 3 && !f.aSensor.empty() && f.aSensor[0].bUserSameAsFactory)
                     strState += QLatin1Char('*');
                 return s.strUserDate.trimmed() + QLatin1Char(' ') + strState;
             }) +
         eol;
    if (f.bTriggerArmed)
    {
        const QString strTrigger = text(5152) + QStringLiteral(" - ");
        h += strTrigger + text(5153) + QStringLiteral(" - ") + text(5155) + colon + sep + f.strStartSource +
             eol;
        h += strTrigger + text(5154) + QStringLiteral(" - ") + text(5155) + colon + sep + f.strStopSource +
             eol;
        h += eol;
    }
    if (r.bDateTime == 1)
        h += text(5251) + colon + sep + f.strStartDate.trimmed() + sep + f.strStartTime.trimmed() + eol +
             eol + eol;
    // Both builders end with a line end, so the one added next leaves a blank line before the
    // rows.
    h += iKind == 0 ? BuildColumnHeader(settings, f, text) : BuildIoNioHeader(settings, text);
    h += eol;
    return h;
}

QString BuildStopBlock(const CDocumentationSettings& settings, const QString& strStopDate,
                       const QString& strStopTime, const QString& strDuration, const CsvTextFn& text)
{
    if (settings.Record().bDateTime == 0)
        return {};
    const QString sep = settings.GetColumnSeparator();
    const QString eol = settings.GetLineEnd();
    return eol + eol + text(5252) + QStringLiteral(":") + sep + strStopDate.trimmed() + sep +
           strStopTime.trimmed() + sep + QStringLiteral("(") + strDuration.trimmed() + QStringLiteral(")") +
           eol + eol + eol;
}

QString BuildIoNioResultRow(const CDocumentationSettings& settings, bool bValuesRegistered,
                            const QString& strDate, const QString& strTime,
                            const std::array<SIoNioCriterion, 2>& aCriterion, const CsvTextFn& text)
{
    const QString sep = settings.GetColumnSeparator();
    QString s;
    // The note brings its own "\n", so the date starts on a new line whatever line end is set.
    if (!bValuesRegistered)
        s += QLatin1String(kNoValuesRegistered);
    s += strDate.trimmed() + sep + strTime.trimmed() + sep;
    // Only criteria that are on can change this. One that is off fills its three cells with " -",
    // and with both off the overall result is text 5411.
    bool bAllOk = true;
    for (const SIoNioCriterion& c : aCriterion)
    {
        if (c.bOff)
        {
            s += QStringLiteral(" -") + sep + QStringLiteral(" -") + sep + QStringLiteral(" -") + sep;
            continue;
        }
        bAllOk = bAllOk && c.bOk;
        s += c.strMaximum + sep + c.strUnit + sep + text(c.bOk ? 5411 : 5412) + sep;
    }
    s += text(bAllOk ? 5411 : 5412) + sep;
    return s;
}

QString MeasurementTimeText(int iLanguage, int64_t tTime)
{
    // A cut "A"/"P" would leave readers of the file guessing what the time means.
    return FormatTimeText(iLanguage, tTime, true, true);
}
