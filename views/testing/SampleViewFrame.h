// For the gallery and the tests: a main frame as a deriving program makes one, with the sample
// transcript view and the bookmark pane laid out side by side (the pane on the left, the
// width the frame reports, hidden outside bookmark mode).
#pragma once

#include "SampleTranscriptView.h"
#include "TranscriptBookmarkView.h"
#include "TranscriptViewFrame.h"

#include <QHBoxLayout>
#include <QMainWindow>
#include <QWidget>

class CSampleViewFrame : public CTranscriptViewFrame
{
public:
    explicit CSampleViewFrame(CTranscriptDoc* pDoc) : m_pDoc(pDoc) {}

    // Creates the frame (not shown) with the document as the views' document.
    BOOL CreateSample(const CRect& rect)
    {
        CCreateContext context;
        context.m_pCurrentDoc = m_pDoc;
        return Create(nullptr, "Transcript", WS_OVERLAPPEDWINDOW, rect, nullptr, nullptr, 0, &context);
    }

    CTranscriptView* GetEditWindow() override { return m_pView; }
    CSampleTranscriptView* m_pView = nullptr;

protected:
    using CTranscriptViewFrame::OnCreateClient;
    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override
    {
        m_pView = new CSampleTranscriptView(m_pDoc);  // a view deletes itself when its window goes
        if (!m_pView->Create(nullptr, "Transcript", WS_VISIBLE, CRect(0, 0, 100, 100), this, AFX_IDW_PANE_FIRST))
            return FALSE;
        if (!CTranscriptViewFrame::OnCreateClient(lpcs, pContext))
            return FALSE;
        auto* box = new QWidget;
        auto* layout = new QHBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        m_pBookmarkView->GetWidget()->setFixedWidth(GetBookmarkWidth());
        layout->addWidget(m_pBookmarkView->GetWidget());
        layout->addWidget(m_pView->GetWidget(), 1);
        GetMainWindow()->setCentralWidget(box);
        m_pView->GetWidget()->show();
        return TRUE;
    }

private:
    CTranscriptDoc* m_pDoc;
};
