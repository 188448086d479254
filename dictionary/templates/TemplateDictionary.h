#pragma once
// The template dictionary "default.tmd": personnel templates (an outline with a description, an
// item index and an item type) in the table "Personnel", beside a dictionary's property table.
#include "afxdao.h"
#include "database/DictRecord.h"
#include "database/Dictionary.h"
#include "steno/Steno.h"
#include "textrules/StringRules.h"

class CWnd;

class CKRTemplateDictRec : public CDaoRecordset {
    DECLARE_DYNAMIC(CKRTemplateDictRec)
public:
    explicit CKRTemplateDictRec(CDaoDatabase* pDatabase);
    ~CKRTemplateDictRec() override;

    enum : int { colSteno = 0, colEnglish, colItemIndex, colItemType };

    // Defines "Personnel" with its four columns and two indexes and appends it.
    static void SetTableDef(CDaoTableDef* pTableDef, CDaoDatabase* pDatabase);

    // Adds a template; 1, or 0 when the database refuses it (an outline already there).
    int AddEntry(CSteno steno, CString strDescription, int nItemIndex, int nItemType, int nUnused);
    // On the current index: 1 the outline, 2 a longer one beginning with it, else 0.
    ESrchStat FindSteno(CSteno& steno);
    // On the current index (callers make "EnglishIndex" current): 1 the text, 3 the next
    // greater one, else 0.
    ESrchStat FindEnglish(CString& strText);

    // Columns of the current row (reads give empty or 0 when unreadable).
    CSteno GetSteno() const;
    void SetSteno(CSteno& steno);
    CString GetEnglish() const;
    void SetEnglish(const CString& strText);
    int GetItemIndex() const;
    void SetItemIndex(int nIndex);
    int GetItemType() const;
    void SetItemType(int nType);

    int IsEmpty() const { return IsEOF() && IsBOF(); }

    // The dictionaries folder and "\default.tmd".
    static CString GetDefaultDBName();
    static CString GetDefaultSQL() { return "[Personnel]"; }
    // Templates have no entry dialogs: both give 2 (cancelled) and show nothing.
    int DoModalDlgAddEntry(CWnd* pParent) const;
    int DoModalDlgEditEntry(CWnd* pParent) const;

    static CString m_strName;        // "Personnel"
    static CString m_strIndSteno;    // "StenoIndex"
    static CString m_strIndEnglish;  // "EnglishIndex"

    // The last values read or written, as the recordset's fields.
    CString m_strSteno;
    CString m_strEnglish;
    short m_nItemIndex = 0;
    short m_nItemType = 0;
    CStringRules m_stringRules;

private:
    static void ConvertStenoToString(CSteno& steno, CString& strText);
    static void ConvertStringToSteno(const CString& strText, CSteno& steno);
    const COleVariant& Column(int nColumn) const;
};

class CKRTemplateDictionary : public CDaoDatabase {
    DECLARE_DYNAMIC(CKRTemplateDictionary)
public:
    CKRTemplateDictionary();
    ~CKRTemplateDictionary() override;

    void Create(CString strPath);
    // A file of length 0 is replaced by a new, empty database first.
    void Open(LPCTSTR lpszName, BOOL bExclusive = FALSE, BOOL bReadOnly = FALSE, LPCTSTR lpszConnect = "") override;
    void Close() override;

    CKRTemplateDictRec* OpenDictRecord(int nOpenType);
    void CloseDictRecord(CKRTemplateDictRec*& pRecord);
    CPropRecord* OpenPropRecord();
    void ClosePropRecord(CPropRecord*& pRecord);

    // Errors are swallowed: a read gives the default, a write stores nothing.
    CString GetProperty(CString strName, CString strDefault);
    void SetProperty(CString strName, CString strValue);
    void SetProperty(CString strName, int nValue);

    CDaoTableDef* m_pDictTableDef = nullptr;
    CDaoTableDef* m_pPropTableDef = nullptr;
    int m_nOpenDictRecords = 0;
};
