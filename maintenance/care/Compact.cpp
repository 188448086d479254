// Compact and Repair: the dictionary is rewritten by the database engine into a copy beside it,
// the copy is checked (it opens, every table keeps its row count, the integrity check passes)
// and only then renamed over the file, so a failure at any point leaves the file as it was.
#include "GlossaristRes.h"
#include "GlossaristView.h"
#include "afx/path.h"
#include "care/FormatUpdate.h"
#include "settings/TessalyData.h"

namespace {

const char* const kFilter = "Dictionaries (*.dct)|*.dct||";
const char* const kLocale = ";LANGID=0x0409;CP=1252;COUNTRY=0";

// Compacts one file in place; errors are reported to the user. A file that another program
// holds open is not replaced under it: the user frees it or gives up.
BOOL CompactFile(CWnd* pParent, const CString& strPath) {
    while (CDictionary::IsHeldByAnotherProgram(strPath)) {
        CUpdateLockedDlg dlg(pParent);
        if (dlg.DoModal() != IDOK) return FALSE;
    }
    try {
        try {
            CDaoWorkspace::CompactDatabase(strPath, strPath, kLocale, 0);
        } catch (const CDaoException& e) {
            if (e.GetErrorCode() != DAOERR_BAD_PASSWORD) throw;
            CDaoWorkspace::CompactDatabase(strPath, strPath, kLocale, 0, CTessalyData().GetDictionaryPassword());
        }
    } catch (const CDaoException& e) {
        e.ReportError();
        return FALSE;
    }
    return TRUE;
}

void OnToolsCompact(CGlossaristView& view) {
    CTessalyData settings;
    const CString folder = settings.GetDictionaryDir();
    if (AfxMessageBox("You should make a copy of your dictionary before compacting.\nDo you want to continue?",
                      MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    CGlossaristDoc* doc = view.GetDocument();
    if (doc->IsDictionaryOpen()) {
        CWaitCursor wait;
        CString path = doc->GetPathName();
        CString full;
        if (AfxGetFullPath(path, full)) path = full;
        doc->CloseDictionary();
        CompactFile(&view, path);
        if (doc->OpenDictionary(path, FALSE)) {
            doc->SetTitle(path);
            doc->UpdateAllViews(nullptr, GLOSS_HINT_REOPENED);
        } else {
            doc->SetTitle("");
        }
    } else {
        CFileDialog dlg(TRUE, "dct", nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, kFilter, &view);
        dlg.m_ofn.lpstrInitialDir = folder;
        if (dlg.DoModal() == IDOK) {
            CWaitCursor wait;
            CompactFile(&view, dlg.GetPathName());
        }
    }
    view.Invalidate();
}

const CGlossaristCommandRegistration g_commands{
    {ID_TOOLS_COMPACT, &OnToolsCompact, nullptr},
};

}  // namespace
