/*
 * Three dialogs and the functions that run them for the main frame: audio options, the look of the
 * steno views, and the format for saving user outlines. The layouts are built in code and
 * registered under resource IDs at start-up, and the commands that open the dialogs are registered
 * at the end. The audio options are copied from the frame into the dialog and back only after OK.
 * The look dialog instead works live: each handler changes a working copy and shows it in the
 * views, while a second, committed copy changes only on OK. After the dialog closes, the committed
 * copy is applied to the views, so it must be filled before the dialog runs.
 */
#include "OptionDlgs.h"

#include <algorithm>

#include "CorvanaStenoView.h"
#include "HalvetteDoc.h"
#include "MainFrm.h"
#include "PracticeStenoView.h"
#include "RavelinApp.h"
#include "TranscriptBrowserView.h"
#include "WrenfieldCommands.h"
#include "WrenfieldRes.h"
#include "settings/TessalyData.h"
#include "ui/colordialog.h"

#include "afx/profile.h"

#include <QFontDatabase>

namespace {

// The index here is the stroke kind used throughout: check box and colour button IDs are offset by
// it, and bVisible and the first seven entries of crColor are indexed by it. A new order needs the
// same order in the views.
const char* const kVisibleNames[] = {"Translated", "Commands", "Deleted", "Cut", "Paste", "Edited", "Inserted"};

// WS_GROUP on the first radio button opens the start-up group and WS_GROUP on the replay check box
// closes it. DDX_Radio counts the buttons between, so their order gives 0 for last file, 1 for
// next file and 2 for blank.
CDialogTemplate OptionsTemplate()
{
    CDialogTemplate t("Options", 262, 214);
    t.GroupBox("When Wrenfield starts", -1, 7, 5, 248, 52)
        .RadioButton("Open the last file you were working on", IDC_TONE_STARTUP_LAST, 15, 18, 200, 10, WS_GROUP | WS_TABSTOP)
        .RadioButton("Open the next file", IDC_TONE_STARTUP_NEXT, 15, 30, 200, 10)
        .RadioButton("Start with a blank file", IDC_TONE_STARTUP_BLANK, 15, 42, 200, 10)
        .CheckBox("Replay audio after", IDC_TONE_AUTO_REPLAY, 7, 64, 80, 10, WS_GROUP | WS_TABSTOP)
        .Edit(IDC_TONE_REPEAT_TIME, 90, 62, 30, 14, WS_BORDER | WS_TABSTOP)
        .LText("second delay", -1, 125, 64, 60, 10)
        .CheckBox("Reset replay audio when a new file is opened", IDC_TONE_RESET_REPLAY, 7, 82, 240, 10, WS_TABSTOP)
        .CheckBox("Reset playback speed when a new file is opened", IDC_TONE_RESET_SPEED, 7, 96, 240, 10, WS_TABSTOP)
        .CheckBox("Start playing audio when a new file is opened", IDC_TONE_AUTO_PLAY, 7, 110, 240, 10, WS_TABSTOP)
        .CheckBox("Scroll text with audio", IDC_TONE_SCROLL_CARET, 7, 124, 240, 10, WS_TABSTOP)
        .LText("Count each stroke as", -1, 7, 142, 80, 10)
        .Edit(IDC_TONE_STROKE_MS, 90, 140, 40, 14, WS_BORDER | WS_TABSTOP)
        .LText("milliseconds", -1, 135, 142, 60, 10)
        .LText("Play/Pause Audio Realtime Command", -1, 7, 162, 150, 10)
        .OleControl(CChordpad::kClassID, IDC_TONE_PAUSE_STROKE, 7, 174, 160, 16)
        .DefPushButton("OK", IDOK, 151, 194, 50, 14)
        .PushButton("Cancel", IDCANCEL, 205, 194, 50, 14);
    return t;
}

CDialogTemplate StenoSettingsTemplate()
{
    CDialogTemplate t("Steno View Settings", 282, 206);
    t.LText("Font", -1, 7, 9, 30, 10)
        .ComboBox(IDC_SFS_FACE, 40, 7, 150, 120, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP)
        .CheckBox("Bold", IDC_SFS_BOLD, 200, 8, 50, 10, WS_TABSTOP)
        .LText("Font size", -1, 7, 28, 60, 10)
        .Control(AfxControlKind::Trackbar, "", IDC_SFS_SIZE, 70, 25, 205, 16, TBS_NOTICKS | WS_TABSTOP)
        .LText("Vertical spacing", -1, 7, 48, 60, 10)
        .Control(AfxControlKind::Trackbar, "", IDC_SFS_SPACING, 70, 45, 205, 16, TBS_NOTICKS | WS_TABSTOP)
        .GroupBox("Strokes", -1, 7, 66, 268, 114);
    // The rows start below the group's caption line.
    for (int i = 0; i < 7; ++i) {
        // Rows are 14 units apart: the first is at 82 and the seventh at 166, ending at 176, just
        // inside the group box, whose bottom is at 180. An eighth row would need a taller box.
        const int y = 82 + 14 * i;
        t.CheckBox(kVisibleNames[i], IDC_SFS_VISIBLE_FIRST + i, 15, y, 90, 10, WS_TABSTOP)
            .PushButton("", IDC_SFS_COLOR_FIRST + i, 110, y - 1, 30, 12, BS_OWNERDRAW | WS_TABSTOP);
    }
    // The two highlight colours carry on the colour button IDs after the seven kinds, as indices 7
    // and 8, so one ID range of nine covers all the colours.
    t.LText("Highlighted Steno", -1, 150, 82, 80, 10)
        .PushButton("", IDC_SFS_COLOR_FIRST + 7, 235, 81, 30, 12, BS_OWNERDRAW | WS_TABSTOP)
        .LText("Secondary highlight", -1, 150, 96, 80, 10)
        .PushButton("", IDC_SFS_COLOR_FIRST + 8, 235, 95, 30, 12, BS_OWNERDRAW | WS_TABSTOP)
        .CheckBox("Show Raw Steno", IDC_SFS_RAW_STENO, 150, 124, 100, 10, WS_TABSTOP)
        .DefPushButton("OK", IDOK, 171, 186, 50, 14)
        .PushButton("Cancel", IDCANCEL, 225, 186, 50, 14);
    return t;
}

// The dialogs pass only an ID to CDialog, so these registrations have to be in place before one is
// opened.
const CDialogTemplateRegistration g_options(IDD_TONELOCK_OPTIONS2, OptionsTemplate());
const CDialogTemplateRegistration g_steno(IDD_STENO_FONT_SIZE, StenoSettingsTemplate());
// There is no OK button: either format button closes the dialog with IDOK after noting its
// extension.
const CDialogTemplateRegistration g_save(IDD_SAVE_OPTIONS,
    CDialogTemplate("Save Steno", 186, 62)
        .PushButton("Tessaly &Steno", IDC_SAVE_STN, 7, 7, 80, 14, WS_TABSTOP)
        .PushButton("&RTF-CRE Steno", IDC_SAVE_RTF, 99, 7, 80, 14, WS_TABSTOP)
        .CheckBox("Clear user steno after saving", IDC_SAVE_CLEAR, 7, 28, 170, 10, WS_TABSTOP)
        .PushButton("Cancel", IDCANCEL, 129, 42, 50, 14));

// The views a look goes to: the theory view and, once created, the practice view.
template <class F>
void ForStenoViews(wrenfield::CMainFrame& frame, F f)
{
    if (frame.m_pTheoryView)
        f(*frame.m_pTheoryView);
    // A practice view pointer is not enough here; the created flag must be set too before the view
    // is given a look.
    if (frame.m_pPracticeView && frame.m_bPracticeCreated)
        f(*frame.m_pPracticeView);
}

// Maps a colour index to the view's setter: 0 to 6 are stroke kinds, 7 the highlight, and anything
// above goes to the secondary highlight.
void SetColor(CTranscriptRawStenoView& v, int i, COLORREF cr)
{
    if (i < 7)
        v.SetKindColor(i, cr);
    else if (i == 7)
        v.SetMarkedColor(cr);
    else
        v.SetMarkedSecondaryColor(cr);
    if (v.GetSafeHwnd())
        v.Invalidate(FALSE);
}

}  // namespace

