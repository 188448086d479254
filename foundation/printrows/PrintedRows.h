#pragma once
// Where a printed line breaks into rows: a line wider than the room it prints in continues on
// the rows after it, broken after a word, a word longer than a row where the row ends.
#include "afx.h"

#include <functional>
#include <vector>

// Text columns [nFrom, nTo) of a line on one printed row; x of the row's first character.
struct TessPrintedRow
{
    int nFrom = 0;
    int nTo = 0;
    int nStartX = 0;
};

// A line's characters as the row breaking sees them: a row may end after a break character.
// Breaks other than "-" and "/" are blanks, which a row's width leaves out at its end.
struct TessRowChar
{
    char ch;
    BYTE font;
    bool brk;
};

// The rows of chars: measure(from, to, x) is the x after characters [from, to) drawn from x.
// The first row starts at nFirstLeft, the others at nContLeft; a row's text (its trailing
// blanks left out) ends at nCutOff at most; a centred row is centred between its start and
// nCutOff. A line without characters has one empty row.
std::vector<TessPrintedRow> TessBreakRows(const std::vector<TessRowChar>& chars,
                                          const std::function<long long(int, int, long long)>& measure,
                                          int nFirstLeft, int nContLeft, int nCutOff, bool bCentred);
