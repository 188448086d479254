/*
 * Wraps one std::string of bytes in the framework's string interface, so that code can mix it with
 * C strings and standard strings. Text enters through constructors, assignments and appends, where
 * a null pointer counts as empty text, and leaves as a const char pointer, a std::string reference
 * or a view onto the same storage. The pointer and the view hold only until the string is next
 * changed or destroyed. The free helpers at the end classify and compare ASCII characters without
 * asking the process locale.
 */
#pragma once
// 8-bit string (Windows-1252 bytes, as the stored files hold them). Case changes and character
// classes follow the C locale: only ASCII letters change case.
#include "afx/wintypes.h"

#include <cstdarg>
#include <string>
#include <string_view>

class CString {
public:
    CString() = default;
    CString(const CString&) = default;
    CString(CString&&) noexcept = default;
    CString(const char* psz) : m_s(psz ? psz : "") {}  // NOLINT: implicit as in the framework
    // The length is taken as given, so zero bytes inside the range are kept and no terminator is
    // needed; pch must have nLength readable bytes. ("abcdef", 3) holds "abc", and a zero or
    // negative length gives an empty string.
    CString(const char* pch, int nLength) : m_s(pch ? std::string(pch, nLength > 0 ? nLength : 0) : std::string()) {}
    // The cast keeps a null pointer null, so the constructor it delegates to still turns it into
    // an empty string.
    CString(const unsigned char* psz) : CString(reinterpret_cast<const char*>(psz)) {}
    // Explicit, so a lone character does not become a string unasked. ('-', 3) gives "---"; a
    // count of zero or less gives an empty string.
    explicit CString(char ch, int nRepeat = 1) : m_s(nRepeat > 0 ? nRepeat : 0, ch) {}
    CString(const std::string& s) : m_s(s) {}  // NOLINT
    CString(std::string&& s) : m_s(std::move(s)) {}  // NOLINT
    explicit CString(std::string_view s) : m_s(s) {}

    CString& operator=(const CString&) = default;
    CString& operator=(CString&&) noexcept = default;
    CString& operator=(const char* psz) { m_s = psz ? psz : ""; return *this; }
    CString& operator=(char ch) { m_s.assign(1, ch); return *this; }

    CString& operator+=(const CString& s) { m_s += s.m_s; return *this; }
    CString& operator+=(const char* psz) { if (psz) m_s += psz; return *this; }
    CString& operator+=(char ch) { m_s += ch; return *this; }

    // A reader of the bare pointer stops at the first zero byte, even when GetLength() counts more
    // bytes behind it.
    operator const char*() const { return m_s.c_str(); }  // NOLINT: implicit as in the framework
    const char* GetString() const { return m_s.c_str(); }
    const std::string& str() const { return m_s; }
    std::string_view view() const { return m_s; }

    int GetLength() const { return static_cast<int>(m_s.size()); }
    BOOL IsEmpty() const { return m_s.empty(); }
    void Empty() { m_s.clear(); }

    // Checked access: an index outside the string throws CInvalidArgException.
    char GetAt(int nIndex) const;
    void SetAt(int nIndex, char ch);
    // Returns a copy of the character, so s[i] cannot be assigned to; writing goes through SetAt.
    char operator[](int nIndex) const { return GetAt(nIndex); }

    int Compare(const char* psz) const;
    int CompareNoCase(const char* psz) const;
    // Collation is the same comparison as Compare, with no locale order applied.
    int Collate(const char* psz) const { return Compare(psz); }
    int CollateNoCase(const char* psz) const { return CompareNoCase(psz); }

    // Substrings clamp their arguments to the string, as the framework does.
    CString Mid(int iFirst) const;
    CString Mid(int iFirst, int nCount) const;
    CString Left(int nCount) const;
    CString Right(int nCount) const;
    CString SpanIncluding(const char* pszCharSet) const;
    CString SpanExcluding(const char* pszCharSet) const;
    // iStart is taken by reference so that it can carry the position from one call to the next.
    CString Tokenize(const char* pszTokens, int& iStart) const;

    int Find(char ch, int iStart = 0) const;
    int Find(const char* pszSub, int iStart = 0) const;
    int ReverseFind(char ch) const;
    int FindOneOf(const char* pszCharSet) const;

    int Replace(char chOld, char chNew);
    int Replace(const char* pszOld, const char* pszNew);
    int Remove(char chRemove);
    int Insert(int iIndex, char ch);
    int Insert(int iIndex, const char* psz);
    int Delete(int iIndex, int nCount = 1);

    CString& MakeUpper();
    CString& MakeLower();
    CString& MakeReverse();
    CString& Trim();
    CString& Trim(char chTarget);
    CString& Trim(const char* pszTargets);
    CString& TrimLeft();
    CString& TrimLeft(char chTarget);
    CString& TrimLeft(const char* pszTargets);
    CString& TrimRight();
    CString& TrimRight(char chTarget);
    CString& TrimRight(const char* pszTargets);

