#pragma once
// Byte streams with the structured-storage interface: every Read and Write reports its byte count,
// so a caller can tell a short read from a full one.
#include "afx/wintypes.h"

#include <atomic>
#include <vector>

enum STREAM_SEEK : DWORD { STREAM_SEEK_SET = 0, STREAM_SEEK_CUR = 1, STREAM_SEEK_END = 2 };
enum STATFLAG : DWORD { STATFLAG_DEFAULT = 0, STATFLAG_NONAME = 1 };

struct STATSTG {
    ULARGE_INTEGER cbSize;
    DWORD type;  // STGTY_STORAGE 1, STGTY_STREAM 2
    // The element's name, Windows-1252 and zero-terminated (empty with STATFLAG_NONAME or for a
    // stream that has none).
    CHAR szName[32];
    DWORD grfMode;  // the access the element was opened with
};

class IStream {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    // S_OK with *pcbRead < cb at the end of the stream.
    virtual HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) = 0;
    virtual HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) = 0;
    virtual HRESULT Seek(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition) = 0;
    virtual HRESULT SetSize(ULARGE_INTEGER libNewSize) = 0;
    virtual HRESULT Stat(STATSTG* pstatstg, DWORD grfStatFlag) = 0;
    virtual HRESULT Commit(DWORD grfCommitFlags) = 0;

protected:
    virtual ~IStream() = default;
};

// Reference-counted stream in memory; starts with a count of 1.
class CMemStream : public IStream {
public:
    CMemStream() = default;
    explicit CMemStream(std::vector<BYTE> data) : m_data(std::move(data)) {}

    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override;
    HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override;
    HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) override;
    HRESULT Seek(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition) override;
    HRESULT SetSize(ULARGE_INTEGER libNewSize) override;
    HRESULT Stat(STATSTG* pstatstg, DWORD grfStatFlag) override;
    HRESULT Commit(DWORD) override { return S_OK; }

    const std::vector<BYTE>& Data() const { return m_data; }
    std::vector<BYTE>& Data() { return m_data; }
    ULONGLONG Position() const { return m_pos; }
    // Largest size the stream grows to; a Write past it fails with STG_E_MEDIUMFULL.
    static constexpr ULONGLONG kMaxSize = 1ull << 31;

private:
    ~CMemStream() override = default;
    std::atomic<ULONG> m_refs{1};
    std::vector<BYTE> m_data;
    ULONGLONG m_pos = 0;
};

// Reads exactly cb bytes; FALSE on a short read or an error.
BOOL AfxStreamReadExact(IStream* pStream, void* pv, ULONG cb);
// Writes all cb bytes; FALSE otherwise.
BOOL AfxStreamWriteAll(IStream* pStream, const void* pv, ULONG cb);
// Bytes between the position and the end of the stream (0 when unknown).
ULONGLONG AfxStreamBytesLeft(IStream* pStream);
