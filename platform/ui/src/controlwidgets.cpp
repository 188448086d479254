/*
 * Qt widgets made to act like the Windows system's static texts, edits, list boxes and combo
 * boxes, driven by the system's style bits. Typed, pasted and composed text is judged by
 * CEditInputRules before it enters an edit; the line edit also has a validator on the resulting
 * text, while the multi-line edit sends accepted input through Insert(). List boxes and combo
 * boxes keep the height asked for in SetControlRect() and work out their real size from it again
 * when font or style changes. A combo box is either a closed box with a popup or, for CBS_SIMPLE,
 * an edit laid out above a permanent list.
 */
#include "controlwidgets.h"

#include "ui/font.h"
#include "ui/text.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QInputMethodEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QListView>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QScrollBar>
#include <QTextBlock>
#include <QValidator>

namespace {

// Case folding of ES_UPPERCASE / ES_LOWERCASE, one character for one (the code page's pairs).
QString FoldCase(const QString& text, DWORD dwStyle)
{
    // A folded character is kept only if it still fits the code page: with ES_UPPERCASE "é"
    // becomes "É", but "µ" stays, because its capital is a Greek letter outside Windows-1252. With
    // both bits set, upper case wins. The length does not change.
    QString out = text;
    for (QChar& c : out) {
        const QChar folded = (dwStyle & ES_UPPERCASE) ? c.toUpper() : (dwStyle & ES_LOWERCASE) ? c.toLower() : c;
        if (AfxFitsWindows1252(QString(folded)))
            c = folded;
    }
    return out;
}

// A key with Ctrl, Alt or Meta is a command, not typing.
bool IsPlainKey(const QKeyEvent* e)
{
    return (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == 0;
}

// Backspace, Tab, Enter, Escape and Delete can also carry text in a key event, as control
// characters. They count as not typed here, so the callers leave them to their own key handling or
// the base class.
bool IsTypedText(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    return !text.isEmpty();
}

// The whole text of a line edit as typing would leave it: the limit, ES_NUMBER and the code
// page. (Case folding happens at the key.)
class CLineEditValidator : public QValidator
{
public:
    CLineEditValidator(const CEditInputRules& rules, QObject* parent) : QValidator(parent), m_rules(rules) {}
    State validate(QString& input, int&) const override
    {
        // A limit of 0 or less means no limit. The verdict is on the whole resulting text, so with
        // a limit of 5 a sixth character is Invalid, and a paste that is too long is refused
        // whole, not cut.
        if (m_rules.m_nLimit > 0 && input.size() > m_rules.m_nLimit)
            return Invalid;
        if ((m_rules.m_dwStyle & ES_NUMBER) != 0)
            for (QChar c : input)
                if (!c.isDigit())
                    return Invalid;
        return AfxFitsWindows1252(input) ? Acceptable : Invalid;
    }

private:
    // A reference, so that a limit or style changed later in the edit's rules counts at once. The
    // rules must live as long as validation can happen; CAfxLineEdit passes its own member and is
    // the validator's parent.
    const CEditInputRules& m_rules;
};

// Drop-down lists open below the box with the template's length, as the system's do.
class CDropDownStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        // With 0 the list drops as a plain list and honours setMaxVisibleItems(), which
        // CAfxComboBox::showPopup() relies on for the length.
        if (hint == SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

QStyle* DropDownStyle()
{
    // QWidget::setStyle() takes no ownership, so one style serves the drop-down boxes and belongs
    // to the application object. The QPointer turns null when that object deletes it, and the next
    // call builds a new one. The base style is made by name because a proxy would take ownership
    // of a style object passed to it.
    static QPointer<QStyle> style;
    if (!style) {
        style = new CDropDownStyle(QApplication::style()->name());
        style->setParent(qApp);
    }
    return style;
}

}  // namespace

// ---- focus --------------------------------------------------------------------------------------

QWidget* AfxNextTabControl(QWidget* pWidget)
{
    QWidget* parent = pWidget ? pWidget->parentWidget() : nullptr;
    if (parent == nullptr)
        return nullptr;
    const QObjectList& kids = parent->children();
    const qsizetype at = kids.indexOf(pWidget);
    // Goes round the siblings in child order, starting after pWidget and leaving it out: with four
    // children and pWidget at 2, the order is 3, 0, 1. Children without a valid "afxID" property
    // are passed over.
    for (qsizetype k = 1; k < kids.size(); ++k) {
        auto* w = qobject_cast<QWidget*>(kids[(at + k) % kids.size()]);
        if (w == nullptr || !w->property("afxID").isValid() || w->isWindow())
            continue;
        // Visibility is asked relative to the parent, so the search also works while the parent
        // itself is not yet shown.
        if (!w->isVisibleTo(parent) || !w->isEnabled() || (w->focusPolicy() & Qt::TabFocus) == 0)
            continue;
        return w;
    }
    return nullptr;
}

// Null is accepted, so the result of AfxNextTabControl() can be passed straight in. The text is
// selected explicitly because setFocus() sends no focus event to a widget that already has the
// focus.
void AfxFocusControl(QWidget* pWidget)
{
    if (pWidget == nullptr)
        return;
    pWidget->setFocus(Qt::ShortcutFocusReason);
    if (auto* e = qobject_cast<QLineEdit*>(pWidget))
        e->selectAll();
    else if (auto* c = qobject_cast<QComboBox*>(pWidget); c && c->lineEdit())
        c->lineEdit()->selectAll();
}

int AfxIntegralListHeight(const QAbstractItemView* pView, int nHeight)
{
    // The row height comes from the style for a sample text, not from an entry, so an empty list
    // can be measured too.
    QStyleOptionViewItem opt;
    opt.initFrom(pView);
    opt.font = pView->font();
    opt.fontMetrics = QFontMetrics(opt.font);
    opt.features = QStyleOptionViewItem::HasDisplay;
    opt.text = QStringLiteral("Xg");
    opt.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    const int row = std::max(1, pView->style()->sizeFromContents(QStyle::CT_ItemViewItem, &opt, QSize(), pView).height());
    const int frame = 2 * pView->frameWidth();
    // Rounds down to whole rows, but to one at least. With a frame of 2 and rows of 16, a height
    // of 100 gives 6 rows and 98 pixels, while 10 gives one row and 18 pixels, more than was asked
    // for.
    const int rows = std::max(1, (nHeight - frame) / row);
    return frame + rows * row;
}

// ---- static texts -------------------------------------------------------------------------------

CAfxLabel::CAfxLabel(const QString& text, DWORD dwStyle, QWidget* parent) : QLabel(parent)
{
    // Markup in the text is shown as it stands and not read as rich text.
    setTextFormat(Qt::PlainText);
    const DWORD type = dwStyle & SS_TYPEMASK;
    const Qt::Alignment h = type == SS_CENTER ? Qt::AlignHCenter : type == SS_RIGHT ? Qt::AlignRight : Qt::AlignLeft;
    setAlignment(h | Qt::AlignTop);
    // The system breaks the text of the three aligned styles at word ends.
    setWordWrap(type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT);
    // With a buddy QLabel shows "&x" as an underlined x and "&&" as "&", and grabs Alt+x; the
    // label is its own buddy, so that the target is found when the key comes.
    if ((dwStyle & SS_NOPREFIX) == 0)
        setBuddy(this);
    setText(text);
}

bool CAfxLabel::event(QEvent* e)
{
    // QLabel would hand the focus to its buddy, which is the label itself, so the shortcut is
    // taken here. If no control follows, the key is still used up and nothing gets the focus.
    if (e->type() == QEvent::Shortcut) {
        AfxFocusControl(AfxNextTabControl(this));
        return true;
    }
    return QLabel::event(e);
}

// ---- edits --------------------------------------------------------------------------------------

BOOL CEditInputRules::Accept(QString& text) const
{
    // The order matters. The code page test comes first, so of the many Unicode digits isDigit()
    // knows, ES_NUMBER lets through just 0 to 9. Folding comes last, so a refused text is left
    // unchanged. The limit is not tested here, since it depends on the text already in the edit.
    if (!AfxFitsWindows1252(text))
        return FALSE;
    if ((m_dwStyle & ES_NUMBER) != 0)
        for (QChar c : text)
            if (!c.isDigit())
                return FALSE;
    text = FoldCase(text, m_dwStyle);
    return TRUE;
}

CAfxLineEdit::CAfxLineEdit(DWORD dwStyle, QWidget* parent) : QLineEdit(parent), m_rules(dwStyle)
{
    setReadOnly((dwStyle & ES_READONLY) != 0);
    if (dwStyle & ES_PASSWORD)
        setEchoMode(QLineEdit::Password);
    // The low two bits hold the alignment as a number, not as flags, so they are compared as a
    // whole.
    const DWORD align = dwStyle & 3;
    setAlignment(align == ES_CENTER ? Qt::AlignHCenter : align == ES_RIGHT ? Qt::AlignRight : Qt::AlignLeft);
    setValidator(new CLineEditValidator(m_rules, this));
}

void CAfxLineEdit::keyPressEvent(QKeyEvent* e)
{
    if (!isReadOnly()) {
        QString text = e->text();
        if (IsTypedText(text)) {
            // Tested before QLineEdit sees the key, so that a refusal can beep. The event is
            // accepted to keep the refused key from going on to the parent.
            if (!m_rules.Accept(text)) {
                QApplication::beep();
                e->accept();
                return;
            }
            if (text != e->text() && IsPlainKey(e)) {
                // A key event's text cannot be changed, so a new event carries the folded text,
                // such as "A" for a typed "a". Its accepted state is copied back, because that of
                // the original decides whether the key goes on to the parent.
                QKeyEvent folded(e->type(), e->key(), e->modifiers(), text, e->isAutoRepeat(), e->count());
                QLineEdit::keyPressEvent(&folded);
                e->setAccepted(folded.isAccepted());
                return;
            }
        } else if (e->matches(QKeySequence::Paste)) {
            // One character that does not pass refuses the whole paste. The limit is left to the
            // validator, which sees the text after the paste.
            QString pasted = QApplication::clipboard()->text();
            if (!m_rules.Accept(pasted)) {
                QApplication::beep();
                e->accept();
                return;
            }
        }
    }
    QLineEdit::keyPressEvent(e);
}

void CAfxLineEdit::inputMethodEvent(QInputMethodEvent* e)
{
    QString text = e->commitString();
    if (!text.isEmpty() && !isReadOnly() && !m_rules.Accept(text)) {
        QApplication::beep();
        // The refused commit is dropped, but the preedit text and its attributes still go to
        // QLineEdit, so that its view of the composition keeps step with the input method.
        QInputMethodEvent none(e->preeditString(), e->attributes());
        QLineEdit::inputMethodEvent(&none);
        return;
    }
    QLineEdit::inputMethodEvent(e);
}

CAfxTextEdit::CAfxTextEdit(const QString& text, DWORD dwStyle, QWidget* parent)
    : QPlainTextEdit(text, parent), m_rules(dwStyle)
{
    // The initial text went straight to the base class and is not tested against the rules.
    setReadOnly((dwStyle & ES_READONLY) != 0);
    // A horizontal scroll bar or ES_AUTOHSCROLL: lines run on; otherwise they wrap at the width.
    setLineWrapMode((dwStyle & (WS_HSCROLL | ES_AUTOHSCROLL)) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
    // The system's edit has scroll bars only when its style asks for them, and then always.
    setHorizontalScrollBarPolicy((dwStyle & WS_HSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy((dwStyle & WS_VSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // Tab moves on in a dialog, as with the system's multi-line edit; tabs stop every eight
    // average characters.
    setTabChangesFocus(true);
    setTabStopDistance(8 * AfxDialogBaseUnits(font()).cx);
}

void CAfxTextEdit::changeEvent(QEvent* e)
{
    // The tab distance is in pixels, so it has to be worked out again for a new font: an average
    // width of 6 gives 48, one of 8 gives 64.
    QPlainTextEdit::changeEvent(e);
    if (e->type() == QEvent::FontChange)
        setTabStopDistance(8 * AfxDialogBaseUnits(font()).cx);
}

int CAfxTextEdit::TextLength() const
{
    // Counts a line break as two characters, CR and LF. The document counts it as one and adds one
    // for its final block, hence the -1. For "ab" and "cd" on two lines: 6 - 1 + 1 = 6.
    const QTextDocument* doc = document();
    return static_cast<int>(doc->characterCount() - 1) + std::max(0, doc->blockCount() - 1);
}

// The way in for plain keys, Enter, committed input and pasted or dropped text. On false the text
// and the selection are unchanged.
bool CAfxTextEdit::Insert(QString text)
{
    // Pairs go first; otherwise the "\r" of a "\r\n" would become a second line break.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QString check = text;
    // Line breaks are taken out for the test, as ES_NUMBER would refuse them for not being digits.
    // The case bits are cleared in a copy of the rules because only the verdict is wanted; folding
    // is done at the insertion.
    check.remove(QLatin1Char('\n'));
    CEditInputRules rules(m_rules);
    rules.m_dwStyle &= ~static_cast<DWORD>(ES_UPPERCASE | ES_LOWERCASE);
    if (!rules.Accept(check)) {
        QApplication::beep();
        return false;
    }
    if (m_rules.m_nLimit > 0) {
        const int selected = static_cast<int>(textCursor().selectedText().size());
        // A new line break counts as two, as in TextLength(). The selection is taken off because
        // the insertion replaces it: with a limit of 10, 8 characters present and 3 of them
        // selected, 5 more fit and 6 do not.
        const int added = static_cast<int>(text.size() + text.count(QLatin1Char('\n')));
        if (TextLength() - selected + added > m_rules.m_nLimit)
            return false;  // as a single-line edit: the limit refuses quietly
    }
    insertPlainText(FoldCase(text, m_rules.m_dwStyle));
    return true;
}

void CAfxTextEdit::keyPressEvent(QKeyEvent* e)
{
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    // Ctrl+Enter passes this test and makes a new line even without ES_WANTRETURN.
    if (enter && (m_rules.m_dwStyle & ES_WANTRETURN) == 0 && (e->modifiers() & Qt::ControlModifier) == 0) {
        // Enter belongs to the dialog (its default button) unless the edit wants it.
        e->ignore();
        return;
    }
    if (!isReadOnly()) {
        const QString text = e->text();
        // Also covers text typed with Ctrl or Alt held, which does not go through Insert() below.
        if (IsTypedText(text) && !AfxFitsWindows1252(text)) {
            QApplication::beep();
            e->accept();
            return;
        }
        // Enter is inserted as "\n" with Shift held too. The base class would put a line separator
        // inside the block, which TextLength() would not count as a new line.
        if (enter || (IsPlainKey(e) && IsTypedText(text))) {
            Insert(enter ? QStringLiteral("\n") : text);
            e->accept();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(e);
}

void CAfxTextEdit::inputMethodEvent(QInputMethodEvent* e)
{
    const QString text = e->commitString();
    if (text.isEmpty() || isReadOnly()) {
        QPlainTextEdit::inputMethodEvent(e);
        return;
    }
    // The event is split: the base class gets the composition without its commit, and the
    // committed text then goes through Insert(), where the rules and the limit apply.
    QInputMethodEvent rest(e->preeditString(), e->attributes());
    QPlainTextEdit::inputMethodEvent(&rest);
    Insert(text);
}

// QPlainTextEdit calls this for both paste and drop, so overriding it brings both under the rules.
// Data without text is ignored.
void CAfxTextEdit::insertFromMimeData(const QMimeData* source)
{
    if (source != nullptr && source->hasText() && !isReadOnly())
        Insert(source->text());
}

// ---- list boxes ---------------------------------------------------------------------------------

CAfxListBox::CAfxListBox(DWORD dwStyle, QWidget* parent)
    : QListWidget(parent), m_bIntegral((dwStyle & LBS_NOINTEGRALHEIGHT) == 0)
{
    // Scroll bars only where the style asks for them, as with the system's list box.
    setVerticalScrollBarPolicy((dwStyle & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy((dwStyle & WS_HSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // The view may then measure one row for all, which agrees with the single row height
    // AfxIntegralListHeight() counts with.
    setUniformItemSizes(true);
    // The view does not own its delegate; the list box deletes it as its parent.
    if (dwStyle & LBS_USETABSTOPS)
        setItemDelegate(new CAfxTabStopDelegate(this));
}

void CAfxListBox::SetControlRect(const QRect& rc)
{
    // The height asked for is kept apart from the rounded one, so that font changes do not add up.
    // With a frame of 2, a request of 100 gives 98 for rows of 16, 82 for rows of 20, and 98 again
    // on return; starting from 82 it would stay at 82.
    m_nRequestedHeight = rc.height();
    setGeometry(rc);
    FitHeight();
}

void CAfxListBox::FitHeight()
{
    if (m_bIntegral && m_nRequestedHeight >= 0)
        resize(width(), AfxIntegralListHeight(this, m_nRequestedHeight));
}

void CAfxListBox::changeEvent(QEvent* e)
{
    // The base class goes first, so that the rows are measured after it has dealt with the new
    // font or style.
    QListWidget::changeEvent(e);
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange)
        FitHeight();
}

// ---- combo boxes --------------------------------------------------------------------------------

CAfxComboBox::CAfxComboBox(DWORD dwStyle, QWidget* parent) : QComboBox(parent)
{
    // The low two bits are a number, so the type is compared, not tested bit by bit.
    const DWORD type = dwStyle & 3;
    if (type != CBS_DROPDOWNLIST) {
        // The edit's own style: the combo box styles that concern it.
        DWORD editStyle = ES_LEFT;
        if (dwStyle & CBS_AUTOHSCROLL)
            editStyle |= ES_AUTOHSCROLL;
        if (dwStyle & CBS_UPPERCASE)
            editStyle |= ES_UPPERCASE;
        if (dwStyle & CBS_LOWERCASE)
            editStyle |= ES_LOWERCASE;
        // The combo box takes over the edit, which brings its own input rules. It must be in place
        // before the completer is cleared and before lineEdit() is used below.
        auto* edit = new CAfxLineEdit(editStyle, this);
        setLineEdit(edit);
        // The system's combo box completes nothing by itself.
        setCompleter(nullptr);
    }
    // Enter in the edit does not add the typed text to the entries.
    setInsertPolicy(QComboBox::NoInsert);
    m_bIntegral = (dwStyle & CBS_NOINTEGRALHEIGHT) == 0;
    if (type == CBS_SIMPLE) {
        lineEdit()->setFrame(true);
        m_list = new QListView(this);
        // The list shows the combo box's own model, so entries need no copying. It takes no focus,
        // which leaves the keyboard with the edit.
        m_list->setModel(model());
        m_list->setModelColumn(modelColumn());
        m_list->setFocusPolicy(Qt::NoFocus);
        m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_list->setSelectionMode(QAbstractItemView::SingleSelection);
        m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_list->setVerticalScrollBarPolicy((dwStyle & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        QObject::connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) {
            // setCurrentIndex() signals only a change, so SyncList() is called as well for a click
            // on the entry that is already current. It does not emit activated() either, so that
            // is done here for the user's choice.
            setCurrentIndex(index.row());
            SyncList();
            emit activated(index.row());
        });
        QObject::connect(this, &QComboBox::currentIndexChanged, this, [this](int) { SyncList(); });
        // Typing shows the first entry that begins with the text.
        QObject::connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
            // An empty text would match the first entry and scroll the list to the top. A match is
            // scrolled to but not selected, and without one the list stays where it is.
            if (text.isEmpty())
                return;
            for (int i = 0; i < count(); ++i)
                if (itemText(i).startsWith(text, Qt::CaseInsensitive)) {
                    m_list->scrollTo(model()->index(i, modelColumn()), QAbstractItemView::PositionAtTop);
                    break;
                }
        });
        lineEdit()->installEventFilter(this);
    } else {
        setStyle(DropDownStyle());
    }
}

void CAfxComboBox::SetControlRect(const QRect& rc)
{
    if (IsSimple()) {
        // Set before setGeometry(), whose resize event can already run LayoutSimple(). The
        // explicit call after it covers a rectangle that leaves the size as it was.
        m_nRequestedHeight = rc.height();
        setGeometry(rc);
        LayoutSimple();
        return;
    }
    // The closed box takes the system's height for its font (the text's height and 8 pixels of
    // margins and frame); the rest of the rectangle is the list's.
    const int closed = ClosedHeight();
    // A rectangle of 120 with a closed height of 24 leaves 96 for the list. One no taller than the
    // closed box leaves 0, and showPopup() then does not set the number of rows.
    m_nListHeight = std::max(0, rc.height() - closed);
    m_bPlaced = true;
    setGeometry(rc.x(), rc.y(), rc.width(), closed);
}

int CAfxComboBox::ClosedHeight() const
{
    return fontMetrics().height() + 8;
}

void CAfxComboBox::showPopup()
{
    if (IsSimple())
        return;
    if (m_nListHeight > 0) {
        // Turns the list's pixels into rows at each drop, so a changed font counts: 96 pixels with
        // a frame of 2 and rows of 16 give 5. An empty list has no row to measure, so the font's
        // height stands in.
        int row = count() > 0 ? view()->sizeHintForRow(0) : 0;
        if (row <= 0)
            row = fontMetrics().height() + 2;
        const int frame = 2 * view()->frameWidth();
        setMaxVisibleItems(std::max(1, (m_nListHeight - frame) / row));
    }
    QComboBox::showPopup();
}

void CAfxComboBox::SyncList()
{
    if (m_list == nullptr) {
        // A dropped list lights the current item (the list shows it only when it drops).
        QAbstractItemView* v = view();
        if (v == nullptr || !v->isVisible() || v->selectionModel() == nullptr)
            return;
        const int i = currentIndex();
        if (i < 0) {
            v->selectionModel()->clear();
            return;
        }
        // The popup view works below the combo box's root index, so the entry is looked up there.
        const QModelIndex index = model()->index(i, modelColumn(), rootModelIndex());
        v->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        v->scrollTo(index);
        return;
    }
    const int i = currentIndex();
    if (i < 0) {
        m_list->clearSelection();
        m_list->setCurrentIndex(QModelIndex());
        return;
    }
    const QModelIndex index = model()->index(i, modelColumn());
    // With single selection this also selects the row. It does not emit clicked(), so the click
    // handler is not called back.
    m_list->setCurrentIndex(index);
    m_list->scrollTo(index);
}

void CAfxComboBox::LayoutSimple()
{
    if (m_list == nullptr || m_bLayingOut)
        return;
    // Resizing the box and placing the edit lead back here through resizeEvent() and
    // eventFilter(); the flag ends those nested calls.
    m_bLayingOut = true;
    // Starts from the height asked for, not the current one, so repeated layouts do not shrink the
    // box.
    const int total = m_nRequestedHeight >= 0 ? m_nRequestedHeight : height();
    const int edit = std::min(total, ClosedHeight());
    int list = std::max(0, total - edit);
    // AfxIntegralListHeight() gives at least one row, which can be more than there is, hence the
    // minimum. For 120 in all and an edit of 24, rows of 16 and a frame of 2 turn 96 into 82, and
    // the box becomes 106 high.
    if (m_bIntegral && list > 0)
        list = std::min(list, AfxIntegralListHeight(m_list, list));
    // Whole rows only: the box ends with its list.
    if (height() != edit + list)
        resize(width(), edit + list);
    lineEdit()->setGeometry(0, 0, width(), edit);
    m_list->setGeometry(0, edit, width(), list);
    m_bLayingOut = false;
}

void CAfxComboBox::changeEvent(QEvent* e)
{
    QComboBox::changeEvent(e);
    if (e->type() != QEvent::FontChange && e->type() != QEvent::StyleChange)
        return;
    if (IsSimple())
        LayoutSimple();
    else if (m_bPlaced)
        resize(width(), ClosedHeight());
}

void CAfxComboBox::paintEvent(QPaintEvent* e)
{
    if (!IsSimple())
        QComboBox::paintEvent(e);  // the simple one is its edit and its list
}

void CAfxComboBox::mousePressEvent(QMouseEvent* e)
{
    if (!IsSimple())
        QComboBox::mousePressEvent(e);
}

void CAfxComboBox::resizeEvent(QResizeEvent* e)
{
    // The base class may move the edit, so the layout has to come after it. For a box without a
    // permanent list LayoutSimple() returns at once.
    QComboBox::resizeEvent(e);
    LayoutSimple();
}

bool CAfxComboBox::eventFilter(QObject* o, QEvent* e)
{
    // The combo box places its edit over the whole box on several occasions; a simple one
    // keeps it at the top.
    if (IsSimple() && o == lineEdit() && (e->type() == QEvent::Resize || e->type() == QEvent::Move)) {
        // The same height as LayoutSimple() gives the edit. An edit already in place needs no new
        // layout, and the event is passed on in either case.
        const int edit = std::min(height(), ClosedHeight());
        if (lineEdit()->geometry() != QRect(0, 0, width(), edit))
            LayoutSimple();
    }
    return QComboBox::eventFilter(o, e);
}

// ---- list tab stops -----------------------------------------------------------------------------

int CAfxTabStopDelegate::NextStop(int x, int nAveCharWidth) const
{
    // Stops are in quarters of the average character width, rounded to the nearest pixel: at a
    // width of 6, 32 units are (192 + 2) / 4 = 48 pixels.
    auto px = [nAveCharWidth](int units) { return (units * nAveCharWidth + 2) / 4; };
    if (m_stops.empty()) {
        // Without stops of its own the list has one every 32 units. The result lies strictly
        // beyond x: with a step of 48, both 48 and 50 lead to 96.
        const int step = std::max(1, px(32));
        return (x / step + 1) * step;
    }
    // The first stop beyond x is taken, so the stops have to be in ascending order.
    int last = 0;
    for (int stop : m_stops) {
        const int p = px(stop);
        if (p > x)
            return p;
        last = p;
    }
    // Past the last stop the distance of the last two repeats. At a width of 6, stops of 20 and 60
    // units lie at 30 and 90, so x = 100 leads to 150. A single stop repeats its own distance from
    // 0, and the minimum of 1 prevents a division by zero for two equal stops.
    const int prev = m_stops.size() > 1 ? px(m_stops[m_stops.size() - 2]) : 0;
    const int step = std::max(1, last - prev);
    return last + ((x - last) / step + 1) * step;
}

void CAfxTabStopDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const QString text = opt.text;
    if (!text.contains(QLatin1Char('\t'))) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // With the text emptied, the style draws the rest of the item, such as background and
    // selection; the parts are drawn over it below.
    opt.text.clear();
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    // The margin the style's own item text keeps.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget).adjusted(margin, 0, -margin, 0);
    // The style no longer draws the text, so its colour for a disabled, active or inactive item is
    // chosen here.
    const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (opt.state & QStyle::State_Active) ? QPalette::Normal
                                                                            : QPalette::Inactive;
    const bool selected = (opt.state & QStyle::State_Selected) != 0;
    painter->save();
    painter->setFont(opt.font);
    painter->setPen(opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    const QFontMetrics fm(opt.font);
    const int ave = AfxDialogBaseUnits(opt.font).cx;
    // Measured from the left edge of the text area, as NextStop() expects, so columns line up from
    // row to row.
    int x = 0;
    const QStringList parts = text.split(QLatin1Char('\t'));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        // Two tabs in a row give an empty part, which still moves on by one stop. At an average
        // width of 6 without own stops, a first part 30 pixels wide puts the second at 48.
        if (i > 0)
            x = NextStop(x, ave);
        // A part gets the space up to the right edge, and no negative width once x is past it.
        const QRect cell(area.left() + x, area.top(), std::max(0, area.width() - x), area.height());
        painter->drawText(cell, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, parts[i]);
        x += fm.horizontalAdvance(parts[i]);
    }
    painter->restore();
}
