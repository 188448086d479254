// The entry finders: the text, outline and stroke helpers, and the walks over an open dictionary.
#include "gloss_fixture.h"

using namespace gloss;

namespace {

// Both helpers build from an outline as typed, so the cases below read like dictionary entries.
CSteno S(const char* s) { return CSteno(CString(s), 0); }
CStroke K(const char* s) { return CStroke(CString(s), 0); }

// One call and its answer: the search begins at offset start, and expected is the zero-based
// offset of the hit, or -1 for none.
struct TextCase {
    const char* text;
    const char* pattern;
    int start;
    BOOL caseSensitive;
    BOOL wholeWords;
    int expected;
};

TEST(EntryFinderHelpers, FindTextInText) {
    // Whole words look at the characters on both sides of a hit. In "catalog cat" the "cat" at 0
    // is followed by a letter, so the search goes on to the one at 8; a digit, as in "cat5", does
    // not disqualify it. Offsets count bytes: the accented letter takes two, which puts "cat" at
    // 5. That literal is split because the "c" would otherwise be read as part of the hex escape.
    const TextCase cases[] = {
        {"the cat sat", "cat", 0, TRUE, FALSE, 4},
        {"the cat sat", "cat", 5, TRUE, FALSE, -1},
        {"The CAT", "Cat", 0, FALSE, FALSE, 4},
        {"The CAT", "Cat", 0, TRUE, FALSE, -1},
        {"cat.", "cat", 0, TRUE, TRUE, 0},
        {"cat5", "cat", 0, TRUE, TRUE, 0},
        {"catalog", "cat", 0, TRUE, TRUE, -1},
        {"bobcat", "cat", 0, TRUE, TRUE, -1},
        {"catalog cat", "cat", 0, TRUE, TRUE, 8},
        {"caf\xc3\xa9" "cat", "cat", 0, TRUE, TRUE, 5},  // an accented letter separates words
        {"a%b_c", "%b_", 0, TRUE, FALSE, 1},             // engine wildcards are plain characters
        {"abc", "", 0, TRUE, FALSE, -1},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(CGlossaristDoc::FindTextInText(c.text, c.pattern, c.start, c.caseSensitive, c.wholeWords),
                  c.expected)
            << c.text << " / " << c.pattern;
}

// Results and start positions are stroke indexes, not characters: KAT/SAT begins at stroke 1 of
// A/KAT/SAT. An empty outline on either side never matches, nor does one longer than the outline
// searched.
TEST(EntryFinderHelpers, FindStenoInSteno) {
    EXPECT_EQ(CGlossaristDoc::FindStenoInSteno(S("A/KAT/SAT"), S("KAT/SAT"), 0), 1);
    EXPECT_EQ(CGlossaristDoc::FindStenoInSteno(S("A/KAT/SAT"), S("KAT"), 2), -1);
    EXPECT_EQ(CGlossaristDoc::FindStenoInSteno(S("A/KAT/SAT"), S("A/KAT/SAT/-S"), 0), -1);
    EXPECT_EQ(CGlossaristDoc::FindStenoInSteno(S("A/KAT/SAT"), CSteno(), 0), -1);
    EXPECT_EQ(CGlossaristDoc::FindStenoInSteno(CSteno(), S("KAT"), 0), -1);
}

// The first stroke gives keys that must be present, the second keys that must be absent. In
// KAT/SAEUTS only stroke 1 holds -S, and excluding A rules it out. The last argument set to TRUE
// refuses a one-stroke outline, even with no keys asked for.
TEST(EntryFinderHelpers, FindStrokeMatch) {
    EXPECT_EQ(CGlossaristDoc::FindStrokeMatch(S("KAT/SAEUTS"), K("-S"), CStroke(), 0, FALSE), 1);
    EXPECT_EQ(CGlossaristDoc::FindStrokeMatch(S("KAT/SAEUTS"), K("-S"), K("A"), 0, FALSE), -1);
    EXPECT_EQ(CGlossaristDoc::FindStrokeMatch(S("KAT"), CStroke(), CStroke(), 0, TRUE), -1);
    EXPECT_EQ(CGlossaristDoc::FindStrokeMatch(S("KAT"), CStroke(), CStroke(), 1, FALSE), -1);
    EXPECT_EQ(CGlossaristDoc::FindStrokeMatch(CSteno(), CStroke(), CStroke(), 0, FALSE), -1);
}

// Works on a document of its own, without dialogs or menu commands. A search leaves the recordset
// on the entry it stopped at, which Here() then reads.
class EntryFinderTest : public GlossTest {
protected:
    void Open(const std::vector<Entry>& entries) {
        MakeDictionary(Path("Main.dct"), entries);
        ASSERT_TRUE(m_doc.OpenDictionary(Path("Main.dct").c_str(), FALSE));
        m_doc.m_pDictRecord->MoveFirst();
    }
    void TearDown() override {
        m_doc.CloseDictionary();
        GlossTest::TearDown();
    }
    CString Here() { return m_doc.m_pDictRecord->GetEnglish(); }
    CGlossaristDoc m_doc;
};

// With wildcards the result is the offset where the last piece was found: "l*n" gives 3, the "n"
// of "lion". A pattern of asterisks alone has no piece to look for and gives -1.
TEST_F(EntryFinderTest, EnglishWildcardsAndTheEntryItStopsOn) {
    Open({{"KAT", "cat"}, {"TKOG", "dog"}, {"HRAOEUPB", "lion"}, {"PERS", "a%b"}});
    struct Case {
        const char* pattern;
        BOOL wildcards;
        int expected;
        const char* entry;
    } cases[] = {
        {"*", TRUE, -1, nullptr},
        {"**", TRUE, -1, nullptr},
        {"do*o", TRUE, 1, "dog"},   // the second piece starts inside the first's occurrence
        {"l*n", TRUE, 3, "lion"},
        {"*at*", TRUE, 1, "cat"},
        {"%", FALSE, 1, "a%b"},     // no engine pattern: "%" is itself
        {"_", FALSE, -1, nullptr},
        {"c*t", FALSE, -1, nullptr},
        {"DOG", FALSE, 0, "dog"},
    };
    // Each case rewinds first, because a search starts from wherever the previous one left the
    // recordset.
    for (const Case& c : cases) {
        m_doc.m_pDictRecord->MoveFirst();
        EXPECT_EQ(m_doc.SearchEnglishText(c.pattern, FALSE, FALSE, TRUE, c.wildcards), c.expected) << c.pattern;
        if (c.entry) {
            EXPECT_EQ(Here(), c.entry) << c.pattern;
        }
    }
    // Case-sensitive, the capitals do not match.
    m_doc.m_pDictRecord->MoveFirst();
    EXPECT_EQ(m_doc.SearchEnglishText("DOG", TRUE, FALSE, TRUE, FALSE), -1);
}

TEST_F(EntryFinderTest, AWalkTestsTheCurrentEntryFirstAndRunsBothWays) {
    Open({{"KAT", "cat"}, {"KAT/-S", "cats"}, {"TKOG", "dog", CTranFlags::flagProperName}});
    m_doc.m_pDictRecord->MoveFirst();
    const CString first = Here();
    EXPECT_EQ(m_doc.SearchStrokeAny(CStroke(), CStroke(), TRUE, FALSE), 0);
    EXPECT_EQ(Here(), first);
    EXPECT_EQ(m_doc.SearchStrokeLast(K("-S"), CStroke(), TRUE, TRUE), 1);
    EXPECT_EQ(Here(), "cats");
    // No rewind here: "cats" is still current and its first stroke holds KA, so the walk ends
    // where it began.
    EXPECT_EQ(m_doc.SearchStrokeAny(K("KA"), CStroke(), TRUE, TRUE), 0);
    m_doc.m_pDictRecord->MoveLast();
    EXPECT_EQ(m_doc.SearchPartialSteno(S("-S"), FALSE), 1);
    EXPECT_EQ(Here(), "cats");
    m_doc.m_pDictRecord->MoveFirst();
    EXPECT_EQ(m_doc.SearchStrokeEvery(K("A"), CStroke(), TRUE), 0);
    EXPECT_EQ(Here(), "cat");
    m_doc.m_pDictRecord->MoveFirst();
    EXPECT_EQ(m_doc.SearchStrokeLast(CStroke(), K("*"), TRUE, FALSE), 0);
    m_doc.m_pDictRecord->MoveFirst();
    // For flags, 0 means not found and 1 found, unlike the stroke searches, where 0 is a hit on
    // the first stroke. Empty flags do not move the recordset.
    EXPECT_EQ(m_doc.SearchFlags(CTranFlags(0), TRUE), 0);
    EXPECT_EQ(Here(), first);
    EXPECT_EQ(m_doc.SearchFlags(CTranFlags(CTranFlags::flagProperName), TRUE), 1);
    EXPECT_EQ(Here(), "dog");
    m_doc.m_pDictRecord->MoveFirst();
    // A miss with real flags runs past the last entry, so the recordset has no current entry until
    // it is moved again.
    EXPECT_EQ(m_doc.SearchFlags(CTranFlags(CTranFlags::flagSuffix), TRUE), 0);
    EXPECT_TRUE(m_doc.m_pDictRecord->IsEOF());
}

}  // namespace
