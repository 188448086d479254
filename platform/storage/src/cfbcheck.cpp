// The structure check of a compound file: every table, chain and directory entry is checked
// against the file's own length, so that the reader is only ever given a file whose sizes and
// links hold.
#include "cfbtree.h"
#include "storage/storage.h"

#include <cstring>

namespace tessstg {
namespace {

// Links above this value are marks, not sector numbers, so Chain refuses them apart from
// kEndOfChain, which ends a chain.
constexpr DWORD kMaxRegSect = 0xFFFFFFFAu;
constexpr DWORD kEndOfChain = 0xFFFFFFFEu;
constexpr DWORD kNoStream = 0xFFFFFFFFu;
constexpr std::size_t kHeaderSize = 512;
constexpr std::size_t kDirEntrySize = 128;
// The list starts at 0x4C and ends with the header: 76 + 109 * 4 = 512 bytes.
constexpr int kHeaderDifatEntries = 109;
// The reader walks the directory by recursion, one level for each sibling or child link on the
// way to an entry, so no entry lies deeper than the count of entries; the directory is refused
// beyond what real files hold, long before the walk could run out of stack.
constexpr std::size_t kMaxEntries = 8192;
constexpr std::size_t kMaxNesting = 64;  // storages within storages

// Assembled byte by byte, so neither alignment nor the host's byte order matters. The top byte is
// widened to DWORD first, since shifting a value of 0x80 or more by 24 would not fit an int.
DWORD Le32(const BYTE* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<DWORD>(p[3]) << 24); }
WORD Le16(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }

// Borrows the file's bytes, which must outlive the object. Claims and tables build up in the
// members and are not all reset, so one object makes one run.
class Checker {
public:
    Checker(const BYTE* p, std::size_t n) : m_p(p), m_n(n) {}

    // The order matters: Header sets the sector size and count, Fat loads the table that Chain
    // follows, Directory finds the root entry that MiniStream reads, and Tree needs both
    // allocation tables. The first failure stops the run, so m_reason names that one.
    BOOL Run(OutlineEntry& root) {
        return Header() && Fat() && Directory() && MiniStream() && Tree(root);
    }

    CString m_reason;
    HRESULT m_hr = STG_E_DOCFILECORRUPT;

private:
    BOOL Fail(const char* text) {
        m_reason = text;
        return FALSE;
    }

    BOOL Header() {
        static const BYTE kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
        // Failures up to the sector size test mean the file is of another kind or format; from
        // there on m_hr changes to STG_E_DOCFILECORRUPT.
        m_hr = STG_E_INVALIDHEADER;
        if (m_n < kHeaderSize || std::memcmp(m_p, kSignature, 8) != 0) return Fail("it is not a compound file");
        if (Le16(m_p + 0x1C) != 0xFFFE) return Fail("its header gives an unknown byte order");
        const WORD major = Le16(m_p + 0x1A);
        const WORD shift = Le16(m_p + 0x1E);
        if (!((major == 3 && shift == 9) || (major == 4 && shift == 12)))
            return Fail("its header gives an unknown version or sector size");
        if (Le16(m_p + 0x20) != 6) return Fail("its header gives an unknown mini sector size");
        m_hr = STG_E_DOCFILECORRUPT;
        m_v3 = major == 3;
        m_ssz = std::size_t{1} << shift;
        // The header fills a whole sector, so a version 4 file needs at least 4096 bytes, not just
        // the 512 tested above.
        if (m_n < m_ssz) return Fail("the file ends inside its header");
        // Only whole sectors count. With 512-byte sectors a file of 1300 bytes has (1300 - 512) /
        // 512 = 1, and the tail cannot be claimed.
        m_nSectors = (m_n - m_ssz) / m_ssz;
        m_used.assign(m_nSectors, 0);
        m_cutoff = Le32(m_p + 0x38);
        return TRUE;
    }

    // Sector 0 follows the header, hence the + 1: with 512-byte sectors, id 2 starts at byte 1536.
    // The id is not tested here, so callers pass it to Claim first.
    const BYTE* Sector(DWORD id) const { return m_p + (static_cast<std::size_t>(id) + 1) * m_ssz; }

    // Claims a sector for one structure: each sector belongs to at most one chain.
    BOOL Claim(DWORD id) {
        if (id >= m_nSectors) return Fail("a sector chain points past the end of the file (the file is truncated)");
        if (m_used[id]) return Fail("two sector chains share a sector, or a chain loops");
        m_used[id] = 1;
        return TRUE;
    }

