// The practice view: the document's practice strokes on the raw tape, the newest stroke selected
// and kept about two thirds down as strokes arrive, Delete Outline removing strokes, hidden pause
// strokes kept in the document, and Insert Outline on the practice track.
#include "steno_tape_fixture.h"

#include "HalvetteDoc.h"
#include "KREditStenoDlg.h"
#include "PracticeStenoView.h"
#include "afx/registry.h"

#include <QTimer>

#include <cmath>

using namespace tape;

namespace {

// Works on a bare document with views attached directly, without the trainer's frame. Make
// registers each view for TearDown, and Add appends strokes the way the practice track receives
// them.
class PracticeViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Removes the saved settings, so each test's views start from their defaults and not from
        // what an earlier test stored.
        RegDeleteTree(HKEY_CURRENT_USER, "Software\\Veltrane\\Wrenfield");
        // An MFC document deletes itself when its last view goes. This one is a member of the
        // fixture, so that has to be switched off.
        m_doc.m_bAutoDelete = FALSE;
    }
    void TearDown() override
    {
        // The views are destroyed here, while m_doc, which they are attached to, still exists.
        for (CView* v : m_views)
            v->DestroyWindow();
        QApplication::processEvents();
    }
    // The height decides how many lines are visible, so a small h makes the tape scroll after a
    // few strokes. Gives null when the view cannot be made, which callers check.
    CPracticeStenoView* Make(int h = 600)
    {
        auto* v = MakeView<CPracticeStenoView>(m_doc, 300, h);
        if (v) {
            v->SetShowTimeHeader(0);
            m_views.push_back(v);
        }
        return v;
    }
    void Add(const char* steno, int nState = CHalvetteDoc::PracticeWritten)
    {
        m_doc.AddPracticeStroke(Stroke(steno));
        // The state can only be set once the stroke is in the document. Views are told of the
        // append while the stroke still counts as written, so a pause stroke looks like an
        // ordinary one at that moment.
        if (nState != CHalvetteDoc::PracticeWritten)
            m_doc.SetPracticeStrokeState(m_doc.GetPracticeStrokeCount() - 1, nState);
    }
    // The selection's start and end, then the current stroke. Three equal numbers mean that one
    // stroke is selected and is also the current one.
    static std::vector<int> Raw(CPracticeStenoView* v) { return {v->GetRawStart(), v->GetRawEnd(), v->GetRawCurrent()}; }

    CHalvetteDoc m_doc;
    std::vector<CView*> m_views;
};

const char* const kKeys[] = {"KAT", "TKOG", "SAT", "PHAT", "HAT", "RAT", "PWAT", "TPAT"};

}  // namespace

TEST_F(PracticeViewTest, NewestStrokeSelectedAndKeptTwoThirdsDown)
{
    // A low window, so that the loop below soon runs past the visible lines.
    auto* v = Make(300);
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->IsFontBold());
    // The lesson's own strokes are not the practice track.
    FillLinkedTracks(m_doc, {1, 1, 1});
    // Filling the lesson's tracks must leave the practice view empty.
    EXPECT_EQ(v->GetStrokeCount(), 0);

    Add("KAT");
    EXPECT_EQ(Raw(v), (std::vector<int>{0, 0, 0}));
    auto ops = Paint(v);
    EXPECT_EQ(v->GetFirstLine(), 0);
    EXPECT_TRUE(Drew(ops, "Stroke 1 of 1"));
    const int N = v->GetVisibleLineCount();
    ASSERT_GT(N, 3);
    const int kept = static_cast<int>(std::ceil(2.0 * N / 3.0));
    // Runs to three windows' worth of strokes, so both the filling phase and steady scrolling are
    // covered.
    for (int n = 2; n <= 3 * N; ++n) {
        Add(kKeys[n % 8]);
        Paint(v);
        const int newest = n - 1;
        EXPECT_EQ(Raw(v), (std::vector<int>{newest, newest, newest})) << n;
        // Drawn from the first line: the newest stroke on line kept - 1 once the track is that long.
        EXPECT_EQ(newest - v->GetFirstLine(), std::min(newest, kept - 1)) << n;
    }
    // The practice view answers the steno links of its own strokes and follows nobody.
    EXPECT_EQ(v->GetCurrent(), m_doc.GetPracticeStenoLink(3 * N - 1));
    // These calls would move a view that follows the others. Here the current stroke must stay on
    // the newest one.
    v->SetCurrent(0);
    v->SetSelStart(0);
    v->DecrementCurrent();
    EXPECT_EQ(v->GetRawCurrent(), 3 * N - 1);
    // 3 * N is one past the last index. State and time answer 0 there instead of failing.
    EXPECT_EQ(v->GetStrokeState(3 * N), 0);
    EXPECT_EQ(v->GetStrokeTime(3 * N).GetTime(), 0);
}

