#pragma once
// The Impact writer sends steno as text: each stroke group in steno letters between "{" and "}"
// ("{STKPW}{HR/A}"), read from ".imp" files or from a serial line. A "{" inside a group is
// ignored; text outside groups is ignored. A group that grows past kMaxGroup characters without
// its "}" is dropped.
//
// On the line, an open group is also dropped when the line falls silent in it (a read finds
// nothing once the group's last byte is kImpactGroupPauseMs old: a writer sends a group at once)
// or when one stroke of it grows past kImpactLongestStroke characters; the next "{" then starts
// a group. So line noise that leaves a "{" open is not merged into the next stroke.
#include "serial/CommPort.h"
#include "stream/SourceFileList.h"
#include "stream/StenoStream.h"

#include <chrono>
#include <vector>

constexpr int kImpactMaxGroup = 4096;
// One character a key position at most (the width of a stroke's spaced text).
constexpr int kImpactLongestStroke = 24;
constexpr int kImpactGroupPauseMs = 100;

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
    // The open group is noise: its text goes and the line is outside any group.
    void DropGroup();

    CCommPort m_CommPort;
    CString m_strGroup;
    BOOL m_bInGroup = FALSE;
    // Characters of the group's current stroke (since its "{" or its last "/").
    int m_nStrokeChars = 0;
    std::chrono::steady_clock::time_point m_lastGroupByte;
    CSteno m_Steno;
};
