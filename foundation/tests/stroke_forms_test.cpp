/*
 * Tests how a single stroke, a word with one bit per key, is written as text and read back in the
 * Normal, GrandJean and German layouts. Tables list key patterns with their printed forms, and
 * texts with the keys and the error position they must give. A random round trip then ties writers
 * and parsers together, and the last test compares the appending RTF writer with the one that
 * returns a string. Key constants name Normal positions; in the other layouts the same bits print
 * as other letters, so their cases often use plain bit numbers.
 */
#include "stroke/Stroke.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <random>
#include <string>

namespace {

constexpr short kNormal = 0, kGrandJean = 1, kGerman = 2;

// Turns bit positions into a key word: Bits({3, 14}) is 0x4008.
UINT Bits(std::initializer_list<int> bits) {
    UINT w = 0;
    for (int b : bits) w |= 1u << b;
    return w;
}

// Sets the word directly, without a parser, so that the writers are tested on their own.
CStroke Keys(UINT w) {
    CStroke s;
    s.SetUINT(w);
    return s;
}

// Keys by steno position: S- T- K- P- W- H- R- A O * E U -F -R -P -B -L -G -T -S -D -Z.
constexpr int kS = 5, kT = 4, kK = 3, kP = 2, kW = 1, kH = 0, kR = 15, kA = 14, kO = 13, kStar = 12, kE = 11,
              kU = 10, kRF = 9, kRR = 8, kRP = 23, kRB = 22, kRL = 21, kRG = 20, kRT = 19, kRS = 18, kRD = 17,
              kRZ = 16, kNum = 6, kMark = 7;

TEST(StrokeForms, EveryFormInEveryLayout) {
    struct Case {
        short layout;
        UINT keys;
        const char* spaced;
        const char* compressed;
        const char* clipboard;
        const char* rtf;
    };
    // The spaced form has 24 columns, one per key bit, with blanks for keys not pressed. With the
    // number bar, keys that have a digit print it and others keep their letter, as in "#1K". The
    // compressed form puts a hyphen before the right-hand part; the clipboard form drops it where
    // a vowel or star already separates the sides ("KAT") and otherwise adds one, even at the end
    // ("ST-"). GrandJean prints its last key as a blank, and its RTF form omits the mark.
    const Case cases[] = {
        {kNormal, 0x00FFFFFF, "@#12K3W4R50*EU6R7B8G9SDZ", "@#12K3W4R50*-EU6R7B8G9SDZ", "@#12K3W4R50*EU6R7B8G9SDZ",
         "!,#12K3W4R50*-EU6R7B8G9SDZ"},
        {kNormal, 0x00FFFFBF, "@ STKPWHRAO*EUFRPBLGTSDZ", "@STKPWHRAO*-EUFRPBLGTSDZ", "@STKPWHRAO*EUFRPBLGTSDZ",
         "!,STKPWHRAO*-EUFRPBLGTSDZ"},
        {kNormal, 0, "                        ", "", "-", ""},
        {kNormal, Bits({kK, kA, kRT}), "    K    A          T   ", "KA-T", "KAT", "KA-T"},
        {kNormal, Bits({kS, kT}), "  ST                    ", "ST", "ST-", "ST"},
        {kNormal, Bits({kNum}), " #                      ", "#", "#-", "#"},
        {kNormal, Bits({kNum, kS, kK}), " #1 K                   ", "#1K", "#1K-", "#1K"},
        {kNormal, Bits({kNum, kRP, kO}), " #        0     7       ", "#0-7", "#07", "#0-7"},
        {kNormal, Bits({kMark, kRT}), "@                   T   ", "@-T", "@-T", "!,-T"},
        {kNormal, Bits({kE}), "            E           ", "-E", "E", "-E"},
        {kNormal, Bits({kA}), "         A              ", "A", "A", "A"},
        {kNormal, Bits({kStar, kRZ}), "           *           Z", "*-Z", "*Z", "*-Z"},
        {kGerman, 0x00FFFFFF, "@#12T3D4L5U*OI6L7B8D9TNE", "@#12T3D4L5U*-OI6L7B8D9TNE", "@#12T3D4L5U*OI6L7B8D9TNE",
         "!,#12T3D4L5U*-OI6L7B8D9TNE"},
        {kGerman, 0x00FFFFBF, "@ SBTGDRLAU*OIRLMBGDSTNE", "@SBTGDRLAU*-OIRLMBGDSTNE", "@SBTGDRLAU*OIRLMBGDSTNE",
         "!,SBTGDRLAU*-OIRLMBGDSTNE"},
        {kGerman, Bits({kNum, kK}), " #  T                   ", "#T", "#T-", "#T"},
        {kGerman, Bits({kK, kA, kRT}), "    T    A          S   ", "TA-S", "TAS", "TA-S"},
        {kGerman, 0, "                        ", "", "-", ""},
        {kGrandJean, 0x00FFFFFF, "@ SKPMTF*RNLYOEAUILNSDC ", "@SKPMTF*RNLY-OEAUILNSDC ", "@SKPMTF*RNLY-OEAUILNSDC ",
         "SKPMTF*RNL-YOEAUILNSDC "},
        {kGrandJean, Bits({kE}), "            Y           ", "Y", "Y", "-Y"},
        {kGrandJean, Bits({kRZ}), "                        ", "- ", "- ", "- "},
        {kGrandJean, Bits({kNum, kMark}), "@                       ", "@", "@", ""},
        {kGrandJean, 0, "                        ", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "layout " << c.layout << " keys " << std::hex << c.keys);
        // The same stroke goes through the four writers, so none of them may depend on state left
        // by another.
        const CStroke s = Keys(c.keys);
        EXPECT_EQ(s.GetStrSpaced(c.layout), c.spaced);
        EXPECT_EQ(s.GetStrCompressed(c.layout), c.compressed);
        EXPECT_EQ(s.GetStrClipboard(c.layout), c.clipboard);
        EXPECT_EQ(s.GetStrRtf(c.layout), c.rtf);
        // Layout codes other than 1 and 2 print as Normal.
        if (c.layout == kNormal) {
            EXPECT_EQ(s.GetStrCompressed(7), c.compressed);
        }
    }
}

TEST(StrokeForms, HexForm) {
    // Bytes are written low byte first: K is bit 3 (08), A is bit 14 (40) and the right-hand T is
    // bit 19 (08).
    EXPECT_EQ(Keys(Bits({kK, kA, kRT})).GetStrHex(), "084008");
    // The top byte holds no keys, so a word with bits only there counts as an empty stroke.
    EXPECT_EQ(Keys(0xFF000000u).GetStrHex(), "");
    EXPECT_EQ(Keys(0x00ABCDEFu).GetStrHex(), "EFCDAB");

    struct Case {
        const char* text;
        UINT keys;
    };
    // Up to six digits are read as one number, ending at the first character that is no hex digit,
    // and its three bytes are stored highest first. So "1" is 000001 and sets bit 16, while
    // "0840zz" is 000840 and gives the bytes 00, 08 and 40. Digits after the sixth are ignored.
    const Case cases[] = {
        {"1", Bits({kRZ})},       {"FF", 0x00FF0000u},      {"084008", Bits({kK, kA, kRT})},
        {"", 0},                  {"0840zz", 0x00400800u},  {"12345678", 0x00563412u},
        {"abcdef", 0x00EFCDABu},  {"x12", 0},
    };
    for (const Case& c : cases) {
        // Starts with the key bits set, so that keys missing from the text must really be cleared.
        CStroke s = Keys(0x5AFFFFFFu);
        s.SetTimeStamp(CTime32(77));
        s.SetStrHex(c.text);
        EXPECT_EQ(s.GetUINT(), 0x5A000000u | c.keys) << c.text;  // byte 3 stays
        EXPECT_EQ(s.GetTimeStamp().GetTime(), 77);
    }
}

enum class P { text, rtf, quaver };

// The result is 0 for a clean parse, otherwise the place of the first problem. An unknown
// character is counted from 1, so "SX" gives 2. A repeated key gives the number of characters
// before the repeat, so "SS" gives 1.
struct ParseCase {
    short layout;
    P parser;
    const char* text;
    int result;
    UINT keys;
};

// The Quaver parser takes no layout, so that field of the case only shows up in the trace.
int RunParser(CStroke& s, const ParseCase& c) {
    switch (c.parser) {
    case P::text: return s.SetString(c.text, c.layout);
    case P::rtf: return s.SetRtf(c.text, c.layout);
    case P::quaver: return s.SetQuaverString(c.text);
    }
    return -1;
}

TEST(StrokeForms, ParsersAndErrorPositions) {
    // The 24 key bits without bit 6 (number bar) and bit 7 (mark), as in 0xFFFFFF & ~0xC0.
    const UINT allButMarkAndBar = 0x00FFFF3Fu;
    // The text parser stays on the left until a hyphen, a vowel or a similar key moves it over, so
    // "TS" presses two left-hand keys and the S in "STS" is a repeat. The RTF parser goes by steno
    // order: S cannot follow T on the left, so "TS" takes the right-hand S. A problem does not
    // stop the parser; the remaining characters still press their keys. German accepts F, H, K, P
    // and W without pressing anything, while X is an error there.
    const ParseCase cases[] = {
        // Normal text parser
        {kNormal, P::text, "SS", 1, Bits({kS})},
        {kNormal, P::text, "XS", 1, Bits({kS})},
        {kNormal, P::text, "SX", 2, Bits({kS})},
        {kNormal, P::text, "SXT", 2, Bits({kS, kT})},
        {kNormal, P::text, "SXTX", 2, Bits({kS, kT})},  // the first problem counts
        {kNormal, P::text, "STS", 2, Bits({kS, kT})},
        {kNormal, P::text, "TS", 0, Bits({kT, kS})},
        {kNormal, P::text, "STKPWHRAO*EUFRPBLGTSDZ", 0, allButMarkAndBar},
        {kNormal, P::text, "kat", 0, Bits({kK, kA, kRT})},
        {kNormal, P::text, "KA-T", 0, Bits({kK, kA, kRT})},
        {kNormal, P::text, "-T", 0, Bits({kRT})},
        {kNormal, P::text, "!xyz,ST", 0, Bits({kMark, kS, kT})},
        {kNormal, P::text, "!ST", 0, Bits({kMark})},  // no comma: the rest is skipped
        {kNormal, P::text, "@@", 1, Bits({kMark})},
        {kNormal, P::text, "##", 1, Bits({kNum})},
        {kNormal, P::text, "#12", 0, Bits({kNum, kS, kT})},
        {kNormal, P::text, "11", 1, Bits({kNum, kS})},
        {kNormal, P::text, "7S", 0, Bits({kNum, kRP, kRS})},
        {kNormal, P::text, "!aaaaaaaaaaaa,S", 0, Bits({kMark, kS})},   // S at index 14
        {kNormal, P::text, "!aaaaaaaaaaaaa,S", 0, Bits({kMark, kRS})}, // index 15 is the right side
        {kNormal, P::text, "S T", 2, Bits({kS, kT})},
        // Normal RTF parser
        {kNormal, P::rtf, "TS", 0, Bits({kT, kRS})},
        {kNormal, P::rtf, "SS", 0, Bits({kS, kRS})},
        {kNormal, P::rtf, "##", 0, Bits({kNum})},
        {kNormal, P::rtf, "7S", 0, Bits({kNum, kRP, kS})},  // "7" stays on the left
        {kNormal, P::rtf, "RR", 0, Bits({kR, kRR})},
        {kNormal, P::rtf, "HS", 0, Bits({kH, kRS})},
        {kNormal, P::rtf, "PT", 0, Bits({kP, kRT})},
        {kNormal, P::rtf, "WP", 0, Bits({kW, kRP})},
        {kNormal, P::rtf, "!,KA-T", 0, Bits({kMark, kK, kA, kRT})},
        {kNormal, P::rtf, "!aaaaaaaaaaaaa,S", 0, Bits({kMark, kS})},  // no index-15 rule
        {kNormal, P::rtf, "SX", 2, Bits({kS})},
        // German
        {kGerman, P::text, "K", 0, 0},
        {kGerman, P::text, "FHKPW", 0, 0},
        {kGerman, P::text, "BB", 1, Bits({4})},
        {kGerman, P::text, "-B", 0, Bits({22})},
        {kGerman, P::text, "DB", 0, Bits({1, 4})},
        {kGerman, P::text, "MAN", 0, Bits({23, 14, 17})},
        {kGerman, P::text, "#1", 0, Bits({kNum, kS})},
        {kGerman, P::rtf, "DB", 0, Bits({1, 22})},
        {kGerman, P::rtf, "LR", 0, Bits({15, 9})},
        {kGerman, P::rtf, "RL", 0, Bits({0, 15})},
        {kGerman, P::rtf, "LRS", 0, Bits({15, 9, 19})},
        {kGerman, P::rtf, "##", 0, Bits({kNum})},
        {kGerman, P::rtf, "X", 1, 0},
        // GrandJean
        {kGrandJean, P::text, "#S", 1, Bits({5})},
        {kGrandJean, P::text, "@", 1, 0},
        {kGrandJean, P::text, "SS", 1, Bits({5})},
        {kGrandJean, P::text, "AS", 0, Bits({8, 19})},
        {kGrandJean, P::text, "RL", 0, Bits({14, 12})},
        {kGrandJean, P::text, "- ", 2, 0},
        {kGrandJean, P::rtf, "RL", 0, Bits({14, 12})},
        {kGrandJean, P::rtf, "*N", 0, Bits({15, 13})},
        {kGrandJean, P::rtf, "NL", 0, Bits({13, 12})},
        {kGrandJean, P::rtf, "LN", 0, Bits({12, 20})},
        {kGrandJean, P::rtf, "LL", 0, Bits({12, 21})},
        {kGrandJean, P::rtf, "RS", 0, Bits({14, 19})},
        {kGrandJean, P::rtf, "SKPMTF*RNL-YOEAUILNSDC ", 0, 0x00FFFF3Fu},
        {kGrandJean, P::rtf, "- ", 0, Bits({16})},
        {kGrandJean, P::rtf, " ", 1, 0},
        {kGrandJean, P::rtf, "!,S", 1, Bits({5})},
        // Quaver
        {kNormal, P::quaver, "V", 0, Bits({kS, kR})},
        {kNormal, P::quaver, "VR", 1, Bits({kS, kR})},
        {kNormal, P::quaver, "J", 0, Bits({kS, kK, kW, kR})},
        {kNormal, P::quaver, "-J", 0, Bits({kRP, kRB, kRL, kRG})},
        {kNormal, P::quaver, "AJ", 0, Bits({kA, kRP, kRB, kRL, kRG})},
        {kNormal, P::quaver, "I", 0, Bits({kE, kU})},
        {kNormal, P::quaver, "IU", 1, Bits({kE, kU})},
        {kNormal, P::quaver, "EI", 0, Bits({kE, kU})},  // the test key of "I" is U
        {kNormal, P::quaver, "15", 0, Bits({kS, kA})},  // numerals without the number bar
        {kNormal, P::quaver, "6-6", 0, Bits({kT, kP, kRF})},
        {kNormal, P::quaver, "M-M", 0, Bits({kP, kH, kRP, kRL})},
        {kNormal, P::quaver, "N-N", 0, Bits({kT, kP, kH, kRP, kRB})},
        {kNormal, P::quaver, "K-K", 0, Bits({kK, kRB, kRG})},
        {kNormal, P::quaver, "GD", 1, Bits({kT, kK, kP, kW})},  // "D" tests K-, pressed by "G"
        {kNormal, P::quaver, "X", 1, 0},
        {kNormal, P::quaver, "!x,#*", 0, Bits({kMark, kNum, kStar})},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "layout " << c.layout << " parser " << int(c.parser) << " text \""
                                        << c.text << "\"");
        // Starts with every key and part of the top byte set. The parsers must clear the whole
        // word, unlike SetStrHex, which keeps the top byte, and must leave the two times alone.
        CStroke s = Keys(0xA5FFFFFFu);
        s.SetTimeStamp(CTime32(9));
        s.SetElapsed(10);
        EXPECT_EQ(RunParser(s, c), c.result);
        EXPECT_EQ(s.GetUINT(), c.keys) << std::hex << s.GetUINT();
        EXPECT_EQ(s.GetTimeStamp().GetTime(), 9);
        EXPECT_EQ(s.GetElapsed(), 10u);
    }
}

