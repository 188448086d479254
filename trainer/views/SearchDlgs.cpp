/*
 * Implements the trainer's search and small input dialogs, with their templates registered in
 * code. The dialogs for text, context words, page and time only collect values, which the caller
 * reads from their members after OK. The results dialog works on a list of hits given to it:
 * selecting a row rebuilds the context text, highlights the match and moves the transcript view to
 * the hit. Its window position and the state of its context pane are kept in the application
 * profile.
 */
#include "SearchDlgs.h"

#include "TranscriptBrowserView.h"
#include "afx/profile.h"
#include "model/TranscriptDoc.h"
#include "ui/frame.h"
#include "widgets/SpecialChars.h"

#include <QWidget>

namespace {

// One template serves both modes of the dialog: OnInitDialog hides either the direction group or
// the context lines. WS_GROUP on Up starts the radio group that DDX_Radio reads.
const CDialogTemplateRegistration g_findText(IDD_FIND_TEXT,
    CDialogTemplate("Find Text", 262, 86)
        .LText("Fi&nd What:", IDC_FIND_TEXT_LABEL, 7, 9, 40, 8)
        .Edit(IDC_FIND_TEXT, 50, 7, 148, 14, WS_TABSTOP | ES_AUTOHSCROLL)
        .CheckBox("Match &Case", IDC_FIND_MATCH_CASE, 7, 30, 80, 10, WS_TABSTOP)
        .CheckBox("&Whole Words Only", IDC_FIND_WHOLE_WORDS, 7, 44, 80, 10, WS_TABSTOP)
        .GroupBox("Direction", IDC_FIND_DIRECTION, 100, 26, 98, 30)
        .RadioButton("&Up", IDC_FIND_UP, 108, 38, 36, 10, WS_TABSTOP | WS_GROUP)
        .RadioButton("&Down", IDC_FIND_DOWN, 150, 38, 40, 10)
        .Edit(IDC_FIND_CONTEXT_LINES, 100, 62, 24, 14, WS_TABSTOP)
        .LText("Lines Before && After", IDC_FIND_CONTEXT_LABEL, 128, 65, 80, 8)
        .DefPushButton("OK", IDOK, 205, 7, 50, 14)
        .PushButton("Cancel", IDCANCEL, 205, 25, 50, 14));

const CDialogTemplateRegistration g_booleanFind(IDD_BOOLEAN_FIND,
    CDialogTemplate("Find in Context", 262, 132)
        .LText("&Primary Word", 1332, 7, 9, 52, 8)
        .Edit(IDC_BOOL_PRIMARY, 62, 7, 136, 14, WS_TABSTOP | ES_AUTOHSCROLL)
        .LText("C&ontext Word", 1333, 7, 27, 52, 8)
        .Edit(IDC_BOOL_CONTEXT, 62, 25, 136, 14, WS_TABSTOP | ES_AUTOHSCROLL)
        .LText("&Lines", 1334, 7, 45, 52, 8)
        .Edit(IDC_BOOL_LINES, 62, 43, 30, 14, WS_TABSTOP)
        .CheckBox("Match &Case", IDC_FIND_MATCH_CASE, 100, 45, 70, 10, WS_TABSTOP)
        .CheckBox("&Whole Words Only", IDC_FIND_WHOLE_WORDS, 100, 59, 98, 10, WS_TABSTOP)
        .LText("This will search for all occurrences where the context word appears within the specified "
               "number of lines of the primary word.",
               1335, 7, 76, 248, 20)
        .LText("A value of zero means that the context word must appear in the same line as the primary word.",
               1336, 7, 100, 248, 20)
        .DefPushButton("OK", IDOK, 205, 7, 50, 14, WS_TABSTOP)
        .PushButton("Cancel", IDCANCEL, 205, 25, 50, 14, WS_TABSTOP));

// 311 dialog units are the wide window (467 pixels); the hit list fits the narrow one.
const CDialogTemplateRegistration g_findResults(IDD_FIND_RESULTS,
    CDialogTemplate("Find Results", 311, 160)
        .ListBox(IDC_RESULT_LIST, 4, 4, 86, 116, WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY)
        .PushButton("<< Hide C&ontext", IDC_RESULT_TOGGLE, 4, 124, 86, 14, WS_TABSTOP)
        .PushButton("&Close", IDCANCEL, 4, 142, 86, 14, WS_TABSTOP)
        .Edit(IDC_RESULT_CONTEXT, 96, 4, 208, 152,
              ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER | WS_TABSTOP));

const CDialogTemplateRegistration g_findPage(IDD_FIND_PAGE,
    CDialogTemplate("Go To Page/Line", 186, 52)
        .LText("&Page Number", 1233, 7, 9, 60, 8)
        .Edit(IDC_FIND_PAGE, 70, 7, 40, 14, WS_TABSTOP)
        .LText("&Line Number", 1352, 7, 29, 60, 8)
        .Edit(IDC_FIND_LINE, 70, 27, 40, 14, WS_TABSTOP)
        .DefPushButton("OK", IDOK, 129, 7, 50, 14, WS_TABSTOP)
        .PushButton("Cancel", IDCANCEL, 129, 25, 50, 14, WS_TABSTOP));

// The gap between the label and the buttons is for the time picker, which OnInitDialog creates.
const CDialogTemplateRegistration g_findTime(IDD_FIND_TIME,
    CDialogTemplate("Find Time", 186, 46)
        .LText("&Time", 1308, 7, 10, 30, 8)
        .DefPushButton("OK", IDOK, 129, 7, 50, 14, WS_TABSTOP)
        .PushButton("Cancel", IDCANCEL, 129, 25, 50, 14, WS_TABSTOP));

// The prompt is blank here and filled from m_strPrompt by the data exchange.
const CDialogTemplateRegistration g_input(IDD_INPUT,
    CDialogTemplate("Input", 238, 62)
        .LText("", IDC_INPUT_PROMPT, 7, 7, 224, 8)
        .Edit(IDC_INPUT_TEXT, 7, 19, 224, 14, WS_TABSTOP | ES_AUTOHSCROLL)
        .DefPushButton("OK", IDOK, 64, 41, 50, 14, WS_TABSTOP)
        .PushButton("Cancel", IDCANCEL, 124, 41, 50, 14, WS_TABSTOP));

const CDialogTemplateRegistration g_printStatus(IDD_PRINT_STATUS,
    CDialogTemplate("Print Status", 186, 52)
        .LText("", IDC_PRINT_STATUS_TEXT, 7, 9, 120, 8)
        .LText("", IDC_PRINT_STATUS_COUNT, 130, 9, 49, 8, SS_RIGHT)
        .PushButton("Cancel", IDCANCEL, 68, 31, 50, 14, WS_TABSTOP));

void Show(CWnd* pDlg, int nID, bool bShow)
{
    // An id without a control is passed over.
    if (CWnd* w = pDlg->GetDlgItem(nID))
        w->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
}

}  // namespace

