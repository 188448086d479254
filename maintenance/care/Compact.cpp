// Compact and Repair: the dictionary is rewritten by the database engine into a copy beside it,
// the copy is checked (it opens, every table keeps its row count, the integrity check passes)
// and only then renamed over the file, so a failure at any point leaves the file as it was.
#include "GlossaristRes.h"
#include "GlossaristView.h"
#include "afx/path.h"
#include "care/FormatUpdate.h"
#include "database/DictRecord.h"
#include "settings/TessalyData.h"

namespace {

const char* const kFilter = "Dictionaries (*.dct)|*.dct||";
const char* const kLocale = ";LANGID=0x0409;CP=1252;COUNTRY=0";

// The entries of the salvage's count for the dictionary's entry table.
const CDaoWorkspace::SalvageCount* EntryCount(const std::vector<CDaoWorkspace::SalvageCount>& counts) {
    for (const auto& n : counts)
        if (n.m_strTable.CompareNoCase(CDictRecord::m_strName) == 0) return &n;
    return nullptr;
}

// A dictionary whose rows do not all read: every row that still reads goes into a new file,
// which takes the dictionary's place once the user agrees; the damaged file stays as ".old".
// The new file is held like the old one, so no other program opens either meanwhile.
BOOL SalvageFile(const CString& strPath, const CString& strPassword) {
    const CString newPath = GlossaristSwapExtension(strPath, ".new");
    const CString oldPath = GlossaristSwapExtension(strPath, ".old");
    if (newPath.IsEmpty() || oldPath.IsEmpty()) return FALSE;
    std::vector<CDaoWorkspace::SalvageCount> counts;
    try {
        AfxUnlink(newPath);
        counts = CDaoWorkspace::SalvageDatabase(strPath, newPath, strPassword);
    } catch (const CDaoException& e) {
        CString text;
        text.Format("%s is damaged and could not be repaired: %s\nThe dictionary was left as it was.",
                    strPath.GetString(), e.GetErrorMessage().GetString());
        AfxMessageBox(text, MB_OK | MB_ICONSTOP);
        return FALSE;
    }
    CDictionaryHold newHold;
    newHold.Take(newPath);
    if (AfxRename(strPath, oldPath) != 0) {
        AfxUnlink(newPath);
        AfxMessageBox("The repaired dictionary could not take the damaged one's place; the dictionary was left as it was.",
                      MB_OK | MB_ICONSTOP);
        return FALSE;
    }
    if (AfxRename(newPath, strPath) != 0) {
        AfxRename(oldPath, strPath);
        AfxUnlink(newPath);
        AfxMessageBox("The repaired dictionary could not take the damaged one's place; the dictionary was left as it was.",
                      MB_OK | MB_ICONSTOP);
        return FALSE;
    }
    const CDaoWorkspace::SalvageCount* entries = EntryCount(counts);
    CString account;
    if (entries == nullptr) {
        account = "No entry could be read.";
    } else if (entries->m_nLost < 0) {
        account.Format("%ld entries could be read and were kept; how many could not be read is not known.",
                       entries->m_nKept);
    } else {
        account.Format("%ld entries could be read and were kept; %ld could not be read and are lost.", entries->m_nKept,
                       entries->m_nLost);
    }
    CString text;
    text.Format("%s was damaged and has been repaired.\n%s\nThe damaged dictionary is kept as\n%s\n\n"
                "Keep the repaired dictionary?",
                strPath.GetString(), account.GetString(), oldPath.GetString());
    if (AfxMessageBox(text, MB_YESNO | MB_ICONEXCLAMATION) == IDYES) return TRUE;
    // The damaged file goes back; the repaired copy is kept beside it as ".new".
    if (AfxRename(strPath, newPath) != 0 || AfxRename(oldPath, strPath) != 0) {
        CString failed;
        failed.Format("The damaged dictionary could not be put back: it is kept as\n%s", oldPath.GetString());
        AfxMessageBox(failed, MB_OK | MB_ICONSTOP);
        return FALSE;
    }
    return FALSE;
}

// Compacts one file in place; errors are reported to the user. The file is held for this
// program alone from the check to the end: while another program has it open the user frees
// it or gives up, and no other program can open it meanwhile.
BOOL CompactFile(CWnd* pParent, const CString& strPath) {
    CDictionaryHold hold;
    while (!hold.Take(strPath)) {
        // A file that cannot be opened for writing is the compaction's own error.
        if (!CDictionary::IsHeldByAnotherProgram(strPath)) break;
        CUpdateLockedDlg dlg(pParent);
        if (dlg.DoModal() != IDOK) return FALSE;
    }
    CString password;
    try {
        try {
            CDaoWorkspace::CompactDatabase(strPath, strPath, kLocale, 0);
        } catch (const CDaoException& e) {
            if (e.GetErrorCode() != DAOERR_BAD_PASSWORD) throw;
            password = CTessalyData().GetDictionaryPassword();
            CDaoWorkspace::CompactDatabase(strPath, strPath, kLocale, 0, password);
        }
    } catch (const CDaoException& e) {
        if (e.GetErrorCode() == DAOERR_DATABASE_DAMAGED)
            return SalvageFile(strPath, password);
        e.ReportError();
        return FALSE;
    }
    return TRUE;
}

// Where the list stood: the outlines of its top and selected rows and its order.
struct ListPlace {
    BOOL known = FALSE;
    CSteno top;
    int sel = 0;
    CString index;
};

ListPlace TakePlace(CGlossaristView& view) {
    ListPlace place;
    CDictRecord* rs = view.GetDictRecord();
    if (rs == nullptr || rs->IsEmpty() || view.m_varTop.vt == VT_EMPTY) return place;
    try {
        place.index = rs->GetCurrentIndex();
        rs->SetBookmark(view.m_varTop);
        place.top = rs->GetSteno();
        place.sel = view.m_nSel;
        place.known = !place.top.IsEmpty();
    } catch (const CDaoException&) {
        place.known = FALSE;
    }
    return place;
}

// Puts the list back on the same entries in the same order (the file's rows may lie
// elsewhere now); the first row stays shown when the top entry is gone.
void RestorePlace(CGlossaristView& view, const ListPlace& place) {
    CDictRecord* rs = view.GetDictRecord();
    if (!place.known || rs == nullptr || rs->IsEmpty()) return;
    const CString shown = rs->GetCurrentIndex();
    try {
        if (rs->FindSteno(place.top) != srchExact) {
            if (rs->GetCurrentIndex().CompareNoCase(shown) != 0) rs->SetCurrentIndex(shown);
            return;
        }
        const COleVariant found = rs->GetBookmark();
        const CString index = place.index.IsEmpty() ? shown : place.index;
        if (rs->GetCurrentIndex().CompareNoCase(index) != 0) rs->SetCurrentIndex(index);
        rs->SetBookmark(found);
        view.m_varTop = found;
        view.m_nTopRow = static_cast<int>(rs->GetEntryNumber(TRUE));
        view.m_nSel = 0;
        rs->SetBookmark(found);
        if (place.sel > 0) {
            rs->Move(place.sel);
            if (!rs->IsEOF()) view.m_nSel = place.sel;
            rs->SetBookmark(found);
        }
    } catch (const CDaoException&) {
    }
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
        // The caption and the list's place stay as they were.
        const CString title = doc->GetTitle();
        const ListPlace place = TakePlace(view);
        doc->CloseDictionary();
        CompactFile(&view, path);
        if (doc->OpenDictionary(path, FALSE)) {
            doc->SetTitle(title);
            doc->UpdateAllViews(nullptr, GLOSS_HINT_REOPENED);
            RestorePlace(view, place);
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
