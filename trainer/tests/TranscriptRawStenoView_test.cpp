// The raw steno view: states, colours and visibility, stepping over hidden strokes, the first
// line, the selection taken from the browser's steno-track numbers, Delete Outline's clipboard
// block, and Edit and Insert Outline through the Edit Steno dialog.
#include "steno_tape_fixture.h"

#include "KREditStenoDlg.h"
#include "afx/profile.h"
#include "afx/registry.h"
#include "ui/clipboard.h"
#include "ui/dialog.h"
#include "ui/syscolor.h"

#include <QTimer>

#include <functional>

using namespace tape;

namespace {

constexpr UINT kStudent = 0x01000000u;

class RawTapeTest : public ::testing::Test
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
    CTranscriptRawStenoView* Make(int w = 300, int h = 600)
    {
        auto* v = MakeView<CTranscriptRawStenoView>(m_doc, w, h);
        if (v) {
            v->SetShowTimeHeader(0);
            m_views.push_back(v);
        }
        return v;
    }
    // The raw selection as (start, end, current).
    static std::vector<int> Raw(CTranscriptRawStenoView* v)
    {
        return {v->GetRawStart(), v->GetRawEnd(), v->GetRawCurrent()};
    }
    CTranscriptDoc m_doc;
    std::vector<CView*> m_views;
};

// Runs the steps on the modal dialog once it is up.
void OnModal(std::function<void(CKREditStenoDlg&)> steps)
{
    QTimer::singleShot(0, [steps]() {
        auto* dlg = dynamic_cast<CKREditStenoDlg*>(CDialog::GetRunningModal());
        ASSERT_NE(dlg, nullptr);
        steps(*dlg);
    });
}

}  // namespace

