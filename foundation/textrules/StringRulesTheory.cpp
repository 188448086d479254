// Theory joining, conflict texts ("[one|two]"), untranslated texts and embedded comments.
#include "textrules/StringRules.h"

// Two plain words whose joining letters are both consonants get '~' appended to the first, and
// only then does ApplyAddStringRules see the pair; a prefix or suffix flag suppresses the mark.
// The IsEmpty tests come before the indexing because an empty text has no last or first character.
CString CStringRules::TheoryConcat(CTranFlags flags, CString first, CString second) {
    if (!flags.GetPrefix() && !flags.GetSuffix() && !first.IsEmpty() && !IsVowelOrY(first[first.GetLength() - 1]) &&
        !second.IsEmpty() && !IsVowelOrY(second[0]))
        first += '~';
    ApplyAddStringRules(first, second);
    return first + second;
}

CString CStringRules::MakeConflictString(CString a, CString b, CString c, CString d, CString e) {
    CString* slot[5] = {&a, &b, &c, &d, &e};
    // Close up empty choices, keeping their order.
    for (int i = 0; i < 4; ++i) {
        // Each try shifts the later choices down by one, and 4 - i tries are just enough to bring
        // the fifth choice to slot i. They also end the loop when everything left is empty. For
        // ("", "x", "", "y", "") the slots become x, y and three empties, which gives "[x|y]".
        for (int tries = 0; tries < 4 - i && slot[i]->IsEmpty(); ++tries) {
            for (int j = i; j < 4; ++j) *slot[j] = *slot[j + 1];
            // Without this the last choice would stay in slot 4 as a duplicate after the shift.
            slot[4]->Empty();
        }
    }
    // Fewer than two choices make no conflict, so the single text, or an empty one, goes back
    // without brackets.
    if (a.IsEmpty() || b.IsEmpty()) return a;
    CString result = "[" + a + "|" + b;
    for (CString* more : {&c, &d, &e}) {
        if (more->IsEmpty()) break;
        result += "|" + *more;
    }
    return result + "]";
}

// Expects a bracketed conflict to end with ']', since the last character is overwritten: "[a|b]"
// plus "c" becomes "[a|b|", then "[a|b|c]".
CString CStringRules::AddStringToConflict(CString conflict, CString text) {
    if (conflict.IsEmpty()) return text;
    if (conflict[0] == '[') {
        conflict.SetAt(conflict.GetLength() - 1, '|');
        return conflict + text + "]";
    }
    return MakeConflictString(conflict, text, CString(), CString(), CString());
}

// Choices count from 0. A text without '|' is its own choice 0, and an n past the last choice
// gives an empty text.
CString CStringRules::GetTextFromConflict(CString conflict, int n) {
    if (n == 0) {
        const int p = conflict.Find('|');
        if (p <= 0) return conflict;
        // In "[one|two]" p is 4, so this takes the three characters after the bracket. The search
        // for '[' below handles text standing before the bracket: "x[one|two]" first gives "[one",
        // then "one".
        CString piece = conflict.Mid(1, p - 1);
        const int open = piece.Find('[');
        return open >= 0 ? piece.Mid(open + 1) : piece;
    }
    for (int i = 0; i < n; ++i) {
        const int p = conflict.Find('|');
        if (p < 0) {
            conflict.Empty();
            break;
        }
        // Each pass drops one choice; for n = 1 "[one|two]" becomes "two]", and the cut at ']'
        // leaves "two".
        conflict = conflict.Mid(p + 1);
    }
    int cut = conflict.Find('|');
    if (cut < 0) cut = conflict.Find(']');
    return cut > 0 ? conflict.Left(cut) : conflict;
}

// Answers 1 or 0, not a position, and ignores case. In a conflict the text must fill a whole
// choice.
int CStringRules::FindConflictTextExact(CString conflict, CString text) {
    if (!IsConflict(conflict)) return conflict.CompareNoCase(text) == 0 ? 1 : 0;
    conflict.MakeLower();
    text.MakeLower();
    if (text.IsEmpty()) return 0;
    // Starting at 1 skips the opening bracket and keeps conflict[k - 1] valid. In "[phone|one]"
    // the "one" at 3 fails because 'h' precedes it, and the search goes on to the match at 7.
    for (int k = conflict.Find(text, 1); k > 0; k = conflict.Find(text, k + 1)) {
        const int after = k + text.GetLength();
        const char before = conflict[k - 1];
        if ((before == '[' || before == '|') && after < conflict.GetLength() &&
            (conflict[after] == '|' || conflict[after] == ']'))
            return 1;
    }
    return 0;
}

// The two tests exclude each other: both need a '[', and the presence of '|' decides which one
// holds.
int CStringRules::IsConflict(CString text) { return text.Find('[') >= 0 && text.Find('|') >= 0 ? 1 : 0; }
int CStringRules::IsUntranslate(CString text) { return text.Find('[') >= 0 && text.Find('|') < 0 ? 1 : 0; }

// Four characters are searched for a three-character mark, so it may stand first or after one
// other character.
int CStringRules::FirstIsNewParagraph(CString& text) { return text.Left(4).Find("{<}") >= 0 ? 1 : 0; }

int CStringRules::FirstIsQAorC(CString& text) {
    const CString head = text.Left(4);
    return head.Find("{Q}") >= 0 || head.Find("{A}") >= 0 || head.Find("{C}") >= 0 ? 1 : 0;
}

// Everything from the first "{J" to the end is dropped, including text after the comment, along
// with the blanks before it: "word {Jx} more" gives "word". A text without the mark keeps its
// trailing blanks.
CString CStringRules::WithoutJotterComments(CString text) {
    const int k = text.Find("{J");
    if (k < 0) return text;
    CString before = text.Left(k);
    before.TrimRight();
    return before;
}
