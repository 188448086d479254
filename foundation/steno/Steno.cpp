/*
 * Edits, compares, prints, parses and stores an ordered list of strokes held in the array
 * m_strokes. Slash-separated text is read through Parse, which hands each piece to a stroke
 * parser, and written through Join, which puts the separators back. Work on single keys is left to
 * CStroke, so the code here settles stroke order, empty cases and error positions.
 */
#include "steno/Steno.h"
#include "afx/byteorder.h"

namespace {

constexpr UINT kRecordSize = 12;


}  // namespace

CSteno::CSteno(const CStroke& stroke) { m_strokes.Add(stroke); }

CSteno::CSteno(const CString& text, short layout) { SetString(text, layout); }

CSteno::CSteno(int nSize, int nGrowBy) { m_strokes.SetSize(nSize, nGrowBy); }

// The counts must match first, since the loop uses one index for both arrays. A difference in bits
// 24-31 alone also makes outlines unequal.
bool CSteno::operator!=(const CSteno& other) const {
    if (GetStrokeCount() != other.GetStrokeCount()) return true;
    for (int i = GetStrokeCount() - 1; i >= 0; --i)
        if (m_strokes[i].GetUINT() != other.m_strokes[i].GetUINT()) return true;
    return false;
}

void CSteno::Empty() {
    m_strokes.RemoveAll();
    m_strokes.FreeExtra();
}

void CSteno::Append(const CSteno& other) {
    if (&other == this) AfxThrowInvalidArgException();
    m_strokes.Append(other.m_strokes);
}

void CSteno::InsertAt(int nIndex, const CSteno& other) {
    const CSteno copy(other);  // other may be this outline
    // Each insertion shifts the tail, so nIndex + i keeps the order: X, Y put at 1 into A, B gives
    // A, X, Y, B.
    for (int i = 0; i < copy.GetStrokeCount(); ++i) m_strokes.InsertAt(nIndex + i, copy.m_strokes[i]);
}

void CSteno::RemoveHead(long n) {
    if (n <= 0) return;
    m_strokes.RemoveAt(0, n >= GetStrokeCount() ? GetStrokeCount() : static_cast<int>(n));
}

void CSteno::RemoveTail(long n) {
    if (n <= 0) return;
    const int count = n >= GetStrokeCount() ? GetStrokeCount() : static_cast<int>(n);
    m_strokes.RemoveAt(GetStrokeCount() - count, count);
}

int CSteno::GetLastUsedPos() const {
    for (int i = GetStrokeCount() - 1; i >= 0; --i)
        if (!m_strokes[i].IsEmpty()) return i;
    return -1;
}

CTime32 CSteno::GetTimeStamp() const { return IsEmpty() ? CTime32() : m_strokes[0].GetTimeStamp(); }

int CSteno::LastKey(int bit) const {
    if (IsEmpty()) return 0;
    return static_cast<int>((m_strokes[GetStrokeCount() - 1].GetUINT() >> bit) & 1u);
}

void CSteno::SetTag(int bit, const char* text, int on) {
    if (IsEmpty()) {
        m_strokes.Add(CStroke(CString(text), CStroke::layoutNormal));
        return;
    }
    CStroke& last = m_strokes[GetStrokeCount() - 1];
    const UINT m = 1u << bit;
    // Only bit 0 of on counts, so 1 presses the key and 0 or 2 releases it; the other bits of the
    // last stroke stay.
    last.SetUINT((last.GetUINT() & ~m) | ((static_cast<UINT>(on) & 1u) << bit));
}

template <class Form>
CString CSteno::Join(const char* separator, Form form) const {
    CString text;
    for (int i = 0; i < GetStrokeCount(); ++i) {
        const CStroke& s = m_strokes[i];
        // The first stroke is written even without keys; if its form is empty, the check on text
        // below keeps the result from opening with a separator.
        if (i == 0) {
            text = form(s);
        } else if (!s.IsEmpty()) {
            if (!text.IsEmpty()) text += separator;
            text += form(s);
        }
    }
    return text;
}

CString CSteno::GetStrDisplay(short layout) const {
    return Join("/", [layout](const CStroke& s) { return s.GetStrCompressed(layout); });
}

CString CSteno::GetStrClipboard(short layout) const {
    return Join(" / ", [layout](const CStroke& s) { return s.GetStrClipboard(layout); });
}

CString CSteno::GetStrRtf(short layout) const {
    return Join("/", [layout](const CStroke& s) { return s.GetStrRtf(layout); });
}

