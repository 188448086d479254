#pragma once
// "Misstroke Entries": generated dictionary entries (outline and text per line) for the user to
// keep or delete; and "Shadows/Drops", the eight shadow strokes in a dialog of their own.
#include "afxwin.h"
#include "chordpad/Chordpad.h"
#include "steno/Steno.h"

#include <string>
#include <unordered_set>

class CKREntriesList : public CDialog {
public:
    explicit CKREntriesList(CWnd* pParent = nullptr);
    ~CKREntriesList() override;

    // Appends the line unless an equal line (same case) is held already.
    void Add(CString strLine);
    // The lines (after OK: those the user kept, in list order).
    void GetEntries(CStringArray& arrEntries) const;
    int GetCount() const { return static_cast<int>(m_arrEntries.GetSize()); }

    CListBox m_List;
    int m_hAccel = 0;  // the key table is loaded
    CStringArray m_arrEntries;
    int m_nMaxLen = 0;

    // The command of a key of the list's key table (0 when none).
    static UINT AcceleratorCommand(UINT nVirtKey, BOOL bCtrl, BOOL bShift, BOOL bAlt);

    void OnBtnDelete();
    void OnDelete() { OnBtnDelete(); }
    void OnMoveUp();
    void OnMoveDown();
    void OnEnter() { OnOK(); }
    void OnTab() { NextDlgCtrl(); }
    void OnShiftTab();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnDestroy() override;
    void OnCreate();
    void SortEntriesByLength();

    DECLARE_MESSAGE_MAP()

private:
    std::unordered_set<std::string> m_held;
};

class CAddEntryShadowsDlg : public CDialog {
public:
    explicit CAddEntryShadowsDlg(int nStenoLayout, CWnd* pParent = nullptr);

    CSteno m_Shadows;
    CString m_strShadow1, m_strShadow2, m_strShadow3, m_strShadow4;
    CString m_strShadow5, m_strShadow6, m_strShadow7, m_strShadow8;
    CChordpad m_ctlShadow1, m_ctlShadow2, m_ctlShadow3, m_ctlShadow4;
    CChordpad m_ctlShadow5, m_ctlShadow6, m_ctlShadow7, m_ctlShadow8;
    short m_nStenoLayout;

    CString* ShadowText(int n);  // 1 to 8

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    DECLARE_MESSAGE_MAP()
};

namespace wordhoard {
// Eight shadow strokes from eight texts (an empty text gives a stroke without keys).
CSteno ShadowsFromTexts(CString* const texts[8], short nLayout);
// The control ids of shadow controls 1 to 8.
extern const int kShadowControlIds[8];
}  // namespace wordhoard
