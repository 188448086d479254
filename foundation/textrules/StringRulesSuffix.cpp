// English orthography for a suffix joined to a word.
#include "textrules/StringRules.h"

#include "spell/SpellChecker.h"

#include <algorithm>

namespace {
bool In(char c, const char* set) {
    for (const char* p = set; *p; ++p)
        if (*p == c) return true;
    return false;
}
// Counts back from the end and gives '\0' past the start, so short words need no length check.
char LastChar(const CString& s, int back = 0) {
    const int i = s.GetLength() - 1 - back;
    return i >= 0 ? s[i] : '\0';
}
bool BeginsWithLetter(const CString& s) { return !s.IsEmpty() && AfxIsAsciiAlpha(s[0]); }
// The word after the last blank or "^".
CString LastWordOf(const CString& word) {
    // With neither mark found both searches give -1, and Mid(0) returns the whole text.
    const int k = std::max(word.ReverseFind(' '), word.ReverseFind('^'));
    return word.Mid(k + 1);
}
}  // namespace

CString CStringRules::AddSuffix(CTranFlags wordFlags, CString word, CTranFlags suffixFlags, CString suffix) {
    ApplySuffixRules(wordFlags, word, suffixFlags, suffix, CString());
    return word + suffix;
}

// Replaces the last n characters and follows the case of the old ending, so "CARRY" with "i"
// becomes "CARRI". A text shorter than n is replaced completely.
void CStringRules::ReplaceEnding(CString& text, int n, CString ending) {
    if (text.IsEmpty()) return;
    if (IsUpper(LastChar(text))) ending.MakeUpper();
    if (text.GetLength() < n)
        text = ending;
    else
        text = text.Left(text.GetLength() - n) + ending;
}

// Estimates the syllables of the last word by counting each vowel followed by a non-vowel: "begin"
// gives 2. A vowel at the very end adds nothing, so "make" gives 1. Text that is not empty gives
// at least 1.
int CStringRules::SyllableCount(CString text) const {
    if (text.IsEmpty()) return 0;
    int i = std::max(std::max(text.ReverseFind(' '), text.ReverseFind('^')), 0);
    const int len = text.GetLength();
    while (i < len && !IsVowel(text[i])) ++i;
    int count = 0;
    for (; i + 1 < len; ++i)
        if (IsVowel(text[i]) && !IsVowel(text[i + 1])) ++count;
    return count == 0 ? 1 : count;
}

// Takes a plural or verb "s" off the word before a suffix that starts with a letter: "tests"
// becomes "test" and "cities" becomes "city". The endings are tested on extra and word together,
// but only word is cut.
void CStringRules::ApplyRule1(CString& word, CString& suffix, CString extra) {
    if (!m_bUseRule1 || suffix.IsEmpty() || static_cast<unsigned char>(suffix[0]) >= 128 || !AfxIsAsciiAlpha(suffix[0]))
        return;
    const CString w = extra + word;
    auto endsWithAny = [&](std::initializer_list<const char*> list) {
        for (const char* e : list)
            if (EndsWith(w, e)) return true;
        return false;
    };
    if (endsWithAny({"ds", "ts", "ks", "gs", "ns"}) || endsWithAny({"des", "tes", "kes", "thes", "nes", "ges"}))
        word.Truncate(word.GetLength() - 1);
    else if (endsWithAny({"dies", "ties"}))
        ReplaceEnding(word, 3, "y");
}

// True when the suffix takes a doubled final consonant.
bool CStringRules::SuffixDoubles(const CString& suffix, CTranFlags suffixFlags) const {
    for (const char* p : {"er", "ering", "ered", "ers", "ler", "le"})
        if (SuffixIs(suffix, p)) return true;
    for (const char* p : {"ing", "ed", "ie", "ish", "est", "y"})
        if (BeginsWith(suffix, p)) return true;
    // The suffix's own flag can ask for doubling when neither list matches.
    return suffixFlags.GetDoubleLast() != 0;
}

