// Pieces of the reduced layouts that need no view: the reduced font choices and the bird-cage
// text laid out beside a reduced line.
#pragma once

#include "afx.h"

// Print kinds of the multi-up layouts.
constexpr int TESS_PRINT_REDUCED = 1;
constexpr int TESS_PRINT_MARGENT = 3;
constexpr int TESS_PRINT_LAN_REDUCED = 5;

struct TessReducedFontSpec
{
    const char* pszFace;
    int nHeight;  // LOGFONT height in twips (negative: character height)
};

// The font choice nIndex of print kind nKind; FALSE outside the kind's table.
BOOL TessGetReducedFontChoice(int nKind, int nIndex, TessReducedFontSpec& out);
// Number of choices of print kind nKind.
int TessGetReducedFontChoiceCount(int nKind);

// Characters a row of cage text beside a reduced line: what is left of nWidth after nPercent,
// less two characters, in characters of width nCharWidth. 0 when no character fits (a font
// without a width or no room): then no cage text is printed.
int TessReducedCageColumns(int nPercent, int nWidth, int nCharWidth);
// The cage text laid into rows of nColumns characters (row r is nColumns characters from
// r * nColumns); nColumns must be at least 1.
CString TessLayoutReducedCageText(CString strText, int nColumns);
// The cage text beside line nLine (1-based) of a region of nRegionLines lines: ") " and that
// line's row of the laid-out text, the rows centred in the region.
CString TessReducedCageLineText(const CString& strLaidOut, int nColumns, int nRegionLines, int nLine);
// The same from the cage's own text, laying out only the row wanted.
CString TessReducedCageRowText(const CString& strText, int nColumns, int nRegionLines, int nLine);
