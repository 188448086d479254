/*
 * Backs a dictionary up into a compressed ".ty_" archive and restores one from such an archive,
 * each in two variants that differ in how the folder is chosen. Backup compresses the chosen file
 * directly into the target folder. Restore unpacks into a scratch folder inside the dictionary
 * folder, checks that there is exactly one dictionary, and only then renames it into place. Both
 * refuse to work on the dictionary that is open in the view, and both report success or the error
 * text in a message box.
 */
#include "care/BackupRestore.h"

#include "GlossaristCommands.h"
#include "GlossaristDoc.h"
#include "GlossaristRes.h"
#include "GlossaristView.h"

#include "afx/filefind.h"
#include "afx/path.h"
#include "afx/shellfolders.h"
#include "afx/ui_service.h"
#include "settings/TessalyData.h"
#include "zip/tesszip.h"

namespace {

const char kDictFilter[] = "Dictionaries (*.dct)|*.dct||";
const char kBackupFilter[] = "Compressed Dictionaries (*.ty_)|*.ty_||";

// Without a stored folder the documents folder is used, so the result can be passed on without
// asking the user.
CString FloppyFolder()
{
    const CString folder = AfxGetAppProfile()->GetProfileString(kBackupSection, kFloppyFolderEntry, "");
    return folder.IsEmpty() ? AfxGetDocumentsDir() : folder;
}

bool EndsWithSeparator(const CString& s)
{
    return !s.IsEmpty() && (s[s.GetLength() - 1] == '\\' || s[s.GetLength() - 1] == '/');
}

CString Join(const CString& folder, const CString& name)
{
    return EndsWithSeparator(folder) ? folder + name : folder + "\\" + name;
}

// The replacement swaps one character for another, so a position found in the copy is valid in the
// original. For "C:\Dicts\main.dct" the last slash is at 8 and Mid(9) gives "main.dct"; a path
// without a slash is returned whole.
CString BaseName(const CString& path)
{
    CString p = path;
    p.Replace('\\', '/');
    const int slash = p.ReverseFind('/');
    return slash < 0 ? path : path.Mid(slash + 1);
}

// The same file on disk (links and spellings resolved); the exact text when it cannot be told.
bool SameFile(const CString& a, const CString& b)
{
    CString fa, fb;
    if (AfxGetFullPath(a, fa) && AfxGetFullPath(b, fb))
        return fa == fb;
    return a == b;
}

// Removes a folder of ours and the files in it.
void RemoveScratch(const CString& folder)
{
    CFileFind find;
    BOOL more = find.FindFile(Join(folder, "*"));
    while (more) {
        more = find.FindNextFile();
        if (!find.IsDots() && !find.IsDirectory())
            AfxUnlink(find.GetFilePath());
    }
    find.Close();
    AfxRmdir(folder);
}

}  // namespace

// Only the last extension is replaced: "main.v2.dct" becomes "main.v2.ty_". A name without a dot
// gives an empty string, which GlossaristBackup avoids by testing for the dot first.
CString GlossaristBackupArchiveName(const CString& folder, const CString& dictionaryPath)
{
    const CString name = BaseName(dictionaryPath);
    const int dot = name.ReverseFind('.');
    if (dot < 0)
        return CString();
    return Join(folder, name.Left(dot) + ".ty_");
}

void GlossaristBackup(CGlossaristView& view, BOOL bFloppy)
{
    CTessalyData settings;
    CFileDialog dlg(TRUE, "dct", nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, kDictFilter, &view);
    const CString initial = settings.GetDictionaryDir();
    dlg.m_ofn.lpstrInitialDir = initial;
    dlg.m_ofn.lpstrTitle = "Choose a Dictionary to Backup";
    if (dlg.DoModal() != IDOK)
        return;
    const CString path = dlg.GetPathName();
    CGlossaristDoc* doc = view.GetDocument();
    if (doc && doc->IsDictionaryOpen() && SameFile(path, doc->GetPathName())) {
        AfxMessageBox("You must close the file in order to back it up");
        return;
    }
    if (BaseName(path).Find('.') < 0)
        return;
    CString folder;
    // The floppy variant takes its folder from the profile without asking. In the other one,
    // cancelling and an empty folder count as the same refusal.
    if (bFloppy) {
        folder = FloppyFolder();
    } else if (!AfxGetUI()->FolderDialog("Choose a Location", folder) || folder.IsEmpty()) {
        AfxMessageBox("You must choose a folder");
        return;
    }
    const CString archive = GlossaristBackupArchiveName(folder, path);
    CString error;
    BOOL ok;
    {
        CWaitCursor wait;
        ok = TessZipCreate(archive, path, &error);
    }
    if (ok)
        AfxMessageBox("Backup of Dictionary Successfully Completed", MB_OK | MB_ICONINFORMATION);
    else
        AfxMessageBox("The backup was not made:\n" + error, MB_OK | MB_ICONEXCLAMATION);
}

