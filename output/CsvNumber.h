#pragma once

#include <cstddef>
#include <string>

// The longest text AppendFixed can write (a value formatted by the C library with 8 decimals).
constexpr std::size_t kFixedTextMax = 330;

// Writes a value as "%.<nDecimals>f" would (nDecimals 0..8), with ',' in place of the point when
// bComma, at p (room for kFixedTextMax characters); returns the end. Plain integer arithmetic for
// the usual magnitudes, the C library for the rest and for values next to a rounding boundary, so
// the text is always the library's own.
char* WriteFixed(char* p, double dValue, int nDecimals, bool bComma);
void AppendFixed(std::string& strOut, double dValue, int nDecimals, bool bComma);
// The number right-aligned with blanks in nWidth characters (as "%*d").
char* WriteRowNumber(char* p, long long nValue, int nWidth);
