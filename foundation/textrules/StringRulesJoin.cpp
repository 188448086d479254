// Joining one translated entry to the text before it: blanks, punctuation merging, punctuation
// moved inside closing quotes and parentheses, and the look-back tests.
#include "textrules/StringRules.h"

#include <cstring>

namespace {
const char kEntryPunct[] = ".!?-,;:";
const char kJointSet[] = " ^.!?-;:,";
const char kBlankClass[] = " <>^";

bool In(char c, const char* set) {
    for (const char* p = set; *p; ++p)
        if (*p == c) return true;
    return false;
}
bool IsQuote(char c) { return c == '"' || c == '\''; }
char Last(const CString& s) { return s.IsEmpty() ? '\0' : s[s.GetLength() - 1]; }
char First(const CString& s) { return s.IsEmpty() ? '\0' : s[0]; }
bool StartsWith(const CString& s, const char* p) {
    const int n = static_cast<int>(std::strlen(p));
    return s.GetLength() >= n && s.Left(n).CompareNoCase(p) == 0;
}
bool EndsWithNoCase(const CString& s, const char* p) {
    const int n = static_cast<int>(std::strlen(p));
    return s.GetLength() >= n && s.Right(n).CompareNoCase(p) == 0;
}
bool SameLetter(char a, char b) { return AfxAsciiLower(a) == AfxAsciiLower(b); }
bool EndsWithExact(const CString& s, const char* p) {
    const int n = static_cast<int>(std::strlen(p));
    return s.GetLength() >= n && s.Right(n) == p;
}
void DropLeading(CString& s, const char* set) {
    int n = 0;
    while (n < s.GetLength() && In(s[n], set)) ++n;
    s.Delete(0, n);
}
}  // namespace

// Both strings are copies, so the rules can edit them without touching the caller's text.
CString CStringRules::Concat(CTranFlags firstFlags, CString first, CTranFlags secondFlags, CString second) {
    ApplyConcatRules(firstFlags, first, secondFlags, second, CString());
    return first + second;
}

// Edits both strings in place so that the caller can simply put them end to end. The cases are
// tried in order and the first that applies ends the work: forced join, "{K" entries, a needed
// space, a suffix, then the plain join. Punctuation and double letters are therefore merged only
// when no space is called for.
void CStringRules::ApplyConcatRules(CTranFlags firstFlags, CString& first, CTranFlags secondFlags, CString& second,
                                    CString extra) {
    // Forced join.
    if (Last(first) == '~' || First(second) == '~') {
        // Blanks, carets and tildes at the seam go, so "ab ~" and " cd" give "abcd". A lone "^"
        // whose entry is both prefix and suffix is kept.
        if (!(first == "^" && firstFlags.GetPrefix() && firstFlags.GetSuffix())) {
            while (!first.IsEmpty() && In(Last(first), " ^~")) first.Truncate(first.GetLength() - 1);
        }
        DropLeading(second, " ^~");
        return;
    }
    if (StartsWith(second, "{K")) {
        if (Last(first) == '^') InsertSpace(first, second);
        return;
    }
    if (StartsWith(first, "{K") || StartsWith(first, " {K")) {
        if (!secondFlags.GetSuffix() && !firstFlags.GetCapitalizeNext()) InsertSpace(first, second);
        return;
    }
    if (IsSpaceNeeded(firstFlags, secondFlags)) {
        // A blank is added when neither side has one at the seam, or when a sentence end has fewer
        // than two.
        if (NoSpace(first, second) || TermPunctNeedsSpace(first, second)) InsertSpace(first, second);
        return;
    }
    if (secondFlags.GetSuffix() && !firstFlags.GetPrefix()) {
        // The suffix rules finish with ApplyAddStringRules themselves, so it is not called again
        // here.
        ApplySuffixRules(firstFlags, first, secondFlags, second, extra);
        return;
    }
    ApplyAddStringRules(first, second);
}

