/*
 * Converts text between Windows-1252 and UTF-8. Outside 0x80 to 0x9F a byte equals its code point,
 * so one 32-entry table covers the rest in both directions. Encoding copies ready-made sequences
 * from a table built once, while decoding validates each sequence and puts a marker where a
 * character cannot be represented.
 */
#include "afx/codepage.h"

#include <array>

namespace {

// Code points of the bytes 0x80..0x9F.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// UTF-8 form of every byte: length, then up to three bytes.
struct Utf8Table {
    // Element 0 of each entry is a count, not text; the UTF-8 bytes start at element 1.
    std::array<std::array<char, 4>, 256> form {};
    Utf8Table() {
        for (int b = 0; b < 256; ++b) {
            // Byte 0x80 has code point 0x20AC and becomes 3, E2, 82, AC. No code point here
            // exceeds 0xFFFF, so three bytes are enough.
            const char32_t u = AfxCodePointOf1252(static_cast<unsigned char>(b));
            auto& f = form[static_cast<std::size_t>(b)];
            if (u < 0x80) {
                f = {1, static_cast<char>(u), 0, 0};
            } else if (u < 0x800) {
                f = {2, static_cast<char>(0xC0 | (u >> 6)), static_cast<char>(0x80 | (u & 0x3F)), 0};
            } else {
                f = {3, static_cast<char>(0xE0 | (u >> 12)), static_cast<char>(0x80 | ((u >> 6) & 0x3F)),
                     static_cast<char>(0x80 | (u & 0x3F))};
            }
        }
    }
};

const Utf8Table& Table() {
    // Initialised once even with several threads, and only read afterwards.
    static const Utf8Table t;
    return t;
}

}  // namespace

// Positions without a character of their own, such as 0x81, map to the code point of equal value,
// so that every byte survives a round trip.
char32_t AfxCodePointOf1252(unsigned char b) {
    return b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : static_cast<char32_t>(b);
}

bool AfxByteOf1252(char32_t u, char& out) {
    // Code points 0x80 to 0x9F must go through the table: 0x81 is found there, but 0x85 is not and
    // fails. On failure out is left untouched.
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
        out = static_cast<char>(u);
        return true;
    }
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == u) {
            out = static_cast<char>(0x80 + i);
            return true;
        }
    return false;
}

void AfxAppendUtf8From1252(std::string_view text, std::string& out) {
    const Utf8Table& t = Table();
    for (const char c : text) {
        // The cast matters where char is signed, since bytes from 0x80 up would otherwise give a
        // wrong index.
        const auto& f = t.form[static_cast<unsigned char>(c)];
        out.append(f.data() + 1, static_cast<std::size_t>(f[0]));
    }
}

std::string AfxUtf8From1252(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    AfxAppendUtf8From1252(text, out);
    return out;
}

bool Afx1252FromUtf8(std::string_view s, std::string& out, char cMissing) {
    // The input must not be a view of out, because it is cleared before anything is read.
    out.clear();
    out.reserve(s.size());
    bool exact = true;
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        // Length and smallest code point of the sequence that c opens; 0 for a stray byte.
        std::size_t n = 0;
        char32_t u = 0, least = 0;
        // C0 and C1 could only open overlong forms, and bytes above F4 would pass 0x10FFFF, so
        // they count as stray.
        if (c >= 0xC2 && c <= 0xDF) { n = 2; u = c & 0x1F; least = 0x80; }
        else if ((c & 0xF0) == 0xE0) { n = 3; u = c & 0x0F; least = 0x800; }
        else if (c >= 0xF0 && c <= 0xF4) { n = 4; u = c & 0x07; least = 0x10000; }
        std::size_t k = 1;
        for (; n && k < n && i + k < s.size(); ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) break;
            u = (u << 6) | (cc & 0x3F);
        }
        char b = 0;
        // The least value rejects overlong forms: E0 80 80 decodes to 0, below 0x800. Surrogates
        // are refused too, and AfxByteOf1252 runs only for a well-formed character.
        if (n == 0 || k < n || u < least || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF) || !AfxByteOf1252(u, b)) {
            // Not a character of the code page: one marker for the character, or for a broken
            // sequence up to the byte that broke it.
            out += cMissing;
            exact = false;
            // For E2 82 41, k stops at 2, so one marker replaces the two bytes and 41 is then read
            // as a letter. At least one byte is consumed, so the loop always advances.
            i += n == 0 ? 1 : k;
            continue;
        }
        out += b;
        i += n;
    }
    return exact;
}
