#pragma once
// The raw steno view: the steno tape of the raw-steno track, every stroke as the writer sent it,
// coloured and shown or hidden by its state. It keeps its selection in raw indexes and gives
// steno-track numbers to the other views. Delete Outline cuts strokes to the clipboard (format
// "DocTranInfo"); Edit and Insert Outline go through the Edit Steno dialog. The theory and
// practice views derive from it and point the track operations at their own strokes.
#include "TranscriptStenoView.h"
#include "model/DocTranInfo.h"

#include <vector>

class CTranscriptRawStenoView : public CTranscriptStenoView
{
    DECLARE_DYNCREATE(CTranscriptRawStenoView)
public:
    // The state word of a raw record as this view treats it.
    enum
    {
        RawStateNone = 0,
        RawStateRegular = 1,
        RawStateCommand = 2,
        RawStateDeleted = 3,
        RawStateCut = 4,
        RawStatePasted = 5,
        RawStateInserted = 6,
        RawStateEdited = 7,
    };
    // The clipboard format of cut strokes.
    static constexpr const char* kClipboardFormatName = "DocTranInfo";

    CTranscriptRawStenoView();
    ~CTranscriptRawStenoView() override;

    void OnDraw(CDC* pDC) override;
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;

    // ---- the base view's operations on the raw track ----
    void SendSelectionLink() override;
    CTime32 GetSelectionTime() override;
    void GoToTime(int nHour, int nMinute, int nSecond) override;
    CSteno GetSelectedSteno() override;
    int GetStrokeCount() override;
    int GetSelectionLength() override;
    void SetCurrentToEnd() override;
    void MoveCurrent(int n) override;
    void SetEndToStart() override;
    void MoveEnd(int n) override;
    int ShiftSelection(int n) override;
    int GetSelStart() override;
    int GetSelEnd() override;
    int GetCurrent() override;
    void SetCurrent(int n) override;
    void SetSelStart(int n) override;
    void SetSelEnd(int n) override;
    void SetTimeStroke(int n) override;
    void SetStartToCurrent() override;
    void SetEndToCurrent() override;
    void SetTimeToCurrent() override;
    void DecrementCurrent() override;
    void MoveUp(int n) override;
    void MoveDown(int n) override;
    void ExtendDown() override;
    void ExtendUp() override;
    int IsStrokeInOutline(int i) override;
    int IsStrokeVisible(int i) override;
    int OffsetStroke(int nStart, int n) override;
    int CountStrokes(int nFirst, int nLast) override;
    void ResetSelection() override;
    void GoToLastStroke() override;
    void ApplyStenoLink(CObject* pHint) override;
    void SetSelectionLength(int n) override;
    void PageDown() override;
    void PageUp() override;
    void SelectDown() override;
    void SelectUp() override;

    // ---- added operations ----
    virtual void GoToFirstVisible();
    virtual void GoToLastVisible();
    virtual BOOL UsesStenoTrack();
    virtual int GetStrokeState(int i);
    virtual CStroke GetStroke(int i);
    virtual CTime32 GetStrokeTime(int i);
    virtual int GetStrokeStenoLink(int i);
    virtual void SyncFromStenoSelection();
    virtual int CalcFirstLine();
    // Draws the time of the raw time stroke; returns the header's height and sets y below it.
    virtual int DrawTimeHeader(CDC* pDC, int& y);
    virtual void DrawStrokes(CDC* pDC, int y, const CRect& rc, int nHeaderHeight);
    virtual void SetStrokeTextColor(CDC* pDC, int i);
    virtual BOOL CanEditOutline();
    virtual BOOL CanInsertOutline() { return TRUE; }
    virtual void InsertTranInfo(int i, CDocTranInfo& info);
    virtual void SetTranInfo(int i, CDocTranInfo& info);
    virtual CDocTranInfo GetTranInfo(int i);
    virtual void DeleteOutline();
    virtual void GoHome() { GoToFirstVisible(); }
    virtual void GoEnd() { GoToLastVisible(); }

    void EditOutline();
    void InsertOutline();
    void SelectAll();

    // The index reached from a over n visible strokes (forwards for n > 0, backwards for n < 0);
    // the last visible one reached when the track ends first, a itself when none is.
    int StepVisible(int a, int n);
    int GetFirstVisible();
    int GetLastVisible();

    // The clipboard block of records: a 32-bit count, then each record's archive form at the
    // build and its elapsed time.
    static std::vector<BYTE> EncodeTranInfoBlock(const std::vector<CDocTranInfo>& records, int nBuild);
    // Reads such a block back, never past its end: a count larger than the block gives the
    // records that are whole in it.
    static std::vector<CDocTranInfo> DecodeTranInfoBlock(const BYTE* pData, size_t nSize, int nBuild);
    // The records on the clipboard in the "DocTranInfo" format (empty when there are none).
    std::vector<CDocTranInfo> ReadClipboardBlock();
    UINT GetClipboardFormat() const { return m_nClipboardFormat; }

    int GetRawStart() const { return m_nRawStart; }
    int GetRawEnd() const { return m_nRawEnd; }
    int GetRawCurrent() const { return m_nRawCurrent; }
    int GetRawTimeStroke() const { return m_nRawTimeStroke; }
    void SetRawSelection(int nStart, int nEnd, int nCurrent)
    {
        m_nRawStart = nStart;
        m_nRawEnd = nEnd;
        m_nRawCurrent = m_nRawTimeStroke = nCurrent;
    }
    // The base view's steno-track selection, as the browser's hints set it.
    void SetStenoSelection(int nStart, int nEnd, int nCurrent, int nTime)
    {
        m_nSelStart = nStart;
        m_nSelEnd = nEnd;
        m_nCurrent = nCurrent;
        m_nTimeStroke = nTime;
    }
    void SetVisibleLineCount(int n) { m_nVisibleLines = n; }
    int GetInsertAfter() const { return m_bInsertAfter; }
    void SetInsertAfter(int b) { m_bInsertAfter = b; }

