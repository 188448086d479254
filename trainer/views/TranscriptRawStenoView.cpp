/*
 * Shows a transcript's raw stroke track, lets the user move through it, and edits it by cutting,
 * changing or inserting strokes. The selection lives in raw stroke indices and is translated to
 * steno numbers whenever the base class or another view needs it. Most navigation methods first
 * ask UsesStenoTrack and hand over to the base class when the raw track is switched off or empty.
 * Each raw stroke carries a state that decides its colour, whether it is shown and whether it
 * counts in the selected outline. Painting records the line counts that scrolling and paging use
 * afterwards.
 */
#include "TranscriptRawStenoView.h"

#include "KREditStenoDlg.h"
#include "afx/archive.h"
#include "afx/profile.h"
#include "afx/strres.h"
#include "ui/clipboard.h"
#include "ui/syscolor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

IMPLEMENT_DYNCREATE(CTranscriptRawStenoView, CTranscriptStenoView)

BEGIN_MESSAGE_MAP(CTranscriptRawStenoView, CTranscriptStenoView)
    ON_COMMAND(32831, &CTranscriptRawStenoView::OnCmdHome)
    ON_COMMAND(32830, &CTranscriptRawStenoView::OnCmdEnd)
    ON_COMMAND(ID_STENO_DELETE_OUTLINE, &CTranscriptRawStenoView::OnCmdDeleteOutline)
    ON_UPDATE_COMMAND_UI(ID_STENO_DELETE_OUTLINE, &CTranscriptRawStenoView::OnUpdateEditOutline)
    ON_COMMAND(ID_STENO_EDIT_OUTLINE, &CTranscriptRawStenoView::OnCmdEditOutline)
    ON_UPDATE_COMMAND_UI(ID_STENO_EDIT_OUTLINE, &CTranscriptRawStenoView::OnUpdateEditOutline)
    ON_COMMAND(ID_STENO_INSERT_OUTLINE, &CTranscriptRawStenoView::OnCmdInsertOutline)
    ON_UPDATE_COMMAND_UI(ID_STENO_INSERT_OUTLINE, &CTranscriptRawStenoView::OnUpdateInsertOutline)
END_MESSAGE_MAP()

namespace {

// Profile section under which SaveColor and SaveFlag store the display settings.
const char* const kSection = "StenoWindow";
// Bit 24 of a stroke's value. DeleteOutline sets it on the clipboard copies, not on the strokes in
// the document.
constexpr UINT kStudentFlag = 0x01000000u;
// The smallest record of a block: the stroke record, the flags and the elapsed time.
constexpr size_t kMinBlockRecord = 8 + 2 + 4;

const AFX_STRING_RESOURCE kRawStrings[] = {
    {IDS_FAILED_TO_OPEN_CLIPBOARD, "Failed to open Clipboard!"},
};
const CStringTableRegistrar g_rawStrings(AFX_APP_MODULE, kRawStrings);

// The stroke records written at build 221 carry no elapsed field of their own (it follows as
// the separate elapsed form), so they are read back at the layout before it.
int BlockReadVersion(int nBuild)
{
    return nBuild == 221 ? 220 : nBuild;
}

}  // namespace

// RegisterClipboardFormat gives the same id for the same name in every process of the session, so
// a block placed by one running instance can be read by another.
CTranscriptRawStenoView::CTranscriptRawStenoView()
    : m_nClipboardFormat(RegisterClipboardFormat(kClipboardFormatName)),
      m_crRegular(GetSysColor(COLOR_WINDOWTEXT)),
      m_crCommand(GetSysColor(COLOR_WINDOWTEXT)),
      m_crPasted(GetSysColor(COLOR_WINDOWTEXT)),
      m_crEdited(GetSysColor(COLOR_WINDOWTEXT)),
      m_crInserted(GetSysColor(COLOR_WINDOWTEXT))
{
}

CTranscriptRawStenoView::~CTranscriptRawStenoView() = default;

// ---- the track ---------------------------------------------------------------------------------

int CTranscriptRawStenoView::GetStrokeCount()
{
    CTranscriptDoc* doc = GetDocument();
    return doc ? doc->GetNumRawStrokes() : 0;
}

// An index outside the track, or no document, gives state 0 without asking the document. The other
// getters here follow the same pattern with a default-constructed value, so callers may pass an
// unchecked index.
int CTranscriptRawStenoView::GetStrokeState(int i)
{
    CTranscriptDoc* doc = GetDocument();
    return doc && i >= 0 && i < doc->GetNumRawStrokes() ? static_cast<int>(doc->GetRawStenoState(i)) : 0;
}

CStroke CTranscriptRawStenoView::GetStroke(int i)
{
    CTranscriptDoc* doc = GetDocument();
    return doc && i >= 0 && i < doc->GetNumRawStrokes() ? doc->GetRawStroke(i) : CStroke();
}

// This is the time the document gives for printing and it feeds the time header. GetSelectionTime
// and GoToTime read the time stamp inside the stroke instead.
CTime32 CTranscriptRawStenoView::GetStrokeTime(int i)
{
    CTranscriptDoc* doc = GetDocument();
    return doc && i >= 0 && i < doc->GetNumRawStrokes() ? doc->GetPrintRawStrokeTime(i) : CTime32();
}

int CTranscriptRawStenoView::GetStrokeStenoLink(int i)
{
    return GetTranInfo(i).GetStenoLink();
}

CDocTranInfo CTranscriptRawStenoView::GetTranInfo(int i)
{
    CTranscriptDoc* doc = GetDocument();
    return doc && i >= 0 && i < doc->GetNumRawStrokes() ? doc->GetRawTranInfo(i) : CDocTranInfo();
}

// The index is not checked here, unlike in GetTranInfo, so callers must pass one that lies within
// the track. The lock is held for the write only, which means that a read, change and write
// sequence is not covered as a whole.
void CTranscriptRawStenoView::SetTranInfo(int i, CDocTranInfo& info)
{
    if (CTranscriptDoc* doc = GetDocument()) {
        doc->Lock();
        doc->SetRawTranInfo(i, info);
        doc->Unlock();
    }
}

// A position equal to the stroke count is what InsertOutline passes to append at the end.
void CTranscriptRawStenoView::InsertTranInfo(int i, CDocTranInfo& info)
{
    if (CTranscriptDoc* doc = GetDocument()) {
        doc->Lock();
        doc->InsertRawSteno(i, info);
        doc->Unlock();
    }
}

