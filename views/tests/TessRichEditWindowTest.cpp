// The header and footer editor as a window offscreen: hosted in a dialog by its window class,
// keys offered to the main window, the caret where the column is, and the scroll bars.
#include "ViewFixture.h"
#include "hfedit/TessRichEditCtrl.h"
#include "styledlg/ParaPropDlg.h"

#include "ui/frame.h"
#include "ui/syscolor.h"
#include "ui/wndclass.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include <string>
#include <vector>

namespace {

// Shared by the dialog template and the lookup in CHostDlg. If the two differed, the lookup would
// give null and no lines would be exchanged.
constexpr int kEditorID = 13713;

// Only the first text starts a paragraph; the rest are continuation lines of it. A test that wants
// a second paragraph marks that line itself.
CTessStringGroup Lines(const std::vector<std::string>& texts)
{
    CTessStringGroup g;
    for (size_t i = 0; i < texts.size(); ++i)
    {
        CTessString line(texts[i].c_str(), 0);
        line.SetParagraph(i == 0 ? 1 : 0, 0);
        g.InsertLine(static_cast<int>(i), line);
    }
    return g;
}

// A host dialog as the header and footer dialogs are: the control looked up, the document and
// the box given, the lines loaded and read back on OK.
class CHostDlg : public CDialog
{
public:
    CHostDlg(CTranscriptDoc* pDoc, const CDialogTemplate* pTemplate) : m_pDoc(pDoc) { InitModalIndirect(pTemplate); }
    BOOL OnInitDialog() override
    {
        // The cast gives null both when the control is missing and when it is of another class;
        // the setup here and the data exchange are then skipped.
        m_pEditor = dynamic_cast<CTessRichEditCtrl*>(GetDlgItem(kEditorID));
        if (m_pEditor)
        {
            m_pEditor->SetDoc(m_pDoc);
            m_pEditor->SetTextHeight(720);
            m_pEditor->SetTextLength(4320);
            m_pEditor->m_nDefParaPropID = 0;
        }
        // The base call comes last because it runs the data exchange that loads m_lines, and by
        // then the editor needs its document and box size.
        return CDialog::OnInitDialog();
    }
    void DoDataExchange(CDataExchange* pDX) override
    {
        if (!m_pEditor)
            return;
        // Saving copies the editor's lines into m_lines, so the test can still read them after
        // DoModal has returned and the window is gone.
        if (pDX->m_bSaveAndValidate)
            m_lines = m_pEditor->GetData();
        else
            m_pEditor->SetData(m_lines);
    }
    CTranscriptDoc* m_pDoc;
    CTessRichEditCtrl* m_pEditor = nullptr;
    CTessStringGroup m_lines;
};

TEST(EditorWindowClass, HostedByClassNameTypesAndHandsBackTheLines)
{
    AFX_WNDCLASS wc;
    ASSERT_TRUE(CTessRichEditCtrl::bRegistered);
    ASSERT_TRUE(AfxGetWindowClassInfo("tessricheditctrl", &wc));  // names compare without case
    EXPECT_EQ(wc.style, 0x400Bu);
    EXPECT_EQ(wc.cursor, AfxClassCursor::IBeam);
    // Window classes give a system colour as its index plus one, which keeps zero free to mean no
    // background.
    EXPECT_EQ(wc.nBackground, COLOR_WINDOW + 1);

    CViewDoc doc;
    CDialogTemplate tmpl("Header", 200, 80);
    AfxCustomControl(tmpl, TESS_RICHEDIT_CLASS, kEditorID, 7, 7, 186, 48, WS_CHILD | WS_TABSTOP);
    tmpl.DefPushButton("OK", IDOK, 140, 60, 50, 14);
    CHostDlg dlg(&doc, &tmpl);
    dlg.m_lines = Lines({"Page "});
    bool kindOf = false;
    // Queued before DoModal, so it runs inside the dialog's own event loop, after OnInitDialog has
    // set m_pEditor. The results are checked once DoModal returns.
    QTimer::singleShot(0, [&] {
        CTessRichEditCtrl* ed = dlg.m_pEditor;
        ASSERT_NE(ed, nullptr);
        kindOf = ed->IsKindOf(RUNTIME_CLASS(CTessRichEditCtrl));
        ed->SetFocus();
        // The loaded text is "Page " with its trailing space, so typing at its end gives "Page
        // one<".
        ed->MoveCaretEnd(0);
        for (char c : std::string("one<two"))
        {
            MSG msg{};
            msg.message = WM_CHAR;
            msg.wParam = static_cast<unsigned char>(c);
            msg.lParam = 1;
            // Handed over directly, as a message loop would do before dispatching; no Qt event
            // takes part in these characters.
            ed->PreTranslateMessage(&msg);
        }
        // A real key press reaches the control once.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, "z");
        QApplication::sendEvent(ed->GetWidget(), &press);
        // Saves the lines through DoDataExchange and ends DoModal with IDOK.
        dlg.OnOK();
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(kindOf);
    ASSERT_EQ(dlg.m_lines.GetNumLines(), 2);
    // The '<' stays at the end of its own paragraph and "two" opens the next. The single 'z' after
    // it shows that the Qt key press was not handled twice.
    EXPECT_EQ(dlg.m_lines.GetLine(0).ToCString(), CString("Page one<"));
    EXPECT_EQ(dlg.m_lines.GetLine(1).ToCString(), CString("twoz"));

    // A template naming a class nobody registered makes no dialog.
    CDialogTemplate unknown("Header", 200, 80);
    AfxCustomControl(unknown, "NoSuchEditCtrl", kEditorID, 7, 7, 186, 48, WS_CHILD);
    CHostDlg none(&doc, &unknown);
    EXPECT_EQ(none.DoModal(), -1);
}

// The trainer's kind of main frame: arrows and Backspace become the editor's commands.
class CKeyFrame : public CFrameWnd, public ITessKeystrokeTranslator
{
public:
    // TRUE tells the editor that the frame has used the key. Messages other than key presses
    // return before they are recorded, so seen holds key codes only, the unclaimed ones included.
    BOOL TranslateKeystroke(MSG* pMsg, CWnd* pTarget) override
    {
        if (pMsg->message != WM_KEYDOWN)
            return FALSE;
        seen.push_back(static_cast<int>(pMsg->wParam));
        switch (pMsg->wParam)
        {
        // SendMessage returns after the command has run, so the caret has already moved when the
        // key is reported as translated.
        case 0x25: pTarget->SendMessage(WM_COMMAND, ID_TESS_CARET_LEFT, 0); return TRUE;
        case 0x08: pTarget->SendMessage(WM_COMMAND, ID_TESS_DELETE_PREV_CHAR, 0); return TRUE;
        case 27: return TRUE;  // the frame claims Escape too
        default: return FALSE;
        }
    }
    std::vector<int> seen;
};

class CProbeApp : public CWinApp
{
public:
    CProbeApp() : CWinApp("Probe") {}
};

TEST(EditorWindow, KeysGoThroughTheMainFrameAndEscapeGoesOn)
{
    CProbeApp app;
    CKeyFrame frame;
    // The editor is given no pointer to the frame; it reaches it as the application's main window.
    app.m_pMainWnd = &frame;
    CViewDoc doc;
    CTessRichEditCtrl ed(100000, 0);
    ed.SetDoc(&doc);
    ASSERT_TRUE(ed.Create(CRect(0, 0, 300, 100), nullptr, 100));
    ed.SetData(CTessStringGroup());
    // Returns the editor's own answer: TRUE when the message is used up, FALSE when it should
    // travel on.
    const auto key = [&](UINT message, WPARAM w) {
        MSG msg{};
        msg.message = message;
        msg.wParam = w;
        msg.lParam = 1;
        return ed.PreTranslateMessage(&msg);
    };
    for (char c : std::string("abc"))
        EXPECT_TRUE(key(WM_CHAR, static_cast<unsigned char>(c)));  // the frame leaves characters
    EXPECT_TRUE(key(WM_KEYDOWN, 0x25));                           // Left: the caret command
    // Three characters put the caret at column 3 and Left takes it to 2, so the Backspace that
    // follows removes the 'b' between 'a' and 'c'.
    EXPECT_EQ(ed.m_nCaretCol, 2);
    EXPECT_TRUE(key(WM_KEYDOWN, 0x08));  // Backspace: deletes the 'b'
    EXPECT_EQ(ed.GetData().GetLine(0).ToCString(), CString("ac"));
    EXPECT_FALSE(key(WM_KEYDOWN, 27));  // translated, yet passed on for the dialog's Cancel
    EXPECT_EQ(frame.seen, (std::vector<int>{0x25, 0x08, 27}));
    // Locals are destroyed in reverse order, the frame before the application, so the pointer is
    // cleared while both still exist.
    app.m_pMainWnd = nullptr;
    ed.DestroyWindow();
}

// Renders the widget at once into a picture, so a test can compare paints without waiting for the
// event loop.
QImage Grab(CTessRichEditCtrl& ed) { return ed.GetWidget()->grab().toImage(); }

// The rectangle where two pictures differ; empty when they are the same.
QRect Difference(const QImage& a, const QImage& b)
{
    // Starts as a null rectangle; uniting it with single pixels grows it to the box around all of
    // them. Its right and bottom are the last differing pixels, not one past them.
    QRect box;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                box |= QRect(x, y, 1, 1);
    return box;
}

TEST(EditorWindow, CaretIsPaintedAtItsColumnOnItsLineAlsoInsideASelection)
{
    CViewDoc doc;
    CTessRichEditCtrl ed(100000, 0);
    ed.SetDoc(&doc);
    ASSERT_TRUE(ed.Create(CRect(0, 0, 700, 200), nullptr, 100));
    ed.SetData(Lines({"first line ", "second line ", "third"}));
    ed.GetWidget()->show();
    // The cases cover the middle of a line, a line start, the start of a selected word, and the
    // end of "first line ", whose 11 characters include the trailing space.
    struct Case
    {
        int line, col;
        bool selected;  // a selection starting at the caret
    } cases[] = {{1, 4, false}, {2, 0, false}, {1, 0, true}, {0, 11, false}};
    for (const Case& c : cases)
    {
        ed.m_nCaretLine = c.line;
        ed.m_nCaretCol = c.col;
        ed.ResetSelection();
        if (c.selected)
        {
            ed.m_nSelStartLine = ed.m_nSelEndLine = c.line;
            ed.m_nSelStartCol = c.col;
            // Six columns from column 0 of "second line " select exactly "second".
            ed.m_nSelEndCol = c.col + 6;
        }
        // Only the focus flag changes between the two pictures, so whatever differs is the caret.
        // Column, selection and scroll position must stay the same for both.
        ed.m_bHasFocus = 0;
        const QImage without = Grab(ed);
        ed.m_bHasFocus = 1;
        const QImage with = Grab(ed);
        const QRect caret = Difference(without, with);
        ASSERT_FALSE(caret.isEmpty()) << c.line << "," << c.col;

        CClientDC dc(&ed);
        ed.OnPrepareDC(&dc);
        // Logical y grows upwards, so going down the page subtracts: first the top margin, then
        // the height of each line above the caret's.
        int top = -ed.m_nTopMargin;
        for (int i = 0; i < c.line; ++i)
            top -= ed.GetLineHeight(&dc, i);
        // GetLineLength measures up to the caret column, and the left margin is added because the
        // length does not contain it.
        CPoint left(ed.m_nLeftMargin + ed.GetLineLength(&dc, c.line, c.col), top);
        CPoint bottom(0, top - ed.GetLineHeight(&dc, c.line));
        // The picture is in pixels, so both points are converted before comparing; the one-pixel
        // tolerance absorbs rounding.
        dc.LPtoDP(&left);
        dc.LPtoDP(&bottom);
        EXPECT_NEAR(caret.left(), left.x, 1) << c.line << "," << c.col;
        EXPECT_NEAR(caret.top(), left.y, 1) << c.line << "," << c.col;
        // The caret may reach the bottom of its line or 17 pixels below its top, whichever is
        // lower on the screen.
        EXPECT_LE(caret.bottom(), std::max(bottom.y, left.y + 17) + 1) << c.line << "," << c.col;
    }
    ed.DestroyWindow();
}

TEST(EditorWindow, ScrollBarsFollowTheWindowAndTheWheelStepsByTheFirstLine)
{
    CViewDoc doc;
    CTessRichEditCtrl ed(9360, 0);
    ed.SetDoc(&doc);
    ASSERT_TRUE(ed.Create(CRect(0, 0, 240, 80), nullptr, 100));
    std::vector<std::string> many;
    for (int i = 0; i < 12; ++i)
        many.push_back("line " + std::to_string(i) + " ");
    ed.SetData(Lines(many));
    ed.GetWidget()->show();
    // The bars are checked after a paint, here and again after the window is enlarged.
    Grab(ed);
    EXPECT_TRUE(ed.m_bVScroll);
    EXPECT_TRUE(ed.m_bHScroll);
    ASSERT_NE(ed.GetScrollBarWidget(SB_VERT), nullptr);
    EXPECT_TRUE(ed.GetScrollBarWidget(SB_VERT)->isVisible());

    CClientDC dc(&ed);
    ed.OnPrepareDC(&dc);
    const int step = ed.GetLineHeight(&dc, 0);
    // Each row starts from the position the row before left, so the order matters. One notch is
    // 120: -240 goes down two lines, 120 comes back to one, 60 is less than a notch and moves
    // nothing. That half notch is not kept either, since the next -120 moves a full line to 2.
    struct Wheel
    {
        short delta;
        int pos;  // vertical position after it, in steps of line 0
    } wheel[] = {{-240, 2}, {120, 1}, {60, 1}, {-120, 2}, {240, 0}};
    for (const Wheel& w : wheel)
    {
        EXPECT_EQ(ed.OnMouseWheel(0, w.delta, CPoint()), 0);
        EXPECT_EQ(ed.m_nVScrollPos, w.pos * step) << w.delta;
        EXPECT_EQ(ed.GetScrollPos(SB_VERT), w.pos * step) << w.delta;
    }
    // The dragged thumb position is taken as it is, in the same logical units as the box width,
    // not in lines.
    ed.OnHScroll(SB_THUMBTRACK, 300, nullptr);
    EXPECT_EQ(ed.m_nHScrollPos, 300);

    // Wide and tall enough for the box plus two left margins: both bars go, the view returns.
    ed.MoveWindow(0, 0, (9360 + 2 * 500) / 15 + 20, 900);
    // At 15 twips a pixel the box and margins need 10360 / 15, just under 691 pixels; the window
    // gets 690 + 20 = 710.
    Grab(ed);
    EXPECT_FALSE(ed.m_bHScroll);
    EXPECT_FALSE(ed.m_bVScroll);
    // The horizontal position was 300 before the resize, so a zero here shows that losing the bar
    // also resets the scroll.
    EXPECT_EQ(ed.m_nHScrollPos, 0);
    EXPECT_EQ(ed.m_nVScrollPos, 0);
    EXPECT_FALSE(ed.GetScrollBarWidget(SB_HORZ)->isVisible());
    ed.DestroyWindow();
}

// A view that keeps the hints its document sends.
class CHintView : public CView
{
public:
    void OnDraw(CDC*) override {}
    void OnUpdate(CView*, LPARAM lHint, CObject*) override { hints.push_back(lHint); }
    std::vector<LPARAM> hints;
};

TEST(EditorWindow, FormatParagraphStylesTheCaretsParagraphAndAMajorChangeIsToldEvenOnCancel)
{
    CViewDoc doc;
    CHintView view;
    doc.AddView(&view);
    CTessRichEditCtrl ed(100000, 0);
    ed.SetDoc(&doc);
    ASSERT_TRUE(ed.Create(CRect(0, 0, 300, 100), nullptr, 100));
    CTessStringGroup lines = Lines({"one two<", "three"});
    // Without this the second line would continue the first paragraph, and the check that only the
    // caret's paragraph is styled would mean nothing.
    lines.GetLine(1).SetParagraph(1, 0);
    ed.SetData(lines);
    ed.m_nCaretCol = 4;
    const short colloquy = doc.GetParaPropID("Colloquy");
    ASSERT_GE(colloquy, 0);
    // FormatParagraph blocks in the picker's modal loop, so the choice is queued beforehand and
    // made from inside that loop.
    QTimer::singleShot(0, [&] {
        auto* pick = static_cast<CPickParaPropDlg*>(CDialog::GetRunningModal());
        ASSERT_NE(pick, nullptr);
        // The list row is used as the style id: choosing row colloquy is expected to give the
        // paragraph that same id.
        pick->m_lstStyles.SetCurSel(colloquy);
        pick->OnOK();
    });
    ed.SendMessage(WM_COMMAND, ID_TESS_FORMAT_PARAGRAPH, 0);
    const CTessStringGroup styled = ed.GetData();
    ASSERT_EQ(styled.GetNumLines(), 2);
    EXPECT_EQ(styled.GetParaPropID(0), colloquy);  // the caret's paragraph only
    EXPECT_EQ(styled.GetParaPropID(1), 0);
    // Applying an unchanged style to the editor's own text tells the document's views nothing.
    EXPECT_TRUE(view.hints.empty());

    // A style edited in the picker, then Cancel: the text stays, the views hear of it.
    QTimer::singleShot(0, [&] {
        auto* pick = static_cast<CPickParaPropDlg*>(CDialog::GetRunningModal());
        ASSERT_NE(pick, nullptr);
        // Editing opens a second modal dialog inside the picker. This inner timer is queued first
        // and fires in that dialog's loop, when it is the running modal; its OK lets
        // OnBtnEditParaprop return, and only then is the picker cancelled.
        QTimer::singleShot(0, [] { static_cast<CParaPropDlg*>(CDialog::GetRunningModal())->OnOk(); });
        pick->OnBtnEditParaprop();
        pick->EndDialog(IDCANCEL);
    });
    ed.m_nCaretLine = 1;
    ed.m_nCaretCol = 0;
    ed.FormatParagraph();
    // The caret stood in the second paragraph, which keeps style 0 because the picker was
    // cancelled.
    EXPECT_EQ(ed.GetData().GetParaPropID(1), 0);
    // Exactly one hint over the whole test, so it can only come from the style edit.
    EXPECT_EQ(view.hints, (std::vector<LPARAM>{1009}));
    // The view is destroyed before the document, so it is taken off the document's list first.
    doc.RemoveView(&view);
    ed.DestroyWindow();
}

}  // namespace
