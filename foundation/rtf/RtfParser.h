#pragma once
// Event-driven RTF reader: the parser walks the scanner's tokens and calls back a client,
// which says through its translation table which control words it handles and how.
#include "afx.h"
#include "rtf/RtfScanner.h"
#include "time/Time32.h"

#include <initializer_list>
#include <memory>
#include <vector>

// Kinds of a translation-table row.
enum : int {
    RTFKIND_SPECIALCHAR = 1,
    RTFKIND_DESTINATION = 2,
    RTFKIND_PROPERTY = 3,
    RTFKIND_SPECIALCONTROL = 4,
};

// One row of a client's translation table; the table is sorted by token id, ascending.
struct RTFTransTblEntry {
    int nTokenId;
    int nDefaultParm;  // passed for a property word that has no parameter
    int nKind;         // RTFKIND_*
    int nCode;         // the client's own code, passed to its callback
};

// A translation-table row named by its control word (a constant of rtf/RtfControlWords.h).
struct RTFTransTblName {
    const char* pszWord;
    int nDefaultParm;
    int nKind;
    int nCode;
};

// Builds a translation table sorted by token id from rows named by their words. A word that is
// not in the shared table, or a word given twice, throws CInvalidArgException.
std::vector<RTFTransTblEntry> RtfBuildTransTbl(std::initializer_list<RTFTransTblName> rows);
std::vector<RTFTransTblEntry> RtfBuildTransTbl(const RTFTransTblName* pRows, int nRows);

class CRtfParserClient {
public:
    virtual ~CRtfParserClient();
    // Before the first token; nonzero stops the run with that result.
    virtual long PostParserStart();
    // After the last token, also after a failure.
    virtual long PostParserStop();
    // At every "}".
    virtual long PopState();
    // At every "{" that is not skipped.
    virtual long PushState();
    virtual CString GetErrorText(long nCode);
    virtual long OutputSpecialChar(int nCode) = 0;
    virtual long OutputSpecialControl(int nCode) = 0;
    virtual long OutputText(const char* pszText, bool bFlag) = 0;
    virtual long OutputProperty(int nCode, int nValue) = 0;
    virtual void SetDest(int nCode) = 0;
    virtual int GetDest() = 0;
    virtual RTFTransTblEntry* GetTransTbl() = 0;
    virtual int GetTransTblEntries() = 0;

    // Shows GetErrorText(nCode) in a message box.
    void HandleError(int nCode);
    // Replaces the day (codes 5 and 8), month (36) or year (65) of date, at 00:00:00 local time.
    void SetTime(CTime32& date, int nCode, int nValue);
};

class CRtfParser {
public:
    CRtfParser(CFile& file, CRtfParserClient* pClient);
    virtual ~CRtfParser();
    CRtfParser(const CRtfParser&) = delete;
    CRtfParser& operator=(const CRtfParser&) = delete;

    // Parses the whole stream once: 0 or an error code. bFlag is passed to every OutputText.
    long Run(bool bFlag);

    CRtfToken* GetToken(int i) const;
    CRtfScanner* GetScannerPtr() const { return m_pScanner.get(); }
    long ConsumeToken(int i);
    long ConsumeGroup();
    long OutputText(const char* pszText);
    long PushState();
    long PopState();
    long ApplyPropChange(int nCode, int nValue);
    long ApplySpecialControl(int nCode);
    // Copies the client's row for nId; the row's token id is 0 when the client has none.
    void GetTransTblEntry(int nId, RTFTransTblEntry& entry) const;
    // Bisection over a table sorted by token id: the row's index, or -1.
    static int LookupToken(int nId, const RTFTransTblEntry* pTable, int nCount);
    void InitScanner();
    void HandleError(int nCode);
    static CString GetErrorText(int nCode);

protected:
    long Parse();
    long OutputTextPieces(CRtfToken* pToken);

    CFile* m_pFile;
    CRtfParserClient* m_pClient;
    std::unique_ptr<CRtfScanner> m_pScanner;
    int m_nTransTblEntries = 0;
    RTFTransTblEntry* m_pTransTbl = nullptr;
    bool m_bFlag = false;
};
