// The steno tape view: key columns, the counter, the first-line formula, the links with the
// browser through hints 1003 and 1004, movement and the wheel, and fitting the font to a width.
#include "steno_tape_fixture.h"

#include "afx/registry.h"

using namespace tape;

namespace {

class TapeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegDeleteTree(HKEY_CURRENT_USER, "Software\\Veltrane\\Wrenfield");
        m_doc.m_bAutoDelete = FALSE;
    }
    void TearDown() override
    {
        for (CView* v : m_views)
            v->DestroyWindow();
        QApplication::processEvents();
    }
    template <class View>
    View* Make(int w = 300, int h = 600)
    {
        View* v = MakeView<View>(m_doc, w, h);
        if (v)
            m_views.push_back(v);
        return v;
    }
    CTranscriptDoc m_doc;
    std::vector<CView*> m_views;
};

// A hint as the browser sends it after its caret moved.
void BrowserLink(CTranscriptDoc& doc, CView* browser, int first, int last, int current)
{
    CHintUpdateStenoWindowLink hint(first, last, current);
    doc.UpdateAllViews(browser, WREN_HINT_STENO_WINDOW_LINK, &hint);
}

}  // namespace

TEST_F(TapeTest, EachKeyInItsOwnColumn)
{
    const char* strokes[] = {"KAT", "STKPWHR", "AO*EU", "-FRPBLGTSDZ", "TKPWRAEUT", "S-Z"};
    for (const char* s : strokes)
        m_doc.AppendStroke(Stroke(s), -1);
    auto* view = Make<CTranscriptStenoView>();
    ASSERT_NE(view, nullptr);
    view->SetShowTimeHeader(0);
    const auto ops = Paint(view);
    const int w = view->GetKeyCharWidth();
    ASSERT_GT(w, 0);
    const auto lines = KeyLines(ops, w);
    ASSERT_EQ(lines.size(), std::size(strokes));
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], Columns(Stroke(strokes[i]).GetStrSpaced(0))) << strokes[i];
    // The steno order of the columns: S- before T- ... before -Z, 24 in all.
    const CString row = view->GetKeyRow();
    EXPECT_EQ(row.GetLength(), 24);
    EXPECT_LT(row.Find('S'), row.Find('T'));
    EXPECT_LT(row.Find('*'), row.Find('E'));
    EXPECT_EQ(row.Right(1), "Z");
    EXPECT_EQ(lines[0].begin()->first, row.Find('K'));
    EXPECT_TRUE(Drew(ops, "Stroke 1 of 6"));
}

TEST_F(TapeTest, EmptyLessonShowsStrokeOneOfZero)
{
    auto* view = Make<CTranscriptStenoView>();
    ASSERT_NE(view, nullptr);
    for (int header : {0, 1}) {
        view->SetShowTimeHeader(header);
        const auto ops = Paint(view);
        EXPECT_TRUE(Drew(ops, "No strokes")) << header;
        EXPECT_TRUE(KeyLines(ops, std::max(1, view->GetKeyCharWidth())).empty());
    }
}

