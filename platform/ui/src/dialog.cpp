/*
 * Builds dialog windows on Qt from templates measured in dialog units and moves data between their
 * controls and program variables. A template is filled by chained calls and then registered under
 * an ID or handed over directly; CreateDialogWindow() turns it into a CAfxDialogWidget with one
 * child widget per item. That widget feeds Qt events back to its CDialog as Windows messages until
 * AfxRelease() cuts the link. DoModal() and Create() share this path and differ in how EndDialog()
 * closes the window. UpdateData() runs DoDataExchange(), where DDX functions copy values and DDV
 * functions check them; a failed check throws out of the exchange, and UpdateData() turns that
 * into FALSE.
 */
#include "ui/dialog.h"
#include "ui/font.h"
#include "ui/frame.h"
#include "ui/occ.h"
#include "ui/text.h"
#include "ui/wndclass.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

#include <cfloat>
#include <cmath>
#include <map>
#include <mutex>

// ---- templates ------------------------------------------------------------------------------

namespace {
// Guards the template map alone; the modal stack below is used without a lock.
std::mutex g_templateMutex;
std::map<UINT, CDialogTemplate>& Templates()
{
    static std::map<UINT, CDialogTemplate> templates;
    return templates;
}

// Dialogs inside DoModal(), innermost last. The pointers are not owned, so a dialog has to leave
// the stack before it dies.
std::vector<CDialog*> g_modalStack;
}  // namespace

CDialogTemplate& CDialogTemplate::Font(LPCTSTR lpszFaceName, int nPointSize)
{
    m_strFaceName = lpszFaceName ? lpszFaceName : "";
    m_nPointSize = nPointSize;
    m_dwStyle |= DS_SETFONT;
    return *this;
}

// Replaces the whole style word, so it belongs before Font(): a later call drops the DS_SETFONT
// bit that Font() added.
CDialogTemplate& CDialogTemplate::Style(DWORD dwStyle)
{
    m_dwStyle = dwStyle;
    return *this;
}

// The other control builders all end here. Position and size are in dialog units and are stored as
// edges: x 7 with cx 50 gives left 7 and right 57. WS_VISIBLE is always added, and a null text
// becomes an empty one.
CDialogTemplate& CDialogTemplate::Control(AfxControlKind kind, LPCTSTR text, int id, int x, int y, int cx, int cy,
                                          DWORD style)
{
    m_items.push_back(CDialogItem{kind, id, text ? text : "", CRect(x, y, x + cx, y + cy), style | WS_VISIBLE, {}, {}});
    return *this;
}

// Adds a plain static item and then marks it through m_items.back(), which is the item Control()
// has just appended. A non-empty class ID is what makes CreateDialogWindow() create a hosted
// control or class window instead of a static one.
CDialogTemplate& CDialogTemplate::OleControl(LPCTSTR lpszClassID, int id, int x, int y, int cx, int cy, DWORD style,
                                             AFX_CONTROL_PROPERTIES properties)
{
    Control(AfxControlKind::Static, "", id, x, y, cx, cy, style);
    m_items.back().strClassID = lpszClassID ? lpszClassID : "";
    m_items.back().properties = std::move(properties);
    return *this;
}

CDialogTemplate& CDialogTemplate::PushButton(LPCTSTR text, int id, int x, int y, int cx, int cy, DWORD style)
{
    return Control(AfxControlKind::PushButton, text, id, x, y, cx, cy, style | WS_TABSTOP);
}

CDialogTemplate& CDialogTemplate::DefPushButton(LPCTSTR text, int id, int x, int y, int cx, int cy, DWORD style)
{
    return Control(AfxControlKind::PushButton, text, id, x, y, cx, cy, style | BS_DEFPUSHBUTTON | WS_TABSTOP);
}

CDialogTemplate& CDialogTemplate::CheckBox(LPCTSTR text, int id, int x, int y, int cx, int cy, DWORD style)
{
    // The type bits hold a single value, not independent flags, so the default is added only when
    // the caller chose no type; OR-ing it onto another type would produce a third one.
    if ((style & BS_TYPEMASK) == 0)
        style |= BS_AUTOCHECKBOX;
    return Control(AfxControlKind::CheckBox, text, id, x, y, cx, cy, style | WS_TABSTOP);
}

// Unlike the push button and check box builders, this adds no WS_TABSTOP; the caller passes it,
// usually for one button of a group.
CDialogTemplate& CDialogTemplate::RadioButton(LPCTSTR text, int id, int x, int y, int cx, int cy, DWORD style)
{
    if ((style & BS_TYPEMASK) == 0)
        style |= BS_AUTORADIOBUTTON;
    return Control(AfxControlKind::RadioButton, text, id, x, y, cx, cy, style);
}

CDialogTemplate& CDialogTemplate::GroupBox(LPCTSTR text, int id, int x, int y, int cx, int cy, DWORD style)
{
    return Control(AfxControlKind::GroupBox, text, id, x, y, cx, cy, style | BS_GROUPBOX);
}

