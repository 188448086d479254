/*
 * Serves compound files through storage, stream and byte-array interfaces from a tree held wholly
 * in memory. Opening parses a file or an ILockBytes into a Root, which the CStorage and its
 * streams then share. Edits change the tree at once and note the element's key in Root::changes.
 * Bytes go back through Root::Write, reached from Commit or from the last Release of a direct
 * storage, and a shared file is merged first. Detached nodes and a closed Root make surviving
 * streams answer STG_E_REVERTED. Failure texts are kept per thread.
 */
#include "storage/storage.h"

#include "afx/path.h"
#include "cfbtree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>

using namespace tessstg;

namespace {

// Set by Fail and emptied when a storage is handed out. Codes returned without Fail, such as
// STG_E_INVALIDPOINTER, leave the earlier text in place.
thread_local CString t_lastError;

HRESULT Fail(HRESULT hr, const CString& text) {
    t_lastError = text;
    return hr;
}

// Largest compound file (and stream) held in memory.
constexpr ULONGLONG kMaxBytes = CMemStream::kMaxSize;

// Which file a path named when it was read or written: a replacement by rename changes the
// inode, a change in place the size or the time.
struct FileIdentity {
    // False in a default identity, which therefore differs from that of any file that exists.
    bool bExists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    long long mtimeSec = 0;
    long nsec = 0;
    // The nanoseconds help to tell apart two writes of equal size within the same second.
    bool operator==(const FileIdentity& o) const {
        return bExists == o.bExists && dev == o.dev && ino == o.ino && size == o.size && mtimeSec == o.mtimeSec &&
               nsec == o.nsec;
    }
};

// Asks the open descriptor and not the path, so the identity belongs to the file actually read
// even if the path is given to another file meanwhile. A failed query yields an identity that does
// not exist.
FileIdentity IdentityOf(int fd) {
    FileIdentity id;
    struct stat st {};
    if (::fstat(fd, &st) != 0) return id;
    id.bExists = true;
    id.dev = st.st_dev;
    id.ino = st.st_ino;
    id.size = st.st_size;
    id.mtimeSec = st.st_mtim.tv_sec;
    id.nsec = st.st_mtim.tv_nsec;
    return id;
}

// Causes without a code of their own become STG_E_READFAULT; Root::Write turns that one into
// STG_E_WRITEFAULT.
HRESULT FromFileException(const CFileException& e) {
    switch (e.m_cause) {
    case CFileException::fileNotFound: return STG_E_FILENOTFOUND;
    case CFileException::badPath: return STG_E_PATHNOTFOUND;
    case CFileException::accessDenied: return STG_E_ACCESSDENIED;
    case CFileException::sharingViolation: return STG_E_SHAREVIOLATION;
    case CFileException::diskFull: return STG_E_MEDIUMFULL;
    default: return STG_E_READFAULT;
    }
}

// The whole file and which file it was; STG_E_FILENOTFOUND when there is none.
HRESULT ReadFile(const CString& path, std::vector<BYTE>& bytes, FileIdentity& id) {
    CFile f;
    CFileException e;
    if (!f.Open(path, CFile::modeRead, &e)) {
        CString text;
        text.Format("The file %s cannot be opened: %s", path.GetString(), e.GetErrorMessage().GetString());
        return Fail(FromFileException(e), text);
    }
    // Taken before the first read, so a change made during the read can show up as a difference at
    // the next commit.
    id = IdentityOf(f.Descriptor());
    auto tooLarge = [&path] {
        CString text;
        text.Format("The file %s is too large to be a compound file of this program.", path.GetString());
        return Fail(STG_E_INSUFFICIENTMEMORY, text);
    };
    // Checked before the reserve, so an oversized file costs no memory. The loop below checks
    // again because the size is only a first estimate.
    if (static_cast<ULONGLONG>(id.size) > kMaxBytes) return tooLarge();
    try {
        bytes.clear();
        bytes.reserve(static_cast<std::size_t>(id.size));
        BYTE buf[65536];
        for (;;) {
            const UINT n = f.Read(buf, sizeof buf);
            if (n == 0) break;
            if (bytes.size() + n > kMaxBytes) return tooLarge();  // grew while being read
            bytes.insert(bytes.end(), buf, buf + n);
        }
    } catch (const CFileException& ex) {
        CString text;
        text.Format("The file %s cannot be read: %s", path.GetString(), ex.GetErrorMessage().GetString());
        return Fail(STG_E_READFAULT, text);
    }
    return S_OK;
}

// Adds the source's name to the parser's reason. A bad header means the bytes are not a compound
// file, so the text says "cannot be opened"; other failures say "is damaged". The tree is set only
// on success.
HRESULT ParseBytes(const std::vector<BYTE>& bytes, const CString& what, NodePtr& tree) {
    CString reason;
    const HRESULT hr = ReadCompoundFile(bytes, tree, reason);
    if (FAILED(hr)) {
        CString text;
        if (hr == STG_E_INVALIDHEADER)
            text.Format("%s cannot be opened: %s.", what.GetString(), reason.GetString());
        else
            text.Format("%s is damaged: %s.", what.GetString(), reason.GetString());
        return Fail(hr, text);
    }
    return S_OK;
}

CString FileWhat(const CString& path) {
    CString what;
    what.Format("The compound file %s", path.GetString());
    return what;
}

// Bits outside the access and sharing masks are refused, apart from STGM_CREATE when creating. The
// sharing bits must be exactly STGM_SHARE_EXCLUSIVE, so STGM_READWRITE on its own fails.
BOOL StreamModeOk(DWORD mode, BOOL bCreate) {
    const DWORD allowed = 3u | 0x70u | (bCreate ? STGM_CREATE : 0u);
    // Two access bits can hold the value 3, which names no access mode; the comparison with
    // STGM_READWRITE rejects it.
    return (mode & ~allowed) == 0 && (mode & 3) <= STGM_READWRITE && (mode & 0x70) == STGM_SHARE_EXCLUSIVE;
}

// Unlike a stream, a storage may be shared and transacted, and leaving out the sharing bits is
// accepted. Creation additionally needs write access.
BOOL StorageModeOk(DWORD mode, BOOL bCreate) {
    const DWORD allowed = 3u | 0x70u | STGM_TRANSACTED | STGM_NOSCRATCH | STGM_NOSNAPSHOT | (bCreate ? STGM_CREATE : 0u);
    if ((mode & ~allowed) != 0 || (mode & 3) > STGM_READWRITE || (mode & 0x70) > STGM_SHARE_DENY_NONE) return FALSE;
    return !bCreate || (mode & 3) != STGM_READ;
}

void FillStat(STATSTG* st, const Node& node, DWORD grfMode, DWORD flag) {
    *st = STATSTG{};
    st->type = node.bStorage ? STGTY_STORAGE : STGTY_STREAM;
    // A storage reports size 0; only streams have bytes of their own.
    st->cbSize.QuadPart = node.bStorage ? 0 : node.data.size();
    st->grfMode = grfMode;
    if (flag != STATFLAG_NONAME) {
        const CString name = NameToText(node.name);
        // One byte less than the array is copied, so the zero from the cleared structure still
        // ends a name that fills it.
        std::strncpy(st->szName, name.GetString(), sizeof st->szName - 1);
    }
}

enum class Backing { File, LockBytes };

// What a storage and the streams opened on it share.
struct Root {
    // Gives back the reference taken when the storage was set up on an ILockBytes. This runs once
    // the storage and its last stream have let go of the Root.
    ~Root() {
        if (pLockBytes) pLockBytes->Release();
    }

