/*
 * Keeps a table of rules for conflicting outlines: which choice applies between a given left and
 * right word, how often it was used and when last. AddEntry writes a rule or counts one more use
 * of it. FindConflict looks for the full context first, then for the left word alone, then for the
 * right word alone, and a hit is itself counted as a use. These methods share the recordset's
 * current index and current record: AddEntry puts the index back on its normal path, while
 * FindConflict leaves the last one it tried in place.
 */
#include "database/ConflictResRec.h"

#include "database/DictDates.h"
#include "database/DictTables.h"

IMPLEMENT_DYNAMIC(CKRConflictResRec, CDaoRecordset)

CString CKRConflictResRec::m_strName = "ConflictResolution";
CString CKRConflictResRec::m_strIndexSteno = "Steno";
CString CKRConflictResRec::m_strIndexExact = "Exact";
CString CKRConflictResRec::m_strIndexLeftPartial = "LeftPartial";
CString CKRConflictResRec::m_strIndexRightPartial = "RightPartial";

CKRConflictResRec::CKRConflictResRec(CDaoDatabase* pDatabase) : CDaoRecordset(pDatabase) {}

CKRConflictResRec::~CKRConflictResRec() = default;

void CKRConflictResRec::SetTableDef(CDaoTableDef* pTableDef, CDaoDatabase*) {
    // The first index identifies a rule by outline, choice and both words, so one context can hold
    // several rules with different choices. The Exact index leaves the choice out, which puts such
    // rules side by side for FindConflict to notice.
    DictDefineTable(
        pTableDef, m_strName,
        {{"Steno", dbText, 255},
         {"Choice", dbInteger, 2},
         {"English", dbText, 255},
         {"Left Word", dbText, 50},
         {"Right Word", dbText, 50},
         {"Use Count", dbLong, 4},
         {"Last Used", dbInteger, 2}},
        {{m_strIndexSteno, {{"Steno", FALSE}, {"Choice", FALSE}, {"Left Word", FALSE}, {"Right Word", FALSE}}, TRUE,
          TRUE, TRUE, FALSE},
         {m_strIndexExact, {{"Steno", FALSE}, {"Left Word", FALSE}, {"Right Word", FALSE}}, FALSE, FALSE, TRUE, FALSE},
         {m_strIndexLeftPartial, {{"Steno", FALSE}, {"Left Word", FALSE}}, FALSE, FALSE, TRUE, FALSE},
         {m_strIndexRightPartial, {{"Steno", FALSE}, {"Right Word", FALSE}}, FALSE, FALSE, TRUE, FALSE}});
}

const COleVariant& CKRConflictResRec::Column(int nColumn) const { return DictColumn(*this, nColumn); }

CSteno CKRConflictResRec::GetSteno() const {
    CSteno steno;
    steno.SetStrHex(DictText(Column(colSteno)));
    return steno;
}
void CKRConflictResRec::SetSteno(const CSteno& steno) { SetFieldValue(colSteno, DictTextOrNull(steno.GetStrHex())); }

int CKRConflictResRec::GetChoice() const {
    long n = 0;
    return DictLongValue(Column(colChoice), n) ? static_cast<int>(n) : 0;
}
void CKRConflictResRec::SetChoice(int nChoice) { SetFieldValue(colChoice, COleVariant(static_cast<short>(nChoice))); }

CString CKRConflictResRec::GetEnglish() const { return DictText(Column(colEnglish)); }
void CKRConflictResRec::SetEnglish(const CString& strText) { SetFieldValue(colEnglish, DictTextOrNull(strText)); }
CString CKRConflictResRec::GetLeftWord() const { return DictText(Column(colLeftWord)); }
void CKRConflictResRec::SetLeftWord(const CString& strWord) { SetFieldValue(colLeftWord, DictTextOrNull(strWord)); }
CString CKRConflictResRec::GetRightWord() const { return DictText(Column(colRightWord)); }
void CKRConflictResRec::SetRightWord(const CString& strWord) { SetFieldValue(colRightWord, DictTextOrNull(strWord)); }

long CKRConflictResRec::GetUseCount() const {
    long n = 0;
    return DictLongValue(Column(colUseCount), n) ? n : 0;
}
void CKRConflictResRec::SetUseCount(long nCount) { SetFieldValue(colUseCount, COleVariant(nCount)); }

CTime32 CKRConflictResRec::GetLastUsed() const {
    long n = 0;
    CTime32 date;
    // The column is a signed 16-bit number, so a large packed date reads back negative; the WORD
    // cast restores its bits, -1 becoming 0xFFFF. A missing or unreadable date falls through to
    // the first day.
    if (DictLongValue(Column(colLastUsed), n) && DictUnpackDate(static_cast<WORD>(n), date)) return date;
    return DictFirstDay();
}
void CKRConflictResRec::SetLastUsed(CTime32 time) {
    SetFieldValue(colLastUsed, COleVariant(static_cast<short>(DictPackDate(time))));
}

ESrchStat CKRConflictResRec::FindSteno(const CSteno& steno) {
    const CString key = steno.GetStrHex();
    COleVariant value(key);
    // Lands on the first key not below the outline, which may belong to the next outline, hence
    // the comparison that follows. It works on whichever index is current, as all four begin with
    // Steno.
    if (!Seek(">=", &value)) return srchNotFound;
    return DictText(Column(colSteno)).CompareNoCase(key) == 0 ? srchExact : srchNotFound;
}

