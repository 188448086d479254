/*
 * Shows one tip at a time in a modal dialog and remembers where the reading stopped. OnInitDialog
 * opens the tips transcript and fetches the first tip before the base class fills the controls;
 * each press of the button runs GetNextTipString again, which moves the document's last edit
 * position past the tip it returns. That position lives only in memory until OnDestroy saves the
 * transcript, and m_bTipsOpen guards both the reading and the saving. ShowDailyPointers wraps the
 * dialog and carries the download check box to and from the download manager.
 */
#include "TipDlg.h"

#include "FtpManager.h"
#include "model/TranscriptDoc.h"
#include "settings/TessalyData.h"

#include "afx/profile.h"

#include <QApplication>
#include <QLabel>
#include <QStyle>

namespace {

const char kSection[] = "TipDlg";
constexpr int kIconID = 326;

// Registered during static initialisation, so the template is known before a CTipDlg is built with
// IDD_TIP. The tip button is the default one, so Enter goes on to the next tip instead of closing
// the dialog.
const CDialogTemplateRegistration g_tip(IDD_TIP,
    CDialogTemplate("Daily Pointers", 300, 126)
        .LText("", kIconID, 7, 7, 20, 20)
        .Edit(IDC_TIP_TEXT, 34, 7, 259, 78, ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER)
        .CheckBox("Show Daily Pointers when Wrenfield starts", IDC_TIP_STARTUP, 7, 92, 175, 10)
        .CheckBox("Automatically download new lessons", IDC_TIP_AUTODOWNLOAD, 7, 106, 175, 10)
        .DefPushButton("&Next Tip", IDC_TIP_NEXT, 189, 104, 50, 14)
        .PushButton("&Close", IDCANCEL, 243, 104, 50, 14));

}  // namespace

BEGIN_MESSAGE_MAP(CTipDlg, CDialogEx)
    ON_BN_CLICKED(IDC_TIP_NEXT, &CTipDlg::OnNextTip)
END_MESSAGE_MAP()

CTipDlg::CTipDlg(CWnd* pParent) : CDialogEx(IDD_TIP, pParent) {}

// OnDestroy has normally deleted the document and set the pointer to null; this covers a dialog
// object whose window was never made.
CTipDlg::~CTipDlg() { delete m_pTipsDoc; }

CString CTipDlg::GetTipsPath() { return CTessalyData().GetWrenfieldTranscriptDir() + "\\Daily Pointers v1.2.trn"; }

BOOL CTipDlg::IsShownAtStartup() { return AfxGetAppProfile()->GetProfileInt(kSection, "Startup2", 1) != 0; }

// Runs in both directions: out to the controls from the base OnInitDialog, and back into the
// members from UpdateData(TRUE) in OnDestroy.
void CTipDlg::DoDataExchange(CDataExchange* pDX) {
    CDialogEx::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_TIP_STARTUP, m_bShowAtStartup);
    DDX_Check(pDX, IDC_TIP_AUTODOWNLOAD, m_bAutoDownloadTip);
    DDX_Text(pDX, IDC_TIP_TEXT, m_strTip);
}

BOOL CTipDlg::OnInitDialog() {
    // Bold Arial for the tip, the dialog's own font made bold for the download check box.
    m_fontTip.CreateFont(15, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                         CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "Arial");
    // The controls only borrow the fonts, so both are members and live as long as the dialog
    // object.
    GetDlgItem(IDC_TIP_TEXT)->SetFont(&m_fontTip);
    if (CFont* dialogFont = GetFont()) {
        LOGFONT lf = dialogFont->GetLogFontRef();
        lf.lfWeight = FW_BOLD;
        m_fontBold.CreateFontIndirect(&lf);
    } else {
        m_fontBold.CreatePointFont(80, "MS Sans Serif");
        LOGFONT lf = m_fontBold.GetLogFontRef();
        lf.lfWeight = FW_BOLD;
        m_fontBold.CreateFontIndirect(&lf);
    }
    GetDlgItem(IDC_TIP_AUTODOWNLOAD)->SetFont(&m_fontBold);
    if (auto* icon = qobject_cast<QLabel*>(GetDlgItem(kIconID)->GetWidget()))
        icon->setPixmap(QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));

    CAppProfile* profile = AfxGetAppProfile();
    // The default of -1 stands for a position never saved; the dialog then stays where it was
    // created.
    const int left = static_cast<int>(profile->GetProfileInt(kSection, "Left", -1));
    const int top = static_cast<int>(profile->GetProfileInt(kSection, "Top", -1));
    if (left >= 0 && top >= 0) {
        CRect rc;
        GetWindowRect(&rc);
        // Only the corner is stored, and the size comes from the present window: a corner of
        // 200,100 with a window of 450 by 220 gives 200,100,650,320. The move is made only if that
        // rectangle fits the virtual screen, so a corner saved on a monitor since removed is
        // ignored.
        const CRect placed(left, top, left + rc.Width(), top + rc.Height());
        if (AfxFitsVirtualScreen(placed)) MoveWindow(&placed);
    }
    m_bShowAtStartup = IsShownAtStartup();

    const CString path = GetTipsPath();
    m_pTipsDoc = new CTranscriptDoc;
    m_bTipsOpen = m_pTipsDoc->OpenRegularStorage(path) ? TRUE : FALSE;
    // OnDestroy saves to this path name and skips the saving when it is empty.
    if (m_bTipsOpen) m_pTipsDoc->SetPathName(path, TRUE);

    GetNextTipString(m_strTip);
    CDialogEx::OnInitDialog();  // the controls take the values
    return TRUE;
}