// Returns -1 when there is no document. The selection code treats a negative number as "no
// position" and keeps it rather than clamping it.
int CTranscriptRawStenoView::StenoToRaw(int n)
{
    CTranscriptDoc* doc = GetDocument();
    return doc ? doc->GetRawStrokeNumByStrokeNum(n) : -1;
}

int CTranscriptRawStenoView::RawToSteno(int nRaw)
{
    CTranscriptDoc* doc = GetDocument();
    return doc ? doc->GetStrokeNumByRawStrokeNum(nRaw) : -1;
}

// True when raw display is off or there are no raw strokes. Code after a failed test can therefore
// rely on at least one raw stroke existing.
BOOL CTranscriptRawStenoView::UsesStenoTrack()
{
    return !m_bShowRawSteno || GetStrokeCount() == 0;
}

// ---- states ---------------------------------------------------------------------------------------

COLORREF CTranscriptRawStenoView::StateColor(int nState) const
{
    switch (nState) {
    case RawStateNone:
        return RGB(192, 192, 192);
    case RawStateRegular:
        return m_crRegular;
    case RawStateCommand:
        return m_crCommand;
    case RawStateDeleted:
        return m_crDeleted;
    case RawStateCut:
        return m_crCut;
    case RawStatePasted:
        return m_crPasted;
    case RawStateInserted:
        return m_crInserted;
    case RawStateEdited:
        return m_crEdited;
    // An unknown state falls back to the system text colour as it is now, not as it was when the
    // view was constructed.
    default:
        return GetSysColor(COLOR_WINDOWTEXT);
    }
}

int CTranscriptRawStenoView::StateVisible(int nState) const
{
    switch (nState) {
    case RawStateRegular:
        return m_bRegularVisible;
    case RawStateCommand:
        return m_bCommandVisible;
    case RawStateDeleted:
        return m_bDeletedVisible;
    case RawStateCut:
        return m_bCutVisible;
    case RawStatePasted:
        return m_bPastedVisible;
    case RawStateInserted:
        return m_bInsertedVisible;
    case RawStateEdited:
        return m_bEditedVisible;
    // States without a flag of their own, RawStateNone among them, are always shown.
    default:
        return 1;
    }
}

// Differs from StateVisible in two ways: command and deleted strokes are left out even while they
// are shown, and regular strokes are included even while they are hidden. The other four flagged
// states follow their visibility flag.
int CTranscriptRawStenoView::StateInOutline(int nState) const
{
    switch (nState) {
    case RawStateCommand:
    case RawStateDeleted:
        return 0;
    case RawStateCut:
        return m_bCutVisible;
    case RawStatePasted:
        return m_bPastedVisible;
    case RawStateInserted:
        return m_bInsertedVisible;
    case RawStateEdited:
        return m_bEditedVisible;
    default:
        return 1;
    }
}

int CTranscriptRawStenoView::IsStrokeVisible(int i)
{
    if (UsesStenoTrack())
        return 1;
    return StateVisible(GetStrokeState(i));
}

int CTranscriptRawStenoView::IsStrokeInOutline(int i)
{
    if (UsesStenoTrack())
        return 1;
    return StateInOutline(GetStrokeState(i));
}

void CTranscriptRawStenoView::SetStrokeTextColor(CDC* pDC, int i)
{
    pDC->SetTextColor(StateColor(GetStrokeState(i)));
}

// ---- visible strokes ----------------------------------------------------------------------------------

int CTranscriptRawStenoView::StepVisible(int a, int n)
{
    // Walks from a in the direction of n's sign and counts only visible strokes. If the track ends
    // first, the last visible stroke reached is returned, or a itself if there was none. With
    // stroke 2 hidden, a = 1 and n = 2 pass over 2, reach 3 and then return 4. The start is never
    // tested, so a may be hidden or equal to the count, and n = 0 returns a.
    const int count = GetStrokeCount();
    const int dir = n > 0 ? 1 : -1;
    int reached = a;
    int i = a;
    for (int steps = std::abs(n); steps > 0;) {
        i += dir;
        if (i < 0 || i >= count)
            break;
        if (IsStrokeVisible(i)) {
            reached = i;
            --steps;
        }
    }
    return reached;
}

int CTranscriptRawStenoView::GetFirstVisible()
{
    const int count = GetStrokeCount();
    for (int i = 0; i < count; ++i)
        if (IsStrokeVisible(i))
            return i;
    // Nothing visible, or an empty track.
    return -1;
}

int CTranscriptRawStenoView::GetLastVisible()
{
    for (int i = GetStrokeCount() - 1; i >= 0; --i)
        if (IsStrokeVisible(i))
            return i;
    return -1;
}

// For n >= 0 this finds the nth visible stroke at or after nStart, counting from 0; for n < 0 it
// finds the nth visible one before it. With ten strokes all visible and nStart 4, n = 2 gives 6
// and n = -2 gives 2. Running off either end returns the stroke count, whereas StepVisible stops
// at the last stroke reached.
int CTranscriptRawStenoView::OffsetStroke(int nStart, int n)
{
    if (UsesStenoTrack())
        return CTranscriptStenoView::OffsetStroke(nStart, n);
    const int count = GetStrokeCount();
    if (n >= 0) {
        int seen = 0;
        for (int i = std::max(0, nStart); i < count; ++i) {
            if (IsStrokeVisible(i)) {
                if (seen == n)
                    return i;
                ++seen;
            }
        }
        return count;
    }
    int seen = 0;
    for (int i = std::min(nStart, count) - 1; i >= 0; --i) {
        if (IsStrokeVisible(i) && ++seen == -n)
            return i;
    }
    return count;
}

// Counts visible strokes with both ends included. A negative first or last index, or a first
// beyond the last, gives 0; PageUp relies on this when it passes -1 as the last index from the top
// stroke.
int CTranscriptRawStenoView::CountStrokes(int nFirst, int nLast)
{
    nLast = std::min(nLast, GetStrokeCount() - 1);
    if (nFirst < 0 || nLast < 0)
        return 0;
    int n = 0;
    for (int i = nFirst; i <= nLast; ++i)
        if (IsStrokeVisible(i))
            ++n;
    return n;
}

// ---- selection in raw numbers ----------------------------------------------------------------------

int CTranscriptRawStenoView::ClampRaw(int n)
{
    // The inner max keeps the upper bound from becoming -1 on an empty track, because std::clamp
    // requires the upper bound not to be below the lower. An empty track gives 0.
    return std::clamp(n, 0, std::max(0, GetStrokeCount() - 1));
}

