#pragma once
// The document core: title and path, the modified flag, the list of views and the hints
// sent to them, opening and saving through CArchive, and the save-changes prompt.
// Views live in the window layer, which tells the document how to reach them.
#include "afx.h"
#include "afx/cmdtarget.h"

class CView;
class CDocument;

// How the window layer reaches a document's views and frames.
struct AFX_DOCUMENT_HOOKS
{
    // Calls pView->OnUpdate(pSender, lHint, pHint).
    void (*pfnUpdateView)(CView* pView, CView* pSender, LPARAM lHint, CObject* pHint) = nullptr;
    // The document's title changed: frames show it.
    void (*pfnTitleChanged)(CDocument* pDoc) = nullptr;
    // Destroys the frames that show the document's views.
    void (*pfnCloseFrames)(CDocument* pDoc) = nullptr;
    // The document is being destroyed (templates forget it).
    void (*pfnDocumentGone)(CDocument* pDoc) = nullptr;
    // A path the document now stands for goes to the program's recent-file list.
    void (*pfnAddToRecentFileList)(LPCTSTR lpszPathName) = nullptr;
};
void AfxSetDocumentHooks(const AFX_DOCUMENT_HOOKS& hooks);

// Standard command ids of the file commands.
constexpr UINT ID_FILE_NEW = 0xE100;
constexpr UINT ID_FILE_OPEN = 0xE101;
constexpr UINT ID_FILE_CLOSE = 0xE102;
constexpr UINT ID_FILE_SAVE = 0xE103;
constexpr UINT ID_FILE_SAVE_AS = 0xE104;
constexpr UINT ID_FILE_PAGE_SETUP = 0xE105;
constexpr UINT ID_FILE_PRINT_SETUP = 0xE106;
constexpr UINT ID_FILE_PRINT = 0xE107;
constexpr UINT ID_FILE_PRINT_DIRECT = 0xE108;
constexpr UINT ID_FILE_PRINT_PREVIEW = 0xE109;
constexpr UINT ID_EDIT_CLEAR = 0xE120;
constexpr UINT ID_EDIT_COPY = 0xE122;
constexpr UINT ID_EDIT_CUT = 0xE123;
constexpr UINT ID_EDIT_FIND = 0xE124;
constexpr UINT ID_EDIT_PASTE = 0xE125;
constexpr UINT ID_EDIT_REPLACE = 0xE129;
constexpr UINT ID_EDIT_SELECT_ALL = 0xE12A;
constexpr UINT ID_EDIT_UNDO = 0xE12B;
constexpr UINT ID_EDIT_REDO = 0xE12C;
constexpr UINT ID_APP_ABOUT = 0xE140;
constexpr UINT ID_APP_EXIT = 0xE141;

class CDocument : public CCmdTarget
{
    DECLARE_DYNAMIC(CDocument)
public:
    CDocument();
    ~CDocument() override;

    const CString& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(LPCTSTR lpszTitle);
    const CString& GetPathName() const { return m_strPathName; }
    // Also sets the title to the file's name; with bAddToMRU the path joins the program's
    // recent-file list.
    virtual void SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU = TRUE);
    virtual void ClearPathName();

    virtual BOOL IsModified();
    virtual void SetModifiedFlag(BOOL bModified = TRUE);

    // Views (kept in the order they were added).
    void AddView(CView* pView);
    void RemoveView(CView* pView);
    POSITION GetFirstViewPosition() const;
    CView* GetNextView(POSITION& rPosition) const;
    INT_PTR GetViewCount() const { return static_cast<INT_PTR>(m_views.size()); }
    // Every view except pSender hears OnUpdate(pSender, lHint, pHint).
    void UpdateAllViews(CView* pSender, LPARAM lHint = 0, CObject* pHint = nullptr);
    virtual void OnChangedViewList();

    // File life cycle.
    virtual BOOL OnNewDocument();
    virtual BOOL OnOpenDocument(LPCTSTR lpszPathName);
    virtual BOOL OnSaveDocument(LPCTSTR lpszPathName);
    virtual void OnCloseDocument();
    virtual void DeleteContents();
    // Asks "Save changes to <title>?" when modified; FALSE when the user cancels or saving fails.
    virtual BOOL SaveModified();
    virtual BOOL CanCloseFrame();
    // Saves to lpszPathName, or asks for a name when it is null.
    virtual BOOL DoSave(LPCTSTR lpszPathName, BOOL bReplace = TRUE);
    virtual BOOL DoFileSave();
    // The save-as file choice; FALSE when cancelled.
    virtual BOOL DoPromptFileName(CString& strFileName);

    // Filter and default extension of the save-as dialog.
    void SetFileTypes(LPCTSTR lpszFilter, LPCTSTR lpszDefExt);

    BOOL m_bAutoDelete = TRUE;

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

protected:
    void OnFileSave();
    void OnFileSaveAs();
    void OnFileClose();

    CString m_strTitle;
    CString m_strPathName;
    BOOL m_bModified = FALSE;
    CString m_strFilter;
    CString m_strDefExt;

    DECLARE_MESSAGE_MAP()

private:
    std::vector<CView*> m_views;
};
