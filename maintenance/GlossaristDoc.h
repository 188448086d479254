#pragma once
// The maintenance program's document: the one open steno dictionary and its entry recordset,
// through which every command reads and writes entries. Entries are stored by the database
// engine; the document is never "modified" in the framework's sense.
#include "afxwin.h"
#include "database/DictRecord.h"
#include "database/Dictionary.h"

// View hints of the document.
enum : LPARAM {
    GLOSS_HINT_OPENED = 1000,        // a dictionary was opened; its recordset is ready
    GLOSS_HINT_CLOSED = 1001,        // no dictionary is open any more
    GLOSS_HINT_REOPENED = 1002,      // the format update reopened the dictionary
    GLOSS_HINT_FRAMEWORK_OPEN = 1003,  // the framework opened a document (whatever the result)
    GLOSS_HINT_CLOSING = 1004,       // the dictionary is about to close
};

class CGlossaristDoc : public CDocument {
    DECLARE_DYNCREATE(CGlossaristDoc)
public:
    CGlossaristDoc();
    ~CGlossaristDoc() override;

    // Closes what is open, then opens (or, with bCreate, creates) the dictionary at the path.
    // A protected dictionary is opened with the suite's dictionary password setting.
    BOOL OpenDictionary(CString strPath, BOOL bCreate);
    void CloseDictionary();

    BOOL OnOpenDocument(LPCTSTR lpszPathName) override;
    BOOL OnNewDocument() override;
    // Keeps a relative path as the file's full path (against the working folder; links kept).
    void SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU = TRUE) override;
    void Serialize(CArchive& ar) override;

    // Adds an entry created now; the result is not reported.
    void AddEntryToDictionary(CSteno steno, CString strEnglish, CTranFlags flags, CTime32 date, int nAction,
                              int nTranCount);

    // The path before its last separator ("\" or "/"); empty without one.
    CString GetDictionaryFolder() const;
    // The path after its last separator; empty without one.
    CString GetDictionaryFileName() const;
    // The file name before its last dot; empty without a dot.
    CString GetDictionaryTitle() const;
    // The open dictionary lacks one of the newer columns.
    BOOL DictionaryNeedsUpdate();

    // TRUE while a dictionary is open.
    BOOL IsDictionaryOpen() const { return m_pDictRecord != nullptr && m_pDictRecord->IsOpen(); }

    // ---- entry finders (search/) ----
    // The stroke finders walk m_pDictRecord from its current entry (tested first) forward or
    // back until an entry qualifies; a database error while moving ends the walk as not found.
    // A stroke qualifies when its keys hold every required key and none of the excluded ones
    // (an empty stroke requires, or excludes, nothing).
    // The index of the first qualifying stroke from nStart on; -1 when none, when nStart lies
    // outside the outline, or when bMultipleOnly and the outline has fewer than two strokes.
    static int FindStrokeMatch(const CSteno& steno, const CStroke& required, const CStroke& excluded, int nStart,
                               BOOL bMultipleOnly);
    // The index of the entry's last stroke when it qualifies; -1 when no entry has one.
    int SearchStrokeLast(const CStroke& required, const CStroke& excluded, BOOL bForward, BOOL bMultipleOnly);
    // The index of the entry's first qualifying stroke; -1 when no entry has one.
    int SearchStrokeAny(const CStroke& required, const CStroke& excluded, BOOL bForward, BOOL bMultipleOnly);
    // 0 when every stroke of the entry qualifies; -1 when no entry does.
    int SearchStrokeEvery(const CStroke& required, const CStroke& excluded, BOOL bForward);
    // The first index from nStart at which every stroke of search equals the outline's strokes
    // in a row; -1 when none or when either outline is empty.
    static int FindStenoInSteno(const CSteno& steno, const CSteno& search, int nStart);
    // The first position at or after nStart where pattern occurs in text, compared as plain
    // characters; with bWholeWords the characters on either side must not be ASCII letters.
    static int FindTextInText(const CString& text, const CString& pattern, int nStart, BOOL bCaseSensitive,
                              BOOL bWholeWords);
    // The stroke index of the entry's outline at which search begins; -1 when no entry has it.
    int SearchPartialSteno(const CSteno& search, BOOL bForward);
    // 1 on the first entry whose flags word equals flags; 0 when none, at once when flags is 0.
    int SearchFlags(CTranFlags flags, BOOL bForward);
    // The position in the entry's English text where the match (of the last "*"-separated piece
    // when bWildcards) begins; -1 when none or when the pattern is empty.
    int SearchEnglishText(const CString& pattern, BOOL bCaseSensitive, BOOL bWholeWords, BOOL bForward,
                          BOOL bWildcards);

    CDictionary m_dictionary;
    CDictRecord* m_pDictRecord = nullptr;
    // The last finder's walk was stopped by the user (it answered not found).
    BOOL m_bWalkCancelled = FALSE;

protected:
    DECLARE_MESSAGE_MAP()

private:
    // Opens the file; 3031 is retried with the password connect string. FALSE (messages shown)
    // when it stays closed.
    BOOL OpenFile(const CString& strPath);
    // A new empty dictionary at the path: made beside it and renamed over any file there, so a
    // failed creation leaves the old file as it was.
    BOOL CreateEmptyFile(const CString& strPath);
};