TEST_F(RawTapeTest, StateColourVisibilityAndOutlines)
{
    auto* v = Make();
    ASSERT_NE(v, nullptr);
    const COLORREF text = GetSysColor(COLOR_WINDOWTEXT), grey = RGB(127, 127, 127);
    const struct
    {
        int state;
        COLORREF colour;
        int visible, outline;             // with the default flags
        int visibleFlipped, outlineFlipped;  // with every visibility flag turned over
    } cases[] = {
        {0, RGB(192, 192, 192), 1, 1, 1, 1}, {1, text, 1, 1, 0, 1}, {2, text, 1, 0, 0, 0},
        {3, grey, 1, 0, 0, 0},               {4, grey, 0, 0, 1, 1}, {5, text, 1, 1, 0, 0},
        {6, text, 1, 1, 0, 0},               {7, text, 1, 1, 0, 0}, {8, text, 1, 1, 1, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(v->StateColor(c.state), c.colour) << c.state;
        EXPECT_EQ(v->StateVisible(c.state), c.visible) << c.state;
        EXPECT_EQ(v->StateInOutline(c.state), c.outline) << c.state;
    }
    v->SetRegularVisible(0);
    v->SetCommandVisible(0);
    v->SetDeletedVisible(0);
    v->SetCutVisible(1);
    v->SetPastedVisible(0);
    v->SetInsertedVisible(0);
    v->SetEditedVisible(0);
    for (const auto& c : cases) {
        EXPECT_EQ(v->StateVisible(c.state), c.visibleFlipped) << c.state;
        EXPECT_EQ(v->StateInOutline(c.state), c.outlineFlipped) << c.state;
    }
    // Each setter writes its value.
    CAppProfile& profile = *AfxGetAppProfile();
    EXPECT_EQ(profile.GetProfileInt("StenoWindow", "CutVisible", -1), 1u);
    EXPECT_EQ(profile.GetProfileInt("StenoWindow", "RegularVisible", -1), 0u);
    v->SetCutColor(RGB(1, 2, 3));
    EXPECT_EQ(v->StateColor(4), RGB(1, 2, 3));
    EXPECT_EQ(profile.GetProfileInt("StenoWindow", "CutColor2", 0), RGB(1, 2, 3));
}

TEST_F(RawTapeTest, DrawsVisibleStrokesInTheirStateColours)
{
    FillLinkedTracks(m_doc, {1, 4, 3, 0, 2});
    auto* v = Make();
    ASSERT_NE(v, nullptr);
    const auto ops = Paint(v);
    std::map<int, COLORREF, std::greater<int>> colourByLine;
    for (const CDrawOp& op : ops)
        if (op.kind == CDrawOp::Text && op.text.GetLength() == 1)
            colourByLine[op.logical.top] = op.textColor;
    std::vector<COLORREF> colours;
    for (auto& [y, c] : colourByLine)
        colours.push_back(c);
    // The cut stroke takes no line.
    const COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
    EXPECT_EQ(colours, (std::vector<COLORREF>{text, RGB(127, 127, 127), RGB(192, 192, 192), text}));
    EXPECT_TRUE(Drew(ops, "Stroke 1 of 5"));
    EXPECT_EQ(KeyLines(ops, v->GetKeyCharWidth()).size(), 4u);
}

TEST_F(RawTapeTest, StepVisibleOverHiddenStrokes)
{
    FillLinkedTracks(m_doc, {1, 4, 1, 4, 4, 1, 3, 1});  // 1, 3 and 4 cut, so hidden
    auto* v = Make();
    ASSERT_NE(v, nullptr);
    const struct
    {
        int from, n, to;
    } cases[] = {{0, 1, 2}, {0, 2, 5},  {2, -1, 0}, {7, 1, 7},  {5, 10, 7}, {8, -1, 7},
                 {8, -3, 5}, {1, 0, 1}, {0, -1, 0}, {3, 1, 5},  {3, -1, 2}, {0, 4, 7}};
    for (const auto& c : cases)
        EXPECT_EQ(v->StepVisible(c.from, c.n), c.to) << c.from << " by " << c.n;
    const struct
    {
        int start, n, to;
    } offsets[] = {{0, 0, 0}, {1, 0, 2}, {0, 3, 6}, {0, 9, 8}, {5, -1, 2}, {5, -3, 8}};
    for (const auto& c : offsets)
        EXPECT_EQ(v->OffsetStroke(c.start, c.n), c.to) << c.start << " offset " << c.n;
    EXPECT_EQ(v->CountStrokes(0, 7), 5);
    EXPECT_EQ(v->CountStrokes(1, 4), 1);
    EXPECT_EQ(v->CountStrokes(-1, 4), 0);
    EXPECT_EQ(v->CountStrokes(5, 100), 3);

    // Moving skips the hidden strokes; Home and End go to the first and last visible one.
    v->SetRawSelection(0, 0, 0);
    v->MoveDown(1);
    EXPECT_EQ(Raw(v), (std::vector<int>{2, 2, 2}));
    v->MoveDown(5);  // one visible stroke, whatever the count
    EXPECT_EQ(Raw(v), (std::vector<int>{5, 5, 5}));
    v->MoveUp(2);
    EXPECT_EQ(Raw(v), (std::vector<int>{0, 0, 0}));
    v->GoEnd();
    EXPECT_EQ(Raw(v), (std::vector<int>{7, 7, 7}));
    v->SelectUp();
    EXPECT_EQ(Raw(v), (std::vector<int>{6, 7, 6}));
    v->GoHome();
    EXPECT_EQ(Raw(v), (std::vector<int>{0, 0, 0}));
}

TEST_F(RawTapeTest, EveryStrokeHiddenHomeAndEndDoNothing)
{
    FillLinkedTracks(m_doc, {4, 4, 4});
    auto* v = Make();
    ASSERT_NE(v, nullptr);
    v->SetRawSelection(1, 1, 1);
    v->GoHome();
    EXPECT_EQ(Raw(v), (std::vector<int>{1, 1, 1}));
    v->GoEnd();
    EXPECT_EQ(Raw(v), (std::vector<int>{1, 1, 1}));
    EXPECT_TRUE(Drew(Paint(v), "Stroke 2 of 3"));
}

TEST_F(RawTapeTest, FirstLineKeepsTheSelectionInView)
{
    std::vector<int> states(20, 1);
    states[5] = states[6] = 4;  // hidden
    FillLinkedTracks(m_doc, states);
    auto* v = Make();
    ASSERT_NE(v, nullptr);
    v->SetVisibleLineCount(8);
    const struct
    {
        int start, end, current, first;
    } cases[] = {
        {0, 0, 0, 0},     // at the top
        {10, 10, 10, 8},  // two visible strokes above the selection
        {18, 18, 18, 12}, // the last eight visible strokes
        {7, 7, 7, 3},     // the hidden ones are not counted
        {2, 16, 16, 14},  // a long selection: the current stroke's page
        {10, 10, 2, 2},   // current above the first line
        {10, 10, 0, 8},   // current at the top stroke: the line stays
    };
    for (const auto& c : cases) {
        v->SetRawSelection(c.start, c.end, c.current);
        EXPECT_EQ(v->CalcFirstLine(), c.first) << c.start << ".." << c.end << " current " << c.current;
    }
}

TEST_F(RawTapeTest, TheSelectedFirstRowIsWhollyInsideTheViewWithoutATimeHeader)
{
    FillLinkedTracks(m_doc, {1, 1, 1, 1});
    auto* v = Make();
    ASSERT_NE(v, nullptr);
    v->SetRawSelection(0, 0, 0);
    v->SetFocus();
    QApplication::processEvents();
    const auto ops = Paint(v);
    int texts = 0, rules = 0;
    for (const CDrawOp& op : ops) {
        if (op.kind == CDrawOp::Text) {
            ++texts;
            EXPECT_LE(op.logical.top, 0) << op.text.GetString();
        }
        if (op.kind == CDrawOp::Line) {
            ++rules;
            EXPECT_GE(op.device.top, 0);
            EXPECT_GE(op.devicePoint.y, 0);
        }
        if (op.kind == CDrawOp::Fill) {
            EXPECT_GE(std::min(op.device.top, op.device.bottom), 0);
        }
    }
    EXPECT_GT(texts, 0);
    EXPECT_GT(rules, 0);  // the rule above the selected first row is drawn inside the view
}

TEST_F(RawTapeTest, BrowserSelectionSnapsToVisibleStrokes)
{
    FillLinkedTracks(m_doc, {1, 1, 4, 1, 4, 1});  // 2 and 4 hidden
    auto* browser = MakeView<CSpyView>(m_doc);
    m_views.push_back(browser);
    auto* v = Make();
    ASSERT_NE(v, nullptr);
    const struct
    {
        int start, end, current;
        std::vector<int> raw;
    } cases[] = {
        {0, 1, 1, {0, 1, 1}},
        {0, 2, 2, {0, 1, 1}},  // a hidden end: the visible stroke before it
        {2, 3, 3, {3, 3, 3}},  // a hidden start: the visible stroke after it
        {2, 4, 4, {5, 5, 5}},  // both hidden: onto the current stroke, moved to a visible one
        {3, 1, 1, {1, 3, 1}},  // reversed: in order
        {1, 3, 2, {1, 3, 1}},  // a hidden current with a visible start steps back
    };
    for (const auto& c : cases) {
        v->SetStenoSelection(c.start, c.end, c.current, c.current);
        v->SyncFromStenoSelection();
        EXPECT_EQ(Raw(v), c.raw) << c.start << ".." << c.end << " current " << c.current;
    }
    // Through hint 1003 from the browser; the view links back in steno-track numbers.
    CHintUpdateStenoWindowLink hint(0, 2, 2);
    m_doc.UpdateAllViews(browser, WREN_HINT_STENO_WINDOW_LINK, &hint);
    EXPECT_EQ(Raw(v), (std::vector<int>{0, 1, 1}));
    browser->m_hints.clear();
    v->MoveDown(1);
    ASSERT_FALSE(browser->m_hints.empty());
    EXPECT_EQ(browser->m_hints.back().hint, WREN_HINT_EDIT_WINDOW_LINK);
    EXPECT_EQ(browser->m_hints.back().current, 3);
    EXPECT_EQ(v->GetCurrent(), 3);
}

TEST_F(RawTapeTest, DeleteOutlineCutsToTheClipboardAndTheBlockRestores)
{
    FillLinkedTracks(m_doc, {1, 1, 3, 1, 1, 1});
    auto* v = Make();
    ASSERT_NE(v, nullptr);
    std::vector<CDocTranInfo> before;
    for (int i = 0; i < m_doc.GetNumRawStrokes(); ++i) {
        CDocTranInfo r = m_doc.GetRawTranInfo(i);
        CStroke s = r.GetStroke();
        s.SetElapsed(100u * static_cast<UINT>(i + 1));
        r.SetStroke(s);
        m_doc.SetRawTranInfo(i, r);
        before.push_back(r);
    }
    v->SetRawSelection(1, 3, 1);
    ASSERT_TRUE(v->CanEditOutline());
    v->DeleteOutline();

    // The strokes are cut (hidden: CutVisible is 0), the current stroke moved on to a visible one.
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(m_doc.GetRawStenoState(i), 4) << i;
    EXPECT_EQ(m_doc.GetRawStenoState(4), 1);
    EXPECT_EQ(v->GetRawCurrent(), 4);
    EXPECT_FALSE(v->IsStrokeVisible(2));
    // The document keeps its own keys; the copies carry the student flag.
    EXPECT_EQ(m_doc.GetRawStroke(1).GetUINT(), before[1].GetStroke().GetUINT());

    const std::vector<CDocTranInfo> block = v->ReadClipboardBlock();
    ASSERT_EQ(block.size(), 3u);
    for (size_t k = 0; k < block.size(); ++k) {
        const CDocTranInfo& original = before[k + 1];
        EXPECT_EQ(block[k].GetStroke().GetUINT(), original.GetStroke().GetUINT() | kStudent) << k;
        EXPECT_EQ(block[k].GetStroke().GetTimeStamp().GetTime(), original.GetStroke().GetTimeStamp().GetTime());
        EXPECT_EQ(block[k].GetStroke().GetElapsed(), original.GetStroke().GetElapsed());
        EXPECT_EQ(block[k].GetMediaSyncTimeStamp().GetTime(), original.GetMediaSyncTimeStamp().GetTime());
        EXPECT_EQ(block[k].GetTranFlags().GetUShort(), original.GetTranFlags().GetUShort());
    }

    // Pasted back into a track, they are the strokes that were cut.
    CTranscriptDoc other;
    other.m_bAutoDelete = FALSE;
    for (CDocTranInfo r : block)
        other.InsertRawSteno(other.GetNumRawStrokes(), r);
    ASSERT_EQ(other.GetNumRawStrokes(), 3);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(other.GetRawStroke(k).GetUINT() & CStroke::kKeyMask, before[k + 1].GetStroke().GetUINT() & CStroke::kKeyMask);
        EXPECT_EQ(other.GetRawStroke(k).GetTimeStamp().GetTime(), before[k + 1].GetStroke().GetTimeStamp().GetTime());
    }

    // With CutVisible the cut strokes stay and the current stroke with them.
    v->SetCutVisible(1);
    v->SetRawSelection(4, 4, 4);
    v->DeleteOutline();
    EXPECT_EQ(v->GetRawCurrent(), 4);
    EXPECT_TRUE(v->IsStrokeVisible(4));
    EXPECT_EQ(v->StateColor(m_doc.GetRawStenoState(4)), v->GetCutColor());
    ASSERT_EQ(v->ReadClipboardBlock().size(), 1u);
}

