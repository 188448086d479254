/*
 * Runs a file dialog by packing the m_ofn fields into a request, passing it to the user-interface
 * layer and copying the answer back. The constructor points m_ofn at the object's own strings and
 * buffer, and DoModal reads it only when called, so changes made in between take effect. A hidden
 * window exists during DoModal to hold the extra template's check boxes. The path getters all work
 * from m_paths, which a confirmed DoModal fills.
 */
#include "ui/filedialog.h"
#include "ui/text.h"

#include <QApplication>
#include <QFileDialog>

#include <cstring>
#include <utility>

IMPLEMENT_DYNAMIC(CFileDialog, CDialog)

namespace {

// The preview of the choice in progress (user-interface thread only).
std::function<std::vector<CString>(const CString&)> g_preview;

}  // namespace

// Empty unless a DoModal with a preview is in progress; the caller gets its own copy of the
// function.
std::function<std::vector<CString>(const CString& path)> AfxGetFileDialogPreview()
{
    return g_preview;
}

// Gives nullptr when no modal widget is active, or when the active one is not a QFileDialog, such
// as a message box on top of it.
QFileDialog* AfxGetRunningFileDialog()
{
    return qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
}

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt, LPCTSTR lpszFileName, DWORD dwFlags,
                         LPCTSTR lpszFilter, CWnd* pParentWnd, DWORD dwSize, BOOL bVistaStyle)
    : CDialog(0, pParentWnd), m_bOpenFileDialog(bOpenFileDialog), m_bVistaStyle(bVistaStyle),
      m_strFilter(lpszFilter ? lpszFilter : ""), m_strDefExt(lpszDefExt ? lpszDefExt : ""),
      m_strInitialName(lpszFileName ? lpszFileName : ""), m_fileBuffer(MAX_PATH * 4, 0)
{
    m_ofn.lStructSize = dwSize ? dwSize : 88;
    m_ofn.Flags = dwFlags | OFN_EXPLORER | OFN_ENABLESIZING;
    // These pointers refer into the member strings, so reassigning a member later can leave them
    // dangling.
    m_ofn.lpstrFilter = m_strFilter.GetString();
    m_ofn.lpstrDefExt = m_strDefExt.IsEmpty() ? nullptr : m_strDefExt.GetString();
    // The buffer starts zero-filled and its last byte is never copied over, so an overlong name is
    // cut but still terminated.
    std::strncpy(m_fileBuffer.data(), m_strInitialName.GetString(), m_fileBuffer.size() - 1);
    m_ofn.lpstrFile = m_fileBuffer.data();
    m_ofn.nMaxFile = static_cast<DWORD>(m_fileBuffer.size());
}

CFileDialog::~CFileDialog() = default;

