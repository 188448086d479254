// Text forms of a stroke and their parsers.
#include "stroke/Stroke.h"

#include <cstddef>
#include <initializer_list>
#include <string>

namespace {

// Letters by steno position (0 mark, 1 number bar, 2-23 the keys in steno order).
const char kNormal[] = "@#STKPWHRAO*EUFRPBLGTSDZ";
// Used while the number bar is down: ten keys show a digit, the others keep their letter.
const char kNormalNumbers[] = "@#12K3W4R50*EU6R7B8G9SDZ";
const char kGerman[] = "@#SBTGDRLAU*OIRLMBGDSTNE";
const char kGermanNumbers[] = "@#12T3D4L5U*OI6L7B8D9TNE";
// Positions 1 and 23 have no letter here; the blanks keep the index equal to the position.
const char kGrandJean[] = "@ SKPMTF*RNLYOEAUILNSDC ";

// Bytes 0, 1 and 2 read from their most significant bit give the keys in steno order.
constexpr int BitOf(int pos) { return (pos / 8) * 8 + 7 - pos % 8; }

bool Pressed(UINT keys, int pos) { return (keys >> BitOf(pos)) & 1u; }

bool AnyPressed(UINT keys, int first, int last) {
    for (int pos = first; pos <= last; ++pos)
        if (Pressed(keys, pos)) return true;
    return false;
}

void AppendLetters(CString& s, UINT keys, const char* table, int first, int last) {
    for (int pos = first; pos <= last; ++pos)
        if (Pressed(keys, pos)) s += table[pos];
}

// Index of c in set, -1 when it is not there.
int IndexIn(const char* set, char c) {
    // The sets are a few letters: a plain loop, inlined, is quicker than a library call.
    if (c == 0) return -1;
    for (int i = 0; set[i] != 0; ++i)
        if (set[i] == c) return i;
    return -1;
}

// Takes bit numbers, not steno positions: Mask({15, 0}) is 0x8001.
constexpr UINT Mask(std::initializer_list<int> bits) {
    UINT m = 0;
    for (int b : bits) m |= 1u << b;
    return m;
}

// State of one stroke parse: the keys so far, the side and the first problem.
class Parse {
public:
    // Only a reference is kept, so the text must outlive the parser object.
    explicit Parse(const CString& text) : m_text(text) {}

    int Length() const { return m_text.GetLength(); }
    char At(int i) const { return AfxAsciiUpper(m_text.GetAt(i)); }

    // Presses a key; with the repeat test a key that is already down is a problem at index i.
    void Press(int bit, int i, bool repeatTest = true) {
        // A repeat is reported as index i itself. No key is down yet at index 0, so a repeat can
        // never give 0, the value for "no problem".
        const UINT m = 1u << bit;
        if (repeatTest && (keys & m)) Problem(i);
        keys |= m;
    }
    // One more than the index, so an unknown first character gives 1 and not 0. In the Normal text
    // form "SS" and "X" both give 1.
    void Unknown(int i) { Problem(i + 1); }
    bool Has(UINT mask) const { return (keys & mask) != 0; }
    // The mark prefix: "!" presses the mark and skips up to and including the next ",".
    int SkipMarkPrefix(int i) {
        // "!,ST" presses the mark and returns 2, the index of the S. Without a comma all the
        // remaining text is passed over.
        Press(7, i, false);
        const int comma = m_text.Find(',', i + 1);
        return comma < 0 ? Length() : comma + 1;
    }

