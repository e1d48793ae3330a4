#pragma once

#include <string>

// Appends a value as "%.<nDecimals>f" would write it (nDecimals 0..8), with ',' in place of the
// point when bComma. Plain integer arithmetic for the usual magnitudes, the C library for the rest
// and for values that sit next to a rounding boundary, so the text is always the library's own.
void AppendFixed(std::string& strOut, double dValue, int nDecimals, bool bComma);
