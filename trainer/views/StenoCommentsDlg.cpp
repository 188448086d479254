/*
 * Shows the outline, translation and comment of one stroke group, and lets an admin edit the
 * comment and save it into the lesson. SetStroke must run before the dialog opens, because it only
 * stores the document, raw index and layout; OnInitDialog later builds the display from them.
 * Methods that read strokes check the index again, so a bad one gives a blank display. Playing,
 * recording and deleting the explanation are handed to the view with the same index. The window's
 * edges pass from one opening to the next through the profile.
 */
#include "StenoCommentsDlg.h"

#include "CorvanaStenoView.h"
#include "afx/profile.h"
#include "storage/CorvanaDoc.h"

#include <QApplication>
#include <QEvent>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QPushButton>
#include <QStyle>

namespace {

// OnDestroy writes and RestorePosition reads under this section, so renaming it loses the saved
// positions.
const char kSection[] = "StenoCommentsDlg";

const AFX_CONTROL_PROPERTIES kSteno{{"MaxStrokes", "16"}, {"BorderStyle", "3"}};

const CDialogTemplateRegistration g_comments(IDD_STENO_COMMENTS,
    CDialogTemplate("Instructor Comments", 300, 180)
        .OleControl(CChordpad::kClassID, IDC_COMMENTS_STENO, 7, 7, 200, 54, WS_TABSTOP, kSteno)
        .LText("", IDC_COMMENTS_TRANSLATION, 7, 66, 286, 16)
        .Edit(IDC_COMMENTS_EDIT, 7, 84, 286, 64, ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL | WS_BORDER)
        .PushButton("Play", IDC_COMMENTS_PLAY, 213, 7, 80, 16)
        .PushButton("Record Comment", IDC_COMMENTS_RECORD, 7, 156, 66, 16)
        .PushButton("Delete Explanation", IDC_COMMENTS_DELETE, 77, 156, 72, 16)
        .PushButton("Save Comments", IDC_COMMENTS_SAVE, 153, 156, 66, 16)
        .DefPushButton("OK", IDOK, 243, 156, 50, 16));

// The comment edit gets the focus without a selection (the multi-line edit sends no EN_SETFOCUS).
class CFocusClearsSelection : public QObject
{
public:
    // The edit is the filter's QObject parent and deletes it, so m_edit stays valid for the
    // filter's whole life.
    explicit CFocusClearsSelection(QPlainTextEdit* edit) : QObject(edit), m_edit(edit) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn) {
            // The caret stays where it was; only the selection goes.
            QTextCursor c = m_edit->textCursor();
            c.clearSelection();
            m_edit->setTextCursor(c);
        }
        // The base returns false, so the edit still handles the focus event itself.
        return QObject::eventFilter(watched, event);
    }

private:
    QPlainTextEdit* m_edit;
};

}  // namespace

BEGIN_MESSAGE_MAP(CStenoCommentsDlg, CDialogEx)
    ON_BN_CLICKED(IDC_COMMENTS_SAVE, &CStenoCommentsDlg::OnSaveComments)
    ON_BN_CLICKED(IDC_COMMENTS_PLAY, &CStenoCommentsDlg::OnPlay)
    ON_BN_CLICKED(IDC_COMMENTS_RECORD, &CStenoCommentsDlg::OnRecord)
    ON_BN_CLICKED(IDC_COMMENTS_DELETE, &CStenoCommentsDlg::OnDeleteExplanation)
    ON_CONTROL(EN_SETFOCUS, IDC_COMMENTS_EDIT, &CStenoCommentsDlg::OnCommentFocus)
END_MESSAGE_MAP()

CStenoCommentsDlg::CStenoCommentsDlg(int bAdmin, CCorvanaStenoView* pParentView)
    : CDialogEx(IDD_STENO_COMMENTS, pParentView), m_bAdmin(bAdmin), m_pView(pParentView)
{
}

// The document and view pointers are borrowed: nothing is deleted here, and both must outlive the
// dialog.
CStenoCommentsDlg::~CStenoCommentsDlg() = default;

void CStenoCommentsDlg::SetStroke(CTranscriptDoc* pDoc, int nRaw, short nLayout)
{
    m_pDoc = pDoc;
    m_nRaw = nRaw;
    m_nLayout = nLayout;
    // For an index out of range m_strComment keeps its earlier text.
    if (m_pDoc != nullptr && nRaw >= 0 && nRaw < m_pDoc->GetNumRawStrokes())
        m_strComment = m_pDoc->GetRawTranInfo(nRaw).GetComment();
}

void CStenoCommentsDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialogEx::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_COMMENTS_STENO, m_ctlSteno);
    DDX_Text(pDX, IDC_COMMENTS_EDIT, m_strComment);
    DDX_Text(pDX, IDC_COMMENTS_TRANSLATION, m_strTranslation);
}