TEST(HostileDocTranInfoBlock, ReadsNothingPastTheBlock)
{
    std::vector<CDocTranInfo> records;
    for (UINT i = 0; i < 3; ++i) {
        CDocTranInfo r(Stroke("KAT"), CTranFlags(0));
        CStroke s = r.GetStroke();
        s.SetUINT(s.GetUINT() + i);
        s.SetElapsed(7 * i);
        r.SetStroke(s);
        records.push_back(r);
    }
    const int build = CTranscriptDoc::CurrentFormat;
    std::vector<BYTE> block = CTranscriptRawStenoView::EncodeTranInfoBlock(records, build);
    ASSERT_EQ(CTranscriptRawStenoView::DecodeTranInfoBlock(block.data(), block.size(), build).size(), 3u);

    auto withCount = [&](DWORD count) {
        std::vector<BYTE> b = block;
        for (int k = 0; k < 4; ++k)
            b[k] = static_cast<BYTE>(count >> (8 * k));
        return b;
    };
    const struct
    {
        std::vector<BYTE> bytes;
        size_t records;
    } cases[] = {
        {withCount(1000), 3},                                           // a count beyond the block
        {withCount(0xFFFFFFFFu), 3},
        {std::vector<BYTE>(block.begin(), block.end() - 3), 2},          // ends inside a record
        {std::vector<BYTE>(block.begin(), block.begin() + 4), 0},        // the count alone
        {std::vector<BYTE>(block.begin(), block.begin() + 3), 0},        // not even the count
        {withCount(0), 0},
    };
    for (const auto& c : cases) {
        const auto got = CTranscriptRawStenoView::DecodeTranInfoBlock(c.bytes.data(), c.bytes.size(), build);
        ASSERT_EQ(got.size(), c.records) << c.bytes.size();
        for (size_t k = 0; k < got.size(); ++k)
            EXPECT_EQ(got[k].GetStroke().GetElapsed(), 7 * k);
    }
    EXPECT_TRUE(CTranscriptRawStenoView::DecodeTranInfoBlock(nullptr, 100, build).empty());
}

