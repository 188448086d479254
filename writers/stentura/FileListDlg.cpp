/*
 * Shows the caller's lines in a multiple-selection list and hands back the indexes of the selected
 * ones. The caller fills m_Lines before DoModal and reads m_Chosen and m_nChosen after IDOK.
 */
#include "stentura/FileListDlg.h"

namespace {

const CDialogTemplateRegistration g_fileList(
    IDD_WRITER_FILE_LIST,
    CDialogTemplate("Writer File List", 262, 170)
        .LText("&Files", -1, 7, 7, 60, 8)
        .ListBox(IDC_WRITER_FILE_LIST, 7, 18, 190, 145,
                 LBS_MULTIPLESEL | LBS_USETABSTOPS | LBS_NOINTEGRALHEIGHT | WS_BORDER | WS_VSCROLL | WS_TABSTOP)
        .DefPushButton("O&K", IDOK, 205, 18, 50, 14)
        .PushButton("Cancel", IDCANCEL, 205, 36, 50, 14));

} // namespace

CFileListDlg::CFileListDlg(CWnd* pParent) : CDialog(IDD_WRITER_FILE_LIST, pParent) {}

void CFileListDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_WRITER_FILE_LIST, m_List);
}

BOOL CFileListDlg::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches m_List; before it the list has no window
    // to add lines to.
    CDialog::OnInitDialog();
    for (INT_PTR i = 0; i < m_Lines.GetSize(); ++i)
        m_List.AddString(m_Lines[i]);
    return TRUE;
}

void CFileListDlg::OnOK()
{
    // Read while the list still exists. At most 100 indexes are copied, and an error result
    // (LB_ERR, -1) becomes 0 chosen.
    m_nChosen = m_List.GetSelItems(kMaxChosen, m_Chosen);
    if (m_nChosen < 0)
        m_nChosen = 0;
    CDialog::OnOK();
}
