// The base view of a transcript: draws one line at a zoom factor through a device context
// (fonts, colours, tabs, centring, bird cages, the franc sign, redaction blocks, background
// runs, caret and selection), relates the screen to the document (line heights, hit test,
// scrolling, typing font) and holds the print job's state for the printing code.
#pragma once

#include "afxwin.h"
#include "model/DocPosition.h"
#include "model/TessChar.h"
#include "model/TessFont.h"
#include "model/TessPageProp.h"
#include "model/TessParaProp.h"
#include "model/TessStringGroup.h"
#include "model/TranscriptDoc.h"
#include "layout/PrintedRows.h"

#include <vector>

class CTranscriptIndexer;
struct CPrintInfo;

// View hint: the bookmark pane repaints.
constexpr LPARAM TESS_HINT_BOOKMARK_VIEW = 1030;

// What the view asks of the application's main window: bookmark mode and the colour of the
// current bookmark group. The library's view frame implements it; without it there is no
// bookmark mode.
class ITranscriptViewHost
{
public:
    virtual ~ITranscriptViewHost() = default;
    virtual int IsBookmarkMode() const = 0;
    virtual COLORREF GetBookmarkGroupColor() const = 0;
    // A print job is running (its sheets would otherwise repaint the bookmark pane); the pane
    // comes back when the job ends.
    virtual void SuspendBookmarkView() {}
    virtual void RestoreBookmarkView() {}
};

// The page ranges of a print job (tagPAGERANGE of the document model: first and last page as
// typed; a first page above the last prints nothing).
using CPageRangeArray = CArray<tagPAGERANGE, const tagPAGERANGE&>;

// Where a walk through the index's words stands: the next word to take, the word being printed
// with how far into its text (-1: all of it printed) and its places (-1: none left) the rows
// went, the word printed last (its letter heading) and a word moved on to the next column with
// its heading.
struct TessIndexWalk
{
    size_t nNext = 0;
    size_t nOpen = 0;
    int nWordAt = -1;
    int nPlacesAt = -1;
    CString strLastWord;
    CString strCarryWord;
};

class CTranscriptView : public CView
{
    DECLARE_DYNCREATE(CTranscriptView)
public:
    CTranscriptView();
    ~CTranscriptView() override;
    CTranscriptView(const CTranscriptView&) = delete;
    CTranscriptView& operator=(const CTranscriptView&) = delete;

    CTranscriptDoc* GetDocument() const { return static_cast<CTranscriptDoc*>(m_pDocument); }

    // Framework overrides. OnPrepareDC applies the base handling, then MM_TWIPS, baseline text
    // alignment and a transparent background, which every drawing step assumes.
    void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;
    // Resets the per-paint drawing state; the derived view draws the lines.
    void OnDraw(CDC* pDC) override;
    BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
    void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;
    void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override;

    // Navigation.
    virtual void ScrollIntoView(CDocPosition pos, int nFlag);
    virtual int IsScrollLock();
    virtual void DoCaretPageDown() {}
    virtual void DoCaretPageUp() {}

    // Drawing.
    // The x (page left edge = 0) where the first nCount visible characters of pos's line end
    // (nCount -1: the whole line); bTrimBreaks leaves trailing break characters but "-" out.
    virtual int GetScaledExtentLength(CDC* pDC, CDocPosition pos, int nCount, int bTrimBreaks);
    // Draws pos's line; x is the line's x origin and rect.bottom its baseline.
    virtual void DrawScaledLine(CDC* pDC, CDocPosition pos, CRect rect, int x);
    // The same for the printer: no zoom, caret, selection or background runs.
    virtual void DrawPrintedLine(CDC* pDC, CDocPosition pos, CRect rect, int x);
    // A printed line wider than its page continues on the rows after it: text columns
    // [nFrom, nTo) of the line, its first character at nStartX (x from the page's left edge, as
    // DrawPrintedLine places a line). A row of a line that fits is the whole line.
    using PrintedRow = TessPrintedRow;
    // The rows pos's line prints on, measured on pDC as it prints: breaks after a word (a word
    // longer than a row breaks where the row ends); continuation rows start at the paragraph's
    // hanging indent, each row of a centred paragraph is centred.
    std::vector<PrintedRow> GetPrintedRows(CDC* pDC, CDocPosition pos);
    // One of those rows, placed as DrawPrintedLine places the line; the bird cage text beside
    // the line stands on its first row.
    void DrawPrintedRow(CDC* pDC, CDocPosition pos, CRect rect, int x, const PrintedRow& row);
    virtual void InitDrawScaledLine(CDC* pDC, CDocPosition& pos);
    virtual void ChangeScaledDrawingFont(CDC* pDC, int x, int y, BYTE byFontID);
    virtual int GetScaledCaretHeight(CDC* pDC);
    virtual int GetScaledCaretWidth();
    virtual int ShouldDrawCaret(CDocPosition& pos);
    virtual void DrawScaledCaret(CDC* pDC, CDocPosition& pos, int x, int y);
    // The next visible character of the line (0 at its end), with the drawing state brought
    // up to date for it.
    virtual char GetNextCharToDraw(CDC* pDC, CDocPosition& pos, int x, int y);
    virtual int OverrideDrawingColor(COLORREF& cr);
    virtual int OverrideDrawingBackground(COLORREF& cr);

