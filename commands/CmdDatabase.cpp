/*
 * Runs a writer-command file as a pair: a DAO database with the tables, and a compound file beside
 * it with the macro bodies. Opening goes database, command catalogue, macro storage, because the
 * storage takes its name from the open database. Recordsets are made on demand from table
 * definitions that stay cached until the database closes, and a missing table is created on the
 * way. The storage is transacted, so a written stream lasts once the storage is committed. Streams
 * go back before closing, since handing one back needs the storage.
 */
#include "CmdDatabase.h"

#include "CmdRecordset.h"
#include "Commands.h"
#include "settings/TessalyData.h"

IMPLEMENT_DYNAMIC(CMacroNames, CDaoRecordset)
IMPLEMENT_DYNAMIC(CCmdDatabase, CDaoDatabase)

CString CMacroNames::m_strName = "MacroNames";
CString CMacroNames::m_strIndMacroNumber = "IndexMacroNumber";
CString CMacroNames::m_strIndMacroName = "IndexMacroName";

namespace {

// Transacted mode holds changes back until Commit is called on the storage, so every path that
// changes a macro ends with a commit.
constexpr DWORD kMacroFileMode = STGM_TRANSACTED | STGM_READWRITE | STGM_SHARE_DENY_NONE;

void AddIndex(CDaoTableDef* pTableDef, const CString& strName, std::initializer_list<const char*> fields, BOOL bPrimary,
              BOOL bUnique) {
    std::vector<CDaoIndexFieldInfo> infos;
    for (const char* f : fields) infos.push_back({f, FALSE});
    CDaoIndexInfo index;
    index.m_strName = strName;
    // The pointer is taken after the loop because push_back may move the array, and the vector
    // must live until CreateIndex has read it.
    index.m_pFieldInfos = infos.data();
    index.m_nFields = static_cast<short>(infos.size());
    index.m_bPrimary = bPrimary;
    index.m_bUnique = bUnique;
    index.m_bRequired = TRUE;
    pTableDef->CreateIndex(index);
}

}  // namespace

// ---- CMacroNames ----

CMacroNames::CMacroNames(CDaoDatabase* pDatabase) : CDaoRecordset(pDatabase) {}

CMacroNames::~CMacroNames() = default;

// The order of the CreateField calls fixes the positions 0 to 4 that the field accessors use, so a
// new field belongs at the end.
void CMacroNames::SetTableDef(CDaoTableDef* pTableDef, CDaoDatabase*) {
    pTableDef->Create(m_strName, 0);
    // The engine numbers the rows, which is why AddEntry sets the other four fields and leaves
    // this one alone.
    pTableDef->CreateField("MacroNumber", dbLong, 4, dbAutoIncrField);
    pTableDef->CreateField("MacroName", dbText, 50, 0);
    pTableDef->CreateField("MacroType", dbLong, 4, 0);
    pTableDef->CreateField("Param1", dbLong, 4, 0);
    pTableDef->CreateField("Param2", dbLong, 4, 0);
    AddIndex(pTableDef, m_strIndMacroNumber, {"MacroNumber"}, TRUE, TRUE);
    // The name index is unique, so adding a second macro of the same name fails in Update and
    // AddEntry returns 0.
    AddIndex(pTableDef, m_strIndMacroName, {"MacroName"}, FALSE, TRUE);
    try {
        pTableDef->Append();
    } catch (CDaoException&) {
    }
}

BOOL CMacroNames::CheckName(const CString& strName) {
    const BOOL bLength = strName.GetLength() >= 1 && strName.GetLength() <= STG_MAX_NAME;
    // FindOneOf gives -1 when none of the characters occurs. "Save!" gives 4 and is refused
    // although its length is fine.
    if (bLength && strName.FindOneOf("/\\:!") < 0) return TRUE;
    CString text;
    text.Format("The macro name \"%s\" cannot be used.\nA macro name has 1 to %d characters and none of "
                "\"/\", \"\\\", \":\" or \"!\".",
                strName.GetString(), STG_MAX_NAME);
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
}

