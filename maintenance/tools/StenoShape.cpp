/*
 * Builds a steno outline from the spelling of an English text, with "/" between strokes.
 * StenoShapeOf lower-cases the text and splits it into words; a single word is cut by Syllables
 * into at most four parts, while each word of a phrase becomes one stroke. StrokeOf reads a part
 * from left to right and gathers keys in a Stroke, whose Text puts them in steno order. The index
 * i is passed by reference, so the helpers that look up keys also move the reading position. The
 * tables are constant, so the same text gives the same outline.
 */
#include "StenoShape.h"

#include <cctype>
#include <string>
#include <vector>

namespace {

// Keys in steno order: left bank, vowels (with the asterisk), right bank.
const char* const kLeft = "STKPWHR";
// The asterisk sits in the middle of this bank, so Ordered writes it between "AO" and "EU".
const char* const kVowels = "AO*EU";
const char* const kRight = "FRPBLGTSDZ";

struct Stroke {
    std::string left, vowels, right;
    // A key can be pressed only once in a stroke, so a key that is already in the bank is not
    // added again.
    void Add(std::string& bank, const char* keys) {
        for (const char* k = keys; *k; ++k)
            if (bank.find(*k) == std::string::npos) bank += *k;
    }
    // Walks the bank's order rather than the collected keys, so the order of the letters is lost:
    // "self" collects L, then F, and ends as SEFL. A character that is not in order is dropped.
    static std::string Ordered(const std::string& keys, const char* order) {
        std::string out;
        for (const char* k = order; *k; ++k)
            if (keys.find(*k) != std::string::npos) out += *k;
        return out;
    }
    std::string Text() const {
        const std::string l = Ordered(left, kLeft), v = Ordered(vowels, kVowels), r = Ordered(right, kRight);
        if (l.empty() && v.empty() && r.empty()) return "*";
        // Without a vowel or asterisk between the banks, a key such as T or S could belong to
        // either, so the hyphen marks where the right bank begins.
        return l + v + (v.empty() && !r.empty() ? "-" : "") + r;
    }
};

struct LetterKeys {
    const char* letters;
    const char* keys;
};

// The keys of a two-letter group at i (moving past it), or nullptr.
template <size_t N>
const char* PairKeys(const std::string& s, size_t& i, const LetterKeys (&pairs)[N]) {
    // At the last letter substr returns a single character, which matches no pair. When nothing
    // matches, i stays where it was.
    const std::string two = s.substr(i, 2);
    for (const LetterKeys& p : pairs)
        if (two == p.letters) {
            i += 2;
            return p.keys;
        }
    return nullptr;
}

bool IsVowel(char c) { return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u' || c == 'y'; }

const char* LeftKeys(const std::string& s, size_t& i) {
    static const LetterKeys kPairs[] = {{"ch", "KH"}, {"sh", "SH"}, {"th", "TH"}, {"wh", "WH"}, {"ph", "TP"}};
    // Pairs are tried first, because single letters can give other keys: "ph" is TP, but p and h
    // one by one would give PH, the keys of m.
    if (const char* keys = PairKeys(s, i, kPairs)) return keys;
    // Needs i inside the string. It moves on even for a letter without keys, so the caller's loop
    // comes to an end.
    const char c = s[i++];
    switch (c) {
        case 's': return "S";
        case 't': return "T";
        case 'k': case 'c': return "K";
        case 'q': return "KW";
        case 'p': return "P";
        case 'w': return "W";
        case 'h': return "H";
        case 'r': return "R";
        case 'b': return "PW";
        case 'd': return "TK";
        case 'f': return "TP";
        case 'g': return "TKPW";
        case 'j': return "SKWR";
        case 'l': return "HR";
        case 'm': return "PH";
        case 'n': return "TPH";
        case 'v': return "SR";
        case 'x': return "KP";
        case 'y': return "KWR";
        case 'z': return "S*";
        default: return "";
    }
}

// Works like LeftKeys, but with the keys of the right bank: n is TPH on the left and PB here.
const char* RightKeys(const std::string& s, size_t& i) {
    static const LetterKeys kPairs[] = {{"ch", "FP"}, {"sh", "RB"},   {"th", "*T"}, {"ng", "PBG"}, {"ck", "BG"},
                                        {"nk", "*PBG"}, {"ll", "L"}, {"ss", "S"},  {"tt", "T"}};
    if (const char* keys = PairKeys(s, i, kPairs)) return keys;
    const char c = s[i++];
    switch (c) {
        case 'f': case 'v': return "F";
        case 'r': return "R";
        case 'p': return "P";
        case 'b': return "B";
        case 'l': return "L";
        case 'g': return "G";
        case 't': return "T";
        case 's': return "S";
        case 'd': return "D";
        case 'z': return "Z";
        case 'k': case 'c': case 'q': return "BG";
        case 'm': return "PL";
        case 'n': return "PB";
        case 'x': return "BGS";
        case 'j': return "PBLG";
        default: return "";
    }
}

// Syllables of one word: consonants, vowels, consonants; one consonant between two vowels
// starts the next syllable, more are shared out.
std::vector<std::string> Syllables(const std::string& w) {
    std::vector<std::pair<size_t, size_t>> groups;  // vowel groups [start, end)
    for (size_t i = 0; i < w.size();) {
        // A "y" that opens the word counts as a consonant here, so "yellow" has the vowel groups
        // "e" and "o".
        if (IsVowel(w[i]) && !(w[i] == 'y' && i == 0)) {
            size_t j = i;
            while (j < w.size() && IsVowel(w[j])) ++j;
            groups.emplace_back(i, j);
            i = j;
        } else {
            ++i;
        }
    }
    // A final silent "e" after a consonant belongs to the syllable before it.
    if (groups.size() > 1 && groups.back().first == w.size() - 1 && w.back() == 'e') groups.pop_back();
    // Short words stay whole even with two vowel groups: "open" becomes the single stroke OPB.
    if (groups.size() <= 1 || w.size() <= 4) return {w};
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t g = 0; g + 1 < groups.size(); ++g) {
        const size_t gap = groups[g + 1].first - groups[g].second;
        // With one consonant the cut falls before it, as in pa/per. Otherwise half of them,
        // rounded down, stay on the left: win/ter for two, chil/dren for three.
        const size_t cut = groups[g].second + (gap <= 1 ? 0 : gap / 2);
        out.push_back(w.substr(start, cut - start));
        start = cut;
    }
    out.push_back(w.substr(start));
    if (out.size() > 4) {
        // Long words keep four strokes: the rest joins the last.
        for (size_t k = 4; k < out.size(); ++k) out[3] += out[k];
        // The loop has already copied these parts into the fourth: u/ni/ver/si/ty becomes
        // u/ni/ver/sity.
        out.resize(4);
    }
    return out;
}

// Leading consonants go to the left bank, the first run of vowels to the middle and the remaining
// consonants to the right. "night" gives TPH, EU and GT, since h has no keys on the right:
// TPHEUGT.
std::string StrokeOf(const std::string& syllable) {
    Stroke st;
    size_t i = 0;
    while (i < syllable.size() && !IsVowel(syllable[i])) {
        const char* keys = LeftKeys(syllable, i);
        for (const char* k = keys; *k; ++k) {
            // An asterisk from a consonant, such as z with its "S*", must go to the vowels.
            // Ordered would drop it from the left bank.
            if (*k == '*') st.Add(st.vowels, "*");
            else st.Add(st.left, std::string(1, *k).c_str());
        }
    }
    while (i < syllable.size() && IsVowel(syllable[i])) {
        switch (syllable[i++]) {
            case 'a': st.Add(st.vowels, "A"); break;
            case 'o': st.Add(st.vowels, "O"); break;
            case 'e': st.Add(st.vowels, "E"); break;
            case 'u': st.Add(st.vowels, "U"); break;
            default: st.Add(st.vowels, "EU"); break;  // i, y
        }
    }
    while (i < syllable.size()) {
        // Applies to vowels after the first run wherever they stand, such as the "e" in "open".
        if (IsVowel(syllable[i])) {
            ++i;  // a silent vowel at the end
            continue;
        }
        const char* keys = RightKeys(syllable, i);
        for (const char* k = keys; *k; ++k) {
            if (*k == '*') st.Add(st.vowels, "*");
            else st.Add(st.right, std::string(1, *k).c_str());
        }
    }
    return st.Text();
}

}  // namespace

CString StenoShapeOf(const CString& strEnglish) {
    std::string text;
    // The cast is needed because tolower is undefined for negative values, which a plain char
    // above 0x7F can have.
    for (char c : strEnglish.str()) text += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::vector<std::string> words;
    std::string current;
    for (char c : text) {
        // Only a blank ends a word. Other characters that are not letters vanish without splitting
        // it, so "don't" is read as "dont". Repeated blanks add no empty words.
        if (std::isalpha(static_cast<unsigned char>(c))) {
            current += c;
        } else if (c == ' ' && !current.empty()) {
            words.push_back(current);
            current.clear();
        }
    }
    if (!current.empty()) words.push_back(current);
    std::string outline;
    const bool phrase = words.size() > 1;
    for (const std::string& w : words) {
        // "good morning" becomes TKPWOD/PHORPBG, one stroke per word, although "morning" alone
        // would be cut in two.
        const std::vector<std::string> parts = phrase ? std::vector<std::string>{w} : Syllables(w);
        for (const std::string& p : parts) {
            if (!outline.empty()) outline += '/';
            outline += StrokeOf(p);
        }
    }
    // A text without letters still gets one stroke, so the outline is not empty.
    return outline.empty() ? CString("*") : CString(outline);
}