    // The working tree, which edits change directly. Revert and a merging commit put another tree
    // here, so fetch it through the Root each time and do not keep a reference across those calls.
    NodePtr tree;
    NodePtr snapshot;  // transacted: the tree as last committed
    DWORD grfMode = 0;
    Backing backing = Backing::File;
    CString path;
    ILockBytes* pLockBytes = nullptr;
    // Set by each edit, also by a change that concerns the class id alone and leaves no entry in
    // changes.
    bool bDirty = false;
    bool bCreated = false;  // made new and never committed: the first commit writes it whole
    bool bCreatedOverNothing = false;  // ... where no file was: one that appears meanwhile is merged
    // Keyed by folded name, and the last action wins: a stream written and then destroyed is left
    // as false, so a merge removes it from the file as well.
    std::map<std::u16string, bool> changes;  // element -> written (true) or destroyed (false)
    FileIdentity seen;      // the file as last read or written
    // Set when the storage object goes away, while streams may still hold this Root.
    bool bClosed = false;

    bool Transacted() const { return (grfMode & STGM_TRANSACTED) != 0; }
    bool Writable() const { return (grfMode & 3) != STGM_READ; }
    // Other programs may write the file while it is open: commits merge.
    bool Shared() const {
        const DWORD share = grfMode & 0x70;
        // Exclusive access and STGM_SHARE_DENY_WRITE are what remains. Such a storage takes no
        // folder lock, and merges only when STGC_ONLYIFCURRENT asks for the comparison.
        return share == 0 || share == STGM_SHARE_DENY_NONE || share == STGM_SHARE_DENY_READ;
    }
    void Touch(const std::u16string& key, bool bWritten) {
        bDirty = true;
        changes[key] = bWritten;
    }

