#pragma once
// The lesson browser: the open lesson's transcript text page by page, read-only, the main view
// of the trainer's frame (the pane "Browser"). This part draws the lines from the top line down;
// the caret, selection, audio and command families of the browser join it.
#include "TranscriptView.h"

class CHalvetteDoc;

class CTranscriptBrowserView : public CTranscriptView
{
    DECLARE_DYNCREATE(CTranscriptBrowserView)
public:
    CTranscriptBrowserView();
    ~CTranscriptBrowserView() override;

    CHalvetteDoc* GetHalvetteDoc() const;

    void OnInitialUpdate() override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;

    // The marked-text colour (the steno views' marked strokes), set by the frame.
    void SetMarkedColor(COLORREF cr)
    {
        m_crMarkedText = cr;
        Invalidate(FALSE);
    }
    COLORREF GetMarkedColor() const { return m_crMarkedText; }

protected:
    void OnDraw(CDC* pDC) override;

    COLORREF m_crMarkedText = RGB(192, 220, 243);
};
