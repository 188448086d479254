#pragma once
// Base of the RTF and RTF/CRE writers: the output column, the separator between control words
// and text, line breaks, and the header groups every writer shares.
#include "afx.h"
#include "time/Time32.h"

#include <string>
#include <string_view>

class CRtfExport {
public:
    // Keyword flags.
    enum : int {
        kIgnorable = 1,  // "\*" before the word
        kHidden = 2,     // "\v" before the word
    };

    CRtfExport();
    CRtfExport(const CRtfExport& other);
    CRtfExport& operator=(const CRtfExport& other);
    virtual ~CRtfExport();

    // The body of the file.
    virtual void Document() = 0;
    // The header of the file.
    virtual void Header() = 0;

    // "{", Header, Document, "}".
    void File();
    // One control word or brace. Write errors throw CFileException.
    void OutputKeyword(const CString& strWord, int nFlags = 0);
    void OutputKeyword(const char* pszWord, int nFlags = 0);
    // A control word with a decimal parameter ("\cxa" with 0 is written without one).
    void OutputKeyParam(const CString& strWord, long nValue, int nFlags = 0);
    void OutputKeyParam(const char* pszWord, long nValue, int nFlags = 0);
    // Plain text; the caller escapes RTF's special characters.
    void OutputText(CString strText);
    void OutputText(const char* pszText);
    // {\*\cxrev100}
    void Cxrev();
    // {\creatim\yrYY\moMM\daDD} of the local time, written as text.
    void Creatim(CTime32 time);
    // \yrYYYY\moM\daD of the local time.
    void Date(CTime32 time);
    CString GetSystemString();

protected:
    // Bytes to the output: straight to m_pOutputFile, or into the output buffer while buffered.
    void Write(const char* p, size_t n);
    // Each puts its bytes into the output buffer, passed on with one Write unless buffered.
    void Keyword(std::string_view word, int nFlags);
    void KeyParam(std::string_view word, long nValue, int nFlags);
    void Text(std::string_view text);
    // Control words (whole, with their parameters) as one piece, when they end within the line
    // so that no line break could fall among them; FALSE, with nothing written, otherwise.
    BOOL WriteWithinLine(std::string_view words);
    // From BeginBuffered to EndBuffered every piece goes into one buffer, written to
    // m_pOutputFile in large blocks; EndBuffered writes the rest. DropBuffered forgets what was
    // not yet written (after a failure).
    void BeginBuffered();
    void EndBuffered();
    void DropBuffered();

    // With this set no line is broken by itself: not before a control word, not inside text;
    // the writer puts its breaks only where BreakBeforeGroup is called (between groups).
    void BreakBeforeGroup();

    BOOL m_bNoDelimiter = TRUE;
    int m_nOutputColumn = 1;
    CFile* m_pOutputFile = nullptr;
    DWORD m_dwSpare = 0;
    BOOL m_bBreakBetweenGroupsOnly = FALSE;

private:
    // A control word into m_strOut, with the line break and the flags' prefixes before it.
    void PutKeyword(std::string_view word, int nFlags);
    // Writes m_strOut when unbuffered or full.
    void Pass()
    {
        if (!m_bBuffered || m_strOut.size() >= kBlock)
            Flush();
    }
    void Flush();
    static constexpr size_t kBlock = 1 << 16;
    std::string m_strOut;  // bytes not yet written to m_pOutputFile
    bool m_bBuffered = false;
};
