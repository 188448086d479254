#pragma once
// Application, single-document template, frame and view on Qt: command routing (active view,
// its document, the frame, the application), update handlers for menu items, accelerators,
// document hints to views, and the application profile.
#include "afx/document.h"
#include "ui/cmdline.h"
#include "ui/dc.h"
#include "ui/wnd.h"

#include <QPointer>

class QAction;
class QMainWindow;
class QMenu;
class CDocTemplate;
class CControlBar;
class CFrameWnd;
class CView;
class CWinApp;
// Printing (ui/print.h, ui/preview.h).
struct CPrintInfo;
struct PRINTDLG;
class CPrintDialog;
class CPreviewView;

constexpr UINT AFX_IDW_PANE_FIRST = 0xE900;
constexpr UINT AFX_IDW_PANE_LAST = 0xE9FF;
constexpr UINT AFX_IDW_STATUS_BAR = 0xE801;
// RepositionBars modes.
constexpr UINT reposDefault = 0;
constexpr UINT reposQuery = 1;
constexpr UINT reposExtra = 2;

// Accelerator flags.
constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;
struct ACCEL
{
    BYTE fVirt;
    WORD key;   // a virtual key (FVIRTKEY) or a character
    WORD cmd;
};

// Virtual keys used by accelerators and key handlers.
constexpr UINT VK_BACK = 0x08;
constexpr UINT VK_TAB = 0x09;
constexpr UINT VK_RETURN = 0x0D;
constexpr UINT VK_SHIFT = 0x10;
constexpr UINT VK_CONTROL = 0x11;
constexpr UINT VK_MENU = 0x12;
constexpr UINT VK_ESCAPE = 0x1B;
constexpr UINT VK_SPACE = 0x20;
constexpr UINT VK_PRIOR = 0x21;
constexpr UINT VK_NEXT = 0x22;
constexpr UINT VK_END = 0x23;
constexpr UINT VK_HOME = 0x24;
constexpr UINT VK_LEFT = 0x25;
constexpr UINT VK_UP = 0x26;
constexpr UINT VK_RIGHT = 0x27;
constexpr UINT VK_DOWN = 0x28;
constexpr UINT VK_INSERT = 0x2D;
constexpr UINT VK_DELETE = 0x2E;
constexpr UINT VK_F1 = 0x70;
constexpr UINT VK_F2 = 0x71;
constexpr UINT VK_F3 = 0x72;
constexpr UINT VK_F4 = 0x73;
constexpr UINT VK_F5 = 0x74;
constexpr UINT VK_F6 = 0x75;
constexpr UINT VK_F7 = 0x76;
constexpr UINT VK_F8 = 0x77;
constexpr UINT VK_F9 = 0x78;
constexpr UINT VK_F10 = 0x79;
constexpr UINT VK_F11 = 0x7A;
constexpr UINT VK_F12 = 0x7B;

// Menu item flags.
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_SEPARATOR = 0x0800;
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_LEFTBUTTON = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_RETURNCMD = 0x0100;

// What a window is created with; for frames lpCreateParams is the CCreateContext.
struct CREATESTRUCT
{
    LPVOID lpCreateParams = nullptr;
    int cy = 0, cx = 0, y = 0, x = 0;
    LONG style = 0;
    LPCTSTR lpszName = nullptr;
    LPCTSTR lpszClass = nullptr;
    DWORD dwExStyle = 0;
};
using LPCREATESTRUCT = CREATESTRUCT*;

struct CCreateContext
{
    CRuntimeClass* m_pNewViewClass = nullptr;
    CDocument* m_pCurrentDoc = nullptr;
    CDocTemplate* m_pNewDocTemplate = nullptr;
    CView* m_pLastView = nullptr;
    CFrameWnd* m_pCurrentFrame = nullptr;
};

// A menu of command items (a menu bar's pop-up or a context menu).
class CMenu
{
public:
    CMenu();
    ~CMenu();
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;
    BOOL CreatePopupMenu();
    BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr);
    UINT GetMenuItemCount() const;
    UINT GetMenuItemID(int nPos) const;
    BOOL EnableMenuItem(UINT nIDEnableItem, UINT nEnable);
    UINT CheckMenuItem(UINT nIDCheckItem, UINT nCheck);
    // Runs update handlers through pWnd's routing, shows the menu and sends the chosen command
    // to pWnd (or, with TPM_RETURNCMD, returns it).
    BOOL TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect = nullptr);
    QMenu* GetQMenu() const { return m_menu; }
    // The action of a command id, or nullptr.
    QAction* FindAction(UINT nID) const;

private:
    QMenu* m_menu = nullptr;
};