// Makes the selection the single current stroke. Call it before LinkAndRepaint, which sends out
// the positions as they stand at that moment.
void CTranscriptRawStenoView::Collapse()
{
    m_nRawStart = m_nRawEnd = m_nRawTimeStroke = m_nRawCurrent;
}

void CTranscriptRawStenoView::LinkAndRepaint()
{
    SendSelectionLink();
    Invalidate(FALSE);
}

// The base class sends the steno-numbered members, so these are refreshed from the raw positions
// first. The raw positions remain the ones that count while the raw track is in use.
void CTranscriptRawStenoView::SendSelectionLink()
{
    if (!UsesStenoTrack()) {
        m_nSelStart = RawToSteno(m_nRawStart);
        m_nSelEnd = RawToSteno(m_nRawEnd);
        m_nCurrent = RawToSteno(m_nRawCurrent);
        m_nTimeStroke = RawToSteno(m_nRawTimeStroke);
    }
    CTranscriptStenoView::SendSelectionLink();
}

CTime32 CTranscriptRawStenoView::GetSelectionTime()
{
    if (UsesStenoTrack())
        return CTranscriptStenoView::GetSelectionTime();
    // Without a valid start stroke the current tick count stands in for a stroke time.
    if (m_nRawStart < 0 || m_nRawStart >= GetStrokeCount())
        return CTime32::GetTickCount();
    return GetStroke(m_nRawStart).GetTimeStamp();
}

void CTranscriptRawStenoView::GoToTime(int nHour, int nMinute, int nSecond)
{
    if (UsesStenoTrack()) {
        CTranscriptStenoView::GoToTime(nHour, nMinute, nSecond);
        return;
    }
    // Stops at the first stroke that is not before the given time of day, hidden or not. If every
    // stroke is earlier, the positions become the stroke count, one past the last stroke;
    // GetSelectionTime tests for that and MoveUp and MoveDown clamp it.
    const int count = GetStrokeCount();
    int i = 0;
    while (i < count && IsBeforeTimeOfDay(GetStroke(i).GetTimeStamp(), nHour, nMinute, nSecond))
        ++i;
    m_nRawStart = m_nRawEnd = m_nRawCurrent = m_nRawTimeStroke = i;
    LinkAndRepaint();
}

CSteno CTranscriptRawStenoView::GetSelectedSteno()
{
    if (UsesStenoTrack())
        return CTranscriptStenoView::GetSelectedSteno();
    CSteno steno;
    const int count = GetStrokeCount();
    if (m_nRawStart < 0)
        return steno;
    const int lo = m_nRawStart, hi = std::min(m_nRawEnd, count - 1);
    // The test is IsStrokeInOutline, not visibility, so a visible command or deleted stroke inside
    // the selection adds nothing to the outline, while a hidden regular stroke does.
    for (int i = std::max(0, lo); i <= hi; ++i)
        if (IsStrokeInOutline(i))
            steno.Append(GetStroke(i));
    return steno;
}

int CTranscriptRawStenoView::GetSelectionLength()
{
    if (UsesStenoTrack())
        return CTranscriptStenoView::GetSelectionLength();
    // Counts raw strokes with both ends included, hidden ones too: 3 to 5 is 3. CountStrokes gives
    // the visible number instead.
    return std::abs(m_nRawEnd - m_nRawStart) + 1;
}

void CTranscriptRawStenoView::SetCurrentToEnd()
{
    if (UsesStenoTrack())
        return CTranscriptStenoView::SetCurrentToEnd();
    m_nRawCurrent = m_nRawEnd;
}

// Moves by raw strokes, hidden ones included, without clamping, sending the link or repainting.
// Methods that need a valid index clamp it themselves.
void CTranscriptRawStenoView::MoveCurrent(int n)
{
    if (UsesStenoTrack())
        return CTranscriptStenoView::MoveCurrent(n);
    m_nRawCurrent += n;
}

void CTranscriptRawStenoView::SetEndToStart()
{
    if (UsesStenoTrack())
        return CTranscriptStenoView::SetEndToStart();
    m_nRawEnd = m_nRawStart;
}

void CTranscriptRawStenoView::MoveEnd(int n)
{
    if (UsesStenoTrack())
        return CTranscriptStenoView::MoveEnd(n);
    m_nRawEnd += n;
}

int CTranscriptRawStenoView::ShiftSelection(int n)
{
    if (UsesStenoTrack())
        return CTranscriptStenoView::ShiftSelection(n);
    // Moves the whole selection or nothing, and returns 1 or 0 to tell which. With ten strokes and
    // 3 to 5 selected, n = 4 gives 7 to 9, while n = 5 would end at 10 and is refused. The current
    // stroke moves along; the time stroke stays.
    if (m_nRawStart + n >= 0 && m_nRawEnd + n < GetStrokeCount()) {
        m_nRawStart += n;
        m_nRawEnd += n;
        m_nRawCurrent += n;
        return 1;
    }
    return 0;
}

// The steno number is derived again on each call while the raw track is in use, since raw moves
// change only the raw member. GetSelEnd and GetCurrent work the same way.
int CTranscriptRawStenoView::GetSelStart()
{
    if (!UsesStenoTrack())
        m_nSelStart = RawToSteno(m_nRawStart);
    return m_nSelStart;
}

int CTranscriptRawStenoView::GetSelEnd()
{
    if (!UsesStenoTrack())
        m_nSelEnd = RawToSteno(m_nRawEnd);
    return m_nSelEnd;
}

int CTranscriptRawStenoView::GetCurrent()
{
    if (!UsesStenoTrack())
        m_nCurrent = RawToSteno(m_nRawCurrent);
    return m_nCurrent;
}

// Takes a steno number and stores both forms, so the position stays right if the view switches
// between tracks. The three setters below do the same. None of them repaints or sends the link.
void CTranscriptRawStenoView::SetCurrent(int n)
{
    m_nCurrent = n;
    m_nRawCurrent = StenoToRaw(n);
}

void CTranscriptRawStenoView::SetSelStart(int n)
{
    m_nSelStart = n;
    m_nRawStart = StenoToRaw(n);
}

void CTranscriptRawStenoView::SetSelEnd(int n)
{
    m_nSelEnd = n;
    m_nRawEnd = StenoToRaw(n);
}

void CTranscriptRawStenoView::SetTimeStroke(int n)
{
    m_nTimeStroke = n;
    m_nRawTimeStroke = StenoToRaw(n);
}

void CTranscriptRawStenoView::SetStartToCurrent()
{
    if (UsesStenoTrack())
        return CTranscriptStenoView::SetStartToCurrent();
    m_nRawStart = m_nRawCurrent;
}

