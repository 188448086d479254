/*
 * Implements two modal dialogs: one edits a document's width, media, exhibits, viewer-right and
 * numbering settings, the other asks what to do about a read-only file. Their layouts are built in
 * code and registered at namespace scope under the same IDD that the constructors hand to CDialog.
 * In the options dialog the public members are the exchange with the caller: DoDataExchange moves
 * them to and from the controls, and OnOK closes the dialog only once the width in use has passed
 * its range check. The read-only prompt gives its answer in m_nChoice, because both of its saving
 * buttons end with IDOK.
 */
#include "storage/DocDialogs.h"

#include "settings/TessalyData.h"
#include "ui/filedialog.h"
#include "ui/qtui.h"

namespace {

const CDialogTemplateRegistration g_docOptions(
    CKRDocOptionsDlg::IDD,
    CDialogTemplate("Document Options", 330, 256)
        .RadioButton("&Use Characters Per Inch", CKRDocOptionsDlg::IDC_USE_CPI, 7, 9, 110, 10, WS_GROUP | WS_TABSTOP)
        .Edit(CKRDocOptionsDlg::IDC_CPI, 124, 7, 46, 14, ES_AUTOHSCROLL | WS_TABSTOP)
        .Control(AfxControlKind::SpinButton, "Spin1", CKRDocOptionsDlg::IDC_CPI_SPIN, 170, 7, 10, 14,
                 UDS_AUTOBUDDY | UDS_ALIGNRIGHT | UDS_ARROWKEYS)
        .RadioButton("Use Characters Per &Line", CKRDocOptionsDlg::IDC_USE_CPL, 7, 27, 110, 10)
        .Edit(CKRDocOptionsDlg::IDC_CPL, 124, 25, 46, 14, ES_AUTOHSCROLL | WS_TABSTOP)
        .Control(AfxControlKind::SpinButton, "Spin2", CKRDocOptionsDlg::IDC_CPL_SPIN, 170, 25, 10, 14,
                 UDS_AUTOBUDDY | UDS_ALIGNRIGHT | UDS_ARROWKEYS)
        .RadioButton("Use &Font Spacing", CKRDocOptionsDlg::IDC_USE_FONT_SPACING, 7, 45, 110, 10)
        .CheckBox("Set &Audio File Location (If a file is not in the transcript folder)",
                  CKRDocOptionsDlg::IDC_SET_AUDIO, 7, 64, 300, 10, WS_GROUP | WS_TABSTOP)
        .LText("Filename", -1, 17, 80, 32, 8)
        .Edit(CKRDocOptionsDlg::IDC_AUDIO_FILE, 52, 78, 218, 14, ES_AUTOHSCROLL | WS_TABSTOP)
        .PushButton("&Browse", CKRDocOptionsDlg::IDC_AUDIO_BROWSE, 276, 78, 46, 14, WS_TABSTOP)
        .CheckBox("Set &Video File Location (If a file is not in the transcript folder)",
                  CKRDocOptionsDlg::IDC_SET_VIDEO, 7, 98, 300, 10, WS_TABSTOP)
        .LText("Filename", CKRDocOptionsDlg::IDC_VIDEO_FILENAME_LABEL, 17, 114, 32, 8)
        .Edit(CKRDocOptionsDlg::IDC_VIDEO_FILE, 52, 112, 218, 14, ES_AUTOHSCROLL | WS_TABSTOP)
        .PushButton("Br&owse", CKRDocOptionsDlg::IDC_VIDEO_BROWSE, 276, 112, 46, 14, WS_TABSTOP)
        .LText("E&xhibits File", -1, 7, 136, 44, 8)
        .Edit(CKRDocOptionsDlg::IDC_EXHIBITS_FILE, 52, 134, 218, 14, ES_AUTOHSCROLL | WS_TABSTOP)
        .PushButton("Bro&wse", CKRDocOptionsDlg::IDC_EXHIBITS_BROWSE, 276, 134, 46, 14, WS_TABSTOP)
        .CheckBox("Allow &Printing in Inkwarden", CKRDocOptionsDlg::IDC_ALLOW_PRINTING, 7, 156, 220, 10, WS_TABSTOP)
        .CheckBox("Allow &Reduced Printing in  Inkwarden", CKRDocOptionsDlg::IDC_ALLOW_REDUCED, 19, 168, 220, 10,
                  WS_TABSTOP)
        .CheckBox("Allow &Index Printing in  Inkwarden", CKRDocOptionsDlg::IDC_ALLOW_INDEX, 19, 180, 220, 10,
                  WS_TABSTOP)
        .CheckBox("Allow &Copying to Clipboard from  Inkwarden", CKRDocOptionsDlg::IDC_ALLOW_COPYING, 7, 192, 220,
                  10, WS_TABSTOP)
        .CheckBox("Show &Questions Numbers", CKRDocOptionsDlg::IDC_SHOW_QUESTION_NUMBERS, 7, 212, 110, 10,
                  WS_TABSTOP)
        .LText("Starting &Number", -1, 124, 213, 62, 8)
        .Edit(CKRDocOptionsDlg::IDC_STARTING_NUMBER, 190, 210, 50, 14, ES_AUTOHSCROLL | WS_TABSTOP)
        .Control(AfxControlKind::SpinButton, "Spin3", CKRDocOptionsDlg::IDC_STARTING_NUMBER_SPIN, 240, 210, 10, 14,
                 UDS_SETBUDDYINT | UDS_AUTOBUDDY | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS)
        .DefPushButton("OK", IDOK, 216, 235, 50, 14, WS_GROUP | WS_TABSTOP)
        .PushButton("Cancel", IDCANCEL, 272, 235, 50, 14, WS_TABSTOP));

// The message starts empty and is filled by DDX_Text from m_strMessage. SS_NOPREFIX keeps an
// ampersand in a file name visible, so "A&B" is not shown as "AB" with an underlined letter.
const CDialogTemplateRegistration g_saveReadOnly(
    CSaveReadOnlyDlg::IDD,
    CDialogTemplate("Save of Read-Only File", 260, 96)
        .LText("", CSaveReadOnlyDlg::IDC_MESSAGE, 7, 7, 246, 58, SS_NOPREFIX)
        .DefPushButton("&Overwrite", CSaveReadOnlyDlg::IDC_OVERWRITE, 42, 75, 64, 14, WS_GROUP | WS_TABSTOP)
        .PushButton("&Save As...", CSaveReadOnlyDlg::IDC_SAVE_AS, 112, 75, 64, 14, WS_TABSTOP)
        .PushButton("Cancel", IDCANCEL, 182, 75, 64, 14, WS_TABSTOP));

// Ten significant digits hide the binary rounding that steps of 0.1 leave behind, and %g drops
// trailing zeros: 10.1 stays "10.1" and 12.0 becomes "12".
CString FormatNumber(double d)
{
    CString s;
    s.Format("%.10g", d);
    return s;
}

}  // namespace

