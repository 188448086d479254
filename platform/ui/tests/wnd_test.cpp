/*
 * Drives small recording classes through real Qt widgets and compares what their handlers noted
 * with what was sent. Handlers append to vectors in the window or view, or to the shared g_log,
 * and the tests read those on the UI thread. Sent messages have run when the call returns, while
 * posted messages and timers need the event loop to be pumped first. The later parts build a
 * document, view, frame and application through a template, then cover stored window positions,
 * painting, mouse input and scroll bars.
 */
#include "afxwin.h"
#include "tess_test.h"

#include <QAction>
#include <cstring>
#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QMenu>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Runs the event loop until pred holds or the (generous) limit passes.
bool SpinUntil(const std::function<bool()>& pred, int limitMs = 5000)
{
    QElapsedTimer t;
    t.start();
    // The predicate is tested before the clock, so a condition that already holds succeeds without
    // pumping. The loop polls instead of waiting for an event, so it also notices a flag that a
    // worker thread sets without waking the UI thread.
    while (!pred()) {
        if (t.elapsed() > limitMs)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

const UINT WM_TEST_PING = WM_USER + 42;
// Registered during static initialisation. A test below registers the same name again and relies
// on getting this same number, because the message map entry is tied to this constant.
const UINT WM_PROBE_REGISTERED = RegisterWindowMessage("TessalyProbeMessage");

// Records each message and timer it receives. The vectors have no lock: they are filled by
// handlers on the UI thread and read by the tests on that same thread.
class CProbeWnd : public CWnd
{
public:
    std::vector<std::pair<WPARAM, LPARAM>> pings;
    std::vector<UINT_PTR> timers;
    std::vector<LRESULT> registered;
    // Holds the thread of the latest ping only; each call overwrites it.
    std::thread::id pingThread;
    LRESULT OnPing(WPARAM w, LPARAM l)
    {
        pingThread = std::this_thread::get_id();
        pings.emplace_back(w, l);
        // The doubled value lets a sender tell that this handler's result came back: 21 gives 42,
        // 5 gives 10.
        return static_cast<LRESULT>(w * 2);
    }
    LRESULT OnRegistered(WPARAM w, LPARAM)
    {
        registered.push_back(static_cast<LRESULT>(w));
        return 0;
    }
    void OnTimer(UINT_PTR id) override { timers.push_back(id); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CProbeWnd, CWnd)
    ON_MESSAGE(WM_TEST_PING, &CProbeWnd::OnPing)
    ON_REGISTERED_MESSAGE(WM_PROBE_REGISTERED, &CProbeWnd::OnRegistered)
END_MESSAGE_MAP()

}  // namespace

TEST(WindowMessages, PostedFromWorkerArriveOnTheUiThreadAndAreDroppedAfterDestroy)
{
    auto* wnd = new CProbeWnd;
    ASSERT_TRUE(wnd->Create(nullptr, "probe", WS_VISIBLE, CRect(0, 0, 50, 50), nullptr, 0));
    // Kept apart from the object because the worker threads and the checks after the delete have
    // only the handle to go by.
    const HWND h = wnd->GetSafeHwnd();
    ASSERT_TRUE(IsWindow(h));

    std::atomic<int> posted{0};
    std::thread worker([&]() {
        for (int i = 0; i < 3; ++i)
            if (PostMessage(h, WM_TEST_PING, static_cast<WPARAM>(i), 100 + i))
                ++posted;
    });
    // Joining pumps no events, so at the next checks the three posts have been accepted but are
    // still undelivered.
    worker.join();
    EXPECT_EQ(posted.load(), 3);
    EXPECT_TRUE(wnd->pings.empty());  // nothing runs on the worker
    ASSERT_TRUE(SpinUntil([&]() { return wnd->pings.size() == 3; }));
    // Each lParam is 100 plus its wParam, so these pairs show both the order of arrival and that
    // the two parameters stayed together.
    EXPECT_EQ(wnd->pings[0], (std::pair<WPARAM, LPARAM>(0, 100)));
    EXPECT_EQ(wnd->pings[2], (std::pair<WPARAM, LPARAM>(2, 102)));
    EXPECT_EQ(wnd->pingThread, std::this_thread::get_id());

    // Queued while the window lives, delivered after it is gone: dropped without a crash.
    std::thread late([&]() { EXPECT_TRUE(PostMessage(h, WM_TEST_PING, 7, 0)); });
    // The join must come before DestroyWindow: it guarantees that message 7 was queued while the
    // window still existed.
    late.join();
    wnd->DestroyWindow();
    delete wnd;
    EXPECT_FALSE(IsWindow(h));
    // No expectation is needed on the delivery itself. Handling message 7 now would run OnPing on
    // the deleted object.
    QApplication::processEvents();
    QApplication::processEvents();

    // Posting to a window that is gone fails at once.
    std::thread after([&]() { EXPECT_FALSE(PostMessage(h, WM_TEST_PING, 8, 0)); });
    after.join();
}

TEST(WindowMessages, IdleWorkIsDueAfterAPostedMessageNotAfterAPaint)
{
    CProbeWnd wnd;
    ASSERT_TRUE(wnd.Create(nullptr, "probe", WS_VISIBLE, CRect(0, 0, 50, 50), nullptr, 0));
    QApplication::processEvents();
    // Clears whatever creating and showing the window left due, so that the next reading reflects
    // the repaint alone.
    AfxTakeIdleDue();
    wnd.GetWidget()->repaint();
    QApplication::processEvents();
    EXPECT_FALSE(AfxTakeIdleDue());
    ASSERT_TRUE(wnd.PostMessage(WM_TEST_PING, 1, 0));
    ASSERT_TRUE(SpinUntil([&]() { return wnd.pings.size() == 1; }));
    // Taking the flag also resets it, which is why the second call right after it gives false.
    EXPECT_TRUE(AfxTakeIdleDue());
    EXPECT_FALSE(AfxTakeIdleDue());  // once per message
    wnd.DestroyWindow();
}

TEST(WindowMessages, SendFromWorkerWaitsForTheUiThread)
{
    CProbeWnd wnd;
    ASSERT_TRUE(wnd.Create(nullptr, "probe", 0, CRect(0, 0, 10, 10), nullptr, 0));
    const HWND h = wnd.GetSafeHwnd();
    std::atomic<LRESULT> result{0};
    std::atomic<bool> done{false};
    std::thread worker([&]() {
        // The result is stored before the flag is set, so once the UI thread sees done it can rely
        // on result.
        result = SendMessage(h, WM_TEST_PING, 21, 0);
        done = true;
    });
    // The pumping has to come before the join. The worker is blocked in SendMessage until the UI
    // thread handles the message, so joining first would leave each thread waiting for the other.
    ASSERT_TRUE(SpinUntil([&]() { return done.load(); }));
    worker.join();
    EXPECT_EQ(result.load(), 42);
    EXPECT_EQ(wnd.SendMessage(WM_TEST_PING, 5, 0), 10);  // same thread: at once
}

TEST(WindowMessages, RegisteredMessagesAreUniquePerNameWithoutCase)
{
    const UINT a = RegisterWindowMessage("TessalyProbeMessage");
    const UINT b = RegisterWindowMessage("tessalyprobemessage");
    const UINT c = RegisterWindowMessage("TessalyOtherMessage");
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    // Registered messages live in 0xC000 to 0xFFFF, apart from the WM_USER numbers such as
    // WM_TEST_PING. An empty name yields 0, the failure value.
    EXPECT_GE(a, 0xC000u);
    EXPECT_LE(c, 0xFFFFu);
    EXPECT_EQ(RegisterWindowMessage(""), 0u);

    CProbeWnd wnd;
    ASSERT_TRUE(wnd.Create(nullptr, "probe", 0, CRect(0, 0, 10, 10), nullptr, 0));
    // The number equals WM_PROBE_REGISTERED, so the map leads both calls to OnRegistered. The send
    // is handled at once and the post only when events are pumped, hence 9 before 10.
    wnd.SendMessage(a, 9, 0);
    ASSERT_TRUE(wnd.PostMessage(a, 10, 0));
    ASSERT_TRUE(SpinUntil([&]() { return wnd.registered.size() == 2; }));
    EXPECT_EQ(wnd.registered, (std::vector<LRESULT>{9, 10}));
}

TEST(WindowTimers, FireByIdUntilKilled)
{
    CProbeWnd wnd;
    ASSERT_TRUE(wnd.Create(nullptr, "probe", 0, CRect(0, 0, 10, 10), nullptr, 0));
    EXPECT_EQ(wnd.SetTimer(85, 10), 85u);
    EXPECT_EQ(wnd.SetTimer(102, 10), 102u);
    ASSERT_TRUE(SpinUntil([&]() {
        // Two hits for 85 show that a timer repeats; one for 102 shows that both run side by side
        // under their own ids.
        return std::count(wnd.timers.begin(), wnd.timers.end(), 85) >= 2 &&
               std::count(wnd.timers.begin(), wnd.timers.end(), 102) >= 1;
    }));
    EXPECT_TRUE(wnd.KillTimer(85));
    EXPECT_FALSE(wnd.KillTimer(85));
    EXPECT_TRUE(wnd.KillTimer(102));
    // Emptied after both kills, so any entry found later comes from a timer that outlived its
    // KillTimer. The 60 ms wait spans about six of the 10 ms intervals.
    wnd.timers.clear();
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 60)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_TRUE(wnd.timers.empty());
}

TEST(WindowTimers, AWrapperGoneBeforeItsWidgetLeavesNoTimerRunning)
{
    // Outlives every wrapper in the loop, so timers parented to it are not cleaned up merely
    // because the widget died.
    QWidget widget;
    struct Case { bool detach; };
    // Covers both ways a wrapper can go: deleted while still attached, and deleted after Detach
    // has given the widget back.
    for (const Case c : {Case{false}, Case{true}}) {
        auto* wnd = new CProbeWnd;
        ASSERT_TRUE(wnd->Attach(&widget));
        EXPECT_EQ(wnd->SetTimer(3, 1), 3u);
        if (c.detach) {
            EXPECT_EQ(wnd->Detach(), &widget);
        }
        delete wnd;
        // Timer objects may still exist here while awaiting deferred deletion, but they must
        // already be stopped.
        for (QTimer* t : widget.findChildren<QTimer*>())
            EXPECT_FALSE(t->isActive()) << c.detach;  // it would call into the deleted object
        // Carries out pending deleteLater calls now, without a running event loop. The next case
        // reuses the widget and must find no timers left on it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(widget.findChildren<QTimer*>().isEmpty()) << c.detach;
    }
}

TEST(WindowPlacement, FitsAndClampsAgainstTheVirtualScreen)
{
    const CRect screen = AfxGetVirtualScreenRect();
    ASSERT_GT(screen.Width(), 100);
    ASSERT_GT(screen.Height(), 100);
    // These are the right and bottom edges, not sizes. The expected rectangles below also take the
    // screen to start at 0,0.
    const int W = screen.right, H = screen.bottom;
    struct Case { CRect rc; BOOL fits; CRect clamped; };
    // Clamping shifts a rectangle and keeps its size where it can: -5..95 becomes 0..100, and
    // W-50..W+50 becomes W-100..W. Only the one wider than the screen is cut. Touching the bottom
    // edge fails the fit test, yet the clamp leaves that rectangle alone.
    const Case cases[] = {
        {CRect(10, 10, 110, 60), TRUE, CRect(10, 10, 110, 60)},
        {CRect(-5, 10, 95, 60), FALSE, CRect(0, 10, 100, 60)},
        {CRect(W - 50, 10, W + 50, 60), FALSE, CRect(W - 100, 10, W, 60)},
        {CRect(10, H - 20, 110, H), FALSE, CRect(10, H - 20, 110, H)},  // bottom edge reached: refused
        {CRect(0, 0, W + 500, 40), FALSE, CRect(0, 0, W, 40)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AfxFitsVirtualScreen(c.rc), c.fits) << c.rc.left << "," << c.rc.top;
        EXPECT_EQ(AfxClampToVirtualScreen(c.rc), c.clamped) << c.rc.left << "," << c.rc.top;
    }
}

// ---- document, view, frame, application -------------------------------------------------------

namespace {

constexpr UINT ID_VIEW_ONLY = 32001;
constexpr UINT ID_DOC_ONLY = 32002;
constexpr UINT ID_FRAME_ONLY = 32003;
constexpr UINT ID_APP_ONLY = 32004;
// Handled by both the view and the document, which shows who is asked first.
constexpr UINT ID_BOTH = 32005;
constexpr UINT ID_MARK_FIRST = 32010;
constexpr UINT ID_MARK_LAST = 32019;
constexpr UINT ID_LOCKED = 32020;
// Has no handler in any class, so it must run nothing and its menu item must be greyed.
constexpr UINT ID_NOBODY = 32021;

// Shared by the handlers of all four classes, so one vector shows who ran and in which order. The
// fixture empties it before each test.
std::vector<CString> g_log;

class CHintObject : public CObject
{
public:
    int value = 0;
};

class CTestDoc : public CDocument
{
    DECLARE_DYNCREATE(CTestDoc)
public:
    void OnDocOnly() { g_log.push_back("doc"); }
    void OnBoth() { g_log.push_back("doc-both"); }
    DWORD stored = 0;
    // Moves a single 32-bit value, so a file needs four bytes to load; a shorter one runs out in
    // the middle of the read.
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << stored;
        else
            ar >> stored;
    }
    // Zeroing the value lets a test tell an emptied document from one that was left alone: 0
    // against the loaded 7.
    void DeleteContents() override { stored = 0; }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CTestDoc, CDocument)
BEGIN_MESSAGE_MAP(CTestDoc, CDocument)
    ON_COMMAND(ID_DOC_ONLY, &CTestDoc::OnDocOnly)
    ON_COMMAND(ID_BOTH, &CTestDoc::OnBoth)
END_MESSAGE_MAP()

class CTestView : public CView
{
    DECLARE_DYNCREATE(CTestView)
public:
    std::vector<std::pair<LPARAM, int>> hints;
    int initial = 0;
    // Counts only and does not call the base. In MFC the base version calls OnUpdate, which would
    // put an extra entry into hints.
    void OnInitialUpdate() override { ++initial; }
    void OnUpdate(CView*, LPARAM lHint, CObject* pHint) override
    {
        // The cast yields null both for a missing hint and for an object of another type; either
        // is recorded as -1.
        auto* h = dynamic_cast<CHintObject*>(pHint);
        hints.emplace_back(lHint, h ? h->value : -1);
    }
    void OnViewOnly() { g_log.push_back("view"); }
    void OnBoth() { g_log.push_back("view-both"); }
    void OnMark(UINT nID)
    {
        CString s;
        // The handler serves the whole id range and logs the offset: 32013 gives "mark 3".
        s.Format("mark %u", nID - ID_MARK_FIRST);
        g_log.push_back(s);
    }
    void OnUpdateLocked(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }
    void OnUpdateMark(CCmdUI* pCmdUI)
    {
        // Runs once per item in the range. Only the second mark is checked, the others are
        // explicitly unchecked, and only the first gets a new caption.
        pCmdUI->SetCheck(pCmdUI->m_nID == ID_MARK_FIRST + 1);
        if (pCmdUI->m_nID == ID_MARK_FIRST)
            pCmdUI->SetText("First mark");
    }
    // OnUpdateLocked keeps this command disabled, so "locked" in the log would mean that the
    // disabled state was ignored.
    void OnLocked() { g_log.push_back("locked"); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CTestView, CView)
BEGIN_MESSAGE_MAP(CTestView, CView)
    ON_COMMAND(ID_VIEW_ONLY, &CTestView::OnViewOnly)
    ON_COMMAND(ID_BOTH, &CTestView::OnBoth)
    ON_COMMAND_RANGE(ID_MARK_FIRST, ID_MARK_LAST, &CTestView::OnMark)
    ON_COMMAND(ID_LOCKED, &CTestView::OnLocked)
    ON_UPDATE_COMMAND_UI(ID_LOCKED, &CTestView::OnUpdateLocked)
    ON_UPDATE_COMMAND_UI_RANGE(ID_MARK_FIRST, ID_MARK_LAST, &CTestView::OnUpdateMark)
END_MESSAGE_MAP()

class CTestFrame : public CFrameWnd
{
    DECLARE_DYNCREATE(CTestFrame)
public:
    void OnFrameOnly() { g_log.push_back("frame"); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CTestFrame, CFrameWnd)
BEGIN_MESSAGE_MAP(CTestFrame, CFrameWnd)
    ON_COMMAND(ID_FRAME_ONLY, &CTestFrame::OnFrameOnly)
END_MESSAGE_MAP()

class CTestApp : public CWinApp
{
public:
    CTestApp() : CWinApp("Probe") {}
    void OnAppOnly() { g_log.push_back("app"); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CTestApp, CWinApp)
    ON_COMMAND(ID_APP_ONLY, &CTestApp::OnAppOnly)
END_MESSAGE_MAP()

struct AppFixture : ::testing::Test
{
    CScriptedUI ui;
    // Members are destroyed in reverse order: the application goes first, then this scope, then
    // the scripted answers it points to. Keep ui declared above it.
    CUIScope scope{&ui};
    std::unique_ptr<CTestApp> app = std::make_unique<CTestApp>();
    // The fixture deletes none of these four pointers. Those to the document, frame and view are
    // good only while the main window exists.
    CSingleDocTemplate* tmpl = nullptr;
    CTestDoc* doc = nullptr;
    CFrameWnd* frame = nullptr;
    CTestView* view = nullptr;

    void SetUp() override
    {
        g_log.clear();
        // A resource id without a string: the frame takes the program's title.
        tmpl = new CSingleDocTemplate(0x7E51, RUNTIME_CLASS(CTestDoc), RUNTIME_CLASS(CTestFrame), RUNTIME_CLASS(CTestView));
        app->AddDocTemplate(tmpl);
        // A null name asks for a new, empty document. The template creates the frame and view
        // along with it, so both can be looked up from the application afterwards.
        doc = dynamic_cast<CTestDoc*>(app->OpenDocumentFile(nullptr));
        // A fatal failure in SetUp makes the test framework skip the test body, so the tests can
        // use these pointers without checking them.
        ASSERT_NE(doc, nullptr);
        frame = dynamic_cast<CFrameWnd*>(app->m_pMainWnd);
        ASSERT_NE(frame, nullptr);
        view = dynamic_cast<CTestView*>(frame->GetActiveView());
        ASSERT_NE(view, nullptr);
    }
    void TearDown() override
    {
        // A test may already have closed the main window, which leaves this null. Otherwise the
        // window has to go while the application still exists.
        if (app->m_pMainWnd)
            app->m_pMainWnd->DestroyWindow();
        app.reset();
    }
    // Sent, not posted, so the handler has run and g_log is up to date when this returns.
    void Command(UINT id) { frame->SendMessage(WM_COMMAND, id, 0); }
};

}  // namespace

TEST_F(AppFixture, CommandsRouteViewDocumentFrameApplication)
{
    EXPECT_EQ(view->GetDocument(), doc);
    EXPECT_EQ(view->initial, 1);
    EXPECT_EQ(doc->GetTitle(), CString("Untitled"));
    EXPECT_EQ(frame->GetWidget()->windowTitle(), QString("Untitled - Probe"));

    for (UINT id : {ID_VIEW_ONLY, ID_DOC_ONLY, ID_FRAME_ONLY, ID_APP_ONLY, ID_BOTH, ID_MARK_FIRST + 3, ID_NOBODY})
        Command(id);
    // Seven commands leave six entries. ID_BOTH stops at the view and never reaches the document's
    // handler, and ID_NOBODY leaves no trace.
    EXPECT_EQ(g_log, (std::vector<CString>{"view", "doc", "frame", "app", "view-both", "mark 3"}));
}

TEST_F(AppFixture, FailedOpenTurnsTheEmptiedDocumentIntoANewOne)
{
    const std::string dir = tesstest::NewDir("open");
    const std::string good = dir + "/good.doc";
    const std::string bad = dir + "/bad.doc";
    // The length is given because the text contains NUL bytes. The four bytes are the number 7,
    // low byte first; the bad file holds only the first two of them.
    tesstest::WriteFile(good, std::string("\x07\0\0\0", 4));
    tesstest::WriteFile(bad, std::string("\x07\0", 2));
    // The existing document is reused, so doc stays valid across every open in this test.
    ASSERT_EQ(app->OpenDocumentFile(good.c_str()), doc);
    EXPECT_EQ(doc->stored, 7u);
    EXPECT_EQ(doc->GetTitle(), CString("good.doc"));

    EXPECT_EQ(app->OpenDocumentFile(bad.c_str()), nullptr);
    // Loading had already emptied the document when the read ran short, so the 7 from the good
    // file is gone rather than restored.
    EXPECT_EQ(doc->stored, 0u);
    EXPECT_TRUE(doc->GetPathName().IsEmpty());
    EXPECT_EQ(doc->GetTitle(), CString("Untitled"));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(tesstest::ReadFile(good), std::string("\x07\0\0\0", 4));

    // A file that cannot be read at all leaves the document as it was.
    ASSERT_EQ(app->OpenDocumentFile(good.c_str()), doc);
    // Fails before DeleteContents is reached, unlike the truncated file, so the value and title
    // just loaded remain.
    EXPECT_EQ(app->OpenDocumentFile((dir + "/missing.doc").c_str()), nullptr);
    EXPECT_EQ(doc->stored, 7u);
    EXPECT_EQ(doc->GetTitle(), CString("good.doc"));
}

TEST_F(AppFixture, UpdateHandlersEnableCheckRenameAndDisableUnhandled)
{
    CMenu* menu = frame->AddMenu("&Test");
    ASSERT_NE(menu, nullptr);
    menu->AppendMenu(MF_STRING, ID_LOCKED, "Locked");
    menu->AppendMenu(MF_STRING, ID_MARK_FIRST, "Mark 0");
    menu->AppendMenu(MF_STRING, ID_MARK_FIRST + 1, "Mark 1");
    menu->AppendMenu(MF_SEPARATOR);
    menu->AppendMenu(MF_STRING, ID_DOC_ONLY, "Doc");
    menu->AppendMenu(MF_STRING, ID_NOBODY, "Nobody");
    // Runs the update handlers over the menu items; the states and the new caption checked below
    // result from this call.
    frame->UpdateCommandUI();
    EXPECT_FALSE(menu->FindAction(ID_LOCKED)->isEnabled());
    EXPECT_EQ(menu->FindAction(ID_MARK_FIRST)->text(), QString("First mark"));
    EXPECT_FALSE(menu->FindAction(ID_MARK_FIRST)->isChecked());
    EXPECT_TRUE(menu->FindAction(ID_MARK_FIRST + 1)->isChecked());
    // There is no update handler for this id; having a command handler in the document is enough
    // to keep the item enabled.
    EXPECT_TRUE(menu->FindAction(ID_DOC_ONLY)->isEnabled());
    EXPECT_FALSE(menu->FindAction(ID_NOBODY)->isEnabled());

    // Choosing a menu item posts its command to the frame: it runs once the menu is done.
    menu->FindAction(ID_DOC_ONLY)->trigger();
    EXPECT_TRUE(g_log.empty());
    // Delivers the posted command. Until then the log is empty, which shows that trigger() did not
    // run the handler directly.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(g_log, (std::vector<CString>{"doc"}));
}

TEST_F(AppFixture, AcceleratorsRunEnabledCommandsOnly)
{
    // VK_F1 + 4 is F5. Modifiers are part of the match, so 'D' without Ctrl finds no entry
    // although the key itself is in the table.
    const ACCEL table[] = {
        {FVIRTKEY | FCONTROL, 'D', static_cast<WORD>(ID_DOC_ONLY)},
        {FVIRTKEY, VK_F1 + 4, static_cast<WORD>(ID_LOCKED)},
        {FVIRTKEY | FSHIFT, VK_DELETE, static_cast<WORD>(ID_MARK_FIRST + 2)},
    };
    frame->SetAccelerators(table, 3);
    EXPECT_TRUE(frame->TranslateAccelerator('D', FVIRTKEY | FCONTROL));
    EXPECT_FALSE(frame->TranslateAccelerator('D', FVIRTKEY));  // without Ctrl: no accelerator
    EXPECT_FALSE(frame->TranslateAccelerator(VK_F1 + 4, FVIRTKEY));  // disabled by its handler
    EXPECT_TRUE(frame->TranslateAccelerator(VK_DELETE, FVIRTKEY | FSHIFT));
    // "locked" is missing because the accelerator asks the update handler first, and ID_MARK_FIRST
    // + 2 arrives through the view's range entry.
    EXPECT_EQ(g_log, (std::vector<CString>{"doc", "mark 2"}));
}

TEST_F(AppFixture, UpdateAllViewsSendsHintsToOtherViews)
{
    CHintObject hint;
    hint.value = 17;
    doc->UpdateAllViews(nullptr, 1003, &hint);
    doc->UpdateAllViews(nullptr, 1006);
    doc->UpdateAllViews(view, 1001);  // the sender is not told
    // Three updates but two entries: the one that names this view as sender skips it. The second
    // update carried no hint object, hence -1.
    EXPECT_EQ(view->hints, (std::vector<std::pair<LPARAM, int>>{{1003, 17}, {1006, -1}}));
}

TEST_F(AppFixture, ClosingTheModifiedDocumentAsksAndCancelKeepsTheFrame)
{
    doc->SetModifiedFlag();
    // The answer must be queued before the close is sent, because the question is asked and
    // answered inside SendMessage.
    ui.QueueAnswer(IDCANCEL);
    frame->SendMessage(WM_CLOSE);
    EXPECT_EQ(ui.LastMessage(), CString("Save changes to Untitled?"));
    EXPECT_EQ(app->m_pMainWnd, frame);
    EXPECT_TRUE(frame->IsWindowVisible());

    ui.QueueAnswer(IDNO);
    frame->SendMessage(WM_CLOSE);
    // From here on frame, view and doc must not be used; only the template and the application are
    // still read. TearDown finds no main window to destroy.
    EXPECT_EQ(app->m_pMainWnd, nullptr);
    // The frame, its view and the document are gone with the window.
    POSITION pos = tmpl->GetFirstDocPosition();
    EXPECT_EQ(pos, nullptr);
}

// ---- positions in the profile ------------------------------------------------------------------

#include "afx/profile.h"

namespace {
CAppProfile* TestProfile()
{
    // The initialiser of a local static runs once, on the first call, so the names are set before
    // a test that uses this function reads or writes a value.
    static const bool once = [] {
        AfxGetAppProfile()->SetAppName("Window Tests");
        AfxGetAppProfile()->SetRegistryKey("Veltrane");
        return true;
    }();
    (void)once;
    return AfxGetAppProfile();
}
}  // namespace

TEST(WindowPlacement, StoredPlacementIsFortyFourLittleEndianBytes)
{
    // Eleven 32-bit fields make up the 44 bytes, each low byte first: 0x20, 0x03 is 0x0320, or
    // 800, and 0xF8 followed by three 0xFF is -8.
    const unsigned char bytes[44] = {
        0x2C, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0,                      // length, flags, SW_SHOWMAXIMIZED
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,              // min position -1,-1
        0xF8, 0xFF, 0xFF, 0xFF, 0xF8, 0xFF, 0xFF, 0xFF,              // max position -8,-8
        0x64, 0, 0, 0, 0xC8, 0, 0, 0, 0x20, 0x03, 0, 0, 0x58, 0x02, 0, 0};  // 100,200,800,600
    WINDOWPLACEMENT wp;
    ASSERT_TRUE(AfxPlacementFromBytes(bytes, 44, wp));
    EXPECT_EQ(wp.showCmd, 3u);
    EXPECT_EQ(wp.ptMaxPosition.x, -8);
    EXPECT_EQ(CRect(wp.rcNormalPosition), CRect(100, 200, 800, 600));
    BYTE out[44];
    AfxPlacementToBytes(wp, out);
    // Writing the parsed structure back must reproduce the input exactly, including the length and
    // the minimised position that are not checked one by one.
    EXPECT_EQ(std::memcmp(out, bytes, 44), 0);
    // One byte short of the full structure is refused.
    EXPECT_FALSE(AfxPlacementFromBytes(bytes, 43, wp));
}

TEST(WindowPlacement, SavedPositionIsRestoredOnlyInsideTheScreen)
{
    CAppProfile* profile = TestProfile();
    const CRect screen = AfxGetVirtualScreenRect();
    CWnd wnd;
    ASSERT_TRUE(wnd.Create(nullptr, "pos", WS_VISIBLE, CRect(0, 0, 120, 80), nullptr, 0));
    CRect before;
    wnd.GetWindowRect(&before);
    // Taken from the real window rectangle instead of the requested 120 by 80, since the edge
    // cases below depend on the exact outer size.
    const int w = before.Width(), h = before.Height();

    struct Case { int x; int y; BOOL moved; };
    // The edges are tested to the pixel. An x of right - w + 1 ends one pixel past the screen and
    // is refused; right - w - 1 ends one pixel inside and is accepted. A window whose bottom
    // equals the screen's bottom is refused too.
    const Case cases[] = {
        {40, 30, TRUE},
        {-1, 30, FALSE},                               // never saved
        {static_cast<int>(screen.right) - w + 1, 10, FALSE},  // would cross the right edge
        {10, static_cast<int>(screen.bottom) - h, FALSE},     // would reach the bottom edge
        {static_cast<int>(screen.right) - w - 1, 0, TRUE},
    };
    for (const Case& c : cases) {
        profile->WriteProfileInt("ProbeDlg", "Spacing X", c.x);
        profile->WriteProfileInt("ProbeDlg", "Spacing Y", c.y);
        // Puts the window at a known place before each case, so a refused position shows as an
        // unchanged 5,5 and not as the previous case's result.
        wnd.MoveWindow(5, 5, w, h);
        EXPECT_EQ(AfxRestoreWindowPosition(&wnd, "ProbeDlg", "Spacing X", "Spacing Y"), c.moved) << c.x << "," << c.y;
        CRect now;
        wnd.GetWindowRect(&now);
        EXPECT_EQ(now.TopLeft(), c.moved ? CPoint(c.x, c.y) : CPoint(5, 5)) << c.x << "," << c.y;
        EXPECT_EQ(now.Size(), CSize(w, h));
    }
    ASSERT_TRUE(AfxSaveWindowPosition(&wnd, "ProbeDlg", "x", "y"));
    EXPECT_EQ(profile->GetProfileInt("ProbeDlg", "x", -1), static_cast<UINT>(wnd.GetWidget()->frameGeometry().left()));

    // The rectangle form is pulled inside the screen.
    profile->WriteProfileInt("ProbeRect", "Left", -50);
    profile->WriteProfileInt("ProbeRect", "Top", 20);
    profile->WriteProfileInt("ProbeRect", "Right", 50);
    profile->WriteProfileInt("ProbeRect", "Bottom", 100);
    // The stored rectangle runs from -50 to 50 across and 20 to 100 down. Shifting it right by 50
    // brings its left edge to 0, and the top stays at 20.
    AfxRestoreWindowRect(&wnd, "ProbeRect");
    CRect r;
    wnd.GetWindowRect(&r);
    EXPECT_EQ(r.TopLeft(), CPoint(0, 20));
}

// ---- a view paints through its device context ------------------------------------------------

namespace {
class CTwipsView : public CView
{
public:
    void OnPrepareDC(CDC* pDC, CPrintInfo*) override { pDC->SetMapMode(MM_TWIPS); }
    void OnDraw(CDC* pDC) override
    {
        CRect client;
        GetClientRect(&client);
        // The client rectangle is in pixels, so the background is filled in text mode. The mode
        // then goes back to twips for the box, which is given in logical units.
        pDC->SetMapMode(MM_TEXT);
        pDC->FillSolidRect(&client, RGB(255, 255, 255));
        pDC->SetMapMode(MM_TWIPS);
        CBrush red(RGB(255, 0, 0));
        // Half an inch square, a quarter inch in from the top left, y upward.
        const CRect box(360, -360, 1080, -1080);
        pDC->FillRect(&box, &red);
        ++draws;
    }
    int draws = 0;
};
}  // namespace

TEST(ViewPainting, OnDrawRunsWithThePreparedMappingMode)
{
    CFrameWnd* frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "paint", WS_OVERLAPPEDWINDOW, CRect(0, 0, 200, 200)));
    auto* view = new CTwipsView;
    ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 150, 150), frame, AFX_IDW_PANE_FIRST));
    // As the central widget the view belongs to the frame's layout; the resize after it gives the
    // view room for the whole box at usual resolutions.
    frame->GetMainWindow()->setCentralWidget(view->GetWidget());
    view->GetWidget()->resize(150, 150);
    // grab() paints the widget into an image even though the frame was created without WS_VISIBLE.
    const QImage img = view->GetWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_GE(view->draws, 1);
    const qreal dpr = img.devicePixelRatio();
    const int dpi = view->GetWidget()->logicalDpiX();
    // The grabbed image has more pixels than the widget on a scaled display, so logical
    // coordinates are multiplied by the device pixel ratio.
    auto at = [&](int x, int y) { return img.pixel(static_cast<int>(x * dpr), static_cast<int>(y * dpr)); };
    // Twips are 1440 to the inch, so the box runs from 360/1440 to 1080/1440 inch. At 96 dpi that
    // is pixel 24 to 72. The samples keep two or three pixels away from the edges to allow for
    // rounding.
    const int in = dpi / 4, out = dpi * 3 / 4;
    EXPECT_EQ(at(in + 2, in + 2), qRgb(255, 0, 0));
    EXPECT_EQ(at(out - 2, out - 2), qRgb(255, 0, 0));
    EXPECT_EQ(at(out + 3, in + 2), qRgb(255, 255, 255));
    EXPECT_EQ(at(in - 3, in + 2), qRgb(255, 255, 255));
    frame->DestroyWindow();
}