    // The attribute counts the hidden this as argument 1, hence 2 for the format and 3 for the
    // first value. A CString meant for %s has to be passed as GetString(), since the implicit
    // conversion does not apply to variadic arguments.
    void Format(const char* pszFormat, ...) __attribute__((format(printf, 2, 3)));
    void AppendFormat(const char* pszFormat, ...) __attribute__((format(printf, 2, 3)));
    void FormatV(const char* pszFormat, va_list args);
    void AppendFormatV(const char* pszFormat, va_list args);
    void Append(const char* psz) { *this += psz; }
    // Unlike the overload above, this one copies zero bytes too. A null pointer or a length of
    // zero or less leaves the string unchanged.
    void Append(const char* pch, int nLength) { if (pch && nLength > 0) m_s.append(pch, nLength); }
    void AppendChar(char ch) { m_s += ch; }

    // Direct buffer access: the buffer holds at least nMinBufLength characters plus a terminator.
    char* GetBuffer(int nMinBufLength = 0);
    char* GetBufferSetLength(int nLength);
    void ReleaseBuffer(int nNewLength = -1);
    void Truncate(int nNewLength);
    // Reserves capacity only: the length and the text stay the same.
    void Preallocate(int nLength) { if (nLength > 0) m_s.reserve(static_cast<std::size_t>(nLength)); }

    // Text of string resource nID (see AfxSetStringLoader); FALSE when there is none.
    BOOL LoadString(UINT nID);

    friend CString operator+(const CString& a, const CString& b) { return CString(a.m_s + b.m_s); }
    friend CString operator+(const CString& a, const char* b) { CString r(a); r += b; return r; }
    friend CString operator+(const char* a, const CString& b) { CString r(a); r += b; return r; }
    friend CString operator+(const CString& a, char b) { CString r(a); r += b; return r; }
    // The character goes through the explicit one-character constructor, so 'a' + "bc" gives
    // "abc".
    friend CString operator+(char a, const CString& b) { CString r(a); r += b; return r; }

    friend bool operator==(const CString& a, const CString& b) { return a.m_s == b.m_s; }
    // Null equals the empty string. The exact pointer overloads also keep s == "x" unambiguous:
    // without them, converting the literal to CString and converting s to a pointer would be
    // equally good matches.
    friend bool operator==(const CString& a, const char* b) { return a.m_s == (b ? b : ""); }
    friend bool operator==(const char* a, const CString& b) { return b == a; }
    // True only for a string of exactly one character: "A" equals 'A', "AA" and "" do not.
    friend bool operator==(const CString& a, char b) { return a.m_s.size() == 1 && a.m_s[0] == b; }
    friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }
    friend bool operator!=(const CString& a, const char* b) { return !(a == b); }
    friend bool operator!=(const char* a, const CString& b) { return !(b == a); }
    friend bool operator!=(const CString& a, char b) { return !(a == b); }
    // The ordering operators hand b to Compare as a bare pointer, so bytes of b behind an embedded
    // zero byte cannot take part, whereas == compares the full contents.
    friend bool operator<(const CString& a, const CString& b) { return a.Compare(b) < 0; }
    friend bool operator<(const CString& a, const char* b) { return a.Compare(b) < 0; }
    friend bool operator>(const CString& a, const CString& b) { return a.Compare(b) > 0; }
    friend bool operator>(const CString& a, const char* b) { return a.Compare(b) > 0; }
    friend bool operator<=(const CString& a, const CString& b) { return a.Compare(b) <= 0; }
    friend bool operator<=(const CString& a, const char* b) { return a.Compare(b) <= 0; }
    friend bool operator>=(const CString& a, const CString& b) { return a.Compare(b) >= 0; }
    friend bool operator>=(const CString& a, const char* b) { return a.Compare(b) >= 0; }

private:
    std::string m_s;
};

using CStringA = CString;

// Source of string-resource texts that CString::LoadString asks first: returns FALSE when nID is
// unknown, and LoadString then searches the registered string tables (afx/strres.h).
using AfxStringLoader = BOOL (*)(UINT nID, CString& text);
void AfxSetStringLoader(AfxStringLoader loader);

// C-locale character helpers (ASCII only), for code that must not depend on the process locale.
inline bool AfxIsAsciiAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool AfxIsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
// The range from \t to \r covers tab, line feed, vertical tab, form feed and carriage return.
inline bool AfxIsAsciiSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
// Bytes outside a to z come back unchanged, accented Windows-1252 letters included.
inline char AfxAsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
inline char AfxAsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
// Equal when only ASCII letter case differs.
inline bool AfxEqualNoCaseAscii(std::string_view a, std::string_view b) {
    // Must come before the loop, which indexes b by the length of a.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AfxAsciiLower(a[i]) != AfxAsciiLower(b[i])) return false;
    return true;
}
