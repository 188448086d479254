/*
 * Tests command routing and the document life cycle. The first half sends ids to a derived target
 * whose message map chains to its base, and reads a shared log to see which handler ran. The
 * second half saves and opens a small document of numbers in fresh directories, with a CScriptedUI
 * installed through CUIScope to answer prompts and record them. Documents live on the stack and
 * are declared after the scope, so they are destroyed while the scripted service is still
 * installed.
 */
#include "afx.h"
#include "afx/cmdtarget.h"
#include "afx/document.h"

#include "tess_test.h"

#include <gtest/gtest.h>

namespace {

constexpr UINT ID_ONE = 100;
constexpr UINT ID_TWO = 101;
constexpr UINT ID_RANGE_FIRST = 200;
constexpr UINT ID_RANGE_LAST = 209;
constexpr UINT ID_BASE_ONLY = 300;
// Handled in both maps, so the log shows which of the two handlers was chosen.
constexpr UINT ID_SHADOWED = 301;

class CBaseTarget : public CCmdTarget
{
public:
    // Shared with the derived class, so one list shows the order of calls across both levels.
    std::vector<CString> log;
    void OnBaseOnly() { log.push_back("base-only"); }
    void OnShadowedBase() { log.push_back("shadowed-base"); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBaseTarget, CCmdTarget)
    ON_COMMAND(ID_BASE_ONLY, &CBaseTarget::OnBaseOnly)
    ON_COMMAND(ID_SHADOWED, &CBaseTarget::OnShadowedBase)
END_MESSAGE_MAP()

class CDerivedTarget : public CBaseTarget
{
public:
    BOOL enableTwo = TRUE;
    void OnOne() { log.push_back("one"); }
    void OnRange(UINT nID)
    {
        CString s;
        s.Format("range %u", nID);
        log.push_back(s);
    }
    void OnShadowed() { log.push_back("shadowed-derived"); }
    void OnUpdateTwo(CCmdUI* pCmdUI) { pCmdUI->Enable(enableTwo); }
    void OnUpdateRange(CCmdUI* pCmdUI) { pCmdUI->SetCheck(pCmdUI->m_nID == 205 ? 1 : 0); }
    // Returns the sum so that one result shows both parameters arrived.
    LRESULT OnPrivate(WPARAM w, LPARAM l) { return static_cast<LRESULT>(w + l); }
    DECLARE_MESSAGE_MAP()
};

// The tests rely on the gaps here: ID_ONE has a command handler but no update handler, and ID_TWO
// the reverse. ID_BASE_ONLY is left out, so it can only be found through the base map.
BEGIN_MESSAGE_MAP(CDerivedTarget, CBaseTarget)
    ON_COMMAND(ID_ONE, &CDerivedTarget::OnOne)
    ON_COMMAND_RANGE(ID_RANGE_FIRST, ID_RANGE_LAST, &CDerivedTarget::OnRange)
    ON_COMMAND(ID_SHADOWED, &CDerivedTarget::OnShadowed)
    ON_UPDATE_COMMAND_UI(ID_TWO, &CDerivedTarget::OnUpdateTwo)
    ON_UPDATE_COMMAND_UI_RANGE(ID_RANGE_FIRST, ID_RANGE_LAST, &CDerivedTarget::OnUpdateRange)
    ON_MESSAGE(WM_USER + 5, &CDerivedTarget::OnPrivate)
END_MESSAGE_MAP()

struct CRecordingCmdUI : CCmdUI
{
    // Minus one means the method was not called, which keeps "left alone" apart from an explicit
    // 0.
    int enabled = -1;
    int checked = -1;
    void Enable(BOOL bOn) override
    {
        CCmdUI::Enable(bOn);
        enabled = bOn;
    }
    void SetCheck(int n) override { checked = n; }
};

}  // namespace

TEST(CommandTables, CommandsRangesAndBaseTablesAreFound)
{
    CDerivedTarget t;
    EXPECT_TRUE(t.OnCmdMsg(ID_ONE, CN_COMMAND, nullptr, nullptr));
    EXPECT_TRUE(t.OnCmdMsg(203, CN_COMMAND, nullptr, nullptr));
    EXPECT_TRUE(t.OnCmdMsg(ID_RANGE_LAST, CN_COMMAND, nullptr, nullptr));
    // Both ends of the range are inclusive: 209 was handled above, 210 is not.
    EXPECT_FALSE(t.OnCmdMsg(ID_RANGE_LAST + 1, CN_COMMAND, nullptr, nullptr));
    EXPECT_TRUE(t.OnCmdMsg(ID_BASE_ONLY, CN_COMMAND, nullptr, nullptr));
    EXPECT_TRUE(t.OnCmdMsg(ID_SHADOWED, CN_COMMAND, nullptr, nullptr));
    EXPECT_FALSE(t.OnCmdMsg(ID_TWO, CN_COMMAND, nullptr, nullptr));  // update handler only
    // The log holds only the derived handler for ID_SHADOWED, so a match in the derived map ends
    // the search before the base map. The two unhandled ids added nothing.
    EXPECT_EQ(t.log, (std::vector<CString>{"one", "range 203", "range 209", "base-only", "shadowed-derived"}));

    AFX_CMDHANDLERINFO info;
    // Passing an info structure turns the call into a query: it fills in the target that would
    // handle the id.
    EXPECT_TRUE(t.OnCmdMsg(ID_ONE, CN_COMMAND, nullptr, &info));
    EXPECT_EQ(info.pTarget, &t);
    EXPECT_EQ(t.log.size(), 5u);  // a look-up runs nothing

    const AFX_MSGMAP_ENTRY* e = t.FindMessageEntry(WM_USER + 5);
    ASSERT_NE(e, nullptr);
    // Calls through the table entry with 40 and 2 as the two message parameters, which OnPrivate
    // adds up.
    EXPECT_EQ(e->handler(&t, 0, 40, 2, nullptr), 42);
    EXPECT_EQ(t.FindMessageEntry(WM_USER + 6), nullptr);
}

TEST(CommandTables, UpdateHandlersEnableCheckAndDisableUnhandled)
{
    CDerivedTarget t;
    struct Case { UINT id; BOOL enableTwo; int enabled; int checked; };
    const Case cases[] = {
        {ID_TWO, TRUE, 1, -1},     // its handler enables
        {ID_TWO, FALSE, 0, -1},    // its handler disables
        {205, TRUE, -1, 1},        // range handler checks 205 and does not touch enabling
        {ID_ONE, TRUE, 1, -1},     // no update handler, a command handler: enabled
        {999, TRUE, 0, -1},        // neither: disabled
    };
    for (const Case& c : cases) {
        t.enableTwo = c.enableTwo;
        // A new recorder for each case, so no value is carried over from the case before.
        CRecordingCmdUI ui;
        ui.m_nID = c.id;
        // TRUE asks for items that nobody handles to be disabled; the case with id 999 depends on
        // it.
        ui.DoUpdate(&t, TRUE);
        EXPECT_EQ(ui.enabled, c.enabled) << c.id;
        EXPECT_EQ(ui.checked, c.checked) << c.id;
    }
}

namespace {

// Stores a 32-bit count followed by that many 32-bit values, a format small enough to spell out
// byte by byte in the tests.
class CNumbersDoc : public CDocument
{
public:
    std::vector<int> values;
    int deleted = 0;
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            // The cast fixes the count at four bytes, whatever the width of size_t.
            ar << static_cast<DWORD>(values.size());
            for (int v : values)
                ar << static_cast<LONG>(v);
        } else {
            DWORD n = 0;
            ar >> n;
            // The count is taken from the file as it is. If the file holds fewer values, the loop
            // ends through the exception that a short read throws.
            for (DWORD i = 0; i < n; ++i) {
                LONG v = 0;
                ar >> v;
                // Values are appended, so a load needs an empty list beforehand; DeleteContents is
                // what empties it.
                values.push_back(v);
            }
        }
    }
    void DeleteContents() override
    {
        values.clear();
        ++deleted;
    }
};

}  // namespace

