// Dialogs as the user sees them: dialog units from the dialog's font, combo boxes of the three
// styles, static mnemonics, edit styles and the code page, list tab stops, resizable dialogs,
// system colours and view painting.
#include "afxwin.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFontInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace {

constexpr UINT IDD_LAYOUT = 60101;
constexpr int IDC_LABEL_NAME = 1101;
constexpr int IDC_NAME = 1102;
constexpr int IDC_LABEL_SKIP = 1103;
constexpr int IDC_DISABLED = 1104;
constexpr int IDC_KIND = 1105;
constexpr int IDC_PLAIN = 1106;
constexpr int IDC_AMP = 1107;
constexpr int IDC_WORDS = 1108;
constexpr int IDC_EDITABLE = 1109;
constexpr int IDC_LIST = 1110;
constexpr int IDC_LOG = 1111;
constexpr int IDC_WRAP = 1112;

const CDialogTemplateRegistration g_layout(
    IDD_LAYOUT, CDialogTemplate("Layout", 240, 200)
                    .Font("MS Sans Serif", 8)
                    .LText("&Name:", IDC_LABEL_NAME, 5, 7, 40, 8)
                    .Edit(IDC_NAME, 50, 5, 80, 12)
                    .LText("&Kind:", IDC_LABEL_SKIP, 5, 23, 40, 8)
                    .Edit(IDC_DISABLED, 50, 21, 80, 12, WS_DISABLED)
                    .ComboBox(IDC_KIND, 50, 37, 80, 60, CBS_DROPDOWNLIST)
                    .LText("A&&B", IDC_AMP, 5, 55, 40, 8)
                    .LText("50 & more", IDC_PLAIN, 5, 65, 40, 8, SS_NOPREFIX)
                    .ComboBox(IDC_WORDS, 140, 5, 90, 70, CBS_SIMPLE | CBS_SORT | WS_VSCROLL)
                    .ComboBox(IDC_EDITABLE, 140, 80, 90, 50, CBS_DROPDOWN)
                    .ListBox(IDC_LIST, 5, 80, 120, 40, LBS_USETABSTOPS)
                    .Edit(IDC_LOG, 5, 125, 110, 40, ES_MULTILINE | WS_HSCROLL | WS_VSCROLL)
                    .Edit(IDC_WRAP, 120, 125, 110, 40, ES_MULTILINE)
                    .DefPushButton("OK", IDOK, 130, 180, 50, 14)
                    .PushButton("Cancel", IDCANCEL, 185, 180, 50, 14));

struct CLayoutDlg {
    CLayoutDlg()
    {
        EXPECT_TRUE(dlg.Create(IDD_LAYOUT));
        QWidget* w = dlg.GetWidget();
        w->activateWindow();
        QApplication::processEvents();
    }
    ~CLayoutDlg() { dlg.DestroyWindow(); }
    template <class T>
    T* Widget(int id)
    {
        CWnd* p = dlg.GetDlgItem(id);
        return p ? dynamic_cast<T*>(p->GetWidget()) : nullptr;
    }
    CDialog dlg;
};

void Key(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(w, &release);
}

void Type(QWidget* w, const QString& text)
{
    for (QChar c : text)
        Key(w, 0, Qt::NoModifier, QString(c));
}

}  // namespace