// The joined text is the same either way; the switch only decides which of the two strings carries
// the blank.
void CStringRules::InsertSpace(CString& first, CString& second) {
    if (m_bSpaceInFront)
        second.Insert(0, ' ');
    else
        first += ' ';
}

// Returns 1 when neither side of the seam shows a blank, "^" or an angle bracket. An empty string
// counts as having none.
int CStringRules::NoSpace(CString& first, CString& second) {
    const bool firstOk = first.IsEmpty() || !In(Last(first), kBlankClass);
    const bool secondOk = second.IsEmpty() || !In(First(second), kBlankClass);
    return firstOk && secondOk ? 1 : 0;
}

int CStringRules::TermPunctNeedsSpace(CString& first, CString& second) {
    const int r = LastWordChar(first);
    if (r == -1) return 0;
    if (!IsTerminalPunctuation(first, r)) return 0;
    const int a = FirstWordChar(second, 0);
    // Adds the characters after the last word character of first to those before the first one of
    // second. With "End. " and "The", r at the period and a at 0, the gap is 1, so a second blank
    // is added.
    return (first.GetLength() - r - 1) + a < 2 ? 1 : 0;
}

// Tidies the seam of two strings that join without a space. Letters come first: "full" and "ly"
// become "ful" and "ly", which join as "fully". Then, if second opens with punctuation, the marks
// on both sides are merged so that they do not pile up.
void CStringRules::ApplyAddStringRules(CString& first, CString& second) {
    if (first.IsEmpty() || second.IsEmpty()) return;
    // Three l's in a row become two.
    if (EndsWithNoCase(first, "ll")) {
        while (SameLetter(First(second), 'l') && EndsWithNoCase(first, "ll")) first.Truncate(first.GetLength() - 1);
    }
    // The mirror case shortens second instead: "al" and "lly" become "al" and "ly".
    if (StartsWith(second, "ll")) {
        while (SameLetter(Last(first), 'l') && StartsWith(second, "ll")) second.Delete(0, 1);
    }
    // Double i.
    if (first.GetLength() > 1 && second.GetLength() > 1 && SameLetter(Last(first), 'i')) {
        while (SameLetter(First(second), 'i') && SameLetter(Last(first), 'i')) first.Truncate(first.GetLength() - 1);
    }
    if (second.IsEmpty() || !In(First(second), kEntryPunct)) return;

    if (!first.IsEmpty() && In(Last(first), kJointSet)) {
        const int len = first.GetLength();
        // The period of an abbreviation or initial belongs to the word, so "J." before "," keeps
        // both marks. Only another period is merged, and "J." before "." ends as "J.".
        if (LastIsAbbreviation(first) || (len == 2 && AfxIsAsciiAlpha(first[0]))) {
            if (First(second) != '.') return;
        }
        bool firstAllPunct = true;
        // Set only by a comma or semicolon in the unbroken run of marks and blanks at the end of
        // first.
        bool commaInTail = false;
        bool inTail = true;
        for (int i = len - 1; i >= 0; --i) {
            const char c = first[i];
            if (!In(c, kJointSet)) {
                firstAllPunct = false;
                inTail = false;
            } else if (inTail && (c == ',' || c == ';')) {
                commaInTail = true;
            }
        }
        bool secondAllPunct = true;
        for (int i = 0; i < second.GetLength(); ++i)
            if (!In(second[i], kJointSet)) secondAllPunct = false;
        // When first is only marks and second brings words, the marks of first win: ". " and ",
        // and" give ". and". A comma or semicolon in first gives way instead, in the loop below.
        // After "--" only punctuation is dropped, so blanks and "^" that open second stay.
        if (firstAllPunct && !secondAllPunct && !commaInTail) {
            DropLeading(second, EndsWithExact(first, "--") ? kEntryPunct : kJointSet);
            return;
        }
        // Otherwise the new mark wins and the old run is cut away: "word, " and "." give "word.".
        while (!first.IsEmpty() && In(Last(first), kJointSet)) {
            if (Last(first) == '-') {
                // A dash goes as a pair; a single hyphen stays.
                if (first.GetLength() >= 2 && first[first.GetLength() - 2] == '-')
                    first.Truncate(first.GetLength() - 2);
                else
                    break;
            } else {
                first.Truncate(first.GetLength() - 1);
            }
        }
        return;
    }
    // A mark just inside a closing quote or parenthesis already ends the phrase, so a period after
    // one that ends in ?) is dropped.
    const char last = Last(first);
    if ((IsQuote(last) || last == ')') && first.GetLength() > 1 && In(first[first.GetLength() - 2], ".!?,"))
        DropLeading(second, kEntryPunct);
}

