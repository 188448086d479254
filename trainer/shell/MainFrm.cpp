/*
 * Runs the trainer's main window: it creates the browser, theory and practice panes, the menus,
 * the tool bar and the status bar, and decides which panes are visible. The shown flags hold that
 * decision; a command changes a flag, ShowPane makes the window match, RecalcLayout shares out the
 * width, and Activate moves the focus. Keystrokes become command ids in TranslateKeystroke, and
 * OnCmdMsg then offers each id to the frame, the active view, the command families and the
 * application in a fixed order. Options, placement and pane state go to the application profile.
 * The views exist from OnCreateClient until OnDestroy, so methods callable outside that span test
 * the pointers.
 */
#include "MainFrm.h"

#include "CorvanaStenoView.h"
#include "OptionDlgs.h"
#include "HalvetteDoc.h"
#include "PracticeStenoView.h"
#include "RavelinApp.h"
#include "TranscriptBookmarkView.h"
#include "TranscriptBrowserView.h"
#include "WrenfieldCommands.h"
#include "WrenfieldRes.h"
#include "afx/file.h"
#include "hfedit/TessRichEditCtrl.h"
#include "media/TessAudioSettings.h"
#include "afx/path.h"
#include "FirstRunFiles.h"
#include "database/Dictionary.h"
#include "settings/FirstRun.h"
#include "settings/TessalyData.h"
#include "stream/StenoStream.h"
#include "ui/filedialog.h"
#include "ui/placement.h"
#include "ui/shell.h"
#include "ui/text.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <initializer_list>
#include <string>

#include <sys/stat.h>