    // Colours and visibility (each setter repaints and writes "StenoWindow").
    COLORREF GetRegularColor() const { return m_crRegular; }
    COLORREF GetCommandColor() const { return m_crCommand; }
    COLORREF GetDeletedColor() const { return m_crDeleted; }
    COLORREF GetCutColor() const { return m_crCut; }
    COLORREF GetPastedColor() const { return m_crPasted; }
    COLORREF GetMarkedColor() const { return m_crMarked; }
    COLORREF GetMarkedSecondaryColor() const { return m_crMarkedSecondary; }
    COLORREF GetEditedColor() const { return m_crEdited; }
    COLORREF GetInsertedColor() const { return m_crInserted; }
    int GetRegularVisible() const { return m_bRegularVisible; }
    int GetCommandVisible() const { return m_bCommandVisible; }
    int GetDeletedVisible() const { return m_bDeletedVisible; }
    int GetCutVisible() const { return m_bCutVisible; }
    int GetPastedVisible() const { return m_bPastedVisible; }
    int GetEditedVisible() const { return m_bEditedVisible; }
    int GetInsertedVisible() const { return m_bInsertedVisible; }
    void SetRegularColor(COLORREF cr);
    void SetCommandColor(COLORREF cr);
    void SetDeletedColor(COLORREF cr);
    void SetCutColor(COLORREF cr);
    void SetPastedColor(COLORREF cr);
    void SetMarkedColor(COLORREF cr);
    void SetMarkedSecondaryColor(COLORREF cr);
    void SetEditedColor(COLORREF cr);
    void SetInsertedColor(COLORREF cr);
    void SetRegularVisible(int b);
    void SetCommandVisible(int b);
    void SetDeletedVisible(int b);
    void SetCutVisible(int b);
    void SetPastedVisible(int b);
    void SetEditedVisible(int b);
    void SetInsertedVisible(int b);
    // The same settings by stroke kind, in the order of the option dialog's list.
    enum StenoKind { kRegular, kCommand, kDeleted, kCut, kPasted, kEdited, kInserted, kStenoKinds };
    int GetKindVisible(int nKind) const;
    void SetKindVisible(int nKind, int bVisible);
    COLORREF GetKindColor(int nKind) const;
    void SetKindColor(int nKind, COLORREF cr);

    // The colour of a stroke in the state, and whether the state is shown and part of outlines.
    COLORREF StateColor(int nState) const;
    int StateVisible(int nState) const;
    int StateInOutline(int nState) const;

protected:
    // Raw and steno-track numbers of the view's strokes (the derived views without a steno
    // track answer the index itself).
    virtual int StenoToRaw(int n);
    virtual int RawToSteno(int nRaw);
    CString GetPrintStrokeText(int i) override;
    int ClampRaw(int n);
    void Collapse();
    void LinkAndRepaint();
    void SaveColor(const char* pszEntry, COLORREF& member, COLORREF cr);
    void SaveFlag(const char* pszEntry, int& member, int b);
    // The Edit Steno dialog; the text typed, or empty when cancelled.
    virtual INT_PTR RunEditStenoDlg(int bInsertMode, CString& strSteno, int& nInsertAfter);

    UINT m_nClipboardFormat = 0;
    int m_nRawStart = 0;
    int m_nRawEnd = -1;
    int m_nRawCurrent = 0;
    int m_nRawTimeStroke = 0;
    int m_bRegularVisible = 1;
    int m_bCommandVisible = 1;
    int m_bDeletedVisible = 1;
    int m_bCutVisible = 0;
    int m_bPastedVisible = 1;
    int m_bEditedVisible = 1;
    int m_bInsertedVisible = 1;
    int m_bInsertAfter = 0;
    COLORREF m_crRegular;
    COLORREF m_crCommand;
    COLORREF m_crDeleted = RGB(127, 127, 127);
    COLORREF m_crCut = RGB(127, 127, 127);
    COLORREF m_crPasted;
    COLORREF m_crMarked = RGB(192, 220, 243);
    COLORREF m_crMarkedSecondary = RGB(127, 255, 127);
    COLORREF m_crEdited;
    COLORREF m_crInserted;
    int m_bLineMarked = 0;

    DECLARE_MESSAGE_MAP()
    void OnCmdHome() { GoHome(); }
    void OnCmdEnd() { GoEnd(); }
    void OnCmdDeleteOutline() { DeleteOutline(); }
    void OnCmdEditOutline() { EditOutline(); }
    void OnCmdInsertOutline() { InsertOutline(); }
    void OnUpdateEditOutline(CCmdUI* pCmdUI) { pCmdUI->Enable(CanEditOutline()); }
    void OnUpdateInsertOutline(CCmdUI* pCmdUI) { pCmdUI->Enable(CanInsertOutline()); }
};

constexpr UINT ID_STENO_DELETE_OUTLINE = 57635;
constexpr UINT ID_STENO_EDIT_OUTLINE = 33844;
constexpr UINT ID_STENO_INSERT_OUTLINE = 33845;
constexpr UINT IDS_FAILED_TO_OPEN_CLIPBOARD = 61453;
