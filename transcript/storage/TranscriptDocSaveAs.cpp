// The save commands: save, save-as, the saves in each interchange format, the template save and
// the save in the older transcript format, and the prompt for a read-only target.
#include "model/TranscriptDoc.h"
#include "model/DocScopes.h"
#include "storage/DocDialogs.h"

#include "afx/path.h"
#include "afx/profile.h"
#include "settings/TessalyData.h"
#include "time/Time32.h"
#include "ui/filedialog.h"

#include <sys/stat.h>

#include <algorithm>
#include <functional>

namespace {

constexpr const char* kSaveFilter =
    "Amicus (*.amc)|*.amc|Amicus ZX(*.amz)|*.amz|Page Image (*.txt)|*.txt|Page Image Special(*.pim)|*.pim|"
    "Summation(*.sum)|*.sum|Rich Text Format (RTF/CRE) (*.rtf)|*.rtf|MS-Word Doc Format (*.doc)|*.doc|"
    "Template (*.dtm)|*.dtm|Transcripts (*.trn)|*.trn||";
constexpr const char* kOlderFormatFilter = "Transcripts (*.trn)|*.trn||";

enum SaveFilter
{
    FilterAmicus = 1,
    FilterAmicusZX = 2,
    FilterPageImage = 3,
    FilterSpecialPageImage = 4,
    FilterSummation = 5,
    FilterRtfCre = 6,
    FilterWordDoc = 7,
    FilterTemplate = 8,
    FilterTranscript = 9,
};

constexpr const char* kDocumentSection = "Document";
constexpr const char* kAsciiPathKey = "Ascii Path";
constexpr const char* kDefaultAsciiPath = "A:\\";
constexpr const char* kDefaultNameKey = "DefaultName";
constexpr const char* kDefaultNameFormat = "%m-%d-%Y %H%M %A";
constexpr const char* kUntitled = "Untitled";
// The older-format save takes documents of this version and below.
constexpr short kOlderFormatLevel = 218;

// The framework names a new document "Untitled"; one made outside it has no title yet.
bool IsUntitled(const CString& strTitle)
{
    return strTitle.IsEmpty() || strTitle == kUntitled;
}

int LastSeparator(const CString& str)
{
    return std::max(str.ReverseFind('\\'), str.ReverseFind('/'));
}

CString Extension(const CString& strPath)
{
    const int dot = strPath.ReverseFind('.');
    return dot < 0 ? CString() : strPath.Mid(dot + 1);
}

CString TranscriptDir()
{
    CTessalyData data(KEY_READ | KEY_WRITE);
    return data.GetTranscriptDir();
}

CString ProfileString(const char* pszKey, const char* pszDefault)
{
    CAppProfile* pProfile = AfxGetAppProfile();
    return pProfile ? pProfile->GetProfileString(kDocumentSection, pszKey, pszDefault) : CString(pszDefault);
}

// The name a save dialog proposes: the title without its extension, or for an untitled
// document the current time in the "DefaultName" format.
CString ProposedName(const CString& strTitle)
{
    CString strName;
    if (!IsUntitled(strTitle))
    {
        const int dot = strTitle.ReverseFind('.');
        strName = dot < 0 ? strTitle : strTitle.Left(dot);
    }
    else
        strName = CTime32::GetTickCount().Format(ProfileString(kDefaultNameKey, kDefaultNameFormat));
    return strName.Left(MAX_PATH - 1);
}

// Where a save dialog opens.
enum class FirstFolder
{
    AsciiPath,    // "Ascii Path", which the chosen file's folder replaces
    Transcripts,  // the transcripts folder
};

struct SaveChoice
{
    CString strPath;
    int nFilterIndex = 0;
};

// Shows a save dialog; FALSE when it was cancelled.
BOOL AskSavePath(const char* pszDefExt, const char* pszFilter, int nFilterIndex, const CString& strName,
                 const CString& strFolder, SaveChoice& choice)
{
    CFileDialog dlg(FALSE, pszDefExt, strName, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, pszFilter);
    dlg.m_ofn.nFilterIndex = static_cast<DWORD>(nFilterIndex);
    dlg.m_ofn.lpstrInitialDir = strFolder;
    if (dlg.DoModal() != IDOK)
        return FALSE;
    choice.strPath = dlg.GetPathName();
    choice.nFilterIndex = static_cast<int>(dlg.m_ofn.nFilterIndex);
    return TRUE;
}

// One save-in-format command: the dialog, then a ".trn" choice saved as the document's file, or
// any other file written by writeExport. The result is 0 when the dialog was cancelled or a
// transcript save failed.
BOOL RunSaveCommand(CTranscriptDoc& doc, const char* pszDefExt, int nFilterIndex, FirstFolder first,
                    const CString& strFolder, const CString& strName, bool bSavedAsHint,
                    const std::function<void(const SaveChoice&)>& writeExport)
{
    const CString strTitle = doc.GetTitle();
    const CString strFirst = first == FirstFolder::AsciiPath ? ProfileString(kAsciiPathKey, kDefaultAsciiPath)
                             : strFolder.IsEmpty()           ? TranscriptDir()
                                                             : strFolder;
    SaveChoice choice;
    if (!AskSavePath(pszDefExt, kSaveFilter, nFilterIndex, strName, strFirst, choice))
        return FALSE;

    CDocLockScope lock(doc);
    // The chosen file is not removed first: every writer replaces it only with a whole file.
    if (first == FirstFolder::AsciiPath)
    {
        const int s = LastSeparator(choice.strPath);
        if (s >= 0)
            if (CAppProfile* pProfile = AfxGetAppProfile())
                pProfile->WriteProfileString(kDocumentSection, kAsciiPathKey, choice.strPath.Left(s));
    }

    if (Extension(choice.strPath).CompareNoCase("trn") != 0)
    {
        writeExport(choice);
        doc.SetTitle(strTitle);
        return TRUE;
    }

    if (bSavedAsHint)
        doc.UpdateAllViews(nullptr, CTranscriptDoc::HintSavedAs);
    if (!doc.OnSaveDocument(choice.strPath))
        return FALSE;
    doc.SetPathName(choice.strPath);
    doc.SetTitle(choice.strPath.Mid(LastSeparator(choice.strPath) + 1));
    return TRUE;
}

// The usual export: the format follows the chosen file's extension.
std::function<void(const SaveChoice&)> SaveByExtension(CTranscriptDoc& doc)
{
    return [&doc](const SaveChoice& choice) { doc.OnSaveDocument(choice.strPath); };
}

}  // namespace