// Fits word and suffix to each other in place. The plural "s" goes first, so that the later steps
// see the bare word; then come er/or, the spelling of the word's ending, consonant doubling,
// able/ible and last the general seam rules.
void CStringRules::ApplySuffixRules(CTranFlags wordFlags, CString& word, CTranFlags suffixFlags, CString& suffix,
                                    CString extra) {
    if (word.IsEmpty() || suffix.IsEmpty() || wordFlags.GetAttachLetters()) return;
    // A working copy: the double-last flag is set and cleared below for this call only.
    CTranFlags w = wordFlags;
    if (m_bUseRule1) ApplyRule1(word, suffix, extra);

    // Er to or.
    if (w.GetOrEnding() || (m_bErToOr && (EndsWith(word, "ct") || EndsWith(word, "ate") || EndsWith(word, "ss")))) {
        // "act" and "er" become "actor", and the case of the letter is kept.
        if (BeginsWith(suffix, "er") && !BeginsWith(suffix, "ergic")) suffix.SetAt(0, suffix[0] == 'e' ? 'o' : 'O');
    }

    enum class Next { Step7, Step8 };
    auto drop = [&] {
        ReplaceEnding(word, 1, "");
        return Next::Step7;
    };
    // A lookup result of 0 counts as correctly spelled.
    auto spelled = [&](const CString& text) { return SpellLookup(text) == 0; };

    // Picks the rule by the word's ending. Each branch returns, so the order counts: special
    // endings must come before the general ones that would also match them.
    auto endings = [&]() -> Next {
        const int len = word.GetLength();
        if (EndsWith(word, "y")) {
            // Such short words change only when they are suffixes themselves: "ty" with "s"
            // becomes "ties".
            if (len <= 2) {
                if (!w.GetSuffix() || !BeginsWithLetter(suffix)) return Next::Step7;
                if (!SuffixIs(suffix, "ing")) ReplaceEnding(word, 1, "i");
                if (SuffixIs(suffix, "s")) suffix = "es";
                return Next::Step7;
            }
            // Avoids a double i. "carry" keeps its y before "ing", while "allergy" loses it before
            // "ist".
            if (BeginsWith(suffix, "i")) {
                if (SuffixIs(suffix, "ing") || SuffixIs(suffix, "ish")) return Next::Step7;
                return drop();
            }
            // The y stays after a vowel, as in "played", and in proper names. Otherwise "carry"
            // and "s" become "carries".
            if (!BeginsWithLetter(suffix) || IsVowel(LastChar(word, 1)) || w.GetProperName()) return Next::Step7;
            ReplaceEnding(word, 1, "i");
            if (SuffixIs(suffix, "s")) suffix.Insert(0, 'e');
            return Next::Step7;
        }
        if (EndsWith(word, "e")) {
            // Must come before the general dropping of e, so that "die" and "ing" give "dying".
            if (EndsWith(word, "ie") && SuffixIs(suffix, "ing")) {
                ReplaceEnding(word, 2, "y");
                return Next::Step7;
            }
            if (EndsWith(word, "dge")) {
                // "judge" gives "judgment" and "judging"; before other suffixes in i the d goes
                // too.
                if (SuffixIs(suffix, "ment") || BeginsWith(suffix, "ing")) return drop();
                if (BeginsWith(suffix, "i")) {
                    ReplaceEnding(word, 3, "g");
                    return Next::Step7;
                }
            }
            // The e keeps the g or c soft, as in "changeable".
            if ((EndsWith(word, "ge") || EndsWith(word, "ce")) && BeginsWith(suffix, "ab")) return Next::Step7;
            if (EndsWith(word, "ate") && (SuffixIs(suffix, "cy") || SuffixIs(suffix, "sy") || SuffixIs(suffix, "acy"))) {
                // Cuts the whole "ate", so "private" and "cy" give "privacy".
                word.Truncate(len - 3);
                suffix = "acy";
                return Next::Step7;
            }
            if (EndsWith(word, "ble") && SuffixIs(suffix, "ly")) {
                // "possible" and "ly" become "possib" and "ly".
                word.Truncate(len - 2);
                return Next::Step7;
            }
            if (suffix.IsEmpty() || !In(suffix[0], "aAeEiIoOuUyY")) return Next::Step7;
            // The final e drops before a vowel, as in "making". After y, o or e it stays, as in
            // "seeing", except before "ed", where "agree" gives "agreed".
            if (len >= 2 && !In(LastChar(word, 1), "yoeYOE")) return drop();
            return SuffixIs(suffix, "ed") ? drop() : Next::Step7;
        }
        if (SuffixIs(suffix, "s")) {
            if (EndsWith(word, "sh") || EndsWith(word, "ch") || EndsWith(word, "ss") || EndsWith(word, "as") ||
                EndsWith(word, "x") || EndsWith(word, "us")) {
                suffix.Insert(0, 'e');
            } else if (EndsWith(word, "sis")) {
                // The plural is made inside the word, "basis" to "bases", so the suffix is
                // emptied.
                const int k = word.GetLength() - 2;  // the "i" of the final "is"
                word.SetAt(k, IsUpper(word[k]) ? 'E' : 'e');
                suffix.Empty();
            } else if (EndsWith(word, "s")) {
                // The old s makes room for the new one, but a word all in capitals keeps it.
                if (!IsAllUpper(word)) return drop();
            } else if (EndsWith(word, "tted")) {
                // Tested before "ted" because it also matches that: "admitted" and "s" give
                // "admits", while "started" gives "starts".
                if (BeginsWithLetter(suffix) && m_bReplaceTed) word.Truncate(len - 3);
            } else if (EndsWith(word, "ted")) {
                if (BeginsWithLetter(suffix) && m_bReplaceTed) word.Truncate(len - 2);
            }
            return Next::Step7;
        }
        if (EndsWith(word, "ic")) {
            // The k keeps the c hard, as in "panicking".
            if (SuffixIs(suffix, "y") || SuffixIs(suffix, "ing") || SuffixIs(suffix, "ed"))
                suffix.Insert(0, 'k');
            else if (SuffixIs(suffix, "ly"))
                suffix = "ally";
            return Next::Step7;
        }
        if (EndsWith(word, "ck")) return BeginsWith(suffix, "u") ? drop() : Next::Step7;
        if (SuffixIs(suffix, "y") && EndsWith(word, "l")) {
            // "real" and "y" give "really", while "hill" already has both l's and gives "hilly".
            if (!EndsWith(word, "ll")) suffix = "ly";
            return Next::Step7;
        }
        // Consonant doubling by syllables.
        const char c1 = LastChar(word), c2 = LastChar(word, 1), c3 = LastChar(word, 2);
        const bool quPair = In(c2, "uU") && In(c3, "qQ");
        // A short word ending in consonant, vowel, consonant, such as "run", is only flagged here;
        // the doubling step below adds the n for "running". A final x, y or w is not doubled.
        if (SyllableCount(word) <= 1) {
            if (len >= 2 && IsConsonant(c1) && IsVowel(c2) && !In(c1, "xXyYwW") &&
                (len < 3 || (IsConsonant(c3) && !quPair)) && !w.GetSuffix())
                w.SetDoubleLast(1);
            return Next::Step7;
        }
        if (w.GetDoubleLast() || len <= 3 || w.GetSuffix()) return Next::Step7;
        if (IsConsonant(c1) && IsVowel(c2) && IsConsonant(c3) && !In(c1, "xXyYwW") && !quPair &&
            SuffixDoubles(suffix, suffixFlags)) {
            const CString last = LastWordOf(word);
            // Longer words depend on stress, which the letters do not show, so the speller
            // decides. If "begining" is refused and "beginning" accepted, the extra n goes in; if
            // "opening" is accepted, nothing changes.
            if (!spelled(last + suffix)) {
                if (SuffixIs(suffix, "ingly")) suffix = "ing";
                if (spelled(last + c1 + suffix)) suffix.Insert(0, c1);
            }
        }
        // The flag is still clear here, so the doubling step below cannot add the consonant again.
        return Next::Step8;
    };

    // endings() must stay first in this condition: it does the spelling work, and a test placed
    // before it could skip the call. Between two suffixes doubling is then turned off.
    if (endings() == Next::Step7 && w.GetSuffix() && suffixFlags.GetSuffix()) w.SetDoubleLast(0);

    // Doubling.
    if (w.GetDoubleLast() && SuffixDoubles(suffix, suffixFlags) && !word.IsEmpty() && IsConsonant(LastChar(word)))
        suffix.Insert(0, LastChar(word));

    // Able or ible.
    if (suffixFlags.GetSuffix() && (BeginsWith(suffix, "ab") || BeginsWith(suffix, "ib"))) {
        // The other spelling is taken only if the lookup flags this one and not the other; if both
        // are flagged, the suffix stays as given.
        if (SpellLookup(word + suffix) & 1) {
            CString swapped = suffix;
            swapped.SetAt(0, swapped[0] == 'i' ? 'a' : 'i');
            if (!(SpellLookup(word + swapped) & 1)) suffix = swapped;
        }
    }
    // Runs last because the steps above can create a new seam with repeated letters.
    ApplyAddStringRules(word, suffix);
}

// The raw result is passed on because the callers read it differently: one needs exactly 0, the
// other tests only the lowest bit.
int CStringRules::SpellLookup(const CString& text) { return CSpellChecker::LookupWord(text, 1); }
