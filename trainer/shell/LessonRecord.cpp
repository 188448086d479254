/*
 * Keeps a text record, in the lessons folder, of what the server listed for each downloaded file
 * and of the size and time the local copy had. SetFolder comes first, because Load, Save and
 * Relative all build on m_folder. Load replaces the items in memory, Set and Remove change them
 * and mark them dirty, and Save writes the file only when they are dirty. Relative turns a local
 * path into the key of an item. SameListing and Unchanged then compare an item with a new listing
 * or with the result of LocalState, without touching the record.
 */
#include "LessonRecord.h"

#include "afx/file.h"
#include "afx/path.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <vector>

namespace {

// The first line of the file: what it is, and its layout's number.
const char kHeader[] = "Wrenfield lesson downloads 1";

// Fields are separated by tabs; '%', tabs, controls and bytes past ASCII are written %XX.
std::string Escape(const std::string& s) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(s.size());
    // The bytes must be unsigned: a signed char past ASCII would be negative and give a wrong
    // index into kHex. Byte 0xE9 becomes "%E9", from 14 and 9.
    for (unsigned char c : s) {
        if (c == '%' || c < 0x20 || c >= 0x7F) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Accepts only bytes that Escape leaves readable, so a raw control or non-ASCII byte fails the
// whole field. On failure, out may hold a partial result.
bool Unescape(std::string_view s, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x20 || c >= 0x7F) return false;
        if (c != '%') {
            out += static_cast<char>(c);
            continue;
        }
        // Both digits must be there: "%4" fails as 0 + 2 >= 2, while "%41" passes and gives 4 * 16
        // + 1 = 65, "A".
        if (i + 2 >= s.size()) return false;
        const int hi = HexDigit(s[i + 1]), lo = HexDigit(s[i + 2]);
        if (hi < 0 || lo < 0) return false;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return true;
}

// The whole text must be the number; trailing characters or a value too large for T fail. Twenty
// characters are enough for the longest signed 64-bit value, its minus sign included.
template <typename T>
bool Number(std::string_view s, T& value) {
    if (s.empty() || s.size() > 20) return false;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), value);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// A path below the lessons folder: plain parts, no "." or "..", no empty part.
bool PlainRelative(const std::string& path) {
    if (path.empty() || path.find('\0') != std::string::npos || path.find('\\') != std::string::npos) return false;
    std::size_t start = 0;
    // The <= lets a trailing slash be seen: for "a/" the second round starts at 2, the size, finds
    // an empty part and refuses the path.
    while (start <= path.size()) {
        const std::size_t slash = std::min(path.find('/', start), path.size());
        const std::string_view part(path.data() + start, slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = slash + 1;
    }
    return true;
}

std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    // The cap bounds the work on a line full of tabs; Load wants exactly 7 fields, so a capped
    // line is refused anyway.
    while (out.size() < 16) {
        const std::size_t tab = line.find('\t', start);
        out.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos) break;
        start = tab + 1;
    }
    return out;
}

}  // namespace

// This is a prefix test, so names that continue after kFileName count as well.
bool CLessonRecord::IsRecordFile(const std::string& strName) { return strName.rfind(kFileName, 0) == 0; }

void CLessonRecord::SetFolder(const std::string& strLessonsFolder) {
    m_folder = strLessonsFolder;
    if (!m_folder.empty() && m_folder.back() != '\\' && m_folder.back() != '/') m_folder += '\\';
}

// On any failure the record is simply empty or shorter; the caller is not told.
void CLessonRecord::Load() {
    m_items.clear();
    m_bDirty = false;
    const std::string path = m_folder + kFileName;
    struct stat st {};
    // The link itself is examined, not its target, so a symbolic link is not read. The size is
    // tested before reading to avoid loading a huge file, and again afterwards because the file
    // may have grown in between.
    if (AfxLstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::size_t>(st.st_size) > kMaxBytes)
        return;
    std::vector<BYTE> bytes;
    if (!AfxReadWholeFile(path.c_str(), bytes) || bytes.size() > kMaxBytes) return;
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::size_t pos = 0;
    bool first = true;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        // A last line without its end may have been cut short: it is not read.
        if (end == std::string_view::npos) break;
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (first) {
            first = false;
            if (line != kHeader) return;  // another kind of file, or a damaged one: no record
            continue;
        }
        if (line.size() > kMaxLine || line.empty() || line.front() == '#') continue;
        const auto f = Fields(line);
        if (f.size() != 7) continue;
        std::string relative;
        CItem item;
        if (!Unescape(f[0], relative) || !PlainRelative(relative) || !Unescape(f[1], item.strRemote) ||
            !Number(f[2], item.nSize) || !Number(f[3], item.nTimeKind) || !Number(f[4], item.nTime) ||
            !Number(f[5], item.nLocalSize) || !Number(f[6], item.nLocalTimeNs))
            continue;
        // The range test relies on mttUnknown being the lowest and mttRemoteDay the highest kind;
        // a kind added beyond them would have its lines dropped here.
        if (item.nSize < -1 || item.nLocalSize < -1 || item.nTimeKind < nsFTP::CFTPFileStatus::mttUnknown ||
            item.nTimeKind > nsFTP::CFTPFileStatus::mttRemoteDay)
            continue;
        m_items.emplace(std::move(relative), std::move(item));  // the first line of a path counts
    }
}

