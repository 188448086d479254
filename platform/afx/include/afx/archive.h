#pragma once
// Binary archive over a CFile with the framework's stored forms: little-endian integers,
// length-prefixed strings and 16/32-bit counts. A short read throws CArchiveException(endOfFile).
#include "afx/exceptions.h"
#include "afx/collections.h"
#include "afx/file.h"

#include <vector>

class CArchive {
public:
    enum Mode { store = 0, load = 1, bNoFlushOnDelete = 2 };

    CArchive(CFile* pFile, UINT nMode, int nBufSize = 4096);
    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    BOOL IsLoading() const { return (m_nMode & load) != 0; }
    BOOL IsStoring() const { return (m_nMode & load) == 0; }
    CFile* GetFile() const { return m_pFile; }

    // Bytes read, fewer at the end of the file (no exception).
    UINT Read(void* lpBuf, UINT nMax);
    // All nMax bytes or CArchiveException(endOfFile).
    void EnsureRead(void* lpBuf, UINT nMax);
    void Write(const void* lpBuf, UINT nMax);
    void Flush();
    void Close();
    void Abort();

    // Bytes left between the read position and the end of the file (for bounding counts).
    ULONGLONG BytesLeft() const;

    void WriteCount(DWORD_PTR dwCount);
    DWORD_PTR ReadCount();
    void WriteString(LPCTSTR lpsz);  // raw text, no prefix, no terminator
    // Reads a text line (up to "\n", which is dropped with a preceding "\r"); FALSE at end of file.
    BOOL ReadString(CString& rString);

    CArchive& operator<<(BYTE v) { return Put(&v, 1); }
    CArchive& operator<<(char v) { return Put(&v, 1); }
    CArchive& operator<<(signed char v) { return Put(&v, 1); }
    CArchive& operator<<(WORD v) { return PutLE(v); }
    CArchive& operator<<(short v) { return PutLE(static_cast<WORD>(v)); }
    CArchive& operator<<(DWORD v) { return PutLE(v); }
    CArchive& operator<<(int v) { return PutLE(static_cast<DWORD>(v)); }
    CArchive& operator<<(ULONGLONG v) { return PutLE(v); }
    CArchive& operator<<(LONGLONG v) { return PutLE(static_cast<ULONGLONG>(v)); }
    CArchive& operator<<(float v);
    CArchive& operator<<(double v);
    CArchive& operator<<(const CString& s);
    CArchive& operator<<(const char* s) { return *this << CString(s); }

    CArchive& operator>>(BYTE& v) { EnsureRead(&v, 1); return *this; }
    CArchive& operator>>(char& v) { EnsureRead(&v, 1); return *this; }
    CArchive& operator>>(signed char& v) { EnsureRead(&v, 1); return *this; }
    CArchive& operator>>(WORD& v) { v = static_cast<WORD>(GetLE(2)); return *this; }
    CArchive& operator>>(short& v) { v = static_cast<short>(GetLE(2)); return *this; }
    CArchive& operator>>(DWORD& v) { v = static_cast<DWORD>(GetLE(4)); return *this; }
    CArchive& operator>>(int& v) { v = static_cast<int>(static_cast<DWORD>(GetLE(4))); return *this; }
    CArchive& operator>>(ULONGLONG& v) { v = GetLE(8); return *this; }
    CArchive& operator>>(LONGLONG& v) { v = static_cast<LONGLONG>(GetLE(8)); return *this; }
    CArchive& operator>>(float& v);
    CArchive& operator>>(double& v);
    CArchive& operator>>(CString& s);

    // Largest string or count that a reader accepts when the file length is unknown.
    static constexpr ULONGLONG kMaxUnboundedLength = 64u * 1024u * 1024u;

    UINT m_nObjectSchema = 0xFFFFFFFFu;
    CString m_strFileName;

private:
    CArchive& Put(const void* p, UINT n) {
        Write(p, n);
        return *this;
    }
    template <class T>
    CArchive& PutLE(T v) {
        BYTE b[sizeof(T)];
        for (std::size_t i = 0; i < sizeof(T); ++i) b[i] = static_cast<BYTE>(v >> (8 * i));
        return Put(b, sizeof(T));
    }
    ULONGLONG GetLE(int nBytes);
    void CheckLength(ULONGLONG nBytes);
    void FillBuffer();

    CFile* m_pFile;
    UINT m_nMode;
    std::vector<BYTE> m_buf;
    std::size_t m_bufPos = 0;  // load: next byte to hand out
    std::size_t m_bufLen = 0;  // load: bytes in the buffer; store: bytes pending
    bool m_closed = false;
};

// Elements of the typed arrays, as the framework stores them: a count, then each element.
template <class TYPE, class ARG_TYPE>
void SerializeArray(CArchive& ar, CArray<TYPE, ARG_TYPE>& a) {
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD_PTR>(a.GetSize()));
        for (INT_PTR i = 0; i < a.GetSize(); ++i) ar << a[i];
    } else {
        const DWORD_PTR n = ar.ReadCount();
        a.RemoveAll();
        for (DWORD_PTR i = 0; i < n; ++i) {
            TYPE v{};
            ar >> v;
            a.Add(v);
        }
    }
}
