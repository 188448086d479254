/*
 * Keeps a document's title, path, modified flag and list of views, and carries it through new,
 * open, save and close. Loading and saving go through memory: Serialize works on a CMemFile, while
 * AfxReadWholeFile and AfxWriteFileAtomic do the disk work. The file menu commands end in DoSave
 * or in SaveModified followed by OnCloseDocument. Windows, views and the recent file list are
 * reached through the shared g_hooks table, where a null pointer means that step is skipped.
 * Removing the last view of an auto-delete document closes it, and closing may delete the object.
 */
#include "afx/document.h"

#include <algorithm>

namespace {
AFX_DOCUMENT_HOOKS g_hooks;

// Accepts both separators: "C:\d\a.txt" has its last one at index 4, so the result is "a.txt".
// With no separator cut stays -1 and the whole string comes back.
CString FileTitleOf(const CString& path)
{
    int cut = -1;
    for (int i = 0; i < path.GetLength(); ++i)
        if (path[i] == '\\' || path[i] == '/')
            cut = i;
    return path.Mid(cut + 1);
}
}  // namespace

void AfxSetDocumentHooks(const AFX_DOCUMENT_HOOKS& hooks)
{
    g_hooks = hooks;
}

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
    ON_COMMAND(ID_FILE_SAVE, &CDocument::OnFileSave)
    ON_COMMAND(ID_FILE_SAVE_AS, &CDocument::OnFileSaveAs)
    ON_COMMAND(ID_FILE_CLOSE, &CDocument::OnFileClose)
END_MESSAGE_MAP()

CDocument::CDocument() = default;

// By now the derived part of the object is destroyed, so the hook may use the pointer to forget
// the document but not to reach derived data.
CDocument::~CDocument()
{
    if (g_hooks.pfnDocumentGone)
        g_hooks.pfnDocumentGone(this);
}

void CDocument::SetTitle(LPCTSTR lpszTitle)
{
    m_strTitle = lpszTitle;
    if (g_hooks.pfnTitleChanged)
        g_hooks.pfnTitleChanged(this);
}

// The title follows the path, so it is replaced here even if SetTitle was called earlier. An empty
// path gives an empty title and never enters the recent file list.
void CDocument::SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU)
{
    m_strPathName = lpszPathName;
    SetTitle(FileTitleOf(m_strPathName));
    if (bAddToMRU && !m_strPathName.IsEmpty() && g_hooks.pfnAddToRecentFileList)
        g_hooks.pfnAddToRecentFileList(m_strPathName);
}

void CDocument::ClearPathName()
{
    m_strPathName.Empty();
}

BOOL CDocument::IsModified()
{
    return m_bModified;
}

void CDocument::SetModifiedFlag(BOOL bModified)
{
    m_bModified = bModified;
}

// Null and duplicate views are ignored, so one RemoveView is enough to take a view out again.
void CDocument::AddView(CView* pView)
{
    if (pView == nullptr || std::find(m_views.begin(), m_views.end(), pView) != m_views.end())
        return;
    m_views.push_back(pView);
    OnChangedViewList();
}

// When this removes the last view of an auto-delete document, OnChangedViewList closes and deletes
// it. Callers must not touch the document afterwards unless they know it survives.
void CDocument::RemoveView(CView* pView)
{
    auto it = std::find(m_views.begin(), m_views.end(), pView);
    if (it == m_views.end())
        return;
    m_views.erase(it);
    OnChangedViewList();
}

// A POSITION here is the view's index plus one, which leaves null free to mean the end of the
// list.
POSITION CDocument::GetFirstViewPosition() const
{
    return m_views.empty() ? nullptr : reinterpret_cast<POSITION>(static_cast<INT_PTR>(1));
}

CView* CDocument::GetNextView(POSITION& rPosition) const
{
    const INT_PTR index = reinterpret_cast<INT_PTR>(rPosition) - 1;
    if (rPosition == nullptr || index < 0 || index >= static_cast<INT_PTR>(m_views.size()))
        AfxThrowInvalidArgException();
    // With two views, position 1 returns view 0 and moves on to 2; position 2 returns view 1 and
    // becomes null. Changing the list during such a walk shifts what a position refers to.
    rPosition = index + 1 < static_cast<INT_PTR>(m_views.size())
                    ? reinterpret_cast<POSITION>(index + 2)
                    : nullptr;
    return m_views[static_cast<size_t>(index)];
}

void CDocument::UpdateAllViews(CView* pSender, LPARAM lHint, CObject* pHint)
{
    if (g_hooks.pfnUpdateView == nullptr)
        return;
    // A view may go away while it is told; work on a copy and skip those removed.
    const std::vector<CView*> views = m_views;
    for (CView* pView : views) {
        if (pView == pSender)
            continue;
        if (std::find(m_views.begin(), m_views.end(), pView) == m_views.end())
            continue;
        g_hooks.pfnUpdateView(pView, pSender, lHint, pHint);
    }
}

void CDocument::OnChangedViewList()
{
    if (m_views.empty() && m_bAutoDelete)
        OnCloseDocument();
}