int CKRConflictResRec::AddEntry(CSteno steno, int nChoice, CString strEnglish, CString strLeftWord,
                                CString strRightWord) {
    try {
        // The rule of this outline, choice and context, on the primary index.
        const CString index = GetCurrentIndex();
        if (index.CompareNoCase(m_strIndexSteno) != 0) SetCurrentIndex(m_strIndexSteno);
        COleVariant keys[4] = {COleVariant(steno.GetStrHex()), COleVariant(static_cast<short>(nChoice)),
                               COleVariant(strLeftWord), COleVariant(strRightWord)};
        // With either word empty the search is skipped and a new record is added.
        const BOOL found = !strLeftWord.IsEmpty() && !strRightWord.IsEmpty() && Seek("=", keys, 4);
        if (index.CompareNoCase(m_strIndexSteno) != 0) SetCurrentIndex(index);
        // A new rule starts at 0 uses; an existing one goes up by one, say from 4 to 5.
        long count = 0;
        if (found) {
            Edit();
            count = GetUseCount() + 1;
        } else {
            AddNew();
        }
        SetUseCount(count);
        SetSteno(steno);
        SetChoice(nChoice);
        SetEnglish(strEnglish);
        SetLeftWord(strLeftWord);
        SetRightWord(strRightWord);
        SetLastUsed(CTime32::GetTickCount());
        Update();
        return 1;
    } catch (const CDaoException&) {
        // A database error is not passed on: the open edit is cancelled and the caller gets 0
        // instead of 1.
        DictCancelEdit(*this);
        return 0;
    }
}

// Works on the current record, so the caller must have moved to the rule first. A failure is
// swallowed, which lets a lookup still return its choice when the count could not be written.
void CKRConflictResRec::UpdateConflictEntry() {
    try {
        const long count = GetUseCount();
        Edit();
        SetUseCount(count + 1);
        SetLastUsed(CTime32::GetTickCount());
        Update();
    } catch (const CDaoException&) {
        DictCancelEdit(*this);
    }
}

void CKRConflictResRec::UsePartialIndex(const CString& strIndex, const char* wordField) {
    try {
        // Selecting the index doubles as the test for it: an exception means the table lacks it.
        SetCurrentIndex(strIndex);
        return;
    } catch (const CDaoException&) {
    }
    // A table made before the partial indexes: add the index, then reopen on the new definition.
    Close();
    CDaoTableDef td(m_pDatabase);
    td.Open(m_strName);
    DictCreateIndex(&td, {strIndex, {{"Steno", FALSE}, {wordField, FALSE}}, FALSE, FALSE, TRUE, FALSE});
    td.Close();
    // Reopening loses the old position, so no bookmark may be kept across this call. Errors from
    // the steps after the first attempt go to the caller.
    Open(dbOpenTable, m_strName, 0);
    SetCurrentIndex(strIndex);
}

int CKRConflictResRec::FindPartial(int nPartialMinimum, const CString& key, int wordColumn, const CString& strWord,
                                    int& nChoice) {
    COleVariant keys[2] = {COleVariant(key), COleVariant(strWord)};
    // -1 means no rule has this word, and FindConflict goes on to the next index; it takes any
    // result of 0 or more as final. From here on nChoice is overwritten, even when the search then
    // fails.
    if (!Seek("=", keys, 2)) return -1;
    const COleVariant first = GetBookmark();
    nChoice = GetChoice();
    long sum = GetUseCount();
    for (MoveNext(); !IsEOF(); MoveNext()) {
        // Equal keys lie together in index order, so the first different record ends the run.
        if (DictText(Column(colSteno)) != key || DictText(Column(wordColumn)) != strWord) break;
        if (GetChoice() != nChoice) return srchNotFound;
        // Uses are added up over all rules that agree: 2, 1 and 2 make 5, which just meets a
        // minimum of 5.
        sum += GetUseCount();
    }
    if (sum < nPartialMinimum) return srchNotFound;
    // The loop has moved past the run, so it goes back to the first rule, and only that one gets
    // the new use.
    SetBookmark(first);
    UpdateConflictEntry();
    return srchPartial;
}

ESrchStat CKRConflictResRec::FindConflict(int nPartialMinimum, int nExactMinimum, CSteno steno, CString strLeftWord,
                                          CString strRightWord, int& nChoice) {
    const CString key = steno.GetStrHex();
    SetCurrentIndex(m_strIndexExact);
    COleVariant keys[3] = {COleVariant(key), COleVariant(strLeftWord), COleVariant(strRightWord)};
    if (Seek("=", keys, 3)) {
        const COleVariant found = GetBookmark();
        nChoice = GetChoice();
        // Read before MoveNext, which leaves this record.
        const long uses = GetUseCount();
        MoveNext();
        if (!IsEOF() && DictText(Column(colSteno)) == key && GetLeftWord() == strLeftWord && GetRightWord() == strRightWord)
            return srchNotFound;  // rules of the same context disagree
        // A full match with too few uses ends the search here; the partial indexes are tried only
        // when no rule has this context.
        if (uses < nExactMinimum) return srchNotFound;
        SetBookmark(found);
        UpdateConflictEntry();
        return srchExact;
    }
    UsePartialIndex(m_strIndexLeftPartial, "Left Word");
    const int left = FindPartial(nPartialMinimum, key, colLeftWord, strLeftWord, nChoice);
    if (left >= 0) return static_cast<ESrchStat>(left);
    UsePartialIndex(m_strIndexRightPartial, "Right Word");
    const int right = FindPartial(nPartialMinimum, key, colRightWord, strRightWord, nChoice);
    return right >= 0 ? static_cast<ESrchStat>(right) : srchNotFound;
}
