// Test helpers for hand-assembled stored records.
#pragma once

#include "afx.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

using Bytes = std::vector<BYTE>;

// Least significant byte first, whatever the host's byte order: 0x00ABCDEF is appended as EF CD AB
// 00.
inline void Put32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<BYTE>(v >> (8 * i)));
}

// Takes int so that callers can write plain expressions in braces; each value is cut to its low
// eight bits.
inline void Put(Bytes& b, std::initializer_list<int> bytes)
{
    for (int v : bytes)
        b.push_back(static_cast<BYTE>(v));
}

inline Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Runs f(IStream*) over a stream holding the bytes; returns the bytes left unread.
template <class F>
long long ReadFromStream(const Bytes& bytes, F f)
{
    CMemStream* s = new CMemStream(bytes);
    // The guard releases the stream even when f throws, which the tests of refused records rely
    // on.
    struct Release
    {
        CMemStream* s;
        ~Release() { s->Release(); }
    } r{s};
    f(static_cast<IStream*>(s));
    return static_cast<long long>(bytes.size()) - static_cast<long long>(s->Position());
}

template <class F>
Bytes WriteToStream(F f)
{
    CMemStream* s = new CMemStream;
    struct Release
    {
        CMemStream* s;
        ~Release() { s->Release(); }
    } r{s};
    f(static_cast<IStream*>(s));
    // The returned bytes are built before the guard's destructor releases the stream.
    return s->Data();
}

template <class F>
long long ReadFromArchive(const Bytes& bytes, F f)
{
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    f(ar);
    return static_cast<long long>(ar.BytesLeft());
}

template <class F>
Bytes WriteToArchive(F f)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        f(ar);
        // Closing flushes what the archive still buffers, so it has to happen before the file's
        // data is taken.
        ar.Close();
    }
    return file.Data();
}
