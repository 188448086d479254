/*
 * Keeps one process-wide table of spelling sessions, each holding a hunspell dictionary and an
 * ordered list of word lexicons that other sessions may share. Opening a session picks or loads
 * the dictionary and attaches the listed lexicons. A check asks the lexicons first, then the
 * session's options, then the dictionary, while a suggestion request gathers scored candidates
 * from several sources and sorts them. Edits go through one routine that rewrites the lexicon's
 * file before memory changes. The exported calls take the engine's mutex, which is not recursive,
 * so the helpers expect it to be held and must not call back into an exported function that locks.
 */
#include "spell/SpellEngine.h"

#include "afx/codepage.h"
#include "afx/file.h"
#include "afx/path.h"

#include <hunspell/hunspell.hxx>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

constexpr int kMaxSessions = 64;
constexpr std::size_t kMaxLexFileBytes = 16u * 1024u * 1024u;
constexpr std::size_t kMaxCheckedWordBytes = 100;  // hunspell's own word limit
// Bounds the sound-alike and word-splitting searches, which do a dictionary look-up for each
// variant or split point and so grow quickly with the word's length.
constexpr std::size_t kMaxSuggestWordBytes = 40;

// The phonetic bit is absent, so sound-alike suggestions appear only after a session switches them
// on.
constexpr SSCE_U32 kDefaultOptions = SSCE_CASE_SENSITIVE_OPT | SSCE_IGNORE_MIXED_DIGITS_OPT |
                                     SSCE_REPORT_DOUBLED_WORD_OPT | SSCE_SPLIT_WORDS_OPT |
                                     SSCE_TYPOGRAPHICAL_SUGGESTIONS_OPT;

// The parser accepts a change entry without another word and an ignore entry with one, so code
// reading entries must not assume that action and other word agree. SSCE_AddToLex is stricter.
struct LexEntry {
    std::string word;
    char action = 'i';
    std::string other;
};

// Held by shared_ptr from each session that has it open, so an edit made through one session shows
// in the others at once.
struct Lexicon {
    std::string path;
    std::vector<LexEntry> entries;
    // Not stored in the file: a lexicon loaded from disk reports this default, and only one made
    // by SSCE_CreateLex carries the caller's value.
    SSCE_S16 lang = SSCE_AMER_ENGLISH_LANG;
    // Entries by their lower-case word (ASCII letters folded), in file order; rebuilt on the
    // first look-up after the entries changed (version).
    std::uint64_t version = 0;
    // Starts at the largest value so that it differs from version 0 and the first look-up builds
    // the index.
    std::uint64_t indexedVersion = ~std::uint64_t(0);
    std::unordered_map<std::string, std::vector<std::uint32_t>> byLower;
};

struct Session {
    SSCE_U32 options = kDefaultOptions;
    // Keeps the dictionary the session was opened with; changing the main dictionary paths later
    // does not touch it.
    std::shared_ptr<Hunspell> main;
    bool utf8 = true;
    // The dictionary's affix file declares no KEEPCASE or FORBIDDENWORD flag, so hunspell
    // accepts the all-capitals form of a word whenever it accepts any case form of it.
    bool plainCase = false;
    // Position decides precedence in FindEntry, while the number in each pair is only a handle and
    // need not follow the position.
    std::vector<std::pair<SSCE_S16, std::shared_ptr<Lexicon>>> lexicons;  // in opening order
};

constexpr const char* kDefaultAff = "/usr/share/hunspell/en_US.aff";
constexpr const char* kDefaultDic = "/usr/share/hunspell/en_US.dic";

struct Engine {
    // Guards everything below as well as the contents of the sessions and lexicons reached from
    // here.
    std::mutex mutex;
    std::map<SSCE_S16, Session> sessions;
    // A lexicon file is loaded once and shared by every session that opens it.
    std::map<std::string, std::weak_ptr<Lexicon>> loaded;
    // Loaded dictionaries stay here for the life of the process, keyed by the pair of paths, so a
    // dictionary file changed on disk under the same name is not read again.
    std::map<std::pair<std::string, std::string>, std::shared_ptr<Hunspell>> dictionaries;
    std::map<std::pair<std::string, std::string>, bool> plainCase;
    std::string affPath = kDefaultAff;
    std::string dicPath = kDefaultDic;
    SSCE_S16 autoCorrect = 1;
    SSCE_S16 minSuggestDepth = 50;
    std::string userLexFiles;
    std::string mainLexFiles;
};

// The language makes the first initialisation of a function-local static thread-safe, which
// matters because the mutex itself lives inside the object.
Engine& E() {
    static Engine* engine = new Engine;  // lives to process end; sessions may outlive statics
    return *engine;
}

