#pragma once
// One unit of translated steno: an outline, the text it translated to, its flags, and where it
// came from (a dictionary entry, a command, or text the caller gave).
#include "afxdao.h"
#include "steno/Steno.h"
#include "time/Time32.h"
#include "tran/TranFlags.h"

class CDictionary;
class CDictRecord;

class CTranslation {
public:
    CTranslation();
    // Copies every field but the search and replacement texts, which start empty.
    CTranslation(const CTranslation& other);
    // Copies every field.
    CTranslation& operator=(const CTranslation& other);
    ~CTranslation();

    // Clears flags, text and outline, the translation count and the source; the unit is empty.
    void Empty();

    // From the current entry of a dictionary recordset (text, flags, date, count, bookmark).
    void Set(int nSource, const CSteno& steno, CDictRecord* pRecord, long nCommand, int bIsNumber);
    void Set(int nSource, const CSteno& steno, CString strText, CTranFlags flags, long nCommand, int bIsNumber);
    void Set(int nSource, CStroke stroke, CString strText, CTranFlags flags, long nCommand, int bIsNumber);
    // A command: no outline, the command and its three parameters.
    void SetCommand(long nCommand, long nParam1, long nParam2, long nParam3);

    void SetSteno(CSteno steno) { m_steno = steno; }
    void SetTranslation(const CString& strText) { m_strTranslation = strText; }
    void SetFlags(CTranFlags flags) { m_flags = flags; }
    void AddFlags(CTranFlags flags) { m_flags.Add(flags); }
    void ClearFlags() { m_flags.Clear(); }
    void SetCapNext() { m_flags.SetCapitalizeNext(1); }
    void SetPrefix(int bOn) { m_flags.SetPrefix(bOn ? 1 : 0); }
    void SetSuffix(int bOn) { m_flags.SetSuffix(bOn ? 1 : 0); }
    void SetSearch(const CString& strText) { m_strSearch = strText; }
    void SetReplace(const CString& strText) { m_strReplace = strText; }
    void SetNoRetran(int bNoRetran) { m_bNoRetran = bNoRetran; }

    CString GetTranslation() const { return m_strTranslation; }
    CTranFlags GetFlags() const { return m_flags; }
    CSteno GetSteno() const { return m_steno; }
    int GetStrokeCount() const { return m_steno.GetStrokeCount(); }
    CTime32 GetTimeStamp() const { return m_steno.GetTimeStamp(); }
    int GetTranCount() const { return m_nTranCount; }
    int GetTranSource() const { return m_nTranSource; }
    int GetNoRetran() const { return m_bNoRetran; }
    CString GetSearch() const { return m_strSearch; }
    CString GetReplace() const { return m_strReplace; }
    long GetCommand() const { return m_nCommand; }
    void GetCommand(long& nCommand, long& nParam1, long& nParam2, long& nParam3) const;
    // The database of the recordset the entry came from; null when there is none.
    CDictionary* GetDictionary() const;
    int IsEmpty() const { return m_bEmpty; }
    int IsDictEntry() const { return m_bDictEntry; }
    int IsCommand() const { return m_nCommand >= 0; }
    int IsTranslationEmpty() const { return m_strTranslation.IsEmpty(); }

    // Text tests (1 for yes).
    int IsConflict() const;
    int IsUntranslate() const;
    int FirstIsNewParagraph() const;
    int FirstIsQAorC() const;
    int FirstIsHardspace() const;
    int EndsWithLF() const;
    int FirstIsBothBanks(CString s) const;
    int LastIsBothBanks(CString s) const;
    int LastIsNewParagraph() const;
    int LastIsQAorC() const;
    int LastIsQorA() const;
    int LastIsParagraph() const;
    int LastIsCorExam() const;
    int LastIsAorAn() const;
    int IsNumber() const;
    int IsNumberOrDollar() const;
    int IsDate() const;

    // Text changes.
    int CapFirstWord();
    // Upper-cases the first character from nPos on that capitalisation does not skip; 0 when the
    // text ends first.
    int CapNextWord(int nPos);
    void CapAfterQAorC();
    void SetAllCaps();
    void TrimLeft();
    void RemoveBeginningHardspace();
    void RemoveSpacesAfterQorA();
    void RestoreStrippedAsterisk();
    // The last blank-delimited word of the text (the word at its end).
    CString GetFirstWord() const;
    // The first blank-delimited word of the text (the word at its start).
    CString GetLastWord() const;

    // Counts one use of the entry the unit came from: translation count plus one and translated
    // now. 0, or the DAO error number when that failed; 0 for a unit of no entry.
    int UpdateDictEntry();

    // The characters capitalisation skips: " ' ( ) [ ] blank ^ > <
    static CString m_strCapAfter;

    int m_bEmpty = 1;
    CString m_strTranslation;
    CTranFlags m_flags;
    CSteno m_steno;
    int m_bDictEntry = 0;
    CTime32 m_date;
    int m_nTranCount = 0;
    CDictRecord* m_pDictRecord = nullptr;
    COleVariant m_bookmark;
    int m_nCommand = -1;
    int m_nParam1 = 0;
    int m_nParam2 = 0;
    int m_nParam3 = 0;
    int m_bIsNumber = 0;
    int m_nTranSource = 0;
    CString m_strSearch;
    CString m_strReplace;
    int m_bNoRetran = 0;

private:
    // Every character of the text is a figure or one of extra.
    int AllOf(const CString& text, const char* extra) const;
    // The shared rule of the number and date tests for a text that is not plain figures.
    int NumberLike(CString text, const char* extra) const;
};