// ---- mouse through PreTranslateMessage, the wheel, inverted rectangles ---------------------

#include <QMouseEvent>
#include <QWheelEvent>

namespace {
// Notes presses twice, once before translation and once in the handler, so a test can see which of
// them were stopped between the two.
class CMouseWnd : public CWnd
{
public:
    std::vector<MSG> pre;
    std::vector<short> wheel;
    std::vector<CPoint> downs;
    BOOL consume = FALSE;
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        if (pMsg->message == WM_LBUTTONDOWN || pMsg->message == WM_RBUTTONDOWN) {
            pre.push_back(*pMsg);
            // Returning TRUE ends the message here, and OnLButtonDown is not called for it.
            return consume;
        }
        return FALSE;
    }
    void OnLButtonDown(UINT, CPoint point) override { downs.push_back(point); }
    BOOL OnMouseWheel(UINT, short zDelta, CPoint) override
    {
        wheel.push_back(zDelta);
        return TRUE;
    }
};
}  // namespace

TEST(WindowMouse, PressesPassPreTranslateAndTheWheelArrives)
{
    CMouseWnd wnd;
    ASSERT_TRUE(wnd.Create(nullptr, "mouse", WS_VISIBLE, CRect(0, 0, 100, 100), nullptr, 0));
    QWidget* w = wnd.GetWidget();
    // Sends the release along with the press, so no button is left held down for the next call.
    auto press = [&](Qt::MouseButton b, QPoint p) {
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(p), QPointF(w->mapToGlobal(p)), b, b, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
        QMouseEvent r(QEvent::MouseButtonRelease, QPointF(p), QPointF(w->mapToGlobal(p)), b, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &r);
    };
    press(Qt::LeftButton, QPoint(10, 20));
    press(Qt::RightButton, QPoint(30, 40));
    wnd.consume = TRUE;
    press(Qt::LeftButton, QPoint(50, 60));
    // All three presses pass through PreTranslateMessage, but downs gets only the first: the
    // second is a right press, which OnLButtonDown does not receive, and the third is consumed.
    ASSERT_EQ(wnd.pre.size(), 3u);
    EXPECT_EQ(wnd.pre[0].message, WM_LBUTTONDOWN);
    EXPECT_EQ(wnd.pre[0].hwnd, wnd.GetSafeHwnd());
    // The position is packed as in Win32, with x in the low word and y in the high word.
    EXPECT_EQ(LOWORD(wnd.pre[0].lParam), 10);
    EXPECT_EQ(HIWORD(wnd.pre[0].lParam), 20);
    EXPECT_EQ(wnd.pre[1].message, WM_RBUTTONDOWN);
    EXPECT_EQ(wnd.downs, (std::vector<CPoint>{CPoint(10, 20)}));  // the consumed press never arrived

    // A wheel notch is 120, so -240 is two notches towards the user. They arrive as one call with
    // the whole distance.
    QWheelEvent down(QPointF(5, 5), QPointF(w->mapToGlobal(QPoint(5, 5))), QPoint(), QPoint(0, -240), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &down);
    EXPECT_EQ(wnd.wheel, (std::vector<short>{-240}));
}

