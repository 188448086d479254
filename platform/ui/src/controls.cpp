/*
 * Puts Windows-style control classes on top of Qt widgets. AfxCreateControlWidget builds the
 * widget for a control kind, stores its id and style as the properties afxID and afxStyle, and
 * wires Qt signals to Notify, which sends WM_COMMAND to the nearest CWnd above. CreateControl then
 * attaches the widget to its C++ object. The methods find their widget by a cast on m_widget, so a
 * missing or different widget gives a fallback value or no action. List box and combo box methods
 * that add, remove or select items block the widget's signals, so owners hear of the user's
 * choices, not of their own calls.
 */
#include "ui/controls.h"
#include "controlwidgets.h"
#include "ui/dc.h"
#include "ui/text.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcutEvent>
#include <QSignalBlocker>
#include <QTreeWidget>

namespace {

// Starts at the parent, so a control doesn't find itself, and skips plain Qt widgets that have no
// CWnd.
CWnd* OwnerOf(QWidget* w)
{
    for (QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
        if (CWnd* pWnd = CWnd::FromWidget(p))
            return pWnd;
    return nullptr;
}

void Notify(QWidget* w, UINT code)
{
    CWnd* owner = OwnerOf(w);
    if (owner == nullptr)
        return;
    // The id comes from the widget's property, so a control without an attached C++ object can
    // report to its owner too.
    const int id = w->property("afxID").toInt();
    CWnd* self = CWnd::FromWidget(w);
    // An lParam of 0 marks a menu command in WM_COMMAND, so a control without a handle sends 1
    // instead.
    const LPARAM l = self && self->m_hWnd ? reinterpret_cast<LPARAM>(self->m_hWnd) : 1;
    owner->SendMessage(WM_COMMAND, MAKELONG(static_cast<WORD>(id), static_cast<WORD>(code)), l);
}

// Tells a single-line edit's owner when the edit takes or loses the focus (EN_SETFOCUS,
// EN_KILLFOCUS), as the system's edit control does.
class CEditFocusNotifier : public QObject
{
public:
    // The edit is the parent and deletes the notifier with itself, so no one else has to keep a
    // pointer to it.
    explicit CEditFocusNotifier(QWidget* edit) : QObject(edit) { edit->installEventFilter(this); }
    bool eventFilter(QObject* obj, QEvent* e) override
    {
        auto* w = static_cast<QWidget*>(obj);
        // Focus changes in a window that is not visible, such as one still being built or already
        // hidden, are not reported.
        if ((e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) && w->window()->isVisible())
            Notify(static_cast<QWidget*>(obj), e->type() == QEvent::FocusIn ? EN_SETFOCUS : EN_KILLFOCUS);
        return false;
    }
};

// A button whose mnemonic clicks it at once, as a key does (Qt's own click comes a tenth of a
// second later): keys typed after Alt+letter reach what the click opened or the state it set,
// not the dialog as it was (Alt+E, Return: the editor the button opens, not the dialog's OK).
template <class Button>
class CMnemonicButton : public Button
{
public:
    using Button::Button;

protected:
    bool event(QEvent* e) override
    {
        // An ambiguous shortcut, where two controls share the letter, goes on to Qt's own handling
        // below and clicks nothing here.
        if (e->type() == QEvent::Shortcut && !static_cast<QShortcutEvent*>(e)->isAmbiguous()) {
            // Focus moves before the click, so a single-line edit that loses it has sent
            // EN_KILLFOCUS by the time the click's handler runs.
            if (this->focusPolicy() != Qt::NoFocus)
                this->setFocus(Qt::ShortcutFocusReason);
            this->click();
            return true;
        }
        return Button::event(e);
    }
};

// A push button that an owner can paint (BS_OWNERDRAW).
class COwnerDrawButton : public CMnemonicButton<QPushButton>
{
public:
    using CMnemonicButton<QPushButton>::CMnemonicButton;

protected:
    void paintEvent(QPaintEvent* e) override
    {
        // Read afresh at each paint, as SetButtonStyle changes the property while the button
        // lives.
        const DWORD style = property("afxStyle").toUInt();
        CWnd* owner = OwnerOf(this);
        if ((style & BS_TYPEMASK) != BS_OWNERDRAW || owner == nullptr) {
            QPushButton::paintEvent(e);
            return;
        }
        const int id = property("afxID").toInt();
        CWnd* self = owner->GetDlgItem(id);
        QPainter painter(this);
        CDC dc(&painter);
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_BUTTON;
        dis.CtlID = static_cast<UINT>(id);
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = (hasFocus() ? ODS_FOCUS : 0) | (isDown() ? ODS_SELECTED : 0) | (isEnabled() ? 0 : ODS_DISABLED);
        dis.hwndItem = self ? self->m_hWnd : nullptr;
        dis.hDC = dc.GetSafeHdc();
        dis.rcItem = CRect(0, 0, width(), height());
        // Lends the local painter to the control while the owner draws. It has to be taken back
        // after SendMessage, because the painter dies when this method returns.
        if (self)
            self->AfxSetPaintPainter(&painter);
        owner->SendMessage(WM_DRAWITEM, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&dis));
        if (self)
            self->AfxSetPaintPainter(nullptr);
    }
};

// Position of a new item in a list sorted without case (after its equals).
int SortedPosition(int count, const std::function<CString(int)>& textAt, const CString& item)
{
    // Binary search for the first item greater than the new one, so the list must already be in
    // order. Adding "BOB" to apple, Bob, bob, cat looks at bob, then at cat, and returns 3.
    int lo = 0, hi = count;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (textAt(mid).CompareNoCase(item) <= 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// Turns on one radio button and turns off its siblings with the same afxGroup value. setChecked
// doesn't emit clicked, so the siblings send no BN_CLICKED; a button without a group changes
// nothing but itself.
void CheckRadio(QAbstractButton* b)
{
    b->setChecked(true);
    const QVariant group = b->property("afxGroup");
    if (!group.isValid() || !b->parentWidget())
        return;
    for (QAbstractButton* other : b->parentWidget()->findChildren<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly))
        if (other != b && qobject_cast<QRadioButton*>(other) && other->property("afxGroup") == group)
            other->setChecked(false);
}

}  // namespace

QWidget* AfxCreateSpinWidget(QWidget* parent);  // spin.cpp

// Creates the Qt widget of a control as a child of parent, which owns it. The text goes in before
// the change signals are connected, so building a dialog sends no EN_CHANGE.
QWidget* AfxCreateControlWidget(AfxControlKind kind, DWORD dwStyle, const CString& text, QWidget* parent, int nID)
{
    QWidget* w = nullptr;
    const QString qtext = ToQt(text);
    switch (kind) {
    case AfxControlKind::PushButton: {
        auto* b = new COwnerDrawButton(qtext, parent);
        if ((dwStyle & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            b->setDefault(true);
        // Without this, Qt would make a push button the default one whenever it takes the focus,
        // and Return would press it.
        b->setAutoDefault(false);
        QObject::connect(b, &QPushButton::clicked, b, [b]() { Notify(b, BN_CLICKED); });
        w = b;
        break;
    }
    case AfxControlKind::CheckBox: {
        auto* b = new CMnemonicButton<QCheckBox>(qtext, parent);
        const DWORD type = dwStyle & BS_TYPEMASK;
        b->setTristate(type == BS_3STATE || type == BS_AUTO3STATE);
        if (type == BS_CHECKBOX || type == BS_3STATE) {
            // Not automatic: the owner sets the state.
            QObject::connect(b, &QCheckBox::clicked, b, [b](bool) {
                QSignalBlocker block(b);
                b->setChecked(!b->isChecked());
            });
        }
        // Connected after the handler above. Qt calls slots in the order they were connected, so
        // with BS_CHECKBOX the flip is undone before the owner is told, and the owner's handler
        // finds the state from before the click.
        QObject::connect(b, &QCheckBox::clicked, b, [b]() { Notify(b, BN_CLICKED); });
        w = b;
        break;
    }
    case AfxControlKind::RadioButton: {
        auto* b = new CMnemonicButton<QRadioButton>(qtext, parent);
        // Qt would treat all radio buttons of one parent as a single group; here afxGroup
        // separates them, so CheckRadio does the work.
        b->setAutoExclusive(false);
        const bool automatic = (dwStyle & BS_TYPEMASK) == BS_AUTORADIOBUTTON;
        // With exclusivity off, a click toggles the button. Clicking one that is already on has
        // just turned it off, and CheckRadio turns it on again; a button that is not automatic
        // gets its old state back and leaves the choice to the owner.
        QObject::connect(b, &QRadioButton::clicked, b, [b, automatic]() {
            if (automatic)
                CheckRadio(b);
            else
                b->setChecked(!b->isChecked());
            Notify(b, BN_CLICKED);
        });
        w = b;
        break;
    }
    case AfxControlKind::GroupBox:
        w = new QGroupBox(qtext, parent);
        break;
    case AfxControlKind::Static:
        w = new CAfxLabel(qtext, dwStyle, parent);
        break;
    case AfxControlKind::Edit: {
        if (dwStyle & ES_MULTILINE) {
            auto* e = new CAfxTextEdit(qtext, dwStyle, parent);
            QObject::connect(e, &QPlainTextEdit::textChanged, e, [e]() { Notify(e, EN_CHANGE); });
            w = e;
        } else {
            auto* e = new CAfxLineEdit(dwStyle, parent);
            e->setText(qtext);
            // textChanged also fires for changes made by code, so setting the text or calling
            // ReplaceSel sends EN_CHANGE too.
            QObject::connect(e, &QLineEdit::textChanged, e, [e]() { Notify(e, EN_CHANGE); });
            new CEditFocusNotifier(e);
            w = e;
        }
        break;
    }
    case AfxControlKind::ListBox: {
        auto* l = new CAfxListBox(dwStyle, parent);
        if (dwStyle & LBS_MULTIPLESEL)
            l->setSelectionMode(QAbstractItemView::MultiSelection);
        else if (dwStyle & LBS_EXTENDEDSEL)
            l->setSelectionMode(QAbstractItemView::ExtendedSelection);
        // Told once the selection has moved, by mouse and keys alike (the current row moves first
        // on a click, so its own signal would let handlers read the old selection).
        QObject::connect(l, &QListWidget::itemSelectionChanged, l, [l]() { Notify(l, LBN_SELCHANGE); });
        QObject::connect(l, &QListWidget::itemDoubleClicked, l, [l]() { Notify(l, LBN_DBLCLK); });
        w = l;
        break;
    }
    case AfxControlKind::ComboBox: {
        auto* c = new CAfxComboBox(dwStyle, parent);
        // activated comes from the user's choice alone; SetCurSel and AddString don't raise it.
        // textEdited, used for the edit part, likewise ignores text set by code.
        QObject::connect(c, QOverload<int>::of(&QComboBox::activated), c, [c]() { Notify(c, CBN_SELCHANGE); });
        if (c->isEditable())
            QObject::connect(c->lineEdit(), &QLineEdit::textEdited, c, [c]() { Notify(c, CBN_EDITCHANGE); });
        w = c;
        break;
    }
    case AfxControlKind::ListCtrl: {
        // A tree shown flat: rows are top-level items and the arrows are hidden. It starts without
        // columns, as InsertColumn adds them.
        auto* t = new QTreeWidget(parent);
        t->setRootIsDecorated(false);
        t->setColumnCount(0);
        t->setSelectionMode((dwStyle & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                      : QAbstractItemView::ExtendedSelection);
        w = t;
        break;
    }
    case AfxControlKind::SpinButton:
        w = AfxCreateSpinWidget(parent);
        break;
    case AfxControlKind::Trackbar:
        w = AfxCreateTrackbarWidget(dwStyle, parent);
        break;
    case AfxControlKind::Progress:
        w = AfxCreateProgressWidget(parent);
        break;
    }
    // Notify and the owner-draw paint read these two properties, so they must be set before the
    // control is used.
    w->setProperty("afxID", nID);
    w->setProperty("afxStyle", static_cast<uint>(dwStyle));
    w->setEnabled((dwStyle & WS_DISABLED) == 0);
    // A widget without a parent would appear as a window of its own, so it stays hidden whatever
    // the style says.
    w->setVisible(parent == nullptr ? false : (dwStyle & WS_VISIBLE) != 0);
    return w;
}

void AfxSetControlGeometry(QWidget* pControl, const RECT& rect)
{
    if (pControl == nullptr)
        return;
    // The right and bottom edges lie outside the rectangle, as in Windows: 10, 10, 60, 30 gives a
    // widget 50 wide and 20 high.
    const QRect rc(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    // Combo boxes and list boxes get the rectangle through their own SetControlRect, so they are
    // tried before the general case.
    if (auto* c = dynamic_cast<CAfxComboBox*>(pControl))
        c->SetControlRect(rc);
    else if (auto* l = dynamic_cast<CAfxListBox*>(pControl))
        l->SetControlRect(rc);
    else
        pControl->setGeometry(rc);
}

namespace {
// Shared by the Create methods. It refuses an object that already has a widget, and a parent
// without one, before anything is built, so a failed call leaves self as it was.
BOOL CreateControl(CWnd* self, AfxControlKind kind, DWORD dwStyle, const CString& text, const RECT& rect,
                   CWnd* pParentWnd, UINT nID)
{
    if (pParentWnd == nullptr || pParentWnd->GetWidget() == nullptr || self->GetWidget() != nullptr)
        return FALSE;
    QWidget* w = AfxCreateControlWidget(kind, dwStyle, text, pParentWnd->GetWidget(), static_cast<int>(nID));
    AfxSetControlGeometry(w, rect);
    self->AfxSetStyle(dwStyle);
    self->AfxSetID(static_cast<int>(nID));
    self->Attach(w);
    return TRUE;
}

// Also gives the edit inside an editable combo box, so a CEdit attached to a combo box works on
// its text part. A combo box without an edit part gives null.
QLineEdit* LineEditOf(QWidget* w)
{
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e;
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->lineEdit();
    return nullptr;
}
}  // namespace

IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CListBox, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CListCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSpinButtonCtrl, CWnd)

BOOL CSpinButtonCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControl(this, AfxControlKind::SpinButton, dwStyle, CString(), rect, pParentWnd, nID);
}

IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)

BOOL CSliderCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControl(this, AfxControlKind::Trackbar, dwStyle, CString(), rect, pParentWnd, nID);
}

BOOL CProgressCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControl(this, AfxControlKind::Progress, dwStyle, CString(), rect, pParentWnd, nID);
}

