#pragma once
// Compressed archives (zip, through libzip): one file into an archive, and an archive's members
// back into a folder. Both report failure as FALSE with a text for the user in *pError.
#include "afx/collections.h"
#include "afx/cstring.h"

// Writes lpszArchive as a zip archive holding the one file lpszFile, stored under its base name
// (deflated, name flagged UTF-8). The archive is written to a temporary file beside it and
// renamed into place; an archive of that name is replaced only when the new one is complete.
BOOL TessZipCreate(LPCTSTR lpszArchive, LPCTSTR lpszFile, CString* pError = nullptr);

// Extracts every member of lpszArchive into lpszFolder (created when missing). Every member must
// have a plain name (no "/" or "\", not "." or "..", a name Windows-1252 can hold, not a link,
// not repeated); an archive with any other member is refused as a whole. Each member is written to
// a temporary file beside its target, and all of them are renamed into place only after every
// member has been read and checked, so a damaged archive leaves the folder as it was. The names
// extracted are added to *pNames.
BOOL TessZipExtract(LPCTSTR lpszArchive, LPCTSTR lpszFolder, CStringArray* pNames = nullptr,
                    CString* pError = nullptr);
