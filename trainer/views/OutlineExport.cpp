/*
 * Exports the theory view's current outline to an RTF dictionary and a dictionary database, then
 * reports the outcome. ExportOutline drives it: the RTF exporter pulls the entry from the view
 * through its getters, AddOutlineToUserDictionary adds the same entry to the database, and the two
 * results decide between a quiet status text with an optional chime and the result dialog. The
 * dialog also edits the two flags that control this choice, which are saved after it closes.
 */
#include "OutlineExport.h"

#include "CorvanaStenoView.h"
#include "audio/wave.h"
#include "database/DictRecord.h"
#include "database/Dictionary.h"
#include "dao/daoexception.h"
#include "settings/FirstRun.h"
#include "settings/TessalyData.h"
#include "ui/shell.h"

#include <QApplication>
#include <QLabel>
#include <QStyle>

#include <cmath>
#include <vector>

namespace {

constexpr int kIconOk = 335;
constexpr int kIconFail = 343;

// Each pair of success and failure icons shares one position, and OnInitDialog shows one of the
// two. Close carries IDCANCEL, so the button and the Escape key both end in OnCancel.
const CDialogTemplateRegistration g_exportOutline(IDD_EXPORT_OUTLINE,
    CDialogTemplate("Export Outline", 260, 118)
        .LText("", IDC_EXPORT_RTF_OK_ICON, 7, 7, 20, 20)
        .LText("", IDC_EXPORT_RTF_FAIL_ICON, 7, 7, 20, 20)
        .LText("RTF Dictionary", IDC_EXPORT_RTF_TEXT, 32, 7, 221, 22)
        .LText("", IDC_EXPORT_DCT_OK_ICON, 7, 34, 20, 20)
        .LText("", IDC_EXPORT_DCT_FAIL_ICON, 7, 34, 20, 20)
        .LText("Tessaly Dictionary", IDC_EXPORT_DCT_TEXT, 32, 34, 221, 22)
        .CheckBox("&Don't show this dialog again", IDC_EXPORT_DONT_SHOW, 7, 62, 200, 10)
        .CheckBox("Play &sound when not showing dialog", IDC_EXPORT_PLAY_SOUND, 7, 76, 200, 10)
        .PushButton("Open Export &Folder...", IDC_EXPORT_OPEN_FOLDER, 7, 96, 90, 14)
        .DefPushButton("&Close", IDCANCEL, 203, 96, 50, 14));

CString LessonsFolder()
{
    CTessalyData data(0x2001F);
    return data.GetWrenfieldTranscriptDir();
}

void SetIcon(CWnd* pWnd, QStyle::StandardPixmap which, BOOL bShow)
{
    if (pWnd == nullptr)
        return;
    if (auto* label = qobject_cast<QLabel*>(pWnd->GetWidget()))
        label->setPixmap(QApplication::style()->standardIcon(which).pixmap(32, 32));
    pWnd->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
}

}  // namespace

CExportSound::~CExportSound()
{
    // The device must let go of the buffer before m_samples is destroyed, which happens right
    // after this body.
    Close();
}

