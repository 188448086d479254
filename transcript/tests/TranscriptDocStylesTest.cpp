// The document's font table, paragraph styles, page styles and character pitch.
#include "DocFixture.h"
#include "TestOutput.h"

#include "model/TessFontDlg.h"
#include "ui/printer.h"

#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace
{

// Gives a font that differs from the default one in weight alone. The font table tells entries
// apart by weight, so each new weight passed here stands for a new entry without touching face or
// size.
CTessFont FontWithWeight(long weight)
{
    CTessFont f;
    f.SetWeight(weight);
    return f;
}

// --- Fonts ----------------------------------------------------------------------------------

TEST(DocFonts, AddAndFind)
{
    CFixtureDoc doc;
    CTessFont def;
    // Looking up does not add: the empty table answers NoFont, and the next call still gets index
    // 0.
    EXPECT_EQ(doc.FindFont(def), CTranscriptDoc::NoFont);
    EXPECT_EQ(doc.AddFont(def), 0);
    // An equal font answers the entry already there, so the count below is 2 after three
    // additions.
    EXPECT_EQ(doc.AddFont(def), 0);
    CTessFont bold = FontWithWeight(700);
    EXPECT_EQ(doc.AddFont(bold), 1);
    EXPECT_EQ(doc.FindFont(bold), 1);
    EXPECT_EQ(doc.GetNumFonts(), 2);
}

// The table takes 255 fonts, at indices 0 to 254. Once it is full, AddFont still finds equal
// entries but refuses new ones with NoFont and leaves the count as it was.
TEST(DocFonts, AFullTableStillAnswersItsEntries)
{
    CFixtureDoc doc;
    for (int i = 0; i < 254; ++i)
    {
        // The weight is always one more than the index, so weight 17 must be found at 16 further
        // down.
        CTessFont f = FontWithWeight(i + 1);
        ASSERT_EQ(doc.AddFont(f), i);
    }
    CTessFont f254 = FontWithWeight(1000);
    EXPECT_EQ(doc.AddFont(f254), 254);  // the 255th entry
    EXPECT_EQ(doc.GetNumFonts(), 255);
    CTessFont present = FontWithWeight(17);
    EXPECT_EQ(doc.AddFont(present), 16);  // an equal entry answers even now
    CTessFont fresh = FontWithWeight(2000);
    EXPECT_EQ(doc.AddFont(fresh), CTranscriptDoc::NoFont);
    EXPECT_EQ(doc.GetNumFonts(), 255);
    // An index past the last entry answers a default font; it does not throw, unlike the paragraph
    // and page style look-ups.
    EXPECT_TRUE(doc.GetFont(255) == CTessFont());
}

TEST(DocFonts, FontOfALineStartAndLineFontChanges)
{
    CFixtureDoc doc;
    doc.SetPages({{{"Q. where", 0}, {"BY MR. X:"}}});
    CDocPosition by(0, 1, 0);
    // Font 4 is in no table here, as the document has no fonts. The line functions store the
    // number as given, which lets the test use easily told numbers such as 4, 6 and 9.
    doc.LineChangeDefaultFont(by, 4, false);
    EXPECT_EQ(doc.GetFontIDOfString("BY"), 4);
    EXPECT_EQ(doc.GetFontIDOfString("MR."), 0);  // only in the middle of a line
    // "where" stands behind "Q. " and so starts no line. Text that starts no line answers font 0,
    // as does a document without pages.
    EXPECT_EQ(doc.GetFontIDOfString("where"), 0);
    CFixtureDoc empty;
    EXPECT_EQ(empty.GetFontIDOfString("x"), 0);

    CDocPosition at(0, 0, 3);
    doc.SetFontID(at, 9);
    EXPECT_EQ(doc.GetTessChar(at).GetFontID(), 9);
    CDocPosition missing(0, 5, 0);
    EXPECT_THROW(doc.SetFontID(missing, 1), CInvalidArgException);
    EXPECT_THROW(doc.LineChangeDefaultFont(missing, 1, false), CInvalidArgException);
    EXPECT_THROW(doc.ChangeParagraphDefaultFont(0, 1, -1), CInvalidArgException);
    doc.ChangeParagraphDefaultFont(0, 6, 0);
    EXPECT_EQ(doc.GetTessChar(CDocPosition(0, 1, 0)).GetFontID(), 6);
}

TEST(DocFonts, ChangingALinesFontKeepsEmphasis)
{
    CFixtureDoc doc;
    CTessFont plain, bold = FontWithWeight(700), serif;
    serif.SetFaceName("Times New Roman");
    CTessFont italic;
    italic.SetItalic(1);
    ASSERT_EQ(doc.AddFont(plain), 0);
    ASSERT_EQ(doc.AddFont(bold), 1);
    ASSERT_EQ(doc.AddFont(serif), 2);
    ASSERT_EQ(doc.AddFont(italic), 3);
    doc.SetPages({{{"abcd", 0}, {"e"}}});
    CDocPosition p(0, 0, 0);
    doc.SetFontID(p, 0);  // the old font: becomes the new one
    p.Col() = 1;
    doc.SetFontID(p, 1);  // bold: the serif gets its weight
    p.Col() = 2;
    doc.SetFontID(p, 2);  // the new font already
    p.Col() = 3;
    doc.SetFontID(p, 3);  // italic: the serif gets its slant
    // The position names column 2, but the whole line is changed, including the columns before it.
    doc.ChangeLineDefaultFont(CDocPosition(0, 0, 2), 2, 0);
    const auto font = [&](int col) { return doc.GetTessChar(CDocPosition(0, 0, col)).GetFontID(); };
    EXPECT_EQ(font(0), 2);
    EXPECT_EQ(font(2), 2);
    CTessFont boldSerif = serif;
    boldSerif.SetWeight(700);
    CTessFont italicSerif = serif;
    italicSerif.SetItalic(1);
    // The expected number is looked up, not written out, so the test does not depend on which of
    // the two combined fonts was added first.
    EXPECT_EQ(font(1), doc.FindFont(boldSerif));
    EXPECT_EQ(font(3), doc.FindFont(italicSerif));
    // Four fonts were added by hand and two were made by the change: the bold serif and the italic
    // serif. The count also shows that the look-ups above found real entries and did not merely
    // agree on NoFont.
    EXPECT_EQ(doc.GetNumFonts(), 6);
    EXPECT_EQ(doc.GetTessChar(CDocPosition(0, 1, 0)).GetFontID(), 0);  // the next line is left alone
}

// Stands in for the system's default printer. Only the paper code follows nPaper; the sheet stays
// 5100 by 6600 dots at 600 dpi, which is 8.5 by 11 inches. A page height that changes with nPaper
// therefore comes from the code and not from the sheet size.
struct FixedPrinter : IPrinterSource
{
    BOOL bPresent = TRUE;
    short nPaper = DMPAPER_LETTER;
    BOOL GetDefaults(AFX_PRINTER_DEFAULTS& out) override
    {
        if (!bPresent)
            return FALSE;
        out.nPaperSize = nPaper;
        out.nDpiX = out.nDpiY = 600;
        out.sizePaper = CSize(5100, 6600);
        return TRUE;
    }
};

// Queues steps to run inside the next modal dialog. It must be called before the call that opens
// the dialog, because that call blocks and its event loop is what fires the timer. The function is
// captured by copy, as Drive has returned by then. The steps must close the dialog, or the blocked
// call never comes back.
void Drive(std::function<void(CDialog*)> steps)
{
    QTimer::singleShot(0, [steps]() {
        CDialog* dlg = CDialog::GetRunningModal();
        ASSERT_NE(dlg, nullptr);
        steps(dlg);
    });
}

// Presses a button as a user would, so the dialog's own handlers run. The checked cast turns a
// wrong id or another kind of control into a test failure naming the id. The assertion leaves only
// this helper; the calling steps go on.
void Click(CDialog* dlg, int id)
{
    auto* b = dynamic_cast<CButton*>(dlg->GetDlgItem(id));
    ASSERT_NE(b, nullptr) << id;
    b->Click();
}

TEST(DocFonts, NewFontThroughTheFontDialog)
{
    CScriptedUI ui;
    // Message boxes go to the scripted UI while this scope lives, so the missing-printer message
    // can be read back and does not wait for a user.
    CUIScope uiScope(&ui);
    FixedPrinter printer;
    CPrinterSourceScope printerScope(&printer);
    CFixtureDoc doc;
    // Becomes font 0, the font passed to GetNewFont below; the dialog's first values, 12 points
    // and 9.0 characters per inch, are checked against it.
    doc.AddDefaultFont();

    CString caption, cpi, style, size, face;
    int styleEnabled = -1, sub = -1;
    Drive([&](CDialog* dlg) {
        dlg->GetWindowText(caption);
        dlg->GetDlgItemText(CTessFontDlg::IDC_CPI, cpi);
        dlg->GetDlgItemText(AFX_IDC_FONT_SIZE, size);
        dlg->GetDlgItemText(AFX_IDC_FONT_FACE, face);
        // Has to be read before the underline box is clicked, since that click enables the list.
        styleEnabled = dlg->GetDlgItem(CTessFontDlg::IDC_UNDERLINE_STYLE)->IsWindowEnabled();
        Click(dlg, AFX_IDC_FONT_UNDERLINE);  // on: the style list opens
        auto* styles = static_cast<CComboBox*>(dlg->GetDlgItem(CTessFontDlg::IDC_UNDERLINE_STYLE));
        styles->SetCurSel(2);
        static_cast<CComboBox*>(dlg->GetDlgItem(AFX_IDC_FONT_STYLE))->SetCurSel(2);  // bold
        dlg->SetDlgItemText(AFX_IDC_FONT_SIZE, "14");
        dlg->SetDlgItemText(CTessFontDlg::IDC_CPI, "10");
        Click(dlg, CTessFontDlg::IDC_SUPERSCRIPT);
        Click(dlg, CTessFontDlg::IDC_SUBSCRIPT);  // clears superscript
        // Holds the state of the superscript box after subscript was clicked, so 0 is the expected
        // answer.
        sub = dlg->IsDlgButtonChecked(CTessFontDlg::IDC_SUPERSCRIPT);
        dlg->GetWidget()->grab().save(TestOutputPath("tess_font_dialog.png"));
        Click(dlg, IDOK);
    });
    // Blocks until the queued steps click OK, so every captured variable is filled when it
    // returns.
    const BYTE id = doc.GetNewFont(0, nullptr, "Question Font");
    EXPECT_EQ(caption, "Question Font");
    EXPECT_EQ(cpi, "9.0");
    EXPECT_EQ(size, "12");
    EXPECT_EQ(face, AfxInstalledFontFace("Courier New"));  // shown as the installed twin
    EXPECT_EQ(styleEnabled, 0);
    EXPECT_EQ(sub, 0);
    // The edited font is a new entry behind font 0. The assertion stops the test here if none was
    // added, as the checks below read that entry.
    ASSERT_EQ(id, 1);
    const CTessFont& f = doc.GetFont(id);
    EXPECT_EQ(f.GetWeight(), 700);
    // Heights are negative twentieths of a point: 14 points * 20 = 280.
    EXPECT_EQ(f.GetHeight(), -280);
    // The pitch is kept as an advance in twips: 1440 per inch / 10 characters = 144.
    EXPECT_EQ(f.GetSpacing(), 144);
    // The list selection counts from 0 and the stored style from 1, so selection 2 gives style 3.
    EXPECT_EQ(f.GetUnderlineStyle(), 3);
    EXPECT_TRUE(f.IsSubscript());
    EXPECT_FALSE(f.IsSuperscript());
    LOGFONT lf;
    f.GetLogFont(&lf);
    // The underline lives in the font's underline style and is not passed on through the LOGFONT
    // flag.
    EXPECT_EQ(lf.lfUnderline, 0);
    EXPECT_EQ(AfxLogFontFaceName(lf), CString("Courier New"));  // and kept by its own name

    // Cancel answers no font; without a printer the user is told.
    Drive([](CDialog* dlg) { Click(dlg, IDCANCEL); });
    EXPECT_EQ(doc.GetNewFont(0, nullptr, ""), CTranscriptDoc::NoFont);
    printer.bPresent = FALSE;
    // No steps are queued for this call, because without a printer it answers before any dialog
    // opens.
    EXPECT_EQ(doc.GetNewFont(0, nullptr, ""), CTranscriptDoc::NoFont);
    EXPECT_EQ(ui.LastMessage(), "You need to select a printer before creating fonts");
    // Neither the cancelled call nor the one without a printer added a font.
    EXPECT_EQ(doc.GetNumFonts(), 2);
}

// --- Paragraph styles -----------------------------------------------------------------------

struct StyleRow
{
    // One expected paragraph style. The row's place in the table is the style's ID.
    const char* name;
    int indent, spacing, justify;
    char tabs;  // 'n' none, '1' 1440, 'i' the index stops
    const char *change, *punct;
};

// The order matters: ExpectBuiltIn compares row i with style i, and other tests here use the IDs
// directly, such as 3 for Question and 4 for Header.
const StyleRow kBuiltIn[] = {
    {"Answer", 720, 2, 0, '1', "A.>", "."},
    {"Colloquy", 1440, 2, 0, '1', "", "."},
    {"Paragraph", 0, 2, 0, '1', ">", "."},
    {"Question", 720, 2, 0, '1', "Q.>", "?"},
    {"Header", 0, 1, 0, 'n', "", "."},
    {"Footer", 0, 1, 0, 'n', "", "."},
    {"Default", 0, 1, 0, 'n', "", ""},
    {"Examination Index", 0, 1, 0, 'i', "", ""},
    {"Exhibit Index", 0, 1, 0, 'i', "", ""},
    {"Objection Index", 0, 1, 0, 'i', "", ""},
    {"Index Title", 0, 2, 1, 'n', "", ""},
    {"By", 0, 2, 0, 'n', "", ":"},
    {"Center", 0, 2, 1, 'n', "", ""},
    {"SS Center", 0, 1, 1, 'n', "", ""},
    {"Single Spaced", 0, 1, 0, 'n', "", ""},
    {"Paren", 0, 2, 0, 'n', "", ""},
    {"Appearance", 0, 1, 0, 'n', "", ""},
    {"Examination Witness", 0, 1, 0, 'i', "", ""},
    {"Examination Header", 0, 1, 0, 'i', "", ""},
};

// The first gap is 1440 and each later one 360: 749 + 1440 = 2189, then 2549, and so on to 7229.
const int kIndexStops[] = {749, 2189, 2549, 2909, 3269, 3629, 3989, 4349,
                           4709, 5069, 5429, 5789, 6149, 6509, 6869, 7229};

// Compares the document's whole style table with kBuiltIn. The count is asserted first, so a table
// of the wrong size ends the helper before any style is read by ID; the calling test still goes
// on.
void ExpectBuiltIn(CTranscriptDoc& doc)
{
    ASSERT_EQ(doc.GetNumParaProps(), 19);
    for (int i = 0; i < 19; ++i)
    {
        const StyleRow& r = kBuiltIn[i];
        const CTessParaProp p = doc.GetParaProp(static_cast<short>(i));
        EXPECT_EQ(p.GetName(), r.name) << i;
        // The raw indent: a centred style answers 0 from the getter anyway.
        EXPECT_EQ(p.GetFirstLineIndent(), r.justify ? 0 : r.indent) << r.name;
        EXPECT_EQ(p.GetSpacing(), r.spacing) << r.name;
        EXPECT_EQ(p.GetJustify(), r.justify) << r.name;
        EXPECT_EQ(p.GetLeftMargin(), 0) << r.name;
        EXPECT_EQ(p.GetRightMargin(), 0) << r.name;
        EXPECT_EQ(p.GetFontID(), 0) << r.name;
        EXPECT_EQ(p.GetStyleChangeText(1), r.change) << r.name;
        EXPECT_EQ(p.GetDefaultPunctText(), r.punct) << r.name;
        EXPECT_EQ(p.GetContinuationText(), "") << r.name;
        EXPECT_EQ(p.IsUserDefined(), 0) << r.name;
        switch (r.tabs)
        {
        case 'n': EXPECT_EQ(p.GetNumTabs(), 0) << r.name; break;
        case '1':
            ASSERT_EQ(p.GetNumTabs(), 1) << r.name;
            EXPECT_EQ(p.GetTab(0), 1440);
            break;
        default:
            ASSERT_EQ(p.GetNumTabs(), 16) << r.name;
            for (int t = 0; t < 16; ++t)
                EXPECT_EQ(p.GetTab(t), kIndexStops[t]) << r.name << " stop " << t;
        }
    }
}

TEST(DocParaStyles, BuiltInStylesRowByRowAndStable)
{
    // Styles are stamped with the current time when they are added, so the clock is fixed to make
    // the stamps exact.
    CManualClock clock(1000);
    CClockScope scope(&clock);
    CFixtureDoc doc;
    doc.AddDefaultFont();
    EXPECT_EQ(doc.AddParaStyles(), 1);
    ExpectBuiltIn(doc);
    // All the styles use font 0, so adding them must not add fonts.
    EXPECT_EQ(doc.GetNumFonts(), 1);
    std::vector<CTessParaProp> first;
    for (int i = 0; i < 19; ++i)
        first.push_back(doc.GetParaProp(static_cast<short>(i)));

    // The second run, at a later time, must find each style by name and leave 19 of them, not 38.
    clock.SetNow(2000);
    EXPECT_EQ(doc.AddParaStyles(), 1);
    ExpectBuiltIn(doc);
    for (int i = 0; i < 19; ++i)
    {
        const CTessParaProp p = doc.GetParaProp(static_cast<short>(i));
        // The comparison passes over the modified time, which differs between the runs (1000 and
        // 2000). The names were already checked by ExpectBuiltIn.
        EXPECT_TRUE(p.IsSameNoName(first[static_cast<size_t>(i)])) << i;
        EXPECT_EQ(p.GetModifiedTime().GetTime(), 2000) << i;  // only the times changed
    }
}

TEST(DocParaStyles, ExistingIndexStylesAreRepaired)
{
    CFixtureDoc doc;
    doc.AddDefaultFont();
    // Makes an index style with nine stops at 100 to 900. A first stop of 100 later on means the
    // style was left alone, and 749 means its stops were replaced.
    const auto nineStops = [](const char* name) {
        CTessParaProp p;
        p.SetName(name);
        p.SetSpacing(1);
        for (int i = 1; i <= 9; ++i)
            p.SetTab(i * 100);
        return p;
    };
    CTessParaProp answer;
    answer.SetName("answer");  // found by its name in any case
    answer.SetSpacing(3);
    doc.AddParaProp(answer);
    doc.AddParaProp(CTessParaProp());  // two more, so that style 2 exists
    doc.AddParaProp(nineStops("Objection Index"));
    doc.AddParaProp(nineStops("Exhibit Index"));
    CTessParaProp title;
    title.SetName("Index Title");
    title.SetSpacing(1);
    doc.AddParaProp(title);
    doc.AddParaStyles();

    // The styles are looked up by name. Of the two nine-stop styles, this one, at ID 2, receives
    // the 16 stops, while the Exhibit Index at ID 3 keeps its nine.
    const CTessParaProp obj = doc.GetParaProp(doc.FindParaPropID("Objection Index"));
    EXPECT_EQ(obj.GetNumTabs(), 16);
    EXPECT_EQ(obj.GetTab(0), 749);
    const CTessParaProp exh = doc.GetParaProp(doc.FindParaPropID("Exhibit Index"));
    EXPECT_EQ(exh.GetNumTabs(), 9);
    EXPECT_EQ(exh.GetTab(0), 100);
    const CTessParaProp t = doc.GetParaProp(doc.FindParaPropID("Index Title"));
    // The existing title had spacing 1 and no centring; both are brought to the built-in values.
    EXPECT_EQ(t.GetJustify(), 1);
    EXPECT_EQ(t.GetSpacing(), 2);
    const CTessParaProp a = doc.GetParaProp(0);
    EXPECT_EQ(a.GetName(), "answer");
    // An existing style keeps its spelling and spacing; the built-in Answer's spacing of 2 does
    // not overwrite the 3.
    EXPECT_EQ(a.GetSpacing(), 3);
    EXPECT_EQ(a.IsUserDefined(), 0);
}

TEST(DocParaStyles, LookUpAddReplaceDelete)
{
    CManualClock clock(50);
    CClockScope scope(&clock);
    CFixtureDoc doc;
    CTessParaProp p;
    p.SetName("Answer");
    // This time must not survive: adding the style stamps it with the clock's 50.
    p.SetModifiedTime(CTime32(1));
    EXPECT_EQ(doc.AddParaProp(p), 0);
    EXPECT_EQ(doc.GetParaProp(0).GetModifiedTime().GetTime(), 50);
    EXPECT_EQ(doc.FindParaPropID("  answer "), 0);
    // Both look-ups ignore case, but only FindParaPropID trims blanks around the name.
    EXPECT_EQ(doc.GetParaPropID("  answer "), -1);
    EXPECT_EQ(doc.GetParaPropID("ANSWER"), 0);
    EXPECT_EQ(doc.FindParaPropID("Question"), -1);
    p.SetSpacing(1);
    p.SetName("ANSWER");
    // The name matches in another case, so the style takes the place of entry 0 and lines that
    // refer to that ID stay valid.
    EXPECT_EQ(doc.AddParaProp(p), 0);  // replaces
    EXPECT_EQ(doc.GetNumParaProps(), 1);
    EXPECT_EQ(doc.GetParaProp(0).GetSpacing(), 1);
    EXPECT_THROW(doc.GetParaProp(1), CInvalidArgException);
    EXPECT_THROW(doc.SetParaProp(-1, p), CInvalidArgException);
    doc.DeleteParaProp(0);
    EXPECT_EQ(doc.GetNumParaProps(), 0);
}

TEST(DocParaStyles, StylesOfLinesAndParagraphs)
{
    CFixtureDoc doc;
    doc.AddDefaultFont();
    doc.AddParaStyles();
    // The first paragraph covers all three lines of page 0; the second is alone on page 1 and
    // shows whether a change runs too far.
    doc.SetPages({{{"Q. one ", 3}, {"two "}, {"three<"}}, {{"A. yes<", 0}}});
    CDocPosition middle(0, 1, 2);
    EXPECT_EQ(doc.LineGetParaPropID(middle), 3);
    EXPECT_EQ(doc.GetLineParaPropID(middle), 3);
    CDocPosition off(9, 0, 0);
    // For a missing line this look-up answers -1, while LineGetParaPropID throws. Callers that may
    // be off the text need the first.
    EXPECT_EQ(doc.GetLineParaPropID(off), -1);
    EXPECT_THROW(doc.LineGetParaPropID(off), CInvalidArgException);
    EXPECT_EQ(doc.GetLineParaProp(middle).GetName(), "Question");

    // A style with a font of its own, applied to the whole paragraph from its middle.
    CTessFont big;
    big.SetHeight(-480);
    CTessParaProp colloquy = doc.GetParaProp(1);
    // The default font is entry 0, so this one becomes font 1, the number expected on every line
    // below.
    colloquy.SetFontID(doc.AddFont(big));
    doc.SetParaProp(1, colloquy);
    // The call is given the last line, yet it goes back to the start of the paragraph and sets all
    // three lines, in style and in font. The paragraph on page 1 keeps style 0.
    doc.SetParagraphStyle(CDocPosition(0, 2, 0), 1, true);
    for (int line = 0; line < 3; ++line)
    {
        EXPECT_EQ(doc.LineGetParaPropID(CDocPosition(0, line, 0)), 1) << line;
        EXPECT_EQ(doc.GetTessChar(CDocPosition(0, line, 0)).GetFontID(), 1) << line;
    }
    EXPECT_EQ(doc.LineGetParaPropID(CDocPosition(1, 0, 0)), 0);
    EXPECT_EQ(doc.CopyLine(CDocPosition(0, 0, 0)).IsParagraph(), 1);  // the high bits stay
    // Style 40 is not among the 19 in the table and is refused.
    EXPECT_THROW(doc.SetParagraphStyle(CDocPosition(0, 0, 0), 40, false), CInvalidArgException);

    doc.SetParagraphStyleRTF(CDocPosition(0, 1, 0), 2);
    EXPECT_EQ(doc.LineGetParaPropID(CDocPosition(0, 2, 0)), 2);
    EXPECT_EQ(doc.GetTessChar(CDocPosition(0, 2, 0)).GetFontID(), 1);  // fonts left alone

    EXPECT_EQ(doc.SetNumberedParagraph(CDocPosition(0, 2, 1), 1), 1);
    EXPECT_EQ(doc.IsNumberedParagraph(CDocPosition(0, 0, 0)), 1);
    EXPECT_EQ(doc.IsNumberedParagraph(CDocPosition(0, 2, 0)), 0);
    EXPECT_THROW(doc.SetNumberedParagraph(CDocPosition(3, 0, 0), 1), CInvalidArgException);
}

// --- Page styles ----------------------------------------------------------------------------

TEST(DocPageStyles, TableHintsAndLookUps)
{
    CFixtureDoc doc;
    CHintRecorder view;
    // The recorder is attached before the pages and styles are set up, so the list checked below
    // also shows that those steps leave no hints.
    doc.AddView(&view);
    std::vector<std::vector<FixtureLine>> pages(10, std::vector<FixtureLine>{{"x", 0}});
    doc.SetPages(pages);
    EXPECT_TRUE(doc.GetPageProp(3) == CTessPageProp());  // no styles yet

    CTessPageProp styles[3];
    for (int i = 0; i < 3; ++i)
    {
        styles[i].SetLinesPerPage(20 + i);
        EXPECT_EQ(doc.AddPageProp(styles[i]), i);
    }
    // An equal page style answers its existing ID, in contrast to ApplyPageStyle below, which
    // always appends.
    EXPECT_EQ(doc.AddPageProp(styles[2]), 2);
    EXPECT_EQ(doc.GetNumPageProps(), 3);
    doc.ApplyPageStyle(9, styles[2]);  // appended without looking for an equal one
    EXPECT_EQ(doc.GetNumPageProps(), 4);
    EXPECT_EQ(doc.GetPagePropID(9), 3);
    // Page numbers outside the document are brought to the nearest page: 1000 to page 9 and -5 to
    // page 0.
    EXPECT_EQ(doc.GetPageProp(1000).GetLinesPerPage(), 22);  // the style of page 9
    EXPECT_EQ(doc.GetPageProp(-5).GetLinesPerPage(), 20);

    doc.SetPagePropID(4, 1);
    EXPECT_EQ(doc.GetPageProp(4).GetLinesPerPage(), 21);
    doc.SetPagePropID(5, 99);  // stored as given; the look-up clamps it into the table
    // ID 99 is taken as the last entry, 3, which is a copy of styles[2] with 22 lines.
    EXPECT_EQ(doc.GetPageProp(5).GetLinesPerPage(), 22);
    CTessPageProp changed;
    changed.SetLinesPerPage(30);
    doc.SetPageProp(1, changed);
    EXPECT_EQ(doc.GetPagePropFromID(1).GetLinesPerPage(), 30);

    // The table has four entries, so 4 is the first ID that is refused.
    EXPECT_THROW(doc.SetPageProp(4, changed), CInvalidArgException);
    EXPECT_THROW(doc.GetPagePropFromID(-1), CInvalidArgException);
    EXPECT_THROW(doc.GetPagePropID(10), CInvalidArgException);
    EXPECT_THROW(doc.SetPagePropID(10, 0), CInvalidArgException);
    EXPECT_THROW(doc.ApplyPageStyle(10, changed), CInvalidArgException);
    EXPECT_EQ(doc.GetNumPageProps(), 5);  // appended before the page was refused

    // Each row is hint, style ID and page, in the order of the calls above. The 99 is reported as
    // given, not clamped. Changing a style itself belongs to no single page and reports -1. The
    // refused calls add no rows, not even the one that appended a style.
    const std::vector<std::tuple<LPARAM, int, int>> expected = {
        {1033, 3, 9}, {1033, 1, 4}, {1033, 99, 5}, {1033, 1, -1}};
    ASSERT_EQ(view.hints.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(view.hints[i].hint, std::get<0>(expected[i]));
        EXPECT_EQ(view.hints[i].pageProp, std::get<1>(expected[i]));
        EXPECT_EQ(view.hints[i].page, std::get<2>(expected[i]));
    }

    CFixtureDoc noPages;
    noPages.AddPageProp(styles[1]);
    // Without pages there is nothing to clamp to, and the first style in the table answers.
    EXPECT_EQ(noPages.GetPageProp(7).GetLinesPerPage(), 21);
    CTessPageProp index;
    index.SetLinesPerPage(40);
    doc.SetIndexPageProp(index);
    EXPECT_EQ(doc.GetIndexPageProp().GetLinesPerPage(), 40);
    // The view is declared after the document and so is destroyed first; it is detached here so
    // that the document does not keep a pointer to it.
    doc.RemoveView(&view);
}

TEST(DocPageStyles, LineHeightsFollowThePrinterPage)
{
    FixedPrinter printer;
    // Must be in place before the first line height is asked for, as the page height is then kept.
    CPrinterSourceScope scope(&printer);
    CFixtureDoc doc;
    doc.AddDefaultFont();
    doc.AddParaStyles();
    doc.SetPages({{{"Q. x", 3}, {"y", 4}}});
    doc.AddPageProp(CTessPageProp());
    CDocPosition q(0, 0, 0), h(0, 1, 0);
    // (15840 - 3600) / 49 is 249 in whole numbers. Doubling comes after the division, giving 498,
    // where doubling first would give 499.
    EXPECT_EQ(doc.GetLineHeight(q), 2 * 249);  // double spaced on letter paper
    EXPECT_EQ(doc.GetLineHeight(h), 249);
    printer.nPaper = DMPAPER_LEGAL;
    EXPECT_EQ(doc.GetLineHeight(h), 249);  // asked once until told the printer changed
    // Asks the printer again and answers the new height: 14 inches * 1440 = 20160. The line height
    // then becomes 16560 / 49 = 337.
    EXPECT_EQ(doc.SetPrintPageHeightChanged(), 20160);
    EXPECT_EQ(doc.GetLineHeight(h), (20160 - 3600) / 49);
    printer.bPresent = FALSE;
    EXPECT_EQ(doc.SetPrintPageHeightChanged(), 20160);  // no printer: the height it had
}

// --- Character pitch ------------------------------------------------------------------------

TEST(DocPitch, CharactersPerInchAndPerLine)
{
    CFixtureDoc doc;
    doc.AddDefaultFont();
    doc.AddParaStyles();
    doc.SetPages({{{"x", 0}}});
    CTessPageProp margins;  // left and right margins 1440
    // Needed before any characters-per-line check, since the line length comes from the page
    // style: 12240 - 1440 - 1440 = 9360 twips, or 6.5 inches.
    doc.AddPageProp(margins);

    doc.SetDefaultCPI(10, 1);
    EXPECT_DOUBLE_EQ(doc.GetDefaultCPI(), 10.0);
    EXPECT_DOUBLE_EQ(doc.GetDefaultCPL(), 65.0);  // 6.5 inches
    const BYTE f = doc.GetParaProp(0).GetFontID();
    // 10 characters per inch is stored as an advance of 1440 / 10 = 144 in the font the styles
    // share.
    EXPECT_EQ(doc.GetFont(f).GetSpacing(), 144);
    for (int i = 1; i < doc.GetNumParaProps(); ++i)
        EXPECT_EQ(doc.GetParaProp(static_cast<short>(i)).GetFontID(), f) << i;  // one new entry for all

    // The same pitch, set from the other side: 65 characters over 6.5 inches is 10 per inch.
    doc.SetDefaultCPL(65, 1);
    EXPECT_DOUBLE_EQ(doc.GetDefaultCPL(), 65.0);
    EXPECT_NEAR(doc.GetDefaultCPI(), 10.0, 1e-9);

    // Values that give no advance keep the pitch.
    for (double bad : {0.0, -3.0, std::nan(""), HUGE_VAL})
    {
        // Zero, a negative, a NaN and an infinity are each tried through both setters, and each
        // time the earlier pitch must still be readable.
        doc.SetDefaultCPI(bad, 1);
        EXPECT_NEAR(doc.GetDefaultCPI(), 10.0, 1e-9) << bad;
        doc.SetDefaultCPL(bad, 1);
        EXPECT_DOUBLE_EQ(doc.GetDefaultCPL(), 65.0) << bad;
    }
    // 1440 / 1e-12 is about 1.4e15, far past a 32-bit integer, so being positive and finite is not
    // enough for a value to be taken.
    doc.SetDefaultCPI(1e-12, 1);  // an advance beyond any length
    EXPECT_NEAR(doc.GetDefaultCPI(), 10.0, 1e-9);
    EXPECT_EQ(doc.GetFont(doc.GetParaProp(0).GetFontID()).GetSpacing(), 144);

    doc.SetUseCharPerInch(0);
    doc.SetUseCharPerLine(0);
    EXPECT_FALSE(doc.IsUsingCharPerInch());
    // Turning on characters per line alone is enough for IsUsingCharPerInch to answer true again.
    doc.SetUseCharPerLine(1);
    EXPECT_TRUE(doc.IsUsingCharPerInch());
}

}  // namespace
