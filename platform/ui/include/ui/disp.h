#pragma once
// Dispatch interfaces: the members of an object (properties and methods) addressed by DISPID
// and called with variants through Invoke; dispatch tables built from member functions; class
// identifiers; the dispatch and OLE exceptions; and type-library descriptions registered by id.
#include "afx.h"
#include "afx/cmdtarget.h"
#include "dao/olevariant.h"

#include <compare>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

using DISPID = LONG;
using LCID = DWORD;
using MEMBERID = DISPID;

// ---- class identifiers ----------------------------------------------------------------------

struct GUID
{
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
    auto operator<=>(const GUID&) const = default;
    bool operator==(const GUID&) const = default;
};
using CLSID = GUID;
using IID = GUID;
using REFGUID = const GUID&;
using REFCLSID = const GUID&;
using REFIID = const GUID&;
inline constexpr GUID GUID_NULL{};
inline bool IsEqualGUID(REFGUID a, REFGUID b) { return a == b; }
inline bool IsEqualCLSID(REFCLSID a, REFCLSID b) { return a == b; }

// "{1E6DC143-416D-11D0-A786-000000000000}" (hex digits of either case); CO_E_CLASSSTRING and
// GUID_NULL for anything else.
HRESULT CLSIDFromString(LPCTSTR lpsz, CLSID* pclsid);
// The braced form in upper case.
CString AfxStringFromGUID(REFGUID guid);
// A new random identifier (version 4); E_FAIL when the system has no randomness to give.
HRESULT CoCreateGuid(GUID* pguid);

// ---- result codes ---------------------------------------------------------------------------

constexpr HRESULT NOERROR = S_OK;
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT DISP_E_UNKNOWNINTERFACE = static_cast<HRESULT>(0x80020001u);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = static_cast<HRESULT>(0x80020003u);
constexpr HRESULT DISP_E_PARAMNOTFOUND = static_cast<HRESULT>(0x80020004u);
constexpr HRESULT DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005u);
constexpr HRESULT DISP_E_UNKNOWNNAME = static_cast<HRESULT>(0x80020006u);
constexpr HRESULT DISP_E_EXCEPTION = static_cast<HRESULT>(0x80020009u);
constexpr HRESULT DISP_E_OVERFLOW = static_cast<HRESULT>(0x8002000Au);
constexpr HRESULT DISP_E_BADPARAMCOUNT = static_cast<HRESULT>(0x8002000Eu);
constexpr HRESULT TYPE_E_LIBNOTREGISTERED = static_cast<HRESULT>(0x8002801Du);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT>(0x80040111u);
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);
constexpr HRESULT CO_E_CLASSSTRING = static_cast<HRESULT>(0x800401F3u);
constexpr HRESULT SELFREG_E_TYPELIB = static_cast<HRESULT>(0x80040200u);
constexpr HRESULT SELFREG_E_CLASS = static_cast<HRESULT>(0x80040201u);
// Errors of controls (facility 10, the codes of the scripting hosts).
constexpr HRESULT CTL_E_SETNOTSUPPORTED = static_cast<HRESULT>(0x800A017Fu);  // 383
constexpr HRESULT CTL_E_GETNOTSUPPORTED = static_cast<HRESULT>(0x800A018Au);  // 394

// ---- invoking -------------------------------------------------------------------------------

constexpr WORD DISPATCH_METHOD = 0x1;
constexpr WORD DISPATCH_PROPERTYGET = 0x2;
constexpr WORD DISPATCH_PROPERTYPUT = 0x4;
constexpr WORD DISPATCH_PROPERTYPUTREF = 0x8;

constexpr DISPID DISPID_UNKNOWN = -1;
constexpr DISPID DISPID_VALUE = 0;
constexpr DISPID DISPID_PROPERTYPUT = -3;
// Stock members.
constexpr DISPID DISPID_BORDERSTYLE = -504;
constexpr DISPID DISPID_ENABLED = -514;
constexpr DISPID DISPID_ABOUTBOX = -552;

