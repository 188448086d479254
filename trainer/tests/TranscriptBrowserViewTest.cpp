// The lesson browser on a real lesson in the running trainer: the page column as a recording
// context receives it (line numbers, page rules, time stamps), the caret commands, and the hints
// that keep the steno views on the caret's strokes.
#include "wren_fixture.h"

#include "StenoWindowLinkHints.h"
#include "model/TessPageProp.h"
#include "model/TessString.h"
#include "model/TessStringGroup.h"

#include <algorithm>

using namespace wren;

namespace {

std::vector<CString> Paragraphs(int n)
{
    static const char* const kWords[] = {"One two three.", "Four five six.", "Seven eight nine.", "Ten and more."};
    std::vector<CString> out;
    for (int i = 0; i < n; ++i)
        out.emplace_back(kWords[i % 4]);
    return out;
}

// A view of the same document that records the hints it is sent.
class CSpyView : public CView
{
public:
    struct Hint
    {
        LPARAM hint;
        int first, last, current;
    };
    void OnUpdate(CView*, LPARAM lHint, CObject* pHint) override
    {
        Hint h{lHint, -9, -9, -9};
        if (auto* link = dynamic_cast<CHintUpdateStenoWindowLink*>(pHint)) {
            h.first = link->m_nFirst;
            h.last = link->m_nLast;
            h.current = link->m_nCurrent;
        }
        hints.push_back(h);
    }
    void OnDraw(CDC*) override {}
    std::vector<Hint> hints;
};

class BrowserViewTest : public WrenTest
{
protected:
    void Open(int paragraphs)
    {
        const std::string path = Path("Lesson 2.cvx");
        ASSERT_TRUE(WriteSampleLesson(CString(path.c_str()), Paragraphs(paragraphs)));
        ASSERT_TRUE(Start({path}));
        frame()->GetWidget()->resize(1000, 700);
        QApplication::processEvents();
        view = frame()->GetBrowserView();
        ASSERT_NE(view, nullptr);
        // These cases measure the page at the stored zoom, not fitted to the window.
        if (view->IsAutoZoom())
            view->ToggleAutoZoom();
        view->ZoomNormal();
    }
    // The page as a recording context receives it.
    std::vector<CDrawOp> Draw()
    {
        CRecordingDC dc;
        view->OnPrepareDC(&dc);
        view->DrawPage(&dc, CRect(0, 0, 800, 600));
        return dc.m_ops;
    }
    static std::vector<CDrawOp> TextsAt(const std::vector<CDrawOp>& ops, int x)
    {
        std::vector<CDrawOp> out;
        for (const CDrawOp& op : ops)
            if (op.kind == CDrawOp::Text && op.logical.left == x)
                out.push_back(op);
        return out;
    }
    void SetTimeStampFormat(int format, int where = 0)
    {
        const int id = doc()->GetPagePropID(0);
        CTessPageProp page = doc()->GetPageProp(0);
        page.SetTimeStampFormat(format);
        page.SetTimeStampWhere(where);
        doc()->SetPageProp(id, page);
    }
    CTranscriptBrowserView* view = nullptr;
};

TEST_F(BrowserViewTest, LineNumbersStandAt15TwipsOrBesideTheTimeStamps)
{
    Open(6);
    std::vector<CDrawOp> ops = Draw();
    std::vector<CDrawOp> numbers = TextsAt(ops, 15);
    ASSERT_GE(numbers.size(), 6u);
    EXPECT_STREQ(numbers[0].text, "   1");
    EXPECT_STREQ(numbers[1].text, "   2");
    // Nothing at 1215 without time stamps.
    EXPECT_TRUE(TextsAt(ops, 1215).empty());

    view->SetShowTimestamps(1);
    EXPECT_EQ(AfxGetAppProfile()->GetProfileInt("Timestamps", "Show", 0), 1u);
    ops = Draw();
    numbers = TextsAt(ops, 1215);
    ASSERT_GE(numbers.size(), 6u);
    EXPECT_STREQ(numbers[0].text, "   1");
    // The time stamps take x = 15, one per numbered line.
    const std::vector<CDrawOp> stamps = TextsAt(ops, 15);
    EXPECT_EQ(stamps.size(), numbers.size());
}

TEST_F(BrowserViewTest, EachTimeStampFormat)
{
    Open(3);
    view->SetShowTimestamps(1);
    const CTime32 first = doc()->GetPrintStrokeTime(0);
    struct Row
    {
        int format;
        CString text;
    };
    const Row rows[] = {
        {0, first.Format("%I:%M:%S") + (first.GetHour() < 12 ? "a" : "p")},
        {1, first.Format("%I:%M") + (first.GetHour() < 12 ? "a" : "p")},
        {2, first.Format("%H:%M:%S")},
        {3, first.Format("%H:%M")},
        {4, first.Format("%I:%M:%S")},
        {5, first.Format("%I:%M")},
        {6, "0:0:1"},
    };
    for (const Row& r : rows) {
        SetTimeStampFormat(r.format);
        const std::vector<CDrawOp> stamps = TextsAt(Draw(), 15);
        ASSERT_FALSE(stamps.empty()) << r.format;
        EXPECT_STREQ(stamps[0].text, r.text) << r.format;
    }
    EXPECT_STREQ(CTranscriptBrowserView::FormatTimeStamp(CTime32(0), 7), "0:0:1");

    // A line with no steno link at or after it shows 0:0:0.
    CDocPosition end;
    doc()->MovePosEndOfDoc(end);
    CTessString blank;
    blank.Set("(end of lesson)", 0);
    CDocPosition after(end.Page(), end.Line() + 1, 0);
    doc()->InsertLine(after, blank);
    EXPECT_STREQ(view->GetTimeStampText(CDocPosition(end.Page(), end.Line() + 1, 0)), "0:0:0");
}

TEST_F(BrowserViewTest, PageRulesAreSolidAtAPageBreakAndDottedOtherwise)
{
    Open(12);
    // A second page of the last few lines.
    doc()->InsertBlankPage(1);
    for (int i = 0; i < 4; ++i)
        doc()->DemoteLine(0);
    ASSERT_GE(doc()->GetNumPages(), 2);
    // The top of the view a few lines above the end of page 0, so that page 1 begins on screen.
    const int lines0 = doc()->GetPageNumLines(0);
    auto rules = [&]() {
        std::vector<int> styles;
        for (const CDrawOp& op : Draw())
            if (op.kind == CDrawOp::Line && op.logical.left == 0 && op.logical.right >= 800 * 15 - 15)
                styles.push_back(op.penStyle);
        return styles;
    };
    view->m_posTop = CDocPosition(0, std::max(0, lines0 - 3), 0);
    doc()->SetPageBreak(1, 0);
    EXPECT_EQ(rules(), (std::vector<int>{PS_DOT}));
    doc()->SetPageBreak(1, 1);
    EXPECT_EQ(rules(), (std::vector<int>{PS_SOLID}));
    // The top of page 0 draws its own rule.
    view->m_posTop = CDocPosition(0, 0, 0);
    const std::vector<int> top = rules();
    ASSERT_FALSE(top.empty());
    EXPECT_EQ(top.front(), doc()->IsPageBreak(0) ? PS_SOLID : PS_DOT);
}

TEST_F(BrowserViewTest, CaretCommands)
{
    Open(3);
    CHalvetteDoc* d = doc();
    CDocPosition p00(0, 0, 0), end0(0, 0, 0), end1(0, 1, 0);
    d->MovePosEndOfLine(end0);
    d->MovePosEndOfLine(end1);
    const int len0 = d->GetLineTextLength(p00);
    CDocPosition docEnd;
    d->MovePosEndOfDoc(docEnd);
    // The stroke after "One ": the caret at "two".
    CDocPosition two(0, 0, 0);
    d->FindStenoLinkPos(two, 1);
    d->MovePosNextWhileWhitespace(two);
    struct Row
    {
        UINT id;
        CDocPosition from;
        CDocPosition to;
    };
    const Row rows[] = {
        {ID_BROWSER_NEXT_WORD, CDocPosition(0, 0, 0), CDocPosition(0, 0, 4)},
        {ID_BROWSER_NEXT_WORD, CDocPosition(0, 0, len0), CDocPosition(0, 1, 0)},
        {ID_BROWSER_NEXT_WORD, docEnd, docEnd},
        {ID_BROWSER_PREV_WORD, CDocPosition(0, 0, 8), CDocPosition(0, 0, 4)},
        {ID_CARET_END, CDocPosition(0, 1, 2), end1},
        {ID_CARET_HOME, CDocPosition(0, 1, 5), CDocPosition(0, 1, 0)},
        {ID_CARET_CTRL_PAGE_DOWN, CDocPosition(0, 0, 0), docEnd},
        {ID_CARET_CTRL_PAGE_UP, CDocPosition(0, 2, 3), CDocPosition(0, 0, 0)},
        {ID_CARET_RIGHT, CDocPosition(0, 0, 0), two},
        {ID_CARET_LEFT, CDocPosition(0, 0, 9), two},
        {ID_CARET_DOWN, CDocPosition(0, 0, 0), CDocPosition(0, 1, 0)},
        {ID_CARET_UP, CDocPosition(0, 1, 0), CDocPosition(0, 0, 0)},
    };
    for (const Row& r : rows) {
        view->m_posCaret = view->m_posSelStart = view->m_posSelEnd = r.from;
        Command(r.id);
        EXPECT_EQ(view->m_posCaret.Page(), r.to.Page()) << r.id;
        EXPECT_EQ(view->m_posCaret.Line(), r.to.Line()) << r.id << " from col " << r.from.Col();
        EXPECT_EQ(view->m_posCaret.Col(), r.to.Col()) << r.id << " from col " << r.from.Col();
        EXPECT_FALSE(view->IsSelection()) << r.id;
    }
    // The selecting variant keeps the old caret as the other end; 32819 clears it.
    view->m_posCaret = view->m_posSelStart = view->m_posSelEnd = CDocPosition(0, 0, 0);
    Command(ID_SELECT_END);
    EXPECT_EQ(view->m_posSelStart.Col(), 0);
    EXPECT_EQ(view->m_posSelEnd.Col(), end0.Col());
    Command(ID_BROWSER_CLEAR_SELECTION);
    EXPECT_FALSE(view->IsSelection());
}

TEST_F(BrowserViewTest, StenoViewHintsBothWays)
{
    Open(3);
    CSpyView spy;
    doc()->AddView(&spy);
    // The caret on the second stroke: hint 1003 names it as first, last and current.
    view->m_posCaret = view->m_posSelStart = view->m_posSelEnd = CDocPosition(0, 0, 0);
    Command(ID_CARET_RIGHT);
    ASSERT_FALSE(spy.hints.empty());
    const CSpyView::Hint h = spy.hints.back();
    EXPECT_EQ(h.hint, WREN_HINT_STENO_WINDOW_LINK);
    int first = -1, count = 0;
    doc()->FindStenoLinkInfo(view->m_posCaret, 1, first, count);
    EXPECT_EQ(h.first, first);
    EXPECT_EQ(h.last, first + count - 1);
    EXPECT_EQ(h.current, h.last);

    // Hint 1004 from a steno view: the strokes become the selection; no 1003 comes back.
    struct Row
    {
        int first, last;
        bool selection;
    };
    const int strokes = doc()->GetNumStrokes();
    ASSERT_GE(strokes, 4);
    for (const Row& r : {Row{1, 3, true}, Row{3, 1, true}, Row{2, -1, false}, Row{2, 2, false}}) {
        spy.hints.clear();
        CHintUpdateEditWindowLink link(r.first, r.last, 0);
        doc()->UpdateAllViews(&spy, WREN_HINT_EDIT_WINDOW_LINK, &link);
        EXPECT_EQ(view->IsSelection() != 0, r.selection) << r.first << "," << r.last;
        for (const CSpyView::Hint& back : spy.hints)
            EXPECT_NE(back.hint, WREN_HINT_STENO_WINDOW_LINK);
        const int lo = std::min(r.first, r.last < 0 ? r.first : r.last);
        int f = -1, c = 0;
        doc()->FindStenoLinkInfo(view->m_posCaret, 1, f, c);
        EXPECT_EQ(f, lo) << r.first << "," << r.last;
        if (r.selection) {
            // The selection ends one character after the last stroke's text.
            CDocPosition end = doc()->FindStenoLink(std::max(r.first, r.last));
            doc()->MovePosDownChars(end, 1, 0);
            EXPECT_EQ(view->m_posSelEnd.Col(), end.Col());
            // Back through 1003: the same range.
            view->SendStenoWindowLink();
            ASSERT_FALSE(spy.hints.empty());
            EXPECT_EQ(spy.hints.back().first, lo);
            EXPECT_EQ(spy.hints.back().last, std::max(r.first, r.last));
        }
    }
    doc()->RemoveView(&spy);
}

TEST_F(BrowserViewTest, StatusAndZoomTextsAndTheWheel)
{
    Open(12);
    doc()->InsertBlankPage(1);
    for (int i = 0; i < 4; ++i)
        doc()->DemoteLine(0);
    ASSERT_EQ(doc()->GetNumPages(), 2);
    view->m_posCaret = CDocPosition(1, 0, 2);
    CString expected;
    expected.Format("Num: %s  Pg: 2/%d  Col: 3", doc()->GetPrintPageNumber(1).GetString(), doc()->GetNumPages());
    EXPECT_STREQ(view->GetStatusText(), expected);
    EXPECT_STREQ(view->GetZoomText(), "100%");
    // A delta of 119 scrolls nothing; the next 1 completes a notch of three lines down.
    view->m_posTop = CDocPosition(0, 0, 0);
    view->OnMouseWheel(0, -119, CPoint());
    EXPECT_EQ(view->m_posTop.Line(), 0);
    view->OnMouseWheel(0, -1, CPoint());
    EXPECT_EQ(view->m_posTop.Line(), 3);
    view->OnMouseWheel(0, 120, CPoint());
    EXPECT_EQ(view->m_posTop.Line(), 0);
}

}  // namespace

