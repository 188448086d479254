/*
 * Builds the program's main window and guards its closing and its commands while a long run works.
 * Creation registers the drawn tool bar images, fills the menus, sets the accelerators, makes and
 * docks the bars and last puts the window back where it was. Destruction stores the placement
 * under the same profile key that creation reads. Menu items, accelerators and tool buttons carry
 * only command ids; apart from Always on Top, their handlers are found through the framework's
 * command routing. CGlossaristLongRun decides whether a close goes ahead or waits and whether a
 * command is routed at all.
 */
#include "MainFrm.h"

#include "GlossaristRes.h"
#include "LongRun.h"
#include "ui/placement.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

// Creation by runtime class needs the default constructor, so setup that can fail belongs in
// OnCreate, which can report it.
IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
    ON_COMMAND(ID_VIEW_ALWAYS_ON_TOP, &CMainFrame::OnViewAlwaysOnTop)
    ON_UPDATE_COMMAND_UI(ID_VIEW_ALWAYS_ON_TOP, &CMainFrame::OnUpdateViewAlwaysOnTop)
END_MESSAGE_MAP()

void CMainFrame::OnClose() {
    // TRUE means a run or a handler is still on the stack: the runs have been told to cancel and
    // this window's handle is kept. Returning without the base call keeps the window alive beneath
    // that code. WM_CLOSE is posted once the last of them ends, so this method is entered again
    // and then reaches the base class.
    if (CGlossaristLongRun::DeferClose(this)) return;
    CFrameWnd::OnClose();
}

BOOL CMainFrame::OnCommand(WPARAM wParam, LPARAM lParam) {
    // InForce looks at long runs only, so a handler without one does not block commands here. The
    // low word of wParam is the command id. Exit becomes a deferred close, and its result needs no
    // check because a run in force makes DeferClose return TRUE.
    if (CGlossaristLongRun::InForce()) {
        // A menu, tool bar or accelerator command while a long run lets events through.
        if (LOWORD(wParam) == ID_APP_EXIT) CGlossaristLongRun::DeferClose(this);
        // TRUE reports the command as handled; passing it to the base class would start a second
        // operation inside the one still running.
        return TRUE;
    }
    return CFrameWnd::OnCommand(wParam, lParam);
}

namespace {

// The leading separator is the message pane, where status texts appear; the key indicators follow
// it from left to right.
const UINT kIndicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};

const ACCEL kAccelerators[] = {
    {FVIRTKEY | FCONTROL, 'O', static_cast<WORD>(ID_FILE_OPEN)},
    {FVIRTKEY, static_cast<WORD>(VK_F3), static_cast<WORD>(ID_SEARCH_NEXT)},
    {FVIRTKEY | FCONTROL, 'X', static_cast<WORD>(ID_FILE_EXPORT_CLIPBOARD)},
};

const char* const kPlacementSection = "MainWindow";
const char* const kPlacementEntry = "Placement";

// One menu item: id 0 is a separator.
struct Item {
    UINT id;
    // The ampersand marks the mnemonic letter, and the text after the tab is only shown. A
    // shortcut named there does nothing by itself; it needs an entry in kAccelerators or a window
    // that handles the key.
    const char* text;
};

void Fill(CMenu* menu, std::initializer_list<Item> items) {
    for (const Item& i : items) {
        if (i.id == 0)
            menu->AppendMenu(MF_SEPARATOR);
        else
            menu->AppendMenu(MF_STRING, i.id, i.text);
    }
}

// Shared by the drawing code and the tool bar resource: image n starts at n * 18 pixels, so both
// must use the same width.
constexpr int kButtonWidth = 18;
constexpr int kButtonHeight = 15;

}  // namespace

