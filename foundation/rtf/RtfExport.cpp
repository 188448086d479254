#include "rtf/RtfExport.h"
#include "rtf/RtfControlWords.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

CRtfExport::CRtfExport() = default;

CRtfExport::CRtfExport(const CRtfExport& other)
    : m_bNoDelimiter(other.m_bNoDelimiter),
      m_nOutputColumn(other.m_nOutputColumn),
      m_pOutputFile(other.m_pOutputFile),
      m_dwSpare(other.m_dwSpare)
{
}

CRtfExport& CRtfExport::operator=(const CRtfExport& other)
{
    m_bNoDelimiter = other.m_bNoDelimiter;
    m_nOutputColumn = other.m_nOutputColumn;
    m_pOutputFile = other.m_pOutputFile;
    m_dwSpare = other.m_dwSpare;
    return *this;
}

CRtfExport::~CRtfExport() = default;

void CRtfExport::Write(const char* p, size_t n)
{
    if (!m_pOutputFile)
        AfxThrowInvalidArgException();
    if (n)
        m_pOutputFile->Write(p, static_cast<UINT>(n));
}

void CRtfExport::File()
{
    OutputKeyword(szRTFGROUPBEGIN);
    Header();
    Document();
    OutputKeyword(szRTFGROUPEND);
}

namespace {

// Bytes of one write, on the stack while they fit.
class CPieceBuffer
{
public:
    explicit CPieceBuffer(size_t nMost)
    {
        if (nMost > sizeof m_small) {
            m_large.resize(nMost);
            m_p = m_large.data();
        }
    }
    void Put(char c) { m_p[m_n++] = c; }
    void Put(const char* p, size_t n)
    {
        std::memcpy(m_p + m_n, p, n);
        m_n += n;
    }
    const char* Data() const { return m_p; }
    size_t Size() const { return m_n; }

private:
    char m_small[256];
    std::string m_large;
    char* m_p = m_small;
    size_t m_n = 0;
};

}  // namespace

void CRtfExport::Keyword(std::string_view word, int nFlags)
{
    CPieceBuffer out(word.size() + 6);
    if (m_nOutputColumn > 80) {
        out.Put("\r\n", 2);
        m_nOutputColumn = 1;
    }
    if (nFlags & kIgnorable) {
        out.Put(szRTFCS_OPTDEST, 2);
        m_nOutputColumn += 2;
    }
    if (nFlags & kHidden) {
        out.Put(szRTFCW_v, 2);
        m_nOutputColumn += 2;
    }
    out.Put(word.data(), word.size());
    m_nOutputColumn += static_cast<int>(word.size());
    Write(out.Data(), out.Size());
    m_bNoDelimiter = word == szRTFGROUPEND;
}

void CRtfExport::KeyParam(std::string_view word, long nValue, int nFlags)
{
    Keyword(word, nFlags);
    if (nValue == 0 && word == szRTFCW_cxa)
        return;
    char sz[24];
    const char* end = std::to_chars(sz, sz + sizeof sz, nValue).ptr;
    Write(sz, static_cast<size_t>(end - sz));
    m_nOutputColumn += static_cast<int>(end - sz);
}

void CRtfExport::Text(std::string_view text)
{
    // At most a line break before every character, and one for the delimiter.
    CPieceBuffer out(text.size() * 3 + 3);
    if (!m_bNoDelimiter) {
        if (m_nOutputColumn >= 80) {
            out.Put("\r\n", 2);
            m_nOutputColumn = 1;
        } else {
            out.Put(' ');
            ++m_nOutputColumn;
        }
    }
    // A line is broken only outside the groups the text opens itself, and never at the blank
    // that ends a control word; every line end the text holds starts a new column count.
    int nDepth = 0;
    bool bEscape = false, bWord = false;
    for (const char ch : text) {
        const bool bLetter = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
        if (m_nOutputColumn > 80 && (ch == ' ' || ch == '/') && nDepth == 0 && !bWord) {
            out.Put("\r\n", 2);
            m_nOutputColumn = 1;
        }
        out.Put(ch);
        if (ch == '\n')
            m_nOutputColumn = 1;
        else if (ch != '\r')
            ++m_nOutputColumn;
        if (bEscape) {
            bEscape = false;
            bWord = bLetter;
            continue;
        }
        if (bWord && (bLetter || (ch >= '0' && ch <= '9') || ch == '-'))
            continue;
        bWord = false;
        if (ch == '\\')
            bEscape = true;
        else if (ch == '{')
            ++nDepth;
        else if (ch == '}' && nDepth > 0)
            --nDepth;
    }
    Write(out.Data(), out.Size());
    m_bNoDelimiter = TRUE;
}

void CRtfExport::OutputKeyword(const CString& strWord, int nFlags) { Keyword(strWord.view(), nFlags); }
void CRtfExport::OutputKeyword(const char* pszWord, int nFlags) { Keyword(pszWord ? pszWord : "", nFlags); }
void CRtfExport::OutputKeyParam(const CString& strWord, long nValue, int nFlags) { KeyParam(strWord.view(), nValue, nFlags); }
void CRtfExport::OutputKeyParam(const char* pszWord, long nValue, int nFlags)
{
    KeyParam(pszWord ? pszWord : "", nValue, nFlags);
}
void CRtfExport::OutputText(CString strText) { Text(strText.view()); }
void CRtfExport::OutputText(const char* pszText) { Text(pszText ? pszText : ""); }

void CRtfExport::Cxrev()
{
    OutputKeyword(szRTFGROUPBEGIN);
    OutputKeyParam(szRTFCW_cxrev, 100, kIgnorable);
    OutputKeyword(szRTFGROUPEND);
}

void CRtfExport::Creatim(CTime32 time)
{
    const int nYear = time.GetYear();
    CString s;
    OutputText(CString("{") + szRTFCW_creatim);
    s.Format("%s%.2d", szRTFCW_yr, nYear < 2000 ? nYear - 1900 : nYear - 2000);
    OutputText(s);
    s.Format("%s%.2d", szRTFCW_mo, time.GetMonth());
    OutputText(s);
    s.Format("%s%.2d", szRTFCW_da, time.GetDay());
    OutputText(s);
    OutputText(szRTFGROUPEND);
}

void CRtfExport::Date(CTime32 time)
{
    // One conversion for the three fields; 0 each when the time cannot be converted.
    const struct tm* tm = time.GetLocalTm();
    const int year = tm ? tm->tm_year + 1900 : 0, month = tm ? tm->tm_mon + 1 : 0, day = tm ? tm->tm_mday : 0;
    OutputKeyParam(szRTFCW_yr, year, 0);
    OutputKeyParam(szRTFCW_mo, month, 0);
    OutputKeyParam(szRTFCW_da, day, 0);
}

CString CRtfExport::GetSystemString()
{
    CString s;
    s.Format("Tessaly %05d RTF by Veltrane, Inc.", 220);
    return s;
}
