#pragma once
// The folders and files every program of the suite writes into, made on first use. A folder
// that cannot be made is told to the user once per folder and run, naming it and the reason.
#include "afx/cstring.h"
#include "afx/wintypes.h"

// Creates the folder and the missing folders above it; TRUE when it exists afterwards. On
// failure, with bTell, the user is told which folder and why (once per folder in a run).
BOOL TessEnsureFolder(const CString& strFolder, BOOL bTell = TRUE);
// The same for the folder that holds the file strPath.
BOOL TessEnsureFolderOf(const CString& strPath, BOOL bTell = TRUE);
// The user folder (logs, command files) and the transcripts folder, and with bLessons the
// trainer's lessons folder: what a program of the suite makes at its start. TRUE when all exist.
BOOL TessEnsureSuiteFolders(BOOL bLessons);
// The text shown when the folder could not be made (errno as the reason).
CString TessFolderFailureText(const CString& strFolder, int nErrno);
