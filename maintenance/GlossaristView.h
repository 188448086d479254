#pragma once
// The list view of the maintenance program: the open dictionary's entries as a grid, one entry
// a row, in the order of the recordset's current index; its header with the order indicator,
// marking, the flag keys, the remembered position, the view options and every menu command of
// the program (the later command families attach theirs through GlossaristCommands.h).
#include "GlossaristCommands.h"
#include "GlossaristDoc.h"
#include "catalogue/StenoStreamManager.h"
#include "dbview/ViewTable.h"

#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace rapid {
int ReadTranslationTimer();
}

// Posted to the view after an open: its after-open passes run.
constexpr UINT WM_GLOSS_AFTER_OPEN = WM_APP + 21;

class CGlossaristView : public CViewTable {
    DECLARE_DYNCREATE(CGlossaristView)
public:
    CGlossaristView();
    ~CGlossaristView() override;

    CGlossaristDoc* GetDocument() const;
    // The document's entry recordset, or nullptr without an open dictionary.
    CDictRecord* GetDictRecord() const;

    // ---- overrides of the grid and the framework view ----
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnInitialUpdate() override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    void OnDraw(CDC* pDC) override;
    void DisplayRecord(CDC* pDC, int y) override;
    void LineDown() override;
    void Delete(int bAsk) override;
    void PageDown() override;
    void Edit() override;
    void Add() override;
    void DrawHeader(CDC* pDC, int& y) override;
    void OnHeaderLButtonDown(int x) override;
    void PreMouseSelection() override;
    void PostMouseSelection() override;
    void PreUpArrow() override;
    void PreDownArrow() override;
    void OnTimer(UINT_PTR nIDEvent) override;
    void OnContextMenu(CWnd* pWnd, CPoint pos) override;
    void OnDestroy() override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    // ---- helpers used across the program ----
    // The string resource in the frame's message pane (nothing when there is no such string).
    void ShowStatusString(UINT nID);
    // Counts the entries (once per recordset), telling the user in the message pane.
    void CountEntriesWithStatus();
    // Puts the document's recordset on the selected entry (the top row's entry moved
    // m_nSel rows on); FALSE without an open, non-empty dictionary or a top row.
    BOOL PositionOnSelected();
    // The option is on and the dictionary is open and has entries.
    BOOL IsEntryNumberColumnShown() const;
    BOOL IsTranCountColumnShown() const;
    BOOL IsModifiedColumnShown() const;
    BOOL IsCreatedColumnShown() const;
    BOOL IsTranslatedColumnShown() const;
    // A dictionary is open; it is open and has entries.
    BOOL IsDictionaryOpen() const;
    BOOL IsDictionaryWithEntries() const;
    // Runs a command of the table as its menu item would: only when it is enabled.
    BOOL RunCommand(UINT nID);
    // The marked entries (flag bit 7) as a new dynaset the caller owns; nullptr without an open
    // dictionary with entries. Walkers that delete through it check IsMarked() of each entry
    // right before deleting it.
    CDictRecord* GetMarkedRecordset();
    // Clears the mark of every marked entry.
    void UnmarkAll();
    // The passes that follow an open (clearing the marks, taking back the remembered entry):
    // posted, so they run once the first page is painted.
    // The entry count is asked too, so the first jump to the end has it at hand.
    enum { kAfterOpenUnmark = 1, kAfterOpenRestore = 2, kAfterOpenCount = 4 };
    void ScheduleAfterOpen(int nWork);
    LRESULT OnAfterOpen(WPARAM, LPARAM);

    // The remembered position (flag bit 6): set on the selected entry before a close, taken
    // back (and cleared) as the top row on the initial update.
    void RememberSelected();
    void RestoreRemembered();
    // Marking and the entry keys.
    void MarkSelected();
    void MarkRows(int nFirstRow, int nLastRow);
    void ToggleSelectedFlag(WORD wFlagBit);
    void ToggleCaret();
    void TrimAllEnglish();
    // Delete Marked Entries (Shift+Delete; the menu passes TRUE).
    void DeleteMarked(BOOL bAsk);

    // The format check after an open and the update offer of the orders and date columns.
    void PromptFormatUpdate();
    // After a dictionary was opened: the selection on the top row, the list from its first
    // entry, the marks cleared (when the option says so, after the first paint), the format check.
    void ShowOpenedDictionary();
    // Rewrites the current entry of rs: Edit, the change, Update; on a database error the edit
    // is cancelled and FALSE returned.
    static BOOL WriteEntry(CDictRecord* rs, const std::function<void()>& change);

    // State a command family keeps in the view, made on first use and gone with the view.
    template <class T>
    T& Extension() {
        auto& slot = m_extensions[std::type_index(typeid(T))];
        if (!slot) slot = std::make_shared<T>();
        return *static_cast<T*>(slot.get());
    }