BOOL CDocument::OnNewDocument()
{
    DeleteContents();
    // With no path, the next Save asks for a file name instead of writing over the previous file.
    m_strPathName.Empty();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnOpenDocument(LPCTSTR lpszPathName)
{
    AfxRemoveStaleTemporaries(lpszPathName);
    std::vector<BYTE> data;
    CString error;
    // The file is read completely before DeleteContents, so one that cannot be read leaves the
    // current document as it was.
    if (!AfxReadWholeFile(lpszPathName, data, &error)) {
        CString text;
        text.Format("Failed to open document.\n%s", error.GetString());
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    DeleteContents();
    // Counts as modified while Serialize is filling it; the handler and the normal end both reset
    // the flag.
    SetModifiedFlag(TRUE);
    try {
        CMemFile file(std::move(data));
        CArchive ar(&file, CArchive::load);
        Serialize(ar);
        ar.Close();
    } catch (CException& e) {
        // The old contents are gone: the document no longer stands for its file, so a later
        // Save must not write the emptied document over it.
        DeleteContents();
        ClearPathName();
        SetModifiedFlag(FALSE);
        CString text = "Failed to open document.";
        const CString reason = e.what();
        if (!reason.IsEmpty())
            text += "\n" + reason;
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnSaveDocument(LPCTSTR lpszPathName)
{
    std::vector<BYTE> bytes;
    try {
        // Serializing into memory first means an exception in Serialize leaves the file on disk
        // untouched.
        CMemFile file;
        CArchive ar(&file, CArchive::store);
        Serialize(ar);
        // The archive must be closed before Detach so that its buffered bytes have reached the
        // memory file.
        ar.Close();
        bytes = file.Detach();
    } catch (CException& e) {
        CString text = "Failed to save document.";
        const CString reason = e.what();
        if (!reason.IsEmpty())
            text += "\n" + reason;
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    CString error;
    if (!AfxWriteFileAtomic(lpszPathName, bytes.data(), bytes.size(), &error)) {
        CString text;
        text.Format("Failed to save document.\n%s", error.GetString());
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CDocument::OnCloseDocument()
{
    // Closing the frames removes the views; keep this object alive until they are gone.
    const BOOL bAutoDelete = m_bAutoDelete;
    m_bAutoDelete = FALSE;
    if (g_hooks.pfnCloseFrames)
        g_hooks.pfnCloseFrames(this);
    DeleteContents();
    // The flag is put back before it is tested. After the delete no member may be used, here or in
    // a caller.
    m_bAutoDelete = bAutoDelete;
    if (m_bAutoDelete)
        delete this;
}

// A failed load calls this twice, before loading and again in the handler, so an override must
// cope with contents that are already empty.
void CDocument::DeleteContents() {}

// TRUE means the caller may go on and discard the document. "No" gives TRUE without saving; "Yes"
// gives the result of the save, so a failed write or a cancelled file dialog keeps the document
// open.
BOOL CDocument::SaveModified()
{
    if (!IsModified())
        return TRUE;
    CString name = m_strPathName.IsEmpty() ? m_strTitle : FileTitleOf(m_strPathName);
    if (name.IsEmpty())
        name = "Untitled";
    CString prompt;
    prompt.Format("Save changes to %s?", name.GetString());
    switch (AfxMessageBox(prompt, MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
    case IDCANCEL: return FALSE;
    case IDYES: return DoFileSave();
    default: return TRUE;
    }
}

BOOL CDocument::CanCloseFrame()
{
    return SaveModified();
}

BOOL CDocument::DoPromptFileName(CString& strFileName)
{
    CFileDialogRequest req;
    req.bOpen = FALSE;
    req.strTitle = "Save As";
    req.strFileName = strFileName;
    req.strFilter = m_strFilter;
    req.strDefExt = m_strDefExt;
    req.dwFlags = 0x00000002 /* overwrite prompt */ | 0x00000004 /* hide read-only */;
    CFileDialogResult result;
    if (!AfxGetUI()->FileDialog(req, result) || result.paths.empty())
        return FALSE;
    strFileName = result.paths.front();
    return TRUE;
}

BOOL CDocument::DoSave(LPCTSTR lpszPathName, BOOL bReplace)
{
    CString path = lpszPathName ? CString(lpszPathName) : CString();
    if (path.IsEmpty()) {
        path = m_strPathName.IsEmpty() ? m_strTitle : m_strPathName;
        // A document titled "report" with default extension "txt" is offered as "report.txt".
        if (!m_strDefExt.IsEmpty() && !path.IsEmpty() && path.Find('.') < 0)
            path += "." + m_strDefExt;
        if (!DoPromptFileName(path))
            return FALSE;
    }
    if (!OnSaveDocument(path))
        return FALSE;
    // The new path is taken over only after the write succeeded, so a failed save leaves the
    // document tied to its former file.
    if (bReplace)
        SetPathName(path);
    return TRUE;
}

BOOL CDocument::DoFileSave()
{
    return DoSave(m_strPathName.IsEmpty() ? nullptr : m_strPathName.GetString());
}

void CDocument::SetFileTypes(LPCTSTR lpszFilter, LPCTSTR lpszDefExt)
{
    m_strFilter = lpszFilter;
    m_strDefExt = lpszDefExt;
}

BOOL CDocument::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    return CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CDocument::OnFileSave()
{
    DoFileSave();
}

void CDocument::OnFileSaveAs()
{
    DoSave(nullptr);
}

void CDocument::OnFileClose()
{
    if (SaveModified())
        OnCloseDocument();
}