TEST_F(PracticeViewTest, HintsOfPracticeStrokesReachTheOtherViewsButNoLinks)
{
    auto* v = Make();
    ASSERT_NE(v, nullptr);
    // Attached to the same document before the strokes are added, so it records every hint the
    // document sends from then on.
    auto* spy = MakeView<CSpyView>(m_doc, 10, 10);
    ASSERT_NE(spy, nullptr);
    m_views.push_back(spy);
    Add("KAT");
    Add("TKOG");
    // Moves from stroke 1 to stroke 0, as the last check confirms, so the missing hint is not due
    // to a move that did nothing.
    v->MoveUp(1);
    std::vector<LPARAM> hints;
    for (const auto& h : spy->m_hints)
        hints.push_back(h.hint);
    // The two appends only: moving in the practice view sends no selection link.
    EXPECT_EQ(hints, (std::vector<LPARAM>{1006, 1006}));
    EXPECT_EQ(v->GetRawCurrent(), 0);
}

TEST_F(PracticeViewTest, DeleteOutlineRemovesStrokesAndSelectsTheOneBefore)
{
    // After a deletion the stroke before the range is selected, or stroke 0 when there is none:
    // deleting 2 to 3 selects 1, and deleting 0 to 0 selects the new stroke 0. Emptying the track
    // also gives 0.
    struct Case
    {
        int start, end;
        std::vector<CString> left;
        int current;
    } cases[] = {
        {0, 0, {"TKOG", "SAT", "PHAT", "HAT"}, 0},
        {2, 3, {"KAT", "TKOG", "HAT"}, 1},
        {4, 4, {"KAT", "TKOG", "SAT", "PHAT"}, 3},
        {0, 4, {}, 0},
    };
    for (const Case& c : cases) {
        // The document is shared by all the cases, so each one starts by refilling it with the
        // same five strokes.
        m_doc.ClearPracticeStrokes();
        for (int i = 0; i < 5; ++i)
            Add(kKeys[i]);
        auto* v = Make();
        ASSERT_NE(v, nullptr);
        CString before = "kept";
        // Emptied first, so that a block left there earlier cannot be taken for one copied by
        // DeleteOutline.
        if (OpenClipboard(nullptr)) {
            EmptyClipboard();
            CloseClipboard();
        }
        v->SetRawSelection(c.start, c.end, c.end);
        v->DeleteOutline();
        std::vector<CString> left;
        for (int i = 0; i < m_doc.GetPracticeStrokeCount(); ++i)
            left.push_back(m_doc.GetPracticeStroke(i).GetStrCompressed(0));
        std::vector<CString> expected;
        for (const CString& k : c.left)
            expected.push_back(Stroke(k).GetStrCompressed(0));
        EXPECT_EQ(left, expected) << c.start << "-" << c.end;
        EXPECT_EQ(Raw(v), (std::vector<int>{c.current, c.current, c.current})) << c.start;
        EXPECT_EQ(v->GetRawTimeStroke(), c.current);
        // Nothing went to the clipboard.
        EXPECT_TRUE(v->ReadClipboardBlock().empty());
    }
}

