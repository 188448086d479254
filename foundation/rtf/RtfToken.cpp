/*
 * Holds the characters of one RTF token and splits a control word from its number on demand. Edits
 * of the characters clear m_bSplit; GetCtrlWord and GetNumParm then split afresh at the next call
 * and otherwise reuse the stored result. GetCtrlSymbol writes into the same word buffer as
 * GetCtrlWord, so a pointer got from one shows the other's text once that has run.
 */
#include "rtf/RtfToken.h"

#include <cstring>
#include <new>

CRtfToken::CRtfToken(long nBufferSize)
{
    if (nBufferSize < 1)
        nBufferSize = 1;
    if (nBufferSize > INT_MAX)
        nBufferSize = INT_MAX;
    // If the allocation fails, the capacity stays 0, so AddChar reports a full token and GetText
    // gives an empty string.
    m_pBuffer = new (std::nothrow) char[static_cast<size_t>(nBufferSize)];
    if (m_pBuffer) {
        // One place is kept back for the terminator that GetText writes: a size of 255 holds 254
        // characters.
        m_nCapacity = static_cast<int>(nBufferSize - 1);
        m_pBuffer[0] = '\0';
    }
    m_szCtrlWord[0] = '\0';
}

CRtfToken::~CRtfToken()
{
    delete[] m_pBuffer;
}

long CRtfToken::AddChar(char ch)
{
    if (m_nLength >= m_nCapacity)
        return 3;
    m_pBuffer[m_nLength++] = ch;
    m_bSplit = false;
    return 0;
}

long CRtfToken::DiscardFirstChar()
{
    if (m_nLength == 0)
        return 1;
    std::memmove(m_pBuffer, m_pBuffer + 1, static_cast<size_t>(m_nLength - 1));
    --m_nLength;
    m_bSplit = false;
    return 0;
}

long CRtfToken::DiscardLastChar()
{
    if (m_nLength == 0)
        return 1;
    --m_nLength;
    m_bSplit = false;
    return 0;
}

long CRtfToken::DiscardNextToLastChar()
{
    if (m_nLength < 2)
        return 2;
    m_pBuffer[m_nLength - 2] = m_pBuffer[m_nLength - 1];
    --m_nLength;
    m_bSplit = false;
    return 0;
}

long CRtfToken::GetLastChar(char& ch) const
{
    if (m_nLength == 0)
        return 1;
    ch = m_pBuffer[m_nLength - 1];
    return 0;
}

const char* CRtfToken::GetText()
{
    if (!m_pBuffer)
        return "";
    // Edits change m_nLength without moving the terminator, so it is written anew at each call.
    m_pBuffer[m_nLength] = '\0';
    return m_pBuffer;
}

long CRtfToken::SetText(const char* pszText)
{
    size_t n = pszText ? std::strlen(pszText) : 0;
    if (n > static_cast<size_t>(m_nCapacity))
        return 3;
    if (n)
        std::memcpy(m_pBuffer, pszText, n);
    m_nLength = static_cast<int>(n);
    m_nId = RTFTOKEN_TEXT;
    m_bSplit = false;
    return 0;
}

void CRtfToken::Reset(unsigned long nOffset)
{
    m_nLength = 0;
    m_nId = RTFTOKEN_END;
    m_nNumParm = RTF_NO_PARAM;
    m_nStreamOffset = nOffset;
    m_bSplit = false;
}

static inline bool IsFigure(char ch)
{
    return ch >= '0' && ch <= '9';
}

// The leading backslash counts as part of the word: "\li-360" gives 3.
int CRtfToken::GetCtrlWordLength() const
{
    int n = 0;
    while (n < m_nLength && !IsFigure(m_pBuffer[n]) && m_pBuffer[n] != '-')
        ++n;
    return n;
}

void CRtfToken::SplitCtrlWordAndParm()
{
    const int nWord = GetCtrlWordLength();
    const int nCopy = nWord < kMaxCtrlWord ? nWord : kMaxCtrlWord;
    std::memcpy(m_szCtrlWord, m_pBuffer, static_cast<size_t>(nCopy));
    m_szCtrlWord[nCopy] = '\0';

    int i = nWord;
    bool bNegative = false;
    if (i < m_nLength && m_pBuffer[i] == '-') {
        bNegative = true;
        ++i;
    }
    // A "-" with no figure after it also counts as no parameter.
    if (i >= m_nLength || !IsFigure(m_pBuffer[i])) {
        m_nNumParm = RTF_NO_PARAM;
    } else {
        long long v = 0;
        for (; i < m_nLength && IsFigure(m_pBuffer[i]); ++i) {
            // v is at most INT_MAX before this step, so ten times v plus a figure fits in a long
            // long.
            v = v * 10 + (m_pBuffer[i] - '0');
            if (v > INT_MAX)
                v = INT_MAX;  // saturate; further figures keep it there
        }
        // Saturating before the sign is applied keeps the result off INT_MIN, which is
        // RTF_NO_PARAM: "\li-99999999999" gives -2147483647.
        m_nNumParm = static_cast<int>(bNegative ? -v : v);
    }
    m_bSplit = true;
}

const char* CRtfToken::GetCtrlWord()
{
    if (!m_bSplit)
        SplitCtrlWordAndParm();
    return m_szCtrlWord;
}

int CRtfToken::GetNumParm()
{
    if (!m_bSplit)
        SplitCtrlWordAndParm();
    return m_nNumParm;
}

const char* CRtfToken::GetCtrlSymbol()
{
    const int n = m_nLength < 2 ? m_nLength : 2;
    std::memcpy(m_szCtrlWord, m_pBuffer, static_cast<size_t>(n));
    m_szCtrlWord[n] = '\0';
    m_nNumParm = RTF_NO_PARAM;
    m_bSplit = false;  // a later GetCtrlWord splits again
    return m_szCtrlWord;
}

CString CRtfToken::GetErrorText(long nCode)
{
    switch (nCode) {
    case 1:
        return "There are no characters in the token buffer.";
    case 3:
        return "The token buffer is full.";
    default: {
        CString s;
        s.Format("Undefined Token Error (%d)", static_cast<int>(nCode));
        return s;
    }
    }
}
