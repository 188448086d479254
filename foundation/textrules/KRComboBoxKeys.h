#pragma once
// Re-casing hot keys of the capitalising combo box, kept apart from the widget so that tests can
// drive them: the host gives access to the edit text, its selection and one timer.
#include "afx.h"
#include "ui/frame.h"  // virtual-key codes

class IKRComboHost {
public:
    virtual ~IKRComboHost() = default;
    virtual CString GetEditText() = 0;
    virtual void SetEditText(const CString& text) = 0;
    // Start in the low word, end in the high word.
    virtual DWORD GetEditSelection() = 0;
    virtual void SetEditSelection(DWORD sel) = 0;
    virtual void StartTimer(UINT_PTR id, UINT ms) = 0;
    virtual void StopTimer(UINT_PTR id) = 0;
};


class CKRComboBoxKeys {
public:
    static constexpr UINT_PTR kShiftTimerId = 12;
    static constexpr UINT kShiftTimerMs = 500;

    explicit CKRComboBoxKeys(IKRComboHost& host) : m_host(host) {}

    void EnableF6CapFirstLetter(int on) { m_bF6 = on; }
    void EnableF7CapFirstLetters(int on) { m_bF7 = on; }
    void EnableF8CapAllLetters(int on) { m_bF8 = on; }
    void EnableCtrl6CapFirstLetter(int on) { m_bCtrl6 = on; }
    void EnableCtrl7CapFirstLetters(int on) { m_bCtrl7 = on; }
    void EnableCtrl8CapAllLetters(int on) { m_bCtrl8 = on; }
    void EnableShiftCap(int on) { m_bShift = on; }
    void EnableCtrlShiftCap(int on) { m_bCtrlShift = on; }

    void CapFirstLetter();
    void CapFirstLetters();
    void CapAllLetters();
    void CapCursorLetter();
    void SaveEditSel() { m_dwEditSel = m_host.GetEditSelection(); }
    void RestoreEditSel() { m_host.SetEditSelection(m_dwEditSel); }

    // TRUE when the key is consumed.
    BOOL OnKeyDown(UINT vk, BOOL ctrlHeld);
    BOOL OnKeyUp(UINT vk);
    void OnTimer(UINT_PTR id);

    static int IsCapException(CString word, int capitalising);

private:
    template <class Change>
    void Recase(Change change);

    IKRComboHost& m_host;
    DWORD m_dwEditSel = 0;
    int m_bF6 = 0, m_bF7 = 0, m_bF8 = 0;
    int m_bCtrl6 = 0, m_bCtrl7 = 0, m_bCtrl8 = 0;
    int m_bShift = 0, m_bCtrlShift = 0;
    int m_nShiftTaps = 0;
    UINT_PTR m_nShiftTimer = 0;
};
