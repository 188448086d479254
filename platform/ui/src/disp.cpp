/*
 * Converts class identifiers to and from text, coerces variants, runs property and method calls
 * through dispatch tables, and keeps a registry of type libraries. A call enters AfxDispatchInvoke
 * with an id; AfxFindDispatchEntry looks it up in the map and then its base maps, AfxCoerceVariant
 * brings the arguments to the entry's types, and the entry's get, put or call runs on the target.
 * A COleDispatchException raised on the way becomes DISP_E_EXCEPTION plus EXCEPINFO, while other
 * exception types pass through to the caller. The registry stores bare descriptor pointers under
 * one mutex, so a descriptor must outlive its registration.
 */
#include "ui/disp.h"

#include <sys/random.h>

#include <cctype>
#include <cstring>
#include <map>
#include <mutex>

// ---- class identifiers ----------------------------------------------------------------------

HRESULT CLSIDFromString(LPCTSTR lpsz, CLSID* pclsid)
{
    // The result is assembled in a local and copied only at the end, so malformed text leaves
    // GUID_NULL in *pclsid, not a half-read value.
    if (pclsid == nullptr)
        return E_POINTER;
    *pclsid = GUID_NULL;
    // {8-4-4-4-12}
    static constexpr int kGroups[] = {8, 4, 4, 4, 12};
    // 32 digits, 4 hyphens and 2 braces make 38. With the length settled first, the fixed offsets
    // used below stay inside the string.
    if (lpsz == nullptr || std::strlen(lpsz) != 38 || lpsz[0] != '{' || lpsz[37] != '}')
        return CO_E_CLASSSTRING;
    unsigned char bytes[16];
    int nByte = 0;
    const char* p = lpsz + 1;
    // Group lengths are even, so two digits always form one byte: 4+2+2+2+6 bytes fill the array
    // exactly.
    for (int g = 0; g < 5; ++g) {
        for (int i = 0; i < kGroups[g]; i += 2) {
            int v = 0;
            for (int k = 0; k < 2; ++k) {
                const char c = p[i + k];
                if (!std::isxdigit(static_cast<unsigned char>(c)))
                    return CO_E_CLASSSTRING;
                // High digit first: "3F" gives 3 * 16 + 15 = 63.
                v = v * 16 + (std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::toupper(c) - 'A' + 10));
            }
            bytes[nByte++] = static_cast<unsigned char>(v);
        }
        p += kGroups[g];
        // Only the first four groups are followed by a hyphen; the fifth ends at the brace checked
        // above.
        if (g < 4 && *p++ != '-')
            return CO_E_CLASSSTRING;
    }
    GUID guid{};
    // The text has the most significant byte first. Shifting, unlike copying memory, gives the
    // same value on any byte order: 12 34 56 78 becomes 0x12345678.
    guid.Data1 = (DWORD(bytes[0]) << 24) | (DWORD(bytes[1]) << 16) | (DWORD(bytes[2]) << 8) | bytes[3];
    guid.Data2 = static_cast<WORD>((bytes[4] << 8) | bytes[5]);
    guid.Data3 = static_cast<WORD>((bytes[6] << 8) | bytes[7]);
    for (int i = 0; i < 8; ++i)
        guid.Data4[i] = bytes[8 + i];
    *pclsid = guid;
    return S_OK;
}