TEST_F(RawTapeTest, EditAndInsertThroughTheEditStenoDialog)
{
    FillLinkedTracks(m_doc, {1, 1, 1});
    auto* v = Make();
    ASSERT_NE(v, nullptr);
    const CTime32 t1 = m_doc.GetRawStroke(1).GetTimeStamp();

    // Edit: the dialog shows the current stroke; an empty outline does not close it.
    v->SetRawSelection(1, 1, 1);
    bool refusedEmpty = false;
    OnModal([&](CKREditStenoDlg& d) {
        EXPECT_FALSE(d.IsInsertMode());
        EXPECT_EQ(d.m_strSteno, Stroke("TKOG").GetStrSpaced(0));
        EXPECT_FALSE(d.GetDlgItem(IDC_INSERT_BEFORE)->IsWindowVisible());
        d.m_strSteno = "";
        d.UpdateData(FALSE);
        d.SendMessage(WM_COMMAND, IDOK, 0);
        refusedEmpty = CDialog::GetRunningModal() == &d && d.IsWindowVisible();
        d.m_strSteno = "PHOEU";
        d.UpdateData(FALSE);
        d.SendMessage(WM_COMMAND, IDOK, 0);
    });
    v->EditOutline();
    EXPECT_TRUE(refusedEmpty);
    EXPECT_EQ(m_doc.GetRawStroke(1).GetUINT(), Stroke("PHOEU").GetUINT());
    EXPECT_EQ(m_doc.GetRawStroke(1).GetTimeStamp().GetTime(), t1.GetTime());
    EXPECT_EQ(m_doc.GetRawStenoState(1), 7);

    // Insert after the last stroke appends it and makes it current.
    v->SetRawSelection(2, 2, 2);
    OnModal([](CKREditStenoDlg& d) {
        EXPECT_TRUE(d.IsInsertMode());
        CString caption;
        d.GetWindowText(caption);
        EXPECT_EQ(caption, "Insert Steno");
        d.m_strSteno = "TKPW";
        d.m_nInsertAfter = 1;
        d.UpdateData(FALSE);
        d.SendMessage(WM_COMMAND, IDOK, 0);
    });
    v->InsertOutline();
    ASSERT_EQ(m_doc.GetNumRawStrokes(), 4);
    EXPECT_EQ(m_doc.GetRawStroke(3).GetUINT(), Stroke("TKPW").GetUINT());
    EXPECT_EQ(m_doc.GetRawStenoState(3), 6);
    EXPECT_EQ(m_doc.GetRawTranInfo(3).GetSource(), 3);
    EXPECT_EQ(Raw(v), (std::vector<int>{3, 3, 3}));
    EXPECT_EQ(v->GetInsertAfter(), 1);

    // Insert before the first stroke puts it at 0 and makes it current.
    v->SetRawSelection(0, 0, 0);
    OnModal([](CKREditStenoDlg& d) {
        EXPECT_EQ(d.m_nInsertAfter, 1);  // the last choice
        d.m_strSteno = "SKWR";
        d.m_nInsertAfter = 0;
        d.UpdateData(FALSE);
        d.SendMessage(WM_COMMAND, IDOK, 0);
    });
    v->InsertOutline();
    ASSERT_EQ(m_doc.GetNumRawStrokes(), 5);
    EXPECT_EQ(m_doc.GetRawStroke(0).GetUINT(), Stroke("SKWR").GetUINT());
    EXPECT_EQ(Raw(v), (std::vector<int>{0, 0, 0}));

    // Cancel changes nothing.
    OnModal([](CKREditStenoDlg& d) { d.SendMessage(WM_COMMAND, IDCANCEL, 0); });
    v->InsertOutline();
    EXPECT_EQ(m_doc.GetNumRawStrokes(), 5);
}

