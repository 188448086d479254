#pragma once
// Worker threads with message queues: thread ids, PostThreadMessage and CWinThread, whose
// message loop serves ON_THREAD_MESSAGE handlers until WM_QUIT.
//
// Ownership: a CWinThread is held by std::shared_ptr. The running thread keeps a reference of
// its own until its last step, so an owner that lets go of the object while the thread still
// runs never frees it under the thread; it is destroyed by whichever side lets go last.
#include "afx/cmdtarget.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

// One message of a thread queue.
struct AFX_THREADMSG {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// The calling thread's id: process-unique, never 0, never reused.
DWORD GetCurrentThreadId();
// Queues a message for the thread. FALSE when that thread has no queue (it never made one, or
// has ended). Safe from any thread.
BOOL PostThreadMessage(DWORD idThread, UINT message, WPARAM wParam, LPARAM lParam);

// The calling thread's queue, made by AfxCreateThreadQueue and removed by AfxDestroyThreadQueue
// (messages still in it are dropped). CWinThread does both for its thread.
void AfxCreateThreadQueue();
void AfxDestroyThreadQueue();
// Waits for the next message of the calling thread's queue. FALSE for WM_QUIT (and when the
// thread has no queue).
BOOL AfxGetThreadMessage(AFX_THREADMSG* pMsg);
// The next message without waiting; FALSE when the queue is empty. With bRemove FALSE the
// message stays queued.
BOOL AfxPeekThreadMessage(AFX_THREADMSG* pMsg, BOOL bRemove = TRUE);

class CWinThread : public CCmdTarget, public std::enable_shared_from_this<CWinThread> {
    DECLARE_DYNAMIC(CWinThread)
public:
    CWinThread();
    // Joins the thread when it has ended; on the thread itself (last reference dropped there)
    // the thread is detached and ends right after.
    ~CWinThread() override;
    CWinThread(const CWinThread&) = delete;
    CWinThread& operator=(const CWinThread&) = delete;

    // Starts the thread: its queue exists when this returns, so requests may be posted at once.
    // FALSE when the thread cannot be started or the object is not held by a std::shared_ptr.
    // dwCreateFlags and nStackSize are accepted and not used.
    BOOL CreateThread(DWORD dwCreateFlags = 0, UINT nStackSize = 0);

    // On the new thread: FALSE ends it at once (ExitInstance still runs).
    virtual BOOL InitInstance();
    // On the thread after the loop; its result is the thread's exit code.
    virtual int ExitInstance();
    // The message loop: each message goes to its handler in the message table (unknown
    // messages are dropped) until WM_QUIT; then ExitInstance.
    virtual int Run();

    BOOL PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam);

    // Waits until the thread has ended, at most dwMilliseconds; TRUE when it has ended (or never
    // started), and the thread is then joined.
    BOOL WaitForExit(DWORD dwMilliseconds);
    // The thread was started and has not ended yet.
    BOOL IsThreadAlive() const;

    DWORD m_nThreadID = 0;
    int m_nExitCode = 0;

protected:
    // Runs the handler of one message; FALSE when the table has none.
    BOOL DispatchThreadMessage(const AFX_THREADMSG& msg);

private:
    std::thread m_thread;
    mutable std::mutex m_stateMutex;
    std::condition_variable m_stateChanged;
    bool m_started = false;
    bool m_ended = false;
};

namespace afxmap {
template <class T>
AFX_MSGMAP_ENTRY ThreadMessage(UINT nMessage, void (T::*pfn)(WPARAM, LPARAM))
{
    return {AFX_MSGMAP_ENTRY::Message, nMessage, 0, 0, [pfn](CCmdTarget* p, UINT, WPARAM w, LPARAM l, void*) -> LRESULT {
                (static_cast<T*>(p)->*pfn)(w, l);
                return 0;
            }};
}
}  // namespace afxmap

#define ON_THREAD_MESSAGE(message, memberFxn) afxmap::ThreadMessage<ThisClass>((message), memberFxn),
#define ON_REGISTERED_THREAD_MESSAGE(nMessageVariable, memberFxn) \
    afxmap::ThreadMessage<ThisClass>((nMessageVariable), memberFxn),