    HRESULT Write(DWORD grfCommitFlags);
    HRESULT MergeWithFile(DWORD grfCommitFlags, NodePtr& target);
};

// When another program changed the file since it was read, takes the file as it is now with
// this storage's own changes on top of it.
HRESULT Root::MergeWithFile(DWORD grfCommitFlags, NodePtr& target) {
    // The default answer: each early return with S_OK below makes the commit write this storage's
    // own tree over whatever is there.
    target = tree;
    // A new file replaces what was there when it was made; but when nothing was there, a file
    // that another program wrote meanwhile is merged like any other change.
    if ((bCreated && !bCreatedOverNothing) || !(Shared() || (grfCommitFlags & STGC_ONLYIFCURRENT))) return S_OK;
    std::vector<BYTE> bytes;
    FileIdentity now;
    const HRESULT hr = ReadFile(path, bytes, now);
    if (hr == STG_E_FILENOTFOUND) return S_OK;  // gone meanwhile: written anew
    if (FAILED(hr)) return hr;
    // Nobody else wrote, so the own tree is complete. For a storage created where no file was,
    // seen is still the default, and any file found now counts as changed.
    if (now == seen) return S_OK;
    // With this flag the caller prefers a refusal to a merge.
    if (grfCommitFlags & STGC_ONLYIFCURRENT) {
        CString text;
        text.Format("The compound file %s was changed by another program since it was opened; nothing was written.",
                    path.GetString());
        return Fail(STG_E_NOTCURRENT, text);
    }
    NodePtr disk;
    CString what;
    what.Format("The compound file %s (changed meanwhile by another program)", path.GetString());
    const HRESULT parsed = ParseBytes(bytes, what, disk);
    if (FAILED(parsed)) {
        // ParseBytes has already set the text; this adds the outcome to it.
        t_lastError += " Nothing was written.";
        return parsed;
    }
    // Replays this storage's changes on the other program's tree, one whole element at a time. If
    // the file now holds A, B and C, and B was written and C destroyed here, the result is A from
    // the file and B from here. An element changed on both sides takes this storage's state.
    for (const auto& [key, bWritten] : changes) {
        const auto mine = tree->children.find(key);
        if (bWritten && mine != tree->children.end())
            disk->children[key] = mine->second;
        else
            disk->children.erase(key);
    }
    // An element with an open stream keeps its node even if it was not changed here. Otherwise the
    // tree swap in Write would detach it and the stream would suddenly answer STG_E_REVERTED.
    for (const auto& [key, node] : tree->children)
        if (node->nOpen > 0) disk->children[key] = node;
    // The class id is not tracked in changes; this storage's value replaces the one in the file.
    std::copy(std::begin(tree->clsid), std::end(tree->clsid), disk->clsid);
    target = disk;
    return S_OK;
}

// Builds the complete file anew on each commit: lock, merge, serialize, write, and only then adopt
// the merged tree and clear the marks. An error returns before that last part, so the tree and the
// list of changes are still there for another attempt.
HRESULT Root::Write(DWORD grfCommitFlags) {
    NodePtr target = tree;
    // Programs that share the file commit one at a time: read, merge and replace under the
    // folder's lock.
    std::unique_ptr<CExclusiveLock> lock;
    // Held until the function returns, so the new identity is also recorded before another holder
    // of this lock can replace the file.
    if (backing == Backing::File && Shared())
        lock = std::make_unique<CExclusiveLock>(AfxFolderOfPath(path), CExclusiveLock::folder);
    if (backing == Backing::File) {
        const HRESULT hr = MergeWithFile(grfCommitFlags, target);
        if (FAILED(hr)) return hr;
    }
    std::vector<BYTE> bytes;
    CString reason;
    HRESULT hr = WriteCompoundFile(*target, bytes, reason);
    if (FAILED(hr)) return Fail(hr, reason);
    if (backing == Backing::File) {
        CString error;
        int cause = CFileException::genericException;
        if (!AfxWriteFileAtomic(path, bytes.data(), bytes.size(), &error, &cause)) {
            CString text;
            text.Format("The compound file %s could not be written: %s", path.GetString(), error.GetString());
            // The cause, for the caller's words: a full disk, a folder that cannot be written ...
            CFileException e(cause);
            // The mapping's fallback speaks of reading, so here it is exchanged for the write
            // error; specific causes such as a full disk pass through.
            const HRESULT why = FromFileException(e);
            return Fail(why == STG_E_READFAULT ? STG_E_WRITEFAULT : why, text);
        }
        CFile f;
        // The write changed the file's identity. Without recording the new one, the next commit
        // would take this program's own write for a foreign change. If the file cannot be opened,
        // the default identity forces a comparison next time.
        seen = f.Open(path, CFile::modeRead) ? IdentityOf(f.Descriptor()) : FileIdentity{};
    } else {
        ULARGE_INTEGER zero{};
        ULARGE_INTEGER size{};
        size.QuadPart = bytes.size();
        ULONG put = 0;
        // Emptied first and then set to the exact size, so no tail of a longer earlier file
        // remains: after 5120 bytes, a new file of 3584 ends at 3584.
        hr = pLockBytes->SetSize(zero);
        if (SUCCEEDED(hr)) hr = pLockBytes->SetSize(size);
        if (SUCCEEDED(hr)) hr = pLockBytes->WriteAt(zero, bytes.data(), static_cast<ULONG>(bytes.size()), &put);
        // A short write without an error code is treated as running out of room.
        if (SUCCEEDED(hr) && put != bytes.size()) hr = STG_E_MEDIUMFULL;
        if (FAILED(hr)) return Fail(hr, "The compound file could not be written into its memory.");
    }
    // True only after a merge; otherwise the nodes stay where they are and open streams go on
    // undisturbed.
    if (target != tree) {
        // Elements of the old tree that the file no longer holds as they were are gone.
        for (auto& [key, node] : tree->children) {
            // Compares node pointers, not contents: written and open elements were carried over as
            // the same node and stay attached. A node read afresh from the file replaces its older
            // counterpart, which is detached.
            const auto kept = target->children.find(key);
            if (kept == target->children.end() || kept->second != node) Detach(*node);
        }
        tree = target;
    }
    // Taken after the swap, so a later Revert returns to what was just written, including elements
    // merged from the other program.
    if (Transacted()) snapshot = DeepCopy(*tree);
    bDirty = false;
    bCreated = false;
    changes.clear();
    return S_OK;
}

// A position on one node of the shared tree. It holds no buffer: reads and writes act on the
// node's bytes at once. It owns both node and Root, so it can outlive the storage and still answer
// calls.
class CStorageStream : public IStream {
public:
    CStorageStream(std::shared_ptr<Root> root, NodePtr node, std::u16string key, DWORD grfMode)
        : m_root(std::move(root)), m_node(std::move(node)), m_key(std::move(key)), m_grfMode(grfMode) {
        // The open count keeps the element from being opened again, destroyed or overwritten; the
        // destructor lowers it.
        ++m_node->nOpen;
    }

    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override {
        // The count is kept in a local because the member is gone after the delete.
        const ULONG n = --m_refs;
        if (n == 0) delete this;
        return n;
    }