void CTranscriptRawStenoView::SetEndToCurrent()
{
    if (UsesStenoTrack())
        return CTranscriptStenoView::SetEndToCurrent();
    m_nRawEnd = m_nRawCurrent;
}

void CTranscriptRawStenoView::SetTimeToCurrent()
{
    if (UsesStenoTrack())
        return CTranscriptStenoView::SetTimeToCurrent();
    m_nRawTimeStroke = m_nRawCurrent;
}

// Steps by one steno stroke, not one raw stroke, and then looks up the matching raw index. It
// starts from the stored m_nCurrent, which raw moves bring up to date only through GetCurrent or
// SendSelectionLink.
void CTranscriptRawStenoView::DecrementCurrent()
{
    --m_nCurrent;
    m_nRawCurrent = StenoToRaw(m_nCurrent);
}

void CTranscriptRawStenoView::MoveUp(int n)
{
    if (UsesStenoTrack())
        return CTranscriptStenoView::MoveUp(n);
    // The inner clamp makes a position of -1 or past the end usable as a start. Any n below 1
    // still moves by one, and on the first visible stroke the position stays put.
    m_nRawCurrent = ClampRaw(StepVisible(ClampRaw(m_nRawCurrent), -std::max(1, n)));
    Collapse();
    LinkAndRepaint();
}

void CTranscriptRawStenoView::MoveDown(int n)
{
    if (UsesStenoTrack())
        return CTranscriptStenoView::MoveDown(n);
    m_nRawCurrent = ClampRaw(StepVisible(ClampRaw(m_nRawCurrent), 1));
    Collapse();
    LinkAndRepaint();
}

// Moves by one raw stroke and may land on a hidden one; SelectDown skips to the next visible
// stroke.
void CTranscriptRawStenoView::ExtendDown()
{
    if (UsesStenoTrack())
        return CTranscriptStenoView::ExtendDown();
    const int old = m_nRawCurrent;
    m_nRawCurrent = ClampRaw(m_nRawCurrent + 1);
    // The end on which the current stroke sat moves with it: 3 to 5 with current 5 becomes 3 to 6,
    // but with current 3 it shrinks to 4 to 5. Testing the end first matters for a single selected
    // stroke, which must grow downwards; testing the start first would put the start after the
    // end.
    if (old == m_nRawEnd)
        m_nRawEnd = m_nRawCurrent;
    else
        m_nRawStart = m_nRawCurrent;
    m_nRawTimeStroke = m_nRawCurrent;
    LinkAndRepaint();
}

void CTranscriptRawStenoView::ExtendUp()
{
    if (UsesStenoTrack())
        return CTranscriptStenoView::ExtendUp();
    const int old = m_nRawCurrent;
    m_nRawCurrent = ClampRaw(m_nRawCurrent - 1);
    // The start is tested first here, the mirror image of ExtendDown, so that a single selected
    // stroke grows upwards.
    if (old == m_nRawStart)
        m_nRawStart = m_nRawCurrent;
    else
        m_nRawEnd = m_nRawCurrent;
    m_nRawTimeStroke = m_nRawCurrent;
    LinkAndRepaint();
}

void CTranscriptRawStenoView::SelectDown()
{
    if (UsesStenoTrack())
        return CTranscriptStenoView::SelectDown();
    const int old = m_nRawCurrent;
    m_nRawCurrent = ClampRaw(StepVisible(ClampRaw(m_nRawCurrent), 1));
    if (old == m_nRawEnd)
        m_nRawEnd = m_nRawCurrent;
    else
        m_nRawStart = m_nRawCurrent;
    m_nRawTimeStroke = m_nRawCurrent;
    LinkAndRepaint();
}

void CTranscriptRawStenoView::SelectUp()
{
    if (UsesStenoTrack())
        return CTranscriptStenoView::SelectUp();
    const int old = m_nRawCurrent;
    m_nRawCurrent = ClampRaw(StepVisible(ClampRaw(m_nRawCurrent), -1));
    if (old == m_nRawStart)
        m_nRawStart = m_nRawCurrent;
    else
        m_nRawEnd = m_nRawCurrent;
    m_nRawTimeStroke = m_nRawCurrent;
    LinkAndRepaint();
}

void CTranscriptRawStenoView::PageDown()
{
    if (UsesStenoTrack())
        return CTranscriptStenoView::PageDown();
    // The page size comes from the last paint and is 1 if nothing was drawn.
    const int n = std::max(1, m_nStrokesDrawn);
    const int current = ClampRaw(m_nRawCurrent);
    // Pages only when a full page of visible strokes remains. With 20 visible strokes and 8 drawn,
    // current 10 has 9 after it and moves to 18, while current 13 has 6 after it and stays. The
    // selection collapses to the current stroke either way.
    if (CountStrokes(current + 1, GetStrokeCount() - 1) >= n)
        m_nRawCurrent = StepVisible(current, n);
    Collapse();
    LinkAndRepaint();
}

void CTranscriptRawStenoView::PageUp()
{
    if (UsesStenoTrack())
        return CTranscriptStenoView::PageUp();
    const int n = std::max(1, m_nStrokesDrawn);
    const int current = ClampRaw(m_nRawCurrent);
    if (CountStrokes(0, current - 1) >= n)
        m_nRawCurrent = StepVisible(current, -n);
    Collapse();
    LinkAndRepaint();
}

void CTranscriptRawStenoView::ResetSelection()
{
    CTranscriptStenoView::ResetSelection();
    m_nRawStart = m_nRawEnd = m_nRawCurrent = 0;
}

void CTranscriptRawStenoView::GoToLastStroke()
{
    // The base class must move the steno selection first, because the raw positions are then
    // derived from it. ApplyStenoLink depends on the same order.
    CTranscriptStenoView::GoToLastStroke();
    SyncFromStenoSelection();
}

void CTranscriptRawStenoView::ApplyStenoLink(CObject* pHint)
{
    CTranscriptStenoView::ApplyStenoLink(pHint);
    SyncFromStenoSelection();
}

void CTranscriptRawStenoView::SetSelectionLength(int n)
{
    if (UsesStenoTrack())
        return CTranscriptStenoView::SetSelectionLength(n);
    // Only lengthens: a selection already longer than n keeps its end, apart from the cap at the
    // last stroke. Start 3, end 4 and n = 5 give end 7. The current stroke then goes to the end.
    if (GetSelectionLength() < n)
        m_nRawEnd = m_nRawStart + n - 1;
    m_nRawEnd = std::min(m_nRawEnd, GetStrokeCount() - 1);
    m_nRawCurrent = m_nRawEnd;
    LinkAndRepaint();
}