// What a member that failed reports.
struct EXCEPINFO
{
    WORD wCode = 0;
    CString bstrSource;
    CString bstrDescription;
    SCODE scode = 0;
};

// Parameter and result types of a member, as a string of VARTYPE bytes ("" for none).
#define VTS_NONE ""
#define VTS_I2 "\x02"
#define VTS_I4 "\x03"
#define VTS_R4 "\x04"
#define VTS_R8 "\x05"
#define VTS_BSTR "\x08"
#define VTS_BOOL "\x0B"

class IDispatch
{
public:
    virtual ~IDispatch() = default;
    // 1 when the object describes itself with a type library, else 0.
    virtual HRESULT GetTypeInfoCount(UINT* pctinfo) = 0;
    // The DISPID of a member by name (without case); DISP_E_UNKNOWNNAME.
    virtual HRESULT GetIDsOfNames(LPCTSTR lpszName, DISPID* pDispID) = 0;
    // Arguments in order, first argument first; a property put takes its one argument as the
    // new value. A member that throws reports DISP_E_EXCEPTION with pExcepInfo filled;
    // puArgErr names the argument that did not convert.
    virtual HRESULT Invoke(DISPID dispid, WORD wFlags, const std::vector<COleVariant>& args,
                           COleVariant* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) = 0;
};

// Brings a value to a type as a dispatch call does: S_OK, DISP_E_TYPEMISMATCH (no conversion)
// or DISP_E_OVERFLOW (a number outside the type). VT_EMPTY accepts anything as it stands.
HRESULT AfxCoerceVariant(const COleVariant& src, VARTYPE vt, COleVariant& out);

// ---- exceptions -----------------------------------------------------------------------------

// Raised by a member to fail the call; the caller sees DISP_E_EXCEPTION and these fields.
class COleDispatchException : public CException
{
    DECLARE_DYNAMIC(COleDispatchException)
public:
    COleDispatchException(LPCTSTR lpszDescription, UINT nHelpID, WORD wCode)
        : m_wCode(wCode), m_strDescription(lpszDescription ? lpszDescription : ""), m_dwHelpContext(nHelpID)
    {
    }
    CString GetErrorMessage() const override { return m_strDescription; }
    using CException::GetErrorMessage;

    WORD m_wCode;
    SCODE m_scError = 0;
    CString m_strSource;
    CString m_strDescription;
    DWORD m_dwHelpContext;
};

// A failed OLE call seen by the caller.
class COleException : public CException
{
    DECLARE_DYNAMIC(COleException)
public:
    explicit COleException(SCODE sc) : m_sc(sc) {}
    CString GetErrorMessage() const override;
    using CException::GetErrorMessage;
    SCODE m_sc;
};

[[noreturn]] void AfxThrowOleDispatchException(WORD wCode, LPCTSTR lpszDescription, UINT nHelpID = 0);
[[noreturn]] void AfxThrowOleException(SCODE sc);

// ---- dispatch tables ------------------------------------------------------------------------

// One member of a dispatch table. A property has a getter (absent: the get is not supported)
// and a setter (absent: read-only); a method has a call and its parameter types.
struct AFX_DISPMAP_ENTRY
{
    enum Kind { Property, Method };
    Kind kind;
    const char* lpszName;
    DISPID dispid;
    VARTYPE vt;       // property type, or result type of a method (VT_EMPTY: none)
    CString params;   // parameter types of a method (VTS_ bytes)
    std::function<COleVariant(CCmdTarget*)> get;
    std::function<void(CCmdTarget*, const COleVariant&)> put;
    std::function<COleVariant(CCmdTarget*, const std::vector<COleVariant>&)> call;
};

struct AFX_DISPMAP
{
    const AFX_DISPMAP* (*pfnGetBaseMap)();
    std::vector<AFX_DISPMAP_ENTRY> entries;
};