TEST(DialogLayout, UnitsComeFromTheDialogsFont)
{
    EXPECT_EQ(AfxInstalledFontFace("MS Sans Serif"), CString("Liberation Sans"));
    EXPECT_EQ(AfxInstalledFontFace("ms shell dlg"), CString("Liberation Sans"));
    EXPECT_EQ(AfxInstalledFontFace("Courier New"), CString("Liberation Mono"));
    EXPECT_EQ(AfxInstalledFontFace("Verdana"), CString("DejaVu Sans"));
    EXPECT_EQ(AfxInstalledFontFace("Frutiger"), CString("Frutiger"));

    // "MS Sans Serif" 8 is drawn with its metric twin, 11 pixels high on a 96-dpi screen.
    const QFont font = AfxDialogQFont("MS Sans Serif", 8);
    EXPECT_EQ(QFontInfo(font).family(), QString("Liberation Sans"));
    EXPECT_EQ(font.pixelSize(), 11);
    const CSize base = AfxDialogBaseUnits(font);
    const QFontMetrics fm(font);
    EXPECT_EQ(base.cx, (fm.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") + 26) / 52);
    EXPECT_EQ(base.cy, fm.height());

    CLayoutDlg d;
    EXPECT_EQ(d.dlg.GetDialogBaseUnits(), base);
    // The dialog: 240 x 200 units; a control: its template rectangle.
    EXPECT_EQ(d.dlg.GetWidget()->size(), QSize((240 * base.cx + 2) / 4, (200 * base.cy + 4) / 8));
    CRect rc(50, 5, 130, 17);
    d.dlg.MapDialogRect(&rc);
    EXPECT_EQ(d.Widget<QLineEdit>(IDC_NAME)->geometry(), QRect(rc.left, rc.top, rc.Width(), rc.Height()));
    // A dialog without a thick frame keeps its size from the user, not from the program.
    EXPECT_EQ(d.dlg.GetWidget()->minimumSize(), d.dlg.GetWidget()->maximumSize());
    d.dlg.SetWindowPos(nullptr, 0, 0, 300, 250, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(d.dlg.GetWidget()->frameGeometry().size(), QSize(300, 250));
}

TEST(DialogLayout, DropDownKeepsItsClosedHeightAndOpensToTheTemplatesLength)
{
    CLayoutDlg d;
    auto* kind = d.Widget<QComboBox>(IDC_KIND);
    ASSERT_NE(kind, nullptr);
    CRect rc(50, 37, 130, 97);
    d.dlg.MapDialogRect(&rc);
    // The closed box: the height the system gives it for its font.
    EXPECT_EQ(kind->height(), QFontMetrics(kind->font()).height() + 8);
    auto* combo = static_cast<CComboBox*>(d.dlg.GetDlgItem(IDC_KIND));
    for (int i = 0; i < 30; ++i) {
        CString s;
        s.Format("Item %02d", i);
        combo->AddString(s);
    }
    combo->ShowDropDown(TRUE);
    QApplication::processEvents();
    QListView* view = qobject_cast<QListView*>(kind->view());
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->isVisible());
    // The list takes the rest of the template's rectangle, in whole rows, below the box.
    const int room = rc.Height() - kind->height();
    const int row = view->sizeHintForRow(0);
    EXPECT_EQ(kind->maxVisibleItems(), (room - 2 * view->frameWidth()) / row);
    EXPECT_LE(view->window()->height(), room);
    EXPECT_GT(view->window()->height(), room - 2 * row);
    EXPECT_GE(view->window()->mapToGlobal(QPoint(0, 0)).y(), kind->mapToGlobal(QPoint(0, kind->height())).y() - 1);
    combo->ShowDropDown(FALSE);

    // An editable drop-down edits; a drop-down list does not. Neither completes on its own.
    EXPECT_FALSE(kind->isEditable());
    auto* editable = d.Widget<QComboBox>(IDC_EDITABLE);
    ASSERT_TRUE(editable->isEditable());
    EXPECT_EQ(editable->completer(), nullptr);
    // Moving a drop-down sets its whole rectangle: the closed height stays natural.
    d.dlg.GetDlgItem(IDC_EDITABLE)->MoveWindow(10, 10, 100, 200);
    EXPECT_EQ(editable->height(), QFontMetrics(editable->font()).height() + 8);
}

TEST(DialogLayout, SimpleComboShowsItsEditAboveItsList)
{
    CLayoutDlg d;
    auto* words = d.Widget<QComboBox>(IDC_WORDS);
    ASSERT_NE(words, nullptr);
    auto* combo = static_cast<CComboBox*>(d.dlg.GetDlgItem(IDC_WORDS));
    for (const char* w : {"pear", "apple", "fig", "kiwi"})
        combo->AddString(w);
    combo->SetCurSel(2);
    QListView* list = words->findChild<QListView*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(list, nullptr);
    CRect rc(140, 5, 230, 75);
    d.dlg.MapDialogRect(&rc);
    // Edit on top, list below it, inside the template's rectangle; whole rows only.
    EXPECT_TRUE(list->isVisibleTo(words));
    EXPECT_EQ(words->lineEdit()->geometry().top(), 0);
    EXPECT_EQ(list->geometry().top(), words->lineEdit()->geometry().bottom() + 1);
    EXPECT_LE(words->height(), rc.Height());
    EXPECT_EQ(list->height(), AfxIntegralListHeight(list, rc.Height() - words->lineEdit()->height()));
    // The list shows the selection the program made (with the box's signals blocked).
    EXPECT_EQ(list->currentIndex().row(), 2);
    EXPECT_EQ(words->lineEdit()->text(), QString("kiwi"));
    // A click in the list selects the entry, as the user's choice.
    combo->ShowDropDown(TRUE);  // nothing drops
    EXPECT_FALSE(words->view()->isVisible());
    const QRect first = list->visualRect(list->model()->index(0, 0));
    QMouseEvent press(QEvent::MouseButtonPress, first.center(), list->viewport()->mapToGlobal(first.center()),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, first.center(), list->viewport()->mapToGlobal(first.center()),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &release);
    EXPECT_EQ(combo->GetCurSel(), 0);
    CString text;
    combo->GetWindowText(text);
    EXPECT_EQ(text, CString("apple"));
}

TEST(DialogLayout, LabelMnemonicsMoveTheFocusToTheNextControl)
{
    CLayoutDlg d;
    ASSERT_EQ(QApplication::activeWindow(), d.dlg.GetWidget());
    auto* name = d.Widget<QLineEdit>(IDC_NAME);
    name->setText("Ada");
    d.dlg.GetDlgItem(IDOK)->SetFocus();
    // Alt+N: the edit after "&Name:" gets the focus with its text selected.
    Key(QApplication::focusWidget(), Qt::Key_N, Qt::AltModifier, "n");
    EXPECT_EQ(QApplication::focusWidget(), name);
    EXPECT_EQ(name->selectedText(), QString("Ada"));
    // Alt+K: the edit after "&Kind:" is disabled, so the focus goes to the combo box after it.
    Key(QApplication::focusWidget(), Qt::Key_K, Qt::AltModifier, "k");
    EXPECT_EQ(QApplication::focusWidget(), d.Widget<QComboBox>(IDC_KIND));

    // "&&" shows one "&"; SS_NOPREFIX shows the text as it stands. Both keep their text.
    auto* amp = d.Widget<QLabel>(IDC_AMP);
    auto* plain = d.Widget<QLabel>(IDC_PLAIN);
    EXPECT_NE(amp->buddy(), nullptr);
    EXPECT_EQ(plain->buddy(), nullptr);
    CString text;
    d.dlg.GetDlgItemText(IDC_PLAIN, text);
    EXPECT_EQ(text, CString("50 & more"));
    const QFontMetrics fm(amp->font());
    EXPECT_EQ(fm.size(Qt::TextShowMnemonic, amp->text()).width(), fm.horizontalAdvance("A&B"));
    // The underline is drawn: the label with a mnemonic paints differently from its plain text.
    auto paint = [](QLabel* l) {
        QImage img(l->size(), QImage::Format_RGB32);
        img.fill(Qt::white);
        l->render(&img);
        return img;
    };
    auto* label = d.Widget<QLabel>(IDC_LABEL_NAME);
    const QImage underlined = paint(label);
    label->setBuddy(nullptr);
    label->setText("Name:");
    EXPECT_NE(paint(label), underlined);
}

TEST(DialogLayout, ListTabStopsAreInDialogUnitsOfTheListsFont)
{
    CLayoutDlg d;
    auto* list = static_cast<CListBox*>(d.dlg.GetDlgItem(IDC_LIST));
    auto* widget = d.Widget<QListWidget>(IDC_LIST);
    QFont bold("Liberation Sans");
    bold.setPixelSize(15);
    bold.setBold(true);
    widget->setFont(bold);
    EXPECT_TRUE(list->SetTabStops(15));
    list->AddString("1\tX");
    list->AddString("X");
    const int stop = (15 * AfxDialogBaseUnits(bold).cx + 2) / 4;
    QApplication::processEvents();
    // The first dark pixel of each row: the tabbed "X" starts one stop to the right of the plain one.
    const QImage img = widget->viewport()->grab().toImage();
    auto firstInk = [&](int row) {
        const QRect r = widget->visualItemRect(widget->item(row));
        for (int x = r.left(); x <= r.right(); ++x)
            for (int y = r.top(); y <= r.bottom(); ++y)
                if (qGray(img.pixel(x, y)) < 100 && (row != 0 || x > r.left() + stop / 2))
                    return x;
        return -1;
    };
    const int tabbed = firstInk(0), plain = firstInk(1);
    ASSERT_GE(plain, 0);
    EXPECT_NEAR(tabbed - plain, stop, 1);

    // Without the style there are no tab stops to set.
    CListBox other;
    ASSERT_TRUE(other.Create(WS_VISIBLE, CRect(0, 0, 50, 50), &d.dlg, 1200));
    EXPECT_FALSE(other.SetTabStops(15));
}

TEST(DialogLayout, MultiLineEditWithHorizontalScrollingDoesNotWrap)
{
    CLayoutDlg d;
    const CString longLine = "06-14-24 09:30:01\tOpen failed but debugging: COM7: baud=9600 parity=N data=8 stop=1";
    d.dlg.SetDlgItemText(IDC_LOG, longLine);
    d.dlg.SetDlgItemText(IDC_WRAP, longLine);
    auto* log = d.Widget<QPlainTextEdit>(IDC_LOG);
    auto* wrap = d.Widget<QPlainTextEdit>(IDC_WRAP);
    QApplication::processEvents();
    EXPECT_EQ(log->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(log->document()->firstBlock().layout()->lineCount(), 1);
    EXPECT_EQ(log->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_GT(wrap->document()->firstBlock().layout()->lineCount(), 1);
    EXPECT_EQ(wrap->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // Tabs stop every eight average characters, as in the system's edit.
    EXPECT_EQ(log->tabStopDistance(), 8 * AfxDialogBaseUnits(log->font()).cx);
}

TEST(DialogLayout, EditStylesAndTheCodePage)
{
    CDialog host;
    ASSERT_TRUE(host.Create(0));
    struct Case {
        DWORD style;
        const char* typed;  // UTF-8
        const char* shown;  // UTF-8
    };
    const Case cases[] = {
        {ES_UPPERCASE, "caf\xC3\xA9 \xC5\x82x", "CAF\xC3\x89 X"},  // "ł" refused, the rest kept
        {ES_LOWERCASE, "ABC\xC3\x89", "abc\xC3\xA9"},
        {ES_NUMBER, "1a2", "12"},
        {0, "\xE2\x82\xAC \xC5\x82", "\xE2\x82\xAC "},  // the euro sign is in the code page
        {ES_MULTILINE, "a\xC5\x82" "b", "ab"},
        {ES_MULTILINE | ES_UPPERCASE, "ab", "AB"},
    };
    int id = 2000;
    for (const Case& c : cases) {
        CEdit edit;
        ASSERT_TRUE(edit.Create(c.style | WS_VISIBLE, CRect(0, 0, 100, 40), &host, static_cast<UINT>(++id)));
        Type(edit.GetWidget(), QString::fromUtf8(c.typed));
        CString text;
        edit.GetWindowText(text);
        EXPECT_EQ(ToQt(text), QString::fromUtf8(c.shown)) << c.style << " " << c.typed;
        edit.DestroyWindow();
    }

    // The limit, a paste the code page cannot hold, read-only and password.
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_VISIBLE, CRect(0, 0, 100, 20), &host, 2100));
    edit.SetLimitText(3);
    Type(edit.GetWidget(), "abcd");
    CString text;
    edit.GetWindowText(text);
    EXPECT_EQ(text, CString("abc"));
    edit.SetWindowText("");
    QApplication::clipboard()->setText(QString::fromUtf8("\xC5\x82\xC3\xB3"));
    Key(edit.GetWidget(), Qt::Key_V, Qt::ControlModifier);
    edit.GetWindowText(text);
    EXPECT_EQ(text, CString(""));
    edit.SetReadOnly(TRUE);
    Type(edit.GetWidget(), "x");
    edit.GetWindowText(text);
    EXPECT_EQ(text, CString(""));
    CEdit password;
    ASSERT_TRUE(password.Create(ES_PASSWORD | WS_VISIBLE, CRect(0, 0, 100, 20), &host, 2101));
    EXPECT_EQ(qobject_cast<QLineEdit*>(password.GetWidget())->echoMode(), QLineEdit::Password);

    // A multi-line edit counts a line break as two characters against its limit.
    CEdit multi;
    ASSERT_TRUE(multi.Create(ES_MULTILINE | ES_WANTRETURN | WS_VISIBLE, CRect(0, 0, 100, 40), &host, 2102));
    multi.SetLimitText(4);
    Type(multi.GetWidget(), "ab");
    Key(multi.GetWidget(), Qt::Key_Return, Qt::NoModifier, "\r");
    Type(multi.GetWidget(), "cd");
    multi.GetWindowText(text);
    EXPECT_EQ(text, CString("ab\n"));
    host.DestroyWindow();
}

TEST(DialogLayout, ARefusedCharacterReachesNoWindowAsWmChar)
{
    class CCharProbe : public CDialog
    {
    public:
        BOOL PreTranslateMessage(MSG* pMsg) override
        {
            if (pMsg->message == WM_CHAR)
                chars.push_back(static_cast<char>(pMsg->wParam));
            return FALSE;
        }
        std::vector<char> chars;
    } host;
    ASSERT_TRUE(host.Create(0));
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_VISIBLE, CRect(0, 0, 100, 20), &host, 2200));
    edit.SetWindowText("keep");
    edit.SetSel(4, 4);
    Type(edit.GetWidget(), QString::fromUtf8("\xC5\x82\xC3\xA9"));  // "łé"
    CString text;
    edit.GetWindowText(text);
    EXPECT_EQ(text, CString("keep\xE9"));
    EXPECT_EQ(host.chars, std::vector<char>{'\xE9'});
    host.DestroyWindow();
}

namespace {

constexpr UINT IDD_SIZABLE = 60102;
constexpr int IDC_SIZABLE_LIST = 1301;

const CDialogTemplateRegistration g_sizable(
    IDD_SIZABLE, CDialogTemplate("Sizable", 160, 100)
                     .Style(CDialogTemplate::kDefaultStyle | WS_THICKFRAME)
                     .ListBox(IDC_SIZABLE_LIST, 7, 7, 146, 64, LBS_NOINTEGRALHEIGHT)
                     .DefPushButton("OK", IDOK, 103, 79, 50, 14));

// Lays its controls out on every size: the list fills the top, OK stays at the bottom right.
class CSizableDlg : public CDialog
{
public:
    CSizableDlg() : CDialog(IDD_SIZABLE) {}
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        CRect rc;
        GetWindowRect(&rc);
        m_minimum = rc.Size();
        return TRUE;
    }
    void OnSize(UINT nType, int cx, int cy) override
    {
        CDialog::OnSize(nType, cx, cy);
        ++sizes;
        CWnd* list = GetDlgItem(IDC_SIZABLE_LIST);
        CWnd* ok = GetDlgItem(IDOK);
        if (!list || !ok)
            return;
        CRect button;
        ok->GetWindowRect(&button);
        ok->MoveWindow(cx - 10 - button.Width(), cy - 10 - button.Height(), button.Width(), button.Height());
        list->MoveWindow(10, 10, cx - 20, cy - 30 - button.Height());
    }
    void OnGetMinMaxInfo(MINMAXINFO* lpMMI) override
    {
        if (m_minimum.cx > 0)
            lpMMI->ptMinTrackSize = POINT{m_minimum.cx, m_minimum.cy};
    }
    CSize m_minimum;
    int sizes = 0;
};

}  // namespace

