#pragma once
// The file-open dialog of the file and disk sources: beside the file list a fixed-pitch preview
// of the first 100 strokes of the selected file, as the owning source reads them.
#include "afxwin.h"
#include "ui/filedialog.h"

#include <vector>

class CStenoStream;

class CKRFileDialog : public CFileDialog {
    DECLARE_DYNAMIC(CKRFileDialog)
public:
    // Strokes shown in the preview.
    static constexpr int kPreviewStrokes = 100;

    CKRFileDialog(CStenoStream* pStream, BOOL bOpenFileDialog, LPCTSTR lpszDefExt = nullptr,
                  LPCTSTR lpszFileName = nullptr, DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                  LPCTSTR lpszFilter = nullptr, CWnd* pParentWnd = nullptr);
    ~CKRFileDialog() override;

    // The preview of a selection: one line a stroke, in the spaced form of the steno layout.
    std::vector<CString> PreviewLines(const CString& strSelection) const;
    // The file a selection text names: nothing without a folder separator; a text with quoted
    // names (several files) gives the folder part followed by the last quoted name.
    static CString PreviewPath(const CString& strSelection);

    // The flags the sources open it with (plus OFN_ALLOWMULTISELECT where several files may be
    // chosen).
    static constexpr DWORD kSourceFlags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY |
                                          OFN_OVERWRITEPROMPT | OFN_NODEREFERENCELINKS;

    // The disk and file sources' choice of files: a multiple-selection dialog that starts in and
    // remembers "Writer"/"InitReadDir". The names come back last first, the order reading takes.
    // StenoStreamReady; StenoStreamUserAbort on Cancel; StenoStreamFileError when none was chosen.
    static int ChooseSourceFiles(CStenoStream* pStream, LPCTSTR lpszFilter, LPCTSTR lpszTitle,
                                 std::vector<CString>& paths);

private:
    CStenoStream* m_pStream;
    short m_nLayout;
};
