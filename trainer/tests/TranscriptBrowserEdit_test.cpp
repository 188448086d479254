// The lesson browser's re-wrapping over every pane width from 10 to 120 characters, unwrapping,
// and both clipboard forms of Copy read back.
#include "wren_fixture.h"

#include "model/TessChar.h"
#include "ui/clipboard.h"

#include <string>

using namespace wren;

namespace {

// Builds repeatable text of n words and a closing full stop. The index moves by 7 through 18
// words; the two numbers share no factor, so all 18 words appear before one repeats. Words(3, 2)
// takes entries 2, 9 and 16 and gives "sat home waited.". The 18 must stay equal to the length of
// the list.
std::string Words(int n, int seed)
{
    const char* words[] = {"the",  "cat", "sat", "on", "a", "mat", "and", "then", "ran", "home",
                           "over", "quickly", "to", "its", "mother", "who", "waited", "patiently"};
    std::string text;
    for (int i = 0; i < n; ++i)
        text += std::string(i ? " " : "") + words[(i * 7 + seed) % 18];
    return text + ".";
}

// Opens a lesson at a fixed window size and zoom, and offers the document in three forms. Lines
// shows where the lines break, while Paragraphs and Offset do not depend on the breaks, so a test
// can wrap the text again and tell a moved line end from lost or changed text.
class BrowserEditTest : public WrenTest
{
protected:
    void Open(const std::vector<CString>& paragraphs)
    {
        const std::string path = Path("Lesson 3.cvx");
        ASSERT_TRUE(WriteSampleLesson(CString(path.c_str()), paragraphs));
        ASSERT_TRUE(Start({path}));
        frame()->GetWidget()->resize(1000, 700);
        // Lets the new window size take effect before the view is used.
        QApplication::processEvents();
        view = frame()->GetBrowserView();
        ASSERT_NE(view, nullptr);
        // The call flips the setting, so it is made only when automatic zoom is on; otherwise it
        // would turn it on.
        if (view->IsAutoZoom())
            view->ToggleAutoZoom();
        view->ZoomNormal();
    }
    // Each paragraph's text, lines joined as they stand.
    std::vector<std::string> Paragraphs()
    {
        std::vector<std::string> out;
        for (int p = 0; p < doc()->GetNumPages(); ++p)
            for (int l = 0; l < doc()->GetPageNumLines(p); ++l) {
                CDocPosition pos(p, l, 0);
                // The test for an empty list makes sure back() below has an entry, even if the
                // first line is not marked as the start of a paragraph.
                if (out.empty() || doc()->IsParagraph(pos))
                    out.emplace_back();
                // Lines are joined with nothing between them, so moving a line end leaves the
                // result the same.
                out.back() += doc()->LineGetText(pos).GetString();
            }
        return out;
    }
    // Unlike Paragraphs, this result changes as soon as a line breaks somewhere else.
    std::vector<std::string> Lines()
    {
        std::vector<std::string> out;
        for (int p = 0; p < doc()->GetNumPages(); ++p)
            for (int l = 0; l < doc()->GetPageNumLines(p); ++l)
                out.push_back(doc()->LineGetText(CDocPosition(p, l, 0)).GetString());
        return out;
    }
    // The characters before pos.
    long long Offset(const CDocPosition& pos)
    {
        // Adds up the lengths of the lines before pos and then its column. With lines of 20 and 15
        // characters first, column 4 of the third line gives 39.
        long long n = 0;
        for (int p = 0; p < doc()->GetNumPages(); ++p)
            for (int l = 0; l < doc()->GetPageNumLines(p); ++l) {
                if (p == pos.Page() && l == pos.Line())
                    return n + pos.Col();
                n += doc()->LineGetTextLength(CDocPosition(p, l, 0));
            }
        // A position on no existing line gives the length of the whole text.
        return n;
    }
    CTranscriptBrowserView* view = nullptr;
};

struct Fixture
{
    const char* name;
    std::vector<CString> paragraphs;
};

// The run of 40 x's is longer than the widths from 10 to 39 characters, so the wrap meets a word
// it cannot fit.
std::vector<Fixture> Fixtures()
{
    return {
        {"short paragraphs", {CString(Words(6, 1).c_str()), CString(Words(9, 4).c_str()), CString(Words(3, 2).c_str())}},
        {"long paragraphs", {CString(Words(140, 0).c_str()), CString(Words(90, 5).c_str())}},
        // A word wider than the narrow panes stays whole on its line.
        {"an overlong word",
         {CString(("a " + std::string(40, 'x') + " b " + Words(30, 3)).c_str()), CString(Words(12, 6).c_str())}},
    };
}

}  // namespace

