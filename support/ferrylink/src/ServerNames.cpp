/*
 * Turns the raw bytes of a server's file name into Windows-1252 text, either to store or to show
 * in a message. Both public functions first try the bytes as strict UTF-8 and, if that fails
 * anywhere, read the whole name again with each byte as one Windows-1252 character, so one name is
 * never read in two ways. DecodeServerName stops at the first character it cannot take and says
 * why, while ShowServerName refuses nothing and escapes or replaces such characters. No state is
 * kept between calls.
 */
#include "ferrylink/ServerNames.h"

#include "afx/codepage.h"
#include "afx/path.h"

#include <cstdio>
#include <vector>

namespace nsFTP {

namespace {

// The characters of well-formed UTF-8; false for anything else (overlong forms, surrogates,
// stray or missing continuation bytes, values past U+10FFFF).
bool DecodeUtf8(std::string_view s, std::vector<char32_t>& out) {
    out.clear();
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        int extra = 0;
        char32_t u = 0;
        if (c < 0x80) {
            u = c;
        } else if (c >= 0xC2 && c <= 0xDF) {
            extra = 1, u = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2, u = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3, u = c & 0x07;
        } else {
            return false;
        }
        // The last byte of the sequence must lie inside the string: a lone C3 at the end gives i +
        // 1 == size and fails here, before the loop could read past it.
        if (extra && i + static_cast<std::size_t>(extra) >= s.size()) return false;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char d = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((d & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: for C3 A7, u starts as 3 and becomes (3 << 6)
            // | 0x27 = 0xE7.
            u = (u << 6) | (d & 0x3F);
        }
        // Two-byte forms need no check for overlong values, because the lowest lead taken, C2,
        // already gives 0x80.
        if ((extra == 2 && u < 0x800) || (extra == 3 && (u < 0x10000 || u > 0x10FFFF)) ||
            (u >= 0xD800 && u <= 0xDFFF))
            return false;
        out.push_back(u);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

bool IsControl(char32_t u) { return u < 0x20 || (u >= 0x7F && u <= 0x9F); }

// Marks that change the direction of the text after them.
bool IsBidiControl(char32_t u) {
    return u == 0x061C || u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}

void AppendEscape(std::string& out, char32_t u, bool byte) {
    char text[16];
    if (byte)
        std::snprintf(text, sizeof text, "\\x%02X", static_cast<unsigned>(u));
    else
        std::snprintf(text, sizeof text, "\\u{%04X}", static_cast<unsigned>(u));
    out += text;
}

}  // namespace

bool DecodeServerName(std::string_view raw, std::string& strName, std::string& strWhy) {
    strName.clear();
    strWhy.clear();
    std::vector<char32_t> chars;
    const bool utf8 = DecodeUtf8(raw, chars);
    if (!utf8) {
        // A failed DecodeUtf8 leaves the characters it read before the bad byte.
        chars.clear();
        for (unsigned char b : raw) chars.push_back(AfxCodePointOf1252(b));
    }
    for (char32_t u : chars) {
        char b = 0;
        if (IsControl(u)) {
            strWhy = "its name holds a control character";
        } else if (IsBidiControl(u)) {
            strWhy = "its name holds a character that reverses the text around it";
        } else if (!AfxByteOf1252(u, b)) {
            strWhy = "its name holds letters that this program cannot store";
        } else {
            strName += b;
            continue;
        }
        // Characters before the refused one were already appended, and a caller must not get half
        // a name.
        strName.clear();
        return false;
    }
    return true;
}

std::string ShowServerName(std::string_view raw) {
    std::vector<char32_t> chars;
    std::string out;
    if (DecodeUtf8(raw, chars)) {
        for (char32_t u : chars) {
            char b = 0;
            if (IsControl(u) || IsBidiControl(u))
                AppendEscape(out, u, false);  // unseen, or it would reorder the message
            else if (!AfxByteOf1252(u, b))
                out += AFX_PATH_MARKER;  // as the file system's names show such a letter
            else
                out += b;
        }
        return out;
    }
    // Windows-1252 has no direction marks, so only controls are escaped; other bytes are already
    // in the output's code page.
    for (unsigned char c : raw) {
        const char32_t u = AfxCodePointOf1252(c);
        if (IsControl(u))
            AppendEscape(out, c, true);
        else
            out += static_cast<char>(c);
    }
    return out;
}

}  // namespace nsFTP
