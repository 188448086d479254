#pragma once
// Files. Paths may use "\" or "/" as separators; both name the same file.
#include "afx/cobject.h"
#include "afx/cstring.h"
#include "afx/exceptions.h"

#include <vector>

struct CFileStatus {
    __time64_t m_ctime = 0;
    __time64_t m_mtime = 0;
    __time64_t m_atime = 0;
    ULONGLONG m_size = 0;
    BYTE m_attribute = 0;
    CString m_szFullName;
};

class CFile : public CObject {
    DECLARE_DYNAMIC(CFile)
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeNoTruncate = 0x2000,
        modeCreate = 0x1000,
        typeText = 0x4000,
        typeBinary = 0x8000,
        osNoBuffer = 0x10000,
        osWriteThrough = 0x20000,
    };
    enum Attribute : BYTE { normal = 0x00, readOnly = 0x01, hidden = 0x02, system = 0x04, volume = 0x08, directory = 0x10, archive = 0x20 };
    enum SeekPosition { begin = 0, current = 1, end = 2 };

    CFile() = default;
    // Opens or throws CFileException.
    CFile(LPCTSTR lpszFileName, UINT nOpenFlags);
    ~CFile() override;
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    virtual BOOL Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr);
    // Bytes read; fewer than asked at the end of the file.
    virtual UINT Read(void* lpBuf, UINT nCount);
    // Writes all bytes or throws CFileException.
    virtual void Write(const void* lpBuf, UINT nCount);
    virtual ULONGLONG Seek(LONGLONG lOff, UINT nFrom);
    void SeekToBegin() { Seek(0, begin); }
    ULONGLONG SeekToEnd() { return Seek(0, end); }
    virtual ULONGLONG GetLength() const;
    virtual void SetLength(ULONGLONG dwNewLen);
    virtual ULONGLONG GetPosition() const;
    virtual void Flush();
    virtual void Close();
    virtual void Abort();
    virtual BOOL IsOpen() const { return m_fd >= 0; }
    CString GetFilePath() const { return m_strFilePath; }
    CString GetFileName() const;

    static void Rename(LPCTSTR lpszOldName, LPCTSTR lpszNewName);
    static void Remove(LPCTSTR lpszFileName);
    static BOOL GetStatus(LPCTSTR lpszFileName, CFileStatus& rStatus);

    int Descriptor() const { return m_fd; }

protected:
    int m_fd = -1;
    CString m_strFilePath;
};

// A file held in memory; grows as it is written.
class CMemFile : public CFile {
    DECLARE_DYNAMIC(CMemFile)
public:
    CMemFile() = default;
    CMemFile(const BYTE* lpBuffer, UINT nBufferSize) : m_data(lpBuffer, lpBuffer + nBufferSize) {}
    explicit CMemFile(std::vector<BYTE> data) : m_data(std::move(data)) {}

    BOOL Open(LPCTSTR, UINT, CFileException* = nullptr) override { return TRUE; }
    UINT Read(void* lpBuf, UINT nCount) override;
    void Write(const void* lpBuf, UINT nCount) override;
    ULONGLONG Seek(LONGLONG lOff, UINT nFrom) override;
    ULONGLONG GetLength() const override { return m_data.size(); }
    void SetLength(ULONGLONG dwNewLen) override;
    ULONGLONG GetPosition() const override { return m_pos; }
    void Flush() override {}
    void Close() override {}
    void Abort() override {}
    BOOL IsOpen() const override { return TRUE; }

    const std::vector<BYTE>& Data() const { return m_data; }
    std::vector<BYTE> Detach() { m_pos = 0; return std::move(m_data); }

private:
    std::vector<BYTE> m_data;
    std::size_t m_pos = 0;
};

// Writes a replacement for a file: the bytes go to a temporary file in the same folder, and
// Commit() flushes it to disk and renames it over the target. Without Commit() (an exception, an
// early return) the temporary file is removed and the target stays as it was.
class CAtomicFile : public CFile {
    DECLARE_DYNAMIC(CAtomicFile)
public:
    CAtomicFile() = default;
    ~CAtomicFile() override;
    // Creates the temporary file beside lpszTargetName.
    BOOL Open(LPCTSTR lpszTargetName, UINT nOpenFlags = modeCreate | modeWrite, CFileException* pError = nullptr) override;
    // fsync, rename over the target, fsync the folder; throws CFileException on failure.
    void Commit();
    void Abort() override;
    void Close() override { Abort(); }
    CString GetTargetPath() const { return m_strTarget; }

private:
    CString m_strTarget;
    CString m_strRealTarget;  // the file replaced: the target, or the file its link names
};

// Removes the temporary files that saves of lpszTarget (or of the file its link names) left
// behind when their process ended before the save did; those of running processes stay.
void AfxRemoveStaleTemporaries(LPCTSTR lpszTarget);

// Writes bytes as the new content of lpszPath through CAtomicFile; FALSE (and *pError, and the
// CFileException cause in *pCause) on failure.
BOOL AfxWriteFileAtomic(LPCTSTR lpszPath, const void* pData, std::size_t nSize, CString* pError = nullptr,
                        int* pCause = nullptr);
// Reads a whole file; FALSE when it cannot be read.
BOOL AfxReadWholeFile(LPCTSTR lpszPath, std::vector<BYTE>& data, CString* pError = nullptr);
// "\" becomes "/".
CString AfxNormalizePath(LPCTSTR lpszPath);
// Text of errno value err.
CString AfxOsErrorText(int err);