// ---- CEdit ----

BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControl(this, AfxControlKind::Edit, dwStyle, CString(), rect, pParentWnd, nID);
}

void CEdit::SetSel(int nStartChar, int nEndChar, BOOL)
{
    if (auto* e = LineEditOf(m_widget)) {
        const int len = static_cast<int>(e->text().size());
        // A negative start removes the selection and leaves the end value unused.
        if (nStartChar < 0) {
            e->deselect();
            return;
        }
        // A negative or too large end means the end of the text: with 5 characters, SetSel(1, -1)
        // selects from 1 to 5, a length of 4. An end before the start gives a negative length,
        // which Qt selects to the left.
        const int end = (nEndChar < 0 || nEndChar > len) ? len : nEndChar;
        e->setSelection(std::min(nStartChar, len), end - std::min(nStartChar, len));
    } else if (auto* pe = qobject_cast<QPlainTextEdit*>(m_widget)) {
        QTextCursor c = pe->textCursor();
        const int len = static_cast<int>(pe->toPlainText().size());
        // The first call drops the old selection and sets the anchor; the second moves just the
        // cursor, so the text between becomes selected. Both are clamped because setPosition
        // rejects positions outside the document.
        c.setPosition(std::clamp(nStartChar, 0, len));
        c.setPosition(nEndChar < 0 ? len : std::clamp(nEndChar, 0, len), QTextCursor::KeepAnchor);
        pe->setTextCursor(c);
    }
}

