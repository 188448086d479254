/*
 * Pins the Windows type names to fixed-width standard integers, so a LONG stays 32 bits even on a
 * host whose own long has 64. The result codes, packing helpers and record structures below build
 * on these aliases, and stored data depends on their sizes. The helpers are constexpr and hold no
 * state, so they can be used in constant expressions and in any order.
 */
#pragma once
// Fixed-width Windows types, as the stored formats and callers expect them.
#include <cstddef>
#include <cstdint>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using INT = std::int32_t;
using BOOL = std::int32_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using CHAR = char;
using UCHAR = unsigned char;
using TCHAR = char;
using WCHAR = char16_t;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using INT_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using DWORD_PTR = std::uintptr_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using HRESULT = std::int32_t;
using COLORREF = DWORD;
using LPSTR = char*;
using LPCSTR = const char*;
using LPTSTR = char*;
using LPCTSTR = const char*;
using LPVOID = void*;
using LPCVOID = const void*;
using LPBYTE = BYTE*;
using __time32_t = std::int32_t;
using __time64_t = std::int64_t;

// An empty tag type. POSITION is a pointer to it, which keeps positions from mixing with other
// pointer types while still allowing a null test.
struct __POSITION {};
using POSITION = __POSITION*;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
// The cast turns the unsigned literal into a negative 32-bit value; that sign is what FAILED
// tests.
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT STG_E_INVALIDFUNCTION = static_cast<HRESULT>(0x80030001u);
constexpr HRESULT STG_E_FILENOTFOUND = static_cast<HRESULT>(0x80030002u);
constexpr HRESULT STG_E_ACCESSDENIED = static_cast<HRESULT>(0x80030005u);
constexpr HRESULT STG_E_INVALIDPOINTER = static_cast<HRESULT>(0x80030009u);
constexpr HRESULT STG_E_WRITEFAULT = static_cast<HRESULT>(0x8003001Du);
constexpr HRESULT STG_E_READFAULT = static_cast<HRESULT>(0x8003001Eu);
constexpr HRESULT STG_E_MEDIUMFULL = static_cast<HRESULT>(0x80030070u);
constexpr HRESULT STG_E_INVALIDPARAMETER = static_cast<HRESULT>(0x80030057u);
// S_FALSE is 1 and so counts as success. Compare with S_OK where the difference matters.
inline constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
inline constexpr bool FAILED(HRESULT hr) { return hr < 0; }

// Red sits in the lowest byte: RGB(1, 2, 3) gives 0x030201. The widening casts come before the
// shifts so that each shift works on 32 unsigned bits.
inline constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}
inline constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c); }
inline constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>(c >> 8); }
inline constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>(c >> 16); }
inline constexpr WORD LOWORD(DWORD_PTR v) { return static_cast<WORD>(v & 0xFFFF); }
// Bits above the low 32 are ignored. The half comes back unsigned, so a packed -1 reads as 65535
// until it is cast to SHORT.
inline constexpr WORD HIWORD(DWORD_PTR v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
inline constexpr BYTE LOBYTE(DWORD_PTR v) { return static_cast<BYTE>(v & 0xFF); }
inline constexpr BYTE HIBYTE(DWORD_PTR v) { return static_cast<BYTE>((v >> 8) & 0xFF); }
inline constexpr DWORD MAKELONG(WORD lo, WORD hi) { return static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16); }
inline constexpr WORD MAKEWORD(BYTE lo, BYTE hi) { return static_cast<WORD>(lo | (hi << 8)); }

// nNumber * nNumerator / nDenominator with a 64-bit product, rounded half away from zero;
// -1 when the denominator is 0 or the result does not fit in 32 bits.
inline constexpr int MulDiv(int nNumber, int nNumerator, int nDenominator) {
    // A true quotient of -1 looks the same as this failure value, so callers that need the
    // difference must test the denominator themselves.
    if (nDenominator == 0) return -1;
    long long n = static_cast<long long>(nNumber) * nNumerator;
    long long d = nDenominator;
    // The sign is taken before both operands are made positive, so that the rounding below works
    // on magnitudes alone.
    const bool neg = (n < 0) != (d < 0);
    n = n < 0 ? -n : n;
    d = d < 0 ? -d : d;
    // Adding half the divisor rounds halves up in magnitude: 7 * 1 / 2 becomes (7 + 1) / 2 = 4,
    // and -7 gives -4.
    const long long q = (n + d / 2) / d;
    const long long r = neg ? -q : q;
    return (r > 2147483647LL || r < -2147483648LL) ? -1 : static_cast<int>(r);
}

constexpr DWORD MAXDWORD = 0xFFFFFFFFu;
constexpr std::size_t MAX_PATH = 260;

// The two halves overlay QuadPart, with LowPart first, which matches a little-endian host.
union LARGE_INTEGER {
    struct { DWORD LowPart; LONG HighPart; } u;
    LONGLONG QuadPart;
};
union ULARGE_INTEGER {
    struct { DWORD LowPart; DWORD HighPart; } u;
    ULONGLONG QuadPart;
};

struct POINT { LONG x; LONG y; };
struct SIZE { LONG cx; LONG cy; };
struct RECT { LONG left; LONG top; LONG right; LONG bottom; };

// The 60-byte logical font record stored in documents and settings.
constexpr int LF_FACESIZE = 32;
// Five LONGs, eight BYTEs and the 32-character name add up to 20 + 8 + 32 = 60 bytes with no
// padding. Reordering or resizing a field changes the stored format.
struct LOGFONTA {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    CHAR lfFaceName[LF_FACESIZE];
};
using LOGFONT = LOGFONTA;
static_assert(sizeof(LOGFONTA) == 60, "LOGFONT is stored as 60 bytes");
