/*
 * Feeds typed text to the CStringRules formatters and checks both the string they leave behind and
 * the value they return. They edit their argument in place and return 1 when they accept it, 0
 * when they refuse. Check() drives those that take just the string; FormatDate also needs a style,
 * so it has its own loop.
 */
#include "textrules/StringRules.h"

#include <gtest/gtest.h>

namespace {

struct FormatCase {
    const char* in;
    const char* out;
    int result;
};

// Each case needs its own CString because fn rewrites it, while one rules object serves the whole
// list.
void Check(int (CStringRules::*fn)(CString&), std::initializer_list<FormatCase> cases) {
    CStringRules rules;
    for (const auto& c : cases) {
        CString text = c.in;
        EXPECT_EQ((rules.*fn)(text), c.result) << c.in;
        EXPECT_EQ(text, c.out) << c.in;
    }
}

TEST(TextFormat, MoneyOrdinalsAndNumbers) {
    Check(&CStringRules::FormatCents, {{"12345", "$123.45", 1},
                                       {"123456", "$1,234.56", 1},
                                       {"5", ".05", 1},
                                       {"12", ".12", 1},
                                       {"$1,234.56", "$1,234.56", 1},
                                       {"", ".$", 1}});
    Check(&CStringRules::FormatDollars, {{"1234567", "$1,234,567", 1}, {"123", "$123", 1}, {"1234", "$1,234", 1}});
    // The last digit picks the suffix unless the tens digit is 1: 21 gets st, but 111 and 12 get
    // th.
    Check(&CStringRules::FormatOrdinal,
          {{"111", "111th", 1}, {"21", "21st", 1}, {"0", "0th", 1}, {"12", "12th", 1}, {"3", "3rd", 1}, {"52", "52nd", 1}});
    // Refused text can still come back changed: 555-123 returns 0 with its hyphen gone.
    Check(&CStringRules::FormatPhoneNumber, {{"5551234", "555-1234", 1},
                                             {"8005551234", "(800)555-1234", 1},
                                             {"18005551234", "1800555-1234", 1},
                                             {"555-123", "555123", 0},
                                             {"123456789", "123456789", 0}});
    Check(&CStringRules::FormatSSNumber, {{"123456789", "123-45-6789", 1}, {"12345678", "12345678", 0}});
    Check(&CStringRules::FormatTime, {{"1230", "12:30", 1}, {"930", "9:30", 1}, {"123045", "12:30:45", 1}, {"12", "12", 0}});
    Check(&CStringRules::FormatBatesNumber, {{"AB-001.2", "AB0012", 1}});
}

// Without separators the digit count decides the split: 12525 becomes 1/25/25 and 1325 becomes
// 1/3/25. Before "of", four digits split in pairs instead, so 1225 becomes 12/25.
TEST(TextFormat, Dates) {
    CStringRules rules;
    struct { const char* in; int style; const char* out; int result; } cases[] = {
        {"1225 of 99", 0, "12/25 of '99", 1},
        {"12/25/2020", 1, "12-25-2020", 1},
        {"12252020", 0, "12/25/2020", 1},
        {"122520", 0, "12/25/20", 1},
        {"12525", 0, "1/25/25", 1},
        {"1325", 0, "1/3/25", 1},
        {"12", 0, "1/2", 1},
        {"1", 0, "1", 0},
        {"123456789", 0, "123456789", 0},
        {"1225 of this", 0, "12/25 of this'", 1},
        // A date the writer already separated keeps its form.
        {"12/25/2020", 0, "12/25/2020", 1},
        {"1/25/20", 0, "1/25/20", 1},
        {"1/2", 0, "1/2", 1},
        {"1/2/3/4/5/6/7", 0, "1/2/3/4/5/6/7", 0},
    };
    for (const auto& c : cases) {
        CString text = c.in;
        EXPECT_EQ(rules.FormatDate(text, c.style), c.result) << c.in;
        EXPECT_EQ(text, c.out) << c.in;
    }
}

}  // namespace
