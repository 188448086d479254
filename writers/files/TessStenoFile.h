#pragma once
// "Tessaly steno file" (writer type 8): plays one or more ".stn" steno files, each stroke with
// the time stamp stored in the file. A ".stn" file is a sequence of 8-byte records (key word,
// time stamp, little-endian) without a header; an incomplete record ends the file.
#include "stream/SourceFileList.h"
#include "stream/StenoStream.h"

#include <vector>

class CTessStenoFile : public CStenoStream {
public:
    explicit CTessStenoFile(long nID);
    ~CTessStenoFile() override;

    // Opens the file for reading, denying others write access: 1, else 6.
    virtual int OpenFile(CString strPath);

    // The paths to read, in reading order (tests and the writer emulator set them directly).
    void SetPaths(std::vector<CString> paths);
    const std::vector<CString>& GetPaths() const { return m_Files.GetPaths(); }

protected:
    void SetStrokeTimeStamp(CStroke&) override {}
    int GetNextStroke(CStroke& stroke) override;
    int GetFirstStroke(CStroke& stroke) override { return GetNextStroke(stroke); }
    // The first nCount records of the file, read through a file of its own.
    int ReadPreviewSteno(CString strPath, CSteno& steno, int nCount) override;
    int OpenStream() override;
    void CloseStream() override;
    // The file choice: 7 when cancelled, 6 when no name was chosen, else 1.
    int DoPreThreadStart() override;

    CSourceFileList m_Files;
};