TEST(DocumentCore, SaveWritesAtomicallyAndOpenReadsBack)
{
    CScriptedUI ui;
    CUIScope scope(&ui);
    const std::string dir = tesstest::NewDir("doc");
    const CString path = CString((dir + "/numbers.bin").c_str());

    CNumbersDoc doc;
    // The document is a local variable, so the framework must not delete it.
    doc.m_bAutoDelete = FALSE;
    doc.values = {7, -1};
    doc.SetModifiedFlag();
    ASSERT_TRUE(doc.DoSave(path));
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.GetTitle(), CString("numbers.bin"));
    // Count 2, then 7, then -1 as four FF bytes. The explicit length 12 is needed because the
    // literal contains zero bytes.
    EXPECT_EQ(tesstest::ReadFile(path.GetString()),
              std::string("\x02\0\0\0\x07\0\0\0\xFF\xFF\xFF\xFF", 12));

    CNumbersDoc again;
    again.m_bAutoDelete = FALSE;
    ASSERT_TRUE(again.OnOpenDocument(path));
    EXPECT_EQ(again.values, (std::vector<int>{7, -1}));
    // Neither the save nor the open showed a box.
    EXPECT_TRUE(ui.Messages().empty());
}

TEST(DocumentCore, ShortFileFailsTheOpenWithAMessage)
{
    CScriptedUI ui;
    CUIScope scope(&ui);
    const std::string dir = tesstest::NewDir("doc");
    const std::string path = dir + "/short.bin";
    // Claims five values but ends after two bytes of the first, so the count loads and the first
    // value fails.
    tesstest::WriteFile(path, std::string("\x05\0\0\0\x01\0", 6));
    CNumbersDoc doc;
    doc.m_bAutoDelete = FALSE;
    EXPECT_FALSE(doc.OnOpenDocument(path.c_str()));
    EXPECT_TRUE(doc.values.empty());
    EXPECT_FALSE(doc.IsModified());
    ASSERT_EQ(ui.Messages().size(), 1u);
    // Compares just the opening sentence, which is 24 characters long; what follows it is left
    // open.
    EXPECT_EQ(ui.Messages()[0].text.Left(24), CString("Failed to open document."));
}

