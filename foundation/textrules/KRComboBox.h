/*
 * Joins the combo box widget to the key logic: the public switches and commands pass straight to
 * m_keys, and m_keys reaches back through the privately inherited host interface for text,
 * selection and timer.
 */
#pragma once
// Combo box whose edit text the user re-cases from the keyboard while typing an entry: F6/F7/F8,
// Ctrl+6/7/8, Ctrl+Shift and one to three quick Shift taps, each switched on by the dialog.
#include "textrules/KRComboBoxKeys.h"
#include "ui/controls.h"

class CKRComboBox : public CComboBox, private IKRComboHost {
    DECLARE_DYNAMIC(CKRComboBox)
public:
    CKRComboBox() = default;
    ~CKRComboBox() override;

    void EnableF6CapFirstLetter(int on) { m_keys.EnableF6CapFirstLetter(on); }
    void EnableF7CapFirstLetters(int on) { m_keys.EnableF7CapFirstLetters(on); }
    void EnableF8CapAllLetters(int on) { m_keys.EnableF8CapAllLetters(on); }
    void EnableCtrl6CapFirstLetter(int on) { m_keys.EnableCtrl6CapFirstLetter(on); }
    void EnableCtrl7CapFirstLetters(int on) { m_keys.EnableCtrl7CapFirstLetters(on); }
    void EnableCtrl8CapAllLetters(int on) { m_keys.EnableCtrl8CapAllLetters(on); }
    void EnableShiftCap(int on) { m_keys.EnableShiftCap(on); }
    void EnableCtrlShiftCap(int on) { m_keys.EnableCtrlShiftCap(on); }

    void CapFirstLetter() { m_keys.CapFirstLetter(); }
    void CapFirstLetters() { m_keys.CapFirstLetters(); }
    void CapAllLetters() { m_keys.CapAllLetters(); }
    void CapCursorLetter() { m_keys.CapCursorLetter(); }
    // The saved selection is a single slot shared with the re-casing commands, which overwrite it
    // when there is text to change.
    void SaveEditSel() { m_keys.SaveEditSel(); }
    void RestoreEditSel() { m_keys.RestoreEditSel(); }

protected:
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnTimer(UINT_PTR nIDEvent) override;
    DECLARE_MESSAGE_MAP()

private:
    CString GetEditText() override;
    void SetEditText(const CString& text) override;
    DWORD GetEditSelection() override { return CComboBox::GetEditSel(); }
    // Unpacks what GetEditSel packed: 0x00050003 selects from 3 to 5.
    void SetEditSelection(DWORD sel) override { CComboBox::SetEditSel(LOWORD(sel), HIWORD(sel)); }
    void StartTimer(UINT_PTR id, UINT ms) override { SetTimer(id, ms); }
    void StopTimer(UINT_PTR id) override { KillTimer(id); }

    // Gets this object as its host and only stores the reference while being built, so it makes no
    // call on a half-built control.
    CKRComboBoxKeys m_keys{*this};
};