// Translates the steno selection into raw positions and moves them off hidden strokes. Negative
// results, meaning no matching raw stroke, are kept for the start, end and current position.
void CTranscriptRawStenoView::SyncFromStenoSelection()
{
    int a = StenoToRaw(m_nSelStart), b = StenoToRaw(m_nSelEnd);
    int c = StenoToRaw(m_nCurrent);
    const int t = StenoToRaw(m_nTimeStroke);
    // Keeps the raw start at or before the end, which painting and GetSelectedSteno rely on.
    if (b < a)
        std::swap(a, b);
    const int count = GetStrokeCount();
    auto visible = [&](int i) { return i >= 0 && i < count && IsStrokeVisible(i); };
    // A hidden current stroke moves back towards a visible start, otherwise forward. With stroke 4
    // hidden, a selection of 3 to 4 and current 4, it becomes 3, and the end below steps back to 3
    // as well.
    if (c >= 0 && c < count && !IsStrokeVisible(c))
        c = StepVisible(c, visible(a) ? -1 : 1);
    m_nRawCurrent = c;
    m_nRawTimeStroke = t >= 0 && visible(t) ? t : m_nRawCurrent;
    // A hidden end of the selection moves inwards to the nearest visible stroke if the other end
    // is visible. If both are hidden, both collapse onto the current stroke. That is why the
    // current position has to be settled first.
    if (a < 0 || visible(a))
        m_nRawStart = a;
    else
        m_nRawStart = visible(b) ? StepVisible(a, 1) : m_nRawCurrent;
    if (b < 0 || visible(b))
        m_nRawEnd = b;
    else
        m_nRawEnd = visible(a) ? StepVisible(b, -1) : m_nRawCurrent;
}

void CTranscriptRawStenoView::GoToFirstVisible()
{
    const int i = GetFirstVisible();
    // With every stroke hidden the selection is left as it was.
    if (i < 0)
        return;
    m_nRawCurrent = i;
    Collapse();
    LinkAndRepaint();
}

void CTranscriptRawStenoView::GoToLastVisible()
{
    const int i = GetLastVisible();
    if (i < 0)
        return;
    m_nRawCurrent = i;
    Collapse();
    LinkAndRepaint();
}

void CTranscriptRawStenoView::SelectAll()
{
    // The range covers hidden strokes too. The current stroke does not move, so CalcFirstLine can
    // still scroll by it.
    m_nRawStart = 0;
    m_nRawEnd = std::max(0, GetStrokeCount() - 1);
    m_nRawTimeStroke = m_nRawCurrent;
    LinkAndRepaint();
}

// ---- painting -------------------------------------------------------------------------------------

int CTranscriptRawStenoView::CalcFirstLine()
{
    // Chooses the first stroke to draw from the selection, the current stroke and the number of
    // lines that fit. DrawStrokes must set m_nVisibleLines beforehand.
    const int N = m_nVisibleLines;
    const int count = GetStrokeCount();
    // The selection's length in visible strokes, both ends in raw numbers.
    const int k = CountStrokes(m_nRawStart, m_nRawEnd);
    // Puts two fifths of the spare lines above the selection: with 20 lines and 10 selected, -0.4
    // * 10 steps back 4 visible strokes. A selection longer than the view makes the step positive,
    // so the view begins inside it.
    const int F = StepVisible(m_nRawStart, static_cast<int>(std::trunc(-0.4 * (N - k))));
    // The start of the last full page. With 100 visible strokes and 20 lines, stepping back from
    // 100 gives 80. Going beyond it would leave empty lines at the bottom.
    const int E = StepVisible(count, -N);
    if (F >= E)
        return E;
    const int firstVisible = GetFirstVisible();
    if (F <= firstVisible)
        return firstVisible;
    if (m_nRawCurrent <= 0)
        return F;
    // A current stroke above the chosen page becomes the first line itself.
    if (m_nRawCurrent < F)
        return m_nRawCurrent;
    // G is the first stroke after a page that begins at F. A current stroke at G or later moves
    // the view on by one page.
    const int G = StepVisible(F, N);
    return m_nRawCurrent < G ? F : G;
}

// Returns the header's height and moves y to the first stroke row. Without a valid time stroke no
// text is drawn, but the height is still reserved, so the rows keep their place.
int CTranscriptRawStenoView::DrawTimeHeader(CDC* pDC, int& y)
{
    pDC->SetBkColor(ViewBackground());
    CFont font;
    MakeViewFont(font, m_nFontHeight * 3 / 2);
    CFont* old = pDC->SelectObject(&font);
    if (m_nRawTimeStroke >= 0 && m_nRawTimeStroke < GetStrokeCount())
        pDC->TextOut(50, y, GetStrokeTime(m_nRawTimeStroke).Format(m_strTimeFormat));
    TEXTMETRIC tm{};
    pDC->GetTextMetrics(&tm);
    // The old font goes back before the local CFont is destroyed, because GDI cannot delete a font
    // that is still selected.
    pDC->SelectObject(old);
    const int h = tm.tmHeight + tm.tmExternalLeading;
    y = -h - 50;
    return h;
}

