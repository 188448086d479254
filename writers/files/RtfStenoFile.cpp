/*
 * Plays an RTF file from memory. The path is chosen or set first, OpenStream opens the file, and
 * GetFirstStroke parses all of it into m_Steno and closes it. From then on GetNextStroke only
 * moves m_nIndex through the collected strokes.
 */
#include "files/RtfStenoFile.h"

#include "catalogue/StenoStreamDrivers.h"
#include "files/RtfStenoClient.h"
#include "stream/KRFileDialog.h"

STENO_STREAM_DRIVER(22, CRtfStenoFile);

namespace {

constexpr UINT kOpenRead = CFile::modeRead | CFile::shareDenyWrite;

}  // namespace

void RtfReadStenoFile(CFile& file, CSteno& steno)
{
    // The client appends to steno, so callers that want only this file's strokes empty it first.
    CRtfStenoClient client(&steno, CStroke::layoutNormal);
    CRtfParser parser(file, &client);
    parser.Run(false);
}

CRtfStenoFile::CRtfStenoFile(long nID) : CStenoStream(nID)
{
    SetReadDelay(0);
}

CRtfStenoFile::~CRtfStenoFile()
{
    // Called here because virtual calls made from the base's destructor would no longer reach this
    // class's overrides.
    Close();
}

int CRtfStenoFile::DoPreThreadStart()
{
    CKRFileDialog dlg(this, TRUE, nullptr, nullptr, CKRFileDialog::kSourceFlags, "RTF Steno Files (*.rtf) | *.rtf||",
                      nullptr);
    dlg.m_ofn.lpstrTitle = "Select Steno File";
    if (dlg.DoModal() != IDOK)
        return StenoStreamUserAbort;
    m_strPath = dlg.GetPathName();
    return StenoStreamReady;
}

int CRtfStenoFile::OpenFile(CString strPath)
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

int CRtfStenoFile::OpenStream()
{
    return OpenFile(m_strPath);
}

int CRtfStenoFile::GetFirstStroke(CStroke& stroke)
{
    m_Steno.Empty();
    m_nIndex = 0;
    // With no open file m_Steno stays empty, and GetNextStroke reports the end at once.
    if (m_bFileOpen) {
        RtfReadStenoFile(m_File, m_Steno);
        CloseStream();
    }
    return GetNextStroke(stroke);
}

int CRtfStenoFile::GetNextStroke(CStroke& stroke)
{
    if (m_nIndex >= m_Steno.GetStrokeCount())
        return StenoStreamEndOfFile;
    stroke = m_Steno[m_nIndex++];
    return StenoStreamReady;
}

int CRtfStenoFile::ReadPreviewSteno(CString strPath, CSteno& steno, int)
{
    steno.Empty();
    // A file object of its own keeps the preview apart from m_File; it closes when it goes out of
    // scope.
    CFile file;
    if (!file.Open(strPath, kOpenRead))
        return StenoStreamFileError;
    RtfReadStenoFile(file, steno);
    return StenoStreamReady;
}

void CRtfStenoFile::CloseStream()
{
    if (m_bFileOpen) {
        m_File.Close();
        m_bFileOpen = FALSE;
    }
}