// ---- Options ----

CTonelockOptionsDlg2::CTonelockOptionsDlg2(CWnd* pParent) : CDialog(IDD_TONELOCK_OPTIONS2, pParent) {}

BOOL CTonelockOptionsDlg2::OnInitDialog()
{
    // A negative height asks for a character height of 15 rather than a cell height. The font is a
    // member because the edit controls only hold its handle, so it must live as long as they do.
    m_fontBold.CreateFont(-15, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                          CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "Arial");
    GetDlgItem(IDC_TONE_REPEAT_TIME)->SetFont(&m_fontBold);
    GetDlgItem(IDC_TONE_STROKE_MS)->SetFont(&m_fontBold);
    CDialog::OnInitDialog();  // binds the outline control and fills the controls
    // The outline control is bound by the data exchange inside the base call, so it can be set up
    // only after it. The exchange never fills in the pause stroke, which is why it is set here.
    m_pauseCtrl.SetStenoKeyboardLayout(CTessalyData().GetStenoKeyboardLayout());
    m_pauseCtrl.SetSteno(m_strPauseStroke);
    return TRUE;
}

void CTonelockOptionsDlg2::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TONE_PAUSE_STROKE, m_pauseCtrl);
    DDX_Radio(pDX, IDC_TONE_STARTUP_LAST, m_nStartup);
    DDX_Text(pDX, IDC_TONE_REPEAT_TIME, m_nRepeatTime);
    // A range check applies to the control exchanged last, so it must stay directly after the
    // DDX_Text of its field. On OK, 11 seconds is refused and the dialog stays open.
    DDV_MinMaxInt(pDX, m_nRepeatTime, 0, 10);
    DDX_Check(pDX, IDC_TONE_AUTO_REPLAY, m_bAutoReplay);
    DDX_Check(pDX, IDC_TONE_RESET_REPLAY, m_bResetReplay);
    DDX_Check(pDX, IDC_TONE_RESET_SPEED, m_bResetSpeed);
    DDX_Check(pDX, IDC_TONE_AUTO_PLAY, m_bAutoPlay);
    DDX_Check(pDX, IDC_TONE_SCROLL_CARET, m_bScrollCaret);
    DDX_Text(pDX, IDC_TONE_STROKE_MS, m_nStrokeMilliseconds);
    // The outline is only read back, never written, here. A field that fails earlier ends the
    // exchange before this point, leaving the old text in place.
    if (pDX->m_bSaveAndValidate)
        m_strPauseStroke = m_pauseCtrl.GetSteno();
}