// The images must stay in the order of the commands in ToolBarRegistration, with separators left
// out. Print, for example, is the fourth entry there but the third button, so its image starts at
// 2 * 18 = 36. A new button needs an image at the matching place and a larger factor in the
// strip's width.
QImage GlossaristToolBarImages() {
    // New, Open, Print, About, Delete Entry, Add Entry, Modify Entry.
    QImage strip(kButtonWidth * 7, kButtonHeight, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it is cleared before anything is painted.
    strip.fill(Qt::transparent);
    QPainter p(&strip);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QColor ink(40, 40, 40);
    // Draws a sheet with a folded corner, x being the button's left edge. The half-pixel
    // coordinates centre the one-pixel pen on whole pixels, which keeps the lines sharp under
    // antialiasing. The painter is left with the ink pen and a white brush.
    auto page = [&](int x) {
        QPainterPath path;
        path.moveTo(x + 4.5, 1.5);
        path.lineTo(x + 10.5, 1.5);
        path.lineTo(x + 13.5, 4.5);
        path.lineTo(x + 13.5, 13.5);
        path.lineTo(x + 4.5, 13.5);
        path.closeSubpath();
        p.setPen(QPen(ink, 1));
        p.setBrush(Qt::white);
        p.drawPath(path);
        p.drawLine(QPointF(x + 10.5, 1.5), QPointF(x + 10.5, 4.5));
        p.drawLine(QPointF(x + 10.5, 4.5), QPointF(x + 13.5, 4.5));
    };
    int x = 0;
    page(x);  // New
    x += kButtonWidth;
    // Open: a folder.
    p.setPen(QPen(QColor(120, 90, 20), 1));
    p.setBrush(QColor(240, 200, 90));
    p.drawRect(QRectF(x + 2.5, 4.5, 13, 8));
    p.drawRect(QRectF(x + 2.5, 2.5, 5, 2));
    x += kButtonWidth;
    // Print: a printer.
    p.setPen(QPen(ink, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(x + 5.5, 1.5, 7, 5));
    p.setBrush(QColor(170, 170, 170));
    p.drawRect(QRectF(x + 2.5, 6.5, 13, 5));
    // Drawn last because this sheet starts at 10.5, above the printer body's lower edge at 11.5,
    // and has to cover it.
    p.setBrush(Qt::white);
    p.drawRect(QRectF(x + 5.5, 10.5, 7, 3));
    x += kButtonWidth;
    // About: a question mark in a circle.
    p.setBrush(QColor(60, 110, 200));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(x + 2, 0.5, 14, 14));
    // Text is drawn with the pen, which was switched off to give the disc no outline.
    p.setPen(Qt::white);
    QFont f = p.font();
    // A size in pixels keeps the mark inside the 15-pixel button whatever the screen's resolution.
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRectF(x + 2, 0.5, 14, 14), Qt::AlignCenter, QStringLiteral("?"));
    x += kButtonWidth;
    // Delete Entry: a red cross.
    p.setPen(QPen(QColor(200, 30, 30), 2.2));
    p.drawLine(QPointF(x + 4, 3), QPointF(x + 14, 12));
    p.drawLine(QPointF(x + 14, 3), QPointF(x + 4, 12));
    x += kButtonWidth;
    // Add Entry: a green plus.
    p.setPen(QPen(QColor(30, 140, 40), 2.6));
    p.drawLine(QPointF(x + 9, 2), QPointF(x + 9, 13));
    p.drawLine(QPointF(x + 3.5, 7.5), QPointF(x + 14.5, 7.5));
    x += kButtonWidth;
    // Modify Entry: a pencil over a page.
    page(x);
    p.setPen(QPen(QColor(200, 120, 20), 2.2));
    p.drawLine(QPointF(x + 5, 12), QPointF(x + 14, 3));
    return strip;
}

namespace {
// The tool bar resource of the frame.
struct ToolBarRegistration {
    ToolBarRegistration() {
        CToolBarResource res;
        res.sizeButton = CSize(kButtonWidth, kButtonHeight);
        // Nine entries, two of them separators, for the seven images of the strip.
        res.commands = {ID_FILE_NEW, ID_FILE_OPEN, ID_SEPARATOR, ID_FILE_PRINT, ID_APP_ABOUT, ID_SEPARATOR,
                        ID_EDIT_DELETE_ENTRY, ID_EDIT_ADD_ENTRY, ID_EDIT_MODIFY_ENTRY};
        res.images = GlossaristToolBarImages();
        AfxRegisterToolBar(IDR_MAINFRAME, res);
    }
};
}  // namespace

CMainFrame::CMainFrame() = default;

CMainFrame::~CMainFrame() = default;

