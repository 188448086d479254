#include "dbview_fixture.h"
#include "dbview/ViewTableCore.h"

#include <vector>

namespace {

// Records every drawing call; rows are 16 units high.
class CRecordingTableDC : public ITableDC {
public:
    int GetRowHeight() override { return 16; }
    void TextOut(int x, int y, const CString& text) override { Log("text %d %d %s", x, y, text.GetString()); }
    void FillSolidRect(const CRect& r, COLORREF c) override {
        Log("fill %d %d %d %d %06X", r.left, r.top, r.right, r.bottom, static_cast<unsigned>(c));
    }
    void InvertRect(const CRect& r) override { Log("invert %d %d", r.top, r.bottom); }
    void DrawFocusRect(const CRect& r) override { Log("focus %d %d", r.top, r.bottom); }
    void DrawSunkenEdge(const CRect&) override { Log("edge"); }
    void Line(int x1, int y1, int x2, int y2) override { Log("line %d %d %d %d", x1, y1, x2, y2); }
    std::vector<CString> calls;

private:
    void Log(const char* fmt, ...) __attribute__((format(printf, 2, 3))) {
        va_list ap;
        va_start(ap, fmt);
        CString s;
        s.FormatV(fmt, ap);
        va_end(ap);
        calls.push_back(s);
    }
};

class CTestTable : public CViewTableCore {
public:
    void DisplayRecord(ITableDC* pDC, int y) override {
        pDC->TextOut(3, y, static_cast<CRowsRecordset*>(m_pSet)->Steno());
    }
    void Edit() override { ++edits; }
    void Add() override { ++adds; }
    void OnHeaderLButtonDown(int x) override { headerClicks.push_back(x); }

    // Paints and returns the texts of the rows painted and the marked row's rectangle.
    std::vector<CString> Paint() {
        dc.calls.clear();
        OnDraw(&dc);
        std::vector<CString> rows;
        for (const auto& c : dc.calls)
            if (c.Left(5) == "text ") {
                const int a = c.Find(' ', 5);
                rows.push_back(c.Mid(c.Find(' ', a + 1) + 1));
            }
        return rows;
    }
    CString Marked() const {
        for (const auto& c : dc.calls)
            if (c.Left(7) == "invert " || c.Left(6) == "focus ") return c;
        return "";
    }

    CRect client{0, 0, 200, 83};  // five rows of 16
    bool focus = true;
    int vpos = 0;
    int erases = 0;
    int edits = 0;
    int adds = 0;
    std::vector<int> headerClicks;
    CRecordingTableDC dc;

protected:
    CRect GetClientRect() const override { return client; }
    BOOL HasFocus() const override { return focus; }
    void Invalidate(BOOL bErase) override { erases += bErase ? 1 : 0; }
    void SetVScrollPos(int pos) override { vpos = pos; }
    ITableDC* GetWindowDC() override { return &dc; }
};

class DbViewTable : public ::testing::Test {
protected:
    void Open(int rows) {
        const std::string dir = tesstest::NewDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        MakeRows(db, dir + "/d.dct", rows);
        rs.OpenRows();
        view.m_pSet = &rs;
        view.Top();
        view.Paint();
    }
    CString Steno() { return rs.Steno(); }
    CDaoDatabase db;
    CRowsRecordset rs{&db};
    CTestTable view;
};

std::vector<CString> Rows(int from, int to) {
    std::vector<CString> v;
    for (int i = from; i <= to; ++i) {
        CString s;
        s.Format("R%02d", i);
        v.push_back(s);
    }
    return v;
}

}  // namespace

TEST_F(DbViewTable, PaintsNotOpenAndEmpty) {
    EXPECT_EQ(view.Paint(), std::vector<CString>{"Table is not open"});
    Open(0);
    EXPECT_EQ(view.Paint(), std::vector<CString>{"Table is empty"});
    view.LineDown();  // navigation does nothing
    view.Bottom();
    EXPECT_EQ(view.m_nSel, 0);
}