// Runs the update handlers of the actions of a menu through a command target.
void AfxUpdateMenuCommands(QMenu* pMenu, CCmdTarget* pTarget, BOOL bDisableIfNoHandler = TRUE);
// The same for the command actions of any widget (a tool bar); pop-up menus among them too.
void AfxUpdateActionCommands(QWidget* pOwner, CCmdTarget* pTarget, BOOL bDisableIfNoHandler = TRUE);

class CView : public CWnd
{
    DECLARE_DYNAMIC(CView)
public:
    CView();
    ~CView() override;

    CDocument* GetDocument() const { return m_pDocument; }
    CFrameWnd* GetParentFrame() const;
    BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                UINT nID, CCreateContext* pContext = nullptr);

    virtual void OnInitialUpdate();
    virtual void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint);
    virtual void OnDraw(CDC* pDC);
    // Sets up the context before OnDraw (pInfo while printing, else null). While printing
    // the base goes on past page 1 only when the page count is known (max page not 0xFFFF).
    virtual void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr);

    // Printing. The print loop (OnFilePrint) and print preview (OnFilePrintPreview) run
    // OnPreparePrinting, OnBeginPrinting, per page OnPrepareDC and OnPrint, then OnEndPrinting.
    // The base OnPreparePrinting calls DoPreparePrinting; the base OnPrint calls OnDraw.
    virtual BOOL OnPreparePrinting(CPrintInfo* pInfo);
    virtual void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo);
    virtual void OnPrint(CDC* pDC, CPrintInfo* pInfo);
    virtual void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo);
    // The preview is closing (the base calls OnEndPrinting).
    virtual void OnEndPrintPreview(CDC* pDC, CPrintInfo* pInfo, POINT point, CPreviewView* pView);
    // Shows the print dialog (not in preview or when printing directly: the current printer)
    // and makes the printer context; FALSE when the user cancels or there is no printer.
    BOOL DoPreparePrinting(CPrintInfo* pInfo);
    // The print command (ID_FILE_PRINT, ID_FILE_PRINT_DIRECT: no dialog): pages from/to, copies
    // (collated: whole passes; otherwise each page that many times), to the printer or a PDF.
    void OnFilePrint();
    // Opens print preview on this view (ID_FILE_PRINT_PREVIEW).
    void OnFilePrintPreview();
    virtual void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView);
    void OnPaint() override;
    void OnDestroy() override;
    void PostNcDestroy() override;
    // The view's own table, then its document's.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    CDocument* m_pDocument = nullptr;

protected:
    // The command being run through the view (0 outside a command).
    UINT m_nCurrentCommand = 0;
};

class CFrameWnd : public CWnd
{
    DECLARE_DYNCREATE(CFrameWnd)
public:
    CFrameWnd();
    ~CFrameWnd() override;

