/*
 * Implements a growable stream in memory, with helpers that work on any IStream. Read, Write and
 * Seek share the position m_pos, which may lie beyond the end of m_data; reading there gives no
 * bytes, and writing there enlarges the data. The helpers turn partial transfers into plain
 * failures.
 */
#include "afx/istream.h"

#include <algorithm>
#include <cstring>

ULONG CMemStream::Release() {
    // The count is kept in a local because the object is gone after delete; it must therefore have
    // been made with new.
    const ULONG n = --m_refs;
    if (n == 0) delete this;
    return n;
}

HRESULT CMemStream::Read(void* pv, ULONG cb, ULONG* pcbRead) {
    if (!pv && cb) return STG_E_INVALIDPOINTER;
    ULONG n = 0;
    // A short read still succeeds: with 10 bytes, position 8 and cb 4, it delivers 2.
    if (m_pos < m_data.size()) n = static_cast<ULONG>(std::min<ULONGLONG>(cb, m_data.size() - m_pos));
    if (n) std::memcpy(pv, m_data.data() + m_pos, n);
    m_pos += n;
    if (pcbRead) *pcbRead = n;
    return S_OK;
}

HRESULT CMemStream::Write(const void* pv, ULONG cb, ULONG* pcbWritten) {
    if (pcbWritten) *pcbWritten = 0;
    if (!pv && cb) return STG_E_INVALIDPOINTER;
    // Checked before anything changes, so a refused write leaves data and position alone.
    if (m_pos + cb > kMaxSize) return STG_E_MEDIUMFULL;
    if (m_pos + cb > m_data.size()) m_data.resize(static_cast<std::size_t>(m_pos + cb));
    if (cb) std::memcpy(m_data.data() + m_pos, pv, cb);
    m_pos += cb;
    if (pcbWritten) *pcbWritten = cb;
    return S_OK;
}

HRESULT CMemStream::Seek(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition) {
    LONGLONG base;
    switch (dwOrigin) {
    case STREAM_SEEK_SET: base = 0; break;
    case STREAM_SEEK_CUR: base = static_cast<LONGLONG>(m_pos); break;
    case STREAM_SEEK_END: base = static_cast<LONGLONG>(m_data.size()); break;
    default: return STG_E_INVALIDFUNCTION;
    }
    const LONGLONG target = base + dlibMove.QuadPart;
    // Only positions before the start are refused. Moving past the end does not enlarge the data.
    if (target < 0) return STG_E_INVALIDFUNCTION;
    m_pos = static_cast<ULONGLONG>(target);
    if (plibNewPosition) plibNewPosition->QuadPart = m_pos;
    return S_OK;
}

// Leaves m_pos alone, so after shrinking it may lie past the end.
HRESULT CMemStream::SetSize(ULARGE_INTEGER libNewSize) {
    if (libNewSize.QuadPart > kMaxSize) return STG_E_MEDIUMFULL;
    m_data.resize(static_cast<std::size_t>(libNewSize.QuadPart));
    return S_OK;
}

HRESULT CMemStream::Stat(STATSTG* pstatstg, DWORD) {
    if (!pstatstg) return STG_E_INVALIDPOINTER;
    *pstatstg = STATSTG{};
    pstatstg->cbSize.QuadPart = m_data.size();
    pstatstg->type = 2;  // a stream
    pstatstg->grfMode = 2;  // read and write
    return S_OK;
}

// On a short read the bytes that did arrive are already consumed.
BOOL AfxStreamReadExact(IStream* pStream, void* pv, ULONG cb) {
    ULONG got = 0;
    return pStream && SUCCEEDED(pStream->Read(pv, cb, &got)) && got == cb;
}

BOOL AfxStreamWriteAll(IStream* pStream, const void* pv, ULONG cb) {
    ULONG put = 0;
    return pStream && SUCCEEDED(pStream->Write(pv, cb, &put)) && put == cb;
}

// Seeking by zero only asks for the position. A result of 0 can mean the end, a null stream or a
// failed call.
ULONGLONG AfxStreamBytesLeft(IStream* pStream) {
    if (!pStream) return 0;
    STATSTG st{};
    ULARGE_INTEGER pos{};
    LARGE_INTEGER zero{};
    if (FAILED(pStream->Stat(&st, STATFLAG_NONAME)) || FAILED(pStream->Seek(zero, STREAM_SEEK_CUR, &pos))) return 0;
    return st.cbSize.QuadPart > pos.QuadPart ? st.cbSize.QuadPart - pos.QuadPart : 0;
}
