/*
 * Stores, finds and edits the entries of the "Dictionary" table, one row for each outline, while
 * keeping the in-memory counts of entries and marked entries in step. An add tries the insert
 * first and lets the unique outline index report a clash; only then does it seek the row that
 * holds the outline and settle the matter by an action, which may come from a dialog. An edit that
 * runs into another entry's outline is settled the same way, inside a transaction when there is a
 * workspace. Lookups depend on the current index, so code that seeks by outline midway puts the
 * previous index back afterwards. Date and count columns may be absent from a table: reads then
 * give fall-backs and writes pass over the failure.
 */
#include "database/DictRecord.h"

#include "database/DictDates.h"
#include "database/DictTables.h"
#include "dialogs/DuplicateEntryDlg.h"

#include <algorithm>
#include <memory>

IMPLEMENT_DYNAMIC(CDictRecord, CEntryCountRecordset)

const CString CDictRecord::m_strName = "Dictionary";
// StenoIndex is the one that finds outlines, and AddDuplicate and EditDuplicate switch to it for a
// while. The others give the orders in which entries can be walked.
const CString CDictRecord::m_strIndSteno = "StenoIndex";
const CString CDictRecord::m_strIndEnglish = "EnglishIndex";
const CString CDictRecord::m_strIndTranCount = "TranCountIndex";
const CString CDictRecord::m_strIndDateAsc = "DateAscIndex";
const CString CDictRecord::m_strIndDateDesc = "DateDescIndex";
const CString CDictRecord::m_strIndCreationDateAsc = "CreatedAscIndex";
const CString CDictRecord::m_strIndCreationDateDesc = "CreatedDescIndex";
const CString CDictRecord::m_strIndTranDateAsc = "TranslatedAscIndex";
const CString CDictRecord::m_strIndTranDateDesc = "TranslatedDescIndex";

namespace {

const char* const kDuplicateError = "Dictionary error on duplicate action";

}  // namespace

// Needs an index on nColumn to be current. The first key at or after strKey settles the matter,
// because an equal key sorts before its extensions: for "12", a found "12" is exact, "1234" is
// partial and "13" is not found.
ESrchStat DictSeekOutline(CDaoRecordset& set, int nColumn, const CString& strKey) {
    COleVariant value(strKey);
    if (!set.Seek(">=", &value)) return srchNotFound;
    // Keys compare as the engine compares them: without case.
    const CString& found = DictText(DictColumn(set, nColumn));
    if (found.CompareNoCase(strKey) == 0) return srchExact;
    return found.GetLength() > strKey.GetLength() && found.Left(strKey.GetLength()).CompareNoCase(strKey) == 0
               ? srchPartial
               : srchNotFound;
}

// Works on whatever index is current and leaves the recordset on the row found. The second seek
// runs only when no key equals the text, so srchNext means the first key after it.
ESrchStat DictSeekText(CDaoRecordset& set, const CString& strText) {
    COleVariant value(strText);
    if (set.Seek("=", &value)) return srchExact;
    if (set.Seek(">=", &value)) return srchNext;
    return srchNotFound;
}

CDictRecord::CDictRecord(CDaoDatabase* pDatabase) : CEntryCountRecordset(pDatabase) {}

CDictRecord::~CDictRecord() = default;

