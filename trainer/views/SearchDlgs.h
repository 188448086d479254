#pragma once
// The browser's search and input dialogs: find text (find and find all), find in context, the
// find results with their context, go to page and line, find time, a one-line input box, and
// the print status box. The dialogs exchange and range-check their values; the views search
// and move.
#include "afx/time32.h"
#include "afxwin.h"
#include "model/DocPosition.h"
#include "time/Time32.h"
#include "ui/controls.h"
#include "ui/datetime.h"
#include "ui/dialog.h"

class CTranscriptDoc;
class CTranscriptBrowserView;

// Template numbers of the trainer's search dialogs (20000 + the dialog's own number, so they
// sit beside the maintenance program's templates in one process).
constexpr UINT IDD_FIND_TEXT = 20217;
constexpr UINT IDD_BOOLEAN_FIND = 20253;
constexpr UINT IDD_FIND_RESULTS = 20248;
constexpr UINT IDD_FIND_PAGE = 20236;
constexpr UINT IDD_FIND_TIME = 20224;
constexpr UINT IDD_INPUT = 20266;
constexpr UINT IDD_PRINT_STATUS = 20361;

constexpr int IDC_FIND_TEXT = 1137;
constexpr int IDC_FIND_MATCH_CASE = 1138;
constexpr int IDC_FIND_UP = 1139;
constexpr int IDC_FIND_DOWN = 1140;
constexpr int IDC_FIND_DIRECTION = 1141;
constexpr int IDC_FIND_WHOLE_WORDS = 1150;
constexpr int IDC_FIND_CONTEXT_LINES = 1318;
constexpr int IDC_FIND_CONTEXT_LABEL = 1323;
constexpr int IDC_FIND_TEXT_LABEL = 1324;
constexpr int IDC_BOOL_PRIMARY = 1328;
constexpr int IDC_BOOL_CONTEXT = 1329;
constexpr int IDC_BOOL_LINES = 1331;
constexpr int IDC_RESULT_LIST = 1125;
constexpr int IDC_RESULT_TOGGLE = 1126;
constexpr int IDC_RESULT_CONTEXT = 1137;
constexpr int IDC_FIND_PAGE = 1232;
constexpr int IDC_FIND_LINE = 1351;
constexpr int IDC_FIND_TIME_PICKER = 1307;
constexpr int IDC_INPUT_TEXT = 1347;
constexpr int IDC_INPUT_PROMPT = 1348;
constexpr int IDC_PRINT_STATUS_TEXT = 201;
constexpr int IDC_PRINT_STATUS_COUNT = 204;
// Menu 206: the text box's right-click menu.
constexpr UINT ID_FIND_INSERT_SPECIAL = 33120;
constexpr UINT ID_FIND_CUT = 33121;
constexpr UINT ID_FIND_COPY = 33122;
constexpr UINT ID_FIND_PASTE = 33123;
constexpr UINT ID_FIND_SELECT_ALL = 33124;

class CFindTextDlg : public CDialog
{
public:
    // nMode 0: find all (context lines, no direction); otherwise find next or previous.
    explicit CFindTextDlg(int nMode, CWnd* pParent = nullptr);

    CString m_strFind;
    int m_bMatchCase = 0;
    int m_bWholeWords = 0;
    int m_nDirection = 1;  // 0 up, 1 down, -1 none
    int m_nContextLines = 3;
    int m_nMode;

    // Ctrl+S: a special character chosen by the user replaces the selection of the text box.
    void InsertSpecialChar();
    // The text box's right-click menu at a screen point.
    void ShowTextMenu(CPoint ptScreen);
    void OnTextMenuCommand(UINT nID);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // The special character to insert (the user's choice; empty when cancelled).
    virtual CString ChooseSpecialChar();
};

class CBooleanFindDlg : public CDialog
{
public:
    explicit CBooleanFindDlg(CWnd* pParent = nullptr);

    CString m_strPrimary;
    CString m_strContext;
    int m_nLines = 3;
    int m_bMatchCase = 0;
    int m_bWholeWords = 0;

    void OnChangeText();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    DECLARE_MESSAGE_MAP()

    int m_bFilled = 0;
};

class CKRFindResultDlg : public CDialog
{
public:
    explicit CKRFindResultDlg(CWnd* pParent = nullptr);

    static constexpr int kNarrowWidth = 148;
    static constexpr int kWideWidth = 467;

    CArray<CDocPosition, const CDocPosition&> m_arrHits;
    CString m_strSearch;
    int m_nContextLines = 3;
    CTranscriptDoc* m_pDoc = nullptr;
    CTranscriptBrowserView* m_pView = nullptr;
    int m_bShowContext = 1;

    // The context text of hit i: the lines around it, each ended by "\r\n"; nHitStart gets the
    // offset of the hit's own line in it.
    CString BuildContext(int i, int& nHitStart) const;
    void OnSelChangeList();
    void OnToggleContext();
    void OnDblClkList();
    void OnMove(int x, int y) override;

protected:
    BOOL OnInitDialog() override;
    void ApplyContextState();
    DECLARE_MESSAGE_MAP()

    CListBox m_list;
    CEdit m_context;
    int m_bInitializing = 1;
};

class CFindPageDlg : public CDialog
{
public:
    explicit CFindPageDlg(CWnd* pParent = nullptr);
    int m_nPage = 1;
    int m_nLine = 1;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

class CFindTimeDlg : public CDialog
{
public:
    explicit CFindTimeDlg(CWnd* pParent = nullptr);
    CTime32 m_time;
    CDateTimeCtrl m_picker;
    void OnOK() override;

protected:
    BOOL OnInitDialog() override;
};

class CInputDlg : public CDialog
{
public:
    explicit CInputDlg(CWnd* pParent = nullptr);
    static constexpr int kMaxChars = 40;
    CString m_strPrompt;
    CString m_strText;
    CString m_strCaption;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
};

class CPrintStatusDlg : public CDialog
{
public:
    explicit CPrintStatusDlg(CWnd* pParent = nullptr);
    // The flag the printing loop polls; Cancel sets it.
    void SetOwner(int* pbCancelRequest) { m_pbCancel = pbCancelRequest; }
    void SetStatus(const CString& text);
    void SetCount(const CString& text);
    void OnCancel() override;

private:
    int* m_pbCancel = nullptr;
};