    // Reading at or past the end succeeds with 0 bytes, so callers must look at the count. With 10
    // bytes of data and position 7, a request for 8 returns 3.
    HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override {
        if (pcbRead) *pcbRead = 0;
        if (Gone()) return STG_E_REVERTED;
        if ((m_grfMode & 3) == STGM_WRITE) return STG_E_ACCESSDENIED;
        if (!pv && cb) return STG_E_INVALIDPOINTER;
        const std::vector<BYTE>& data = m_node->data;
        ULONG n = 0;
        // The minimum is taken in 64 bits and cannot exceed cb, so the narrowing loses nothing.
        if (m_pos < data.size()) n = static_cast<ULONG>(std::min<ULONGLONG>(cb, data.size() - m_pos));
        if (n) std::memcpy(pv, data.data() + m_pos, n);
        m_pos += n;
        if (pcbRead) *pcbRead = n;
        return S_OK;
    }

    HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) override {
        if (pcbWritten) *pcbWritten = 0;
        if (Gone()) return STG_E_REVERTED;
        if ((m_grfMode & 3) == STGM_READ) return STG_E_ACCESSDENIED;
        if (!pv && cb) return STG_E_INVALIDPOINTER;
        // Checked before the vector grows, so a refused write changes neither data nor position.
        if (m_pos + cb > kMaxBytes) return STG_E_MEDIUMFULL;
        std::vector<BYTE>& data = m_node->data;
        // Growing fills with zeros. In a stream of 4 bytes, writing 2 at position 10 gives 12
        // bytes, with bytes 4 to 9 zero.
        if (m_pos + cb > data.size()) data.resize(static_cast<std::size_t>(m_pos + cb));
        if (cb) std::memcpy(data.data() + m_pos, pv, cb);
        m_pos += cb;
        // Only marks the element; the bytes reach the file when the storage commits or a direct
        // storage is finally released.
        m_root->Touch(m_key, true);
        if (pcbWritten) *pcbWritten = cb;
        return S_OK;
    }

    HRESULT Seek(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition) override {
        if (Gone()) return STG_E_REVERTED;
        LONGLONG base;
        switch (dwOrigin) {
        case STREAM_SEEK_SET: base = 0; break;
        case STREAM_SEEK_CUR: base = static_cast<LONGLONG>(m_pos); break;
        case STREAM_SEEK_END: base = static_cast<LONGLONG>(m_node->data.size()); break;
        default: return STG_E_INVALIDFUNCTION;
        }
        // The upper limit is tested by subtraction so that a large move cannot overflow the sum.
        // Positions beyond the stream's end are allowed up to and including kMaxBytes. A refused
        // move leaves the position as it was.
        if ((dlibMove.QuadPart > 0 && base > static_cast<LONGLONG>(kMaxBytes) - dlibMove.QuadPart) ||
            base + dlibMove.QuadPart < 0)
            return STG_E_INVALIDFUNCTION;
        m_pos = static_cast<ULONGLONG>(base + dlibMove.QuadPart);
        if (plibNewPosition) plibNewPosition->QuadPart = m_pos;
        return S_OK;
    }

    HRESULT SetSize(ULARGE_INTEGER libNewSize) override {
        if (Gone()) return STG_E_REVERTED;
        if ((m_grfMode & 3) == STGM_READ) return STG_E_ACCESSDENIED;
        if (libNewSize.QuadPart > kMaxBytes) return STG_E_MEDIUMFULL;
        // Growth adds zeros. The position does not follow: after a cut below it, reads return 0
        // bytes until the caller seeks back.
        m_node->data.resize(static_cast<std::size_t>(libNewSize.QuadPart));
        m_root->Touch(m_key, true);
        return S_OK;
    }

    HRESULT Stat(STATSTG* pstatstg, DWORD grfStatFlag) override {
        if (!pstatstg) return STG_E_INVALIDPOINTER;
        if (Gone()) return STG_E_REVERTED;
        FillStat(pstatstg, *m_node, m_grfMode, grfStatFlag);
        return S_OK;
    }

    // There is nothing to flush, as the data is already in the node; it takes the storage's Commit
    // to write the file.
    HRESULT Commit(DWORD) override { return Gone() ? STG_E_REVERTED : S_OK; }

private:
    // Private, so that only Release can end the object.
    ~CStorageStream() override { --m_node->nOpen; }
    // Covers both ways to lose the element: its node was destroyed or reverted, or the whole
    // storage was released.
    bool Gone() const { return m_node->bDetached || m_root->bClosed; }

    std::atomic<ULONG> m_refs{1};
    std::shared_ptr<Root> m_root;
    NodePtr m_node;
    // The folded name is kept because Touch records changes by key, which stays valid when the
    // tree around the node is swapped.
    std::u16string m_key;
    DWORD m_grfMode;
    ULONGLONG m_pos = 0;
};

