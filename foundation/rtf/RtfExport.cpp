/*
 * Turns control words, parameters and text into RTF bytes while keeping lines near 80 characters.
 * The public Output functions lead to Keyword, KeyParam or Text, which append to m_strOut; Pass
 * then hands the bytes to Flush, at once or, between BeginBuffered and EndBuffered, in large
 * blocks. Two pieces of state link one call to the next: m_nOutputColumn, the column the next
 * character takes, and m_bNoDelimiter, which tells whether text may follow without a separator.
 * m_pOutputFile must be set before anything is written.
 */
#include "rtf/RtfExport.h"
#include "rtf/RtfControlWords.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

CRtfExport::CRtfExport() = default;

// The copy shares the file and goes on from the same column and delimiter state, but starts
// unbuffered with an empty buffer. Copying m_strOut as well would write the waiting bytes twice.
CRtfExport::CRtfExport(const CRtfExport& other)
    : m_bNoDelimiter(other.m_bNoDelimiter),
      m_nOutputColumn(other.m_nOutputColumn),
      m_pOutputFile(other.m_pOutputFile),
      m_dwSpare(other.m_dwSpare),
      m_bBreakBetweenGroupsOnly(other.m_bBreakBetweenGroupsOnly)
{
}

// The target keeps its own m_strOut and buffering mode; bytes already waiting there go to the
// newly assigned file.
CRtfExport& CRtfExport::operator=(const CRtfExport& other)
{
    m_bNoDelimiter = other.m_bNoDelimiter;
    m_nOutputColumn = other.m_nOutputColumn;
    m_pOutputFile = other.m_pOutputFile;
    m_dwSpare = other.m_dwSpare;
    m_bBreakBetweenGroupsOnly = other.m_bBreakBetweenGroupsOnly;
    return *this;
}

CRtfExport::~CRtfExport() = default;

// Writing straight to the file keeps the order only because m_strOut is empty between calls while
// unbuffered: each function that appends to it ends in Pass.
void CRtfExport::Write(const char* p, size_t n)
{
    if (m_bBuffered) {
        m_strOut.append(p, n);
        Pass();
        return;
    }
    if (!m_pOutputFile)
        AfxThrowInvalidArgException();
    if (n)
        m_pOutputFile->Write(p, static_cast<UINT>(n));
}

// The guard also clears on the throw for a null file, so a failed piece is never written again in
// front of a later one. The column is not turned back.
void CRtfExport::Flush()
{
    // The bytes are gone from the buffer whether or not the write succeeds.
    struct Clear {
        std::string& s;
        ~Clear() { s.clear(); }
    } clear{m_strOut};
    if (!m_pOutputFile)
        AfxThrowInvalidArgException();
    if (!m_strOut.empty())
        m_pOutputFile->Write(m_strOut.data(), static_cast<UINT>(m_strOut.size()));
}

void CRtfExport::BeginBuffered()
{
    if (!m_pOutputFile)
        AfxThrowInvalidArgException();
    m_strOut.clear();
    // Pass flushes only after an append has reached kBlock, so the buffer can run past it; the 256
    // spare bytes take a short piece without a new allocation.
    m_strOut.reserve(kBlock + 256);
    m_bBuffered = true;
}

void CRtfExport::EndBuffered()
{
    // Turned off before the write, so that if Flush throws the object is already unbuffered and
    // empty.
    m_bBuffered = false;
    Flush();
}

void CRtfExport::DropBuffered()
{
    m_bBuffered = false;
    m_strOut.clear();
}

void CRtfExport::File()
{
    OutputKeyword(szRTFGROUPBEGIN);
    Header();
    Document();
    OutputKeyword(szRTFGROUPEND);
}

namespace {

// The test for empty comes first because an empty view may hold a null pointer, which memchr does
// not accept.
bool HasLineEnd(std::string_view text)
{
    return !text.empty() && (std::memchr(text.data(), '\n', text.size()) || std::memchr(text.data(), '\r', text.size()));
}

}  // namespace

// Column 81 means that 80 characters are on the line, so the break comes only once the line is
// full.
void CRtfExport::BreakBeforeGroup()
{
    if (m_nOutputColumn <= 80)
        return;
    m_strOut.append("\r\n", 2);
    m_nOutputColumn = 1;
    Pass();
}

// The break falls before the word and its prefixes, never between them. A word that starts at
// column 80 or earlier is written whole, even past the edge.
void CRtfExport::PutKeyword(std::string_view word, int nFlags)
{
    if (m_nOutputColumn > 80 && !m_bBreakBetweenGroupsOnly) {
        m_strOut.append("\r\n", 2);
        m_nOutputColumn = 1;
    }
    if (nFlags & kIgnorable) {
        m_strOut.append(szRTFCS_OPTDEST, 2);
        m_nOutputColumn += 2;
    }
    if (nFlags & kHidden) {
        m_strOut.append(szRTFCW_v, 2);
        m_nOutputColumn += 2;
    }
    m_strOut.append(word);
    m_nOutputColumn += static_cast<int>(word.size());
}