// Swaps a closing quote or parenthesis at the end of first with the mark that opens second, where
// the switches ask for it: "end)" and "." become "end" and ".)". The strings stay separate and
// only their edges change.
void CStringRules::ApplyMovePuncRules(CString& first, CString& second, CString& third) {
    if (first.IsEmpty() || second.IsEmpty() || !In(First(second), ".!?:-,;")) return;
    const char last = Last(first);
    const char lead = First(second);
    const bool periodComma = lead == '.' || lead == ',';
    if (m_bPeriodCommaInsideQuotes && IsQuote(last) && periodComma) {
        first.Truncate(first.GetLength() - 1);
        // When first was nothing but the quote, the blanks to trim are at the end of third.
        CString& trimmed = first.IsEmpty() ? third : first;
        const int removed = TrimRight(trimmed);
        // A blank before the quote means that it opens the next words, so it goes in front of
        // them, not straight after the mark: [word "] and [. next] become [word] and [. "next].
        second.Insert(removed > 0 ? FirstWordChar(second, 1) : 1, last);
        return;
    }
    const bool move = (m_bPeriodCommaInsideParen && last == ')' && periodComma) ||
                      (m_bQuestionMarkInsideQuotes && IsQuote(last) && lead == '?') ||
                      (m_bQuestionMarkInsideParen && last == ')' && lead == '?');
    if (move) {
        first.Truncate(first.GetLength() - 1);
        second.Insert(1, last);
    }
}

// Tells whether a closing quote or parenthesis belongs after the last character of punct, by the
// same switches that ApplyMovePuncRules uses. Other endings, an empty punct included, give 1; a
// closing character of another kind gives 0.
int CStringRules::IsPostPunctChar(char closing, CString punct) {
    const char end = Last(punct);
    if (IsQuote(closing)) {
        if (end == '.' || end == ',') return m_bPeriodCommaInsideQuotes;
        if (end == '?') return m_bQuestionMarkInsideQuotes;
        return 1;
    }
    if (closing == ')') {
        if (end == '.' || end == ',') return m_bPeriodCommaInsideParen;
        if (end == '?') return m_bQuestionMarkInsideParen;
        return 1;
    }
    return 0;
}

int CStringRules::LastIsAAn(CString text) {
    if (text.IsEmpty()) return 0;
    text.MakeLower();
    if (text == "a" || text == "[a|an]") return 1;
    // The blank or "^" in front keeps words that merely end in "a", such as "data", from matching.
    for (const char* end : {" a", "^a", " [a|an]", "^[a|an]"})
        if (EndsWithExact(text, end)) return 1;
    return 0;
}