// Works on a list copied when the enumeration was requested, so later changes to the storage
// neither show up nor disturb it.
class CElementEnum : public IEnumSTATSTG {
public:
    explicit CElementEnum(std::vector<STATSTG> items) : m_items(std::move(items)) {}
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override {
        const ULONG n = --m_refs;
        if (n == 0) delete this;
        return n;
    }
    // S_FALSE means fewer than asked, not failure. With 5 items and requests of 3, the first call
    // gives 3 and S_OK, the second 2 and S_FALSE.
    HRESULT Next(ULONG celt, STATSTG* rgelt, ULONG* pceltFetched) override {
        if (!rgelt && celt) return STG_E_INVALIDPOINTER;
        ULONG n = 0;
        while (n < celt && m_pos < m_items.size()) rgelt[n++] = m_items[m_pos++];
        if (pceltFetched) *pceltFetched = n;
        return n == celt ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG celt) override {
        // Skipping past the end stops at the end and answers S_FALSE, which keeps the position
        // within the list.
        const std::size_t left = m_items.size() - m_pos;
        m_pos += std::min<std::size_t>(celt, left);
        return celt <= left ? S_OK : S_FALSE;
    }
    HRESULT Reset() override {
        m_pos = 0;
        return S_OK;
    }
    HRESULT Clone(IEnumSTATSTG** ppenum) override {
        if (!ppenum) return STG_E_INVALIDPOINTER;
        // The copy continues from the same position and starts with a reference of its own, owned
        // by the caller.
        auto* copy = new CElementEnum(m_items);
        copy->m_pos = m_pos;
        *ppenum = copy;
        return S_OK;
    }

private:
    ~CElementEnum() override = default;
    std::atomic<ULONG> m_refs{1};
    std::vector<STATSTG> m_items;
    std::size_t m_pos = 0;
};

// The storage object over a Root. Its methods act on the elements directly below the root node;
// deeper ones are carried along by copying and writing.
class CStorage : public IStorage {
public:
    explicit CStorage(std::shared_ptr<Root> root) : m_root(std::move(root)) {}

    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override {
        const ULONG n = --m_refs;
        if (n == 0) {
            // A direct storage keeps what was written; a transacted one drops what was not committed.
            if (!m_root->Transacted() && m_root->Writable() && (m_root->bDirty || m_root->bCreated)) m_root->Write(0);
            // Done after the write above, which needs the tree intact. Release returns just the
            // count, so a caller who must know whether the data was written calls Commit first.
            m_root->bClosed = true;
            Detach(*m_root->tree);
            delete this;
        }
        return n;
    }

    HRESULT CreateStream(LPCTSTR pwcsName, DWORD grfMode, DWORD reserved1, DWORD reserved2, IStream** ppstm) override {
        if (!ppstm) return STG_E_INVALIDPOINTER;
        *ppstm = nullptr;
        if (reserved1 || reserved2) return STG_E_INVALIDPARAMETER;
        if (!StreamModeOk(grfMode, TRUE)) return Fail(STG_E_INVALIDFLAG, "A stream is created with exclusive access.");
        if (!m_root->Writable()) return ReadOnly();
        std::u16string name, key;
        if (const HRESULT hr = ParseName(pwcsName, name, key); FAILED(hr)) return hr;
        auto& children = m_root->tree->children;
        const auto it = children.find(key);
        // STGM_CREATE replaces an existing element of either kind, a storage with everything under
        // it included, unless a stream is open on it.
        if (it != children.end()) {
            if (!(grfMode & STGM_CREATE)) return Fail(STG_E_FILEALREADYEXISTS, AlreadyThere(pwcsName));
            if (it->second->nOpen > 0) return Fail(STG_E_ACCESSDENIED, OpenNow(pwcsName));
            // Marked before it leaves the map, because the iterator is the way to the node.
            Detach(*it->second);
            children.erase(it);
        }
        auto node = std::make_shared<Node>();
        // The name keeps the caller's spelling; only the key is folded.
        node->name = name;
        children.emplace(key, node);
        // Marks the new stream at once, so one that is never written to is still stored, with 0
        // bytes.
        m_root->Touch(key, true);
        *ppstm = new CStorageStream(m_root, node, key, grfMode);
        return S_OK;
    }

    HRESULT OpenStream(LPCTSTR pwcsName, void* reserved1, DWORD grfMode, DWORD reserved2, IStream** ppstm) override {
        if (!ppstm) return STG_E_INVALIDPOINTER;
        *ppstm = nullptr;
        if (reserved1 || reserved2) return STG_E_INVALIDPARAMETER;
        if (!StreamModeOk(grfMode, FALSE)) return Fail(STG_E_INVALIDFLAG, "A stream is opened with exclusive access.");
        if ((grfMode & 3) != STGM_READ && !m_root->Writable())
            return ReadOnly();
        std::u16string name, key;
        if (const HRESULT hr = ParseName(pwcsName, name, key); FAILED(hr)) return hr;
        // The lookup ignores case. A storage under that name is reported as a missing stream.
        const auto it = m_root->tree->children.find(key);
        if (it == m_root->tree->children.end() || it->second->bStorage) {
            CString text;
            text.Format("There is no stream named \"%s\".", pwcsName);
            return Fail(STG_E_FILENOTFOUND, text);
        }
        // One stream object per element at a time, even if both would only read.
        if (it->second->nOpen > 0) return Fail(STG_E_ACCESSDENIED, OpenNow(pwcsName));
        *ppstm = new CStorageStream(m_root, it->second, key, grfMode);
        return S_OK;
    }

