/*
 * Rewrites one entry's text and flag bits in memory by a fixed sequence of small rules.
 * CleanupApply passes the same CCleanupEntry through those switched on, so a later rule sees what
 * an earlier one wrote: an inserted {A} is already there when CleanupParagraphCapitals looks for a
 * letter to raise. A rule with nothing to do returns false and leaves the entry alone, which lets
 * the caller skip the record. CStringRules decides what counts as white space, an abbreviation, a
 * date or a time.
 */
#include "care/CleanupRules.h"

#include "textrules/StringRules.h"

namespace {

// These bits must agree with those of CTranFlags, since the dialog passes that word in and out
// unconverted.
constexpr unsigned short kAttachNumbers = 0x0800;
constexpr unsigned short kCapitalizeNext = 0x2000;
constexpr unsigned short kPrefix = 0x4000;
constexpr unsigned short kSuffix = 0x8000;

bool IsBlankChar(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsLowerLetter(char c) { return c >= 'a' && c <= 'z'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
char Upper(char c) { return IsLowerLetter(c) ? static_cast<char>(c - 'a' + 'A') : c; }
bool SuiteWhitespace(char c) { return CStringRules::IsWhitespace(c) != 0; }

// Only a space counts here, while TrimTrailing also strips tabs and line ends: "word\n" is left
// alone, but "word\n " becomes "word".
bool EndsWithBlank(const CString& s) { return !s.IsEmpty() && s[s.GetLength() - 1] == ' '; }

void TrimTrailing(CString& s)
{
    int n = s.GetLength();
    while (n > 0 && IsBlankChar(s[n - 1]))
        --n;
    s = s.Left(n);
}

// After each "." (or "?") followed by white space: a blank there becomes "^" and the first letter
// after the run of white space is capitalized.
bool MarkSentenceEnds(CString& text, char mark, bool skipAbbreviations)
{
    bool changed = false;
    for (int i = 0; i < text.GetLength(); ++i) {
        if (text[i] != mark || i + 1 >= text.GetLength() || !SuiteWhitespace(text[i + 1]))
            continue;
        if (skipAbbreviations && CStringRules::PrevIsAbbreviation(text, i))
            continue;
        if (text[i + 1] == ' ') {
            text.SetAt(i + 1, '^');
            changed = true;
        }
        int j = i + 1;
        while (j < text.GetLength() && SuiteWhitespace(text[j]))
            ++j;
        if (j < text.GetLength() && IsLowerLetter(text[j])) {
            text.SetAt(j, Upper(text[j]));
            changed = true;
        }
        // The loop's own increment then resumes at j, the first character after the run.
        i = j - 1;
    }
    return changed;
}

}  // namespace

bool CleanupTrimBeginning(CCleanupEntry& e)
{
    if (e.english.IsEmpty() || e.english[0] != ' ')
        return false;
    int n = 0;
    while (n < e.english.GetLength() && IsBlankChar(e.english[n]))
        ++n;
    e.english = e.english.Mid(n);
    return true;
}

bool CleanupTrimEnding(CCleanupEntry& e)
{
    if (!EndsWithBlank(e.english))
        return false;
    TrimTrailing(e.english);
    return true;
}

bool CleanupParagraphMark(CCleanupEntry& e, char letter)
{
    const CString mark = CString(letter) + ".";
    const int at = e.english.IsEmpty() ? -1 : e.english.Find(mark);
    if (at < 0)
        return false;
    // For "Q.  did" at is 0 and end stops at 4, giving "{Q}did" with kSuffix set.
    int end = at + 2;
    while (end < e.english.GetLength() && SuiteWhitespace(e.english[end]))
        ++end;
    const CString command = "{" + CString(letter) + "}";
    e.english = e.english.Left(at) + command + e.english.Mid(end);
    if (at == 0)
        e.flags |= kSuffix;
    // True when nothing follows the command. A bare "A." becomes "{A}" and gets all three flags,
    // 0xE000.
    if (e.english.Right(3) == command)
        e.flags |= kCapitalizeNext | kPrefix;
    return true;
}

bool CleanupEnding(CCleanupEntry& e)
{
    if (e.english.IsEmpty() || CStringRules::LastIsAbbreviation(e.english))
        return false;
    const int k = CStringRules::LastWordChar(e.english);
    // At least two characters must stand before the closing mark.
    if (k < 2)
        return false;
    const char c = e.english[k];
    if (c != '.' && c != '?' && c != ':')
        return false;
    const CString before = e.english;
    const unsigned short flagsBefore = e.flags;
    if (k == e.english.GetLength() - 1)
        e.english += "^";
    else if (e.english[k + 1] != '^')
        e.english.SetAt(k + 1, '^');
    e.flags |= kCapitalizeNext;
    // Text and flags are compared because an entry that already has both the "^" and the flag must
    // not count as changed.
    return e.english != before || e.flags != flagsBefore;
}

bool CleanupMidEntry(CCleanupEntry& e)
{
    const bool stops = MarkSentenceEnds(e.english, '.', true);
    // Both passes run before the results are joined; a direct || would skip the question marks
    // once a period had changed.
    const bool questions = MarkSentenceEnds(e.english, '?', false);
    return stops || questions;
}

bool CleanupDateTimeAttach(CCleanupEntry& e)
{
    if (!(e.flags & kAttachNumbers) || !(CStringRules::LastIsDate(e.english) || CStringRules::LastIsTime(e.english)))
        return false;
    e.flags &= static_cast<unsigned short>(~kAttachNumbers);
    return true;
}

bool CleanupParagraphCapitals(CCleanupEntry& e)
{
    bool changed = false;
    CString& t = e.english;
    for (int i = 0; i + 1 < t.GetLength(); ++i) {
        // For "{A}yes" the brace closes at 2 and the letter at 3 is raised. In "{Q}{A}yes" the
        // first command is followed by a brace, and the scan goes on to the second.
        if (t[i] != '{' || CString("AQCP<").Find(t[i + 1]) < 0)
            continue;
        const int close = t.Find('}', i + 1);
        if (close < 0 || close + 1 >= t.GetLength())
            continue;
        if (IsLowerLetter(t[close + 1])) {
            t.SetAt(close + 1, Upper(t[close + 1]));
            changed = true;
        }
    }
    return changed;
}

bool CleanupTrimAttach(CCleanupEntry& e)
{
    if (!(e.flags & kAttachNumbers) || !EndsWithBlank(e.english))
        return false;
    TrimTrailing(e.english);
    return true;
}

bool CleanupColloquy(CCleanupEntry& e)
{
    const CString& t = e.english;
    // Two characters are searched because CleanupEnding may already have put a "^" after the
    // colon, as in "THE COURT:^".
    if (t.IsEmpty() || t.Right(2).Find(':') < 0)
        return false;
    // A brace is not among the accepted characters, so text that already starts with "{C}" is
    // refused and a second run adds no second one.
    for (int i = 0; i < t.GetLength() - 2; ++i) {
        const char c = t[i];
        if (!(IsLetter(c) || IsDigit(c) || c == ' ' || c == '^' || c == '.'))
            return false;
    }
    e.english = "{C}" + e.english;
    e.flags |= kSuffix | kCapitalizeNext;
    return true;
}

bool CleanupSquishedCommas(CCleanupEntry& e)
{
    bool changed = false;
    for (int i = 0; i + 1 < e.english.GetLength(); ++i) {
        if (e.english[i] == ',' && IsLetter(e.english[i + 1])) {
            // "yes,no" becomes "yes, no"; the length is read again on each turn, so the grown text
            // is scanned to its end.
            e.english.Insert(i + 1, ' ');
            changed = true;
        }
    }
    return changed;
}

bool CleanupApply(CCleanupEntry& e, const bool (&on)[kCleanupRuleCount])
{
    bool changed = false;
    // The switch is tested first, so a rule that is off never touches the entry. The two paragraph
    // marks are called directly because their extra letter argument does not fit this function
    // type.
    auto run = [&](ECleanupRule rule, bool (*fn)(CCleanupEntry&)) {
        if (on[rule] && fn(e))
            changed = true;
    };
    run(kCleanupTrimBeginning, &CleanupTrimBeginning);
    run(kCleanupTrimEnding, &CleanupTrimEnding);
    if (on[kCleanupQuestion] && CleanupParagraphMark(e, 'Q'))
        changed = true;
    if (on[kCleanupAnswer] && CleanupParagraphMark(e, 'A'))
        changed = true;
    run(kCleanupEnding, &CleanupEnding);
    run(kCleanupMidEntry, &CleanupMidEntry);
    run(kCleanupDateTimeAttach, &CleanupDateTimeAttach);
    run(kCleanupParagraph, &CleanupParagraphCapitals);
    run(kCleanupTrimAttach, &CleanupTrimAttach);
    run(kCleanupColloquy, &CleanupColloquy);
    run(kCleanupSquishedCommas, &CleanupSquishedCommas);
    return changed;
}