// Looks back from i, over blanks, for a period that closes an abbreviation rather than a sentence.
// Initials are recognised by shape, and the table is searched after that.
int CStringRules::PrevIsAbbreviation(CString text, int i) {
    const int len = text.GetLength();
    if (i < 0 || i >= len) return 0;
    int p = i;
    while (p >= 0 && In(text[p], kBlankClass)) --p;
    if (p <= 0 || text[p] != '.') return 0;
    const char before = text[p - 1];
    if (AfxIsAsciiAlpha(before)) {
        if (p - 1 == 0 || In(text[p - 2], kBlankClass)) return 1;
        // Covers dotted letters: in "U.S." the "S" has a period and then a letter before it.
        if (text[p - 2] == '.' && p - 3 >= 0 && AfxIsAsciiAlpha(text[p - 3])) return 1;
        // "No." counts here only with one blank and a digit after it, as in "No. 5". Through
        // LastIsAbbreviation this test cannot succeed, because nothing but blanks can follow the
        // period there.
        if (p >= 2 && text.Mid(p - 2, 3).CompareNoCase("No.") == 0 && p + 2 < len && In(text[p + 1], kBlankClass) &&
            AfxIsAsciiDigit(text[p + 2]))
            return 1;
    }
    for (int k = 0; k < kAbbreviations; ++k) {
        const CString& abbr = m_strAbbreviations[k];
        const int start = p - abbr.GetLength() + 1;
        if (start < 0 || text.Mid(start, abbr.GetLength()).CompareNoCase(abbr) != 0) continue;
        // The match must start a word, so a longer word with the same ending does not count.
        if (start == 0 || In(text[start - 1], kBlankClass)) return 1;
    }
    return 0;
}

// Accepts exactly four digits that end at i and stand alone, as in "in 1999". The 1999 of
// "7/4/1999" fails because a slash precedes it.
int CStringRules::PrevIsDate(CString text, int i) {
    if (i < 0 || i >= text.GetLength()) return 0;
    int n = 0;
    int k = i;
    while (k >= 0 && AfxIsAsciiDigit(text[k])) {
        ++n;
        --k;
    }
    if (n != 4) return 0;
    return (k < 0 || In(text[k], kBlankClass)) ? 1 : 0;
}

int CStringRules::PrevIsTime(CString text, int i) {
    const int len = text.GetLength();
    // The lower bound of 3 keeps the look back to i - 3 inside the string.
    if (i < 3 || i >= len) return 0;
    if (!AfxIsAsciiDigit(text[i]) || !AfxIsAsciiDigit(text[i - 1]) || text[i - 2] != ':' ||
        !AfxIsAsciiDigit(text[i - 3]))
        return 0;
    const int k = i - 4;
    if (k < 0 || In(text[k], kBlankClass)) return 1;
    // Allows a second hour digit, so "9:30" and "12:30" pass but "112:30" does not.
    if (AfxIsAsciiDigit(text[k]) && (k == 0 || In(text[k - 1], kBlankClass))) return 1;
    return 0;
}

// For an empty text the index is -1, which the range check in each of the three look-back tests
// turns into 0.
int CStringRules::LastIsAbbreviation(CString text) { return PrevIsAbbreviation(text, text.GetLength() - 1); }
int CStringRules::LastIsDate(CString text) { return PrevIsDate(text, text.GetLength() - 1); }
int CStringRules::LastIsTime(CString text) { return PrevIsTime(text, text.GetLength() - 1); }

void CStringRules::CapFirst(CString& text, int upper, int start) {
    for (int i = start < 0 ? 0 : start; i < text.GetLength(); ++i) {
        const char c = text[i];
        // Only the first character past these is handled, letter or not, and the search then
        // stops.
        if (c == ' ' || c == '^' || c == '>') continue;
        text.SetAt(i, upper ? AfxAsciiUpper(c) : AfxAsciiLower(c));
        return;
    }
}

void CStringRules::MakeUpper(CString& text, int keepMc) {
    text.MakeUpper();
    if (!keepMc) return;
    // Looks at the first "MC" only, and only at the start of a word: "MCDONALD" becomes
    // "McDONALD".
    const int k = text.Find("MC");
    if (k == 0 || (k > 0 && In(text[k - 1], kBlankClass))) text.SetAt(k + 1, 'c');
}