    // The print loop (views/print/TranscriptPrint.cpp): any list of pages and ranges, the print
    // kinds (m_nPrintKind), duplex halves and copies made by the loop itself. A deriving view
    // routes its print commands here after setting m_nPrintKind.
    void OnFilePrint();
    // Appends the ranges of a page list ("2-4,7") to pRanges, then BuildLogicalPageArray.
    void ParseRange(CString strRange, CPageRangeArray* pRanges, CPrintInfo* pInfo);
    // For the multi-up kinds 1, 3 and 5 (not in preview): the pages of pRanges in the order
    // typed into m_arrLogicalPages, and pRanges becomes the one range of sheets (1, sheets).
    void BuildLogicalPageArray(CPageRangeArray* pRanges, CPrintInfo* pInfo);
    // One sheet of the current kind; pAttribDC is the printer's context, used for measuring.
    void OnPrintContent(CDC* pDC, CPrintInfo* pInfo, CDC* pAttribDC);
    // Logical pages on a sheet for a multi-up kind (4 for kind 1, 2 for kinds 3 and 5, else 1).
    int GetLogicalPagesPerSheet() const;
    // Lays pDoc (the view's document when null) out into pages that hold their lines as they
    // print on the current printer, rows that continue a long line counted (TessFitPagesToStyles);
    // the view's positions stay on their lines. The number of pages added.
    int FitPagesToPrintedRows(CTranscriptDoc* pDoc = nullptr);
    // Breaks every line of pDoc that is wider than its printed line into lines of its paragraph
    // at its printed rows (measured on the current printer), as a transcript's paragraphs are
    // laid out; the text stays the same character for character. The number of lines added.
    int BreakLinesAtPrintedRows(CTranscriptDoc* pDoc);

    // Sheet layouts that OnPrintContent dispatches to: the reduced (kind 1), landscaped reduced
    // (kind 5) and note (kind 3) sheets, and one word index page (kinds 2 and 8; with bSkip set
    // the page's words are walked without drawing).
    void PrintReducedPage(CDC* pDC, CPrintInfo* pInfo, CDC* pAttribDC);
    void PrintLanReducedPage(CDC* pDC, CPrintInfo* pInfo, CDC* pAttribDC);
    void PrintMargentPage(CDC* pDC, CPrintInfo* pInfo, CDC* pAttribDC);
    void PrintIndexPage(CDC* pDC, CPrintInfo* pInfo, CDC* pAttribDC, int bSkip);
    // The index's words with their places read into the view for a print job, its walk at the
    // start; FALSE when the index holds no word.
    BOOL BeginIndexWalk();
    // The index pages the words take on pAttribDC's paper (each page's start is kept, so that
    // any page prints or previews without walking the pages before it again).
    int CountIndexPages(CDC* pAttribDC);

