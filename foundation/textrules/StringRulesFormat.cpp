// Numerals written as dates, times, money, ordinals, telephone, social-security and Bates numbers.
#include "textrules/StringRules.h"

#include <algorithm>
#include <cstdlib>

namespace {
void RemoveAll(CString& text, const char* chars) {
    for (const char* p = chars; *p; ++p) text.Remove(*p);
}
// Blanks, letters and apostrophes stay, so the length checks below count them along with the
// digits.
void RemoveSeparators(CString& text) { RemoveAll(text, ",.-()/:$"); }
}  // namespace

int CStringRules::FormatBatesNumber(CString& text) {
    RemoveSeparators(text);
    return 1;
}

// Reads the digits as cents: "5" becomes ".05" and "1234567" becomes "$12,345.67". One or two
// digits get no dollar sign.
int CStringRules::FormatCents(CString& text) {
    RemoveSeparators(text);
    if (text.GetLength() == 1) text.Insert(0, '0');
    if (text.GetLength() == 2) {
        text.Insert(0, '.');
        return 1;
    }
    const int n = text.GetLength();
    for (int i = n - 5; i > 0; i -= 3) text.Insert(i, ',');
    text.Insert(0, '$');
    text.Insert(text.GetLength() - 2, '.');
    return 1;
}

int CStringRules::FormatDollars(CString& text) {
    RemoveSeparators(text);
    const int a = FirstWordChar(text, 0);
    // Working from the right keeps the positions still to come valid: "1234567" takes commas at 4
    // and then 1.
    for (int p = std::min(LastWordChar(text), text.GetLength() - 3); p > a; p -= 3) text.Insert(p, ',');
    text.Insert(a, '$');
    return 1;
}

int CStringRules::FormatOrdinal(CString& text) {
    RemoveSeparators(text);
    const CString tail = text.Right(2);
    // Tested before the last digit, so "112" gives "112th" while "21" goes on to "21st".
    if (tail == "11" || tail == "12" || tail == "13") {
        text += "th";
        return 1;
    }
    switch (text.IsEmpty() ? '\0' : text[text.GetLength() - 1]) {
    case '1': text += "st"; break;
    case '2': text += "nd"; break;
    case '3': text += "rd"; break;
    default: text += "th"; break;
    }
    return 1;
}

int CStringRules::FormatPhoneNumber(CString& text) {
    RemoveSeparators(text);
    const int n = text.GetLength();
    // On a 0 return the separators are already gone, so a caller that needs the typed text must
    // keep a copy.
    if (n != 7 && n != 10 && n != 11) return 0;
    text.Insert(n - 4, '-');
    if (n == 10) {
        text.Insert(3, ')');
        text.Insert(0, '(');
    }
    return 1;
}

int CStringRules::FormatSSNumber(CString& text) {
    RemoveSeparators(text);
    if (text.GetLength() != 9) return 0;
    text.Insert(3, '-');
    // Index 6 counts the hyphen just added: "123-456789" becomes "123-45-6789".
    text.Insert(6, '-');
    return 1;
}

int CStringRules::FormatTime(CString& text) {
    RemoveSeparators(text);
    if (text.GetLength() < 3) return 0;
    // Pairs are split off from the right, so "930" gives "9:30" and "130500" gives "13:05:00".
    for (int i = text.GetLength() - 2; i > 0; i -= 2) text.Insert(i, ':');
    return 1;
}

int CStringRules::FormatDate(CString& text, int style) {
    RemoveAll(text, ",.:$");

    // " of 99" and the like is kept aside and comes back with an apostrophe before a short year.
    CString tail;
    const int k = text.Find("of", 1);
    if (k > 0) {
        // The character before "of" goes with the tail: "0704 of 99" splits into "0704" and " of
        // 99", which then becomes " of '99".
        tail = text.Mid(k - 1);
        text = text.Left(k - 1);
        if (tail.Find('\'') < 0) {
            int digits = 0;
            for (int i = tail.GetLength() - 1; i >= 0; --i) {
                if (AfxIsAsciiDigit(tail[i])) {
                    ++digits;
                    continue;
                }
                if (digits <= 2) tail.Insert(i + 1, '\'');
                break;
            }
        }
    }

    const char sep = style == 0 ? '/' : '-';
    // The separator of the other style is dropped first, so with style 0 "7-4" is laid out afresh
    // as "7/4".
    text.Remove(style == 0 ? '-' : '/');
    const int length = text.GetLength();
    const int s = text.Find(sep);
    int result = 0;
    if (s > 0) {
        // Separators typed by the writer already shape the date; it is kept as it stands.
        result = (length >= 3 && length <= 10) ? 1 : 0;
    } else {
        text.Remove(sep);
        const int L = text.GetLength();
        auto insert = [&](int at) { text.Insert(at, sep); };
        switch (L) {
        case 2:
        case 3: insert(1); result = 1; break;
        case 4: {
            // "0704" becomes "07/04", but "1399" cannot start with month 13 and becomes "1/3/99".
            const bool monthTooBig = std::atoi(text.Left(2)) > 12;
            insert(2);
            if (monthTooBig) insert(1);
            result = 1;
            break;
        }
        case 5:
        // The right-hand separator goes in first so that the left index still fits: "70499" gives
        // "7/04/99".
        case 7: insert(3); insert(1); result = 1; break;
        case 6:
        case 8: insert(4); insert(2); result = 1; break;
        default: result = 0; break;
        }
    }
    // The tail comes back even when the result is 0.
    text += tail;
    return result;
}
