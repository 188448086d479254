// Find, Find All, Find in Context, Find Time and Go To Page on a real lesson in the running
// trainer, through the dialogs as the user fills them.
#include "wren_fixture.h"

#include "SearchDlgs.h"
#include "modal_driver.h"
#include "model/TessPageProp.h"

using namespace wren;

namespace {

// Each test opens a lesson, registers how a dialog is to be filled in, sends the command and then
// compares the caret, the selection and the messages shown. Open must come first, because view is
// null until then. Where one dialog opens another, the second handler is registered inside the
// first, before OK is pressed.
class BrowserFindTest : public WrenTest
{
protected:
    void Open(const std::vector<CString>& paragraphs, const SampleLessonOptions& options = SampleLessonOptions())
    {
        const std::string path = Path("Find.cvx");
        ASSERT_TRUE(WriteSampleLesson(CString(path.c_str()), paragraphs, options));
        ASSERT_TRUE(Start({path}));
        view = frame()->GetBrowserView();
        ASSERT_NE(view, nullptr);
    }
    CString Selected()
    {
        // The bounds are copied, so whatever GetText does with its arguments leaves the view's own
        // selection alone.
        CDocPosition a = view->m_posSelStart, b = view->m_posSelEnd;
        return doc()->GetText(a, b);
    }
    std::vector<CString> Messages()
    {
        std::vector<CString> out;
        for (const auto& m : m_ui.Messages())
            out.push_back(m.text);
        return out;
    }
    CTranscriptBrowserView* view = nullptr;
};

const std::vector<CString> kLesson = {"One two three.", "Four five six.", "Then the cat saw the cat nap.",
                                      "A dog ran.", "The end."};

TEST_F(BrowserFindTest, FindAllListsBothHitsOnALineAndSelectsTheChosenOne)
{
    Open(kLesson);
    // The results are collected out here because both dialogs are closed by the time they are
    // compared.
    std::vector<CString> rows;
    CString context;
    int selStart = -1, selEnd = -1;
    CString secondSelected;
    OnModal<CFindTextDlg>([&](CFindTextDlg& dlg) {
        // Find All hides the direction and shows the lines box.
        EXPECT_FALSE(dlg.GetDlgItem(IDC_FIND_UP)->IsWindowVisible());
        EXPECT_TRUE(dlg.GetDlgItem(IDC_FIND_CONTEXT_LINES)->IsWindowVisible());
        Type(dlg, IDC_FIND_TEXT, "cat");
        Type(dlg, IDC_FIND_CONTEXT_LINES, "1");
        // The result dialog opens from within OnOK of the search dialog, so its handler has to be
        // in place before that call.
        OnModal<CKRFindResultDlg>([&](CKRFindResultDlg& res) {
            auto* list = static_cast<CListBox*>(res.GetDlgItem(IDC_RESULT_LIST));
            for (int i = 0; i < list->GetCount(); ++i) {
                CString row;
                list->GetText(i, row);
                rows.push_back(row);
            }
            auto* edit = static_cast<CEdit*>(res.GetDlgItem(IDC_RESULT_CONTEXT));
            edit->GetWindowText(context);
            edit->GetSel(selStart, selEnd);
            // The first hit is already selected in the lesson when the list appears, without a
            // click.
            EXPECT_EQ(Selected(), CString("cat"));
            EXPECT_EQ(view->m_posCaret, res.m_arrHits[0]);
            list->SetCurSel(1);
            // Setting the list selection from code sends no change notification, so the handler is
            // called by hand.
            res.OnSelChangeList();
            secondSelected = Selected();
            EXPECT_EQ(view->m_posCaret, res.m_arrHits[1]);
            res.EndDialog(IDCANCEL);
        });
        dlg.OnOK();
    });
    Command(ID_BROWSER_FIND_ALL);
    // The list has one row for each hit and not one for each line, hence the same text twice.
    EXPECT_EQ(rows, (std::vector<CString>{"Page 1, Line 3", "Page 1, Line 3"}));
    // The selection offsets in the edit box count a line end as one character, so the '\r' goes
    // before they are used as indexes.
    context.Remove('\r');
    EXPECT_EQ(context, CString("Four five six.\nThen the cat saw the cat nap.\nA dog ran.\n"));
    EXPECT_EQ(context.Mid(selStart, selEnd - selStart), CString("cat"));
    // The first line with its line end takes 15 characters and "Then the " takes 9, so the hit
    // starts at 24.
    EXPECT_EQ(selStart, CString("Four five six.\nThen the ").GetLength());
    EXPECT_EQ(secondSelected, CString("cat"));
    EXPECT_EQ(view->m_strLastFind, CString("cat"));
    EXPECT_EQ(view->m_nContextLines, 1);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(BrowserFindTest, FindAllMessages)
{
    Open(kLesson);
    struct Case
    {
        const char* text;
        const char* message;
    } cases[] = {{"", "Must Enter Text"}, {"zebra", "Text Not Found"}};
    for (const Case& c : cases) {
        OnModal<CFindTextDlg>([&](CFindTextDlg& dlg) {
            Type(dlg, IDC_FIND_TEXT, c.text);
            dlg.OnOK();
        });
        // Remembered just before the command: a failed search must not move the caret.
        const CDocPosition caret = view->m_posCaret;
        Command(ID_BROWSER_FIND_ALL);
        ASSERT_FALSE(Messages().empty()) << c.text;
        // Messages pile up over the cases, so the latest one is compared.
        EXPECT_EQ(Messages().back(), CString(c.message));
        EXPECT_EQ(view->m_posCaret, caret);
    }
}

TEST_F(BrowserFindTest, FindForwardBackwardAndNext)
{
    Open(kLesson);
    OnModal<CFindTextDlg>([&](CFindTextDlg& dlg) {
        EXPECT_TRUE(dlg.GetDlgItem(IDC_FIND_UP)->IsWindowVisible());
        EXPECT_FALSE(dlg.GetDlgItem(IDC_FIND_CONTEXT_LINES)->IsWindowVisible());
        // The word at the caret was proposed and selected.
        CString proposed;
        dlg.GetDlgItem(IDC_FIND_TEXT)->GetWindowText(proposed);
        // The caret stands at the start of the lesson, so the word proposed is its first.
        EXPECT_EQ(proposed, CString("One"));
        Type(dlg, IDC_FIND_TEXT, "the");
        dlg.OnOK();
    });
    Command(ID_BROWSER_FIND);
    // Forward: the caret at the end of the first "the" (in "Then" is not a whole word, but the
    // plain search finds it).
    EXPECT_EQ(Selected().MakeLower(), CString("the"));
    // This is the start of "Then" in the third line; the next match is the separate word "the" at
    // column 5 of the same line.
    const CDocPosition first = view->m_posSelStart;
    EXPECT_EQ(view->m_posCaret, view->m_posSelEnd);
    Command(ID_BROWSER_FIND_NEXT);
    EXPECT_GT(view->m_posSelStart, first);
    const CDocPosition second = view->m_posSelStart;
    // Backward from the end of the second match finds it again, now with the caret at its
    // start; the next press reaches the first.
    Command(ID_BROWSER_FIND_PREVIOUS);
    EXPECT_EQ(view->m_posCaret, view->m_posSelStart);
    EXPECT_EQ(view->m_posSelStart, second);
    Command(ID_BROWSER_FIND_PREVIOUS);
    EXPECT_EQ(view->m_posSelStart, first);
    // Searching backward is remembered as direction 0.
    EXPECT_EQ(view->m_nFindDirection, 0);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(BrowserFindTest, FindAgainHighlightsOrSaysNotFound)
{
    Open(kLesson);
    Command(ID_BROWSER_FIND_AGAIN);
    // back() on an empty list is undefined, so the test stops here if no message came.
    ASSERT_FALSE(Messages().empty());
    EXPECT_EQ(Messages().back(), CString("The text was not found"));
    // The text is set directly in the view, which lets the command run without the Find dialog
    // having been used.
    view->m_strLastFind = "dog";
    Command(ID_BROWSER_FIND_AGAIN);
    EXPECT_EQ(Selected(), CString("dog"));
    // Forward: the caret after the match, the highlight from the caret over the text's length.
    EXPECT_EQ(view->m_posMarkStart, view->m_posCaret);
    EXPECT_EQ(view->m_posMarkEnd.Col(), view->m_posCaret.Col() + 3);
}

TEST_F(BrowserFindTest, FindInContextListsALineOnce)
{
    Open({"cat dog dog.", "bird.", "fish.", "cat alone.", "cat.", "x.", "dog."});
    std::vector<CString> rows;
    OnModal<CBooleanFindDlg>([&](CBooleanFindDlg& dlg) {
        Type(dlg, IDC_BOOL_PRIMARY, "cat");
        Type(dlg, IDC_BOOL_CONTEXT, "dog");
        Type(dlg, IDC_BOOL_LINES, "2");
        // Registered before OnOK below, which opens the result list.
        OnModal<CKRFindResultDlg>([&](CKRFindResultDlg& res) {
            auto* list = static_cast<CListBox*>(res.GetDlgItem(IDC_RESULT_LIST));
            for (int i = 0; i < list->GetCount(); ++i) {
                CString row;
                list->GetText(i, row);
                rows.push_back(row);
            }
            res.EndDialog(IDOK);
        });
        dlg.OnOK();
    });
    Command(ID_BROWSER_FIND_IN_CONTEXT);
    // Line 1 twice near a dog, line 4 ("cat alone") 3 lines from any dog, line 5 two from line 7.
    EXPECT_EQ(rows, (std::vector<CString>{"Page 1, Line 1", "Page 1, Line 5"}));
    // The default passed is 3, so reading 2 shows that the number typed was stored.
    EXPECT_EQ(Profile().GetProfileInt("Searching", "Boolean Lines", 3), 2u);

    // Lines 0: the context word on the primary word's own line.
    CArray<CDocPosition, const CDocPosition&> hits;
    // Only the first line holds both words. Its two dogs still make one hit, because a hit stands
    // for the cat.
    EXPECT_EQ(view->CollectContextHits("cat", "dog", 0, 0, 0, hits), 1);
}

TEST_F(BrowserFindTest, GoToPageTable)
{
    Open(kLesson);
    // A copy of the page as it was loaded. Each case starts from it, so a prefix set by one case
    // does not remain for the next.
    const CTessPageProp page = doc()->GetPageProp(0);
    struct Case
    {
        const char* page;
        const char* line;
        const char* prefix;
        const char* message;  // nullptr: the caret moves to the line
        int wantLine;
    } cases[] = {
        {"1", "2", "", nullptr, 2 - page.GetTextStartLine()},
        {"0", "1", "", "Page and Line Numbers must be greater than zero", 0},
        {"1", "0", "", "Page and Line Numbers must be greater than zero", 0},
        {"2", "1", "", "Invalid page number", 0},
        {"1", "1", "A", "Invalid page number", 0},  // printed "A1": a plain number never matches
        {"1", "999", "", "Invalid Line Number", 0},
    };
    for (const Case& c : cases) {
        CTessPageProp p = page;
        p.SetPageNumPrefix(c.prefix);
        // p is only a copy, so the prefix takes effect when it is written back under the page's
        // property ID.
        doc()->SetPageProp(doc()->GetPagePropID(0), p);
        // The caret starts on the last line at column 1, which none of the targets share, so
        // staying and moving are easy to tell apart.
        view->m_posCaret = view->m_posSelStart = view->m_posSelEnd = CDocPosition(0, 4, 1);
        const size_t before = m_ui.Messages().size();
        OnModal<CFindPageDlg>([&](CFindPageDlg& dlg) {
            Type(dlg, IDC_FIND_PAGE, c.page);
            Type(dlg, IDC_FIND_LINE, c.line);
            dlg.OnOK();
        });
        Command(ID_BROWSER_GO_TO_PAGE);
        if (c.message == nullptr) {
            EXPECT_EQ(m_ui.Messages().size(), before) << c.page << "/" << c.line;
            EXPECT_EQ(view->m_posCaret, CDocPosition(0, c.wantLine, 0));
        } else {
            // A refused entry shows exactly one message and leaves the caret where it was.
            ASSERT_EQ(m_ui.Messages().size(), before + 1) << c.page << "/" << c.line;
            EXPECT_EQ(m_ui.Messages().back().text, CString(c.message));
            EXPECT_EQ(view->m_posCaret, CDocPosition(0, 4, 1));
        }
    }
}

TEST_F(BrowserFindTest, FindTimeScan)
{
    // 25 seconds between strokes: minutes and hours change within the lesson.
    SampleLessonOptions options;
    options.nStartTime = 1700000000;
    // At 25 seconds apart, two or three strokes fall in each full minute, so a search for a minute
    // has to choose among several. Forty strokes span 39 * 25 = 975 seconds.
    options.nStrokeMilliseconds = 25000;
    std::vector<CString> words;
    for (int i = 0; i < 40; ++i)
        words.emplace_back("word");
    CString para;
    for (const CString& w : words)
        para += w + " ";
    Open({para}, options);
    CTranscriptDoc* d = doc();
    const int n = d->GetNumStrokes();
    // The cases below use strokes by index up to 12, so the lesson must really have produced them.
    ASSERT_GE(n, 40);
    auto time = [&](int i) { return d->GetStroke(i).GetTimeStamp(); };
    auto hourTaken = [&](int h) {
        for (int i = 0; i < n; ++i)
            if (time(i).GetHour() == h)
                return true;
        return false;
    };
    // Takes the smallest hour in which no stroke falls. The hours depend on the local time zone,
    // so a fixed number might be in use on some machines.
    int absentHour = 0;
    while (hourTaken(absentHour))
        ++absentHour;
    // want is the index of the stroke expected; n, one past the last stroke, stands for a time
    // that was not found.
    struct Case
    {
        int h, m, s, want;
    } cases[] = {
        {time(7).GetHour(), time(7).GetMinute(), time(7).GetSecond(), 7},
        {time(0).GetHour(), time(0).GetMinute(), time(0).GetSecond(), 0},
        {time(12).GetHour(), time(12).GetMinute(), 0, [&] {  // the minute's first stroke
             int i = 0;
             // Ends at stroke 12 at the latest, since that stroke matches itself.
             while (time(i).GetMinute() != time(12).GetMinute() || time(i).GetHour() != time(12).GetHour())
                 ++i;
             return i;
         }()},
        {absentHour, 0, 0, n},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CTranscriptBrowserView::FindStrokeByTime(d, c.h, c.m, c.s), c.want) << c.h << ":" << c.m << ":" << c.s;

    // Through the dialog: OK goes to the stroke's text, Cancel leaves the caret.
    OnModal<CFindTimeDlg>([&](CFindTimeDlg& dlg) {
        dlg.m_time = time(9);
        SYSTEMTIME st{};
        FILETIME ft{};
        time(9).GetAsFileTime(ft);
        FileTimeToSystemTime(&ft, &st);
        dlg.m_picker.SetTime(&st);
        dlg.OnOK();
    });
    Command(ID_BROWSER_FIND_TIME);
    int first = -1, count = 0;
    // Reads back which stroke the text at the caret belongs to, so the check does not depend on
    // how many characters each stroke wrote.
    d->FindStenoLinkInfo(view->m_posCaret, 1, first, count);
    EXPECT_EQ(first, 9);
    const CDocPosition caret = view->m_posCaret;
    OnModal<CFindTimeDlg>([&](CFindTimeDlg& dlg) { dlg.EndDialog(IDCANCEL); });
    Command(ID_BROWSER_FIND_TIME);
    EXPECT_EQ(view->m_posCaret, caret);

    // An hour no stroke has: the end of the lesson.
    OnModal<CFindTimeDlg>([&](CFindTimeDlg& dlg) {
        SYSTEMTIME st{};
        dlg.m_picker.GetTime(&st);
        // Only the hour is replaced. The minutes and seconds already in the picker do not matter,
        // since no stroke has this hour.
        st.wHour = static_cast<WORD>(absentHour);
        dlg.m_picker.SetTime(&st);
        dlg.OnOK();
    });
    Command(ID_BROWSER_FIND_TIME);
    CDocPosition end;
    d->MovePosEndOfDoc(end);
    EXPECT_EQ(view->m_posCaret, end);
}

}  // namespace

namespace {

// The dialog object is not shown here. BuildContext is called directly, with the document, the
// number of context lines and the hits set by hand.
TEST_F(BrowserFindTest, ResultContextStopsAtTheEndsOfTheLesson)
{
    Open(kLesson);
    CKRFindResultDlg res;
    res.m_pDoc = doc();
    // Three lines each way would make seven. At either end of this lesson only four exist, and no
    // blank lines take the place of the rest.
    res.m_nContextLines = 3;
    res.m_arrHits.Add(CDocPosition(0, 0, 4));  // the first line
    res.m_arrHits.Add(CDocPosition(0, 4, 0));  // the last line
    // The first hit: its own line first, then three after; the last: three before, none after.
    struct Case
    {
        int hit;
        const char* want;
    } cases[] = {
        {0, "One two three.\r\nFour five six.\r\nThen the cat saw the cat nap.\r\nA dog ran.\r\n"},
        {1, "Four five six.\r\nThen the cat saw the cat nap.\r\nA dog ran.\r\nThe end. \r\n"},
    };
    for (const Case& c : cases) {
        int hitStart = -1;
        const CString text = res.BuildContext(c.hit, hitStart);
        EXPECT_EQ(text, CString(c.want)) << c.hit;
        // hitStart is the offset of the hit's line and not of the hit itself: the first hit is at
        // column 4, on "two", but the text there begins with "One". For the second hit the three
        // lines before it take 16 + 31 + 12 = 59 characters, line ends included.
        EXPECT_EQ(text.Mid(hitStart).Left(3), CString(c.hit == 0 ? "One" : "The")) << c.hit;
    }
}

}  // namespace