// For each width, wrapping may change only where lines end: the paragraph texts, the characters
// before the caret and the character at the caret must stay the same.
TEST_F(BrowserEditTest, WrapKeepsTextParagraphsAndCaretAtEveryWidthAndUnwrapRestores)
{
    for (const Fixture& f : Fixtures()) {
        SCOPED_TRACE(f.name);
        Open(f.paragraphs);
        // Taken before the first wrap; the last check of the loop compares with these lines.
        const std::vector<std::string> stored = Lines();
        const std::vector<std::string> paragraphs = Paragraphs();
        CClientDC dc(view);
        // The same prepared device context measures the lines and does the wrapping, so both use
        // the same units.
        view->OnPrepareDC(&dc);
        // The width of a character in this font, from a line of the lesson.
        const int oneChar = std::max(1, view->GetLineWidth(&dc, CDocPosition(0, 0, 0)) /
                                            std::max(1, doc()->LineGetTextLength(CDocPosition(0, 0, 0))));
        for (int chars = 10; chars <= 120; ++chars) {
            SCOPED_TRACE(chars);
            // Brings back the stored lines, so each width wraps the original layout and not the
            // result of the previous width.
            ASSERT_TRUE(view->ReloadLesson());
            // The caret on a character in the middle of the lesson.
            CDocPosition caret(0, 0, 0);
            // The distance varies from 37 to 47 characters with the width: 10 gives 47, 11 gives
            // 37. The caret thus meets the new line ends at different places.
            ASSERT_TRUE(doc()->MovePosDownChars(caret, 37 + chars % 11, 0));
            view->m_posCaret = view->m_posSelStart = view->m_posSelEnd = caret;
            // Line and column may change in the wrap, so the caret is remembered by its distance
            // from the start and by its character.
            const long long caretOffset = Offset(caret);
            const char caretChar = doc()->GetTessChar(caret).GetChar();

            // The width passed is 7.2 characters more than chars. With oneChar at 100, ten
            // characters give 720 + 1000 = 1720.
            const int width = 720 * oneChar / 100 + chars * oneChar;
            view->WrapAllPages(&dc, width);

            EXPECT_EQ(Paragraphs(), paragraphs);
            for (int p = 0; p < doc()->GetNumPages(); ++p)
                for (int l = 0; l < doc()->GetPageNumLines(p); ++l) {
                    CDocPosition pos(p, l, 0);
                    CString text = doc()->LineGetText(pos);
                    text.Trim();
                    // A line without an inner space holds a single word, which may be wider than
                    // the pane; only lines that could have been broken are measured. Trimming
                    // comes first so a trailing space does not count.
                    if (text.Find(' ') >= 0) {
                        ASSERT_LE(view->GetLineWidth(&dc, pos), width) << text.GetString();
                    }
                }
            EXPECT_EQ(Offset(view->m_posCaret), caretOffset);
            EXPECT_EQ(doc()->GetTessChar(view->m_posCaret).GetChar(), caretChar);
        }
        // The lesson is wrapped narrowly once more so that its lines surely differ from the stored
        // ones. Otherwise the check that they are restored could pass without any change.
        view->WrapAllPages(&dc, 720 * oneChar / 100 + 10 * oneChar);
        EXPECT_NE(Lines(), stored);
        // Turning the wrap on and off reads the stored lines again.
        view->ToggleAutoWrap();
        EXPECT_TRUE(view->IsAutoWrap());
        // Automatic wrap and automatic zoom must not be on together after this toggle.
        EXPECT_FALSE(view->IsAutoZoom());
        view->ToggleAutoWrap();
        EXPECT_EQ(Lines(), stored);
        // The trainer is ended here because Open starts it again for the next fixture.
        Stop();
    }
}

