/*
 * Keeps personnel templates in a DAO database: one class is the recordset over the template table,
 * the other the database that opens and closes it. OpenDictRecord gets the table definition, with
 * SetTableDef as its recipe, and opens a recordset with the outline index; the caller then
 * searches or adds rows and hands the recordset back to CloseDictRecord. Outlines are stored and
 * sought as hex text. Close releases the cached table definitions before the database itself.
 */
#include "templates/TemplateDictionary.h"

#include "database/DictDates.h"
#include "database/DictProperties.h"
#include "database/DictTables.h"
#include "settings/TessalyData.h"

IMPLEMENT_DYNAMIC(CKRTemplateDictRec, CDaoRecordset)
IMPLEMENT_DYNAMIC(CKRTemplateDictionary, CDaoDatabase)

CString CKRTemplateDictRec::m_strName = "Personnel";
// Used both to define the indexes and to select one on opening, so a changed name no longer fits
// databases already made.
CString CKRTemplateDictRec::m_strIndSteno = "StenoIndex";
CString CKRTemplateDictRec::m_strIndEnglish = "EnglishIndex";

// ---- recordset

CKRTemplateDictRec::CKRTemplateDictRec(CDaoDatabase* pDatabase) : CDaoRecordset(pDatabase) {}

CKRTemplateDictRec::~CKRTemplateDictRec() = default;

// The order of the columns must follow the enum colSteno to colItemType, because rows are read and
// written by column number.
void CKRTemplateDictRec::SetTableDef(CDaoTableDef* pTableDef, CDaoDatabase*) {
    DictDefineTable(pTableDef, m_strName,
                    {{"Steno", dbText, 255}, {"English", dbText, 255}, {"Item Index", dbInteger, 2},
                     {"Item Type", dbInteger, 2}},
                    {{m_strIndSteno, {{"Steno", FALSE}}, TRUE, TRUE, TRUE, FALSE},
                     {m_strIndEnglish, {{"English", FALSE}}, FALSE, FALSE, FALSE, FALSE}});
}

// Both storing and searching make their text here, so a key matches the stored outline digit for
// digit.
void CKRTemplateDictRec::ConvertStenoToString(CSteno& steno, CString& strText) { strText = steno.GetStrHex(); }

void CKRTemplateDictRec::ConvertStringToSteno(const CString& strText, CSteno& steno) { steno.SetStrHex(strText); }

const COleVariant& CKRTemplateDictRec::Column(int nColumn) const { return DictColumn(*this, nColumn); }

// Like the other getters, reads the current row and leaves the m_ members alone; the setters are
// what fill those.
CSteno CKRTemplateDictRec::GetSteno() const {
    CSteno steno;
    ConvertStringToSteno(DictText(Column(colSteno)), steno);
    return steno;
}

// The setters need an edit already begun, as AddEntry does with AddNew; the row is stored only by
// Update.
void CKRTemplateDictRec::SetSteno(CSteno& steno) {
    ConvertStenoToString(steno, m_strSteno);
    SetFieldValue(colSteno, COleVariant(m_strSteno));
}

CString CKRTemplateDictRec::GetEnglish() const { return DictText(Column(colEnglish)); }

void CKRTemplateDictRec::SetEnglish(const CString& strText) {
    m_strEnglish = strText;
    SetFieldValue(colEnglish, DictTextOrNull(strText));
}

// An unreadable value gives 0, which a caller cannot tell from a stored 0.
int CKRTemplateDictRec::GetItemIndex() const {
    long n = 0;
    return DictLongValue(Column(colItemIndex), n) ? static_cast<int>(n) : 0;
}

// The column is a 16-bit integer, so the index must lie within -32768 to 32767; 70000 would be
// stored as 4464.
void CKRTemplateDictRec::SetItemIndex(int nIndex) {
    m_nItemIndex = static_cast<short>(nIndex);
    SetFieldValue(colItemIndex, COleVariant(m_nItemIndex));
}

int CKRTemplateDictRec::GetItemType() const {
    long n = 0;
    return DictLongValue(Column(colItemType), n) ? static_cast<int>(n) : 0;
}

void CKRTemplateDictRec::SetItemType(int nType) {
    m_nItemType = static_cast<short>(nType);
    SetFieldValue(colItemType, COleVariant(m_nItemType));
}

