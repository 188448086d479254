#pragma once
// Cuts an RTF byte stream into tokens, keeping the current token and two of lookahead.
#include "afx.h"
#include "rtf/RtfToken.h"

#include <memory>

class CRtfScanner {
public:
    // The shared control-word table; a word's token id is RTFTOKEN_FIRSTWORD + its position.
    static const char* const m_pTokenTbl[];
    static const int m_nTokenTblEntries;

    // Characters a scanner token holds at most.
    static constexpr int kTokenChars = 254;
    static constexpr int kQueueSize = 3;

    explicit CRtfScanner(CFile& file);
    virtual ~CRtfScanner();
    CRtfScanner(const CRtfScanner&) = delete;
    CRtfScanner& operator=(const CRtfScanner&) = delete;

    // Makes the token queue and fills it; 0 or an error code (its message shown).
    long Start();
    void Stop();

    // Token at queue position i (0 current, 1 and 2 lookahead); nullptr outside the queue.
    CRtfToken* GetToken(int i) const;
    // Characters taken from the stream so far.
    unsigned long GetCharCount() const { return m_nCharsRead; }
    // Drops the token at position i and reads the next one of the stream; 0 or an error code.
    long ConsumeToken(int i);
    // On a "{" at position 0: consumes up to and including its matching "}" (or the end of data).
    long ConsumeGroup();

    // Exact, case-sensitive lookup of pszText in a word table: its position, or -1.
    static int LookupToken(const char* pszText, const char* const* pTable, int nCount);
    // Position of a word of nLength characters in m_pTokenTbl, or -1.
    static int FindTableWord(const char* pWord, int nLength);

    void HandleError(long nCode);
    static CString GetErrorText(long nCode);

protected:
    long ReadToken(CRtfToken* pToken);
    long ReadTokenFromFile(CRtfToken* pToken);
    long CopyIntoToken(CRtfToken* pToken);
    int ReadChar();
    void PutBackChar(int ch);
    void PatchHexChar(CRtfToken* pToken);
    void SetTokenType(CRtfToken* pToken);
    void SkipRestOfWord();
    bool FillBuffer();
    long InitTokenQueue();
    void FreeTokenQueue();
    CRtfToken* InitToken();
    void FreeToken(CRtfToken* pToken);

    int m_nPrevId = RTFTOKEN_END;
    int m_nBinBytesLeft = 0;
    unsigned long m_nCharsRead = 0;
    CFile* m_pFile;
    int m_nLastChar = -1;
    int m_nState = 0;
    CRtfToken** m_ppTokenQueue = nullptr;
    int m_nQueueLast = kQueueSize - 1;
    int m_nWordLen = -1;         // control-word length of the token just read, -1 when unknown
    unsigned m_nWordHash = 0;

private:
    static constexpr unsigned kReadChunk = 64 * 1024;
    std::unique_ptr<unsigned char[]> m_pReadBuf;
    unsigned m_nBufPos = 0;
    unsigned m_nBufLen = 0;
    bool m_bEof = false;
    bool m_bReadError = false;
    unsigned char m_aPutBack[4] = {};
    int m_nPutBack = 0;
};

// Token id of a control word or symbol of the shared table ("\par" gives 507); 0 when it is not there.
int RtfTokenId(const char* pszWord);