    // ---- the commands of the view ----
    void OnFileNew();
    void OnFileOpen();
    void OnFileClose();
    void OnEditMarkEntry();
    void OnEditMarkAll();
    void OnEditUnmarkAll();
    void OnEditUnmarkOnOpen();
    void OnUpdateEditUnmarkOnOpen(CCmdUI* pCmdUI);
    void OnEditSetBookmark();
    void OnEditGotoBookmark();
    void OnToolsEntryCount();
    void OnToolsCheckFormatOnOpen();
    void OnUpdateToolsCheckFormatOnOpen(CCmdUI* pCmdUI);
    void OnToolsSpellChecker();
    void OnUpdateToolsSpellChecker(CCmdUI* pCmdUI);
    void OnToolsSpellConfirm();
    void OnUpdateToolsSpellConfirm(CCmdUI* pCmdUI);
    void OnViewAutoPageDown();
    void OnUpdateViewAutoPageDown(CCmdUI* pCmdUI);
    void OnViewHeader();
    void OnUpdateViewHeader(CCmdUI* pCmdUI);
    void OnViewEntryNumbers();
    void OnUpdateViewEntryNumbers(CCmdUI* pCmdUI);
    void OnViewTranCount();
    void OnUpdateViewTranCount(CCmdUI* pCmdUI);
    void OnViewModified();
    void OnUpdateViewModified(CCmdUI* pCmdUI);
    void OnViewCreated();
    void OnUpdateViewCreated(CCmdUI* pCmdUI);
    void OnViewTranslated();
    void OnUpdateViewTranslated(CCmdUI* pCmdUI);
    void OnOrder(UINT nID);
    void OnUpdateOrder(CCmdUI* pCmdUI);
    void OnViewFont();
    void OnViewStenoLayout();
    void OnViewProofread();
    void OnUpdateViewProofread(CCmdUI* pCmdUI);
    void OnHelpKeyboard();
    void OnEditAddEntry() { Add(); }
    void OnEditModifyEntry() { Edit(); }
    void OnEditDeleteEntry() { Delete(TRUE); }
    void OnEditDeleteMarked() { DeleteMarked(TRUE); }
    void OnOpenOnly() {}

    // The index of an order command; nullptr for another id.
    static const char* OrderIndexOf(UINT nID);
    // Makes the order's index current and goes to the first entry; an older dictionary without
    // the index is offered the format update instead.
    void ApplyOrder(UINT nID);

    // ---- members (names of the grid base: m_varTop is the top row's bookmark, m_nTopRow its
    // entry number, m_nSel the selected row, m_nRowsPerPage the whole rows below the header) ----
    CDictionary m_historyDictionary;
    BOOL m_bSpecialDownScrolling = FALSE;
    BOOL m_bConfirmDelete = TRUE;
    CRect m_rcHeaderSteno;
    CRect m_rcHeaderEnglish;
    CRect m_rcHeaderCount;
    CRect m_rcHeaderModified;
    CRect m_rcHeaderCreated;
    CRect m_rcHeaderTranslated;
    BOOL m_bShowTranCount = FALSE;
    BOOL m_bCheckFormatOnOpen = TRUE;
    BOOL m_bShowDate = FALSE;
    BOOL m_bShowCreatedDate = FALSE;
    BOOL m_bShowTranslatedDate = FALSE;
    BOOL m_bShowEntryNumbers = FALSE;
    short m_nStenoLayout = 0;
    int m_nSearchKind = 0;
    BOOL m_bUnmarkAllOnOpen = TRUE;
    UINT_PTR m_nProofreadTimer = 0;
    int m_nProofreadDuration = 1000;

    // ---- compact and format update (care/) ----
    // Closes the dictionary, waits while another program holds its file (the user tries again
    // or cancels) and reopens it; TRUE when the file is free for the update. A failed reopen
    // is reported and gives FALSE.
    BOOL PrepareFormatUpdate(CGlossaristDoc* pDoc);

    // ---- search and replace (search/) ----
    // The search state, kept for the life of the view (m_nStenoLayout and m_nSearchKind above:
    // 0 none, 1 English, 2 steno, 3 partial steno, 4 advanced steno, 5 flags).
    WORD m_wSearchFlags = 0;
    COleVariant m_varSearchPos;
    CString m_strSearchEnglish;
    int m_bSearchCase = 0;
    int m_bSearchWholeWords = 0;
    int m_nSearchDirection = 1;  // 0 Up, 1 Down
    CSteno m_stenoSearch;
    CSteno m_stenoWith;
    CSteno m_stenoWithout;
    int m_bSearchFromPos = 0;
    void OnGotoEnglish();
    void OnGotoSteno();
    void OnSearchEnglish();
    void OnSearchSteno();
    void OnSearchPartialSteno();
    void OnSearchAdvancedSteno();
    void OnSearchFlags();
    void OnSearchNext();
    void OnReplaceEnglish();
    void OnReplaceSteno();
    void OnReplacePartialSteno();
    // The entry the recordset stands on becomes the top and selected row, the scroll box goes
    // to the middle and the list is repainted; nEntry is the entry's number.
    void ShowEntryAtTop(long nEntry);
    // The top row's number again for the top entry (after the order changed under it).
    void RenumberTopRow();
    // The message line of the frame that owns the view.
    void SetStatusText(LPCTSTR lpszText);

