/*
 * Implements a byte string over one std::string, with int positions that count bytes rather than
 * characters. Cutting and inserting clamp positions that are out of range, GetAt and SetAt throw,
 * and searches return -1 when nothing is found. Case and space handling covers ASCII only. The
 * formatting calls all end in AppendFormatV, and LoadString tries an installed loader before
 * AfxLoadString.
 */
#include "afx/cstring.h"

#include "afx/strres.h"

#include "afx/exceptions.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

namespace {
// Atomic, so the loader can be replaced while another thread is loading a string.
std::atomic<AfxStringLoader> g_loader{nullptr};

int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The NUL test is needed because strchr also finds the terminator, which would make NUL a member
// of every set. A null set has no members.
bool InSet(char c, const char* set) { return set && c != '\0' && std::strchr(set, c) != nullptr; }

int CompareBytes(const std::string& a, const char* b, bool noCase) {
    // Bytes compare as unsigned, so those from 0x80 up sort after ASCII. Comparison stops at the
    // first NUL, so text behind an embedded one does not count, and a null pointer compares like
    // an empty string.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(a.c_str());
    const unsigned char* q = reinterpret_cast<const unsigned char*>(b ? b : "");
    for (;; ++p, ++q) {
        unsigned char x = *p, y = *q;
        if (noCase) {
            x = static_cast<unsigned char>(AfxAsciiLower(static_cast<char>(x)));
            y = static_cast<unsigned char>(AfxAsciiLower(static_cast<char>(y)));
        }
        if (x != y) return x < y ? -1 : 1;
        if (x == 0) return 0;
    }
}
}  // namespace

void AfxSetStringLoader(AfxStringLoader loader) { g_loader.store(loader); }

char CString::GetAt(int nIndex) const {
    if (nIndex < 0 || nIndex >= GetLength()) AfxThrowInvalidArgException();
    return m_s[static_cast<std::size_t>(nIndex)];
}

void CString::SetAt(int nIndex, char ch) {
    if (nIndex < 0 || nIndex >= GetLength()) AfxThrowInvalidArgException();
    m_s[static_cast<std::size_t>(nIndex)] = ch;
}

int CString::Compare(const char* psz) const { return CompareBytes(m_s, psz, false); }
int CString::CompareNoCase(const char* psz) const { return CompareBytes(m_s, psz, true); }

CString CString::Mid(int iFirst) const { return Mid(iFirst, GetLength()); }

CString CString::Mid(int iFirst, int nCount) const {
    iFirst = Clamp(iFirst, 0, GetLength());
    // The count is clamped against what remains after the clamped start: Mid(3, 10) of "abcde"
    // gives "de".
    nCount = Clamp(nCount, 0, GetLength() - iFirst);
    return CString(m_s.substr(static_cast<std::size_t>(iFirst), static_cast<std::size_t>(nCount)));
}

CString CString::Left(int nCount) const { return Mid(0, nCount); }

CString CString::Right(int nCount) const {
    // Clamped first so that the start cannot go negative: Right(9) of "abc" returns the whole
    // string.
    nCount = Clamp(nCount, 0, GetLength());
    return Mid(GetLength() - nCount, nCount);
}

CString CString::SpanIncluding(const char* pszCharSet) const {
    std::size_t n = 0;
    while (n < m_s.size() && InSet(m_s[n], pszCharSet)) ++n;
    return CString(m_s.substr(0, n));
}

CString CString::SpanExcluding(const char* pszCharSet) const {
    std::size_t n = 0;
    while (n < m_s.size() && !InSet(m_s[n], pszCharSet)) ++n;
    return CString(m_s.substr(0, n));
}

// Uses iStart as a cursor and sets it to -1 when no token is left; end a loop on that value. Runs
// of separators are skipped, so empty tokens are not returned. For "a,,b" split at commas, the
// calls return "a" with iStart 2, "b" with iStart 4, then an empty string with -1.
CString CString::Tokenize(const char* pszTokens, int& iStart) const {
    if (iStart < 0 || iStart >= GetLength()) {
        iStart = -1;
        return CString();
    }
    std::size_t i = static_cast<std::size_t>(iStart);
    while (i < m_s.size() && InSet(m_s[i], pszTokens)) ++i;
    if (i >= m_s.size()) {
        iStart = -1;
        return CString();
    }
    std::size_t j = i;
    while (j < m_s.size() && !InSet(m_s[j], pszTokens)) ++j;
    // Steps over the separator that ended the token; at the end of the text it stays at the
    // length, so the next call reports the end.
    iStart = static_cast<int>(j < m_s.size() ? j + 1 : j);
    return CString(m_s.substr(i, j - i));
}