// ---- Find Text -----------------------------------------------------------------------------------

CFindTextDlg::CFindTextDlg(int nMode, CWnd* pParent) : CDialog(IDD_FIND_TEXT, pParent), m_nMode(nMode) {}

void CFindTextDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_FIND_TEXT, m_strFind);
    DDX_Check(pDX, IDC_FIND_MATCH_CASE, m_bMatchCase);
    DDX_Check(pDX, IDC_FIND_WHOLE_WORDS, m_bWholeWords);
    // The value is the index in the group: 0 for up, 1 for down.
    DDX_Radio(pDX, IDC_FIND_UP, m_nDirection);
    DDX_Text(pDX, IDC_FIND_CONTEXT_LINES, m_nContextLines);
    // The check must directly follow the exchange of its own box, since a failure puts the focus
    // on the control exchanged last.
    DDV_MinMaxInt(pDX, m_nContextLines, 0, 20);
}

BOOL CFindTextDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Mode 0 lists hits with their surrounding lines and has no direction; every other mode steps
    // up or down and needs no context lines.
    const bool bFindAll = m_nMode == 0;
    Show(this, IDC_FIND_DIRECTION, !bFindAll);
    Show(this, IDC_FIND_UP, !bFindAll);
    Show(this, IDC_FIND_DOWN, !bFindAll);
    Show(this, IDC_FIND_CONTEXT_LINES, bFindAll);
    Show(this, IDC_FIND_CONTEXT_LABEL, bFindAll);
    if (CWnd* edit = GetDlgItem(IDC_FIND_TEXT)) {
        // The edit widget's own menu is switched off so that a right click brings up only the one
        // from ShowTextMenu.
        if (QWidget* w = edit->GetWidget())
            w->setContextMenuPolicy(Qt::NoContextMenu);
        edit->SetFocus();
        static_cast<CEdit*>(edit)->SetSel(0, -1);
    }
    return FALSE;
}