    // The user watermark (views/print/Watermark.cpp), drawn behind every printed sheet.
    void SaveUserWatermarkSettings();
    void PrintWatermark(CDC* pDC, CDC* pAttribDC);
    void PrintUserWatermark(CDC* pDC, CDC* pAttribDC);
    // The watermark font for pDC's printable width, smaller where the text would not fit the
    // sheet; nonzero on success.
    int CreateUserWatermarkFont(CDC* pDC, CFont& font);
    // Where the text goes (twips, y upwards); the watermark font must be selected into pDC.
    CRect GetUserWatermarkRect(CDC* pDC, CDC* pAttribDC);
    // The watermark settings dialog; OK stores and saves the settings.
    void OnFileWatermark();

    // Print slots, filled by the printing code and the derived view.
    virtual void PrintTranscriptPage(CDC* /*pDC*/, CPrintInfo* /*pInfo*/, CDC* /*pAttribDC*/) {}
    virtual void PrintLogicalReducedPage(CDC* /*pDC*/, int /*nCell*/, CDC* /*pAttribDC*/, int, int) {}
    virtual void PrintContextPage(CDC* /*pDC*/, CPrintInfo* /*pInfo*/, CDC* /*pAttribDC*/) {}

    // Reduced (four pages a sheet), landscaped (two a landscape sheet) and note layouts
    // (layout/ReducedLayout.cpp). Lengths are twips, y negative downwards from the printable
    // area's top left. The sheet printers declared above are in the same file.
    void PrintMargentLines(CDC* pDC, CPrintInfo* pInfo, CDC* pAttribDC, int nCell, int bFront);
    // Cell nCell (1-4 quarters, 5-6 halves of a landscape sheet) of the printer's page.
    void GetReducedPageDimensions(CDC* pAttribDC, int nCell, int bFront, CRect& rect, CSize& sizePage,
                                  int& nLeftMargin, int& nRightMargin);
    // One line in the reduced font: rect.bottom is the baseline, x0 the text's left edge, nWidth
    // the width the page's text is reduced to.
    void DrawReducedLine(CDC* pDC, CDocPosition pos, CRect rect, int x0, int nWidth);
    // The rows a line takes in the reduced font within nWidth (x from x0), and one of them drawn
    // as DrawReducedLine draws the line; a line in a bird cage ends before the cage's text.
    std::vector<PrintedRow> GetReducedRows(CDC* pDC, CDocPosition pos, int nWidth);
    void DrawReducedRow(CDC* pDC, CDocPosition pos, CRect rect, int x0, int nWidth, const PrintedRow& row);
    int GetReducedCutOff(CDocPosition pos, int nWidth);
    // The reduced font as drawn: m_nReducedFontID at m_nReducedScale percent, one point smaller
    // with bSmaller.
    CTessFont GetReducedFont(int bSmaller);
    int GetReducedExtentLength(CDC* pDC, CString strText, int bSmaller);
    CSize GetReducedExtentSize(CDC* pDC, const char* pszText, int nLength, int bSmaller);
    CSize GetReducedExtentSize(CDC* pDC, CString strText, int bSmaller);
    int GetNextReducedTab(CTessParaProp style, int x, int nWidth, int nPageWidth);
    void PrintHeader(CDC* pDC, int x, int y, int nTextLength, CTessStringGroup lines, int nAlignOffset,
                     short nParaPropID);
    // The height the lines take when PrintReducedHeader prints them (twips).
    int MeasureReducedHeader(CDC* pDC, CTessStringGroup lines, int nTextLength, int nParaPropID, int bCenter);
    void PrintReducedHeader(CDC* pDC, int x, int y, CTessStringGroup lines, int nTextLength, int nParaPropID,
                            int bCenter);
    void DrawPageBorder(CDC* pDC, CTessPageProp page, int bGutter, int nGutter, CPoint ptOrigin);
    // The reduced font of choice nIndex for print kind nKind (1, 3 or 5) into the document's font
    // table and m_nReducedFontID; FALSE (the default font kept) for an index outside the table.
    BOOL SetReducedFont(int nKind, int nIndex);
    // 1 for a front sheet: always unless duplex printing is allowed and the sheet is even.
    int IsReducedFrontSheet(UINT nSheet) const;
    // Commands of the multi-up layouts: the reduced print settings dialog, then print or preview.
    void OnPrintReduced();
    void OnPreviewReduced();
    void OnPrintLanReduced();
    void OnPreviewLanReduced();
    void OnPrintMargent();
    void OnPreviewMargent();