int CString::Find(char ch, int iStart) const {
    if (iStart < 0 || iStart >= GetLength()) return -1;
    std::size_t p = m_s.find(ch, static_cast<std::size_t>(iStart));
    return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CString::Find(const char* pszSub, int iStart) const {
    // Unlike the single-character search, a start equal to the length is allowed, so an empty
    // substring can be found at the very end.
    if (!pszSub || iStart < 0 || iStart > GetLength()) return -1;
    std::size_t p = m_s.find(pszSub, static_cast<std::size_t>(iStart));
    return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CString::ReverseFind(char ch) const {
    std::size_t p = m_s.rfind(ch);
    return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CString::FindOneOf(const char* pszCharSet) const {
    for (std::size_t i = 0; i < m_s.size(); ++i)
        if (InSet(m_s[i], pszCharSet)) return static_cast<int>(i);
    return -1;
}

int CString::Replace(char chOld, char chNew) {
    int n = 0;
    for (char& c : m_s)
        if (c == chOld) {
            c = chNew;
            ++n;
        }
    return n;
}

int CString::Replace(const char* pszOld, const char* pszNew) {
    // An empty search text would match at every position without advancing, so it is refused.
    if (!pszOld || !*pszOld) return 0;
    const std::string from(pszOld), to(pszNew ? pszNew : "");
    std::string out;
    int n = 0;
    std::size_t pos = 0;
    for (;;) {
        std::size_t hit = m_s.find(from, pos);
        if (hit == std::string::npos) break;
        out.append(m_s, pos, hit - pos);
        out += to;
        // The search resumes behind the match in the old text, so inserted text is not searched
        // again. Replacing "aa" with "b" in "aaa" gives "ba" and a count of 1.
        pos = hit + from.size();
        ++n;
    }
    if (n) {
        out.append(m_s, pos, std::string::npos);
        m_s.swap(out);
    }
    return n;
}

int CString::Remove(char chRemove) {
    const std::size_t before = m_s.size();
    m_s.erase(std::remove(m_s.begin(), m_s.end(), chRemove), m_s.end());
    return static_cast<int>(before - m_s.size());
}

int CString::Insert(int iIndex, char ch) {
    // A position past the end appends, and a negative one inserts at the front.
    iIndex = Clamp(iIndex, 0, GetLength());
    m_s.insert(static_cast<std::size_t>(iIndex), 1, ch);
    return GetLength();
}

int CString::Insert(int iIndex, const char* psz) {
    iIndex = Clamp(iIndex, 0, GetLength());
    if (psz) m_s.insert(static_cast<std::size_t>(iIndex), psz);
    return GetLength();
}

int CString::Delete(int iIndex, int nCount) {
    // A negative index moves to 0 without shortening the count: Delete(-2, 3) on "abcde" leaves
    // "de".
    if (iIndex < 0) iIndex = 0;
    if (nCount > 0 && iIndex < GetLength()) {
        nCount = std::min(nCount, GetLength() - iIndex);
        m_s.erase(static_cast<std::size_t>(iIndex), static_cast<std::size_t>(nCount));
    }
    return GetLength();
}

CString& CString::MakeUpper() {
    for (char& c : m_s) c = AfxAsciiUpper(c);
    return *this;
}

CString& CString::MakeLower() {
    for (char& c : m_s) c = AfxAsciiLower(c);
    return *this;
}

CString& CString::MakeReverse() {
    std::reverse(m_s.begin(), m_s.end());
    return *this;
}

// Trimming the right end first leaves fewer bytes for TrimLeft to shift; the result is the same
// either way.
CString& CString::Trim() { return TrimRight().TrimLeft(); }
CString& CString::Trim(char chTarget) { return TrimRight(chTarget).TrimLeft(chTarget); }
CString& CString::Trim(const char* pszTargets) { return TrimRight(pszTargets).TrimLeft(pszTargets); }

CString& CString::TrimLeft() {
    std::size_t i = 0;
    while (i < m_s.size() && AfxIsAsciiSpace(m_s[i])) ++i;
    m_s.erase(0, i);
    return *this;
}

CString& CString::TrimLeft(char chTarget) {
    std::size_t i = 0;
    while (i < m_s.size() && m_s[i] == chTarget) ++i;
    m_s.erase(0, i);
    return *this;
}

CString& CString::TrimLeft(const char* pszTargets) {
    std::size_t i = 0;
    while (i < m_s.size() && InSet(m_s[i], pszTargets)) ++i;
    m_s.erase(0, i);
    return *this;
}

CString& CString::TrimRight() {
    while (!m_s.empty() && AfxIsAsciiSpace(m_s.back())) m_s.pop_back();
    return *this;
}

CString& CString::TrimRight(char chTarget) {
    while (!m_s.empty() && m_s.back() == chTarget) m_s.pop_back();
    return *this;
}

CString& CString::TrimRight(const char* pszTargets) {
    while (!m_s.empty() && InSet(m_s.back(), pszTargets)) m_s.pop_back();
    return *this;
}

void CString::FormatV(const char* pszFormat, va_list args) {
    // The old text is gone before the arguments are read, so no argument may point into this
    // string.
    m_s.clear();
    AppendFormatV(pszFormat, args);
}

void CString::AppendFormatV(const char* pszFormat, va_list args) {
    if (!pszFormat) return;
    va_list copy;
    // Measuring uses up an argument list, so the first pass works on a copy and the second on
    // args.
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, pszFormat, copy);
    va_end(copy);
    // A formatting error or an empty result leaves the existing text as it was.
    if (n <= 0) return;
    const std::size_t old = m_s.size();
    // The extra byte is room for the terminator that vsnprintf writes; the second resize takes it
    // off again.
    m_s.resize(old + static_cast<std::size_t>(n) + 1);
    std::vsnprintf(m_s.data() + old, static_cast<std::size_t>(n) + 1, pszFormat, args);
    m_s.resize(old + static_cast<std::size_t>(n));
}

void CString::Format(const char* pszFormat, ...) {
    va_list args;
    va_start(args, pszFormat);
    FormatV(pszFormat, args);
    va_end(args);
}

void CString::AppendFormat(const char* pszFormat, ...) {
    va_list args;
    va_start(args, pszFormat);
    AppendFormatV(pszFormat, args);
    va_end(args);
}

// Only grows the string, padding with NULs, and the pointer lasts until the string is next
// changed. After GetBuffer(10) on "abc" the length is 10 until ReleaseBuffer sets it from the text
// written.
char* CString::GetBuffer(int nMinBufLength) {
    if (nMinBufLength > GetLength()) m_s.resize(static_cast<std::size_t>(nMinBufLength), '\0');
    return m_s.data();
}

char* CString::GetBufferSetLength(int nLength) {
    m_s.resize(static_cast<std::size_t>(nLength > 0 ? nLength : 0), '\0');
    return m_s.data();
}

void CString::ReleaseBuffer(int nNewLength) {
    // A negative length means the text ends at the first NUL. The result is capped at the current
    // length, so this call never lengthens the string.
    if (nNewLength < 0) nNewLength = static_cast<int>(std::strlen(m_s.c_str()));
    m_s.resize(static_cast<std::size_t>(std::min(nNewLength, GetLength())));
}

void CString::Truncate(int nNewLength) {
    // A negative length, or one not below the current length, changes nothing.
    if (nNewLength >= 0 && nNewLength < GetLength()) m_s.resize(static_cast<std::size_t>(nNewLength));
}

BOOL CString::LoadString(UINT nID) {
    AfxStringLoader loader = g_loader.load();
    // Loading into a separate string keeps the current text when neither source has the resource.
    CString text;
    if (!(loader && loader(nID, text)) && !AfxLoadString(nID, text)) return FALSE;
    *this = text;
    return TRUE;
}
