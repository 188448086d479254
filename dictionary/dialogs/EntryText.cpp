/*
 * Edits dictionary translations for the entry dialogs: puts markers in at or around a selection
 * and switches letters between upper and lower case. Each function works on the text it is handed
 * and keeps nothing between calls, so the caller passes the selection in and applies the returned
 * caret or selection itself. The re-casing functions look at the present case first and go the
 * other way, which lets a repeated command act as a toggle. The letter tests here know just A to Z
 * and a to z; other characters count as non-letters.
 */
#include "dialogs/EntryText.h"

#include <cctype>
#include <vector>

namespace wordhoard {
namespace {

BOOL IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
BOOL IsLower(char c) { return c >= 'a' && c <= 'z'; }
BOOL IsLetter(char c) { return IsUpper(c) || IsLower(c); }
char Upper(char c) { return IsLower(c) ? static_cast<char>(c - 32) : c; }
char Lower(char c) { return IsUpper(c) ? static_cast<char>(c + 32) : c; }

// "I " "I^" "I'" at pos, or a final "I".
BOOL IsPronounAt(const CString& text, int pos) {
    if (pos < 0 || pos >= text.GetLength() || text[pos] != 'I') return FALSE;
    // A final "I" has no next character to read, so it is settled before the lookup below.
    if (pos == text.GetLength() - 1) return TRUE;
    const char next = text[pos + 1];
    return next == ' ' || next == '^' || next == '\'';
}

// The comparison is exact, so "The" is not a small word. EditCapFirstLetters asks only when it is
// raising letters.
BOOL IsSmallWord(const CString& word) {
    static const char* const words[] = {"of", "for", "and", "the", "to", "a", "an", "but", "in", "by", "is", "was"};
    for (const char* w : words)
        if (word == w) return TRUE;
    return FALSE;
}

}  // namespace

int InsertAtSelection(CString& text, int start, int end, const CString& marker) {
    const int len = text.GetLength();
    start = std::max(0, std::min(start, len));
    // An end of -1 stays out of the swap: it stands for the end of the text and would otherwise
    // become the start.
    if (end != -1 && end < start) std::swap(start, end), start = std::max(0, std::min(start, len));
    if (end == start) {
        text.Insert(start, marker);
    } else if (end == -1) {
        text = text.Left(start) + marker;
    } else {
        end = std::min(end, len);
        text.Delete(start, end - start);
        text.Insert(start, marker);
    }
    return start + marker.GetLength();
}

void WrapSelection(CString& text, int& start, int& end, const CString& marker) {
    const int len = text.GetLength();
    if (start == end) {
        text += marker;
        text.Insert(0, marker);
        end = start;
        return;
    }
    if (end != -1 && end < start) std::swap(start, end);
    start = std::max(0, std::min(start, len));
    if (end == -1) {
        text += marker;
        end = len;
    } else {
        end = std::min(end, len);
        // The closing marker goes in first, while start still points at the right character. With
        // "a cat", 2 to 5 and "^", the text becomes "a cat^", then "a ^cat^", and end moves from 5
        // to 7 to take in both markers.
        text.Insert(end, marker);
    }
    text.Insert(start, marker);
    end += 2 * marker.GetLength();
}

void MakeColloquyText(CString& text) {
    if (text.Left(3) != "{C}") text.Insert(0, "{C}");
    text += ":^";
    text.MakeUpper();
}

CString PlainTranslation(const CString& text) {
    if (text.IsEmpty() || text[text.GetLength() - 1] != '}') return text;
    // Just the last group goes: "a{b}{c}" gives "a{b}".
    const int brace = text.ReverseFind('{');
    return brace < 0 ? text : text.Left(brace);
}

BOOL EndsForZ(const CString& text) {
    if (text.IsEmpty()) return FALSE;
    const char last = text[text.GetLength() - 1];
    return last == 'd' || last == 'D';
}

CString ReplaceBlanks(const CString& text, const char* with) {
    CString out = text;
    out.Replace(" ", with);
    return out;
}

void EditCapFirstLetter(CString& text, int start, int end) {
    const int len = text.GetLength();
    if (len == 0) return;
    if (start == end) {
        if (start < 0 || start >= len) return;
        const char c = text[start];
        text.SetAt(start, IsUpper(c) ? Lower(c) : Upper(c));
        return;
    }
    // A selection of only part of the text changes nothing.
    if (!(start == 0 && (end == len || end == -1))) return;
    const char first = text[0];
    if (IsLower(first))
        text.SetAt(0, Upper(first));
    else if (!IsPronounAt(text, 0))
        text.SetAt(0, Lower(first));
}

void EditCapFirstLetters(CString& text) {
    const int len = text.GetLength();
    // Mode: lowering when an upper-case letter other than a pronoun is found.
    int firstLetter = -1;
    BOOL lowering = FALSE;
    for (int i = 0; i < len; ++i) {
        if (!IsLetter(text[i])) continue;
        if (firstLetter < 0) firstLetter = i;
        // One such capital anywhere, even inside a word, turns the whole call to lowering.
        if (IsUpper(text[i]) && !IsPronounAt(text, i)) lowering = TRUE;
    }
    if (firstLetter < 0) return;
    // Words: the pieces between single blanks.
    std::vector<std::pair<int, int>> words;  // start, length
    // i may reach len itself, so the list has at least one word and size() - 1 below is valid. "a
    // b" gives (0,1) and (2,1); a double blank gives a word of length 0, skipped later.
    for (int i = 0; i <= len;) {
        int j = i;
        while (j < len && text[j] != ' ') ++j;
        words.push_back({i, j - i});
        i = j + 1;
    }
    const std::size_t last = words.size() - 1;
    for (std::size_t w = 0; w < words.size(); ++w) {
        const int at = words[w].first, n = words[w].second;
        if (n == 0) continue;
        CString word = text.Mid(at, n);
        if (lowering) {
            if (!IsPronounAt(text, at)) text.SetAt(at, Lower(text[at]));
            continue;
        }
        BOOL small = FALSE;
        if (w == 0) {
            // "the cat" gives "the Cat", while "the" alone gives "The".
            small = words.size() > 1 && IsSmallWord(word);
        } else if (w == last) {
            // Closing quotes come off the copy for the comparison; the text keeps them.
            word.TrimRight('"');
            word.TrimRight('\'');
            small = IsSmallWord(word);
        } else {
            small = IsSmallWord(word);
        }
        if (!small) text.SetAt(at, Upper(text[at]));
    }
}

void EditCapAllLetters(CString& text) {
    // Two leading capitals stand for a text in capitals. "WHAT I SAID" becomes "what i said", then
    // the first " i " gets its capital back.
    if (text.GetLength() >= 2 && IsUpper(text[0]) && IsUpper(text[1])) {
        text.MakeLower();
        int at = text.Find(" i ");
        if (at < 0) at = text.Find(" i'");
        if (at >= 0) text.SetAt(at + 1, 'I');
        return;
    }
    text.MakeUpper();
}

}  // namespace wordhoard
