// The self-drawn editor of a header or footer: a CTessStringGroup whose characters carry font
// ids and whose lines carry paragraph styles, wrapped to the box width the text has on the page.
// Printing constructs it without a window to measure and draw lines; without a window the word
// wrap measures with fixed metrics (CRecordingDC), so the model can be driven headless.
#pragma once

#include "afxwin.h"
#include "model/TessParaProp.h"
#include "model/TessStringGroup.h"
#include "ui/dc.h"

#include <memory>

class CTranscriptDoc;

constexpr UINT ID_TESS_FORMAT_PARAGRAPH = 32780;
constexpr UINT ID_TESS_CHANGE_FONT = 32783;
constexpr UINT ID_TESS_CARET_NEXT_WORD = 32822;
constexpr UINT ID_TESS_CARET_PREV_WORD = 32823;
constexpr UINT ID_TESS_CARET_DOWN = 32824;
constexpr UINT ID_TESS_CARET_UP = 32825;
constexpr UINT ID_TESS_CARET_LEFT = 32826;
constexpr UINT ID_TESS_CARET_RIGHT = 32827;
constexpr UINT ID_TESS_CARET_END = 32830;
constexpr UINT ID_TESS_CARET_HOME = 32831;
constexpr UINT ID_TESS_SELECT_NEXT_WORD = 32834;
constexpr UINT ID_TESS_SELECT_PREV_WORD = 32835;
constexpr UINT ID_TESS_SELECT_DOWN = 32836;
constexpr UINT ID_TESS_SELECT_UP = 32837;
constexpr UINT ID_TESS_SELECT_LEFT = 32838;
constexpr UINT ID_TESS_SELECT_RIGHT = 32839;
constexpr UINT ID_TESS_SELECT_END = 32842;
constexpr UINT ID_TESS_SELECT_HOME = 32843;
constexpr UINT ID_TESS_TOGGLE_OVERSTRIKE = 32850;
constexpr UINT ID_TESS_DELETE_NEXT_CHAR = 32851;
constexpr UINT ID_TESS_DELETE_PREV_CHAR = 32852;
constexpr UINT ID_TESS_INSERT_PAGE_BREAK = 32859;
constexpr UINT ID_TESS_INSERT_HARD_SPACE = 32881;

// What the editor asks of the application's main window before it handles a key: the view
// frame implements it (its base answers 0); the trainer's frame turns keys into the editor's
// commands. Nonzero when the frame took the message.
class ITessKeystrokeTranslator
{
public:
    virtual ~ITessKeystrokeTranslator() = default;
    virtual BOOL TranslateKeystroke(MSG* pMsg, CWnd* pTarget) = 0;
};

// The editor's window class, placed in dialog templates as a custom control.
constexpr const char* TESS_RICHEDIT_CLASS = "TessRichEditCtrl";

class CTessRichEditCtrl : public CWnd
{
    DECLARE_DYNAMIC(CTessRichEditCtrl)
public:
    CTessRichEditCtrl();
    CTessRichEditCtrl(int nTextLength, int nParaPropID);
    ~CTessRichEditCtrl() override;

    static constexpr int kPasteLimit = 1024;

    // Registers the window class "TessRichEditCtrl"; run once when the library loads.
    static int Register();
    static int bRegistered;

    void SetDoc(CTranscriptDoc* pDoc) { m_pDoc = pDoc; }
    void SetData(const CTessStringGroup& data);
    CTessStringGroup GetData() const { return m_data; }
    void SetTextLength(int nTwips);
    void SetTextHeight(int nTwips);
    void SetDefParaPropID(short nID) { m_nDefParaPropID = nID; }
    short GetDefParaPropID() const { return m_nDefParaPropID; }
    void SetTextParaPropID(short nID, int bRedraw);
    void SetLeftMargin(int nTwips) { m_nLeftMargin = nTwips < 0 ? 500 : nTwips; }
    void SetTopMargin(int nTwips) { m_nTopMargin = nTwips < 0 ? 200 : nTwips; }
    void SetUseColor(int bUseColor) { m_bUseColor = bUseColor; }