TEST_F(DbViewTable, PagesScrollsAndSelects) {
    Open(12);
    EXPECT_EQ(view.Paint(), Rows(0, 4));
    EXPECT_EQ(view.m_nRowsPerPage, 5);
    EXPECT_EQ(view.Marked(), "invert 3 19");
    view.focus = false;
    view.Paint();
    EXPECT_EQ(view.Marked(), "focus 3 19");
    view.focus = true;
    EXPECT_EQ(Steno(), "R05");  // the recordset is left on the row after the page

    for (int i = 0; i < 4; ++i) view.LineDown();
    EXPECT_EQ(view.m_nSel, 4);
    EXPECT_EQ(view.Paint(), Rows(0, 4));
    view.LineDown();  // on the last row: scrolls one row
    EXPECT_EQ(view.Paint(), Rows(1, 5));
    EXPECT_EQ(view.m_nTopRow, 1);
    EXPECT_EQ(view.vpos, 2);

    view.PageDown();
    EXPECT_EQ(view.Paint(), Rows(5, 9));
    view.PageDown();  // past the end: the last full page, last row selected
    EXPECT_EQ(view.Paint(), Rows(7, 11));
    EXPECT_EQ(view.m_nTopRow, 7);
    EXPECT_EQ(view.m_nSel, 4);
    EXPECT_EQ(view.vpos, 3);
    view.PageDown();
    EXPECT_EQ(view.Paint(), Rows(7, 11));

    view.PageUp();
    EXPECT_EQ(view.Paint(), Rows(3, 7));
    view.PageUp();  // on the first page: top row selected
    EXPECT_EQ(view.Paint(), Rows(0, 4));
    EXPECT_EQ(view.m_nSel, 0);
    EXPECT_EQ(view.vpos, 1);
    view.LineUp();
    EXPECT_EQ(view.Paint(), Rows(0, 4));

    view.Bottom();
    EXPECT_EQ(view.Paint(), Rows(7, 11));
    EXPECT_EQ(view.m_nSel, 4);
    view.Top();
    EXPECT_EQ(view.Paint(), Rows(0, 4));
    EXPECT_EQ(view.m_nTopRow, 0);
}

TEST_F(DbViewTable, ShortTableAndHeader) {
    Open(3);
    view.m_nSel = 4;
    EXPECT_EQ(view.Paint(), Rows(0, 2));
    EXPECT_EQ(view.m_nSel, 2);  // moved up to the last row
    EXPECT_EQ(view.Marked(), "invert 35 51");
    EXPECT_EQ(Steno(), "R02");  // the recordset ends on the last row
    view.Bottom();
    EXPECT_EQ(view.Paint(), Rows(0, 2));
    EXPECT_EQ(view.m_nSel, 2);
    EXPECT_EQ(view.m_nTopRow, 0);

    view.m_bShowHeader = TRUE;
    view.Paint();
    EXPECT_EQ(view.m_nHeaderHeight, 16);
    EXPECT_EQ(view.m_nRowsPerPage, 4);
    EXPECT_EQ(view.dc.calls[1], "fill 0 0 200 19 C0C0C0");
    EXPECT_EQ(view.dc.calls[2], "line 0 18 200 18");
    EXPECT_EQ(view.RowRect(0).top, 19);
}