    // Adds this storage's elements to the target, replacing those of the same name and keeping the
    // rest: A and B copied onto B and C gives A, B and C, with B from here. Exclusion lists are
    // not accepted.
    HRESULT CopyTo(DWORD ciidExclude, const void* rgiidExclude, SNB snbExclude, IStorage* pstgDest) override {
        if (ciidExclude || rgiidExclude || snbExclude) return STG_E_INVALIDPARAMETER;
        if (!pstgDest) return STG_E_INVALIDPOINTER;
        // The copy works directly on the target's tree, so another implementation of IStorage is
        // refused.
        auto* dest = dynamic_cast<CStorage*>(pstgDest);
        if (!dest) return STG_E_INVALIDPARAMETER;
        if (dest == this) return Fail(STG_E_ACCESSDENIED, "A storage cannot be copied into itself.");
        Root& to = *dest->m_root;
        if (!to.Writable()) return Fail(STG_E_ACCESSDENIED, "The target compound file was opened for reading only.");
        // A separate pass checks for open targets first, so a refusal leaves the target untouched
        // and not half copied.
        for (const auto& [key, node] : m_root->tree->children) {
            const auto there = to.tree->children.find(key);
            if (there != to.tree->children.end() && there->second->nOpen > 0)
                return Fail(STG_E_ACCESSDENIED, OpenNow(NameToText(node->name)));
        }
        for (const auto& [key, node] : m_root->tree->children) {
            const auto there = to.tree->children.find(key);
            if (there != to.tree->children.end()) Detach(*there->second);
            // A deep copy, so the two storages share no nodes and later edits stay apart.
            to.tree->children[key] = DeepCopy(*node);
            to.Touch(key, true);
        }
        std::copy(std::begin(m_root->tree->clsid), std::end(m_root->tree->clsid), to.tree->clsid);
        // Set on its own because an empty source touches no element, yet the class id has changed.
        to.bDirty = true;
        return S_OK;
    }

    HRESULT Commit(DWORD grfCommitFlags) override {
        if (grfCommitFlags & ~0xFu) return STG_E_INVALIDFLAG;
        // Nothing to write counts as success, also for a storage opened for reading. A new storage
        // is written even while empty, since its file does not exist in this form yet.
        if (!m_root->Writable() || !(m_root->bDirty || m_root->bCreated)) return S_OK;
        return m_root->Write(grfCommitFlags);
    }

    // Goes back to the last commit, or to the state at opening. A direct storage keeps no
    // snapshot, so the call does nothing there.
    HRESULT Revert() override {
        if (!m_root->Transacted()) return S_OK;
        // Marks the old nodes before the tree is replaced, so streams opened on them answer
        // STG_E_REVERTED and cannot write into a tree that is no longer used.
        Detach(*m_root->tree);
        // A copy is installed and not the snapshot itself; later edits would otherwise change the
        // snapshot and a second Revert would restore nothing.
        m_root->tree = DeepCopy(*m_root->snapshot);
        m_root->bDirty = false;
        m_root->changes.clear();
        return S_OK;
    }

    HRESULT EnumElements(DWORD reserved1, void* reserved2, DWORD reserved3, IEnumSTATSTG** ppenum) override {
        if (!ppenum) return STG_E_INVALIDPOINTER;
        *ppenum = nullptr;
        if (reserved1 || reserved2 || reserved3) return STG_E_INVALIDPARAMETER;
        std::vector<STATSTG> items;
        // The map's order makes the listing sorted by folded name.
        for (const auto& [key, node] : m_root->tree->children) {
            STATSTG st;
            FillStat(&st, *node, 0, STATFLAG_DEFAULT);
            items.push_back(st);
        }
        *ppenum = new CElementEnum(std::move(items));
        return S_OK;
    }

    HRESULT DestroyElement(LPCTSTR pwcsName) override {
        if (!m_root->Writable()) return ReadOnly();
        std::u16string name, key;
        if (const HRESULT hr = ParseName(pwcsName, name, key); FAILED(hr)) return hr;
        auto& children = m_root->tree->children;
        const auto it = children.find(key);
        if (it == children.end()) {
            CString text;
            text.Format("There is no element named \"%s\".", pwcsName);
            return Fail(STG_E_FILENOTFOUND, text);
        }
        // An open element is refused rather than pulled away from under its stream.
        if (it->second->nOpen > 0) return Fail(STG_E_ACCESSDENIED, OpenNow(pwcsName));
        Detach(*it->second);
        children.erase(it);
        // Recorded as destroyed, so that a merge also removes the element from a file another
        // program has rewritten.
        m_root->Touch(key, false);
        return S_OK;
    }

    HRESULT Stat(STATSTG* pstatstg, DWORD grfStatFlag) override {
        if (!pstatstg) return STG_E_INVALIDPOINTER;
        FillStat(pstatstg, *m_root->tree, m_root->grfMode, grfStatFlag);
        return S_OK;
    }

private:
    ~CStorage() override = default;

    // The name as stored and its key; STG_E_INVALIDNAME (with the reason) for a name that breaks the rules.
    static HRESULT ParseName(LPCTSTR pwcsName, std::u16string& name, std::u16string& key) {
        // Gives both forms of the name: the spelling to store and the key to look up. The methods
        // that take an element name go through here, so they share the same rules.
        CString reason;
        if (!NameFromText(pwcsName, name, reason)) return Fail(STG_E_INVALIDNAME, reason);
        key = FoldName(name);
        return S_OK;
    }
    static HRESULT ReadOnly() { return Fail(STG_E_ACCESSDENIED, "The compound file was opened for reading only."); }

    static CString AlreadyThere(LPCTSTR name) {
        CString text;
        text.Format("An element named \"%s\" exists already.", name);
        return text;
    }
    static CString OpenNow(LPCTSTR name) {
        CString text;
        text.Format("The element \"%s\" is open.", name);
        return text;
    }

    std::atomic<ULONG> m_refs{1};
    std::shared_ptr<Root> m_root;
};

