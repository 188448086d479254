/*
 * Checks what a CTranslation holds and reports: its text, flags and strokes, how copies differ
 * from assignments, how capitals are raised, and which texts pass as numbers, dates or examination
 * marks. Most cases need no database: they build a translation in memory and compare return values
 * and resulting text. The last test takes its translation from a dictionary recordset and follows
 * the use count back into the stored entry.
 */
#include "dict_fixture.h"

#include "database/Translation.h"

namespace {

// Builds a translation without a dictionary. The last argument of Set stays 0, because passing 1
// alone makes even "cat" count as a number and a date (see the known case below).
CTranslation Unit(const char* text, unsigned short flags = 0) {
    CTranslation t;
    t.Set(0, Steno("KAT"), text, CTranFlags(flags), -1, 0);
    return t;
}

TEST(Translation, ConstructionSettingAndCopies) {
    CTranslation t;
    EXPECT_EQ(t.IsEmpty(), 1);
    EXPECT_EQ(t.GetCommand(), -1);
    EXPECT_EQ(t.IsCommand(), 0);
    EXPECT_EQ(t.GetDictionary(), nullptr);
    t.Set(4, CStroke(CString("KAT"), 0), "cat", CTranFlags(0x2000), -1, 0);
    EXPECT_EQ(t.IsEmpty(), 0);
    EXPECT_EQ(t.GetStrokeCount(), 1);
    EXPECT_EQ(t.GetTranSource(), 4);
    t.SetSearch("s");
    t.SetReplace("r");
    // Copy construction keeps the text but drops the search and replace strings, while assignment
    // carries them over. Code that passes translations by value depends on this difference.
    const CTranslation copied(t);
    EXPECT_EQ(copied.GetTranslation(), "cat");
    EXPECT_EQ(copied.GetSearch(), "");
    EXPECT_EQ(copied.GetReplace(), "");
    CTranslation assigned;
    assigned = t;
    EXPECT_EQ(assigned.GetSearch(), "s");
    EXPECT_EQ(assigned.GetReplace(), "r");
    t.Empty();
    EXPECT_EQ(t.IsEmpty(), 1);
    EXPECT_EQ(t.GetTranslation(), "");
    EXPECT_EQ(t.GetFlags().GetUShort(), 0);
    EXPECT_EQ(t.GetStrokeCount(), 0);
    EXPECT_EQ(t.GetSearch(), "s");  // the other fields stay
    // A command makes the translation non-empty although its text and strokes were cleared just
    // above.
    t.SetCommand(12, 1, 2, 3);
    long c, p1, p2, p3;
    t.GetCommand(c, p1, p2, p3);
    EXPECT_EQ(c, 12);
    EXPECT_EQ(p3, 3);
    EXPECT_EQ(t.IsCommand(), 1);
    EXPECT_EQ(t.IsEmpty(), 0);
}

TEST(Translation, Capitalisation) {
    // The result is 1 when a letter was raised and 0 when there was none to raise. With flag
    // 0x8000 the leading "; " or ", " is dropped and the flag is cleared. In "[the|a]" each
    // alternative gets its capital.
    const struct {
        const char* text;
        unsigned short flags;
        int result;
        const char* after;
        unsigned short flagsAfter;
    } cases[] = {
        {"; the", 0x8000, 1, "The", 0},
        {", and", 0x8000, 1, "And", 0},
        {"[the|a]", 0, 1, "[The|A]", 0},
        {"\"quote", 0, 1, "\"Quote", 0},
        {" ^ ^", 0, 0, " ^ ^", 0},
        {"", 0, 0, "", 0},
    };
    for (const auto& c : cases) {
        CTranslation t = Unit(c.text, c.flags);
        EXPECT_EQ(t.CapFirstWord(), c.result) << c.text;
        EXPECT_EQ(t.GetTranslation(), c.after) << c.text;
        EXPECT_EQ(t.GetFlags().GetUShort(), c.flagsAfter) << c.text;
    }
    CTranslation t = Unit("{Q}yes {A}no {C}sir");
    t.CapAfterQAorC();
    EXPECT_EQ(t.GetTranslation(), "{Q}Yes {A}No {C}sir");
    // Bank marks in closed braces keep their case, so {b} stays lower, and the "c" of "Mc" stays
    // small. With the brace left open, the whole text is raised, "mc" included.
    t = Unit("{C}mcdonald said {b}hi");
    t.SetAllCaps();
    EXPECT_EQ(t.GetTranslation(), "{C}McDONALD SAID {b}HI");
    t = Unit("mcdonald {broken");
    t.SetAllCaps();
    EXPECT_EQ(t.GetTranslation(), "MCDONALD {BROKEN");
}

TEST(Translation, NumberAndDateTests) {
    // The three tests are independent: "$5" passes only the dollar test, "3/4/2024" only the date
    // test, and ".  " passes as number and date but not as dollar. Empty text passes all three, as
    // does a lone comma with flag 0x800, which fails them without it.
    const struct {
        const char* text;
        unsigned short flags;
        int number, dollar, date;
    } cases[] = {
        {" 1,234.50 ", 0, 1, 1, 0},
        {",", 0, 0, 0, 0},
        {",", 0x800, 1, 1, 1},
        {"", 0, 1, 1, 1},
        {"3/4/2024", 0, 0, 0, 1},
        {"$5", 0, 0, 1, 0},
        {".^", 0, 0, 0, 0},
        {".  ", 0, 1, 0, 1},
        {"12a", 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const CTranslation t = Unit(c.text, c.flags);
        EXPECT_EQ(t.IsNumber(), c.number) << c.text;
        EXPECT_EQ(t.IsNumberOrDollar(), c.dollar) << c.text;
        EXPECT_EQ(t.IsDate(), c.date) << c.text;
    }
    CTranslation known;
    known.Set(0, Steno("KAT"), "cat", CTranFlags(), -1, 1);
    EXPECT_EQ(known.IsNumber(), 1);
    EXPECT_EQ(known.IsDate(), 1);
}

TEST(Translation, TextTestsAndWords) {
    const CTranslation t = Unit("  first second third  ");
    EXPECT_EQ(t.GetFirstWord(), "third");  // the word at the end
    EXPECT_EQ(t.GetLastWord(), "first");   // the word at the start
    EXPECT_EQ(Unit("").GetFirstWord(), "");
    EXPECT_EQ(Unit("[a|b]").IsConflict(), 1);
    EXPECT_EQ(Unit("[ab]").IsUntranslate(), 1);
    EXPECT_EQ(Unit("{<}x").FirstIsNewParagraph(), 1);
    EXPECT_EQ(Unit("{Q}x").FirstIsQAorC(), 1);
    EXPECT_EQ(Unit("^x").FirstIsHardspace(), 1);
    EXPECT_EQ(Unit("x<").EndsWithLF(), 1);
    EXPECT_EQ(Unit("x{<}").LastIsNewParagraph(), 1);
    // {C} satisfies the wider Q, A or C test but not the Q or A test.
    EXPECT_EQ(Unit("x{C}").LastIsQAorC(), 1);
    EXPECT_EQ(Unit("x{C}").LastIsQorA(), 0);
    EXPECT_EQ(Unit("x{A}").LastIsQorA(), 1);
    EXPECT_EQ(Unit("a{P BY}b").LastIsParagraph(), 1);
    EXPECT_EQ(Unit("CROSS-EXAMINATION").LastIsCorExam(), 1);
    EXPECT_EQ(Unit("{C}MR. SMITH:").LastIsCorExam(), 1);
    EXPECT_EQ(Unit("such a").LastIsAorAn(), 1);
    EXPECT_EQ(Unit("abc").FirstIsBothBanks("b"), 1);
    EXPECT_EQ(Unit("abc").FirstIsBothBanks("c"), 0);
    EXPECT_EQ(Unit("abc").LastIsBothBanks("b"), 1);

    // The leading hard spaces go first, giving "{Q} {A} x"; then the blanks after the marks go,
    // giving "{Q}{A}x".
    CTranslation u = Unit("^^{Q} {A} x");
    u.RemoveBeginningHardspace();
    u.RemoveSpacesAfterQorA();
    EXPECT_EQ(u.GetTranslation(), "{Q}{A}x");
    u = Unit(" ^>x");
    u.TrimLeft();
    EXPECT_EQ(u.GetTranslation(), "x");
    // Bit 0x1000 is set in the first stroke. A translation without strokes must come through
    // unchanged, with no stroke added.
    u.RestoreStrippedAsterisk();
    EXPECT_EQ(u.GetSteno()[0].GetUINT() & 0x1000u, 0x1000u);
    CTranslation none;
    none.RestoreStrippedAsterisk();
    EXPECT_EQ(none.GetStrokeCount(), 0);
}

using TranslationEntryTest = DictTest;

TEST_F(TranslationEntryTest, UpdateDictEntryCountsOneUse) {
    auto& rs = Records();
    ASSERT_EQ(rs.AddEntry(Steno("KAT"), "cat", CTranFlags(0x2000), Day(2024, 5, 17), dupAsk, 4, Day(2024, 1, 1)), 1);
    ASSERT_EQ(rs.FindSteno(Steno("KAT")), srchExact);
    CTranslation t;
    // This overload of Set takes text, flags, count and date from the recordset's current row, so
    // the FindSteno above must have succeeded.
    t.Set(1, Steno("KAT"), &rs, -1, 0);
    EXPECT_EQ(t.IsDictEntry(), 1);
    EXPECT_EQ(t.GetTranslation(), "cat");
    EXPECT_EQ(t.GetFlags().GetUShort(), 0x2000);
    EXPECT_EQ(t.GetTranCount(), 4);
    EXPECT_EQ(t.m_date, Day(2024, 5, 17));
    EXPECT_EQ(t.GetDictionary(), &m_db);
    rs.MoveFirst();
    ASSERT_EQ(Add("TKOG", "dog"), 1);  // the recordset stands elsewhere now
    // Taken before the update, so the stored date may equal it but must not be earlier.
    const CTime32 before = CTime32::GetTickCount();
    // The update has to find KAT by itself, since the recordset was moved away. It raises the
    // count from 4 to 5 both in the translation and in the stored row.
    EXPECT_EQ(t.UpdateDictEntry(), 0);
    EXPECT_EQ(t.GetTranCount(), 5);
    ASSERT_EQ(rs.FindSteno(Steno("KAT")), srchExact);
    EXPECT_EQ(rs.GetTranCount(), 5);
    EXPECT_GE(rs.GetTranslatedDate().GetTime(), before.GetTime());

    // An entry gone since gives the error number and changes nothing.
    rs.Delete();
    EXPECT_EQ(t.UpdateDictEntry(), DAOERR_RECORD_DELETED);
    EXPECT_EQ(t.GetTranCount(), 5);
    // Without a dictionary there is nothing to write, and that counts as success.
    EXPECT_EQ(Unit("x").UpdateDictEntry(), 0);
}

}  // namespace
