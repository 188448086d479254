/*
 * Runs a thread with a message queue and checks its life from creation to destruction. The
 * recording subclass notes each stage in a Probe that belongs to the test, under the Probe's mutex
 * because two threads use it. Posted messages reach the handlers through the message map until
 * WM_QUIT ends the loop, and ExitInstance then supplies the exit code. The Probe must outlive the
 * thread object, whose destructor still writes to it.
 */
#include "afx/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

namespace {

constexpr UINT WM_RECORD = WM_USER + 1;
constexpr UINT WM_BLOCK = WM_USER + 2;

struct Probe {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::pair<WPARAM, LPARAM>> seen;
    bool initialised = false, exited = false, destroyed = false;
    DWORD destroyedOn = 0;
    std::promise<void> release;
    // Members are initialised in declaration order, so release must come before this one, which
    // takes its future.
    std::shared_future<void> released = release.get_future().share();
};

class CRecordingThread : public CWinThread {
public:
    explicit CRecordingThread(Probe& p) : m_p(p) {}
    ~CRecordingThread() override
    {
        std::lock_guard<std::mutex> lock(m_p.mutex);
        m_p.destroyed = true;
        m_p.destroyedOn = GetCurrentThreadId();
        // Notifying with the lock held keeps the waiting test from going on, and destroying the
        // Probe, before this call is done.
        m_p.changed.notify_all();
    }
    BOOL InitInstance() override
    {
        std::lock_guard<std::mutex> lock(m_p.mutex);
        m_p.initialised = true;
        return TRUE;
    }
    int ExitInstance() override
    {
        std::lock_guard<std::mutex> lock(m_p.mutex);
        m_p.exited = true;
        return 7;
    }

protected:
    void OnRecord(WPARAM w, LPARAM l)
    {
        std::lock_guard<std::mutex> lock(m_p.mutex);
        m_p.seen.push_back({w, l});
    }
    // Holds the thread inside a handler until the test fulfils the promise, so messages posted
    // later stay queued.
    void OnBlock(WPARAM, LPARAM) { m_p.released.wait(); }
    DECLARE_MESSAGE_MAP()

private:
    Probe& m_p;
};

BEGIN_MESSAGE_MAP(CRecordingThread, CWinThread)
ON_THREAD_MESSAGE(WM_RECORD, &CRecordingThread::OnRecord)
ON_THREAD_MESSAGE(WM_BLOCK, &CRecordingThread::OnBlock)
END_MESSAGE_MAP()

TEST(WinThread, ServesItsQueueInOrderUntilQuit)
{
    Probe p;
    auto t = std::make_shared<CRecordingThread>(p);
    EXPECT_TRUE(t->WaitForExit(0));  // never started
    ASSERT_TRUE(t->CreateThread());
    EXPECT_NE(0u, t->m_nThreadID);
    EXPECT_NE(GetCurrentThreadId(), t->m_nThreadID);
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(t->PostThreadMessage(WM_RECORD, WPARAM(i), LPARAM(-i)));
    ASSERT_TRUE(::PostThreadMessage(t->m_nThreadID, WM_USER + 99, 0, 0));  // no handler: dropped
    // Queued behind the 50 records, so they are all handled before the loop ends.
    ASSERT_TRUE(t->PostThreadMessage(WM_QUIT, 0, 0));
    ASSERT_TRUE(t->WaitForExit(10000));
    EXPECT_FALSE(t->IsThreadAlive());
    EXPECT_EQ(7, t->m_nExitCode);
    EXPECT_TRUE(p.initialised && p.exited);
    // The thread has ended, so the Probe is read without its mutex. A count of 50 also shows that
    // the unhandled message recorded nothing.
    ASSERT_EQ(50u, p.seen.size());
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(std::make_pair(WPARAM(i), LPARAM(-i)), p.seen[std::size_t(i)]);
    // The queue went with the thread.
    EXPECT_FALSE(t->PostThreadMessage(WM_RECORD, 0, 0));
    EXPECT_FALSE(t->CreateThread());  // one run per object
}

TEST(WinThread, RefusesToStartWithoutSharedOwnership)
{
    Probe p;
    CRecordingThread t(p);
    // An object on the stack has no shared_ptr that the thread could share, so the start is
    // refused.
    EXPECT_FALSE(t.CreateThread());
    EXPECT_FALSE(PostThreadMessage(0, WM_RECORD, 0, 0));
}

TEST(WinThread, AnOwnerThatLetsGoOfARunningThreadNeverFreesItUnderTheThread)
{
    Probe p;
    auto t = std::make_shared<CRecordingThread>(p);
    ASSERT_TRUE(t->CreateThread());
    t->PostThreadMessage(WM_BLOCK, 0, 0);
    t->PostThreadMessage(WM_QUIT, 0, 0);
    // WM_QUIT waits behind the blocked handler, so this wait has to time out.
    EXPECT_FALSE(t->WaitForExit(20));
    // Drops the test's only reference; the running thread's own keeps the object alive.
    t.reset();
    {
        std::lock_guard<std::mutex> lock(p.mutex);
        EXPECT_FALSE(p.destroyed);
    }
    p.release.set_value();
    std::unique_lock<std::mutex> lock(p.mutex);
    // The predicate is tested before waiting, so a destructor that has already run is not missed,
    // and the time limit keeps a failure from hanging the test.
    ASSERT_TRUE(p.changed.wait_for(lock, std::chrono::seconds(10), [&] { return p.destroyed; }));
    EXPECT_TRUE(p.exited);
    EXPECT_NE(GetCurrentThreadId(), p.destroyedOn);  // the thread let go last
}

}  // namespace
