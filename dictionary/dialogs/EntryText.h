#pragma once
// Text operations of the entry dialogs on a translation and a selection (start and end
// character indexes; an end of -1 means to the end of the text).
#include "afx.h"

namespace wordhoard {

// The minus key's virtual-key code.
constexpr UINT kVkMinus = 0xBD;

// The marker replaces the selection, or goes in at the caret (start = end); returns where the
// caret stands after it.
int InsertAtSelection(CString& text, int start, int end, const CString& marker);
// The marker around the selection, or around the whole text when there is none; returns the
// new selection in start and end.
void WrapSelection(CString& text, int& start, int& end, const CString& marker);
// "{C}" first unless there already, ":^" appended, all upper case.
void MakeColloquyText(CString& text);
// The text before its final brace group (the whole text unless it ends with "}").
CString PlainTranslation(const CString& text);
// An ending -S or -Z by the translation: -Z after a final "d" or "D".
BOOL EndsForZ(const CString& text);
// Every blank of the text replaced by the given text (may be empty).
CString ReplaceBlanks(const CString& text, const char* with);

// Re-casing of the Edit Entry dialog's translation.
void EditCapFirstLetter(CString& text, int start, int end);
void EditCapFirstLetters(CString& text);
void EditCapAllLetters(CString& text);

}  // namespace wordhoard