void CEdit::GetSel(int& nStartChar, int& nEndChar) const
{
    nStartChar = nEndChar = 0;
    if (auto* e = LineEditOf(m_widget)) {
        // selectionStart is -1 without a selection, so the cursor position stands for both ends
        // then.
        if (e->hasSelectedText()) {
            nStartChar = e->selectionStart();
            nEndChar = e->selectionEnd();
        } else {
            nStartChar = nEndChar = e->cursorPosition();
        }
    } else if (auto* pe = qobject_cast<QPlainTextEdit*>(m_widget)) {
        nStartChar = pe->textCursor().selectionStart();
        nEndChar = pe->textCursor().selectionEnd();
    }
}

// Both Qt calls replace the selection, or insert at the cursor when nothing is selected. A null
// text counts as empty, so it deletes the selection.
void CEdit::ReplaceSel(LPCTSTR lpszNewText, BOOL)
{
    if (auto* e = LineEditOf(m_widget))
        e->insert(ToQt(lpszNewText ? lpszNewText : ""));
    else if (auto* pe = qobject_cast<QPlainTextEdit*>(m_widget))
        pe->insertPlainText(ToQt(lpszNewText ? lpszNewText : ""));
}

namespace {
// Finds the input rules of the edit classes made here. A plain QLineEdit or another widget has
// none, and the limit methods then do nothing or answer 0.
CEditInputRules* RulesOf(QWidget* w)
{
    if (auto* e = dynamic_cast<CAfxLineEdit*>(w))
        return &e->Rules();
    if (auto* c = qobject_cast<QComboBox*>(w))
        if (auto* e = dynamic_cast<CAfxLineEdit*>(c->lineEdit()))
            return &e->Rules();
    if (auto* pe = dynamic_cast<CAfxTextEdit*>(w))
        return &pe->Rules();
    return nullptr;
}
}  // namespace

void CEdit::SetLimitText(UINT nMax)
{
    // m_nLimit is an int, so larger values are cut to its highest value instead of turning
    // negative.
    if (CEditInputRules* rules = RulesOf(m_widget))
        rules->m_nLimit = static_cast<int>(std::min<UINT>(nMax, 0x7FFFFFFF));
}

UINT CEdit::GetLimitText() const
{
    const CEditInputRules* rules = RulesOf(m_widget);
    if (rules == nullptr)
        return 0;
    // Zero counts as no limit, and callers get 30000 as the stated one: SetLimitText(0) followed
    // by GetLimitText gives 30000.
    return rules->m_nLimit > 0 ? static_cast<UINT>(rules->m_nLimit) : 30000;
}

BOOL CEdit::SetReadOnly(BOOL bReadOnly)
{
    if (auto* e = LineEditOf(m_widget))
        e->setReadOnly(bReadOnly != FALSE);
    else if (auto* pe = qobject_cast<QPlainTextEdit*>(m_widget))
        pe->setReadOnly(bReadOnly != FALSE);
    else
        return FALSE;
    m_dwStyle = bReadOnly ? (m_dwStyle | ES_READONLY) : (m_dwStyle & ~ES_READONLY);
    return TRUE;
}

int CEdit::GetLineCount() const
{
    // Counts text blocks, that is, lines ended by a line break; a long line that wraps counts
    // once. Empty text still has one line.
    if (auto* pe = qobject_cast<QPlainTextEdit*>(m_widget))
        return std::max(1, pe->document()->blockCount());
    return 1;
}

