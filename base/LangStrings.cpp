/*
 * Looks up texts in the sorted string table and hands them to widgets, message boxes and composed
 * messages. Most lookups add g_iLanguageOffset to a German-range id; LoadResourceString takes the
 * id unchanged. The lookups share one binary search and differ in what they return for a missing
 * id. SetLanguageOffset affects later lookups only, so texts already shown must be loaded again.
 */
#include "base/LangStrings.h"

#include "base/WidgetText.h"

#include "platform/MessageBoxService.h"

#include <QStringList>

#include <algorithm>

int g_iLanguageOffset = 0;

namespace
{

// The binary search needs entries sorted by ascending id. lower_bound stops at the first id not
// below iId, so the id must be compared again to tell a hit from a gap.
const char* FindTableText(std::span<const SLangEntry> entries, int iId)
{
    const auto it = std::lower_bound(entries.begin(), entries.end(), iId,
                                     [](const SLangEntry& entry, int iKey) { return entry.iId < iKey; });
    if (it == entries.end() || it->iId != iId)
        return nullptr;
    return it->pszText;
}

// Fills "%s" and "%d" of a table text in order with the given texts ("%%" is a percent sign).
// The formats come from the table, so nothing is passed to printf.
QString FillPlaceholders(const QString& strFormat, const QStringList& args)
{
    QString strOut;
    qsizetype iArg = 0;
    for (qsizetype i = 0; i < strFormat.size(); ++i)
    {
        const QChar c = strFormat[i];
        if (c == u'%' && i + 1 < strFormat.size())
        {
            const QChar next = strFormat[i + 1];
            if (next == u'%')
            {
                strOut += u'%';
                ++i;
                continue;
            }
            // Both placeholders take the next argument, whatever its kind, so numbers arrive
            // already as text. Once the arguments are used up, further placeholders stay in the
            // output as written.
            if ((next == u's' || next == u'd') && iArg < args.size())
            {
                strOut += args[iArg++];
                ++i;
                continue;
            }
        }
        strOut += c;
    }
    return strOut;
}

} // namespace

std::span<const SLangEntry> LangTableEntries()
{
    return {g_asLangTable, g_nLangTableSize};
}

void SetLanguageOffset(int iOffset)
{
    g_iLanguageOffset = iOffset;
}

QString LoadLangString(int iId)
{
    return LoadLangStringFrom(LangTableEntries(), iId);
}

QString LoadLangStringFrom(std::span<const SLangEntry> entries, int iId)
{
    // Id 5115 with the French offset 2000 is looked up as 7115. There is no fallback to the German
    // text.
    const char* pszText = FindTableText(entries, iId + g_iLanguageOffset);
    if (!pszText)
        return QStringLiteral("@");
    QString strText = QString::fromUtf8(pszText);
    if (strText.contains(u'@'))
        strText += u' ';
    return strText;
}

void LoadLangStringTo(QString& strText, int iId, int* pFound)
{
    const char* pszText = FindTableText(LangTableEntries(), iId + g_iLanguageOffset);
    strText = pszText ? QString::fromUtf8(pszText) : QStringLiteral(">@<");
    if (pFound)
        *pFound = pszText ? 1 : 0;
}

int SetLangWindowText(QWidget* pWindow, int iId, const QString& strSuffix)
{
    QString strText;
    int iFound = 0;
    LoadLangStringTo(strText, iId, &iFound);
    SetWidgetText(pWindow, strText + strSuffix);
    return iFound;
}

QString LoadResourceString(int iId, bool* pFound)
{
    const char* pszText = FindTableText(LangTableEntries(), iId);
    if (pFound)
        *pFound = pszText != nullptr;
    return pszText ? QString::fromUtf8(pszText) : QString();
}

// The message is first built with the channel word and then adapted by replacement, so one table
// text serves both channels and sensors. The result goes into strText and is also returned.
QString FormatChannelNotActive(QString& strText, int iNumber, bool bSensor)
{
    const QString strFormat = LoadLangString(5115);
    QString strChannel = LoadLangString(5320);
    if (g_iLanguageOffset == LANG_ENGLISH)
        strChannel = strChannel.toLower();
    const QString strSensor = LoadLangString(5111);

    // The arguments must match the order of the placeholders in text 5115: the channel word twice,
    // then the number.
    strText = FillPlaceholders(strFormat, {strChannel, strChannel, QString::number(iNumber)});
    if (bSensor)
    {
        strText.replace(strChannel, strSensor);
        // The second pass catches the channel word where the text has it in lower case.
        strText.replace(strChannel.toLower(), strSensor.toLower());
    }
    else
    {
        // Channels are shown as letters: channel 1 is A, channel 2 is B.
        strText.replace(u'1', u'A');
        strText.replace(u'2', u'B');
    }
    return strText;
}

// The result still lacks the language offset: type 3 gives 5030, which LoadLangString turns into
// 6030 for English. Callers need to check for -1 before loading a text.
int GetMeasTypeStringId(int iType)
{
    switch (iType)
    {
    case 0:
        return 5350;
    case 1:
        return 5351;
    case 2:
        return 5352;
    case 3:
        return 5030;
    case 4:
        return 5347;
    case 5:
        return 5348;
    case 6:
        return 5349;
    case 7:
        return 5353;
    case 8:
        return 5330;
    case 100:
        return 5033;
    default:
        return -1;
    }
}

int LangMessageBox(int iId, EBoxButtons eButtons, EBoxIcon eIcon)
{
    QString strText;
    LoadLangStringTo(strText, iId);
    return CMessageBoxService::Show(nullptr, strText, eButtons, eIcon);
}
