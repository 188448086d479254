#pragma once
// Compound files (structured storage): a root storage of named streams, held in memory and read
// from or written to the OLE2 compound-file format.
//
// - Element names are Windows-1252 text of 1 to 31 characters without "/", "\", ":" or "!";
//   they compare without case. A name that breaks these rules is refused (STG_E_INVALIDNAME),
//   never cut or changed.
// - A storage opened or created on a file reads the whole file into memory. Transacted storages
//   (STGM_TRANSACTED) keep every change in memory until Commit, which replaces the file
//   atomically (temporary file, fsync, rename); Revert and a Release without Commit drop the
//   changes. Direct storages write the same way at Commit and when the last reference goes.
// - A commit with nothing changed writes nothing. A file opened with STGM_SHARE_DENY_NONE or
//   STGM_SHARE_DENY_READ may be changed by another program meanwhile: the commit then reads it
//   again and applies only this storage's own changes (whole elements) on top of it.
// - A damaged or truncated file fails to open with STG_E_DOCFILECORRUPT or STG_E_INVALIDHEADER;
//   StgGetLastErrorText tells what was wrong. No size stored in a file is trusted before it is
//   checked against the file's own length.
// - Streams are opened with STGM_SHARE_EXCLUSIVE: an element is open at most once, and an open
//   element can be neither replaced nor destroyed (STG_E_ACCESSDENIED).
// - Sub-storages found in a file are kept, listed, copied and destroyed, and written back as
//   they were; they cannot be opened or created.
// - Sharing modes only choose whether a commit merges; they are not enforced between programs
//   (the suite's advisory document locks do that).
// - Objects are reference-counted and start with a count of 1. A storage and its streams are
//   used by one thread at a time.
#include "afx.h"

// Access, sharing and creation modes.
constexpr DWORD STGM_DIRECT = 0x00000000;
constexpr DWORD STGM_TRANSACTED = 0x00010000;
constexpr DWORD STGM_READ = 0x00000000;
constexpr DWORD STGM_WRITE = 0x00000001;
constexpr DWORD STGM_READWRITE = 0x00000002;
constexpr DWORD STGM_SHARE_DENY_NONE = 0x00000040;
constexpr DWORD STGM_SHARE_DENY_READ = 0x00000030;
constexpr DWORD STGM_SHARE_DENY_WRITE = 0x00000020;
constexpr DWORD STGM_SHARE_EXCLUSIVE = 0x00000010;
constexpr DWORD STGM_FAILIFTHERE = 0x00000000;
constexpr DWORD STGM_CREATE = 0x00001000;
constexpr DWORD STGM_NOSCRATCH = 0x00100000;
constexpr DWORD STGM_NOSNAPSHOT = 0x00200000;

// Commit flags.
constexpr DWORD STGC_DEFAULT = 0;
constexpr DWORD STGC_OVERWRITE = 1;
// Fail with STG_E_NOTCURRENT when the file changed since it was read or last committed.
constexpr DWORD STGC_ONLYIFCURRENT = 2;

// Element types (STATSTG::type).
constexpr DWORD STGTY_STORAGE = 1;
constexpr DWORD STGTY_STREAM = 2;
constexpr DWORD STGTY_LOCKBYTES = 3;

constexpr HRESULT STG_E_PATHNOTFOUND = static_cast<HRESULT>(0x80030003u);
constexpr HRESULT STG_E_INSUFFICIENTMEMORY = static_cast<HRESULT>(0x80030008u);
constexpr HRESULT STG_E_SHAREVIOLATION = static_cast<HRESULT>(0x80030020u);
constexpr HRESULT STG_E_FILEALREADYEXISTS = static_cast<HRESULT>(0x80030050u);
constexpr HRESULT STG_E_INVALIDHEADER = static_cast<HRESULT>(0x800300FBu);
constexpr HRESULT STG_E_INVALIDNAME = static_cast<HRESULT>(0x800300FCu);
constexpr HRESULT STG_E_INVALIDFLAG = static_cast<HRESULT>(0x800300FFu);
constexpr HRESULT STG_E_NOTCURRENT = static_cast<HRESULT>(0x80030101u);
constexpr HRESULT STG_E_REVERTED = static_cast<HRESULT>(0x80030102u);
constexpr HRESULT STG_E_DOCFILECORRUPT = static_cast<HRESULT>(0x80030109u);

// Longest element name, in characters.
constexpr int STG_MAX_NAME = 31;

