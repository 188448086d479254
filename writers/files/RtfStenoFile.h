#pragma once
// "RTF Steno File" (writer type 22): plays the strokes of one RTF/CRE file's steno groups with the
// time stamps and durations stored beside them.
#include "stream/StenoStream.h"

class CRtfStenoFile : public CStenoStream {
public:
    explicit CRtfStenoFile(long nID);
    ~CRtfStenoFile() override;

    // Opens the file for reading, denying others write access: 1, else 6.
    virtual int OpenFile(CString strPath);

    void SetPath(const CString& strPath) { m_strPath = strPath; }
    CString GetPath() const { return m_strPath; }

protected:
    void SetStrokeTimeStamp(CStroke&) override {}
    int GetNextStroke(CStroke& stroke) override;
    // Parses the whole file, then hands out its first stroke.
    int GetFirstStroke(CStroke& stroke) override;
    // Every stroke of the file, whatever nCount.
    int ReadPreviewSteno(CString strPath, CSteno& steno, int nCount) override;
    int OpenStream() override;
    void CloseStream() override;
    // The file choice: 7 when cancelled, else 1.
    int DoPreThreadStart() override;

    CString m_strPath;
    BOOL m_bFileOpen = FALSE;
    CFile m_File;
    CSteno m_Steno;
    int m_nIndex = 0;
};

// Parses an open RTF/CRE file's steno groups into steno (layout Normal).
void RtfReadStenoFile(CFile& file, CSteno& steno);