CDialogTemplate& CDialogTemplate::LText(LPCTSTR text, int id, int x, int y, int cx, int cy, DWORD style)
{
    return Control(AfxControlKind::Static, text, id, x, y, cx, cy, style);
}

CDialogTemplate& CDialogTemplate::Edit(int id, int x, int y, int cx, int cy, DWORD style)
{
    return Control(AfxControlKind::Edit, "", id, x, y, cx, cy, style | WS_TABSTOP);
}

CDialogTemplate& CDialogTemplate::ListBox(int id, int x, int y, int cx, int cy, DWORD style)
{
    return Control(AfxControlKind::ListBox, "", id, x, y, cx, cy, style | WS_TABSTOP);
}

CDialogTemplate& CDialogTemplate::ComboBox(int id, int x, int y, int cx, int cy, DWORD style)
{
    return Control(AfxControlKind::ComboBox, "", id, x, y, cx, cy, style | WS_TABSTOP);
}

CDialogTemplate& CDialogTemplate::ListCtrl(int id, int x, int y, int cx, int cy, DWORD style)
{
    return Control(AfxControlKind::ListCtrl, "", id, x, y, cx, cy, style | WS_TABSTOP);
}

// Stores a copy, so the caller's template may go away afterwards. Registering an ID again
// overwrites the earlier template in place.
void AfxRegisterDialogTemplate(UINT nIDTemplate, const CDialogTemplate& tmpl)
{
    std::lock_guard<std::mutex> lock(g_templateMutex);
    Templates()[nIDTemplate] = tmpl;
}

// The returned pointer outlives the lock. Map nodes do not move when other IDs are added, so it
// stays valid, but registering the same ID again changes the object it points to.
const CDialogTemplate* AfxFindDialogTemplate(UINT nIDTemplate)
{
    std::lock_guard<std::mutex> lock(g_templateMutex);
    auto it = Templates().find(nIDTemplate);
    return it == Templates().end() ? nullptr : &it->second;
}

// A horizontal dialog unit is a quarter of the base width and a vertical one an eighth of the base
// height. With base units of 8 by 16, (7, 7, 57, 21) becomes (14, 14, 114, 42). Edges are
// converted rather than sizes, so two controls that share an edge in the template still share it
// after rounding.
CRect AfxDialogUnitsToPixels(const RECT& rc, CSize sizeBaseUnits)
{
    auto px = [&](int v) { return MulDiv(v, sizeBaseUnits.cx, 4); };
    auto py = [&](int v) { return MulDiv(v, sizeBaseUnits.cy, 8); };
    return CRect(px(rc.left), py(rc.top), px(rc.right), py(rc.bottom));
}

// ---- the dialog window ----------------------------------------------------------------------

class CAfxDialogWidget : public QDialog
{
public:
    CAfxDialogWidget(CDialog* pDlg, QWidget* parent) : QDialog(parent), m_pDlg(pDlg) {}
    // Called before the window is torn down. Handlers test m_pDlg for null, so late Qt events no
    // longer reach a CDialog that is going away.
    void AfxRelease() { m_pDlg = nullptr; }
    void reject() override
    {
        // Escape and the close box go through the dialog's Cancel handling.
        if (m_pDlg)
            m_pDlg->SendMessage(WM_COMMAND, IDCANCEL, 0);
    }

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::Close && m_pDlg) {
            // Ignoring the event stops Qt from closing the window by itself; whether it closes is
            // left to the handling of WM_CLOSE.
            e->ignore();
            m_pDlg->SendMessage(WM_CLOSE, 0, 0);
            return true;
        }
        // A resizable dialog asks its window for the sizes it may take before it shows and
        // whenever it is resized.
        if ((e->type() == QEvent::Show || e->type() == QEvent::Resize) && m_pDlg && isWindow() &&
            minimumSize() != maximumSize())
            TrackSizes();
        AfxForwardEvent(m_pDlg, this, e);
        return QDialog::event(e);
    }
    // Lets the dialog adjust its size limits through WM_GETMINMAXINFO. The message speaks of whole
    // windows and Qt of the area inside the frame, so the frame is subtracted: with a frame of 10
    // by 30, the default minimum of 136 by 39 becomes 126 by 9. Equal limits are not applied, also
    // because event() takes minimum == maximum as the sign of a fixed dialog and would stop
    // asking.
    void TrackSizes()
    {
        const CSize frameSize = AfxWindowFrameSize(this);
        const QSize frame(frameSize.cx, frameSize.cy);
        const CRect screen = AfxGetVirtualScreenRect();
        MINMAXINFO mmi{};
        mmi.ptMaxSize = POINT{screen.Width(), screen.Height()};
        mmi.ptMaxPosition = POINT{screen.left, screen.top};
        mmi.ptMinTrackSize = POINT{std::min(136, screen.Width()), std::min(39, screen.Height())};
        mmi.ptMaxTrackSize = POINT{std::max(screen.Width(), 1), std::max(screen.Height(), 1)};
        m_pDlg->SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
        // The handler may have destroyed the dialog, in which case AfxRelease() has cleared the
        // pointer.
        if (!m_pDlg)
            return;
        const QSize minimum(std::max(0, static_cast<int>(mmi.ptMinTrackSize.x) - frame.width()),
                            std::max(0, static_cast<int>(mmi.ptMinTrackSize.y) - frame.height()));
        // The maximum is never below the minimum, even if the handler returned them in conflict.
        const QSize maximum(std::max(minimum.width(), static_cast<int>(mmi.ptMaxTrackSize.x) - frame.width()),
                            std::max(minimum.height(), static_cast<int>(mmi.ptMaxTrackSize.y) - frame.height()));
        // Never a fixed size: that would make the dialog one the user may not resize.
        if (minimum == maximum)
            return;
        setMinimumSize(minimum);
        setMaximumSize(maximum.boundedTo(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX)));
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && m_pDlg) {
            // The default button, or OK.
            for (QPushButton* b : findChildren<QPushButton*>())
                if (b->isDefault() && b->isEnabled() && b->isVisible()) {
                    // Nothing is touched after the click, since its handler may end the dialog.
                    b->click();
                    return;
                }
            m_pDlg->SendMessage(WM_COMMAND, IDOK, 0);
            return;
        }
        // Escape is handled in here by Qt, which calls reject().
        QDialog::keyPressEvent(e);
    }
    void paintEvent(QPaintEvent* e) override
    {
        if (!m_pDlg) {
            QDialog::paintEvent(e);
            return;
        }
        QPainter painter(this);
        // The painter lives on this stack frame and is lent to the dialog for the length of
        // WM_PAINT. It has to be taken back before returning, or the dialog would keep a dangling
        // pointer; the second null test covers a handler that destroyed the dialog.
        m_pDlg->AfxSetPaintPainter(&painter);
        AfxCallWndProc(m_pDlg, WM_PAINT, 0, 0);
        if (m_pDlg)
            m_pDlg->AfxSetPaintPainter(nullptr);
    }

