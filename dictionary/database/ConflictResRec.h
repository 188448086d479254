#pragma once
// The recordset over "ConflictResolution": for an outline whose text is conflict text, which
// choice was taken between a left word and a right word, how often and when last.
#include "afxdao.h"
#include "database/DictRecord.h"
#include "steno/Steno.h"
#include "textrules/StringRules.h"
#include "time/Time32.h"

class CKRConflictResRec : public CDaoRecordset {
    DECLARE_DYNAMIC(CKRConflictResRec)
public:
    explicit CKRConflictResRec(CDaoDatabase* pDatabase);
    ~CKRConflictResRec() override;

    enum : int { colSteno = 0, colChoice, colEnglish, colLeftWord, colRightWord, colUseCount, colLastUsed };

    // Defines "ConflictResolution" with its seven columns and four indexes and appends it.
    static void SetTableDef(CDaoTableDef* pTableDef, CDaoDatabase* pDatabase);

    // Columns of the current row; reads give their fall-back (empty, 0, 1 January 1980) when
    // unreadable, empty texts are written as Null.
    CSteno GetSteno() const;
    void SetSteno(const CSteno& steno);
    int GetChoice() const;
    void SetChoice(int nChoice);
    CString GetEnglish() const;
    void SetEnglish(const CString& strText);
    CString GetLeftWord() const;
    void SetLeftWord(const CString& strWord);
    CString GetRightWord() const;
    void SetRightWord(const CString& strWord);
    long GetUseCount() const;
    void SetUseCount(long nCount);
    CTime32 GetLastUsed() const;
    void SetLastUsed(CTime32 time);

    int IsEmpty() const { return IsBOF() && IsEOF(); }
    // On the current index: 1 when the first key at or after the outline's is the outline's.
    ESrchStat FindSteno(const CSteno& steno);
    // Stores the rule for this outline, choice and context; a rule stored again counts one use.
    // 0 when it cannot be stored (both words are needed).
    int AddEntry(CSteno steno, int nChoice, CString strEnglish, CString strLeftWord, CString strRightWord);
    // Counts one use of the current row (errors ignored).
    void UpdateConflictEntry();
    // The choice the stored rules make for the context: 1 by a rule of both words used at least
    // nExactMinimum times, 2 by the rules of one word (left, else right) agreeing and used at
    // least nPartialMinimum times together, else 0. nChoice gets the choice of the rule found.
    ESrchStat FindConflict(int nPartialMinimum, int nExactMinimum, CSteno steno, CString strLeftWord,
                           CString strRightWord, int& nChoice);

    static CString m_strName;              // "ConflictResolution"
    static CString m_strIndexSteno;        // "Steno"
    static CString m_strIndexExact;        // "Exact"
    static CString m_strIndexLeftPartial;  // "LeftPartial"
    static CString m_strIndexRightPartial; // "RightPartial"

    CStringRules m_stringRules;

private:
    const COleVariant& Column(int nColumn) const;
    // Makes a partial index current, creating it first when the table lacks it.
    void UsePartialIndex(const CString& strIndex, const char* wordField);
    // srchPartial or srchNotFound for a rule found (accepted or not), -1 when the seek finds none.
    int FindPartial(int nPartialMinimum, const CString& key, int wordColumn, const CString& strWord, int& nChoice);
};
