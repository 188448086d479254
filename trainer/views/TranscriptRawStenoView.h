#pragma once
// The raw steno view: the steno tape of the raw-steno track, the base of the theory and
// practice views; it keeps the colours of the raw stroke states.
#include "TranscriptStenoView.h"

class CTranscriptRawStenoView : public CTranscriptStenoView
{
    DECLARE_DYNCREATE(CTranscriptRawStenoView)
public:
    CTranscriptRawStenoView();
    ~CTranscriptRawStenoView() override;

    // The selection background, which the frame also gives the browser as its marking colour.
    COLORREF GetMarkedColor() const { return m_crMarked; }
    void SetMarkedColor(COLORREF cr) { m_crMarked = cr; }

    // The stroke kinds' visibility and colours. Each setter stores the value, repaints and saves
    // it under "StenoWindow" ("<Kind>Visible", "<Kind>Color2"); the view starts from its defaults.
    enum StenoKind { kRegular, kCommand, kDeleted, kCut, kPasted, kEdited, kInserted, kStenoKinds };
    int GetKindVisible(int nKind) const { return m_bVisible[nKind]; }
    void SetKindVisible(int nKind, int bVisible);
    COLORREF GetKindColor(int nKind) const { return m_crKind[nKind]; }
    void SetKindColor(int nKind, COLORREF cr);
    COLORREF GetMarkedSecondaryColor() const { return m_crMarkedSecondary; }
    void SetMarkedSecondaryColor(COLORREF cr);
    int GetRegularVisible() const { return m_bVisible[kRegular]; }
    void SetRegularVisible(int b) { SetKindVisible(kRegular, b); }
    COLORREF GetRegularColor() const { return m_crKind[kRegular]; }
    void SetRegularColor(COLORREF cr) { SetKindColor(kRegular, cr); }
    int GetCommandVisible() const { return m_bVisible[kCommand]; }
    void SetCommandVisible(int b) { SetKindVisible(kCommand, b); }
    COLORREF GetCommandColor() const { return m_crKind[kCommand]; }
    void SetCommandColor(COLORREF cr) { SetKindColor(kCommand, cr); }
    int GetDeletedVisible() const { return m_bVisible[kDeleted]; }
    void SetDeletedVisible(int b) { SetKindVisible(kDeleted, b); }
    COLORREF GetDeletedColor() const { return m_crKind[kDeleted]; }
    void SetDeletedColor(COLORREF cr) { SetKindColor(kDeleted, cr); }
    int GetCutVisible() const { return m_bVisible[kCut]; }
    void SetCutVisible(int b) { SetKindVisible(kCut, b); }
    COLORREF GetCutColor() const { return m_crKind[kCut]; }
    void SetCutColor(COLORREF cr) { SetKindColor(kCut, cr); }
    int GetPastedVisible() const { return m_bVisible[kPasted]; }
    void SetPastedVisible(int b) { SetKindVisible(kPasted, b); }
    COLORREF GetPastedColor() const { return m_crKind[kPasted]; }
    void SetPastedColor(COLORREF cr) { SetKindColor(kPasted, cr); }
    int GetEditedVisible() const { return m_bVisible[kEdited]; }
    void SetEditedVisible(int b) { SetKindVisible(kEdited, b); }
    COLORREF GetEditedColor() const { return m_crKind[kEdited]; }
    void SetEditedColor(COLORREF cr) { SetKindColor(kEdited, cr); }
    int GetInsertedVisible() const { return m_bVisible[kInserted]; }
    void SetInsertedVisible(int b) { SetKindVisible(kInserted, b); }
    COLORREF GetInsertedColor() const { return m_crKind[kInserted]; }
    void SetInsertedColor(COLORREF cr) { SetKindColor(kInserted, cr); }

protected:
    COLORREF m_crMarked = RGB(192, 220, 243);
    COLORREF m_crMarkedSecondary = RGB(127, 255, 127);
    int m_bVisible[kStenoKinds] = {1, 1, 1, 0, 1, 1, 1};
    COLORREF m_crKind[kStenoKinds] = {};
};