// A growing byte array in memory behind ILockBytes, with the same size limit as files and streams.
// It keeps no position; each call names its offset.
class CMemLockBytes : public ILockBytes {
public:
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override {
        const ULONG n = --m_refs;
        if (n == 0) delete this;
        return n;
    }
    HRESULT ReadAt(ULARGE_INTEGER ulOffset, void* pv, ULONG cb, ULONG* pcbRead) override {
        if (pcbRead) *pcbRead = 0;
        if (!pv && cb) return STG_E_INVALIDPOINTER;
        // An offset at or past the end reads 0 bytes and still succeeds; a range that crosses the
        // end is cut short.
        ULONG n = 0;
        if (ulOffset.QuadPart < m_data.size())
            n = static_cast<ULONG>(std::min<ULONGLONG>(cb, m_data.size() - ulOffset.QuadPart));
        if (n) std::memcpy(pv, m_data.data() + ulOffset.QuadPart, n);
        if (pcbRead) *pcbRead = n;
        return S_OK;
    }
    HRESULT WriteAt(ULARGE_INTEGER ulOffset, const void* pv, ULONG cb, ULONG* pcbWritten) override {
        if (pcbWritten) *pcbWritten = 0;
        if (!pv && cb) return STG_E_INVALIDPOINTER;
        if (ulOffset.QuadPart + cb > kMaxBytes) return STG_E_MEDIUMFULL;
        const std::size_t end = static_cast<std::size_t>(ulOffset.QuadPart + cb);
        // Writing past the end extends the array, with zeros in the gap; writing inside it leaves
        // the size alone.
        if (end > m_data.size()) m_data.resize(end);
        if (cb) std::memcpy(m_data.data() + ulOffset.QuadPart, pv, cb);
        if (pcbWritten) *pcbWritten = cb;
        return S_OK;
    }
    HRESULT Flush() override { return S_OK; }
    HRESULT SetSize(ULARGE_INTEGER cb) override {
        if (cb.QuadPart > kMaxBytes) return STG_E_MEDIUMFULL;
        m_data.resize(static_cast<std::size_t>(cb.QuadPart));
        return S_OK;
    }
    HRESULT Stat(STATSTG* pstatstg, DWORD) override {
        if (!pstatstg) return STG_E_INVALIDPOINTER;
        *pstatstg = STATSTG{};
        pstatstg->type = STGTY_LOCKBYTES;
        pstatstg->cbSize.QuadPart = m_data.size();
        return S_OK;
    }

private:
    ~CMemLockBytes() override = default;
    std::atomic<ULONG> m_refs{1};
    std::vector<BYTE> m_data;
};

// The root of a new compound file: a storage without name, elements or class id.
NodePtr EmptyTree() {
    auto tree = std::make_shared<Node>();
    tree->bStorage = true;
    return tree;
}

// Hands out a storage on a root that is set up but for its snapshot.
HRESULT Hand(const std::shared_ptr<Root>& root, IStorage** ppstgOpen) {
    // Revert relies on this copy, so it must exist before the storage is handed out. For a new
    // file it is the empty tree.
    if (root->Transacted()) root->snapshot = DeepCopy(*root->tree);
    *ppstgOpen = new CStorage(root);
    t_lastError.Empty();
    return S_OK;
}

}  // namespace

HRESULT StgCreateDocfile(LPCTSTR pwcsName, DWORD grfMode, DWORD reserved, IStorage** ppstgOpen) {
    if (!ppstgOpen) return STG_E_INVALIDPOINTER;
    *ppstgOpen = nullptr;
    if (!pwcsName || !*pwcsName) return Fail(STG_E_INVALIDNAME, "A compound file needs a file name.");
    if (reserved) return STG_E_INVALIDPARAMETER;
    if (!StorageModeOk(grfMode, TRUE)) return Fail(STG_E_INVALIDFLAG, "A compound file is created for writing.");
    const CString path(pwcsName);
    // Remembered for the first commit: a file that was already here is to be replaced whole,
    // whereas one that appears later is merged when sharing allows.
    const bool bExisted = AfxFileExists(path);
    if (bExisted && !(grfMode & STGM_CREATE)) {
        CString text;
        text.Format("The file %s exists already.", pwcsName);
        return Fail(STG_E_FILEALREADYEXISTS, text);
    }
    // The file is written only at the first commit; make sure now that it can be.
    {
        CAtomicFile probe;
        CFileException e;
        if (!probe.Open(path, CFile::modeCreate | CFile::modeWrite, &e)) {
            CString text;
            text.Format("The compound file %s cannot be created: %s", pwcsName, e.GetErrorMessage().GetString());
            const HRESULT hr = FromFileException(e);
            // When creating, a missing file can only mean that the way to it is missing, so the
            // code is changed to say so.
            return Fail(hr == STG_E_FILENOTFOUND ? STG_E_PATHNOTFOUND : hr, text);
        }
    }
    auto root = std::make_shared<Root>();
    root->tree = EmptyTree();
    root->grfMode = grfMode;
    root->bCreated = true;
    root->bCreatedOverNothing = !bExisted;
    root->path = path;
    return Hand(root, ppstgOpen);
}

