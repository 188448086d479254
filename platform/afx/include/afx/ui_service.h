#pragma once
// The one seam through which the suite talks to the user: message boxes, file and folder
// dialogs, status text and the wait cursor. The Qt programs install the real service; tests
// install CScriptedUI, which answers from a queue and records every text.
#include "afx/cstring.h"

#include <deque>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

// Message-box buttons, icons and defaults.
constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
constexpr UINT MB_YESNOCANCEL = 0x00000003;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_RETRYCANCEL = 0x00000005;
constexpr UINT MB_TYPEMASK = 0x0000000F;
constexpr UINT MB_ICONHAND = 0x00000010;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONASTERISK = 0x00000040;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_ICONMASK = 0x000000F0;
constexpr UINT MB_DEFBUTTON1 = 0x00000000;
constexpr UINT MB_DEFBUTTON2 = 0x00000100;
constexpr UINT MB_DEFBUTTON3 = 0x00000200;
constexpr UINT MB_DEFMASK = 0x00000F00;
constexpr UINT MB_APPLMODAL = 0x00000000;
constexpr UINT MB_SYSTEMMODAL = 0x00001000;
constexpr UINT MB_TASKMODAL = 0x00002000;
constexpr UINT MB_SETFOREGROUND = 0x00010000;
constexpr UINT MB_TOPMOST = 0x00040000;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// The buttons of a message-box type, in order, and the one its MB_DEFBUTTONn names.
std::vector<int> AfxMessageBoxButtons(UINT nType);
int AfxMessageBoxDefault(UINT nType);

struct CFileDialogRequest {
    BOOL bOpen = TRUE;          // open (TRUE) or save (FALSE)
    CString strTitle;
    CString strDefExt;          // without the dot
    CString strFileName;        // initial name or path
    CString strInitialDir;
    CString strFilter;          // "Dictionaries (*.dct)|*.dct|All Files (*.*)|*.*||"
    int nFilterIndex = 1;       // the filter shown first (1-based)
    DWORD dwFlags = 0;          // OFN_ flags
    BOOL bMultiSelect = FALSE;
    // Check boxes shown below the file list (a dialog's extra template), in order.
    struct Check {
        CString strText;
        BOOL bChecked = FALSE;
    };
    std::vector<Check> checks;
};

// Answer of a file dialog: the chosen paths (one unless multi-select) and the filter index (1-based).
struct CFileDialogResult {
    std::vector<CString> paths;
    int nFilterIndex = 1;
    // The states of the request's check boxes when the user chose (empty: left as they were).
    std::vector<BOOL> checks;
};

// A choice of one entry in a list of groups: a family, then one of its entries (the audio
// format chooser: format tags, then the formats of each).
struct CChoiceGroup {
    CString strName;
    std::vector<CString> items;
};
struct CChoiceRequest {
    CString strTitle;
    CString strGroupLabel;  // "&Format:"
    CString strItemLabel;   // "&Attributes:"
    std::vector<CChoiceGroup> groups;
};

// Print dialog flags (PRINTDLG).
constexpr DWORD PD_ALLPAGES = 0x00000000;
constexpr DWORD PD_SELECTION = 0x00000001;
constexpr DWORD PD_PAGENUMS = 0x00000002;
constexpr DWORD PD_NOSELECTION = 0x00000004;
constexpr DWORD PD_NOPAGENUMS = 0x00000008;
constexpr DWORD PD_COLLATE = 0x00000010;
constexpr DWORD PD_PRINTTOFILE = 0x00000020;
constexpr DWORD PD_PRINTSETUP = 0x00000040;
constexpr DWORD PD_NOWARNING = 0x00000080;
constexpr DWORD PD_RETURNDC = 0x00000100;
constexpr DWORD PD_RETURNIC = 0x00000200;
constexpr DWORD PD_RETURNDEFAULT = 0x00000400;
constexpr DWORD PD_SHOWHELP = 0x00000800;
constexpr DWORD PD_ENABLEPRINTTEMPLATE = 0x00004000;
constexpr DWORD PD_USEDEVMODECOPIESANDCOLLATE = 0x00040000;
constexpr DWORD PD_USEDEVMODECOPIES = PD_USEDEVMODECOPIESANDCOLLATE;
constexpr DWORD PD_DISABLEPRINTTOFILE = 0x00080000;
constexpr DWORD PD_HIDEPRINTTOFILE = 0x00100000;
constexpr DWORD PD_RANGEMASK = PD_SELECTION | PD_PAGENUMS;

// Printer orientations.
constexpr short DMORIENT_PORTRAIT = 1;
constexpr short DMORIENT_LANDSCAPE = 2;

// What the print dialog shows and, after OK, what the user chose.
struct CPrintDialogRequest {
    DWORD dwFlags = 0;         // PD_ flags in; the range (PD_PAGENUMS, PD_SELECTION), PD_COLLATE and
                               // PD_PRINTTOFILE out
    CString strPrinter;        // the printer shown first; out: the chosen one
    CString strOutputFile;     // out: the file chosen for printing to a file (PDF)
    WORD nFromPage = 1, nToPage = 1, nMinPage = 1, nMaxPage = 0xFFFF;
    CString strPageRanges;     // in: the page list shown; out with PD_PAGENUMS: the pages as typed
                               // ("1,3,5-12")
    // Run on OK with the typed page list (when pages are chosen); FALSE (after telling the user)
    // keeps the dialog open. It may trim the list; the list is returned as it leaves it.
    std::function<BOOL(CString&)> checkPageRanges;
    CString strPageNote;       // in: what the page list counts, shown beside it ("12 pages on 3 sheets")
    // The note for the list as it stands while the user types it (or for all pages, the list
    // given, when "All" is chosen); not set: the note stays as given.
    std::function<CString(const CString&)> pageNoteFor;
    WORD nCopies = 1;
    short nOrientation = DMORIENT_PORTRAIT;
};