namespace wrenfield {

IMPLEMENT_DYNCREATE(CMainFrame, CTranscriptViewFrame)

BEGIN_MESSAGE_MAP(CMainFrame, CTranscriptViewFrame)
    ON_COMMAND(ID_FILE_OPEN_PREVIOUS, &CMainFrame::OnOpenPreviousFile)
    ON_COMMAND(ID_FILE_OPEN_NEXT, &CMainFrame::OnOpenNextFile)
    ON_COMMAND(ID_RESTORE_VIEWS_AFTER_PREVIEW, &CMainFrame::RestoreViewsAfterPreview)
    ON_COMMAND(ID_AUDIO_AUTO_REPLAY, &CMainFrame::OnAutoReplay)
    ON_MESSAGE(WM_WREN_AUDIO_LEVEL, &CMainFrame::OnAudioLevel)
    ON_MESSAGE(WM_WREN_STROKE_READY, &CMainFrame::OnStrokeReady)
    ON_COMMAND(ID_VIEW_TOGGLE_TOOLBAR_POSITION, &CMainFrame::OnToggleToolBarPosition)
    ON_COMMAND(ID_TOOLS_CORVANA_DICTIONARY, &CMainFrame::OnCorvanaDictionary)
    ON_COMMAND(ID_VIEW_ALWAYS_ON_TOP_TRAINER, &CMainFrame::OnAlwaysOnTop)
    ON_COMMAND(ID_VIEW_TOGGLE_VIEWS, &CMainFrame::OnToggleViews)
    ON_COMMAND(ID_VIEW_TOGGLE_FOCUS, &CMainFrame::OnToggleFocus)
    ON_COMMAND(ID_HELP_QUICK_START, &CMainFrame::OnQuickStartGuide)
    ON_COMMAND(ID_VIEW_BOOKMARK_MODE, &CMainFrame::OnBookmarkMode)
    ON_COMMAND(ID_VIEW_SHOW_BROWSER, &CMainFrame::ShowBrowser)
    ON_COMMAND(ID_VIEW_TOGGLE_PRACTICE, &CMainFrame::TogglePractice)
    ON_COMMAND(ID_VIEW_TOGGLE_FOCUS_THEORY, &CMainFrame::ToggleFocusTheory)
    ON_COMMAND(ID_VIEW_ACTIVATE_EDIT_WINDOW, &CMainFrame::ActivateEditWindow)
    ON_COMMAND(ID_VIEW_LAUNCH_EXHIBITS, &CMainFrame::LaunchExhibits)
    ON_MESSAGE(WM_FTP_PROGRESS, &CMainFrame::OnFtpProgress)
END_MESSAGE_MAP()

namespace {

// RestorePlacement and SavePlacement share this section and entry; if they differed, a saved
// position would not be found again.
const char* const kPlacementSection = "MainWindow";
const char* const kPlacementEntry = "Placement";
// ReadTonelockOptions and WriteTonelockOptions use this one section name. Changing it makes stored
// options unreachable, and the defaults given in ReadTonelockOptions apply instead.
const char* const kTonelock = "Tonelock Options";

// Both the drawn strip and the size registered with the tool bar come from these two values, which
// keeps the cells aligned: twelve buttons give an image 192 pixels wide and 15 high.
constexpr int kButtonWidth = 16;
constexpr int kButtonHeight = 15;

// Menu 128, in code: one item each; id 0 is a separator.
struct Item
{
    UINT id;
    // "&" marks the menu's access letter, and the part after the tab is only a label for a key.
    // Changing that label does not change the key, which is bound elsewhere, for instance in
    // kAccelerators.
    const char* text;
};

// Appends the rows in the order given, so the order in BuildMenus is the order the student sees.
// The null text of a separator row is never passed on, because id 0 is tested first.
void Fill(CMenu* menu, std::initializer_list<Item> items)
{
    for (const Item& i : items) {
        if (i.id == 0)
            menu->AppendMenu(MF_SEPARATOR);
        else
            menu->AppendMenu(MF_STRING, i.id, i.text);
    }
}

// Accelerator table 128 (all virtual keys).
const ACCEL kAccelerators[] = {
    {FVIRTKEY, 'M', static_cast<WORD>(ID_CARET_DOWN)},
    {FVIRTKEY, 'J', static_cast<WORD>(ID_CARET_LEFT)},
    {FVIRTKEY, 'K', static_cast<WORD>(ID_CARET_RIGHT)},
    {FVIRTKEY, 'I', static_cast<WORD>(ID_CARET_UP)},
    {FVIRTKEY, 'X', static_cast<WORD>(ID_EXPORT_OUTLINE)},
    {FVIRTKEY, 'O', static_cast<WORD>(ID_FILE_OPEN)},
    {FVIRTKEY, 'E', static_cast<WORD>(ID_THEORY_PLAY_EXPLANATION)},
    {FVIRTKEY, 'R', static_cast<WORD>(ID_THEORY_RECORD_EXPLANATION)},
    {FVIRTKEY, 'L', static_cast<WORD>(ID_AUDIO_LISTEN)},
    {FVIRTKEY | FSHIFT, 'L', static_cast<WORD>(ID_AUDIO_STOP)},
    {FVIRTKEY, 'N', static_cast<WORD>(ID_AUDIO_NEUTRAL)},
    {FVIRTKEY, 'S', static_cast<WORD>(ID_AUDIO_SLOWER)},
    {FVIRTKEY, 'F', static_cast<WORD>(ID_AUDIO_FASTER)},
    {FVIRTKEY, 'T', static_cast<WORD>(ID_VIEW_TOGGLE_FOCUS)},
    {FVIRTKEY, static_cast<WORD>(VK_TAB), static_cast<WORD>(ID_VIEW_TOGGLE_FOCUS)},
    {FVIRTKEY, 'C', static_cast<WORD>(ID_THEORY_READ_COMMENTS)},
    {FVIRTKEY, 'G', static_cast<WORD>(ID_TOOLS_CORVANA_DICTIONARY)},
    {FVIRTKEY, 'V', static_cast<WORD>(ID_VIEW_TOGGLE_VIEWS)},
    {FVIRTKEY | FCONTROL, 'D', static_cast<WORD>(ID_AUDIO_VOLUME_DOWN)},
    {FVIRTKEY | FCONTROL, 'U', static_cast<WORD>(ID_AUDIO_VOLUME_UP)},
    // The desktop's usual keys for find, go to and print.
    {FVIRTKEY | FCONTROL, 'F', static_cast<WORD>(ID_BROWSER_FIND)},
    {FVIRTKEY, static_cast<WORD>(VK_F3), static_cast<WORD>(ID_BROWSER_FIND_NEXT)},
    {FVIRTKEY | FSHIFT, static_cast<WORD>(VK_F3), static_cast<WORD>(ID_BROWSER_FIND_PREVIOUS)},
    {FVIRTKEY | FCONTROL, 'G', static_cast<WORD>(ID_BROWSER_GO_TO_PAGE)},
    {FVIRTKEY | FCONTROL, 'P', static_cast<WORD>(ID_FILE_PRINT_LESSON)},
    {FVIRTKEY | FCONTROL | FSHIFT, 'P', static_cast<WORD>(ID_FILE_PRINT_PAGES)},
    {FVIRTKEY | FCONTROL, static_cast<WORD>(VK_F2), static_cast<WORD>(ID_FILE_PREVIEW_PAGES)},
    {FVIRTKEY | FCONTROL | FSHIFT, 'Y', static_cast<WORD>(ID_FILE_PRINT_FROM_CARET)},
    {FVIRTKEY | FCONTROL | FSHIFT, 'K', static_cast<WORD>(ID_FILE_PRINT_CAPITALS)},
};

// The key translation: caret commands without and with Shift, and with Ctrl where Page Up and
// Page Down have their own.
struct KeyCommand
{
    UINT vk;
    // One column for each state of Shift and Ctrl. Page Up with both held takes ctrlShift and
    // gives ID_SELECT_CTRL_PAGE_UP; with neither it takes plain and gives ID_CARET_PAGE_UP.
    UINT plain, shift, ctrl, ctrlShift;
};
// Both halves of TranslateKeystroke read this table, so a change here alters the keys of the frame
// and of the header and footer editor together. Rows without a Ctrl command of their own repeat
// the plain and shift ids, so Ctrl+Down moves the caret just as Down does.
const KeyCommand kKeyCommands[] = {
    {VK_DOWN, ID_CARET_DOWN, ID_SELECT_DOWN, ID_CARET_DOWN, ID_SELECT_DOWN},
    {VK_UP, ID_CARET_UP, ID_SELECT_UP, ID_CARET_UP, ID_SELECT_UP},
    {VK_LEFT, ID_CARET_LEFT, ID_SELECT_LEFT, ID_CARET_LEFT, ID_SELECT_LEFT},
    {VK_RIGHT, ID_CARET_RIGHT, ID_SELECT_RIGHT, ID_CARET_RIGHT, ID_SELECT_RIGHT},
    {VK_END, ID_CARET_END, ID_SELECT_END, ID_CARET_END, ID_SELECT_END},
    {VK_HOME, ID_CARET_HOME, ID_SELECT_HOME, ID_CARET_HOME, ID_SELECT_HOME},
    {VK_PRIOR, ID_CARET_PAGE_UP, ID_SELECT_PAGE_UP, ID_CARET_CTRL_PAGE_UP, ID_SELECT_CTRL_PAGE_UP},
    {VK_NEXT, ID_CARET_PAGE_DOWN, ID_SELECT_PAGE_DOWN, ID_CARET_CTRL_PAGE_DOWN, ID_SELECT_CTRL_PAGE_DOWN},
};

bool IsRegularPdf(const CString& path)
{
    // The length test comes first, so an empty or very short path is refused before its last four
    // characters are compared. Case does not matter: "A.PDF" passes.
    if (path.GetLength() < 4 || path.Right(4).CompareNoCase(".pdf") != 0)
        return false;
    struct stat st;
    // The name alone is not enough: a folder called "notes.pdf" or a file that is gone fails here.
    return AfxStat(path, &st) == 0 && S_ISREG(st.st_mode);
}

CString FileNameOf(const CString& path)
{
    // ReverseFind gives -1 for a separator that does not occur, so the larger result is the last
    // separator of either kind. In "a\b/c.pdf" the results are 1 and 3, and Mid(4) gives "c.pdf".
    // With no separator the cut is -1 and Mid(0) returns the whole name.
    const int cut = std::max(path.ReverseFind('\\'), path.ReverseFind('/'));
    return path.Mid(cut + 1);
}

// Reads the setting afresh on each call, so a changed folder is picked up at once. The callers
// here add the separator themselves before a file name.
CString LessonsFolder()
{
    CTessalyData data(0x2001F);
    return data.GetWrenfieldTranscriptDir();
}

}  // namespace

// Draws the tool bar's pictures as one strip of equal cells. A cell's position must match the
// command's position in ToolBarRegistration. Cells 4 and 11 stay blank because the speed display
// and the level meter have painters, set in OnCreate.
QImage WrenfieldToolBarImages()
{
    // Open, Previous, Next, Listen, (speed display), Faster, Slower, Neutral, Toggle Views,
    // Compact View, Repeat, (level meter).
    QImage strip(kButtonWidth * 12, kButtonHeight, QImage::Format_ARGB32);
    // A new QImage has undefined contents, so without this fill the blank cells and the gaps
    // around the pictures would show random pixels.
    strip.fill(Qt::transparent);
    QPainter p(&strip);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QColor ink(40, 40, 40);
    // Left edge of a cell: cell(3) is 48, where the speaker starts.
    auto cell = [](int i) { return i * kButtonWidth; };
    // Open: a folder.
    int x = cell(0);
    // Coordinates ending in .5 put a pen one pixel wide on whole pixels; on whole coordinates,
    // antialiasing would spread the line over two.
    p.setPen(QPen(QColor(120, 90, 20), 1));
    p.setBrush(QColor(240, 200, 90));
    p.drawRect(QRectF(x + 1.5, 4.5, 13, 8));
    p.drawRect(QRectF(x + 1.5, 2.5, 5, 2));
    // Previous and Next: arrows.
    auto arrow = [&](int at, bool right) {
        QPainterPath path;
        // The arrow keeps 3 pixels free on both sides of its cell and is centred on half the
        // button height. For cell 1, at is 16, so l is 19 and r is 29; the left arrow has its tip
        // at 19 and its head's base at 24.
        const double l = at + 3, r = at + 13, m = 7.5;
        if (right) {
            path.moveTo(l, m - 2);
            path.lineTo(r - 5, m - 2);
            path.lineTo(r - 5, m - 5);
            path.lineTo(r, m);
            path.lineTo(r - 5, m + 5);
            path.lineTo(r - 5, m + 2);
            path.lineTo(l, m + 2);
        } else {
            path.moveTo(r, m - 2);
            path.lineTo(l + 5, m - 2);
            path.lineTo(l + 5, m - 5);
            path.lineTo(l, m);
            path.lineTo(l + 5, m + 5);
            path.lineTo(l + 5, m + 2);
            path.lineTo(r, m + 2);
        }
        path.closeSubpath();
        p.setPen(QPen(QColor(20, 80, 20), 1));
        p.setBrush(QColor(80, 170, 80));
        p.drawPath(path);
    };
    arrow(cell(1), false);
    arrow(cell(2), true);
    // Listen: a speaker.
    x = cell(3);
    p.setPen(QPen(ink, 1));
    p.setBrush(QColor(90, 90, 90));
    QPainterPath speaker;
    speaker.moveTo(x + 2, 5);
    speaker.lineTo(x + 5, 5);
    speaker.lineTo(x + 9, 2);
    speaker.lineTo(x + 9, 13);
    speaker.lineTo(x + 5, 10);
    speaker.lineTo(x + 2, 10);
    speaker.closeSubpath();
    p.drawPath(speaker);
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. Starting
    // at -60 and spanning 120 degrees puts the sound wave on the speaker's right side.
    p.drawArc(QRectF(x + 7, 4, 6, 7), -60 * 16, 120 * 16);
    // Faster, Slower, Neutral: plus, minus, a dot.
    x = cell(5);
    // This thick pen serves both the plus in cell 5 and the minus in cell 6; changing it between
    // the two would make the signs differ.
    p.setPen(QPen(QColor(30, 100, 180), 2.4));
    p.drawLine(QPointF(x + 8, 3), QPointF(x + 8, 12));
    p.drawLine(QPointF(x + 3.5, 7.5), QPointF(x + 12.5, 7.5));
    x = cell(6);
    p.drawLine(QPointF(x + 3.5, 7.5), QPointF(x + 12.5, 7.5));
    x = cell(7);
    p.setPen(QPen(QColor(30, 100, 180), 1));
    p.setBrush(QColor(30, 100, 180));
    p.drawEllipse(QRectF(x + 5, 4.5, 6, 6));
    // Toggle Views: two panes.
    x = cell(8);
    p.setPen(QPen(ink, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(x + 1.5, 2.5, 8, 10));
    p.setBrush(QColor(200, 220, 245));
    // The second pane starts at 9.5, exactly where the first ends (1.5 + 8), so the two share one
    // dividing line.
    p.drawRect(QRectF(x + 9.5, 2.5, 5, 10));
    // Compact View: a small window.
    x = cell(9);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(x + 3.5, 4.5, 9, 6));
    p.setBrush(QColor(60, 90, 160));
    p.drawRect(QRectF(x + 3.5, 4.5, 9, 2));
    // Repeat: a loop arrow.
    x = cell(10);
    p.setPen(QPen(QColor(150, 60, 20), 1.6));
    p.setBrush(Qt::NoBrush);
    // From 30 degrees over 300 leaves a gap of 60 degrees on the right, and the short line below
    // marks the arrow's head beside that gap.
    p.drawArc(QRectF(x + 3, 3, 10, 9), 30 * 16, 300 * 16);
    p.drawLine(QPointF(x + 12, 3.5), QPointF(x + 12.5, 6.5));
    return strip;
}

namespace {
// Registers the tool bar's commands and pictures in its constructor. OnCreate holds it as a local
// static, so it runs once, at the first creation of a main frame, however many frames follow.
struct ToolBarRegistration
{
    ToolBarRegistration()
    {
        CToolBarResource res;
        res.sizeButton = CSize(kButtonWidth, kButtonHeight);
        // The order is bound to the cells of WrenfieldToolBarImages: entry 0 takes cell 0 and so
        // on. Inserting a command here without a cell at the same place shifts the pictures of all
        // the buttons after it.
        res.commands = {ID_FILE_OPEN,          ID_FILE_OPEN_PREVIOUS, ID_FILE_OPEN_NEXT, ID_AUDIO_LISTEN,
                        ID_AUDIO_SPEED_DISPLAY, ID_AUDIO_FASTER,      ID_AUDIO_SLOWER,   ID_AUDIO_NEUTRAL,
                        ID_VIEW_TOGGLE_VIEWS,   ID_VIEW_COMPACT,      ID_AUDIO_AUTO_REPLAY, ID_AUDIO_LEVEL_METER};
        res.images = WrenfieldToolBarImages();
        AfxRegisterToolBar(IDR_WRENFIELD_TOOLBAR, res);
    }
};
}  // namespace

// ---- construction ------------------------------------------------------------------------------

CMainFrame::CMainFrame()
{
    CTessalyData data(0x2001F);
    // The keyboard layout must be known before ReadPauseStroke runs, because the stored stroke is
    // text that is parsed by this layout.
    m_nStenoLayout = data.GetStenoKeyboardLayout();
    ReadPauseStroke();
    ReadTonelockOptions();
    tessaudio::ReadPlaybackVolume();
    LoadLogo();
}

CMainFrame::~CMainFrame() = default;

// Null until OnCreateClient has made the browser and again after OnDestroy, so callers have to
// test the result.
CHalvetteDoc* CMainFrame::GetHalvetteDoc() const
{
    return m_pBrowserView ? m_pBrowserView->GetHalvetteDoc() : nullptr;
}

void CMainFrame::ReadTonelockOptions()
{
    CAppProfile* profile = AfxGetAppProfile();
    // The startup choice is kept by the application object, not by the frame; without that object
    // it is neither read here nor written back in WriteTonelockOptions.
    if (CRavelinApp* app = RavelinApp())
        app->m_nStartup = static_cast<int>(profile->GetProfileInt(kTonelock, "Startup", 0));
    // The stored number may have been edited outside the program, so it is held to 0 through 10: a
    // stored 25 becomes 10, a stored -1 becomes 0, and a missing entry gives 3.
    m_nRepeatTime = std::clamp(static_cast<int>(profile->GetProfileInt(kTonelock, "Repeat Time", 3)), 0, 10);
    m_bAutoReplay = profile->GetProfileInt(kTonelock, "Auto Replay", 1) != 0;
    m_bResetReplay = profile->GetProfileInt(kTonelock, "Reset Replay", 0) != 0;
    m_bResetSpeed = profile->GetProfileInt(kTonelock, "Reset Speed", 1) != 0;
    m_bAutoPlay = profile->GetProfileInt(kTonelock, "Auto Play", 0) != 0;
    // The caret option is read and written through tessaudio rather than in this section, so it
    // must be changed through that interface.
    m_bScrollCaret = tessaudio::ScrollCaret() != 0;
    m_nStrokeMilliseconds = static_cast<int>(profile->GetProfileInt(kTonelock, "Stroke Milliseconds", 400));
}

// Writes the whole set from memory, not just the option that changed. ReadTonelockOptions must
// have run before, or unread values would replace the stored ones; the constructor sees to that.
void CMainFrame::WriteTonelockOptions()
{
    CAppProfile* profile = AfxGetAppProfile();
    if (CRavelinApp* app = RavelinApp())
        profile->WriteProfileInt(kTonelock, "Startup", app->m_nStartup);
    profile->WriteProfileInt(kTonelock, "Auto Play", m_bAutoPlay);
    profile->WriteProfileInt(kTonelock, "Auto Replay", m_bAutoReplay);
    profile->WriteProfileInt(kTonelock, "Reset Replay", m_bResetReplay);
    profile->WriteProfileInt(kTonelock, "Reset Speed", m_bResetSpeed);
    profile->WriteProfileInt(kTonelock, "Repeat Time", m_nRepeatTime);
    profile->WriteProfileInt(kTonelock, "Stroke Milliseconds", m_nStrokeMilliseconds);
    tessaudio::WriteScrollCaret(m_bScrollCaret);
}

void CMainFrame::ReadPauseStroke()
{
    CString text = AfxGetAppProfile()->GetProfileString("Command Strokes", "Pause", "");
    // The stroke is cleared first, so that a missing entry leaves an empty stroke and not the one
    // from an earlier read.
    m_pauseStroke = CStroke();
    if (!text.IsEmpty())
        m_pauseStroke.SetString(text, m_nStenoLayout);
}

void CMainFrame::SavePauseStroke()
{
    // The text is written by the current layout and read back by the layout in force at that time;
    // the two have to agree for the same keys to come back.
    AfxGetAppProfile()->WriteProfileString("Command Strokes", "Pause", m_pauseStroke.GetStrSpaced(m_nStenoLayout));
}

// Builds the menu bar from left to right in the order of these calls. Check marks are not set
// here; SetUpdate gives them when the items are updated.
void CMainFrame::BuildMenus()
{
    Fill(AddMenu("&File"), {
        {ID_FILE_OPEN, "&Open / Download...\tO"},
        {ID_FILE_OPEN_PREVIOUS, "Open &Previous File\tCtrl+Left Arrow"},
        {ID_FILE_OPEN_NEXT, "Open &Next File\tCtrl+Right Arrow"},
        {0, nullptr},
        {ID_FILE_SAVE_USER_OUTLINES, "&Save User Outlines..."},
        {0, nullptr},
        {ID_FILE_PREVIEW_LESSON, "Print Preview &Current Lesson"},
        {ID_FILE_PRINT_LESSON, "Print Current &Lesson\tCtrl+P"},
        {ID_FILE_PRINT_LESSONS_IN_FOLDER, "Print Lessons In  &Folder..."},
        {0, nullptr},
        {ID_FILE_PRINT_PAGES, "Print Lesson Pa&ges...\tCtrl+Shift+P"},
        {ID_FILE_PREVIEW_PAGES, "Preview Lesson Page &by Page\tCtrl+F2"},
        {ID_FILE_PRINT_FROM_CARET, "Print Caret's Page Onl&y...\tCtrl+Shift+Y"},
        {ID_FILE_PRINT_CAPITALS, "Print Lesson in Bloc&k Capitals...\tCtrl+Shift+K"},
        {ID_FILE_PRINT_REDUCED, "Print Red&uced Lesson..."},
        {ID_FILE_PREVIEW_REDUCED, "Pre&view Reduced Lesson..."},
        {ID_FILE_PRINT_LAN_REDUCED, "Print L&andscaped Reduced Lesson..."},
        {ID_FILE_PREVIEW_LAN_REDUCED, "Pr&eview Landscaped Reduced Lesson..."},
        {ID_FILE_PRINT_NOTE_LAYOUT, "Print Lesson &with Note Space..."},
        {ID_FILE_PREVIEW_NOTE_LAYOUT, "Preview Lesson wit&h Note Space..."},
        {ID_FILE_PRINT_INDEX, "Print Lesson &Index..."},
        {ID_FILE_PREVIEW_INDEX, "Preview Lesson In&dex..."},
        {ID_FILE_PRINT_TRANSCRIPT_AND_INDEX, "Print Lesson and I&ts Index..."},
        {ID_FILE_WATERMARK, "Water&mark..."},
        {0, nullptr},
        {ID_FILE_PRINT_SETUP, "P&rint Setup..."},
        {0, nullptr},
        {ID_FILE_MRU_FILE1, "Recent File"},
        {0, nullptr},
        {ID_APP_EXIT, "E&xit"},
    });
    Fill(AddMenu("&Search"), {
        {ID_BROWSER_FIND, "&Find...\tCtrl+F"},
        {ID_BROWSER_FIND_ALL, "Find &All..."},
        {ID_BROWSER_FIND_NEXT, "Find &Next\tF3"},
        {ID_BROWSER_FIND_PREVIOUS, "Find &Previous\tShift+F3"},
        {ID_BROWSER_FIND_IN_CONTEXT, "Find in &Context..."},
        {ID_BROWSER_FIND_TIME, "Find &Time..."},
        {ID_BROWSER_GO_TO_PAGE, "&Go To Page and Line...\tCtrl+G"},
        {0, nullptr},
        {ID_BROWSER_ADD_BOOKMARK, "Add &Bookmark..."},
        {ID_BROWSER_NEXT_BOOKMARK, "Ne&xt Bookmark"},
        {ID_BROWSER_PREVIOUS_BOOKMARK, "Pre&vious Bookmark"},
        {ID_BROWSER_LIST_BOOKMARKS, "&List Bookmarks..."},
        {ID_VIEW_BOOKMARK_MODE, "Bookmark Pan&e"},
    });
    // The text of the Start item is only its first one: SetUpdate replaces it according to whether
    // the steno stream is open.
    Fill(AddMenu("&Realtime"), {
        {ID_REALTIME_START, "&Start Realtime"},
        {ID_REALTIME_SOURCE, "S&teno Source..."},
        {ID_REALTIME_SHOW_EMULATOR, "Show/Hide &Writer Emulator"},
    });
    Fill(AddMenu("&Audio"), {
        {ID_AUDIO_LISTEN, "&Listen\tL"},
        {ID_AUDIO_FASTER, "&Faster\tF"},
        {ID_AUDIO_SLOWER, "&Slower\tS"},
        {ID_AUDIO_NEUTRAL, "&Neutral\tN"},
        {0, nullptr},
        {ID_AUDIO_VOLUME_UP, "Volume &Up\tCtrl+U"},
        {ID_AUDIO_VOLUME_DOWN, "Volume &Down\tCtrl+D"},
        {0, nullptr},
        {ID_AUDIO_OPTIONS, "&Options..."},
        {ID_AUDIO_VOLUME, "&Volume..."},
    });
    Fill(AddMenu("&View"), {
        {ID_VIEW_TOGGLE_VIEWS, "Toggle &Views\tV"},
        {ID_VIEW_TOGGLE_FOCUS, "&Toggle Focus\tT"},
        {ID_VIEW_COMPACT, "&Compact View"},
        {0, nullptr},
        {ID_VIEW_ALWAYS_ON_TOP_TRAINER, "&Always On Top"},
        {ID_VIEW_TOGGLE_TOOLBAR_POSITION, "Toggle Tool &Bar Position"},
        {0, nullptr},
        {ID_VIEW_DAILY_POINTERS, "&Daily Pointers..."},
        {0, nullptr},
        {ID_BROWSER_PARA_FONT_0, "Paragraph Font..."},
        {ID_BROWSER_PARA_FONT_1, "Paragraph Font..."},
        {ID_BROWSER_PARA_FONT_2, "Paragraph Font..."},
        {ID_BROWSER_PARA_FONT_3, "Paragraph Font..."},
    });
    // Admin Mode and the three export folder, message and sound items have no entry in the message
    // map; OnCmdMsg runs them from its own table.
    Fill(AddMenu("&Tools"), {
        {ID_TOOLS_CORVANA_DICTIONARY, "C&orvana Dictionary...\tG"},
        {ID_TOOLS_GLOSSARY, "&Glossary..."},
        {0, nullptr},
        {ID_BROWSER_OPEN_AUDIO_INDEX, "A&udio Index..."},
        {ID_BROWSER_ADD_AUDIO_INDEX, "Add to Audio &Index..."},
        {0, nullptr},
        {ID_TOOLS_OPEN_EXPORT_FOLDER, "Open Export &Folder..."},
        {ID_TOOLS_SHOW_EXPORT_MESSAGES, "Show Export &Messages"},
        {ID_TOOLS_PLAY_EXPORT_SOUNDS, "Play Export &Sounds"},
        {0, nullptr},
        {ID_EXPORT_OUTLINE, "E&xport Outline...\tX"},
        {ID_THEORY_READ_COMMENTS, "Read &Comments\tC"},
        {ID_THEORY_NEXT_COMMENT, "&Next Comment/Explanation\tSpace"},
        {ID_THEORY_MAKE_WEB_PAGE, "Make &Web Page"},
        {ID_THEORY_MAKE_WEB_PAGE_COMMENTS, "Make Web &Page with Comments"},
        {0, nullptr},
        {ID_TOOLS_ADMIN_MODE, "&Admin Mode"},
    });
    Fill(AddMenu("&Help"), {
        {ID_HELP_QUICK_START, "&Quick Start Guide..."},
        {ID_HELP_KEYBOARD_KEYS, "&Keyboard Keys..."},
        {0, nullptr},
        {ID_APP_ABOUT, "&About Wrenfield..."},
    });
}

// ---- creation ------------------------------------------------------------------------------------

BOOL CMainFrame::OnCreateClient(CCreateContext* pContext)
{
    // The panes are placed by this class's RecalcLayout, so the frame's own pane layout has to be
    // asked for before the first pane is created.
    EnableOwnPaneLayout();
    CCreateContext context;
    if (pContext)
        context = *pContext;
    // The caller may pass no context, and the view class changes from pane to pane below, so a
    // local copy is filled in and the caller's context stays as it was.
    context.m_pCurrentFrame = this;
    // The browser: the template's view class.
    context.m_pNewViewClass = RUNTIME_CLASS(CTranscriptBrowserView);
    auto* browser = new CTranscriptBrowserView;
    if (!browser->Create(nullptr, "Browser", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, ID_VIEW_PANE_BROWSER,
                         &context)) {
        delete browser;
        return FALSE;
    }
    // The window is adopted and the member set only after Create has succeeded, so the member
    // never points to a view that was deleted on failure. The two steno panes below follow the
    // same order.
    AdoptPaneWindow(browser);
    m_pBrowserView = browser;

    // Both steno panes get this view class in their context, although the objects themselves are
    // made with new as CCorvanaStenoView and CPracticeStenoView.
    context.m_pNewViewClass = RUNTIME_CLASS(CTranscriptStenoView);
    auto* theory = new CCorvanaStenoView;
    if (!theory->Create(nullptr, "Steno", WS_CHILD | WS_VISIBLE | WS_CAPTION, CRect(0, 0, 0, 0), this,
                        ID_VIEW_PANE_THEORY, &context)) {
        delete theory;
        AfxMessageBox("Error Creating Steno Window");
        return FALSE;
    }
    AdoptPaneWindow(theory);
    m_pTheoryView = theory;
    m_bTheoryCreated = 1;
    theory->SetShowTimeHeader(0);
    // The browser marks text in the theory view's colour, so this has to wait until both views
    // exist.
    browser->SetMarkedColor(theory->GetMarkedColor());
    // Active for the time being only: OnCreate makes the browser the active view once the panes to
    // be shown are settled.
    SetActiveView(theory, FALSE);

    auto* practice = new CPracticeStenoView;
    if (!practice->Create(nullptr, "PracticeSteno", WS_CHILD | WS_VISIBLE | WS_CAPTION, CRect(0, 0, 0, 0), this,
                          ID_VIEW_PANE_PRACTICE, &context)) {
        delete practice;
        AfxMessageBox("Error Creating Practice Steno Window");
        return FALSE;
    }
    AdoptPaneWindow(practice);
    m_pPracticeView = practice;
    m_bPracticeCreated = 1;
    practice->SetShowTimeHeader(0);
    return CTranscriptViewFrame::OnCreateClient(pContext);
}

int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    // The base class calls OnCreateClient from here, so the three view pointers used further down
    // are set once this succeeds. Returning -1 makes the creation of the window fail.
    if (CTranscriptViewFrame::OnCreate(lpCreateStruct) == -1)
        return -1;
    // Must come before LoadToolBar below, which looks up the resource that this object registers.
    static const ToolBarRegistration toolBar;
    BuildMenus();
    SetAcceleratorsInPreTranslate(TRUE);
    SetAccelerators(kAccelerators, static_cast<int>(std::size(kAccelerators)));