// ASCII bytes are the same in Windows-1252 and UTF-8, so ToDict can skip the conversion for such
// words.
bool IsAscii(const std::string& w) {
    return std::all_of(w.begin(), w.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Words reach a UTF-8 dictionary as UTF-8; a suggestion the code page cannot hold is dropped.
std::string ToDict(const Session& s, const std::string& w) { return s.utf8 && !IsAscii(w) ? AfxUtf8From1252(w) : w; }
// Returns false when the text has no Windows-1252 form, and the caller must then drop it. For a
// dictionary in another encoding the bytes pass through unchanged.
bool FromDict(const Session& s, const std::string& w, std::string& out) {
    if (s.utf8) return Afx1252FromUtf8(w, out);
    out = w;
    return true;
}

// ---- case helpers (ASCII letters, as the suite's strings do) -------------------------------------

bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
// Bytes from 0xC0 up count as letters but are neither upper nor lower here, since the case helpers
// fold ASCII only. A word starting with an accented capital therefore has a first letter but is
// not seen as capitalised.
bool IsLetter(char c) { return IsUpper(c) || IsLower(c) || static_cast<unsigned char>(c) >= 0xC0; }
char Lower(char c) { return IsUpper(c) ? static_cast<char>(c - 'A' + 'a') : c; }
char Upper(char c) { return IsLower(c) ? static_cast<char>(c - 'a' + 'A') : c; }
std::string LowerAll(std::string s) { for (char& c : s) c = Lower(c); return s; }
std::string UpperAll(std::string s) { for (char& c : s) c = Upper(c); return s; }
// Raises the first letter, not the first byte, and leaves the rest alone: "'tis" becomes "'Tis".
// If the first letter is an accented one, nothing changes, because the loop stops there.
std::string Capitalize(std::string s) {
    for (char& c : s)
        if (IsLetter(c)) { c = Upper(c); break; }
    return s;
}

bool HasLetter(const std::string& s) { return std::any_of(s.begin(), s.end(), IsLetter); }
bool HasDigit(const std::string& s) {
    return std::any_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}
int CountUpper(const std::string& s) { return static_cast<int>(std::count_if(s.begin(), s.end(), IsUpper)); }
int CountLower(const std::string& s) { return static_cast<int>(std::count_if(s.begin(), s.end(), IsLower)); }
int FirstLetter(const std::string& s) {
    for (std::size_t i = 0; i < s.size(); ++i)
        if (IsLetter(s[i])) return static_cast<int>(i);
    return -1;
}
// Digits and punctuation do not matter, so "B2" and the single letter "I" are both all capitals.
bool IsAllCaps(const std::string& s) { return CountUpper(s) > 0 && CountLower(s) == 0; }
// The first letter must be the only capital: "Hello" and "I" pass, "McDonald" does not.
bool IsCapitalized(const std::string& s) {
    int f = FirstLetter(s);
    return f >= 0 && IsUpper(s[f]) && CountUpper(s) == 1;
}
// Needs a lower-case letter and a capital after the first letter: "iPhone" and "McDonald" are
// mixed, "Hello" and "USA" are not.
bool IsMixedCase(const std::string& s) {
    int f = FirstLetter(s);
    if (f < 0 || CountLower(s) == 0) return false;
    for (std::size_t i = f + 1; i < s.size(); ++i)
        if (IsUpper(s[i])) return true;
    return false;
}

// The other word in the checked word's case pattern.
std::string ApplyCase(const std::string& model, const std::string& text) {
    // A single capital is too little to mean all capitals. The model "TEH" turns "the" into "THE",
    // but the model "A" turns it into "The" through the capitalised branch below.
    if (IsAllCaps(model) && CountUpper(model) > 1) return UpperAll(text);
    int f = FirstLetter(model);
    if (f >= 0 && IsUpper(model[f])) return Capitalize(text);
    return text;
}

// An entry stands for the word itself, its capitalised and its all-caps form; without case
// sensitivity for any case.
bool LexMatch(const std::string& entry, const std::string& word, bool caseSensitive) {
    if (entry == word) return true;
    // Folding ASCII case never changes the number of bytes, so words of different length cannot
    // match in any case form.
    if (entry.size() != word.size()) return false;
    if (!caseSensitive) return LowerAll(entry) == LowerAll(word);
    // With case sensitivity the match runs one way: the entry "paris" covers "Paris" and "PARIS",
    // but the entry "Paris" does not cover "paris".
    if (IsAllCaps(word) && UpperAll(entry) == word) return true;
    return Capitalize(entry) == word;
}

// Letters to insert, delete, change or swap (neighbours), ignoring case.
int EditDistance(const std::string& a0, const std::string& b0) {
    const std::string a = LowerAll(a0), b = LowerAll(b0);
    const std::size_t n = a.size(), m = b.size();
    // d[i][j] is the cost of turning the first i bytes of a into the first j bytes of b. The first
    // row and column are pure insertions and deletions. Words are in Windows-1252, so one byte is
    // one character.
    std::vector<std::vector<int>> d(n + 1, std::vector<int>(m + 1));
    for (std::size_t i = 0; i <= n; ++i) d[i][0] = static_cast<int>(i);
    for (std::size_t j = 0; j <= m; ++j) d[0][j] = static_cast<int>(j);
    for (std::size_t i = 1; i <= n; ++i)
        for (std::size_t j = 1; j <= m; ++j) {
            int cost = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            // Two swapped neighbours cost 1 instead of two changes. For "teh" and "the" at i = j =
            // 3, the "eh" and "he" cross over, so the result is d[1][1] + 1 = 1.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[n][m];
}

// A null buffer or a size of 0 or less is ignored, so optional outputs need no test at the call.
// Callers also pass "" before their checks so that an error return leaves an empty string rather
// than old contents.
void CopyOut(const std::string& text, SSCE_CHAR* buf, int bufSz) {
    if (!buf || bufSz <= 0) return;
    std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(bufSz - 1));
    std::memcpy(buf, text.data(), n);
    buf[n] = '\0';
}

// ---- lexicon files -------------------------------------------------------------------------------

bool ValidLexText(const std::string& s) {
    // These bytes would break the file format: a tab separates fields, line ends separate entries,
    // and ParseLex rejects a zero byte.
    return std::none_of(s.begin(), s.end(), [](char c) { return c == '\t' || c == '\r' || c == '\n' || c == '\0'; });
}

// Takes an int so that a 16-bit action is tested before it is narrowed to char; 0x0161 would
// otherwise be cut to 'a'.
bool IsAction(int a) { return a == 'a' || a == 'A' || a == 'c' || a == 'C' || a == 'i' || a == 'e'; }
bool IsChangeAction(int a) { return a == 'a' || a == 'A' || a == 'c' || a == 'C'; }

// The same text goes into the file and into SSCE_GetLex, and SSCE_GetLexInfo measures it, so the
// size reported and the bytes delivered agree. The action letter is written even for plain ignore
// entries.
std::string EntryText(const LexEntry& e) {
    std::string t = e.word + '\t' + e.action;
    if (!e.other.empty()) t += '\t' + e.other;
    return t;
}

// Appends to out and stops at the first bad line, leaving the earlier entries in place, so callers
// must discard out on an error. Blank lines are skipped, CRLF line ends and a last line without a
// line end are accepted, and duplicates are kept.
SSCE_S16 ParseLex(const std::string& bytes, std::vector<LexEntry>& out) {
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t end = bytes.find('\n', pos);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (line.find('\0') != std::string::npos || line.find('\r') != std::string::npos)
            return SSCE_LEX_FORMAT_ERR;
        LexEntry e;
        std::size_t t1 = line.find('\t');
        // With no tab, t1 is npos and the whole line becomes the word, keeping the default action
        // 'i'.
        e.word = line.substr(0, t1);
        if (e.word.empty()) return SSCE_LEX_FORMAT_ERR;
        if (t1 != std::string::npos) {
            std::size_t t2 = line.find('\t', t1 + 1);
            // For "teh", tab, "a", tab, "the" the tabs are at 3 and 5, so the action is 5 - 3 - 1
            // = 1 byte long and the other word starts at 6.
            std::string action = line.substr(t1 + 1, t2 == std::string::npos ? std::string::npos : t2 - t1 - 1);
            if (action.size() != 1 || !IsAction(action[0])) return SSCE_LEX_FORMAT_ERR;
            e.action = action[0];
            if (t2 != std::string::npos) {
                e.other = line.substr(t2 + 1);
                if (e.other.find('\t') != std::string::npos) return SSCE_LEX_FORMAT_ERR;
            }
        }
        out.push_back(std::move(e));
    }
    return 0;
}

SSCE_S16 LoadLex(const std::string& path, std::vector<LexEntry>& out) {
    struct stat st {};
    // A missing file must be told apart from an unreadable one: ChangeLex recreates the first from
    // memory but refuses to overwrite the second.
    if (AfxStat(path.c_str(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? SSCE_FILE_NOT_FOUND_ERR : SSCE_FILE_READ_ERR;
    // Tested before opening, since opening a pipe for reading could block while the engine's mutex
    // is held.
    if (!S_ISREG(st.st_mode)) return SSCE_FILE_READ_ERR;
    if (static_cast<std::size_t>(st.st_size) > kMaxLexFileBytes) return SSCE_LEX_FORMAT_ERR;
    const int fd = AfxOpen(path.c_str(), O_RDONLY);
    // Once fdopen succeeds the stream owns the descriptor and fclose closes it; only when fdopen
    // fails must the descriptor be closed by hand.
    std::FILE* f = fd >= 0 ? ::fdopen(fd, "rb") : nullptr;
    if (!f) {
        if (fd >= 0) ::close(fd);
        return SSCE_FILE_READ_ERR;
    }
    std::string bytes;
    char buf[8192];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        bytes.append(buf, n);
        // The size is tested again while reading because the file may have grown since the stat
        // call.
        if (bytes.size() > kMaxLexFileBytes) { std::fclose(f); return SSCE_LEX_FORMAT_ERR; }
    }
    // fread returns 0 both at the end and on an error, so the error flag decides, and it must be
    // read before the stream is closed.
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) return SSCE_FILE_READ_ERR;
    return ParseLex(bytes, out);
}

bool SaveLex(const Lexicon& lex) {
    std::string bytes;
    for (const LexEntry& e : lex.entries) bytes += EntryText(e) + '\n';
    return AfxWriteFileAtomic(lex.path.c_str(), bytes.data(), bytes.size());
}

// Applies one change to a lexicon file that other programs may change too: under a lock on
// "<file>.lock" the file is read again, the change is made to what it holds now, and the result
// is written atomically. Memory follows only when the write succeeded; a file that no longer
// reads is left alone.
template <class Change>
SSCE_S16 ChangeLex(Lexicon& lex, Change change) {
    const CExclusiveLock lock((lex.path + ".lock").c_str());
    if (!lock.Held()) return SSCE_FILE_WRITE_ERR;
    std::vector<LexEntry> entries;
    SSCE_S16 rc = LoadLex(lex.path, entries);
    // A file that has vanished is rebuilt from the entries in memory, so the change still applies
    // to the full lexicon.
    if (rc == SSCE_FILE_NOT_FOUND_ERR) {
        entries = lex.entries;
        rc = 0;
    }
    if (rc == 0) rc = change(entries);
    if (rc == 0) {
        // The new state is built and saved as a separate object, so lex keeps its old entries if
        // the write fails. On success lex also takes over whatever other programs had added to the
        // file.
        Lexicon next;
        next.path = lex.path;
        next.entries = std::move(entries);
        next.lang = lex.lang;
        if (SaveLex(next)) {
            lex.entries = std::move(next.entries);
            // Marks byLower as stale. Without this step EntriesLike would hand out positions in
            // the old vector, which may lie past the end of the new one.
            ++lex.version;
        } else
            rc = SSCE_FILE_WRITE_ERR;
    }
    return rc;
}

// One spelling per file: "\" as "/", repeated separators as one.
std::string KeyOf(const char* path) {
    std::string p = AfxNormalizePath(path).GetString();
    std::string out;
    for (char c : p)
        if (!(c == '/' && !out.empty() && out.back() == '/')) out += c;
    return out;
}

// ---- sessions ------------------------------------------------------------------------------------

Session* FindSession(SSCE_S16 sid) {
    // The pointer leads into the map and stays valid until that session is erased; adding other
    // sessions does not move it.
    auto it = E().sessions.find(sid);
    return it == E().sessions.end() ? nullptr : &it->second;
}

std::shared_ptr<Lexicon> FindLex(Session& s, SSCE_S16 lexId) {
    for (auto& [id, lex] : s.lexicons)
        if (id == lexId) return lex;
    return nullptr;
}

SSCE_S16 AttachLex(Session& s, std::shared_ptr<Lexicon> lex) {
    // Ids are the lowest free number, but a new lexicon goes to the end of the list. After closing
    // id 0 of 0, 1 and 2, the next one opened gets id 0 yet is searched last.
    if (s.lexicons.size() >= static_cast<std::size_t>(SSCE_MAX_LEX_PER_SESSION)) return SSCE_TOO_MANY_LEXICONS_ERR;
    SSCE_S16 id = 0;
    while (FindLex(s, id)) ++id;
    s.lexicons.emplace_back(id, std::move(lex));
    return id;
}

SSCE_S16 OpenLexLocked(Session& s, const char* fileName) {
    std::string key = KeyOf(fileName);
    auto it = E().loaded.find(key);
    // The weak pointer yields nothing once the last session using the file has closed it, and the
    // file is then read again. While any session still holds it, opening it again shares the copy
    // in memory without reading the disk.
    std::shared_ptr<Lexicon> lex = it == E().loaded.end() ? nullptr : it->second.lock();
    if (!lex) {
        auto fresh = std::make_shared<Lexicon>();
        fresh->path = key;
        SSCE_S16 rc = LoadLex(key, fresh->entries);
        if (rc < 0) return rc;
        lex = fresh;
        // Registered only after a successful load, so a file that failed is tried afresh next
        // time.
        E().loaded[key] = lex;
    }
    return AttachLex(s, lex);
}

// Empty names are skipped, so "a;;b" opens two files. The result of each open is ignored: a listed
// file that cannot be loaded does not stop the session from opening.
void OpenListedLexicons(Session& s, const std::string& list) {
    std::size_t pos = 0;
    while (pos <= list.size()) {
        std::size_t end = list.find(';', pos);
        if (end == std::string::npos) end = list.size();
        std::string name = list.substr(pos, end - pos);
        if (!name.empty()) OpenLexLocked(s, name.c_str());
        pos = end + 1;
    }
}

// TRUE when the affix file declares neither KEEPCASE nor FORBIDDENWORD: the only two flags that
// let hunspell accept a capitalised or lower-case form while it refuses the all-capitals form.
bool AffixesKeepPlainCase(const std::string& affFs) {
    FILE* f = std::fopen(affFs.c_str(), "rb");
    // False is the cautious answer: it only makes CheckOne try each case form instead of taking
    // its shortcut.
    if (!f) return false;
    bool plain = true;
    char line[512];
    while (plain && std::fgets(line, sizeof line, f)) {
        const char* p = line;
        while (*p == ' ' || *p == '\t') ++p;
        if (std::strncmp(p, "KEEPCASE", 8) == 0 || std::strncmp(p, "FORBIDDENWORD", 13) == 0) plain = false;
    }
    std::fclose(f);
    return plain;
}

std::shared_ptr<Hunspell> MainDictionary() {
    Engine& e = E();
    auto key = std::make_pair(e.affPath, e.dicPath);
    auto it = e.dictionaries.find(key);
    if (it != e.dictionaries.end()) return it->second;
    std::string aff, dic;
    if (!AfxPathToFs(e.affPath.c_str(), aff) || !AfxPathToFs(e.dicPath.c_str(), dic)) return nullptr;
    // Hunspell's constructor does not report a missing file, so both are opened first to turn that
    // case into an error. A failure is not cached, and the next session tries again.
    for (const std::string& p : {aff, dic}) {
        const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return nullptr;
        ::close(fd);
    }
    auto dict = std::make_shared<Hunspell>(aff.c_str(), dic.c_str());
    e.dictionaries[key] = dict;
    e.plainCase[key] = AffixesKeepPlainCase(aff);
    return dict;
}

bool MainAccepts(Session& s, const std::string& word) {
    if (word.empty() || word.size() > kMaxCheckedWordBytes) return false;
    return s.main->spell(ToDict(s, word));
}

// The argument must already be folded by LowerAll, as the keys are. The positions returned refer
// to lex.entries and hold only until the entries change.
const std::vector<std::uint32_t>* EntriesLike(Lexicon& lex, const std::string& lower) {
    if (lex.indexedVersion != lex.version) {
        lex.byLower.clear();
        for (std::size_t i = 0; i < lex.entries.size(); ++i)
            lex.byLower[LowerAll(lex.entries[i].word)].push_back(static_cast<std::uint32_t>(i));
        lex.indexedVersion = lex.version;
    }
    auto it = lex.byLower.find(lower);
    return it == lex.byLower.end() ? nullptr : &it->second;
}

// Lexicons are asked in opening order and the first with any match wins, so "paris" in an earlier
// one answers for "Paris" before an exact "Paris" in a later one. With skipAutoChange the
// auto-change entries are passed over and a later entry may answer. The pointer returned leads
// into the lexicon and must not outlive the lock or an edit.
const LexEntry* FindEntry(Session& s, const std::string& word, bool skipAutoChange) {
    bool caseSensitive = (s.options & SSCE_CASE_SENSITIVE_OPT) != 0;
    // Every entry that can match has the same letters apart from case.
    const std::string lower = LowerAll(word);
    for (auto& [id, lex] : s.lexicons) {
        if (lex->entries.empty()) continue;
        const std::vector<std::uint32_t>* like = EntriesLike(*lex, lower);
        if (!like) continue;
        // An exact entry wins over a case variant within the same lexicon.
        const LexEntry* variant = nullptr;
        for (std::uint32_t i : *like) {
            const LexEntry& e = lex->entries[i];
            if (skipAutoChange && (e.action == 'a' || e.action == 'A')) continue;
            if (e.word == word) return &e;
            if (!variant && LexMatch(e.word, word, caseSensitive)) variant = &e;
        }
        if (variant) return variant;
    }
    return nullptr;
}

std::string ChangeText(const LexEntry& e, const std::string& word) {
    // For an entry changing "teh" to "the", the word "Teh" gives "The" with 'A' or 'C', and "the"
    // with 'a' or 'c'.
    return (e.action == 'A' || e.action == 'C') ? ApplyCase(word, e.other) : e.other;
}

// Sound-alike spellings tried by phonetic suggestions.
const std::pair<const char*, const char*> kSoundAlikes[] = {
    {"ph", "f"}, {"f", "ph"}, {"gh", "f"}, {"ck", "k"}, {"k", "ck"}, {"c", "k"}, {"k", "c"},
    {"c", "s"}, {"s", "c"}, {"s", "z"}, {"z", "s"}, {"x", "ks"}, {"ks", "x"}, {"kn", "n"},
    {"wr", "r"}, {"wh", "w"}, {"w", "wh"}, {"j", "g"}, {"g", "j"}, {"ee", "ea"}, {"ea", "ee"},
    {"ie", "ei"}, {"ei", "ie"}, {"oo", "u"}, {"u", "oo"}, {"y", "i"}, {"i", "y"}, {"er", "or"},
    {"or", "er"}, {"ar", "er"}, {"er", "ar"}, {"ant", "ent"}, {"ent", "ant"}, {"ance", "ence"},
    {"ence", "ance"}, {"able", "ible"}, {"ible", "able"}, {"tion", "sion"}, {"sion", "tion"},
    {"shun", "tion"}, {"f", "v"}, {"v", "f"}, {"t", "d"}, {"d", "t"}, {"e", "a"}, {"a", "e"},
    {"o", "u"}, {"u", "o"}};

// Each variant replaces one occurrence of one pattern. "cat" gives "kat", "sat", "cad" and "cet".
// Matching uses the lower-case copy but replacing is done in the original, which works because
// both have the same length and keeps the case of the other letters.
std::vector<std::string> SoundAlikeVariants(const std::string& word) {
    std::vector<std::string> out;
    std::string low = LowerAll(word);
    for (const auto& [from, to] : kSoundAlikes) {
        std::size_t flen = std::strlen(from);
        for (std::size_t p = low.find(from); p != std::string::npos; p = low.find(from, p + 1)) {
            std::string v = word;
            v.replace(p, flen, to);
            out.push_back(std::move(v));
        }
    }
    return out;
}

struct Candidate {
    std::string text;
    int score;
};

// The first candidate with a given text wins; a later duplicate is dropped even if its score is
// higher. The order in which sources are tried therefore matters.
void AddCandidate(std::vector<Candidate>& list, const std::string& word, std::string text, int score) {
    if (text.empty() || text == word) return;
    for (const Candidate& c : list)
        if (c.text == text) return;
    list.push_back({std::move(text), std::clamp(score, 1, 100)});
}

}  // namespace

// ---- sessions and options ------------------------------------------------------------------------

SSCE_S16 SSCE_OpenSession() {
    std::lock_guard lock(E().mutex);
    if (E().sessions.size() >= static_cast<std::size_t>(kMaxSessions)) return SSCE_TOO_MANY_SESSIONS_ERR;
    // Fetched before the session is created, so a missing dictionary leaves no half-built session
    // in the table.
    auto dict = MainDictionary();
    if (!dict) return SSCE_MAIN_LEX_ERR;
    SSCE_S16 sid = 0;
    while (FindSession(sid)) ++sid;
    Session& s = E().sessions[sid];
    s.main = dict;
    // MainDictionary filled this entry under the same key when it loaded the dictionary.
    s.plainCase = E().plainCase[std::make_pair(E().affPath, E().dicPath)];
    std::string enc = dict->get_dict_encoding();
    s.utf8 = enc == "UTF-8" || enc == "utf-8" || enc == "UTF8";
    // These come before the user's files, so on a conflict their entries take precedence in
    // FindEntry.
    OpenListedLexicons(s, E().mainLexFiles);
    OpenListedLexicons(s, E().userLexFiles);
    return sid;
}

SSCE_S16 SSCE_CloseSession(SSCE_S16 sid) {
    std::lock_guard lock(E().mutex);
    // Destroying the session releases its lexicons, and those no other session holds are freed.
    // The dictionary stays in the engine's cache.
    if (!E().sessions.erase(sid)) return SSCE_BAD_SESSION_ID_ERR;
    return 0;
}

SSCE_S32 SSCE_SetOption(SSCE_S16 sid, SSCE_U32 opt, SSCE_U32 val) {
    std::lock_guard lock(E().mutex);
    Session* s = FindSession(sid);
    if (!s) return SSCE_BAD_SESSION_ID_ERR;
    // When opt names several bits the previous state is 1 only if all of them were set; with opt 0
    // the answer is 0 and nothing changes.
    SSCE_S32 prev = (s->options & opt) == opt && opt != 0 ? 1 : 0;
    if (val) s->options |= opt;
    else s->options &= ~opt;
    return prev;
}

SSCE_S32 SSCE_GetOption(SSCE_S16 sid, SSCE_U32 opt) {
    std::lock_guard lock(E().mutex);
    Session* s = FindSession(sid);
    if (!s) return SSCE_BAD_SESSION_ID_ERR;
    return (s->options & opt) == opt && opt != 0 ? 1 : 0;
}

SSCE_S16 SSCE_SetAutoCorrect(SSCE_S16 autoCorrect) {
    std::lock_guard lock(E().mutex);
    SSCE_S16 prev = E().autoCorrect;
    // Switched off, checks pass over the auto-change entries, while SSCE_Suggest still offers
    // them.
    E().autoCorrect = autoCorrect ? 1 : 0;
    return prev;
}

SSCE_S16 SSCE_GetAutoCorrect() {
    std::lock_guard lock(E().mutex);
    return E().autoCorrect;
}

SSCE_S16 SSCE_SetMinSuggestDepth(SSCE_S16 depth) {
    std::lock_guard lock(E().mutex);
    SSCE_S16 prev = E().minSuggestDepth;
    E().minSuggestDepth = std::clamp<SSCE_S16>(depth, 0, 100);
    return prev;
}

SSCE_S16 SSCE_GetMinSuggestDepth() {
    std::lock_guard lock(E().mutex);
    return E().minSuggestDepth;
}

SSCE_S16 SSCE_SetUserLexFiles(const SSCE_CHAR* fileList) {
    std::lock_guard lock(E().mutex);
    E().userLexFiles = fileList ? fileList : "";
    return 0;
}

SSCE_S16 SSCE_SetMainLexFiles(const SSCE_CHAR* fileList) {
    std::lock_guard lock(E().mutex);
    E().mainLexFiles = fileList ? fileList : "";
    return 0;
}

// Takes no lock itself, because the setter does and the mutex cannot be locked twice by one
// thread.
void TessSpellResetMainDictionary() { TessSpellSetMainDictionary(kDefaultAff, kDefaultDic); }

void TessSpellSetMainDictionary(const char* affPath, const char* dicPath) {
    std::lock_guard lock(E().mutex);
    // A null path leaves that half of the pair as it was.
    if (affPath) E().affPath = affPath;
    if (dicPath) E().dicPath = dicPath;
}

// ---- lexicons ------------------------------------------------------------------------------------

SSCE_S16 SSCE_OpenLex(SSCE_S16 sid, const SSCE_CHAR* fileName, SSCE_S32 /*memBudget*/) {
    std::lock_guard lock(E().mutex);
    Session* s = FindSession(sid);
    if (!s) return SSCE_BAD_SESSION_ID_ERR;
    if (!fileName || !*fileName) return SSCE_INVALID_ARG_ERR;
    return OpenLexLocked(*s, fileName);
}

SSCE_S16 SSCE_CreateLex(SSCE_S16 sid, const SSCE_CHAR* fileName, SSCE_S16 lang) {
    std::lock_guard lock(E().mutex);
    Session* s = FindSession(sid);
    if (!s) return SSCE_BAD_SESSION_ID_ERR;
    if (!fileName || !*fileName) return SSCE_INVALID_ARG_ERR;
    // Tested before the file is written, so a full session does not leave behind a new file it
    // cannot attach.
    if (s->lexicons.size() >= static_cast<std::size_t>(SSCE_MAX_LEX_PER_SESSION)) return SSCE_TOO_MANY_LEXICONS_ERR;
    std::string key = KeyOf(fileName);
    struct stat st {};
    if (AfxLstat(key.c_str(), &st) == 0) return SSCE_FILE_EXISTS_ERR;
    auto lex = std::make_shared<Lexicon>();
    lex->path = key;
    lex->lang = lang;
    if (!SaveLex(*lex)) return SSCE_FILE_WRITE_ERR;
    E().loaded[key] = lex;
    return AttachLex(*s, lex);
}

SSCE_S16 SSCE_ClearLex(SSCE_S16 sid, SSCE_S16 lexId) {
    std::lock_guard lock(E().mutex);
    Session* s = FindSession(sid);
    if (!s) return SSCE_BAD_SESSION_ID_ERR;
    auto lex = FindLex(*s, lexId);
    if (!lex) return SSCE_BAD_LEX_ID_ERR;
    if (lex->entries.empty()) return 0;
    return ChangeLex(*lex, [](std::vector<LexEntry>& entries) -> SSCE_S16 {
        entries.clear();
        return 0;
    });
}

SSCE_S16 SSCE_CloseLex(SSCE_S16 sid, SSCE_S16 lexId) {
    std::lock_guard lock(E().mutex);
    Session* s = FindSession(sid);
    if (!s) return SSCE_BAD_SESSION_ID_ERR;
    auto it = std::find_if(s->lexicons.begin(), s->lexicons.end(), [&](const auto& p) { return p.first == lexId; });
    if (it == s->lexicons.end()) return SSCE_BAD_LEX_ID_ERR;
    // The ids of the remaining lexicons do not change, and other sessions keep their own hold on
    // this one.
    s->lexicons.erase(it);
    return 0;
}

SSCE_S16 SSCE_AddToLex(SSCE_S16 sid, SSCE_S16 lexId, const SSCE_CHAR* word, SSCE_S16 action,
                       const SSCE_CHAR* otherWord) {
    std::lock_guard lock(E().mutex);
    Session* s = FindSession(sid);
    if (!s) return SSCE_BAD_SESSION_ID_ERR;
    auto lex = FindLex(*s, lexId);
    if (!lex) return SSCE_BAD_LEX_ID_ERR;
    if (!word) return SSCE_INVALID_ARG_ERR;
    if (!IsAction(action)) return SSCE_INVALID_ARG_ERR;
    LexEntry e;
    e.word = word;
    e.action = static_cast<char>(action);
    // An other word passed with an ignore or exclude action is dropped without an error.
    if (IsChangeAction(action) && otherWord) e.other = otherWord;
    if (e.word.empty() || e.word.size() > static_cast<std::size_t>(SSCE_MAX_WORD_LEN) || !ValidLexText(e.word))
        return SSCE_INVALID_WORD_ERR;
    if (e.other.size() > static_cast<std::size_t>(SSCE_MAX_WORD_LEN) || !ValidLexText(e.other))
        return SSCE_INVALID_WORD_ERR;
    if (IsChangeAction(action) && e.other.empty()) return SSCE_INVALID_WORD_ERR;
    // Duplicates are judged by exact bytes, so "Paris" and "paris" can stand side by side. This
    // quick test on memory avoids touching the file; the one inside the change is still needed
    // because another program may have added the word since.
    for (const LexEntry& x : lex->entries)
        if (x.word == e.word) return SSCE_DUPLICATE_WORD_ERR;
    return ChangeLex(*lex, [&](std::vector<LexEntry>& entries) -> SSCE_S16 {
        for (const LexEntry& x : entries)
            if (x.word == e.word) return SSCE_DUPLICATE_WORD_ERR;
        entries.push_back(e);
        return 0;
    });
}

SSCE_S16 SSCE_DelFromLex(SSCE_S16 sid, SSCE_S16 lexId, const SSCE_CHAR* word) {
    std::lock_guard lock(E().mutex);
    Session* s = FindSession(sid);
    if (!s) return SSCE_BAD_SESSION_ID_ERR;
    auto lex = FindLex(*s, lexId);
    if (!lex) return SSCE_BAD_LEX_ID_ERR;
    if (!word) return SSCE_INVALID_ARG_ERR;
    // The search runs on what the file holds now, so a word another program added can be deleted
    // even if memory has not seen it. When the word is absent the error stops ChangeLex before it
    // writes.
    return ChangeLex(*lex, [&](std::vector<LexEntry>& entries) -> SSCE_S16 {
        auto it = std::find_if(entries.begin(), entries.end(), [&](const LexEntry& x) { return x.word == word; });
        if (it == entries.end()) return SSCE_WORD_NOT_FOUND_ERR;
        entries.erase(it);
        return 0;
    });
}

SSCE_S16 SSCE_FindLexWord(SSCE_S16 sid, SSCE_S16 lexId, const SSCE_CHAR* word, SSCE_CHAR* otherWord,
                          SSCE_S16 otherWordSz) {
    std::lock_guard lock(E().mutex);
    CopyOut("", otherWord, otherWordSz);
    Session* s = FindSession(sid);
    if (!s) return SSCE_BAD_SESSION_ID_ERR;
    auto lex = FindLex(*s, lexId);
    if (!lex) return SSCE_BAD_LEX_ID_ERR;
    if (!word) return SSCE_INVALID_ARG_ERR;
    for (const LexEntry& x : lex->entries) {
        if (x.word == word) {
            CopyOut(x.other, otherWord, otherWordSz);
            return x.action;
        }
    }
    return 0;
}

SSCE_S32 SSCE_GetLex(SSCE_S16 sid, SSCE_S16 lexId, SSCE_CHAR* lexBfr, SSCE_S32 lexBfrSz) {
    std::lock_guard lock(E().mutex);
    Session* s = FindSession(sid);
    if (!s) return SSCE_BAD_SESSION_ID_ERR;
    auto lex = FindLex(*s, lexId);
    if (!lex) return SSCE_BAD_LEX_ID_ERR;
    if (!lexBfr || lexBfrSz < 0) return SSCE_INVALID_ARG_ERR;
    SSCE_S32 used = 0;
    for (const LexEntry& e : lex->entries) {
        std::string t = EntryText(e);
        SSCE_S32 need = static_cast<SSCE_S32>(t.size()) + 1;
        // Stops at the first entry that does not fit, without trying shorter ones after it, so the
        // buffer always holds an unbroken run from the start. "teh", "a" and "the" with two tabs
        // and the zero byte need 10 bytes.
        if (need > lexBfrSz - used) break;
        std::memcpy(lexBfr + used, t.c_str(), static_cast<std::size_t>(need));
        used += need;
    }
    return used;
}

SSCE_S16 SSCE_GetLexInfo(SSCE_S16 sid, SSCE_S16 lexId, SSCE_S32* size, SSCE_S16* format, SSCE_S16* lang) {
    std::lock_guard lock(E().mutex);
    Session* s = FindSession(sid);
    if (!s) return SSCE_BAD_SESSION_ID_ERR;
    auto lex = FindLex(*s, lexId);
    if (!lex) return SSCE_BAD_LEX_ID_ERR;
    std::size_t total = 0;
    for (const LexEntry& e : lex->entries) total += EntryText(e).size() + 1;
    if (size) *size = static_cast<SSCE_S32>(std::min<std::size_t>(total, 0x7FFFFFFF));
    if (format) *format = SSCE_TEXT_LEX_TYPE;
    if (lang) *lang = lex->lang;
    return 0;
}

// ---- checking ------------------------------------------------------------------------------------

namespace {
// Declared here so that SSCE_CheckWord can call it ahead of its definition; both blocks belong to
// the same unnamed namespace.
SSCE_S16 CheckOne(Session& session, const std::string& w, SSCE_CHAR* replWord, SSCE_S16 replWordSz);
}

SSCE_S16 SSCE_CheckWord(SSCE_S16 sid, const SSCE_CHAR* word, SSCE_CHAR* replWord, SSCE_S16 replWordSz) {
    std::lock_guard lock(E().mutex);
    CopyOut("", replWord, replWordSz);
    Session* s = FindSession(sid);
    if (!s) return SSCE_BAD_SESSION_ID_ERR;
    if (!word) return SSCE_INVALID_ARG_ERR;
    std::string w = word;
    if (w.empty()) return SSCE_INVALID_WORD_ERR;

    // Several words (a translation with blanks): each is checked; the worst answer counts.
    if (w.find(' ') != std::string::npos && !FindEntry(*s, w, E().autoCorrect == 0)) {
        // Reached only when no lexicon entry covers the whole phrase. The bits of the words are
        // combined: an auto-changed "teh" (0x03) beside a misspelled "catt" (0x01) gives 0x03. No
        // replacement is passed on, so replWord stays empty even when a change bit is set.
        SSCE_S16 all = SSCE_OK_RSLT;
        std::size_t pos = 0;
        while (pos < w.size()) {
            std::size_t end = w.find(' ', pos);
            if (end == std::string::npos) end = w.size();
            // Repeated, leading and trailing blanks give empty pieces, which are skipped; text
            // made only of blanks is accepted.
            if (end > pos) all |= CheckOne(*s, w.substr(pos, end - pos), nullptr, 0);
            pos = end + 1;
        }
        return all;
    }
    return CheckOne(*s, w, replWord, replWordSz);
}

namespace {

SSCE_S16 CheckOne(Session& session, const std::string& w, SSCE_CHAR* replWord, SSCE_S16 replWordSz) {
    Session* s = &session;
    // The user's lexicons come first: they may accept, reject or change any word.
    if (const LexEntry* e = FindEntry(*s, w, E().autoCorrect == 0)) {
        switch (e->action) {
        case 'i':
            return SSCE_OK_RSLT;
        case 'e':
            return SSCE_MISSPELLED_WORD_RSLT | SSCE_EXCLUDED_WORD_RSLT;
        case 'a':
        case 'A':
            CopyOut(ChangeText(*e, w), replWord, replWordSz);
            return SSCE_MISSPELLED_WORD_RSLT | SSCE_AUTO_CHANGE_WORD_RSLT;
        // Covers 'c' and 'C', the only letters left, since both the parser and SSCE_AddToLex admit
        // no others.
        default:
            CopyOut(ChangeText(*e, w), replWord, replWordSz);
            return SSCE_MISSPELLED_WORD_RSLT | SSCE_CONDITIONALLY_CHANGE_WORD_RSLT;
        }
    }

    // Words the options leave alone never reach the dictionary.
    const SSCE_U32 o = s->options;
    // Numbers and runs of punctuation are accepted here, before the options are asked.
    if (!HasLetter(w)) return SSCE_OK_RSLT;
    if ((o & SSCE_IGNORE_MIXED_DIGITS_OPT) && HasDigit(w)) return SSCE_OK_RSLT;
    if ((o & SSCE_IGNORE_ALL_CAPS_WORD_OPT) && IsAllCaps(w)) return SSCE_OK_RSLT;
    if ((o & SSCE_IGNORE_CAPPED_WORD_OPT) && IsCapitalized(w)) return SSCE_OK_RSLT;
    if ((o & SSCE_IGNORE_MIXED_CASE_OPT) && IsMixedCase(w)) return SSCE_OK_RSLT;

    if (MainAccepts(*s, w)) return SSCE_OK_RSLT;
    // Below, a form with capitals only ever answers for a word without any.
    if ((o & SSCE_CASE_SENSITIVE_OPT) && CountUpper(w) > 0) return SSCE_MISSPELLED_WORD_RSLT;
    if (s->plainCase) {
        // One look-up tells whether any case form is known at all (most misspelled words).
        const std::string upper = UpperAll(w);
        // If upper equals w it was refused just above; otherwise a refused all-capitals form rules
        // out the other forms too, which saves the remaining look-ups.
        if (upper == w || !MainAccepts(*s, upper)) return SSCE_MISSPELLED_WORD_RSLT;
    }
    // The order picks the replacement. "paris" is refused as typed, and "Paris" is tried before
    // "PARIS", so the reply is "Paris" with 0x01 | 0x08 = 0x09. The all-capitals form is offered
    // only if the capitalised one is refused.
    const std::string forms[] = {Capitalize(LowerAll(w)), UpperAll(w), LowerAll(w)};
    for (const std::string& f : forms) {
        if (f == w || !MainAccepts(*s, f)) continue;
        if (!(o & SSCE_CASE_SENSITIVE_OPT)) return SSCE_OK_RSLT;
        if (CountUpper(w) > 0) continue;  // only a lower-case word lacks its capitals
        CopyOut(f, replWord, replWordSz);
        return SSCE_MISSPELLED_WORD_RSLT | SSCE_UNCAPPED_WORD_RSLT;
    }
    return SSCE_MISSPELLED_WORD_RSLT;
}

}  // namespace

SSCE_S16 SSCE_Suggest(SSCE_S16 sid, const SSCE_CHAR* word, SSCE_S16 depth, SSCE_CHAR* suggBfr,
                      SSCE_S32 suggBfrSz, SSCE_S16* scores, SSCE_S16 scoreSz) {
    std::lock_guard lock(E().mutex);
    Session* s = FindSession(sid);
    if (!s) return SSCE_BAD_SESSION_ID_ERR;
    if (!word || !suggBfr || !scores || suggBfrSz < 0 || scoreSz < 0) return SSCE_INVALID_ARG_ERR;
    std::string w = word;
    if (w.empty()) return SSCE_INVALID_WORD_ERR;
    const int d = std::clamp<int>(depth, 0, 100);
    const SSCE_U32 o = s->options;

    // Kept apart from the ranked candidates so that the user's own change stays in front whatever
    // the others score.
    std::vector<Candidate> list;
    // A change entry of the user's lexicons is the first proposal.
    if (const LexEntry* e = FindEntry(*s, w, false); e && IsChangeAction(e->action))
        AddCandidate(list, w, ChangeText(*e, w), 100);

    std::vector<Candidate> ranked;
    if (w.size() <= kMaxCheckedWordBytes && (o & SSCE_TYPOGRAPHICAL_SUGGESTIONS_OPT)) {
        std::vector<std::string> found = s->main->suggest(ToDict(*s, w));
        // The number of hunspell proposals grows with depth: 3 at 0, 9 at 50 and 15 at 100.
        const int keep = 3 + d * 12 / 100;
        int rank = 0;
        for (const std::string& f : found) {
            if (rank >= keep) break;
            std::string text;
            if (!FromDict(*s, f, text)) continue;
            // Hunspell's order counts more than closeness. For "teh", a first proposal "the"
            // scores 96 - 0 - 2 = 94, and a tenth at distance 2 scores 96 - 27 - 4 = 65. Proposals
            // the code page cannot hold use up no rank.
            AddCandidate(ranked, w, text, 96 - 3 * rank - 2 * EditDistance(w, text));
            ++rank;
        }
    }
    if (w.size() <= kMaxSuggestWordBytes && (o & SSCE_PHONETIC_SUGGESTIONS_OPT)) {
        std::vector<std::string> variants = SoundAlikeVariants(w);
        // Deep searches apply a second replacement to each variant, which multiplies the number of
        // look-ups. The new ones are gathered separately because variants must not grow while it
        // is being walked.
        if (d >= 67) {
            std::vector<std::string> second;
            for (const std::string& v : variants)
                for (std::string& v2 : SoundAlikeVariants(v)) second.push_back(std::move(v2));
            variants.insert(variants.end(), second.begin(), second.end());
        }
        // "fone" becomes "phone", two edits away, and scores 90 - 16 = 74. A variant that changes
        // back into the original word is dropped by AddCandidate.
        for (const std::string& v : variants)
            if (MainAccepts(*s, v)) AddCandidate(ranked, w, ApplyCase(w, v), 90 - 8 * EditDistance(w, v));
    }
    if (w.size() <= kMaxSuggestWordBytes && (o & SSCE_SPLIT_WORDS_OPT)) {
        auto wordOk = [&](const std::string& part) {
            // Single letters are limited to real one-letter words, so that other letters a
            // dictionary may list do not produce splits.
            if (part.size() == 1) return part == "a" || part == "A" || part == "I";
            return MainAccepts(*s, part);
        };
        // Tries each inner position: "alot" gives "a lot". The fixed 88 equals a third hunspell
        // proposal at distance 1.
        for (std::size_t i = 1; i < w.size(); ++i) {
            std::string left = w.substr(0, i), right = w.substr(i);
            if (wordOk(left) && wordOk(right)) AddCandidate(ranked, w, left + " " + right, 88);
        }
    }
    // Words the user's lexicons accept, close to the word.
    const int maxDistance = d < 34 ? 1 : 2;
    for (auto& [id, lex] : s->lexicons)
        for (const LexEntry& e : lex->entries) {
            if (e.action != 'i') continue;
            int dist = EditDistance(w, e.word);
            // Distance 0 means the same word apart from case and is left out. Distance 1 scores
            // 89, just ahead of a split word, and distance 2 scores 81.
            if (dist > 0 && dist <= maxDistance) AddCandidate(ranked, w, ApplyCase(w, e.word), 97 - 8 * dist);
        }
    if (!(o & SSCE_SPLIT_WORDS_OPT)) {
        // Without split words, drop proposals that break the word in two.
        bool hadSpace = w.find(' ') != std::string::npos, hadHyphen = w.find('-') != std::string::npos;
        // Hunspell may itself propose two words or a hyphenated form, so the filter runs over the
        // candidates of all sources. The user's change entry is in the other list and is not
        // filtered.
        ranked.erase(std::remove_if(ranked.begin(), ranked.end(), [&](const Candidate& c) {
                         return (!hadSpace && c.text.find(' ') != std::string::npos) ||
                                (!hadHyphen && c.text.find('-') != std::string::npos);
                     }), ranked.end());
    }
    // Equal scores keep the order in which the sources were tried, so a hunspell proposal at 88
    // stays ahead of a split at 88.
    std::stable_sort(ranked.begin(), ranked.end(), [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
    for (Candidate& c : ranked) AddCandidate(list, w, std::move(c.text), c.score);

    SSCE_S32 used = 0;
    SSCE_S16 count = 0;
    for (const Candidate& c : list) {
        if (count >= scoreSz) break;
        SSCE_S32 need = static_cast<SSCE_S32>(c.text.size()) + 1;
        // Ends the output instead of skipping to a shorter candidate, so what is delivered is
        // always the best part of the list without gaps.
        if (need > suggBfrSz - used) break;
        std::memcpy(suggBfr + used, c.text.c_str(), static_cast<std::size_t>(need));
        used += need;
        scores[count++] = static_cast<SSCE_S16>(c.score);
    }
    return count;
}