    // Word index printing (index/IndexPrint.cpp, which also holds PrintIndexPage).
    // Adds a transcript file to the view's index: the first into the empty view's document,
    // the others through a document of their own. A file that does not open is skipped.
    void IndexTranscript(CString strPath);
    // The printed number of the document's last page, as the index numbering continues it.
    int CalcLastTranscriptPage();
    // Index commands: "Create Index", then print (kind 2), preview, or print the transcript and
    // then its index (kind 8). Nothing happens for an empty document.
    void OnPrintIndex();
    void OnPreviewIndex();
    void OnPrintTranscriptAndIndex();
    // Prints the index built by IndexTranscript calls (the argument is not used).
    void PrintMultiIndex(int nUnused);

    // Zoom: v * m_nZoom / 100 rounded to nearest, v itself while printing.
    int ScaleNumber(int v) const;
    void ScaleFont(CTessFont& font) const;
    int GetHeaderHeight() const { return m_nHeaderHeight; }
    int IsSelection() const;
    int GetDrawFrancSymbol() const { return m_bDrawFrancSymbol; }
    void SetDrawFrancSymbol(int bDraw);
    // Half the room a centred line leaves between its text and its cut-off.
    int GetScaledSpaceToCenter(CDocPosition pos, CDC* pDC);
    void InitDrawing();
    void ReadUserWatermarkSettings();
    void InitDrawingRedaction(CDocPosition pos);
    void UpdateBookmarkView();

    // Navigation helpers.
    int GetScaledLineHeight(CDocPosition& pos);
    // The height of one half line (row) of page nPage at the zoom; 0 for a page style without room.
    int GetScaledRowHeight(int nPage);
    // The position under a client point (device units); out unchanged without a context.
    void PointToScaledDocPos(CPoint point, CDocPosition& out);
    // The same on a context prepared by OnPrepareDC.
    void PointToScaledDocPos(CDC* pDC, CPoint point, CDocPosition& out);
    // The scrolling of ScrollIntoView on a prepared context whose client area is rectClient
    // (device units); repaints nothing.
    void ScrollPositionIntoView(CDC* pDC, const CRect& rectClient, CDocPosition pos);
    void CalcCurrentFont();
    void OnChangeCaretSize();

    // Focus (exported for a derived view's own message map).
    void OnSetFocus(CWnd* pOldWnd) override;
    void OnKillFocus(CWnd* pNewWnd) override;

    // The system caret placed by DrawScaledCaret, device units (showing it is the derived view's).
    CRect GetCaretRect() const { return m_rectCaret; }