CString CSteno::GetStrHex() const {
    CString text;
    text.Preallocate(GetStrokeCount() * 6);
    // A stroke without keys adds nothing, so reading this text back with SetStrHex gives fewer
    // strokes.
    for (const CStroke& s : m_strokes) text += s.GetStrHex();
    return text;
}

template <class Parser>
int CSteno::Parse(const CString& text, Parser parse) {
    m_strokes.RemoveAll();  // the storage is kept for the strokes read now
    if (text.IsEmpty()) return 0;
    int start = 0;
    for (;;) {
        const int slash = text.Find('/', start);
        const int end = slash < 0 ? text.GetLength() : slash;
        // An empty piece before a slash is skipped, but the piece after the last slash is always
        // parsed: "A//B" gives two strokes, "A/" gives A and a stroke without keys.
        if (end > start || slash < 0) {
            CStroke stroke;
            const int error = parse(stroke, text.Mid(start, end - start));
            m_strokes.Add(stroke);
            // The parser counts from its own piece, so adding start gives the position in the
            // whole text: error 2 in a piece starting at 3 returns 5.
            if (error) return error + start;
        }
        if (slash < 0) return 0;
        start = slash + 1;
    }
}

int CSteno::SetString(CString text, short layout) {
    return Parse(text, [layout](CStroke& s, const CString& piece) { return s.SetString(piece, layout); });
}

int CSteno::SetRtf(const CString& text, short layout) {
    return Parse(text, [layout](CStroke& s, const CString& piece) { return s.SetRtf(piece, layout); });
}

int CSteno::SetQuaverString(CString text) {
    return Parse(text, [](CStroke& s, const CString& piece) { return s.SetQuaverString(piece); });
}

CStroke CSteno::StrokeFromHex(std::string_view t, std::size_t start) {
    CStroke stroke;
    stroke.SetStrHex(t, start);
    return stroke;
}

void CSteno::SetStrHex(CString text) {
    Empty();
    // Six hex digits a stroke, read up to the first non-digit.
    const std::string_view t = text.view();
    // Rounds up so that a short last group gets its stroke: 13 characters make (13 + 5) / 6 = 3
    // strokes, the last read from one character.
    m_strokes.SetSize(static_cast<INT_PTR>((t.size() + 5) / 6));  // one allocation
    for (std::size_t start = 0; start < t.size(); start += 6) m_strokes[static_cast<INT_PTR>(start / 6)] = StrokeFromHex(t, start);
}

void CSteno::RemoveLastChar(short layout) {
    if (IsEmpty()) AfxThrowInvalidArgException();
    CStroke& last = m_strokes[GetStrokeCount() - 1];
    last.RemoveLastChar(layout);
    // last refers into the array and must not be used after this removal.
    if (last.IsEmpty()) m_strokes.RemoveAt(GetStrokeCount() - 1);
}

void CSteno::GetSten8000(unsigned char* out) const {
    for (int i = 0; i < GetStrokeCount(); ++i) m_strokes[i].GetSten8000(out + 3 * i);
}

void CSteno::WriteStn(CFile* pFile) const {
    for (const CStroke& s : m_strokes) s.WriteStn(pFile);
}

void CSteno::Serialize(CArchive& ar) {
    BYTE rec[kRecordSize];
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD_PTR>(GetStrokeCount()));
        for (const CStroke& s : m_strokes) {
            AfxPutLE32(rec, s.GetUINT());
            AfxPutLE32(rec + 4, static_cast<UINT>(s.GetTimeStamp().GetTime()));
            AfxPutLE32(rec + 8, s.GetElapsed());
            ar.Write(rec, kRecordSize);
        }
        return;
    }
    const DWORD_PTR count = ar.ReadCount();
    // Dividing the bytes left, rather than multiplying count by 12, cannot overflow, and it
    // refuses too large a count before memory is allocated: 30 bytes left admit at most 2 records.
    if (count > ar.BytesLeft() / kRecordSize) AfxThrowArchiveException(CArchiveException::endOfFile);
    // Records go into a local array first, so a read that throws midway leaves m_strokes as it
    // was.
    CArray<CStroke, CStroke> strokes;
    strokes.SetSize(static_cast<INT_PTR>(count));
    for (CStroke& s : strokes) {
        ar.EnsureRead(rec, kRecordSize);
        s.SetUINT(AfxGetLE32(rec));
        s.SetTimeStamp(CTime32(static_cast<LONG>(AfxGetLE32(rec + 4))));
        s.SetElapsed(AfxGetLE32(rec + 8));
    }
    m_strokes = std::move(strokes);
}
