/*
 * Keeps a tree of named keys and typed values in one REGEDIT4 text file and offers it through the
 * Win32 registry calls and the CRegKey wrapper. A handle holds just a path of key names and its
 * access rights, so a call that touches a key looks it up again in the current tree. Reads go
 * through CurrentRoot, which shares a cached tree while the file stays the same. Writes go through
 * Change, which takes the locks, reads the file afresh, applies the edit and writes the whole file
 * back. The cache, the open handles and the record of messages already shown live in one
 * process-wide Store.
 */
#include "afx/registry.h"

#include "afx/file.h"
#include "afx/path.h"
#include "afx/ui_service.h"
#include "afx/shellfolders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

// What an HKEY points to. It names its key instead of pointing at a Node, because the tree is
// replaced whenever the file is parsed again. A handle to a deleted key therefore fails its lookup
// cleanly, and works again if a key of that name comes back.
struct HKEY__ {
    std::vector<std::string> path;  // root name first
    // The rights asked for when the handle was made, stored as given and not compared with those
    // of the parent handle. RegQueryValueEx, for example, tests KEY_QUERY_VALUE in it.
    REGSAM sam = 0;
};

namespace {

constexpr std::size_t kMaxStoreBytes = 64u << 20;  // larger files are refused, not loaded
// As hex text, 25 bytes take 75 characters plus 5 for the line break, so one value of this size
// needs about 51 MiB and still fits under the store limit.
constexpr DWORD kMaxValueBytes = 16u << 20;
constexpr const char* kRootName = "HKEY_CURRENT_USER";

// Three-way order that ignores ASCII case: -1, 0 or 1. Bytes are compared unsigned, so those from
// 0x80 up sort after ASCII, and a prefix sorts before the longer text: "Ab" against "abc" gives
// -1.
int CompareNoCase(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char ca = static_cast<unsigned char>(AfxAsciiLower(a[i]));
        const unsigned char cb = static_cast<unsigned char>(AfxAsciiLower(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

struct Value {
    std::string name;
    DWORD type = REG_NONE;
    // The raw bytes as the caller stored them. For a string this normally includes the closing
    // zero, which the quoted form in the file leaves out and ParseData puts back.
    std::vector<BYTE> data;
};

// One key, owning its values and its whole subtree. Subkeys are held by pointer, so a Node stays
// at its address while the vector around it grows or shifts; a Value does not, so a Value pointer
// must not be kept across an insert or erase.
struct Node {
    std::string name;
    std::vector<Value> values;                 // in order of first writing
    std::vector<std::unique_ptr<Node>> subkeys;  // sorted by name, ignoring case

    // A linear search that does not rely on the sort order. The order matters for the index
    // RegEnumKeyEx takes and for the layout of the file.
    Node* FindSub(std::string_view n) const {
        for (const auto& k : subkeys)
            if (AfxEqualNoCaseAscii(k->name, n)) return k.get();
        return nullptr;
    }
    // Inserts at the sorted place and returns the new node, still owned by this one. It does not
    // look for an existing key, so the caller must have had a null from FindSub first, or two keys
    // would share a name.
    Node* AddSub(const std::string& n) {
        auto it = std::lower_bound(subkeys.begin(), subkeys.end(), n, [](const std::unique_ptr<Node>& k, const std::string& s) {
            return CompareNoCase(k->name, s) < 0;
        });
        auto node = std::make_unique<Node>();
        node->name = n;
        Node* p = node.get();
        subkeys.insert(it, std::move(node));
        return p;
    }
    bool RemoveSub(std::string_view n) {
        for (auto it = subkeys.begin(); it != subkeys.end(); ++it)
            if (AfxEqualNoCaseAscii((*it)->name, n)) {
                // Destroys the key with everything below it, so pointers into that subtree are
                // dead from here on.
                subkeys.erase(it);
                return true;
            }
        return false;
    }
    Value* FindValue(std::string_view n) {
        for (auto& v : values)
            if (AfxEqualNoCaseAscii(v.name, n)) return &v;
        return nullptr;
    }
    // The cast only lets both forms share one search; nothing is modified.
    const Value* FindValue(std::string_view n) const { return const_cast<Node*>(this)->FindValue(n); }
};

using Path = std::vector<std::string>;

// Walks the path from the nameless top node, whose children are the root names such as
// HKEY_CURRENT_USER. An empty path gives the top node itself, and the first missing part gives
// null.
Node* FindKey(Node* root, const Path& path) {
    Node* k = root;
    for (const auto& part : path) {
        k = k->FindSub(part);
        if (!k) return nullptr;
    }
    return k;
}

// ---------------------------------------------------------------------------------------------
// REGEDIT4 text form

struct Parsed {
    // Never null. Even for a file that cannot be understood, Parse puts HKEY_CURRENT_USER in it,
    // so lookups of that root succeed.
    std::unique_ptr<Node> root = std::make_unique<Node>();
    bool damaged = false;
    int line = 0;
    std::string problem;

    // Keeps just the first problem, since later ones often follow from it. Parsing goes on after a
    // call, so whatever can be read is still loaded.
    void Damage(int ln, std::string what) {
        if (!damaged) {
            damaged = true;
            line = ln;
            problem = std::move(what);
        }
    }
};

// Value of one hex digit in either case, or -1 for any other character.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string_view TrimView(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Reads a quoted text at s[pos] ('"' there); pos ends after the closing quote.
bool ParseQuoted(std::string_view s, std::size_t& pos, std::string& out) {
    if (pos >= s.size() || s[pos] != '"') return false;
    ++pos;
    out.clear();
    while (pos < s.size()) {
        const char c = s[pos++];
        if (c == '"') return true;
        if (c == '\\') {
            if (pos >= s.size()) return false;
            const char e = s[pos++];
            // Backslash and quote are the two escapes AppendQuoted writes; another one makes the
            // text unreadable instead of being guessed at. For example, "a\"b" yields a"b.
            if (e != '\\' && e != '"') return false;
            out += e;
        } else {
            out += c;
        }
    }
    return false;
}

// Reads byte pairs parted by commas, with blanks allowed around each pair. Empty text is a valid
// value of zero bytes, "01,02" gives two bytes, and "01," fails because a comma must be followed
// by another pair.
bool ParseHexList(std::string_view s, std::vector<BYTE>& out) {
    out.clear();
    s = TrimView(s);
    if (s.empty()) return true;
    std::size_t pos = 0;
    for (;;) {
        while (pos < s.size() && (s[pos] == ' ' || s[pos] == '\t')) ++pos;
        if (pos + 2 > s.size()) return false;
        const int hi = HexDigit(s[pos]), lo = HexDigit(s[pos + 1]);
        if (hi < 0 || lo < 0) return false;
        out.push_back(static_cast<BYTE>(hi * 16 + lo));
        pos += 2;
        while (pos < s.size() && (s[pos] == ' ' || s[pos] == '\t')) ++pos;
        if (pos == s.size()) return true;
        if (s[pos] != ',') return false;
        ++pos;
    }
}

// Turns the text after "=" into a type and bytes, choosing the form by its prefix. On false, v may
// be partly filled and has to be thrown away, as Parse does.
bool ParseData(std::string_view d, Value& v) {
    d = TrimView(d);
    if (!d.empty() && d.front() == '"') {
        std::size_t pos = 0;
        std::string text;
        // Nothing but blanks may follow the closing quote.
        if (!ParseQuoted(d, pos, text) || !TrimView(d.substr(pos)).empty()) return false;
        v.type = REG_SZ;
        v.data.assign(text.begin(), text.end());
        v.data.push_back(0);
        return true;
    }
    if (d.size() >= 6 && CompareNoCase(d.substr(0, 6), "dword:") == 0) {
        const std::string_view h = d.substr(6);
        // Eight digits are the most a DWORD holds, so the loop below cannot overflow.
        if (h.empty() || h.size() > 8) return false;
        DWORD x = 0;
        for (char c : h) {
            const int n = HexDigit(c);
            if (n < 0) return false;
            x = x * 16 + static_cast<DWORD>(n);
        }
        v.type = REG_DWORD;
        // Stored lowest byte first, whatever the machine: "dword:1A" gives x = 26 and the bytes 1A
        // 00 00 00.
        v.data = {static_cast<BYTE>(x), static_cast<BYTE>(x >> 8), static_cast<BYTE>(x >> 16), static_cast<BYTE>(x >> 24)};
        return true;
    }
    if (d.size() >= 4 && CompareNoCase(d.substr(0, 4), "hex:") == 0) {
        v.type = REG_BINARY;
        return ParseHexList(d.substr(4), v.data);
    }
    if (d.size() >= 5 && CompareNoCase(d.substr(0, 4), "hex(") == 0) {
        const std::size_t close = d.find(')');
        // Requires one to eight type digits, then "):". In "hex(2):41,00" the bracket is at 5, the
        // digits are the one character from 4, and the bytes start at 7.
        if (close == std::string_view::npos || close == 4 || close > 12 || close + 1 >= d.size() || d[close + 1] != ':')
            return false;
        DWORD t = 0;
        for (char c : d.substr(4, close - 4)) {
            const int n = HexDigit(c);
            if (n < 0) return false;
            t = t * 16 + static_cast<DWORD>(n);
        }
        v.type = t;
        return ParseHexList(d.substr(close + 2), v.data);
    }
    return false;
}

// Strict split for key headers in the file: an empty part, as from a doubled or trailing "\",
// makes the whole path invalid. SplitSubKey, which serves callers of the API, skips such parts
// instead.
bool SplitKeyPath(std::string_view s, Path& out) {
    out.clear();
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = s.find('\\', start);
        const std::string_view part = s.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (part.empty() || part.size() > AFX_REG_MAX_KEY_NAME) return false;
        out.emplace_back(part);
        if (end == std::string_view::npos) return true;
        start = end + 1;
    }
}

// Builds the tree in two passes: first physical lines are joined into logical ones, then each
// logical line is read as a header, value or comment. Bad lines are recorded through Damage and
// dropped. Comment lines are not kept in the tree, so they are gone after the next write.
Parsed Parse(const std::vector<BYTE>& bytes) {
    Parsed r;
    std::string_view all(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // A UTF-8 byte order mark is skipped, or the header comparison below would fail.
    if (all.size() >= 3 && all.substr(0, 3) == "\xEF\xBB\xBF") all.remove_prefix(3);

    // Physical lines, CR LF or LF; a line ending in "\" continues on the next.
    struct Line {
        // Number of the first physical line, so a problem in a continued list is reported where
        // the value begins.
        int number;
        std::string text;
    };
    std::vector<Line> lines;
    {
        std::size_t pos = 0;
        int number = 0;
        bool cont = false;
        while (pos < all.size()) {
            std::size_t nl = all.find('\n', pos);
            if (nl == std::string_view::npos) nl = all.size();
            std::string_view l = all.substr(pos, nl - pos);
            if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
            pos = nl + 1;
            ++number;
            // A line that starts a key, a value or a comment is never the rest of a hex list.
            const std::string_view lt = TrimView(l);
            // Guards against a list cut off right after its "\": without this the next key or
            // value would be swallowed into the broken data and lost too.
            if (cont && !lt.empty() && std::string_view("[\"@;").find(lt.front()) != std::string_view::npos) cont = false;
            if (cont) {
                // cont is only set after a line has been stored, so back() exists here. The indent
                // of the continued line is dropped, joining "01," and "  02" into "01,02".
                lines.back().text += TrimView(l);
            } else {
                lines.push_back({number, std::string(l)});
            }
            // Only value data (hex lists) continues; comments and key names end at their line.
            const std::string_view t = TrimView(lines.back().text);
            cont = !t.empty() && t.back() == '\\' && t.front() != ';' && t.front() != '[';
            if (cont) {
                std::string& text = lines.back().text;
                // Blanks after the "\" have to go first, so that pop_back removes the backslash
                // itself.
                text.erase(text.find_last_not_of(" \t") + 1);
                text.pop_back();
            }
        }
    }

    std::size_t i = 0;
    while (i < lines.size() && TrimView(lines[i].text).empty()) ++i;
    if (i == lines.size()) {
        // A file of zero bytes counts as an empty store, but one holding only blank lines counts
        // as damaged.
        if (!all.empty()) r.Damage(1, "the file holds no settings header");
        // The root key is added on every way out of Parse, because HKEY_CURRENT_USER must resolve
        // even when nothing could be read.
        r.root->AddSub(kRootName);
        return r;
    }
    // The header must match exactly, case included, apart from blanks around it. Otherwise the
    // file may be something else altogether, and none of it is used.
    if (TrimView(lines[i].text) != "REGEDIT4") {
        r.Damage(lines[i].number, "the file does not begin with REGEDIT4");
        r.root->AddSub(kRootName);
        return r;
    }
    ++i;

    Node* current = nullptr;
    bool skipping = false;  // inside a key whose header was damaged
    for (; i < lines.size(); ++i) {
        const std::string_view l = TrimView(lines[i].text);
        const int ln = lines[i].number;
        if (l.empty() || l.front() == ';') continue;
        // Key and value names are handed out and looked up as zero-terminated strings, so a name
        // with a zero inside could not be reached again.
        if (std::memchr(l.data(), '\0', l.size())) {
            r.Damage(ln, "a zero byte in the text");
            continue;
        }
        if (l.front() == '[') {
            Path path;
            // Refuses "[]", the "[-key]" form that means deletion, and a path that does not start
            // with "HKEY_". SplitKeyPath has to succeed before path[0] is looked at, which the
            // order of the tests ensures.
            if (l.back() != ']' || l.size() < 3 || l[1] == '-' || !SplitKeyPath(l.substr(1, l.size() - 2), path) ||
                CompareNoCase(path[0].substr(0, std::min<std::size_t>(5, path[0].size())), "HKEY_") != 0) {
                r.Damage(ln, "a key name that cannot be read");
                // Forgets the previous key, so that values under the broken header are not filed
                // under the wrong one.
                current = nullptr;
                skipping = true;
                continue;
            }
            Node* k = r.root.get();
            // A header that appears twice leads to the same node, so both groups of values are
            // merged. Roots other than HKEY_CURRENT_USER are kept as well and written back by
            // Serialize, although Resolve gives no way to open them.
            for (const auto& part : path) {
                Node* sub = k->FindSub(part);
                k = sub ? sub : k->AddSub(part);
            }
            current = k;
            skipping = false;
            continue;
        }
        Value v;
        std::size_t pos = 0;
        // "@" stands for the default value, whose name is empty.
        if (l.front() == '@') {
            pos = 1;
        } else if (!ParseQuoted(l, pos, v.name)) {
            r.Damage(ln, "a value name that cannot be read");
            continue;
        }
        while (pos < l.size() && (l[pos] == ' ' || l[pos] == '\t')) ++pos;
        if (pos >= l.size() || l[pos] != '=' || !ParseData(l.substr(pos + 1), v)) {
            r.Damage(ln, "value data that cannot be read");
            continue;
        }
        if (!current) {
            // Values after a damaged header are dropped without a report of their own, as the
            // header has already been reported.
            if (!skipping) r.Damage(ln, "a value outside any key");
            continue;
        }
        // For a repeated name the last data wins, while the value keeps its first position and
        // spelling.
        if (Value* old = current->FindValue(v.name)) {
            old->type = v.type;
            old->data = std::move(v.data);
        } else {
            current->values.push_back(std::move(v));
        }
    }
    if (!r.root->FindSub(kRootName)) r.root->AddSub(kRootName);
    return r;
}

// Writes the form ParseQuoted reads; the two must change together.
void AppendQuoted(std::string& out, std::string_view s) {
    out += '"';
    for (char c : s) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    out += '"';
}

// Decides whether a string can go in quotes without loss. It must end in exactly one zero and hold
// no control characters; a tab, a line break or an inner zero sends the value to hex instead.
// Bytes from 0x80 up are accepted as they are.
bool IsPlainText(const std::vector<BYTE>& d) {
    if (d.empty() || d.back() != 0) return false;
    for (std::size_t i = 0; i + 1 < d.size(); ++i)
        if (d[i] < 0x20 || d[i] == 0x7F) return false;
    return true;
}

// Writes the bytes as a list broken into lines with "\" and a two-blank indent, the form Parse
// joins again.
void AppendHex(std::string& out, const std::vector<BYTE>& d) {
    static const char* digits = "0123456789abcdef";
    // Column where the list starts, counted from the last line break. After "abc"=hex: it is 10,
    // so the first break comes after 23 bytes (10 + 69 = 79), and later lines hold 25 bytes (2 +
    // 75 = 77).
    std::size_t col = out.size() - (out.rfind('\n') == std::string::npos ? 0 : out.rfind('\n') + 1);
    for (std::size_t i = 0; i < d.size(); ++i) {
        out += digits[d[i] >> 4];
        out += digits[d[i] & 15];
        col += 2;
        // The comma and any break come only between bytes, since ParseHexList refuses a trailing
        // comma.
        if (i + 1 < d.size()) {
            out += ',';
            ++col;
            if (col > 76) {
                out += "\\\r\n  ";
                col = 2;
            }
        }
    }
}

// Writes a key, then its subkeys depth first, each under its full path. Every value must come back
// from Parse with the same type and bytes, so the short forms are used only where they lose
// nothing.
void WriteKey(std::string& out, const Node& k, const std::string& path) {
    out += "\r\n[";
    out += path;
    out += "]\r\n";
    for (const auto& v : k.values) {
        if (v.name.empty()) {
            out += '@';
        } else {
            AppendQuoted(out, v.name);
        }
        out += '=';
        if (v.type == REG_SZ && IsPlainText(v.data)) {
            // Leaves out the closing zero, which ParseData adds again.
            AppendQuoted(out, std::string_view(reinterpret_cast<const char*>(v.data.data()), v.data.size() - 1));
        } else if (v.type == REG_DWORD && v.data.size() == 4) {
            char buf[16];
            const DWORD x = v.data[0] | (DWORD(v.data[1]) << 8) | (DWORD(v.data[2]) << 16) | (DWORD(v.data[3]) << 24);
            std::snprintf(buf, sizeof buf, "dword:%08x", x);
            out += buf;
        } else {
            if (v.type == REG_BINARY) {
                out += "hex:";
            } else {
                char buf[24];
                std::snprintf(buf, sizeof buf, "hex(%x):", v.type);
                out += buf;
            }
            AppendHex(out, v.data);
        }
        out += "\r\n";
    }
    for (const auto& s : k.subkeys) WriteKey(out, *s, path + "\\" + s->name);
}

// The top node has no name and no line of its own; its children become the first path parts.
std::string Serialize(const Node& root) {
    std::string out = "REGEDIT4\r\n";
    for (const auto& r : root.subkeys) WriteKey(out, *r, r->name);
    out += "\r\n";
    return out;
}

// ---------------------------------------------------------------------------------------------
// The store file

// What stat says of a file; equal identities mean the same content only when the file's time
// stamps were already well in the past when its content was read (time stamps are coarse: a
// change within the same clock tick can keep them).
struct FileIdentity {
    // Device and inode notice a file put in place of the old one, and ctime notices a rewrite
    // whose mtime was set back.
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime {};
    timespec ctime {};
    bool operator==(const FileIdentity& o) const {
        return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec;
    }
};

FileIdentity IdentityOf(const struct stat& st) {
    FileIdentity id;
    id.dev = st.st_dev;
    id.ino = st.st_ino;
    id.size = st.st_size;
    id.mtime = st.st_mtim;
    id.ctime = st.st_ctim;
    return id;
}

// TRUE when both time stamps lie more than two seconds before now.
bool SettledAt(const FileIdentity& id) {
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    const time_t newest = std::max(id.mtime.tv_sec, id.ctime.tv_sec);
    // Whole seconds are compared, so 102 against 100 is not yet settled and 103 is. A time stamp
    // in the future is never settled, and the file is then read on each call.
    return now.tv_sec - newest > 2;
}

// The file as seen at one moment: tree, raw bytes and state. Copies share the tree through root,
// so a tree must not be altered once its snapshot is in the cache, as readers may still be using
// it.
struct Snapshot {
    std::shared_ptr<Node> root;
    FileIdentity identity;   // from fstat before the bytes were read
    bool settled = false;    // identity alone may stand for these bytes
    bool exists = false;
    bool readable = true;    // FALSE: the file is there but could not be read at all
    bool damaged = false;
    int line = 0;
    std::string problem;
    std::vector<BYTE> bytes;  // the file as read
};

// What a missing file looks like: no damage, and a tree with an empty HKEY_CURRENT_USER.
Snapshot EmptySnapshot() {
    Snapshot s;
    s.root = std::make_shared<Node>();
    s.root->AddSub(kRootName);
    return s;
}

// The file's bytes, without parsing them.
Snapshot ReadRaw(const std::string& path) {
    Snapshot s = EmptySnapshot();
    const int fd = AfxOpen(path.c_str(), O_RDONLY);
    if (fd < 0) {
        // A missing file is the normal first start and leaves exists false. Any other error marks
        // the file as present but unreadable, which later stops Change from replacing it.
        if (errno != ENOENT) {
            s.exists = true;
            s.readable = false;
            s.damaged = true;
            s.problem = AfxOsErrorText(errno).GetString();
        }
        return s;
    }
    s.exists = true;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        s.readable = false;
        s.damaged = true;
        s.problem = "it is not a readable file";
        ::close(fd);
        return s;
    }
    // Taken before reading: if the file changes meanwhile, the old identity no longer matches and
    // the next call reads again.
    s.identity = IdentityOf(st);
    s.settled = SettledAt(s.identity);
    if (static_cast<std::size_t>(st.st_size) > kMaxStoreBytes) {
        s.readable = false;
        s.damaged = true;
        s.problem = "the file is far too large";
        ::close(fd);
        return s;
    }
    // Read to the end even if the file grew since fstat (bounded by the same limit).
    std::vector<BYTE>& bytes = s.bytes;
    // The extra byte lets the last read return 0 without growing the buffer. For a 10-byte file
    // the buffer is 11, the first read fills 10 and the second reports the end.
    bytes.resize(static_cast<std::size_t>(st.st_size) + 1);
    std::size_t got = 0;
    for (;;) {
        if (got == bytes.size()) {
            if (bytes.size() > kMaxStoreBytes) {
                s.readable = false;
                s.damaged = true;
                s.problem = "the file is far too large";
                ::close(fd);
                return s;
            }
            bytes.resize(bytes.size() * 2);
        }
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            s.readable = false;
            s.damaged = true;
            s.problem = AfxOsErrorText(errno).GetString();
            ::close(fd);
            return s;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    // Cuts off the unused tail, so that bytes can be compared with another snapshot's.
    bytes.resize(got);
    return s;
}

void ParseInto(Snapshot& s) {
    // Keeps the empty tree and the problem text that ReadRaw set when there is nothing to parse.
    if (!s.exists || !s.readable) return;
    Parsed p = Parse(s.bytes);
    s.root = std::shared_ptr<Node>(std::move(p.root));
    s.damaged = p.damaged;
    s.line = p.line;
    s.problem = p.problem;
}

Snapshot ReadStore(const std::string& path) {
    Snapshot s = ReadRaw(path);
    ParseInto(s);
    return s;
}

// State shared by all threads. When both mutexes are needed, writeMutex is taken first and mutex
// inside it; taking them the other way round could deadlock with Change.
struct Store {
    std::mutex mutex;  // cache, handles, status
    std::mutex writeMutex;  // one change at a time in this process
    // The path can differ from one call to the next, because AfxRegGetStorePath reads the
    // environment each time, so the cache has to remember whose content it holds.
    std::string cachedPath;
    bool cacheValid = false;
    Snapshot cache;
    // Owns the live handles. Membership is what makes a handle valid, so Resolve can reject a
    // closed one without touching its memory.
    std::unordered_set<HKEY__*> handles;
    std::set<std::string> reported;  // damaged file states already shown to the user
    std::set<std::string> writeFailReported;
    std::string backupPath;
};

Store& TheStore() {
    static Store* s = new Store;  // never destroyed: handles may be closed during exit
    return *s;
}

// Names one damaged state by path, length, content hash and problem. The same bytes are reported
// once, while a file damaged in another way is reported again.
std::string StateKey(const std::string& path, const Snapshot& s) {
    const std::string_view content(reinterpret_cast<const char*>(s.bytes.data()), s.bytes.size());
    return path + '|' + std::to_string(s.bytes.size()) + ':' + std::to_string(std::hash<std::string_view>()(content)) +
           ':' + s.problem;
}

void ReportDamage(const std::string& path, const Snapshot& s) {
    Store& st = TheStore();
    {
        std::lock_guard<std::mutex> lk(st.mutex);
        // insert tells whether the state is new, so test and mark are one step under the mutex.
        // The mutex is released before the box opens, as it is not recursive and registry calls
        // need it while the box is up.
        if (!st.reported.insert(StateKey(path, s)).second) return;
    }
    CString text;
    if (!s.readable) {
        text.Format("The settings file \"%s\" cannot be read (%s).\n\nDefault settings are used until it can be read.",
                    path.c_str(), s.problem.c_str());
    } else {
        text.Format("The settings file \"%s\" is damaged (line %d: %s).\n\nSettings that could not be read take their "
                    "default values. A copy of the damaged file is kept beside it before the file is next changed.",
                    path.c_str(), s.line, s.problem.c_str());
    }
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

void ReportWriteFailure(const std::string& path, const CString& why) {
    Store& st = TheStore();
    {
        std::lock_guard<std::mutex> lk(st.mutex);
        // One message per path until a write succeeds; Change then erases the entry, so a later
        // failure is shown again.
        if (!st.writeFailReported.insert(path).second) return;
    }
    CString text;
    text.Format("Settings could not be saved to \"%s\" (%s).", path.c_str(), why.GetString());
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

// The store as it is on disk now. The file is looked at on every call: when stat shows the
// settled file last read, its tree is used; otherwise the file is read, and parsed again only
// when its bytes differ from those last parsed.
std::shared_ptr<const Node> CurrentRoot() {
    const std::string path = AfxRegGetStorePath().GetString();
    Store& st = TheStore();
    {
        struct stat sb {};
        const bool present = AfxStat(path.c_str(), &sb) == 0;
        std::lock_guard<std::mutex> lk(st.mutex);
        // The quick way out needs a settled identity: a file written moments ago could change
        // again and keep the same time stamps.
        if (present && st.cacheValid && st.cachedPath == path && st.cache.exists && st.cache.readable &&
            st.cache.settled && st.cache.identity == IdentityOf(sb))
            return st.cache.root;
    }
    // Read without holding the mutex, so slow storage does not block other threads.
    Snapshot fresh = ReadRaw(path);
    {
        std::lock_guard<std::mutex> lk(st.mutex);
        // Existence is compared too, because a missing file and an empty one both have no bytes.
        // An unreadable file never matches and is tried again on each call.
        if (st.cacheValid && st.cachedPath == path && st.cache.exists == fresh.exists && st.cache.readable &&
            fresh.readable && st.cache.bytes == fresh.bytes) {
            // Same content under a new identity: the tree stays, and the next call may be able to
            // stop at stat.
            st.cache.identity = fresh.identity;
            st.cache.settled = fresh.settled;
            return st.cache.root;
        }
    }
    ParseInto(fresh);
    {
        std::lock_guard<std::mutex> lk(st.mutex);
        st.cachedPath = path;
        st.cache = fresh;
        st.cacheValid = true;
    }
    // Reported after the cache is filled and the mutex released; ReportDamage takes the mutex
    // itself.
    if (fresh.damaged) ReportDamage(path, fresh);
    return fresh.root;
}

// Makes the folder that holds the store, open to its owner only. A path with no folder part, or
// directly under "/", needs nothing.
bool MakeFolders(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0) return true;
    return AfxCreateFolders(path.substr(0, slash).c_str(), 0700);
}

// Finds an unused name beside the store: the time-stamped base first, then base-2, base-3 and so
// on, so two copies made in the same second do not overwrite each other.
std::string BackupName(const std::string& path) {
    const std::time_t now = std::time(nullptr);
    std::tm tm {};
    localtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    std::string base = path + ".damaged-" + stamp;
    std::string name = base;
    struct stat sb {};
    for (int n = 2; AfxLstat(name.c_str(), &sb) == 0; ++n) name = base + "-" + std::to_string(n);
    return name;
}


// Applies a change to the file as it is on disk, under the lock. The change returns its result
// code and sets changed when there is something to write. Messages are shown once the lock is
// released, so that a prompt left open does not hold up other programs.
std::atomic<unsigned long> g_changeCount{0};

// The one way the store is modified. apply runs while writeMutex is held, so it must not call
// Change again. It gets a private, freshly parsed tree, so readers of the cached tree see nothing
// half done, and when it fails the tree is simply dropped.
LONG Change(const std::function<LONG(Node& root, bool& changed)>& apply) {
    const std::string path = AfxRegGetStorePath().GetString();
    Store& st = TheStore();
    Snapshot damage;  // what the report needs
    bool reportDamage = false;
    CString failure;
    LONG rc = ERROR_SUCCESS;
    {
        std::lock_guard<std::mutex> writer(st.writeMutex);
        rc = [&]() -> LONG {
            if (!MakeFolders(path)) {
                failure = AfxOsErrorText(errno);
                return ERROR_CANTWRITE;
            }
            // Keeps other programs that use the same lock file out from the read to the write.
            // Without it two of them could read the same state, and the later write would undo the
            // earlier one.
            CExclusiveLock lock((path + ".lock").c_str());
            if (!lock.Held()) {
                failure = AfxOsErrorText(errno);
                return ERROR_CANTWRITE;
            }
            // Read from disk and not from the cache, so that changes other programs have saved are
            // kept.
            Snapshot s = ReadStore(path);
            if (s.damaged) {
                reportDamage = true;
                // Copies the fields the message and StateKey use. With the bytes included, damage
                // already reported by CurrentRoot gives the same key and is not shown twice.
                damage.readable = s.readable;
                damage.line = s.line;
                damage.problem = s.problem;
                damage.bytes = s.bytes;
            }
            if (!s.readable) return ERROR_CANTWRITE;  // never replace what could not be read, nor copied
            bool changed = false;
            const LONG result = apply(*s.root, changed);
            // An edit that fails or changes nothing ends here, with no write, no backup and no
            // step of the change count.
            if (result != ERROR_SUCCESS || !changed) return result;
            // Serialize writes only what Parse understood, so the original bytes must be saved
            // before the rewrite. If the copy fails, the store is left as it is.
            if (s.damaged) {
                const std::string backup = BackupName(path);
                if (!AfxWriteFileAtomic(backup.c_str(), s.bytes.data(), s.bytes.size(), &failure)) {
                    if (failure.IsEmpty()) failure = "the copy of the damaged file could not be written";
                    return ERROR_CANTWRITE;
                }
                std::lock_guard<std::mutex> lk(st.mutex);
                st.backupPath = backup;
            }
            const std::string text = Serialize(*s.root);
            if (!AfxWriteFileAtomic(path.c_str(), text.data(), text.size(), &failure)) {
                if (failure.IsEmpty()) failure = "the file could not be written";
                return ERROR_CANTWRITE;
            }
            // Caches what was just written, with settled left false. The next CurrentRoot
            // therefore reads the file once, finds the same bytes, keeps this tree and takes over
            // the file's identity.
            Snapshot now;
            now.root = s.root;
            now.exists = true;
            now.bytes.assign(text.begin(), text.end());
            std::lock_guard<std::mutex> lk(st.mutex);
            st.writeFailReported.erase(path);
            st.cachedPath = path;
            st.cache = std::move(now);
            st.cacheValid = true;
            ++g_changeCount;
            return ERROR_SUCCESS;
        }();
    }
    if (reportDamage) ReportDamage(path, damage);
    if (rc != ERROR_SUCCESS && !failure.IsEmpty()) ReportWriteFailure(path, failure);
    return rc;
}

// Turns a handle into its path and rights. Both are copied under the mutex, so the caller can go
// on even if another thread closes the handle. False means null, closed or never issued.
bool Resolve(HKEY h, Path& path, REGSAM& sam) {
    if (h == HKEY_CURRENT_USER) {
        path = {kRootName};
        sam = KEY_ALL_ACCESS;
        return true;
    }
    Store& st = TheStore();
    std::lock_guard<std::mutex> lk(st.mutex);
    if (!h || !st.handles.count(h)) return false;
    path = h->path;
    sam = h->sam;
    return true;
}

// Registers a handle that lives until RegCloseKey. The key need not be looked up here; the callers
// have done that.
HKEY NewHandle(Path path, REGSAM sam) {
    auto* h = new HKEY__;
    h->path = std::move(path);
    h->sam = sam;
    Store& st = TheStore();
    std::lock_guard<std::mutex> lk(st.mutex);
    st.handles.insert(h);
    return h;
}

// Splits a subkey text into names; empty parts (doubled or edge "\") are skipped.
LONG SplitSubKey(LPCTSTR lpSubKey, Path& out) {
    out.clear();
    if (!lpSubKey) return ERROR_SUCCESS;
    std::string_view s(lpSubKey);
    std::size_t start = 0;
    // "<=" lets the loop see the empty part after a trailing "\", which is then skipped. "\A\\B\"
    // gives A and B; null or empty text gives no parts, meaning the base key itself.
    while (start <= s.size()) {
        std::size_t end = s.find('\\', start);
        if (end == std::string_view::npos) end = s.size();
        const std::string_view part = s.substr(start, end - start);
        if (part.size() > AFX_REG_MAX_KEY_NAME) return ERROR_INVALID_PARAMETER;
        // A header occupies one line in the file, so a name with a line break could not be read
        // back.
        for (char c : part)
            if (c == '\r' || c == '\n') return ERROR_INVALID_PARAMETER;
        if (!part.empty()) out.emplace_back(part);
        start = end + 1;
    }
    return ERROR_SUCCESS;
}

// Line breaks are refused for the same reason as in key names. Null passes, as it stands for the
// default value.
bool ValidValueName(LPCTSTR name) {
    if (!name) return true;
    const std::size_t n = std::strlen(name);
    if (n > AFX_REG_MAX_VALUE_NAME) return false;
    return std::strpbrk(name, "\r\n") == nullptr;
}

}  // namespace

// A non-empty environment variable replaces the usual place under the configuration folder. It is
// looked up on every call, so a change takes effect at once.
CString AfxRegGetStorePath() {
    const char* over = std::getenv("TESSALY_REGISTRY");
    if (over && *over) return AfxPathFromFs(over);
    return AfxGetConfigDir() + "/Veltrane/registry.reg";
}

// Counts writes made by this process. Changes by other programs do not move it, nor do calls that
// found nothing to change.
unsigned long AfxRegGetChangeCount() { return g_changeCount.load(); }

AFX_REG_STATUS AfxRegGetStatus() {
    // Called for its effect: it brings the cache up to date, and may show the damage message,
    // before the fields below are copied.
    CurrentRoot();
    AFX_REG_STATUS r;
    Store& st = TheStore();
    std::lock_guard<std::mutex> lk(st.mutex);
    r.strPath = st.cachedPath;
    r.bDamaged = st.cache.damaged;
    r.nLine = st.cache.line;
    r.strProblem = st.cache.problem;
    r.strBackupPath = st.backupPath;
    return r;
}

// The handle's own key and the subkey are looked up apart, so the caller can tell
// ERROR_KEY_DELETED, where the base is gone, from ERROR_FILE_NOT_FOUND, where just the subkey is
// missing.
LONG RegOpenKeyEx(HKEY hKey, LPCTSTR lpSubKey, DWORD, REGSAM samDesired, PHKEY phkResult) {
    if (!phkResult) return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    Path base;
    REGSAM sam = 0;
    if (!Resolve(hKey, base, sam)) return ERROR_INVALID_HANDLE;
    Path sub;
    if (const LONG rc = SplitSubKey(lpSubKey, sub); rc != ERROR_SUCCESS) return rc;
    const auto root = CurrentRoot();
    Node* k = FindKey(const_cast<Node*>(root.get()), base);
    if (!k) return ERROR_KEY_DELETED;
    Path full = base;
    for (const auto& part : sub) {
        k = k->FindSub(part);
        if (!k) return ERROR_FILE_NOT_FOUND;
        // Takes the spelling stored in the tree, not the caller's.
        full.push_back(k->name);
    }
    *phkResult = NewHandle(std::move(full), samDesired);
    return ERROR_SUCCESS;
}

// Opens the key if it is there and creates it, with any missing parents, if not. The right to
// create is tested only when something has to be created, and the output handle stays null on
// failure.
LONG RegCreateKeyEx(HKEY hKey, LPCTSTR lpSubKey, DWORD, LPTSTR, DWORD, REGSAM samDesired, const void*, PHKEY phkResult,
                    LPDWORD lpdwDisposition) {
    if (!phkResult) return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    Path base;
    REGSAM sam = 0;
    if (!Resolve(hKey, base, sam)) return ERROR_INVALID_HANDLE;
    Path sub;
    if (const LONG rc = SplitSubKey(lpSubKey, sub); rc != ERROR_SUCCESS) return rc;
    Path full = base;
    full.insert(full.end(), sub.begin(), sub.end());
    {
        // An existing key is found without the lock file or a write.
        const auto root = CurrentRoot();
        if (FindKey(const_cast<Node*>(root.get()), full)) {
            if (lpdwDisposition) *lpdwDisposition = REG_OPENED_EXISTING_KEY;
            *phkResult = NewHandle(std::move(full), samDesired);
            return ERROR_SUCCESS;
        }
    }
    if (!(sam & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
    // Stays "opened" if another program created the key between the look above and the locked
    // edit, because changed is then never set.
    DWORD disposition = REG_OPENED_EXISTING_KEY;
    const LONG rc = Change([&](Node& root, bool& changed) -> LONG {
        Node* k = FindKey(&root, base);
        if (!k) return ERROR_KEY_DELETED;
        for (const auto& part : sub) {
            Node* next = k->FindSub(part);
            if (!next) {
                next = k->AddSub(part);
                changed = true;
            }
            k = next;
        }
        if (changed) disposition = REG_CREATED_NEW_KEY;
        return ERROR_SUCCESS;
    });
    if (rc != ERROR_SUCCESS) return rc;
    if (lpdwDisposition) *lpdwDisposition = disposition;
    *phkResult = NewHandle(std::move(full), samDesired);
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY hKey) {
    if (hKey == HKEY_CURRENT_USER) return ERROR_SUCCESS;
    Store& st = TheStore();
    std::lock_guard<std::mutex> lk(st.mutex);
    // Erasing first proves the pointer was a live handle, so a second close returns an error and
    // does not delete twice.
    if (!hKey || !st.handles.erase(hKey)) return ERROR_INVALID_HANDLE;
    delete hKey;
    return ERROR_SUCCESS;
}

// A null lpData asks for the size alone. A buffer that is too small gets the needed size and
// ERROR_MORE_DATA, with nothing copied; the type is set in both cases.
LONG RegQueryValueEx(HKEY hKey, LPCTSTR lpValueName, LPDWORD, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
    Path path;
    REGSAM sam = 0;
    if (!Resolve(hKey, path, sam)) return ERROR_INVALID_HANDLE;
    if (!(sam & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
    if (lpData && !lpcbData) return ERROR_INVALID_PARAMETER;
    const auto root = CurrentRoot();
    const Node* k = FindKey(const_cast<Node*>(root.get()), path);
    if (!k) return ERROR_KEY_DELETED;
    // Null and "" both mean the default value.
    const Value* v = k->FindValue(lpValueName ? lpValueName : "");
    if (!v) return ERROR_FILE_NOT_FOUND;
    if (lpType) *lpType = v->type;
    const DWORD size = static_cast<DWORD>(v->data.size());
    if (lpData) {
        if (*lpcbData < size) {
            *lpcbData = size;
            return ERROR_MORE_DATA;
        }
        if (size) std::memcpy(lpData, v->data.data(), size);
    }
    if (lpcbData) *lpcbData = size;
    return ERROR_SUCCESS;
}

LONG RegSetValueEx(HKEY hKey, LPCTSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData, DWORD cbData) {
    Path path;
    REGSAM sam = 0;
    if (!Resolve(hKey, path, sam)) return ERROR_INVALID_HANDLE;
    if (!(sam & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
    if ((cbData && !lpData) || cbData > kMaxValueBytes || !ValidValueName(lpValueName)) return ERROR_INVALID_PARAMETER;
    const std::string name = lpValueName ? lpValueName : "";
    std::vector<BYTE> data(lpData, lpData + cbData);
    return Change([&](Node& root, bool& changed) -> LONG {
        Node* k = FindKey(&root, path);
        if (!k) return ERROR_KEY_DELETED;
        if (Value* v = k->FindValue(name)) {
            // Storing the same type and bytes again leaves changed false, so the file is not
            // rewritten.
            if (v->type == dwType && v->data == data) return ERROR_SUCCESS;
            v->type = dwType;
            v->data = data;
        } else {
            k->values.push_back(Value{name, dwType, data});
        }
        changed = true;
        return ERROR_SUCCESS;
    });
}

LONG RegDeleteValue(HKEY hKey, LPCTSTR lpValueName) {
    Path path;
    REGSAM sam = 0;
    if (!Resolve(hKey, path, sam)) return ERROR_INVALID_HANDLE;
    if (!(sam & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
    const std::string name = lpValueName ? lpValueName : "";
    {
        // An early look that answers for a missing value without taking the lock. The edit below
        // checks again, since the file may have changed in between.
        const auto root = CurrentRoot();
        const Node* k = FindKey(const_cast<Node*>(root.get()), path);
        if (!k) return ERROR_KEY_DELETED;
        if (!k->FindValue(name)) return ERROR_FILE_NOT_FOUND;
    }
    return Change([&](Node& root, bool& changed) -> LONG {
        Node* k = FindKey(&root, path);
        if (!k) return ERROR_KEY_DELETED;
        for (auto it = k->values.begin(); it != k->values.end(); ++it)
            if (AfxEqualNoCaseAscii(it->name, name)) {
                k->values.erase(it);
                changed = true;
                return ERROR_SUCCESS;
            }
        return ERROR_FILE_NOT_FOUND;
    });
}

namespace {
// Shared by both delete calls. Without tree a subkey must be named and may have no subkeys of its
// own. With tree and no subkey, the key behind the handle is emptied but stays in place.
LONG DeleteKeyImpl(HKEY hKey, LPCTSTR lpSubKey, bool tree) {
    Path base;
    REGSAM sam = 0;
    if (!Resolve(hKey, base, sam)) return ERROR_INVALID_HANDLE;
    Path sub;
    if (const LONG rc = SplitSubKey(lpSubKey, sub); rc != ERROR_SUCCESS) return rc;
    if (sub.empty() && !tree) return ERROR_INVALID_PARAMETER;
    Path full = base;
    full.insert(full.end(), sub.begin(), sub.end());
    {
        const auto root = CurrentRoot();
        const Node* k = FindKey(const_cast<Node*>(root.get()), full);
        // Equal lengths mean no subkey was named, so it is the handle's own key that is gone.
        if (!k) return base.size() == full.size() ? ERROR_KEY_DELETED : ERROR_FILE_NOT_FOUND;
        if (!tree && !k->subkeys.empty()) return ERROR_ACCESS_DENIED;
        // Already empty, so there is no need to take the lock.
        if (tree && sub.empty() && k->subkeys.empty() && k->values.empty()) return ERROR_SUCCESS;
    }
    return Change([&](Node& root, bool& changed) -> LONG {
        if (sub.empty()) {  // empty the key itself
            Node* k = FindKey(&root, full);
            if (!k) return ERROR_KEY_DELETED;
            changed = !k->subkeys.empty() || !k->values.empty();
            k->subkeys.clear();
            k->values.clear();
            return ERROR_SUCCESS;
        }
        // sub is not empty here, so full has a last part to leave off.
        Path parentPath(full.begin(), full.end() - 1);
        Node* parent = FindKey(&root, parentPath);
        Node* k = parent ? parent->FindSub(full.back()) : nullptr;
        if (!k) return ERROR_FILE_NOT_FOUND;
        if (!tree && !k->subkeys.empty()) return ERROR_ACCESS_DENIED;
        parent->RemoveSub(full.back());
        changed = true;
        return ERROR_SUCCESS;
    });
}
}  // namespace

LONG RegDeleteKey(HKEY hKey, LPCTSTR lpSubKey) { return DeleteKeyImpl(hKey, lpSubKey, false); }
LONG RegDeleteTree(HKEY hKey, LPCTSTR lpSubKey) { return DeleteKeyImpl(hKey, lpSubKey, true); }

// Enumerates by position in the sorted list. The list can shift between calls: after deleting
// entry 0, the next key is at 0 again, so a loop that deletes should not advance its index.
LONG RegEnumKeyEx(HKEY hKey, DWORD dwIndex, LPTSTR lpName, LPDWORD lpcchName, LPDWORD, LPTSTR lpClass, LPDWORD lpcchClass,
                  void*) {
    Path path;
    REGSAM sam = 0;
    if (!Resolve(hKey, path, sam)) return ERROR_INVALID_HANDLE;
    if (!(sam & KEY_ENUMERATE_SUB_KEYS)) return ERROR_ACCESS_DENIED;
    if (!lpName || !lpcchName) return ERROR_INVALID_PARAMETER;
    const auto root = CurrentRoot();
    const Node* k = FindKey(const_cast<Node*>(root.get()), path);
    if (!k) return ERROR_KEY_DELETED;
    if (dwIndex >= k->subkeys.size()) return ERROR_NO_MORE_ITEMS;
    const std::string& name = k->subkeys[dwIndex]->name;
    // The size passed in counts the closing zero, the size handed back does not: "Fonts" needs 6
    // and returns 5. When the buffer is too small the size is left as it was.
    if (name.size() + 1 > *lpcchName) return ERROR_MORE_DATA;
    std::memcpy(lpName, name.c_str(), name.size() + 1);
    *lpcchName = static_cast<DWORD>(name.size());
    if (lpClass && lpcchClass && *lpcchClass) *lpClass = 0;
    if (lpcchClass) *lpcchClass = 0;
    return ERROR_SUCCESS;
}

// Values come in the order they were first written. The name is copied before the data is checked,
// so after ERROR_MORE_DATA for the data the name, its length and the type are already filled in.
LONG RegEnumValue(HKEY hKey, DWORD dwIndex, LPTSTR lpValueName, LPDWORD lpcchValueName, LPDWORD, LPDWORD lpType, LPBYTE lpData,
                  LPDWORD lpcbData) {
    Path path;
    REGSAM sam = 0;
    if (!Resolve(hKey, path, sam)) return ERROR_INVALID_HANDLE;
    if (!(sam & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
    if (!lpValueName || !lpcchValueName || (lpData && !lpcbData)) return ERROR_INVALID_PARAMETER;
    const auto root = CurrentRoot();
    const Node* k = FindKey(const_cast<Node*>(root.get()), path);
    if (!k) return ERROR_KEY_DELETED;
    if (dwIndex >= k->values.size()) return ERROR_NO_MORE_ITEMS;
    const Value& v = k->values[dwIndex];
    if (v.name.size() + 1 > *lpcchValueName) return ERROR_MORE_DATA;
    std::memcpy(lpValueName, v.name.c_str(), v.name.size() + 1);
    *lpcchValueName = static_cast<DWORD>(v.name.size());
    if (lpType) *lpType = v.type;
    const DWORD size = static_cast<DWORD>(v.data.size());
    if (lpData) {
        if (*lpcbData < size) {
            *lpcbData = size;
            return ERROR_MORE_DATA;
        }
        if (size) std::memcpy(lpData, v.data.data(), size);
    }
    if (lpcbData) *lpcbData = size;
    return ERROR_SUCCESS;
}

// Nothing waits to be flushed, because Change writes the file before it returns; only the handle
// is checked.
LONG RegFlushKey(HKEY hKey) {
    Path path;
    REGSAM sam = 0;
    return Resolve(hKey, path, sam) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

// ---------------------------------------------------------------------------------------------
// CRegKey

CRegKey& CRegKey::operator=(CRegKey&& other) noexcept {
    // On self-assignment Close would release the very handle that is to be kept.
    if (this != &other) {
        Close();
        m_hKey = other.Detach();
    }
    return *this;
}

// The old handle is closed only after the new one is open. A failure leaves the object as it was,
// and its own handle may serve as the parent.
LONG CRegKey::Open(HKEY hKeyParent, LPCTSTR lpszKeyName, REGSAM samDesired) {
    HKEY h = nullptr;
    const LONG rc = RegOpenKeyEx(hKeyParent, lpszKeyName, 0, samDesired, &h);
    if (rc == ERROR_SUCCESS) {
        Close();
        m_hKey = h;
    }
    return rc;
}

LONG CRegKey::Create(HKEY hKeyParent, LPCTSTR lpszKeyName, REGSAM samDesired, LPDWORD lpdwDisposition) {
    HKEY h = nullptr;
    const LONG rc = RegCreateKeyEx(hKeyParent, lpszKeyName, 0, nullptr, REG_OPTION_NON_VOLATILE, samDesired, nullptr, &h,
                                   lpdwDisposition);
    if (rc == ERROR_SUCCESS) {
        Close();
        m_hKey = h;
    }
    return rc;
}

LONG CRegKey::Close() {
    LONG rc = ERROR_SUCCESS;
    if (m_hKey) {
        rc = RegCloseKey(m_hKey);
        m_hKey = nullptr;
    }
    return rc;
}

// Hands the handle to the caller, who must then close it.
HKEY CRegKey::Detach() {
    HKEY h = m_hKey;
    m_hKey = nullptr;
    return h;
}

LONG CRegKey::QueryValue(LPCTSTR pszValueName, DWORD* pdwType, void* pData, ULONG* pnBytes) const {
    return RegQueryValueEx(m_hKey, pszValueName, nullptr, pdwType, static_cast<LPBYTE>(pData), pnBytes);
}

// Asks for type and size first, so that another kind of value gives ERROR_INVALID_DATATYPE and not
// a size error. Both are tested again after the second call, as the value may have changed;
// dwValue is written only on success.
LONG CRegKey::QueryDWORDValue(LPCTSTR pszValueName, DWORD& dwValue) const {
    DWORD type = 0, size = 0;
    LONG rc = RegQueryValueEx(m_hKey, pszValueName, nullptr, &type, nullptr, &size);
    if (rc != ERROR_SUCCESS) return rc;
    if (type != REG_DWORD || size != sizeof(DWORD)) return ERROR_INVALID_DATATYPE;
    DWORD v = 0;
    size = sizeof v;
    rc = RegQueryValueEx(m_hKey, pszValueName, nullptr, &type, reinterpret_cast<LPBYTE>(&v), &size);
    if (rc != ERROR_SUCCESS) return rc;
    if (type != REG_DWORD || size != sizeof(DWORD)) return ERROR_INVALID_DATATYPE;
    dwValue = v;
    return ERROR_SUCCESS;
}

LONG CRegKey::QueryStringValue(LPCTSTR pszValueName, CString& strValue) const {
    std::vector<BYTE> data;
    DWORD type = 0;
    for (int attempt = 0; attempt < 4; ++attempt) {  // the value may change between the two calls
        DWORD size = 0;
        LONG rc = RegQueryValueEx(m_hKey, pszValueName, nullptr, &type, nullptr, &size);
        if (rc != ERROR_SUCCESS) return rc;
        if (type != REG_SZ && type != REG_EXPAND_SZ) return ERROR_INVALID_DATATYPE;
        data.resize(size);
        rc = RegQueryValueEx(m_hKey, pszValueName, nullptr, &type, data.data(), &size);
        // The value grew since its size was asked, so the size is asked again, four tries at most.
        if (rc == ERROR_MORE_DATA) continue;
        if (rc != ERROR_SUCCESS) return rc;
        if (type != REG_SZ && type != REG_EXPAND_SZ) return ERROR_INVALID_DATATYPE;
        data.resize(size);
        // Text ends at the first zero, or at the end of the data when none was stored: 41 42 00 43
        // gives "AB".
        const auto zero = std::find(data.begin(), data.end(), BYTE(0));
        strValue = CString(reinterpret_cast<const char*>(data.data()), static_cast<int>(zero - data.begin()));
        return ERROR_SUCCESS;
    }
    return ERROR_MORE_DATA;
}

// Same two-step read with retries as QueryStringValue, but the bytes are returned whole, zeros
// included. out is left alone on failure.
LONG CRegKey::QueryBinaryValue(LPCTSTR pszValueName, std::vector<BYTE>& out) const {
    std::vector<BYTE> data;
    DWORD type = 0;
    for (int attempt = 0; attempt < 4; ++attempt) {
        DWORD size = 0;
        LONG rc = RegQueryValueEx(m_hKey, pszValueName, nullptr, &type, nullptr, &size);
        if (rc != ERROR_SUCCESS) return rc;
        if (type != REG_BINARY) return ERROR_INVALID_DATATYPE;
        data.resize(size);
        rc = RegQueryValueEx(m_hKey, pszValueName, nullptr, &type, data.data(), &size);
        if (rc == ERROR_MORE_DATA) continue;
        if (rc != ERROR_SUCCESS) return rc;
        if (type != REG_BINARY) return ERROR_INVALID_DATATYPE;
        data.resize(size);
        out = std::move(data);
        return ERROR_SUCCESS;
    }
    return ERROR_MORE_DATA;
}

LONG CRegKey::SetValue(LPCTSTR pszValueName, DWORD dwType, const void* pData, ULONG nBytes) {
    return RegSetValueEx(m_hKey, pszValueName, 0, dwType, static_cast<const BYTE*>(pData), nBytes);
}

LONG CRegKey::SetDWORDValue(LPCTSTR pszValueName, DWORD dwValue) {
    // Lowest byte first, matching ParseData and WriteKey: 0x12345678 is stored as 78 56 34 12.
    // QueryDWORDValue copies these bytes straight into a DWORD, which fits a little-endian
    // machine.
    const BYTE b[4] = {static_cast<BYTE>(dwValue), static_cast<BYTE>(dwValue >> 8), static_cast<BYTE>(dwValue >> 16),
                       static_cast<BYTE>(dwValue >> 24)};
    return SetValue(pszValueName, REG_DWORD, b, 4);
}

LONG CRegKey::SetStringValue(LPCTSTR pszValueName, LPCTSTR pszValue) {
    if (!pszValue) return ERROR_INVALID_PARAMETER;
    // The closing zero is stored too; IsPlainText needs it to write the value as quoted text.
    return SetValue(pszValueName, REG_SZ, pszValue, static_cast<ULONG>(std::strlen(pszValue) + 1));
}

LONG CRegKey::SetBinaryValue(LPCTSTR pszValueName, const void* pData, ULONG nBytes) {
    return SetValue(pszValueName, REG_BINARY, pData, nBytes);
}

LONG CRegKey::DeleteValue(LPCTSTR lpszValue) { return RegDeleteValue(m_hKey, lpszValue); }
LONG CRegKey::DeleteSubKey(LPCTSTR lpszSubKey) { return RegDeleteKey(m_hKey, lpszSubKey); }
LONG CRegKey::RecurseDeleteKey(LPCTSTR lpszKey) {
    // An empty name would make RegDeleteTree clear the key this object has open, so it is refused
    // here.
    if (!lpszKey || !*lpszKey) return ERROR_INVALID_PARAMETER;
    return RegDeleteTree(m_hKey, lpszKey);
}
