/*
 * Gives threads small numeric ids and message queues, and runs CWinThread objects on them.
 * CreateThread starts a thread that makes its queue, reports its id, calls InitInstance and then
 * Run, which dispatches messages until WM_QUIT. Posting finds the target queue by id in a global
 * map. The thread removes its queue before it reports its end to waiters. A CWinThread must be
 * owned by a shared_ptr, because the running thread holds a reference to it.
 */
#include "afx/thread.h"

#include <atomic>
#include <deque>
#include <map>

namespace {

// Held by shared_ptr, so a poster that has already looked the queue up can finish even if the
// owning thread removes it from the map meanwhile.
struct ThreadQueue {
    std::mutex mutex;
    std::condition_variable posted;
    std::deque<AFX_THREADMSG> messages;
};

std::mutex g_queuesMutex;
std::map<DWORD, std::shared_ptr<ThreadQueue>>& Queues()
{
    static std::map<DWORD, std::shared_ptr<ThreadQueue>> queues;
    return queues;
}

// The map lock is released on return, before callers take the queue's own mutex, so a thread
// waiting for messages does not block the map.
std::shared_ptr<ThreadQueue> QueueOf(DWORD id)
{
    std::lock_guard<std::mutex> lock(g_queuesMutex);
    auto it = Queues().find(id);
    return it == Queues().end() ? nullptr : it->second;
}

}  // namespace

DWORD GetCurrentThreadId()
{
    // Ids start at 1, which leaves 0 to mean "no thread yet" in CWinThread. A thread gets its
    // number on its first call; it is not the system's thread id.
    static std::atomic<DWORD> next{1};
    thread_local const DWORD id = next.fetch_add(1);
    return id;
}

// TRUE means only that the message was queued. Messages still waiting when the thread ends are
// discarded with the queue.
BOOL PostThreadMessage(DWORD idThread, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::shared_ptr<ThreadQueue> q = QueueOf(idThread);
    if (!q)
        return FALSE;
    {
        std::lock_guard<std::mutex> lock(q->mutex);
        q->messages.push_back({message, wParam, lParam});
    }
    q->posted.notify_one();
    return TRUE;
}

void AfxCreateThreadQueue()
{
    std::lock_guard<std::mutex> lock(g_queuesMutex);
    // A second call on the same thread keeps the existing queue and its messages.
    auto& q = Queues()[GetCurrentThreadId()];
    if (!q)
        q = std::make_shared<ThreadQueue>();
}

void AfxDestroyThreadQueue()
{
    std::lock_guard<std::mutex> lock(g_queuesMutex);
    Queues().erase(GetCurrentThreadId());
}

// Blocks until a message arrives. FALSE means WM_QUIT, which is still stored in *pMsg, but also a
// null pMsg or a thread without a queue; in those two cases nothing is written.
BOOL AfxGetThreadMessage(AFX_THREADMSG* pMsg)
{
    std::shared_ptr<ThreadQueue> q = QueueOf(GetCurrentThreadId());
    if (!q || !pMsg)
        return FALSE;
    std::unique_lock<std::mutex> lock(q->mutex);
    // The predicate is tested before sleeping, so a message posted earlier is not missed, and
    // again after a spurious wakeup.
    q->posted.wait(lock, [&] { return !q->messages.empty(); });
    *pMsg = q->messages.front();
    q->messages.pop_front();
    return pMsg->message != WM_QUIT;
}

// Does not wait, and returns TRUE for WM_QUIT as for other messages. Without bRemove the same
// message is seen again by the next call.
BOOL AfxPeekThreadMessage(AFX_THREADMSG* pMsg, BOOL bRemove)
{
    std::shared_ptr<ThreadQueue> q = QueueOf(GetCurrentThreadId());
    if (!q || !pMsg)
        return FALSE;
    std::lock_guard<std::mutex> lock(q->mutex);
    if (q->messages.empty())
        return FALSE;
    *pMsg = q->messages.front();
    if (bRemove)
        q->messages.pop_front();
    return TRUE;
}

// ---- CWinThread ---------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

CWinThread::CWinThread() = default;

CWinThread::~CWinThread()
{
    if (m_thread.joinable()) {
        // The last reference may be dropped by the thread itself, which cannot join itself.
        // Destroying a std::thread that is still joinable would terminate the program.
        if (m_thread.get_id() == std::this_thread::get_id())
            m_thread.detach();
        else
            m_thread.join();
    }
}

BOOL CWinThread::CreateThread(DWORD, UINT)
{
    // Null unless a shared_ptr owns the object, and then no thread is started.
    std::shared_ptr<CWinThread> self = weak_from_this().lock();
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        if (!self || m_started)
            return FALSE;
    }
    // Shared by both threads because the creator may see the id and return before the new thread
    // has called notify_one. The condition variable must still exist then.
    struct Startup {
        std::mutex mutex;
        std::condition_variable ready;
        DWORD id = 0;
    };
    auto startup = std::make_shared<Startup>();
    try {
        m_thread = std::thread([self, startup]() mutable {
            AfxCreateThreadQueue();
            {
                std::lock_guard<std::mutex> lock(startup->mutex);
                startup->id = GetCurrentThreadId();
            }
            startup->ready.notify_one();
            startup.reset();

            int code;
            if (self->InitInstance())
                code = self->Run();
            else
                code = self->ExitInstance();
            // The queue goes before m_ended is set, so once the end has been reported, posting to
            // this id returns FALSE.
            AfxDestroyThreadQueue();
            {
                std::lock_guard<std::mutex> lock(self->m_stateMutex);
                self->m_nExitCode = code;
                self->m_ended = true;
            }
            self->m_stateChanged.notify_all();
            // The last step of the thread: the object may be destroyed here.
            self.reset();
        });
    } catch (const std::system_error&) {
        return FALSE;
    }
    std::unique_lock<std::mutex> lock(startup->mutex);
    // After this wait the queue exists, so messages can be posted as soon as CreateThread returns.
    startup->ready.wait(lock, [&] { return startup->id != 0; });
    m_nThreadID = startup->id;
    std::lock_guard<std::mutex> state(m_stateMutex);
    m_started = true;
    return TRUE;
}

BOOL CWinThread::InitInstance()
{
    return TRUE;
}

int CWinThread::ExitInstance()
{
    return 0;
}

// Messages without a map entry are skipped. The exit code comes from ExitInstance, not from the
// WM_QUIT message.
int CWinThread::Run()
{
    AFX_THREADMSG msg;
    while (AfxGetThreadMessage(&msg))
        DispatchThreadMessage(msg);
    return ExitInstance();
}

BOOL CWinThread::DispatchThreadMessage(const AFX_THREADMSG& msg)
{
    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(msg.message);
    if (!e)
        return FALSE;
    e->handler(this, 0, msg.wParam, msg.lParam, nullptr);
    return TRUE;
}

BOOL CWinThread::PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return m_nThreadID != 0 && ::PostThreadMessage(m_nThreadID, message, wParam, lParam);
}

// Returns TRUE at once for a thread that was not started, and FALSE when the time runs out first.
BOOL CWinThread::WaitForExit(DWORD dwMilliseconds)
{
    {
        std::unique_lock<std::mutex> lock(m_stateMutex);
        if (!m_started)
            return TRUE;
        if (!m_stateChanged.wait_for(lock, std::chrono::milliseconds(dwMilliseconds), [&] { return m_ended; }))
            return FALSE;
    }
    // m_ended is set just before the thread function returns, so this join is short. The lock on
    // the state has been released by then.
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
    return TRUE;
}

BOOL CWinThread::IsThreadAlive() const
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return m_started && !m_ended;
}
