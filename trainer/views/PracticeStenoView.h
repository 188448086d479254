#pragma once
// The practice view: the student's practice strokes from the live writer, in a column at the
// right of the frame (the pane "PracticeSteno"). It is the raw steno view over the document's
// practice strokes: the same states, colours, hiding, editing and movement, drawn heavier, with
// the newest stroke kept in sight about two thirds down while strokes arrive. It neither sends
// nor follows the selection links of the other views.
#include "TranscriptRawStenoView.h"

class CHalvetteDoc;

class CPracticeStenoView : public CTranscriptRawStenoView
{
    DECLARE_DYNCREATE(CPracticeStenoView)
public:
    CPracticeStenoView();
    ~CPracticeStenoView() override;

    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;

    // The track: the document's practice strokes.
    int GetStrokeCount() override;
    int GetStrokeState(int i) override;
    CStroke GetStroke(int i) override;
    CTime32 GetStrokeTime(int i) override;
    CDocTranInfo GetTranInfo(int i) override;
    void SetTranInfo(int i, CDocTranInfo& info) override;
    void InsertTranInfo(int i, CDocTranInfo& info) override;
    int GetStrokeStenoLink(int i) override;
    BOOL UsesStenoTrack() override { return FALSE; }

    // The steno link of the practice stroke at raw start, end or current.
    int GetSelStart() override;
    int GetSelEnd() override;
    int GetCurrent() override;
    // The other views' selection does not move this one.
    void SetCurrent(int) override {}
    void SetSelStart(int) override {}
    void SetSelEnd(int) override {}
    void SetTimeStroke(int) override {}
    void DecrementCurrent() override {}
    void SendSelectionLink() override {}
    void SyncFromStenoSelection() override {}
    void ApplyStenoLink(CObject*) override {}
    void OnDocumentReloaded() override {}

    int CalcFirstLine() override;
    // Removes the selected practice strokes (nothing goes to the clipboard); the stroke before
    // them becomes current.
    void DeleteOutline() override;

    // The last visible practice stroke becomes the selection, current and time stroke.
    void GoToNewestStroke();
    // Empties the document's practice strokes.
    void ClearStrokes();

protected:
    CHalvetteDoc* GetPracticeDoc();
    int StenoToRaw(int n) override { return n; }
    int RawToSteno(int nRaw) override { return nRaw; }
    bool InRange(int i) { return i >= 0 && i < GetStrokeCount(); }
};