void CEdit::Clear()
{
    if (auto* e = LineEditOf(m_widget))
        e->del();
    else if (auto* pe = qobject_cast<QPlainTextEdit*>(m_widget))
        pe->textCursor().removeSelectedText();
}

void CEdit::Copy()
{
    if (auto* e = LineEditOf(m_widget))
        e->copy();
    else if (auto* pe = qobject_cast<QPlainTextEdit*>(m_widget))
        pe->copy();
}

void CEdit::Cut()
{
    if (auto* e = LineEditOf(m_widget))
        e->cut();
    else if (auto* pe = qobject_cast<QPlainTextEdit*>(m_widget))
        pe->cut();
}

void CEdit::Paste()
{
    if (auto* e = LineEditOf(m_widget))
        e->paste();
    else if (auto* pe = qobject_cast<QPlainTextEdit*>(m_widget))
        pe->paste();
}

BOOL CEdit::Undo()
{
    if (auto* e = LineEditOf(m_widget)) {
        e->undo();
        // TRUE says that the widget is an edit, not that there was something to undo.
        return TRUE;
    }
    if (auto* pe = qobject_cast<QPlainTextEdit*>(m_widget)) {
        pe->undo();
        return TRUE;
    }
    return FALSE;
}

// ---- CButton ----

BOOL CButton::Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    const DWORD type = dwStyle & BS_TYPEMASK;
    AfxControlKind kind = AfxControlKind::PushButton;
    if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE)
        kind = AfxControlKind::CheckBox;
    else if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON)
        kind = AfxControlKind::RadioButton;
    else if (type == BS_GROUPBOX)
        kind = AfxControlKind::GroupBox;
    return CreateControl(this, kind, dwStyle, lpszCaption ? lpszCaption : "", rect, pParentWnd, nID);
}

int CButton::GetCheck() const
{
    // The third state is tested first because Qt's isChecked is also true for a partly checked
    // box.
    if (auto* c = qobject_cast<QCheckBox*>(m_widget))
        return c->checkState() == Qt::PartiallyChecked ? BST_INDETERMINATE : c->isChecked() ? BST_CHECKED : BST_UNCHECKED;
    if (auto* b = qobject_cast<QAbstractButton*>(m_widget))
        return b->isChecked() ? BST_CHECKED : BST_UNCHECKED;
    return BST_UNCHECKED;
}

void CButton::SetCheck(int nCheck)
{
    if (auto* c = qobject_cast<QCheckBox*>(m_widget)) {
        // BST_INDETERMINATE on a box without a third state falls to the nonzero case and ticks it.
        c->setCheckState(nCheck == BST_INDETERMINATE && c->isTristate() ? Qt::PartiallyChecked
                         : nCheck                                         ? Qt::Checked
                                                                          : Qt::Unchecked);
    } else if (auto* b = qobject_cast<QAbstractButton*>(m_widget)) {
        // Sets this button alone: the others of a radio group are cleared by a click, through
        // CheckRadio, and not here. Push buttons that can't hold a check are passed over.
        if (b->isCheckable())
            b->setChecked(nCheck != 0);
    }
}

UINT CButton::GetState() const
{
    auto* b = qobject_cast<QAbstractButton*>(m_widget);
    if (b == nullptr)
        return 0;
    // Starts from the check value in the low bits and adds flags above it, so a ticked box with
    // the focus gives BST_CHECKED plus 0x0008.
    UINT state = static_cast<UINT>(GetCheck());
    if (b->isDown())
        state |= 0x0004;  // BST_PUSHED
    if (b->hasFocus())
        state |= 0x0008;  // BST_FOCUS
    return state;
}

void CButton::SetState(BOOL bHighlight)
{
    if (auto* b = qobject_cast<QAbstractButton*>(m_widget))
        b->setDown(bHighlight != FALSE);
}