HRESULT StgOpenStorage(LPCTSTR pwcsName, IStorage* pstgPriority, DWORD grfMode, SNB snbExclude, DWORD reserved,
                       IStorage** ppstgOpen) {
    if (!ppstgOpen) return STG_E_INVALIDPOINTER;
    *ppstgOpen = nullptr;
    if (!pwcsName || !*pwcsName) return Fail(STG_E_INVALIDNAME, "A compound file needs a file name.");
    if (pstgPriority || snbExclude || reserved) return STG_E_INVALIDPARAMETER;
    if (!StorageModeOk(grfMode, FALSE)) return Fail(STG_E_INVALIDFLAG, "These access flags do not open a compound file.");
    const CString path(pwcsName);
    std::vector<BYTE> bytes;
    FileIdentity id;
    // The whole file is read now and parsed from memory; it is not kept open afterwards.
    HRESULT hr = ReadFile(path, bytes, id);
    if (FAILED(hr)) return hr;
    NodePtr tree;
    hr = ParseBytes(bytes, FileWhat(path), tree);
    if (FAILED(hr)) return hr;
    auto root = std::make_shared<Root>();
    root->tree = tree;
    root->grfMode = grfMode;
    root->path = path;
    // The identity from the same read is what the first commit compares with the file on disk.
    root->seen = id;
    return Hand(root, ppstgOpen);
}

// Looks at the first eight bytes only, so S_OK does not promise that the file can be opened as a
// storage. A shorter file or other bytes give S_FALSE.
HRESULT StgIsStorageFile(LPCTSTR pwcsName) {
    if (!pwcsName || !*pwcsName) return STG_E_INVALIDNAME;
    const int fd = AfxOpen(pwcsName, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return STG_E_FILENOTFOUND;
    static const BYTE kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    BYTE head[8] = {};
    std::size_t got = 0;
    // A read may deliver fewer bytes than asked or be interrupted by a signal, so it is repeated
    // until eight are there, the file ends or an error occurs.
    while (got < sizeof(head)) {
        const ssize_t n = ::read(fd, head + got, sizeof(head) - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return got == sizeof(head) && std::memcmp(head, kSignature, sizeof(head)) == 0 ? S_OK : S_FALSE;
}

HRESULT StgCreateDocfileOnILockBytes(ILockBytes* plkbyt, DWORD grfMode, DWORD reserved, IStorage** ppstgOpen) {
    if (!ppstgOpen) return STG_E_INVALIDPOINTER;
    *ppstgOpen = nullptr;
    if (!plkbyt) return STG_E_INVALIDPOINTER;
    if (reserved) return STG_E_INVALIDPARAMETER;
    if (!StorageModeOk(grfMode, TRUE)) return Fail(STG_E_INVALIDFLAG, "A compound file is created for writing.");
    auto root = std::make_shared<Root>();
    root->tree = EmptyTree();
    root->grfMode = grfMode;
    root->bCreated = true;
    root->backing = Backing::LockBytes;
    root->pLockBytes = plkbyt;
    // The Root keeps its own reference and its destructor gives it back, so the caller may release
    // the byte array while the storage is open.
    plkbyt->AddRef();
    return Hand(root, ppstgOpen);
}

HRESULT StgOpenStorageOnILockBytes(ILockBytes* plkbyt, IStorage* pstgPriority, DWORD grfMode, SNB snbExclude,
                                   DWORD reserved, IStorage** ppstgOpen) {
    if (!ppstgOpen) return STG_E_INVALIDPOINTER;
    *ppstgOpen = nullptr;
    if (!plkbyt) return STG_E_INVALIDPOINTER;
    if (pstgPriority || snbExclude || reserved) return STG_E_INVALIDPARAMETER;
    if (!StorageModeOk(grfMode, FALSE)) return Fail(STG_E_INVALIDFLAG, "These access flags do not open a compound file.");
    STATSTG st{};
    HRESULT hr = plkbyt->Stat(&st, STATFLAG_NONAME);
    if (FAILED(hr)) return Fail(hr, "The compound file in memory cannot be read.");
    // Checked before the buffer is allocated from a size that another object reports.
    if (st.cbSize.QuadPart > kMaxBytes) return Fail(STG_E_INSUFFICIENTMEMORY, "The compound file in memory is too large.");
    std::vector<BYTE> bytes(static_cast<std::size_t>(st.cbSize.QuadPart));
    ULONG got = 0;
    ULARGE_INTEGER zero{};
    hr = plkbyt->ReadAt(zero, bytes.data(), static_cast<ULONG>(bytes.size()), &got);
    // Fewer bytes than the reported size count as a failed read, so a partly filled buffer is not
    // parsed.
    if (FAILED(hr) || got != bytes.size()) return Fail(STG_E_READFAULT, "The compound file in memory cannot be read.");
    NodePtr tree;
    hr = ParseBytes(bytes, CString("The compound file in memory"), tree);
    if (FAILED(hr)) return hr;
    auto root = std::make_shared<Root>();
    root->tree = tree;
    root->grfMode = grfMode;
    root->backing = Backing::LockBytes;
    root->pLockBytes = plkbyt;
    // Taken only after parsing succeeded; the earlier error returns have nothing to release.
    plkbyt->AddRef();
    return Hand(root, ppstgOpen);
}

HRESULT CreateILockBytesOnHGlobal(HGLOBAL hGlobal, BOOL, ILockBytes** pplkbyt) {
    if (!pplkbyt) return STG_E_INVALIDPOINTER;
    *pplkbyt = nullptr;
    // Only a fresh, empty array is offered; wrapping an existing memory handle is refused.
    if (hGlobal) return E_INVALIDARG;
    *pplkbyt = new CMemLockBytes();
    return S_OK;
}

// Returns the text of the calling thread, so ask on the thread where the call failed and before
// opening another storage, which empties it.
CString StgGetLastErrorText() { return t_lastError; }
