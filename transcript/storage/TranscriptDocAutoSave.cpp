// The unattended saves: the auto-save over the document's own file (or a fixed name in the
// transcripts folder) and the emergency copy in the transcripts folder.
#include "model/TranscriptDoc.h"

#include "afx/file.h"
#include "afx/path.h"
#include "afx/ui_service.h"
#include "settings/TessalyData.h"

#include <algorithm>
#include <functional>

namespace {

constexpr const char* kUntitledName = "AutoSaveUntitled";

int LastSeparator(const CString& str)
{
    return std::max(str.ReverseFind('\\'), str.ReverseFind('/'));
}

CString TranscriptDir()
{
    CTessalyData data(KEY_READ | KEY_WRITE);
    return data.GetTranscriptDir();
}

// The counterpart of a drive root for a folder: its first component below the root. A folder
// whose first component is gone (an unmounted volume, a drive-letter path) has no root here.
bool HasRoot(const CString& strFolder)
{
    CString s = strFolder;
    s.Replace('\\', '/');
    if (s.IsEmpty() || s[0] != '/')
        return false;
    const int next = s.Find('/', 1);
    const CString strRoot = next < 0 ? s : s.Left(next);
    return strRoot.GetLength() == 1 || AfxIsFolder(strRoot);
}

// Holds the document lock and the auto-save flag for the length of one auto-save.
class CAutoSaveScope
{
public:
    CAutoSaveScope(CTranscriptDoc& doc, int32_t& rFlag, int nSilent) : m_doc(doc), m_rFlag(rFlag)
    {
        m_rFlag = nSilent;
        m_doc.Lock();
    }
    ~CAutoSaveScope()
    {
        m_doc.Unlock();
        m_rFlag = 0;
    }
    CAutoSaveScope(const CAutoSaveScope&) = delete;
    CAutoSaveScope& operator=(const CAutoSaveScope&) = delete;

private:
    CTranscriptDoc& m_doc;
    int32_t& m_rFlag;
};

// The framework's report of a file that cannot be created, as the document's save shows it.
void ReportInvalidFileName(const CString& strPath, const CFileException& error)
{
    CString strText = "Invalid filename.\n" + strPath;
    const CString strReason = error.GetErrorMessage();
    if (!strReason.IsEmpty())
        strText += "\n" + strReason;
    AfxMessageBox(strText, MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace

void CTranscriptDoc::GetAutoSavePathName(CString& strFolder, CString& strName, CString& strExt)
{
    const CString P = GetPathName();
    const int s = LastSeparator(P);
    const int d = P.ReverseFind('.');

    if (s > 1)
    {
        strFolder = P.Left(s + 1);
        if (!HasRoot(strFolder))
            strFolder = TranscriptDir();
    }
    else
        strFolder = TranscriptDir();
    if (!strFolder.IsEmpty() && strFolder.Right(1) != "\\" && strFolder.Right(1) != "/")
        strFolder += "\\";

    strExt = d < 0 ? CString(".trn") : P.Mid(d);
    strName = (s < 0 || d < 0 || s > d) ? CString(kUntitledName) : P.Mid(s + 1, d - s - 1);
}

int CTranscriptDoc::DoAutoSaveDoc(int bSilent)
{
    CString strFolder, strName, strExt;
    GetAutoSavePathName(strFolder, strName, strExt);
    const CString T = strFolder + strName + strExt;

    if (!AfxIsFolder(strFolder))
    {
        if (!bSilent)
            ReportMessage("Can't auto save. The file path doesn't exist.\n" + strFolder, 0, 1, 1, 0);
        return 0;
    }

    CAutoSaveScope scope(*this, m_AutoSave.bInProgress, bSilent);
    std::fill(std::begin(m_dwSaveTimes), std::end(m_dwSaveTimes), 0);

    const CString ext = strExt.Mid(1);
    if (ext.CompareNoCase("trn") == 0)
    {
        const int nResult = SaveRegularStorage(T, false, enSaveNormal, nullptr, nullptr);
        if (!nResult && !bSilent)
            ReportMessage("There was an error auto saving the file.", 0, 1, 1, 0);
        return nResult;
    }

    std::function<void(CArchive&)> write;
    if (ext.CompareNoCase("amc") == 0)
        write = [this](CArchive& ar) { ArchiveAmicus(ar, 0, 1); };
    else if (ext.CompareNoCase("amz") == 0)
        write = [this](CArchive& ar) { ArchiveAmicus(ar, 1, 1); };
    else if (ext.CompareNoCase("txt") == 0)
        write = [this](CArchive& ar) {
            if (IsSaveHeadersFooters())
                ArchiveHeadersFooters(ar);
            else
                ArchivePageImage(ar);
        };
    else if (ext.CompareNoCase("pim") == 0)
        write = [this](CArchive& ar) { ArchivePageImageSpecial(ar); };
    else if (ext.CompareNoCase("sum") == 0)
        write = [this](CArchive& ar) { ArchiveSummation(ar); };
    else if (ext.CompareNoCase("rtf") == 0)
        write = [this](CArchive& ar) { ArchiveRTF(ar); };
    else if (ext.CompareNoCase("doc") == 0)
        write = [this](CArchive& ar) { ArchiveDOC(ar); };
    else if (ext.CompareNoCase("dtm") == 0)
        write = [this](CArchive& ar) { ArchiveTemplate(ar); };
    else
    {
        if (!bSilent)
        {
            CString strText;
            strText.Format("Unrecognized file type during auto save: %s", strExt.GetString());
            ReportMessage(strText, 0, 1, 1, 0);
        }
        return 0;
    }

    // The file the document came from is replaced only by a whole write.
    CAtomicFile file;
    CFileException error;
    if (!file.Open(T, CFile::modeCreate | CFile::modeWrite, &error))
    {
        ReportInvalidFileName(T, error);
        return 0;
    }
    CArchive ar(&file, CArchive::store | CArchive::bNoFlushOnDelete, 4096);
    try
    {
        write(ar);
        ar.Close();
    }
    catch (...)
    {
        ar.Abort();
        file.Abort();
        throw;
    }
    file.Commit();
    return 1;
}

void CTranscriptDoc::DoUnrecoverableSave()
{
    CallStackPush("CTranscriptDoc::DoUnrecoverableSave");
    Lock();
    try
    {
        const CString strDir = TranscriptDir();
        const CString R = strDir + "\\AutoSaveRecover.trn";
        const CString B = strDir + "\\AutoSaveRecover.bak";
        // The last recovery file becomes the backup; with none there, nothing moves.
        AfxUnlink(B);
        AfxRename(R, B);
        if (SaveRegularStorage(R, false, enSaveNormal, nullptr, nullptr))
            SetModifiedFlag(FALSE);
        else
            ReportMessage("Error Saving Backup of Transcript", 0, 1, 1, 0);
    }
    catch (CException& e)
    {
        e.Delete();
        ReportMessage("Error Saving Backup of Transcript", 0, 1, 1, 0);
    }
    Unlock();
    CallStackPop();
}
