/*
 * Registers both dialog layouts under their resource numbers before the program's main code runs,
 * then moves each dialog's one setting between its member and its control. The save dialog copies
 * its box in when it opens and out when it is destroyed; the clipboard dialog leaves both
 * directions to data exchange. A caller sets the member before DoModal and reads it afterwards.
 */
#include "io/ExportDialogs.h"

#include "GlossaristRes.h"

namespace {

const CDialogTemplateRegistration g_asciiExport(IDD_ASCII_EXPORT,
    CDialogTemplate("", 200, 18)
        .CheckBox("Include Translation Count", IDC_ASCII_TRAN_COUNT, 7, 4, 120, 10, BS_AUTOCHECKBOX | WS_TABSTOP));

// WS_GROUP on the first radio button and again on OK bounds the group, which lets DDX_Radio number
// the two buttons 0 and 1.
const CDialogTemplateRegistration g_clipboardExport(IDD_CLIPBOARD_EXPORT,
    CDialogTemplate("Export to Clipboard", 166, 62)
        .RadioButton("Steno __ English", IDC_CLIPBOARD_STENO_FIRST, 12, 10, 90, 10, WS_GROUP | WS_TABSTOP)
        .RadioButton("English __ Steno", IDC_CLIPBOARD_ENGLISH_FIRST, 12, 25, 90, 10)
        .DefPushButton("OK", IDOK, 109, 7, 50, 14, WS_GROUP)
        .PushButton("Cancel", IDCANCEL, 109, 24, 50, 14));

}  // namespace

// ---- ASCII export ------------------------------------------------------------------------------

CAsciiExportDlg::CAsciiExportDlg(BOOL bOpenFileDialog, LPCTSTR lpszDefExt, LPCTSTR lpszFileName, DWORD dwFlags,
                                 LPCTSTR lpszFilter, CWnd* pParentWnd)
    : CFileDialog(bOpenFileDialog, lpszDefExt, lpszFileName, dwFlags, lpszFilter, pParentWnd) {
    m_ofn.Flags |= OFN_ENABLETEMPLATE;
    m_ofn.nIDTemplate = IDD_ASCII_EXPORT;
}

BOOL CAsciiExportDlg::OnInitDialog() {
    CFileDialog::OnInitDialog();
    CheckDlgButton(IDC_ASCII_TRAN_COUNT, m_bTranCount ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
}

void CAsciiExportDlg::OnDestroy() {
    // Read before the base call, while the box still exists. A cancel comes through here too, so
    // callers look at DoModal's result first.
    m_bTranCount = IsDlgButtonChecked(IDC_ASCII_TRAN_COUNT) == BST_CHECKED ? 1 : 0;
    CFileDialog::OnDestroy();
}

// ---- Export to Clipboard -----------------------------------------------------------------------

CClipboardExportDlg::CClipboardExportDlg(CWnd* pParent) : CDialog(IDD_CLIPBOARD_EXPORT, pParent) {}

void CClipboardExportDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Radio(pDX, IDC_CLIPBOARD_STENO_FIRST, m_nOrder);
}
