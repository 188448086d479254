/*
 * Keeps a process-wide list of runtime class records and answers type questions from them. Each
 * AFX_CLASSINIT object adds one record when it is constructed; FromName searches the list under
 * the same mutex, and CreateObject uses the record's factory.
 */
#include "afx/cobject.h"

#include <cstring>
#include <mutex>
#include <vector>

namespace {
std::mutex& ClassListMutex() {
    static std::mutex m;
    return m;
}
std::vector<CRuntimeClass*>& ClassList() {
    // Built on first use, so registrations that run during static initialisation find it ready
    // whatever the order of source files.
    static std::vector<CRuntimeClass*> list;
    return list;
}
}  // namespace

CRuntimeClass CObject::classCObject = {"CObject", static_cast<int>(sizeof(CObject)), 0xFFFF, nullptr, nullptr};
static AFX_CLASSINIT _init_CObject(&CObject::classCObject);

CRuntimeClass* CObject::GetRuntimeClass() const { return &CObject::classCObject; }

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const { return GetRuntimeClass()->IsDerivedFrom(pClass); }

void CObject::Serialize(CArchive&) {}

AFX_CLASSINIT::AFX_CLASSINIT(CRuntimeClass* pNewClass) {
    std::lock_guard<std::mutex> lock(ClassListMutex());
    ClassList().push_back(pNewClass);
}

// A class without a factory yields null, as does an unknown name in the static overload.
CObject* CRuntimeClass::CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }

// Compares record addresses, not names, and a class counts as derived from itself.
BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const {
    for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
        if (c == pBaseClass) return TRUE;
    return FALSE;
}

CRuntimeClass* CRuntimeClass::FromName(LPCSTR lpszClassName) {
    if (!lpszClassName) return nullptr;
    std::lock_guard<std::mutex> lock(ClassListMutex());
    // If two classes share a name, the one registered first is found.
    for (CRuntimeClass* c : ClassList())
        if (std::strcmp(c->m_lpszClassName, lpszClassName) == 0) return c;
    return nullptr;
}

CObject* CRuntimeClass::CreateObject(LPCSTR lpszClassName) {
    CRuntimeClass* c = FromName(lpszClassName);
    return c ? c->CreateObject() : nullptr;
}
