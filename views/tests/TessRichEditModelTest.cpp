// The header and footer editor without a window: typing, paragraph ends, deleting, the
// clipboard and the word wrap, measured with fixed metrics (every glyph the same width).
#include "ViewFixture.h"
#include "hfedit/TessRichEditCtrl.h"

#include "ui/clipboard.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Lines as "#text" for a paragraph start and "-text" for a continuation, joined by " / ".
std::string Shown(const CTessRichEditCtrl& ed)
{
    std::string out;
    const CTessStringGroup data = ed.GetData();
    for (int i = 0; i < data.GetNumLines(); ++i)
    {
        if (i > 0)
            out += " / ";
        out += data.IsParagraph(i) ? "#" : "-";
        out += static_cast<LPCTSTR>(data.GetLine(i).ToCString());
    }
    return out;
}

void Type(CTessRichEditCtrl& ed, const std::string& text)
{
    for (unsigned char c : text)
        ed.OnChar(c, 1, 0);
}

class EditorModel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ed.SetDoc(&doc);
        ed.m_nTextLength = 100000;
        ed.SetData(CTessStringGroup());
        CTessStringGroup one;
        one.InsertLine(0, CTessString("a", 0));
        CTessRichEditCtrl probe;
        probe.SetDoc(&doc);
        probe.SetData(one);
        CRecordingDC dc;
        probe.OnPrepareDC(&dc);
        indent = probe.GetLineLength(&dc, 0, 0);  // the style's first-line indent
        glyph = probe.GetLineLength(&dc, 0, -1) - indent;
        ASSERT_GT(glyph, 0);
    }
    CViewDoc doc;
    CTessRichEditCtrl ed{9360, 0};
    int glyph = 0;
    int indent = 0;
    // A control as a host sets it up: an empty text becomes one paragraph.
    static void Init(CTessRichEditCtrl& c, CTranscriptDoc& d)
    {
        c.SetDoc(&d);
        c.SetData(CTessStringGroup());
    }
    int Box(int glyphs) const { return indent + glyphs * glyph; }
};

TEST_F(EditorModel, ParagraphEndSwallowsTheSpaceAndBackspaceJoins)
{
    Type(ed, "ab cd");
    EXPECT_EQ(Shown(ed), "#ab cd");
    ed.m_nCaretCol = 2;  // before the space
    ed.OnChar('<', 1, 0);
    EXPECT_EQ(Shown(ed), "#ab< / #cd");
    EXPECT_EQ(ed.m_nCaretLine, 1);
    EXPECT_EQ(ed.m_nCaretCol, 0);
    // "Insert Page Break" does the same.
    CTessRichEditCtrl other{9360, 0};
    Init(other, doc);
    other.m_nTextLength = 100000;
    Type(other, "ab cd");
    other.m_nCaretCol = 2;
    other.OnInsertPageBreak();
    EXPECT_EQ(Shown(other), Shown(ed));

    ed.OnDeletePrevChar();  // at column 0 of the second paragraph
    EXPECT_EQ(Shown(ed), "#abcd");
    EXPECT_EQ(ed.m_nCaretCol, 2);
    // Delete at the end of the text does nothing.
    ed.MoveCaretEnd(0);
    ed.OnDeleteNextChar();
    EXPECT_EQ(Shown(ed), "#abcd");
}

TEST_F(EditorModel, TypedCodesOverstrikeAndDeletingASelection)
{
    ed.OnChar(9, 1, 0);    // tab: ignored
    ed.OnChar(0x100, 1, 0);  // low byte 0: ignored
    ed.OnChar(191, 1, 0);  // typed 191 becomes '/'
    Type(ed, "abc");
    EXPECT_EQ(Shown(ed), "#/abc");
    // Backspace typed as a character deletes; other control characters are no text.
    for (UINT c : {13u, 27u, 127u, 1u})
        ed.OnChar(c, 1, 0);
    Type(ed, "d");
    ed.OnChar(8, 1, 0);
    EXPECT_EQ(Shown(ed), "#/abc");
    ed.OnToggleInsertOverstrike();
    ed.m_nCaretCol = 1;
    Type(ed, "XY");
    EXPECT_EQ(Shown(ed), "#/XYc");
    ed.MoveCaretEnd(0);
    Type(ed, "Z");  // at the end overstrike appends
    EXPECT_EQ(Shown(ed), "#/XYcZ");
    ed.m_nCaretCol = 1;
    ed.MoveCaretRight(1);
    ed.MoveCaretRight(1);
    EXPECT_TRUE(ed.IsTextSelected());
    ed.OnDeleteNextChar();
    EXPECT_EQ(Shown(ed), "#/cZ");
    EXPECT_EQ(ed.m_nCaretCol, 1);
}