TEST_F(DbViewTable, KeysAndTheDeletePrompt) {
    CScriptedUI ui;
    IUserInterface* old = AfxGetUI();
    AfxSetUI(&ui);
    Open(8);
    struct Key {
        UINT ch;
        BOOL ctrl, shift;
    };
    for (Key k : {Key{tessview::kVkSpace, 0, 0}, Key{'E', 0, 0}}) EXPECT_TRUE(view.OnKeyDown(k.ch, k.ctrl, k.shift));
    EXPECT_EQ(view.edits, 2);
    EXPECT_TRUE(view.OnKeyDown(tessview::kVkInsert, 0, 0));
    EXPECT_TRUE(view.OnKeyDown('A', 0, 0));
    EXPECT_EQ(view.adds, 2);
    EXPECT_FALSE(view.OnKeyDown('Q', 0, 0));
    EXPECT_TRUE(view.OnKeyDown('M', 0, 0));
    EXPECT_EQ(view.m_nSel, 1);
    EXPECT_TRUE(view.OnKeyDown('I', 0, 0));
    EXPECT_EQ(view.m_nSel, 0);
    EXPECT_TRUE(view.OnKeyDown('M', 0, TRUE));  // page down
    EXPECT_EQ(view.Paint(), Rows(3, 7));
    EXPECT_TRUE(view.OnKeyDown(tessview::kVkHome, 0, 0));
    view.Paint();

    // Delete asks; No keeps the row.
    ui.QueueAnswer(IDNO);
    EXPECT_TRUE(view.OnKeyDown(tessview::kVkDelete, 0, 0));
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0].text, "Delete the selected entry\nAre you Sure?");
    EXPECT_EQ(ui.Messages()[0].type & 0xF, MB_YESNO);
    EXPECT_EQ(rs.GetRecordCount(), 8);
    // Yes deletes; the selected top row's successor becomes the top row.
    ui.QueueAnswer(IDYES);
    view.OnKeyDown('D', 0, 0);
    EXPECT_EQ(view.Paint(), Rows(1, 5));
    // Ctrl+Delete deletes without asking.
    view.LineDown();
    view.OnKeyDown(tessview::kVkDelete, TRUE, 0);
    EXPECT_EQ(ui.Messages().size(), 2u);
    EXPECT_EQ(view.Paint(), (std::vector<CString>{"R01", "R03", "R04", "R05", "R06"}));
    EXPECT_GT(view.erases, 0);
    AfxSetUI(old);
}

TEST_F(DbViewTable, DeletingTheOnlyRowOfTheLastPage) {
    Open(6);
    view.Bottom();
    view.Paint();
    view.Scroll(1);  // the last row alone at the top
    view.m_nSel = 0;
    EXPECT_EQ(view.Paint(), Rows(1, 5));
    view.m_nSel = 0;
    view.Scroll(4);
    EXPECT_EQ(view.Paint(), Rows(1, 5));
    // Delete every row through the view: nothing is left and it says so.
    for (int i = 0; i < 6; ++i) {
        view.Paint();
        view.Delete(0);
    }
    EXPECT_EQ(view.Paint(), std::vector<CString>{"Table is empty"});
}

TEST_F(DbViewTable, MouseWheelAndScrollBar) {
    Open(20);
    view.Paint();
    // A right click in the header band does nothing; a left click there goes to the header.
    view.m_bShowHeader = TRUE;
    view.Paint();
    EXPECT_TRUE(view.OnButtonDown(FALSE, CPoint(40, 5)));
    EXPECT_TRUE(view.headerClicks.empty());
    EXPECT_TRUE(view.OnButtonDown(TRUE, CPoint(40, 5)));
    EXPECT_EQ(view.headerClicks, std::vector<int>{40});
    view.OnLButtonDblClk(CPoint(40, 5));
    EXPECT_EQ(view.edits, 0);
    // A click on the third row selects it; a double click there edits.
    EXPECT_TRUE(view.OnButtonDown(TRUE, CPoint(40, 2 + 16 + 2 * 16 + 5)));
    EXPECT_EQ(view.m_nSel, 2);
    view.OnLButtonDblClk(CPoint(40, 60));
    EXPECT_EQ(view.edits, 1);

    // Two half notches make one notch of three rows down.
    view.OnMouseWheel(-60);
    EXPECT_EQ(view.m_nTopRow, 0);
    view.OnMouseWheel(-60);
    EXPECT_EQ(view.m_nTopRow, 3);
    EXPECT_EQ(view.m_nWheelDelta, 0);
    view.Paint();
    view.OnMouseWheel(250);  // two notches up, 10 left over
    EXPECT_EQ(view.m_nTopRow, 0);
    EXPECT_EQ(view.m_nWheelDelta, 10);

    view.OnVScroll(tessview::kSbThumbPosition, 3);
    EXPECT_EQ(view.vpos, 3);
    EXPECT_EQ(view.Paint(), Rows(16, 19));
    view.OnVScroll(tessview::kSbThumbPosition, 2);
    EXPECT_EQ(view.vpos, 3);
    view.OnVScroll(tessview::kSbTop, 0);
    EXPECT_EQ(view.Paint(), Rows(0, 3));
    view.OnVScroll(tessview::kSbLineDown, 0);
    EXPECT_EQ(view.m_nSel, 1);
}