private:
    CDialog* m_pDlg;
};

// ---- CDialog ----------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, &CDialog::OnOK)
    ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog() = default;

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

// Leaving the modal stack here keeps GetRunningModal() from returning a deleted dialog.
CDialog::~CDialog()
{
    if (m_widget)
        DestroyWindow();
    auto it = std::find(g_modalStack.begin(), g_modalStack.end(), this);
    if (it != g_modalStack.end())
        g_modalStack.erase(it);
}

CDialog* CDialog::GetRunningModal()
{
    return g_modalStack.empty() ? nullptr : g_modalStack.back();
}

// Picks the window a parentless dialog should belong to: the innermost running modal dialog, then
// Qt's modal widget, then the active window, then the main window. Hidden windows are passed over,
// and so are popups and tooltips, which are too short-lived to own a dialog. Returns null if none
// fits.
QWidget* AfxDefaultOwnerWidget(const QWidget* except)
{
    auto usable = [except](QWidget* w) {
        return w != nullptr && w != except && w->isWindow() && w->isVisible() && w->windowType() != Qt::Popup &&
               w->windowType() != Qt::ToolTip;
    };
    if (CDialog* modal = CDialog::GetRunningModal(); modal && usable(modal->GetWidget()))
        return modal->GetWidget();
    if (QWidget* w = QApplication::activeModalWidget(); usable(w))
        return w;
    if (QWidget* w = QApplication::activeWindow(); usable(w))
        return w;
    if (CWnd* main = AfxGetMainWnd(); main && usable(main->GetWidget()))
        return main->GetWidget();
    return nullptr;
}

