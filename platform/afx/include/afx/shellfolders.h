#pragma once
// The user's folders on this system, and the check of names that become file or device names.
#include "afx/cstring.h"

// $HOME (or the password database's home folder).
CString AfxGetHomeDir();
// $XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
CString AfxGetConfigDir();
// The XDG documents folder: $XDG_DOCUMENTS_DIR when it is an absolute path, else the
// XDG_DOCUMENTS_DIR line of user-dirs.dirs in the configuration folder, else ~/Documents.
CString AfxGetDocumentsDir();
// Where installed programs keep their shared files: <prefix>/share for a program installed as
// <prefix>/bin/<name> (taken from the running executable).
CString AfxGetProgramFilesDir();
// TRUE for a name that may stand as one part of a path: not empty, at most 255 bytes, no "/"
// or "\", no control characters, and neither "." nor "..".
BOOL AfxIsPlainName(LPCTSTR lpszName);
