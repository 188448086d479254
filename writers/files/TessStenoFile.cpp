#include "files/TessStenoFile.h"

#include "catalogue/StenoStreamDrivers.h"
#include "stream/KRFileDialog.h"

#include "afx/profile.h"

STENO_STREAM_DRIVER(8, CTessStenoFile);

namespace {

constexpr UINT kOpenRead = CFile::modeRead | CFile::shareDenyWrite;

}  // namespace

CTessStenoFile::CTessStenoFile(long nID) : CStenoStream(nID)
{
    SetReadDelay(0);
}

CTessStenoFile::~CTessStenoFile()
{
    Close();
}

void CTessStenoFile::SetPaths(std::vector<CString> paths)
{
    m_Paths = std::move(paths);
    m_nPathIndex = 0;
}

int CTessStenoFile::DoPreThreadStart()
{
    std::vector<CString> chosen;
    const int chosenResult = CKRFileDialog::ChooseSourceFiles(this, "Steno Files (*.stn) | *.stn||", "Select Steno File", chosen);
    if (chosenResult != StenoStreamReady)
        return chosenResult;
    SetPaths(std::move(chosen));
    return StenoStreamReady;
}

int CTessStenoFile::OpenFile(CString strPath)
{
    if (m_bFileOpen) {
        m_File.Close();
        m_bFileOpen = FALSE;
    }
    if (!m_File.Open(strPath, kOpenRead))
        return StenoStreamFileError;
    m_bFileOpen = TRUE;
    return StenoStreamReady;
}

int CTessStenoFile::OpenStream()
{
    m_nPathIndex = 0;
    if (m_Paths.empty())
        return StenoStreamFileError;
    return OpenFile(m_Paths[0]);
}

int CTessStenoFile::GetNextStroke(CStroke& stroke)
{
    if (!ThrottleRead())
        return StenoStreamNotReady;
    if (m_bFileOpen && stroke.ReadStn(&m_File) == 8)
        return StenoStreamReady;
    // The end of this file (or its first incomplete record): the next path, if any.
    if (m_bFileOpen) {
        m_File.Close();
        m_bFileOpen = FALSE;
    }
    if (m_nPathIndex + 1 >= static_cast<int>(m_Paths.size()))
        return StenoStreamEndOfFile;
    ++m_nPathIndex;
    return OpenFile(m_Paths[static_cast<size_t>(m_nPathIndex)]) == StenoStreamReady ? StenoStreamNotReady
                                                                                     : StenoStreamEndOfFile;
}

int CTessStenoFile::ReadPreviewSteno(CString strPath, CSteno& steno, int nCount)
{
    steno.Empty();
    CFile file;
    if (!file.Open(strPath, kOpenRead))
        return StenoStreamFileError;
    CStroke stroke;
    for (int i = 0; i < nCount && stroke.ReadStn(&file) == 8; ++i)
        steno.Append(stroke);
    return StenoStreamReady;
}

void CTessStenoFile::CloseStream()
{
    if (m_bFileOpen) {
        m_File.Close();
        m_bFileOpen = FALSE;
    }
    m_Paths.clear();
    m_nPathIndex = 0;
}
