/*
 * Checks the value helpers of the data layer by comparing results with fixed expectations:
 * digests, password records, connect strings, pattern matches and date conversions. The tests
 * share no state, so they can run in any order. Most walk a table of cases or feed one helper's
 * output into another, as when a freshly made password record goes straight to its checker. EXPECT
 * macros let a test continue after a mismatch, so one run can report several bad cases.
 */
#include <gtest/gtest.h>

#include "../src/internal.h"

TEST(DaoValues, Sha256KnownVectors) {
    struct Case {
        std::string in;
        const char* hex;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000, 'a'), "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3"},
    };
    for (const auto& c : cases) {
        const auto h = tessdao::Sha256(reinterpret_cast<const BYTE*>(c.in.data()), c.in.size());
        std::string hex;
        // Two hex digits plus the terminating null that snprintf writes.
        char b[3];
        for (BYTE x : h) {
            std::snprintf(b, sizeof b, "%02x", x);
            hex += b;
        }
        EXPECT_EQ(hex, c.hex) << c.in.size();
    }
}

TEST(DaoValues, PasswordRecordsAreSaltedAndChecked) {
    const std::string a = tessdao::MakePasswordRecord("secret");
    const std::string b = tessdao::MakePasswordRecord("secret");
    // Equal passwords must give different records, so a record can be tested only through
    // CheckPasswordRecord, not by comparing strings.
    EXPECT_NE(a, b);
    EXPECT_EQ(a.find("secret"), std::string::npos);
    EXPECT_TRUE(tessdao::CheckPasswordRecord(a, "secret"));
    EXPECT_FALSE(tessdao::CheckPasswordRecord(a, "Secret"));
    EXPECT_FALSE(tessdao::CheckPasswordRecord(a, ""));
    // The number in the second field exceeds 32 bits; such a record must be refused, like the
    // malformed one below.
    EXPECT_FALSE(tessdao::CheckPasswordRecord("pbkdf2-sha256$99999999999$00$00", "secret"));
    EXPECT_FALSE(tessdao::CheckPasswordRecord("garbage", "secret"));
}

TEST(DaoValues, ConnectStringsWithoutTheirPassword) {
    // Only the first equals sign separates name from value, so the value runs on to the semicolon
    // as "abc=d"; the name matches in either case.
    EXPECT_EQ(tessdao::ConnectValue(";PWD=abc=d;LANGID=1", "pwd"), "abc=d");
    EXPECT_EQ(tessdao::ConnectValue(";LANGID=1", "PWD"), "");
    // Removal takes the whole entry with one semicolon and tolerates spaces around the name.
    EXPECT_EQ(tessdao::ConnectWithoutPassword(";LANGID=0x0409; pwd =xyz;CP=1252"), ";LANGID=0x0409;CP=1252");
}

// Letters match regardless of case, brackets make a star literal, and an unclosed bracket matches
// nothing, not even itself.
TEST(DaoValues, PatternMatching) {
    struct Case {
        const char* pattern;
        const char* text;
        bool match;
    } cases[] = {
        {"*", "", true},        {"a*c", "ABBC", true}, {"a*c", "abcd", false}, {"a?c", "abc", true},
        {"a?c", "ac", false},   {"#x", "7x", true},    {"#x", "ax", false},    {"[a-c]z", "Bz", true},
        {"[!a-c]z", "bz", false}, {"[!a-c]z", "dz", true}, {"[*]", "*", true}, {"a[", "a[", false},
        {"*cat*", "concatenate", true}, {"", "", true}, {"", "x", false},
    };
    for (const auto& c : cases) EXPECT_EQ(tessdao::LikeMatch(c.pattern, c.text), c.match) << c.pattern << " " << c.text;
}

// Many stars over a long text that almost matches: each star must not try every split again.
TEST(DaoValues, PatternWithManyStarsOnALongTextEndsAtOnce) {
    const std::string text = std::string(2000, 'a') + 'c';
    const std::string stars = "*a*a*a*a*a*a*a*a*a*a*a*a*";
    EXPECT_FALSE(tessdao::LikeMatch((stars + "b").c_str(), text.c_str()));
    EXPECT_TRUE(tessdao::LikeMatch((stars + "c").c_str(), text.c_str()));
    EXPECT_TRUE(tessdao::LikeMatch((stars + "[!b]").c_str(), text.c_str()));
    EXPECT_FALSE(tessdao::LikeMatch((stars + "[b").c_str(), text.c_str()));
    EXPECT_FALSE(tessdao::LikeMatch("*a*[b", "ab"));
    // The star takes "x", the question mark "1" and the hash the digit "2"; the next text is too
    // short for both single-character marks.
    EXPECT_TRUE(tessdao::LikeMatch("*?#", "x12"));
    EXPECT_FALSE(tessdao::LikeMatch("*?#", "1"));
    EXPECT_TRUE(tessdao::LikeMatch("a**", "a"));
}

TEST(DaoValues, DatesRoundTripThroughCalendarFields) {
    struct Case {
        int y, mo, d, h, mi, s;
        // Day 0 is 30 December 1899. For negative values the fraction still counts forward within
        // the day, so 06:00 on day -1 is -1.25, not -0.75.
        double value;
    } cases[] = {{1899, 12, 30, 0, 0, 0, 0.0}, {1900, 1, 1, 12, 0, 0, 2.5}, {2000, 2, 29, 6, 0, 0, 36585.25},
                 {1899, 12, 29, 6, 0, 0, -1.25}};
    for (const auto& c : cases) {
        COleDateTime t(c.y, c.mo, c.d, c.h, c.mi, c.s);
        EXPECT_DOUBLE_EQ(t.m_dt, c.value);
        COleDateTime back(c.value);
        EXPECT_EQ(back.GetYear(), c.y);
        EXPECT_EQ(back.GetMonth(), c.mo);
        EXPECT_EQ(back.GetDay(), c.d);
        EXPECT_EQ(back.GetHour(), c.h);
    }
    // 2001 is no leap year; the date must become invalid rather than roll over to 1 March.
    COleDateTime bad(2001, 2, 29, 0, 0, 0);
    EXPECT_EQ(bad.GetStatus(), COleDateTime::invalid);
    // Stored values past the years 100 to 9999 (a damaged file) give no fields.
    for (double far : {-1e300, 1e300, 2958466.5, -657435.5}) EXPECT_EQ(COleDateTime(far).GetYear(), -1) << far;
    // Noon on the last supported day still yields fields; one day later does not.
    EXPECT_EQ(COleDateTime(2958465.5).GetYear(), 9999);
}
