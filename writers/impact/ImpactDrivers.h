#pragma once
// The Impact writer sends steno as text: each stroke group in steno letters between "{" and "}"
// ("{STKPW}{HR/A}"), read from ".imp" files or from a serial line. A "{" inside a group is
// ignored; text outside groups is ignored. A group that grows past kMaxGroup characters without
// its "}" is dropped.
#include "serial/CommPort.h"
#include "stream/SourceFileList.h"
#include "stream/StenoStream.h"

#include <vector>

constexpr int kImpactMaxGroup = 4096;

class CImpactDisk : public CStenoStream {
public:
    explicit CImpactDisk(long nID);
    ~CImpactDisk() override { Close(); }

    // The paths to read, in reading order (tests set them directly).
    void SetPaths(std::vector<CString> paths);

protected:
    int GetNextStroke(CStroke& stroke) override;
    int GetFirstStroke(CStroke& stroke) override;
    int ReadPreviewSteno(CString strPath, CSteno& steno, int nCount) override;
    int OpenStream() override;
    void CloseStream() override;
    int DoPreThreadStart() override;

private:
    CSourceFileList m_Files;
    CSteno m_Steno;
};

class CImpactRealtime : public CStenoStream {
public:
    explicit CImpactRealtime(long nID) : CStenoStream(nID)
    {
        SetReadDelay(50);
        AttachPort(&m_CommPort, TRUE);
    }
    ~CImpactRealtime() override { Close(); }

protected:
    int GetNextStroke(CStroke& stroke) override;
    int GetFirstStroke(CStroke& stroke) override;
    int OpenStream() override;
    void CloseStream() override { m_CommPort.Close(); }

private:
    CCommPort m_CommPort;
    CString m_strGroup;
    BOOL m_bInGroup = FALSE;
    BOOL m_bOverflow = FALSE;
    CSteno m_Steno;
};