// ---- Steno View Settings ----

CStenoFontSizeDlg::CStenoFontSizeDlg(wrenfield::CMainFrame* pFrame)
    : CDialog(IDD_STENO_FONT_SIZE, pFrame), m_pFrame(pFrame)
{
}

BOOL CStenoFontSizeDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    auto* face = static_cast<CComboBox*>(GetDlgItem(IDC_SFS_FACE));
    // Every family once, by its exact name (a family named like the start of another is kept).
    for (const QString& family : QFontDatabase::families()) {
        const CString name(family.toLatin1().constData());
        if (face->FindStringExact(-1, name) == CB_ERR)
            face->AddString(name);
    }
    // The exchange in the base call ran while the list was still empty, so the selection is made
    // by hand: the first family as a fallback, then the look's own face if it has one.
    face->SetCurSel(0);
    if (!m_work.strFace.IsEmpty()) {
        // A face that is not installed is added to the list, so that OK without a touch keeps it
        // instead of swapping it for the first family.
        int i = face->FindStringExact(-1, m_work.strFace);
        if (i == CB_ERR)
            i = face->AddString(m_work.strFace);
        face->SetCurSel(i);
    }
    m_sliderSize.SetRange(0, 50);
    // Ten twips a step; the range reaches the views' own spacing (500 at the start), so the
    // slider shows it and OK without a touch keeps it.
    m_sliderSpacing.SetRange(0, std::max(30, m_work.nSpacingPos));
    // Positions are set after the ranges, since a trackbar clamps its position to the range: 50
    // under a maximum of 30 would become 30.
    m_sliderSize.SetPos(m_work.nSizePos);
    m_sliderSpacing.SetPos(m_work.nSpacingPos);
    for (int i = 0; i < 9; ++i) {
        m_colorButtons[i].m_color = m_work.crColor[i];
        m_colorButtons[i].Invalidate(FALSE);
    }
    // Until this is set, OnCommand and OnNotify leave everything to the base class. Otherwise a
    // slider drawn during set-up could copy its starting position over the look passed in.
    m_bReady = TRUE;
    return TRUE;
}