void CTranscriptRawStenoView::DrawStrokes(CDC* pDC, int y, const CRect& rc, int nHeaderHeight)
{
    CPen pen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWTEXT));
    CPen* oldPen = pDC->SelectObject(&pen);
    CFont font;
    MakeViewFont(font, m_nFontHeight);
    CFont* oldFont = pDC->SelectObject(&font);
    m_nKeyCharWidth = GetKeyCharWidth(pDC);
    TEXTMETRIC tm{};
    pDC->GetTextMetrics(&tm);
    const int H = tm.tmHeight + tm.tmExternalLeading;
    // At least 1, since the line height is a divisor below and a negative spacing could bring it
    // to zero.
    const int L = std::max(1, H + m_nVSpacing);
    m_nScreenLineHeight = L;
    m_nFirstLinePos = y;
    if (m_bShowTimeHeader) {
        pDC->MoveTo(rc.left, y + H / 4);
        pDC->LineTo(rc.right, y + H / 4);
    }
    // Logical y falls towards the bottom of the view, so the height is taken as an absolute value.
    // One text line and the header are taken off before dividing. This must come before
    // CalcFirstLine, which reads the result.
    m_nVisibleLines = std::max(0, (std::abs(rc.bottom - rc.top) - H - nHeaderHeight) / L);
    m_nFirstLine = std::max(0, CalcFirstLine());
    const int count = GetStrokeCount();
    const COLORREF back = ViewBackground();
    const int lo = m_nRawStart, hi = m_nRawEnd;
    int previous = -1;
    int i = m_nFirstLine;
    // Stops two text lines above the bottom edge, which leaves room for the rule and the stroke
    // counter.
    for (; i < count && y > rc.bottom + 2 * H; ++i) {
        if (!IsStrokeVisible(i))
            continue;
        // The line's background: the marked colour when the stroke's group meets the selection.
        m_bLineMarked = 0;
        if (m_bHadFocus) {
            const CDocTranInfo info = GetTranInfo(i);
            // A negative link means that the group ends at this stroke. If strokes 4 to 6 are
            // linked and only 5 is selected, all three rows are marked.
            const int first = info.GetLinkedUp() >= 0 ? info.GetLinkedUp() : i;
            const int last = info.GetLinkedDown() >= 0 ? info.GetLinkedDown() : i;
            if (m_nRawStart >= 0 && last >= lo && first <= hi) {
                CRect line(0, y + 50, rc.right - 5, y - L + 50);
                pDC->FillSolidRect(&line, m_crMarked);
                pDC->SetBkColor(m_crMarked);
                m_bLineMarked = 1;
            } else {
                pDC->SetBkColor(GetSysColor(COLOR_WINDOW));
            }
        }
        SetStrokeTextColor(pDC, i);
        DrawKeys(pDC, GetStroke(i).GetStrSpaced(m_nStenoLayout), y, m_nKeyCharWidth);
        // The selection's rules: above its first line and below its last.
        const int p = previous >= 0 ? previous : i;
        // The term i - p is the distance from the previously drawn stroke, so the first visible
        // row after the selection also gets a rule above it, even across hidden strokes. With the
        // selection ending at 5 and 6 hidden, row 7 has i - p = 2 and passes 7 <= 7; row 8 fails 8
        // <= 6.
        if (m_nRawStart >= 0 && i >= lo && i <= hi + (i - p)) {
            pDC->MoveTo(5, y + 50);
            pDC->LineTo(rc.right - 5, y + 50);
        }
        if (m_nRawStart >= 0 && i >= lo && i <= hi) {
            pDC->MoveTo(5, y - L + 50);
            pDC->LineTo(rc.right - 5, y - L + 50);
        }
        previous = i;
        y -= L;
    }
    pDC->SetBkColor(back);
    pDC->SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
    // Counts the indices passed, hidden strokes included. PageUp and PageDown take this as their
    // page size.
    m_nStrokesDrawn = i - m_nFirstLine;
    pDC->MoveTo(rc.left, rc.bottom + H + H / 4);
    pDC->LineTo(rc.right, rc.bottom + H + H / 4);
    pDC->TextOut(100, rc.bottom + H, StrokeCounterText(m_nRawStart, count));
    // Both old objects are selected back before the local font and pen are destroyed.
    pDC->SelectObject(oldFont);
    pDC->SelectObject(oldPen);
}

void CTranscriptRawStenoView::OnDraw(CDC* pDC)
{
    CRect rc;
    GetClientRect(&rc);
    pDC->DPtoLP(&rc);
    // Read once per paint, so that all rows agree on whether the selection is marked. Without
    // focus no row gets the marked background.
    m_bHadFocus = CWnd::GetFocus() == this;
    const COLORREF back = ViewBackground();
    pDC->FillSolidRect(&rc, back);
    pDC->SetBkColor(back);
    pDC->SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
    // The first row starts below the top edge by the same margin as under the time header, so
    // the selection's band and rule above it are inside the view.
    int y = rc.top - 50;
    int header = 0;
    if (m_bShowTimeHeader)
        header = DrawTimeHeader(pDC, y);
    DrawStrokes(pDC, y, rc, header);
}

CString CTranscriptRawStenoView::GetPrintStrokeText(int i)
{
    return GetStroke(i).GetStrSpaced(m_nStenoLayout);
}

// ---- keys --------------------------------------------------------------------------------------

void CTranscriptRawStenoView::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    // A negative result has the high bit set, which means that the key is down. Letters arrive as
    // their capital code whatever the state of Shift.
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    switch (nChar) {
    case VK_SPACE:
        EditOutline();
        break;
    case VK_INSERT:
        // The side is set before InsertOutline runs, which offers it to the dialog as the starting
        // choice. Insert places the outline before the current stroke; A places it after, or
        // before with Shift.
        m_bInsertAfter = 0;
        InsertOutline();
        break;
    case VK_DELETE:
    case 'D':
        DeleteOutline();
        break;
    case 'A':
        if (ctrl) {
            SelectAll();
        } else {
            m_bInsertAfter = shift ? 0 : 1;
            InsertOutline();
        }
        break;
    case 'E':
        GoEnd();
        break;
    case 'H':
        GoHome();
        break;
    default:
        break;
    }
    // Every key goes on to the base class, including those already handled above.
    CTranscriptStenoView::OnKeyDown(nChar, nRepCnt, nFlags);
}

// ---- outline editing -----------------------------------------------------------------------------

BOOL CTranscriptRawStenoView::CanEditOutline()
{
    return m_bShowRawSteno && GetStrokeCount() > 0 && m_nRawStart >= 0 && m_nRawEnd >= 0;
}

// Writes a DWORD count followed by each record and its elapsed time. DecodeTranInfoBlock must read
// the same order with the same build, so a change here needs the matching change there.
std::vector<BYTE> CTranscriptRawStenoView::EncodeTranInfoBlock(const std::vector<CDocTranInfo>& records, int nBuild)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar << static_cast<DWORD>(records.size());
        CDocTranInfo::InitSerialization();
        // Copied by value because the records come in as const, and serializing works on an object
        // that can be changed.
        for (CDocTranInfo record : records) {
            record.Serialize(ar, nBuild);
            record.SerializeElapsed(ar);
        }
        // Closing flushes the archive's buffer into the file. Detaching before that could lose the
        // end of the block.
        ar.Close();
    }
    return file.Detach();
}