CString CFindTextDlg::ChooseSpecialChar()
{
    CKRSpecialChars chars;
    return CKRSpecialChars::GetSpecialChar();
}

void CFindTextDlg::InsertSpecialChar()
{
    auto* edit = static_cast<CEdit*>(GetDlgItem(IDC_FIND_TEXT));
    if (edit == nullptr)
        return;
    const CString text = ChooseSpecialChar();
    // An empty text means that no character was chosen, and the current selection is left alone.
    if (text.IsEmpty())
        return;
    int nStart = 0, nEnd = 0;
    edit->GetSel(nStart, nEnd);
    edit->ReplaceSel(text, TRUE);
    // The caret goes behind the inserted character, counted from the start of the old selection:
    // replacing positions 3 to 5 leaves it at 4. This counts on the inserted text being one
    // character long.
    edit->SetSel(nStart + 1, nStart + 1);
    edit->SetFocus();
}

void CFindTextDlg::OnTextMenuCommand(UINT nID)
{
    auto* edit = static_cast<CEdit*>(GetDlgItem(IDC_FIND_TEXT));
    if (edit == nullptr)
        return;
    switch (nID) {
    case ID_FIND_INSERT_SPECIAL: InsertSpecialChar(); break;
    case ID_FIND_CUT: edit->Cut(); break;
    case ID_FIND_COPY: edit->Copy(); break;
    case ID_FIND_PASTE: edit->Paste(); break;
    case ID_FIND_SELECT_ALL: {
        CString text;
        edit->GetWindowText(text);
        edit->SetSel(0, text.GetLength());
        break;
    }
    default: break;
    }
}

void CFindTextDlg::ShowTextMenu(CPoint ptScreen)
{
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, ID_FIND_INSERT_SPECIAL, "&Insert Special Character");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, ID_FIND_CUT, "C&ut");
    menu.AppendMenu(MF_STRING, ID_FIND_COPY, "&Copy");
    menu.AppendMenu(MF_STRING, ID_FIND_PASTE, "&Paste");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, ID_FIND_SELECT_ALL, "Select &All");
    // With TPM_RETURNCMD the chosen id comes back as the return value and no command message is
    // sent, so it is passed on by hand. Zero means the menu was dismissed.
    const UINT nID = static_cast<UINT>(menu.TrackPopupMenu(TPM_RETURNCMD, ptScreen.x, ptScreen.y, this));
    if (nID != 0)
        OnTextMenuCommand(nID);
}

BOOL CFindTextDlg::PreTranslateMessage(MSG* pMsg)
{
    CWnd* edit = GetDlgItem(IDC_FIND_TEXT);
    // Both cases are caught before the edit box sees them, and TRUE keeps them from being
    // dispatched. Messages for other controls go on to the base class.
    if (edit != nullptr && pMsg->hwnd == edit->GetSafeHwnd()) {
        // GetKeyState is negative while the key is held down.
        if (pMsg->message == WM_KEYDOWN && pMsg->wParam == 'S' && GetKeyState(VK_CONTROL) < 0) {
            InsertSpecialChar();
            return TRUE;
        }
        if (pMsg->message == WM_RBUTTONDOWN) {
            // The coordinates are signed 16-bit halves, and the cast keeps a value such as 0xFFFE
            // as -2. They are relative to the edit box, while the popup menu needs screen
            // coordinates.
            CPoint pt(static_cast<SHORT>(LOWORD(pMsg->lParam)), static_cast<SHORT>(HIWORD(pMsg->lParam)));
            edit->ClientToScreen(&pt);
            ShowTextMenu(pt);
            return TRUE;
        }
    }
    return CDialog::PreTranslateMessage(pMsg);
}

// ---- Find in Context -----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CBooleanFindDlg, CDialog)
    ON_EN_CHANGE(IDC_BOOL_PRIMARY, &CBooleanFindDlg::OnChangeText)
    ON_EN_CHANGE(IDC_BOOL_CONTEXT, &CBooleanFindDlg::OnChangeText)
    ON_EN_CHANGE(IDC_BOOL_LINES, &CBooleanFindDlg::OnChangeText)
END_MESSAGE_MAP()

CBooleanFindDlg::CBooleanFindDlg(CWnd* pParent) : CDialog(IDD_BOOLEAN_FIND, pParent) {}

void CBooleanFindDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_BOOL_PRIMARY, m_strPrimary);
    DDX_Text(pDX, IDC_BOOL_CONTEXT, m_strContext);
    DDX_Text(pDX, IDC_BOOL_LINES, m_nLines);
    DDV_MinMaxInt(pDX, m_nLines, 0, 99);
    DDX_Check(pDX, IDC_FIND_MATCH_CASE, m_bMatchCase);
    DDX_Check(pDX, IDC_FIND_WHOLE_WORDS, m_bWholeWords);
}

BOOL CBooleanFindDlg::OnInitDialog()
{
    // The flag must be 0 during the base call. Filling the first box already sends a change
    // notice, and OnChangeText would then read the still empty context box and wipe m_strContext
    // before it was shown.
    m_bFilled = 0;
    CDialog::OnInitDialog();
    m_bFilled = 1;
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->EnableWindow(FALSE);
    // No notice was acted on during filling, so the state of OK is worked out once here from the
    // initial words.
    OnChangeText();
    return TRUE;
}

void CBooleanFindDlg::OnChangeText()
{
    // While the boxes are being filled the members are the source.
    if (!m_bFilled)
        return;
    // The words are read straight from their boxes: a lines value being typed is not checked here.
    CString primary, context;
    if (CWnd* w = GetDlgItem(IDC_BOOL_PRIMARY))
        w->GetWindowText(primary);
    if (CWnd* w = GetDlgItem(IDC_BOOL_CONTEXT))
        w->GetWindowText(context);
    m_strPrimary = primary;
    m_strContext = context;
    // Both words are required; the number of lines plays no part here and is checked when OK
    // exchanges the data.
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->EnableWindow(!primary.IsEmpty() && !context.IsEmpty());
}

// ---- Find Results --------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CKRFindResultDlg, CDialog)
    ON_LBN_SELCHANGE(IDC_RESULT_LIST, &CKRFindResultDlg::OnSelChangeList)
    ON_LBN_DBLCLK(IDC_RESULT_LIST, &CKRFindResultDlg::OnDblClkList)
    ON_BN_CLICKED(IDC_RESULT_TOGGLE, &CKRFindResultDlg::OnToggleContext)
END_MESSAGE_MAP()

CKRFindResultDlg::CKRFindResultDlg(CWnd* pParent) : CDialog(IDD_FIND_RESULTS, pParent)
{
    // The context pane is shown until the user has hidden it once, since the default is 1.
    m_bShowContext = AfxGetAppProfile()->GetProfileInt("Context", "Show", 1) != 0;
}

BOOL CKRFindResultDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The members are attached to the template's controls first; filling the list and showing the
    // context both depend on it.
    m_list.SubclassDlgItem(IDC_RESULT_LIST, this);
    m_context.SubclassDlgItem(IDC_RESULT_CONTEXT, this);
    for (INT_PTR i = 0; i < m_arrHits.GetSize(); ++i) {
        CString row;
        row.Format("Page %d, Line %d", m_arrHits[i].Page() + 1, m_arrHits[i].Line() + 1);
        m_list.AddString(row);
    }
    if (m_list.GetCount() > 0) {
        m_list.SetCurSel(0);
        // SetCurSel sends no selection notice, so the handler is called directly to fill the
        // context for the first hit.
        OnSelChangeList();
    }
    CAppProfile* profile = AfxGetAppProfile();
    const int x = static_cast<int>(profile->GetProfileInt("Result Dialog", "x", -1));
    const int y = static_cast<int>(profile->GetProfileInt("Result Dialog", "y", -1));
    // The default of -1 marks a position that was never saved, and any negative coordinate leaves
    // the window where it is. Only the position is restored; the size is the current one.
    if (x >= 0 && y >= 0) {
        CRect rc;
        GetWindowRect(&rc);
        MoveWindow(CRect(x, y, x + rc.Width(), y + rc.Height()));
    }
    // The template already has the wide layout, so only the hidden state needs work.
    if (!m_bShowContext)
        ApplyContextState();
    // Cleared last, so that OnMove does not store the moves made while the window is being set up.
    m_bInitializing = 0;
    return TRUE;
}