TEST(MemoryDC, InvertRectTwiceRestores)
{
    CDC mem;
    mem.CreateCompatibleDC(nullptr);
    CBitmap bmp;
    bmp.CreateCompatibleBitmap(&mem, 10, 10);
    // A memory context draws into its selected bitmap, so this must come before the fill.
    mem.SelectObject(&bmp);
    const CRect all(0, 0, 10, 10);
    mem.FillSolidRect(&all, RGB(255, 255, 255));
    // The right and bottom edges are exclusive: pixels 2 to 4 are inverted, so 3,3 changes and 6,6
    // does not.
    const CRect part(2, 2, 5, 5);
    mem.InvertRect(&part);
    EXPECT_EQ(mem.GetPixel(3, 3), RGB(0, 0, 0));
    EXPECT_EQ(mem.GetPixel(6, 6), RGB(255, 255, 255));
    mem.InvertRect(&part);
    EXPECT_EQ(mem.GetPixel(3, 3), RGB(255, 255, 255));
}

// ---- the window's own scroll bars -------------------------------------------------------------

#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>

namespace {
class CScrollWnd : public CWnd
{
public:
    std::vector<std::pair<UINT, UINT>> vscroll;
    // When set, the window answers a line-down by moving its position, as a scrolling program
    // would. When clear, it only records the notification.
    bool follow = false;
    void OnVScroll(UINT nSBCode, UINT nPos, CWnd*) override
    {
        vscroll.emplace_back(nSBCode, nPos);
        if (follow && nSBCode == SB_LINEDOWN)
            SetScrollPos(SB_VERT, GetScrollPos(SB_VERT) + 1);
    }
};
}  // namespace