int CMacroNames::AddEntry(CString strName, long nType, long nParam1, long nParam2) {
    // The name is tested before AddNew, so a refusal leaves no half-made row behind.
    if (!CheckName(strName)) return 0;
    try {
        AddNew();
        SetMacroName(strName);
        SetType(nType);
        SetParam1(nParam1);
        SetParam2(nParam2);
        Update();
    } catch (CDaoException&) {
        // A failed Update leaves the new row pending, and it must be dropped before the recordset
        // is used again. If AddNew itself failed, nothing is pending and there is nothing to
        // cancel.
        if (IsOpen() && GetEditMode() != dbEditNone) CancelUpdate();
        return 0;
    }
    return 1;
}

// A result of 0 covers both a missing name and a database error. The name index stays current
// afterwards, which also changes the order in which the rows are walked.
int CMacroNames::FindName(CString& strName) {
    try {
        SetCurrentIndex(m_strIndMacroName);
        COleVariant key(strName);
        return Seek("=", &key) ? 1 : 0;
    } catch (CDaoException&) {
        return 0;
    }
}

int CMacroNames::FindNumber(long& nNumber) {
    try {
        SetCurrentIndex(m_strIndMacroNumber);
        COleVariant key(nNumber);
        return Seek("=", &key) ? 1 : 0;
    } catch (CDaoException&) {
        return 0;
    }
}

long CMacroNames::GetLong(int nPosition, long nDefault) {
    try {
        COleVariant v = GetFieldValue(nPosition);
        // A Null field gives the caller's default, just as an unreadable one does.
        if (v.IsNull() || v.IsEmpty()) return nDefault;
        v.ChangeType(VT_I4);
        return v.lVal;
    } catch (CException&) {
        // The wider CException is caught because ChangeType can fail as well as the database read,
        // for example on text that is no number.
        return nDefault;
    }
}

CString CMacroNames::GetString(int nPosition, CString strDefault) {
    try {
        const COleVariant v = GetFieldValue(nPosition);
        if (v.IsNull() || v.IsEmpty()) return strDefault;
        return v.GetString();
    } catch (CException&) {
        return strDefault;
    }
}

void CMacroNames::SetLong(int nPosition, long nValue) { SetFieldValue(nPosition, COleVariant(nValue)); }

void CMacroNames::SetString(int nPosition, CString& strValue) { SetFieldValue(nPosition, COleVariant(strValue)); }

// Restores number order after FindName has switched the recordset to the name index.
void CMacroNames::SetIndexMacroNumber() { SetCurrentIndex(m_strIndMacroNumber); }

// ---- CCmdDatabase ----

CCmdDatabase::CCmdDatabase() : CDaoDatabase(nullptr) {
    CTessalyData data;
    // The layout is read once here, so a later change of the setting does not reach this object.
    m_nStenoLayout = static_cast<unsigned short>(data.GetStenoKeyboardLayout());
}

CCmdDatabase::~CCmdDatabase() {
    delete m_pCmdCatalog;
    m_pCmdCatalog = nullptr;
    // The catalogue pointer is already null here, so the delete inside Close does nothing the
    // second time.
    CCmdDatabase::Close();
}

// Replaces three characters, whatever they are: "jobs.cmd" gives "jobs.mac", but "notes.text"
// gives "notes.tmac". The name must have at least three characters, which CheckCommandFileName
// ensures.
CString CCmdDatabase::MacroFileName(const CString& strCommandFile) {
    return strCommandFile.Left(strCommandFile.GetLength() - 3) + "mac";
}

BOOL CCmdDatabase::CheckCommandFileName(const CString& strPath) {
    const CString path = AfxNormalizePath(strPath);
    const int slash = path.ReverseFind('/');
    // Only the last part of the path counts. For "C:/jobs/ab" the cut would take the slash too and
    // give "C:/jobsmac", a file in another folder.
    const CString name = slash < 0 ? path : path.Mid(slash + 1);
    if (name.GetLength() >= 3) return TRUE;
    CString text;
    text.Format("The command file name \"%s\" is too short.\nA command file name has at least three characters.",
                strPath.GetString());
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
}