BOOL CRtfExport::WriteWithinLine(std::string_view words)
{
    // The sum is the column after the words, and 81 is a full line: 10 characters fit from column
    // 71 but not from 72. With m_bBreakBetweenGroupsOnly set there is no limit.
    if (words.empty() || (static_cast<size_t>(m_nOutputColumn) + words.size() > 81 && !m_bBreakBetweenGroupsOnly))
        return FALSE;
    Write(words.data(), words.size());
    m_nOutputColumn += static_cast<int>(words.size());
    m_bNoDelimiter = words.back() == '}';
    return TRUE;
}

void CRtfExport::Keyword(std::string_view word, int nFlags)
{
    PutKeyword(word, nFlags);
    Pass();
    // Text right after a control word would be read as part of it, so the next Text must separate
    // them; a closing brace ends itself.
    m_bNoDelimiter = word == szRTFGROUPEND;
}

void CRtfExport::KeyParam(std::string_view word, long nValue, int nFlags)
{
    PutKeyword(word, nFlags);
    // For other words a 0 has to be written, since in RTF "\b0" switches off what "\b" switches
    // on.
    if (nValue != 0 || word != szRTFCW_cxa) {
        // to_chars adds no terminator, so the length comes from its end pointer; 24 bytes hold
        // even a 64-bit long, at most 20 characters with its sign.
        char sz[24];
        const char* end = std::to_chars(sz, sz + sizeof sz, nValue).ptr;
        m_strOut.append(sz, static_cast<size_t>(end - sz));
        m_nOutputColumn += static_cast<int>(end - sz);
    }
    Pass();
    m_bNoDelimiter = word == szRTFGROUPEND;
}

// Even an empty text writes the pending delimiter.
void CRtfExport::Text(std::string_view text)
{
    if (!m_bNoDelimiter) {
        // The line end itself serves as the delimiter here; a blank at column 80 would fill the
        // line anyway.
        if (m_nOutputColumn >= 80 && !m_bBreakBetweenGroupsOnly) {
            m_strOut.append("\r\n", 2);
            m_nOutputColumn = 1;
        } else {
            m_strOut.push_back(' ');
            ++m_nOutputColumn;
        }
    }
    if (m_bBreakBetweenGroupsOnly) {
        m_strOut.append(text);
        // Only what follows the last line end counts: "ab\ncde" has size 6 and lineEnd 2, which
        // gives column 4, the place after "cde".
        const size_t lineEnd = text.find_last_of('\n');
        if (lineEnd == std::string_view::npos)
            m_nOutputColumn += static_cast<int>(text.size());
        else
            m_nOutputColumn = 1 + static_cast<int>(text.size() - lineEnd - 1);
    } else if (static_cast<size_t>(m_nOutputColumn) + text.size() <= 81 && !HasLineEnd(text)) {
        // Ends within the line and holds no line end: nowhere to break it.
        m_strOut.append(text);
        m_nOutputColumn += static_cast<int>(text.size());
    } else {
        // A line is broken only outside the groups the text opens itself, and never at the
        // blank that ends a control word; every line end the text holds starts a new column
        // count.
        int nDepth = 0;
        // bEscape marks the character after a backslash, bWord a control word in progress. In "\b0
        // x" the letter sets bWord and the digit keeps it, so the blank is not a place to break: a
        // line end there would end the word and turn the blank into visible text.
        bool bEscape = false, bWord = false;
        for (const char ch : text) {
            const bool bLetter = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
            if (m_nOutputColumn > 80 && (ch == ' ' || ch == '/') && nDepth == 0 && !bWord) {
                m_strOut.append("\r\n", 2);
                m_nOutputColumn = 1;
            }
            m_strOut.push_back(ch);
            if (ch == '\n')
                m_nOutputColumn = 1;
            else if (ch != '\r')
                ++m_nOutputColumn;
            // An escaped character is finished here, so "\{" and "\}" do not change nDepth.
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
    }
    Pass();
    // Set even when the text ends in a control word, so a caller that passes control words as text
    // must supply the separator itself.
    m_bNoDelimiter = TRUE;
}

// In these overloads a null pointer counts as an empty string, since a string_view must not be
// built from null.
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

// Sent as text because OutputKeyParam would drop the leading zero: 2005 is written as 05 and 1999
// as 99. No blanks come between the parts, as each Text leaves m_bNoDelimiter set.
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

// Unlike Creatim, writes the full year and no padding: 7 March 2005 gives \yr2005\mo3\da7.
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
    // The number is padded to five digits, so 220 appears as 00220.
    s.Format("Tessaly %05d RTF by Veltrane, Inc.", 220);
    return s;
}
