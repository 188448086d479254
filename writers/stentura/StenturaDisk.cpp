/*
 * Plays files of 4-byte stroke records back as one continuous stream. DoPreThreadStart lets the
 * user choose the paths, OpenStream opens the first, and a read then takes one record or, at the
 * end of a file, moves m_Files on to the next path.
 */
#include "stentura/StenturaDisk.h"

#include "catalogue/StenoStreamDrivers.h"
#include "stream/KRFileDialog.h"

#include "afx/profile.h"

#include <algorithm>

STENO_STREAM_DRIVER(4, CStenturaDisk);

namespace {

constexpr UINT kRecordSize = 4;

} // namespace

CStenturaDisk::CStenturaDisk(long nID) : CStenoStream(nID) { SetReadDelay(0); }

// A virtual call made from the base destructor would no longer reach this class's CloseStream, so
// Close is called here.
CStenturaDisk::~CStenturaDisk() { Close(); }

void CStenturaDisk::SetPaths(std::vector<CString> paths)
{
    m_Files.SetPaths(std::move(paths));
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

int CStenturaDisk::OpenStream()
{
    return m_Files.OpenFirst([this](const CString& strPath) { return m_Files.Open(strPath); });
}

int CStenturaDisk::GetFirstStroke(CStroke& stroke)
{
    // Checked before the read, so a call that comes too early uses up no record.
    if (!ThrottleRead())
        return StenoStreamNotReady;
    unsigned char record[kRecordSize];
    // A file of 10 bytes gives two strokes; the read of the last 2 bytes is short and they are
    // dropped.
    if (m_Files.IsOpen() && m_Files.File().Read(record, kRecordSize) == kRecordSize) {
        stroke.SetStentura(record);
        return StenoStreamReady;
    }
    // The end of this file (or a part record at its end): the next path, if any.
    return m_Files.OpenNext([this](const CString& strPath) { return m_Files.Open(strPath); });
}

int CStenturaDisk::GetNextStroke(CStroke& stroke) { return GetFirstStroke(stroke); }

int CStenturaDisk::ReadPreviewSteno(CString strPath, CSteno& steno, int nCount)
{
    // The preview has a file object of its own, so it does not move the read position of m_Files.
    CFile file;
    if (!file.Open(strPath, CSourceFileList::kOpenRead))
        return StenoStreamFileError;
    steno.Empty();
    unsigned char record[kRecordSize];
    // A file with fewer than nCount records, even an empty one, still gives StenoStreamReady with
    // the strokes it has.
    for (int i = 0; i < nCount && file.Read(record, kRecordSize) == kRecordSize; ++i) {
        CStroke stroke;
        stroke.SetStentura(record);
        steno.Append(stroke);
    }
    return StenoStreamReady;
}

void CStenturaDisk::CloseStream()
{
    m_Files.Clear();
}