    UINT keys = 0;
    // The side on which two-sided letters are read; it goes from left to right and never back.
    bool right = false;
    int result = 0;

private:
    void Problem(int position) {
        // The first problem wins. Parsing goes on after it, so the later keys still count.
        if (!m_found) {
            result = position;
            m_found = true;
        }
    }
    const CString& m_text;
    bool m_found = false;
};

// Numerals of the Normal and German parsers: the number bar and one key.
bool NumeralKey(char c, int& bit, bool& movesRight) {
    // The same bits serve both layouts: 5 is position 9 and 0 is position 10. The German number
    // table prints no 0, but the German parser takes it as the U key.
    static const struct {
        char c;
        int bit;
        bool right;
    } numerals[] = {
        {'1', 5, false}, {'2', 4, false}, {'3', 2, false}, {'4', 0, false}, {'5', 14, true},
        {'0', 13, true}, {'6', 9, true},  {'7', 23, true}, {'8', 21, true}, {'9', 19, true},
    };
    for (const auto& n : numerals)
        if (n.c == c) {
            bit = n.bit;
            movesRight = n.right;
            return true;
        }
    return false;
}

enum class Form { text, rtf };

// The mark prefix, "@", "#" and the numerals, alike in the Normal and German parsers; false
// when c is none of them. i moves to the last character of a mark prefix.
bool TakeMarkOrNumber(Parse& p, char c, int& i, bool rtf, bool sevenMovesRight) {
    int bit;
    bool movesRight;
    if (c == '!') {
        // One less, because the loop of the calling parser steps i on.
        i = p.SkipMarkPrefix(i) - 1;
    } else if (c == '@') {
        p.Press(7, i);
    } else if (c == '#') {
        // In the text form "1#" is a repeat at index 1, since the 1 has already pressed the bar;
        // the RTF form lets it pass.
        p.Press(6, i, !rtf);
    } else if (NumeralKey(c, bit, movesRight)) {
        // No repeat test on the bar: "12" would otherwise be a problem at the 2.
        p.Press(6, i, false);
        p.Press(bit, i);
        if (movesRight && (c != '7' || sevenMovesRight)) p.right = true;
    } else {
        return false;
    }
    return true;
}

// The text form chooses between two keys of a letter by the side alone. The RTF form expects steno
// order, so an S, T or P whose left key, or a later left key, is already down must be the right
// one.
int ParseNormal(const CString& text, Form form, UINT& keys) {
    Parse p(text);
    const bool rtf = form == Form::rtf;
    auto press = [&](int bit, int i, bool movesRight) {
        p.Press(bit, i);
        if (movesRight) p.right = true;
    };
    for (int i = 0; i < p.Length(); ++i) {
        // In the spaced form the index is the position, and 15 and later are right-hand keys: S at
        // index 21 is bit 18, not 5. The blanks before it are still reported as unknown.
        if (!rtf && i >= 15) p.right = true;
        const char c = p.At(i);
        // One branch a letter: each letter has one rule.
        switch (c) {
            case '!':
            case '@':
            case '#':
            case '0':
            case '1':
            case '2':
            case '3':
            case '4':
            case '5':
            case '6':
            case '7':
            case '8':
            case '9': TakeMarkOrNumber(p, c, i, rtf, !rtf); break;  // "7" of the RTF form stays on the left
            case 'H': press(0, i, false); break;
            case 'K': press(3, i, false); break;
            case 'W': press(1, i, false); break;
            case 'A': press(14, i, true); break;
            case 'O': press(13, i, true); break;
            case '*': press(12, i, true); break;
            case 'E': press(11, i, true); break;
            case 'U': press(10, i, true); break;
            case 'F': press(9, i, true); break;
            case 'B': press(22, i, true); break;
            case 'L': press(21, i, true); break;
            case 'G': press(20, i, true); break;
            case 'D': press(17, i, true); break;
            case 'Z': press(16, i, true); break;
            // The left R is the last left consonant in steno order, so the RTF form moves right
            // after it: "RR" gives bits 15 and 8. The text form reports that second R as a repeat.
            case 'R':
                p.Press(p.right ? 8 : 15, i);
                if (rtf) p.right = true;
                break;
            case 'S': {
                // RTF "TS" gives the left T and the right S (bit 18), because T comes after S in
                // steno order. The text form reads both as left keys, bits 4 and 5.
                const bool left = !p.right && !(rtf && p.Has(Mask({15, 5, 4, 3, 2, 1, 0})));
                p.Press(left ? 5 : 18, i);
                break;
            }
            case 'T': {
                // Bit 5, the left S, is no blocker here: it comes before T, so "ST" stays on the
                // left.
                const bool left = !p.right && !(rtf && p.Has(Mask({15, 4, 3, 2, 1, 0})));
                p.Press(left ? 4 : 19, i);
                break;
            }
            case 'P': {
                const bool left = !p.right && !(rtf && p.Has(Mask({15, 2, 1, 0})));
                p.Press(left ? 2 : 23, i);
                break;
            }
            case '-': p.right = true; break;
            default: p.Unknown(i); break;
        }
    }
    // The keys are handed over even when a problem was found; the caller has the result to judge
    // by.
    keys = p.keys;
    return p.result;
}

// A letter with a key on each side. In the RTF forms it is the left key only while none of
// blockers (the left keys from its own on, in steno order) is down.
struct TwoSided {
    char c;
    int left, right;
    UINT blockers;
};

template <std::size_t N>
const TwoSided* FindTwoSided(const TwoSided (&table)[N], char c) {
    for (const TwoSided& t : table)
        if (t.c == c) return &t;
    return nullptr;
}

void PressTwoSided(Parse& p, const TwoSided& t, int i, bool rtf) {
    const bool left = !p.right && !(rtf && p.Has(t.blockers));
    p.Press(left ? t.left : t.right, i);
}

int ParseGerman(const CString& text, Form form, UINT& keys) {
    Parse p(text);
    const bool rtf = form == Form::rtf;
    // The blockers follow the left order S B T G D R L: in the RTF form "GB" is the left G and the
    // right B, while "BG" is two left keys.
    static const TwoSided twoSided[] = {
        {'B', 4, 22, Mask({15, 0, 1, 2, 3, 4})}, {'D', 1, 20, Mask({15, 0})},
        {'G', 2, 21, Mask({15, 0, 1})},          {'S', 5, 19, Mask({15, 0, 1, 2, 3, 4, 5})},
        {'T', 3, 18, Mask({15, 0, 1, 2, 3})},
    };
    for (int i = 0; i < p.Length(); ++i) {
        if (!rtf && i >= 15) p.right = true;
        const char c = p.At(i);
        const TwoSided* two = FindTwoSided(twoSided, c);
        if (TakeMarkOrNumber(p, c, i, rtf, true)) {
        } else if (two) {
            PressTwoSided(p, *two, i, rtf);
        } else if (c == 'R') {
            if (!rtf) {
                p.Press(p.right ? 9 : 0, i);
            } else {
                // L follows R on the left, so with L down an R must be the right one: "LR" gives
                // bits 15 and 9. The side then moves as well, and a further L reads as bit 8.
                const bool afterL = p.Has(Mask({15}));
                p.Press(!p.right && !afterL ? 0 : 9, i);
                if (afterL) p.right = true;
            }
        } else if (c == 'L') {
            // L has no blockers: until the side has moved, a second L is a repeat in both forms.
            p.Press(p.right ? 8 : 15, i);
        } else if (const int right = IndexIn("AU*OIMENZ", c); right >= 0) {
            // Runs parallel to the letter string above. N and Z share bit 17, so "NZ" is reported
            // as a repeat at index 1.
            static const int bits[] = {14, 13, 12, 11, 10, 23, 16, 17, 17};
            p.Press(bits[right], i);
            p.right = true;
        } else if (IndexIn("FHKPW", c) >= 0) {
            // letters without a German key are taken and ignored
        } else if (c == '-') {
            p.right = true;
        } else {
            p.Unknown(i);
        }
    }
    keys = p.keys;
    return p.result;
}

// GrandJean. The RTF parser reads what GetStrRtfGrandJean writes: a two-sided letter is its
// left key only while no left key after it in steno order is down, and a blank on the right
// is the position-23 key.
int ParseGrandJean(const CString& text, Form form, UINT& keys) {
    Parse p(text);
    const bool rtf = form == Form::rtf;
    // The left keys run S K P M T F * R N L, so N is blocked only by N and L: RTF "NL" is all
    // left, "LN" is the left L and the right N.
    static const TwoSided twoSided[] = {
        {'L', 12, 21, Mask({12})},
        {'N', 13, 20, Mask({13, 12})},
        {'S', 5, 19, Mask({5, 4, 3, 2, 1, 0, 15, 14, 13, 12})},
    };
    for (int i = 0; i < p.Length(); ++i) {
        const char c = p.At(i);
        const TwoSided* two = FindTwoSided(twoSided, c);
        if (two) {
            PressTwoSided(p, *two, i, rtf);
        } else if (const int one = IndexIn("*FKMPRT", c); one >= 0) {
            // Unlike in the Normal parser, "*" is a left key here and does not move the side.
            static const int bits[] = {15, 0, 4, 2, 3, 14, 1};
            p.Press(bits[one], i);
        } else if (const int right = IndexIn("ACDEIOUY", c); right >= 0) {
            static const int bits[] = {8, 17, 18, 9, 22, 10, 23, 11};
            p.Press(bits[right], i);
            p.right = true;
        } else if (c == '-') {
            p.right = true;
        } else if (rtf && c == ' ' && p.right) {
            p.Press(16, i);
        } else {
            p.Unknown(i);
        }
    }
    keys = p.keys;
    return p.result;
}

// One letter can stand for several keys, and for different ones on each side: D is T and K on the
// left, but the single D key on the right.
struct Chord {
    UINT left, right;  // keys pressed on each side
    int leftTest, rightTest;  // the key of the repeat test
    bool movesRight;
};

bool QuaverChord(char c, Chord& chord) {
    constexpr int S = 5, T = 4, K = 3, P = 2, W = 1, H = 0, R = 15, A = 14, O = 13, Star = 12, E = 11, U = 10;
    constexpr int rF = 9, rR = 8, rP = 23, rB = 22, rL = 21, rG = 20, rT = 19, rS = 18, rD = 17, rZ = 16;
    auto same = [](std::initializer_list<int> bits, int test, bool moves) {
        return Chord{Mask(bits), Mask(bits), test, test, moves};
    };
    // These leave the side unchanged: "-" or a letter such as A must come first before their
    // right-hand keys are reached.
    auto sides = [](std::initializer_list<int> l, int lt, std::initializer_list<int> r, int rt) {
        return Chord{Mask(l), Mask(r), lt, rt, false};
    };
    switch (c) {
    case '@': chord = same({7}, 7, false); return true;
    case '#': chord = same({6}, 6, false); return true;
    case '*': chord = same({Star}, Star, false); return true;
    case '1': chord = same({S}, S, false); return true;
    case '2': chord = same({T}, T, false); return true;
    case '3': chord = same({P}, P, false); return true;
    case '4': case 'H': chord = same({H}, H, false); return true;
    case 'W': chord = same({W}, W, false); return true;
    case 'Q': chord = same({K, W}, W, false); return true;
    case 'V': chord = same({S, R}, R, false); return true;
    case 'Y': chord = same({K, W, R}, R, false); return true;
    case '5': case 'A': chord = same({A}, A, true); return true;
    case '0': case 'O': chord = same({O}, O, true); return true;
    case 'E': chord = same({E}, E, true); return true;
    case 'U': chord = same({U}, U, true); return true;
    case 'Z': chord = same({rZ}, rZ, true); return true;
    case 'I': chord = same({E, U}, U, true); return true;
    case '7': chord = same({rP}, rP, true); return true;
    case '9': chord = same({rT}, rT, true); return true;
    case '6': case 'F': chord = sides({T, P}, P, {rF}, rF); return true;
    case '8': case 'L': chord = sides({H, R}, R, {rL}, rL); return true;
    case 'B': chord = sides({P, W}, W, {rB}, rB); return true;
    case 'D': chord = sides({T, K}, K, {rD}, rD); return true;
    case 'G': chord = sides({T, K, P, W}, W, {rG}, rG); return true;
    case 'J': chord = sides({S, K, W, R}, R, {rP, rB, rL, rG}, rG); return true;
    case 'K': chord = sides({K}, K, {rB, rG}, rG); return true;
    case 'M': chord = sides({P, H}, H, {rP, rL}, rL); return true;
    case 'N': chord = sides({T, P, H}, H, {rP, rB}, rB); return true;
    case 'P': chord = sides({P}, P, {rP}, rP); return true;
    case 'R': chord = sides({R}, R, {rR}, rR); return true;
    case 'S': chord = sides({S}, S, {rS}, rS); return true;
    case 'T': chord = sides({T}, T, {rT}, rT); return true;
    default: return false;
    }
}

// The side alone decides, as there is no RTF variant: "KAT" gives the left K (bit 3), A (bit 14),
// which moves the side, and the right T (bit 19).
int ParseQuaver(const CString& text, UINT& keys) {
    Parse p(text);
    for (int i = 0; i < p.Length(); ++i) {
        const char c = p.At(i);
        Chord chord;
        if (c == '!') {
            i = p.SkipMarkPrefix(i) - 1;
        } else if (c == '-') {
            p.right = true;
        } else if (QuaverChord(c, chord)) {
            const UINT m = p.right ? chord.right : chord.left;
            const int test = p.right ? chord.rightTest : chord.leftTest;
            // Only the test key can report a repeat. The rest of the chord is added untested, so
            // "TD" passes though both letters hold the left T.
            p.Press(test, i);
            p.keys |= m;
            if (chord.movesRight) p.right = true;
        } else {
            p.Unknown(i);
        }
    }
    keys = p.keys;
    return p.result;
}

}  // namespace