void CExportSound::Play()
{
    // An earlier chime may still be playing from m_samples, so it is stopped before the buffer is
    // cleared and refilled.
    Close();
    const int rate = 11025;
    m_samples.clear();
    // Each note lasts an eighth of a second: 11025 / 8 gives 1378 samples, so two notes make 2756
    // samples. The peak of 6000 is well below the 16-bit limit of 32767.
    for (double hz : {880.0, 1320.0})
        for (int i = 0; i < rate / 8; ++i)
            m_samples.push_back(static_cast<short>(6000 * std::sin(2 * M_PI * hz * i / rate)));
    // One channel of 16 bits takes 2 bytes a sample, hence 22050 bytes a second and a block size
    // of 2.
    WAVEFORMATEX fmt{WAVE_FORMAT_PCM, 1, static_cast<DWORD>(rate), static_cast<DWORD>(rate * 2), 2, 16, 0};
    if (waveOutOpen(&m_hwo, WAVE_MAPPER, &fmt, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) {
        // Without a usable device the chime is skipped, and the null handle makes a later Close do
        // nothing.
        m_hwo = nullptr;
        return;
    }
    m_hdr = WAVEHDR{};
    // The header points straight into the vector, here 5512 bytes. Play returns while the device
    // is still reading, so m_samples must not change until Close.
    m_hdr.lpData = reinterpret_cast<LPSTR>(m_samples.data());
    m_hdr.dwBufferLength = static_cast<DWORD>(m_samples.size() * sizeof(short));
    waveOutPrepareHeader(m_hwo, &m_hdr, sizeof(m_hdr));
    waveOutWrite(m_hwo, &m_hdr, sizeof(m_hdr));
}

void CExportSound::Close()
{
    if (m_hwo == nullptr)
        return;
    // The order matters: the reset stops playback and hands the buffer back, since a buffer still
    // queued can be neither unprepared nor left behind by waveOutClose.
    waveOutReset(m_hwo);
    waveOutUnprepareHeader(m_hwo, &m_hdr, sizeof(m_hdr));
    waveOutClose(m_hwo);
    m_hwo = nullptr;
}

CString WrenfieldCopiedOutlinesPath(const char* pszExtension)
{
    return LessonsFolder() + "\\Wrenfield copied outlines" + pszExtension;
}

// ---- the RTF/CRE entry ------------------------------------------------------------------------------

CRtfStenoViewExport::CRtfStenoViewExport(CCorvanaStenoView* pView) : m_pView(pView)
{
    // The view is used at once, so it must not be null, and it must outlive this object because
    // the getters below read from it.
    m_nStenoLayout = pView->GetStenoLayout();
}

CRtfStenoViewExport::~CRtfStenoViewExport() = default;

void CRtfStenoViewExport::Document()
{
    Section();
}

int CRtfStenoViewExport::ExportToFile(CString strPath)
{
    // The lessons folder is made on first use; a folder that cannot be made is told once.
    if (!TessEnsureFolderOf(strPath))
        return m_nResult = resultCannotOpen;
    try {
        // The result of AppendToFile goes to the caller unchanged; only an exception is turned
        // into resultCannotOpen.
        return AppendToFile(strPath);
    } catch (const CException&) {
        return m_nResult = resultCannotOpen;
    }
}

CString CRtfStenoViewExport::GetEnglish() { return m_pView->GetGroupTranslation(); }
CSteno CRtfStenoViewExport::GetSteno() { return m_pView->GetGroupSteno(); }
CTranFlags CRtfStenoViewExport::GetFlags() { return m_pView->GetGroupFlags(); }
CTime32 CRtfStenoViewExport::GetDate() { return m_pView->GetSelectionTime(); }

// ---- the result dialog --------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CExportOutlineDlg, CDialogEx)
    ON_BN_CLICKED(IDC_EXPORT_OPEN_FOLDER, &CExportOutlineDlg::OnOpenFolder)
END_MESSAGE_MAP()

CExportOutlineDlg::CExportOutlineDlg(CWnd* pParent) : CDialogEx(IDD_EXPORT_OUTLINE, pParent) {}

void CExportOutlineDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialogEx::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_EXPORT_DONT_SHOW, m_bDontShow);
    DDX_Check(pDX, IDC_EXPORT_PLAY_SOUND, m_bPlaySound);
    DDX_Text(pDX, IDC_EXPORT_RTF_TEXT, m_strRtfResult);
    DDX_Text(pDX, IDC_EXPORT_DCT_TEXT, m_strDictResult);
}

BOOL CExportOutlineDlg::OnInitDialog()
{
    SetIcon(GetDlgItem(IDC_EXPORT_RTF_OK_ICON), QStyle::SP_DialogApplyButton, m_bRtfOk);
    SetIcon(GetDlgItem(IDC_EXPORT_RTF_FAIL_ICON), QStyle::SP_MessageBoxCritical, !m_bRtfOk);
    SetIcon(GetDlgItem(IDC_EXPORT_DCT_OK_ICON), QStyle::SP_DialogApplyButton, m_bDictOk);
    SetIcon(GetDlgItem(IDC_EXPORT_DCT_FAIL_ICON), QStyle::SP_MessageBoxCritical, !m_bDictOk);
    (void)kIconOk;
    (void)kIconFail;
    // The texts must be set before the base call, because its data exchange copies them into the
    // controls.
    m_strRtfResult = m_bRtfOk ? "Wrenfield copied outlines.rtf\nSuccessfully exported outline to RTF."
                              : "Wrenfield copied outlines.rtf\nThere was a problem exporting the outline to RTF.";
    m_strDictResult = m_bDictOk ? "Wrenfield copied outlines.dct\nSuccessfully exported outline to Tessaly."
                                : "Wrenfield copied outlines.dct\nThere was a problem exporting the outline to Tessaly.";
    CDialogEx::OnInitDialog();
    // The result is read and closed: the focus starts on Close, not on "Don't show this dialog
    // again" (which Space would tick).
    GotoDlgCtrl(GetDlgItem(IDCANCEL));
    return FALSE;
}