INT_PTR CFileDialog::DoModal()
{
    CFileDialogRequest req;
    req.bOpen = m_bOpenFileDialog;
    req.strTitle = m_ofn.lpstrTitle ? m_ofn.lpstrTitle : "";
    req.strDefExt = m_ofn.lpstrDefExt ? m_ofn.lpstrDefExt : "";
    req.strFileName = m_ofn.lpstrFile ? m_ofn.lpstrFile : "";
    req.strInitialDir = m_ofn.lpstrInitialDir ? m_ofn.lpstrInitialDir : "";
    req.strFilter = m_ofn.lpstrFilter ? m_ofn.lpstrFilter : "";
    req.nFilterIndex = static_cast<int>(m_ofn.nFilterIndex);
    req.dwFlags = m_ofn.Flags;
    req.bMultiSelect = (m_ofn.Flags & OFN_ALLOWMULTISELECT) != 0;

    // The dialog object's own window, hidden, for its initialisation and timers.
    const CDialogTemplate* extra =
        (m_ofn.Flags & OFN_ENABLETEMPLATE) && m_ofn.nIDTemplate ? AfxFindDialogTemplate(m_ofn.nIDTemplate) : nullptr;
    // Must be set before the window is created and is reset on both ways out, since it is needed
    // only for this run.
    m_pTemplate = extra;
    if (!CreateDialogWindow(m_pParentWnd)) {
        m_pTemplate = nullptr;
        return IDCANCEL;
    }
    // Runs before the check boxes are read, so states set in an override reach the request.
    OnInitDialog();
    std::vector<int> checkIds;
    if (extra)
        for (const CDialogItem& item : extra->m_items)
            if (item.kind == AfxControlKind::CheckBox) {
                // checkIds and req.checks grow together; the shared index later leads each result
                // back to its control.
                checkIds.push_back(item.nID);
                req.checks.push_back({item.text, IsDlgButtonChecked(item.nID) != 0});
            }
    CFileDialogResult result;
    BOOL ok;
    {
        // Restores the previous preview when the block ends, also on an exception, so a nested
        // dialog does not lose the outer one's.
        struct CPreviewScope {
            std::function<std::vector<CString>(const CString&)> previous;
            ~CPreviewScope() { g_preview = std::move(previous); }
        } scope{std::exchange(g_preview, m_preview)};
        ok = AfxGetUI()->FileDialog(req, result);
    }
    // Has to happen before DestroyWindow, while the controls still exist. The double bound
    // tolerates an answer with fewer checks.
    if (ok)
        for (size_t i = 0; i < checkIds.size() && i < result.checks.size(); ++i)
            CheckDlgButton(checkIds[i], result.checks[i] ? BST_CHECKED : BST_UNCHECKED);
    DestroyWindow();
    m_pTemplate = nullptr;
    // Cleared before the outcome is examined, so a cancelled run does not keep the paths of an
    // earlier one.
    m_paths.clear();
    if (!ok || result.paths.empty())
        return IDCANCEL;
    m_paths = result.paths;
    m_ofn.nFilterIndex = static_cast<DWORD>(result.nFilterIndex);
    if (m_ofn.lpstrFile && m_ofn.nMaxFile > 0) {
        // Only the first path goes here, cut to fit; strncpy adds no terminator when it fills the
        // space, hence the explicit zero. GetNextPathName gives the others.
        std::strncpy(m_ofn.lpstrFile, m_paths.front().GetString(), m_ofn.nMaxFile - 1);
        m_ofn.lpstrFile[m_ofn.nMaxFile - 1] = 0;
    }
    return IDOK;
}

CString CFileDialog::GetPathName() const
{
    return m_paths.empty() ? CString() : m_paths.front();
}

CString CFileDialog::GetFileName() const
{
    const CString path = GetPathName();
    // With no separator, -1 makes Mid start at 0 and return the whole path. For "/tmp/a.txt" cut
    // is 4, leaving "a.txt".
    int cut = -1;
    for (int i = 0; i < path.GetLength(); ++i)
        if (path[i] == '/' || path[i] == '\\')
            cut = i;
    return path.Mid(cut + 1);
}

CString CFileDialog::GetFileExt() const
{
    const CString name = GetFileName();
    // Searching the name alone ignores dots in folder names. "a.tar.gz" gives "gz" here and
    // "a.tar" as the title.
    const int dot = name.ReverseFind('.');
    return dot < 0 ? CString() : name.Mid(dot + 1);
}

CString CFileDialog::GetFileTitle() const
{
    const CString name = GetFileName();
    const int dot = name.ReverseFind('.');
    return dot < 0 ? name : name.Left(dot);
}

CString CFileDialog::GetFolderPath() const
{
    const CString path = GetPathName();
    // n counts the folder with its separator: 5 for "/tmp/a.txt", giving "/tmp". For "/a.txt" it
    // is 1 and the root "/" is kept.
    const int n = path.GetLength() - GetFileName().GetLength();
    return n > 1 ? path.Left(n - 1) : path.Left(n);
}

POSITION CFileDialog::GetStartPosition() const
{
    // A position is the index plus one stored as a pointer, which leaves nullptr free to mean the
    // end.
    return m_paths.empty() ? nullptr : reinterpret_cast<POSITION>(static_cast<INT_PTR>(1));
}

CString CFileDialog::GetNextPathName(POSITION& pos) const
{
    const INT_PTR i = reinterpret_cast<INT_PTR>(pos) - 1;
    if (pos == nullptr || i < 0 || i >= static_cast<INT_PTR>(m_paths.size()))
        AfxThrowInvalidArgException();
    // With two paths, position 1 returns the first and becomes 2; position 2 returns the second
    // and becomes nullptr.
    pos = i + 1 < static_cast<INT_PTR>(m_paths.size()) ? reinterpret_cast<POSITION>(i + 2) : nullptr;
    return m_paths[static_cast<size_t>(i)];
}