// The edit date is held twice: "Date" is the packed 16-bit day and "LastEditedDate" the full date
// and time. The count and date indexes take English as second key, so entries with equal counts or
// dates come in text order.
void CDictRecord::SetTableDef(CDaoTableDef* pTableDef, CDaoDatabase*) {
    DictDefineTable(pTableDef, m_strName,
                    {{"Steno", dbText, 255},
                     {"English", dbText, 255},
                     {"Flags", dbInteger, 2},
                     {"Date", dbInteger, 2},
                     {"TranCount", dbLong, 4},
                     {"LastEditedDate", dbDate, 8},
                     {"CreationDate", dbDate, 8},
                     {"TranslatedDate", dbDate, 8}},
                    {{m_strIndSteno, {{"Steno", FALSE}}, TRUE, TRUE, TRUE, FALSE},
                     {m_strIndEnglish, {{"English", FALSE}}, FALSE, FALSE, FALSE, FALSE},
                     {m_strIndTranCount, {{"TranCount", TRUE}, {"English", FALSE}}, FALSE, FALSE, FALSE, TRUE},
                     {m_strIndDateAsc, {{"LastEditedDate", FALSE}, {"English", FALSE}}, FALSE, FALSE, FALSE, TRUE},
                     {m_strIndDateDesc, {{"LastEditedDate", TRUE}, {"English", FALSE}}, FALSE, FALSE, FALSE, TRUE},
                     {m_strIndCreationDateAsc, {{"CreationDate", FALSE}, {"English", FALSE}}, FALSE, FALSE, FALSE, TRUE},
                     {m_strIndCreationDateDesc, {{"CreationDate", TRUE}, {"English", FALSE}}, FALSE, FALSE, FALSE, TRUE},
                     {m_strIndTranDateAsc, {{"TranslatedDate", FALSE}, {"English", FALSE}}, FALSE, FALSE, FALSE, TRUE},
                     {m_strIndTranDateDesc, {{"TranslatedDate", TRUE}, {"English", FALSE}}, FALSE, FALSE, FALSE, TRUE}});
}

// ---- columns

const COleVariant& CDictRecord::Column(int nColumn) const { return DictColumn(*this, nColumn); }

// For the columns a table may lack. The error stays here, so a missing TranCount or CreationDate
// does not undo an add or edit; outline, text and flags are written without this guard and their
// errors reach the caller.
void CDictRecord::SetColumn(int nColumn, const COleVariant& value) {
    try {
        SetFieldValue(nColumn, value);
    } catch (const CDaoException&) {
    }
}

CSteno CDictRecord::GetSteno() const {
    CSteno steno;
    steno.SetStrHex(DictText(Column(colSteno)));
    return steno;
}

CString CDictRecord::GetEnglish() const { return DictText(Column(colEnglish)); }

// Gives a reference instead of a copy, as does GetEnglishText; take a copy before moving the
// recordset or writing the row.
const CString& CDictRecord::GetStenoHex() const { return DictText(Column(colSteno)); }

const CString& CDictRecord::GetEnglishText() const { return DictText(Column(colEnglish)); }

// Narrows reading to four columns while the walk lasts, so the count and the three full date
// columns are not among those read for each row.
CDictRecord::CEntryWalk::CEntryWalk(CDictRecord* pRecord) : m_pRecord(pRecord) {
    m_pRecord->SetFieldsToRead({colSteno, colEnglish, colFlags, colDate});
}

CDictRecord::CEntryWalk::~CEntryWalk() {
    // A destructor that lets an exception out ends the program, so even errors other than DAO ones
    // are caught here.
    try {
        m_pRecord->SetFieldsToRead({});
    } catch (const CException&) {
    }
}

// Gives the stored bits without testing that they form a real day; DictUnpackDate makes that test.
BOOL CDictRecord::GetPackedDate(WORD& packed) const {
    long n = 0;
    if (!DictLongValue(Column(colDate), n)) return FALSE;
    // The column is a signed 16-bit integer, so days from the 16th on read as negative. 20 March
    // 2024 packs as 44 + 384 + 40960 = 41388, is stored as -24148, and this cast brings 41388
    // back.
    packed = static_cast<WORD>(n);
    return TRUE;
}

CTranFlags CDictRecord::GetFlags() const {
    long n = 0;
    return DictLongValue(Column(colFlags), n) ? CTranFlags(static_cast<unsigned short>(n)) : CTranFlags();
}

int CDictRecord::IsMarked() { return GetFlags().GetMarked(); }

// The result is 00:00 local time of the stored day, since the packed form has no time of day.
CTime32 CDictRecord::GetDate() const {
    long n = 0;
    CTime32 date;
    if (DictLongValue(Column(colDate), n) && DictUnpackDate(static_cast<WORD>(n), date)) return date;
    return DictFirstDay();
}

// Falls back to the packed day when the full date is absent or Null, so the result may lack the
// time of day.
CTime32 CDictRecord::GetDateUpdated() const {
    CTime32 t;
    return DictDateTime(Column(colLastEditedDate), t) ? t : GetDate();
}

