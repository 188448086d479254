#pragma once
// The recordset over the "Commands" table: one row per stroke that runs a writer command
// (fields by position: 0 "Steno" as a hex key, 1 "Command", 2 "Param1", 3 "Param2" with bit 0
// for a single-stroke command, 4 "Param3").
#include "dbview/EntryCountRecordset.h"
#include "steno/Steno.h"

// What to do when a stroke being added already has a row.
enum : int { CMD_DUP_ASK = 0, CMD_DUP_REPLACE = 1, CMD_DUP_KEEP = 2, CMD_DUP_CANCEL = 5 };

class CCmdRecordset : public CEntryCountRecordset {
    DECLARE_DYNAMIC(CCmdRecordset)
public:
    explicit CCmdRecordset(CDaoDatabase* pDatabase);
    ~CCmdRecordset() override;

    // Creates the "Commands" table in the definition and appends it; errors go to the caller.
    static void SetTableDef(CDaoTableDef* pTableDef, CDaoDatabase* pDatabase);

    // The current row's outline; empty when it cannot be read.
    CSteno GetSteno();
    void SetSteno(CSteno& outline);
    // Fields of the current row; -1 when they cannot be read.
    long GetCommand() { return GetLong(1); }
    long GetParam1() { return GetLong(2); }
    long GetParam2() { return GetLong(3); }
    long GetParam3() { return GetLong(4); }
    void SetCommand(long nValue) { SetLong(1, nValue); }
    void SetParam1(long nValue) { SetLong(2, nValue); }
    void SetParam2(long nValue) { SetLong(3, nValue); }
    void SetParam3(long nValue) { SetLong(4, nValue); }

    // Display names from the catalogue of the command database; "" without one.
    CString GetCommandName(long nCode);
    CString GetParam1Name(long nCode, long nValue);

    // Seeks the outline on the current index; 1 when found (the row becomes current).
    int FindSteno(CSteno& outline);
    int IsSingleStrokeCommand();
    int IsSingleStrokeCommand(CStroke& stroke);
    int IsEmpty() const { return IsEOF() && IsBOF(); }

    // Asks whether the stored command of the outline should be replaced: CMD_DUP_REPLACE (Yes),
    // CMD_DUP_KEEP (No) or CMD_DUP_CANCEL.
    int GetDuplicateAction(CSteno outline, long nNewCommand, long nNewParam1, long nStoredCommand, long nStoredParam1);
    // Adds a row; 1 when added or when a duplicate was replaced or kept, 0 otherwise.
    int AddEntry(CSteno outline, long nCommand, long nParam1, long nParam2, long nParam3, int nAction);

    unsigned short m_nStenoLayout;

    static CString m_strName;
    static CString m_strIndSteno;
    static CString m_strIndCommandParam1;

private:
    long GetLong(int nPosition);
    void SetLong(int nPosition, long nValue);
    void SetFields(CSteno& outline, long nCommand, long nParam1, long nParam2, long nParam3);
};
