#include "stentura/StenturaDisk.h"

#include "catalogue/StenoStreamDrivers.h"
#include "stream/KRFileDialog.h"

#include "afx/profile.h"

#include <algorithm>

STENO_STREAM_DRIVER(4, CStenturaDisk);

namespace {

constexpr UINT kOpenRead = CFile::modeRead | CFile::shareDenyWrite;
constexpr UINT kRecordSize = 4;

} // namespace

CStenturaDisk::CStenturaDisk(long nID) : CStenoStream(nID) { SetReadDelay(0); }

CStenturaDisk::~CStenturaDisk() { Close(); }

void CStenturaDisk::SetPaths(std::vector<CString> paths)
{
    m_Paths = std::move(paths);
    m_nPathIndex = 0;
}

int CStenturaDisk::DoPreThreadStart()
{
    std::vector<CString> chosen;
    const int chosenResult = CKRFileDialog::ChooseSourceFiles(this, "Stentura Files (File.*) | File.*||", "Select Stentura Disk Files", chosen);
    if (chosenResult != StenoStreamReady)
        return chosenResult;
    SetPaths(std::move(chosen));
    return StenoStreamReady;
}

int CStenturaDisk::OpenFile(const CString& strPath)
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

int CStenturaDisk::OpenStream()
{
    m_nPathIndex = 0;
    if (m_Paths.empty())
        return StenoStreamFileError;
    return OpenFile(m_Paths[0]);
}

int CStenturaDisk::GetFirstStroke(CStroke& stroke)
{
    if (!ThrottleRead())
        return StenoStreamNotReady;
    unsigned char record[kRecordSize];
    if (m_bFileOpen && m_File.Read(record, kRecordSize) == kRecordSize) {
        stroke.SetStentura(record);
        return StenoStreamReady;
    }
    // The end of this file (or a part record at its end): the next path, if any.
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

int CStenturaDisk::GetNextStroke(CStroke& stroke) { return GetFirstStroke(stroke); }

int CStenturaDisk::ReadPreviewSteno(CString strPath, CSteno& steno, int nCount)
{
    CFile file;
    if (!file.Open(strPath, kOpenRead))
        return StenoStreamFileError;
    steno.Empty();
    unsigned char record[kRecordSize];
    for (int i = 0; i < nCount && file.Read(record, kRecordSize) == kRecordSize; ++i) {
        CStroke stroke;
        stroke.SetStentura(record);
        steno.Append(stroke);
    }
    return StenoStreamReady;
}

void CStenturaDisk::CloseStream()
{
    if (m_bFileOpen) {
        m_File.Close();
        m_bFileOpen = FALSE;
    }
    m_Paths.clear();
    m_nPathIndex = 0;
}
