#pragma once
// The user-interface service on Qt: message boxes, file, folder, font and colour dialogs,
// the two-level choice, the status-bar text and the wait cursor.
#include "afx.h"

#include <QPointer>
#include <QStatusBar>

// Open/save dialog flags.
constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_ENABLETEMPLATE = 0x00000040;
constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_CREATEPROMPT = 0x00002000;
constexpr DWORD OFN_EXPLORER = 0x00080000;
constexpr DWORD OFN_ENABLESIZING = 0x00800000;

// "Text (*.txt)|*.txt|All Files (*.*)|*.*||" as Qt name filters ("Text (*.txt)", "All Files (*)").
QStringList AfxQtNameFilters(const CString& strFilter);

class CQtUserInterface : public IUserInterface
{
public:
    CQtUserInterface() = default;
    ~CQtUserInterface() override;

    int MessageBox(const CString& strText, const CString& strCaption, UINT nType) override;
    BOOL FileDialog(const CFileDialogRequest& request, CFileDialogResult& result) override;
    BOOL FolderDialog(const CString& strTitle, CString& strPath) override;
    BOOL ColorDialog(COLORREF& color) override;
    BOOL FontDialog(LOGFONT& logFont, COLORREF* pColor) override;
    // Two drop-down lists, "ChoiceGroup" and "ChoiceItem"; a new group shows its first entry.
    BOOL ChoiceDialog(const CChoiceRequest& request, int& nGroup, int& nItem) override;
    // The print dialog "PrintDialog": the printer ("PrinterName": the system's printers, the
    // application's own, "PDF File"), print to a file ("PrintToFile", "PrintFileName"; hidden on
    // request only where a system printer exists), orientation, the range ("RangeAll",
    // "RangePages" with the page list "PageRange" as typed and its note, "RangeSelection"),
    // copies and collation. OK runs the request's page-list check and stays open when it fails.
    BOOL PrintDialog(CPrintDialogRequest& request) override;
    void SetStatusText(const CString& strText) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;

    // The bar that shows status texts (the main frame's); none: texts are only kept.
    void SetStatusBar(QStatusBar* pBar) { m_statusBar = pBar; }
    CString GetStatusText() const { return m_status; }
    int GetWaitDepth() const { return m_waitDepth; }

private:
    QPointer<QStatusBar> m_statusBar;
    CString m_status;
    int m_waitDepth = 0;
};
