/*
 * Reads fixed-size stroke records from a list of files, one file after another. m_Files keeps the
 * paths and the open file; the lambdas passed to it call the virtual OpenFile, so a derived class
 * can change how a file is opened.
 */
#include "files/TessStenoFile.h"

#include "catalogue/StenoStreamDrivers.h"
#include "stream/KRFileDialog.h"

#include "afx/profile.h"

STENO_STREAM_DRIVER(8, CTessStenoFile);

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
    m_Files.SetPaths(std::move(paths));
}

int CTessStenoFile::DoPreThreadStart()
{
    std::vector<CString> chosen;
    const int chosenResult = CKRFileDialog::ChooseSourceFiles(this, "Steno Files (*.stn) | *.stn||", "Select Steno File", chosen);
    // A cancelled or empty choice leaves the earlier paths in place.
    if (chosenResult != StenoStreamReady)
        return chosenResult;
    SetPaths(std::move(chosen));
    return StenoStreamReady;
}

int CTessStenoFile::OpenFile(CString strPath)
{
    return m_Files.Open(strPath);
}

int CTessStenoFile::OpenStream()
{
    return m_Files.OpenFirst([this](const CString& strPath) { return OpenFile(strPath); });
}

int CTessStenoFile::GetNextStroke(CStroke& stroke)
{
    if (!ThrottleRead())
        return StenoStreamNotReady;
    // Only a full 8-byte record counts as a stroke: a 20-byte file gives two, and its last 4 bytes
    // are passed over.
    if (m_Files.IsOpen() && stroke.ReadStn(&m_Files.File()) == 8)
        return StenoStreamReady;
    // The end of this file (or its first incomplete record): the next path, if any.
    return m_Files.OpenNext([this](const CString& strPath) { return OpenFile(strPath); });
}

int CTessStenoFile::ReadPreviewSteno(CString strPath, CSteno& steno, int nCount)
{
    steno.Empty();
    CFile file;
    if (!file.Open(strPath, CSourceFileList::kOpenRead))
        return StenoStreamFileError;
    CStroke stroke;
    // The count is tested before the read, so an nCount of 0 reads no record and still succeeds.
    for (int i = 0; i < nCount && stroke.ReadStn(&file) == 8; ++i)
        steno.Append(stroke);
    return StenoStreamReady;
}

void CTessStenoFile::CloseStream()
{
    m_Files.Clear();
}