void CCmdDatabase::Open(CString strPath) {
    if (!CheckCommandFileName(strPath)) return;
    try {
        CDaoDatabase::Open(strPath, FALSE, FALSE, "");
        m_pCmdCatalog = new CCommands(this);
        // Comes after the database is open because the macro file's name is derived from GetName.
        GetMacroStorage();
    } catch (CDaoException& e) {
        e.ReportError();
    }
}

void CCmdDatabase::Create(CString strPath) {
    if (!CheckCommandFileName(strPath)) return;
    CDaoDatabase::Create(strPath, dbLangGeneral, 0);
    m_pCmdCatalog = new CCommands(this);
    // Drops a storage still held from an earlier file. Macro calls then return STG_E_FILENOTFOUND
    // until GetMacroStorage runs.
    ReleaseMacroStorage();
}

void CCmdDatabase::ReleaseTableDef(CDaoTableDef*& pTableDef) {
    if (!pTableDef) return;
    if (pTableDef->IsOpen()) pTableDef->Close();
    delete pTableDef;
    pTableDef = nullptr;
}

// The definitions go before the database they belong to. Macro streams must be closed earlier,
// because CloseMacroStream returns at once when the storage is gone.
void CCmdDatabase::Close() {
    delete m_pCmdCatalog;
    m_pCmdCatalog = nullptr;
    ReleaseTableDef(m_pCmdTableDef);
    ReleaseTableDef(m_pMacroTableDef);
    ReleaseMacroStorage();
    if (IsOpen()) CDaoDatabase::Close();
}

CString CCmdDatabase::GetCommandName(long nCode) {
    return m_pCmdCatalog ? m_pCmdCatalog->GetCommandString(static_cast<int>(nCode), 0) : CString();
}

CString CCmdDatabase::GetParam1Name(long nCode, long nValue) {
    return m_pCmdCatalog ? m_pCmdCatalog->GetParam1String(static_cast<int>(nCode), static_cast<int>(nValue), 0) : CString();
}

namespace {

// The table definition of a table, made on first use; a file without the table gets it.
template <class Recordset>
CDaoTableDef* EnsureTableDef(CDaoDatabase* pDatabase, CDaoTableDef*& pTableDef) {
    if (pTableDef) return pTableDef;
    auto* td = new CDaoTableDef(pDatabase);
    try {
        try {
            td->Open(Recordset::m_strName);
        } catch (CDaoException& e) {
            // Just this error means that the table is absent. Any other one, such as a locked
            // table, passes to the outer handler, which frees the definition and hands the error
            // on.
            if (e.GetErrorCode() != DAOERR_ITEM_NOT_FOUND) throw;
            Recordset::SetTableDef(td, pDatabase);
        }
    } catch (...) {
        delete td;
        throw;
    }
    // Cached after success alone, so a failed attempt leaves the pointer null and the next call
    // tries again.
    pTableDef = td;
    return td;
}

template <class Recordset>
Recordset* OpenOn(CDaoDatabase* pDatabase, CDaoTableDef* pTableDef, int nOpenType, const CString& strIndex) {
    auto* rs = new Recordset(pDatabase);
    try {
        rs->Open(pTableDef, nOpenType, 0);
        // An index can be made current on a table-type recordset only; the other types would throw
        // here.
        if (nOpenType == dbOpenTable) rs->SetCurrentIndex(strIndex);
    } catch (...) {
        delete rs;
        throw;
    }
    return rs;
}

template <class Recordset>
void CloseOn(Recordset*& pRecordset, int& nCount) {
    // A null pointer returns before the count is touched, so closing twice lowers it once.
    if (!pRecordset) return;
    if (pRecordset->IsOpen()) pRecordset->Close();
    delete pRecordset;
    --nCount;
    pRecordset = nullptr;
}

}  // namespace

CCmdRecordset* CCmdDatabase::OpenCmdRecordset(int nOpenType) {
    CDaoTableDef* td = EnsureTableDef<CCmdRecordset>(this, m_pCmdTableDef);
    CCmdRecordset* rs = OpenOn<CCmdRecordset>(this, td, nOpenType, CCmdRecordset::m_strIndSteno);
    // Reached when the recordset is open; a throw above leaves the count as it was.
    ++m_nCmdRecordsets;
    return rs;
}