TEST_F(BrowserEditTest, ZoomStepsAndLimits)
{
    Open({CString(Words(20, 0).c_str())});
    // The steps move by ten and land on multiples of ten: 125 goes out to 115, rounded down to
    // 110. A step that would pass 400 or 50 is refused, so 395 and 55 stay.
    struct Case
    {
        int from;
        void (CTranscriptBrowserView::*step)();
        int to;
    } cases[] = {
        {395, &CTranscriptBrowserView::ZoomIn, 395}, {390, &CTranscriptBrowserView::ZoomIn, 400},
        {100, &CTranscriptBrowserView::ZoomIn, 110}, {55, &CTranscriptBrowserView::ZoomOut, 55},
        {60, &CTranscriptBrowserView::ZoomOut, 50},  {125, &CTranscriptBrowserView::ZoomOut, 110},
        {70, &CTranscriptBrowserView::ZoomNormal, 100},
    };
    for (const Case& c : cases) {
        view->m_nZoom = c.from;
        (view->*c.step)();
        EXPECT_EQ(view->m_nZoom, c.to) << c.from;
    }
    // The last case left the zoom at 100. The default given here is 0, so the value must have been
    // stored.
    EXPECT_EQ(Profile().GetProfileInt("Settings", "Zoom", 0), 100u);
    // Fitting a window far narrower than the widest line goes below the steps' floor (and a
    // wide window above their ceiling), within the zooms the view draws; Zoom Out stays there,
    // Zoom In steps up from it. The setting is read back by the next start.
    view->ToggleAutoZoom();
    ASSERT_TRUE(view->IsAutoZoom());
    view->MoveWindow(0, 0, 120, 300);
    view->ApplyAutoFit();
    const int narrow = view->m_nZoom;
    EXPECT_LT(narrow, CTranscriptBrowserView::kMinZoom);
    EXPECT_GE(narrow, CTranscriptBrowserView::kMinDrawnZoom);
    view->ZoomOut();
    EXPECT_EQ(view->m_nZoom, narrow);
    view->ZoomIn();
    // Integer division rounds down to a multiple of ten: 37 would become 47 and then 40.
    EXPECT_EQ(view->m_nZoom, (narrow + 10) / 10 * 10);
    EXPECT_EQ(Profile().GetProfileInt("Settings", "Auto Zoom", 0), 1u);
}

TEST_F(BrowserEditTest, CopyPutsRtfAndTextWithMarksReplaced)
{
    Open({CString("The cat sat."), CString("On the mat.")});
    CDocPosition pos(0, 0, 0);
    // Eight characters go in before "The cat sat.", three of them marks. The selection up to
    // column 15 therefore covers these eight and the seven of "The cat".
    doc()->InsertPlainText(pos, "a>b^c<d ", 0);
    view->m_posSelStart = CDocPosition(0, 0, 0);
    view->m_posSelEnd = CDocPosition(0, 0, 15);
    view->m_posCaret = view->m_posSelEnd;
    Command(ID_BROWSER_COPY);

    ASSERT_TRUE(::OpenClipboard(nullptr));
    HGLOBAL text = GetClipboardData(CF_TEXT);
    ASSERT_NE(text, nullptr);
    // The text is copied before the memory is unlocked. The handle belongs to the clipboard, so it
    // is not freed here.
    const std::string plain(static_cast<const char*>(GlobalLock(text)));
    GlobalUnlock(text);
    HGLOBAL rtf = GetClipboardData(RegisterClipboardFormat("Rich Text Format"));
    ASSERT_NE(rtf, nullptr);
    // GlobalSize may be larger than the text placed, so the checks look only at the start and for
    // a word inside.
    const std::string rich(static_cast<const char*>(GlobalLock(rtf)), GlobalSize(rtf));
    GlobalUnlock(rtf);
    ::CloseClipboard();
    // A '>' comes out as a tab, a '^' as a space and a '<' as a line end.
    EXPECT_EQ(plain, "a\tb c\r\nd The cat");
    EXPECT_EQ(rich.rfind("{\\rtf1", 0), 0u) << rich.substr(0, 40);
    EXPECT_NE(rich.find("cat"), std::string::npos) << rich;

    // Without the copy right nothing is placed.
    ASSERT_TRUE(::OpenClipboard(nullptr));
    ::EmptyClipboard();
    ::CloseClipboard();
    // Clears the bit of value 8 alone and leaves the other permissions as they were.
    doc()->SetViewerPermissions(static_cast<WORD>(doc()->GetViewerPermissions() & ~8));
    EXPECT_FALSE(Update(ID_BROWSER_COPY).enabled);
    Command(ID_BROWSER_COPY);
    // The clipboard was emptied above, so text found now could only have come from this command.
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
}