    // Gathers the numbers of the allocation sectors, from the header and then from the linked list
    // sectors, and joins those sectors into m_fat. A count within m_nSectors also bounds the
    // memory reserved.
    BOOL Fat() {
        const DWORD nFat = Le32(m_p + 0x2C);
        if (nFat > m_nSectors) return Fail("its header counts more allocation sectors than the file holds");
        std::vector<DWORD> fatSectors;
        fatSectors.reserve(nFat);
        for (int i = 0; i < kHeaderDifatEntries && fatSectors.size() < nFat; ++i) fatSectors.push_back(Le32(m_p + 0x4C + 4 * i));
        DWORD difat = Le32(m_p + 0x44);
        DWORD nDifat = Le32(m_p + 0x48);
        // The last slot of a list sector links to the next one, which leaves 127 numbers in a
        // 512-byte sector. A file with 110 allocation sectors takes 109 from the header and one
        // from the first list sector.
        const std::size_t perDifat = m_ssz / 4 - 1;
        while (fatSectors.size() < nFat) {
            if (nDifat-- == 0) return Fail("the list of allocation sectors ends early");
            if (!Claim(difat)) return FALSE;
            const BYTE* s = Sector(difat);
            for (std::size_t i = 0; i < perDifat && fatSectors.size() < nFat; ++i) fatSectors.push_back(Le32(s + 4 * i));
            difat = Le32(s + 4 * perDifat);
        }
        m_fat.reserve(fatSectors.size() * (m_ssz / 4));
        for (DWORD id : fatSectors) {
            if (!Claim(id)) return FALSE;
            const BYTE* s = Sector(id);
            for (std::size_t i = 0; i < m_ssz / 4; ++i) m_fat.push_back(Le32(s + 4 * i));
        }
        return TRUE;
    }

    // Follows a chain of the big allocation table, claiming its sectors.
    BOOL Chain(DWORD start, std::vector<DWORD>& out) {
        out.clear();
        // A loop ends at the latest when Claim meets a sector for the second time, so the walk
        // takes at most m_nSectors steps. An immediate kEndOfChain gives an empty chain and
        // succeeds; callers judge the length.
        for (DWORD id = start; id != kEndOfChain;) {
            if (id > kMaxRegSect) return Fail("a sector chain holds a reserved sector number");
            if (id >= m_fat.size()) return Fail("a sector chain points past its allocation table");
            if (!Claim(id)) return FALSE;
            out.push_back(id);
            id = m_fat[id];
        }
        return TRUE;
    }

    // The same over the mini allocation table and the mini stream.
    BOOL MiniChain(DWORD start, std::size_t need) {
        std::size_t got = 0;
        // Unlike Chain, this stops once need mini sectors are found and does not follow the rest.
        // A stream of 100 bytes needs (100 + 63) / 64 = 2.
        for (DWORD id = start; id != kEndOfChain && got < need;) {
            if (id >= m_miniFat.size() || id >= m_nMiniSectors)
                return Fail("a mini sector chain points past the mini stream (the file is truncated)");
            if (m_miniUsed[id]) return Fail("two mini sector chains share a sector, or a chain loops");
            m_miniUsed[id] = 1;
            ++got;
            id = m_miniFat[id];
        }
        if (got < need) return Fail("a stream is longer than its mini sector chain");
        return TRUE;
    }

    BOOL Directory() {
        std::vector<DWORD> chain;
        if (!Chain(Le32(m_p + 0x30), chain)) return FALSE;
        if (chain.empty()) return Fail("it has no directory");
        m_dir.reserve(chain.size() * (m_ssz / kDirEntrySize));
        // Entries are stored in chain order, because directory links are indexes into that
        // sequence. With four entries to a 512-byte sector, index 5 is the second entry of the
        // chain's second sector.
        for (DWORD id : chain)
            for (std::size_t off = 0; off < m_ssz; off += kDirEntrySize) m_dir.push_back(Sector(id) + off);
        if (m_dir[0][0x42] != 5) return Fail("its first directory entry is not the root");
        return TRUE;
    }

    // In version 3 only the low 32 bits count, so whatever the upper half holds does not affect
    // the size.
    ULONGLONG EntrySize(const BYTE* e) const {
        const ULONGLONG low = Le32(e + 0x78);
        return m_v3 ? low : low | (static_cast<ULONGLONG>(Le32(e + 0x7C)) << 32);
    }

    BOOL MiniStream() {
        std::vector<DWORD> miniFatChain;
        // Without mini sectors the table's start is not a chain (some writers leave it 0).
        if (Le32(m_p + 0x40) != 0 && !Chain(Le32(m_p + 0x3C), miniFatChain)) return FALSE;
        for (DWORD id : miniFatChain)
            for (std::size_t i = 0; i < m_ssz / 4; ++i) m_miniFat.push_back(Le32(Sector(id) + 4 * i));
        const BYTE* root = m_dir[0];
        const ULONGLONG size = EntrySize(root);
        // Tested before the rounding below, where a size close to the 64-bit limit would wrap to a
        // small count.
        if (size > m_n) return Fail("the mini stream is longer than the file");
        std::vector<DWORD> chain;
        if (size > 0 && !Chain(Le32(root + 0x74), chain)) return FALSE;
        if (chain.size() * m_ssz < size) return Fail("the mini stream is longer than its sector chain");
        // Rounded up, so a partly filled last mini sector can still be claimed.
        m_nMiniSectors = static_cast<std::size_t>((size + 63) / 64);
        m_miniUsed.assign(m_nMiniSectors, 0);
        return TRUE;
    }