// Creates the window and its controls without showing them. It returns FALSE if a window already
// exists, if a named template is not found, or if a control cannot be created. With neither an ID
// nor a template set, it still succeeds and gives an empty dialog.
BOOL CDialog::CreateDialogWindow(CWnd* pParentWnd)
{
    if (m_widget)
        return FALSE;
    // A template set by InitModalIndirect() wins over the ID, which is why CreateIndirect() can
    // pass 0 for the ID.
    const CDialogTemplate* tmpl = m_pTemplate ? m_pTemplate : m_nIDTemplate ? AfxFindDialogTemplate(m_nIDTemplate) : nullptr;
    if ((m_nIDTemplate != 0 || m_pTemplate) && tmpl == nullptr)
        return FALSE;
    // A hosted control whose class is not registered: the dialog is not created.
    if (tmpl)
        for (const CDialogItem& item : tmpl->m_items)
            if (!item.strClassID.IsEmpty() &&
                !(AfxIsWindowClassName(item.strClassID) ? AfxGetWindowClassInfo(item.strClassID, nullptr)
                                                        : AfxIsOleControlRegistered(item.strClassID)))
                return FALSE;
    const bool child = tmpl && (tmpl->m_dwStyle & WS_CHILD);
    // An owned dialog is attached to the parent's top-level window, even when pParentWnd is a
    // control deep inside it.
    QWidget* parent = pParentWnd && pParentWnd->GetWidget() ? pParentWnd->GetWidget()->window() : nullptr;
    // A dialog the code gives no parent still belongs to a window, so that every window manager
    // keeps it above that window (also one kept on top).
    if (parent == nullptr && !child)
        parent = AfxDefaultOwnerWidget();
    auto* dlg = new CAfxDialogWidget(this, parent);
    // A child template (WS_CHILD) is a page inside its parent window, not a window of its own.
    if (child && pParentWnd && pParentWnd->GetWidget())
        dlg->setParent(pParentWnd->GetWidget(), Qt::Widget);
    m_bOwnsWidget = TRUE;
    // Has to come before the controls: window-class items are created with this CDialog as parent
    // and need its widget to exist.
    AttachWidget(dlg);
    if (tmpl) {
        m_dwStyle = tmpl->m_dwStyle;
        // A dialog window has the title bar buttons its style asks for: the close box, and the
        // minimise and maximise boxes only with their styles.
        if (!child) {
            Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                    Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
            if (tmpl->m_dwStyle & WS_MINIMIZEBOX)
                flags |= Qt::WindowMinimizeButtonHint;
            if (tmpl->m_dwStyle & WS_MAXIMIZEBOX)
                flags |= Qt::WindowMaximizeButtonHint;
            // Done before the window is shown, because changing the flags of a visible Qt window
            // hides it.
            dlg->setWindowFlags(flags);
        }
        dlg->setWindowTitle(ToQt(tmpl->m_strCaption));
        // The dialog's font gives its dialog units; controls take it from the dialog.
        const QFont font = AfxDialogQFont(tmpl->m_strFaceName, tmpl->m_nPointSize);
        // The font is set before the loop because the base units, and with them every rectangle
        // below, are measured from it.
        dlg->setFont(font);
        m_sizeBaseUnits = AfxDialogBaseUnits(font);
        dlg->setProperty("afxBaseUnits", QSize(m_sizeBaseUnits.cx, m_sizeBaseUnits.cy));
        const CRect size = AfxDialogUnitsToPixels(CRect(0, 0, tmpl->m_size.cx, tmpl->m_size.cy), m_sizeBaseUnits);
        // The fixed size is also how event() recognises a dialog that has no size limits to ask
        // for.
        if (tmpl->m_dwStyle & WS_THICKFRAME)
            dlg->resize(size.Width(), size.Height());
        else
            dlg->setFixedSize(size.Width(), size.Height());
        // Each WS_GROUP item opens a new group and belongs to it. Four controls of which the first
        // and third have the style get 1, 1, 2, 2; controls ahead of the first such item get 0.
        int group = 0;
        for (const CDialogItem& item : tmpl->m_items) {
            QWidget* w = item.strClassID.IsEmpty()
                             ? AfxCreateControlWidget(item.kind, item.dwStyle, item.text, dlg, item.nID)
                         : AfxIsWindowClassName(item.strClassID)
                             ? AfxCreateClassWindow(item.strClassID, item.dwStyle, this, item.nID)
                             : AfxCreateOleControlWidget(item.strClassID, item.dwStyle, item.properties, dlg, item.nID);
            if (w == nullptr) {
                // Never shown: let the window go without the destruction messages.
                dlg->AfxRelease();
                // Detach() gives the widget up before it is deleted, and deleting it takes along
                // the controls already made as its children.
                delete Detach();
                return FALSE;
            }
            AfxSetControlGeometry(w, AfxDialogUnitsToPixels(item.rc, m_sizeBaseUnits));
            // The template's own rectangle, for checks of the layout.
            w->setProperty("afxTemplateRect", QRect(item.rc.left, item.rc.top, item.rc.right - item.rc.left,
                                                    item.rc.bottom - item.rc.top));
            if (item.dwStyle & WS_GROUP)
                ++group;
            w->setProperty("afxGroup", group);
        }
        if (tmpl->m_dwStyle & DS_CENTER)
            CenterWindow();
    }
    return TRUE;
}

namespace {

// The focus a dialog opens with, once its window is shown. OnInitDialog's FALSE keeps the control
// it gave the focus; TRUE gives it to the first control of the tab order when none has it. An
// edit field that starts with the focus has its text selected, so typing replaces it.
void ApplyInitialFocus(QWidget* dialog, BOOL bDefaultFocus, QWidget* chosen)
{
    if (dialog == nullptr || !dialog->isWindow())
        return;
    // With TRUE the focus is read now, after showing; with FALSE it is the control noted before
    // show(), since showing a window can move the focus.
    QWidget* target = bDefaultFocus ? dialog->focusWidget() : chosen;
    // The fallback search also runs when the chosen widget lies outside the dialog. FALSE with
    // nothing chosen leaves the focus alone.
    if (target == nullptr || target == dialog || !dialog->isAncestorOf(target)) {
        if (!bDefaultFocus && chosen == nullptr)
            return;
        target = nullptr;
        // The focus chain is a ring, so coming back to the dialog itself ends the search.
        for (QWidget* w = dialog->nextInFocusChain(); w != nullptr && w != dialog; w = w->nextInFocusChain())
            if (dialog->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(dialog)) {
                target = w;
                break;
            }
    }
    if (target == nullptr)
        return;
    target->setFocus(Qt::TabFocusReason);
    if (bDefaultFocus)
        if (auto* edit = qobject_cast<QLineEdit*>(target))
            edit->selectAll();
}

}  // namespace