BOOL CTranscriptDoc::DoFileSaveAs(CString strFirstFolder)
{
    return RunSaveCommand(*this, "trn", FilterTranscript, FirstFolder::Transcripts, strFirstFolder,
                          ProposedName(GetTitle()), true, SaveByExtension(*this));
}

void CTranscriptDoc::OnFileSaveAs()
{
    DoFileSaveAs(CString());
}

void CTranscriptDoc::ForceFileSave()
{
    CCallStackScope trace(*this, "OnFileSave");
    CDocLockScope lock(*this);
    if (!IsUntitled(GetTitle()))
    {
        UpdateAllViews(nullptr, HintSavedAs);
        if (!OnSaveDocument(GetPathName()))
            ReportMessage("There was an error trying to save the file.\n", 0, 1, 1, 0);
    }
    else
        OnFileSaveAs();
}

void CTranscriptDoc::OnFileSaveAmicus()
{
    RunSaveCommand(*this, "amc", FilterAmicus, FirstFolder::AsciiPath, CString(), ProposedName(GetTitle()), false,
                   SaveByExtension(*this));
}

void CTranscriptDoc::OnFileSaveAmicusZX()
{
    RunSaveCommand(*this, "amz", FilterAmicusZX, FirstFolder::AsciiPath, CString(), ProposedName(GetTitle()), false,
                   SaveByExtension(*this));
}

void CTranscriptDoc::OnFileSavePageImage()
{
    SetSaveHeadersFooters(FALSE);
    RunSaveCommand(*this, "txt", FilterPageImage, FirstFolder::AsciiPath, CString(), ProposedName(GetTitle()), false,
                   SaveByExtension(*this));
}

void CTranscriptDoc::OnFileSaveCapPageImage()
{
    SetSaveHeadersFooters(FALSE);
    struct CCapsScope
    {
        int32_t& flag;
        explicit CCapsScope(int32_t& f) : flag(f) { flag = 1; }
        ~CCapsScope() { flag = 0; }
    } caps(m_bCapsPageImage);
    RunSaveCommand(*this, "txt", FilterPageImage, FirstFolder::AsciiPath, CString(), ProposedName(GetTitle()), false,
                   SaveByExtension(*this));
}

