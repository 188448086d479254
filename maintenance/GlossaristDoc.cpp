/*
 * Owns the open dictionary and its entry recordset, and tells the views about each change of
 * state. OpenDictionary is the central path: it makes the path absolute, closes what was open,
 * opens or creates the file, then opens the recordset on the English index. A successful open
 * sends the hints closing, closed and opened in that order, and the framework's own open adds one
 * more at the end. Database exceptions in these steps are caught here and become a FALSE result or
 * are dropped.
 */
#include "GlossaristDoc.h"

#include "afx/path.h"

#include <unistd.h>

#include <filesystem>

IMPLEMENT_DYNCREATE(CGlossaristDoc, CDocument)

BEGIN_MESSAGE_MAP(CGlossaristDoc, CDocument)
END_MESSAGE_MAP()

namespace {

const char* const kNotFound = "The dictionary was not found";

// Takes the later of the two separators; ReverseFind gives -1 for a missing one, so -1 comes back
// only when both are missing. For "a/b\c" the positions are 1 and 3, and the result is 3.
int LastSeparator(const CString& path) {
    const int back = path.ReverseFind('\\');
    const int slash = path.ReverseFind('/');
    return back > slash ? back : slash;
}

// The path made absolute against the working folder, "." and ".." folded; links are kept.
CString AbsolutePathOf(const CString& path) {
    std::string fs;
    // An empty, unconvertible or already absolute path is returned untouched, so "." and ".." are
    // folded only in relative paths.
    if (path.IsEmpty() || !AfxPathToFs(path, fs) || fs.empty() || fs[0] == '/') return path;
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(fs, ec);
    if (ec) return path;
    // The folding works on the text alone and reads no links: from /home/u, "../d/x.dct" becomes
    // /home/d/x.dct.
    return AfxPathFromFs(full.lexically_normal().string());
}

}  // namespace

CGlossaristDoc::CGlossaristDoc() = default;

void CGlossaristDoc::SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU) {
    CDocument::SetPathName(AbsolutePathOf(lpszPathName ? lpszPathName : ""), bAddToMRU);
}

CGlossaristDoc::~CGlossaristDoc() { CloseDictionary(); }

void CGlossaristDoc::Serialize(CArchive&) {}

BOOL CGlossaristDoc::OnNewDocument() {
    if (!CDocument::OnNewDocument()) return FALSE;
    m_pDictRecord = nullptr;
    return TRUE;
}

BOOL CGlossaristDoc::OnOpenDocument(LPCTSTR lpszPathName) {
    const BOOL opened = OpenDictionary(lpszPathName, FALSE);
    // Sent after OpenDictionary has sent its own hints, and also when the open failed.
    UpdateAllViews(nullptr, GLOSS_HINT_FRAMEWORK_OPEN);
    return opened;
}

BOOL CGlossaristDoc::OpenFile(const CString& strPath) {
    bool retry = false;
    try {
        m_dictionary.Open(strPath, FALSE, FALSE, "");
    } catch (const CDaoException& e) {
        if (e.GetErrorCode() == DAOERR_BAD_PASSWORD) {
            // Only noted here, so that the second attempt runs after this handler has ended and
            // has a handler of its own.
            retry = true;
        } else {
            e.ReportError();
            AfxMessageBox(kNotFound);
        }
        // The document takes the path even though the open failed; FALSE keeps it out of the
        // recent-file list.
        SetPathName(strPath, FALSE);
    }
    if (retry) {
        try {
            m_dictionary.Open(strPath, FALSE, FALSE, CDictionary::GetPasswordConnect());
        } catch (const CDaoException& e) {
            e.ReportError();
            AfxMessageBox(kNotFound);
            SetPathName(strPath, FALSE);
        }
    }
    return m_dictionary.IsOpen();
}