// The common error cases, parser by parser: a repeated key, an unknown character before and
// after a key, parsing on past a problem, and the mark prefix.
TEST(StrokeForms, CommonErrorCasesOfEveryParser) {
    struct Parser {
        short layout;
        P parser;
        UINT ss, s, st, mark;  // keys of "SS", of "XS" and "SX", of "SXT", of "!x,S"
        int ssResult, markResult;
    };
    // The RTF parsers find a second S on the right, so "SS" is no error for them. GrandJean has no
    // mark prefix: its parsers report the "!" at position 1, pass over "x," and still press S.
    const Parser parsers[] = {
        {kNormal, P::text, Bits({kS}), Bits({kS}), Bits({kS, kT}), Bits({kMark, kS}), 1, 0},
        {kNormal, P::rtf, Bits({kS, kRS}), Bits({kS}), Bits({kS, kT}), Bits({kMark, kS}), 0, 0},
        {kGerman, P::text, Bits({5}), Bits({5}), Bits({5, 3}), Bits({kMark, 5}), 1, 0},
        {kGerman, P::rtf, Bits({5, 19}), Bits({5}), Bits({5, 3}), Bits({kMark, 5}), 0, 0},
        {kGrandJean, P::text, Bits({5}), Bits({5}), Bits({5, 1}), Bits({5}), 1, 1},
        {kGrandJean, P::rtf, Bits({5, 19}), Bits({5}), Bits({5, 1}), Bits({5}), 0, 1},
        {kNormal, P::quaver, Bits({kS}), Bits({kS}), Bits({kS, kT}), Bits({kMark, kS}), 1, 0},
    };
    for (const Parser& p : parsers) {
        SCOPED_TRACE(testing::Message() << "layout " << p.layout << " parser " << int(p.parser));
        // Upper and lower case must give the same result, hence both "XS" and "xs".
        const ParseCase cases[] = {
            {p.layout, p.parser, "SS", p.ssResult, p.ss},
            {p.layout, p.parser, "XS", 1, p.s},
            {p.layout, p.parser, "xs", 1, p.s},
            {p.layout, p.parser, "SX", 2, p.s},
            {p.layout, p.parser, "SXT", 2, p.st},
            {p.layout, p.parser, "!x,S", p.markResult, p.mark},
        };
        for (const ParseCase& c : cases) {
            CStroke s;
            EXPECT_EQ(RunParser(s, c), c.result) << c.text;
            EXPECT_EQ(s.GetUINT(), c.keys) << c.text << " " << std::hex << s.GetUINT();
        }
    }
}