// Runs the dialog and returns the value given to EndDialog(), or -1 if the window could not be
// created. The window is destroyed before returning, while the CDialog and its exchanged members
// remain for the caller to read.
INT_PTR CDialog::DoModal()
{
    if (!CreateDialogWindow(m_pParentWnd))
        return -1;
    m_bModal = TRUE;
    // -1 means not ended yet. If OnInitDialog() calls EndDialog(), the value changes and the
    // dialog is never shown.
    m_nResult = -1;
    // Pushed only after the window was created, so the owner search in CreateDialogWindow() finds
    // the enclosing modal dialog and not this one.
    g_modalStack.push_back(this);
    auto* dlg = static_cast<CAfxDialogWidget*>(m_widget.data());
    dlg->setModal(true);
    bool ended = false;
    try {
        const BOOL defaultFocus = OnInitDialog();
        ended = m_nResult != -1;
        if (!ended && m_widget) {
            // A QPointer turns null if show() leads to the widget being deleted.
            QPointer<QWidget> chosen = dlg->focusWidget();
            // Shown ahead of exec() because the initial focus is applied to a visible window, and
            // exec() does not return until the dialog ends.
            dlg->show();
            ApplyInitialFocus(dlg, defaultFocus, chosen);
            dlg->exec();
        }
    } catch (...) {
        // An exception must not leave the dialog on the stack or its window open, so the normal
        // clean-up is repeated here before rethrowing.
        g_modalStack.erase(std::find(g_modalStack.begin(), g_modalStack.end(), this));
        DestroyWindow();
        m_bModal = FALSE;
        throw;
    }
    g_modalStack.erase(std::find(g_modalStack.begin(), g_modalStack.end(), this));
    DestroyWindow();
    m_bModal = FALSE;
    return m_nResult;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd)
{
    m_nIDTemplate = nIDTemplate;
    m_pParentWnd = pParentWnd;
    if (!CreateDialogWindow(pParentWnd))
        return FALSE;
    // Set before OnInitDialog(), so that an EndDialog() call in there takes the modeless branch.
    m_bModal = FALSE;
    const BOOL defaultFocus = OnInitDialog();
    if (m_widget) {
        QPointer<QWidget> chosen = m_widget->focusWidget();
        m_widget->show();
        ApplyInitialFocus(m_widget, defaultFocus, chosen);
    }
    return TRUE;
}

// Keeps the pointer, not a copy: the template has to live for as long as a window may still be
// created from it.
BOOL CDialog::InitModalIndirect(const CDialogTemplate* pTemplate, CWnd* pParentWnd)
{
    if (pTemplate == nullptr || m_widget)
        return FALSE;
    m_pTemplate = pTemplate;
    m_pParentWnd = pParentWnd;
    return TRUE;
}

BOOL CDialog::CreateIndirect(const CDialogTemplate* pTemplate, CWnd* pParentWnd)
{
    return InitModalIndirect(pTemplate, pParentWnd) && Create(0, pParentWnd);
}

// Records the result and closes the window without destroying it. For a modal dialog done() ends
// the exec() loop, and DoModal() destroys the window afterwards; a dialog not yet visible has no
// loop to end, and DoModal() notices the changed result instead. A modeless dialog is merely
// hidden, so its owner still has to call DestroyWindow().
void CDialog::EndDialog(int nResult)
{
    m_nResult = nResult;
    auto* dlg = static_cast<CAfxDialogWidget*>(m_widget.data());
    if (dlg == nullptr)
        return;
    if (m_bModal) {
        if (dlg->isVisible())
            dlg->done(nResult);
    } else {
        dlg->hide();
    }
}

// The link is cut first, so that Qt events raised during the teardown are not forwarded to this
// object.
BOOL CDialog::DestroyWindow()
{
    if (auto* dlg = dynamic_cast<CAfxDialogWidget*>(m_widget.data()))
        dlg->AfxRelease();
    return CWnd::DestroyWindow();
}