void CButton::SetButtonStyle(UINT nStyle, BOOL bRedraw)
{
    // The low half holds the button style and the high half the window style, so just the low half
    // is replaced: 0x50010000 with style 1 gives 0x50010001.
    m_dwStyle = (m_dwStyle & 0xFFFF0000u) | (nStyle & 0xFFFF);
    if (QWidget* w = m_widget) {
        // The owner-draw paint reads the property, not m_dwStyle, so both have to change together.
        w->setProperty("afxStyle", static_cast<uint>(m_dwStyle));
        if (auto* p = qobject_cast<QPushButton*>(w))
            p->setDefault((nStyle & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
        if (bRedraw)
            w->update();
    }
}

void CButton::DrawItem(LPDRAWITEMSTRUCT) {}

void CButton::Click()
{
    // Takes the same path as a user's click, so the owner gets BN_CLICKED and an automatic box
    // changes state. Qt ignores the call on a disabled button.
    if (auto* b = qobject_cast<QAbstractButton*>(m_widget))
        b->click();
}

// ---- CStatic ----

BOOL CStatic::Create(LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControl(this, AfxControlKind::Static, dwStyle, lpszText ? lpszText : "", rect, pParentWnd, nID);
}

// ---- CListBox ----

namespace {
QListWidget* ListOf(QWidget* w)
{
    return qobject_cast<QListWidget*>(w);
}

int FindIn(int count, int nStartAfter, const std::function<CString(int)>& textAt, const CString& find, bool exact)
{
    if (count == 0)
        return -1;
    // Starts behind nStartAfter and wraps round, so that item is looked at last: with 4 items and
    // nStartAfter 2 the order is 3, 0, 1, 2. A start outside the list, such as -1, begins at 0.
    const int start = (nStartAfter < 0 || nStartAfter >= count) ? 0 : nStartAfter + 1;
    for (int k = 0; k < count; ++k) {
        const int i = (start + k) % count;
        const CString t = textAt(i);
        // Both ways ignore case. The prefix test needs the item to be at least as long as find; an
        // empty find matches the first item looked at.
        if (exact ? t.CompareNoCase(find) == 0
                  : t.GetLength() >= find.GetLength() && t.Left(find.GetLength()).CompareNoCase(find) == 0)
            return i;
    }
    return -1;
}
}  // namespace

BOOL CListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControl(this, AfxControlKind::ListBox, dwStyle, CString(), rect, pParentWnd, nID);
}

int CListBox::GetCount() const
{
    auto* l = ListOf(m_widget);
    return l ? l->count() : LB_ERR;
}

int CListBox::AddString(LPCTSTR lpszItem)
{
    auto* l = ListOf(m_widget);
    if (l == nullptr)
        return LB_ERR;
    const CString item(lpszItem ? lpszItem : "");
    int pos = l->count();
    // Sorting happens here at insertion; InsertString doesn't look at LBS_SORT, and mixing the two
    // can upset the order SortedPosition relies on.
    if (m_dwStyle & LBS_SORT)
        pos = SortedPosition(l->count(), [l](int i) { return FromQt(l->item(i)->text()); }, item);
    // Without the blocker, a selection change caused by the insertion would reach the owner as
    // LBN_SELCHANGE, as if the user had chosen.
    QSignalBlocker block(l);
    l->insertItem(pos, ToQt(item));
    return pos;
}

int CListBox::InsertString(int nIndex, LPCTSTR lpszItem)
{
    auto* l = ListOf(m_widget);
    if (l == nullptr || nIndex > l->count())
        return LB_ERR;
    const int pos = nIndex < 0 ? l->count() : nIndex;
    QSignalBlocker block(l);
    l->insertItem(pos, ToQt(lpszItem ? lpszItem : ""));
    return pos;
}

int CListBox::DeleteString(UINT nIndex)
{
    auto* l = ListOf(m_widget);
    if (l == nullptr || static_cast<int>(nIndex) >= l->count())
        return LB_ERR;
    QSignalBlocker block(l);
    // As the system does: the selected row deleted leaves no selection (the view would otherwise
    // move its current row to the next one, which looks selected though no choice was made, and a
    // click on it would then change nothing).
    const bool wasCurrent = l->currentRow() == static_cast<int>(nIndex);
    // takeItem gives up ownership of the item, so it has to be deleted here.
    delete l->takeItem(static_cast<int>(nIndex));
    if (wasCurrent) {
        l->clearSelection();
        l->setCurrentRow(-1);
    }
    return l->count();
}

void CListBox::ResetContent()
{
    if (auto* l = ListOf(m_widget)) {
        QSignalBlocker block(l);
        l->clear();
    }
}

int CListBox::GetCurSel() const
{
    auto* l = ListOf(m_widget);
    if (l == nullptr)
        return LB_ERR;
    const int row = l->currentRow();
    // The current row can be unselected, for instance after SetCaretIndex, so the row counts as
    // the choice only if it is selected as well.
    return row >= 0 && l->item(row)->isSelected() ? row : LB_ERR;
}

int CListBox::SetCurSel(int nSelect)
{
    auto* l = ListOf(m_widget);
    if (l == nullptr)
        return LB_ERR;
    QSignalBlocker block(l);
    if (nSelect < 0 || nSelect >= l->count()) {
        l->clearSelection();
        l->setCurrentRow(-1);
        return LB_ERR;  // also for -1, as the system answers
    }
    // ClearAndSelect leaves this row as the single selection, also in a list that allows several.
    l->setCurrentRow(nSelect, QItemSelectionModel::ClearAndSelect);
    return nSelect;
}

int CListBox::GetText(int nIndex, CString& rString) const
{
    auto* l = ListOf(m_widget);
    rString.Empty();
    if (l == nullptr || nIndex < 0 || nIndex >= l->count())
        return LB_ERR;
    rString = FromQt(l->item(nIndex)->text());
    return rString.GetLength();
}

int CListBox::GetTextLen(int nIndex) const
{
    CString s;
    return GetText(nIndex, s);
}

int CListBox::FindString(int nStartAfter, LPCTSTR lpszItem) const
{
    auto* l = ListOf(m_widget);
    if (l == nullptr)
        return LB_ERR;
    return FindIn(l->count(), nStartAfter, [l](int i) { return FromQt(l->item(i)->text()); }, lpszItem ? lpszItem : "", false);
}

int CListBox::FindStringExact(int nIndexStart, LPCTSTR lpszFind) const
{
    auto* l = ListOf(m_widget);
    if (l == nullptr)
        return LB_ERR;
    return FindIn(l->count(), nIndexStart, [l](int i) { return FromQt(l->item(i)->text()); }, lpszFind ? lpszFind : "", true);
}

int CListBox::SelectString(int nStartAfter, LPCTSTR lpszItem)
{
    const int i = FindString(nStartAfter, lpszItem);
    if (i >= 0)
        SetCurSel(i);
    return i;
}

DWORD_PTR CListBox::GetItemData(int nIndex) const
{
    auto* l = ListOf(m_widget);
    if (l == nullptr || nIndex < 0 || nIndex >= l->count())
        return static_cast<DWORD_PTR>(LB_ERR);
    // A row without stored data gives 0, since an empty QVariant converts to 0. The error value
    // above looks the same as stored data of -1.
    return static_cast<DWORD_PTR>(l->item(nIndex)->data(Qt::UserRole).toULongLong());
}

int CListBox::SetItemData(int nIndex, DWORD_PTR dwItemData)
{
    auto* l = ListOf(m_widget);
    if (l == nullptr || nIndex < 0 || nIndex >= l->count())
        return LB_ERR;
    l->item(nIndex)->setData(Qt::UserRole, QVariant::fromValue<qulonglong>(dwItemData));
    return 0;
}

int CListBox::GetSel(int nIndex) const
{
    auto* l = ListOf(m_widget);
    if (l == nullptr || nIndex < 0 || nIndex >= l->count())
        return LB_ERR;
    return l->item(nIndex)->isSelected() ? 1 : 0;
}

int CListBox::GetCaretIndex() const
{
    auto* l = ListOf(m_widget);
    if (l == nullptr)
        return LB_ERR;
    const int row = l->currentRow();
    return row >= 0 ? row : LB_ERR;
}

int CListBox::SetCaretIndex(int nIndex, BOOL bScroll)
{
    auto* l = ListOf(m_widget);
    if (l == nullptr || nIndex < 0 || nIndex >= l->count())
        return LB_ERR;
    QSignalBlocker block(l);
    // NoUpdate moves the caret and leaves the selection as it is, which is how caret and selection
    // can differ.
    l->setCurrentRow(nIndex, QItemSelectionModel::NoUpdate);
    if (bScroll)
        l->scrollToItem(l->item(nIndex));
    return 0;
}

int CListBox::SetSel(int nIndex, BOOL bSelect)
{
    auto* l = ListOf(m_widget);
    if (l == nullptr)
        return LB_ERR;
    QSignalBlocker block(l);
    // -1 addresses the whole list, so it is handled before the range check would refuse it.
    if (nIndex == -1) {
        for (int i = 0; i < l->count(); ++i)
            l->item(i)->setSelected(bSelect != FALSE);
        return 0;
    }
    if (nIndex < 0 || nIndex >= l->count())
        return LB_ERR;
    l->item(nIndex)->setSelected(bSelect != FALSE);
    return 0;
}

int CListBox::GetSelCount() const
{
    auto* l = ListOf(m_widget);
    return l ? static_cast<int>(l->selectedItems().size()) : LB_ERR;
}

int CListBox::GetSelItems(int nMaxItems, LPINT rgIndex) const
{
    auto* l = ListOf(m_widget);
    if (l == nullptr || rgIndex == nullptr)
        return LB_ERR;
    int n = 0;
    // Walks the rows in order, so the indexes come out ascending, and stops at nMaxItems to stay
    // inside the caller's array.
    for (int i = 0; i < l->count() && n < nMaxItems; ++i)
        if (l->item(i)->isSelected())
            rgIndex[n++] = i;
    return n;
}

int CListBox::GetTopIndex() const
{
    auto* l = ListOf(m_widget);
    if (l == nullptr || l->count() == 0)
        return 0;
    // The item at the viewport's top left corner is the first one showing, even if partly scrolled
    // out.
    QListWidgetItem* top = l->itemAt(0, 0);
    return top ? l->row(top) : 0;
}

BOOL CListBox::SetTabStops()
{
    return SetTabStops(0, nullptr);
}

BOOL CListBox::SetTabStops(const int& cxEachStop)
{
    int stop = cxEachStop;
    return SetTabStops(1, &stop);
}

BOOL CListBox::SetTabStops(int nTabStops, LPINT rgTabStops)
{
    auto* l = ListOf(m_widget);
    auto* d = l ? dynamic_cast<CAfxTabStopDelegate*>(l->itemDelegate()) : nullptr;
    if (d == nullptr || nTabStops < 0 || (nTabStops > 0 && rgTabStops == nullptr))
        return FALSE;
    std::vector<int> stops(rgTabStops, rgTabStops + nTabStops);
    // Tested before the delegate gets the list, so one bad stop leaves the old stops in force.
    for (int stop : stops)
        if (stop <= 0)
            return FALSE;
    d->SetStops(std::move(stops));
    // New stops change no item, so the view has to be told to repaint.
    l->viewport()->update();
    return TRUE;
}

int CListBox::SetTopIndex(int nIndex)
{
    auto* l = ListOf(m_widget);
    if (l == nullptr || nIndex < 0 || nIndex >= l->count())
        return LB_ERR;
    l->scrollToItem(l->item(nIndex), QAbstractItemView::PositionAtTop);
    return 0;
}

// ---- CComboBox ----

namespace {
QComboBox* ComboOf(QWidget* w)
{
    return qobject_cast<QComboBox*>(w);
}

// After a change made with the box's signals blocked: a simple combo box's list shows it.
void Synced(QComboBox* c)
{
    if (auto* a = dynamic_cast<CAfxComboBox*>(c))
        a->SyncList();
}
}  // namespace

BOOL CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControl(this, AfxControlKind::ComboBox, dwStyle, CString(), rect, pParentWnd, nID);
}

