// What a deletion can change beyond the text it removes, saved before it so that undo gives back
// exactly what was there: every line from the paragraph the deletion starts in to the last line
// a paragraph join or a moved bracket can reach, the page-break flags of those pages, the bird
// cages and the bracket region; and the same as the deletion left them, so that undo keeps
// whatever was changed after it.
#pragma once

#include "model/BirdCage.h"
#include "model/DocPosition.h"
#include "model/TessString.h"

#include <cstddef>
#include <vector>

struct CUndoImage
{
    struct PageSpan
    {
        int nPage = 0;
        int nFirstLine = 0;  // first line of the page the image holds
        int nLines = 0;      // lines it holds from there
        int nPageLines = 0;  // lines the page had
        int bPageBreak = 0;
    };

    CDocPosition from;   // where the saved range starts: the only place it goes back
    CDocPosition after;  // where a restore leaves the position
    int nPages = 0;
    std::vector<PageSpan> spans;
    std::vector<CTessString> lines;  // the lines of the spans, in document order
    std::vector<CBirdCage> cages;
    CDocPosition bracketStart, bracketEnd;
    // The visible text those lines hold once the range is deleted, and the saved group; a restore
    // happens only onto that text and with that group.
    std::size_t nTextAfterDelete = 0;
    std::size_t nGroup = 0;
    int nChars = 0;  // the characters of the range

    // The same lines, page-break flags and cages as the deletion left them; a restore puts back
    // the saved lines with every change made to these since (a later edit) carried over.
    bool bCaptured = false;
    std::vector<CTessString> deleted;
    std::vector<int> deletedBreaks;
    std::vector<CBirdCage> deletedCages;
};
