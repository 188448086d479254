#pragma once
// Rapid dictionary building: the word-list dialog that adds each written outline (230 "Dictionary
// R-LIFT"), its control-stroke options (228), the go-to-word list (231) and the writer source
// choice (229). Writer strokes reach the dialogs as WM_RAPID_STROKE with the key word.
#include "afxwin.h"
#include "catalogue/StenoStreamManager.h"
#include "chordpad/Chordpad.h"
#include "steno/Steno.h"

class CGlossaristView;
class CDictRecord;
class CKREntriesList;

constexpr UINT IDD_RAPID_OPTIONS = 228;
constexpr UINT IDD_RAPID_SOURCE = 229;
constexpr UINT IDD_RAPID_BUILD = 230;
constexpr UINT IDD_RAPID_GOTO_WORD = 231;
// A writer stroke for the active window: wParam the stroke's key word.
constexpr UINT WM_RAPID_STROKE = WM_USER + 200;

constexpr int IDC_RAPID_GOTO_TEXT = 1115;
constexpr int IDC_RAPID_GOTO_LIST = 1116;
constexpr int IDC_RAPID_GOTO_SEARCH = 1117;
constexpr int IDC_RAPID_WORD = 1118;
constexpr int IDC_RAPID_STENO = 1119;
constexpr int IDC_RAPID_MISSTROKE_FIRST = 1120;  // to 1127
constexpr int IDC_RAPID_MISSTROKE_LABEL = 1128;
constexpr int IDC_RAPID_MISSTROKE_NUMBER_FIRST = 1129;  // to 1136
constexpr int IDC_RAPID_WORD_STROKE = 1138;
constexpr int IDC_RAPID_OUTLINE_STROKE = 1139;
constexpr int IDC_RAPID_NEXT_STROKE = 1140;
constexpr int IDC_RAPID_PREV_STROKE = 1141;
constexpr int IDC_RAPID_SOURCE = 1142;
constexpr int IDC_RAPID_PORT = 1143;
constexpr int IDC_RAPID_TIMER = 1144;
constexpr int IDC_RAPID_UP_STROKE = 1145;
constexpr int IDC_RAPID_DOWN_STROKE = 1146;
constexpr int IDC_RAPID_ENTER_STROKE = 1147;
constexpr int IDC_RAPID_BACKSPACE_STROKE = 1148;
constexpr int IDC_RAPID_CHOOSE = 3;
constexpr int IDC_RAPID_OPTIONS_BTN = 4;
constexpr int IDC_RAPID_GOTO_BTN = 5;
constexpr int IDC_RAPID_ADD = 6;
constexpr int IDC_RAPID_DEFAULTS = 7;

// The control strokes: profile keys of "DictionaryRapidBuild" and their defaults.
struct RapidStrokeKey {
    const char* key;
    const char* defaultText;
};
namespace rapid {
constexpr const char* kSection = "DictionaryRapidBuild";
constexpr RapidStrokeKey kWord{"WordSteno", "*-FPLT"};
constexpr RapidStrokeKey kOutline{"OutlineSteno", "*-RBGS"};
constexpr RapidStrokeKey kNext{"NextField", "A*-U"};
constexpr RapidStrokeKey kPrev{"PrevField", "*-EU"};
constexpr RapidStrokeKey kDown{"MoveDown", "A*"};
constexpr RapidStrokeKey kUp{"MoveUp", "A*-PT"};
constexpr RapidStrokeKey kEnter{"Enter", "A*-EU"};
constexpr RapidStrokeKey kBackspace{"Backspace", "*"};
CString ReadStroke(const RapidStrokeKey& key);
// The poll interval of the list view's writer timer, 0 to 10000 ms (0: no polling).
int ReadTranslationTimer();
}  // namespace rapid

class CDictionaryRapidBuildDlg : public CDialog {
public:
    CDictionaryRapidBuildDlg(CGlossaristView* pView, int bShadows, CWnd* pParent = nullptr);
    ~CDictionaryRapidBuildDlg() override;

    void OnAdd();
    void OnChooseWordList();
    void OnGoToWord();
    void OnOptions();
    LRESULT OnStroke(WPARAM wParam, LPARAM);

    void ResetFields();
    void NextWord();
    void LoadWordList(CString strPath);
    // FALSE when a misstroke field is filled at a position the outline has no stroke for (the
    // first five positions only).
    BOOL CheckMisstrokeFields();
    // Lists every misstroke variant of the outline in m_pEntriesList; FALSE (and a message)
    // when the fields hold more keys than can be listed.
    BOOL AddShadowsDrops(const CSteno& outline, const CSteno& misstrokes);
    // The word is in the dictionary (English index, exact); the list keeps its order.
    BOOL IsWordPresent(const CString& strWord);

    CEdit m_ctlWord;
    CString m_strWord;
    CChordpad m_ctlSteno;
    CString m_strSteno;
    CString m_strWordStroke, m_strOutlineStroke, m_strNextStroke, m_strPrevStroke;
    CString m_strDownStroke, m_strUpStroke, m_strEnterStroke, m_strBackspaceStroke;
    CChordpad m_ctlMisstroke[8];
    CString m_strMisstroke[8];
    short m_nLayout = 0;
    CFont m_font;
    CDictRecord* m_pRecord = nullptr;
    CSteno m_misstrokes;
    CString m_strDefaultPath;
    CString m_strLastFilePath;
    int m_bKeepWord = 0;
    int m_bShadows = 0;
    CKREntriesList* m_pEntriesList = nullptr;
    int m_nWordIndex = 0;
    CStringArray m_words;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnDestroy() override;
    // The id of the dialog's control that holds the focus (0: none).
    int FocusedControlId() const;
    void FocusOutline();
    DECLARE_MESSAGE_MAP()
};

class CStenoOptionsDlg : public CDialog {
public:
    explicit CStenoOptionsDlg(CWnd* pParent = nullptr);

    // In field order: new word, new outline, next, previous, up, down, ENTER, Backspace.
    CString m_strStroke[8];
    CChordpad m_ctlStroke[8];
    short m_nLayout = 0;

    void OnDefaults();
    LRESULT OnStroke(WPARAM wParam, LPARAM);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnDestroy() override;
    DECLARE_MESSAGE_MAP()
};

class CGoToWordDlg : public CDialog {
public:
    explicit CGoToWordDlg(CDictionaryRapidBuildDlg* pParent);

    void OnSearch();
    void OnSelChange();

    CDictionaryRapidBuildDlg* m_pRapid;
    CListBox m_ctlList;
    int m_nFoundRow = -1;
    CString m_strFound;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnDestroy() override;
    DECLARE_MESSAGE_MAP()
};

class CStenoSourceDlg : public CDialog {
public:
    explicit CStenoSourceDlg(CWnd* pParent = nullptr);

    void OnSelChangeSource();

    CStenoStreamManager m_manager;
    CString m_strSource;
    int m_nPort = 0;  // row: COM1 is 0
    int m_nTimer = 50;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    DECLARE_MESSAGE_MAP()
};