// --- CKRDocOptionsDlg ----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CKRDocOptionsDlg, CDialog)
    ON_BN_CLICKED(IDC_ALLOW_PRINTING, &CKRDocOptionsDlg::OnAllowPrinting)
    ON_BN_CLICKED(IDC_AUDIO_BROWSE, &CKRDocOptionsDlg::OnAudioBrowse)
    ON_BN_CLICKED(IDC_EXHIBITS_BROWSE, &CKRDocOptionsDlg::OnExhibitsBrowse)
    ON_BN_CLICKED(IDC_VIDEO_BROWSE, &CKRDocOptionsDlg::OnVideoBrowse)
    ON_BN_CLICKED(IDC_USE_CPI, &CKRDocOptionsDlg::OnWidthMode)
    ON_BN_CLICKED(IDC_USE_CPL, &CKRDocOptionsDlg::OnWidthMode)
    ON_BN_CLICKED(IDC_USE_FONT_SPACING, &CKRDocOptionsDlg::OnWidthMode)
    ON_BN_CLICKED(IDC_SHOW_QUESTION_NUMBERS, &CKRDocOptionsDlg::OnShowQuestionNumbers)
    ON_NOTIFY(UDN_DELTAPOS, IDC_CPI_SPIN, &CKRDocOptionsDlg::OnCPISpin)
    ON_NOTIFY(UDN_DELTAPOS, IDC_CPL_SPIN, &CKRDocOptionsDlg::OnCPLSpin)
