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

// The running row number of the rows, kept as text (blank-padded to the width) and counted up in
// place, so consecutive rows cost no conversion; written as WriteRowNumber writes it.
class CRowNumberText
{
public:
    CRowNumberText(long long nFirst, int nWidth);
    // Needs room for kRowNumberRoom characters at p; returns the end of the text.
    char* Write(char* p) const;
    void Next();

    static constexpr std::size_t kRowNumberRoom = 24;

private:
    long long m_nValue;
    int m_nWidth;
    bool m_bText; // false for a negative number or a width beyond the buffer: WriteRowNumber
    // The text ends at kRowNumberRoom; what follows is only read by the fixed-size copy.
    char m_szText[2 * kRowNumberRoom];
    int m_iFirst = static_cast<int>(kRowNumberRoom); // the leading digit
    int m_iStart = static_cast<int>(kRowNumberRoom); // the first blank (or digit)
};
