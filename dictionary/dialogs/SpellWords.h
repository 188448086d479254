#pragma once
// The word loop of the entry dialogs' spelling check.
#include "afx.h"

class CSpellChecker;

namespace wordhoard {
// A text with braces, a "~" or a bracketed conflict is not checked.
BOOL SkipsSpellCheck(const CString& text);
// Checks the words of the text (between blanks; "^" counts as a blank) and asks the user about
// each one the checker does not accept; a replaced word rebuilds the text. lastResult is the
// checker's result for the last word checked. 0 when the user quit.
int SpellCheckWords(CSpellChecker& checker, CString& text, int& lastResult);
}  // namespace wordhoard
