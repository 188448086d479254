#pragma once
// A steno outline: the ordered strokes that together write one word or phrase. A value type;
// comparisons look at the key words only.
#include "afx.h"
#include "stroke/Stroke.h"

#include <string_view>

class CSteno {
public:
    CSteno() = default;
    CSteno(const CStroke& stroke);  // NOLINT: an outline of one stroke
    CSteno(const CSteno&) = default;
    CSteno& operator=(const CSteno&) = default;
    CSteno(const CString& text, short layout);
    CSteno(int nSize, int nGrowBy);

    // Different stroke counts or any different key word (time stamps and elapsed times ignored).
    bool operator!=(const CSteno& other) const;
    bool operator==(const CSteno& other) const { return !(*this != other); }

    // Out-of-range indexes raise CInvalidArgException.
    CStroke& operator[](int nIndex) { return m_strokes[nIndex]; }
    const CStroke& operator[](int nIndex) const { return m_strokes[nIndex]; }
    int GetStrokeCount() const { return static_cast<int>(m_strokes.GetSize()); }
    BOOL IsEmpty() const { return m_strokes.IsEmpty(); }
    void Empty();
    void SetSize(int nSize, int nGrowBy = -1) { m_strokes.SetSize(nSize, nGrowBy); }

    void Append(CStroke stroke) { m_strokes.Add(stroke); }
    // Appending an outline to itself raises CInvalidArgException.
    void Append(const CSteno& other);
    // An index past the end grows the outline with empty strokes.
    void InsertAt(int nIndex, CStroke stroke, int nCount = 1) { m_strokes.InsertAt(nIndex, stroke, nCount); }
    void InsertAt(int nIndex, const CSteno& other);
    void RemoveAt(int nIndex, int nCount = 1) { m_strokes.RemoveAt(nIndex, nCount); }
    // Remove the first or last n strokes, or all when n is at least the count.
    void RemoveHead(long n);
    void RemoveTail(long n);
    // Index of the last stroke with any key, -1 when there is none.
    int GetLastUsedPos() const;
    // The first stroke's time stamp; 0 for an empty outline.
    CTime32 GetTimeStamp() const;

    // Suffix keys of the last stroke (-D, -G, -R, -S, -Z, -T); 0 for an empty outline.
    int GetTagD() const { return LastKey(17); }
    int GetTagG() const { return LastKey(20); }
    int GetTagR() const { return LastKey(8); }
    int GetTagS() const { return LastKey(18); }
    int GetTagZ() const { return LastKey(16); }
    int GetLastT() const { return LastKey(19); }
    // On an empty outline these append a stroke with only that key, whatever the argument.
    void SetTagD(int on) { SetTag(17, "-D", on); }
    void SetTagG(int on) { SetTag(20, "-G", on); }
    void SetTagR(int on) { SetTag(8, "-R", on); }
    void SetTagS(int on) { SetTag(18, "-S", on); }
    void SetTagZ(int on) { SetTag(16, "-Z", on); }

    // Text forms: strokes without keys after the first are left out.
    CString GetStrDisplay(short layout) const;    // compressed forms joined by "/"
    CString GetStrClipboard(short layout) const;  // clipboard forms joined by " / "
    CString GetStrRtf(short layout) const;        // RTF forms joined by "/"
    CString GetStrHex() const;
    // Parse "/"-separated strokes; 0 or the error position in the whole text. Strokes before
    // the error stay, the bad stroke included.
    int SetString(CString text, short layout);
    int SetRtf(const CString& text, short layout);
    int SetQuaverString(CString text);
    void SetStrHex(CString text);  // groups of six characters, one stroke each
    // The stroke of hex text that starts at start (up to six digits, as SetStrHex reads them).
    static CStroke StrokeFromHex(std::string_view text, std::size_t start);

    // Steno backspace on the last stroke, which goes when it is left without keys. Raises
    // CInvalidArgException on an empty outline.
    void RemoveLastChar(short layout);

    // 3 bytes a stroke.
    void GetSten8000(unsigned char* out) const;
    // The body of a ".stn" file: 8 bytes a stroke.
    void WriteStn(CFile* pFile) const;

    // The archive form: a count, then 12-byte records (key word, time stamp, elapsed). A count
    // larger than the bytes left raises CArchiveException and leaves the outline as it was.
    void Serialize(CArchive& ar);

private:
    int LastKey(int bit) const;
    void SetTag(int bit, const char* text, int on);
    template <class Parser>
    int Parse(const CString& text, Parser parse);
    template <class Form>
    CString Join(const char* separator, Form form) const;

    CArray<CStroke, CStroke> m_strokes;
};