TEST(StrokeForms, WrittenFormsParseBackToTheSameKeys) {
    // A fixed seed gives the same patterns in every run, so a failure can be repeated.
    std::mt19937 rng(1102);
    for (int i = 0; i < 20000; ++i) {
        // Limited to bits that a text can express; others would be lost and the comparison would
        // fail.
        const UINT keys = rng() & CStroke::kKeyMask;
        const CStroke s = Keys(keys);
        CStroke back;
        // Asserted, so the test stops at the first bad pattern instead of reporting thousands.
        ASSERT_EQ(back.SetString(s.GetStrCompressed(kNormal), kNormal), 0) << s.GetStrCompressed(kNormal);
        ASSERT_EQ(back.GetUINT(), keys) << s.GetStrCompressed(kNormal);
        ASSERT_EQ(back.SetRtf(s.GetStrRtf(kNormal), kNormal), 0) << s.GetStrRtf(kNormal);
        ASSERT_EQ(back.GetUINT(), keys) << s.GetStrRtf(kNormal);
        ASSERT_EQ(back.SetString(s.GetStrCompressed(kGerman), kGerman), 0) << s.GetStrCompressed(kGerman);
        ASSERT_EQ(back.GetUINT(), keys) << s.GetStrCompressed(kGerman);
        ASSERT_EQ(back.SetRtf(s.GetStrRtf(kGerman), kGerman), 0) << s.GetStrRtf(kGerman);
        ASSERT_EQ(back.GetUINT(), keys) << s.GetStrRtf(kGerman);
        // GrandJean has no number bar and its RTF form leaves out the mark.
        const UINT grandJeanKeys = keys & ~Bits({kNum, kMark});
        // Only the RTF form is tried for GrandJean. Its text parser rejects the blank that stands
        // for the last key: "- " gives error 2 there, but parses as bit 16 in RTF.
        ASSERT_EQ(back.SetRtf(Keys(grandJeanKeys).GetStrRtf(kGrandJean), kGrandJean), 0)
            << Keys(grandJeanKeys).GetStrRtf(kGrandJean);
        ASSERT_EQ(back.GetUINT(), grandJeanKeys) << Keys(grandJeanKeys).GetStrRtf(kGrandJean);
    }
}

