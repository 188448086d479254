// The stroke finders of the document: walks over the entry recordset that test each entry's
// strokes by their keys.
#include "GlossaristDoc.h"

#include <functional>

namespace {

constexpr UINT kKeyBits = 0x00FFFFFFu;

BOOL StrokeQualifies(const CStroke& stroke, const CStroke& required, const CStroke& excluded) {
    const UINT keys = stroke.GetUINT() & kKeyBits;
    const UINT need = required.GetUINT() & kKeyBits;
    const UINT deny = excluded.GetUINT() & kKeyBits;
    return (keys & need) == need && (keys & deny) == 0;
}

// Tests the current entry, then moves one entry at a time until test gives 0 or more.
int Walk(CDictRecord* rs, BOOL bForward, const std::function<int(const CSteno&)>& test) {
    if (rs == nullptr) return -1;
    try {
        while (!rs->IsEOF() && !rs->IsBOF()) {
            const int found = test(rs->GetSteno());
            if (found >= 0) return found;
            if (bForward)
                rs->MoveNext();
            else
                rs->MovePrev();
        }
    } catch (const CDaoException&) {
    }
    return -1;
}

}  // namespace

int CGlossaristDoc::FindStrokeMatch(const CSteno& steno, const CStroke& required, const CStroke& excluded,
                                    int nStart, BOOL bMultipleOnly) {
    const int count = steno.GetStrokeCount();
    if (bMultipleOnly && count < 2) return -1;
    if (nStart < 0 || nStart >= count) return -1;
    for (int i = nStart; i < count; ++i)
        if (StrokeQualifies(steno[i], required, excluded)) return i;
    return -1;
}

int CGlossaristDoc::SearchStrokeLast(const CStroke& required, const CStroke& excluded, BOOL bForward,
                                     BOOL bMultipleOnly) {
    return Walk(m_pDictRecord, bForward, [&](const CSteno& steno) {
        return FindStrokeMatch(steno, required, excluded, steno.GetStrokeCount() - 1, bMultipleOnly);
    });
}

int CGlossaristDoc::SearchStrokeAny(const CStroke& required, const CStroke& excluded, BOOL bForward,
                                    BOOL bMultipleOnly) {
    return Walk(m_pDictRecord, bForward, [&](const CSteno& steno) {
        return FindStrokeMatch(steno, required, excluded, 0, bMultipleOnly);
    });
}

int CGlossaristDoc::SearchStrokeEvery(const CStroke& required, const CStroke& excluded, BOOL bForward) {
    return Walk(m_pDictRecord, bForward, [&](const CSteno& steno) {
        if (steno.IsEmpty()) return -1;
        for (int i = 0; i < steno.GetStrokeCount(); ++i)
            if (FindStrokeMatch(CSteno(steno[i]), required, excluded, 0, FALSE) < 0) return -1;
        return 0;
    });
}
