#include "dbview_fixture.h"
#include "dbview/ViewTable.h"
#include "dbview/ViewTableCore.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyleHints>
#include <QWheelEvent>

#include <cstdarg>
#include <vector>

namespace {

// Height of a row with the recording context's default font.
int RowHeight() {
    CRecordingDC dc;
    TEXTMETRIC tm{};
    dc.GetTextMetrics(&tm);
    return tm.tmHeight + tm.tmExternalLeading;
}

const int R = RowHeight();

class CTestTable : public CViewTableCore {
public:
    void DisplayRecord(CDC* pDC, int y) override {
        pDC->TextOut(3, y, static_cast<CRowsRecordset*>(m_pSet)->Steno());
    }
    void Edit() override { ++edits; }
    void Add() override { ++adds; }
    void OnHeaderLButtonDown(int x) override { headerClicks.push_back(x); }

    // Paints and returns the texts of the rows painted and the marked row's rectangle.
    std::vector<CString> Paint() {
        dc.Clear();
        PaintTable(&dc);
        std::vector<CString> rows;
        for (const auto& op : dc.m_ops)
            if (op.kind == CDrawOp::Text) rows.push_back(op.text);
        return rows;
    }
    // "invert top bottom" or "focus top bottom" of the marked row.
    CString Marked() const {
        CString s;
        for (const auto& op : dc.m_ops) {
            const CRect& r = op.logical;
            if (op.kind == CDrawOp::Frame) s.Format("focus %d %d", r.top, r.bottom);
            if (op.kind == CDrawOp::Fill && r.left == 0 && r.right == 200 && r.top >= 3 && r.Height() > 1)
                s.Format("invert %d %d", r.top, r.bottom);
        }
        return s;
    }
    const CDrawOp* FindOp(CDrawOp::Kind kind, int top) const {
        for (const auto& op : dc.m_ops)
            if (op.kind == kind && op.logical.top == top && (kind != CDrawOp::Fill || (op.logical.Height() > 1 && op.logical.Width() > 1)))
                return &op;
        return nullptr;
    }

    CRect client{0, 0, 200, 5 * R + 3};  // five rows
    bool focus = true;
    int vpos = 0;
    int erases = 0;
    int edits = 0;
    int adds = 0;
    std::vector<int> headerClicks;
    CRecordingDC dc;

protected:
    CRect HostClientRect() const override { return client; }
    BOOL HostHasFocus() const override { return focus; }
    void HostInvalidate(BOOL bErase) override { erases += bErase ? 1 : 0; }
    void HostSetVScrollPos(int pos) override { vpos = pos; }
    CDC* HostGetDC() override { return &dc; }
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
    CString want;
    want.Format("invert 3 %d", 3 + R);
    EXPECT_EQ(view.Marked(), want);
    view.focus = false;
    view.Paint();
    want.Format("focus 3 %d", 3 + R);
    EXPECT_EQ(view.Marked(), want);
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
    CString want;
    want.Format("invert %d %d", 3 + 2 * R, 3 + 3 * R);
    EXPECT_EQ(view.Marked(), want);
    EXPECT_EQ(Steno(), "R02");  // the recordset ends on the last row
    view.Bottom();
    EXPECT_EQ(view.Paint(), Rows(0, 2));
    EXPECT_EQ(view.m_nSel, 2);
    EXPECT_EQ(view.m_nTopRow, 0);

    view.m_bShowHeader = TRUE;
    view.Paint();
    EXPECT_EQ(view.m_nHeaderHeight, R);
    EXPECT_EQ(view.m_nRowsPerPage, 4);
    const CDrawOp* band = view.FindOp(CDrawOp::Fill, 0);
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->logical.right, 200);
    EXPECT_EQ(band->logical.bottom, 3 + R);
    EXPECT_NE(view.FindOp(CDrawOp::Line, 2 + R), nullptr);
    EXPECT_EQ(view.RowRect(0).top, 3 + R);
}

