#include "TranscriptRawStenoView.h"

IMPLEMENT_DYNCREATE(CTranscriptRawStenoView, CTranscriptStenoView)

CTranscriptRawStenoView::CTranscriptRawStenoView() = default;

CTranscriptRawStenoView::~CTranscriptRawStenoView() = default;

BOOL CTranscriptRawStenoView::IsStrokeVisible(int i)
{
    CTranscriptDoc* doc = GetDocument();
    if (doc == nullptr || i < 0 || i >= doc->GetNumRawStrokes())
        return FALSE;
    switch (static_cast<int>(doc->GetRawStenoState(i))) {
        case 1: return m_bRegularVisible != 0;
        case 2: return m_bCommandVisible != 0;
        case 3: return m_bDeletedVisible != 0;
        case 4: return m_bCutVisible != 0;
        case 5: return m_bPastedVisible != 0;
        case 6: return m_bInsertedVisible != 0;
        case 7: return m_bEditedVisible != 0;
        default: return TRUE;
    }
}

int CTranscriptRawStenoView::StepVisible(int a, int n)
{
    CTranscriptDoc* doc = GetDocument();
    const int count = doc ? doc->GetNumRawStrokes() : 0;
    if (n == 0)
        return a;
    const int step = n > 0 ? 1 : -1;
    int left = n > 0 ? n : -n;
    int reached = -1;
    for (int i = a + step; i >= 0 && i < count && left > 0; i += step) {
        if (IsStrokeVisible(i)) {
            reached = i;
            --left;
        }
    }
    return reached;
}

int CTranscriptRawStenoView::CountStrokes(int a, int b)
{
    CTranscriptDoc* doc = GetDocument();
    const int count = doc ? doc->GetNumRawStrokes() : 0;
    if (b > count - 1)
        b = count - 1;
    if (a < 0 || b < 0)
        return 0;
    int n = 0;
    for (int i = a; i <= b; ++i)
        n += IsStrokeVisible(i) ? 1 : 0;
    return n;
}
