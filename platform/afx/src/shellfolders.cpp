/*
 * Finds the user's and the program's directories and checks single file names. Each directory
 * function tries its sources in order and ends in a fixed fallback, so it returns a path even when
 * nothing is configured. The documents lookup relies on the config lookup, and that one on the
 * home lookup. Environment values count only when they are absolute, and no result is checked for
 * existence on disk.
 */
#include "afx/shellfolders.h"

#include "afx/file.h"
#include "afx/path.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {
bool IsAbsolute(const char* p) { return p && p[0] == '/'; }

// The length test keeps a lone slash: "/home/u//" becomes "/home/u", but "///" becomes "/".
CString StripTrailingSlashes(CString s) {
    while (s.GetLength() > 1 && s[s.GetLength() - 1] == '/') s.Truncate(s.GetLength() - 1);
    return s;
}

// Value of one line of user-dirs.dirs: XDG_DOCUMENTS_DIR="$HOME/Documents" (or an absolute
// path); backslash escapes the next character. Empty when the line cannot be used.
CString ParseUserDirLine(const std::string& line, const CString& home) {
    const std::string key = "XDG_DOCUMENTS_DIR";
    std::size_t p = line.find_first_not_of(" \t");
    if (p == std::string::npos || line.compare(p, key.size(), key) != 0) return CString();
    p = line.find_first_not_of(" \t", p + key.size());
    // The sign must follow the key directly or after blanks, so a longer name such as
    // XDG_DOCUMENTS_DIR_OLD stops here at its '_'.
    if (p == std::string::npos || line[p] != '=') return CString();
    p = line.find_first_not_of(" \t", p + 1);
    if (p == std::string::npos || line[p] != '"') return CString();
    std::string value;
    bool closed = false;
    for (++p; p < line.size(); ++p) {
        const char c = line[p];
        if (c == '\\' && p + 1 < line.size()) {
            value += line[++p];
        } else if (c == '"') {
            closed = true;
            break;
        } else {
            value += c;
        }
    }
    // A value without its closing quote is dropped whole. Text after the closing quote is ignored.
    if (!closed) return CString();
    // Only a whole "$HOME" is expanded: "$HOMES/a" fails this test and, not being absolute, the
    // next one too. substr(5) keeps the slash, so "$HOME/Docs" with home "/home/u" gives
    // "/home/u/Docs".
    if (value.rfind("$HOME", 0) == 0 && (value.size() == 5 || value[5] == '/'))
        return StripTrailingSlashes(home + AfxPathFromFs(value.substr(5)));
    if (!value.empty() && value[0] == '/') return StripTrailingSlashes(AfxPathFromFs(value));
    return CString();
}
}  // namespace

CString AfxGetHomeDir() {
    const char* home = std::getenv("HOME");
    if (IsAbsolute(home)) return StripTrailingSlashes(AfxPathFromFs(home));
    // getpwuid_r stores the strings here and pw_dir points into it, so the buffer must live until
    // the path has been converted. A zero return with a null result means the user has no entry.
    std::vector<char> buf(16384);
    passwd pw {};
    passwd* result = nullptr;
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &result) == 0 && result && IsAbsolute(result->pw_dir))
        return StripTrailingSlashes(AfxPathFromFs(result->pw_dir));
    return CString("/");
}

CString AfxGetConfigDir() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (IsAbsolute(config)) return StripTrailingSlashes(AfxPathFromFs(config));
    return AfxGetHomeDir() + "/.config";
}

CString AfxGetDocumentsDir() {
    const char* docs = std::getenv("XDG_DOCUMENTS_DIR");
    if (IsAbsolute(docs)) return StripTrailingSlashes(AfxPathFromFs(docs));
    const CString home = AfxGetHomeDir();
    std::vector<BYTE> bytes;
    CString found;
    const CString dirs = AfxGetConfigDir() + "/user-dirs.dirs";
    // A file of 1048576 bytes or more is not parsed, and the fallback below applies.
    if (AfxFileExists(dirs) && AfxReadWholeFile(dirs, bytes) && bytes.size() < (1u << 20)) {
        const std::string all(bytes.begin(), bytes.end());
        std::size_t pos = 0;
        while (pos < all.size()) {
            std::size_t end = all.find('\n', pos);
            if (end == std::string::npos) end = all.size();
            std::string line = all.substr(pos, end - pos);
            // For a last line without a newline this moves pos past the end, which ends the loop.
            pos = end + 1;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            const CString v = ParseUserDirLine(line, home);
            if (!v.IsEmpty()) found = v;  // the last assignment counts, as when the file is sourced
        }
    }
    if (!found.IsEmpty()) return found;
    // A home of "/" is handled apart so that the result does not start with two slashes.
    return home == "/" ? CString("/Documents") : home + "/Documents";
}

CString AfxGetProgramFilesDir() {
    std::vector<char> buf(4096);
    // readlink adds no terminating zero, so the returned length sets the end of the string.
    const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n > 0) {
        std::string exe(buf.data(), static_cast<std::size_t>(n));
        const std::size_t slash = exe.rfind('/');
        // Drops the file name and then its directory: "/opt/app/bin/prog" leads to
        // "/opt/app/share". A program directly under the root takes the fallback.
        if (slash != std::string::npos && slash > 0) {
            const std::string bin = exe.substr(0, slash);
            const std::size_t up = bin.rfind('/');
            if (up != std::string::npos) return AfxPathFromFs(bin.substr(0, up)) + "/share";
        }
    }
    return CString("/usr/share");
}

// Accepts one path component and no path. The limit of 255 counts bytes, so a name with multibyte
// characters reaches it with fewer characters.
BOOL AfxIsPlainName(LPCTSTR lpszName) {
    if (!lpszName || !*lpszName) return FALSE;
    const std::size_t n = std::strlen(lpszName);
    if (n > 255) return FALSE;
    if (std::strcmp(lpszName, ".") == 0 || std::strcmp(lpszName, "..") == 0) return FALSE;
    for (std::size_t i = 0; i < n; ++i) {
        // With a signed char, bytes from 0x80 up would be negative and fail the control character
        // test.
        const unsigned char c = static_cast<unsigned char>(lpszName[i]);
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\') return FALSE;
    }
    return TRUE;
}