TEST_F(PracticeViewTest, HiddenPauseStrokesStayInTheDocument)
{
    Add("KAT");
    Add("-FPLT", CHalvetteDoc::PracticePause);
    Add("TKOG");
    Add("-FPLT", CHalvetteDoc::PracticePause);
    auto* v = Make();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(KeyLines(Paint(v), v->GetKeyCharWidth()).size(), 4u);
    // From here on only KAT and TKOG are drawn, while the document keeps all four strokes.
    v->SetCommandVisible(0);
    const auto ops = Paint(v);
    EXPECT_EQ(KeyLines(ops, v->GetKeyCharWidth()).size(), 2u);
    EXPECT_EQ(m_doc.GetPracticeStrokeCount(), 4);
    // The newest visible stroke is the one selected as strokes arrive.
    Add("-FPLT", CHalvetteDoc::PracticePause);
    // Add marked the stroke as a pause only after its append had been announced. Sending the hint
    // again lets the view choose its selection with the final state known.
    m_doc.UpdateAllViews(nullptr, CHalvetteDoc::HintPracticeStrokeAdded);
    // Index 2 is TKOG; the strokes at 3 and 4 are hidden pauses and are passed over.
    EXPECT_EQ(v->GetRawCurrent(), 2);
    // Clears the document's whole practice track, hidden strokes included.
    v->ClearStrokes();
    EXPECT_EQ(m_doc.GetPracticeStrokeCount(), 0);
    EXPECT_TRUE(Drew(Paint(v), "No strokes"));
}

TEST_F(PracticeViewTest, InsertAndEditOutlineOnThePracticeTrack)
{
    Add("KAT");
    Add("TKOG");
    // Gives the lesson two raw strokes of its own, so the last check can show that neither command
    // touched them.
    FillLinkedTracks(m_doc, {1, 1});
    auto* v = Make();
    ASSERT_NE(v, nullptr);
    v->SetRawSelection(0, 0, 0);
    // Queued before InsertOutline, which blocks in its dialog; the timer fires from inside that
    // dialog's loop.
    QTimer::singleShot(0, []() {
        auto* dlg = dynamic_cast<CKREditStenoDlg*>(CDialog::GetRunningModal());
        ASSERT_NE(dlg, nullptr);
        dlg->m_strSteno = "SAT";
        // Copies the member into the edit control. OK reads the controls back, so without this
        // step the new outline would be overwritten by the control's old text.
        dlg->UpdateData(FALSE);
        dlg->SendMessage(WM_COMMAND, IDOK, 0);
    });
    // With stroke 0 selected, inserting after it puts the new stroke at index 1 and moves TKOG to
    // 2.
    v->SetInsertAfter(1);
    v->InsertOutline();
    ASSERT_EQ(m_doc.GetPracticeStrokeCount(), 3);
    EXPECT_EQ(m_doc.GetPracticeStroke(1).GetUINT(), Stroke("SAT").GetUINT());
    EXPECT_EQ(m_doc.GetPracticeStrokeState(1), 6);
    EXPECT_EQ(static_cast<int>(m_doc.GetPracticeTranInfo(1).GetSource()), 3);
    // The inserted stroke becomes the current one, so EditOutline below works on it without a new
    // selection.
    EXPECT_EQ(v->GetRawCurrent(), 1);
    QTimer::singleShot(0, []() {
        auto* dlg = dynamic_cast<CKREditStenoDlg*>(CDialog::GetRunningModal());
        ASSERT_NE(dlg, nullptr);
        dlg->m_strSteno = "HAT";
        dlg->UpdateData(FALSE);
        dlg->SendMessage(WM_COMMAND, IDOK, 0);
    });
    v->EditOutline();
    EXPECT_EQ(m_doc.GetPracticeStroke(1).GetUINT(), Stroke("HAT").GetUINT());
    // The edit changes the state from the 6 of an inserted stroke to 7.
    EXPECT_EQ(m_doc.GetPracticeStrokeState(1), 7);
    // The lesson's raw track is untouched.
    EXPECT_EQ(m_doc.GetNumRawStrokes(), 2);
}