    if (!m_wndToolBar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP, CRect(0, 0, 0, 0),
                               AFX_IDW_TOOLBAR) ||
        !m_wndToolBar.LoadToolBar(IDR_WRENFIELD_TOOLBAR))
        return -1;
    // The speed display and the level meter are drawn by the frame, not pressed.
    m_wndToolBar.SetItemPainter(ID_AUDIO_SPEED_DISPLAY, 60, [this](CDC* dc, const CRect& rc) { DrawSpeedDisplay(dc, rc); });
    // The painters capture this frame. The tool bar is a member of it, so the frame is still there
    // whenever a painter is called.
    m_wndToolBar.SetItemPainter(ID_AUDIO_LEVEL_METER, 24, [this](CDC* dc, const CRect& rc) { DrawLevelMeter(dc, rc); });
    m_wndToolBar.SetBarPainter([this](CDC* dc, const CRect& rc) { DrawLogo(dc, rc); });
    // Without a stored value the tool bar stands at the left. The flag has to be read before
    // ApplyToolBarStyle, which turns it into the alignment.
    m_bToolBarTop = AfxGetAppProfile()->GetProfileInt("ToolBar", "AlignTop", 0) != 0;
    ApplyToolBarStyle();

    static const UINT indicators[] = {ID_SEPARATOR, ID_WRENFIELD_STATUS_ZOOM, ID_WRENFIELD_STATUS_POSITION};
    if (!m_wndStatusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR) ||
        !m_wndStatusBar.SetIndicators(indicators, static_cast<int>(std::size(indicators))))
        return -1;

    RestorePlacement();

    // A start shows the browser alone, whatever WriteShownFlags stored last. The frame's flags,
    // the views' own copies and the windows are set together here, since the later commands rely
    // on all three agreeing.
    m_bBrowserShown = 1;
    m_bTheoryShown = 0;
    m_bPracticeShown = 0;
    m_pTheoryView->m_bShown = 0;
    m_pPracticeView->m_bShown = 0;
    ShowPane(m_pBrowserView, 1);
    ShowPane(m_pTheoryView, 0);
    ShowPane(m_pPracticeView, 0);
    EnableBookmarksMode(0, false);
    // The status bar is created, so that it can be shown later, but starts hidden; the last
    // argument asks for the change at once and not delayed.
    ShowControlBar(&m_wndStatusBar, FALSE, FALSE);
    SetActiveView(m_pBrowserView, FALSE);
    // One layout at the end covers all the changes above; earlier ones would have measured panes
    // about to be hidden.
    RecalcLayout();
    return 0;
}