// With no creation date to read, the day of the last edit stands in for it.
CTime32 CDictRecord::GetDateCreated() const {
    CTime32 t;
    return DictDateTime(Column(colCreationDate), t) ? t : GetDate();
}

// Has no other date to fall back on: -1 means that no translation date is recorded.
CTime32 CDictRecord::GetTranslatedDate() const {
    CTime32 t;
    return DictDateTime(Column(colTranslatedDate), t) ? t : CTime32(-1);
}

// -1 tells an unreadable count from a true 0, so code that calculates with it must raise it to 0
// first.
int CDictRecord::GetTranCount() const {
    long n = 0;
    return DictLongValue(Column(colTranCount), n) ? static_cast<int>(n) : -1;
}

// Joins the hex text of the strokes in a scratch member that is reused from entry to entry.
// FindSteno seeks with the outline's own GetStrHex, so both must give the same text or stored
// entries would not be found.
void CDictRecord::SetSteno(const CSteno& steno) {
    m_strScratch.Empty();
    for (int i = 0; i < steno.GetStrokeCount(); ++i) m_strScratch += steno[i].GetStrHex();
    m_varScratch.AssignString(m_strScratch.GetString(), static_cast<std::size_t>(m_strScratch.GetLength()));
    SetFieldValue(colSteno, m_varScratch);
}

void CDictRecord::SetEnglish(const CString& strEnglish) {
    if (strEnglish.IsEmpty()) {
        SetFieldValue(colEnglish, COleVariant::Null());
        return;
    }
    m_varScratch.AssignString(strEnglish.GetString(), static_cast<std::size_t>(strEnglish.GetLength()));
    SetFieldValue(colEnglish, m_varScratch);
}

void CDictRecord::SetFlags(const CTranFlags& flags) {
    SetFieldValue(colFlags, COleVariant(static_cast<short>(flags.GetUShort())));
}

// Both forms come from one conversion and so name the same day. They are written separately, so a
// table without LastEditedDate still gets its packed day. A time that cannot be converted gives 1
// January 1980 and Null.
void CDictRecord::SetDate(const CTime32& date) {
    WORD packed = 0;
    COleVariant value;
    DictDateColumns(date, packed, value);
    SetColumn(colDate, COleVariant(static_cast<short>(packed)));
    SetColumn(colLastEditedDate, value);
}

void CDictRecord::SetDateCreated(const CTime32& date) { SetColumn(colCreationDate, DictDateValue(date)); }

// Null is the stored form of -1, and GetTranslatedDate turns it back into -1.
void CDictRecord::SetTranslatedDate(const CTime32& date) {
    SetColumn(colTranslatedDate, date == -1 ? COleVariant::Null() : DictDateValue(date));
}

void CDictRecord::SetTranCount(long nCount) { SetColumn(colTranCount, COleVariant(nCount)); }

// ---- format tests

int CDictRecord::HasColumn(const char* name) {
    // Asking for the column's description is the test; a DAO error of whatever kind counts as the
    // column being absent.
    try {
        CDaoFieldInfo info;
        GetFieldInfo(name, info, AFX_DAO_PRIMARY_INFO);
        return 1;
    } catch (const CDaoException&) {
        return 0;
    }
}

// One missing column is enough for 1. The packed "Date" column is not asked about.
int CDictRecord::NeedsUpdated() {
    for (const char* name : {"TranCount", "LastEditedDate", "CreationDate", "TranslatedDate"})
        if (!HasColumn(name)) return 1;
    return 0;
}

int CDictRecord::HasCreatedDate() { return HasColumn("CreationDate"); }

int CDictRecord::HasTranslatedDate() { return HasColumn("TranslatedDate"); }

// ---- lookups

void CDictRecord::MakeIndexCurrent(const CString& strIndex) {
    // The names are compared without case, and an index that is current already is not set again.
    if (GetCurrentIndex().CompareNoCase(strIndex) != 0) SetCurrentIndex(strIndex);
}

// Leaves the outline index current; a caller that needs its former order must restore it.
ESrchStat CDictRecord::FindSteno(const CSteno& steno) {
    MakeIndexCurrent(m_strIndSteno);
    return DictSeekOutline(*this, colSteno, steno.GetStrHex());
}