std::vector<CDocTranInfo> CTranscriptRawStenoView::DecodeTranInfoBlock(const BYTE* pData, size_t nSize, int nBuild)
{
    std::vector<CDocTranInfo> records;
    // Fewer than 4 bytes cannot even hold the count.
    if (pData == nullptr || nSize < 4)
        return records;
    CMemFile file(pData, static_cast<UINT>(nSize));
    try {
        CArchive ar(&file, CArchive::load);
        DWORD count = 0;
        ar >> count;
        // No more records than the block can hold.
        const ULONGLONG room = ar.BytesLeft() / kMinBlockRecord;
        if (count > room)
            count = static_cast<DWORD>(room);
        CDocTranInfo::InitSerialization();
        for (DWORD n = 0; n < count; ++n) {
            CDocTranInfo record;
            record.Serialize(ar, BlockReadVersion(nBuild));
            record.SerializeElapsed(ar);
            records.push_back(record);
        }
    } catch (const CException&) {
        // A block that ends inside a record: the whole records before it.
    }
    return records;
}

// Returns an empty list if the clipboard cannot be opened or holds no block in this format.
std::vector<CDocTranInfo> CTranscriptRawStenoView::ReadClipboardBlock()
{
    std::vector<CDocTranInfo> records;
    if (!CWnd::OpenClipboard())
        return records;
    if (HGLOBAL block = GetClipboardData(m_nClipboardFormat)) {
        // GlobalSize may report more than was requested when the block was allocated. The count at
        // the front of the block keeps the extra bytes from being read as records.
        const SIZE_T size = GlobalSize(block);
        if (const auto* data = static_cast<const BYTE*>(GlobalLock(block))) {
            CTranscriptDoc* doc = GetDocument();
            records = DecodeTranInfoBlock(data, size, doc ? static_cast<int>(doc->GetBuild()) : CTranscriptDoc::CurrentFormat);
            // The clipboard still owns the handle, so it is unlocked but not freed.
            GlobalUnlock(block);
        }
    }
    CloseClipboard();
    return records;
}

// Cuts the visible strokes of the selection: they are marked as cut and stay in the track, while
// copies go to the clipboard. Hidden strokes inside the range are neither copied nor marked.
void CTranscriptRawStenoView::DeleteOutline()
{
    if (!CanEditOutline())
        return;
    CTranscriptDoc* doc = GetDocument();
    const int count = GetStrokeCount();
    // Accepts a selection whose end lies before its start and keeps both limits inside the track.
    const int lo = std::max(0, std::min(m_nRawStart, m_nRawEnd));
    const int hi = std::min(count - 1, std::max(m_nRawStart, m_nRawEnd));
    std::vector<int> cut;
    std::vector<CDocTranInfo> records;
    for (int i = lo; i <= hi; ++i) {
        if (!IsStrokeVisible(i))
            continue;
        CDocTranInfo copy = GetTranInfo(i);
        CStroke stroke = copy.GetStroke();
        // The flag goes on the copy only. The copies are taken before the strokes are marked, so
        // the block holds the states from before the cut.
        stroke.SetUINT(stroke.GetUINT() | kStudentFlag);
        copy.SetStroke(stroke);
        records.push_back(copy);
        cut.push_back(i);
    }
    const std::vector<BYTE> bytes =
        EncodeTranInfoBlock(records, doc ? static_cast<int>(doc->GetBuild()) : CTranscriptDoc::CurrentFormat);
    for (int i : cut) {
        CDocTranInfo info = GetTranInfo(i);
        info.SetState(static_cast<CDocTranInfo::STROKESTATE>(RawStateCut));
        SetTranInfo(i, info);
    }
    // When cut strokes are hidden, the current stroke may have just disappeared, so the selection
    // moves on to the next visible one.
    if (!m_bCutVisible)
        MoveDown(1);
    if (doc)
        doc->UpdateAllViews(nullptr, 0);

    bool placed = false;
    if (CWnd::OpenClipboard()) {
        EmptyClipboard();
        if (HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, bytes.size())) {
            if (void* p = GlobalLock(block)) {
                std::memcpy(p, bytes.data(), bytes.size());
                GlobalUnlock(block);
                // After a successful SetClipboardData the system owns the block. It is freed below
                // only if the handover, or the lock before it, failed.
                placed = SetClipboardData(m_nClipboardFormat, block) != nullptr;
            }
            if (!placed)
                GlobalFree(block);
        }
        CloseClipboard();
    }
    if (!placed)
        AfxMessageBox(IDS_FAILED_TO_OPEN_CLIPBOARD);
}

// The text and the insert side are written back only on OK, so a cancelled dialog leaves the
// caller's values alone.
INT_PTR CTranscriptRawStenoView::RunEditStenoDlg(int bInsertMode, CString& strSteno, int& nInsertAfter)
{
    CKREditStenoDlg dlg(bInsertMode, this);
    dlg.m_strSteno = strSteno;
    dlg.m_nInsertAfter = nInsertAfter;
    dlg.m_nStenoLayout = m_nStenoLayout;
    const INT_PTR result = dlg.DoModal();
    if (result == IDOK) {
        strSteno = dlg.m_strSteno;
        nInsertAfter = dlg.m_nInsertAfter;
    }
    return result;
}

void CTranscriptRawStenoView::EditOutline()
{
    if (!CanEditOutline())
        return;
    // Works on the current stroke alone, however long the selection is.
    const int i = ClampRaw(m_nRawCurrent);
    CDocTranInfo info = GetTranInfo(i);
    CStroke stroke = info.GetStroke();
    CString text = stroke.GetStrSpaced(m_nStenoLayout);
    // Passed because the dialog needs a value; the choice that comes back is not kept when
    // editing.
    int after = m_bInsertAfter;
    if (RunEditStenoDlg(FALSE, text, after) != IDOK)
        return;
    stroke.SetString(text, m_nStenoLayout);
    info.SetStroke(stroke);
    info.SetState(static_cast<CDocTranInfo::STROKESTATE>(RawStateEdited));
    SetTranInfo(i, info);
    Invalidate(FALSE);
}

void CTranscriptRawStenoView::InsertOutline()
{
    if (!CanInsertOutline())
        return;
    CString text;
    int after = m_bInsertAfter;
    if (RunEditStenoDlg(TRUE, text, after) != IDOK)
        return;
    m_bInsertAfter = after ? 1 : 0;
    const int count = GetStrokeCount();
    // With current stroke 4 the new one goes to 5 when inserting after and to 4 when inserting
    // before. The cap at the count makes an insertion after the last stroke an append.
    const int position = std::min(std::max(0, m_nRawCurrent) + m_bInsertAfter, count);
    CStroke stroke;
    stroke.SetString(text, m_nStenoLayout);
    // Read once, so the stroke's time stamp and its media sync time stamp are equal.
    const CTime32 now = CTime32::GetTickCount();
    stroke.SetTimeStamp(now);
    CDocTranInfo info;
    info.SetStroke(stroke);
    info.SetSource(static_cast<CDocTranInfo::STROKESOURCE>(3));
    info.SetState(static_cast<CDocTranInfo::STROKESTATE>(RawStateInserted));
    info.SetMediaSyncTimeStamp(now);
    InsertTranInfo(position, info);
    // Either branch ends on the new stroke. The count is read again because the track has grown:
    // starting from an empty track, position is 0 and min(1, 1 - 1) gives 0.
    if (m_bInsertAfter)
        m_nRawCurrent = std::min(std::max(0, m_nRawCurrent) + 1, GetStrokeCount() - 1);
    else
        m_nRawCurrent = position;
    m_nRawStart = m_nRawEnd = m_nRawCurrent;
    Invalidate(FALSE);
}