class IUserInterface {
public:
    virtual ~IUserInterface() = default;
    // Returns the pressed button (IDOK, IDYES ...).
    virtual int MessageBox(const CString& strText, const CString& strCaption, UINT nType) = 0;
    // FALSE when the user cancels.
    virtual BOOL FileDialog(const CFileDialogRequest& request, CFileDialogResult& result) = 0;
    virtual BOOL FolderDialog(const CString& strTitle, CString& strPath) = 0;
    virtual BOOL ColorDialog(COLORREF& color) = 0;
    virtual BOOL FontDialog(LOGFONT& logFont, COLORREF* pColor) = 0;
    // nGroup and nItem give the entry shown first and receive the chosen one; FALSE when the
    // user cancels.
    virtual BOOL ChoiceDialog(const CChoiceRequest& request, int& nGroup, int& nItem) = 0;
    // The print (or, with PD_PRINTSETUP, print setup) dialog; FALSE when the user cancels.
    virtual BOOL PrintDialog(CPrintDialogRequest& request) = 0;
    virtual void SetStatusText(const CString& strText) = 0;
    virtual void BeginWaitCursor() = 0;
    virtual void EndWaitCursor() = 0;
};

// The installed service (a headless one that writes to stderr and answers with the default
// button until a program or test installs another). The caller keeps ownership.
IUserInterface* AfxGetUI();
void AfxSetUI(IUserInterface* pUI);
// Caption of message boxes (the program's name).
void AfxSetAppTitle(const CString& strTitle);
CString AfxGetAppTitle();

int AfxMessageBox(LPCTSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
// Text of string resource nIDPrompt (see CString::LoadString).
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = UINT(-1));

// Keeps the wait cursor for the life of the object.
class CWaitCursor {
public:
    CWaitCursor() { AfxGetUI()->BeginWaitCursor(); }
    ~CWaitCursor() { AfxGetUI()->EndWaitCursor(); }
    void Restore() { AfxGetUI()->BeginWaitCursor(); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};

// Test double: answers come from queues; every text is recorded. With an empty queue a message
// box answers its default button and a dialog is cancelled.
class CScriptedUI : public IUserInterface {
public:
    struct Message {
        CString text;
        CString caption;
        UINT type;
    };

    void QueueAnswer(int nButton);
    // checks: the states the user leaves the request's check boxes in (empty: untouched).
    void QueueFile(const CString& strPath, int nFilterIndex = 1, std::vector<BOOL> checks = {});
    void QueueFolder(const CString& strPath);
    void QueueColor(COLORREF color);
    void QueueFont(const LOGFONT& lf);
    // The next choice dialog picks this entry (a negative group cancels it).
    void QueueChoice(int nGroup, int nItem);
    // The next print dialog is confirmed with these choices (range flags, pages, copies,
    // collate, printer, output file and orientation are taken from the answer).
    void QueuePrint(const CPrintDialogRequest& answer);
    void QueuePrintCancel();

    int MessageBox(const CString& strText, const CString& strCaption, UINT nType) override;
    BOOL FileDialog(const CFileDialogRequest& request, CFileDialogResult& result) override;
    BOOL FolderDialog(const CString& strTitle, CString& strPath) override;
    BOOL ColorDialog(COLORREF& color) override;
    BOOL FontDialog(LOGFONT& logFont, COLORREF* pColor) override;
    BOOL ChoiceDialog(const CChoiceRequest& request, int& nGroup, int& nItem) override;
    BOOL PrintDialog(CPrintDialogRequest& request) override;
    void SetStatusText(const CString& strText) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;

    std::vector<Message> Messages() const;
    // Every choice dialog asked for, with the entry it was to show first.
    struct ChoiceAsked {
        CChoiceRequest request;
        int nGroup;
        int nItem;
    };
    std::vector<ChoiceAsked> ChoiceRequests() const;
    std::vector<CFileDialogRequest> FileRequests() const;
    // Every print dialog asked for, as it was to be shown.
    std::vector<CPrintDialogRequest> PrintRequests() const;
    std::vector<CString> StatusTexts() const;
    CString LastMessage() const;
    int WaitDepth() const;
    void Clear();

private:
    mutable std::mutex m_mutex;
    std::deque<int> m_answers;
    std::deque<CFileDialogResult> m_files;
    std::deque<CString> m_folders;
    std::deque<COLORREF> m_colors;
    std::deque<LOGFONT> m_fonts;
    std::deque<std::pair<int, int>> m_choices;
    std::vector<ChoiceAsked> m_choiceRequests;
    std::vector<Message> m_messages;
    std::vector<CFileDialogRequest> m_fileRequests;
    std::deque<std::pair<bool, CPrintDialogRequest>> m_prints;
    std::vector<CPrintDialogRequest> m_printRequests;
    std::vector<CString> m_status;
    int m_wait = 0;
};

// Installs a service for the life of the object and puts the previous one back afterwards.
class CUIScope {
public:
    explicit CUIScope(IUserInterface* pUI) : m_prev(AfxGetUI()) { AfxSetUI(pUI); }
    ~CUIScope() { AfxSetUI(m_prev); }
    CUIScope(const CUIScope&) = delete;
    CUIScope& operator=(const CUIScope&) = delete;

private:
    IUserInterface* m_prev;
};