void CMainFrame::ApplyToolBarStyle()
{
    // The full set of options goes along with the alignment, because SetBarStyle replaces the
    // style and would otherwise drop the tool tips. The caller has to lay out the frame
    // afterwards, as OnToggleToolBarPosition does.
    const DWORD options = CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC;
    m_wndToolBar.SetBarStyle((m_bToolBarTop ? CBRS_ALIGN_TOP : CBRS_ALIGN_LEFT) | options);
}

void CMainFrame::RestorePlacement()
{
    BYTE* data = nullptr;
    UINT size = 0;
    if (!AfxGetAppProfile()->GetProfileBinary(kPlacementSection, kPlacementEntry, &data, &size))
        return;
    WINDOWPLACEMENT wp{};
    const BOOL ok = AfxPlacementFromBytes(data, size, wp);
    // GetProfileBinary hands over a buffer made with new[]. It is freed before the result is
    // tested, so damaged data does not leak it; wp holds its own copy by then.
    delete[] data;
    if (!ok)
        return;
    const bool maximized = wp.showCmd == SW_SHOWMAXIMIZED;
    // The stored show state is not used as it stands, so a window closed while minimized opens
    // visible. The maximized state was noted just before.
    wp.showCmd = SW_SHOW;
    if (maximized) {
        SetWindowPlacement(&wp);
        // Posted, not sent, so that the window is maximized when messages are handled, after its
        // normal rectangle has been set. That rectangle is what the student gets back on restoring
        // the window.
        PostMessage(WM_SYSCOMMAND, SC_MAXIMIZE);
    }
    SetWindowPlacement(&wp);
}