void CExportOutlineDlg::OnCancel()
{
    // The base class discards the controls on cancel. As this is the normal way to close the
    // dialog, the two check boxes are fetched first for ExportOutline to read.
    UpdateData(TRUE);
    CDialogEx::OnCancel();
}

void CExportOutlineDlg::OnOpenFolder()
{
    const CString folder = LessonsFolder();
    // ShellExecute reports success with a value above 32.
    if (reinterpret_cast<INT_PTR>(ShellExecute(GetSafeHwnd(), "explore", folder, nullptr, nullptr, SW_SHOWNORMAL)) <= 32)
        AfxMessageBox("The export folder could not be opened:\n" + AfxNormalizePath(folder), MB_OK | MB_ICONEXCLAMATION);
}

// ---- the view's command -------------------------------------------------------------------------------

BOOL CCorvanaStenoView::AddOutlineToUserDictionary()
{
    const CString path = WrenfieldCopiedOutlinesPath(".dct");
    CDictionary dict;
    BOOL ok = FALSE;
    if (!TessEnsureFolderOf(path))
        return FALSE;
    try {
        CFileStatus status;
        // The first export creates the dictionary; later ones open the existing file and add to
        // it.
        if (!CFile::GetStatus(path, status))
            dict.Create(path);
        else
            dict.Open(path, FALSE, FALSE, "");
        CDictRecord* rs = dict.OpenDictRecord(1);
        if (rs != nullptr) {
            ok = rs->AddEntry(GetGroupSteno(), GetGroupTranslation(), GetGroupFlags(), GetSelectionTime(), 1, 0,
                              CTime32::GetTickCount()) != 0;
            dict.CloseDictRecord(rs);
        }
        // Close stays inside the try block: if it throws after a successful AddEntry, the handler
        // still turns the result to FALSE.
        dict.Close();
    } catch (const CException&) {
        // The result dialog tells the student the dictionary part failed.
        ok = FALSE;
    }
    return ok;
}

void CCorvanaStenoView::ExportOutline()
{
    CRtfStenoViewExport rtf(this);
    const BOOL rtfOk = rtf.ExportToFile(WrenfieldCopiedOutlinesPath(".rtf")) == 0;
    // The dictionary is attempted even when the RTF part failed, as the dialog reports each result
    // by itself.
    const BOOL dictOk = AddOutlineToUserDictionary();
    // The quiet path needs both parts to succeed. A failure opens the dialog even when the student
    // has turned it off.
    if (rtfOk && dictOk && !m_bShowExportMessage) {
        if (m_bPlayExportSound)
        {
            // The player is made on first use and kept in the view, because its buffer must
            // outlast this call while the chime plays.
            if (!m_pExportSound)
                m_pExportSound = std::make_unique<CExportSound>();
            m_pExportSound->Play();
        }
        m_strExportStatus = "Outline successfully exported";
        m_nExportStatusStroke = m_nRawCurrent;
        Invalidate(TRUE);
        return;
    }
    CExportOutlineDlg dlg(this);
    dlg.m_bRtfOk = rtfOk;
    dlg.m_bDictOk = dictOk;
    // The box has the opposite sense of the stored flag, so it is inverted here and again after
    // DoModal. If a failure opens the dialog while messages are off, the box starts ticked, and
    // closing it untouched keeps them off.
    dlg.m_bDontShow = m_bShowExportMessage ? FALSE : TRUE;
    dlg.m_bPlaySound = m_bPlayExportSound;
    dlg.DoModal();
    m_bShowExportMessage = dlg.m_bDontShow ? 0 : 1;
    m_bPlayExportSound = dlg.m_bPlaySound ? 1 : 0;
    SaveExportFlags();
}
