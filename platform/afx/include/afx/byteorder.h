/*
 * Reads and writes 16- and 32-bit integers low byte first, one byte at a time, so host byte order
 * and pointer alignment do not matter.
 */
#pragma once
// Little-endian fields of stored records.
#include "afx/wintypes.h"

inline WORD AfxGetLE16(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }
inline DWORD AfxGetLE32(const BYTE* p) {
    // Each byte is widened before shifting; a BYTE promotes to int, where 0x80 << 24 would reach
    // the sign bit.
    return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
           (static_cast<DWORD>(p[3]) << 24);
}
inline void AfxPutLE16(BYTE* p, WORD v) {
    p[0] = static_cast<BYTE>(v);
    p[1] = static_cast<BYTE>(v >> 8);
}
// 0x12345678 is stored as 78 56 34 12; p needs four writable bytes.
inline void AfxPutLE32(BYTE* p, DWORD v) {
    p[0] = static_cast<BYTE>(v);
    p[1] = static_cast<BYTE>(v >> 8);
    p[2] = static_cast<BYTE>(v >> 16);
    p[3] = static_cast<BYTE>(v >> 24);
}