// Needs a live window, which is why OnDestroy calls it before the base class. The placement is
// stored in a fixed byte form of its own and not as the memory of the structure; RestorePlacement
// reads the same form.
void CMainFrame::SavePlacement()
{
    WINDOWPLACEMENT wp{};
    if (!GetWindowPlacement(&wp))
        return;
    BYTE bytes[WINDOWPLACEMENT_STORED_SIZE];
    AfxPlacementToBytes(wp, bytes);
    AfxGetAppProfile()->WriteProfileBinary(kPlacementSection, kPlacementEntry, bytes, sizeof bytes);
}

void CMainFrame::OnClose()
{
    // The loop goes over the addresses of the members, not their values, so that each can be set
    // to null after its dialog is deleted. Otherwise the member would still point to freed memory.
    for (CWnd** popup : {&m_pVolumeDlg, &m_pGlossaryDlg}) {
        if (*popup != nullptr) {
            (*popup)->DestroyWindow();
            delete *popup;
            *popup = nullptr;
        }
    }
    CTranscriptViewFrame::OnClose();
}

void CMainFrame::OnDestroy()
{
    // What works for the window is stopped first, while the window and its views still exist: the
    // realtime stream, the compact view, the volume popup and the level messages.
    StopRealtime();
    DestroyCompactView();
    DestroyVolumePopup();
    m_levelHandler.Attach(nullptr);
    SavePlacement();
    // The views go away with the frame. With null pointers here, RecalcLayout, TogglePractice and
    // ToggleFocusTheory return early if they are called during the rest of the teardown.
    m_pBrowserView = nullptr;
    m_pTheoryView = nullptr;
    m_pPracticeView = nullptr;
    CTranscriptViewFrame::OnDestroy();
}

void CMainFrame::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    CTranscriptViewFrame::OnUpdateFrameTitle(bAddToTitle);
    // The title follows the lesson's path: the download manager learns which lesson is open,
    // so that it never replaces it under the document.
    if (CRavelinApp* app = RavelinApp()) {
        // Without a document an empty path is passed, which takes back the lesson named before.
        CDocument* doc = GetActiveDocument();
        app->m_ftpManager.SetOpenLesson(doc ? doc->GetPathName() : CString());
    }
    // Comes after the base class has set the new title, since the compact view copies the finished
    // text from the frame's widget.
    if (m_pCompactView != nullptr && GetWidget() != nullptr)
        m_pCompactView->SetWindowText(FromQt(GetWidget()->windowTitle()));
}

// ---- layout ----------------------------------------------------------------------------------------

void CMainFrame::RecalcLayout(BOOL bNotify)
{
    CTranscriptViewFrame::RecalcLayout(bNotify);
    // A layout can be asked for while OnCreateClient is still making the panes, or after OnDestroy
    // has cleared them, so all three must be there.
    if (m_pBrowserView == nullptr || m_pTheoryView == nullptr || m_pPracticeView == nullptr)
        return;
    CRect rc;
    // reposQuery only computes: rc receives the area the bars leave free, and the panes themselves
    // are not moved by this call.
    RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, reposQuery, &rc);
    // A minimized window leaves no area, and fitting the font to a width of zero would also store
    // a useless size in the profile.
    if (rc.Width() <= 0 || rc.Height() <= 0)
        return;
    // The order counts: the theory font is fitted to a third of the width, the practice view takes
    // over that size, and only then is the practice column measured. With 900 pixels free, the
    // theory font is fitted to 300.
    m_pTheoryView->FitFontToWidth(rc.Width() / 3);
    m_pPracticeView->SetFontSize(m_pTheoryView->GetFontSize());
    AfxGetAppProfile()->WriteProfileInt("StenoWindow", "FontSize", m_pTheoryView->GetFontSize());
    const int w = m_pPracticeView->CalcStenoColumnWidth();
    // The browser and the theory view share the left place, and the browser has it whenever it is
    // shown.
    CWnd* left = m_bBrowserShown ? static_cast<CWnd*>(m_pBrowserView) : static_cast<CWnd*>(m_pTheoryView);
    const int right = m_bPracticeShown ? rc.right - w : rc.right;
    // The left pane takes what the practice column leaves: for an area from 0 to 900 and a column
    // of 250 it is 650 wide. In a window narrower than the column the width is held at 0 rather
    // than going negative.
    left->MoveWindow(rc.left, rc.top, std::max(0, right - rc.left), rc.Height());
    if (m_bPracticeShown)
        m_pPracticeView->MoveWindow(rc.right - w, rc.top, w, rc.Height());
    // Has to follow the move, because the fit depends on the browser's new size.
    if (m_bBrowserShown)
        m_pBrowserView->ApplyAutoFit();
}

int CMainFrame::GetPracticeColumnWidth()
{
    // A width is given only in bookmark mode with a bookmark window present; in other states the
    // answer is 0.
    if (m_pPracticeView != nullptr && IsBookmarkMode() && GetBookmarkWindow() != nullptr)
        return m_pPracticeView->CalcStenoColumnWidth();
    return 0;
}

CTranscriptView* CMainFrame::GetEditWindow()
{
    return m_pBrowserView;
}

// ---- showing the views ---------------------------------------------------------------------------

void CMainFrame::ShowPane(CWnd* pView, int bShown)
{
    // Changes only the window's visibility. The caller sets the shown flag and calls RecalcLayout,
    // or the layout would leave room for a hidden pane.
    if (pView != nullptr)
        pView->ShowWindow(bShown ? SW_SHOW : SW_HIDE);
}

void CMainFrame::WriteShownFlags()
{
    // The practice pane's state is not stored. OnCreate does not read these entries back.
    AfxGetAppProfile()->WriteProfileInt("Edit Window", "ShowWindow", m_bBrowserShown);
    AfxGetAppProfile()->WriteProfileInt("StenoWindow", "ShowWindow", m_bTheoryShown);
}

void CMainFrame::Activate(CView* pView)
{
    if (pView == nullptr)
        return;
    // The view is made active before it gets the focus, so that commands already go to it when the
    // focus change is handled.
    SetActiveView(pView);
    pView->SetFocus();
    pView->Invalidate(TRUE);
}