int CComboBox::GetCount() const
{
    auto* c = ComboOf(m_widget);
    return c ? c->count() : CB_ERR;
}

int CComboBox::AddString(LPCTSTR lpszString)
{
    auto* c = ComboOf(m_widget);
    if (c == nullptr)
        return CB_ERR;
    const CString item(lpszString ? lpszString : "");
    int pos = c->count();
    if (m_dwStyle & CBS_SORT)
        pos = SortedPosition(c->count(), [c](int i) { return FromQt(c->itemText(i)); }, item);
    QSignalBlocker block(c);
    // Qt selects the first item put into an empty box and copies its text into the edit part, so
    // index and typed text are saved here and put back below.
    const QString edit = c->isEditable() ? c->currentText() : QString();
    const int cur = c->currentIndex();
    c->insertItem(pos, ToQt(item));
    // Adding an item selects nothing.
    if (cur < 0)
        c->setCurrentIndex(-1);
    // Must follow setCurrentIndex(-1), which clears the edit text.
    if (c->isEditable())
        c->setEditText(edit);
    Synced(c);
    return pos;
}

int CComboBox::InsertString(int nIndex, LPCTSTR lpszString)
{
    auto* c = ComboOf(m_widget);
    if (c == nullptr || nIndex > c->count())
        return CB_ERR;
    const int pos = nIndex < 0 ? c->count() : nIndex;
    QSignalBlocker block(c);
    const int cur = c->currentIndex();
    const QString edit = c->isEditable() ? c->currentText() : QString();
    c->insertItem(pos, ToQt(lpszString ? lpszString : ""));
    if (cur < 0)
        c->setCurrentIndex(-1);
    if (c->isEditable())
        c->setEditText(edit);
    Synced(c);
    return pos;
}

int CComboBox::DeleteString(UINT nIndex)
{
    auto* c = ComboOf(m_widget);
    if (c == nullptr || static_cast<int>(nIndex) >= c->count())
        return CB_ERR;
    QSignalBlocker block(c);
    c->removeItem(static_cast<int>(nIndex));
    Synced(c);
    return c->count();
}

void CComboBox::ResetContent()
{
    if (auto* c = ComboOf(m_widget)) {
        QSignalBlocker block(c);
        c->clear();
        if (c->isEditable())
            c->setEditText(QString());
        Synced(c);
    }
}

int CComboBox::GetCurSel() const
{
    auto* c = ComboOf(m_widget);
    if (c == nullptr)
        return CB_ERR;
    return c->currentIndex();
}

int CComboBox::SetCurSel(int nSelect)
{
    auto* c = ComboOf(m_widget);
    if (c == nullptr)
        return CB_ERR;
    QSignalBlocker block(c);
    // An index outside the list, -1 included, clears both the choice and the typed text.
    if (nSelect < 0 || nSelect >= c->count()) {
        c->setCurrentIndex(-1);
        if (c->isEditable())
            c->setEditText(QString());
        Synced(c);
        return CB_ERR;
    }
    c->setCurrentIndex(nSelect);
    Synced(c);
    return nSelect;
}

int CComboBox::GetLBText(int nIndex, CString& rString) const
{
    auto* c = ComboOf(m_widget);
    rString.Empty();
    if (c == nullptr || nIndex < 0 || nIndex >= c->count())
        return CB_ERR;
    rString = FromQt(c->itemText(nIndex));
    return rString.GetLength();
}

void CComboBox::GetLBText(int nIndex, LPTSTR lpszText) const
{
    CString s;
    GetLBText(nIndex, s);
    // The buffer needs room for the ending zero: GetLBTextLen plus 1 bytes. A failed lookup writes
    // just the zero.
    if (lpszText)
        std::memcpy(lpszText, s.GetString(), static_cast<size_t>(s.GetLength()) + 1);
}