TEST_F(RawTapeTest, KeysOfTheTape)
{
    FillLinkedTracks(m_doc, {1, 1, 1, 1, 1, 1});
    auto* v = Make();
    ASSERT_NE(v, nullptr);
    v->SetRawSelection(2, 2, 2);
    const struct
    {
        bool isChar;
        UINT key;
        std::vector<int> raw;
    } keys[] = {
        {true, 'm', {3, 3, 3}}, {true, 'i', {2, 2, 2}}, {true, 's', {2, 3, 3}}, {true, 's', {2, 4, 4}},
        {true, 'S', {2, 3, 3}}, {false, 'E', {5, 5, 5}}, {false, 'H', {0, 0, 0}},
        {true, 'M', {0, 0, 0}},  // the last paint drew the whole track: no page below
    };
    for (const auto& k : keys) {
        if (k.isChar)
            v->OnChar(k.key, 1, 0);
        else
            v->OnKeyDown(k.key, 1, 0);
        EXPECT_EQ(Raw(v), k.raw) << static_cast<char>(k.key);
    }
    // Delete (and D) cut the selection.
    v->OnKeyDown(VK_DELETE, 1, 0);
    EXPECT_EQ(m_doc.GetRawStenoState(0), 4);
    EXPECT_EQ(v->GetRawCurrent(), 1);
    v->OnKeyDown('D', 1, 0);
    EXPECT_EQ(m_doc.GetRawStenoState(1), 4);
    EXPECT_EQ(v->GetRawCurrent(), 2);
}

TEST_F(RawTapeTest, ClipboardHeldElsewhereLeavesTheStrokesCut)
{
    FillLinkedTracks(m_doc, {1, 1, 1});
    auto* v = Make();
    auto* other = MakeView<CSpyView>(m_doc);
    ASSERT_NE(v, nullptr);
    ASSERT_NE(other, nullptr);
    m_views.push_back(other);
    CScriptedUI ui;
    CUIScope scope(&ui);
    ASSERT_TRUE(other->OpenClipboard());
    v->SetRawSelection(1, 1, 1);
    v->DeleteOutline();
    CloseClipboard();
    EXPECT_EQ(ui.LastMessage(), "Failed to open Clipboard!");
    EXPECT_EQ(m_doc.GetRawStenoState(1), 4);
}