    static const CRect rectDefault;
    BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle = WS_OVERLAPPEDWINDOW,
                const RECT& rect = rectDefault, CWnd* pParentWnd = nullptr, LPCTSTR lpszMenuName = nullptr,
                DWORD dwExStyle = 0, CCreateContext* pContext = nullptr);
    // The frame's title is the first line of string resource nIDResource (the program's title
    // when there is none).
    virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW, CWnd* pParentWnd = nullptr,
                           CCreateContext* pContext = nullptr);
    // Runs while the window is made, before it is shown: the base creates the client (the view
    // of the context); -1 fails the creation.
    virtual int OnCreate(LPCREATESTRUCT lpCreateStruct);
    virtual BOOL OnCreateClient(CCreateContext* pContext);
    CView* CreateView(CCreateContext* pContext, UINT nID = AFX_IDW_PANE_FIRST);
    virtual void InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible);

    CView* GetActiveView() const { return m_pActiveView; }
    void SetActiveView(CView* pViewNew, BOOL bNotify = TRUE);
    virtual CDocument* GetActiveDocument();
    virtual void OnUpdateFrameTitle(BOOL bAddToTitle);
    void SetMessageText(LPCTSTR lpszText);
    virtual void RecalcLayout(BOOL bNotify = TRUE);
    // Several views in one frame: called before the views are made (in OnCreateClient), it makes
    // one client area between the bars in which the views live side by side; the frame places
    // them itself in RecalcLayout, which runs on every resize of that area.
    void EnableOwnPaneLayout();
    BOOL HasOwnPaneLayout() const { return m_pClientArea != nullptr; }
    // Moves a child window made by the frame into that client area, keeping its visibility.
    void AdoptPaneWindow(CWnd* pWnd);
    // With reposQuery: *lpRectParam = the client area left free by the bars, in the coordinates
    // in which the views are moved. The bars themselves are laid out by the window.
    void RepositionBars(UINT nIDFirst, UINT nIDLast, UINT nIDLeftOver, UINT nFlag = reposDefault,
                        LPRECT lpRectParam = nullptr, LPCRECT lpRectClient = nullptr, BOOL bStretch = TRUE);
    // Accelerators run from the frame's PreTranslateMessage (so a derived frame's key translation
    // comes first) in place of shortcuts of the window; call before SetAccelerators.
    void SetAcceleratorsInPreTranslate(BOOL bOn) { m_bAccelInPreTranslate = bOn; }
    // With accelerators in PreTranslateMessage: a key-down of this frame's own window (not of a
    // dialog above it) runs its accelerator; TRUE when one ran.
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // The message was made for a window inside this frame's own top-level window.
    BOOL IsOwnWindowMessage(const MSG* pMsg) const;

    // Commands: the active view (and its document) first, then the frame, then the application.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    // Runs the update handlers of every menu and accelerator command of the frame.
    void UpdateCommandUI();
    // Menus of the menu bar, built in code.
    CMenu* AddMenu(LPCTSTR lpszTitle);
    // Keys that send commands to the frame.
    void SetAccelerators(const ACCEL* pTable, int nCount);
    // Runs the command of a key, as the accelerator table says; FALSE when the key has none
    // or its command is disabled.
    BOOL TranslateAccelerator(UINT nVirtKey, BYTE fModifiers);

    // Control bars (tool bars, the status bar) of the frame.
    void EnableDocking(DWORD dwDockStyle);
    void DockControlBar(CControlBar* pBar, UINT nDockBarID = 0);
    void ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay);
    CControlBar* GetControlBar(UINT nID) const;
    void AfxAddControlBar(CControlBar* pBar);
    void AfxRemoveControlBar(CControlBar* pBar);
    // View > Toolbar and View > Status Bar: shows or hides the bar with the command's id.
    BOOL OnBarCheck(UINT nID);
    void OnBarCheckCommand(UINT nID) { OnBarCheck(nID); }
    void OnUpdateControlBarMenu(CCmdUI* pCmdUI);
    // The CAP, NUM and SCRL panes: enabled while the lock is on.
    void OnUpdateKeyIndicator(CCmdUI* pCmdUI);
    // Files dropped on a frame that accepts them (DragAcceptFiles): each is opened by the
    // application, as the shell's open does.
    virtual void OnDropFiles(const std::vector<CString>& paths);

    QMainWindow* GetMainWindow() const;
    void OnClose() override;
    void OnDestroy() override;
    void OnSize(UINT nType, int cx, int cy) override;
    void PostNcDestroy() override;

    BOOL m_bAutoMenuEnable = TRUE;
    CString m_strTitle;

protected:
    DECLARE_MESSAGE_MAP()

    CView* m_pActiveView = nullptr;
    std::vector<CControlBar*> m_controlBars;
    CCreateContext* m_pCreateContext = nullptr;
    std::vector<std::unique_ptr<CMenu>> m_menus;
    std::vector<ACCEL> m_accelerators;
    std::vector<QObject*> m_shortcuts;
    QPointer<QWidget> m_pClientArea;
    BOOL m_bAccelInPreTranslate = FALSE;

private:
    friend class CDocTemplate;
    // Set by the destructor: a frame that failed after its window was made deletes itself.
    bool* m_pDeletedFlag = nullptr;
};

class CDocTemplate : public CCmdTarget
{
    DECLARE_DYNAMIC(CDocTemplate)
public:
    CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass, CRuntimeClass* pViewClass);
    ~CDocTemplate() override;

    virtual CDocument* OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible = TRUE) = 0;
    virtual POSITION GetFirstDocPosition() const = 0;
    virtual CDocument* GetNextDoc(POSITION& rPos) const = 0;
    virtual void AddDocument(CDocument* pDoc);
    virtual void RemoveDocument(CDocument* pDoc);
    virtual CDocument* CreateNewDocument();
    virtual CFrameWnd* CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther);
    virtual void InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible = TRUE);
    virtual BOOL SaveAllModified();
    virtual void CloseAllDocuments(BOOL bEndSession);
    // The fields of the template's string resource ("title\ndoc name\nnew name\nfilter name\n
    // .ext\ntype id\ntype name"); FALSE when the field is missing or empty.
    enum DocStringIndex { windowTitle, docName, fileNewName, filterName, filterExt, regFileTypeId, regFileTypeName };
    BOOL GetDocString(CString& rString, DocStringIndex index) const;
    // Save-as filter and default extension given to its documents (by default from the
    // filter name and extension of the string resource).
    void SetFileTypes(LPCTSTR lpszFilter, LPCTSTR lpszDefExt);
    const CString& GetFilter() const { return m_strFilter; }
    const CString& GetDefExt() const { return m_strDefExt; }

    UINT m_nIDResource;