// The parse result is dropped here; call SetString to learn of a problem.
CStroke::CStroke(const CString& text, short layout) { SetString(text, layout); }

// --- Spaced form ----------------------------------------------------------------------------

CString CStroke::GetStrSpaced(short layout) const {
    if (IsGrandJean(layout)) return GetStrSpacedGrandJean();
    if (IsGerman(layout)) return GetStrSpacedGerman();
    return GetStrSpacedNormal();
}

CString CStroke::GetStrSpacedNormal() const {
    const char* table = GetNumberBar() ? kNormalNumbers : kNormal;
    // Always 24 characters, one column for each position, blank where the key is up.
    CString s(' ', 24);
    for (int pos = 0; pos < 24; ++pos)
        if (Pressed(m_keys, pos)) s.SetAt(pos, table[pos]);
    return s;
}

CString CStroke::GetStrSpacedGerman() const {
    const char* table = GetNumberBar() ? kGermanNumbers : kGerman;
    CString s(' ', 24);
    for (int pos = 0; pos < 24; ++pos)
        if (Pressed(m_keys, pos)) s.SetAt(pos, table[pos]);
    return s;
}

CString CStroke::GetStrSpacedGrandJean() const {
    CString s(' ', 24);
    // Positions 1 and 23 have no letter, so in this text a pressed one cannot be told from a free
    // one.
    for (int pos = 0; pos < 23; ++pos)
        if (pos != 1 && Pressed(m_keys, pos)) s.SetAt(pos, kGrandJean[pos]);
    return s;
}