// Every control but the sliders is exchanged with the working look. Slider positions are read in
// OnNotify and OnOK instead, so UpdateData alone does not refresh them.
void CStenoFontSizeDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SFS_SIZE, m_sliderSize);
    DDX_Control(pDX, IDC_SFS_SPACING, m_sliderSpacing);
    for (int i = 0; i < 9; ++i)
        DDX_Control(pDX, IDC_SFS_COLOR_FIRST + i, m_colorButtons[i]);
    DDX_Check(pDX, IDC_SFS_BOLD, m_work.bBold);
    for (int i = 0; i < 7; ++i)
        DDX_Check(pDX, IDC_SFS_VISIBLE_FIRST + i, m_work.bVisible[i]);
    DDX_Check(pDX, IDC_SFS_RAW_STENO, m_work.bShowRaw);
    DDX_CBString(pDX, IDC_SFS_FACE, m_work.strFace);
}

// Posts size, bold and spacing to the frame in one message that OnFontPreview unpacks: size in
// wParam, bold in the low word of lParam and spacing in the high word. Bold with a spacing of 500
// gives 0x01F40001. The two functions must change together.
void CStenoFontSizeDlg::PostFontPreview()
{
    if (!m_pFrame || !m_pFrame->GetSafeHwnd())
        return;
    const int size = StenoViewLook::SizeValue(m_work.nSizePos);
    const LPARAM lParam = static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(m_work.bBold ? 1 : 0, StenoViewLook::SpacingValue(m_work.nSpacingPos))));
    m_pFrame->PostMessage(WM_WREN_FONT_PREVIEW, static_cast<WPARAM>(static_cast<LONG>(size)), lParam);
}

void CStenoFontSizeDlg::OnBold()
{
    UpdateData(TRUE);
    PostFontPreview();
}

void CStenoFontSizeDlg::OnFaceChange()
{
    UpdateData(TRUE);
    if (!m_pFrame)
        return;
    // The preview message has no room for a face name, so it goes to the views directly, and the
    // layout is redone here as well.
    ForStenoViews(*m_pFrame, [&](CTranscriptRawStenoView& v) { v.SetFontName(m_work.strFace); });
    m_pFrame->RecalcLayout();
}

// Shows or hides one stroke kind at once; an index of -1 stands for the raw steno check box, which
// has no entry in bVisible.
void CStenoFontSizeDlg::OnVisible(int nIndex)
{
    UpdateData(TRUE);
    if (!m_pFrame)
        return;
    ForStenoViews(*m_pFrame, [&](CTranscriptRawStenoView& v) {
        if (nIndex < 0)
            v.SetShowRawSteno(m_work.bShowRaw);
        else
            v.SetKindVisible(nIndex, m_work.bVisible[nIndex]);
    });
    if (m_pFrame->m_pTheoryView && m_pFrame->m_pTheoryView->GetSafeHwnd())
        m_pFrame->m_pTheoryView->Invalidate(FALSE);
}