// Unlike FindSteno this does not choose an index: the caller must have made the English index
// current.
ESrchStat CDictRecord::FindEnglish(const CString& strEnglish) { return DictSeekText(*this, strEnglish); }

// ---- adding

void CDictRecord::CancelEdit() { DictCancelEdit(*this); }

// Returns 1 when added, -1 when the outline is held already and 0 for another failure, with its
// message in error. A duplicate comes back as -1 even when m_bThrowWriteErrors is set, because
// that test comes first.
int CDictRecord::InsertEntry(const CSteno& steno, const CString& strEnglish, CTranFlags flags, const CTime32& date,
                             int nTranCount, const CTime32& created, const CTime32& translated, CString& error) {
    m_bReplacedExactDuplicate = 0;
    flags.SetMarked(0);
    try {
        AddNew();
        SetSteno(steno);
        WriteAdded(strEnglish, flags, date, nTranCount, created, translated);
        Update();
        // Counts only after Update has succeeded, and only once the totals have been taken.
        if (m_bCounted) ++m_nEntryCount;
        return 1;
    } catch (const CDaoException& e) {
        CancelEdit();
        if (e.GetErrorCode() == DAOERR_DUPLICATE_KEY) return -1;
        if (m_bThrowWriteErrors) throw;
        error = e.GetErrorMessage();
    }
    return 0;
}

int CDictRecord::AddEntry(const CSteno& steno, const CString& strEnglish, CTranFlags flags, CTime32 date, int nAction,
                          int nTranCount, CTime32 created, CTime32 translated) {
    // InsertEntry clears the mark on its own copy only. AddDuplicate compares these flags with the
    // old entry's, so the mark must be cleared here as well.
    flags.SetMarked(0);
    CString error;
    const int added = InsertEntry(steno, strEnglish, flags, date, nTranCount, created, translated, error);
    if (added > 0) return 1;
    // The outline is held already: settled outside the handler, as it may ask the user.
    if (added < 0) return AddDuplicate(steno, strEnglish, flags, date, nAction, nTranCount, created, translated);
    // With dupCount a failure shows no message; the caller learns of it from the 0.
    if (nAction != dupCount) AfxMessageBox(error, MB_ICONEXCLAMATION);
    return 0;
}

// Never touches an entry that holds the outline already: it returns -1 with no question and no
// message.
int CDictRecord::AddEntryIfNew(const CSteno& steno, const CString& strEnglish, CTranFlags flags, CTime32 date,
                               int nTranCount, CTime32 created) {
    CString error;
    const int added = InsertEntry(steno, strEnglish, flags, date, nTranCount, created, CTime32(-1), error);
    if (added == 0) AfxMessageBox(error, MB_ICONEXCLAMATION);
    return added;
}

int CDictRecord::AddEntry(const CSteno& steno, const CString& strEnglish, CTranFlags flags, CTime32 date, int nAction,
                          int nTranCount, CTime32 created) {
    return AddEntry(steno, strEnglish, flags, date, nAction, nTranCount, created, CTime32(-1));
}

namespace {

// Turns the -1 of an unreadable count into 0 before it is copied to a new entry.
int SourceCount(CDictRecord* pSource) { return std::max(pSource->GetTranCount(), 0); }

// Now is used only when the source lacks the column; a column with an unreadable value gives the
// source's edit day through GetDateCreated.
CTime32 SourceCreated(CDictRecord* pSource, CTime32 now) {
    return pSource->HasCreatedDate() ? pSource->GetDateCreated() : now;
}

}  // namespace

// The copy is dated now, while AddUpdatedEntry keeps the source's edit day. Neither carries over
// the translation date.
int CDictRecord::AddEntry(CDictRecord* pSource, int nAction) {
    const CTime32 now = CTime32::GetTickCount();
    return AddEntry(pSource->GetSteno(), pSource->GetEnglish(), pSource->GetFlags(), now, nAction,
                    SourceCount(pSource), SourceCreated(pSource, now), CTime32(-1));
}

