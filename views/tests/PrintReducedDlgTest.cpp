// The multi-up settings dialog: what it reads from the profile and the document, which
// controls each layout offers, and what OK writes back.
#include "print/PrintReducedDlg.h"
#include "testing/SampleTranscriptView.h"

#include "afx/profile.h"
#include "ui/font.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <cstring>
#include <functional>

namespace {

// Every test here starts with this call, because a value left by an earlier test would replace the
// defaults the next one expects. The application name and registry key are set first, so that the
// sections removed below are those of the tests' own profile; a null entry name deletes the whole
// section.
void ClearProfile()
{
    CAppProfile* p = AfxGetAppProfile();
    p->SetAppName("Pageloom Tests");
    p->SetRegistryKey("Veltrane");
    for (const char* section : {"Tessaly", "Reduced", "Landscaped Reduced", "Reduced Printing"})
        p->WriteProfileString(section, nullptr, nullptr);
}

// Runs steps against the open dialog. DoModal blocks, so the work is queued beforehand on a zero
// timer, which fires once the modal loop is running. With bOK the dialog gets the IDOK command and
// goes through its own OK handling; otherwise EndDialog closes it with IDCANCEL.
void WithDialog(CPrintReducedDlg& dlg, std::function<void(CPrintReducedDlg&)> steps, bool bOK = false)
{
    QTimer::singleShot(0, [&dlg, steps, bOK]() {
        ASSERT_EQ(CDialog::GetRunningModal(), &dlg);
        steps(dlg);
        if (bOK)
            dlg.SendMessage(WM_COMMAND, IDOK, 0);
        else
            dlg.EndDialog(IDCANCEL);
    });
    dlg.DoModal();
}

}  // namespace

// Twips become hundredths of an inch, rounded to the nearest: 500 * 100 / 1440 = 34.7, so 35. The
// top margin and footer top have no stored value and show the defaults.
TEST(PrintReducedDlg, LengthsFromTheProfileInHundredths)
{
    ClearProfile();
    AfxGetAppProfile()->WriteProfileInt("Tessaly", "Reduced Left Margin", 500);
    CSampleTranscriptDoc doc(2, -1);
    struct Case
    {
        const char* caption;
        int left, top, footerTop;
    } cases[] = {
        {"Print Landscaped Reduced Transcript", 35, 50, 1050},  // landscaped keys default to the reduced
        {"Print Reduced Transcript", 35, 50, 1050},
    };
    for (const Case& c : cases)
    {
        CPrintReducedDlg dlg(c.caption, &doc, 0);
        EXPECT_EQ(dlg.m_nLeftMargin, c.left) << c.caption;
        EXPECT_EQ(dlg.m_nTopMargin, c.top);
        EXPECT_EQ(dlg.m_nFooterTop, c.footerTop);
        EXPECT_EQ(dlg.m_nPageOrder, 1);
    }
    // Once the landscaped key exists it wins over the reduced one: 720 * 100 / 1440 = 50. The
    // reduced layout still reads its own 500 and stays at 35.
    AfxGetAppProfile()->WriteProfileInt("Tessaly", "Landscaped Left Margin", 720);
    EXPECT_EQ(CPrintReducedDlg("Print Landscaped Reduced Transcript", &doc, 0).m_nLeftMargin, 50);
    EXPECT_EQ(CPrintReducedDlg("Print Reduced Transcript", &doc, 0).m_nLeftMargin, 35);
    ClearProfile();
}

