/*
 * Gives each class a static descriptor holding its name, size, schema, factory and base class, so
 * that types can be tested and objects created from a name at run time. A DECLARE_ macro in the
 * class body declares the descriptor, and the matching IMPLEMENT_ macro in one source file defines
 * it and registers it through a static AFX_CLASSINIT. IsKindOf and the checked downcast then work
 * from the descriptor that the virtual GetRuntimeClass returns.
 */
#pragma once
// CObject with run-time class information and dynamic creation by class name.
#include "afx/wintypes.h"

class CObject;
class CArchive;

struct CRuntimeClass {
    LPCSTR m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema;  // 0xFFFF for classes that are not serializable
    // Null for classes set up with IMPLEMENT_DYNAMIC, which have no factory.
    CObject* (*m_pfnCreateObject)();
    CRuntimeClass* m_pBaseClass;

    CObject* CreateObject() const;
    BOOL IsDerivedFrom(const CRuntimeClass* pBaseClass) const;
    BOOL IsSerializable() const { return m_wSchema != 0xFFFF; }
    // Registered class by exact name; nullptr when unknown.
    static CRuntimeClass* FromName(LPCSTR lpszClassName);
    static CObject* CreateObject(LPCSTR lpszClassName);
};

// Registers a run-time class for FromName; one static instance per IMPLEMENT_ macro.
struct AFX_CLASSINIT {
    explicit AFX_CLASSINIT(CRuntimeClass* pNewClass);
};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

// Leaves the access at public, so members that follow the macro need their own access label.
#define DECLARE_DYNAMIC(class_name)                    \
public:                                                \
    static CRuntimeClass class##class_name;            \
    CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name) \
    DECLARE_DYNAMIC(class_name)       \
    static CObject* CreateObject();

#define DECLARE_SERIAL(class_name) DECLARE_DYNCREATE(class_name)

// The base is stored as an address only, so the descriptors of base and derived class may be
// initialised in either order. The name is the macro argument as spelled, and that spelling is
// what FromName has to match.
#define TESS_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, pfnNew)                      \
    CRuntimeClass class_name::class##class_name = {#class_name, static_cast<int>(sizeof(class_name)), \
                                                   wSchema, pfnNew, RUNTIME_CLASS(base_class_name)};   \
    static AFX_CLASSINIT _init_##class_name(RUNTIME_CLASS(class_name));                                \
    CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) \
    TESS_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, nullptr)

// The class needs a default constructor, and whoever calls the factory owns the new object.
#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                     \
    CObject* class_name::CreateObject() { return new class_name; }            \
    TESS_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, class_name::CreateObject)

// A schema of 0xFFFF would make the class count as not serializable.
#define IMPLEMENT_SERIAL(class_name, base_class_name, wSchema)               \
    CObject* class_name::CreateObject() { return new class_name; }            \
    TESS_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, class_name::CreateObject)

class CObject {
public:
    static CRuntimeClass classCObject;
    virtual CRuntimeClass* GetRuntimeClass() const;
    virtual ~CObject() = default;

    BOOL IsKindOf(const CRuntimeClass* pClass) const;
    BOOL IsSerializable() const { return GetRuntimeClass()->IsSerializable(); }
    virtual void Serialize(CArchive& ar);

protected:
    // Protected, so a plain CObject can be neither made nor copied on its own, while derived
    // classes may still default their copying.
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

// Null in gives null out, and so does an object of another class. T and rc must name the same
// class, which the macro ensures.
template <class T>
T* DYNAMIC_DOWNCAST_IMPL(CObject* p, const CRuntimeClass* rc) {
    return (p && p->IsKindOf(rc)) ? static_cast<T*>(p) : nullptr;
}
#define DYNAMIC_DOWNCAST(class_name, object) \
    DYNAMIC_DOWNCAST_IMPL<class_name>(object, RUNTIME_CLASS(class_name))
// Makes no run-time check: the object must already be known to be of that class.
#define STATIC_DOWNCAST(class_name, object) (static_cast<class_name*>(object))