TEST(DialogLayout, ResizableDialogLaysItsControlsOutInOnSize)
{
    CSizableDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_SIZABLE));
    QWidget* w = dlg.GetWidget();
    QApplication::processEvents();
    EXPECT_GT(dlg.sizes, 0);
    // The minimum tracking size the dialog gave: its first size.
    EXPECT_EQ(w->minimumSize(), QSize(dlg.m_minimum.cx, dlg.m_minimum.cy) - (w->frameGeometry().size() - w->size()));
    EXPECT_NE(w->minimumSize(), w->maximumSize());
    w->resize(w->width() + 100, w->height() + 60);
    QApplication::processEvents();
    QWidget* ok = dlg.GetDlgItem(IDOK)->GetWidget();
    QWidget* list = dlg.GetDlgItem(IDC_SIZABLE_LIST)->GetWidget();
    EXPECT_EQ(ok->geometry().right(), w->width() - 11);
    EXPECT_EQ(ok->geometry().bottom(), w->height() - 11);
    EXPECT_EQ(list->width(), w->width() - 20);
    EXPECT_EQ(list->geometry().bottom(), ok->geometry().top() - 11);
    // The user cannot make it smaller than the minimum.
    w->resize(10, 10);
    EXPECT_EQ(w->size(), w->minimumSize());
    dlg.DestroyWindow();
}

