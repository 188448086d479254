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

// The Ctrl+letter keys that both entry dialogs give to formatting markers: TRUE when vk was one
// of them and the dialog ran its marker command.
template <class TDialog>
BOOL RunMarkerKey(TDialog& dlg, UINT vk) {
    switch (vk) {
    case 'A': dlg.InsertAnswer(); return TRUE;
    case 'B': dlg.MakeBold(); return TRUE;
    case 'C': dlg.MakeColloquy(); return TRUE;
    case 'I': dlg.MakeItalic(); return TRUE;
    case 'P': dlg.InsertParen(); return TRUE;
    case 'Q': dlg.InsertQuestion(); return TRUE;
    case 'R': dlg.MakeSuperscript(); return TRUE;
    case 'S': dlg.OnSpecialChar(); return TRUE;
    case 'T': dlg.MakeSubscript(); return TRUE;
    case 'U': dlg.MakeUnderline(); return TRUE;
    case 'Y': dlg.InsertBy(); return TRUE;
    default: return FALSE;
    }
}

}  // namespace wordhoard
