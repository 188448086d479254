// The lesson as a web page beside it: one table row per shown raw stroke, with the stroke's
// keys, its translation and, in the page with comments, each group's comment.
#include "CorvanaStenoView.h"

#include "ui/shell.h"
#include "webpage/WebPage.h"

// Writes the style sheet into the lesson's own folder, the same folder ExportHtml puts the page
// in. ExportHtml does not call this, so exporting the page alone leaves the sheet as it was.
BOOL CCorvanaStenoView::ExportHtmlStyleSheet()
{
    CTranscriptDoc* doc = GetDocument();
    if (doc == nullptr)
        return FALSE;
    return CTessWebPage::WriteStyleSheet(doc->GetPathNameFolder());
}

BOOL CCorvanaStenoView::ExportHtml(BOOL bWithComments)
{
    CTranscriptDoc* doc = GetDocument();
    if (doc == nullptr)
        return FALSE;
    const CString title = doc->GetPathNameShortNoExt();
    const CString path = doc->GetPathNameFolder() + "\\" + CTessWebPage::PageFileName(title);
    CTessWebPage page;
    if (!page.Create(path))
        return FALSE;
    {
        CWaitCursor wait;
        // The column count has to match the cells written below: stroke and translation, plus the
        // comment column when comments are wanted.
        page.Head(title, bWithComments ? 3 : 2);
        const int n = GetRawCount();
        for (int i = 0; i < n; ++i) {
            if (!IsStrokeVisible(i))
                continue;
            CDocTranInfo info = GetTranInfo(i);
            const BOOL start = IsGroupStart(i);
            page.RowStart(start);
            CStroke stroke = info.GetStroke();
            page.StenoCell(stroke.GetStrSpaced(m_nStenoLayout));
            page.TranslationCell(info.GetTranslation());
            // Only a group's first row gets a comment cell; it is given the number of strokes from
            // this one to the group's linked end, so the later rows add none.
            if (bWithComments && start)
                page.CommentCell(info.GetComment(), CountStrokes(i, info.GetLinkedDown()));
            page.RowEnd();
        }
    }
    if (!page.Finish())
        return FALSE;
    // ShellExecute reports success with a value above 32. A failure here is only told: the page is
    // already complete, so the result stays TRUE.
    if (reinterpret_cast<INT_PTR>(ShellExecute(GetSafeHwnd(), "open", path, nullptr, nullptr, SW_SHOWNORMAL)) <= 32)
        AfxMessageBox("The web page was written, but it could not be opened:\n" + AfxNormalizePath(path),
                      MB_OK | MB_ICONEXCLAMATION);
    return TRUE;
}
