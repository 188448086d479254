/*
 * Holds rules for joining and editing strings: settings, spacing tables, character classes and
 * word helpers. Each object carries its own copy of the spacing tables, while the rule switches
 * are static and common to all objects; both come from the application profile. IsSpaceNeeded()
 * turns the flags of two neighbours into a table and a position in it. The trimming and
 * word-finding helpers build on the character classes.
 */
#include "textrules/StringRules.h"

#include "afx/profile.h"

#include <cstring>
#include <utility>

namespace {
constexpr const char* kSection = "Translator";

const char* const kDefaultTables[CStringRules::kSpaceTables] = {
    "1010101010101010", "1010101010101010", "0000000000000000", "0000000000000000",
    "1010000010100000", "1010000010100000", "0000000000000000", "0000000000000000",
    "1010101000000000", "1010101000000000", "0000000000000000", "0000000000000000",
    "1010000000000000", "1010000000000000", "0000000000000000", "0000000000000000",
};

struct Switch {
    int* value;
    const char* name;
    int byDefault;
};

// strchr also finds the terminating zero, so '\0' would otherwise belong to every set.
bool In(char c, const char* set) { return c != '\0' && std::strchr(set, c) != nullptr; }

// Changes the value in memory and in the profile together, so the next constructor reads back the
// same value.
void Store(int& target, const char* name, int value) {
    target = value;
    AfxGetAppProfile()->WriteProfileInt(kSection, name, value);
}
}  // namespace

int CStringRules::m_bUseRule1 = 1;
int CStringRules::m_bSpaceInFront = 0;
int CStringRules::m_bErToOr = 1;
int CStringRules::m_bReplaceTed = 1;
int CStringRules::m_bPeriodCommaInsideQuotes = 0;
int CStringRules::m_bPeriodCommaInsideParen = 0;
int CStringRules::m_bQuestionMarkInsideQuotes = 0;
int CStringRules::m_bQuestionMarkInsideParen = 0;

CString CStringRules::m_strAbbreviations[CStringRules::kAbbreviations] = {
    "al.", "a.m.", "am.", "DDS.", "Dr.", "etc.", "Ft.", "inc.", "Jr.",
    "Mr.", "Mrs.", "Ms.", "Mt.", "Nos.", "p.m.", "pm.", "Sr.", "St.",
};

// Reading the switches sets the statics, so building an object this way refreshes them for all
// objects. A missing value takes its default.
CStringRules::CStringRules() {
    CAppProfile* profile = AfxGetAppProfile();
    for (int i = 0; i < kSpaceTables; ++i) {
        CString name;
        name.Format("SpaceTable%d", i);
        m_strSpaceTables[i] = profile->GetProfileString(kSection, name, kDefaultTables[i]);
    }
    const Switch switches[] = {
        {&m_bUseRule1, "UseRule1", 1},
        {&m_bSpaceInFront, "Space in front", 0},
        {&m_bErToOr, "Use Er to Or Rule", 1},
        {&m_bReplaceTed, "Use Replace ted", 1},
        {&m_bPeriodCommaInsideQuotes, "Period Comma Inside Quotes", 0},
        {&m_bPeriodCommaInsideParen, "Period Comma Inside Paren", 0},
        {&m_bQuestionMarkInsideQuotes, "Question Mark Inside Quotes", 0},
        {&m_bQuestionMarkInsideParen, "Question Mark Inside Paren", 0},
    };
    for (const auto& s : switches) *s.value = static_cast<int>(profile->GetProfileInt(kSection, s.name, s.byDefault));
}

// Copies only the tables: the switches are static, and the profile is not read again.
CStringRules::CStringRules(const CStringRules& other) {
    for (int i = 0; i < kSpaceTables; ++i) m_strSpaceTables[i] = other.m_strSpaceTables[i];
}

CStringRules::CStringRules(CStringRules&& other) noexcept {
    for (int i = 0; i < kSpaceTables; ++i) m_strSpaceTables[i] = other.m_strSpaceTables[i];
}

CStringRules& CStringRules::operator=(const CStringRules& other) {
    if (this != &other)
        for (int i = 0; i < kSpaceTables; ++i) m_strSpaceTables[i] = other.m_strSpaceTables[i];
    return *this;
}

