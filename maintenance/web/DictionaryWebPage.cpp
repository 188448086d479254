// Help > Make Web Page: the open dictionary as a page of the suite's web-page format beside the
// dictionary file, one table row per stroke of each entry's outline.
#include "GlossaristCommands.h"
#include "GlossaristRes.h"
#include "GlossaristView.h"
#include "ui/shell.h"
#include "webpage/WebPage.h"

namespace {

// Without a parent frame the text goes to the application's own status line, so progress is still
// shown.
void ShowMessageLine(CGlossaristView& view, const CString& text) {
    if (CFrameWnd* frame = view.GetParentFrame())
        frame->SetMessageText(text);
    else
        AfxGetUI()->SetStatusText(text);
}

}  // namespace

// Checks for an open dictionary here so that the user gets a message; ExportHtml makes the same
// test but returns FALSE silently.
void CGlossaristView::OnMakeWebPage() {
    if (GetDictRecord() == nullptr) {
        AfxMessageBox("Open a dictionary first: the web page lists the entries of the open dictionary.",
                      MB_ICONINFORMATION);
        return;
    }
    ExportHtml();
    ExportHtmlStyleSheet();
}

// TRUE means that the page was finished, even if no program could be started to show it. FALSE
// covers no document or record set, a page that could not be created or finished, and a database
// error during the walk.
BOOL CGlossaristView::ExportHtml() {
    CGlossaristDoc* doc = GetDocument();
    CDictRecord* rs = GetDictRecord();
    if (doc == nullptr || rs == nullptr) return FALSE;
    const CString title = doc->GetDictionaryTitle();
    const CString path = doc->GetDictionaryFolder() + "\\" + CTessWebPage::PageFileName(title);
    CTessWebPage page;
    if (!page.Create(path)) return FALSE;
    CString problem;
    {
        // The inner block ends the wait cursor before any message box below appears.
        CWaitCursor wait;
        page.Head(title, 2);
        try {
            long nEntries = 0;
            // MoveFirst fails on a record set without records, so an empty dictionary skips the
            // walk and yields a page with a head and no rows.
            if (!rs->IsEmpty()) {
                rs->MoveFirst();
                while (!rs->IsEOF() && !rs->IsBOF()) {
                    const CSteno steno = rs->GetSteno();
                    const int nStrokes = steno.GetStrokeCount();
                    // An outline of three strokes gives three rows: RowStart gets true for i = 0
                    // only, and the translation goes into the row of i = 2. An outline without
                    // strokes gives no row but still counts as an entry.
                    for (int i = 0; i < nStrokes; ++i) {
                        page.RowStart(i == 0);
                        page.StenoCell(steno[i].GetStrSpaced(m_nStenoLayout));
                        if (i == nStrokes - 1) page.TranslationCell(rs->GetEnglish());
                        page.RowEnd();
                    }
                    if (++nEntries % 1000 == 0) {
                        CString text;
                        text.Format("Writing the web page... %ld entries", nEntries);
                        ShowMessageLine(*this, text);
                    }
                    rs->MoveNext();
                }
            }
        } catch (const CDaoException& e) {
            // The text is kept until the block is left, so that Abort runs before the user is
            // told.
            problem.Format("The web page could not be written: %s", e.GetErrorMessage().GetString());
        }
        ShowStatusString(IDS_READY);
        Invalidate(FALSE);
    }
    if (!problem.IsEmpty()) {
        page.Abort();
        AfxMessageBox(problem, MB_ICONSTOP);
        return FALSE;
    }
    if (!page.Finish()) return FALSE;
    // ShellExecute reports success as a value above 32, hence the cast to an integer.
    const auto opened = reinterpret_cast<INT_PTR>(ShellExecute(GetSafeHwnd(), "open", path, nullptr, nullptr, SW_SHOWNORMAL));
    if (opened <= 32) {
        CString message;
        message.Format("The web page was written to\n%s\nbut no program could be started to show it.",
                       AfxNormalizePath(path).GetString());
        AfxMessageBox(message, MB_ICONINFORMATION);
    }
    return TRUE;
}

BOOL CGlossaristView::ExportHtmlStyleSheet() {
    CGlossaristDoc* doc = GetDocument();
    if (doc == nullptr || !doc->IsDictionaryOpen()) return FALSE;
    return CTessWebPage::WriteStyleSheet(doc->GetDictionaryFolder());
}

namespace {

// Built during static initialisation, which ties the command id to the handler before any view
// exists.
const CGlossaristCommandRegistration g_webPage{
    {ID_HELP_WEB_PAGE, [](CGlossaristView& view) { view.OnMakeWebPage(); }, nullptr},
};

}  // namespace