TEST(DocumentCore, FailedOpenNeverLetsSaveOverwriteTheFileTheDocumentCameFrom)
{
    CScriptedUI ui;  // no file queued: a Save As dialog is cancelled
    CUIScope scope(&ui);
    const std::string dir = tesstest::NewDir("doc");
    const std::string good = dir + "/good.bin";
    const std::string bytes("\x01\0\0\0\x09\0\0\0", 8);
    tesstest::WriteFile(good, bytes);
    const std::string bad = dir + "/bad.bin";
    tesstest::WriteFile(bad, std::string("\x05\0\0\0\x01\0", 6));

    CNumbersDoc doc;
    doc.m_bAutoDelete = FALSE;
    ASSERT_TRUE(doc.OnOpenDocument(good.c_str()));
    // Gives the document the path that the failed open below has to take away.
    doc.SetPathName(good.c_str());
    EXPECT_FALSE(doc.OnOpenDocument(bad.c_str()));
    EXPECT_TRUE(doc.values.empty());
    // With the path gone, a plain save has no file to write to and must ask for one.
    EXPECT_TRUE(doc.GetPathName().IsEmpty());
    EXPECT_FALSE(doc.DoFileSave());  // asks for a name instead of writing over good.bin
    EXPECT_EQ(ui.FileRequests().size(), 1u);
    EXPECT_EQ(tesstest::ReadFile(good), bytes);
}

TEST(DocumentCore, SaveModifiedAsksAndFollowsTheAnswer)
{
    const std::string dir = tesstest::NewDir("doc");
    struct Case { int answer; BOOL result; bool written; };
    // Yes saves and lets the caller go on, No goes on without saving, Cancel tells the caller to
    // stop.
    const Case cases[] = {{IDYES, TRUE, true}, {IDNO, TRUE, false}, {IDCANCEL, FALSE, false}};
    int n = 0;
    for (const Case& c : cases) {
        CScriptedUI ui;
        CUIScope scope(&ui);
        // Each case gets its own name, f1.bin to f3.bin, so a file written for Yes can't be
        // mistaken for one written in a later case.
        const std::string path = dir + "/f" + std::to_string(++n) + ".bin";
        CNumbersDoc doc;
        doc.m_bAutoDelete = FALSE;
        doc.SetPathName(path.c_str());
        doc.values = {1};
        doc.SetModifiedFlag();
        ui.QueueAnswer(c.answer);
        EXPECT_EQ(doc.SaveModified(), c.result);
        ASSERT_EQ(ui.Messages().size(), 1u);
        EXPECT_EQ(ui.Messages()[0].text, CString("Save changes to f") + CString(std::to_string(n)) + ".bin?");
        EXPECT_EQ(ui.Messages()[0].type, MB_YESNOCANCEL | MB_ICONEXCLAMATION);
        // Counts on ReadFile giving an empty string for a file that was not created.
        EXPECT_EQ(!tesstest::ReadFile(path).empty(), c.written);
    }
}

TEST(DocumentCore, SaveAsCancelledKeepsTheDocumentModified)
{
    CScriptedUI ui;  // no file queued: the dialog is cancelled
    CUIScope scope(&ui);
    CNumbersDoc doc;
    doc.m_bAutoDelete = FALSE;
    doc.SetTitle("Untitled");
    doc.SetFileTypes("Numbers (*.bin)|*.bin||", "bin");
    doc.SetModifiedFlag();
    EXPECT_FALSE(doc.DoFileSave());
    EXPECT_TRUE(doc.IsModified());
    ASSERT_EQ(ui.FileRequests().size(), 1u);
    EXPECT_FALSE(ui.FileRequests()[0].bOpen);
    // The suggested name is the title joined with the default extension from SetFileTypes.
    EXPECT_EQ(ui.FileRequests()[0].strFileName, CString("Untitled.bin"));
    EXPECT_EQ(ui.FileRequests()[0].strDefExt, CString("bin"));
}
