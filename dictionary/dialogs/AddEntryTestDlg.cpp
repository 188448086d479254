/*
 * Runs the Add Entry dialog as its twin on a separate template, and edits the eight shadow texts
 * in a second modal dialog.
 */
#include "dialogs/AddEntryTestDlg.h"

#include "WordhoardRes.h"
#include "dialogs/EntriesList.h"

IMPLEMENT_DYNAMIC(CAddEntryTestDlg, CDialog)

BEGIN_MESSAGE_MAP(CAddEntryTestDlg, CAddEntryDlg)
    ON_BN_CLICKED(IDC_AE_SHADOWS, &CAddEntryTestDlg::OnBnClickedShadows)
END_MESSAGE_MAP()

CAddEntryTestDlg::CAddEntryTestDlg(bool bAdd, CWnd* pParent, CDictRecord* pDict, CAddEntryAutoComplete* pOptions,
                                   CDictRecord* pHistory)
    : CAddEntryDlg(IDD_ADD_ENTRY_TEST, true, bAdd, pParent, pDict, pOptions, pHistory) {}

void CAddEntryTestDlg::OnBnClickedShadows() {
    CAddEntryShadowsDlg dlg(m_nStenoLayout, this);
    CString* mine[] = {&m_strShadow1, &m_strShadow2, &m_strShadow3, &m_strShadow4,
                       &m_strShadow5, &m_strShadow6, &m_strShadow7, &m_strShadow8};
    // ShadowText counts from 1, the local array from 0. Cancel leaves both the texts and m_Shadows
    // as they were.
    for (int n = 0; n < 8; ++n) *dlg.ShadowText(n + 1) = *mine[n];
    if (dlg.DoModal() != IDOK) return;
    for (int n = 0; n < 8; ++n) *mine[n] = *dlg.ShadowText(n + 1);
    m_Shadows = dlg.m_Shadows;
}

int CAddEntryTestDlg::IsValidMisstrokes() {
    // With a two-stroke outline, positions 2, 3 and 4 are tested as far as m_Shadows reaches; one
    // set bit among the low 24 gives 0.
    for (int pos = m_Steno.GetStrokeCount(); pos <= 4 && pos < m_Shadows.GetStrokeCount(); ++pos)
        if ((m_Shadows[pos].GetUINT() & 0xFFFFFFu) != 0) return 0;
    return 1;
}
