/*
 * Builds the small panel that takes over from the hidden main frame and routes its input. Buttons,
 * menu items and keys end in SendToFrame, except the previous and next file commands, which go to
 * the application, and the exit, which OnCancel handles. OnCmdMsg answers both commands and update
 * queries, and UpdateControls puts those answers on the buttons. CMainFrame::OnCompactView creates
 * the panel on first use and shows it again later; DestroyCompactView ends it. The drawing classes
 * are separate: CColorProgressCtrl paints its segments through CMyMemDC, which copies them to its
 * target when destroyed.
 */
#include "CompactView.h"

#include "MainFrm.h"
#include "RavelinApp.h"
#include "TranscriptBrowserView.h"
#include "WrenfieldCommands.h"
#include "WaveVisualizationHandler.h"
#include "WrenfieldRes.h"
#include "afx/profile.h"
#include "ui/syscolor.h"

#include <QAbstractButton>
#include <QDialog>
#include <QEvent>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPixmap>
#include <QWindow>

#include <algorithm>

namespace {

constexpr const char* kPlacementSection = "CompactView";
constexpr int kMenuTop = 16;  // dialog units kept free for the menu bar

struct CompactButton
{
    UINT id;
    const char* text;
    int image;  // cell of the tool bar's strip
};
// One table drives the template, the icons and the updates; its order is the order on the panel.
// OnInitDialog uses the image number as an index without a check, so it must stay below the 11
// cells cut there.
const CompactButton kButtons[] = {
    {ID_FILE_OPEN, "Open", 0},          {ID_FILE_OPEN_PREVIOUS, "Open Prev", 1}, {ID_FILE_OPEN_NEXT, "Open Next", 2},
    {ID_AUDIO_LISTEN, "Play", 3},       {ID_AUDIO_SLOWER, "Slow Down", 6},      {ID_AUDIO_NEUTRAL, "Regular Speed", 7},
    {ID_AUDIO_FASTER, "Speed Up", 5},
};

CDialogTemplate CompactTemplate()
{
    // The 7 is the number of buttons and has to follow the table. They start at 4 and advance by
    // 34, so the last begins at 208 and the speed text at 246; its 48 units end at 294, inside the
    // width of 302.
    CDialogTemplate t("Wrenfield", 8 + 7 * 34 + 56, kMenuTop + 40);
    t.Style(DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX);
    int x = 4;
    for (const CompactButton& b : kButtons) {
        t.PushButton(b.text, static_cast<int>(b.id), x, kMenuTop + 4, 32, 30, WS_TABSTOP);
        x += 34;
    }
    t.LText("+0", IDC_COMPACT_SPEED, x + 4, kMenuTop + 12, 48, 14);
    return t;
}
const CDialogTemplateRegistration g_compactDlg(IDD_COMPACT_VIEW, CompactTemplate());

// The commands that go to the frame as they are.
bool IsSentToFrame(UINT nID)
{
    switch (nID) {
    case ID_FILE_OPEN:
    case ID_AUDIO_LISTEN:
    case ID_AUDIO_STOP:
    case ID_AUDIO_FASTER:
    case ID_AUDIO_SLOWER:
    case ID_AUDIO_NEUTRAL:
    case ID_AUDIO_VOLUME_UP:
    case ID_AUDIO_VOLUME_DOWN:
    case ID_AUDIO_OPTIONS:
    case ID_AUDIO_VOLUME:
    case ID_TOOLS_CORVANA_DICTIONARY:
        return true;
    default:
        // The recent file ids form one run of ten, from the first id to the first plus 9.
        return nID >= ID_FILE_MRU_FILE1 && nID <= ID_FILE_MRU_FILE1 + 9;
    }
}

// Applies an update rule to a button: enabled, and pressed for a check.
class CButtonCmdUI : public CCmdUI
{
public:
    explicit CButtonCmdUI(CWnd* pButton) : m_pButton(pButton) {}
    void Enable(BOOL bOn) override
    {
        // The base records that a rule has answered, which DoUpdate needs; otherwise it would go
        // on to ask for a handler.
        CCmdUI::Enable(bOn);
        m_pButton->EnableWindow(bOn);
    }
    void SetCheck(int nCheck) override
    {
        if (auto* b = qobject_cast<QAbstractButton*>(m_pButton->GetWidget())) {
            // Qt ignores a check on a button that is not checkable. Once it is, a click toggles it
            // by itself, and the update after each command puts the real state back.
            b->setCheckable(true);
            b->setChecked(nCheck != 0);
        }
    }
    void SetText(LPCTSTR) override {}

private:
    CWnd* m_pButton;
};

// Any press on the panel moves it, as a press on a caption does.
class CDragAnywhere : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
            auto* w = qobject_cast<QWidget*>(o);
            // The native handle is missing until the window has been created.
            if (w && w->window() && w->window()->windowHandle())
                w->window()->windowHandle()->startSystemMove();
        }
        return false;
    }
};

}  // namespace