void CStenoFontSizeDlg::OnColor(int nIndex)
{
    CColorDialog dlg(m_work.crColor[nIndex], CC_FULLOPEN | CC_RGBINIT, this);
    // After Cancel in the colour picker the working colour is unchanged, and the code below simply
    // sets the same colour again.
    if (dlg.DoModal() == IDOK)
        m_work.crColor[nIndex] = dlg.GetColor();
    m_colorButtons[nIndex].m_color = m_work.crColor[nIndex];
    if (m_pFrame) {
        // Index 7 also goes to the browser view, so that its marked text matches the highlight in
        // the steno views.
        ForStenoViews(*m_pFrame, [&](CTranscriptRawStenoView& v) { SetColor(v, nIndex, m_work.crColor[nIndex]); });
        if (nIndex == 7 && m_pFrame->m_pBrowserView)
            m_pFrame->m_pBrowserView->SetMarkedColor(m_work.crColor[nIndex]);
    }
    m_colorButtons[nIndex].Invalidate(FALSE);
}

BOOL CStenoFontSizeDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (m_bReady && code == BN_CLICKED) {
        if (id == IDC_SFS_BOLD) {
            OnBold();
            return TRUE;
        }
        // Edited and Inserted take effect only when the frame applies the committed look.
        if (id >= IDC_SFS_VISIBLE_FIRST && id <= IDC_SFS_VISIBLE_FIRST + 4) {
            // The range ends at offset 4, Paste. Clicks on offsets 5 and 6 go on to the base
            // class, and their state is picked up by the next UpdateData.
            OnVisible(id - IDC_SFS_VISIBLE_FIRST);
            return TRUE;
        }
        if (id == IDC_SFS_RAW_STENO) {
            OnVisible(-1);
            return TRUE;
        }
        if (id >= IDC_SFS_COLOR_FIRST && id < IDC_SFS_COLOR_FIRST + 9) {
            // The offset is the colour index: the button at offset 8 opens the picker for the
            // secondary highlight.
            OnColor(id - IDC_SFS_COLOR_FIRST);
            return TRUE;
        }
    }
    if (m_bReady && id == IDC_SFS_FACE && code == CBN_SELCHANGE) {
        OnFaceChange();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

BOOL CStenoFontSizeDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    // A trackbar asks for custom drawing whenever it repaints, including when its thumb moves, so
    // this one notification covers mouse and keyboard alike.
    if (m_bReady && hdr && hdr->code == NM_CUSTOMDRAW && (wParam == IDC_SFS_SIZE || wParam == IDC_SFS_SPACING)) {
        const int size = m_sliderSize.GetPos();
        const int spacing = m_sliderSpacing.GetPos();
        // Repaints without a move are common; comparing with the working look keeps them from
        // posting a preview each time.
        if (size != m_work.nSizePos || spacing != m_work.nSpacingPos) {
            m_work.nSizePos = size;
            m_work.nSpacingPos = spacing;
            PostFontPreview();
        }
        *pResult = 0;
        // A zero result tells the trackbar to draw itself as usual.
        return TRUE;
    }
    return CDialog::OnNotify(wParam, lParam, pResult);
}

// This is the only place in the dialog that changes the committed look. If the exchange fails, the
// dialog stays open and the committed look is untouched.
void CStenoFontSizeDlg::OnOK()
{
    m_work.nSizePos = m_sliderSize.GetPos();
    m_work.nSpacingPos = m_sliderSpacing.GetPos();
    if (!UpdateData(TRUE))
        return;
    m_committed = m_work;
    EndDialog(IDOK);
}

// ---- Save Steno ----

BEGIN_MESSAGE_MAP(CSaveOptionsDlg, CDialog)
    ON_BN_CLICKED(IDC_SAVE_STN, &CSaveOptionsDlg::OnSteno)
    ON_BN_CLICKED(IDC_SAVE_RTF, &CSaveOptionsDlg::OnRtf)