int CComboBox::GetLBTextLen(int nIndex) const
{
    CString s;
    return GetLBText(nIndex, s);
}

int CComboBox::FindString(int nStartAfter, LPCTSTR lpszString) const
{
    auto* c = ComboOf(m_widget);
    if (c == nullptr)
        return CB_ERR;
    return FindIn(c->count(), nStartAfter, [c](int i) { return FromQt(c->itemText(i)); }, lpszString ? lpszString : "", false);
}

int CComboBox::FindStringExact(int nIndexStart, LPCTSTR lpszFind) const
{
    auto* c = ComboOf(m_widget);
    if (c == nullptr)
        return CB_ERR;
    return FindIn(c->count(), nIndexStart, [c](int i) { return FromQt(c->itemText(i)); }, lpszFind ? lpszFind : "", true);
}

int CComboBox::SelectString(int nStartAfter, LPCTSTR lpszString)
{
    const int i = FindString(nStartAfter, lpszString);
    if (i >= 0)
        SetCurSel(i);
    return i;
}

DWORD_PTR CComboBox::GetItemData(int nIndex) const
{
    auto* c = ComboOf(m_widget);
    if (c == nullptr || nIndex < 0 || nIndex >= c->count())
        return static_cast<DWORD_PTR>(CB_ERR);
    return static_cast<DWORD_PTR>(c->itemData(nIndex).toULongLong());
}

int CComboBox::SetItemData(int nIndex, DWORD_PTR dwItemData)
{
    auto* c = ComboOf(m_widget);
    if (c == nullptr || nIndex < 0 || nIndex >= c->count())
        return CB_ERR;
    c->setItemData(nIndex, QVariant::fromValue<qulonglong>(dwItemData));
    return 0;
}

BOOL CComboBox::LimitText(int nMaxChars)
{
    auto* c = ComboOf(m_widget);
    if (c == nullptr || !c->isEditable())
        return FALSE;
    // 32767 is QLineEdit's own default, so zero or less lifts an earlier limit back to it. Qt cuts
    // text that is already longer.
    c->lineEdit()->setMaxLength(nMaxChars <= 0 ? 32767 : nMaxChars);
    return TRUE;
}

void CComboBox::ShowDropDown(BOOL bShowIt)
{
    if (auto* c = ComboOf(m_widget))
        bShowIt ? c->showPopup() : c->hidePopup();
}

BOOL CComboBox::GetDroppedState() const
{
    auto* c = ComboOf(m_widget);
    return c != nullptr && c->view() != nullptr && c->view()->isVisible();
}

BOOL CComboBox::SetEditSel(int nStartChar, int nEndChar)
{
    auto* c = ComboOf(m_widget);
    if (c == nullptr || !c->isEditable())
        return FALSE;
    const int len = static_cast<int>(c->currentText().size());
    // Negative values mean the end of the text: with 5 characters, (0, -1) selects all of them and
    // (-1, -1) puts the cursor at the end with nothing selected.
    const int start = nStartChar < 0 ? len : std::min(nStartChar, len);
    const int end = nEndChar < 0 ? len : std::min(nEndChar, len);
    c->lineEdit()->setSelection(start, end - start);
    return TRUE;
}

DWORD CComboBox::GetEditSel() const
{
    auto* c = ComboOf(m_widget);
    if (c == nullptr || !c->isEditable())
        return static_cast<DWORD>(CB_ERR);
    QLineEdit* e = c->lineEdit();
    int start = e->cursorPosition(), end = start;
    if (e->hasSelectedText()) {
        start = e->selectionStart();
        end = e->selectionEnd();
    }
    // Packs the start into the low word and the end into the high word: a selection from 2 to 5
    // gives 0x00050002. Positions above 65535 don't fit.
    return MAKELONG(static_cast<WORD>(start), static_cast<WORD>(end));
}

// ---- CListCtrl ----

namespace {
QTreeWidget* TreeOf(QWidget* w)
{
    return qobject_cast<QTreeWidget*>(w);
}
}  // namespace

BOOL CListCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControl(this, AfxControlKind::ListCtrl, dwStyle, CString(), rect, pParentWnd, nID);
}

int CListCtrl::InsertColumn(int nCol, LPCTSTR lpszColumnHeading, int nFormat, int nWidth, int)
{
    auto* t = TreeOf(m_widget);
    if (t == nullptr || nCol < 0)
        return -1;
    const int n = t->columnCount();
    const int pos = std::min(nCol, n);
    QStringList labels;
    // The header texts are saved and the new one put in its place first, because setColumnCount
    // adds the column at the right end.
    for (int i = 0; i < n; ++i)
        labels << t->headerItem()->text(i);
    labels.insert(pos, ToQt(lpszColumnHeading ? lpszColumnHeading : ""));
    t->setColumnCount(n + 1);
    t->setHeaderLabels(labels);
    // Move existing cells right of the new column.
    for (int r = 0; r < t->topLevelItemCount(); ++r) {
        QTreeWidgetItem* it = t->topLevelItem(r);
        // Goes from right to left so no text is overwritten before it is copied: with 3 columns
        // and a new one at 1, column 2 moves to 3, 1 to 2, and 1 is emptied. Item data stays in
        // column 0.
        for (int c = n; c > pos; --c)
            it->setText(c, it->text(c - 1));
        it->setText(pos, QString());
    }
    t->headerItem()->setTextAlignment(pos, nFormat == LVCFMT_RIGHT ? Qt::AlignRight : nFormat == LVCFMT_CENTER ? Qt::AlignHCenter : Qt::AlignLeft);
    if (nWidth >= 0)
        t->setColumnWidth(pos, nWidth);
    return pos;
}

BOOL CListCtrl::DeleteColumn(int nCol)
{
    auto* t = TreeOf(m_widget);
    if (t == nullptr || nCol < 0 || nCol >= t->columnCount())
        return FALSE;
    const int n = t->columnCount();
    QStringList labels;
    for (int i = 0; i < n; ++i)
        if (i != nCol)
            labels << t->headerItem()->text(i);
    for (int r = 0; r < t->topLevelItemCount(); ++r) {
        QTreeWidgetItem* it = t->topLevelItem(r);
        // Cells move left before the column count shrinks, so it is the now spare last column that
        // goes: deleting column 1 of 4 copies 2 to 1 and 3 to 2.
        for (int c = nCol; c + 1 < n; ++c)
            it->setText(c, it->text(c + 1));
    }
    t->setColumnCount(n - 1);
    t->setHeaderLabels(labels);
    return TRUE;
}