using HGLOBAL = void*;
using SNB = char**;

class IEnumSTATSTG {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    // Up to celt entries; S_FALSE when fewer were left.
    virtual HRESULT Next(ULONG celt, STATSTG* rgelt, ULONG* pceltFetched) = 0;
    virtual HRESULT Skip(ULONG celt) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumSTATSTG** ppenum) = 0;

protected:
    virtual ~IEnumSTATSTG() = default;
};

class IStorage {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    // grfMode: STGM_READ, STGM_WRITE or STGM_READWRITE with STGM_SHARE_EXCLUSIVE, and STGM_CREATE
    // to replace an element of that name (else STG_E_FILEALREADYEXISTS). Reserved values are 0.
    virtual HRESULT CreateStream(LPCTSTR pwcsName, DWORD grfMode, DWORD reserved1, DWORD reserved2,
                                 IStream** ppstm) = 0;
    // STG_E_FILENOTFOUND when there is no stream of that name.
    virtual HRESULT OpenStream(LPCTSTR pwcsName, void* reserved1, DWORD grfMode, DWORD reserved2,
                               IStream** ppstm) = 0;
    // Copies every element into pstgDest (a storage of this layer), replacing elements of the
    // same names. Exclusion lists are not supported and must be empty.
    virtual HRESULT CopyTo(DWORD ciidExclude, const void* rgiidExclude, SNB snbExclude, IStorage* pstgDest) = 0;
    virtual HRESULT Commit(DWORD grfCommitFlags) = 0;
    // Transacted: back to the last commit; streams still open answer STG_E_REVERTED from then on.
    virtual HRESULT Revert() = 0;
    virtual HRESULT EnumElements(DWORD reserved1, void* reserved2, DWORD reserved3, IEnumSTATSTG** ppenum) = 0;
    virtual HRESULT DestroyElement(LPCTSTR pwcsName) = 0;
    virtual HRESULT Stat(STATSTG* pstatstg, DWORD grfStatFlag) = 0;

protected:
    virtual ~IStorage() = default;
};

// Bytes of a compound file held by the caller (in memory here).
class ILockBytes {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    virtual HRESULT ReadAt(ULARGE_INTEGER ulOffset, void* pv, ULONG cb, ULONG* pcbRead) = 0;
    virtual HRESULT WriteAt(ULARGE_INTEGER ulOffset, const void* pv, ULONG cb, ULONG* pcbWritten) = 0;
    virtual HRESULT Flush() = 0;
    virtual HRESULT SetSize(ULARGE_INTEGER cb) = 0;
    virtual HRESULT Stat(STATSTG* pstatstg, DWORD grfStatFlag) = 0;

protected:
    virtual ~ILockBytes() = default;
};

// A new, empty compound file named pwcsName. Nothing reaches the disk before Commit (or, for a
// direct storage, the last Release). Without STGM_CREATE an existing file gives
// STG_E_FILEALREADYEXISTS.
HRESULT StgCreateDocfile(LPCTSTR pwcsName, DWORD grfMode, DWORD reserved, IStorage** ppstgOpen);
// Reads the compound file pwcsName. pstgPriority and snbExclude must be null.
HRESULT StgOpenStorage(LPCTSTR pwcsName, IStorage* pstgPriority, DWORD grfMode, SNB snbExclude, DWORD reserved,
                       IStorage** ppstgOpen);
// S_OK when the file pwcsName begins with the compound-file signature, S_FALSE when it does not
// (a shorter file too), STG_E_FILENOTFOUND when it cannot be read.
HRESULT StgIsStorageFile(LPCTSTR pwcsName);
// An empty compound file whose commits go into plkbyt.
HRESULT StgCreateDocfileOnILockBytes(ILockBytes* plkbyt, DWORD grfMode, DWORD reserved, IStorage** ppstgOpen);
// Reads the compound file held in plkbyt.
HRESULT StgOpenStorageOnILockBytes(ILockBytes* plkbyt, IStorage* pstgPriority, DWORD grfMode, SNB snbExclude,
                                   DWORD reserved, IStorage** ppstgOpen);
// Lock bytes in memory; hGlobal must be null (the bytes are freed with the object).
HRESULT CreateILockBytesOnHGlobal(HGLOBAL hGlobal, BOOL fDeleteOnRelease, ILockBytes** pplkbyt);

// The reason of the last failing storage call of this thread, in words, naming the file; the
// open and create calls empty it when they succeed.
CString StgGetLastErrorText();