TEST(DialogLayout, SystemColoursFollowThePalette)
{
    const QPalette saved = QApplication::palette();
    QPalette p = saved;
    p.setColor(QPalette::Base, QColor(250, 240, 230));
    p.setColor(QPalette::Text, QColor(10, 20, 30));
    p.setColor(QPalette::Highlight, QColor(0, 90, 180));
    QApplication::setPalette(p);
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(250, 240, 230));
    EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), RGB(10, 20, 30));
    EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), RGB(0, 90, 180));
    ASSERT_NE(GetSysColorBrush(COLOR_WINDOW), nullptr);
    EXPECT_EQ(GetSysColorBrush(COLOR_WINDOW)->m_color, RGB(250, 240, 230));
    EXPECT_EQ(GetSysColor(99), 0u);
    EXPECT_EQ(GetSysColorBrush(-1), nullptr);

    // A view is erased with the window colour before it draws.
    class CDotView : public CView
    {
    public:
        void OnDraw(CDC* pDC) override { pDC->SetPixel(1, 1, RGB(255, 0, 0)); }
    };
    auto* view = new CDotView;
    ASSERT_TRUE(view->Create(nullptr, "", WS_VISIBLE, CRect(0, 0, 40, 30), nullptr, 1));
    const QImage img = view->GetWidget()->grab().toImage();
    EXPECT_EQ(img.pixel(1, 1), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(20, 20), qRgb(250, 240, 230));
    view->DestroyWindow();
    QApplication::setPalette(saved);
}