int CDictRecord::AddUpdatedEntry(CDictRecord* pSource, int nAction) {
    const CTime32 now = CTime32::GetTickCount();
    return AddEntry(pSource->GetSteno(), pSource->GetEnglish(), pSource->GetFlags(), pSource->GetDate(), nAction,
                    SourceCount(pSource), SourceCreated(pSource, now), CTime32(-1));
}

int CDictRecord::GetDuplicateAction(CSteno steno, CString strNewEnglish, CTranFlags newFlags, CString strOldEnglish,
                                    CTranFlags oldFlags) {
    CDuplicateEntryDlg dlg(nullptr);
    dlg.SetDuplicate(steno, strNewEnglish, newFlags, strOldEnglish, oldFlags, 0);
    const int result = static_cast<int>(dlg.DoModal());
    return CDuplicateEntryDlg::ActionFor(result, dlg.GetChoice());
}

// Changes the count only when the mark really changes, and never takes it below 0.
void CDictRecord::MarkedCountChange(int bWasMarked, int bIsMarked) {
    if (!m_bCounted) return;
    if (bWasMarked && !bIsMarked) {
        if (m_nMarkedCount > 0) --m_nMarkedCount;
    } else if (!bWasMarked && bIsMarked) {
        ++m_nMarkedCount;
    }
}

// Settles an add whose outline is taken. Returns 1 when the existing row was updated, and 0 when
// it was deleted, when nothing was done or on an error.
int CDictRecord::AddDuplicate(const CSteno& steno, const CString& strEnglish, CTranFlags flags, const CTime32& date,
                              int nAction, int nTranCount, const CTime32& created, const CTime32& translated) {
    int result = 0;
    CString oldIndex;
    try {
        oldIndex = GetCurrentIndex();
        if (FindSteno(steno) == srchExact) {
            const CTranFlags oldFlags = GetFlags();
            const CString oldText = GetEnglish();
            CTranFlags oldUnmarked = oldFlags;
            oldUnmarked.SetMarked(0);
            // The same text needs no question and no conflict: the date decides. GetDate is
            // midnight of the stored day, so an entry stored today and added again at 10:00 counts
            // as newer and is replaced.
            if (strEnglish == oldText && (nAction == dupConflict || (nAction == dupAsk && flags == oldUnmarked)))
                nAction = date > GetDate() ? dupReplace : dupKeep;
            // The dialog runs a message loop in which the recordset may be moved; the bookmark
            // makes sure the action falls on the row that was found.
            const COleVariant bookmark = GetBookmark();
            // Edit mode overrides every other action, including the one just chosen by date.
            if (m_bEditMode)
                nAction = dupReplace;
            else if (nAction == dupAsk)
                nAction = GetDuplicateAction(steno, strEnglish, flags, oldText, oldFlags);
            SetBookmark(bookmark);
            switch (nAction) {
                case dupReplace:
                    Edit();
                    WriteAdded(strEnglish, flags, date, nTranCount, created, translated);
                    Update();
                    result = 1;
                    // The new flags come in unmarked, so equality with oldFlags also means the old
                    // entry had no mark and the marked count stands.
                    if (strEnglish.CompareNoCase(oldText) == 0 && flags == oldFlags)
                        m_bReplacedExactDuplicate = 1;
                    else
                        MarkedCountChange(oldFlags.GetMarked(), 0);
                    break;
                // Keeping leaves text, flags and count alone but still writes the date passed in.
                case dupKeep:
                    Edit();
                    SetDate(date);
                    Update();
                    result = 1;
                    break;
                case dupConflict:
                case dupCount: {
                    const CString existing = GetEnglish();
                    const int count = GetTranCount();
                    // Tells whether the text is already one of the entry's alternatives. If so the
                    // text stays and dupCount adds one use, an unreadable count of -1 becoming 1;
                    // if not, the text is added and the count stays.
                    const bool already = CStringRules::FindConflictTextExact(existing, strEnglish) != 0;
                    Edit();
                    if (!already) SetEnglish(CStringRules::AddStringToConflict(existing, strEnglish));
                    SetDate(date);
                    if (nAction == dupCount && already) SetTranCount(std::max(count, 0) + 1);
                    Update();
                    if (already) m_bReplacedExactDuplicate = 1;
                    result = 1;
                    break;
                }
                // Removes the old entry without adding the new one, so the result stays 0.
                case dupDeleteOld: Delete(); break;
                default: break;
            }
        }
    } catch (const CDaoException&) {
        CancelEdit();
        if (m_bThrowWriteErrors) {
            try {
                MakeIndexCurrent(oldIndex);
            } catch (const CDaoException&) {
            }
            // The inner handler has ended by now, so this passes on the original error and not one
            // from restoring the index.
            throw;
        }
        if (nAction != dupCount) AfxMessageBox(kDuplicateError, MB_ICONEXCLAMATION);
    }
    try {
        MakeIndexCurrent(oldIndex);
    } catch (const CDaoException&) {
    }
    return result;
}