namespace wrenfield {

// ---- the compact view ----------------------------------------------------------------------------

CCompactView::CCompactView(CMainFrame* pMainFrame, CWnd* pParent)
    : CDialogEx(IDD_COMPACT_VIEW, pParent), m_pMainFrame(pMainFrame)
{
}

CCompactView::~CCompactView()
{
    // Done here while the members the window uses still exist; they are destroyed after this body.
    DestroyWindow();
}

BOOL CCompactView::Create()
{
    // The desktop is the parent: the panel stays up while the frame is hidden.
    return CDialog::Create(IDD_COMPACT_VIEW, nullptr);
}

void CCompactView::DoDataExchange(CDataExchange* pDX)
{
    CDialogEx::DoDataExchange(pDX);
    DDX_Control(pDX, ID_FILE_OPEN, m_btnOpen);
    DDX_Control(pDX, ID_FILE_OPEN_PREVIOUS, m_btnOpenPrev);
    DDX_Control(pDX, ID_FILE_OPEN_NEXT, m_btnOpenNext);
    DDX_Control(pDX, ID_AUDIO_LISTEN, m_btnPlay);
    DDX_Control(pDX, ID_AUDIO_SLOWER, m_btnSlowDown);
    DDX_Control(pDX, ID_AUDIO_NEUTRAL, m_btnRegularSpeed);
    DDX_Control(pDX, ID_AUDIO_FASTER, m_btnSpeedUp);
    DDX_Control(pDX, IDC_COMPACT_SPEED, m_ctlSpeed);
}

BOOL CCompactView::OnInitDialog()
{
    // Comes first, because it runs DoDataExchange, and the speed field must be bound before its
    // font and text are set below.
    CDialogEx::OnInitDialog();
    // The tool bar's images, light grey as the mask colour, on the buttons in place of text.
    QImage strip = WrenfieldToolBarImages();
    for (int i = 0; i < 11; ++i) {
        QImage cell = strip.copy(i * 16, 0, 16, strip.height());
        // The mask colour is cleared before scaling, since smooth scaling blends it with its
        // neighbours and the exact comparison would then miss the edges.
        for (int y = 0; y < cell.height(); ++y)
            for (int x = 0; x < cell.width(); ++x)
                if ((cell.pixel(x, y) & 0xFFFFFF) == 0xC0C0C0)
                    cell.setPixel(x, y, 0);
        m_buttonImages.emplace_back(QPixmap::fromImage(cell.scaled(32, 30, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
    for (const CompactButton& b : kButtons) {
        CWnd* w = GetDlgItem(b.id);
        if (auto* button = w ? qobject_cast<QAbstractButton*>(w->GetWidget()) : nullptr) {
            button->setIcon(m_buttonImages[static_cast<size_t>(b.image)]);
            button->setIconSize(QSize(32, 30));
            button->setToolTip(ToQt(b.text));
            button->setText(QString());
        }
    }
    // A member, since the field goes on using the font after this method ends.
    m_textFont.CreateFont(20, 0, 0, 0, 100, 0, 0, 0, 0, 0, 0, VARIABLE_PITCH | FF_SWISS, 0, "Verdana");
    m_ctlSpeed.SetFont(&m_textFont);
    BuildMenu();
    if (QWidget* w = GetWidget()) {
        // Owned by the panel's widget. Buttons and the menu bar get no filter, as a press on them
        // must act and not move the window.
        auto* drag = new CDragAnywhere(w);
        w->installEventFilter(drag);
        for (QWidget* child : w->findChildren<QWidget*>())
            if (qobject_cast<QAbstractButton*>(child) == nullptr && qobject_cast<QMenuBar*>(child) == nullptr)
                child->installEventFilter(drag);
    }
    UpdateControls();
    return TRUE;
}

void CCompactView::BuildMenu()
{
    struct Item
    {
        UINT id;  // 0: a separator
        const char* text;
    };
    // The menus are kept in the order of the calls, which is the index GetMenu takes: 0 is File, 3
    // is View.
    auto make = [this](const char* title, std::initializer_list<Item> items) {
        auto menu = std::make_unique<CMenu>();
        menu->CreatePopupMenu();
        for (const Item& i : items)
            menu->AppendMenu(i.id ? MF_STRING : MF_SEPARATOR, i.id, i.text);
        menu->GetQMenu()->setTitle(ToQt(title));
        m_menus.push_back(std::move(menu));
    };
    // The text after a tab only shows the key; PreTranslateMessage acts on it, so both must be
    // changed together.
    make("&File", {{ID_FILE_OPEN, "&Open / Download...\tO"},
                   {ID_FILE_OPEN_PREVIOUS, "Open &Previous File"},
                   {ID_FILE_OPEN_NEXT, "Open &Next File"},
                   {0, nullptr},
                   {ID_FILE_MRU_FILE1, "Recent File"},
                   {0, nullptr},
                   {IDCANCEL, "Exit Compact &View\tV"}});
    make("&Audio", {{ID_AUDIO_LISTEN, "&Listen\tL"},
                    {ID_AUDIO_FASTER, "&Faster\tF"},
                    {ID_AUDIO_SLOWER, "&Slower\tS"},
                    {ID_AUDIO_NEUTRAL, "&Neutral\tN"},
                    {0, nullptr},
                    {ID_AUDIO_VOLUME_UP, "Volume &Up\tCtrl+U"},
                    {ID_AUDIO_VOLUME_DOWN, "Volume &Down\tCtrl+D"},
                    {0, nullptr},
                    {ID_AUDIO_OPTIONS, "&Options..."},
                    {ID_AUDIO_VOLUME, "Volume..."}});
    make("&Tools", {{ID_TOOLS_CORVANA_DICTIONARY, "Corvana Dictionary...\tG"}});
    make("&View", {{IDCANCEL, "Exit Compact &View\tV"}});
    QWidget* w = GetWidget();
    if (w == nullptr)
        return;
    m_pMenuBar = new QMenuBar(w);
    for (auto& menu : m_menus) {
        QMenu* q = menu->GetQMenu();
        m_pMenuBar->addMenu(q);
        // Each item follows the compact view's update rules as its menu drops down.
        QObject::connect(q, &QMenu::aboutToShow, w, [this, q]() { AfxUpdateMenuCommands(q, this); });
        // With w as context the connection ends when w does. Sent to the panel itself, the command
        // takes the same way through OnCmdMsg as a button's.
        QObject::connect(q, &QMenu::triggered, w, [this](QAction* a) {
            if (a->property("afxID").isValid())
                SendMessage(WM_COMMAND, a->property("afxID").toUInt(), 0);
        });
    }
    CRect rc(0, 0, 1, kMenuTop);
    MapDialogRect(&rc);
    // The bar gets at most the height of the units kept free, so it cannot cover the buttons,
    // which begin 4 units lower.
    m_pMenuBar->setGeometry(0, 0, w->width(), std::min(rc.Height(), m_pMenuBar->sizeHint().height()));
    m_pMenuBar->show();
}

CMenu* CCompactView::GetMenu(int nIndex) const
{
    return nIndex >= 0 && nIndex < static_cast<int>(m_menus.size()) ? m_menus[static_cast<size_t>(nIndex)].get() : nullptr;
}

void CCompactView::ShowCompact()
{
    if (m_pMainFrame != nullptr) {
        CString title;
        m_pMainFrame->GetWindowText(title);
        SetWindowText(title);
    }
    ShowWindow(SW_SHOW);
    SetWindowPos(&wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    UpdateControls();
}

void CCompactView::SaveCompactPlacement()
{
    WINDOWPLACEMENT wp{};
    // Windows requires the length before the call. The normal position is the restored rectangle
    // even while the panel is minimized; on failure the stored values stay as they are.
    wp.length = sizeof wp;
    if (!GetWindowPlacement(&wp))
        return;
    CAppProfile* profile = AfxGetAppProfile();
    profile->WriteProfileInt(kPlacementSection, "Left", wp.rcNormalPosition.left);
    profile->WriteProfileInt(kPlacementSection, "Top", wp.rcNormalPosition.top);
    profile->WriteProfileInt(kPlacementSection, "Right", wp.rcNormalPosition.right);
    profile->WriteProfileInt(kPlacementSection, "Bottom", wp.rcNormalPosition.bottom);
}

void CCompactView::OnCancel()
{
    // The placement is read while the panel is still up, and the frame is shown before the panel
    // goes. The object stays with the frame for the next use.
    SaveCompactPlacement();
    if (m_pMainFrame != nullptr)
        m_pMainFrame->ShowWindow(SW_RESTORE);
    CDialogEx::OnCancel();
}

void CCompactView::SendToFrame(UINT nID)
{
    if (m_pMainFrame != nullptr && m_pMainFrame->GetSafeHwnd() != nullptr)
        m_pMainFrame->SendMessage(WM_COMMAND, nID, 0);
}

BOOL CCompactView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    const bool ours = IsSentToFrame(nID) || nID == ID_FILE_OPEN_PREVIOUS || nID == ID_FILE_OPEN_NEXT || nID == IDCANCEL;
    if (!ours)
        return CDialogEx::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    if (nCode == CN_UPDATE_COMMAND_UI) {
        // With handler information the caller only asks whether the command is known, so nothing
        // is changed.
        if (pHandlerInfo != nullptr)
            return TRUE;
        auto* ui = static_cast<CCmdUI*>(pExtra);
        ui->Enable(TRUE);
        // Play follows the frame's rule (enabled and checked while the lesson plays); the
        // other items stay enabled, so their commands always reach the frame.
        if (nID == ID_AUDIO_LISTEN && m_pMainFrame != nullptr) {
            // Cleared first, so Play does not stay pressed when the frame's rule sets no check.
            ui->SetCheck(0);
            if (!m_pMainFrame->OnCmdMsg(nID, CN_UPDATE_COMMAND_UI, ui, nullptr))
                ui->Enable(FALSE);
        }
        return TRUE;
    }
    if (nCode != CN_COMMAND)
        return FALSE;
    if (pHandlerInfo != nullptr) {
        pHandlerInfo->pTarget = this;
        return TRUE;
    }
    if (nID == IDCANCEL) {
        OnCancel();
    } else if (nID == ID_FILE_OPEN_PREVIOUS || nID == ID_FILE_OPEN_NEXT) {
        if (auto* app = dynamic_cast<CRavelinApp*>(AfxGetApp())) {
            if (nID == ID_FILE_OPEN_PREVIOUS)
                app->OpenPreviousFile(CString(), CString());
            else
                app->OpenNextFile(CString(), CString());
        }
    } else {
        SendToFrame(nID);
    }
    // The frame has already run the command it was sent, so the buttons can show the new state.
    UpdateControls();
    return TRUE;
}

BOOL CCompactView::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN) {
        const bool ctrl = GetKeyState(VK_CONTROL) < 0;
        const bool shift = GetKeyState(VK_SHIFT) < 0;
        UINT id = 0;
        // Letters arrive as their capital code whatever the state of Shift. D and U need Ctrl, the
        // others refuse it; Shift+L stops, which has no button or menu item here.
        switch (pMsg->wParam) {
        case 'D': id = ctrl ? ID_AUDIO_VOLUME_DOWN : 0; break;
        case 'U': id = ctrl ? ID_AUDIO_VOLUME_UP : 0; break;
        case 'F': id = ctrl ? 0 : ID_AUDIO_FASTER; break;
        case 'S': id = ctrl ? 0 : ID_AUDIO_SLOWER; break;
        case 'N': id = ctrl ? 0 : ID_AUDIO_NEUTRAL; break;
        case 'G': id = ctrl ? 0 : ID_TOOLS_CORVANA_DICTIONARY; break;
        case 'O': id = ctrl ? 0 : ID_FILE_OPEN; break;
        case 'L': id = ctrl ? 0 : (shift ? ID_AUDIO_STOP : ID_AUDIO_LISTEN); break;
        case 'V': id = ctrl ? 0 : IDCANCEL; break;
        default: break;
        }
        if (id != 0) {
            if (id == IDCANCEL)
                OnCancel();
            else
                SendToFrame(id);
            UpdateControls();
            // Keeps the key from the dialog, which would otherwise handle it too.
            return TRUE;
        }
    } else {
        // Updates ride on the messages that pass through, with no timer, so UpdateControls has to
        // stay cheap.
        UpdateControls();
    }
    return CDialogEx::PreTranslateMessage(pMsg);
}

void CCompactView::UpdateControls()
{
    if (GetSafeHwnd() == nullptr)
        return;
    for (const CompactButton& b : kButtons) {
        if (CWnd* button = GetDlgItem(b.id)) {
            CButtonCmdUI ui(button);
            ui.m_nID = b.id;
            ui.DoUpdate(this, TRUE);
        }
    }
    int speed = 50;
    if (m_pMainFrame != nullptr && m_pMainFrame->GetBrowserView() != nullptr)
        speed = m_pMainFrame->GetBrowserView()->GetPlaybackSpeed();
    const CString text = WrenSpeedText(speed);
    // Set only on a change: this method runs very often, and setting the text each time would
    // redraw the field again and again.
    if (text != m_strSpeed) {
        m_strSpeed = text;
        m_ctlSpeed.SetWindowText(m_strSpeed);
    }
}

// ---- the memory context --------------------------------------------------------------------------

CMyMemDC::CMyMemDC(CDC* pDC, const CRect* pRect, BOOL bCopyFirst, BOOL bUsePalette)
    : CDC(pDC != nullptr && pDC->IsPrinting() ? pDC->GetPainter() : nullptr), m_pDC(pDC), m_bUsePalette(bUsePalette)
{
    // A printing target is drawn through its own painter, taken by the base; m_bMemDC stays FALSE,
    // so the destructor copies nothing.
    if (pDC == nullptr || pDC->IsPrinting())
        return;
    if (pRect != nullptr)
        m_rect = *pRect;
    else
        m_rect = CRect(0, 0, pDC->GetDeviceCaps(HORZRES), pDC->GetDeviceCaps(VERTRES));
    m_rect.NormalizeRect();
    m_bMemDC = TRUE;
    CreateCompatibleDC(pDC);
    m_bitmap.CreateCompatibleBitmap(pDC, std::max(1, m_rect.Width()), std::max(1, m_rect.Height()));
    m_oldBitmap = SelectObject(&m_bitmap);
    // Lets callers keep the target's coordinates: for a rectangle at (100, 40), drawing at (105,
    // 45) lands on (5, 5) of the bitmap.
    SetWindowOrg(m_rect.left, m_rect.top);
    // Without this copy the bitmap holds nothing of the target, so the caller must paint the whole
    // rectangle.
    if (bCopyFirst)
        BitBlt(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), pDC, m_rect.left, m_rect.top, SRCCOPY);
}

CMyMemDC::~CMyMemDC()
{
    if (!m_bMemDC)
        return;
    // Colours are true colour here: no palette to realise before the copy.
    m_pDC->BitBlt(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), this, m_rect.left, m_rect.top, SRCCOPY);
    // The bitmap member is destroyed after this body and must not be selected by then.
    SelectObject(m_oldBitmap);
}

// ---- the segmented progress bar ---------------------------------------------------------------------

BOOL CColorProgressCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    // A window of its own: it paints itself.
    return CWnd::Create(nullptr, nullptr, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

void CColorProgressCtrl::SetRange(int nLower, int nUpper)
{
    m_nLower = nLower;
    m_nUpper = nUpper;
    // A new range empties the bar, whatever the position was before.
    m_nPos = nLower;
    CProgressCtrl::SetRange32(nLower, nUpper);
    Invalidate(FALSE);
}

void CColorProgressCtrl::SetPos(int nPos)
{
    m_nPos = nPos;
    CProgressCtrl::SetPos(nPos);
    Invalidate(FALSE);
}

void CColorProgressCtrl::OnPaint()
{
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    DrawSegments(&dc, rc);
}

void CColorProgressCtrl::DrawSegments(CDC* pDC, const CRect& rcClient)
{
    if (m_nPos <= m_nLower) {
        pDC->FillSolidRect(&rcClient, GetSysColor(COLOR_BTNFACE));
        return;
    }
    // Its destructor copies the result at each return below, so even the early ones leave the
    // plain face on the target.
    CMyMemDC dc(pDC, &rcClient, FALSE, FALSE);
    dc.FillSolidRect(&rcClient, GetSysColor(COLOR_BTNFACE));
    const double h = std::abs(rcClient.Height());
    const double r = std::abs(m_nUpper - m_nLower);
    if (r <= 0)
        return;
    const double bar = m_nPos * h / r;
    const double full = m_nUpper * h / r;
    // A segment takes 4 pixels. With a range of 0 to 100, a height of 80 and position 50, the bar
    // is 40 high and has 10 of the 20 segments.
    const int n = static_cast<int>(bar * 0.25);
    if (n <= 0)
        return;
    const int m = std::max(1, static_cast<int>(full * 0.25));
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / m;
        // Segment 9 of 20 gives 0.45, so red 114 and green 141; a position beyond the range would
        // pass 255 and is held there.
        const int red = std::clamp(static_cast<int>(t * 255), 0, 255);
        // Three pixels are filled and one is left free: with the bottom at 80 the first segment
        // covers 77 to 79, the second 73 to 75.
        const CRect seg(rcClient.left, rcClient.bottom - (i + 1) * 4 + 1, rcClient.right, rcClient.bottom - i * 4);
        dc.FillSolidRect(&seg, RGB(red, 255 - red, 0));
    }
}

// ---- the frame's command ---------------------------------------------------------------------------

void CMainFrame::OnCompactView()
{
    auto* compact = dynamic_cast<CCompactView*>(m_pCompactView);
    // Created once and kept afterwards. If creation fails the object is deleted and the frame
    // stays visible, as the hiding comes last.
    if (compact == nullptr) {
        compact = new CCompactView(this);
        if (!compact->Create()) {
            delete compact;
            return;
        }
        m_pCompactView = compact;
    }
    compact->ShowCompact();
    ShowWindow(SW_HIDE);
}

void CMainFrame::DestroyCompactView()
{
    // Deleting also destroys the window. The null pointer makes a second call do nothing and lets
    // OnCompactView create a new panel.
    delete m_pCompactView;
    m_pCompactView = nullptr;
}

}  // namespace wrenfield

namespace {
const CWrenfieldCommandRegistration g_compactCommands{
    {ID_VIEW_COMPACT, [](CMainFrame& f) { f.OnCompactView(); }, nullptr},
};
}  // namespace