END_MESSAGE_MAP()

CKRDocOptionsDlg::CKRDocOptionsDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

// Runs in both directions: UpdateData(FALSE) fills the controls from the members and
// UpdateData(TRUE) reads them back. Both width edits are parsed whichever mode is chosen, so text
// that is no number in the unused one also makes UpdateData(TRUE) fail.
void CKRDocOptionsDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_STARTING_NUMBER, m_editStartingNumber);
    DDX_Control(pDX, IDC_SHOW_QUESTION_NUMBERS, m_btnShowQuestionNumbers);
    DDX_Radio(pDX, IDC_USE_CPI, m_nWidthMode);
    DDX_Control(pDX, IDC_CPL, m_editCPL);
    DDX_Control(pDX, IDC_CPI, m_editCPI);
    DDX_Control(pDX, IDC_STARTING_NUMBER_SPIN, m_spinStartingNumber);
    DDX_Control(pDX, IDC_CPL_SPIN, m_spinCPL);
    DDX_Control(pDX, IDC_CPI_SPIN, m_spinCPI);
    DDX_Control(pDX, IDC_AUDIO_FILE, m_editAudioFile);
    DDX_Control(pDX, IDC_EXHIBITS_FILE, m_editExhibitsFile);
    DDX_Control(pDX, IDC_ALLOW_REDUCED, m_btnReducedPrinting);
    DDX_Control(pDX, IDC_ALLOW_INDEX, m_btnIndexPrinting);
    DDX_Check(pDX, IDC_ALLOW_COPYING, m_bAllowCopying);
    DDX_Check(pDX, IDC_ALLOW_INDEX, m_bAllowIndexPrinting);
    DDX_Check(pDX, IDC_ALLOW_PRINTING, m_bAllowPrinting);
    DDX_Check(pDX, IDC_ALLOW_REDUCED, m_bAllowReducedPrinting);
    DDX_Check(pDX, IDC_SET_AUDIO, m_bSetAudioLocation);
    DDX_Text(pDX, IDC_AUDIO_FILE, m_strAudioFile);
    DDX_Text(pDX, IDC_EXHIBITS_FILE, m_strExhibitsFile);
    DDX_Check(pDX, IDC_SHOW_QUESTION_NUMBERS, m_bShowQuestionNumbers);
    DDX_Text(pDX, IDC_STARTING_NUMBER, m_nStartingNumber);
    // Must stay right after the DDX_Text of the same edit: a failed range check returns the focus
    // to the control exchanged last. A value of 0 makes UpdateData(TRUE) return FALSE.
    DDV_MinMaxInt(pDX, m_nStartingNumber, 1, 99999);
    DDX_Control(pDX, IDC_VIDEO_FILE, m_editVideoFile);
    DDX_Text(pDX, IDC_VIDEO_FILE, m_strVideoFile);
    DDX_Check(pDX, IDC_SET_VIDEO, m_bSetVideoLocation);
    DDX_Control(pDX, IDC_SET_VIDEO, m_btnVideoLocation);
    DDX_Control(pDX, IDC_VIDEO_BROWSE, m_btnVideoBrowse);
    DDX_Text(pDX, IDC_CPI, m_dCPI);
    DDX_Text(pDX, IDC_CPL, m_dCPL);
}

