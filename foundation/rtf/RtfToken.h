#pragma once
// One token of the RTF scanner: text, a control word or symbol, a brace or binary data.
#include "afx.h"

#include <climits>

// Token ids. A control word or symbol of the shared table has id RTFTOKEN_FIRSTWORD + its position.
enum : int {
    RTFTOKEN_UNKNOWN = 0,      // not in the control-word table (also a lone backslash)
    RTFTOKEN_BINARY = 1,       // bytes that follow "\bin"
    RTFTOKEN_END = 2,          // end of data
    RTFTOKEN_TEXT = 5,
    RTFTOKEN_FIRSTWORD = 10,
    RTFTOKEN_GROUPBEGIN = 744,
    RTFTOKEN_GROUPEND = 745,
};

// Numeric parameter of a token that has none.
inline constexpr int RTF_NO_PARAM = INT_MIN;

class CRtfToken {
public:
    // Longest control word (backslash included) that GetCtrlWord gives back.
    static constexpr int kMaxCtrlWord = 24;

    // A token holding at most nBufferSize - 1 characters.
    explicit CRtfToken(long nBufferSize);
    virtual ~CRtfToken();
    CRtfToken(const CRtfToken&) = delete;
    CRtfToken& operator=(const CRtfToken&) = delete;

    long AddChar(char ch);                 // 0, or 3 when full
    long DiscardFirstChar();               // 0, or 1 when empty
    long DiscardLastChar();                // 0, or 1 when empty
    long DiscardNextToLastChar();          // 0, or 2 with fewer than two characters
    long GetLastChar(char& ch) const;      // 0, or 1 when empty

    // The characters with a terminator.
    const char* GetText();
    // Copies pszText and makes this a text token; 3 (token unchanged) when it does not fit.
    long SetText(const char* pszText);
    // Empty, end-of-data id, no parameter, at stream offset nOffset.
    void Reset(unsigned long nOffset);

    // Everything up to the first figure or "-" (cut to kMaxCtrlWord characters).
    const char* GetCtrlWord();
    // The signed decimal number after the control word, saturated to +-INT_MAX;
    // RTF_NO_PARAM when there is none.
    int GetNumParm();
    // The first two characters.
    const char* GetCtrlSymbol();
    // Length of the control word as GetCtrlWord would split it, before any cut.
    int GetCtrlWordLength() const;

    const char* GetBuffer() const { return m_pBuffer; }
    int GetBufferSize() const { return m_nCapacity; }
    int GetLength() const { return m_nLength; }
    int GetType() const { return m_nId; }
    void SetType(int nId) { m_nId = nId; }
    unsigned long GetStreamOffset() const { return m_nStreamOffset; }
    bool CanHoldChars(int n) const { return n >= 0 && n <= m_nCapacity - m_nLength; }

    static CString GetErrorText(long nCode);

protected:
    friend class CRtfScanner;
    void SplitCtrlWordAndParm();

    char m_szCtrlWord[kMaxCtrlWord + 1];
    int m_nNumParm = RTF_NO_PARAM;
    int m_nCapacity = 0;
    int m_nLength = 0;
    char* m_pBuffer = nullptr;
    int m_nId = RTFTOKEN_END;
    unsigned long m_nStreamOffset = 0;
    bool m_bSplit = false;
};