BOOL CStenoCommentsDlg::OnInitDialog()
{
    // The font is a member because the controls go on using it after this method returns.
    m_font.CreateFont(20, 0, 0, 0, 400, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                      DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "Arial");
    GetDlgItem(IDC_COMMENTS_EDIT)->SetFont(&m_font);
    GetDlgItem(IDC_COMMENTS_TRANSLATION)->SetFont(&m_font);
    if (auto* play = qobject_cast<QPushButton*>(GetDlgItem(IDC_COMMENTS_PLAY)->GetWidget()))
        play->setIcon(QApplication::style()->standardIcon(QStyle::SP_MediaPlay));

    CFileStatus status;
    // GetStatus fails when the file does not exist, so Play appears only if the stroke has an
    // explanation on disk as the dialog opens.
    const BOOL hasExplanation = m_pView != nullptr && m_nRaw >= 0 &&
                                CFile::GetStatus(m_pView->GetExplanationPath(m_nRaw), status);
    GetDlgItem(IDC_COMMENTS_PLAY)->ShowWindow(hasExplanation ? SW_SHOW : SW_HIDE);
    for (int id : {IDC_COMMENTS_RECORD, IDC_COMMENTS_DELETE, IDC_COMMENTS_SAVE})
        GetDlgItem(id)->ShowWindow(m_bAdmin ? SW_SHOW : SW_HIDE);
    static_cast<CEdit*>(GetDlgItem(IDC_COMMENTS_EDIT))->SetReadOnly(m_bAdmin ? FALSE : TRUE);

    if (auto* edit = qobject_cast<QPlainTextEdit*>(GetDlgItem(IDC_COMMENTS_EDIT)->GetWidget()))
        edit->installEventFilter(new CFocusClearsSelection(edit));
    // Measured before RestorePosition moves the window: this template size becomes the minimum
    // size.
    GetWindowRect(&m_rcInitial);
    // The base call runs the data exchange that attaches m_ctlSteno, so it must come before
    // ShowGroupSteno.
    CDialogEx::OnInitDialog();
    ShowGroupSteno();
    ShowGroupTranslation();
    // A second exchange is needed to put the translation just built into its label.
    UpdateData(FALSE);
    RestorePosition();
    m_bInitialised = TRUE;
    // An instructor types the comment: the focus starts in the comment box (the first tab stop,
    // the outline control, would take the keys as an outline). A student reads and closes: the
    // focus starts on OK, so Space and C reach the dialog.
    if (m_bAdmin) {
        if (CWnd* edit = GetDlgItem(IDC_COMMENTS_EDIT))
            edit->SetFocus();
        // FALSE tells the framework that the focus is already set; TRUE would move it to the first
        // tab stop.
        return FALSE;
    }
    GotoDlgCtrl(GetDlgItem(IDOK));
    return FALSE;
}

void CStenoCommentsDlg::ShowGroupSteno()
{
    if (m_pDoc == nullptr || m_pView == nullptr || m_nRaw < 0 || m_nRaw >= m_pDoc->GetNumRawStrokes())
        return;
    CDocTranInfo info = m_pDoc->GetRawTranInfo(m_nRaw);
    int a = info.GetLinkedUp(), b = info.GetLinkedDown();
    // A stroke without both links is its own group: raw 7 linked 5 to 8 shows strokes 5 to 8,
    // unlinked it shows 7 alone.
    if (a < 0 || b < 0)
        a = b = m_nRaw;
    CSteno steno;
    for (int i = a; i <= b && i < m_pDoc->GetNumRawStrokes(); ++i)
        if (m_pView->IsStrokeVisible(i)) {
            CStroke s = m_pDoc->GetRawStroke(i);
            // Clears bit 24 in the local stroke before it joins the outline: 0x01000005 becomes
            // 0x00000005.
            s.SetUINT(s.GetUINT() & ~0x01000000u);
            steno.Append(s);
        }
    m_strSteno = steno.GetStrDisplay(m_nLayout);
    if (m_ctlSteno.GetSafeHwnd()) {
        m_ctlSteno.SetStenoKeyboardLayout(m_nLayout);
        m_ctlSteno.SetSteno(m_strSteno);
    }
}

void CStenoCommentsDlg::ShowGroupTranslation()
{
    // Emptied first, so an early return leaves a blank label, not an older translation.
    m_strTranslation.Empty();
    if (m_pDoc == nullptr || m_nRaw < 0 || m_nRaw >= m_pDoc->GetNumRawStrokes())
        return;
    CDocTranInfo info = m_pDoc->GetRawTranInfo(m_nRaw);
    int a = info.GetLinkedUp(), b = info.GetLinkedDown();
    if (a < 0 || b < 0)
        a = b = m_nRaw;
    // Unlike the outline, the translation also takes in strokes the view hides.
    for (int i = a; i <= b && i < m_pDoc->GetNumRawStrokes(); ++i)
        m_strTranslation += m_pDoc->GetRawTranInfo(i).GetTranslation();
}

