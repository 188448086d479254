#pragma once
// Multimedia results, wave buffer headers and the multimedia file I/O calls (mmio): access to
// a file through afx's CFile (unbuffered: every call reaches the file), with the share modes of
// the Windows calls and the RIFF chunk operations (descend, ascend, create).
#include "afx/cstring.h"
#include "afx/wintypes.h"
#include "audio/mmreg.h"

using MMRESULT = UINT;

constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_ERROR = 1;
constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
constexpr MMRESULT MMSYSERR_NOTENABLED = 3;
constexpr MMRESULT MMSYSERR_ALLOCATED = 4;
constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
constexpr MMRESULT MMSYSERR_NODRIVER = 6;
constexpr MMRESULT MMSYSERR_NOMEM = 7;
constexpr MMRESULT MMSYSERR_NOTSUPPORTED = 8;
constexpr MMRESULT MMSYSERR_BADERRNUM = 9;
constexpr MMRESULT MMSYSERR_INVALFLAG = 10;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;

// A wave buffer: the capture and playback devices fill and drain these; media files write
// dwBytesRecorded-stamped records from them.
struct WAVEHDR {
    LPSTR lpData = nullptr;
    DWORD dwBufferLength = 0;
    DWORD dwBytesRecorded = 0;
    DWORD_PTR dwUser = 0;
    DWORD dwFlags = 0;
    DWORD dwLoops = 0;
    WAVEHDR* lpNext = nullptr;
    DWORD_PTR reserved = 0;
};
using LPWAVEHDR = WAVEHDR*;

constexpr DWORD WHDR_DONE = 0x00000001;
constexpr DWORD WHDR_PREPARED = 0x00000002;
constexpr DWORD WHDR_BEGINLOOP = 0x00000004;
constexpr DWORD WHDR_ENDLOOP = 0x00000008;
constexpr DWORD WHDR_INQUEUE = 0x00000010;

// ---- Multimedia file I/O -------------------------------------------------------------------

using FOURCC = DWORD;
constexpr FOURCC mmioFOURCC(char a, char b, char c, char d)
{
    return static_cast<FOURCC>(static_cast<BYTE>(a)) | (static_cast<FOURCC>(static_cast<BYTE>(b)) << 8) |
           (static_cast<FOURCC>(static_cast<BYTE>(c)) << 16) | (static_cast<FOURCC>(static_cast<BYTE>(d)) << 24);
}
constexpr FOURCC FOURCC_RIFF = mmioFOURCC('R', 'I', 'F', 'F');
constexpr FOURCC FOURCC_LIST = mmioFOURCC('L', 'I', 'S', 'T');

struct MMIOHANDLE;
using HMMIO = MMIOHANDLE*;

// Open flags. Access: MMIO_READ, MMIO_WRITE, MMIO_READWRITE. Sharing (what other opens of
// the same file, in this process or another, may do while this one is open): MMIO_EXCLUSIVE,
// MMIO_DENYWRITE, MMIO_DENYREAD, MMIO_DENYNONE (MMIO_COMPAT counts as exclusive).
constexpr DWORD MMIO_READ = 0x00000000;
constexpr DWORD MMIO_WRITE = 0x00000001;
constexpr DWORD MMIO_READWRITE = 0x00000002;
constexpr DWORD MMIO_COMPAT = 0x00000000;
constexpr DWORD MMIO_EXCLUSIVE = 0x00000010;
constexpr DWORD MMIO_DENYWRITE = 0x00000020;
constexpr DWORD MMIO_DENYREAD = 0x00000030;
constexpr DWORD MMIO_DENYNONE = 0x00000040;
constexpr DWORD MMIO_CREATE = 0x00001000;  // create the file, or empty one that exists
constexpr DWORD MMIO_ALLOCBUF = 0x00010000;  // accepted; access stays unbuffered

// mmioDescend / mmioCreateChunk / mmioFlush flags.
constexpr UINT MMIO_FINDCHUNK = 0x0010;
constexpr UINT MMIO_FINDRIFF = 0x0020;
constexpr UINT MMIO_FINDLIST = 0x0040;
constexpr UINT MMIO_CREATERIFF = 0x0020;
constexpr UINT MMIO_CREATELIST = 0x0040;
constexpr UINT MMIO_EMPTYBUF = 0x0010;
constexpr DWORD MMIO_DIRTY = 0x10000000;  // MMCKINFO::dwFlags: the chunk was created and its size may need writing