TEST_F(EditorModel, CopyGivesCrLfAndPasteIsCappedAndRecreatesTheBreak)
{
    Type(ed, "one<two");
    ed.SelectAll();
    EXPECT_EQ(ed.GetSelectionText(), CString("one\r\ntwo"));
    ed.Copy();
    ASSERT_TRUE(OpenClipboard(nullptr));
    HGLOBAL h = GetClipboardData(CF_TEXT);
    ASSERT_NE(h, nullptr);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(h)), "one\r\ntwo");
    GlobalUnlock(h);
    CloseClipboard();

    CTessRichEditCtrl target{100000, 0};
    Init(target, doc);
    target.Paste();
    EXPECT_EQ(Shown(target), "#one< / #two");

    CTessRichEditCtrl big{100000, 0};
    Init(big, doc);
    const std::string many(1500, 'x');
    big.PasteText(many.c_str(), many.size());
    int total = 0;
    for (int i = 0; i < big.GetData().GetNumLines(); ++i)
        total += big.GetData().GetTextLength(i);
    EXPECT_EQ(total, CTessRichEditCtrl::kPasteLimit);

    CTessRichEditCtrl codes{100000, 0};
    Init(codes, doc);
    const char pasted[] = {'a', static_cast<char>(191), '\t', 'b', 0, 'c'};
    codes.PasteText(pasted, sizeof pasted);  // tab dropped, stops at the zero byte
    EXPECT_EQ(Shown(codes), std::string("#a") + static_cast<char>(191) + "b");
}

TEST_F(EditorModel, WordWrapTable)
{
    struct Case
    {
        const char* text;
        int glyphs;  // box width in glyphs after the indent; 0 for half a glyph in all
        const char* want;
    } cases[] = {
        {"abcdefghijklmno", 10, "#abcdefghij / -klmno"},
        {"xx Mr. Smith", 10, "#xx  / -Mr. Smith"},
        {"at 9 a.m. sharp", 11, "#at 9 a.m.  / -sharp"},
        {"ab cd ef gh", 6, "#ab cd  / -ef gh"},
        {"abc", 0, "#a / -b / -c"},
        {"short", 10, "#short"},
    };
    for (const Case& c : cases)
    {
        CTessRichEditCtrl w{100000, 0};
        Init(w, doc);
        Type(w, c.text);
        w.SetTextLength(c.glyphs == 0 ? glyph / 2 : Box(c.glyphs));
        EXPECT_EQ(Shown(w), c.want) << c.text;
        // Widening pulls everything back onto one line.
        w.SetTextLength(Box(100));
        EXPECT_EQ(Shown(w), std::string("#") + c.text) << c.text;
    }
}

TEST_F(EditorModel, TypingIntoAFullLineMovesCharactersDownAndTheCaretFollows)
{
    ed.SetTextLength(Box(5));
    Type(ed, "abcdefg");
    EXPECT_EQ(Shown(ed), "#abcde / -fg");
    EXPECT_EQ(ed.m_nCaretLine, 1);
    EXPECT_EQ(ed.m_nCaretCol, 2);
    // Emptying the continuation removes it at the next wrap.
    ed.OnDeletePrevChar();
    ed.OnDeletePrevChar();
    EXPECT_EQ(Shown(ed), "#abcde");
}

}  // namespace

namespace {

// The window offscreen: typed characters, a click, a paint, and the lines handed back.
TEST(EditorWindow, EditsThroughTheWindowAndReturnsTheLines)
{
    CViewDoc doc;
    auto* ed = new CTessRichEditCtrl(4320, 0);
    ed->SetDoc(&doc);
    ASSERT_TRUE(ed->Create(CRect(0, 0, 480, 200), nullptr, 100));
    ed->SetTextHeight(1440);
    ed->SetData(CTessStringGroup());
    ed->GetWidget()->show();
    ed->SetFocus();
    ed->OnSetFocus(nullptr);
    EXPECT_TRUE(ed->m_bHasFocus);
    for (char c : std::string("Page header<second"))
    {
        MSG msg{};
        msg.message = 0x0102;  // a character
        msg.wParam = static_cast<unsigned char>(c);
        msg.lParam = 1;
        EXPECT_TRUE(ed->PreTranslateMessage(&msg));
    }
    ed->OnCommand(ID_TESS_CARET_HOME, 0);
    ed->OnCommand(ID_TESS_DELETE_NEXT_CHAR, 0);
    ed->UpdateWindow();
    const CTessStringGroup lines = ed->GetData();
    ASSERT_EQ(lines.GetNumLines(), 2);
    EXPECT_EQ(lines.GetLine(0).ToCString(), CString("Page header<"));
    EXPECT_EQ(lines.GetLine(1).ToCString(), CString("econd"));
    EXPECT_TRUE(lines.IsParagraph(1));
    // A click far left of the first line puts the caret at its start.
    ed->SetCaretFromPoint(CPoint(0, 16));
    EXPECT_EQ(ed->m_nCaretLine, 0);
    EXPECT_EQ(ed->m_nCaretCol, 0);
    ed->DestroyWindow();
    delete ed;
}

}  // namespace