// Works on copies, so the caller's position does not move. Marks are taken out of the text:
// "Keep^calm<" becomes "Keep calm". A line holding only '<' comes back empty and so separates tips
// like a blank one.
CString CTipDlg::LineText(const CDocPosition& pos) {
    CDocPosition from = pos, to = pos;
    m_pTipsDoc->MovePosEndOfLine(to);
    CString text = m_pTipsDoc->GetText(from, to);
    text.Remove('<');
    text.Replace('^', ' ');
    return text;
}

// Tips are blocks of lines parted by empty lines. With the lines "A", "", "B", "" and the position
// on the second, the call returns "B" and stops on the fourth; as that is the last line, the next
// call starts over and returns "A".
BOOL CTipDlg::GetNextTipString(CString& strTip) {
    if (!m_bTipsOpen || !m_pTipsDoc) return FALSE;
    CTranscriptDoc& doc = *m_pTipsDoc;
    CDocPosition pos = doc.GetLastEditPosition();
    doc.MovePosClosestValid(pos);
    if (doc.IsPosLastLine(pos)) doc.MovePosBegOfDoc(pos);
    doc.MovePosClosestValid(pos);
    doc.MovePosBegOfLine(pos);
    // Past the empty lines to the tip; at the end, once more from the beginning (a file that
    // ends in empty lines still comes round to its first tip).
    CString line = LineText(pos);
    // A search that begins on the first line already covers the whole document, so it may not
    // wrap. Any other start may wrap once, which ends the loop in a transcript of empty lines
    // only.
    bool wrapped = doc.IsPosFirstLine(pos) != 0;
    while (line.IsEmpty()) {
        if (doc.MovePosDownLines(pos, 1) != 1) {
            if (wrapped) return FALSE;
            wrapped = true;
            doc.MovePosBegOfDoc(pos);
            doc.MovePosClosestValid(pos);
        }
        doc.MovePosBegOfLine(pos);
        line = LineText(pos);
    }
    CString tip;
    // Gathers lines up to the next empty one or the end of the document, each closed with the line
    // break an edit control needs.
    for (;;) {
        tip += line + "\r\n";
        if (doc.MovePosDownLines(pos, 1) != 1) break;
        doc.MovePosBegOfLine(pos);
        line = LineText(pos);
        if (line.IsEmpty()) break;
    }
    // Either the empty line after the tip or the document's last line; the last line makes the
    // next call start from the beginning.
    doc.SetLastEditPosition(pos);
    strTip = tip;
    return TRUE;
}

void CTipDlg::OnNextTip() {
    if (!GetNextTipString(m_strTip)) return;
    SetDlgItemText(IDC_TIP_TEXT, m_strTip);
}

void CTipDlg::OnDestroy() {
    if (m_pTipsDoc) {
        if (m_bTipsOpen && !m_pTipsDoc->GetPathName().IsEmpty())
            m_pTipsDoc->SaveRegularStorage(m_pTipsDoc->GetPathName(), false, CTranscriptDoc::enSaveNormal, nullptr,
                                           nullptr);
        delete m_pTipsDoc;
        m_pTipsDoc = nullptr;
    }
    // The child controls still exist while WM_DESTROY is handled, so the check boxes can be read
    // here for the last time. ShowDailyPointers relies on this for m_bAutoDownloadTip after
    // DoModal returns.
    UpdateData(TRUE);
    CAppProfile* profile = AfxGetAppProfile();
    profile->WriteProfileInt(kSection, "Startup2", m_bShowAtStartup ? 1 : 0);
    CRect rc;
    GetWindowRect(&rc);
    profile->WriteProfileInt(kSection, "Left", rc.left);
    profile->WriteProfileInt(kSection, "Top", rc.top);
    CDialogEx::OnDestroy();
}

INT_PTR ShowDailyPointers(CWnd* pMainWnd, CFtpManager& manager) {
    CTipDlg dlg(pMainWnd);
    dlg.m_bAutoDownloadTip = manager.m_bAutoDownload ? TRUE : FALSE;
    const INT_PTR result = dlg.DoModal();
    // Tested after the modal loop, since the main window may have been destroyed while the dialog
    // was open.
    if (pMainWnd && pMainWnd->GetSafeHwnd()) {
        manager.m_bAutoDownload = dlg.m_bAutoDownloadTip != FALSE;
        if (manager.m_bAutoDownload && manager.m_bListDone && !manager.m_bDownloadingAll && !manager.m_bDownloadingOne)
            manager.StartDownloadAll();
    }
    return result;
}