BOOL CKRDocOptionsDlg::OnInitDialog()
{
    // Has to precede the base call, which transfers the members to the controls. The audio check
    // box thus follows from whether a path is present, whatever the caller put in the flag.
    m_bSetAudioLocation = m_strAudioFile.IsEmpty() ? 0 : 1;
    CDialog::OnInitDialog();

    // The edits use this font without owning it, so it is a member that lives as long as they do.
    m_editFont.CreateFont(-15, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, 0, 0, 0, 0, 0, "Arial");
    for (CEdit* edit : {&m_editAudioFile, &m_editExhibitsFile, &m_editCPI, &m_editCPL, &m_editStartingNumber})
        edit->SetFont(&m_editFont);
    m_spinCPI.SetRange32(1, 128);
    m_spinCPL.SetRange32(1, 128);
    m_spinStartingNumber.SetRange32(1, 100000);
    // With UDS_SETBUDDYINT this also writes the number into the edit, and UDS_NOTHOUSANDS keeps it
    // free of separators, so that DDX_Text can read it back as an integer.
    m_spinStartingNumber.SetPos(m_nStartingNumber);

    // The video location is shown but cannot be set.
    m_editVideoFile.EnableWindow(FALSE);
    m_btnVideoLocation.EnableWindow(FALSE);
    m_btnVideoBrowse.EnableWindow(FALSE);
    // This label has an ID of its own so that it can be greyed here; the other labels share -1 and
    // cannot be looked up.
    if (CWnd* label = GetDlgItem(IDC_VIDEO_FILENAME_LABEL))
        label->EnableWindow(FALSE);

    // Read-only but enabled: the path can be selected and scrolled, while changes come through the
    // Browse button.
    m_editAudioFile.SetReadOnly(TRUE);
    m_editAudioFile.EnableWindow(TRUE);
    EnableByWidthMode(m_nWidthMode);
    // Works from the check box, which the base call has already filled. It passes false because
    // TRUE is returned below, which leaves the first focus to the dialog manager.
    ApplyShowQuestionNumbers(false);
    // A long path shows its file name.
    if (m_bSetAudioLocation)
        m_editAudioFile.SetSel(m_strAudioFile.GetLength(), m_strAudioFile.GetLength());
    if (m_bSetVideoLocation)
        m_editVideoFile.SetSel(m_strVideoFile.GetLength(), m_strVideoFile.GetLength());
    return TRUE;
}

// WidthFontSpacing matches neither test, so it turns both edits and both spins off.
void CKRDocOptionsDlg::EnableByWidthMode(int nMode)
{
    const BOOL bCPI = nMode == WidthCharsPerInch, bCPL = nMode == WidthCharsPerLine;
    m_editCPI.EnableWindow(bCPI);
    m_spinCPI.EnableWindow(bCPI);
    m_editCPL.EnableWindow(bCPL);
    m_spinCPL.EnableWindow(bCPL);
}

// Asks the buttons directly instead of calling UpdateData, so a half-typed number elsewhere raises
// no message while the user switches modes. m_nWidthMode therefore keeps its old value until the
// next UpdateData(TRUE).
void CKRDocOptionsDlg::OnWidthMode()
{
    int nMode = WidthFontSpacing;
    if (IsDlgButtonChecked(IDC_USE_CPI))
        nMode = WidthCharsPerInch;
    else if (IsDlgButtonChecked(IDC_USE_CPL))
        nMode = WidthCharsPerLine;
    EnableByWidthMode(nMode);
}

// The edit becomes read-only rather than disabled, so the number stays readable while numbering is
// off. bFocus is true only for a click by the user.
void CKRDocOptionsDlg::ApplyShowQuestionNumbers(bool bFocus)
{
    const bool bShow = IsDlgButtonChecked(IDC_SHOW_QUESTION_NUMBERS) != 0;
    m_editStartingNumber.SetReadOnly(!bShow);
    m_spinStartingNumber.EnableWindow(bShow);
    if (bShow && bFocus)
        m_editStartingNumber.SetFocus();
}

