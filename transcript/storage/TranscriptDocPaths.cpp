// Paths of the files that travel with a transcript: its audio and video, the steno file, the
// exhibits file and the job dictionary, derived from the path name or honoured where stored.
#include "model/TranscriptDoc.h"
#include "settings/TessalyData.h"

#include "afx/filefind.h"

namespace
{

int LastSeparator(const CString& path)
{
    int cut = -1;
    for (int i = 0; i < path.GetLength(); ++i)
        if (path[i] == '\\' || path[i] == '/')
            cut = i;
    return cut;
}

// The path up to its last "."; empty when it has none.
CString BaseOf(const CString& path)
{
    const int dot = path.ReverseFind('.');
    return dot < 0 ? CString() : path.Left(dot);
}

// The base of a path with an extension put on; empty when the path has no base.
CString WithExtension(const CString& path, const char* pszExtension)
{
    const CString base = BaseOf(path);
    return base.IsEmpty() ? CString() : base + pszExtension;
}

// An entry matches the path (which may hold wildcards); an empty path never exists.
bool Exists(const CString& path)
{
    if (path.IsEmpty())
        return false;
    CFileFind find;
    return find.FindFile(path) != FALSE;
}

}  // namespace

CString CTranscriptDoc::GetMediaPathName()
{
    if (Exists(m_strMediaPathName))
        return m_strMediaPathName;
    return WithExtension(GetPathName(), GetMediaExtension());
}

CString CTranscriptDoc::GetMediaPathName(CString strPath)
{
    return WithExtension(strPath, ".dm");
}

CString CTranscriptDoc::GetMediaPathName(CDocPosition)
{
    return GetMediaPathName();
}

CString CTranscriptDoc::GetMediaPathNameOther()
{
    const CString M = GetMediaPathName();
    const int dot = M.ReverseFind('.');
    const bool bDm = dot >= 0 && M.Mid(dot).CompareNoCase(".dm") == 0;
    return WithExtension(M, bDm ? ".wav" : ".dm");
}

CString CTranscriptDoc::GetAudioPath()
{
    if (Exists(m_strAudioPath))
        return m_strAudioPath;
    return WithExtension(GetPathName(), ".wma");
}

CString CTranscriptDoc::GetVideoPath()
{
    if (Exists(m_strVideoPath))
        return m_strVideoPath;
    return WithExtension(GetPathName(), ".wmv");
}

CString CTranscriptDoc::GetStenoPathName()
{
    return WithExtension(GetPathName(), ".stn");
}

CString CTranscriptDoc::GetExhibitsDefaultPathName()
{
    return WithExtension(GetPathName(), ".pdf");
}

CString CTranscriptDoc::GetDictPathName()
{
    const CString base = BaseOf(GetTitle());
    if (base.IsEmpty())
        return CString();
    CTessalyData data(KEY_READ | KEY_WRITE);
    const CString folder = data.GetDictionaryDir();
    // The folder's own separator joins the name, so a folder written with "/" stays so.
    const int cut = LastSeparator(folder);
    const char* sep = cut >= 0 && folder[cut] == '/' ? "/" : "\\";
    return folder + sep + base + ".dct";
}

CString CTranscriptDoc::GetPathNameFolder()
{
    const CString path = GetPathName();
    const int cut = LastSeparator(path);
    return cut < 0 ? CString() : path.Left(cut);
}

CString CTranscriptDoc::GetPathNameShort()
{
    const CString path = GetPathName();
    const int cut = LastSeparator(path);
    return cut < 0 ? CString() : path.Mid(cut + 1);
}

CString CTranscriptDoc::GetPathNameShortNoExt()
{
    return BaseOf(GetPathNameShort());
}

int CTranscriptDoc::IsDmExist()
{
    return Exists(GetMediaPathName()) ? 1 : 0;
}

int CTranscriptDoc::IsAudioExist()
{
    return Exists(GetAudioPath()) ? 1 : 0;
}

int CTranscriptDoc::IsVideoExist()
{
    return Exists(GetVideoPath()) ? 1 : 0;
}

int CTranscriptDoc::IsMediaAvailable(CDocPosition)
{
    return IsDmExist();
}

int CTranscriptDoc::IsMediaExtensionDm()
{
    return GetMediaExtension().CompareNoCase(".dm") == 0 ? 1 : 0;
}

int CTranscriptDoc::IsMediaExtensionWav()
{
    return GetMediaExtension().CompareNoCase(".wav") == 0 ? 1 : 0;
}