// Needs an AddNew or Edit under way. The outline is not written: InsertEntry has set it already,
// and a replaced entry keeps its own.
void CDictRecord::WriteAdded(const CString& strEnglish, CTranFlags flags, const CTime32& date, int nTranCount,
                             const CTime32& created, const CTime32& translated) {
    SetEnglish(strEnglish);
    SetFlags(flags);
    SetDate(date);
    SetTranCount(nTranCount);
    SetDateCreated(created);
    // With -1 the column is left as it is, so a replaced entry keeps the translation date it had.
    if (translated != -1) SetTranslatedDate(translated);
}

// ---- changing

void CDictRecord::WriteEntry(const CSteno& steno, const CString& strEnglish, CTranFlags flags, const CTime32& date) {
    // Unlike WriteAdded this writes the outline and leaves the count, creation date and
    // translation date alone.
    SetSteno(steno);
    SetEnglish(strEnglish);
    SetFlags(flags);
    SetDate(date);
}

// Edits the current row. Only a changed outline can collide with another entry, and that case is
// settled after the handler because it may ask the user.
int CDictRecord::EditEntry(CSteno steno, CString strEnglish, CTranFlags flags, CTime32 date, int nAction) {
    // Read before the write, since afterwards the row would show the new mark.
    const int wasMarked = GetFlags().GetMarked();
    int result = 0;
    bool duplicate = false, reported = false;
    CString error;
    try {
        Edit();
        WriteEntry(steno, strEnglish, flags, date);
        Update();
        result = 1;
    } catch (const CDaoException& e) {
        CancelEdit();
        duplicate = e.GetErrorCode() == DAOERR_DUPLICATE_KEY;
        error = e.GetErrorMessage();
        reported = !duplicate;
    }
    if (duplicate) result = EditDuplicate(steno, strEnglish, flags, date, nAction);
    if (reported) AfxMessageBox(error, MB_ICONEXCLAMATION);
    if (result == 1) MarkedCountChange(wasMarked, flags.GetMarked());
    return result;
}

int CDictRecord::EditDuplicate(const CSteno& steno, const CString& strEnglish, CTranFlags flags, const CTime32& date,
                               int nAction) {
    int result = 0;
    CString oldIndex;
    // Without a workspace the delete and the edit still run, but with no transaction to undo the
    // first if the second fails.
    CDaoWorkspace* workspace = m_pDatabase ? m_pDatabase->m_pWorkspace : nullptr;
    bool inTransaction = false;
    // A rollback restores the table but not these members, so their values are kept for the error
    // path.
    const int entries = m_nEntryCount, marked = m_nMarkedCount;
    try {
        // FindSteno moves to the entry in the way; this is the way back to the one being edited.
        const COleVariant edited = GetBookmark();
        oldIndex = GetCurrentIndex();
        if (FindSteno(steno) == srchExact) {
            if (nAction == dupAsk) nAction = GetDuplicateAction(steno, strEnglish, flags, GetEnglish(), GetFlags());
            if (nAction == dupReplace || nAction == dupConflict) {
                // The other entry goes and the edited one takes its outline, or neither happens.
                const CString text =
                    nAction == dupConflict ? CStringRules::AddStringToConflict(GetEnglish(), strEnglish) : strEnglish;
                if (workspace) {
                    workspace->BeginTrans();
                    inTransaction = true;
                }
                // The other entry must go first: the outline is a unique key, and Update would
                // fail while both held it.
                Delete();
                SetBookmark(edited);
                Edit();
                WriteEntry(steno, text, flags, date);
                Update();
                if (inTransaction) workspace->CommitTrans();
                // Cleared only after the commit, so a commit that throws is still rolled back.
                inTransaction = false;
                result = 1;
            } else if (nAction == dupDeleteOld) {
                Delete();
                SetBookmark(edited);
            } else {
                // Nothing was changed; the edited entry becomes current again and the result stays
                // 0.
                SetBookmark(edited);
            }
        }
    } catch (const CDaoException&) {
        CancelEdit();
        if (inTransaction) {
            try {
                workspace->Rollback();
            } catch (const CDaoException&) {
            }
            m_nEntryCount = entries;
            m_nMarkedCount = marked;
        }
        result = 0;
        AfxMessageBox(kDuplicateError, MB_ICONEXCLAMATION);
    }
    try {
        MakeIndexCurrent(oldIndex);
    } catch (const CDaoException&) {
    }
    return result;
}

