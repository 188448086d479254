// The entry finders of the document: walks over the entry recordset that test each entry's
// strokes, English text or flags. They read entries one by one; no search text reaches a query.
#include "GlossaristDoc.h"
#include "search/WalkProgress.h"

#include <functional>
#include <vector>

namespace {

// Strokes are compared by their low 24 bits only; anything above is dropped from all three values,
// so it can neither satisfy nor spoil a match.
constexpr UINT kKeyBits = 0x00FFFFFFu;

// Every required key must be down and no excluded key may be; other keys don't matter. With keys
// 0111, required 0110 and excluded 1000 the stroke qualifies; with excluded 0001 it fails. Empty
// masks accept any stroke.
BOOL StrokeQualifies(const CStroke& stroke, const CStroke& required, const CStroke& excluded) {
    const UINT keys = stroke.GetUINT() & kKeyBits;
    const UINT need = required.GetUINT() & kKeyBits;
    const UINT deny = excluded.GetUINT() & kKeyBits;
    return (keys & need) == need && (keys & deny) == 0;
}

// Tests the current entry, then moves one entry at a time until test gives 0 or more. A long
// walk shows its progress over the document's view; a cancel ends it as not found and sets
// doc.m_bWalkCancelled.
int WalkRecords(CGlossaristDoc& doc, BOOL bForward, const std::function<int(CDictRecord&)>& test) {
    // The walk moves the document's own recordset and leaves it where it stops. On a hit that is
    // the matching entry, and the return value is only what test gave for it. To search on from a
    // hit, move off it first, or the same entry is found again.
    CDictRecord* rs = doc.m_pDictRecord;
    doc.m_bWalkCancelled = FALSE;
    if (rs == nullptr) return -1;
    POSITION at = doc.GetFirstViewPosition();
    CWalkProgress progress(at ? doc.GetNextView(at) : nullptr, "Searching...");
    try {
        while (!rs->IsEOF() && !rs->IsBOF()) {
            const int found = test(*rs);
            if (found >= 0) return found;
            // Asked only after a miss, so a match on the current entry is returned even if the
            // user has just cancelled.
            if (!progress.Step()) {
                doc.m_bWalkCancelled = TRUE;
                return -1;
            }
            if (bForward)
                rs->MoveNext();
            else
                rs->MovePrev();
        }
    } catch (const CDaoException&) {
    }
    // Reached at either end of the recordset or after a database error; both count as not found,
    // with m_bWalkCancelled still FALSE.
    return -1;
}

int Walk(CGlossaristDoc& doc, BOOL bForward, const std::function<int(const CSteno&)>& test) {
    return WalkRecords(doc, bForward, [&](CDictRecord& r) { return test(r.GetSteno()); });
}

// Figures, hyphens and apostrophes are not letters here, so they bound a whole word: "don" is
// found in "don't".
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Pieces of a wildcard pattern between its inner "*", after the outer ones are trimmed.
std::vector<CString> SplitPattern(const CString& pattern) {
    std::vector<CString> pieces;
    int begin = 0, end = pattern.GetLength();
    while (begin < end && pattern[begin] == '*') ++begin;
    while (end > begin && pattern[end - 1] == '*') --end;
    // A pattern of nothing but "*" gives no pieces, which SearchEnglishText treats as not found.
    if (begin == end) return pieces;
    int start = begin;
    // Runs one past the last character so that the final piece is cut too: "*ab*cd*" gives "ab"
    // and "cd". The end test comes first.
    for (int i = begin; i <= end; ++i) {
        if (i == end || pattern[i] == '*') {
            pieces.push_back(pattern.Mid(start, i - start));
            start = i + 1;
        }
    }
    return pieces;
}

}  // namespace

int CGlossaristDoc::FindStenoInSteno(const CSteno& steno, const CSteno& search, int nStart) {
    const int count = steno.GetStrokeCount();
    const int want = search.GetStrokeCount();
    if (count == 0 || want == 0) return -1;
    // A search longer than the outline makes the bound negative, so the loop never runs.
    for (int i = nStart < 0 ? 0 : nStart; i <= count - want; ++i) {
        int j = 0;
        while (j < want && steno[i + j] == search[j]) ++j;
        if (j == want) return i;
    }
    return -1;
}

