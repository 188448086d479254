/*
 * Feeds the combo box's key and timer messages to m_keys, which decides on the re-casing, and
 * gives it access to the edit text.
 */
#include "textrules/KRComboBox.h"

IMPLEMENT_DYNAMIC(CKRComboBox, CComboBox)

BEGIN_MESSAGE_MAP(CKRComboBox, CComboBox)
    ON_WM_TIMER()
END_MESSAGE_MAP()

CKRComboBox::~CKRComboBox() = default;

BOOL CKRComboBox::PreTranslateMessage(MSG* pMsg) {
    const UINT vk = static_cast<UINT>(pMsg->wParam);
    if (pMsg->message == WM_KEYDOWN) {
        // Pressing Ctrl itself is not counted as Ctrl being held. GetKeyState is negative while a
        // key is down.
        const BOOL ctrl = vk != VK_CONTROL && GetKeyState(VK_CONTROL) < 0;
        if (m_keys.OnKeyDown(vk, ctrl)) return TRUE;
    } else if (pMsg->message == WM_KEYUP) {
        if (m_keys.OnKeyUp(vk)) return TRUE;
    }
    return CComboBox::PreTranslateMessage(pMsg);
}

void CKRComboBox::OnTimer(UINT_PTR nIDEvent) {
    m_keys.OnTimer(nIDEvent);
    CComboBox::OnTimer(nIDEvent);
}

CString CKRComboBox::GetEditText() {
    CString text;
    GetWindowText(text);
    return text;
}

void CKRComboBox::SetEditText(const CString& text) { SetWindowText(text); }