int CListCtrl::GetColumnCount() const
{
    auto* t = TreeOf(m_widget);
    return t ? t->columnCount() : 0;
}

int CListCtrl::InsertItem(int nItem, LPCTSTR lpszItem)
{
    auto* t = TreeOf(m_widget);
    if (t == nullptr || nItem < 0)
        return -1;
    // A large index appends, so callers need the returned position to reach the row afterwards.
    const int pos = std::min(nItem, t->topLevelItemCount());
    auto* it = new QTreeWidgetItem;
    it->setText(0, ToQt(lpszItem ? lpszItem : ""));
    t->insertTopLevelItem(pos, it);
    return pos;
}

BOOL CListCtrl::SetItemText(int nItem, int nSubItem, LPCTSTR lpszText)
{
    auto* t = TreeOf(m_widget);
    // The max lets column 0 be written before a column exists, as InsertItem does with its text.
    if (t == nullptr || nItem < 0 || nItem >= t->topLevelItemCount() || nSubItem < 0 ||
        nSubItem >= std::max(1, t->columnCount()))
        return FALSE;
    t->topLevelItem(nItem)->setText(nSubItem, ToQt(lpszText ? lpszText : ""));
    return TRUE;
}

CString CListCtrl::GetItemText(int nItem, int nSubItem) const
{
    auto* t = TreeOf(m_widget);
    if (t == nullptr || nItem < 0 || nItem >= t->topLevelItemCount() || nSubItem < 0)
        return CString();
    return FromQt(t->topLevelItem(nItem)->text(nSubItem));
}

int CListCtrl::GetItemCount() const
{
    auto* t = TreeOf(m_widget);
    return t ? t->topLevelItemCount() : 0;
}

BOOL CListCtrl::DeleteItem(int nItem)
{
    auto* t = TreeOf(m_widget);
    if (t == nullptr || nItem < 0 || nItem >= t->topLevelItemCount())
        return FALSE;
    delete t->takeTopLevelItem(nItem);
    return TRUE;
}

BOOL CListCtrl::DeleteAllItems()
{
    auto* t = TreeOf(m_widget);
    if (t == nullptr)
        return FALSE;
    // clear removes the rows and keeps the columns with their headings.
    t->clear();
    return TRUE;
}

BOOL CListCtrl::SetItemData(int nItem, DWORD_PTR dwData)
{
    auto* t = TreeOf(m_widget);
    if (t == nullptr || nItem < 0 || nItem >= t->topLevelItemCount())
        return FALSE;
    // Kept under column 0 in a role apart from the shown text, so SetItemText doesn't disturb it.
    t->topLevelItem(nItem)->setData(0, Qt::UserRole, QVariant::fromValue<qulonglong>(dwData));
    return TRUE;
}

DWORD_PTR CListCtrl::GetItemData(int nItem) const
{
    auto* t = TreeOf(m_widget);
    if (t == nullptr || nItem < 0 || nItem >= t->topLevelItemCount())
        return 0;
    return static_cast<DWORD_PTR>(t->topLevelItem(nItem)->data(0, Qt::UserRole).toULongLong());
}

int CListCtrl::GetNextItem(int nItem, int nFlags) const
{
    auto* t = TreeOf(m_widget);
    if (t == nullptr)
        return -1;
    // The search starts after nItem and doesn't wrap, so -1 begins at the top and the result can
    // be passed in again: with rows 1 and 3 selected and LVNI_SELECTED, the answers are 1, 3, -1.
    for (int i = nItem + 1; i < t->topLevelItemCount(); ++i) {
        QTreeWidgetItem* it = t->topLevelItem(i);
        if ((nFlags & LVNI_SELECTED) && !it->isSelected())
            continue;
        if ((nFlags & LVNI_FOCUSED) && t->currentItem() != it)
            continue;
        return i;
    }
    return -1;
}

BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask)
{
    auto* t = TreeOf(m_widget);
    if (t == nullptr)
        return FALSE;
    auto apply = [&](QTreeWidgetItem* it) {
        // The mask says which states to touch; nState gives their values. Focus can be given but
        // not taken away here, as it leaves a row when another gets it.
        if (nMask & LVIS_SELECTED)
            it->setSelected((nState & LVIS_SELECTED) != 0);
        if ((nMask & LVIS_FOCUSED) && (nState & LVIS_FOCUSED))
            t->setCurrentItem(it, 0, QItemSelectionModel::NoUpdate);
    };
    if (nItem == -1) {
        for (int i = 0; i < t->topLevelItemCount(); ++i)
            apply(t->topLevelItem(i));
        return TRUE;
    }
    if (nItem < 0 || nItem >= t->topLevelItemCount())
        return FALSE;
    apply(t->topLevelItem(nItem));
    return TRUE;
}

UINT CListCtrl::GetItemState(int nItem, UINT nMask) const
{
    auto* t = TreeOf(m_widget);
    if (t == nullptr || nItem < 0 || nItem >= t->topLevelItemCount())
        return 0;
    QTreeWidgetItem* it = t->topLevelItem(nItem);
    UINT s = 0;
    if (it->isSelected())
        s |= LVIS_SELECTED;
    if (t->currentItem() == it)
        s |= LVIS_FOCUSED;
    return s & nMask;
}

int CListCtrl::GetSelectionMark() const
{
    auto* t = TreeOf(m_widget);
    if (t == nullptr || t->currentItem() == nullptr)
        return -1;
    // The current item stands in for the mark, whether it is selected or not.
    return t->indexOfTopLevelItem(t->currentItem());
}

int CListCtrl::GetSelectedCount() const
{
    auto* t = TreeOf(m_widget);
    return t ? static_cast<int>(t->selectedItems().size()) : 0;
}

BOOL CListCtrl::EnsureVisible(int nItem, BOOL)
{
    auto* t = TreeOf(m_widget);
    if (t == nullptr || nItem < 0 || nItem >= t->topLevelItemCount())
        return FALSE;
    t->scrollToItem(t->topLevelItem(nItem));
    return TRUE;
}

BOOL CListCtrl::SetColumnWidth(int nCol, int cx)
{
    auto* t = TreeOf(m_widget);
    if (t == nullptr || nCol < 0 || nCol >= t->columnCount())
        return FALSE;
    t->setColumnWidth(nCol, cx);
    return TRUE;
}

int CListCtrl::GetColumnWidth(int nCol) const
{
    auto* t = TreeOf(m_widget);
    return t && nCol >= 0 && nCol < t->columnCount() ? t->columnWidth(nCol) : 0;
}
