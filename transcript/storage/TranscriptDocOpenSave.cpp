// The document's side of the framework's file life cycle: the table of file types, open, save,
// Serialize, the save-changes prompt, the check for a file another window shows, and clearing.
#include "model/TranscriptDoc.h"
#include "model/DocScopes.h"
#include "storage/DesktopWindows.h"
#include "storage/storage.h"

#include "afx/archive.h"
#include "afx/file.h"
#include "afx/path.h"
#include "afx/ui_service.h"
#include "media/TessMediaFile.h"
#include "ui/frame.h"

#include <memory>
#include <new>
#include <vector>

namespace
{

// Carries a transcript through opening, saving and closing, choosing the reader or writer by the
// path's extension from one static table. Compound transcripts and ".trn" saves go through the
// storage routines, ".doc" files through a converter, and the rest through an archive. Opening
// makes its first checks while the old document is still whole, then empties it and reads. Exports
// are written beside their target and replace it only when complete. Closing may ask to save, or
// put back a media backup if the user declines.
constexpr const char* kUnrecognized = "Unrecognized file type";
constexpr const char* kFailedToOpen = "Failed to open document.";
constexpr const char* kFailedToSave = "Failed to save document.";
constexpr const char* kInvalidFileName = "Invalid filename.";
constexpr const char* kEditorCaption = " - Tessaly Translator/Editor";
constexpr const char* kNewerVersion = "You need a newer version of this program to read this transcript";

// Both kinds of slash count: "C:\a/b.trn" gives 4. Without a separator the result is -1, so that
// Mid(cut + 1) yields the whole string.
int LastSeparator(const CString& path)
{
    int cut = -1;
    for (int i = 0; i < path.GetLength(); ++i)
        if (path[i] == '\\' || path[i] == '/')
            cut = i;
    return cut;
}

// The framework's report of a failed open or save: its prompt, then what went wrong.
void ReportSaveLoadException(const CString& path, const CException* e, const char* pszPrompt)
{
    CString text = pszPrompt;
    text += "\n" + path;
    // Without an exception the message is just the prompt and the path.
    if (e)
    {
        const CString reason = e->GetErrorMessage();
        if (!reason.IsEmpty())
            text += "\n" + reason;
    }
    try
    {
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    }
    catch (...)
    {
        // A report that fails is not a second failure of the open.
    }
}

// A transcript read into a scratch document before the open one is touched; what its readers
// report is kept, not shown.
class CScratchDoc : public CTranscriptDoc
{
public:
    // The object lives on the stack, so the framework must not delete it.
    CScratchDoc() { m_bAutoDelete = FALSE; }
    void ReportMessage(CString strText, int, int, int, int) override { reports.push_back(strText); }
    std::vector<CString> reports;
};

// Why the compound transcript file cannot be read, for the user; empty when it reads. The reason
// alone goes to *pReason.
CString CheckTranscriptStorage(const CString& path, CString* pReason)
{
    // The whole file is read here as a trial, and OnOpenDocument reads it a second time into the
    // real document. That is the price of not losing the open transcript to a file that fails
    // halfway.
    CScratchDoc scratch;
    int nRead = 0;
    CString reason;
    try
    {
        nRead = scratch.OpenRegularStorage(path);
    }
    catch (const CException& e)
    {
        reason = e.GetErrorMessage();
    }
    catch (const std::bad_alloc&)
    {
        reason = "There is not enough memory to read it.";
    }
    // Both are needed: a nonzero result and no exception text. *pReason is not written in this
    // case.
    if (nRead && reason.IsEmpty())
        return CString();
    // The sources are tried in order: the exception's text, the first message the readers
    // reported, the scratch document's own failure reason, and last the storage layer's error
    // text.
    if (reason.IsEmpty())
        reason = !scratch.reports.empty() ? scratch.reports.front() : scratch.GetOpenFailureReason();
    if (reason.IsEmpty())
        reason = StgGetLastErrorText();
    *pReason = reason;
    // A file of a newer version is not damaged: its refusal is the whole message.
    if (reason.Compare(kNewerVersion) == 0)
        return reason;
    CString text = "This transcript file is damaged or could not be read, so it was not opened.\n\n";
    text += AfxNormalizePath(path);
    if (!reason.IsEmpty())
        text += "\n" + reason;
    return text;
}

void AddToRecentFiles(const CString& path)
{
    // Without an application object there is no list to add to, and nothing happens.
    if (CWinApp* app = AfxGetApp())
        app->AddToRecentFileList(path);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The table of file types

const CTranscriptDoc::FileFormat* CTranscriptDoc::FindFileFormat(const CString& strExtension)
{
    // One row per extension. A format reads and writes through its archive member; the ".doc"
    // save goes through the converter, which writes the target itself.
    static const FileFormat kFormats[] = {
        {"trn",
         [](CTranscriptDoc& d, CArchive& ar) {
             // Serves ".trn" files that are not compound files; OnOpenDocument sends the compound
             // ones to OpenRegularStorage.
             d.ArchiveRegular(ar);
             if (ar.IsLoading())
                 AddToRecentFiles(ar.GetFile()->GetFilePath());
         },
         [](CTranscriptDoc& d, CArchive& ar) { d.ArchiveRegular(ar); }, nullptr},
        {"amc", [](CTranscriptDoc& d, CArchive& ar) { d.ArchiveAmicus(ar, 0, 0); },
         [](CTranscriptDoc& d, CArchive& ar) { d.ArchiveAmicus(ar, 0, 0); }, nullptr},
        {"amz", [](CTranscriptDoc& d, CArchive& ar) { d.ArchiveAmicus(ar, 1, 0); },
         [](CTranscriptDoc& d, CArchive& ar) { d.ArchiveAmicus(ar, 1, 0); }, nullptr},
        {"txt", [](CTranscriptDoc& d, CArchive& ar) { d.ArchivePageImage(ar); },
         [](CTranscriptDoc& d, CArchive& ar) {
             // The option affects only saving. Reading a ".txt" goes through ArchivePageImage
             // either way.
             if (d.IsSaveHeadersFooters())
                 d.ArchiveHeadersFooters(ar);
             else
                 d.ArchivePageImage(ar);
         },
         nullptr},
        {"pim", [](CTranscriptDoc& d, CArchive& ar) { d.ArchivePageImageSpecial(ar); },
         [](CTranscriptDoc& d, CArchive& ar) { d.ArchivePageImageSpecial(ar); }, nullptr},
        {"sum", [](CTranscriptDoc& d, CArchive& ar) { d.ArchiveSummation(ar); },
         [](CTranscriptDoc& d, CArchive& ar) { d.ArchiveSummation(ar); }, nullptr},
        {"rtf", [](CTranscriptDoc& d, CArchive& ar) { d.ArchiveRTF(ar); },
         [](CTranscriptDoc& d, CArchive& ar) { d.ArchiveRTF(ar); }, nullptr},
        {"doc", [](CTranscriptDoc& d, CArchive& ar) { d.ArchiveDOC(ar); },
         [](CTranscriptDoc& d, CArchive& ar) { d.ArchiveDOC(ar); },
         [](CTranscriptDoc& d, LPCTSTR pszPath) { return d.SaveDocFile(pszPath); }},
        {"dtm", [](CTranscriptDoc& d, CArchive& ar) { d.ArchiveTemplate(ar); },
         [](CTranscriptDoc& d, CArchive& ar) { d.ArchiveTemplate(ar); }, nullptr},
        {"stn", [](CTranscriptDoc& d, CArchive& ar) { d.ArchiveSteno(ar); }, nullptr, nullptr},
    };
    // Upper and lower case match alike, so "TRN" finds the first row. The rows are static, so the
    // returned pointer stays valid. An empty or unknown extension gives null, and a row may lack a
    // writer, as "stn" does, so callers have to test the member as well.
    for (const FileFormat& f : kFormats)
        if (strExtension.CompareNoCase(f.pszExtension) == 0)
            return &f;
    return nullptr;
}

// The result has no dot: "a.trn" gives "trn", and a path without a dot gives an empty string.
CString CTranscriptDoc::GetPathExtension(const CString& strPath)
{
    const int dot = strPath.ReverseFind('.');
    return dot < 0 ? CString() : strPath.Mid(dot + 1);
}

CString CTranscriptDoc::StripCreMarker(const CString& strPath, BOOL* pbMarked)
{
    // "a.rtf-cre" has the extension "rtf-cre", is marked, and loses its last four characters to
    // become "a.rtf". The cut counts from the end of the path, so the marker has to stand last.
    const bool marked = GetPathExtension(strPath).Find("-cre") >= 0;
    if (pbMarked)
        *pbMarked = marked;
    return marked ? strPath.Left(strPath.GetLength() - 4) : strPath;
}

void CTranscriptDoc::SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU)
{
    // The RTF/CRE marker asks for a dialect; it is never part of the file's name.
    CDocument::SetPathName(StripCreMarker(CString(lpszPathName ? lpszPathName : "")), bAddToMRU);
}

// ---------------------------------------------------------------------------------------------
// Serialize, open, save

void CTranscriptDoc::Serialize(CArchive& ar)
{
    // The path comes from the file attached to the archive, so the file's name decides the format.
    // An archive without a file has an empty path and ends at the message below.
    const CString path = ar.GetFile() ? ar.GetFile()->GetFilePath() : CString();
    ClearUndo();
    const FileFormat* format = FindFileFormat(GetPathExtension(path));
    // Null for an unknown extension and also for a known one that lacks this direction, such as
    // writing "stn".
    auto* pfn = format ? (ar.IsLoading() ? format->pfnRead : format->pfnWrite) : nullptr;
    if (pfn == nullptr)
    {
        AfxMessageBox(kUnrecognized, MB_OK);
        // Returns without an exception, so to the caller this looks like a normal end.
        return;
    }
    pfn(*this, ar);
}

// Refusals before DeleteContents leave the open document's contents as they were; failures after
// it do not bring the old text back. The failure branches written out here put their reason in
// m_strOpenFailure.
BOOL CTranscriptDoc::OnOpenDocument(LPCTSTR lpszPathName)
{
    DebugMessage("OnOpenDocument begin", 1);
    BOOL bCre = FALSE;
    const CString P = StripCreMarker(CString(lpszPathName ? lpszPathName : ""), &bCre);
    if (bCre)
        SetRtfCreRead();
    // Decided by the file's content, not its extension. A file that cannot be examined counts as
    // not compound and goes on to the ordinary open, which reports the error.
    const bool bCompound = StgIsStorageFile(P) == S_OK;
    m_strOpenFailure.Empty();

    DebugMessage("OnOpenDocument file already open check", 1);
    if (IsFileAlreadyOpen(P))
    {
        const int cut = LastSeparator(P);
        // Gives "'a.trn' is already open" for a path with a folder and "File is already open" for
        // a bare name.
        const CString name = cut < 0 ? CString("File") : "'" + P.Mid(cut + 1) + "'";
        m_strOpenFailure = name + " is already open";
        AfxMessageBox(m_strOpenFailure, MB_OK);
        return FALSE;
    }

    // What a save of this file cut short left beside it goes now.
    AfxRemoveStaleTemporaries(P);

    // Older Word documents are compound files too, so the extension has to keep them away from the
    // transcript check.
    const bool bWord = GetPathExtension(P).CompareNoCase("doc") == 0;
    if (bCompound && !bWord)
    {
        // A compound transcript that does not read whole leaves the open document as it was
        // (its text, path and modified flag) and is told once.
        CString strReason;
        const CString strWhy = CheckTranscriptStorage(P, &strReason);
        if (!strWhy.IsEmpty())
        {
            m_strOpenFailure = strReason.IsEmpty() ? strWhy : strReason;
            AfxMessageBox(strWhy, MB_OK | MB_ICONEXCLAMATION);
            return FALSE;
        }
    }

    DebugMessage("OnOpenDocument crit section lock", 1);
    // Released by its destructor on every return below.
    CDocLockScope lock(*this);
    DebugMessage("OnOpenDocument delete contents", 1);
    // From here on the previous transcript is gone.
    DeleteContents();
    // Stays set while reading and is cleared only at the end, once everything has been read.
    SetModifiedFlag(TRUE);

    DebugMessage("OnOpenDocument is word file check", 1);
    const bool bWordFile = GetPathExtension(P).CompareNoCase("doc") == 0;

    if (bCompound && !bWordFile)
    {
        DebugMessage("OnOpenDocument OpenRegularStorage", 1);
        if (!OpenRegularStorage(P))
            return FALSE;
    }
    else
    {
        DebugMessage("OnOpenDocument opening word file", 1);
        m_TranslatorSettings.m_nEntries = 0;
        if (bWordFile)
        {
            // The converter works in a private folder of its own and reads the RTF it made
            // through the ".doc" row of the table.
            ClearUndo();
            try
            {
                CWaitCursor wait;
                if (!OpenDocFile(P))
                    return FALSE;
            }
            catch (CException& e)
            {
                // Removes whatever part was read before the failure.
                DeleteContents();
                m_strOpenFailure = e.GetErrorMessage();
                ReportSaveLoadException(P, &e, kFailedToOpen);
                return FALSE;
            }
        }
        else
        {
            CFile file;
            CFileException error;
            // The document has already been emptied when this fails, so there is nothing more to
            // clear.
            if (!file.Open(P, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary, &error))
            {
                m_strOpenFailure = error.GetErrorMessage();
                ReportSaveLoadException(P, &error, kFailedToOpen);
                return FALSE;
            }
            DebugMessage("OnOpenDocument opening archive", 1);
            // With bNoFlushOnDelete the destructor does not flush, so the normal path closes the
            // archive explicitly and the failure path aborts it.
            CArchive ar(&file, CArchive::load | CArchive::bNoFlushOnDelete, 4096);
            try
            {
                CWaitCursor wait;
                // An empty file opens as an empty document, whatever its extension, without
                // reaching the format table.
                if (file.GetLength() != 0)
                    Serialize(ar);
                ar.Close();
                file.Close();
            }
            catch (CException& e)
            {
                // The archive is let go before the file it works on, the same order as the two
                // Close calls.
                ar.Abort();
                file.Abort();
                DeleteContents();
                m_strOpenFailure = e.GetErrorMessage();
                ReportSaveLoadException(P, &e, kFailedToOpen);
                return FALSE;
            }
        }
    }

    DebugMessage("OnOpenDocument delete batch spells", 1);
    DeleteAllBatchSpells();
    DebugMessage("OnOpenDocument delete auto corrects", 1);
    DeleteAllAutoCorrects();
    DebugMessage("OnOpenDocument delete redaction", 1);
    CheckForPossibleRedaction();
    SetModifiedFlag(FALSE);
    DebugMessage("OnOpenDocument end", 1);
    return TRUE;
}

// Takes one of three ways: ".trn" through the storage, a format with its own file writer through
// pfnSaveFile, and the others through an archive on an atomic file. Only the first clears the
// modified flag; an export leaves it as it was, since the transcript itself has not been saved.
BOOL CTranscriptDoc::OnSaveDocument(LPCTSTR lpszPathName)
{
    CCallStackScope trace(*this, "CTranscriptDoc::OnSaveDocument");
    BOOL bCre = FALSE;
    const CString P = StripCreMarker(CString(lpszPathName ? lpszPathName : ""), &bCre);
    if (bCre)
        SetRtfCreSave();
    // Taken before ClearUndo and the writers run, so the flag can be put back whatever they do to
    // it.
    const BOOL bWasModified = IsModified();
    ClearUndo();
    const CString ext = GetPathExtension(P);

    if (ext.CompareNoCase("trn") == 0)
    {
        if (SaveRegularStorage(P, false, enSaveNormal, nullptr, nullptr))
        {
            AddToRecentFiles(P);
            SetModifiedFlag(FALSE);
            return TRUE;
        }
        // An unattended save must not stop at a question box.
        if (m_AutoSave.bInProgress)
            return FALSE;
        const int cut = LastSeparator(P);
        const CString folder = cut < 0 ? CString() : P.Left(cut);
        CString prompt;
        // Picks the message. If the folder exists, or the path names none, the full path is shown;
        // otherwise the folder is. For "/a.trn" the part before the separator is empty, so "/" is
        // tested instead.
        if (cut < 0 || AfxIsFolder(folder.IsEmpty() ? CString("/") : folder))
            prompt.Format("An error occured trying to save to the following path:\n%s\nWould you like to try again?",
                          P.GetString());
        else
            prompt.Format("Could not save to the following folder:\n%s\nWould you like to try again?",
                          folder.GetString());
        if (AfxMessageBox(prompt, MB_RETRYCANCEL | MB_ICONQUESTION) != IDRETRY)
            return FALSE;
        // Retry does not try the same path again but goes to Save As, called with an empty string.
        if (!DoFileSaveAs(CString()))
            return FALSE;
        SetModifiedFlag(FALSE);
        return TRUE;
    }

    const FileFormat* format = FindFileFormat(ext);
    // Reached by unknown extensions and by "stn", which can be read but not written.
    if (format == nullptr || format->pfnWrite == nullptr)
    {
        AfxMessageBox(kUnrecognized, MB_OK);
        return FALSE;
    }
    if (format->pfnSaveFile)
    {
        CWaitCursor wait;
        // The converter writes the target itself, so no file is opened here.
        if (!format->pfnSaveFile(*this, P))
            return FALSE;
        SetModifiedFlag(bWasModified);
        return TRUE;
    }

    // The export goes to a temporary file beside the target, which replaces the target only
    // when the whole file was written.
    CAtomicFile file;
    CFileException error;
    if (!file.Open(P, CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive, &error))
    {
        ReportSaveLoadException(P, &error, kInvalidFileName);
        return FALSE;
    }
    {
        CWaitCursor wait;
        CArchive ar(&file, CArchive::store | CArchive::bNoFlushOnDelete, 4096);
        try
        {
            format->pfnWrite(*this, ar);
            // Closing pushes the archive's buffered bytes into the file, so it must come before
            // Commit or the end of the export would be missing from it.
            ar.Close();
            file.Commit();
        }
        catch (CException& e)
        {
            // Without a Commit the target keeps its earlier content.
            ar.Abort();
            file.Abort();
            ReportSaveLoadException(P, &e, kFailedToSave);
            return FALSE;
        }
    }
    SetModifiedFlag(bWasModified);
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Closing

BOOL CTranscriptDoc::SaveModified()
{
    // TRUE lets the close go ahead and FALSE stops it.
    if (!IsModified())
        return TRUE;
    CString name;
    if (!GetPathName().IsEmpty())
        name = GetPathName().Mid(LastSeparator(GetPathName()) + 1).Left(260);
    else if (!GetTitle().IsEmpty())
        name = GetTitle();
    else
        name = "Untitled";
    CString prompt;
    prompt.Format("Save changes to %s?", name.GetString());
    switch (AfxMessageBox(prompt, MB_YESNOCANCEL | MB_ICONEXCLAMATION))
    {
    case IDCANCEL:
        return FALSE;
    case IDYES:
        // A save that fails or is cancelled returns its result here, so the document is not closed
        // over unsaved changes.
        return DoFileSave();
    case IDNO:
        // Declining the changes also takes back the recording, if a backup stands beside it.
        RestoreMediaBackup();
        return TRUE;
    default:
        return TRUE;
    }
}

// Puts "a.wav~" back in place of "a.wav". Both files must exist and the backup must open and read
// as media; otherwise nothing is moved.
void CTranscriptDoc::RestoreMediaBackup()
{
    const CString M = GetMediaPathName();
    const CString backup = M + "~";
    if (M.IsEmpty() || !AfxFileExists(M) || !AfxFileExists(backup))
        return;
    // Only a "~" file that really is media takes the place of the current one.
    std::unique_ptr<CTessMediaFile> media;
    if (IsWavPath(M))
        media = std::make_unique<CTessMediaFileWav>();
    else
        media = std::make_unique<CTessMediaFileDm>();
    // ReadHeader runs only if Open succeeded. The file is closed again right after, before it is
    // renamed.
    const bool bMedia = media->Open(backup, 0) && media->ReadHeader();
    media->Close();
    if (!bMedia)
        return;
    // The current file is kept under a name of its own: the user's recording is never deleted.
    CString aside;
    // Tries "a.wav.replaced", then "a.wav.replaced-2" and so on up to "-999". A taken name is
    // emptied again, so an empty string after the loop means that none was free.
    for (int n = 1; n < 1000; ++n)
    {
        // The temporary string behind c_str() lives until Format has returned, so the pointer is
        // valid for the call.
        aside.Format("%s.replaced%s", M.GetString(), n == 1 ? "" : ("-" + std::to_string(n)).c_str());
        if (!AfxFileExists(aside))
            break;
        aside.Empty();
    }
    // AfxRename returns 0 on success. If the current file cannot be moved aside, the backup stays
    // where it is.
    if (aside.IsEmpty() || AfxRename(M, aside) != 0)
        return;
    // If the backup cannot take the name, the current recording is moved back to it.
    if (AfxRename(backup, M) != 0)
        AfxRename(aside, M);
}

// Looks for a window whose caption is the file name plus the editor's suffix, ignoring case.
// Folders are not compared, so a file of the same name elsewhere counts as open too.
int CTranscriptDoc::IsFileAlreadyOpen(CString strPath)
{
    const CString title = strPath.Mid(LastSeparator(strPath) + 1);
    // A window caption holds at most 255 characters: no window can show a longer title.
    if (title.IsEmpty() || title.GetLength() >= 256)
        return FALSE;
    const CString expected = title + kEditorCaption;
    for (const CDesktopWindow& w : TessGetDesktopWindowSource()->TopLevelWindows())
    {
        const CString caption = w.strCaption.Left(255);
        // Disabled windows are passed over.
        if (!caption.IsEmpty() && caption.CompareNoCase(expected) == 0 && !w.bDisabled)
            return TRUE;
    }
    return FALSE;
}

// Holds m_bPrintPageHeightChanged at 0 while the document is rebuilt and then restores the
// caller's value, also when DoNewDocument throws.
void CTranscriptDoc::ClearDocument(int bUseTemplate)
{
    const int32_t bRefresh = m_bPrintPageHeightChanged;
    m_bPrintPageHeightChanged = 0;
    try
    {
        DoNewDocument(bUseTemplate);
    }
    catch (...)
    {
        m_bPrintPageHeightChanged = bRefresh;
        throw;
    }
    m_bPrintPageHeightChanged = bRefresh;
}
