#include "xscribe/XScribeDrivers.h"

#include "afx/profile.h"
#include "catalogue/StenoStreamDrivers.h"
#include "stream/KRFileDialog.h"

#include <algorithm>
#include <cstring>

STENO_STREAM_DRIVER(9, CXScribeDisk);

namespace {

BOOL IsMarker(const CStroke& stroke) { return stroke.GetStrCompressed(0) == "#"; }

} // namespace

void CXScribeDisk::SetPaths(std::vector<CString> paths)
{
    m_Files.SetPaths(std::move(paths));
}

int CXScribeDisk::DoPreThreadStart()
{
    std::vector<CString> chosen;
    const int chosenResult = CKRFileDialog::ChooseSourceFiles(this, "XScribe Files (*.srd; *.srt)|*.srd; *.srt||", "Select XScribe Disk Files", chosen);
    if (chosenResult != StenoStreamReady)
        return chosenResult;
    SetPaths(std::move(chosen));
    return CStenoStream::DoPreThreadStart();
}

int CXScribeDisk::OpenFile(const CString& strPath)
{
    ResetWindow();
    if (m_Files.Open(strPath) != StenoStreamReady)
        return StenoStreamFileError;
    // A file shorter than its header simply has no codes.
    CFile& file = m_Files.File();
    if (file.GetLength() >= kHeaderSize)
        file.Seek(kHeaderSize, CFile::begin);
    else
        file.SeekToEnd();
    return StenoStreamReady;
}

int CXScribeDisk::OpenStream()
{
    return m_Files.OpenFirst([this](const CString& strPath) { return OpenFile(strPath); });
}

void CXScribeDisk::CloseStream()
{
    m_Files.Clear();
    ResetWindow();
}

BOOL CXScribeDisk::Fill()
{
    if (m_Files.IsOpen() && m_nValid < 3)
        m_nValid += static_cast<int>(m_Files.File().Read(m_Window + m_nValid, static_cast<UINT>(3 - m_nValid)));
    return m_nValid > 0;
}

int CXScribeDisk::DecodeFront(CStroke& stroke)
{
    if (m_nValid == 0 || CodeSize(m_Window[0]) > m_nValid)
        return 0;
    return DecodeStroke(m_Window, stroke);
}

void CXScribeDisk::Advance(int n)
{
    n = std::min(n, m_nValid);
    std::memmove(m_Window, m_Window + n, static_cast<size_t>(m_nValid - n));
    m_nValid -= n;
    m_nLastSize = n;
}

int CXScribeDisk::GetFirstStroke(CStroke& stroke)
{
    if (!ThrottleRead())
        return StenoStreamNotReady;
    Fill();
    const int used = DecodeFront(stroke);
    if (used == 0) {
        // The end of this file (a code cut off at its end is dropped): the next path, if any.
        ResetWindow();
        return m_Files.OpenNext([this](const CString& strPath) { return OpenFile(strPath); });
    }
    Advance(used);
    if (!IsMarker(stroke))
        return StenoStreamReady;
    // A marker: the run after it is dropped and the next code delivered instead.
    Fill();
    if (m_nValid == 0)
        return StenoStreamReady;
    Advance(used);
    Fill();
    CStroke next;
    const int nextUsed = DecodeFront(next);
    if (nextUsed == 0)
        return StenoStreamReady;
    Advance(nextUsed);
    stroke = next;
    return StenoStreamReady;
}

int CXScribeDisk::ReadPreviewSteno(CString strPath, CSteno& steno, int nCount)
{
    // A file of its own: the preview never touches the source's open file or window.
    steno.Empty();
    CFile file;
    if (!file.Open(strPath, CSourceFileList::kOpenRead))
        return StenoStreamFileError;
    if (file.GetLength() <= kHeaderSize || nCount <= 0)
        return StenoStreamReady;
    file.Seek(kHeaderSize, CFile::begin);
    // Sized from what the file holds: a code takes at least one byte and at most three.
    const ULONGLONG held = file.GetLength() - kHeaderSize;
    const ULONGLONG wanted = std::min<ULONGLONG>(held, static_cast<ULONGLONG>(nCount) * 3);
    std::vector<unsigned char> codes(static_cast<size_t>(wanted));
    const int n = static_cast<int>(file.Read(codes.data(), static_cast<UINT>(codes.size())));
    for (int pos = 0, i = 0; i < nCount && pos < n && pos + CodeSize(codes[pos]) <= n; ++i) {
        CStroke stroke;
        pos += DecodeStroke(codes.data() + pos, stroke);
        steno.Append(stroke);
    }
    return StenoStreamReady;
}