// The new row does not become the current one: after Update, DAO stays on the row that was current
// before AddNew.
int CKRTemplateDictRec::AddEntry(CSteno steno, CString strDescription, int nItemIndex, int nItemType, int) {
    try {
        AddNew();
        SetSteno(steno);
        SetEnglish(strDescription);
        SetItemIndex(nItemIndex);
        SetItemType(nItemType);
        Update();
        return 1;
    } catch (const CDaoException&) {
        // Drops the half-made row, so that the recordset does not stay in add mode after a
        // refusal.
        DictCancelEdit(*this);
        return 0;
    }
}

// Needs the outline index, which OpenDictRecord selects; after a search by text the caller must
// make it current again.
ESrchStat CKRTemplateDictRec::FindSteno(CSteno& steno) {
    CString key;
    ConvertStenoToString(steno, key);
    return DictSeekOutline(*this, colSteno, key);
}

ESrchStat CKRTemplateDictRec::FindEnglish(CString& strText) { return DictSeekText(*this, strText); }

CString CKRTemplateDictRec::GetDefaultDBName() {
    CTessalyData settings;
    return settings.GetDictionaryDir() + "\\default.tmd";
}

int CKRTemplateDictRec::DoModalDlgAddEntry(CWnd*) const { return 2; }

int CKRTemplateDictRec::DoModalDlgEditEntry(CWnd*) const { return 2; }

// ---- database

CKRTemplateDictionary::CKRTemplateDictionary() = default;

// An exception leaving a destructor would end the program, so errors in closing are dropped.
CKRTemplateDictionary::~CKRTemplateDictionary() {
    try {
        Close();
    } catch (...) {
    }
}

// Makes the database without tables; SetTableDef comes into play when a recordset is opened.
void CKRTemplateDictionary::Create(CString strPath) { CDaoDatabase::Create(strPath, dbLangGeneral, 0); }

void CKRTemplateDictionary::Open(LPCTSTR lpszName, BOOL bExclusive, BOOL bReadOnly, LPCTSTR lpszConnect) {
    // Must precede the base Open, since a file of length 0 is no database DAO can open. It is
    // called for read-only opening too.
    DictReplaceEmptyFile(*this, lpszName);
    CDaoDatabase::Open(lpszName, bExclusive, bReadOnly, lpszConnect);
}

void CKRTemplateDictionary::Close() {
    // The table definitions belong to the open database and so go first. The IsOpen test lets the
    // destructor call this again after an explicit Close.
    DictReleaseTableDef(m_pDictTableDef);
    DictReleaseTableDef(m_pPropTableDef);
    if (IsOpen()) CDaoDatabase::Close();
}

// DAO seeks work on table-type recordsets, so callers that use the Find methods must pass
// dbOpenTable. The count rises only after the opening has succeeded.
CKRTemplateDictRec* CKRTemplateDictionary::OpenDictRecord(int nOpenType) {
    CDaoTableDef* td = DictTableDef(this, m_pDictTableDef, CKRTemplateDictRec::m_strName, &CKRTemplateDictRec::SetTableDef);
    CKRTemplateDictRec* rs =
        DictOpenRecordset(new CKRTemplateDictRec(this), td, nOpenType, CKRTemplateDictRec::m_strIndSteno);
    ++m_nOpenDictRecords;
    return rs;
}

void CKRTemplateDictionary::CloseDictRecord(CKRTemplateDictRec*& pRecord) {
    // Returns before the count is touched, so closing a null record does not lower it.
    if (!pRecord) return;
    DictCloseRecordset(pRecord);
    --m_nOpenDictRecords;
}

// Opened as a table so that the property index can be used; these recordsets are not counted.
CPropRecord* CKRTemplateDictionary::OpenPropRecord() {
    CDaoTableDef* td = DictTableDef(this, m_pPropTableDef, CPropRecord::m_strName, &CPropRecord::SetTableDef);
    return DictOpenRecordset(new CPropRecord(this), td, dbOpenTable, CPropRecord::m_strIndProperty);
}

void CKRTemplateDictionary::ClosePropRecord(CPropRecord*& pRecord) { DictCloseRecordset(pRecord); }

CString CKRTemplateDictionary::GetProperty(CString strName, CString strDefault) {
    return DictGetProperty(*this, strName, strDefault);
}

void CKRTemplateDictionary::SetProperty(CString strName, CString strValue) { DictSetProperty(*this, strName, strValue); }

// Numbers are stored as text through the string overload, so GetProperty reads them back as text.
void CKRTemplateDictionary::SetProperty(CString strName, int nValue) { SetProperty(strName, DictIntegerText(nValue)); }
