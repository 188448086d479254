/*
 * Picks source files in a dialog and previews the selected one as lines of strokes. PreviewLines
 * passes the selection text through PreviewPath to get one path, has the owning stream read that
 * path into a CSteno, and formats each stroke in the layout read at construction.
 * ChooseSourceFiles runs the dialog modally and keeps the last folder in the profile.
 */
#include "stream/KRFileDialog.h"

#include "settings/TessalyData.h"
#include "stream/StenoStream.h"

#include "afx/profile.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CKRFileDialog, CFileDialog)

CKRFileDialog::CKRFileDialog(CStenoStream* pStream, BOOL bOpenFileDialog, LPCTSTR lpszDefExt, LPCTSTR lpszFileName,
                             DWORD dwFlags, LPCTSTR lpszFilter, CWnd* pParentWnd)
    : CFileDialog(bOpenFileDialog, lpszDefExt, lpszFileName, dwFlags, lpszFilter, pParentWnd),
      m_pStream(pStream),
      m_nLayout(CTessalyData(KEY_READ | KEY_WRITE).GetStenoKeyboardLayout())
{
    m_preview = [this](const CString& path) { return PreviewLines(path); };
}

CKRFileDialog::~CKRFileDialog() = default;

CString CKRFileDialog::PreviewPath(const CString& strSelection)
{
    const int lastSep = std::max(strSelection.ReverseFind('\\'), strSelection.ReverseFind('/'));
    if (lastSep < 0)
        return CString();
    if (strSelection.Find('"') < 0)
        return strSelection;
    // The folder part (up to the last separator), then the last quoted name.
    const int close = strSelection.ReverseFind('"');
    // Example: C:\in\"a.txt" "b.txt" has its last separator at index 5, close at the final quote
    // and open at the quote before b, which gives C:\in\b.txt.
    int open = close - 1;
    while (open >= 0 && strSelection[open] != '"')
        --open;
    // A text with a single quote has no opening partner, so it names no file.
    if (open < 0)
        return CString();
    return strSelection.Left(lastSep + 1) + strSelection.Mid(open + 1, close - open - 1);
}

std::vector<CString> CKRFileDialog::PreviewLines(const CString& strSelection) const
{
    std::vector<CString> lines;
    const CString path = PreviewPath(strSelection);
    if (path.IsEmpty() || !m_pStream)
        return lines;
    CSteno steno;
    m_pStream->GetPreviewSteno(path, steno, kPreviewStrokes);
    lines.reserve(static_cast<size_t>(steno.GetStrokeCount()));
    for (int i = 0; i < steno.GetStrokeCount(); ++i)
        lines.push_back(steno[i].GetStrSpaced(m_nLayout));
    return lines;
}

int CKRFileDialog::ChooseSourceFiles(CStenoStream* pStream, LPCTSTR lpszFilter, LPCTSTR lpszTitle,
                                     std::vector<CString>& paths)
{
    CKRFileDialog dlg(pStream, TRUE, nullptr, nullptr, kSourceFlags | OFN_ALLOWMULTISELECT, lpszFilter, nullptr);
    dlg.m_ofn.lpstrTitle = lpszTitle;
    const CString initialDir = AfxGetAppProfile()->GetProfileString("Writer", "InitReadDir", "A:\\");
    // m_ofn keeps only the pointer, so initialDir has to live until DoModal returns.
    dlg.m_ofn.lpstrInitialDir = initialDir.GetString();
    if (dlg.DoModal() != IDOK)
        return StenoStreamUserAbort;
    const CString chosenPath = dlg.GetPathName();
    const int cut = std::max(chosenPath.ReverseFind('\\'), chosenPath.ReverseFind('/'));
    AfxGetAppProfile()->WriteProfileString("Writer", "InitReadDir", chosenPath.Left(cut + 1));
    std::vector<CString> chosen;
    for (POSITION pos = dlg.GetStartPosition(); pos;)
        chosen.push_back(dlg.GetNextPathName(pos));
    if (chosen.empty())
        return StenoStreamFileError;
    // Choosing a, b, c yields c, b, a. On the earlier returns the caller's list stays as it was.
    paths.assign(chosen.rbegin(), chosen.rend());
    return StenoStreamReady;
}
