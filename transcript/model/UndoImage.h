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

// A place noted for undo: page, line and column in the document of the moment, with the
// character there (none at a line's end).
struct CUndoAnchor
{
    CDocPosition pos;
    bool bChar = false;
    CTessCharID id;
};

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

    // Later edits the state alone does not tell apart, noted by the document while the image
    // lives (a redaction unites the ranges it meets, a style's font reaches the restored text).
    struct RedactionEdit
    {
        bool bRemoveAll = false;
        CUndoAnchor first, end;  // the range's first character and where it ends
    };
    struct StyleFont
    {
        std::vector<int> lines;  // indexes into lines (the image's lines the style reached)
        unsigned char byFont = 0;
    };
    struct CageRemoval
    {
        CUndoAnchor from, to;  // the range whose cages were removed
    };
    mutable std::vector<RedactionEdit> redactionEdits;
    mutable std::vector<CageRemoval> cageRemovals;
    mutable std::vector<StyleFont> styleFonts;
};
