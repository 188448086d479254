#include "rtf/RtfExport.h"
#include "rtf/RtfControlWords.h"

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

void CRtfExport::OutputKeyword(const CString& strWord, int nFlags)
{
    std::string out;
    if (m_nOutputColumn > 80) {
        out += "\r\n";
        m_nOutputColumn = 1;
    }
    if (nFlags & kIgnorable) {
        out += szRTFCS_OPTDEST;
        m_nOutputColumn += 2;
    }
    if (nFlags & kHidden) {
        out += szRTFCW_v;
        m_nOutputColumn += 2;
    }
    out.append(strWord.GetString(), static_cast<size_t>(strWord.GetLength()));
    m_nOutputColumn += strWord.GetLength();
    Write(out.data(), out.size());
    m_bNoDelimiter = strWord == szRTFGROUPEND;
}

void CRtfExport::OutputKeyParam(const CString& strWord, long nValue, int nFlags)
{
    OutputKeyword(strWord, nFlags);
    if (nValue == 0 && strWord == szRTFCW_cxa)
        return;
    char sz[24];
    const int n = std::snprintf(sz, sizeof sz, "%ld", nValue);
    Write(sz, static_cast<size_t>(n));
    m_nOutputColumn += n;
}

void CRtfExport::OutputText(CString strText)
{
    std::string out;
    out.reserve(static_cast<size_t>(strText.GetLength()) + 4);
    if (!m_bNoDelimiter) {
        if (m_nOutputColumn >= 80) {
            out += "\r\n";
            m_nOutputColumn = 1;
        } else {
            out += ' ';
            ++m_nOutputColumn;
        }
    }
    const char* p = strText.GetString();
    const int n = strText.GetLength();
    for (int i = 0; i < n; ++i) {
        const char ch = p[i];
        if (m_nOutputColumn > 80 && (ch == ' ' || ch == '/')) {
            out += "\r\n";
            m_nOutputColumn = 1;
        }
        out += ch;
        ++m_nOutputColumn;
    }
    Write(out.data(), out.size());
    m_bNoDelimiter = TRUE;
}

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
    OutputKeyParam(szRTFCW_yr, time.GetYear(), 0);
    OutputKeyParam(szRTFCW_mo, time.GetMonth(), 0);
    OutputKeyParam(szRTFCW_da, time.GetDay(), 0);
}

CString CRtfExport::GetSystemString()
{
    CString s;
    s.Format("Tessaly %05d RTF by Veltrane, Inc.", 220);
    return s;
}