// The order of the calls is the order on the menu bar, and the order within each list is the order
// in the menu.
void CMainFrame::BuildMenus() {
    Fill(AddMenu("&File"), {
        {ID_FILE_NEW, "&New"},
        {ID_FILE_OPEN, "&Open...\tCtrl+O"},
        {ID_FILE_CLOSE, "&Close"},
        {0, nullptr},
        {ID_FILE_PRINT, "&Print..."},
        {ID_FILE_PRINT_PREVIEW, "Print Pre&view"},
        {ID_FILE_PRINT_SETUP, "Print Set&up..."},
        {ID_FILE_PRINT_OPTIONS, "Print Op&tions..."},
        {0, nullptr},
        {ID_FILE_MERGE, "&Merge Dictionary"},
        {ID_FILE_IMPORT_RTF, "&Import RTF"},
        {ID_FILE_EXPORT_RTF, "&Export RTF"},
        {ID_FILE_EXPORT_ASCII, "Export &ASCII"},
        {ID_FILE_EXPORT_CLIPBOARD, "Export to Clipboar&d\tCtrl+X"},
        {0, nullptr},
        {ID_FILE_BACKUP_FLOPPY, "Backup to &Floppy Disk..."},
        {ID_FILE_RESTORE_FLOPPY, "Re&store from Floppy Disk..."},
        {ID_FILE_BACKUP_OTHER, "&Backup to Other Location..."},
        {ID_FILE_RESTORE_OTHER, "&Restore from Other Location..."},
        {0, nullptr},
        {ID_FILE_MRU_FILE1, "Recent File"},
        {0, nullptr},
        {ID_APP_EXIT, "E&xit"},
    });
    Fill(AddMenu("&Edit"), {
        {ID_EDIT_ADD_ENTRY, "&Add Entry\tIns"},
        {ID_EDIT_MODIFY_ENTRY, "&Modify Entry\tSpace"},
        {ID_EDIT_DELETE_ENTRY, "&Delete Entry\tDel"},
        {ID_EDIT_CONFIRM_DELETES, "Confirm Deletes"},
        {0, nullptr},
        {ID_EDIT_MARK_ENTRY, "Mark / Unmark Entry\tCtrl+M"},
        {ID_EDIT_MARK_ALL, "Mark All Entries"},
        {ID_EDIT_UNMARK_ALL, "Unmark All Entries"},
        {ID_EDIT_DELETE_MARKED, "Delete Marked Entries\tShift+Del"},
        {ID_EDIT_UNMARK_ON_OPEN, "Unmark All Entries On Open"},
        {0, nullptr},
        {ID_EDIT_SET_BOOKMARK, "S&et Bookmark"},
        {ID_EDIT_GOTO_BOOKMARK, "G&oto Bookmark"},
        {0, nullptr},
        {ID_EDIT_REMOVE_OLD, "&Remove Old..."},
        {ID_EDIT_REMOVE_IDENTICAL, "Remove Identical Entries..."},
        {ID_EDIT_MOVE_TO, "Mo&ve To Another Dictionary..."},
        {ID_EDIT_COPY_TO, "Copy To Another Dictionary..."},
    });
    Fill(AddMenu("&Search"), {
        {ID_SEARCH_GOTO_ENGLISH, "Go to &English\tF"},
        {ID_SEARCH_GOTO_STENO, "Go to &Steno\tS"},
        {0, nullptr},
        {ID_SEARCH_ENGLISH, "Search E&nglish\tShift+F"},
        {ID_SEARCH_STENO, "Search S&teno\tShift+S"},
        {ID_SEARCH_PARTIAL_STENO, "Search Pa&rtial Steno"},
        {ID_SEARCH_ADVANCED_STENO, "&Advanced Steno Search"},
        {ID_SEARCH_FLAGS, "Search &Flags"},
        {ID_SEARCH_NEXT, "Search Ne&xt\tF3"},
        {0, nullptr},
        {ID_REPLACE_ENGLISH, "Replace En&glish"},
        {ID_REPLACE_STENO, "Replace Sten&o"},
        {ID_REPLACE_PARTIAL_STENO, "Replace &Partial Steno"},
    });
    Fill(AddMenu("&Tools"), {
        {ID_TOOLS_COMPACT, "&Compact and Repair"},
        {ID_TOOLS_ENTRY_COUNT, "&Entry Count"},
        {ID_TOOLS_UPDATE_FORMAT, "&Update Dictionary Format"},
        {ID_TOOLS_CHECK_FORMAT_ON_OPEN, "Check Dictionary Format On Open"},
        {0, nullptr},
        {ID_TOOLS_SPELL_CHECKER, "&Spell Checker"},
        {ID_TOOLS_SPELL_CONFIRM, "Spell Checker Confirmation &Message"},
        {0, nullptr},
        {ID_TOOLS_RLIFT, "R-LIFT"},
        {ID_TOOLS_RLIFT_SHADOW, "R-LIFT with Shadow/Drops"},
        {ID_TOOLS_RLIFT_SOURCE, "R-LIFT Steno Source"},
        {0, nullptr},
        {ID_TOOLS_CLEANUP, "&Automated Cleanup"},
    });
    Fill(AddMenu("&View"), {
        {ID_VIEW_TOOLBAR, "&Toolbar"},
        {ID_VIEW_STATUS_BAR, "Status &Bar"},
        {ID_VIEW_ALWAYS_ON_TOP, "Always on Top"},
        {0, nullptr},
        {ID_VIEW_AUTO_PAGE_DOWN, "Auto Page Down When Scrolling"},
        {ID_VIEW_HEADER, "&Header"},
        {ID_VIEW_ENTRY_NUMBERS, "Entry &Count Column"},
        {ID_VIEW_TRAN_COUNT, "T&ranslated Count Column"},
        {ID_VIEW_MODIFIED, "Modified Col&umn"},
        {ID_VIEW_CREATED, "Created Column"},
        {ID_VIEW_TRANSLATED, "Translated Date Column"},
        {0, nullptr},
        {ID_ORDER_STENO, "Order &Steno"},
        {ID_ORDER_ENGLISH, "Order &English"},
        {ID_ORDER_TRAN_COUNT, "Order Tra&nslated Count"},
        {ID_ORDER_MODIFIED_OLDEST, "Order &Modified Oldest on Top"},
        {ID_ORDER_MODIFIED_NEWEST, "Order Mod&ified Newest on Top"},
        {ID_ORDER_CREATED_OLDEST, "&Order Created Oldest on Top"},
        {ID_ORDER_CREATED_NEWEST, "Or&der Created Newest on Top"},
        {ID_ORDER_TRANSLATED_OLDEST, "Order Trans&lated Oldest on Top"},
        {ID_ORDER_TRANSLATED_NEWEST, "Order Translated Newest on To&p"},
        {0, nullptr},
        {ID_VIEW_FONT, "&Font..."},
        {ID_VIEW_STENO_LAYOUT, "Steno Keyboard Layout..."},
        {0, nullptr},
        {ID_VIEW_PROOFREAD, "Start Proofread Mode..."},
    });
    Fill(AddMenu("&Help"), {
        {ID_HELP_KEYBOARD, "&Keyboard Accelerators..."},
        {ID_HELP_WEB_PAGE, "Make Web Page"},
        {0, nullptr},
        {ID_APP_ABOUT, "&About Glossarist..."},
    });
}