TEST(TapeFirstLine, KeepsTheSelectionAndTheCurrentStrokeInView)
{
    const struct
    {
        int start, end, current, count, visible, first;
    } cases[] = {
        {0, -1, 0, 0, 10, 0},     // empty track
        {50, 50, 50, 100, 10, 46}, // a stroke in the middle: 4 lines above it
        {95, 95, 95, 100, 10, 90}, // near the end: the last page
        {10, 30, 30, 100, 10, 20}, // a long selection: the current stroke at the bottom
        {20, 20, 5, 100, 10, 5},   // current above the first line
        {3, 3, 3, 5, 10, 0},       // fewer strokes than lines
        {0, 0, 0, 100, 10, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CTranscriptStenoView::CalcTapeFirstLine(c.start, c.end, c.current, c.count, c.visible), c.first)
            << c.start << ".." << c.end << " current " << c.current << " of " << c.count;
}

TEST_F(TapeTest, FollowsTheBrowserAndLinksBack)
{
    for (int i = 0; i < 40; ++i)
        m_doc.AppendStroke(Stroke(i % 2 ? "KAT" : "TKOG"), -1);
    auto* browser = Make<CSpyView>();
    auto* view = Make<CTranscriptStenoView>();
    ASSERT_NE(view, nullptr);
    view->SetShowTimeHeader(0);
    Paint(view);

    // The browser's caret moved onto strokes 12 to 14: the tape selects them and marks them.
    BrowserLink(m_doc, browser, 12, 14, 14);
    EXPECT_EQ(view->GetSelStart(), 12);
    EXPECT_EQ(view->GetSelEnd(), 14);
    EXPECT_EQ(view->GetCurrent(), 14);
    EXPECT_EQ(view->GetTimeStroke(), 14);
    const auto ops = Paint(view);
    EXPECT_TRUE(Drew(ops, "Stroke 13 of 40"));
    EXPECT_LE(view->GetFirstLine(), 12);
    EXPECT_GT(view->GetFirstLine() + view->GetVisibleLineCount(), 14);

    // Moving on the tape tells the browser (hint 1004, from the tape).
    browser->m_hints.clear();
    view->LineDown();
    ASSERT_FALSE(browser->m_hints.empty());
    const auto& h = browser->m_hints.back();
    EXPECT_EQ(h.hint, WREN_HINT_EDIT_WINDOW_LINK);
    EXPECT_EQ(h.sender, view);
    EXPECT_EQ((std::vector<int>{h.first, h.last, h.current}), (std::vector<int>{15, 15, 15}));

    // Movement is clamped to the track; the selection collapses onto the current stroke.
    const struct
    {
        std::function<void()> move;
        int start, end, current;
    } moves[] = {
        {[&] { view->MoveUp(100); }, 0, 0, 0},
        {[&] { view->ExtendDown(); }, 0, 1, 1},
        {[&] { view->ExtendDown(); }, 0, 2, 2},
        {[&] { view->ExtendUp(); }, 0, 1, 1},
        {[&] { view->MoveDown(100); }, 39, 39, 39},
        {[&] { view->ExtendUp(); }, 38, 39, 38},
        {[&] { EXPECT_EQ(view->ShiftSelection(1), 0); }, 38, 39, 38},
        {[&] { EXPECT_EQ(view->ShiftSelection(-2), 1); }, 36, 37, 36},
        {[&] { view->SetSelectionLength(5); }, 36, 39, 39},
    };
    for (size_t i = 0; i < std::size(moves); ++i) {
        moves[i].move();
        EXPECT_EQ((std::vector<int>{view->GetSelStart(), view->GetSelEnd(), view->GetCurrent()}),
                  (std::vector<int>{moves[i].start, moves[i].end, moves[i].current}))
            << "move " << i;
    }

    // A hint without link: nothing selected, the end of the track in view.
    m_doc.UpdateAllViews(browser, WREN_HINT_STENO_WINDOW_LINK, nullptr);
    EXPECT_EQ(view->GetSelStart(), 0);
    EXPECT_EQ(view->GetSelEnd(), -1);
}

TEST_F(TapeTest, WheelNotchesAccumulate)
{
    for (int i = 0; i < 30; ++i)
        m_doc.AppendStroke(Stroke("KAT"), -1);
    auto* view = Make<CTranscriptStenoView>();
    ASSERT_NE(view, nullptr);
    const int lines = QApplication::wheelScrollLines() > 0 ? QApplication::wheelScrollLines() : 3;
    const struct
    {
        short delta;
        int current;
    } steps[] = {{-60, 0}, {-59, 0}, {-1, lines}, {-240, 3 * lines}, {100, 3 * lines}, {20, 2 * lines}};
    for (const auto& s : steps) {
        view->OnMouseWheel(0, s.delta, CPoint());
        EXPECT_EQ(view->GetCurrent(), s.current) << s.delta;
    }
}

TEST_F(TapeTest, FitFontToWidthEndsForEveryWidth)
{
    auto* view = Make<CTranscriptStenoView>();
    ASSERT_NE(view, nullptr);
    int previous = 0;
    for (int width : {-500, -1, 0, 1, 15, 16, 40, 120, 300, 600, 1200, 5000}) {
        const int device = view->FitFontToWidth(width);
        const int height = -view->GetFontSize();
        EXPECT_GE(height, CTranscriptStenoView::kMinFontHeight) << width;
        EXPECT_LE(height, CTranscriptStenoView::kMaxFontHeight) << width;
        EXPECT_EQ(device, view->GetStenoColumnWidth());
        EXPECT_GE(device, 15) << width;
        // Wider columns never get a smaller font; a column the font can fill is not overrun.
        EXPECT_GE(height, previous) << width;
        previous = height;
        if (width >= 300) {
            EXPECT_LE(device, width + 1) << width;
        }
    }
}

TEST_F(TapeTest, GoToTimeSelectsTheFirstStrokeAtOrAfterIt)
{
    const int times[][3] = {{10, 0, 0}, {10, 0, 30}, {10, 1, 10}, {11, 0, 5}};
    for (const auto& t : times) {
        CStroke s = Stroke("KAT");
        s.SetTimeStamp(CTime32(2026, 3, 2, t[0], t[1], t[2]));
        m_doc.AppendStroke(s, -1);
    }
    auto* view = Make<CTranscriptStenoView>();
    ASSERT_NE(view, nullptr);
    const struct
    {
        int h, m, s, stroke;
    } cases[] = {
        {9, 0, 0, 0},  {10, 0, 0, 0}, {10, 0, 1, 1}, {10, 1, 0, 2},
        {10, 0, 40, 2},  // a later minute with fewer seconds still counts as later
        {10, 59, 59, 3}, {11, 0, 5, 3}, {11, 0, 6, 4},  // after the last stroke: the stroke count
    };
    for (const auto& c : cases) {
        view->GoToTime(c.h, c.m, c.s);
        EXPECT_EQ(view->GetSelStart(), c.stroke) << c.h << ":" << c.m << ":" << c.s;
        EXPECT_EQ(view->GetCurrent(), c.stroke);
        EXPECT_EQ(view->GetTimeStroke(), c.stroke);
    }
}