TEST(PrintReducedDlg, RemembersTheHeaderInItsFont)
{
    ClearProfile();
    CAppProfile* p = AfxGetAppProfile();
    p->WriteProfileInt("Reduced Printing", "Last Header Lines", 3);
    p->WriteProfileString("Reduced Printing", "Last Header Line 0", "IN THE MATTER OF");
    p->WriteProfileString("Reduced Printing", "Last Header Line 1", "");
    p->WriteProfileString("Reduced Printing", "Last Header Line 2", "Case 12-0044");
    LOGFONT lf;
    std::memset(&lf, 0, sizeof lf);
    lf.lfHeight = -200;
    lf.lfWeight = FW_BOLD;
    AfxSetLogFontFaceName(lf, "Arial");
    BYTE bytes[LOGFONT_STORED_SIZE];
    AfxLogFontToBytes(lf, bytes);
    p->WriteProfileBinary("Reduced Printing", "Reduced Header Font", bytes, LOGFONT_STORED_SIZE);
    // The length differs from LOGFONT_STORED_SIZE, so this value is ignored: the footer font stays
    // 0 and the document gains one font, not two.
    p->WriteProfileBinary("Reduced Printing", "Reduced Footer Font", bytes, 59);  // not a font

    CSampleTranscriptDoc doc(2, -1);
    // Counted before the dialog is built, since its constructor adds the header font to the
    // document. The new font goes at the end, so its ID equals the old count.
    const int nFontsBefore = doc.GetNumFonts();
    CPrintReducedDlg dlg("Print Reduced Transcript", &doc, 0);
    // The empty remembered line is left out; the others keep their order.
    ASSERT_EQ(dlg.m_header.GetNumLines(), 2);
    EXPECT_EQ(dlg.m_header.GetLine(0).ToCString(), CString("IN THE MATTER OF"));
    EXPECT_EQ(dlg.m_header.GetLine(1).ToCString(), CString("Case 12-0044"));
    EXPECT_EQ(doc.GetNumFonts(), nFontsBefore + 1);
    EXPECT_EQ(dlg.m_nHeaderFontID, nFontsBefore);
    // The remembered text is stored without fonts; its characters take the ID of the restored
    // header font.
    EXPECT_EQ(dlg.m_header.GetLine(1)[3].GetFontID(), dlg.m_nHeaderFontID);
    LOGFONT stored;
    doc.GetFont(dlg.m_nHeaderFontID).GetLogFont(&stored);
    EXPECT_EQ(stored.lfWeight, FW_BOLD);
    EXPECT_EQ(dlg.m_nFooterFontID, 0);
    ClearProfile();
}

// The caption picks the layout, and with it the font list and whether the page order buttons show.
// The note argument alone decides whether the two note buttons are enabled.
TEST(PrintReducedDlg, ControlsOfEachLayout)
{
    ClearProfile();
    CSampleTranscriptDoc doc(2, -1);
    struct Case
    {
        const char* caption;
        int note;
        bool orderShown;
        int fonts;
        const char* firstFont;
    } cases[] = {
        {"Print Reduced Transcript", 0, true, 15, "Arial 10"},
        {"Print Landscaped Reduced Transcript", 0, false, 12, "Arial 14"},
        {"Print Margent Transcript", 1, false, 15, "Arial 10"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.caption);
        CPrintReducedDlg dlg(c.caption, &doc, c.note);
        WithDialog(dlg, [&](CPrintReducedDlg& d) {
            CString caption, first, chosen;
            d.GetWindowText(caption);
            EXPECT_EQ(caption, CString(c.caption));
            EXPECT_EQ(d.m_btnPrintAcross.IsWindowVisible() != FALSE, c.orderShown);
            EXPECT_EQ(d.m_btnPrintDown.IsWindowVisible() != FALSE, c.orderShown);
            EXPECT_EQ(d.m_btnNoteLines.IsWindowEnabled() != FALSE, c.note != 0);
            EXPECT_EQ(d.m_btnNoteComments.IsWindowEnabled() != FALSE, c.note != 0);
            EXPECT_EQ(d.m_cbFont.GetCount(), c.fonts);
            d.m_cbFont.GetLBText(0, first);
            EXPECT_EQ(first, CString(c.firstFont));
            // With nothing stored in the profile, each layout starts on entry 7 of its own list.
            EXPECT_EQ(d.m_cbFont.GetCurSel(), 7);
            // The schematic page shows the lengths in inches.
            EXPECT_FLOAT_EQ(d.m_wndPreview.m_fTopMargin, 0.5f);
            // 1080 hundredths of an inch, the same default that the OK test below finds written as
            // 15552 twips.
            EXPECT_FLOAT_EQ(d.m_wndPreview.m_fFooterBottom, 10.8f);
            EXPECT_TRUE(d.m_btnEditFooter.IsWindowEnabled());
        });
    }
}