// ---- colours and visibility --------------------------------------------------------------------------

void CTranscriptRawStenoView::SaveColor(const char* pszEntry, COLORREF& member, COLORREF cr)
{
    // Sets the member, repaints and writes the value to the profile at once, so there is no
    // separate save step. The colour is stored as an int.
    member = cr;
    Invalidate(FALSE);
    AfxGetAppProfile()->WriteProfileInt(kSection, pszEntry, static_cast<int>(cr));
}

void CTranscriptRawStenoView::SaveFlag(const char* pszEntry, int& member, int b)
{
    member = b;
    Invalidate(FALSE);
    AfxGetAppProfile()->WriteProfileInt(kSection, pszEntry, b);
}

// Each setter ties one profile entry to one member. Renaming an entry would leave the value
// already saved under the old name behind.
void CTranscriptRawStenoView::SetRegularColor(COLORREF cr) { SaveColor("RegularColor2", m_crRegular, cr); }
void CTranscriptRawStenoView::SetCommandColor(COLORREF cr) { SaveColor("CommandColor2", m_crCommand, cr); }
void CTranscriptRawStenoView::SetDeletedColor(COLORREF cr) { SaveColor("DeletedColor2", m_crDeleted, cr); }
void CTranscriptRawStenoView::SetCutColor(COLORREF cr) { SaveColor("CutColor2", m_crCut, cr); }
void CTranscriptRawStenoView::SetPastedColor(COLORREF cr) { SaveColor("PastedColor2", m_crPasted, cr); }
void CTranscriptRawStenoView::SetMarkedColor(COLORREF cr) { SaveColor("MarkedColor2", m_crMarked, cr); }
void CTranscriptRawStenoView::SetMarkedSecondaryColor(COLORREF cr)
{
    SaveColor("MarkedSecondaryColor2", m_crMarkedSecondary, cr);
}
void CTranscriptRawStenoView::SetEditedColor(COLORREF cr) { SaveColor("EditedColor2", m_crEdited, cr); }
void CTranscriptRawStenoView::SetInsertedColor(COLORREF cr) { SaveColor("InsertedColor2", m_crInserted, cr); }
void CTranscriptRawStenoView::SetRegularVisible(int b) { SaveFlag("RegularVisible", m_bRegularVisible, b); }
void CTranscriptRawStenoView::SetCommandVisible(int b) { SaveFlag("CommandVisible", m_bCommandVisible, b); }
void CTranscriptRawStenoView::SetDeletedVisible(int b) { SaveFlag("DeletedVisible", m_bDeletedVisible, b); }
void CTranscriptRawStenoView::SetCutVisible(int b) { SaveFlag("CutVisible", m_bCutVisible, b); }
void CTranscriptRawStenoView::SetPastedVisible(int b) { SaveFlag("PastedVisible", m_bPastedVisible, b); }
void CTranscriptRawStenoView::SetEditedVisible(int b) { SaveFlag("EditedVisible", m_bEditedVisible, b); }
void CTranscriptRawStenoView::SetInsertedVisible(int b) { SaveFlag("InsertedVisible", m_bInsertedVisible, b); }

namespace {

// The per-kind accessors, in StenoKind order.
using RawView = CTranscriptRawStenoView;
// The four tables run in parallel: index 2 is the deleted kind in each of them. A new kind needs
// an entry at the same index in all four, and kStenoKinds must match their length because
// ValidKind checks against it.
constexpr int (RawView::*kKindVisible[])() const = {
    &RawView::GetRegularVisible, &RawView::GetCommandVisible, &RawView::GetDeletedVisible, &RawView::GetCutVisible,
    &RawView::GetPastedVisible,  &RawView::GetEditedVisible,  &RawView::GetInsertedVisible};
constexpr void (RawView::*kKindSetVisible[])(int) = {
    &RawView::SetRegularVisible, &RawView::SetCommandVisible, &RawView::SetDeletedVisible, &RawView::SetCutVisible,
    &RawView::SetPastedVisible,  &RawView::SetEditedVisible,  &RawView::SetInsertedVisible};
constexpr COLORREF (RawView::*kKindColor[])() const = {
    &RawView::GetRegularColor, &RawView::GetCommandColor, &RawView::GetDeletedColor, &RawView::GetCutColor,
    &RawView::GetPastedColor,  &RawView::GetEditedColor,  &RawView::GetInsertedColor};
constexpr void (RawView::*kKindSetColor[])(COLORREF) = {
    &RawView::SetRegularColor, &RawView::SetCommandColor, &RawView::SetDeletedColor, &RawView::SetCutColor,
    &RawView::SetPastedColor,  &RawView::SetEditedColor,  &RawView::SetInsertedColor};

// Guards the table lookups below, where an index out of range would call through an invalid member
// pointer.
bool ValidKind(int nKind)
{
    return nKind >= 0 && nKind < RawView::kStenoKinds;
}

}  // namespace

int CTranscriptRawStenoView::GetKindVisible(int nKind) const
{
    return ValidKind(nKind) ? (this->*kKindVisible[nKind])() : 0;
}

// Goes through the named setter, so the change is also repainted and saved. An invalid kind is
// ignored.
void CTranscriptRawStenoView::SetKindVisible(int nKind, int bVisible)
{
    if (ValidKind(nKind))
        (this->*kKindSetVisible[nKind])(bVisible);
}

// An invalid kind gives 0, which is also the value of black, so the result alone does not show
// that the kind was wrong.
COLORREF CTranscriptRawStenoView::GetKindColor(int nKind) const
{
    return ValidKind(nKind) ? (this->*kKindColor[nKind])() : 0;
}

void CTranscriptRawStenoView::SetKindColor(int nKind, COLORREF cr)
{
    if (ValidKind(nKind))
        (this->*kKindSetColor[nKind])(cr);
}
