#pragma once

#include <QString>

// Number texts of the user interface. They never depend on the C library's locale: German,
// French and Spanish show a decimal comma, English a decimal point, whatever the process locale.

// value with 0..7 decimals (more show 7) and the separator of the language; language -1 means the
// current offset. A value that rounds to zero never shows a minus sign.
QString FormatNumber(QString& strText, double dValue, int iDecimals, int iLanguage = -1);
QString FormatNumber(double dValue, int iDecimals, int iLanguage = -1);

// The decimal separator of a language: ',' for offsets 0, 2000, 3000 and 4000, '.' for 1000 and a
// null character for any other offset. Language -1 means the current offset.
QChar DecimalSeparatorOf(int iLanguage = -1);

// Offsets 0, 2000, 3000 and 4000 turn every '.' into ','; 1000 turns every ',' into '.'; any other
// offset leaves the text alone. Language -1 means the current offset.
QString LocalizeDecimalSeparator(const QString& strText, int iLanguage = -1);

// A typed number text made readable: every ',' becomes '.', unless the text begins with ','
// (such a text keeps its commas and reads as 0).
QString NormalizeNumberText(const QString& strText);

// The leading number of a text (after NormalizeNumberText), read as the C library reads "%lf" in
// the "C" locale: leading blanks skipped, reading stops at the first character that cannot belong
// to the number, 0.0 when there is none.
double ReadNumberText(const QString& strText);

// The digits after the decimal point of a typed number text, at most 7.
int CountDecimals(const QString& strText);

// floor(value * 10^n + 0.5) / 10^n for n 0..15; any other n returns the value unchanged.
double RoundToDecimals(double dValue, int n);

QString IntToString(int iValue);