namespace {

TEST_F(BrowserViewTest, AnEmptyLineAtTheTopStillDrawsThePage)
{
    Open(4);
    CTessString empty;
    CDocPosition top(0, 0, 0);
    doc()->InsertLine(top, empty);
    ASSERT_EQ(doc()->GetLineTextLength(top), 0);
    view->m_posTop = CDocPosition(0, 0, 0);
    const std::vector<CDrawOp> numbers = TextsAt(Draw(), 15);
    ASSERT_GE(numbers.size(), 5u);
    EXPECT_STREQ(numbers[0].text, "   1");
    EXPECT_STREQ(numbers[4].text, "   5");
}

}  // namespace

namespace {

TEST_F(BrowserViewTest, TimeStampPlacements)
{
    Open(6);
    view->SetShowTimestamps(1);
    const size_t numbered = TextsAt(Draw(), 1215).size();
    // 0 every numbered line, 1 lines that begin a paragraph (every line of this lesson), 2 the
    // first line of each page only.
    struct Row
    {
        int where;
        size_t stamps;
    };
    for (const Row& r : {Row{0, numbered}, Row{1, 6}, Row{2, 1}}) {
        SetTimeStampFormat(2, r.where);
        EXPECT_EQ(TextsAt(Draw(), 15).size(), r.stamps) << r.where;
    }
}

TEST_F(BrowserViewTest, ThePageHeaderStandsAboveTheTextWithItsRule)
{
    Open(4);
    CTessStringGroup header;
    CTessString line1, line2;
    line1.Set("Lesson header one", 0);
    line2.Set("Lesson header two", 0);
    header.InsertLine(0, line1);
    header.InsertLine(1, line2);
    const int id = doc()->AddHeader(header);
    doc()->SetHeaderID(CDocPosition(0, 0, 0), id);
    CDocPosition first(0, 0, 0);
    const int lineH = view->GetScaledLineHeight(first);

    view->SetShowHeader(0);
    std::vector<CDrawOp> ops = Draw();
    EXPECT_EQ(view->GetHeaderHeight(), 0);
    const int plainTop = TextsAt(ops, 15).at(0).logical.top;

    view->SetShowHeader(1);
    EXPECT_EQ(AfxGetAppProfile()->GetProfileInt("Header", "Show", 0), 1u);
    ops = Draw();
    EXPECT_EQ(view->GetHeaderHeight(), 3 * lineH);
    std::vector<CString> texts;
    for (const CDrawOp& op : ops)
        if (op.kind == CDrawOp::Text && op.logical.left == 720)
            texts.push_back(op.text);
    ASSERT_GE(texts.size(), 2u);
    EXPECT_STREQ(texts[0], "Lesson header one");
    EXPECT_STREQ(texts[1], "Lesson header two");
    // The numbers move down by the header's lines and one more.
    EXPECT_EQ(TextsAt(ops, 15).at(0).logical.top, plainTop - 3 * lineH);
}

}  // namespace

namespace {

TEST_F(BrowserViewTest, TheStrokeUnderTheCaretIsMarkedWithoutASelection)
{
    Open(3);
    // The caret inside "two": its text, without the space after it, is the marked range.
    view->m_posCaret = view->m_posSelStart = view->m_posSelEnd = CDocPosition(0, 0, 5);
    Draw();
    EXPECT_EQ(view->m_posHighStart.Line(), 0);
    EXPECT_EQ(view->m_posHighStart.Col(), 4);
    EXPECT_EQ(view->m_posHighEnd.Col(), 7);
    EXPECT_EQ(view->m_crHighlight, frame()->GetTheoryView()->GetMarkedColor());
    // With a selection the marked range stays as it was.
    view->m_posCaret = view->m_posSelEnd = CDocPosition(0, 1, 3);
    view->m_posSelStart = CDocPosition(0, 0, 0);
    Draw();
    EXPECT_EQ(view->m_posHighStart.Col(), 4);
    EXPECT_EQ(view->m_posHighEnd.Col(), 7);
}

}  // namespace
