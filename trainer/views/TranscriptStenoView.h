#pragma once
// The steno tape view: the strokes of a transcript one a line, each of the 24 keys in its own
// fixed column, drawn in twips (MM_TWIPS, y upward). This part holds what the main frame uses to
// lay the steno columns out: the view font, the key column widths and fitting the font to a width.
#include "afxwin.h"
#include "model/TranscriptDoc.h"

class CTranscriptStenoView : public CView
{
    DECLARE_DYNCREATE(CTranscriptStenoView)
public:
    CTranscriptStenoView();
    ~CTranscriptStenoView() override;

    CTranscriptDoc* GetDocument() const { return static_cast<CTranscriptDoc*>(m_pDocument); }

    void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;
    void OnDraw(CDC* pDC) override;

    // The spaced text of every key but the number bar, in the view's layout.
    CString GetKeyRow() const;
    // The device width of the steno column (the key row in the view font, plus 15 pixels);
    // 230 without a window.
    int CalcStenoColumnWidth();
    // Chooses the font height whose key row fills nWidth pixels less the margin; returns the
    // resulting device column width.
    int FitFontToWidth(int nWidth);
    int GetStenoColumnWidth() const { return m_nStenoColumnWidthDevice; }
    int GetStenoColumnWidthLogical() const { return m_nStenoColumnWidth; }
    int GetKeyCharWidth() const { return m_nKeyCharWidth; }

    int GetFontSize() const { return m_nFontHeight; }
    void SetFontSize(int nHeight) { m_nFontHeight = nHeight; }
    int GetVSpacing() const { return m_nVSpacing; }
    void SetVSpacing(int nSpacing) { m_nVSpacing = nSpacing; }
    CString GetFontName() const { return m_strFontFace; }
    int IsFontBold() const { return m_nFontWeight > 400; }
    // Weight 800 or 400, saved as "StenoWindow"/"FontWeight"; the face as "StenoWindow"/"Font".
    void SetFontBold(int bBold);
    void SetFontName(const CString& strFace);
    // The raw steno column, saved as "GeneralOptions"/"ShowRawSteno".
    int GetShowRawSteno() const { return m_bShowRawSteno; }
    void SetShowRawSteno(int bShow);

    void SetShowTimeHeader(int bShow) { m_bShowTimeHeader = bShow; }
    int GetShowTimeHeader() const { return m_bShowTimeHeader; }
    // Recorded for the frame: the stroke index and the shown flag.
    void SetShownState(int nIndex, int bShown)
    {
        m_nShownIndex = nIndex;
        m_bShownState = bShown;
    }
    int GetShownIndex() const { return m_nShownIndex; }

    // The view's own shown flag, which the frame sets together with its own.
    int m_bShown = 0;

protected:
    // The widest single character of the key row in the font selected into pDC.
    int GetKeyCharWidth(CDC* pDC) const;
    void MakeViewFont(CFont& font, int nHeight) const;

    int m_nFirstLine = 0;
    int m_nSelStart = 0;
    int m_nSelEnd = -1;
    int m_nCurrent = 0;
    int m_nShownIndex = 0;
    int m_bShownState = 0;
    int m_nFontHeight = -240;
    int m_nVSpacing = 500;
    int m_nFontWeight = 400;
    int m_nKeyCharWidth = 0;
    int m_nStenoColumnWidth = 230;
    int m_nStenoColumnWidthDevice = 230;
    CString m_strFontFace = "MS Sans Serif";
    int m_bShowTimeHeader = 1;
    short m_nStenoLayout = 0;
    int m_bShowRawSteno = 0;
};