void CStenoCommentsDlg::RestorePosition()
{
    CRect rc;
    GetWindowRect(&rc);
    CAppProfile* profile = AfxGetAppProfile();
    // -32768 stands for "nothing saved"; the dialog then stays where it opened. The casts bring
    // back negative edges, which occur on a monitor left of or above the main one.
    if (static_cast<int>(profile->GetProfileInt(kSection, "Left", -32768)) == -32768)
        return;
    CRect saved(static_cast<int>(profile->GetProfileInt(kSection, "Left", rc.left)),
                static_cast<int>(profile->GetProfileInt(kSection, "Top", rc.top)),
                static_cast<int>(profile->GetProfileInt(kSection, "Right", rc.right)),
                static_cast<int>(profile->GetProfileInt(kSection, "Bottom", rc.bottom)));
    const CRect screen = AfxGetVirtualScreenRect();
    // At least the template size, but the screen wins if it is smaller.
    int w = std::min(std::max(saved.Width(), m_rcInitial.Width()), screen.Width());
    int h = std::min(std::max(saved.Height(), m_rcInitial.Height()), screen.Height());
    int x = std::max(saved.left, static_cast<int>(screen.left));
    int y = std::max(saved.top, static_cast<int>(screen.top));
    // Pulls an overhanging window back: with a screen from 0 to 1920, x 1700 and width 450 reach
    // 2150, so x becomes 1470.
    if (x + w > screen.right)
        x = std::max(static_cast<int>(screen.left), static_cast<int>(screen.right) - w);
    if (y + h > screen.bottom)
        y = std::max(static_cast<int>(screen.top), static_cast<int>(screen.bottom) - h);
    MoveWindow(x, y, w, h);
}

void CStenoCommentsDlg::OnCommentFocus()
{
    static_cast<CEdit*>(GetDlgItem(IDC_COMMENTS_EDIT))->SetSel(-1, 0);
}

void CStenoCommentsDlg::OnGetMinMaxInfo(MINMAXINFO* lpMMI)
{
    CDialogEx::OnGetMinMaxInfo(lpMMI);
    // Until OnInitDialog has finished, no minimum is imposed, since m_rcInitial may still be
    // unset.
    if (!m_bInitialised)
        return;
    lpMMI->ptMinTrackSize.x = m_rcInitial.Width();
    lpMMI->ptMinTrackSize.y = m_rcInitial.Height();
}

void CStenoCommentsDlg::OnDestroy()
{
    // The edges are read while the window still exists, before the base handler.
    CRect rc;
    GetWindowRect(&rc);
    CAppProfile* profile = AfxGetAppProfile();
    profile->WriteProfileInt(kSection, "Left", rc.left);
    profile->WriteProfileInt(kSection, "Top", rc.top);
    profile->WriteProfileInt(kSection, "Right", rc.right);
    profile->WriteProfileInt(kSection, "Bottom", rc.bottom);
    CDialogEx::OnDestroy();
}

BOOL CStenoCommentsDlg::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_SPACE || pMsg->wParam == 'C')) {
        CWnd* edit = GetDlgItem(IDC_COMMENTS_EDIT);
        CWnd* focus = CWnd::GetFocus();
        const bool inEdit = edit != nullptr && (focus == edit || pMsg->hwnd == edit->GetSafeHwnd());
        // An admin typing in the comment box keeps Space and C as text, Shift+Space included.
        if (m_bAdmin && inEdit)
            return CDialogEx::PreTranslateMessage(pMsg);
        // A negative key state means Shift is down: outside the box, Shift+Space saves.
        if (m_bAdmin && pMsg->wParam == VK_SPACE && GetKeyState(VK_SHIFT) < 0) {
            OnSaveComments();
            return TRUE;
        }
        // Otherwise Space or C closes the dialog, for a student even from the read-only box.
        EndDialog(IDOK);
        return TRUE;
    }
    return CDialogEx::PreTranslateMessage(pMsg);
}

void CStenoCommentsDlg::OnSaveComments()
{
    // The cast gives null for a null document or another document class; nothing is saved and the
    // dialog stays open.
    auto* doc = dynamic_cast<CCorvanaDoc*>(m_pDoc);
    if (doc == nullptr || m_nRaw < 0 || m_nRaw >= doc->GetNumRawStrokes())
        return;
    UpdateData(TRUE);
    // The stroke's record is read afresh and only its comment replaced, so its links and
    // translation survive. Other strokes of the group are not touched.
    CDocTranInfo info = doc->GetRawTranInfo(m_nRaw);
    info.SetComment(m_strComment);
    doc->SetRawTranInfo(m_nRaw, info);
    // Writes the lesson to its own path; the dialog closes only on success.
    if (doc->SaveCorvanaStorage(doc->GetPathName(), doc->GetLessonSaveLevel(), CCorvanaDoc::LessonLevel)) {
        EndDialog(IDOK);
        return;
    }
    // The comment stays in the lesson in memory: the lesson is changed, so leaving the program
    // offers to save it.
    doc->SetModifiedFlag(TRUE);
}

void CStenoCommentsDlg::OnPlay()
{
    // The dialog keeps no playing state; the view decides whether this click starts or stops.
    if (m_pView)
        m_pView->TogglePlayExplanation(m_nRaw);
}

void CStenoCommentsDlg::OnRecord()
{
    if (m_pView)
        m_pView->ToggleRecordExplanation(m_nRaw);
}

void CStenoCommentsDlg::OnDeleteExplanation()
{
    if (m_pView)
        m_pView->DeleteExplanation(m_nRaw);
}
