/*
 * Opens files behind handles, moves bytes through them, and walks or builds RIFF chunks on top of
 * the same handles. An open translates its flags, claims its sharing markers and only then touches
 * the file's contents. Reads, writes and seeks turn file exceptions into return codes, and the
 * chunk calls use just those functions. Building a chunk is a pair of calls: mmioCreateChunk
 * writes a provisional header and marks the caller's record dirty, then mmioAscend takes the size
 * from the file position and corrects the header. The position is therefore shared state that a
 * caller must leave at the end of the data.
 */
#include "audio/mmsystem.h"

#include "afx/file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>

// Share modes across processes: each open takes shared open-file-description locks on marker
// bytes far past any real data, one for each access it uses and one for each access it denies,
// then looks for another open's marker that conflicts. Two opens racing may both see each other
// and both fail (a sharing violation, which callers retry); neither can succeed wrongly. The
// locks go with the descriptor when the handle closes.
namespace {

constexpr off_t kMarkerBase = 0x7FFFFFFF00000000LL;
enum Marker : off_t { kAccessRead = 0, kAccessWrite = 1, kDenyRead = 2, kDenyWrite = 3 };

struct flock MarkerLock(Marker m, short type)
{
    // The zero fill matters: the open-file-description lock commands demand l_pid to be 0.
    struct flock l {};
    l.l_type = type;
    l.l_whence = SEEK_SET;
    l.l_start = kMarkerBase + m;
    l.l_len = 1;
    return l;
}

bool LockMarker(int fd, Marker m)
{
    // A shared lock, so that several opens can hold the same marker at once. It needs a descriptor
    // open for reading.
    struct flock l = MarkerLock(m, F_RDLCK);
    return ::fcntl(fd, F_OFD_SETLK, &l) == 0;
}

// True when an open other than fd's holds the marker.
bool MarkerHeldElsewhere(int fd, Marker m)
{
    // Asks whether an exclusive lock would fit, since that clashes with a shared one. Nothing is
    // locked by the query, and locks held through fd itself do not count.
    struct flock l = MarkerLock(m, F_WRLCK);
    if (::fcntl(fd, F_OFD_GETLK, &l) != 0)
        return false;
    // The kernel changes the type to F_UNLCK when nothing stands in the way.
    return l.l_type != F_UNLCK;
}

// FALSE when another open's access or sharing conflicts with this one. A file system without
// such locks shares freely.
bool ClaimShare(int fd, bool read, bool write, bool denyRead, bool denyWrite)
{
    // Pairs a marker to take with the marker that would forbid it. A reader that denies writing
    // takes kAccessRead and kDenyWrite, then looks for kDenyRead and kAccessWrite.
    struct Want {
        bool on;
        Marker mine;
        Marker conflicting;
    } const wants[] = {
        {read, kAccessRead, kDenyRead},
        {write, kAccessWrite, kDenyWrite},
        {denyRead, kDenyRead, kAccessRead},
        {denyWrite, kDenyWrite, kAccessWrite},
    };
    // The locks must be in place before the search below: if two opens searched first, both could
    // find nothing and both succeed.
    for (const Want& w : wants) {
        if (w.on && !LockMarker(fd, w.mine) && errno != EINVAL && errno != ENOLCK && errno != EOPNOTSUPP)
            return false;
    }
    for (const Want& w : wants) {
        if (w.on && MarkerHeldElsewhere(fd, w.conflicting))
            return false;
    }
    return true;
}

UINT OpenError(const CFileException& e)
{
    switch (e.m_cause) {
    case CFileException::fileNotFound: return MMIOERR_FILENOTFOUND;
    case CFileException::badPath: return MMIOERR_PATHNOTFOUND;
    case CFileException::accessDenied: return MMIOERR_ACCESSDENIED;
    case CFileException::sharingViolation: return MMIOERR_SHARINGVIOLATION;
    default: return MMIOERR_CANNOTOPEN;
    }
}

}  // namespace

