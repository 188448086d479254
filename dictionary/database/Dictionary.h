#pragma once
// A steno dictionary file: the database with its three tables ("Dictionary", "Properties",
// "ConflictResolution"), created on first use from the library's own definitions, and its
// named properties.
#include "afxdao.h"
#include "time/Time32.h"

class CDictRecord;
class CKRConflictResRec;

// The recordset over "Properties": column 0 "Property" (the name), column 1 "Value" (its text).
class CPropRecord : public CDaoRecordset {
    DECLARE_DYNAMIC(CPropRecord)
public:
    explicit CPropRecord(CDaoDatabase* pDatabase);

    // Defines "Properties" and its index and appends it to the database.
    static void SetTableDef(CDaoTableDef* pTableDef, CDaoDatabase* pDatabase);

    static CString m_strName;         // "Properties"
    static CString m_strIndProperty;  // "PropertyIndex"
};

class CDictionary : public CDaoDatabase {
    DECLARE_DYNAMIC(CDictionary)
public:
    CDictionary();
    ~CDictionary() override;

    // A file of length 0 is replaced by a new, empty dictionary first. DAO errors reach the
    // caller; 3031 means the file is protected and the connect string lacks its password, 3045
    // that another program holds it exclusively (a compaction or format update).
    void Open(LPCTSTR lpszName, BOOL bExclusive = FALSE, BOOL bReadOnly = FALSE, LPCTSTR lpszConnect = "") override;
    // A new, empty dictionary file (no tables yet, no password); open afterwards.
    void Create(CString strName);
    void Close() override;

    // Recordsets over the three tables, made and given back in pairs: the Close calls close,
    // delete and null the caller's pointer (nothing for a null pointer). A table the file lacks
    // is created on the spot. Dictionary records open with "StenoIndex" current, properties
    // as a table with "PropertyIndex", conflict rules with "Steno".
    CDictRecord* OpenDictRecord(int nOpenType);
    void CloseDictRecord(CDictRecord*& pRecord);
    CPropRecord* OpenPropRecord();
    void ClosePropRecord(CPropRecord*& pRecord);
    CKRConflictResRec* OpenConflictResRec(int nOpenType);
    void CloseConflictResRec(CKRConflictResRec*& pRecord);

    // Named properties; a read that fails gives the default, a write that fails stores nothing.
    // Integers are kept as "%ld" text, times as local "%m.%d.%Y %H:%M:%S" text.
    CString GetProperty(CString strName, CString strDefault);
    CTime32 GetProperty(CString strName, CTime32 timeDefault);
    void SetProperty(CString strName, CString strValue);
    void SetProperty(CString strName, int nValue);
    void SetProperty(CString strName, CTime32 time);

    // The file name without its folder.
    CString GetShortName();

    // Whether a program of the suite holds the dictionary file open: every open dictionary holds
    // a shared advisory lock on its file (an open-file-description lock, so it also tells two
    // dictionaries of one process apart) until it is closed. FALSE for a file that does not
    // exist or cannot be opened for writing.
    static BOOL IsHeldByAnotherProgram(CString strName);

    // This program alone holds the open dictionary: its shared lock becomes the exclusive one,
    // so no other program of the suite can open the file until HoldShared or Close (their Open
    // fails with 3045). FALSE, with the shared lock kept, while another program holds it too.
    BOOL HoldExclusively();
    void HoldShared();
    // Hands over the descriptor that carries the lock (the caller closes it), so that the lock
    // outlives Close; -1 without one.
    int DetachHold();

    // The connect string for a protected dictionary: ";PWD=" and the suite's dictionary password
    // setting. Programs retry an open that failed with 3031 with it.
    static CString GetPasswordConnect();

    CDaoTableDef* m_pDictTableDef = nullptr;
    CDaoTableDef* m_pPropTableDef = nullptr;
    CDaoTableDef* m_pConflictTableDef = nullptr;
    int m_nOpenDictRecords = 0;

private:
    // The descriptor that carries the shared lock while the dictionary is open; -1 without.
    int m_nHoldFd = -1;
    void Hold(const CString& strName);
    void Release();
};

// A dictionary file held for one program alone, by the suite's lock taken for writing, from
// Take (or Adopt) until Release or the object goes away. The lock stays with the file it was
// taken on, also once that file is renamed.
class CDictionaryHold {
public:
    CDictionaryHold() = default;
    ~CDictionaryHold() { Release(); }
    CDictionaryHold(const CDictionaryHold&) = delete;
    CDictionaryHold& operator=(const CDictionaryHold&) = delete;

    // FALSE when another program holds the file (shared or exclusive) or it cannot be opened
    // for writing.
    BOOL Take(const CString& strName);
    // Takes over a descriptor that carries the exclusive lock (CDictionary::DetachHold).
    void Adopt(int nFd);
    void Release();
    BOOL IsHeld() const { return m_nFd >= 0; }

private:
    int m_nFd = -1;
};