CStringRules& CStringRules::operator=(CStringRules&& other) noexcept {
    if (this != &other)
        for (int i = 0; i < kSpaceTables; ++i) m_strSpaceTables[i] = other.m_strSpaceTables[i];
    return *this;
}

CStringRules::~CStringRules() = default;

void CStringRules::SetUseRule1(int nValue) { Store(m_bUseRule1, "UseRule1", nValue); }
void CStringRules::SetSpaceInFront(int nValue) { Store(m_bSpaceInFront, "Space in front", nValue); }
void CStringRules::SetUseErToOrRule(int nValue) { Store(m_bErToOr, "Use Er to Or Rule", nValue); }
void CStringRules::SetUseReplaceTed(int nValue) { Store(m_bReplaceTed, "Use Replace ted", nValue); }
void CStringRules::SetPeriodCommaInsideQuotes(int nValue) {
    Store(m_bPeriodCommaInsideQuotes, "Period Comma Inside Quotes", nValue);
}
void CStringRules::SetPeriodCommaInsideParen(int nValue) {
    Store(m_bPeriodCommaInsideParen, "Period Comma Inside Paren", nValue);
}
void CStringRules::SetQuestionMarkInsideQuotes(int nValue) {
    Store(m_bQuestionMarkInsideQuotes, "Question Mark Inside Quotes", nValue);
}
void CStringRules::SetQuestionMarkInsideParen(int nValue) {
    Store(m_bQuestionMarkInsideParen, "Question Mark Inside Paren", nValue);
}

// One bit per flag gives 0 to 15, one number for each of the sixteen combinations. Prefix with
// attached numbers is 1 + 8 = 9.
int CStringRules::AttachIndex(CTranFlags flags) {
    return (flags.GetPrefix() ? 1 : 0) + (flags.GetSuffix() ? 2 : 0) + (flags.GetAttachLetters() ? 4 : 0) +
           (flags.GetAttachNumbers() ? 8 : 0);
}

// The second item picks the table and the first the character in it, so swapping the arguments can
// change the answer. If first has index 9 and second is only a suffix, index 2, character 9 of
// table 2 decides. A stored table that is too short counts as no space.
int CStringRules::IsSpaceNeeded(CTranFlags first, CTranFlags second) const {
    const CString& table = m_strSpaceTables[AttachIndex(second)];
    const int pos = AttachIndex(first);
    return pos < table.GetLength() && table[pos] == '1' ? 1 : 0;
}

// ---- character classes

int CStringRules::IsVowel(char c) const { return In(c, "aeiouAEIOU"); }
int CStringRules::IsVowelOrY(char c) const { return In(c, "aeiouyAEIOUY"); }
// True for everything outside the vowel set, so digits, blanks and y count too.
int CStringRules::IsConsonant(char c) const { return !In(c, "aeiouAEIOU"); }
int CStringRules::IsIn(char c, CString set) { return set.Find(c) >= 0 ? 1 : 0; }
int CStringRules::IsPunctuation(char c) { return In(c, ".!?:-,;"); }
int CStringRules::IsWhitespace(char c) { return In(c, " <>^"); }
int CStringRules::IsSpace(char c) { return In(c, " ^"); }
int CStringRules::IsWordDelimeter(char c) { return In(c, " <>^}(\""); }
int CStringRules::IsWordDelimeterEx(char c) { return In(c, " <>^{}(\""); }
int CStringRules::IsTerminalPunctuation(char c) { return In(c, ".?!:-"); }

int CStringRules::IsTerminalPunctuation(char c, int noColon, int noDash) {
    return In(c, ".?!") || (c == ':' && !noColon) || (c == '-' && !noDash);
}

int CStringRules::IsTerminalPunctuation(CString s, int i, int noColon, int noDash) {
    return i >= 0 && i < s.GetLength() && IsTerminalPunctuation(s[i], noColon, noDash);
}

// For a quote at i the character before it is tested: in end." with i at the quote, 4, that is the
// period at 3. A quote at 0 has nothing before it and gives 0.
int CStringRules::IsTerminalPunctuation(CString& s, int i) const {
    if (s.IsEmpty() || i < 0 || i >= s.GetLength()) return 0;
    if (s[i] == '"' || s[i] == '\'') {
        if (--i < 0) return 0;
    }
    return IsTerminalPunctuation(s[i]);
}

