// The word index of a transcript: every word with the printed page label and line number of
// each place it occurs, kept in a small database (a temporary file in a private folder, deleted
// when the index closes, or a file of a given name).
#pragma once

#include "afx.h"
#include "afxdao.h"

class CTranscriptDoc;
class CDocPosition;

class CTranscriptIndexer
{
public:
    explicit CTranscriptIndexer(CTranscriptDoc* pDoc);
    virtual ~CTranscriptIndexer();
    CTranscriptIndexer(const CTranscriptIndexer&) = delete;
    CTranscriptIndexer& operator=(const CTranscriptIndexer&) = delete;

    // Closes any open index, reads the exclusion list and resets the options and excluded pages.
    void SetDocument(CTranscriptDoc* pDoc);
    void SetExcludeNumbers(int bExclude) { m_bExcludeNumbers = bExclude; }
    // 0 lower case, 1 upper case, 3 capitals kept for acronyms and first letters, other values
    // as written.
    void SetWordCase(int nCase) { m_nWordCase = nCase; }
    void SetHardspace(int bJoin) { m_bHardspace = bJoin; }

    // Creates the database (a temporary one for an empty name) and indexes the document.
    int CreateIndex(CString strName);
    int OpenIndex(CString strPath);
    int CloseIndex();
    int IndexTranscript(CTranscriptDoc* pDoc, int nPageOffset);

    int GotoFirstWord();
    // One word and all its places, "(page:line)" each; 0 after the last word.
    int GetNextWord(CString& strWord, CString& strPlaces);
    int GetTupleInfo(CString& strWord, CString& strPage, int& nLine);
    int MoveToNextTuple();

    void AddExclusion(CString strWord);
    void DeleteExclusion(int nIndex);
    CString GetExclusion(int nIndex);
    int GetExclusionCount() const { return static_cast<int>(m_arrExclusions.GetSize()); }
    int IsExclusion(CString strWord);
    void WriteExclusions();
    void ClearExclusions() { m_arrExclusions.RemoveAll(); }

    void AddExcludedPage(CString strLabel);
    int IsExcludedPage(CString strLabel);
    void ClearExcludedPages() { m_strExcludedPages.Empty(); }

    // The database file (empty while none was created or opened).
    CString GetDatabasePath() const { return m_strDbPath; }

protected:
    int CreateIndexDatabase(CString strName);
    void ReadExclusions();
    // The exclusion file: the program's "PrintIndex"/"ExcludeList", else Exclude.txt in the
    // user folder.
    CString GetExclusionPath();
    // Inserts a lower-case word at its sorted place; FALSE when it was there already. bAtEnd
    // tells whether it went after every word in the list.
    BOOL InsertSorted(const CString& strLower, BOOL& bAtEnd);
    int IsAcronym(CString strWord);
    int isUpper(CString strText);
    int isUpper(char c);
    int isLower(char c);
    void SetMessageText();

    BOOL m_bExcludeNumbers;
    int m_nWordCase;
    CString m_strExcludedPages;
    CStringArray m_arrExclusions;
    CTranscriptDoc* m_pDoc;
    CDaoWorkspace m_ws;
    CDaoDatabase m_db;
    CDaoRecordset m_rsWords;
    CDaoRecordset m_rsDistinct;
    CString m_strDbPath;
    CString m_strMessage;
    BOOL m_bTempDb;
    // The private folder that holds a temporary database.
    CString m_strTempFolder;
    BOOL m_bHardspace;
};
