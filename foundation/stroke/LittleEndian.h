#pragma once
// 32-bit little-endian fields of stored stroke records.
#include "afx.h"

namespace le {

inline void PutLE32(BYTE* p, UINT v) {
    p[0] = static_cast<BYTE>(v);
    p[1] = static_cast<BYTE>(v >> 8);
    p[2] = static_cast<BYTE>(v >> 16);
    p[3] = static_cast<BYTE>(v >> 24);
}

inline UINT GetLE32(const BYTE* p) {
    return static_cast<UINT>(p[0]) | (static_cast<UINT>(p[1]) << 8) | (static_cast<UINT>(p[2]) << 16) |
           (static_cast<UINT>(p[3]) << 24);
}

}  // namespace le
