/*
 * Keeps the table that ties each stroke to one command and its parameters. The outline is stored
 * as hex text under a unique primary index, so lookups build the same text and seek it. Adding
 * tries a plain insert first and turns to the stored row when the engine reports a duplicate key;
 * the caller's action, or the user's answer, then decides what happens to that row. Names shown to
 * the user come from the owning database's catalogue.
 */
#include "CmdRecordset.h"

#include "CmdDatabase.h"
#include "Commands.h"
#include "settings/TessalyData.h"

IMPLEMENT_DYNAMIC(CCmdRecordset, CEntryCountRecordset)

CString CCmdRecordset::m_strName = "Commands";
CString CCmdRecordset::m_strIndSteno = "IndSteno";
CString CCmdRecordset::m_strIndCommandParam1 = "IndCommandParam1";

CCmdRecordset::CCmdRecordset(CDaoDatabase* pDatabase) : CEntryCountRecordset(pDatabase) {
    CTessalyData data;
    m_nStenoLayout = static_cast<unsigned short>(data.GetStenoKeyboardLayout());
}

CCmdRecordset::~CCmdRecordset() = default;

void CCmdRecordset::SetTableDef(CDaoTableDef* pTableDef, CDaoDatabase*) {
    pTableDef->Create(m_strName, 0);
    // The outline's hex text must fit in six characters, since it is the whole key of the row.
    pTableDef->CreateField("Steno", dbText, 6, 0);
    pTableDef->CreateField("Command", dbLong, 4, 0);
    pTableDef->CreateField("Param1", dbLong, 4, 0);
    pTableDef->CreateField("Param2", dbLong, 4, 0);
    pTableDef->CreateField("Param3", dbLong, 4, 0);
    CDaoIndexFieldInfo steno[] = {{"Steno", FALSE}};
    CDaoIndexInfo index;
    index.m_strName = m_strIndSteno;
    index.m_pFieldInfos = steno;
    index.m_nFields = 1;
    index.m_bPrimary = TRUE;
    index.m_bUnique = TRUE;
    index.m_bRequired = TRUE;
    pTableDef->CreateIndex(index);
    // This index is not unique, so several strokes may run the same command with the same
    // parameter.
    CDaoIndexFieldInfo commandParam[] = {{"Command", FALSE}, {"Param1", FALSE}};
    // Clears the primary and unique flags left from the first index, which would otherwise carry
    // over to this one.
    index = CDaoIndexInfo{};
    index.m_strName = m_strIndCommandParam1;
    index.m_pFieldInfos = commandParam;
    index.m_nFields = 2;
    index.m_bRequired = TRUE;
    pTableDef->CreateIndex(index);
    pTableDef->Append();
}

// A stored -1 looks the same as an unreadable field, so callers cannot tell the two apart.
long CCmdRecordset::GetLong(int nPosition) {
    try {
        COleVariant v = GetFieldValue(nPosition);
        if (v.IsNull() || v.IsEmpty()) return -1;
        v.ChangeType(VT_I4);
        return v.lVal;
    } catch (CException&) {
        return -1;
    }
}

void CCmdRecordset::SetLong(int nPosition, long nValue) { SetFieldValue(nPosition, COleVariant(nValue)); }

CSteno CCmdRecordset::GetSteno() {
    CSteno outline;
    try {
        const COleVariant v = GetFieldValue(0);
        if (!v.IsNull()) outline.SetStrHex(v.GetString());
    } catch (CException&) {
        outline.Empty();
    }
    return outline;
}

void CCmdRecordset::SetSteno(CSteno& outline) { SetFieldValue(0, COleVariant(outline.GetStrHex())); }

CString CCmdRecordset::GetCommandName(long nCode) {
    // The cast gives null when the recordset was opened on another kind of database, and the name
    // is then empty.
    auto* pDatabase = dynamic_cast<CCmdDatabase*>(m_pDatabase);
    return pDatabase ? pDatabase->GetCommandName(nCode) : CString();
}

CString CCmdRecordset::GetParam1Name(long nCode, long nValue) {
    auto* pDatabase = dynamic_cast<CCmdDatabase*>(m_pDatabase);
    return pDatabase ? pDatabase->GetParam1Name(nCode, nValue) : CString();
}

