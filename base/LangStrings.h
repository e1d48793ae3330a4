#pragma once

#include <QString>

#include <span>

#include "base/LangTable.h"

class QWidget;

// The language offset added to every German-range string id: 0 German, 1000 English,
// 2000 French, 3000 Spanish. Only SetLanguageOffset writes it.
extern int g_iLanguageOffset;

constexpr int LANG_GERMAN = 0;
constexpr int LANG_ENGLISH = 1000;
constexpr int LANG_FRENCH = 2000;
constexpr int LANG_SPANISH = 3000;

void SetLanguageOffset(int iOffset);

// The text of id + offset; "@" when the table has none. A found text that itself contains '@'
// gets one blank appended, so it can never be mistaken for the missing-text marker.
QString LoadLangString(int iId);

// LoadLangString over the given table (sorted by id) instead of the program's.
QString LoadLangStringFrom(std::span<const SLangEntry> entries, int iId);

// Loads id + offset into strText, ">@<" when the table has none; *pFound (when given) is 1 for a
// found text and 0 otherwise.
void LoadLangStringTo(QString& strText, int iId, int* pFound = nullptr);

// Sets the widget's text to the loaded text (as LoadLangStringTo) followed by the suffix;
// 1 when the id was found, else 0.
int SetLangWindowText(QWidget* pWindow, int iId, const QString& strSuffix = QString());

// A language-neutral text of the table, taken by its id as it stands (no offset); empty and
// *pFound = false when the table has none.
QString LoadResourceString(int iId, bool* pFound = nullptr);

// The channel-not-active message: "Der ausgewählte Kanal (Kanal A) ist zur Zeit nicht aktiv!".
// With bSensor the channel word becomes the sensor word and the number stays a number.
QString FormatChannelNotActive(QString& strText, int iNumber, bool bSensor);

// Measurement type (from TerSend_QuantityIndex) to the German-range id of its name; -1 for none.
int GetMeasTypeStringId(int iType);

// The whole table, for checks over all texts.
std::span<const SLangEntry> LangTableEntries();

enum class EBoxButtons;
enum class EBoxIcon;

// A message box with the text of id + offset (">@<" when missing); returns the answer (IDOK ...)
// or BOX_DEFERRED when it was queued behind a running receive handler.
int LangMessageBox(int iId, EBoxButtons eButtons, EBoxIcon eIcon);
