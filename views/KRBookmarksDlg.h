// "Bookmarks": the bookmarks of a transcript, newest first, with a few lines of text around the
// selected one, deleting, printing the list (with or without those lines), the document's
// bookmark history switch, and Go To, which hands the chosen position back to the caller.
#pragma once

#include "afxwin.h"
#include "model/DocPosition.h"
#include "ui/controls.h"
#include "ui/dialog.h"

class CTranscriptDoc;

// The dialog carries its own template (243 "Bookmarks"), not registered by id.
constexpr UINT IDD_TESS_BOOKMARKS = 243;
constexpr int IDC_TESS_BMK_GRID = 1260;
constexpr int IDC_TESS_BMK_DELETE = 1219;
constexpr int IDC_TESS_BMK_PRINT = 1364;
constexpr int IDC_TESS_BMK_PREVIEW = 1479;
constexpr int IDC_TESS_BMK_ENABLE_PREVIEW = 1480;
constexpr int IDC_TESS_BMK_PRINT_PREVIEW = 1481;
constexpr int IDC_TESS_BMK_LINES = 1482;
constexpr int IDC_TESS_BMK_LINES_SPIN = 1483;
constexpr int IDC_TESS_BMK_KEEP_HISTORY = 13796;

class CKRBookmarksDlg : public CDialog
{
public:
    CKRBookmarksDlg(CTranscriptDoc* pDoc, CWnd* pParent = nullptr);

    void AddBookmark(int nID, CDocPosition pos, CString strDescription);
    // Page -1 when the id was never added.
    CDocPosition GetBookmarkPosition(int nID) const;

    CDocPosition m_posGoTo;
    CEdit m_ctlPreview;
    CEdit m_ctlLinesCount;
    CSpinButtonCtrl m_ctlLinesSpin;
    CButton m_btnPrintPreview;
    CButton m_btnEnablePreview;
    // The grid: row r (from 1) is list item r - 1; row 0 is the header (no row chosen).
    CListCtrl m_grid;
    CButton m_btnKeepHistory;
    CTranscriptDoc* m_pDoc;
    CArray<CDocPosition, CDocPosition> m_arrPositions;
    CUIntArray m_arrIDs;
    CStringArray m_arrDescriptions;
    int m_nLinesCount = 1;
    int m_bPreviewEnabled = 1;
    int m_bPrintPreview = 1;
    int m_bKeepHistory = 0;
    CString m_strPreview;
    // Where the bookmarked line starts in m_strPreview, and its length (-1: none shown).
    int m_nPreviewLineStart = -1;
    int m_nPreviewLineLength = 0;

    // The grid's current row (0: none) and the text of a cell.
    int GetCurrentRow() const;
    CString GetCell(int nRow, int nCol) const;

    void OnButtonDelete();
    void OnButtonPrint();
    // Prints the list on a started printer context (the document is started and ended here).
    void PrintList(CDC* pDC);
    // Steps the lines count by nDelta (kept to 1..30) and rebuilds the preview.
    void ChangeLinesCount(int nDelta);
    void OnLinesCountEdited();
    void OnEnableTextPreview();
    void OnPrintBookmarkPreview();
    void OnBnClickedCheckKeepHistory();
    void OnSelChangeMsflexgridBookmark();
    void OnOK() override;
    void OnCancel() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    // The text of the line offset lines from pos (crossing pages); 0 when there is none.
    int GetText(CDocPosition pos, int nOffset, CString& text);

    DECLARE_MESSAGE_MAP()

private:
    CDocPosition RowPosition(int nRow) const;
    void WriteProfile();
    void ShowLinesCount();
    bool m_bShowingCount = false;
};