    // Editing.
    void DeleteSelection();
    void SelectAll();
    void ResetSelection() { m_nSelStartLine = m_nSelStartCol = m_nSelEndLine = m_nSelEndCol = 0; }
    int MoveCaretLeft(int bExtend);
    int MoveCaretRight(int bExtend);
    void MoveCaretUp(int bExtend);
    void MoveCaretDown(int bExtend);
    void MoveCaretHome(int bExtend);
    void MoveCaretEnd(int bExtend);
    void FormatCharacter() { OnFormatCharacter(); }
    void FormatParagraph() { OnFormatParagraph(); }
    virtual void Paste();
    virtual void Cut();
    virtual void Copy();
    // The selection as it goes to the clipboard: commands left out, every '<' as CR LF.
    CString GetSelectionText() const;
    // Clipboard text handled as typed (at most kPasteLimit bytes, up to a zero byte).
    void PasteText(const char* pszText, size_t nBytes);

    void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnInsertHardSpace();
    void OnInsertPageBreak();
    void OnDeleteNextChar();
    void OnDeletePrevChar();
    void OnToggleInsertOverstrike() { m_bOverstrike = !m_bOverstrike; }
    void OnCaretNextWord();
    void OnCaretPrevWord();
    void OnSelectNextWord();
    void OnSelectPrevWord();
    void OnFormatCharacter();
    void OnFormatParagraph();

    // The window: a child that paints itself, takes the focus and the mouse.
    BOOL Create(const RECT& rect, CWnd* pParent, UINT nID);
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnPaint() override;
    void OnSetFocus(CWnd* pOldWnd) override;
    void OnKillFocus(CWnd* pNewWnd) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnVScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar) override;
    void OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar) override;
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) override;
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnDestroy() override;
    void SetCaretFromPoint(CPoint point);
    void ScrollVert(int nAmount, int bAbsolute, int bRedraw);
    void ScrollHorz(int nAmount, int bAbsolute, int bRedraw);
    // Switches the bars on and off for the box and the text (pDC null: the window's context).
    void UpdateScrollBars(CDC* pDC);

    // Layout and drawing, in twips on a context prepared by OnPrepareDC.
    void OnPrepareDC(CDC* pDC);
    int GetLineHeight(CDC* pDC, int nLine);
    int GetLineLength(CDC* pDC, int nLine, int nCount);
    int GetTextHeight(CDC* pDC);
    void DrawLine(CDC* pDC, int nLine, int x, int y, int nXOffset, int bNoSelection);

    CBitmap m_bitmap;
    RECT m_rcBitmap;
    RECT m_rcClient;
    int m_nMaxLineHeight;
    int m_nLeftMargin;
    int m_nTopMargin;
    BYTE m_bVScroll;
    BYTE m_bHScroll;
    int m_nCaretCol;
    int m_nCaretLine;
    int m_nSelStartLine;
    int m_nSelStartCol;
    int m_nSelEndLine;
    int m_nSelEndCol;
    int m_nAnchorLine;
    int m_nAnchorCol;
    int m_bTracking;
    int m_nTextHeight;
    int m_nTextLength;
    int m_bOverstrike;
    short m_nDefParaPropID;
    int m_bUseColor;
    int m_bHasFocus;
    BYTE m_nCurFontID;
    CTranscriptDoc* m_pDoc;
    CTessStringGroup m_data;
    CRect m_rcCaret;  // device rectangle of the caret at the last paint
    bool m_bDeferWrap = false;  // a paste wraps once at its end
    int m_nVScrollPos = 0;  // twips down from the page top
    int m_nHScrollPos = 0;  // twips from the page's left edge
    bool m_bDeleteWithWindow = false;  // made by the window class: goes with its window

    int IsTextSelected() const
    {
        return m_nSelStartLine != m_nSelEndLine || m_nSelStartCol != m_nSelEndCol;
    }
    void CalcCurrentFont();
    void WordWrapData();

protected:
    void CheckSelectionOrder();
    void ExtendTo(int bExtend, int nOldLine, int nOldCol, bool bEndFollows);
    void InvalidateIfWindow();
    void ScrollToCaret(int nDirection);
    void ScrollWindowToCaret(int nDirection);
    int StartOffset(CDC* pDC, int nLine, int nXOffset);
    CTessParaProp LineStyle(int nLine);
    CTessChar CharAtCaret() const;
    bool AtTextEnd() const;

    void PostNcDestroy() override;
    static CWnd* CreateForWindowClass();

    // The context the wrap measures on: the window's, or fixed metrics without a window.
    std::unique_ptr<CDC> AcquireMeasureDC();
};