int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    // Returning -1 from here, as from the failed steps below, makes the window's creation fail.
    if (CFrameWnd::OnCreate(lpCreateStruct) == -1) return -1;
    // Must come before LoadToolBar, which asks for the resource by IDR_MAINFRAME. As a local
    // static it is built once, at the first frame; at namespace scope it would paint text before
    // the Qt application object exists.
    static const ToolBarRegistration toolBar;
    BuildMenus();
    SetAccelerators(kAccelerators, static_cast<int>(std::size(kAccelerators)));
    if (!m_wndToolBar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP) ||
        !m_wndToolBar.LoadToolBar(IDR_MAINFRAME))
        return -1;
    if (!m_wndStatusBar.Create(this) ||
        !m_wndStatusBar.SetIndicators(kIndicators, static_cast<int>(std::size(kIndicators))))
        return -1;
    // The present style is read and extended, so the bits set at creation stay.
    m_wndToolBar.SetBarStyle(m_wndToolBar.GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);
    // The bar and the frame each have to allow docking before DockControlBar can attach one to the
    // other.
    m_wndToolBar.EnableDocking(CBRS_ALIGN_ANY);
    EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&m_wndToolBar);
    RestorePlacement();
    return 0;
}

// Without a stored placement, or with one that cannot be decoded, the window keeps the position it
// was created with.
void CMainFrame::RestorePlacement() {
    BYTE* data = nullptr;
    UINT size = 0;
    if (!AfxGetAppProfile()->GetProfileBinary(kPlacementSection, kPlacementEntry, &data, &size)) return;
    WINDOWPLACEMENT wp{};
    const BOOL ok = AfxPlacementFromBytes(data, size, wp);
    // The buffer from GetProfileBinary belongs to the caller. It is freed before the result is
    // tested, so both outcomes release it; wp holds the decoded values by then.
    delete[] data;
    if (!ok) return;
    const bool maximized = wp.showCmd == SW_SHOWMAXIMIZED;
    // Whatever state was stored, the window is first placed as a normal one, so a window closed
    // while minimized comes back visible.
    wp.showCmd = SW_SHOWNORMAL;
    if (maximized) {
        SetWindowPlacement(&wp);
        // The normal rectangle is set first, which gives Restore a size to return to. The
        // maximizing is posted and so runs from the message loop, after OnCreate has finished.
        PostMessage(WM_SYSCOMMAND, SC_MAXIMIZE);
    }
    SetWindowPlacement(&wp);
}

void CMainFrame::OnDestroy() {
    WINDOWPLACEMENT wp{};
    // Read before the base class handles the destruction, while the window can still be asked. If
    // the call fails, the placement stored earlier stays.
    if (GetWindowPlacement(&wp)) {
        BYTE bytes[WINDOWPLACEMENT_STORED_SIZE];
        AfxPlacementToBytes(wp, bytes);
        AfxGetAppProfile()->WriteProfileBinary(kPlacementSection, kPlacementEntry, bytes, sizeof bytes);
    }
    CFrameWnd::OnDestroy();
}

void CMainFrame::OnViewAlwaysOnTop() {
    m_bAlwaysOnTop = !m_bAlwaysOnTop;
    // The two flags make the zero position and size ignored; only the window's place in the
    // stacking order changes.
    SetWindowPos(m_bAlwaysOnTop ? &wndTopMost : &wndNoTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void CMainFrame::OnUpdateViewAlwaysOnTop(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_bAlwaysOnTop ? 1 : 0); }
