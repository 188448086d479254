// The page number, create index and excluded words dialogs offscreen: what they show, what OK
// stores in the page style, the profile and the indexer, the non-numeric page number message,
// the excluded pages text and the excluded words file.
#include "ViewFixture.h"
#include "index/IndexDlg.h"
#include "index/PageNumDlg.h"

#include "afx/profile.h"
#include "storage/TranscriptIndexer.h"
#include "ui/printer.h"

#include <gtest/gtest.h>

#include <QTimer>

#include "tess_test.h"

#include <fstream>
#include <functional>
#include <sstream>

namespace {

// Call it before DoModal. The steps are copied into the timer, because this function has returned
// by the time they run; what they capture by reference stays alive while DoModal blocks its
// caller. Nothing here closes the dialog, so the steps must end with OK or Cancel or DoModal does
// not return.
void Drive(std::function<void(CDialog*)> steps)
{
    QTimer::singleShot(0, [steps]() {
        CDialog* dlg = CDialog::GetRunningModal();
        ASSERT_NE(dlg, nullptr);
        steps(dlg);
    });
}

// Goes through the real button, so OK runs the dialog's own validation and storing. A missing
// button fails the test but returns only from here, and the caller's steps go on.
void Click(CDialog* dlg, int id)
{
    auto* b = dynamic_cast<CButton*>(dlg->GetDlgItem(id));
    ASSERT_NE(b, nullptr) << id;
    b->Click();
}

// Letter paper at 600 dpi, 5100 by 6600 dots, so the font dialogs do not depend on a printer
// installed on the machine.
struct FixedPrinter : IPrinterSource
{
    BOOL GetDefaults(AFX_PRINTER_DEFAULTS& out) override
    {
        out.nDpiX = out.nDpiY = 600;
        out.sizePaper = CSize(5100, 6600);
        return TRUE;
    }
};

// Each row opens the dialog on a style, may type a new value, and presses OK. Digits become the
// number and clear nothing else, "0" stores -1, and other text is kept only with the non-numeric
// box ticked. The "iv" rows show that text already in the style is tested again on OK even when
// left untouched.
TEST(PageNumDlg, PageNumberTextOnOk)
{
    CViewDoc doc;
    struct Case
    {
        // -1 means the style sets no number; the field then shows the text, which may be empty.
        int newNumber;        // of the style opened
        const char* text;     // of the style opened
        const char* shown;    // in the field
        const char* typed;    // nullptr: left as shown
        int allow;
        bool message;         // the non-numeric message, dialog stays open
        // The stored values are compared only in rows where OK is accepted.
        int storedNumber;
        const char* storedText;
    } cases[] = {
        {-1, "", "", nullptr, 0, false, -1, ""},
        {5, "", "5", nullptr, 0, false, 5, ""},
        {5, "", "5", "0", 0, false, -1, ""},
        {5, "", "5", "12", 0, false, 12, ""},
        {-1, "", "", "12a", 0, true, -1, ""},
        {-1, "", "", "12a", 1, false, -1, "12a"},
        {-1, "iv", "iv", nullptr, 0, true, -1, "iv"},
        {-1, "iv", "iv", nullptr, 1, false, -1, "iv"},
    };
    for (const Case& c : cases)
    {
        // A new scripted UI for each row: the steps take any recorded message as a refusal, so one
        // left from an earlier row would mislead them.
        CScriptedUI ui;
        CUIScope scope(&ui);
        CTessPageProp prop;
        prop.SetNewPageNumber(c.newNumber);
        prop.SetPageNumText(c.text);
        CKRPageNumDlg dlg(&prop, &doc);
        CString shown;
        int allowShown = -1;
        bool stayed = false;
        Drive([&](CDialog* d) {
            auto* p = static_cast<CKRPageNumDlg*>(d);
            // UpdateData(TRUE) copies the controls into the members and UpdateData(FALSE) writes
            // them back. Without the second call OK would read the old contents of the controls.
            p->UpdateData(TRUE);
            shown = p->m_strPageNumber;
            allowShown = p->m_bAllowNonNumeric;
            if (c.typed)
                p->m_strPageNumber = c.typed;
            p->m_bAllowNonNumeric = c.allow;
            p->UpdateData(FALSE);
            Click(d, IDOK);
            // A message means OK was refused and the dialog is still up, so it has to be cancelled
            // for DoModal to return. After an accepted OK there is nothing left to click.
            if (!ui.Messages().empty())  // the dialog is still open
            {
                stayed = true;
                Click(d, IDCANCEL);
            }
        });
        const INT_PTR rc = dlg.DoModal();
        EXPECT_EQ(shown, CString(c.shown)) << c.typed;
        EXPECT_EQ(allowShown, 0);
        EXPECT_EQ(stayed, c.message) << (c.typed ? c.typed : c.shown);
        EXPECT_EQ(rc, c.message ? IDCANCEL : IDOK);
        if (c.message)
            EXPECT_EQ(ui.LastMessage(), CString(kTessNonNumericPageNumberText));
        else
        {
            EXPECT_EQ(prop.GetNewPageNumber(), c.storedNumber) << c.typed;
            EXPECT_EQ(prop.GetPageNumText(), CString(c.storedText)) << c.typed;
        }
    }
}

TEST(PageNumDlg, PositionsInHundredthsAndApplyToHidden)
{
    CViewDoc doc;
    CTessPageProp prop;
    // The style holds twips and the dialog hundredths of an inch: 720 x 100 / 1440 = 50.
    prop.SetPageNumberYPos(720);
    prop.SetPageNumberXPos(0);
    prop.SetPageNumberXPosFrom(1);
    prop.SetPageNumPrefix("A-");
    CKRPageNumDlg dlg(&prop, &doc);
    dlg.m_bHideApplyTo = 1;
    Drive([&](CDialog* d) {
        auto* p = static_cast<CKRPageNumDlg*>(d);
        p->UpdateData(TRUE);
        EXPECT_EQ(p->m_nYPos, 50);
        EXPECT_EQ(p->m_nXPosFrom, 1);
        EXPECT_EQ(p->m_strPrefix, CString("A-"));
        EXPECT_FALSE(p->m_grpApplyTo.IsWindowVisible());
        EXPECT_FALSE(p->m_rbWholeTranscript.IsWindowVisible());
        p->m_nXPos = 100;  // 1.00 inch
        p->m_bShowPageNumbers = 1;
        p->UpdateData(FALSE);
        Click(d, IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    // 100 hundredths come back as 1440 twips, while the untouched 50 returns to exactly 720.
    EXPECT_EQ(prop.GetPageNumberXPos(), 1440);
    EXPECT_EQ(prop.GetPageNumberYPos(), 720);
    EXPECT_EQ(prop.GetShowPageNumbers(), 1);
}

TEST(PageNumDlg, ChosenFontStaysWhenCancelled)
{
    CScriptedUI ui;
    CUIScope scope(&ui);
    FixedPrinter printer;
    CPrinterSourceScope printerScope(&printer);
    CViewDoc doc;
    CTessPageProp prop;
    prop.SetPageNumberFontID(0);
    CKRPageNumDlg dlg(&prop, &doc);
    CString fontCaption;
    Drive([&](CDialog* d) {
        auto* p = static_cast<CKRPageNumDlg*>(d);
        // Queued before OnBtnPageNumberFont, which blocks in the font dialog's own loop. When the
        // timer fires, the running modal dialog is the font dialog and not the one below it.
        QTimer::singleShot(0, [&]() {
            CDialog* font = CDialog::GetRunningModal();
            ASSERT_NE(font, nullptr);
            font->GetWindowText(fontCaption);
            static_cast<CComboBox*>(font->GetDlgItem(AFX_IDC_FONT_STYLE))->SetCurSel(2);  // bold
            Click(font, IDOK);
        });
        p->OnBtnPageNumberFont();
        Click(d, IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(fontCaption, CString("Page Number Font"));
    // The font goes into the style as soon as the font dialog is accepted, so cancelling the outer
    // dialog does not take it back. The id started at 0, so any other value is the new font.
    EXPECT_NE(prop.GetPageNumberFontID(), 0);
    EXPECT_EQ(doc.GetFont(prop.GetPageNumberFontID()).GetWeight(), 700);
}

TEST(IndexDlg, DefaultsWithoutStoredSettings)
{
    CViewDoc doc;
    CTranscriptIndexer indexer(&doc);
    CIndexDlg dlg(&doc, &indexer);
    Drive([&](CDialog* d) {
        auto* p = static_cast<CIndexDlg*>(d);
        p->UpdateData(TRUE);
        // Margins are in hundredths of an inch, so 25 is a quarter inch, stored as 360 twips.
        EXPECT_EQ(p->m_nLeftMargin, 25);
        EXPECT_EQ(p->m_nRightMargin, 25);
        EXPECT_EQ(p->m_nTopMargin, 50);
        EXPECT_EQ(p->m_nBottomMargin, 50);
        EXPECT_EQ(p->m_nGutter, 25);
        EXPECT_EQ(p->m_nHeaderTop, 20);
        EXPECT_EQ(p->m_nHeaderBottom, 50);
        EXPECT_EQ(p->m_nFooterTop, 1050);
        EXPECT_EQ(p->m_nFooterBottom, 1080);
        EXPECT_EQ(p->m_nColumns, 0);
        EXPECT_EQ(p->m_nWordCase, 0);
        EXPECT_EQ(p->m_bExcludeNumbers, 1);
        EXPECT_EQ(p->m_bPrintHeadings, 1);
        EXPECT_TRUE(p->m_strExcludePages.IsEmpty());
        EXPECT_EQ(CString(p->m_pWordFont->lfFaceName), CString("Courier New"));
        // A negative height is the character height without internal leading; at 20 twips a point,
        // 160 is 8 points.
        EXPECT_EQ(p->m_pWordFont->lfHeight, -160);
        EXPECT_EQ(p->m_pPositionFont->lfWeight, 400);
        EXPECT_TRUE(p->m_btnEditFooter.IsWindowEnabled());
        // "Use transcript footer" disables the footer editor.
        p->m_bUseTranFooter = 1;
        p->UpdateData(FALSE);
        p->OnUseTranFooter();
        EXPECT_FALSE(p->m_btnEditFooter.IsWindowEnabled());
        Click(d, IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // 9 is the fallback passed in and no value a check box gives, so getting it back proves that
    // Cancel stored nothing.
    EXPECT_EQ(AfxGetAppProfile()->GetProfileInt("PrintIndex", "UseTranFooter", 9), 9u);
}

TEST(IndexDlg, OkStoresTheLayoutAndHandsTheOptionsToTheIndexer)
{
    CViewDoc doc;
    SetViewPages(doc, {{"a"}, {"b"}, {"c"}, {"d"}, {"e"}});
    CTranscriptIndexer indexer(&doc);
    CTessPageProp index = doc.GetIndexPageProp();
    // Set on the document's index page and not in the dialog, to see that OK carries it into the
    // profile as well.
    index.SetNewPageNumber(5);
    doc.SetIndexPageProp(index);
    CIndexDlg dlg(&doc, &indexer);
    Drive([&](CDialog* d) {
        auto* p = static_cast<CIndexDlg*>(d);
        p->UpdateData(TRUE);
        p->m_nLeftMargin = 100;
        p->m_nColumns = 2;
        p->m_nWordCase = 1;
        p->m_bExcludeNumbers = 0;
        p->m_bHeaderCenter = 1;
        p->m_strExcludePages = "2-4";
        p->UpdateData(FALSE);
        Click(d, IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    CAppProfile* profile = AfxGetAppProfile();
    EXPECT_EQ(profile->GetProfileInt("PrintIndex", "LeftMargin", 0), 1440u);
    // The right margin was not touched, yet OK stores it too: 25 hundredths are 360 twips.
    EXPECT_EQ(profile->GetProfileInt("PrintIndex", "RightMargin", 0), 360u);
    EXPECT_EQ(profile->GetProfileInt("PrintIndex", "Columns", 0), 2u);
    EXPECT_EQ(profile->GetProfileInt("PrintIndex", "WordCase", 0), 1u);
    // The fallback is 1 where 0 is expected, so a missing entry fails instead of passing by
    // chance.
    EXPECT_EQ(profile->GetProfileInt("PrintIndex", "ExcludeNumbers", 1), 0u);
    EXPECT_EQ(static_cast<int>(profile->GetProfileInt("PrintIndex", "NewPageNumber", 0)), 5);
    LPBYTE data = nullptr;
    UINT bytes = 0;
    ASSERT_TRUE(profile->GetProfileBinary("PrintIndex", "WordFont", &data, &bytes));
    // GetProfileBinary allocates the buffer with new[], and the caller has to free it.
    delete[] data;
    // The size of an ANSI LOGFONT: five 4-byte integers, eight single bytes and a face name of 32.
    EXPECT_EQ(bytes, 60u);
    EXPECT_EQ(doc.GetIndexHeaderCenter(), 1);
    // Page 3 lies inside "2-4" without being written out, so the range was expanded on its way to
    // the indexer.
    EXPECT_TRUE(indexer.IsExcludedPage("3"));
    EXPECT_FALSE(indexer.IsExcludedPage("5"));
    profile->WriteProfileString("PrintIndex", nullptr, nullptr);
}

// A range counts only if its start is below its end and both pages exist: with ten pages "3-3",
// "5-3" and "9-12" exclude nothing. Blanks are accepted around a single number but not inside a
// range, and empty pieces between commas are skipped without losing the rest, so "1,,3" gives 1
// and 3.
TEST(IndexDlg, ExcludedPagesText)
{
    CViewDoc doc;
    std::vector<std::vector<std::string>> pages(10, {"line"});
    SetViewPages(doc, pages);
    struct Case
    {
        const char* text;
        const char* excluded;  // labels 1-10 that end up excluded
    } cases[] = {
        {"3-5", "3 4 5"}, {"3-3", ""},     {" 7 ", "7"},   {"3 - 5", ""},      {"1,,3", "1 3"},
        {"5-3", ""},      {"12", ""},      {"9-12", ""},   {"1,3,9-10", "1 3 9 10"}, {",2", "2"},
    };
    for (const Case& c : cases)
    {
        // A new indexer for each row, as exclusions from the row before would show up in this one.
        CTranscriptIndexer indexer(&doc);
        CIndexDlg::AddExcludedPages(c.text, &doc, &indexer);
        std::string got;
        for (int p = 1; p <= 10; ++p)
            if (indexer.IsExcludedPage(CString(std::to_string(p).c_str())))
                got += (got.empty() ? "" : " ") + std::to_string(p);
        EXPECT_EQ(got, c.excluded) << c.text;
    }
}

TEST(ExcludedWordsDlg, OneEntryPerWordAndTheFileRewrittenOnOk)
{
    const std::string file = tesstest::NewDir("excluded") + "/Exclude.txt";
    // Has to be in the profile before SetDocument, which reads the list from the file named here.
    AfxGetAppProfile()->WriteProfileString("PrintIndex", "ExcludeList", file.c_str());
    {
        std::ofstream(file) << "of\nand\n";
    }
    CViewDoc doc;
    CTranscriptIndexer indexer(&doc);
    indexer.SetDocument(&doc);  // reads the list
    ASSERT_EQ(indexer.GetExclusionCount(), 2);

    // Makes the same edits in a new dialog each time and returns the words listed just before it
    // closes, so the Cancel and OK runs can be compared directly.
    auto run = [&](bool ok) {
        CExcludedWordsDlg dlg(&indexer);
        std::vector<CString> listed;
        Drive([&](CDialog* d) {
            auto* p = static_cast<CExcludedWordsDlg*>(d);
            // "The" and "the" end up as one entry in small letters, and the empty word adds none.
            // With "of" deleted, "and" and "the" remain.
            p->AddWord("The");
            p->AddWord("the");
            p->AddWord("");
            p->m_lstWords.SetCurSel(p->m_lstWords.FindStringExact(-1, "of"));
            p->OnBtnDelete();
            for (int i = 0; i < p->m_lstWords.GetCount(); ++i)
            {
                CString w;
                p->m_lstWords.GetText(i, w);
                listed.push_back(w);
            }
            Click(d, ok ? IDOK : IDCANCEL);
        });
        dlg.DoModal();
        return listed;
    };
    EXPECT_EQ(run(false), (std::vector<CString>{"and", "the"}));
    EXPECT_EQ(indexer.GetExclusionCount(), 2);  // Cancel changes nothing
    // The same result as the cancelled run, which it could not be certain to give if that run had
    // changed the indexer's list.
    EXPECT_EQ(run(true), (std::vector<CString>{"and", "the"}));
    ASSERT_EQ(indexer.GetExclusionCount(), 2);
    EXPECT_EQ(indexer.GetExclusion(1), CString("the"));
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    // The file is written with CR LF line ends, though the one read had bare line feeds.
    EXPECT_EQ(text.str(), "and\r\nthe\r\n");
    AfxGetAppProfile()->WriteProfileString("PrintIndex", nullptr, nullptr);
}

TEST(IndexDlg, HeaderEditorAndFontLeaveNoStyleAndRefontTheHeader)
{
    CScriptedUI ui;
    CUIScope scope(&ui);
    FixedPrinter printer;
    CPrinterSourceScope printerScope(&printer);
    CViewDoc doc;
    CTessStringGroup header;
    header.InsertLine(0, ViewLine("Index of words"));
    doc.SetIndexHeader(header);
    // Counted before the dialog exists, as the base for seeing the editor's temporary style come
    // and go.
    const int styles = doc.GetNumParaProps();
    CTranscriptIndexer indexer(&doc);
    CIndexDlg dlg(&doc, &indexer);
    int stylesDuringEdit = 0;
    CString editorCaption;
    Drive([&](CDialog* d) {
        auto* p = static_cast<CIndexDlg*>(d);
        QTimer::singleShot(0, [&]() {
            CDialog* editor = CDialog::GetRunningModal();
            ASSERT_NE(editor, nullptr);
            editor->GetWindowText(editorCaption);
            // Taken while the editor is open, the only time the extra style exists; the check
            // after OnBtnEditHeader expects the old count again.
            stylesDuringEdit = doc.GetNumParaProps();
            Click(editor, IDOK);
        });
        p->OnBtnEditHeader();
        EXPECT_EQ(doc.GetNumParaProps(), styles);
        QTimer::singleShot(0, [&]() {
            CDialog* font = CDialog::GetRunningModal();
            ASSERT_NE(font, nullptr);
            static_cast<CComboBox*>(font->GetDlgItem(AFX_IDC_FONT_STYLE))->SetCurSel(2);  // bold
            Click(font, IDOK);
        });
        p->OnBtnHeaderFont();
        ASSERT_NE(p->m_nHeaderFontID, 0);
        // A font chosen for the header must reach every character already in it, not just text
        // typed later.
        for (int i = 0; i < p->m_header.GetLine(0).GetLength(); ++i)
            EXPECT_EQ(p->m_header.GetTessChar(0, i).GetFontID(), p->m_nHeaderFontID);
        Click(d, IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(stylesDuringEdit, styles + 1);  // the temporary style, gone again
    EXPECT_FALSE(editorCaption.IsEmpty());
    // Searches by name too, since a matching count alone would not show which style was removed.
    for (int i = 0; i < doc.GetNumParaProps(); ++i)
        EXPECT_NE(doc.GetParaProp(static_cast<short>(i)).GetName(), CString("Index Header"));
    // After OK the document's own header carries the bold font, so the change went beyond the
    // dialog's copy.
    EXPECT_EQ(doc.GetFont(doc.GetIndexHeader().GetTessChar(0, 0).GetFontID()).GetWeight(), 700);
    AfxGetAppProfile()->WriteProfileString("PrintIndex", nullptr, nullptr);
}

}  // namespace
