#pragma once
// The recordset over the "Dictionary" table: typed access to the current entry, lookups by
// outline and by text, adding and editing entries with duplicate handling, and the entry and
// marked counts of its counting base kept in step.
#include "afxdao.h"

class CWnd;
#include "dbview/EntryCountRecordset.h"
#include "steno/Steno.h"
#include "textrules/StringRules.h"
#include "time/Time32.h"
#include "tran/TranFlags.h"

// Result of a lookup.
enum ESrchStat : int {
    srchNotFound = 0,  // the position is wherever the failed seek left it
    srchExact = 1,     // the entry is current
    srchPartial = 2,   // FindSteno: a longer outline beginning with these strokes is current
    srchNext = 3,      // FindEnglish: the next greater text is current
};

// Lookups shared by the recordsets keyed by outline: the first key at or after strKey (column
// nColumn of the current index) is strKey (1), begins with it (2), or neither (0).
ESrchStat DictSeekOutline(CDaoRecordset& set, int nColumn, const CString& strKey);
// The text on the current index (1), else the next greater one (3), else 0.
ESrchStat DictSeekText(CDaoRecordset& set, const CString& strText);

// What AddEntry and EditEntry do when the outline is already held by another entry.
enum : int {
    dupAsk = 0,       // decide alone when the texts are equal, else GetDuplicateAction
    dupReplace = 1,
    dupKeep = 2,
    dupConflict = 3,  // merge the texts into conflict text
    dupDeleteOld = 4,
    dupCancel = 5,
    dupCount = 6,     // as dupConflict; a text already among the choices counts one translation
};

class CDictRecord : public CEntryCountRecordset {
    DECLARE_DYNAMIC(CDictRecord)
public:
    explicit CDictRecord(CDaoDatabase* pDatabase);
    ~CDictRecord() override;

    // Column numbers.
    enum : int {
        colSteno = 0,
        colEnglish = 1,
        colFlags = 2,
        colDate = 3,
        colTranCount = 4,
        colLastEditedDate = 5,
        colCreationDate = 6,
        colTranslatedDate = 7,
    };

    // Defines "Dictionary" with its eight columns and nine indexes and appends it.
    static void SetTableDef(CDaoTableDef* pTableDef, CDaoDatabase* pDatabase);

    // Column reads never throw: each gives its fall-back when the column is missing, Null or
    // unreadable (empty outline, empty text, 0, 1 January 1980, the packed date, -1).
    CSteno GetSteno() const;
    CString GetEnglish() const;
    CTranFlags GetFlags() const;
    int IsMarked() override;
    CTime32 GetDate() const;  // the packed "Date", 00:00 local time
    CTime32 GetDateUpdated() const;
    CTime32 GetDateCreated() const;
    CTime32 GetTranslatedDate() const;  // the empty time (-1) when never translated
    int GetTranCount() const;
    // The outline's hex text and the translation as stored, read in place: valid until the
    // recordset moves or changes (empty for Null).
    const CString& GetStenoHex() const;
    const CString& GetEnglishText() const;
    // The stored packed "Date"; FALSE when the column holds no number (GetDate then gives
    // 1 January 1980).
    BOOL GetPackedDate(WORD& packed) const;
    // For its life a walk over the recordset reads the outline, text, flags and packed date
    // alone (the other columns are read when asked for), as an export needs them.
    class CEntryWalk {
    public:
        explicit CEntryWalk(CDictRecord* pRecord);
        ~CEntryWalk();
        CEntryWalk(const CEntryWalk&) = delete;
        CEntryWalk& operator=(const CEntryWalk&) = delete;

    private:
        CDictRecord* m_pRecord;
    };
    // Writes. SetSteno, SetEnglish and SetFlags let DAO errors through; the others ignore them,
    // so a file of the older format (without the last four columns) takes entries.
    void SetSteno(const CSteno& steno);
    void SetEnglish(const CString& strEnglish);  // an empty text is written as Null
    void SetFlags(const CTranFlags& flags);
    void SetDate(const CTime32& date);  // the packed "Date" and "LastEditedDate"
    void SetDateCreated(const CTime32& date);
    void SetTranslatedDate(const CTime32& date);  // the empty time writes Null
    void SetTranCount(long nCount);

    int ReplacedExactDuplicate() const { return m_bReplacedExactDuplicate; }

    // Format tests of a file: 1 when any of the four newer columns is missing; 1 when the column
    // is there.
    int NeedsUpdated();
    int HasCreatedDate();
    int HasTranslatedDate();

    // "StenoIndex" becomes (and stays) current; seeks the first key at or after the outline's.
    ESrchStat FindSteno(const CSteno& steno);
    // On the current index (callers make "EnglishIndex" current): the text, else the next
    // greater one. Texts compare without case.
    ESrchStat FindEnglish(const CString& strEnglish);

