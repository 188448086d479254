/*
 * Builds a small DAO table with a known set of keys and opens it in key order, so a test can
 * predict which row sits at each position.
 */
#pragma once
#include <gtest/gtest.h>

#include "afxdao.h"
#include "dbview/EntryCountRecordset.h"
#include "tess_test.h"

#include <string>

// A database with table "Rows" (Steno key, Flags) holding n rows "R00", "R01", ...; every row
// whose number is in marked gets flag 0x80.
inline void MakeRows(CDaoDatabase& db, const std::string& path, int n, std::initializer_list<int> marked = {}) {
    db.Create(path.c_str());
    CDaoTableDef td(&db);
    td.Create("Rows");
    td.CreateField("Steno", dbText, 255);
    td.CreateField("Flags", dbInteger, 2);
    CDaoIndexFieldInfo f[] = {{"Steno", FALSE}};
    CDaoIndexInfo ix;
    ix.m_strName = "StenoIndex";
    // The index info holds only a pointer to the array, so f must stay alive until CreateIndex
    // returns.
    ix.m_pFieldInfos = f;
    ix.m_nFields = 1;
    ix.m_bPrimary = TRUE;
    td.CreateIndex(ix);
    td.Append();
    CDaoRecordset rs(&db);
    rs.Open(&td);
    db.m_pWorkspace->BeginTrans();
    for (int i = 0; i < n; ++i) {
        CString s;
        // Two digits keep text order equal to row order up to R99; with more rows, "R100" would
        // sort between "R10" and "R11".
        s.Format("R%02d", i);
        rs.AddNew();
        rs.SetFieldValue("Steno", s);
        short flags = 0;
        for (int m : marked)
            if (m == i) flags = 0x80;
        rs.SetFieldValue("Flags", COleVariant(flags));
        rs.Update();
    }
    db.m_pWorkspace->CommitTrans();
}

class CRowsRecordset : public CEntryCountRecordset {
public:
    explicit CRowsRecordset(CDaoDatabase* db) : CEntryCountRecordset(db) {}
    int IsMarked() override { return (GetFieldValue("Flags").iVal & 0x80) ? 1 : 0; }
    CString Steno() const { return GetFieldValue("Steno").GetString(); }
    void OpenRows() {
        Open(dbOpenTable, "Rows");
        SetCurrentIndex("StenoIndex");
        // MoveFirst throws when there are no records, so an empty table skips it; otherwise it
        // lands on the lowest Steno, "R00".
        if (!IsEmpty()) MoveFirst();
    }
};