TEST_F(DbViewTable, LastRowWholeAndTheHeaderKeepsItsColours) {
    // A header that sets its own background colour for its labels.
    class CGreyHeader : public CTestTable {
    public:
        void DrawHeader(CDC* pDC, int& y) override {
            CViewTableCore::DrawHeader(pDC, y);
            pDC->SetBkColor(RGB(192, 192, 192));
            pDC->SetTextColor(RGB(0, 0, 128));
            pDC->TextOut(3, 3, "STENO");
        }
    } grid;
    grid.m_pSet = &rs;
    Open(12);
    grid.m_bShowHeader = TRUE;
    // One pixel short of five rows below the header and the top margin: four rows, all whole.
    grid.client = CRect(0, 0, 200, 3 + R + 5 * R - 1);
    grid.Top();
    const std::vector<CString> rows = grid.Paint();
    EXPECT_EQ(grid.m_nRowsPerPage, 4);
    ASSERT_EQ(rows.size(), 5u);  // the header label and four rows
    EXPECT_LE(grid.RowRect(grid.m_nRowsShown - 1).bottom, grid.client.bottom);
    // The rows are drawn on the window colour in the window-text colour, not the header's.
    for (const CDrawOp& op : grid.dc.TextOps()) {
        if (op.text == "STENO") {
            EXPECT_EQ(op.bkColor, RGB(192, 192, 192));
            continue;
        }
        EXPECT_EQ(op.bkColor, GetSysColor(COLOR_WINDOW)) << op.text;
        EXPECT_EQ(op.textColor, GetSysColor(COLOR_WINDOWTEXT)) << op.text;
    }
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
    for (Key k : {Key{tessview::kVkSpace, 0, 0}, Key{'E', 0, 0}}) EXPECT_TRUE(view.HandleKeyDown(k.ch, k.ctrl, k.shift));
    EXPECT_EQ(view.edits, 2);
    EXPECT_TRUE(view.HandleKeyDown(tessview::kVkInsert, 0, 0));
    EXPECT_TRUE(view.HandleKeyDown('A', 0, 0));
    EXPECT_EQ(view.adds, 2);
    EXPECT_FALSE(view.HandleKeyDown('Q', 0, 0));
    EXPECT_TRUE(view.HandleKeyDown('M', 0, 0));
    EXPECT_EQ(view.m_nSel, 1);
    EXPECT_TRUE(view.HandleKeyDown('I', 0, 0));
    EXPECT_EQ(view.m_nSel, 0);
    EXPECT_TRUE(view.HandleKeyDown('M', 0, TRUE));  // page down
    EXPECT_EQ(view.Paint(), Rows(3, 7));
    EXPECT_TRUE(view.HandleKeyDown(tessview::kVkHome, 0, 0));
    view.Paint();

    // Delete asks; No keeps the row.
    ui.QueueAnswer(IDNO);
    EXPECT_TRUE(view.HandleKeyDown(tessview::kVkDelete, 0, 0));
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0].text, "Delete the selected entry\nAre you Sure?");
    EXPECT_EQ(ui.Messages()[0].type & 0xF, MB_YESNO);
    EXPECT_EQ(rs.GetRecordCount(), 8);
    // Yes deletes; the selected top row's successor becomes the top row.
    ui.QueueAnswer(IDYES);
    view.HandleKeyDown('D', 0, 0);
    EXPECT_EQ(view.Paint(), Rows(1, 5));
    // Ctrl+Delete deletes without asking.
    view.LineDown();
    view.HandleKeyDown(tessview::kVkDelete, TRUE, 0);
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
    EXPECT_TRUE(view.HandleButtonDown(FALSE, CPoint(40, 5)));
    EXPECT_TRUE(view.headerClicks.empty());
    EXPECT_TRUE(view.HandleButtonDown(TRUE, CPoint(40, 5)));
    EXPECT_EQ(view.headerClicks, std::vector<int>{40});
    view.HandleDblClk(CPoint(40, 5));
    EXPECT_EQ(view.edits, 0);
    // A click on the third row selects it; a double click there edits.
    EXPECT_TRUE(view.HandleButtonDown(TRUE, CPoint(40, 2 + R + 2 * R + 1)));
    EXPECT_EQ(view.m_nSel, 2);
    view.HandleDblClk(CPoint(40, 2 + R + 2 * R + 1));
    EXPECT_EQ(view.edits, 1);

    // Two half notches make one notch of three rows down.
    view.HandleMouseWheel(-60);
    EXPECT_EQ(view.m_nTopRow, 0);
    view.HandleMouseWheel(-60);
    EXPECT_EQ(view.m_nTopRow, 3);
    EXPECT_EQ(view.m_nWheelDelta, 0);
    view.Paint();
    view.HandleMouseWheel(250);  // two notches up, 10 left over
    EXPECT_EQ(view.m_nTopRow, 0);
    EXPECT_EQ(view.m_nWheelDelta, 10);

    view.HandleVScroll(tessview::kSbThumbPosition, 3);
    EXPECT_EQ(view.vpos, 3);
    EXPECT_EQ(view.Paint(), Rows(16, 19));
    view.HandleVScroll(tessview::kSbThumbPosition, 2);
    EXPECT_EQ(view.vpos, 3);
    view.HandleVScroll(tessview::kSbTop, 0);
    EXPECT_EQ(view.Paint(), Rows(0, 3));
    view.HandleVScroll(tessview::kSbLineDown, 0);
    EXPECT_EQ(view.m_nSel, 1);
}