int CGlossaristDoc::FindTextInText(const CString& text, const CString& pattern, int nStart, BOOL bCaseSensitive,
                                   BOOL bWholeWords) {
    CString t = text, p = pattern;
    if (!bCaseSensitive) {
        t.MakeLower();
        p.MakeLower();
    }
    if (p.IsEmpty() || nStart < 0) return -1;
    const int len = t.GetLength(), plen = p.GetLength();
    // A hit inside a longer word is passed over and the search resumes one character on: whole
    // word "cat" in "concat cat" is rejected at 3 and found at 7.
    for (int pos = t.Find(p.GetString(), nStart); pos >= 0; pos = t.Find(p.GetString(), pos + 1)) {
        if (!bWholeWords) return pos;
        const bool before = pos > 0 && IsAsciiLetter(t[pos - 1]);
        const bool after = pos + plen < len && IsAsciiLetter(t[pos + plen]);
        if (!before && !after) return pos;
        if (pos + 1 >= len) break;
    }
    return -1;
}

int CGlossaristDoc::SearchPartialSteno(const CSteno& search, BOOL bForward) {
    return Walk(*this, bForward, [&](const CSteno& steno) { return FindStenoInSteno(steno, search, 0); });
}

int CGlossaristDoc::SearchFlags(CTranFlags flags, BOOL bForward) {
    if (flags == CTranFlags(0)) return 0;
    // Flags must be equal, not merely included: an entry with one flag more is no match. The
    // result is 1 or 0, unlike the other finders' -1 for a miss.
    const int found =
        WalkRecords(*this, bForward, [&](CDictRecord& r) { return r.GetFlags() == flags ? 1 : -1; });
    return found > 0 ? 1 : 0;
}

int CGlossaristDoc::SearchEnglishText(const CString& pattern, BOOL bCaseSensitive, BOOL bWholeWords,
                                      BOOL bForward, BOOL bWildcards) {
    if (pattern.IsEmpty()) return -1;
    std::vector<CString> pieces;
    if (bWildcards) {
        pieces = SplitPattern(pattern);
        if (pieces.empty()) return -1;
    } else {
        pieces.push_back(pattern);
    }
    if (pieces.size() == 1) {
        const CString& only = pieces.front();
        return WalkRecords(*this, bForward, [&](CDictRecord& r) {
            return FindTextInText(r.GetEnglish(), only, 0, bCaseSensitive, bWholeWords);
        });
    }
    return WalkRecords(*this, bForward, [&](CDictRecord& r) {
        const CString english = r.GetEnglish();
        int pos = 0;
        // Pieces must occur in order, and the last one's position is the result: "ab*cd" in
        // "xabycd" finds "ab" at 1, searches on from 2 and returns 4.
        for (size_t i = 0; i + 1 < pieces.size(); ++i) {
            const int at = FindTextInText(english, pieces[i], pos, bCaseSensitive, bWholeWords);
            if (at < 0) return -1;
            pos = at + 1;
        }
        return FindTextInText(english, pieces.back(), pos, bCaseSensitive, bWholeWords);
    });
}

int CGlossaristDoc::FindStrokeMatch(const CSteno& steno, const CStroke& required, const CStroke& excluded,
                                    int nStart, BOOL bMultipleOnly) {
    const int count = steno.GetStrokeCount();
    if (bMultipleOnly && count < 2) return -1;
    // An out-of-range start is a miss, not clamped as in FindStenoInSteno. SearchStrokeLast relies
    // on this: an outline without strokes gives it a start of -1.
    if (nStart < 0 || nStart >= count) return -1;
    for (int i = nStart; i < count; ++i)
        if (StrokeQualifies(steno[i], required, excluded)) return i;
    return -1;
}

int CGlossaristDoc::SearchStrokeLast(const CStroke& required, const CStroke& excluded, BOOL bForward,
                                     BOOL bMultipleOnly) {
    return Walk(*this, bForward, [&](const CSteno& steno) {
        // Starting at the last index leaves just the final stroke to test.
        return FindStrokeMatch(steno, required, excluded, steno.GetStrokeCount() - 1, bMultipleOnly);
    });
}

int CGlossaristDoc::SearchStrokeAny(const CStroke& required, const CStroke& excluded, BOOL bForward,
                                    BOOL bMultipleOnly) {
    return Walk(*this, bForward, [&](const CSteno& steno) {
        return FindStrokeMatch(steno, required, excluded, 0, bMultipleOnly);
    });
}

int CGlossaristDoc::SearchStrokeEvery(const CStroke& required, const CStroke& excluded, BOOL bForward) {
    return Walk(*this, bForward, [&](const CSteno& steno) {
        // Without this check an empty outline would pass the loop untested and count as a match.
        if (steno.IsEmpty()) return -1;
        for (int i = 0; i < steno.GetStrokeCount(); ++i)
            if (FindStrokeMatch(CSteno(steno[i]), required, excluded, 0, FALSE) < 0) return -1;
        return 0;
    });
}