// Needs the stroke index to be current and does not set it; AddEntry selects it before calling.
int CCmdRecordset::FindSteno(CSteno& outline) {
    COleVariant key(outline.GetStrHex());
    return Seek("=", &key) ? 1 : 0;
}

int CCmdRecordset::IsSingleStrokeCommand() {
    const long flags = GetLong(3);
    // In -1 every bit is set, so it must be ruled out before bit 0 is tested. A value of 3 gives
    // 1, and 2 gives 0.
    return flags != -1 && (flags & 1) ? 1 : 0;
}

int CCmdRecordset::IsSingleStrokeCommand(CStroke& stroke) {
    CSteno outline(stroke);
    // A hit moves the current row to the stroke, and the flag is then read from that row.
    return FindSteno(outline) ? IsSingleStrokeCommand() : 0;
}

int CCmdRecordset::GetDuplicateAction(CSteno outline, long nNewCommand, long nNewParam1, long nStoredCommand,
                                      long nStoredParam1) {
    const CString steno = outline.GetStrDisplay(static_cast<short>(m_nStenoLayout));
    CString text;
    text.Format("Replace existing command:\n\n%s %s %s\n\nwith this one:\n\n%s %s %s", steno.GetString(),
                GetCommandName(nStoredCommand).GetString(), GetParam1Name(nStoredCommand, nStoredParam1).GetString(),
                steno.GetString(), GetCommandName(nNewCommand).GetString(),
                GetParam1Name(nNewCommand, nNewParam1).GetString());
    switch (AfxMessageBox(text, MB_YESNOCANCEL)) {
    case IDYES: return CMD_DUP_REPLACE;
    case IDNO: return CMD_DUP_KEEP;
    // Cancel and any other answer of the box leave the stored row alone.
    default: return CMD_DUP_CANCEL;
    }
}

void CCmdRecordset::SetFields(CSteno& outline, long nCommand, long nParam1, long nParam2, long nParam3) {
    SetSteno(outline);
    SetCommand(nCommand);
    SetParam1(nParam1);
    SetParam2(nParam2);
    SetParam3(nParam3);
}

int CCmdRecordset::AddEntry(CSteno outline, long nCommand, long nParam1, long nParam2, long nParam3, int nAction) {
    try {
        AddNew();
        SetFields(outline, nCommand, nParam1, nParam2, nParam3);
        Update();
        return 1;
    } catch (CDaoException& e) {
        // The failed insert is dropped first, so that the lookup and edit below start with no
        // pending row.
        if (GetEditMode() != dbEditNone) CancelUpdate();
        if (e.GetErrorCode() != DAOERR_DUPLICATE_KEY) {
            e.ReportError();
            return 0;
        }
    }
    // The stroke has a row already.
    int nResult = 0;
    try {
        // The caller's index is remembered because the seek needs the stroke index; it is put back
        // after the action.
        const CString strIndex = GetCurrentIndex();
        SetCurrentIndex(m_strIndSteno);
        if (!FindSteno(outline)) {
            SetCurrentIndex(strIndex);
            return 0;
        }
        const COleVariant bookmark = GetBookmark();
        // Asking turns CMD_DUP_ASK into a definite action: Yes makes it 1, and the switch then
        // replaces the row.
        if (nAction == CMD_DUP_ASK) nAction = GetDuplicateAction(outline, nCommand, nParam1, GetCommand(), GetParam1());
        switch (nAction) {
        case CMD_DUP_REPLACE:
            SetBookmark(bookmark);
            Edit();
            SetFields(outline, nCommand, nParam1, nParam2, nParam3);
            Update();
            nResult = 1;
            break;
        case CMD_DUP_KEEP:
            // The stored fields stay as they are. The result is 1 as for a replacement, so it does
            // not tell the caller which of the two happened.
            SetBookmark(bookmark);
            Edit();
            Update();
            nResult = 1;
            break;
        // The result stays 0, the same as for an error.
        case CMD_DUP_CANCEL:
            SetBookmark(bookmark);
            break;
        default:
            break;
        }
        SetCurrentIndex(strIndex);
    } catch (CDaoException&) {
        if (GetEditMode() != dbEditNone) CancelUpdate();
        AfxMessageBox("Dictionary error on duplicate action", MB_OK);
    }
    return nResult;
}