TEST_F(BrowserEditTest, WordAtCaretAndSelectedText)
{
    Open({CString("The cat sat."), CString("On the mat.")});
    // In "The cat sat." the cat starts at column 4. Column 3, the space, still gives "The", and
    // column 11, the full stop, gives "sat": a caret just behind a word takes that word.
    struct Case
    {
        int col;
        const char* word;  // the selection SelectWordAtCaret leaves
    } cases[] = {{5, "cat"}, {4, "cat"}, {3, "The"}, {0, "The"}, {10, "sat"}, {11, "sat"}};
    for (const Case& c : cases) {
        view->m_posCaret = view->m_posSelStart = view->m_posSelEnd = CDocPosition(0, 0, c.col);
        // With an empty selection this call first selects the word at the caret; -1 sets no limit.
        EXPECT_STREQ(view->GetSelectedText(-1), c.word) << c.col;
        EXPECT_EQ(view->m_posCaret, view->m_posSelEnd);
    }
    // A limit counts characters from the selection start; without a selection the exact form
    // is empty.
    view->m_posCaret = view->m_posSelStart = view->m_posSelEnd = CDocPosition(0, 0, 5);
    EXPECT_STREQ(view->GetSelectedTextExact(5), "");
    EXPECT_STREQ(view->GetSelectedText(2), "ca");
    // Across the paragraph: the line end adds nothing, the mark stands as it is stored.
    view->m_posSelStart = CDocPosition(0, 0, 8);
    // From column 8 of the first line to column 2 of the second, this covers "sat." and "On", with
    // a paragraph mark between them that is removed before comparing.
    view->m_posSelEnd = CDocPosition(0, 1, 2);
    CString across = view->GetSelectedTextExact(-1);
    across.Remove('<');
    EXPECT_STREQ(across, "sat.On");
}

TEST_F(BrowserEditTest, NextCommentGoesToTheNextCommentedStrokeOnly)
{
    Open({CString(Words(12, 0).c_str())});
    // Stroke 6 receives the comment, so the lesson must reach beyond it.
    ASSERT_GT(doc()->GetNumRawStrokes(), 8);
    // info is a local object; the comment reaches the document only when it is set back below.
    CDocTranInfo info = doc()->GetRawTranInfo(6);
    info.SetComment("Watch this outline");
    doc()->SetRawTranInfo(6, info);
    view->m_posCaret = view->m_posSelStart = view->m_posSelEnd = CDocPosition(0, 0, 0);
    // Where the link of the commented stroke stands, walking the links from the start.
    CDocPosition expected(-1, -1, -1);
    for (CDocPosition q(0, 0, 0);;) {
        int f = 0, c = 0;
        // The search moves l to the link it finds and fills f, so it works on a copy of q. A
        // negative result means there are no more links.
        CDocPosition l = q;
        if (doc()->FindTranSourceLinkInfoEx(l, 1, f, c) < 0)
            break;
        // The comment was set by raw stroke number while the link gives a stroke number, so the
        // number is converted before comparing.
        if (doc()->GetRawStrokeNumByStrokeNum(f) == 6) {
            expected = l;
            break;
        }
        q = l;
        // Steps one character past the link; from the same place the search would find it again
        // and the loop would not end.
        ASSERT_TRUE(doc()->MovePosDownChars(q, 1, 0));
    }
    // The page stays -1 if the walk did not reach the stroke, and the comparison below would then
    // mean nothing.
    ASSERT_GE(expected.Page(), 0);
    Command(ID_BROWSER_NEXT_COMMENT);
    const CDocPosition found = view->m_posCaret;
    EXPECT_NE(found, CDocPosition(0, 0, 0));
    EXPECT_EQ(view->m_posSelStart, found);
    EXPECT_EQ(view->m_posSelEnd, found);
    EXPECT_EQ(found, expected);
    // No commented stroke after it: nothing moves.
    Command(ID_BROWSER_NEXT_COMMENT);
    EXPECT_EQ(view->m_posCaret, found);
}

// In this text cat covers columns 4 to 6 and sat 8 to 10. A selection from 5 to 9 therefore grows
// to 4 to 11, and to 12 when the space is kept, while 4 to 7 is already one whole word and stays.
TEST_F(BrowserEditTest, SnappingWidensTheSelectionToWholeStrokes)
{
    Open({CString("the cat sat on a mat.")});
    struct Case
    {
        int from, to;
        int bKeepSpace;
        const char* text;
    } cases[] = {{5, 9, 0, "cat sat"}, {5, 9, 1, "cat sat "}, {4, 7, 0, "cat"}};
    for (const Case& c : cases) {
        view->m_posSelStart = CDocPosition(0, 0, c.from);
        view->m_posSelEnd = view->m_posCaret = CDocPosition(0, 0, c.to);
        EXPECT_STREQ(view->GetStrokeSnappedText(c.bKeepSpace), c.text) << c.from << "-" << c.to;
        EXPECT_EQ(view->m_posCaret, view->m_posSelEnd);
    }
}