CString AfxStringFromGUID(REFGUID g)
{
    CString s;
    // Zero-padded upper-case fields give the 38-character form that CLSIDFromString reads back.
    s.Format("{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3, g.Data4[0], g.Data4[1],
             g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return s;
}

// ---- conversions ----------------------------------------------------------------------------

HRESULT AfxCoerceVariant(const COleVariant& src, VARTYPE vt, COleVariant& out)
{
    // VT_EMPTY as the wanted type means "take it as it is": the source is copied unconverted.
    if (vt == VT_EMPTY || src.vt == vt) {
        out = src;
        return S_OK;
    }
    try {
        out.ChangeType(vt, &src);
        return S_OK;
    } catch (CInvalidArgException&) {
        // A number that does not fit the type overflows; anything else does not convert.
        switch (src.vt) {
        // A refused conversion from VT_I4 to VT_I2 reports overflow; a refused one from VT_BSTR
        // falls to the default and reports a type mismatch.
        case VT_UI1:
        case VT_I2:
        case VT_I4:
        case VT_R4:
        case VT_R8:
        case VT_BOOL:
            if (vt != VT_BSTR && vt != VT_NULL)
                return DISP_E_OVERFLOW;
            break;
        default:
            break;
        }
        return DISP_E_TYPEMISMATCH;
    }
}

// ---- exceptions -----------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(COleDispatchException, CException)
IMPLEMENT_DYNAMIC(COleException, CException)

CString COleException::GetErrorMessage() const
{
    CString s;
    s.Format("The operation failed (error 0x%08X).", static_cast<unsigned>(m_sc));
    return s;
}

void AfxThrowOleDispatchException(WORD wCode, LPCTSTR lpszDescription, UINT nHelpID)
{
    throw COleDispatchException(lpszDescription, nHelpID, wCode);
}

void AfxThrowOleException(SCODE sc)
{
    throw COleException(sc);
}

// ---- dispatch tables ------------------------------------------------------------------------

const AFX_DISPMAP_ENTRY* AfxFindDispatchEntry(const AFX_DISPMAP* pMap, DISPID dispid)
{
    // The most derived map is searched first, so its entry hides a base entry with the same id.
    // The returned pointer refers into the map itself.
    for (; pMap != nullptr; pMap = pMap->pfnGetBaseMap ? pMap->pfnGetBaseMap() : nullptr)
        for (const AFX_DISPMAP_ENTRY& e : pMap->entries)
            if (e.dispid == dispid)
                return &e;
    return nullptr;
}

const AFX_DISPMAP_ENTRY* AfxFindDispatchEntry(const AFX_DISPMAP* pMap, LPCTSTR lpszName)
{
    if (lpszName == nullptr)
        return nullptr;
    for (; pMap != nullptr; pMap = pMap->pfnGetBaseMap ? pMap->pfnGetBaseMap() : nullptr)
        for (const AFX_DISPMAP_ENTRY& e : pMap->entries)
            if (CString(e.lpszName).CompareNoCase(lpszName) == 0)
                return &e;
    return nullptr;
}

HRESULT AfxDispatchInvoke(CCmdTarget* pTarget, const AFX_DISPMAP* pMap, LPCTSTR lpszSource, DISPID dispid,
                          WORD wFlags, const std::vector<COleVariant>& args, COleVariant* pVarResult,
                          EXCEPINFO* pExcepInfo, UINT* puArgErr)
{
    const AFX_DISPMAP_ENTRY* e = AfxFindDispatchEntry(pMap, dispid);
    if (e == nullptr)
        return DISP_E_MEMBERNOTFOUND;
    COleVariant result;
    try {
        if (e->kind == AFX_DISPMAP_ENTRY::Property) {
            // Put is tested before get, so a call carrying both flags writes the property.
            if (wFlags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
                if (args.size() != 1)
                    return DISP_E_BADPARAMCOUNT;
                // Thrown inside the try block on purpose: the handler below turns it into
                // EXCEPINFO with this scode.
                if (!e->put) {
                    COleDispatchException x("Property is read-only.", 0, 0);
                    x.m_scError = CTL_E_SETNOTSUPPORTED;
                    throw x;
                }
                COleVariant value;
                const HRESULT hr = AfxCoerceVariant(args[0], e->vt, value);
                if (FAILED(hr)) {
                    if (puArgErr)
                        *puArgErr = 0;
                    return hr;
                }
                // The setter receives a value already converted to the entry's type, or the
                // original one if that type is VT_EMPTY.
                e->put(pTarget, value);
            } else if (wFlags & (DISPATCH_PROPERTYGET | DISPATCH_METHOD)) {
                if (!args.empty())
                    return DISP_E_BADPARAMCOUNT;
                if (!e->get) {
                    COleDispatchException x("Property is write-only.", 0, 0);
                    x.m_scError = CTL_E_GETNOTSUPPORTED;
                    throw x;
                }
                result = e->get(pTarget);
            } else {
                return DISP_E_MEMBERNOTFOUND;
            }
        } else {
            if ((wFlags & DISPATCH_METHOD) == 0)
                return DISP_E_MEMBERNOTFOUND;
            // params holds one character per parameter, its type code. The count must match
            // exactly, so there are no optional arguments.
            if (args.size() != static_cast<size_t>(e->params.GetLength()))
                return DISP_E_BADPARAMCOUNT;
            // All arguments are converted before the call, so one bad argument means the method
            // does not run at all.
            std::vector<COleVariant> coerced(args.size());
            for (size_t i = 0; i < args.size(); ++i) {
                // Going through BYTE keeps a type code above 127 from turning negative where char
                // is signed.
                const HRESULT hr = AfxCoerceVariant(args[i], static_cast<BYTE>(e->params[static_cast<int>(i)]), coerced[i]);
                if (FAILED(hr)) {
                    if (puArgErr)
                        *puArgErr = static_cast<UINT>(i);
                    return hr;
                }
            }
            result = e->call(pTarget, coerced);
        }
    } catch (COleDispatchException& x) {
        if (pExcepInfo) {
            pExcepInfo->wCode = x.m_wCode;
            pExcepInfo->scode = x.m_scError;
            pExcepInfo->bstrDescription = x.m_strDescription;
            // A source named by the exception wins; lpszSource only fills in when it is empty.
            pExcepInfo->bstrSource = x.m_strSource.IsEmpty() ? CString(lpszSource ? lpszSource : "") : x.m_strSource;
        }
        return DISP_E_EXCEPTION;
    }
    // Reached only on success, so failures leave *pVarResult untouched. After a property put it
    // receives the default-constructed variant.
    if (pVarResult)
        *pVarResult = result;
    return S_OK;
}

// ---- type libraries -------------------------------------------------------------------------

const AFX_TYPELIB_MEMBER* AFX_TYPELIB_DESC::FindMember(LPCTSTR lpszName) const
{
    if (lpszName == nullptr)
        return nullptr;
    for (const AFX_TYPELIB_MEMBER& m : dispatch.members)
        if (CString(m.lpszName).CompareNoCase(lpszName) == 0)
            return &m;
    return nullptr;
}

namespace {
// Guards the map returned by TypeLibs(); take it before calling that function and hold it while
// using an iterator.
std::mutex g_typeLibMutex;
std::map<GUID, const AFX_TYPELIB_DESC*>& TypeLibs()
{
    // Built on first use, so registration during static initialisation of another source file
    // finds a constructed map.
    static std::map<GUID, const AFX_TYPELIB_DESC*> libs;
    return libs;
}
}  // namespace

HRESULT AfxOleRegisterTypeLib(const AFX_TYPELIB_DESC* pDesc)
{
    if (pDesc == nullptr || pDesc->libid == GUID_NULL)
        return SELFREG_E_TYPELIB;
    std::lock_guard<std::mutex> lock(g_typeLibMutex);
    // emplace never replaces an entry. Registering the same descriptor twice succeeds, but a
    // different descriptor under a known libid is refused, whatever its version.
    auto [it, inserted] = TypeLibs().emplace(pDesc->libid, pDesc);
    return inserted || it->second == pDesc ? S_OK : SELFREG_E_TYPELIB;
}

HRESULT AfxOleUnregisterTypeLib(REFGUID libid, WORD wVerMajor, WORD)
{
    std::lock_guard<std::mutex> lock(g_typeLibMutex);
    auto it = TypeLibs().find(libid);
    // Only the major version has to match; the minor one is ignored here and in LoadRegTypeLib.
    if (it == TypeLibs().end() || it->second->wVerMajor != wVerMajor)
        return TYPE_E_LIBNOTREGISTERED;
    TypeLibs().erase(it);
    return S_OK;
}

HRESULT LoadRegTypeLib(REFGUID libid, WORD wVerMajor, WORD, LCID, const AFX_TYPELIB_DESC** ppLib)
{
    if (ppLib == nullptr)
        return E_POINTER;
    *ppLib = nullptr;
    // The lock covers the lookup only. The caller gets the registered descriptor itself, not a
    // copy, and *ppLib stays nullptr on failure.
    std::lock_guard<std::mutex> lock(g_typeLibMutex);
    auto it = TypeLibs().find(libid);
    if (it == TypeLibs().end() || it->second->wVerMajor != wVerMajor)
        return TYPE_E_LIBNOTREGISTERED;
    *ppLib = it->second;
    return S_OK;
}

HRESULT CoCreateGuid(GUID* pguid)
{
    if (pguid == nullptr)
        return E_POINTER;
    unsigned char b[16];
    size_t got = 0;
    // getrandom may deliver fewer bytes than asked, so the loop continues from where it stopped.
    // On failure *pguid is not written.
    while (got < sizeof(b)) {
        const ssize_t n = getrandom(b + got, sizeof(b) - got, 0);
        if (n <= 0)
            return E_FAIL;
        got += static_cast<size_t>(n);
    }
    // Marks the value as a random (version 4) GUID: the high half of byte 6 becomes 4 and the top
    // bits of byte 8 become 10. For example 0xAB turns into 0x4B, and 0xFF into 0xBF.
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
    // Same byte order as CLSIDFromString, which puts the version digit 4 at the start of the third
    // group in the text form.
    pguid->Data1 = (DWORD(b[0]) << 24) | (DWORD(b[1]) << 16) | (DWORD(b[2]) << 8) | b[3];
    pguid->Data2 = static_cast<WORD>((b[4] << 8) | b[5]);
    pguid->Data3 = static_cast<WORD>((b[6] << 8) | b[7]);
    std::memcpy(pguid->Data4, b + 8, 8);
    return S_OK;
}