    // ---- rapid building (build/) ----
    // Tools > R-LIFT, with Shadow/Drops, Steno Source.
    void OnRapidBuild();
    void OnRapidBuildShadows();
    void OnRapidBuildSource();
    // 1 with the writer source open (a running one is reused); 0 when it cannot be made or
    // opened (the reason is shown), or when it had ended and the user did not start it again.
    int OpenRapidBuildSource();
    // Timer 2000: every queued stroke; control strokes become keys for this program's focused
    // widget, the others go to the active window as WM_USER+200. A source that has ended (the
    // writer's line was lost) is closed, told once and offered to start again.
    void PollRapidBuildSource();
    void OnRapidBuildSourceEnded();
    // The view goes: the timer stops, the source closes.
    void CloseRapidBuildSource();
    static constexpr UINT_PTR kRapidBuildTimer = 2000;
    CStenoStreamManager m_streamManager;
    CStenoStream* m_pRapidBuildStream = nullptr;
    BOOL m_bRapidBuildTimer = FALSE;
    BOOL m_bPollingRapidBuild = FALSE;
    int m_nTranslationTimer = rapid::ReadTranslationTimer();
    CString m_strNextField, m_strPrevField, m_strMoveDown, m_strMoveUp, m_strEnter, m_strBackspace;

    // ---- the web page (web/) ----
    // Help > Make Web Page: the page first, then its style sheet when it is missing.
    void OnMakeWebPage();
    // Writes every entry of the list, in the list's order, as "<title>.html" beside the
    // dictionary and opens it with the desktop; FALSE when no page was written.
    BOOL ExportHtml();
    // Writes "CSS\Corvana.css" beside the dictionary unless it exists.
    BOOL ExportHtmlStyleSheet();

    // ---- printing the list (print/) ----
    BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
    void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
    void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;
    void OnPrintOptions();
    // The typed entry numbers and ranges ("1,3,5-12") hold the 1-based entry number.
    static BOOL MatchEntryRanges(const CString& strRanges, long nNumber);
    BOOL IsInPrintRange();
    void FirstPrintEntry();
    void NextPrintEntry();
    void SkipPrintEntries(int n);
    // The selection of Print Options again (after a dictionary was opened or reopened).
    void ResetPrintOptions();
    // Closes the selection recordset before its dictionary closes.
    void ReleasePrintSet();
    // Makes the criteria's selection recordset anew; FALSE on a database error.
    BOOL MakePrintSelection();

    int m_nPrintLines = 0;
    int m_nPrintRowHeight = 0;
    CFont* m_pOldPrintFont = nullptr;
    CDictRecord* m_pPrintSet = nullptr;
    BOOL m_bPrintConflicts = FALSE;
    BOOL m_bPrintAttachLetters = FALSE;
    BOOL m_bPrintAttachNumbers = FALSE;
    BOOL m_bPrintCapitalize = FALSE;
    BOOL m_bPrintDoubleLast = FALSE;
    BOOL m_bPrintOrEnding = FALSE;
    BOOL m_bPrintPrefix = FALSE;
    BOOL m_bPrintProperName = FALSE;
    BOOL m_bPrintSuffix = FALSE;
    CString m_strPrintContaining;
    CString m_strPrintTo;
    CString m_strPrintFrom;
    int m_nPrintMode = 0;
    CString m_strPrintRanges;
    // m_pPrintSet is a selection recordset of its own (closed and deleted with the selection).
    BOOL m_bPrintSetOwned = FALSE;

protected:
    DECLARE_MESSAGE_MAP()

private:
    // Column edges of the last layout (client x), from the list font's widths.
    struct Columns {
        int numLeft = 0, numRight = 0;
        int stenoLeft = 0, stenoRight = 0;
        int englishLeft = 0, englishRight = 0;
        int flagsLeft = 0, flagsRight = 0;
        int countLeft = 0, countRight = 0;
        int modifiedLeft = 0, modifiedRight = 0;
        int createdLeft = 0, createdRight = 0;
        int translatedLeft = 0, translatedRight = 0;
        int numWidth = 0, stenoWidth = 0, englishWidth = 0;
    };
    void LayoutColumns(CDC* pDC);
    void DrawOrderIcon(CDC* pDC, const CRect& label, int textWidth, BOOL bDescending);
    void ReadOptions();
    void MakeListFont(const LOGFONT& lf);
    void WriteOption(LPCTSTR lpszEntry, int nValue);
    BOOL HasCommandHandler(UINT nID);
    BOOL RuleHolds(EGlossaristRule rule) const;
    // Clears the recordset the grid shows and the document's view of it.
    void TakeRecordset();
    // Asks the string's question; TRUE when the user said Yes and the update probe succeeded.
    BOOL OfferFormatUpdate(UINT nMessageID);
    void StopProofread();
    void ProofreadTick();
    void OpenHistoryDictionary();
    // One walk over the entries with the marked or the remembered bit.
    void AfterOpenPass(BOOL bUnmark, BOOL bRestore);
    void TakeRemembered(const std::vector<COleVariant>& candidates);

    Columns m_cols;
    int m_nAfterOpen = 0;
    std::unordered_map<std::type_index, std::shared_ptr<void>> m_extensions;
};
