/*
 * Shared ground for the database tests: each test gets its own directory and a file path in it,
 * and free helpers build and fill a sample table. DefineWords has to run before a recordset is
 * opened on the table, and AddWord then writes through that open recordset. DaoError turns a
 * raised CDaoException into a number, so that a test can compare failures as plain values.
 */
#pragma once
#include <gtest/gtest.h>

#include "afxdao.h"
#include "tess_test.h"

#include <functional>
#include <string>
#include <vector>

// Runs fn and returns the database error number it raised (0 when none).
inline long DaoError(const std::function<void()>& fn) {
    // Only CDaoException is caught; any other exception passes through to the test.
    try {
        fn();
    } catch (const CDaoException& e) {
        return e.m_pErrorInfo->m_lErrorCode;
    }
    return 0;
}

inline CString Text(const COleVariant& v) { return v.vt == VT_BSTR ? v.GetString() : CString("<not text>"); }

// A dictionary-shaped table: Steno (primary), English, Flags, TranCount, and a descending index.
inline void DefineWords(CDaoDatabase& db, const char* name = "Words") {
    CDaoTableDef td(&db);
    td.Create(name);
    td.CreateField("Steno", dbText, 255);
    td.CreateField("English", dbText, 255);
    td.CreateField("Flags", dbInteger, 2);
    td.CreateField("TranCount", dbLong, 4);
    td.CreateField("Edited", dbDate, 8);
    CDaoIndexFieldInfo steno[] = {{"Steno", FALSE}};
    CDaoIndexInfo ix;
    // The index info only points at the local field array, so the array has to outlive the
    // CreateIndex call.
    ix.m_strName = "StenoIndex";
    ix.m_pFieldInfos = steno;
    ix.m_nFields = 1;
    ix.m_bPrimary = ix.m_bUnique = ix.m_bRequired = TRUE;
    td.CreateIndex(ix);
    CDaoIndexFieldInfo english[] = {{"English", FALSE}};
    CDaoIndexInfo ie;
    ie.m_strName = "EnglishIndex";
    ie.m_pFieldInfos = english;
    ie.m_nFields = 1;
    td.CreateIndex(ie);
    CDaoIndexFieldInfo count[] = {{"TranCount", TRUE}, {"English", FALSE}};
    CDaoIndexInfo ic;
    ic.m_strName = "TranCountIndex";
    ic.m_pFieldInfos = count;
    ic.m_nFields = 2;
    ic.m_bIgnoreNulls = TRUE;
    td.CreateIndex(ic);
    td.Append();
}

inline void AddWord(CDaoRecordset& rs, const char* steno, const char* english, short flags = 0,
                    const COleVariant& count = COleVariant::Null()) {
    rs.AddNew();
    rs.SetFieldValue("Steno", steno);
    // A null english leaves the field unset, so the stored record reads back as Null there.
    if (english) rs.SetFieldValue("English", english);
    rs.SetFieldValue("Flags", COleVariant(flags));
    rs.SetFieldValue("TranCount", count);
    rs.Update();
}

class DaoTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = tesstest::NewDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        // This is only a name; no file exists until a test creates the database.
        path = dir + "/main.dct";
    }
    std::string dir;
    std::string path;
};