TEST(WindowScrollBars, MoveOnlyWhenTheProgramSetsThePosition)
{
    CScrollWnd wnd;
    ASSERT_TRUE(wnd.Create(nullptr, "scroll", WS_VISIBLE | WS_VSCROLL, CRect(0, 0, 120, 100), nullptr, 0));
    auto* bar = qobject_cast<QScrollBar*>(wnd.GetScrollBarWidget(SB_VERT));
    ASSERT_NE(bar, nullptr);
    CRect client;
    wnd.GetClientRect(&client);
    // The bar takes its width out of the client area, so programs that lay out by GetClientRect do
    // not draw beneath it.
    EXPECT_EQ(client.Width(), wnd.GetWidget()->width() - bar->sizeHint().width());

    wnd.SetScrollRange(SB_VERT, 1, 3);
    // The previous position is returned. It is already 1, the lowest value in the new range, and
    // not 0.
    EXPECT_EQ(wnd.SetScrollPos(SB_VERT, 2), 1);
    EXPECT_EQ(wnd.GetScrollPos(SB_VERT), 2);
    EXPECT_EQ(wnd.SetScrollPos(SB_VERT, 9), 2);  // kept inside the range
    EXPECT_EQ(wnd.GetScrollPos(SB_VERT), 3);
    // Back to the middle of 1..3, so that steps in either direction would have room to move the
    // bar.
    wnd.SetScrollPos(SB_VERT, 2);

    // In plain Qt each of these actions moves the slider. Here they may only produce the matching
    // scroll code, and the position stays at 2 until SetScrollPos is called.
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    ASSERT_EQ(wnd.vscroll.size(), 3u);
    EXPECT_EQ(wnd.vscroll[0].first, SB_LINEDOWN);
    EXPECT_EQ(wnd.vscroll[1].first, SB_PAGEUP);
    EXPECT_EQ(wnd.vscroll[2].first, SB_BOTTOM);
    EXPECT_EQ(bar->sliderPosition(), 2);  // nobody moved it
    EXPECT_EQ(wnd.GetScrollPos(SB_VERT), 2);

    wnd.follow = true;
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(wnd.GetScrollPos(SB_VERT), 3);
    EXPECT_EQ(bar->sliderPosition(), 3);

    // The thumb is small in a tall bar, and a click in the track below it pages down.
    wnd.MoveWindow(0, 0, 120, 400);
    // At the lowest position the thumb sits at the top, leaving the track below it free for the
    // click.
    wnd.SetScrollPos(SB_VERT, 1);
    // The style option is filled in by hand because QScrollBar's own initStyleOption is protected.
    // It has to mirror the bar's range, steps and position, or the computed thumb would not be
    // where the bar draws it.
    QStyleOptionSlider opt;
    opt.initFrom(bar);
    opt.orientation = Qt::Vertical;
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.sliderPosition = opt.sliderValue = bar->sliderPosition();
    opt.pageStep = bar->pageStep();
    opt.singleStep = bar->singleStep();
    const QRect groove = bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarGroove, bar);
    const QRect thumb = bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, bar);
    EXPECT_GT(groove.height(), 300);
    EXPECT_LT(thumb.height(), groove.height() / 8);
    // Drops the notifications of the earlier actions, so that the first entry belongs to the
    // click.
    wnd.vscroll.clear();
    wnd.follow = false;
    // The thumb is under an eighth of a groove more than 300 pixels tall, so 40 pixels beneath it
    // is still inside the track.
    const QPoint below(bar->width() / 2, thumb.bottom() + 40);
    QMouseEvent press(QEvent::MouseButtonPress, below, bar->mapToGlobal(below), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(bar, &press);
    // The release ends the press, so the bar does not go on repeating the page step.
    QMouseEvent release(QEvent::MouseButtonRelease, below, bar->mapToGlobal(below), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(bar, &release);
    ASSERT_FALSE(wnd.vscroll.empty());
    EXPECT_EQ(wnd.vscroll[0].first, SB_PAGEDOWN);
    // The click too leaves the position alone, since follow is off and nothing called
    // SetScrollPos.
    EXPECT_EQ(wnd.GetScrollPos(SB_VERT), 1);

    wnd.SetScrollRange(SB_VERT, 0, 0);  // nothing to scroll: the bar goes
    EXPECT_TRUE(bar->isHidden());
    wnd.GetClientRect(&client);
    // With the bar hidden, its width returns to the client area.
    EXPECT_EQ(client.Width(), wnd.GetWidget()->width());
}
