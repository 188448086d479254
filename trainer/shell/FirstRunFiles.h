#pragma once
// What the trainer makes or copies on first use: the suite's folders, the Daily Pointers tips
// in the lessons folder, and the files shipped beside the program.
#include "afx.h"

namespace wrenfield {

// A file shipped beside the program (its share folder), by name.
CString ShippedFile(const CString& strName);
// The suite's folders (user, transcripts, lessons) and the tips transcript in the lessons
// folder, copied from the shipped one when missing. A folder that cannot be made is told once.
void PrepareFirstRun();
// Copies the shipped file strName to strTarget when strTarget does not exist; TRUE when it
// exists afterwards.
BOOL CopyShippedFile(const CString& strName, const CString& strTarget);

}  // namespace wrenfield