    // Fills out from one entry and checks its data chain. Links to siblings and children are left
    // to Tree.
    BOOL Entry(DWORD index, OutlineEntry& out) {
        const BYTE* e = m_dir[index];
        const WORD nameBytes = Le16(e + 0x40);
        // The length is in bytes and includes the closing zero: "Data" gives 10, with the zero at
        // offset 8. The limit of 64 allows 31 characters.
        if (nameBytes < 4 || nameBytes > 64 || nameBytes % 2 != 0 || Le16(e + nameBytes - 2) != 0)
            return Fail("a directory entry has a bad name");
        for (WORD i = 0; i + 2 < nameBytes; i += 2) {
            const char16_t c = Le16(e + i);
            if (c == 0) return Fail("a directory entry has a bad name");
            out.name.push_back(c);
        }
        const BYTE type = e[0x42];
        if (type != 1 && type != 2) return Fail("a directory entry has an unknown type");
        out.bStorage = type == 1;
        // A storage has no data chain to follow; out.size keeps its initial value.
        if (out.bStorage) return TRUE;
        out.size = EntrySize(e);
        if (out.size > m_n) return Fail("a stream is longer than the file");
        const DWORD start = Le32(e + 0x74);
        // The start sector of an empty stream is ignored, whatever it holds.
        if (out.size == 0) return TRUE;
        // The size decides where the data lies. With a cutoff of 4096, a stream of 4095 bytes
        // takes 64 mini sectors, while one of 4096 takes 8 sectors of 512 bytes.
        if (out.size < m_cutoff) return MiniChain(start, static_cast<std::size_t>((out.size + 63) / 64));
        std::vector<DWORD> chain;
        if (!Chain(start, chain)) return FALSE;
        if (chain.size() * m_ssz < out.size) return Fail("a stream is longer than its sector chain");
        return TRUE;
    }

    // Walks the red-black trees of all storages without recursion; every entry is met once.
    BOOL Tree(OutlineEntry& root) {
        std::vector<BYTE> seen(m_dir.size(), 0);
        seen[0] = 1;
        struct Pending {
            DWORD entry;
            OutlineEntry* parent;
            std::size_t nesting;  // storages from the root to the entry
        };
        std::vector<Pending> stack;
        std::size_t nEntries = 0;
        // Marks an entry as seen when it is queued, not when it is visited, so two links to the
        // same entry are caught even while it still waits. The root is marked beforehand and is
        // not counted in nEntries.
        auto push = [&](DWORD link, OutlineEntry* parent, std::size_t nesting) {
            if (link == kNoStream) return TRUE;
            if (link >= m_dir.size()) return Fail("a directory link points past the directory");
            if (seen[link]) return Fail("the directory tree loops");
            if (++nEntries > kMaxEntries) return Fail("its directory holds more entries than a file of ours can");
            if (nesting > kMaxNesting) return Fail("its storages are nested deeper than a file of ours can be");
            seen[link] = 1;
            stack.push_back({link, parent, nesting});
            return TRUE;
        };
        if (!push(Le32(m_dir[0] + 0x4C), &root, 1)) return FALSE;
        while (!stack.empty()) {
            const Pending p = stack.back();
            stack.pop_back();
            OutlineEntry entry;
            if (!Entry(p.entry, entry)) return FALSE;
            p.parent->children.push_back(std::move(entry));
            OutlineEntry* self = &p.parent->children.back();  // list elements stay where they are
            const BYTE* e = m_dir[p.entry];
            // Siblings share the parent and nesting of this entry; only the child link below goes
            // one level deeper. Children are listed in the order met, not by name.
            if (!push(Le32(e + 0x44), p.parent, p.nesting) || !push(Le32(e + 0x48), p.parent, p.nesting))
                return FALSE;
            if (self->bStorage) {
                if (!push(Le32(e + 0x4C), self, p.nesting + 1)) return FALSE;
            } else if (Le32(e + 0x4C) != kNoStream) {
                return Fail("a stream has children in the directory");
            }
        }
        return TRUE;
    }

    const BYTE* m_p;
    std::size_t m_n;
    bool m_v3 = true;
    std::size_t m_ssz = 512;
    std::size_t m_nSectors = 0;
    DWORD m_cutoff = 4096;
    std::vector<BYTE> m_used;
    std::vector<DWORD> m_fat;
    std::vector<DWORD> m_miniFat;
    std::size_t m_nMiniSectors = 0;
    std::vector<BYTE> m_miniUsed;
    // Points into the caller's bytes; the index is the entry number used by directory links.
    std::vector<const BYTE*> m_dir;
};

}  // namespace

// Fills root with the tree of elements. reason and hr are written only on failure, when root may
// hold a partly built tree.
BOOL CheckCompoundFile(const BYTE* p, std::size_t n, OutlineEntry& root, CString& reason, HRESULT& hr) {
    Checker check(p, n);
    root = OutlineEntry{};
    root.bStorage = true;
    if (check.Run(root)) return TRUE;
    reason = check.m_reason;
    hr = check.m_hr;
    return FALSE;
}

}  // namespace tessstg
