#pragma once
// A real command file in a test folder, with the message boxes answered by a script.
#include "CmdDatabase.h"
#include "CmdRecordset.h"
#include "Commands.h"
#include "tess_test.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class CmdFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = tesstest::NewDir("cmdfile");
        m_path = m_dir + "/Realtime Commands.rcm";
        m_macPath = m_dir + "/Realtime Commands.mac";
    }

    // A new command file, closed again.
    void MakeFile() {
        CCmdDatabase db;
        db.Create(m_path.c_str());
        db.Close();
    }

    // The 16-byte records of a macro stream.
    static std::string Records(std::initializer_list<MacroCommandRecord> records) {
        std::string out;
        for (const MacroCommandRecord& r : records) out.append(reinterpret_cast<const char*>(&r), sizeof r);
        return out;
    }

    // Adds a "MacroNames" row and writes the macro's stream.
    static void AddMacro(CCmdDatabase& db, const char* name, const std::string& bytes) {
        CMacroNames* names = db.OpenMacroNames(dbOpenTable);
        ASSERT_EQ(names->AddEntry(name, 0, 0, 0), 1);
        db.CloseMacroNames(names);
        IStream* s = nullptr;
        ASSERT_EQ(db.CreateMacroStream(name, s), S_OK);
        ULONG put = 0;
        ASSERT_EQ(s->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &put), S_OK);
        ASSERT_EQ(db.CloseMacroStream(s), S_OK);
        EXPECT_EQ(s, nullptr);
    }

    static std::string ReadMacro(CCmdDatabase& db, const char* name) {
        IStream* s = nullptr;
        if (FAILED(db.OpenMacroStream(name, s))) return "<missing>";
        std::string out;
        char buf[256];
        ULONG got = 0;
        while (SUCCEEDED(s->Read(buf, sizeof buf, &got)) && got > 0) out.append(buf, got);
        db.CloseMacroStream(s);
        return out;
    }

    std::vector<CString> MessageTexts() const {
        std::vector<CString> out;
        for (const auto& m : m_ui.Messages()) out.push_back(m.text);
        return out;
    }

    CScriptedUI m_ui;
    CUIScope m_scope{&m_ui};
    std::string m_dir;
    std::string m_path;
    std::string m_macPath;
};

// A new command file, open, with a table-type recordset over "Commands".
class CmdRowsTest : public CmdFileTest {
protected:
    void SetUp() override {
        CmdFileTest::SetUp();
        m_db.Create(m_path.c_str());
        m_rs = m_db.OpenCmdRecordset(dbOpenTable);
        ASSERT_NE(m_rs, nullptr);
    }
    void TearDown() override { m_db.CloseCmdRecordset(m_rs); }

    CCmdDatabase m_db;
    CCmdRecordset* m_rs = nullptr;
};