// TRUE copies from the controls to the variables, FALSE the other way. Only the CUserException
// raised by a failed check becomes FALSE; other exceptions pass through. A failure stops the
// exchange midway, so variables handled earlier already hold their new values.
BOOL CDialog::UpdateData(BOOL bSaveAndValidate)
{
    CDataExchange dx(this, bSaveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (CUserException&) {
        return FALSE;
    }
    return TRUE;
}

// Fills the controls from the variables. An override that skips this call has to load them itself.
// The TRUE result asks for the default initial focus.
BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    // With invalid input the dialog stays open; the user has been told and the focus is on the
    // offending control.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

// Sends the same IDCANCEL command as reject(), so an override of OnCancel() governs both ways out.
void CDialog::OnClose()
{
    // The close box is Cancel.
    SendMessage(WM_COMMAND, IDCANCEL, 0);
}

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    return CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CDialog::GotoDlgCtrl(CWnd* pWndCtrl)
{
    if (pWndCtrl == nullptr)
        return;
    pWndCtrl->SetFocus();
    if (auto* e = dynamic_cast<CEdit*>(pWndCtrl))
        e->SetSel(0, -1);
}

// Starts from the focused control, or from the dialog itself when none has the focus.
void CDialog::NextDlgCtrl()
{
    if (QWidget* w = m_widget) {
        QWidget* next = (w->focusWidget() ? w->focusWidget() : w)->nextInFocusChain();
        if (next)
            next->setFocus(Qt::TabFocusReason);
    }
}

// The base units are measured when the window is created from a template, so call this after that.
void CDialog::MapDialogRect(LPRECT lpRect) const
{
    if (lpRect)
        *lpRect = AfxDialogUnitsToPixels(*lpRect, m_sizeBaseUnits);
}

// Clears the flag on the other push buttons, leaving one default for keyPressEvent() to find. If
// no button has the ID, Enter falls through to IDOK.
void CDialog::SetDefID(UINT nID)
{
    QWidget* w = m_widget;
    if (!w)
        return;
    for (QPushButton* b : w->findChildren<QPushButton*>())
        b->setDefault(b->property("afxID").toUInt() == nID);
}

// ---- data exchange ------------------------------------------------------------------------

CWnd* CDataExchange::PrepareCtrl(int nIDC)
{
    CWnd* p = m_pDlgWnd ? m_pDlgWnd->GetDlgItem(nIDC) : nullptr;
    if (p == nullptr)
        AfxThrowNotSupportedException();
    // Remembered for Fail(), so a check has to follow directly after the exchange of its own
    // control.
    m_idLastControl = nIDC;
    m_bEditLastControl = FALSE;
    return p;
}

CWnd* CDataExchange::PrepareEditCtrl(int nIDC)
{
    CWnd* p = PrepareCtrl(nIDC);
    // Set after PrepareCtrl(), which resets the flag.
    m_bEditLastControl = TRUE;
    return p;
}

// Does not return: it puts the focus on the last prepared control, selects the text if that is an
// edit field, and throws the exception UpdateData() catches.
void CDataExchange::Fail()
{
    if (m_pDlgWnd && m_idLastControl) {
        if (CWnd* p = m_pDlgWnd->GetDlgItem(m_idLastControl)) {
            p->SetFocus();
            if (m_bEditLastControl)
                if (auto* e = dynamic_cast<CEdit*>(p))
                    e->SetSel(0, -1);
        }
    }
    AfxThrowUserException();
}

namespace {

// Does not return either. The message comes first, so that the focus set by Fail() is not taken
// away again by the message box.
void FailWith(CDataExchange* pDX, const CString& text)
{
    AfxMessageBox(text, MB_ICONEXCLAMATION);
    pDX->Fail();
}

CString TrimmedText(CWnd* p)
{
    CString s;
    p->GetWindowText(s);
    s.Trim(" \t");
    return s;
}

// Whole number with optional sign; FALSE on anything else or outside [lo, hi].
bool ParseInteger(const CString& s, long long lo, long long hi, long long& out)
{
    if (s.IsEmpty())
        return false;
    int i = 0;
    bool neg = false;
    if (s[0] == '+' || s[0] == '-') {
        neg = s[0] == '-';
        i = 1;
    }
    if (i >= s.GetLength())
        return false;
    // The sign is applied at the end. "-12" runs through 1 and 12 and becomes -12; a lone sign was
    // rejected above.
    long long v = 0;
    for (; i < s.GetLength(); ++i) {
        const char c = s[i];
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
        // Stops long input before v can overflow. The cap lies above the 32-bit limits the callers
        // pass, so it refuses nothing they would accept: 4294967296 gets past it and is then
        // refused by hi.
        if (v > 0x1FFFFFFFFLL)
            return false;
    }
    v = neg ? -v : v;
    if (v < lo || v > hi)
        return false;
    out = v;
    return true;
}

bool ParseReal(const CString& s, double& out)
{
    if (s.IsEmpty())
        return false;
    char* end = nullptr;
    const double v = std::strtod(s.GetString(), &end);
    // The whole text has to be used up, so "1.5x" fails. The finite test turns away "inf", "nan"
    // and overflowing input such as "1e999".
    if (end == s.GetString() || *end != 0 || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

template <class T>
void TextInteger(CDataExchange* pDX, int nIDC, T& value, long long lo, long long hi, const char* fmt, const char* prompt)
{
    CWnd* p = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        long long v = 0;
        if (!ParseInteger(TrimmedText(p), lo, hi, v))
            FailWith(pDX, prompt);
        // Reached only with a valid number, because FailWith() throws; on bad input the variable
        // keeps its old value. The cast loses nothing as long as lo and hi lie within T.
        value = static_cast<T>(v);
    } else {
        CString s;
        // Widened to long long so that one format fits each integer type used here.
        s.Format(fmt, static_cast<long long>(value));
        p->SetWindowText(s);
    }
}

}  // namespace

// The text is taken as it stands, without the trimming the numeric versions do.
void DDX_Text(CDataExchange* pDX, int nIDC, CString& value)
{
    CWnd* p = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        p->GetWindowText(value);
    else
        p->SetWindowText(value);
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value)
{
    TextInteger(pDX, nIDC, value, INT32_MIN, INT32_MAX, "%lld", "Please enter an integer.");
}

// The lower bound is 0, so zero is accepted and "-1" is refused.
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value)
{
    TextInteger(pDX, nIDC, value, 0, UINT32_MAX, "%lld", "Please enter a positive integer.");
}

// Keeps to the 32-bit range of a Windows long, also on platforms where long is wider.
void DDX_Text(CDataExchange* pDX, int nIDC, long& value)
{
    TextInteger(pDX, nIDC, value, INT32_MIN, INT32_MAX, "%lld", "Please enter an integer.");
}

void DDX_Text(CDataExchange* pDX, int nIDC, double& value)
{
    CWnd* p = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        double v = 0;
        if (!ParseReal(TrimmedText(p), v))
            FailWith(pDX, "Please enter a number.");
        value = v;
    } else {
        CString s;
        // DBL_DIG digits show 0.1 as "0.1" instead of its binary expansion. The price is that a
        // value with more digits, such as 1.0/3, comes back slightly changed after a load and a
        // save.
        s.Format("%.*g", DBL_DIG, value);
        p->SetWindowText(s);
    }
}

