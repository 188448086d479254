/*
 * Gives each test a fresh directory with a new dictionary in it and removes the database objects
 * afterwards. The recordset is made on the first call of Records, and Add, TextOf and Count go
 * through it, so they share one current record and one current index.
 */
#pragma once
// A dictionary file of the test's own, its recordset, and a recordset that answers duplicate
// questions from a script instead of asking.
#include <gtest/gtest.h>

#include "database/DictRecord.h"
#include "database/Dictionary.h"
#include "tess_test.h"

#include <deque>
#include <string>

inline CSteno Steno(const char* text) { return CSteno(CString(text), 0); }
// Midnight local time; the final -1 leaves the question of daylight saving time to the library.
inline CTime32 Day(int year, int month, int day) {
    return CTime32(static_cast<unsigned long>(year), static_cast<unsigned long>(month), static_cast<unsigned long>(day),
                   0, 0, 0, -1);
}

class ScriptedDictRecord : public CDictRecord {
public:
    using CDictRecord::CDictRecord;
    // Each question is logged as outline:old>new, for example "KA-T:cat>kat", even when no answer
    // is left and 5 is returned.
    int GetDuplicateAction(CSteno steno, CString strNewEnglish, CTranFlags, CString strOldEnglish,
                           CTranFlags) override {
        asked.push_back(steno.GetStrRtf(0) + ":" + strOldEnglish + ">" + strNewEnglish);
        if (answers.empty()) return 5;
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
    std::deque<int> answers;
    std::vector<CString> asked;
};

class DictTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = tesstest::NewDir("dict");
        m_path = m_dir + "/Main.dct";
        m_db.Create(m_path.c_str());
    }
    void TearDown() override {
        // The recordset goes first because it works on m_db.
        if (m_rs) {
            if (m_rs->IsOpen()) m_rs->Close();
            delete m_rs;
            m_rs = nullptr;
        }
        m_db.Close();
    }
    // A table recordset over "Dictionary" with StenoIndex current that answers from a script.
    ScriptedDictRecord& Records() {
        if (!m_rs) {
            CDictRecord* probe = m_db.OpenDictRecord(dbOpenTable);  // creates the table
            m_db.CloseDictRecord(probe);
            // The scripted class is opened directly, since OpenDictRecord returns a plain
            // CDictRecord.
            m_rs = new ScriptedDictRecord(&m_db);
            m_rs->Open(dbOpenTable, "Dictionary");
            m_rs->SetCurrentIndex(CDictRecord::m_strIndSteno);
        }
        return *m_rs;
    }
    // The one date serves as both entry date and creation date, and the count starts at 0.
    int Add(const char* steno, const char* text, unsigned short flags = 0, CTime32 date = Day(2024, 5, 17),
            int action = dupAsk) {
        return Records().AddEntry(Steno(steno), text, CTranFlags(flags), date, action, 0, date);
    }
    CString TextOf(const char* steno) {
        // The search moves the current record, so a getter called after TextOf reads the entry
        // just found.
        return Records().FindSteno(Steno(steno)) == srchExact ? Records().GetEnglish() : CString("<none>");
    }
    long Count() { return Records().CDaoRecordset::GetRecordCount(); }

    std::string m_dir;
    std::string m_path;
    CDictionary m_db;
    ScriptedDictRecord* m_rs = nullptr;
};
