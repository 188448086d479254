/*
 * Declares the dialog's controls, the values exchanged with them and the state kept between
 * opening and OK. Values are valid for reading only after UpdateData(TRUE), and changes show only
 * after UpdateData(FALSE). The public editing commands do both themselves, which lets key tables
 * and the quick entry list call them directly.
 */
#pragma once
// "Edit Entry": rewrites the current entry of a dictionary in place (outline, translation,
// flags), with up to five misstroke strokes, a spelling check, conflict editing, the quick
// entry list, keyboard re-casing of the translation and special characters.
#include "afxwin.h"
#include "chordpad/Chordpad.h"
#include "steno/Steno.h"

class CDictRecord;
class CKREntriesList;

class CEditEntryDlg : public CDialog {
public:
    // Reads the record that is current in pDict; with a null pDict the fields stay empty.
    CEditEntryDlg(CWnd* pParent, CDictRecord* pDict);
    ~CEditEntryDlg() override;

    static constexpr UINT_PTR kShiftTimerId = 12;
    static constexpr UINT kShiftTimerMs = 500;

    CButton m_btnList;
    CEdit m_editTranslation;
    CString m_strTranslation;
    // Plain int members, because DDX_Check needs an int and the flag table points to them by
    // member pointer.
    int m_bPrefix = 0, m_bSuffix = 0, m_bCapNext = 0, m_bAttachLetters = 0, m_bAttachNumbers = 0, m_bDoubleLast = 0;
    CString m_strLastUsed;
    CString m_strSteno;
    int m_bOrEnding = 0, m_bProperName = 0;
    CChordpad m_ctlMisstroke1;
    CString m_strMisstroke1;
    CChordpad m_ctlMisstroke2;
    CString m_strMisstroke2;
    CChordpad m_ctlMisstroke3;
    CString m_strMisstroke3;
    CChordpad m_ctlMisstroke4;
    CString m_strMisstroke4;
    CChordpad m_ctlMisstroke5;
    CString m_strMisstroke5;
    int m_bSpellCheckOnOK = 0;
    CChordpad m_ctlSteno;
    // Shift releases since the timer was started.
    int m_nShiftTaps = 0;
    // The running timer's ID, or -1 when there is none.
    int m_nShiftTimer = -1;
    // One stroke per misstroke box, empty ones included; rebuilt on each saving exchange.
    CSteno m_Misstrokes;
    CFont m_font;
    COleVariant m_varBookmark;
    CSteno m_OldSteno;
    // Not owned; it has to outlive the dialog.
    CDictRecord* m_pDict;
    // Points to a local of OnButtonOK while that list is in use, otherwise null.
    CKREntriesList* m_pEntriesList = nullptr;
    short m_nStenoLayout = 0;

    void OnButtonOK();
    void OnSetfocusEditTranslation();
    void OnBtnEditconflict();
    void OnSpecialChar();
    void OnEditCopy() { m_editTranslation.Copy(); }
    void OnEditCut() { m_editTranslation.Cut(); }
    void OnEditPaste() { m_editTranslation.Paste(); }
    void OnButtonSpellCheck();
    void OnButtonEditList();
    void OnTimer(UINT_PTR nIDEvent) override;
    int SpellCheck();
    void CapFirstLetter();
    void CapFirstLetters();
    void CapAllLetters();
    void MakeColloquy();
    void InsertAnswer() { InsertMarker("{A}", TRUE); }
    void InsertQuestion() { InsertMarker("{Q}", TRUE); }
    void InsertBy() { InsertMarker("{P BY}", TRUE); }
    void InsertParen() { InsertMarker("{P Paren}", TRUE); }
    void InsertBookmark() { InsertMarker("{K}", FALSE); }
    void MakeBold() { Wrap("{b}"); }
    void MakeItalic() { Wrap("{i}"); }
    void MakeUnderline() { Wrap("{U}"); }
    void MakeSubscript() { Wrap("{B}"); }
    void MakeSuperscript() { Wrap("{S}"); }
    // Works on the member text alone, without an exchange.
    void ReplaceVowel(char c);
    void RunQuickEntry(int nCode);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void AddMisstrokeEntry(CSteno steno, CSteno misstrokes);

    void InsertMarker(const char* pszMarker, BOOL bFlags);
    void Wrap(const char* pszMarker);
    template <class F>
    void Recase(F change);
    void StopShiftTimer();
    // TRUE means the key was consumed and must not reach the control.
    BOOL HandleKey(UINT nVirtKey, BOOL bShift, BOOL bCtrl);

    DECLARE_MESSAGE_MAP()
};