void CKRFindResultDlg::ApplyContextState()
{
    if (CWnd* toggle = GetDlgItem(IDC_RESULT_TOGGLE))
        toggle->SetWindowText(m_bShowContext ? "<< Hide C&ontext" : "Show C&ontext >>");
    // The pane beyond the narrow window is hidden with it.
    Show(this, IDC_RESULT_CONTEXT, m_bShowContext != 0);
    CRect rc;
    GetWindowRect(&rc);
    // Only the width switches between the two constants; the height and the top left corner stay.
    SetWindowPos(nullptr, 0, 0, m_bShowContext ? kWideWidth : kNarrowWidth, rc.Height(), SWP_NOMOVE | SWP_NOZORDER);
}

void CKRFindResultDlg::OnToggleContext()
{
    m_bShowContext = !m_bShowContext;
    AfxGetAppProfile()->WriteProfileInt("Context", "Show", m_bShowContext);
    ApplyContextState();
}

void CKRFindResultDlg::OnMove(int x, int y)
{
    CDialog::OnMove(x, y);
    if (m_bInitializing || GetSafeHwnd() == nullptr)
        return;
    // The arguments give the corner of the client area, but OnInitDialog restores the position
    // with MoveWindow, which takes the outer frame. Saving x and y instead would shift the window
    // by the caption and border each time.
    CRect rc;
    GetWindowRect(&rc);
    CAppProfile* profile = AfxGetAppProfile();
    profile->WriteProfileInt("Result Dialog", "x", rc.left);
    profile->WriteProfileInt("Result Dialog", "y", rc.top);
}

// A double click ends with IDOK and the Close button with IDCANCEL, so the caller can tell them
// apart.
void CKRFindResultDlg::OnDblClkList() { EndDialog(IDOK); }

// Joins the lines around hit i into one text and sets nHitStart to the offset where the hit's own
// line begins. Without a document or with an index out of range the text is empty and the offset
// 0.
CString CKRFindResultDlg::BuildContext(int i, int& nHitStart) const
{
    nHitStart = 0;
    if (m_pDoc == nullptr || i < 0 || i >= m_arrHits.GetSize())
        return CString();
    CDocPosition hit = m_arrHits[i];
    CDocPosition pos = hit;
    pos.Col() = 0;
    // The result is taken as the number of lines really moved, which can be smaller near the top.
    // With 3 context lines and a hit on the second line of the document, nBack is 1 and one line
    // comes before the hit.
    const int nBack = m_pDoc->MovePosUpLines(pos, m_nContextLines);
    // A line as plain text: the paragraph mark dropped, tabs and hard spaces as they look.
    auto line = [this](CDocPosition p) {
        CString s = m_pDoc->LineGetText(p);
        s.Remove('<');
        s.Replace('>', '\t');
        s.Replace('^', ' ');
        return s + "\r\n";
    };
    CString text;
    for (int n = 0; n < nBack; ++n) {
        text += line(pos);
        m_pDoc->MovePosDownLines(pos, 1);
    }
    // The loop has brought pos back down to the hit's line, so the length so far is where that
    // line starts.
    nHitStart = text.GetLength();
    text += line(pos);
    for (int n = 0; n < m_nContextLines; ++n) {
        // The end of the document cuts the trailing lines short.
        if (m_pDoc->MovePosDownLines(pos, 1) != 1)
            break;
        text += line(pos);
    }
    return text;
}

void CKRFindResultDlg::OnSelChangeList()
{
    // The handler can be reached before the list is attached; that counts as no selection.
    const int i = m_list.GetSafeHwnd() ? m_list.GetCurSel() : -1;
    if (i < 0 || i >= m_arrHits.GetSize())
        return;
    int nHitStart = 0;
    const CString text = BuildContext(i, nHitStart);
    m_context.SetWindowText(text);
    // Offsets as the box holds the text (it may keep a line break as one character).
    CString shown;
    m_context.GetWindowText(shown);
    // The line start is carried over by counting line breaks, not characters. If the text is
    // "ab\r\ncd\r\n" and the hit is on the second line, nHitStart is 4 with one break before it. A
    // box holding "ab\ncd\n" is then walked past one break, and nLineStart becomes 3.
    int nBreaks = 0;
    for (int k = 0; k < nHitStart; ++k)
        nBreaks += text[k] == '\n';
    int nLineStart = 0;
    while (nBreaks > 0 && nLineStart < shown.GetLength())
        nBreaks -= shown[nLineStart++] == '\n';
    CString upper = shown, search = m_strSearch;
    upper.MakeUpper();
    search.MakeUpper();
    // Both strings are in upper case, so the match is found however it is written. Starting at the
    // hit's line skips equal words in the lines above it, and an empty search text selects
    // nothing.
    const int at = search.IsEmpty() ? -1 : upper.Find(search, nLineStart);
    if (at >= 0)
        m_context.SetSel(at, at + m_strSearch.GetLength());
    CDocPosition hit = m_arrHits[i];
    // The transcript follows only if a document and a view were given and the document accepts the
    // position. The selection runs from the hit over as many characters as the search text has.
    if (m_pDoc != nullptr && m_pView != nullptr && m_pDoc->IsPosValid(hit)) {
        CDocPosition end = hit;
        m_pDoc->MovePosDownChars(end, m_strSearch.GetLength(), 0);
        m_pView->m_posCaret = m_pView->m_posSelStart = hit;
        m_pView->m_posSelEnd = end;
        m_pView->CenterOnPosition(hit);
    }
}

