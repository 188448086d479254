/*
 * Registers one string table for a library and one for the program, then checks which text an id
 * yields. The fixture adds both tables before each test and removes them afterwards, because
 * registration outlives a single test. A plain load asks the program first and then the libraries,
 * while a load by module name sees that module's table alone.
 */
#include "afx/strres.h"

#include "afx/ui_service.h"

#include <gtest/gtest.h>

namespace {

// Id 501 is in both tables with different texts, so the text that comes back tells which table
// answered.
const AFX_STRING_RESOURCE kLib[] = {{500, "library text"}, {501, "shared id (library)"}, {502, "Cannot open %1 in %2."}};
const AFX_STRING_RESOURCE kApp[] = {{501, "shared id (program)"}, {101, "Program Command"}};

class StringResourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        AfxRegisterStrings("TestLib", kLib);
        AfxRegisterStrings(AFX_APP_MODULE, kApp);
    }
    void TearDown() override {
        AfxUnregisterStrings("TestLib");
        AfxUnregisterStrings(AFX_APP_MODULE);
    }
};

TEST_F(StringResourceTest, ProgramFirstThenLibraries) {
    CString s;
    EXPECT_TRUE(s.LoadString(500));
    EXPECT_EQ(CString("library text"), s);
    EXPECT_TRUE(s.LoadString(501));
    EXPECT_EQ(CString("shared id (program)"), s);
    EXPECT_TRUE(AfxLoadModuleString("TestLib", 501, s));
    EXPECT_EQ(CString("shared id (library)"), s);
    EXPECT_FALSE(AfxLoadModuleString("TestLib", 101, s));
    // A failed load must leave its target alone; the preset text would reveal an overwrite.
    s = "unchanged";
    EXPECT_FALSE(s.LoadString(999));
    EXPECT_EQ(CString("unchanged"), s);

    AfxFormatString2(s, 502, "a.dct", "/tmp");
    EXPECT_EQ(CString("Cannot open a.dct in /tmp."), s);
}

TEST_F(StringResourceTest, MessageBoxById) {
    // The scope is declared after the UI it points to, so it ends first and never refers to a
    // destroyed object.
    CScriptedUI ui;
    CUIScope scope(&ui);
    AfxMessageBox(500, MB_OK);
    EXPECT_EQ(CString("library text"), ui.LastMessage());
}

}  // namespace