// Owned by the caller from mmioOpen until mmioClose; writable is what mmioWrite and mmioFlush go
// by.
struct MMIOHANDLE {
    CFile file;
    bool writable = false;
};

HMMIO mmioOpen(LPCSTR pszFileName, LPMMIOINFO pInfo, DWORD dwOpenFlags)
{
    auto fail = [pInfo](UINT err) -> HMMIO {
        if (pInfo)
            pInfo->wErrorRet = err;
        return nullptr;
    };
    if (!pszFileName || !*pszFileName)
        return fail(MMIOERR_CANNOTOPEN);
    // The low two bits hold the access as a number, in which 3 has no meaning.
    const DWORD access = dwOpenFlags & 3;
    if (access == 3)
        return fail(MMIOERR_CANNOTOPEN);
    const bool write = access != MMIO_READ;
    bool denyRead = false, denyWrite = false;
    // The share mode is one value within these bits, not a set of flags, so it is matched whole.
    switch (dwOpenFlags & 0x70) {
    case MMIO_EXCLUSIVE: denyRead = denyWrite = true; break;
    case MMIO_DENYWRITE: denyWrite = true; break;
    case MMIO_DENYREAD: denyRead = true; break;
    default: break;  // MMIO_DENYNONE, MMIO_COMPAT
    }

    auto h = std::make_unique<MMIOHANDLE>();
    // Every descriptor can read, so that it can hold the shared markers; a create empties the
    // file only once the sharing check has passed.
    UINT fileFlags = write ? CFile::modeReadWrite : CFile::modeRead;
    if (dwOpenFlags & MMIO_CREATE)
        fileFlags = CFile::modeReadWrite | CFile::modeCreate | CFile::modeNoTruncate;
    CFileException e;
    if (!h->file.Open(pszFileName, fileFlags, &e))
        return fail(OpenError(e));
    // A write-only open does not claim reading although its descriptor can read. A create claims
    // writing even with read access, because it empties the file.
    if (!ClaimShare(h->file.Descriptor(), access != MMIO_WRITE, write || (dwOpenFlags & MMIO_CREATE), denyRead, denyWrite)) {
        // Closing the descriptor also drops the markers already taken.
        h->file.Abort();
        return fail(MMIOERR_SHARINGVIOLATION);
    }
    try {
        if (dwOpenFlags & MMIO_CREATE)
            h->file.SetLength(0);
    } catch (const CFileException& ex) {
        h->file.Abort();
        return fail(OpenError(ex));
    }
    h->writable = write || (dwOpenFlags & MMIO_CREATE);
    if (pInfo)
        pInfo->wErrorRet = MMSYSERR_NOERROR;
    return h.release();
}

MMRESULT mmioClose(HMMIO hmmio, UINT)
{
    if (!hmmio)
        return MMSYSERR_INVALHANDLE;
    // Taking ownership first frees the handle even when Close throws, so after MMIOERR_CANNOTCLOSE
    // it must not be used again.
    std::unique_ptr<MMIOHANDLE> h(hmmio);
    try {
        h->file.Close();
    } catch (const CFileException&) {
        return MMIOERR_CANNOTCLOSE;
    }
    return MMSYSERR_NOERROR;
}

LONG mmioRead(HMMIO hmmio, char* pch, LONG cch)
{
    if (!hmmio || cch < 0 || (!pch && cch > 0))
        return -1;
    try {
        // Fewer bytes than asked for means the end of the file was reached, and only -1 is an
        // error.
        return static_cast<LONG>(hmmio->file.Read(pch, static_cast<UINT>(cch)));
    } catch (const CFileException&) {
        return -1;
    }
}

LONG mmioWrite(HMMIO hmmio, const char* pch, LONG cch)
{
    if (!hmmio || !hmmio->writable || cch < 0 || (!pch && cch > 0))
        return -1;
    try {
        hmmio->file.Write(pch, static_cast<UINT>(cch));
        // CFile::Write either writes the whole count or throws, so there is no short count to
        // report.
        return cch;
    } catch (const CFileException&) {
        return -1;
    }
}

