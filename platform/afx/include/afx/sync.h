/*
 * Scoped locking over an abstract lock: CSingleLock takes a CSyncObject through its virtual Lock
 * and keeps the result in m_bLocked, so its destructor releases only a lock it holds.
 */
#pragma once
// Synchronisation objects with the framework's interfaces.
#include "afx/wintypes.h"

#include <mutex>

class CSyncObject {
public:
    virtual ~CSyncObject() = default;
    virtual BOOL Lock(DWORD dwTimeout = 0xFFFFFFFFu) = 0;
    virtual BOOL Unlock() = 0;
};

// Recursive: the owning thread may lock it again.
class CCriticalSection : public CSyncObject {
public:
    // The timeout is ignored: the call blocks until the mutex is free.
    BOOL Lock(DWORD = 0xFFFFFFFFu) override {
        m_mutex.lock();
        return TRUE;
    }
    BOOL Unlock() override {
        m_mutex.unlock();
        return TRUE;
    }
    BOOL TryLock() { return m_mutex.try_lock() ? TRUE : FALSE; }

private:
    std::recursive_mutex m_mutex;
};

class CSingleLock {
public:
    explicit CSingleLock(CSyncObject* pObject, BOOL bInitialLock = FALSE) : m_pObject(pObject) {
        if (bInitialLock) Lock();
    }
    ~CSingleLock() { Unlock(); }
    CSingleLock(const CSingleLock&) = delete;
    CSingleLock& operator=(const CSingleLock&) = delete;
    BOOL Lock(DWORD dwTimeout = 0xFFFFFFFFu) {
        // A repeated Lock on a guard that already holds takes nothing more, so one Unlock balances
        // it; with a null object the result stays FALSE.
        if (!m_bLocked && m_pObject) m_bLocked = m_pObject->Lock(dwTimeout);
        return m_bLocked;
    }
    BOOL Unlock() {
        if (m_bLocked && m_pObject) {
            m_pObject->Unlock();
            m_bLocked = FALSE;
        }
        return TRUE;
    }
    BOOL IsLocked() const { return m_bLocked; }

private:
    // Not owned: it must outlive this guard, whose destructor may still unlock it.
    CSyncObject* m_pObject;
    BOOL m_bLocked = FALSE;
};