void CMainFrame::ShowBrowser()
{
    if (m_bBrowserShown || m_pBrowserView == nullptr)
        return;
    m_bBrowserShown = 1;
    ShowPane(m_pBrowserView, 1);
    m_bTheoryShown = 0;
    m_pTheoryView->m_bShown = 0;
    ShowPane(m_pTheoryView, 0);
    // Zero marks the theory view's state as chosen, so ToggleFocusTheory will not treat it as
    // opened for a visit and hide it.
    m_bTheoryShownForVisit = 0;
    RecalcLayout();
    Activate(m_pBrowserView);
    WriteShownFlags();
}

void CMainFrame::ShowTheory(int bTranslations)
{
    if (m_pTheoryView == nullptr)
        return;
    // Nothing to do when the theory view already shows the wanted form; a change between plain and
    // translations does go through, even though the pane is already visible.
    if (m_bTheoryShown && m_pTheoryView->GetShowTranslations() == bTranslations)
        return;
    // Has to be read before the browser is hidden below, since a hidden window loses the focus.
    // When no window of the program has the focus, the active view stands in for it.
    const bool focusInBrowser = CWnd::GetFocus() == m_pBrowserView ||
                                (CWnd::GetFocus() == nullptr && GetActiveView() == m_pBrowserView);
    m_bTheoryShown = 1;
    m_pTheoryView->m_bShown = 1;
    m_pTheoryView->SetShowTranslations(bTranslations);
    ShowPane(m_pTheoryView, 1);
    m_bBrowserShown = 0;
    ShowPane(m_pBrowserView, 0);
    // Chosen, not visited: leaving the theory view does not hide it.
    m_bTheoryShownForVisit = 0;
    RecalcLayout();
    if (!bTranslations) {
        Activate(m_pTheoryView);
    } else if (focusInBrowser) {
        // The focus was in the browser, which is hidden now: the theory view takes it.
        m_pTheoryView->SetShownState(-1, m_bTheoryShown);
        Activate(m_pTheoryView);
    } else {
        ToggleFocusTheory();
    }
    WriteShownFlags();
}

int CMainFrame::CountShownPanes() const
{
    // Between 0 and 4. TogglePractice and OnBookmarkMode use it after a change to see whether the
    // student would be left with an empty frame.
    return (m_bBrowserShown ? 1 : 0) + (m_bTheoryShown ? 1 : 0) + (m_bPracticeShown ? 1 : 0) +
           (IsBookmarkMode() ? 1 : 0);
}

void CMainFrame::TogglePractice()
{
    if (m_pPracticeView == nullptr)
        return;
    // The flag is flipped first, so that the count includes the new state. If practice was the
    // only pane, 1 becomes 0, the count is 0 and the flag goes back to 1. If practice was opened
    // in bookmark mode, bookmark mode is left, since the two are not shown together.
    m_bPracticeShown = m_bPracticeShown ? 0 : 1;
    if (CountShownPanes() <= 0)
        m_bPracticeShown = 1;
    else if (m_bPracticeShown && IsBookmarkMode())
        DoBookmarkMode();
    m_pPracticeView->m_bShown = m_bPracticeShown;
    ShowPane(m_pPracticeView, m_bPracticeShown);
    RecalcLayout();
}

void CMainFrame::OnToggleViews()
{
    // Repeated use goes round three states: from the browser to the theory view with translations,
    // then to the plain theory view, then back to the browser.
    if (m_bTheoryShown) {
        if (m_pTheoryView->GetShowTranslations() == 1)
            ShowTheory(0);
        else
            ShowBrowser();
        return;
    }
    // Only the step that leaves the browser toggles the practice pane, so it changes once in a
    // full round. It runs before ShowTheory, whose layout then takes the new state into account.
    TogglePractice();
    ShowTheory(1);
}

void CMainFrame::ToggleFocusTheory()
{
    if (m_bInToggleFocusTheory || m_pTheoryView == nullptr)
        return;
    // Changing the active view and the focus below can lead to further calls; the flag makes a
    // nested call return at once. It must be cleared at the end, or the command would stop
    // working.
    m_bInToggleFocusTheory = 1;
    // A negative value means that nothing has been decided yet: a theory view already visible
    // counts as chosen (0), a hidden one as open for a visit only (1).
    if (m_bTheoryShownForVisit < 0)
        m_bTheoryShownForVisit = m_bTheoryShown ? 0 : 1;
    const bool focusInBrowser = CWnd::GetFocus() == m_pBrowserView ||
                                (CWnd::GetFocus() == nullptr && GetActiveView() == m_pBrowserView);
    if (focusInBrowser) {
        m_pTheoryView->SetShownState(-1, m_bTheoryShown);
        if (!m_bTheoryShown) {
            m_bTheoryShown = 1;
            m_pTheoryView->m_bShown = 1;
            ShowPane(m_pTheoryView, 1);
            AfxGetAppProfile()->WriteProfileInt("StenoWindow", "ShowWindow", m_bTheoryShown);
            RecalcLayout();
            // Shown only because the focus went there. With the browser up and theory hidden, the
            // first call shows theory and sets 1; the next call returns to the browser and hides
            // theory again in the branch below.
            m_bTheoryShownForVisit = 1;
        }
        Activate(m_pTheoryView);
    } else {
        Activate(m_pBrowserView);
        // A theory view the student chose has 0 here and stays visible when the focus goes back to
        // the browser.
        if (m_bTheoryShownForVisit == 1 && m_bTheoryShown) {
            m_bTheoryShown = 0;
            m_pTheoryView->m_bShown = 0;
            ShowPane(m_pTheoryView, 0);
            AfxGetAppProfile()->WriteProfileInt("StenoWindow", "ShowWindow", m_bTheoryShown);
            RecalcLayout();
        }
    }
    m_bInToggleFocusTheory = 0;
}

void CMainFrame::ActivateEditWindow()
{
    Activate(m_pBrowserView);
}

void CMainFrame::OnToggleFocus()
{
    CWnd* focus = CWnd::GetFocus();
    // With the focus outside the program's windows, the active view decides where the round
    // continues.
    if (focus == nullptr)
        focus = GetActiveView();
    // The round is theory, browser, practice, then theory again, passing over hidden panes. With
    // browser and practice shown, browser leads to practice, and practice, finding theory hidden,
    // leads back to the browser. If no other pane is shown, or the focus is in some other window,
    // next stays null and nothing moves.
    CView* next = nullptr;
    if (focus == m_pTheoryView)
        next = m_bBrowserShown ? static_cast<CView*>(m_pBrowserView)
                               : (m_bPracticeShown ? static_cast<CView*>(m_pPracticeView) : nullptr);
    else if (focus == m_pBrowserView)
        next = m_bPracticeShown ? static_cast<CView*>(m_pPracticeView)
                                : (m_bTheoryShown ? static_cast<CView*>(m_pTheoryView) : nullptr);
    else if (focus == m_pPracticeView)
        next = m_bTheoryShown ? static_cast<CView*>(m_pTheoryView)
                              : (m_bBrowserShown ? static_cast<CView*>(m_pBrowserView) : nullptr);
    if (next != nullptr)
        Activate(next);
}

void CMainFrame::OnBookmarkMode()
{
    // DoBookmarkMode toggles, so the second call undoes the first when leaving bookmark mode would
    // empty the frame.
    DoBookmarkMode();
    if (CountShownPanes() <= 0)
        DoBookmarkMode();
    // Bookmark mode and practice exclude each other. The bookmark pane counts as shown here, so
    // TogglePractice can really close the practice pane and does not turn it back on.
    if (IsBookmarkMode() && m_bPracticeShown)
        TogglePractice();
}

void CMainFrame::RestoreViewsAfterPreview()
{
    if (m_pBookmarkView != nullptr)
        m_pBookmarkView->ShowWindow(SW_HIDE);
    // The shown flags are the record of what was visible before the preview, so the windows are
    // simply set from them again, and the flags stay unchanged.
    ShowPane(m_pBrowserView, m_bBrowserShown);
    ShowPane(m_pPracticeView, m_bPracticeShown);
    ShowPane(m_pTheoryView, m_bTheoryShown);
    RecalcLayout();
    Activate(m_bBrowserShown ? static_cast<CView*>(m_pBrowserView) : static_cast<CView*>(m_pTheoryView));
}

// ---- the other commands of the frame ------------------------------------------------------------