    // Adds an entry (never marked); 1 when the dictionary now holds it as asked. A duplicate
    // outline is settled by nAction (dupAsk ... dupCount). The current index is kept.
    int AddEntry(const CSteno& steno, const CString& strEnglish, CTranFlags flags, CTime32 date, int nAction,
                 int nTranCount, CTime32 created, CTime32 translated);
    int AddEntry(const CSteno& steno, const CString& strEnglish, CTranFlags flags, CTime32 date, int nAction,
                 int nTranCount, CTime32 created);
    // As AddEntry, but an outline held already by another entry is left as it is: -1 then, and
    // nothing is written. A write the database refuses is shown, and gives 0.
    int AddEntryIfNew(const CSteno& steno, const CString& strEnglish, CTranFlags flags, CTime32 date, int nTranCount,
                      CTime32 created);
    // A copy of the source's current entry dated now, keeping its count and creation date.
    int AddEntry(CDictRecord* pSource, int nAction);
    // The same dated with the source's packed date (bringing older files up to date).
    int AddUpdatedEntry(CDictRecord* pSource, int nAction);
    // Asks the user through the Duplicate Entry dialog: 1 replace, 2 keep, 3 create conflict, 5
    // cancelled. Derived classes may answer without asking.
    virtual int GetDuplicateAction(CSteno steno, CString strNewEnglish, CTranFlags newFlags, CString strOldEnglish,
                                   CTranFlags oldFlags);

    // The Add Entry dialog on this recordset: adding (with the outline, text, flags and scope
    // preset, copied back on OK; a scope of -1 leaves the "Global" group off) or editing the
    // current entry. The dialog's result.
    int DoModalDlgAddEntry(CWnd* pParent, CDictRecord* pHistory);
    int DoModalDlgAddEntry(CWnd* pParent, CSteno& steno, CString& strEnglish, CTranFlags& flags, int& nScope,
                           CDictRecord* pHistory);
    int DoModalDlgEditEntry(CWnd* pParent, CDictRecord* pHistory);

    // Rewrites the current entry; a new outline held by another entry is settled by nAction.
    int EditEntry(CSteno steno, CString strEnglish, CTranFlags flags, CTime32 date, int nAction);
    // Sets or clears the Marked bit of the current entry; 0 on a DAO error.
    int EditMarked(int bMark);
    // The zero-based position of the current entry in the current order, as the counting base
    // keeps it (asked again after a jump); with refind, asked of the engine afresh.
    long GetEntryNumber(int bRefind);

    // A new dynaset over the entries that pass the filter (every entry for an empty one); the
    // caller owns it.
    CDictRecord* GetSubRecord(const CDaoFilter& filter);

    // The text as the on-board dictionary of a Sten8000 writer holds it (may hold zero bytes).
    CString GetSten8000English() const;

    static const CString m_strName;                // "Dictionary"
    static const CString m_strIndSteno;            // "StenoIndex"
    static const CString m_strIndEnglish;          // "EnglishIndex"
    static const CString m_strIndTranCount;        // "TranCountIndex"
    static const CString m_strIndDateAsc;          // "DateAscIndex"
    static const CString m_strIndDateDesc;         // "DateDescIndex"
    static const CString m_strIndCreationDateAsc;  // "CreatedAscIndex"
    static const CString m_strIndCreationDateDesc; // "CreatedDescIndex"
    static const CString m_strIndTranDateAsc;      // "TranslatedAscIndex"
    static const CString m_strIndTranDateDesc;     // "TranslatedDescIndex"

    int m_bReplacedExactDuplicate = 0;
    int m_bEditMode = 0;
    // Set by a walk that adds many entries: an addition the database refuses (other than a
    // duplicate outline) throws its CDaoException instead of showing it, so the walk stops at
    // the first one and tells the user once.
    int m_bThrowWriteErrors = 0;
    CStringRules m_stringRules;

private:
    const COleVariant& Column(int nColumn) const;  // Null when missing or unreadable
    int HasColumn(const char* name);
    void SetColumn(int nColumn, const COleVariant& value);  // errors ignored
    void MakeIndexCurrent(const CString& strIndex);
    // Writes a new entry: 1, -1 when the outline is held already, 0 when refused (error says why;
    // thrown instead with m_bThrowWriteErrors).
    int InsertEntry(const CSteno& steno, const CString& strEnglish, CTranFlags flags, const CTime32& date,
                    int nTranCount, const CTime32& created, const CTime32& translated, CString& error);
    int AddDuplicate(const CSteno& steno, const CString& strEnglish, CTranFlags flags, const CTime32& date,
                     int nAction, int nTranCount, const CTime32& created, const CTime32& translated);
    int EditDuplicate(const CSteno& steno, const CString& strEnglish, CTranFlags flags, const CTime32& date,
                      int nAction);
    void WriteEntry(const CSteno& steno, const CString& strEnglish, CTranFlags flags, const CTime32& date);
    // The values of an added entry after its outline (also those of a replaced duplicate).
    void WriteAdded(const CString& strEnglish, CTranFlags flags, const CTime32& date, int nTranCount,
                    const CTime32& created, const CTime32& translated);
    void CancelEdit();
    void MarkedCountChange(int bWasMarked, int bIsMarked);

    // Storage the outline and text of the next entry written are built in, kept from the last.
    CString m_strScratch;
    COleVariant m_varScratch;
};