TEST(DbViewTableView, ViewPaintsThroughTheGrid) {
    const std::string dir = tesstest::NewDir("viewtable-view");
    CDaoDatabase db;
    MakeRows(db, dir + "/d.dct", 0);
    CRowsRecordset rs(&db);
    CViewTable view;
    CRecordingDC dc;
    view.OnDraw(&dc);
    ASSERT_EQ(dc.TextOps().size(), 1u);
    EXPECT_EQ(dc.TextOps()[0].text, "Table is not open");
    rs.OpenRows();
    view.m_pSet = &rs;
    dc.Clear();
    view.OnDraw(&dc);
    ASSERT_EQ(dc.TextOps().size(), 1u);
    EXPECT_EQ(dc.TextOps()[0].text, "Table is empty");
    MSG msg{};
    msg.message = WM_KEYDOWN;
    msg.wParam = tessview::kVkDown;
    EXPECT_TRUE(view.PreTranslateMessage(&msg));  // nothing to move on an empty table
    EXPECT_EQ(view.m_nSel, 0);
}

class CStenoViewTable : public CViewTable {
public:
    void DisplayRecord(CDC* pDC, int y) override { pDC->TextOut(3, y, static_cast<CRowsRecordset*>(m_pSet)->Steno()); }
};

// Real input events for a view's window: they pass the framework's message routing.
void Key(CWnd* pWnd, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(pWnd->GetWidget(), &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(pWnd->GetWidget(), &release);
}

void Click(QWidget* w, QPoint at) {
    const QPointF local(at);
    const QPointF global(w->mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

void Wheel(CWnd* pWnd, int delta) {
    QWidget* w = pWnd->GetWidget();
    const QPointF at(10, 10);
    QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                  false);
    QApplication::sendEvent(w, &e);
}

struct ViewWindow {
    explicit ViewWindow(const char* name, int rows) {
        MakeRows(db, tesstest::NewDir(name) + "/d.dct", rows);
        rs.OpenRows();
        view = new CStenoViewTable;  // a view deletes itself when its window goes
    }
    ~ViewWindow() {
        if (view->GetSafeHwnd()) view->DestroyWindow();
        else delete view;
    }
    CString TopText() {
        CRecordingDC dc;
        view->OnDraw(&dc);
        return dc.TextOps().empty() ? CString() : dc.TextOps()[0].text;
    }
    CDaoDatabase db;
    CRowsRecordset rs{&db};
    CStenoViewTable* view;
};

TEST(DbViewTableView, WindowMessagesReachTheGrid) {
    ViewWindow w("viewtable-window", 12);
    CStenoViewTable* view = w.view;
    ASSERT_TRUE(view->Create(nullptr, "", WS_VISIBLE, CRect(0, 0, 200, 5 * R + 3), nullptr, 1));
    CRect client;
    view->GetClientRect(&client);
    ASSERT_EQ(client.Height(), 5 * R + 3) << client.Width();
    view->m_pSet = &w.rs;
    view->OnInitialUpdate();
    view->Top();
    CRecordingDC dc;
    view->OnDraw(&dc);
    ASSERT_EQ(dc.TextOps().size(), 5u);
    EXPECT_EQ(view->m_nRowsPerPage, 5);
    Key(view, Qt::Key_Down);
    EXPECT_EQ(view->m_nSel, 1);
    Key(view, Qt::Key_PageDown);
    EXPECT_EQ(w.TopText(), "R04");
    EXPECT_EQ(view->GetVScrollBoxPos(), 2);
    Click(view->GetWidget(), QPoint(10, 2 + 3 * R + 1));
    EXPECT_EQ(view->m_nSel, 3);
    Key(view, Qt::Key_End);
    EXPECT_EQ(view->GetVScrollBoxPos(), 3);
}

TEST(DbViewTableView, ScrollBarAndWheelMoveThePage) {
    ViewWindow w("viewtable-scroll", 30);
    CStenoViewTable* view = w.view;
    ASSERT_TRUE(view->Create(nullptr, "", WS_VISIBLE | WS_VSCROLL, CRect(0, 0, 200, 5 * R + 3), nullptr, 1));
    view->m_pSet = &w.rs;
    view->OnInitialUpdate();
    auto* bar = qobject_cast<QScrollBar*>(view->GetScrollBarWidget(SB_VERT));
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    int lo = 0, hi = 0;
    view->GetScrollRange(SB_VERT, &lo, &hi);
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 3);
    view->Top();
    EXPECT_EQ(w.TopText(), "R00");
    EXPECT_EQ(view->GetScrollPos(SB_VERT), 1);
    const auto shown = [&] {
        EXPECT_EQ(view->GetScrollPos(SB_VERT), view->GetVScrollBoxPos());
        EXPECT_EQ(bar->value(), view->GetVScrollBoxPos());
    };

    // Line down moves the selection, then the page once the selection is on the last row.
    for (int i = 0; i < 4; ++i) view->SendMessage(WM_VSCROLL, MAKELONG(SB_LINEDOWN, 0));
    EXPECT_EQ(view->m_nSel, 4);
    EXPECT_EQ(w.TopText(), "R00");
    view->SendMessage(WM_VSCROLL, MAKELONG(SB_LINEDOWN, 0));
    EXPECT_EQ(view->m_nTopRow, 1);
    EXPECT_EQ(w.TopText(), "R01");
    EXPECT_EQ(view->GetVScrollBoxPos(), 2);
    shown();

    // The bar's own page-down action arrives as WM_VSCROLL.
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(view->m_nTopRow, 5);
    EXPECT_EQ(w.TopText(), "R05");
    shown();

    // A press on the bar belongs to the bar: it does not select the row beside it.
    const int sel = view->m_nSel;
    ASSERT_NE(sel, (bar->height() / 2 - 2) / R);
    Click(bar, QPoint(bar->width() / 2, bar->height() / 2));
    EXPECT_EQ(view->m_nSel, sel);
    shown();

    // Wheel: a notch towards the user scrolls down by the lines of one notch; away scrolls up.
    const int lines = QGuiApplication::styleHints()->wheelScrollLines();
    const int top = view->m_nTopRow;
    Wheel(view, -120);
    EXPECT_EQ(view->m_nTopRow, top + lines);
    shown();
    Wheel(view, 60);
    EXPECT_EQ(view->m_nTopRow, top + lines);
    Wheel(view, 60);
    EXPECT_EQ(view->m_nTopRow, top);

    // Bottom and a thumb dropped at the top.
    view->SendMessage(WM_VSCROLL, MAKELONG(SB_BOTTOM, 0));
    EXPECT_EQ(w.TopText(), "R25");
    EXPECT_EQ(view->GetScrollPos(SB_VERT), 3);
    shown();
    view->SendMessage(WM_VSCROLL, MAKELONG(SB_THUMBPOSITION, 1));
    EXPECT_EQ(w.TopText(), "R00");
    EXPECT_EQ(view->GetScrollPos(SB_VERT), 1);
    shown();
}