void CCmdDatabase::CloseCmdRecordset(CCmdRecordset*& pRecordset) { CloseOn(pRecordset, m_nCmdRecordsets); }

CMacroNames* CCmdDatabase::OpenMacroNames(int nOpenType) {
    CDaoTableDef* td = EnsureTableDef<CMacroNames>(this, m_pMacroTableDef);
    CMacroNames* rs = OpenOn<CMacroNames>(this, td, nOpenType, CMacroNames::m_strIndMacroNumber);
    ++m_nMacroNameSets;
    return rs;
}

void CCmdDatabase::CloseMacroNames(CMacroNames*& pRecordset) { CloseOn(pRecordset, m_nMacroNameSets); }

void CCmdDatabase::GetMacroStorage() {
    if (m_pMacroStorage) return;
    const CString name = MacroFileName(GetName());
    HRESULT hr = StgOpenStorage(name, nullptr, kMacroFileMode, nullptr, 0, &m_pMacroStorage);
    if (SUCCEEDED(hr)) return;
    m_pMacroStorage = nullptr;
    if (hr == STG_E_FILENOTFOUND) {
        // Only a missing file is made anew: a file that is there but cannot be read is left as it is.
        if (FAILED(StgCreateDocfile(name, kMacroFileMode | STGM_CREATE, 0, &m_pMacroStorage))) m_pMacroStorage = nullptr;
        // A failed creation is silent and leaves the storage null, which turns the macro functions
        // off while the command table still works.
        return;
    }
    CString text;
    text.Format("%s\nMacros cannot be used until the macro file is repaired or removed.",
                StgGetLastErrorText().GetString());
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

void CCmdDatabase::ReleaseMacroStorage() {
    if (!m_pMacroStorage) return;
    // Releasing a transacted storage discards what was not committed, so the commit must come
    // first.
    m_pMacroStorage->Commit(STGC_DEFAULT);
    m_pMacroStorage->Release();
    m_pMacroStorage = nullptr;
}

HRESULT CCmdDatabase::CreateMacroStream(CString strName, IStream*& pStream) {
    pStream = nullptr;
    if (!m_pMacroStorage) return STG_E_FILENOTFOUND;
    if (!CMacroNames::CheckName(strName)) return STG_E_INVALIDNAME;
    // STGM_CREATE replaces a stream of the same name, so saving a macro again overwrites its old
    // body.
    const HRESULT hr =
        m_pMacroStorage->CreateStream(strName, STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &pStream);
    if (FAILED(hr)) {
        pStream = nullptr;
        return hr;
    }
    ++m_nMacroStreams;
    return hr;
}

HRESULT CCmdDatabase::OpenMacroStream(CString strName, IStream*& pStream) {
    pStream = nullptr;
    if (!m_pMacroStorage) return STG_E_FILENOTFOUND;
    const HRESULT hr = m_pMacroStorage->OpenStream(strName, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &pStream);
    if (FAILED(hr)) {
        pStream = nullptr;
        return hr;
    }
    ++m_nMacroStreams;
    return hr;
}

HRESULT CCmdDatabase::CloseMacroStream(IStream*& pStream) {
    if (!m_pMacroStorage) return STG_E_FILENOTFOUND;
    if (!pStream) return STG_E_INVALIDPOINTER;
    pStream->Commit(STGC_DEFAULT);
    pStream->Release();
    // Committing the stream is not enough: its content stays in the storage's open transaction
    // until this call.
    const HRESULT hr = m_pMacroStorage->Commit(STGC_DEFAULT);
    --m_nMacroStreams;
    pStream = nullptr;
    return hr;
}

void CCmdDatabase::DeleteMacro(CString strName) {
    if (!m_pMacroStorage || !m_pCmdCatalog) return;
    // The row goes first, and if it cannot be removed the stream stays, so a listed macro keeps
    // its body.
    if (!m_pCmdCatalog->DeleteMacroFromList(strName)) return;
    m_pMacroStorage->DestroyElement(strName);
    m_pMacroStorage->Commit(STGC_DEFAULT);
}