// The entry of a DISPID in a table chain, or nullptr.
const AFX_DISPMAP_ENTRY* AfxFindDispatchEntry(const AFX_DISPMAP* pMap, DISPID dispid);
const AFX_DISPMAP_ENTRY* AfxFindDispatchEntry(const AFX_DISPMAP* pMap, LPCTSTR lpszName);
// Invoke over a table: finds the member, converts the arguments to the declared types, calls
// it, and turns a COleDispatchException into DISP_E_EXCEPTION (source lpszSource).
HRESULT AfxDispatchInvoke(CCmdTarget* pTarget, const AFX_DISPMAP* pMap, LPCTSTR lpszSource, DISPID dispid,
                          WORD wFlags, const std::vector<COleVariant>& args, COleVariant* pVarResult,
                          EXCEPINFO* pExcepInfo, UINT* puArgErr);

namespace afxdisp {

// C++ values to and from variants already brought to the declared type vt.
template <class V>
COleVariant ToVariant(const V& v, VARTYPE vt)
{
    if constexpr (std::is_same_v<V, CString>)
        return COleVariant(v);
    else if constexpr (std::is_convertible_v<V, const char*>)
        return COleVariant(static_cast<const char*>(v));
    else if (vt == VT_BOOL)
        return COleVariant(static_cast<long>(v != 0), VT_BOOL);
    else if (vt == VT_I2)
        return COleVariant(static_cast<short>(v));
    else if (vt == VT_R4 || vt == VT_R8)
        return COleVariant(static_cast<double>(v));
    else
        return COleVariant(static_cast<long>(v));
}

template <class V>
V FromVariant(const COleVariant& v)
{
    if constexpr (std::is_same_v<V, CString>)
        return v.GetString();
    else if constexpr (std::is_same_v<V, const char*>)
        return v.GetStringValue();
    else if constexpr (std::is_floating_point_v<V>)
        return static_cast<V>(v.vt == VT_R4 ? v.fltVal : v.dblVal);
    else {
        switch (v.vt) {
        case VT_BOOL: return static_cast<V>(v.boolVal != 0);
        case VT_I2: return static_cast<V>(v.iVal);
        case VT_UI1: return static_cast<V>(v.bVal);
        default: return static_cast<V>(v.lVal);
        }
    }
}

template <class A>
using Plain = std::remove_cv_t<std::remove_reference_t<A>>;

template <class T, class R, class... A, std::size_t... I>
COleVariant CallWith(T* p, R (T::*pfn)(A...), VARTYPE vtRet, const std::vector<COleVariant>& args,
                     std::index_sequence<I...>)
{
    if constexpr (std::is_void_v<R>) {
        (p->*pfn)(FromVariant<Plain<A>>(args[I])...);
        (void)vtRet;
        return COleVariant();
    } else {
        return ToVariant((p->*pfn)(FromVariant<Plain<A>>(args[I])...), vtRet);
    }
}

// A member variable with a function called after each put.
template <class T, class M>
AFX_DISPMAP_ENTRY PropertyNotify(const char* name, DISPID dispid, M T::*member, void (T::*pfnAfterSet)(), VARTYPE vt)
{
    return {AFX_DISPMAP_ENTRY::Property, name, dispid, vt, CString(),
            [member, vt](CCmdTarget* p) { return ToVariant(static_cast<T*>(p)->*member, vt); },
            [member, pfnAfterSet](CCmdTarget* p, const COleVariant& v) {
                T* t = static_cast<T*>(p);
                t->*member = FromVariant<M>(v);
                (t->*pfnAfterSet)();
            },
            nullptr};
}

// A property through a getter and a setter (either may be nullptr).
template <class T, class G, class S>
AFX_DISPMAP_ENTRY PropertyEx(const char* name, DISPID dispid, G (T::*pfnGet)(), void (T::*pfnSet)(S), VARTYPE vt)
{
    AFX_DISPMAP_ENTRY e{AFX_DISPMAP_ENTRY::Property, name, dispid, vt, CString(), nullptr, nullptr, nullptr};
    if (pfnGet)
        e.get = [pfnGet, vt](CCmdTarget* p) { return ToVariant((static_cast<T*>(p)->*pfnGet)(), vt); };
    if (pfnSet)
        e.put = [pfnSet](CCmdTarget* p, const COleVariant& v) { (static_cast<T*>(p)->*pfnSet)(FromVariant<Plain<S>>(v)); };
    return e;
}

template <class T, class R, class... A>
AFX_DISPMAP_ENTRY Function(const char* name, DISPID dispid, R (T::*pfn)(A...), VARTYPE vtRet, const char* vtsParams)
{
    return {AFX_DISPMAP_ENTRY::Method, name, dispid, vtRet, CString(vtsParams), nullptr, nullptr,
            [pfn, vtRet](CCmdTarget* p, const std::vector<COleVariant>& args) {
                return CallWith(static_cast<T*>(p), pfn, vtRet, args, std::index_sequence_for<A...>{});
            }};
}

}  // namespace afxdisp