TEST(StrokeForms, RemoveLastCharAndLetters) {
    struct Case {
        short layout;
        UINT keys, after;
    };
    // The key that prints last is removed. From "#12" that is the 2, and the number bar stays. An
    // empty stroke stays empty without an error.
    const Case cases[] = {
        {kNormal, Bits({kK, kA, kRT}), Bits({kK, kA})},
        {kNormal, Bits({kNum, kS, kT}), Bits({kNum, kS})},
        {kNormal, Bits({kRT}), 0},
        {kNormal, 0, 0},
        {kGerman, Bits({kK, kA, kRT}), Bits({kK, kA})},
        {kGrandJean, Bits({kRZ, kRD}), Bits({kRD})},  // the trailing blank goes first
    };
    for (const Case& c : cases) {
        CStroke s = Keys(c.keys);
        s.RemoveLastChar(c.layout);
        EXPECT_EQ(s.GetUINT(), c.after) << std::hex << c.keys;
    }

    // Bits in the top byte are added to show that changing letters does not touch them.
    CStroke kat = Keys(Bits({kK, kA, kRT}) | 0x11000000u);
    kat.SetTimeStamp(CTime32(5));
    EXPECT_TRUE(kat.GetLetters("KA", kNormal));
    EXPECT_TRUE(kat.GetLetters("-T", kNormal));
    // The question is whether all letters of the text are pressed, so an empty text is answered
    // with TRUE.
    EXPECT_TRUE(kat.GetLetters("", kNormal));
    EXPECT_FALSE(kat.GetLetters("KO", kNormal));
    EXPECT_FALSE(kat.GetLetters("T", kNormal));  // T- is not -T
    // A second argument of 1 adds the keys of the text to those already there; 0 removes them.
    kat.SetLetters("-S", 1, kNormal);
    EXPECT_EQ(kat.GetUINT(), Bits({kK, kA, kRT, kRS}) | 0x11000000u);
    kat.SetLetters("A-T", 0, kNormal);
    // A and the right-hand T are gone, which leaves K and the S added before.
    EXPECT_EQ(kat.GetUINT(), Bits({kK, kRS}) | 0x11000000u);
    EXPECT_EQ(kat.GetTimeStamp().GetTime(), 5);

    const CStroke typed("KA-T", kNormal);
    EXPECT_EQ(typed.GetUINT(), Bits({kK, kA, kRT}));
    EXPECT_EQ(typed.GetTimeStamp().GetTime(), 0);
}

}  // namespace

TEST(StrokeForms, RtfFormAppendedIsTheRtfFormInEveryLayout) {
    // Every key pattern of the mark, the number bar and the 22 keys, sampled, in each layout.
    std::string out = "x/";
    for (short layout : {CStroke::layoutNormal, CStroke::layoutGerman, CStroke::layoutGrandJean}) {
        // The step is odd, so the low eight bits run through all their 256 values while the high
        // bits rise slowly. That makes about 66,800 patterns per layout.
        for (UINT keys = 0; keys < (1u << 24); keys += 251) {
            CStroke stroke;
            stroke.SetUINT(keys);
            // Cuts the string back to "x/". The comparison then also proves that the writer
            // appends and leaves the existing text alone.
            out.resize(2);
            stroke.AppendStrRtf(out, layout);
            ASSERT_EQ(out, "x/" + stroke.GetStrRtf(layout).str()) << layout << " " << keys;
        }
    }
}