void CMainFrame::OnAlwaysOnTop()
{
    m_bAlwaysOnTop = m_bAlwaysOnTop ? 0 : 1;
    // The zeros for position and size are ignored because of SWP_NOMOVE and SWP_NOSIZE; only the
    // stacking order changes.
    SetWindowPos(m_bAlwaysOnTop ? &wndTopMost : &wndNoTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void CMainFrame::OnToggleToolBarPosition()
{
    m_bToolBarTop = m_bToolBarTop ? 0 : 1;
    AfxGetAppProfile()->WriteProfileInt("ToolBar", "AlignTop", m_bToolBarTop);
    ApplyToolBarStyle();
    RecalcLayout();
}

void CMainFrame::OnAutoReplay()
{
    m_bAutoReplay = m_bAutoReplay ? 0 : 1;
    WriteTonelockOptions();
}

void CMainFrame::OnCorvanaDictionary()
{
    // The maintenance program beside this one, by its absolute path, with the dictionary path
    // as one argument.
    std::string self = QCoreApplication::applicationDirPath().toStdString();
    const CString folder = AfxPathFromFs(self);
    const CString program = folder + "/Glossarist";
    const CString dictionary = LessonsFolder() + "\\THE Corvana.dct";
    // No theory dictionary installed yet: the student is told and may have an empty one made,
    // to fill with the course's outlines.
    if (!AfxFileExists(dictionary)) {
        const CString ask = "No theory dictionary is installed yet:\n" + AfxNormalizePath(dictionary) +
                            "\n\nCreate an empty theory dictionary now?";
        // Closing the question counts as No: any answer but Yes ends the command with nothing
        // created.
        if (AfxMessageBox(ask, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        if (!TessEnsureFolderOf(dictionary))
            return;
        try {
            // The new dictionary is closed again before the maintenance program starts, so that
            // program finds a finished file not held open here.
            CDictionary dict;
            dict.Create(dictionary);
            dict.Close();
        } catch (const CException& e) {
            AfxMessageBox("The theory dictionary could not be created:\n" + AfxNormalizePath(dictionary) + "\n" +
                              e.GetErrorMessage(),
                          MB_OK | MB_ICONEXCLAMATION);
            return;
        }
    }
    CString workDir;
    {
        // The inner block closes the settings before the other program is started.
        CTessalyData data(0x2001F);
        workDir = data.GetWrenfieldProgramDir();
    }
    struct stat st;
    // A program folder that is unset, missing or not a folder would be no use as a working
    // directory, so the folder of the running program takes its place.
    if (AfxStat(workDir, &st) != 0 || !S_ISDIR(st.st_mode))
        workDir = folder;
    if (!AfxStartProgram(program, {AfxNormalizePath(dictionary)}, workDir))
        AfxMessageBox("The dictionary maintenance program could not be started:\n" + program, MB_OK | MB_ICONEXCLAMATION);
}

void CMainFrame::OnQuickStartGuide()
{
    // A guide in the lessons folder (one a school puts there) comes first, then the one shipped
    // with the program.
    const CString name = "Wrenfield Quick Start Guide.pdf";
    CString guide = LessonsFolder() + "\\" + name;
    if (!AfxFileExists(guide))
        guide = ShippedFile(name);
    const HINSTANCE result = ShellExecute(GetSafeHwnd(), "open", guide, nullptr, nullptr, SW_SHOWNORMAL);
    // ShellExecute reports success with a value above 32, and its result is a number in the shape
    // of a handle, hence the cast.
    if (reinterpret_cast<INT_PTR>(result) <= 32)
        AfxMessageBox("The quick start guide could not be opened:\n" + AfxNormalizePath(guide), MB_OK | MB_ICONEXCLAMATION);
}

void CMainFrame::LaunchExhibits()
{
    CHalvetteDoc* doc = GetHalvetteDoc();
    if (doc == nullptr)
        return;
    CString path = doc->GetExhibitsPathName();
    if (path.IsEmpty())
        path = doc->GetExhibitsDefaultPathName();
    // Only a regular ".pdf" file is handed to the desktop; a stored path naming anything else is
    // looked for beside the lesson or asked for.
    if (!IsRegularPdf(path)) {
        // Lessons are often moved together with their exhibits, so the stored file name is tried
        // in the lesson's own folder: "D:\x\ex.pdf" for the lesson "C:\l\a" becomes "C:\l\ex.pdf".
        // If either path has no separator, the path stays as it was and the dialog follows.
        const CString docPath = doc->GetPathName();
        const int cut = std::max(docPath.ReverseFind('\\'), docPath.ReverseFind('/'));
        const int pathCut = std::max(path.ReverseFind('\\'), path.ReverseFind('/'));
        if (cut >= 0 && pathCut >= 0)
            path = docPath.Left(cut) + "\\" + FileNameOf(path);
    }
    if (!IsRegularPdf(path)) {
        // Declared outside the inner block because the dialog needs it later, while the settings
        // object should be closed before the dialog opens.
        CString folder;
        {
            CTessalyData data(0x2001F);
            folder = data.GetTranscriptDir();
        }
        CFileDialog dlg(TRUE, "pdf", nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, "Adobe PDF Files (*.pdf)|*.pdf||",
                        this);
        dlg.m_ofn.lpstrTitle = "Choose an Exhibits File";
        dlg.m_ofn.lpstrInitialDir = folder;
        if (dlg.DoModal() != IDOK)
            return;
        path = dlg.GetPathName();
        // The dialog's filter does not bind the student, who can type another name, so the choice
        // is tested like a stored path.
        if (!IsRegularPdf(path)) {
            AfxMessageBox("The exhibits file must be a PDF file:\n" + AfxNormalizePath(path), MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        // Only a path chosen in the dialog is stored in the lesson, and the lesson is marked as
        // changed so that the choice gets saved. A file found beside the lesson leaves the
        // document untouched.
        doc->SetExhibitsPathName(path);
        doc->SetModifiedFlag(TRUE);
    }
    if (reinterpret_cast<INT_PTR>(ShellExecute(GetSafeHwnd(), "open", path, nullptr, nullptr, SW_SHOWNORMAL)) <= 32)
        AfxMessageBox("The exhibits file could not be opened:\n" + AfxNormalizePath(path), MB_OK | MB_ICONEXCLAMATION);
}

void CMainFrame::OnOpenNextFile()
{
    CHalvetteDoc* doc = GetHalvetteDoc();
    // The command works without a document too: empty strings then stand for the folder and the
    // name, and the application decides what to open.
    if (CRavelinApp* app = RavelinApp())
        app->OpenNextFile(doc ? doc->GetPathNameFolder() : CString(), doc ? doc->GetPathNameShort() : CString());
}

void CMainFrame::OnOpenPreviousFile()
{
    CHalvetteDoc* doc = GetHalvetteDoc();
    if (CRavelinApp* app = RavelinApp())
        app->OpenPreviousFile(doc ? doc->GetPathNameFolder() : CString(), doc ? doc->GetPathNameShort() : CString());
}

BOOL CMainFrame::SaveUserOutlines(const CString& strExtension, BOOL bClear)
{
    CHalvetteDoc* doc = GetHalvetteDoc();
    // A failed save returns before anything is cleared, so the student's strokes are lost only
    // after they have been written.
    if (doc == nullptr || !doc->SavePracticeStrokes(strExtension))
        return FALSE;
    if (bClear) {
        // The strokes are cleared through the practice view when there is one, and directly in the
        // document otherwise.
        if (m_pPracticeView != nullptr)
            m_pPracticeView->ClearStrokes();
        else
            doc->ClearPracticeStrokes();
    }
    return TRUE;
}

BOOL CMainFrame::CanReadComments()
{
    return m_pTheoryView != nullptr && m_pTheoryView->CanReadComments();
}

// ---- keys --------------------------------------------------------------------------------------------

BOOL CMainFrame::PreTranslateMessage(MSG* pMsg)
{
    // Key-up and character messages fall in this range as well as key-down. Messages for windows
    // that are not the frame's own go to the base class untranslated, so dialogs keep their keys.
    // The frame passes itself as the window, so the editor's branch in TranslateKeystroke serves
    // other callers.
    if (pMsg->message >= WM_KEYDOWN && pMsg->message <= 0x0109 && IsOwnWindowMessage(pMsg))
        return TranslateKeystroke(pMsg, this);
    return CTranscriptViewFrame::PreTranslateMessage(pMsg);
}

BOOL CMainFrame::TranslateKeystroke(MSG* pMsg, CWnd* pWnd)
{
    // The header and footer editor asks first for each key: its caret keys, Backspace and
    // Delete become its commands, at once (a key typed after them comes after them); every
    // other key is its own (typed text, the dialog's Return and Escape), not the frame's.
    if (dynamic_cast<CTessRichEditCtrl*>(pWnd) != nullptr) {
        if (pMsg->message != WM_KEYDOWN)
            return FALSE;
        const bool shift = GetKeyState(VK_SHIFT) < 0;
        const bool ctrl = GetKeyState(VK_CONTROL) < 0;
        UINT id = 0;
        for (const KeyCommand& k : kKeyCommands)
            if (k.vk == pMsg->wParam)
                id = ctrl ? (shift ? k.ctrlShift : k.ctrl) : (shift ? k.shift : k.plain);
        // Backspace and Delete are not in the key table and give the same command with or without
        // Shift and Ctrl.
        if (pMsg->wParam == VK_BACK)
            id = ID_EDIT_BACKSPACE_CHAR;
        else if (pMsg->wParam == VK_DELETE)
            id = ID_EDIT_DELETE_CHAR;
        if (id == 0)
            return FALSE;
        pWnd->SendMessage(WM_COMMAND, id, 0);
        return TRUE;
    }
    if (pMsg->message == WM_KEYDOWN && pWnd != nullptr) {
        const bool shift = GetKeyState(VK_SHIFT) < 0;
        const bool ctrl = GetKeyState(VK_CONTROL) < 0;
        for (const KeyCommand& k : kKeyCommands) {
            if (k.vk != pMsg->wParam)
                continue;
            const UINT id = ctrl ? (shift ? k.ctrlShift : k.ctrl) : (shift ? k.shift : k.plain);
            // Posted here, while the editor's commands above are sent: the caret command runs
            // after the current message is done. TRUE tells the caller that the key is used up, so
            // it is not also dispatched as an ordinary keystroke.
            pWnd->PostMessage(WM_COMMAND, id, 0);
            return TRUE;
        }
    }
    // Whatever the key table does not know goes to the base class. The table holds no key that
    // kAccelerators uses, so the two do not compete.
    return CTranscriptViewFrame::PreTranslateMessage(pMsg);
}

// ---- routing ------------------------------------------------------------------------------------------

void CMainFrame::SetUpdate(UINT nID, CCmdUI* pCmdUI)
{
    // Called from OnCmdMsg after the item has been enabled, so a case needs to call Enable only
    // where that may not hold. Ids not listed keep what they have.
    switch (nID) {
        case ID_AUDIO_AUTO_REPLAY: pCmdUI->SetCheck(m_bAutoReplay ? 1 : 0); break;
        case ID_VIEW_ALWAYS_ON_TOP_TRAINER: pCmdUI->SetCheck(m_bAlwaysOnTop ? 1 : 0); break;
        case ID_VIEW_BOOKMARK_MODE: pCmdUI->SetCheck(IsBookmarkMode() ? 1 : 0); break;
        case ID_VIEW_SHOW_BROWSER: pCmdUI->SetCheck(m_bBrowserShown ? 1 : 0); break;
        case ID_VIEW_TOGGLE_PRACTICE: pCmdUI->SetCheck(m_bPracticeShown ? 1 : 0); break;
        case ID_VIEW_SHOW_THEORY_TRANSLATIONS:
            // The hidden theory view still remembers its form, so the pane must also be visible
            // for a check. With only the browser up, neither of the two theory items is checked.
            pCmdUI->SetCheck(m_pTheoryView && m_bTheoryShown && m_pTheoryView->GetShowTranslations() == 1 ? 1 : 0);
            break;
        case ID_VIEW_SHOW_THEORY_PLAIN:
            pCmdUI->Enable(m_pTheoryView != nullptr);
            pCmdUI->SetCheck(m_pTheoryView && m_bTheoryShown && m_pTheoryView->GetShowTranslations() == 0 ? 1 : 0);
            break;
        case ID_TOOLS_ADMIN_MODE: pCmdUI->SetCheck(m_pTheoryView && m_pTheoryView->IsAdminMode() ? 1 : 0); break;
        case ID_TOOLS_SHOW_EXPORT_MESSAGES:
            if (m_pTheoryView)
                pCmdUI->SetCheck(m_pTheoryView->GetShowExportMessage() ? 1 : 0);
            break;
        case ID_TOOLS_PLAY_EXPORT_SOUNDS:
            if (m_pTheoryView)
                pCmdUI->SetCheck(m_pTheoryView->GetPlayExportSound() ? 1 : 0);
            break;
        case ID_REALTIME_START:
            // The text follows the source; the command itself belongs to realtime practice.
            pCmdUI->Enable(WrenfieldFindCommand(ID_REALTIME_START) != nullptr);
        {
            CString text;
            // No stream, or one that is not open, gives the start text; an open one gives the stop
            // text.
            text.LoadString(m_pStream != nullptr && m_pStream->IsOpen() ? IDS_STOP_REALTIME : IDS_START_REALTIME);
            pCmdUI->SetText(text);
            break;
        }
        default: break;
    }
}

BOOL CMainFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // Commands the frame runs on its views' state without a handler of the table above.
    struct Direct
    {
        UINT id;
        void (*run)(CMainFrame&);
    };
    // The lambdas capture nothing, so they convert to plain function pointers and the table can be
    // built once. SetUpdate and this table are separate: a new toggle needs a row here and a case
    // there for its check mark.
    static const Direct direct[] = {
        {ID_VIEW_SHOW_BROWSER_IF_HIDDEN, [](CMainFrame& f) { if (!f.m_bBrowserShown) f.ShowBrowser(); }},
        {ID_VIEW_SHOW_THEORY_TRANSLATIONS, [](CMainFrame& f) { f.ShowTheory(1); }},
        {ID_VIEW_SHOW_THEORY_PLAIN, [](CMainFrame& f) { f.ShowTheory(0); }},
        {ID_FILE_SAVE_PRACTICE_RTF, [](CMainFrame& f) { if (CHalvetteDoc* d = f.GetHalvetteDoc()) d->SavePracticeStrokes("rtf"); }},
        {ID_FILE_SAVE_PRACTICE_STN, [](CMainFrame& f) { if (CHalvetteDoc* d = f.GetHalvetteDoc()) d->SavePracticeStrokes("stn"); }},
        {ID_TOOLS_ADMIN_MODE, [](CMainFrame& f) { if (f.m_pTheoryView) f.m_pTheoryView->SetAdminMode(!f.m_pTheoryView->IsAdminMode()); }},
        {ID_TOOLS_SHOW_EXPORT_MESSAGES, [](CMainFrame& f) { if (f.m_pTheoryView) f.m_pTheoryView->ToggleShowExportMessage(); }},
        {ID_TOOLS_PLAY_EXPORT_SOUNDS, [](CMainFrame& f) { if (f.m_pTheoryView) f.m_pTheoryView->TogglePlayExportSound(); }},
        {ID_TOOLS_OPEN_EXPORT_FOLDER, [](CMainFrame& f) { if (f.m_pTheoryView) f.m_pTheoryView->OpenExportFolder(); }},
    };
    // Updates of the frame's own commands are settled here, before the active view is asked. Only
    // a real update is handled; with pHandlerInfo set, the caller just wants to know who would
    // handle the command.
    if (nCode == CN_UPDATE_COMMAND_UI && pHandlerInfo == nullptr) {
        auto* ui = static_cast<CCmdUI*>(pExtra);
        bool ours = false;
        for (const Direct& d : direct)
            ours = ours || d.id == nID;
        AFX_CMDHANDLERINFO info;
        // Asks the frame's message map whether it has a handler. Since info is passed, the handler
        // is only looked up and not run.
        ours = ours || CWnd::OnCmdMsg(nID, CN_COMMAND, nullptr, &info);
        // The realtime command belongs to the command families, but its text is set by SetUpdate,
        // so it is let in here by name.
        if (ours || nID == ID_REALTIME_START) {
            ui->Enable(TRUE);
            SetUpdate(nID, ui);
            // Runs after SetUpdate, so a family's update function has the last word on the item's
            // state.
            if (const WrenfieldCommand* c = WrenfieldFindCommand(nID); c && c->pfnUpdate)
                c->pfnUpdate(*this, ui);
            return TRUE;
        }
    }
    if (nCode == CN_COMMAND) {
        for (const Direct& d : direct) {
            if (d.id != nID)
                continue;
            // With pHandlerInfo set this is a question and not an order: the target is named and
            // nothing runs. The family commands further down answer in the same way.
            if (pHandlerInfo) {
                pHandlerInfo->pTarget = this;
                return TRUE;
            }
            d.run(*this);
            return TRUE;
        }
    }
    // The active view (and its document), then the frame's own table.
    if (m_pActiveView && m_pActiveView->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    // CWnd's version looks only in this window's own message map. A frame's version would also ask
    // the application, which here must come after the command families.
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    // The families' commands.
    if (const WrenfieldCommand* c = WrenfieldFindCommand(nID)) {
        if (nCode == CN_UPDATE_COMMAND_UI && pHandlerInfo == nullptr) {
            auto* ui = static_cast<CCmdUI*>(pExtra);
            // A family command without a run function is greyed, unless its update function then
            // decides otherwise.
            ui->Enable(c->pfnRun != nullptr);
            if (c->pfnUpdate)
                c->pfnUpdate(*this, ui);
            return TRUE;
        }
        // An entry without a run function does not swallow the command; it goes on to the
        // application below.
        if (nCode == CN_COMMAND && c->pfnRun) {
            if (pHandlerInfo) {
                pHandlerInfo->pTarget = this;
                return TRUE;
            }
            c->pfnRun(*this);
            return TRUE;
        }
    }
    CWinApp* app = AfxGetApp();
    return app != nullptr && app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Caught ahead of the message map, since OnFontPreview is called with the frame as an argument
    // and is not a handler in the table.
    if (message == WM_WREN_FONT_PREVIEW)
        return OnFontPreview(*this, wParam, lParam);
    return CTranscriptViewFrame::WindowProc(message, wParam, lParam);
}

}  // namespace wrenfield
