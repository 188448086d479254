#pragma once
// Backup of a dictionary file into a compressed ".ty_" archive and its restore into the
// dictionary folder.
#include "afx.h"

class CGlossaristView;

// The profile entry naming the folder that the floppy-disk commands use (the user's documents
// folder when unset).
constexpr const char* kBackupSection = "Backup";
constexpr const char* kFloppyFolderEntry = "FloppyFolder";

// "<folder>\<title>.ty_" with no doubled separator; the title is the file name before its last
// dot. Empty when the file name has no dot.
CString GlossaristBackupArchiveName(const CString& folder, const CString& dictionaryPath);

void GlossaristBackup(CGlossaristView& view, BOOL bFloppy);
void GlossaristRestore(CGlossaristView& view, BOOL bFloppy);
