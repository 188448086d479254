#pragma once
// "Stentura Disk" (writer type 4): writer files the user copied to a disk, 4-byte stroke records
// (CStroke::SetStentura) without a header. The strokes keep the time they are read at.
#include "stream/SourceFileList.h"
#include "stream/StenoStream.h"

#include <vector>

class CStenturaDisk : public CStenoStream {
public:
    explicit CStenturaDisk(long nID);
    ~CStenturaDisk() override;

    // The paths to read, in reading order (tests set them directly).
    void SetPaths(std::vector<CString> paths);
    const std::vector<CString>& GetPaths() const { return m_Files.GetPaths(); }

protected:
    int GetNextStroke(CStroke& stroke) override;
    int GetFirstStroke(CStroke& stroke) override;
    int ReadPreviewSteno(CString strPath, CSteno& steno, int nCount) override;
    int OpenStream() override;
    void CloseStream() override;
    // The file choice: 7 when cancelled, 6 when no name was chosen, else 1.
    int DoPreThreadStart() override;

private:

    CSourceFileList m_Files;
};