    // Fields (the derived view reads and writes them directly).
    CDocPosition m_posCaret;
    CDocPosition m_posSelStart;
    CDocPosition m_posSelEnd;
    CDocPosition m_posTop;
    CDocPosition m_posBottom;
    CDocPosition m_posBookmarkStart;
    CDocPosition m_posBookmarkEnd;
    int m_nIndexPageOffset = 0;
    CArray<int, int> m_arrLogicalPages;
    int m_nPrintKind = 0;
    int m_nLogicalPage = 0;
    int m_nDuplexMode = 0;
    int m_bPrintDirect = 0;
    int m_nRangeTo = 0;
    int m_nRangeFrom = 0;
    // The pages the job's page list may name (index kinds: counted before the dialog).
    int m_nJobPages = 0;
    CTranscriptIndexer* m_pIndexer = nullptr;
    // Index printing: the words with their places ("(page:line)" each), where the walk stands,
    // where each index page laid out so far starts, and whether the last page is among them.
    std::vector<std::pair<CString, CString>> m_indexWords;
    TessIndexWalk m_indexWalk;
    std::vector<TessIndexWalk> m_indexPageStarts;
    bool m_bIndexPagesComplete = false;
    CString m_strWatermarkText;
    int m_bPrintWatermark = 0;
    int m_nWatermarkShade = 0;
    int m_nWatermarkSize = 0;
    int m_nWatermarkOrientation = 0;
    int m_bUseTranFooter = 0;
    int m_bNoteLines = 1;
    int m_bNoteComments = 1;
    int m_nLastTranscriptPage = 0;
    int m_bColor = 1;
    BYTE m_nReducedFontID = 0;
    // A logical page whose rows would not fit its cell prints in a smaller reduced font.
    int m_nReducedScale = 100;
    static constexpr int DrawBufSize = 501;
    char m_szDrawBuf[DrawBufSize + 1] = {};
    int m_nZoom = 100;
    int m_nHScroll = 0;
    int m_nHScrollMax = 0;
    int m_nHeaderHeight = 0;
    BYTE m_nCurFontID = 0;
    int m_bMultiIndex = 0;
    int m_nCaretWidth = 29;
    int m_nDrawBufCount = 0;
    int m_nDrawX = 0;
    int m_nLineStartX = 0;
    CTessFont m_fontDraw;
    BYTE m_nDrawFontID = 255;
    int m_nCellWidth = 0;
    int m_bHasFocus = 0;
    int m_bInBirdCage = 0;
    int m_bInBookmarkSel = 0;
    int m_bBookmarkMode = 0;
    int m_bInMarking = 0;
    CDocPosition m_posMarkStart;
    CDocPosition m_posMarkEnd;
    COLORREF m_crMarking = 0x00FFFF00;
    int m_bPrinting = 0;
    int m_bInRedaction = 0;
    int m_bInHighlight = 0;
    COLORREF m_crHighlight = 0x00FF0000;
    CDocPosition m_posHighStart;
    CDocPosition m_posHighEnd;
    int m_bDrawFrancSymbol = 0;

protected:
    // Flushes the run waiting in the drawing buffer at x + m_nDrawX on baseline y.
    void DrawScaledLineBuffer(CDC* pDC, int x, int y);
    void DrawScaledChars(CDC* pDC, CDocPosition& pos, int x, int y);
    void DrawScaledTab(CDC* pDC, CDocPosition& pos, int x, int y);
    void DrawScaledBirdcage(CDC* pDC, CDocPosition& pos, int x, int y);
    void DrawScaledBookmarkSelection(CDC* pDC, CDocPosition& pos, int x, int y);
    void DrawScaledMarking(CDC* pDC, CDocPosition& pos, int x, int y);
    void DrawScaledHighlight(CDC* pDC, CDocPosition& pos, int x, int y);
    void ChangeDrawingRedaction(CDC* pDC, CDocPosition& pos, int x, int y);
    void DrawScaledFrancSymbol(CDC* pDC, int x, int y);
    void AppendToDrawingBuffer(CDC* pDC, int x, int y, char c);
    void SetScaledDrawingFont(CDC* pDC, BYTE byFontID);
    void RemoveInvalidCharsFromScaledLineBuffer();
    int GetNextScaledTab(const CTessParaProp& style, int x) const;
    void InvertScaledSelection(CDC* pDC, CDocPosition& pos, int x, CRect rect);

private:
    // The index page a sheet of the job holds (the transcript's pages come first in kind 8).
    int IndexPageOfSheet(UINT nSheet) const;
    // Brings the index walk to the start of index page nPage (1 on), laying out the pages not
    // yet laid out on pAttribDC; past the last page nothing is left to print.
    void SeekIndexPage(int nPage, CDC* pAttribDC);
    // One index page from the walk's place (drawn when bDraw, measured on pDC); TRUE while
    // words are left after it.
    BOOL LayIndexPage(CDC* pDC, CDC* pAttribDC, UINT nCurPage, bool bDraw);

    // One range state (bookmark selection, marking, highlight) at pos: flush on a change.
    void ChangeRangeState(CDC* pDC, CDocPosition& pos, int x, int y, const CDocPosition& start,
                          const CDocPosition& end, int& bInside);
    // Draws the wide or 8-bit text of a flush with the colour and background overrides.
    void FlushText(CDC* pDC, int x, int y, const char* pszText, int nCount, const WCHAR* pszWide);

    CRect m_rectCaret;
    // The row DrawPrintedRow draws (m_nRowTo < 0: the whole line as DrawScaledLine lays it out).
    int m_nRowFrom = 0;
    int m_nRowTo = -1;
    int m_nRowStartX = 0;
    // The character the line iterator hands out (a character made afresh takes a clock reading).
    CTessChar m_charScratch;
};