#define DECLARE_DISPATCH_MAP()                     \
protected:                                         \
    static const AFX_DISPMAP* GetThisDispatchMap(); \
    const AFX_DISPMAP* GetDispatchMap() const override;

#define BEGIN_DISPATCH_MAP(theClass, baseClass)                 \
    const AFX_DISPMAP* theClass::GetDispatchMap() const         \
    {                                                           \
        return GetThisDispatchMap();                            \
    }                                                           \
    const AFX_DISPMAP* theClass::GetThisDispatchMap()           \
    {                                                           \
        using TheBaseClass = baseClass;                         \
        static const AFX_DISPMAP dispatchMap{&TheBaseClass::GetThisDispatchMap, {

#define END_DISPATCH_MAP() \
        }};                \
        return &dispatchMap; \
    }

#define DISP_PROPERTY_NOTIFY_ID(theClass, szExternalName, dispid, memberName, pfnAfterSet, vtPropType) \
    afxdisp::PropertyNotify<theClass>(szExternalName, dispid, &theClass::memberName, &theClass::pfnAfterSet, vtPropType),
#define DISP_PROPERTY_EX_ID(theClass, szExternalName, dispid, pfnGet, pfnSet, vtPropType) \
    afxdisp::PropertyEx<theClass>(szExternalName, dispid, &theClass::pfnGet, &theClass::pfnSet, vtPropType),
#define DISP_FUNCTION_ID(theClass, szExternalName, dispid, pfnMember, vtRetVal, vtsParams) \
    afxdisp::Function<theClass>(szExternalName, dispid, &theClass::pfnMember, vtRetVal, vtsParams),

// ---- type libraries -------------------------------------------------------------------------

// One member of an interface as a type library lists it.
struct AFX_TYPELIB_MEMBER
{
    const char* lpszName;
    DISPID dispid;
    std::vector<const char*> paramNames;
};

struct AFX_TYPELIB_INTERFACE
{
    IID iid;
    const char* lpszName;
    const char* lpszHelpString;
    std::vector<AFX_TYPELIB_MEMBER> members;
};

// The description a module carries of its classes and interfaces.
struct AFX_TYPELIB_DESC
{
    GUID libid;
    const char* lpszName;
    WORD wVerMajor;
    WORD wVerMinor;
    LCID lcid;
    const char* lpszHelpString;
    const char* lpszHelpFile;
    AFX_TYPELIB_INTERFACE dispatch;
    AFX_TYPELIB_INTERFACE events;
    CLSID coclass;
    const char* lpszCoclassName;
    const char* lpszCoclassHelpString;

    // The member of the dispatch interface of that name (without case), or nullptr.
    const AFX_TYPELIB_MEMBER* FindMember(LPCTSTR lpszName) const;
};

// The registered type libraries of the process, by id. Registering an id that is already
// registered with another description fails (SELFREG_E_TYPELIB).
HRESULT AfxOleRegisterTypeLib(const AFX_TYPELIB_DESC* pDesc);
// S_OK, or TYPE_E_LIBNOTREGISTERED when no library of that id and major version is registered.
HRESULT AfxOleUnregisterTypeLib(REFGUID libid, WORD wVerMajor, WORD wVerMinor);
// The registered library of that id and major version (the minor version is not compared).
HRESULT LoadRegTypeLib(REFGUID libid, WORD wVerMajor, WORD wVerMinor, LCID lcid, const AFX_TYPELIB_DESC** ppLib);
