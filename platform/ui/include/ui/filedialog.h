#pragma once
// The file-open and file-save dialog: the choice runs through the user-interface service; a
// hidden window of the dialog object lives for the length of the choice, so that its
// initialisation and timers run meanwhile. With an extra template (OFN_ENABLETEMPLATE) that
// window is made from it: its check boxes are shown in the choice with the states that
// OnInitDialog gave them, and the user's states are put back before the window is destroyed.
#include "ui/dialog.h"
#include "ui/qtui.h"

#include <functional>
#include <vector>

// Links are not resolved: a shortcut is chosen as itself.
constexpr DWORD OFN_NODEREFERENCELINKS = 0x00100000;

struct OPENFILENAME
{
    DWORD lStructSize = 0;
    DWORD Flags = 0;
    DWORD nFilterIndex = 1;
    LPCTSTR lpstrFilter = nullptr;     // "Text (*.txt)|*.txt||"
    LPTSTR lpstrFile = nullptr;        // initial name in, chosen path out
    DWORD nMaxFile = 0;
    LPCTSTR lpstrInitialDir = nullptr;
    LPCTSTR lpstrTitle = nullptr;
    LPCTSTR lpstrDefExt = nullptr;
    // With OFN_ENABLETEMPLATE: the registered dialog template whose check boxes the dialog
    // shows below its file list (in place of the resource name of lpTemplateName).
    UINT nIDTemplate = 0;
};

class CFileDialog : public CDialog
{
    DECLARE_DYNAMIC(CFileDialog)
public:
    CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt = nullptr, LPCTSTR lpszFileName = nullptr,
                DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR lpszFilter = nullptr,
                CWnd* pParentWnd = nullptr, DWORD dwSize = 0, BOOL bVistaStyle = TRUE);
    ~CFileDialog() override;

    INT_PTR DoModal() override;
    CString GetPathName() const;
    CString GetFileName() const;
    CString GetFileExt() const;
    CString GetFileTitle() const;
    CString GetFolderPath() const;
    POSITION GetStartPosition() const;
    CString GetNextPathName(POSITION& pos) const;
    BOOL IsOpenDialog() const { return m_bOpenFileDialog; }
    BOOL IsVistaStyle() const { return m_bVistaStyle; }

    OPENFILENAME m_ofn;

protected:
    BOOL m_bOpenFileDialog;
    BOOL m_bVistaStyle;
    CString m_strFilter;
    CString m_strDefExt;
    CString m_strInitialName;
    std::vector<char> m_fileBuffer;
    std::vector<CString> m_paths;
    // The preview pane's lines for a selected path; empty: no preview pane.
    std::function<std::vector<CString>(const CString& path)> m_preview;
};

// The file dialog of the choice in progress (the service's Qt dialog), or nullptr.
class QFileDialog;
QFileDialog* AfxGetRunningFileDialog();

// The preview of the choice in progress: the lines to show beside the file the user selects
// (in a fixed-pitch list), or an empty function when the dialog has no preview pane.
std::function<std::vector<CString>(const CString& path)> AfxGetFileDialogPreview();