void DDX_Text(CDataExchange* pDX, int nIDC, float& value)
{
    CWnd* p = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        double v = 0;
        // 1e39 is a finite double but too large for a float, hence the extra test before the cast.
        if (!ParseReal(TrimmedText(p), v) || std::fabs(v) > FLT_MAX)
            FailWith(pDX, "Please enter a number.");
        value = static_cast<float>(v);
    } else {
        CString s;
        s.Format("%.*g", FLT_DIG, static_cast<double>(value));
        p->SetWindowText(s);
    }
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value)
{
    auto* b = dynamic_cast<CButton*>(pDX->PrepareCtrl(nIDC));
    if (b == nullptr)
        AfxThrowNotSupportedException();
    if (pDX->m_bSaveAndValidate)
        value = b->GetCheck();
    else
        b->SetCheck(value);
}

// Exchanges the zero-based position of the checked button within its group, not its ID. nIDC is
// the first button: for IDs 10, 11 and 12 with 11 checked, the value is 1. With none checked it is
// -1, and loading -1 unchecks the whole group.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value)
{
    pDX->PrepareCtrl(nIDC);
    QWidget* dlg = pDX->m_pDlgWnd->GetWidget();
    // The group: the radio buttons from nIDC up to the next control that starts a group.
    std::vector<int> ids;
    bool inGroup = false;
    for (QObject* o : dlg->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w == nullptr || !w->property("afxID").isValid())
            continue;
        const int id = w->property("afxID").toInt();
        const DWORD style = w->property("afxStyle").toUInt();
        // The starting control's own WS_GROUP is not looked at, or the group would end where it
        // begins. Other controls in between are skipped without ending it.
        if (!inGroup) {
            if (id == nIDC)
                inGroup = true;
            else
                continue;
        } else if (style & WS_GROUP) {
            break;
        }
        // Style bits alone do not tell a radio button (an up-down control's styles share them).
        const DWORD type = style & BS_TYPEMASK;
        if ((type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) && qobject_cast<QRadioButton*>(w))
            ids.push_back(id);
    }
    if (pDX->m_bSaveAndValidate) {
        value = -1;
        for (size_t i = 0; i < ids.size(); ++i)
            if (pDX->m_pDlgWnd->IsDlgButtonChecked(ids[i])) {
                value = static_cast<int>(i);
                break;
            }
    } else {
        for (size_t i = 0; i < ids.size(); ++i)
            pDX->m_pDlgWnd->CheckDlgButton(ids[i], static_cast<int>(i) == value ? BST_CHECKED : BST_UNCHECKED);
    }
}

// An index of -1 stands for no selection in both directions.
void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index)
{
    auto* c = dynamic_cast<CComboBox*>(pDX->PrepareCtrl(nIDC));
    if (c == nullptr)
        AfxThrowNotSupportedException();
    if (pDX->m_bSaveAndValidate)
        index = c->GetCurSel();
    else
        c->SetCurSel(index);
}