// ---- Go To Page/Line, Find Time, input, print status ---------------------------------------------

CFindPageDlg::CFindPageDlg(CWnd* pParent) : CDialog(IDD_FIND_PAGE, pParent) {}

void CFindPageDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // Both numbers reach the caller without a range check here.
    DDX_Text(pDX, IDC_FIND_PAGE, m_nPage);
    DDX_Text(pDX, IDC_FIND_LINE, m_nLine);
}

CFindTimeDlg::CFindTimeDlg(CWnd* pParent) : CDialog(IDD_FIND_TIME, pParent) {}

BOOL CFindTimeDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CRect rc(40, 7, 120, 21);
    // The rectangle is in dialog units, like the template, and has to be turned into pixels before
    // the picker is created.
    MapDialogRect(&rc);
    m_picker.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | DTS_TIMEFORMAT | DTS_UPDOWN, rc, this, IDC_FIND_TIME_PICKER);
    FILETIME ft{};
    SYSTEMTIME st{};
    // If the time cannot be converted, the picker keeps the current time it starts with.
    if (m_time.GetAsFileTime(ft) && FileTimeToSystemTime(&ft, &st))
        m_picker.SetTime(&st);
    m_picker.SetFocus();
    return FALSE;
}

void CFindTimeDlg::OnOK()
{
    SYSTEMTIME st{};
    FILETIME ft{};
    // Without a valid, convertible time m_time keeps its earlier value, and the dialog still
    // closes with IDOK.
    if (m_picker.GetTime(&st) == GDT_VALID && SystemTimeToFileTime(&st, &ft))
        m_time = CTime32(ft, -1);
    CDialog::OnOK();
}

CInputDlg::CInputDlg(CWnd* pParent) : CDialog(IDD_INPUT, pParent) {}

void CInputDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_INPUT_PROMPT, m_strPrompt);
    DDX_Text(pDX, IDC_INPUT_TEXT, m_strText);
    // While loading, this also limits how much can be typed into the box; on OK it checks the
    // length. It must follow the exchange of the text it limits.
    DDV_MaxChars(pDX, m_strText, kMaxChars);
}

BOOL CInputDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Without a caption from the caller the title "Input" from the template stays.
    if (!m_strCaption.IsEmpty())
        SetWindowText(m_strCaption);
    if (CWnd* edit = GetDlgItem(IDC_INPUT_TEXT)) {
        edit->SetFocus();
        static_cast<CEdit*>(edit)->SetSel(0, -1);
    }
    // The focus was set by hand, and TRUE would let the framework move it to the first control.
    return FALSE;
}

CPrintStatusDlg::CPrintStatusDlg(CWnd* pParent) : CDialog(IDD_PRINT_STATUS, pParent) {}

// This and SetCount write straight to the labels, so they can be called again and again while the
// dialog is open.
void CPrintStatusDlg::SetStatus(const CString& text)
{
    if (CWnd* w = GetDlgItem(IDC_PRINT_STATUS_TEXT))
        w->SetWindowText(text);
}

void CPrintStatusDlg::SetCount(const CString& text)
{
    if (CWnd* w = GetDlgItem(IDC_PRINT_STATUS_COUNT))
        w->SetWindowText(text);
}

void CPrintStatusDlg::OnCancel()
{
    // The flag belongs to the caller and must stay valid while the dialog is open. It is set
    // before the window closes; a null pointer means nobody wants to be told.
    if (m_pbCancel != nullptr)
        *m_pbCancel = 1;
    CDialog::OnCancel();
}