void CKRDocOptionsDlg::OnShowQuestionNumbers()
{
    ApplyShowQuestionNumbers(true);
}

// Only enables or greys the two dependent boxes. Their check marks stay, so they return unchanged
// when printing is allowed again, and DoDataExchange reads them even while greyed.
void CKRDocOptionsDlg::OnAllowPrinting()
{
    const BOOL bPrinting = IsDlgButtonChecked(IDC_ALLOW_PRINTING) ? TRUE : FALSE;
    m_btnReducedPrinting.EnableWindow(bPrinting);
    m_btnIndexPrinting.EnableWindow(bPrinting);
}

// Writes the cleaned text back into the edit, so a later UpdateData parses the same text: "10,5"
// becomes "10.5" and "-3" becomes "3". Text without a leading number, an empty edit included,
// gives 0.
double CKRDocOptionsDlg::CleanNumber(int nID)
{
    CString text;
    GetDlgItemText(nID, text);
    text.Replace(',', '.');
    text.Remove('-');
    SetDlgItemText(nID, text);
    return atof(text);
}

// One click moves the value by 0.1, so "10,5" with a delta of 1 becomes 10.6. It starts from the
// edit's text, not from the spin's position, so typed values count. A result of 1 tells the
// control not to change its own position. The limits of 1 and 128 are tested in OnOK.
void CKRDocOptionsDlg::OnCPISpin(NMHDR* pNMHDR, LRESULT* pResult)
{
    const auto* nm = reinterpret_cast<NMUPDOWN*>(pNMHDR);
    m_dCPI = CleanNumber(IDC_CPI) + nm->iDelta * 0.1;
    SetDlgItemText(IDC_CPI, FormatNumber(m_dCPI));
    *pResult = 1;
}

// Works as OnCPISpin does, but in whole steps: "60.5" with a delta of -1 becomes 59.5.
void CKRDocOptionsDlg::OnCPLSpin(NMHDR* pNMHDR, LRESULT* pResult)
{
    const auto* nm = reinterpret_cast<NMUPDOWN*>(pNMHDR);
    m_dCPL = CleanNumber(IDC_CPL) + nm->iDelta;
    SetDlgItemText(IDC_CPL, FormatNumber(m_dCPL));
    *pResult = 1;
}

// strPath must be one of the members that DoDataExchange transfers, because the final
// UpdateData(FALSE) is what shows the chosen path. Cancelling the file dialog leaves it unchanged.
void CKRDocOptionsDlg::Browse(CString& strPath, const char* pszTitle, const char* pszExt, const char* pszFilter,
                              CString strDir)
{
    // Saves what the user has typed so far; otherwise the UpdateData(FALSE) at the end would
    // overwrite the other controls with old member values. If a field fails its check, no file
    // dialog opens.
    if (!UpdateData(TRUE))
        return;
    CFileDialog dlg(TRUE, pszExt, nullptr, OFN_FILEMUSTEXIST | OFN_EXPLORER | OFN_HIDEREADONLY, pszFilter, this);
    dlg.m_ofn.lpstrTitle = pszTitle;
    // The structure keeps a bare pointer. strDir is a by-value parameter, so its text outlives
    // DoModal.
    dlg.m_ofn.lpstrInitialDir = strDir;
    if (dlg.DoModal() != IDOK)
        return;
    strPath = dlg.GetPathName();
    UpdateData(FALSE);
}