BOOL CGlossaristDoc::CreateEmptyFile(const CString& strPath) {
    // The new file is made under a name of its own in the same folder and then takes the
    // dictionary's name, so the old file is replaced only by a complete new one.
    const int cut = LastSeparator(strPath);
    // A path without a separator uses the working folder. A file directly under the root gives an
    // empty folder, and the "/" in the format below still makes a root path of it.
    const CString folder = cut < 0 ? CString(".") : strPath.Left(cut);
    CString temp;
    for (int n = 0; n < 1000; ++n) {
        // The process ID keeps two running copies of the program from choosing the same name, and
        // the counter steps past files left behind.
        temp.Format("%s/~ty%d-%d.dct", folder.GetString(), static_cast<int>(getpid()), n);
        if (!AfxFileExists(temp)) break;
    }
    try {
        m_dictionary.Create(temp);
        // Closed before the rename, then opened again below under its final name.
        m_dictionary.Close();
    } catch (const CDaoException&) {
        if (m_dictionary.IsOpen()) m_dictionary.Close();
        AfxUnlink(temp);
        return FALSE;
    }
    // Both names are in one folder, so the rename need not cross file systems.
    if (AfxRename(temp, strPath) != 0) {
        AfxUnlink(temp);
        return FALSE;
    }
    try {
        m_dictionary.Open(strPath, FALSE, FALSE, "");
    } catch (const CDaoException&) {
        return FALSE;
    }
    return TRUE;
}

BOOL CGlossaristDoc::OpenDictionary(CString strPath, BOOL bCreate) {
    // The document's path is the file's full path, whatever the caller gave.
    strPath = AbsolutePathOf(strPath);
    // Runs before the new file is tried, so after a failed open the previous dictionary is closed
    // as well.
    CloseDictionary();
    if (bCreate) {
        if (!CreateEmptyFile(strPath)) return FALSE;
    } else if (!OpenFile(strPath)) {
        return FALSE;
    }
    if (!m_dictionary.IsOpen()) return FALSE;
    try {
        m_pDictRecord = m_dictionary.OpenDictRecord(dbOpenTable);
        m_pDictRecord->SetCurrentIndex(CDictRecord::m_strIndEnglish);
    } catch (const CDaoException& e) {
        // The file opened but holds no usable entry table.
        if (m_pDictRecord) m_dictionary.CloseDictRecord(m_pDictRecord);
        // The recordset is closed before the dictionary it belongs to, the same order as in
        // CloseDictionary.
        m_dictionary.Close();
        e.ReportError();
        AfxMessageBox(kNotFound);
        SetPathName(strPath, FALSE);
        return FALSE;
    }
    // The path is set before the hint, so views that react to it already read the new name. Only
    // this successful path enters the recent-file list.
    SetPathName(strPath, TRUE);
    UpdateAllViews(nullptr, GLOSS_HINT_OPENED);
    return TRUE;
}

void CGlossaristDoc::CloseDictionary() {
    // Sent while the recordset still exists, so views can let go of it. Both hints go out even
    // when nothing was open.
    UpdateAllViews(nullptr, GLOSS_HINT_CLOSING);
    if (m_pDictRecord) {
        try {
            m_dictionary.CloseDictRecord(m_pDictRecord);
        } catch (const CDaoException&) {
        }
        // Cleared even if closing threw, so no later call uses the old recordset; the errors are
        // dropped so that the closed hint is still sent.
        m_pDictRecord = nullptr;
    }
    if (m_dictionary.IsOpen()) {
        try {
            m_dictionary.Close();
        } catch (const CDaoException&) {
        }
    }
    UpdateAllViews(nullptr, GLOSS_HINT_CLOSED);
}

void CGlossaristDoc::AddEntryToDictionary(CSteno steno, CString strEnglish, CTranFlags flags, CTime32 date,
                                          int nAction, int nTranCount) {
    // Without an open recordset the entry is silently dropped.
    if (!m_pDictRecord) return;
    m_pDictRecord->AddEntry(steno, strEnglish, flags, date, nAction, nTranCount, CTime32::GetTickCount());
}

CString CGlossaristDoc::GetDictionaryFolder() const {
    const int cut = LastSeparator(m_strPathName);
    return cut < 0 ? CString() : m_strPathName.Left(cut);
}

CString CGlossaristDoc::GetDictionaryFileName() const {
    const int cut = LastSeparator(m_strPathName);
    return cut < 0 ? CString() : m_strPathName.Mid(cut + 1);
}

CString CGlossaristDoc::GetDictionaryTitle() const {
    const CString name = GetDictionaryFileName();
    // Only the last dot counts: /d/my.v2.dct gives the folder /d, the name my.v2.dct and the title
    // my.v2.
    const int dot = name.ReverseFind('.');
    return dot < 0 ? CString() : name.Left(dot);
}

// The pointer test comes first, so the answer is FALSE when no recordset is held.
BOOL CGlossaristDoc::DictionaryNeedsUpdate() { return m_pDictRecord && m_pDictRecord->NeedsUpdated() ? TRUE : FALSE; }
