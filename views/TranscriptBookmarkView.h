// The bookmark pane beside the transcript view: each line's bookmark description next to its
// line, typed and edited in place, coloured by bookmark group. The groups (id, colour, name) are
// kept in the registry under "Software\Veltrane\Foliodesk\BmkGroups".
#pragma once

#include "afxwin.h"
#include "model/DocPosition.h"

class CTranscriptDoc;
class CTranscriptView;
class CTranscriptViewFrame;

struct CKRBookmarkGroup
{
    int nID = 0;
    COLORREF crColor = 0;
    CString strName;
};

// The registry key of the bookmark groups (under HKEY_CURRENT_USER).
constexpr const char* TESS_BMK_GROUPS_KEY = "Software\\Veltrane\\Foliodesk\\BmkGroups";
constexpr COLORREF TESS_BMK_DEFAULT_GROUP_COLOR = 0x00C8C8C8;
// The longest description the pane takes by typing.
constexpr int TESS_BMK_MAX_DESCRIPTION = 60;

// Parses a stored group: the value name as "%X", the data as up to eight hexadecimal colour
// digits followed by the name as a run of printable ASCII (space to tilde). Reads only the
// bytes given, never past them. FALSE when the name holds no hexadecimal digit.
BOOL TessParseBookmarkGroup(const char* pszValueName, const BYTE* pData, DWORD cbData, CKRBookmarkGroup& out);

class CTranscriptBookmarkView : public CView
{
    DECLARE_DYNCREATE(CTranscriptBookmarkView)
public:
    CTranscriptBookmarkView();
    ~CTranscriptBookmarkView() override;

    // Groups. LONG results are registry result codes, 0 for success.
    void LoadBookmarkGroups();
    LONG AddBookmarkGroup(CString strName, COLORREF crColor);
    void DeleteBookmarkGroup(int nID);
    LONG SetBookmarkGroupColor(int nID, COLORREF crColor);
    const CArray<CKRBookmarkGroup, const CKRBookmarkGroup&>& GetBookmarkGroups() const { return m_arrGroups; }
    int GetLastGroupID() const { return m_nLastGroupID; }

    // The colour of the current bookmark's group (group 0 without a current bookmark), or the
    // background colour when no group has that id.
    COLORREF GetCurrentBookmarkBgColor();
    void SetBookmarkCaretPos(CDocPosition pos);
    CDocPosition GetBookmarkCaretPos() const { return m_posCaret; }
    // Finds the bookmark on the caret's line and selects its text in the transcript view.
    void SetUpCurrentBookmark();
    int GetCurrentBookmark() const { return m_nCurBookmark; }
    int GetCaretCol() const { return m_nCaretCol; }

    COLORREF GetBGColor() const { return m_crBackground; }
    void SetBGColor(COLORREF cr);
    int GetFontSize() const { return m_nFontSize; }
    void SetFontSize(int n);
    int GetVSpacing() const { return m_nVSpacing; }
    void SetVSpacing(int n);

    void SetParent(CTranscriptViewFrame* pParent) { m_pParent = pParent; }
    CTranscriptViewFrame* GetParentViewFrame() const { return m_pParent; }
    CTranscriptDoc* GetDocument() const;
    CTranscriptView* GetEditWindow() const;

    // Framework overrides.
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    void OnDraw(CDC* pDC) override;
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar) override;
    void OnSetFocus(CWnd* pOldWnd) override;
    void OnKillFocus(CWnd* pNewWnd) override;

    // Draws the pane's lines on a context prepared by OnPrepareDC whose client area is
    // rectClient (device units), from x 0 as in the off-screen bitmap; answers that bitmap's
    // width in logical units. Places the caret rectangle (GetCaretRect).
    int PaintBookmarkLines(CDC* pDC, const CRect& rectClient);
    // The caret of the last paint, client device units (empty when none was placed).
    CRect GetCaretRect() const { return m_rectCaret; }
    int GetHScroll() const { return m_nHScroll; }
    int GetHScrollMax() const { return m_nHScrollMax; }
    BOOL HasPaneFocus() const { return m_bHasFocus; }

protected:
    BOOL IsExtraDrawingMode() const;

private:
    // The slot of the line's bookmark command ("K"), -1 when none.
    int FindBookmarkCommand(CDocPosition pos);
    // The description of the line's bookmark (empty when none) and its id (-1).
    CString LineDescription(CDocPosition pos, int& nID);
    // Cell width of the font of the line's first character.
    int LineCellWidth(CDocPosition pos);
    int ClientWidthLogical();
    // Width of the off-screen bitmap, logical units.
    int BitmapWidth();
    void ScrollCaretToMiddle(int w, const CString& strDescription);
    void SetHScroll(int n);
    void RepaintView();

    int m_nHScroll = 0;
    int m_nHScrollMax = 0;
    int m_nCurBookmark = -1;
    int m_nCaretCol = 0;
    CDocPosition m_posCaret;
    CTranscriptViewFrame* m_pParent = nullptr;
    CArray<CKRBookmarkGroup, const CKRBookmarkGroup&> m_arrGroups;
    int m_nLastGroupID = 0;
    COLORREF m_crBackground = 0;
    int m_nFontSize = -240;
    int m_nVSpacing = 100;
    BOOL m_bHasFocus = FALSE;
    CRect m_rectCaret;

    friend class CTranscriptViewFrame;
};