// --- Compressed, clipboard and RTF forms ----------------------------------------------------

namespace {

// Mark, number bar and the left keys (positions 2-11) of the Normal and German forms.
CString LeftPart(UINT keys, const char* letters, const char* numbers, const char* mark) {
    CString s;
    if (Pressed(keys, 0)) s += mark;
    const bool numberBar = Pressed(keys, 1);
    if (numberBar) s += '#';
    AppendLetters(s, keys, numberBar ? numbers : letters, 2, 11);
    return s;
}

// The compressed form appended to out: mark, number bar, the left keys and, when a key from
// position 12 on is down, "-" and those keys.
void AppendCompressed(std::string& out, UINT keys, const char* letters, const char* numbers, const char* mark) {
    char form[40];  // mark, "#", 22 keys and "-" at most
    std::size_t n = 0;
    // At most 8 characters of the mark are taken: 8 + 1 + 22 + 1 = 32 fits the 40 of form.
    if (Pressed(keys, 0))
        for (const char* m = mark; *m && n < 8; ++m) form[n++] = *m;
    const bool numberBar = Pressed(keys, 1);
    if (numberBar) form[n++] = '#';
    const char* table = numberBar ? numbers : letters;
    for (int pos = 2; pos <= 11; ++pos)
        if (Pressed(keys, pos)) form[n++] = table[pos];
    // The "-" comes even after a vowel: left S, A and right T give "SA-T", or "#15-9" with the
    // number bar.
    if (AnyPressed(keys, 12, 23)) {
        form[n++] = '-';
        for (int pos = 12; pos <= 23; ++pos)
            if (Pressed(keys, pos)) form[n++] = table[pos];
    }
    out.append(form, n);
}

CString Compressed(UINT keys, const char* letters, const char* numbers, const char* mark) {
    std::string s;
    AppendCompressed(s, keys, letters, numbers, mark);
    return CString(std::move(s));
}

CString Clipboard(UINT keys, const char* letters, const char* numbers) {
    CString s = LeftPart(keys, letters, numbers, "@");
    // The vowels and "*" (positions 9 to 13) already part the two sides, so "-" is added only when
    // none of them is down: "SAT", but "S-T".
    const bool vowelOrStar = (keys & Mask({10, 11, 12, 13, 14})) != 0;
    if (AnyPressed(keys, 12, 23)) {
        if (!vowelOrStar) s += '-';
        AppendLetters(s, keys, Pressed(keys, 1) ? numbers : letters, 12, 23);
    } else if ((keys & Mask({12, 13, 14})) == 0) {
        // With no key from position 12 on, the text still ends in "-" unless one of positions 9 to
        // 11 is down: "S-", but "SA". With no keys at all it is "-".
        s += '-';
    }
    return s;
}

// GrandJean: the mark (when shown), the letters of positions 2 to lastLeft, then, when a later
// key is down, "-", the letters up to position 22 and a blank for the position-23 key.
CString GrandJeanForm(UINT keys, bool showMark, int lastLeft) {
    CString s;
    if (showMark && Pressed(keys, 0)) s += '@';
    AppendLetters(s, keys, kGrandJean, 2, lastLeft);
    if (AnyPressed(keys, lastLeft + 1, 23)) {
        s += '-';
        AppendLetters(s, keys, kGrandJean, lastLeft + 1, 22);
        if (Pressed(keys, 23)) s += ' ';
    }
    return s;
}

}  // namespace

