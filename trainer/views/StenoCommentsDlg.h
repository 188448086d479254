#pragma once
// "Instructor Comments": the comment on one stroke group of a lesson, with the group's outline
// and translation, and its spoken explanation. In admin mode the comment is edited and saved
// into the lesson, and the explanation recorded or deleted.
#include "afxwin.h"
#include "chordpad/Chordpad.h"

class CCorvanaStenoView;
class CTranscriptDoc;

constexpr UINT IDD_STENO_COMMENTS = 298;
constexpr int IDC_COMMENTS_EDIT = 1914;
constexpr int IDC_COMMENTS_STENO = 33849;
constexpr int IDC_COMMENTS_PLAY = 1915;
constexpr int IDC_COMMENTS_RECORD = 1916;
constexpr int IDC_COMMENTS_DELETE = 1917;
constexpr int IDC_COMMENTS_SAVE = 1126;
constexpr int IDC_COMMENTS_TRANSLATION = 1921;

class CStenoCommentsDlg : public CDialogEx
{
public:
    CStenoCommentsDlg(int bAdmin, CCorvanaStenoView* pParentView);
    ~CStenoCommentsDlg() override;

    // The stroke shown; its comment is read when the index is a raw stroke.
    void SetStroke(CTranscriptDoc* pDoc, int nRaw, short nLayout);

    CString m_strComment;
    CString m_strTranslation;
    CString m_strSteno;

    void OnSaveComments();
    void OnPlay();
    void OnRecord();
    void OnDeleteExplanation();

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnGetMinMaxInfo(MINMAXINFO* lpMMI) override;
    void OnDestroy() override;
    void OnCommentFocus();
    void ShowGroupSteno();
    void ShowGroupTranslation();
    void RestorePosition();

    int m_bAdmin = 0;
    CCorvanaStenoView* m_pView = nullptr;
    CTranscriptDoc* m_pDoc = nullptr;
    int m_nRaw = -1;
    short m_nLayout = 0;
    CFont m_font;
    CChordpad m_ctlSteno;
    CRect m_rcInitial;
    BOOL m_bInitialised = FALSE;

    DECLARE_MESSAGE_MAP()
};