// Rewrites only the flags, so marking does not alter the edit date. The marked count follows after
// Update has succeeded.
int CDictRecord::EditMarked(int bMark) {
    try {
        CTranFlags flags = GetFlags();
        const int wasMarked = flags.GetMarked();
        flags.SetMarked(bMark ? 1 : 0);
        Edit();
        SetFlags(flags);
        Update();
        MarkedCountChange(wasMarked, bMark ? 1 : 0);
        return 1;
    } catch (const CDaoException&) {
        CancelEdit();
        return 0;
    }
}

// The number is the entry's place in the current order whatever moved the recordset there (a
// jump by bookmark, a seek, a change of order); with bRefind it is asked of the engine afresh.
long CDictRecord::GetEntryNumber(int bRefind) {
    try {
        const long n = GetCurrentRowNumber(bRefind != 0);
        // A negative number means the engine gave no place, and the row number last kept is used
        // instead.
        return n < 0 ? m_nCurrentRow : n;
    } catch (const CDaoException&) {
        return m_nCurrentRow;
    }
}

// The caller owns the set returned. It is a dynaset, and DAO allows Seek only on table-type
// recordsets, so the index lookups do not apply to it.
CDictRecord* CDictRecord::GetSubRecord(const CDaoFilter& filter) {
    // Held by a smart pointer until Open has succeeded, so an exception does not leak it.
    auto set = std::make_unique<CDictRecord>(m_pDatabase);
    set->m_filter = filter;
    set->Open(dbOpenDynaset, CString("SELECT * FROM ") + m_strName, 0);
    return set.release();
}

// Translates text and flags into one byte string with control codes. The result can contain zero
// bytes, so it must be handled by its length and not as a C string.
CString CDictRecord::GetSten8000English() const {
    const CTranFlags flags = GetFlags();
    const CString text = GetEnglish();
    std::string out;
    // The same code goes in front for a suffix and at the end for a prefix, on the side where the
    // text joins its neighbour.
    if (flags.GetSuffix()) out += '\x15';
    const std::string_view t = text.view();
    for (std::size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        if (c == '<') {
            out += '\x1E';
        } else if (c == '>') {
            out += '\x13';
        } else if (c == '^') {
            out += ' ';
        } else if (c == '{' && i + 2 < t.size() && t[i + 2] == '}' && (t[i + 1] == 'A' || t[i + 1] == 'Q' || t[i + 1] == 'C')) {
            // A group such as {Q} becomes two bytes, so "{Q}a^b" gives 16 01 hex, then "a b".
            // Other braces, or a group cut short by the end of the text, are copied as they are.
            out += '\x16';
            out += t[i + 1] == 'A' ? '\0' : t[i + 1] == 'Q' ? '\x01' : '\x02';
            // Passes over the letter and the closing brace; the loop's own step takes the opening
            // one.
            i += 2;
        } else {
            out += c;
        }
    }
    if (flags.GetPrefix()) out += '\x15';
    // The length is given because the second byte is zero, which would otherwise end the text and
    // be lost.
    if (flags.GetCapitalizeNext()) out.append("\x0F\0", 2);
    return CString(std::move(out));
}
