#pragma once
// Helpers of the compound-file tests: streams written and read whole.
#include "StgInterop.h"
#include "storage/storage.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace stgtest {

// Writes a stream (created, replacing any of that name) and closes it.
inline HRESULT PutStream(IStorage* stg, const char* name, const std::string& bytes) {
    IStream* s = nullptr;
    HRESULT hr = stg->CreateStream(name, STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &s);
    if (FAILED(hr)) return hr;
    ULONG put = 0;
    hr = s->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &put);
    s->Release();
    return SUCCEEDED(hr) && put != bytes.size() ? STG_E_WRITEFAULT : hr;
}

// The whole stream, or "<missing>".
inline std::string GetStream(IStorage* stg, const char* name) {
    IStream* s = nullptr;
    if (FAILED(stg->OpenStream(name, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &s))) return "<missing>";
    std::string out;
    char buf[4096];
    ULONG got = 0;
    while (SUCCEEDED(s->Read(buf, sizeof buf, &got)) && got > 0) out.append(buf, got);
    s->Release();
    return out;
}

// Names (as listed) and types of the root's elements.
inline std::map<std::string, DWORD> Elements(IStorage* stg) {
    std::map<std::string, DWORD> out;
    IEnumSTATSTG* e = nullptr;
    if (FAILED(stg->EnumElements(0, nullptr, 0, &e))) return out;
    STATSTG st;
    ULONG n = 0;
    while (e->Next(1, &st, &n) == S_OK && n == 1) out[st.szName] = st.type;
    e->Release();
    return out;
}

inline std::string Pattern(std::size_t n, int seed) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + seed) & 0xFF);
    return s;
}

}  // namespace stgtest