int CStringRules::IsNonterminalPunctuation(char c) { return In(c, ",;"); }
int CStringRules::IsNonterminalPunctuation(CString s, int i) { return i >= 0 && i < s.GetLength() && In(s[i], ",;"); }
int CStringRules::IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
int CStringRules::IsLower(char c) { return c >= 'a' && c <= 'z'; }
int CStringRules::IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// A string without letters, such as "42" or an empty one, is unchanged by MakeUpper and so counts
// as upper case.
int CStringRules::IsAllUpper(CString s) {
    CString upper = s;
    upper.MakeUpper();
    return upper == s;
}

// ---- text helpers

int CStringRules::BeginsWith(CString text, CString prefix) const {
    return text.GetLength() >= prefix.GetLength() && text.Left(prefix.GetLength()).CompareNoCase(prefix) == 0;
}

int CStringRules::EndsWith(CString text, CString suffix) {
    return text.GetLength() >= suffix.GetLength() && text.Right(suffix.GetLength()).CompareNoCase(suffix) == 0;
}

// Compares the beginning of text, ignoring case: pattern must be all of it or be followed by a
// space or '{'. For the pattern "abc", "abc def" matches and "abcd" does not.
int CStringRules::SuffixIs(CString text, CString pattern) const {
    if (text.CompareNoCase(pattern) == 0) return 1;
    if (text.GetLength() <= pattern.GetLength() || !BeginsWith(text, pattern)) return 0;
    const char next = text[pattern.GetLength()];
    return next == ' ' || next == '{';
}

void CStringRules::TrimLeft(CString& s) {
    int n = 0;
    while (n < s.GetLength() && In(s[n], " ^>")) ++n;
    if (n) s.Delete(0, n);
}

// Returns how many characters went: "cat ^ " shrinks from 6 to 3 and gives 3.
int CStringRules::TrimRight(CString& s) {
    int n = s.GetLength();
    while (n > 0 && IsWhitespace(s[n - 1])) --n;
    const int removed = s.GetLength() - n;
    s.Truncate(n);
    return removed;
}

// A start at or past the end comes back unchanged, a negative one counts as 0, and the length
// means nothing was found.
int CStringRules::FirstWordChar(CString& s, int start) {
    if (start >= s.GetLength()) return start;
    for (int i = start < 0 ? 0 : start; i < s.GetLength(); ++i)
        if (!IsWhitespace(s[i])) return i;
    return s.GetLength();
}

// -1 only for an empty string. The loop stops at 1, so 0 means either the first character or
// nothing but blanks.
int CStringRules::LastWordChar(CString& s) {
    if (s.IsEmpty()) return -1;
    for (int i = s.GetLength() - 1; i >= 1; --i)
        if (!IsWhitespace(s[i])) return i;
    return 0;
}

// Returns the index just past the word, to be passed as the next start, or -1 when no word is
// left, with word unchanged. "(red hat" gives "red" and 4, then "hat" and 8, then -1.
int CStringRules::GetNextWord(CString text, int start, CString& word) {
    if (start < 0) start = 0;
    if (start >= text.GetLength()) return -1;
    int i = start;
    while (i < text.GetLength() && IsWordDelimeter(text[i])) ++i;
    if (i >= text.GetLength()) return -1;
    int end = i;
    while (end < text.GetLength() && !IsWordDelimeter(text[end])) ++end;
    word = text.Mid(i, end - i);
    return end;
}

CString CStringRules::GetFileExt(CString path) {
    const int dot = path.ReverseFind('.');
    return dot < 0 ? CString() : path.Mid(dot + 1);
}

// Keeps the backslash, so folder and short name together give the path back. Without a backslash
// both are empty.
CString CStringRules::GetFileFolder(CString path) {
    const int slash = path.ReverseFind('\\');
    return slash < 0 ? CString() : path.Left(slash + 1);
}

CString CStringRules::GetFileShortName(CString path) {
    const int slash = path.ReverseFind('\\');
    return slash < 0 ? CString() : path.Mid(slash + 1);
}

// The length test comes first so that indexes 1 and 3 exist, as in "c-a-t".
int CStringRules::IsStitched(CString s) { return s.GetLength() > 4 && s[1] == '-' && s[3] == '-'; }
int CStringRules::IsStitchedWithPeriods(CString s) { return s.GetLength() > 4 && s[1] == '.' && s[3] == '.'; }