CString CStroke::GetStrCompressed(short layout) const {
    if (IsGrandJean(layout)) return GetStrCompressedGrandJean();
    if (IsGerman(layout)) return GetStrCompressedGerman();
    return GetStrCompressedNormal();
}

CString CStroke::GetStrCompressedNormal() const { return Compressed(m_keys, kNormal, kNormalNumbers, "@"); }
CString CStroke::GetStrCompressedGerman() const { return Compressed(m_keys, kGerman, kGermanNumbers, "@"); }

// Position 12, the Y, still stands before the "-" here; the RTF form puts it after the "-" and
// leaves out the mark.
CString CStroke::GetStrCompressedGrandJean() const { return GrandJeanForm(m_keys, true, 12); }

CString CStroke::GetStrClipboard(short layout) const {
    if (IsGrandJean(layout)) return GetStrClipboardGrandJean();
    if (IsGerman(layout)) return GetStrClipboardGerman();
    return GetStrClipboardNormal();
}

CString CStroke::GetStrClipboardNormal() const { return Clipboard(m_keys, kNormal, kNormalNumbers); }
CString CStroke::GetStrClipboardGerman() const { return Clipboard(m_keys, kGerman, kGermanNumbers); }
CString CStroke::GetStrClipboardGrandJean() const { return GetStrCompressedGrandJean(); }