// A failed write leaves m_bDirty set, so the next call tries again; strWhy is set only then.
bool CLessonRecord::Save(std::string& strWhy) {
    if (!m_bDirty) return true;
    std::string text;
    text.reserve(128 + m_items.size() * 128);
    text.append(kHeader).append("\n");
    text.append("# What the lesson server listed of each file downloaded here, and the file as it was written.\n");
    for (const auto& [path, item] : m_items) {
        // Six fields end in a tab and the seventh in a newline, matching the count and order Load
        // expects. Only the two strings can contain a separator, so only they are escaped.
        for (const std::string& field :
             {Escape(path), Escape(item.strRemote), std::to_string(item.nSize), std::to_string(item.nTimeKind),
              std::to_string(item.nTime), std::to_string(item.nLocalSize)})
            text.append(field).append("\t");
        text.append(std::to_string(item.nLocalTimeNs)).append("\n");
    }
    CString error;
    if (!AfxWriteFileAtomic((m_folder + kFileName).c_str(), text.data(), text.size(), &error)) {
        strWhy = error.GetString();
        return false;
    }
    m_bDirty = false;
    return true;
}

const CLessonRecord::CItem* CLessonRecord::Find(const std::string& strRelative) const {
    const auto it = m_items.find(strRelative);
    return it == m_items.end() ? nullptr : &it->second;
}

// A path that is not plain is ignored silently. Storing equal values does not mark the record
// dirty, so a new field of CItem must join this comparison, or its changes would not be saved.
void CLessonRecord::Set(const std::string& strRelative, const CItem& item) {
    if (!PlainRelative(strRelative)) return;
    const auto [it, added] = m_items.try_emplace(strRelative, item);
    CItem& slot = it->second;
    if (added || slot.strRemote != item.strRemote || slot.nSize != item.nSize || slot.nTimeKind != item.nTimeKind ||
        slot.nTime != item.nTime || slot.nLocalSize != item.nLocalSize || slot.nLocalTimeNs != item.nLocalTimeNs)
        m_bDirty = true;
    slot = item;
}

void CLessonRecord::Remove(const std::string& strRelative) {
    if (m_items.erase(strRelative) > 0) m_bDirty = true;
}

// Either separator matches the other: with folder "C:\L\", the path "C:/L/a\b.txt" gives
// "a/b.txt". The result is empty for a path outside the folder, for the folder itself and for one
// with ".." in it. Letter case must match.
std::string CLessonRecord::Relative(const std::string& strLocalPath) const {
    auto same = [](char a, char b) { return a == b || ((a == '\\' || a == '/') && (b == '\\' || b == '/')); };
    if (strLocalPath.size() <= m_folder.size() ||
        !std::equal(m_folder.begin(), m_folder.end(), strLocalPath.begin(), same))
        return {};
    std::string rest = strLocalPath.substr(m_folder.size());
    std::replace(rest.begin(), rest.end(), '\\', '/');
    return PlainRelative(rest) ? rest : std::string();
}

CLessonRecord::CLocal CLessonRecord::LocalState(const std::string& strLocalPath) {
    CLocal local;
    struct stat st {};
    if (AfxLstat(strLocalPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return local;
    local.bExists = true;
    local.nSize = static_cast<long long>(st.st_size);
    // The cast comes before the multiplication to keep it in 64 bits; 2 s and 5 ns give
    // 2000000005.
    local.nTimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    local.nDevice = static_cast<unsigned long long>(st.st_dev);
    local.nInode = static_cast<unsigned long long>(st.st_ino);
    return local;
}

// A different size always means a different listing. With equal sizes, an unknown time on either
// side is taken as a match, and a time known only to the day reduces both to days.
bool CLessonRecord::SameListing(const CItem& item, long long nSize, int nTimeKind, std::int64_t nTime) {
    if (item.nSize != nSize) return false;
    using S = nsFTP::CFTPFileStatus;
    if (item.nTimeKind == S::mttUnknown || nTimeKind == S::mttUnknown) return true;
    if (item.nTimeKind == S::mttRemoteDay || nTimeKind == S::mttRemoteDay) {
        // Rounds down for negative times too: -1 gives day -1, where plain division would give 0
        // and merge it with the following day.
        auto day = [](std::int64_t t) { return t >= 0 ? t / 86400 : (t - 86399) / 86400; };
        return day(item.nTime) == day(nTime);
    }
    return item.nTime == nTime;
}

// Judges by size and exact time without reading the contents. A negative recorded size never
// matches, so such an item always counts as changed.
bool CLessonRecord::Unchanged(const CItem& item, const CLocal& local) {
    return item.nLocalSize >= 0 && local.bExists && local.nSize == item.nLocalSize && local.nTimeNs == item.nLocalTimeNs;
}