protected:
    CRuntimeClass* m_pDocClass;
    CRuntimeClass* m_pFrameClass;
    CRuntimeClass* m_pViewClass;
    CString m_strFilter;
    CString m_strDefExt;
};

class CSingleDocTemplate : public CDocTemplate
{
    DECLARE_DYNAMIC(CSingleDocTemplate)
public:
    CSingleDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass, CRuntimeClass* pViewClass);
    ~CSingleDocTemplate() override;
    // Reuses the one document and frame; a null path makes a new document.
    CDocument* OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible = TRUE) override;
    POSITION GetFirstDocPosition() const override;
    CDocument* GetNextDoc(POSITION& rPos) const override;
    void AddDocument(CDocument* pDoc) override;
    void RemoveDocument(CDocument* pDoc) override;

protected:
    CDocument* m_pOnlyDoc = nullptr;
};

class CWinApp : public CCmdTarget
{
    DECLARE_DYNAMIC(CWinApp)
public:
    explicit CWinApp(LPCTSTR lpszAppName = nullptr);
    ~CWinApp() override;

    virtual BOOL InitInstance();
    virtual int ExitInstance();
    // The event loop (QApplication::exec) until the main window is gone.
    virtual int Run();
    virtual BOOL OnIdle(LONG lCount);

    // The program's arguments (argv after the program name), for ParseCommandLine.
    void SetCommandLineArgs(int argc, char** argv);
    const std::vector<CString>& GetCommandLineArgs() const { return m_args; }
    void ParseCommandLine(CCommandLineInfo& rCmdInfo);
    // New document, or open the named file; FALSE when that fails. Print ("/p") and print to
    // ("/pt"): the file is opened without showing the main window, its view gets
    // ID_FILE_PRINT_DIRECT (m_pCmdInfo is the command line meanwhile), the document is closed
    // and FALSE ends the start.
    BOOL ProcessShellCommand(CCommandLineInfo& rCmdInfo);
    // The command line being processed while ProcessShellCommand prints; null otherwise.
    CCommandLineInfo* m_pCmdInfo = nullptr;
    // Reads the recent-file list (nMaxMRU entries, section "Recent File List"); ExitInstance
    // writes it back.
    void LoadStdProfileSettings(UINT nMaxMRU = 4);
    virtual void AddToRecentFileList(LPCTSTR lpszPathName);
    // File > recent file n: opens it; a file that cannot be opened leaves the list.
    void OnOpenRecentFile(UINT nID);
    void OnUpdateRecentFileMenu(CCmdUI* pCmdUI);
    CRecentFileList* m_pRecentFileList = nullptr;

    void AddDocTemplate(CDocTemplate* pTemplate);
    POSITION GetFirstDocTemplatePosition() const;
    CDocTemplate* GetNextDocTemplate(POSITION& pos) const;
    virtual CDocument* OpenDocumentFile(LPCTSTR lpszFileName);
    void OnFileNew();
    void OnFileOpen();
    void OnAppExit();
    BOOL SaveAllModified();
    void CloseAllDocuments(BOOL bEndSession);

    // The profile (forwarded to the program's CAppProfile).
    void SetRegistryKey(LPCTSTR lpszRegistryKey);
    UINT GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault);
    CString GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault = nullptr);
    BOOL GetProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPBYTE* ppData, UINT* pBytes);
    BOOL WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue);
    BOOL WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue);
    BOOL WriteProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPBYTE pData, UINT nBytes);

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    // Printing: the current printer into the dialog's record (FALSE without one); the print
    // dialog (its choice becomes the current printer); File > Print Setup.
    BOOL GetPrinterDeviceDefaults(PRINTDLG* pPrintDlg);
    virtual INT_PTR DoPrintDialog(CPrintDialog* pPD);
    void OnFilePrintSetup();
    // Pages print preview shows at once (1 or 2; 0: one).
    UINT m_nNumPreviewPages = 0;

    CWnd* m_pMainWnd = nullptr;
    CString m_strAppName;
    LPCTSTR m_pszAppName = nullptr;
    CString m_strCmdLine;

protected:
    DECLARE_MESSAGE_MAP()

private:
    // The print and print-to shell commands.
    void PrintShellFile(CCommandLineInfo& rCmdInfo);
    std::vector<CDocTemplate*> m_templates;
    std::vector<CString> m_args;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
