/*
 * Reads strokes written as text in braces, from disk files or from a serial port. Either driver
 * collects the text of a group, parses it into m_Steno and hands out the strokes one per call.
 * GetNextStroke uses up m_Steno before it calls GetFirstStroke for another group, which keeps the
 * strokes in order. The disk driver goes on to the next file at the end of one; the realtime
 * driver keeps a half-received group between calls.
 */
#include "impact/ImpactDrivers.h"

#include "catalogue/StenoStreamDrivers.h"
#include "stream/KRFileDialog.h"

#include "afx/profile.h"

#include <algorithm>

STENO_STREAM_DRIVER(6, CImpactDisk);
STENO_STREAM_DRIVER(7, CImpactRealtime);

namespace {

// Adds c to the group text unless the group is already past the cap (then it is dropped).
void Collect(CString& group, BOOL& overflow, char c)
{
    if (overflow)
        return;
    // A group of exactly kImpactMaxGroup characters is kept; one more empties it, and the flag
    // then blocks the rest until the caller starts a new group.
    if (group.GetLength() >= kImpactMaxGroup) {
        overflow = TRUE;
        group.Empty();
        return;
    }
    group += c;
}

BOOL TakeFirst(CSteno& steno, CStroke& stroke)
{
    if (steno.IsEmpty())
        return FALSE;
    stroke = steno[0];
    steno.RemoveAt(0);
    return TRUE;
}

} // namespace

// --- Disk ------------------------------------------------------------------------------------

CImpactDisk::CImpactDisk(long nID) : CStenoStream(nID) { SetReadDelay(0); }

void CImpactDisk::SetPaths(std::vector<CString> paths)
{
    m_Files.SetPaths(std::move(paths));
}

int CImpactDisk::DoPreThreadStart()
{
    std::vector<CString> chosen;
    const int chosenResult = CKRFileDialog::ChooseSourceFiles(this, "Impact Files (*.imp) | *.imp||", "Select Impact Disk Files", chosen);
    if (chosenResult != StenoStreamReady)
        return chosenResult;
    SetPaths(std::move(chosen));
    return StenoStreamReady;
}

int CImpactDisk::OpenStream()
{
    // Strokes left from an earlier run would otherwise come out before those of the first file.
    m_Steno.Empty();
    return m_Files.OpenFirst([this](const CString& strPath) { return m_Files.Open(strPath); });
}

void CImpactDisk::CloseStream()
{
    m_Files.Clear();
}

int CImpactDisk::GetFirstStroke(CStroke& stroke)
{
    if (!ThrottleRead())
        return StenoStreamNotReady;
    // Strokes of a group left open at the end of the last file come first.
    if (TakeFirst(m_Steno, stroke))
        return StenoStreamReady;
    CString group;
    BOOL inGroup = FALSE;
    BOOL overflow = FALSE;
    BOOL closed = FALSE;
    char c;
    while (m_Files.IsOpen() && m_Files.File().Read(&c, 1) == 1) {
        if (c == '}') {
            closed = TRUE;
            break;
        }
        // A second { inside a group is skipped without starting over: {AB{CD} collects the text
        // ABCD.
        if (c == '{')
            inGroup = TRUE;
        else if (inGroup)
            Collect(group, overflow, c);
    }
    if (inGroup && !overflow)
        m_Steno.SetString(group, 0);
    // A closed group without strokes gives "not ready" rather than the end, so the caller can go
    // on to the next group.
    if (closed)
        return TakeFirst(m_Steno, stroke) ? StenoStreamReady : StenoStreamNotReady;

    // The end of the file: the next name, if any.
    return m_Files.OpenNext([this](const CString& strPath) { return m_Files.Open(strPath); });
}

int CImpactDisk::GetNextStroke(CStroke& stroke)
{
    if (TakeFirst(m_Steno, stroke))
        return StenoStreamReady;
    return GetFirstStroke(stroke);
}