CString CStroke::GetStrRtf(short layout) const {
    if (IsGrandJean(layout)) return GetStrRtfGrandJean();
    if (IsGerman(layout)) return GetStrRtfGerman();
    return GetStrRtfNormal();
}

// "!," is the mark in this form; SkipMarkPrefix reads it back.
CString CStroke::GetStrRtfNormal() const { return Compressed(m_keys, kNormal, kNormalNumbers, "!,"); }
CString CStroke::GetStrRtfGerman() const { return Compressed(m_keys, kGerman, kGermanNumbers, "!,"); }

CString CStroke::GetStrRtfGrandJean() const { return GrandJeanForm(m_keys, false, 11); }

// Adds the text that GetStrRtf would return to the end of out and keeps what is there, so one
// buffer can collect many strokes.
void CStroke::AppendStrRtf(std::string& out, short layout) const {
    if (IsGrandJean(layout)) {
        out += GetStrRtfGrandJean().str();
        return;
    }
    if (IsGerman(layout)) {
        AppendCompressed(out, m_keys, kGerman, kGermanNumbers, "!,");
        return;
    }
    AppendCompressed(out, m_keys, kNormal, kNormalNumbers, "!,");
}

// --- Hex form -------------------------------------------------------------------------------

CString CStroke::GetStrHex() const {
    // An empty stroke gives empty text, not "000000".
    if (IsEmpty()) return CString();
    // "%02X%02X%02X" of the three key bytes, low byte first.
    static const char kDigits[] = "0123456789ABCDEF";
    char s[6];
    // Keys 0x010480 give "800401"; bits 24 to 31 are not shown.
    for (int i = 0; i < 3; ++i) {
        const UINT b = (m_keys >> (8 * i)) & 0xFFu;
        s[2 * i] = kDigits[b >> 4];
        s[2 * i + 1] = kDigits[b & 0xFu];
    }
    return CString(s, 6);
}