// mmio errors.
constexpr MMRESULT MMIOERR_BASE = 256;
constexpr MMRESULT MMIOERR_FILENOTFOUND = MMIOERR_BASE + 1;
constexpr MMRESULT MMIOERR_OUTOFMEMORY = MMIOERR_BASE + 2;
constexpr MMRESULT MMIOERR_CANNOTOPEN = MMIOERR_BASE + 3;
constexpr MMRESULT MMIOERR_CANNOTCLOSE = MMIOERR_BASE + 4;
constexpr MMRESULT MMIOERR_CANNOTREAD = MMIOERR_BASE + 5;
constexpr MMRESULT MMIOERR_CANNOTWRITE = MMIOERR_BASE + 6;
constexpr MMRESULT MMIOERR_CANNOTSEEK = MMIOERR_BASE + 7;
constexpr MMRESULT MMIOERR_CANNOTEXPAND = MMIOERR_BASE + 8;
constexpr MMRESULT MMIOERR_CHUNKNOTFOUND = MMIOERR_BASE + 9;
constexpr MMRESULT MMIOERR_UNBUFFERED = MMIOERR_BASE + 10;
constexpr MMRESULT MMIOERR_PATHNOTFOUND = MMIOERR_BASE + 11;
constexpr MMRESULT MMIOERR_ACCESSDENIED = MMIOERR_BASE + 12;
constexpr MMRESULT MMIOERR_SHARINGVIOLATION = MMIOERR_BASE + 13;

// Only wErrorRet is used: it receives the reason when mmioOpen fails.
struct MMIOINFO {
    DWORD dwFlags = 0;
    UINT wErrorRet = 0;
};
using LPMMIOINFO = MMIOINFO*;

// A RIFF chunk: its id, size, form or list type (RIFF and LIST only) and the file offset of its
// data (after the 8-byte header, or after the type for RIFF and LIST).
struct MMCKINFO {
    FOURCC ckid = 0;
    DWORD cksize = 0;
    FOURCC fccType = 0;
    DWORD dwDataOffset = 0;
    DWORD dwFlags = 0;
};
using LPMMCKINFO = MMCKINFO*;

// Opens (or with MMIO_CREATE creates) a file; null on failure (the reason in
// pInfo->wErrorRet): MMIOERR_FILENOTFOUND, MMIOERR_ACCESSDENIED, MMIOERR_SHARINGVIOLATION when an
// open of the file (here or in another process) denies this access or uses an access this open
// denies, MMIOERR_CANNOTOPEN otherwise. MMIO_COMPAT shares as MMIO_DENYNONE.
HMMIO mmioOpen(LPCSTR pszFileName, LPMMIOINFO pInfo, DWORD dwOpenFlags);
MMRESULT mmioClose(HMMIO hmmio, UINT wFlags);
// Bytes read (0 at the end of the file), -1 on error.
LONG mmioRead(HMMIO hmmio, char* pch, LONG cch);
// Bytes written, -1 on error (a read-only handle, a full disk).
LONG mmioWrite(HMMIO hmmio, const char* pch, LONG cch);
// SEEK_SET, SEEK_CUR or SEEK_END; the new position, or -1 (a position before the start).
// Offsets are 64-bit: files beyond 2 GiB seek correctly.
LONGLONG mmioSeek(HMMIO hmmio, LONGLONG lOffset, int iOrigin);
// Makes what was written durable (fsync); MMIO_EMPTYBUF is accepted (there is no buffer).
MMRESULT mmioFlush(HMMIO hmmio, UINT wFlags);

// Finds the next chunk from the current position (inside lpckParent when given, never past
// the end of the file): the first chunk (wFlags 0), or the first with lpck->ckid
// (MMIO_FINDCHUNK), a RIFF or LIST chunk with lpck->fccType (MMIO_FINDRIFF, MMIO_FINDLIST);
// fills lpck and leaves the position at its data. MMIOERR_CHUNKNOTFOUND when there is none.
MMRESULT mmioDescend(HMMIO hmmio, LPMMCKINFO lpck, const MMCKINFO* lpckParent, UINT wFlags);
// Leaves a chunk: a chunk made by mmioCreateChunk gets its size written (and a pad byte when
// odd); the position moves past the chunk's end.
MMRESULT mmioAscend(HMMIO hmmio, LPMMCKINFO lpck, UINT wFlags);
// Writes a chunk header at the current position (ckid and cksize, and for MMIO_CREATERIFF /
// MMIO_CREATELIST the id "RIFF"/"LIST" and fccType) and marks the chunk MMIO_DIRTY.
MMRESULT mmioCreateChunk(HMMIO hmmio, LPMMCKINFO lpck, UINT wFlags);