int CImpactDisk::ReadPreviewSteno(CString strPath, CSteno& steno, int nCount)
{
    steno.Empty();
    CFile file;
    if (!file.Open(strPath, CSourceFileList::kOpenRead))
        return StenoStreamFileError;
    BOOL started = FALSE;
    // Each pass takes the first stroke of one group, so nCount counts groups. The preview ends
    // early at a group that is unclosed, too long or without strokes.
    for (int i = 0; i < nCount; ++i) {
        CString group;
        BOOL overflow = FALSE;
        BOOL closed = FALSE;
        char c;
        while (file.Read(&c, 1) == 1) {
            if (c == '}') {
                closed = TRUE;
                break;
            }
            if (c == '{')
                started = TRUE;
            else if (started)
                Collect(group, overflow, c);
        }
        CSteno parsed;
        if (!overflow)
            parsed.SetString(group, 0);
        if (!closed || parsed.IsEmpty())
            break;
        steno.Append(parsed[0]);
    }
    return StenoStreamReady;
}

// --- Realtime --------------------------------------------------------------------------------

void CImpactRealtime::DropGroup()
{
    m_strGroup.Empty();
    m_bInGroup = FALSE;
    m_nStrokeChars = 0;
}

int CImpactRealtime::OpenStream()
{
    DropGroup();
    m_Steno.Empty();
    // The port settings are read at each open, so a changed setting takes effect then. Without
    // entries in the profile the mode is "COM2: baud=9600 parity=N data=8 stop=1".
    CAppProfile* profile = AfxGetAppProfile();
    const int nPort = static_cast<int>(profile->GetProfileInt("Writer", "Port", 2));
    const int nBaud = static_cast<int>(profile->GetProfileInt("Writer", "PortBaud", 9600));
    CString mode;
    mode.Format("COM%d: baud=%d parity=N data=8 stop=1", nPort, nBaud);
    if (!m_CommPort.Open(mode))
        return StenoStreamPortError;
    m_CommPort.SetReadTimeouts(25, 40, 0);
    return StenoStreamReady;
}

// The open group is kept in members because the line can fall silent in the middle of it; the next
// call then goes on where this one stopped.
int CImpactRealtime::GetFirstStroke(CStroke& stroke)
{
    if (!m_CommPort.IsOpen())
        return StenoStreamEndOfFile;
    // Groups that give no stroke (a "}" outside a group, an empty or unreadable group) are
    // passed over in this same call, so line noise costs only the time to read it.
    using Clock = std::chrono::steady_clock;
    unsigned char c;
    for (;;) {
        if (m_CommPort.Read(&c, 1) != 1) {
            // The line is silent: a group still open is not the writer's.
            if (m_bInGroup && Clock::now() - m_lastGroupByte >= std::chrono::milliseconds(kImpactGroupPauseMs))
                DropGroup();
            return StenoStreamNotReady;
        }
        if (c == '{') {
            if (!m_bInGroup) {
                m_bInGroup = TRUE;
                m_nStrokeChars = 0;
            }
            m_lastGroupByte = Clock::now();
            continue;
        }
        if (c != '}') {
            if (!m_bInGroup)
                continue;
            m_lastGroupByte = Clock::now();
            // Counts the characters since the last slash: ST/KPW runs 1, 2, 0, 1, 2, 3. Too long a
            // run, or a group already at its cap, drops the whole group, and what follows is
            // ignored up to the next {.
            m_nStrokeChars = c == '/' ? 0 : m_nStrokeChars + 1;
            if (m_nStrokeChars > kImpactLongestStroke || m_strGroup.GetLength() >= kImpactMaxGroup)
                DropGroup();
            else
                m_strGroup += static_cast<char>(c);
            continue;
        }
        const BOOL wasInGroup = m_bInGroup;
        // Copied first, because DropGroup clears the member. The state is then ready for the next
        // group whatever the parse gives.
        const CString group = m_strGroup;
        DropGroup();
        if (wasInGroup)
            m_Steno.SetString(group, 0);
        if (TakeFirst(m_Steno, stroke))
            return StenoStreamReady;
    }
}

int CImpactRealtime::GetNextStroke(CStroke& stroke)
{
    if (TakeFirst(m_Steno, stroke))
        return StenoStreamReady;
    return GetFirstStroke(stroke);
}