TEST(DialogLayout, DrawEdgeUsesTheThreeDColoursAndKeepsTheBackground)
{
    CRecordingDC dc;
    dc.SetBkColor(RGB(1, 2, 3));
    CRect rc(0, 0, 20, 10);
    EXPECT_TRUE(dc.DrawEdge(&rc, EDGE_SUNKEN, BF_RECT | BF_ADJUST));
    EXPECT_EQ(rc, CRect(2, 2, 18, 8));
    EXPECT_EQ(dc.GetBkColor(), RGB(1, 2, 3));
    // Outer line: shadow at the top, highlight at the bottom; inner: dark shadow, light.
    auto fillAt = [&](int left, int top, int width, int height) -> COLORREF {
        for (const CDrawOp& op : dc.m_ops)
            if (op.kind == CDrawOp::Fill && op.logical == CRect(left, top, left + width, top + height))
                return op.brushColor;
        return 0xFFFFFFFF;
    };
    EXPECT_EQ(fillAt(0, 0, 20, 1), GetSysColor(COLOR_3DSHADOW));
    EXPECT_EQ(fillAt(0, 9, 20, 1), GetSysColor(COLOR_3DHILIGHT));
    EXPECT_EQ(fillAt(1, 1, 18, 1), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(fillAt(1, 8, 18, 1), GetSysColor(COLOR_3DLIGHT));
}