void CStroke::SetStrHex(CString text) { SetStrHex(text.view(), 0); }

void CStroke::SetStrHex(std::string_view t, std::size_t start) {
    UINT n = 0;
    // Stops after six digits, at the end or at the first other character. With no digit at all the
    // 24 key bits are cleared.
    for (std::size_t i = start; i < t.size() && i < start + 6; ++i) {
        const char c = t[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else
            break;
        n = (n << 4) | static_cast<UINT>(digit);
    }
    // Swaps the outer bytes back: "800401" is n = 0x800401 and gives keys 0x010480. Digits are
    // right-aligned, so "80" alone lands in the third byte, as 0x800000.
    m_keys = (m_keys & 0xFF000000u) | ((n >> 16) & 0xFFu) | (((n >> 8) & 0xFFu) << 8) | ((n & 0xFFu) << 16);
}

// --- Parsers --------------------------------------------------------------------------------

int CStroke::SetString(const CString& text, short layout) {
    // The result is 0, or tells the first problem: the index of a repeat, or the index plus one of
    // an unknown character.
    if (IsGrandJean(layout)) return SetStringGrandJean(text);
    if (IsGerman(layout)) return SetStringGerman(text);
    return SetStringNormal(text);
}

// The parse replaces the whole of m_keys, bits 24 to 31 included.
int CStroke::SetStringNormal(const CString& text) { return ParseNormal(text, Form::text, m_keys); }
int CStroke::SetStringGerman(const CString& text) { return ParseGerman(text, Form::text, m_keys); }
int CStroke::SetStringGrandJean(const CString& text) { return ParseGrandJean(text, Form::text, m_keys); }

int CStroke::SetRtf(const CString& text, short layout) {
    if (IsGrandJean(layout)) return SetRtfGrandJean(text);
    if (IsGerman(layout)) return SetRtfGerman(text);
    return SetRtfNormal(text);
}

int CStroke::SetRtfNormal(const CString& text) { return ParseNormal(text, Form::rtf, m_keys); }
int CStroke::SetRtfGerman(const CString& text) { return ParseGerman(text, Form::rtf, m_keys); }
int CStroke::SetRtfGrandJean(const CString& text) { return ParseGrandJean(text, Form::rtf, m_keys); }

int CStroke::SetQuaverString(const CString& text) { return ParseQuaver(text, m_keys); }

// --- Editing by letters ---------------------------------------------------------------------

void CStroke::RemoveLastChar(short layout) {
    // Works by cutting the text and parsing it again: "S-T" becomes "S-", which is the S alone,
    // and "#1" becomes "#", which keeps the number bar. Empty text yields a stroke without keys.
    CString text = GetStrCompressed(layout);
    if (!text.IsEmpty()) text.Truncate(text.GetLength() - 1);
    SetString(text, layout);
}

BOOL CStroke::GetLetters(CString text, short layout) const {
    CStroke letters;
    // In the Normal layout "P" asks for the left key and "-P" for the right one. Parse problems go
    // unreported.
    letters.SetString(text, layout);
    return ContainsPartial(letters);
}

void CStroke::SetLetters(CString text, int on, short layout) {
    CStroke letters;
    letters.SetString(text, layout);
    // Only key bits take part: a nonzero on presses them, 0 releases them, and the other keys
    // stay.
    const UINT m = letters.m_keys & kKeyMask;
    m_keys = on ? (m_keys | m) : (m_keys & ~m);
}