END_MESSAGE_MAP()

CSaveOptionsDlg::CSaveOptionsDlg(CWnd* pParent) : CDialog(IDD_SAVE_OPTIONS, pParent) {}

void CSaveOptionsDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_SAVE_CLEAR, m_bClearAfterSave);
}

void CSaveOptionsDlg::OnSteno()
{
    // The extension is set before the base OnOK, which reads the clear check box and closes the
    // dialog with IDOK.
    m_strExtension = "stn";
    CDialog::OnOK();
}

void CSaveOptionsDlg::OnRtf()
{
    m_strExtension = "rtf";
    CDialog::OnOK();
}

// ---- the frame's side ----

namespace wrenfield {

// Nothing in the frame or the application changes until the dialog returns IDOK. With no
// application object of the expected type, the start-up choice shows as 0 and is not stored.
void RunAudioOptions(CMainFrame& frame, CWnd* pParent)
{
    auto* app = dynamic_cast<CRavelinApp*>(AfxGetApp());
    CTonelockOptionsDlg2 dlg(pParent ? pParent : &frame);
    dlg.m_nStartup = app ? app->m_nStartup : 0;
    dlg.m_nRepeatTime = frame.m_nRepeatTime;
    dlg.m_bAutoReplay = frame.m_bAutoReplay;
    dlg.m_bResetReplay = frame.m_bResetReplay;
    dlg.m_bResetSpeed = frame.m_bResetSpeed;
    dlg.m_bAutoPlay = frame.m_bAutoPlay;
    dlg.m_bScrollCaret = frame.m_bScrollCaret;
    dlg.m_nStrokeMilliseconds = frame.m_nStrokeMilliseconds;
    dlg.m_strPauseStroke = frame.m_pauseStroke.GetStrSpaced(frame.m_nStenoLayout);
    if (dlg.DoModal() != IDOK)
        return;
    if (app)
        app->m_nStartup = dlg.m_nStartup;
    frame.m_nRepeatTime = dlg.m_nRepeatTime;
    frame.m_bAutoReplay = dlg.m_bAutoReplay;
    frame.m_bResetReplay = dlg.m_bResetReplay;
    frame.m_bResetSpeed = dlg.m_bResetSpeed;
    frame.m_bAutoPlay = dlg.m_bAutoPlay;
    frame.m_bScrollCaret = dlg.m_bScrollCaret;
    frame.m_nStrokeMilliseconds = dlg.m_nStrokeMilliseconds;
    // Starts as an empty stroke, so a blank or all-space outline clears the pause command. Other
    // text is trimmed and then parsed with the frame's layout, the same one that produced the text
    // shown.
    CStroke pause;
    CString text = dlg.m_strPauseStroke;
    if (!text.Trim().IsEmpty())
        pause.SetString(text, frame.m_nStenoLayout);
    frame.m_pauseStroke = pause;
    frame.SavePauseStroke();
    frame.WriteTonelockOptions();
}

// Reads the look from the theory view alone, turning its size and spacing into slider positions.
// Without that view the caller gets a default look.
StenoViewLook GetStenoViewLook(CMainFrame& frame)
{
    StenoViewLook look;
    CCorvanaStenoView* v = frame.m_pTheoryView;
    if (!v)
        return look;
    look.bBold = v->IsFontBold();
    look.nSizePos = StenoViewLook::SizePos(v->GetFontSize());
    look.nSpacingPos = StenoViewLook::SpacingPos(v->GetVSpacing());
    look.strFace = v->GetFontName();
    for (int i = 0; i < 7; ++i) {
        look.bVisible[i] = v->GetKindVisible(i);
        look.crColor[i] = v->GetKindColor(i);
    }
    look.crColor[7] = v->GetMarkedColor();
    look.crColor[8] = v->GetMarkedSecondaryColor();
    look.bShowRaw = v->GetShowRawSteno();
    return look;
}

void ApplyStenoViewLook(CMainFrame& frame, const StenoViewLook& look)
{
    CAppProfile* profile = AfxGetAppProfile();
    // The look holds slider positions, while the views and the profile take real sizes, so both
    // are converted once here.
    const int size = StenoViewLook::SizeValue(look.nSizePos);
    const int spacing = StenoViewLook::SpacingValue(look.nSpacingPos);
    ForStenoViews(frame, [&](CTranscriptRawStenoView& v) {
        v.SetFontBold(look.bBold);
        v.SetFontSize(size);
        v.SetVSpacing(spacing);
        v.SetFontName(look.strFace);
        for (int i = 0; i < 7; ++i)
            v.SetKindVisible(i, look.bVisible[i]);
        v.SetShowRawSteno(look.bShowRaw);
        for (int i = 0; i < 9; ++i)
            SetColor(v, i, look.crColor[i]);
    });
    // These are the same two entries that each preview writes. Writing them again from the
    // committed look puts the old values back after a cancelled preview.
    profile->WriteProfileInt("StenoWindow", "FontSize", size);
    profile->WriteProfileInt("StenoWindow", "VerticalSpacing", spacing);
    if (frame.m_pBrowserView)
        frame.m_pBrowserView->SetMarkedColor(look.crColor[7]);
}

void ApplyStenoViewSettings(CMainFrame& frame)
{
    CStenoFontSizeDlg dlg(&frame);
    // Both copies start from the current look: the working one fills the controls, and the
    // committed one is what Cancel falls back to. Without a theory view, nothing is applied
    // afterwards.
    if (frame.m_pTheoryView)
        dlg.m_work = dlg.m_committed = GetStenoViewLook(frame);
    dlg.DoModal();
    // The committed look whatever the result: after Cancel it undoes the preview.
    if (frame.m_pTheoryView)
        ApplyStenoViewLook(frame, dlg.m_committed);
    frame.RecalcLayout();
}

LRESULT OnFontPreview(CMainFrame& frame, WPARAM wParam, LPARAM lParam)
{
    // The cast back through LONG mirrors the sender, so a negative size would keep its sign on a
    // 64-bit build.
    const int size = static_cast<int>(static_cast<LONG>(wParam));
    const int bold = LOWORD(static_cast<DWORD>(lParam));
    const int spacing = HIWORD(static_cast<DWORD>(lParam));
    CAppProfile* profile = AfxGetAppProfile();
    ForStenoViews(frame, [&](CTranscriptRawStenoView& v) {
        v.SetFontBold(bold);
        v.SetFontSize(size);
        v.SetVSpacing(spacing);
    });
    // The preview saves its values at once, before OK; ApplyStenoViewLook overwrites them when the
    // dialog closes.
    profile->WriteProfileInt("StenoWindow", "FontSize", size);
    profile->WriteProfileInt("StenoWindow", "VerticalSpacing", spacing);
    frame.RecalcLayout();
    return 0;
}

void RunSaveUserOutlines(CMainFrame& frame)
{
    CSaveOptionsDlg dlg(&frame);
    // Only the two format buttons give IDOK, so past this point the extension is either "stn" or
    // "rtf".
    if (dlg.DoModal() != IDOK)
        return;
    // Cleared only after the file was written, so a failed or cancelled save loses nothing.
    frame.SaveUserOutlines(dlg.m_strExtension, dlg.m_bClearAfterSave);
}

namespace {
// Ties each command ID to its function while the program starts, so a new dialog command needs
// only an entry here and a registered template.
const CWrenfieldCommandRegistration g_optionCommands{
    {ID_AUDIO_OPTIONS, [](CMainFrame& f) { RunAudioOptions(f); }, {}},
    {ID_VIEW_STENO_SETTINGS, [](CMainFrame& f) { ApplyStenoViewSettings(f); }, {}},
    {ID_FILE_SAVE_USER_OUTLINES, [](CMainFrame& f) { RunSaveUserOutlines(f); }, {}},
};
}  // namespace

}  // namespace wrenfield