LONGLONG mmioSeek(HMMIO hmmio, LONGLONG lOffset, int iOrigin)
{
    if (!hmmio)
        return -1;
    try {
        LONGLONG base = 0;
        switch (iOrigin) {
        case SEEK_SET: base = 0; break;
        case SEEK_CUR: base = static_cast<LONGLONG>(hmmio->file.GetPosition()); break;
        case SEEK_END: base = static_cast<LONGLONG>(hmmio->file.GetLength()); break;
        default: return -1;
        }
        // Refuses a target before the start of the file without computing it: with base 100, an
        // offset of -101 fails and -100 gives 0.
        if (lOffset < -base)
            return -1;
        return static_cast<LONGLONG>(hmmio->file.Seek(base + lOffset, CFile::begin));
    } catch (const CFileException&) {
        return -1;
    }
}

MMRESULT mmioFlush(HMMIO hmmio, UINT)
{
    if (!hmmio)
        return MMSYSERR_INVALHANDLE;
    try {
        if (hmmio->writable)
            hmmio->file.Flush();
    } catch (const CFileException&) {
        return MMIOERR_CANNOTWRITE;
    }
    return MMSYSERR_NOERROR;
}

namespace {

// The bytes are taken in the host's order, which equals RIFF's little-endian order on a
// little-endian machine.
bool ReadDword(HMMIO h, DWORD& v)
{
    return mmioRead(h, reinterpret_cast<char*>(&v), 4) == 4;
}

bool WriteDword(HMMIO h, DWORD v)
{
    return mmioWrite(h, reinterpret_cast<const char*>(&v), 4) == 4;
}

}  // namespace

// Searches forward from the current position, not from the parent's start. On a match the position
// is just past the header, 12 bytes in for RIFF and LIST and 8 otherwise.
MMRESULT mmioDescend(HMMIO hmmio, LPMMCKINFO lpck, const MMCKINFO* lpckParent, UINT wFlags)
{
    if (!hmmio)
        return MMSYSERR_INVALHANDLE;
    if (!lpck)
        return MMSYSERR_INVALPARAM;
    const LONGLONG start = mmioSeek(hmmio, 0, SEEK_CUR);
    const LONGLONG fileEnd = mmioSeek(hmmio, 0, SEEK_END);
    if (start < 0 || fileEnd < 0)
        return MMIOERR_CANNOTSEEK;
    // A parent whose stated size runs past the file is cut to the file's end.
    LONGLONG end = fileEnd;
    if (lpckParent)
        end = std::min<LONGLONG>(end, static_cast<LONGLONG>(lpckParent->dwDataOffset) + lpckParent->cksize);
    const FOURCC wantId = lpck->ckid;
    const FOURCC wantType = lpck->fccType;

    LONGLONG pos = start;
    // Offsets are kept in 32 bits in MMCKINFO, hence the upper limit. The position grows by at
    // least 8 in a round, so even empty chunks cannot hold the loop in place.
    while (pos + 8 <= end && pos + 8 <= 0xFFFFFFFFLL) {
        MMCKINFO ck;
        if (mmioSeek(hmmio, pos, SEEK_SET) != pos || !ReadDword(hmmio, ck.ckid) || !ReadDword(hmmio, ck.cksize))
            break;
        ck.dwDataOffset = static_cast<DWORD>(pos + 8);
        // The type field belongs to the chunk's data: it counts in cksize, and dwDataOffset points
        // at it.
        const bool hasType = ck.ckid == FOURCC_RIFF || ck.ckid == FOURCC_LIST;
        if (hasType && !ReadDword(hmmio, ck.fccType))
            break;
        // With no search flag the first chunk met is taken.
        bool match = false;
        if (wFlags & MMIO_FINDCHUNK)
            match = ck.ckid == wantId;
        else if (wFlags & MMIO_FINDRIFF)
            match = ck.ckid == FOURCC_RIFF && ck.fccType == wantType;
        else if (wFlags & MMIO_FINDLIST)
            match = ck.ckid == FOURCC_LIST && ck.fccType == wantType;
        else
            match = true;
        if (match) {
            *lpck = ck;
            return MMSYSERR_NOERROR;
        }
        // Chunks start on even offsets: data at 20 with size 5 puts the next header at 26.
        pos = static_cast<LONGLONG>(ck.dwDataOffset) + ck.cksize + (ck.cksize & 1);
    }
    // A failed search leaves the position where it began, so another one can start from there.
    mmioSeek(hmmio, start, SEEK_SET);
    return MMIOERR_CHUNKNOTFOUND;
}