// OK converts back the other way: 50 hundredths * 1440 / 100 = 720 twips. The header goes both to
// the profile, for the next job, and to the document.
TEST(PrintReducedDlg, OKWritesTwipsAndTheDocument)
{
    ClearProfile();
    CSampleTranscriptDoc doc(2, -1);
    CPrintReducedDlg dlg("Print Landscaped Reduced Transcript", &doc, 0);
    dlg.m_nLeftMargin = 50;
    dlg.m_bHeaderCenter = 1;
    dlg.m_header.InsertLine(0, CTessString("STATE v. QUADE", 0));
    WithDialog(
        dlg,
        [](CPrintReducedDlg& d) {
            // Ticking "Use transcript footer" disables "Edit Footer".
            d.CheckDlgButton(IDC_TESS_PR_USE_TRAN_FOOTER, 1);
            // CheckDlgButton only changes the tick and sends no notification, so the click command
            // is sent by hand to run the handler that disables the button.
            d.SendMessage(WM_COMMAND, IDC_TESS_PR_USE_TRAN_FOOTER, 0);
            EXPECT_FALSE(d.m_btnEditFooter.IsWindowEnabled());
        },
        true);
    CAppProfile* p = AfxGetAppProfile();
    EXPECT_EQ(p->GetProfileInt("Tessaly", "Landscaped Left Margin", 0), 720u);
    // The default of 0 comes back because OK wrote no such key.
    EXPECT_EQ(p->GetProfileInt("Tessaly", "Reduced Left Margin", 0), 0u);  // the other layout's key stays
    EXPECT_EQ(p->GetProfileInt("Tessaly", "Landscaped Footer Bottom", 0), 15552u);
    EXPECT_EQ(p->GetProfileInt("Landscaped Reduced", "Use Tran Footer", 0), 1u);
    EXPECT_EQ(p->GetProfileInt("Reduced Printing", "Landscaped Font", 0), 7u);
    EXPECT_EQ(p->GetProfileInt("Reduced Printing", "Last Header Lines", 0), 1u);
    EXPECT_EQ(p->GetProfileString("Reduced Printing", "Last Header Line 0", ""), CString("STATE v. QUADE"));
    LPBYTE data = nullptr;
    UINT n = 0;
    ASSERT_TRUE(p->GetProfileBinary("Reduced Printing", "Landscaped Header Font", &data, &n));
    // GetProfileBinary allocates the buffer and the caller frees it with delete[]; the size in n
    // is still good afterwards.
    delete[] data;
    EXPECT_EQ(n, LOGFONT_STORED_SIZE);
    EXPECT_EQ(doc.GetReducedHeaderCenter(), 1);
    ASSERT_EQ(doc.GetReducedHeader().GetNumLines(), 1);
    EXPECT_EQ(doc.GetReducedHeader().GetLine(0).ToCString(), CString("STATE v. QUADE"));
    ClearProfile();
}

// Two modal loops are nested here. The inner timer must be queued before the edit command is sent,
// because that SendMessage returns only after the header editor has closed.
TEST(PrintReducedDlg, EditHeaderOpensTheEditorOnTheHeaderLines)
{
    ClearProfile();
    CSampleTranscriptDoc doc(2, -1);
    CPrintReducedDlg dlg("Print Reduced Transcript", &doc, 0);
    dlg.m_header.InsertLine(0, CTessString("STATE v. QUADE", 0));
    const int nStyles = doc.GetNumParaProps();
    CString label, caption;
    // What the editor shows is copied out here, as it is gone by the time of the checks. The -1
    // start values match no expected result, so a callback that never ran fails the test.
    int lines = -1, styleOfLine = -1, styles = -1;
    WithDialog(dlg, [&](CPrintReducedDlg& d) {
        QTimer::singleShot(0, [&]() {
            // The innermost modal dialog is now the editor, not dlg.
            auto* hf = dynamic_cast<CReducedHeaderFooterDlg*>(CDialog::GetRunningModal());
            ASSERT_NE(hf, nullptr);
            hf->GetDlgItemText(IDC_TESS_HF_LABEL, label);
            hf->GetWindowText(caption);
            ASSERT_NE(hf->m_pEditor, nullptr);
            lines = hf->m_pEditor->GetData().GetNumLines();
            styleOfLine = hf->m_lines.GetParaPropID(0);
            styles = doc.GetNumParaProps();
            hf->SendMessage(WM_COMMAND, IDOK, 0);
        });
        d.SendMessage(WM_COMMAND, IDC_TESS_PR_EDIT_HEADER, 0);
    });
    EXPECT_EQ(label, CString("&Header"));
    EXPECT_EQ(caption, CString("Edit Reduced Header"));
    EXPECT_EQ(lines, 1);
    // The lines took the temporary style, which is gone again after the editor.
    EXPECT_EQ(styles, nStyles + 1);
    // The temporary style is appended, so its ID is the style count from before.
    EXPECT_EQ(styleOfLine, nStyles);
    EXPECT_EQ(doc.GetNumParaProps(), nStyles);
    // The editor closed with OK but the outer dialog with IDCANCEL, so the lines are looked for in
    // the dialog's own header and not in the document.
    ASSERT_EQ(dlg.m_header.GetNumLines(), 1);
    EXPECT_EQ(dlg.m_header.GetLine(0).ToCString(), CString("STATE v. QUADE"));
}