void GlossaristRestore(CGlossaristView& view, BOOL bFloppy)
{
    CTessalyData settings;
    CFileDialog dlg(TRUE, "ty_", nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, kBackupFilter, &view);
    const CString initial = bFloppy ? FloppyFolder() : AfxGetDocumentsDir();
    dlg.m_ofn.lpstrInitialDir = initial;
    dlg.m_ofn.lpstrTitle = "Choose a Dictionary to Restore";
    if (dlg.DoModal() != IDOK)
        return;
    const CString archive = dlg.GetPathName();
    const CString destination = settings.GetDictionaryDir();
    // Must come before the extraction, because the scratch folder lies inside this one.
    AfxCreateFolders(destination);

    // Everything is taken out into a folder of its own first; only the dictionary file moves on.
    CString error;
    CStringArray names;
    // Being inside the destination, the scratch folder is on the same volume, so the final step
    // can be a plain rename. An existing dictionary is not touched until the archive has been
    // unpacked and checked.
    const CString scratch = Join(destination, ".restore-" + BaseName(archive));
    // Clears what an interrupted earlier restore of the same archive may have left, so that old
    // files do not mix with the new ones.
    RemoveScratch(scratch);
    BOOL ok;
    {
        CWaitCursor wait;
        ok = TessZipExtract(archive, scratch, &names, &error);
    }
    CString dictName;
    if (ok) {
        for (INT_PTR i = 0; i < names.GetSize(); ++i) {
            const CString& n = names[i];
            // The length test demands a name before the extension: ".dct" has 4 characters and is
            // passed over, "a.dct" has 5 and counts, in any letter case.
            if (n.GetLength() > 4 && n.Right(4).CompareNoCase(".dct") == 0) {
                if (!dictName.IsEmpty()) {
                    ok = FALSE;
                    error = "The archive holds more than one dictionary.";
                }
                dictName = n;
            }
        }
        if (ok && dictName.IsEmpty()) {
            ok = FALSE;
            error = "The archive holds no dictionary.";
        }
    }
    if (ok) {
        const CString target = Join(destination, dictName);
        CGlossaristDoc* doc = view.GetDocument();
        if (doc && doc->IsDictionaryOpen() && SameFile(target, doc->GetPathName())) {
            ok = FALSE;
            error = "The dictionary " + target + " is open. Close it before restoring it.";
        } else if (AfxFileExists(target)) {
            CString ask;
            ask.Format("%s already exists.\nDo you want to replace it?", target.GetString());
            if (AfxMessageBox(ask, MB_YESNO | MB_ICONQUESTION) != IDYES) {
                // This return bypasses the common cleanup below, so the scratch folder has to be
                // removed here.
                RemoveScratch(scratch);
                return;
            }
        }
        // The error text is taken from errno, so nothing may be called between the failed rename
        // and that line.
        if (ok && AfxRename(Join(scratch, dictName), target) != 0) {
            ok = FALSE;
            error = AfxOsErrorText(errno);
        }
    }
    RemoveScratch(scratch);
    if (ok)
        AfxMessageBox("Restore of Dictionary Successfully Completed", MB_OK | MB_ICONINFORMATION);
    else
        AfxMessageBox("Restore of Dictionary was NOT successful\n" + error, MB_OK | MB_ICONEXCLAMATION);
}

namespace {

// The handlers take only the view, so each lambda fixes the bFloppy argument for its menu command.
const CGlossaristCommandRegistration g_backupRestore{
    {ID_FILE_BACKUP_FLOPPY, [](CGlossaristView& v) { GlossaristBackup(v, TRUE); }, nullptr},
    {ID_FILE_BACKUP_OTHER, [](CGlossaristView& v) { GlossaristBackup(v, FALSE); }, nullptr},
    {ID_FILE_RESTORE_FLOPPY, [](CGlossaristView& v) { GlossaristRestore(v, TRUE); }, nullptr},
    {ID_FILE_RESTORE_OTHER, [](CGlossaristView& v) { GlossaristRestore(v, FALSE); }, nullptr},
};

}  // namespace