void CTranscriptDoc::OnFileSaveHeadersFooters()
{
    SetSaveHeadersFooters(TRUE);
    RunSaveCommand(*this, "txt", FilterPageImage, FirstFolder::AsciiPath, CString(), ProposedName(GetTitle()), false,
                   SaveByExtension(*this));
}

void CTranscriptDoc::OnFileSaveSpecialPageImage()
{
    RunSaveCommand(*this, "pim", FilterSpecialPageImage, FirstFolder::AsciiPath, CString(), ProposedName(GetTitle()),
                   false, SaveByExtension(*this));
}

void CTranscriptDoc::OnFileSaveSummation()
{
    RunSaveCommand(*this, "sum", FilterSummation, FirstFolder::AsciiPath, CString(), ProposedName(GetTitle()), false,
                   SaveByExtension(*this));
}

void CTranscriptDoc::OnFileSaveRTF()
{
    // Only the RTF/CRE filter asks for the RTF/CRE dialect.
    RunSaveCommand(*this, "rtf", FilterRtfCre, FirstFolder::Transcripts, CString(), ProposedName(GetTitle()), false,
                   [this](const SaveChoice& choice) {
                       OnSaveDocument(choice.nFilterIndex == FilterRtfCre ? choice.strPath + "-cre" : choice.strPath);
                   });
}

void CTranscriptDoc::OnFileSaveCRE()
{
    OnFileSaveRTF();
}

void CTranscriptDoc::OnFileSaveDoc()
{
    // The ".doc" save converts through the word processor itself and replaces the chosen file
    // only with a finished document; without the converter it says so and writes nothing.
    RunSaveCommand(*this, "doc", FilterWordDoc, FirstFolder::Transcripts, CString(), ProposedName(GetTitle()), false,
                   SaveByExtension(*this));
}

void CTranscriptDoc::OnFileSaveTemplate()
{
    RunSaveCommand(*this, "dtm", FilterTemplate, FirstFolder::Transcripts, CString(), CString("default"), false,
                   SaveByExtension(*this));
}

void CTranscriptDoc::OnFileSaveTy3()
{
    CCallStackScope trace(*this, "CTranscriptDoc::OnFileSaveTy3");
    if (IsUntitled(GetTitle()) || GetVersion() > kOlderFormatLevel)
    {
        AfxMessageBox("You can only save a pre-existing TY-3 transcript this way.", MB_OK);
        return;
    }
    const CString strTitle = GetTitle();
    const int dot = strTitle.ReverseFind('.');
    SaveChoice choice;
    if (!AskSavePath("trn", kOlderFormatFilter, 1, dot < 0 ? strTitle : strTitle.Left(dot), TranscriptDir(), choice))
        return;

    CDocLockScope lock(*this);
    UpdateAllViews(nullptr, HintSavedAs);
    if (SaveRegularStorage(choice.strPath, kOlderFormatLevel, GetVersion(), false, enSaveNormal, nullptr, nullptr))
    {
        SetPathName(choice.strPath);
        SetTitle(choice.strPath.Mid(LastSeparator(choice.strPath) + 1));
    }
}

int CTranscriptDoc::AskReadOnlyTarget(const char* pszPath)
{
    struct stat st{};
    if (!pszPath || !*pszPath || AfxStat(pszPath, &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0)
        return -1;
    const CString strPath = pszPath;
    CSaveReadOnlyDlg dlg(strPath);
    if (dlg.DoModal() != IDOK)
        dlg.m_nChoice = CSaveReadOnlyDlg::ChoiceCancel;
    switch (dlg.m_nChoice)
    {
    case CSaveReadOnlyDlg::ChoiceOverwrite:
    {
        // Only the write right of the owner comes back; the other rights stay as they were.
        std::string fsPath;
        if (AfxPathToFs(pszPath, fsPath))
            chmod(fsPath.c_str(), (st.st_mode & 07777) | S_IWUSR);
        return -1;
    }
    case CSaveReadOnlyDlg::ChoiceSaveAs:
        return DoFileSaveAs(CString());
    default:
        return 0;
    }
}
