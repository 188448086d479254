// Framework exceptions that escape a handler are reported and the program goes on.
#include "afxdao.h"
#include "afxwin.h"
#include "tess_test.h"

#include <QApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

constexpr UINT ID_DAMAGED = 40001;
constexpr UINT ID_CANCELLED = 40002;
constexpr UINT ID_FINE = 40003;
constexpr UINT WM_READ_ARCHIVE = WM_USER + 7;

// Each throwing handler is reached by a different route: a command, a registered message or a
// timer. OnFine throws nothing; its counter shows that the window still dispatches commands after
// a failure.
class CThrowingWnd : public CWnd
{
public:
    int fine = 0;
    int ticks = 0;
    void OnDamaged() { AfxThrowDaoError(DAOERR_DATABASE_DAMAGED, "Main.dct"); }
    void OnCancelled() { AfxThrowUserException(); }
    void OnFine() { ++fine; }
    LRESULT OnReadArchive(WPARAM, LPARAM)
    {
        AfxThrowArchiveException(CArchiveException::endOfFile, "Lesson.trn");
    }
    void OnTimer(UINT_PTR) override
    {
        ++ticks;
        // Stopped before the throw, which leaves the function at once; otherwise the timer would
        // keep firing and add more reports and ticks.
        KillTimer(5);
        AfxThrowInvalidArgException();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CThrowingWnd, CWnd)
    ON_COMMAND(ID_DAMAGED, &CThrowingWnd::OnDamaged)
    ON_COMMAND(ID_CANCELLED, &CThrowingWnd::OnCancelled)
    ON_COMMAND(ID_FINE, &CThrowingWnd::OnFine)
    ON_MESSAGE(WM_READ_ARCHIVE, &CThrowingWnd::OnReadArchive)
END_MESSAGE_MAP()

bool SpinUntil(const std::function<bool()>& pred)
{
    // Pumps events until the predicate holds, and gives up with false after five seconds so that a
    // lost message fails the test instead of hanging it. The predicate is tested before the first
    // pump, so a condition already met returns at once.
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > 5000)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

}  // namespace

TEST(HandlerExceptions, AreReportedWithTheirTextAndTheWindowGoesOn)
{
    CScriptedUI ui;
    CUIScope scope(&ui);
    CThrowingWnd wnd;
    ASSERT_TRUE(wnd.Create(nullptr, "probe", WS_VISIBLE, CRect(0, 0, 50, 50), nullptr, 0));

    // A command handler (as a menu item or accelerator sends it).
    wnd.SendMessage(WM_COMMAND, ID_DAMAGED, 0);
    // The scripted UI keeps every message, so the counts below are running totals: 1 here, still 1
    // after the cancelled command, then 2 and 3.
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0].text, CString("Cannot use database 'Main.dct': the file is damaged or is not a database."));
    EXPECT_EQ(ui.Messages()[0].type & MB_ICONMASK, MB_ICONSTOP);
    EXPECT_TRUE(IsWindow(wnd.m_hWnd));
    wnd.SendMessage(WM_COMMAND, ID_FINE, 0);
    EXPECT_EQ(wnd.fine, 1);

    // The user was already told of a CUserException: nothing more is shown.
    wnd.SendMessage(WM_COMMAND, ID_CANCELLED, 0);
    EXPECT_EQ(ui.Messages().size(), 1u);

    // A posted message's handler, on the event loop.
    ASSERT_TRUE(wnd.PostMessage(WM_READ_ARCHIVE));
    // PostMessage only queues the message, so the handler runs, and throws, inside the event
    // processing here.
    ASSERT_TRUE(SpinUntil([&]() { return ui.Messages().size() == 2; }));
    EXPECT_EQ(ui.LastMessage(), CString("Unexpected end of file while reading Lesson.trn."));

    // A timer handler.
    wnd.SetTimer(5, 1);
    ASSERT_TRUE(SpinUntil([&]() { return ui.Messages().size() == 3; }));
    EXPECT_EQ(ui.LastMessage(), CString("An invalid argument was encountered."));
    // A single tick, as the handler killed its timer before throwing.
    EXPECT_EQ(wnd.ticks, 1);

    EXPECT_TRUE(IsWindow(wnd.m_hWnd));
    wnd.SendMessage(WM_COMMAND, ID_FINE, 0);
    EXPECT_EQ(wnd.fine, 2);
    wnd.DestroyWindow();
}