void CKRDocOptionsDlg::OnAudioBrowse()
{
    CTessalyData data(KEY_READ);
    CString dir = data.GetTranscriptDir();
    if (!m_strAudioFile.IsEmpty())
    {
        // Accepts both separators; ReverseFind gives -1 for a missing one, and max picks the
        // later. "C:\audio\a.dm" starts in "C:\audio", while a bare file name keeps the transcript
        // folder.
        const int slash = std::max(m_strAudioFile.ReverseFind('\\'), m_strAudioFile.ReverseFind('/'));
        if (slash > 0)
            dir = m_strAudioFile.Left(slash);
    }
    Browse(m_strAudioFile, "Choose an Audio File", "dm", "Audio Record Files (*.dm)|*.dm||", dir);
}

void CKRDocOptionsDlg::OnExhibitsBrowse()
{
    CTessalyData data(KEY_READ);
    Browse(m_strExhibitsFile, "Choose an Exhibits File", "pdf", "Adobe PDF Files (*.pdf)|*.pdf||",
           data.GetTranscriptDir());
}

void CKRDocOptionsDlg::OnVideoBrowse()
{
    CTessalyData data(KEY_READ);
    Browse(m_strVideoFile, "Choose an Video File", "wmv", "Windows Media Video Files (*.wmv)|*.wmv||",
           data.GetTranscriptDir());
}

// Ends the dialog itself instead of calling CDialog::OnOK, as the transfer has already been done
// here. Members are updated before the range tests, so a refused value stays in them; callers
// should use them only after IDOK.
void CKRDocOptionsDlg::OnOK()
{
    // Both edits are cleaned before the transfer, because DDX_Text would otherwise meet a decimal
    // comma.
    CleanNumber(IDC_CPI);
    CleanNumber(IDC_CPL);
    if (!UpdateData(TRUE))
        return;
    const auto refuse = [this](const char* pszText, CEdit& edit) {
        AfxMessageBox(pszText, MB_ICONEXCLAMATION);
        edit.SetFocus();
    };
    // Only the width in use is tested, with both limits allowed: 1 and 128 pass, 0.5 is refused.
    // The unused one may hold 0, its initial value.
    if (m_nWidthMode == WidthCharsPerInch && (m_dCPI < 1 || m_dCPI > 128))
        return refuse("The number of characters per inch should be from 1 to 128.", m_editCPI);
    if (m_nWidthMode == WidthCharsPerLine && (m_dCPL < 1 || m_dCPL > 128))
        return refuse("The number of characters per line should be from 1 to 128.", m_editCPL);
    EndDialog(IDOK);
}

// --- CSaveReadOnlyDlg ---------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CSaveReadOnlyDlg, CDialog)
    ON_BN_CLICKED(IDC_OVERWRITE, &CSaveReadOnlyDlg::OnOverwrite)
    ON_BN_CLICKED(IDC_SAVE_AS, &CSaveReadOnlyDlg::OnSaveAs)
END_MESSAGE_MAP()

CSaveReadOnlyDlg::CSaveReadOnlyDlg(CString strFileName, CWnd* pParent) : CDialog(IDD, pParent)
{
    m_strMessage = strFileName + " can not be saved because it is marked as read-only.\n\n" +
                   "You can save the file in a different location " +
                   "or Tessaly can attempt to remove the read-only attribute " +
                   "and overwrite the file in its current location.";
}

void CSaveReadOnlyDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_MESSAGE, m_strMessage);
}

// Both this and OnSaveAs end with IDOK, so the caller has to read m_nChoice to tell them apart.
void CSaveReadOnlyDlg::OnOverwrite()
{
    m_nChoice = ChoiceOverwrite;
    EndDialog(IDOK);
}

void CSaveReadOnlyDlg::OnSaveAs()
{
    m_nChoice = ChoiceSaveAs;
    EndDialog(IDOK);
}

// Records the choice before the base call ends the dialog, so m_nChoice alone is enough to see
// that nothing should be saved.
void CSaveReadOnlyDlg::OnCancel()
{
    m_nChoice = ChoiceCancel;
    CDialog::OnCancel();
}