void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value)
{
    auto* c = dynamic_cast<CComboBox*>(pDX->PrepareCtrl(nIDC));
    if (c == nullptr)
        AfxThrowNotSupportedException();
    // The low two style bits hold the combo box type. A drop-down list has no free text, so a
    // value can be shown only by selecting an item, and one not in the list clears the selection.
    const bool dropList = (c->GetStyle() & 3) == CBS_DROPDOWNLIST;
    if (pDX->m_bSaveAndValidate) {
        c->GetWindowText(value);
    } else if (dropList) {
        if (c->SelectString(-1, value) < 0)
            c->SetCurSel(-1);
    } else {
        c->SetWindowText(value);
    }
}

// Looks for an item that matches completely, where SelectString() in the Windows API is content
// with a matching beginning. Without a match, an editable combo box still shows the text and a
// drop-down list shows nothing selected.
void DDX_CBStringExact(CDataExchange* pDX, int nIDC, CString& value)
{
    auto* c = dynamic_cast<CComboBox*>(pDX->PrepareCtrl(nIDC));
    if (c == nullptr)
        AfxThrowNotSupportedException();
    if (pDX->m_bSaveAndValidate) {
        c->GetWindowText(value);
        return;
    }
    const int i = c->FindStringExact(-1, value);
    if (i >= 0)
        c->SetCurSel(i);
    else if ((c->GetStyle() & 3) != CBS_DROPDOWNLIST)
        c->SetWindowText(value);
    else
        c->SetCurSel(-1);
}

void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index)
{
    auto* l = dynamic_cast<CListBox*>(pDX->PrepareCtrl(nIDC));
    if (l == nullptr)
        AfxThrowNotSupportedException();
    if (pDX->m_bSaveAndValidate)
        index = l->GetCurSel();
    else
        l->SetCurSel(index);
}

// Saving without a selection empties the variable rather than keeping its old value.
void DDX_LBString(CDataExchange* pDX, int nIDC, CString& value)
{
    auto* l = dynamic_cast<CListBox*>(pDX->PrepareCtrl(nIDC));
    if (l == nullptr)
        AfxThrowNotSupportedException();
    if (pDX->m_bSaveAndValidate) {
        const int i = l->GetCurSel();
        if (i >= 0)
            l->GetText(i, value);
        else
            value.Empty();
    } else if (l->SelectString(-1, value) < 0) {
        l->SetCurSel(-1);
    }
}

// Attaches the control on the first exchange, in either direction. Later UpdateData() calls find a
// window handle and return at once, without changing the last prepared control.
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl)
{
    if (rControl.m_hWnd != nullptr)
        return;
    pDX->PrepareCtrl(nIDC);
    if (!rControl.SubclassDlgItem(static_cast<UINT>(nIDC), pDX->m_pDlgWnd))
        AfxThrowNotSupportedException();
}

// Like the other range checks below, it includes both bounds and acts only when saving, so an
// out-of-range value can still be loaded. On failure the focus goes to the control of the
// preceding DDX call.
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal)
{
    if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal))
        return;
    CString text;
    text.Format("Please enter an integer between %d and %d.", minVal, maxVal);
    FailWith(pDX, text);
}

void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal)
{
    if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal))
        return;
    CString text;
    text.Format("Please enter an integer between %u and %u.", minVal, maxVal);
    FailWith(pDX, text);
}

void DDV_MinMaxLong(CDataExchange* pDX, long value, long minVal, long maxVal)
{
    if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal))
        return;
    CString text;
    text.Format("Please enter an integer between %ld and %ld.", minVal, maxVal);
    FailWith(pDX, text);
}

// NaN would fail both comparisons and be refused, though DDX_Text already keeps it out.
void DDV_MinMaxDouble(CDataExchange* pDX, const double& value, double minVal, double maxVal)
{
    if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal))
        return;
    CString text;
    text.Format("Please enter a number between %.*g and %.*g.", DBL_DIG, minVal, DBL_DIG, maxVal);
    FailWith(pDX, text);
}

void DDV_MinMaxFloat(CDataExchange* pDX, const float& value, float minVal, float maxVal)
{
    if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal))
        return;
    CString text;
    text.Format("Please enter a number between %.*g and %.*g.", FLT_DIG, static_cast<double>(minVal), FLT_DIG,
                static_cast<double>(maxVal));
    FailWith(pDX, text);
}

// Works in both directions: saving checks the length, while loading sets the limit on the edit
// field so that longer text cannot be typed. The limit is set only if the preceding DDX call used
// PrepareEditCtrl(); after a combo or list box exchange the flag is off and nothing happens.
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars)
{
    if (pDX->m_bSaveAndValidate) {
        if (value.GetLength() > nChars) {
            CString text;
            text.Format("Please enter no more than %d characters.", nChars);
            FailWith(pDX, text);
        }
    } else if (pDX->m_idLastControl != 0 && pDX->m_bEditLastControl) {
        if (auto* e = dynamic_cast<CEdit*>(pDX->m_pDlgWnd->GetDlgItem(pDX->m_idLastControl)))
            e->SetLimitText(static_cast<UINT>(nChars));
    }
}