MMRESULT mmioAscend(HMMIO hmmio, LPMMCKINFO lpck, UINT)
{
    if (!hmmio)
        return MMSYSERR_INVALHANDLE;
    if (!lpck)
        return MMSYSERR_INVALPARAM;
    // Only a chunk from mmioCreateChunk is dirty. With data at 44 and the position at 1049, the
    // size becomes 1005, goes into bytes 40 to 43, and a pad byte lands at 1049.
    if (lpck->dwFlags & MMIO_DIRTY) {
        const LONGLONG pos = mmioSeek(hmmio, 0, SEEK_CUR);
        if (pos < lpck->dwDataOffset || pos > 0xFFFFFFFFLL)
            return MMIOERR_CANNOTSEEK;
        const DWORD size = static_cast<DWORD>(pos - lpck->dwDataOffset);
        if (size != lpck->cksize) {
            if (mmioSeek(hmmio, static_cast<LONGLONG>(lpck->dwDataOffset) - 4, SEEK_SET) < 0 || !WriteDword(hmmio, size))
                return MMIOERR_CANNOTWRITE;
            lpck->cksize = size;
        }
        // The pad byte is not counted in the size. The seek is needed because correcting the size
        // moved the position.
        if (size & 1) {
            const char pad = 0;
            if (mmioSeek(hmmio, pos, SEEK_SET) != pos || mmioWrite(hmmio, &pad, 1) != 1)
                return MMIOERR_CANNOTWRITE;
        }
        // Cleared only once size and padding are written, so ascending again merely seeks.
        lpck->dwFlags &= ~MMIO_DIRTY;
    }
    const LONGLONG after = static_cast<LONGLONG>(lpck->dwDataOffset) + lpck->cksize + (lpck->cksize & 1);
    return mmioSeek(hmmio, after, SEEK_SET) == after ? MMSYSERR_NOERROR : MMIOERR_CANNOTSEEK;
}

MMRESULT mmioCreateChunk(HMMIO hmmio, LPMMCKINFO lpck, UINT wFlags)
{
    if (!hmmio)
        return MMSYSERR_INVALHANDLE;
    if (!lpck)
        return MMSYSERR_INVALPARAM;
    const LONGLONG pos = mmioSeek(hmmio, 0, SEEK_CUR);
    if (pos < 0 || pos + 8 > 0xFFFFFFFFLL)
        return MMIOERR_CANNOTSEEK;
    if (wFlags & MMIO_CREATERIFF)
        lpck->ckid = FOURCC_RIFF;
    else if (wFlags & MMIO_CREATELIST)
        lpck->ckid = FOURCC_LIST;
    const bool hasType = (wFlags & (MMIO_CREATERIFF | MMIO_CREATELIST)) != 0;
    // The caller's cksize is a guess at this point; when it proves right, mmioAscend leaves the
    // field alone.
    if (!WriteDword(hmmio, lpck->ckid) || !WriteDword(hmmio, lpck->cksize) || (hasType && !WriteDword(hmmio, lpck->fccType)))
        return MMIOERR_CANNOTWRITE;
    // Stays at pos + 8 even with a type field, so that mmioAscend counts those four bytes in the
    // size.
    lpck->dwDataOffset = static_cast<DWORD>(pos + 8);
    lpck->dwFlags = MMIO_DIRTY;
    return MMSYSERR_NOERROR;
}
