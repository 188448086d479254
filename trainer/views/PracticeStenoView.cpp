#include "PracticeStenoView.h"

#include "HalvetteDoc.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_DYNCREATE(CPracticeStenoView, CTranscriptRawStenoView)

CPracticeStenoView::CPracticeStenoView()
{
    // The student's strokes are drawn heavier than the lesson's.
    m_nFontWeight = 700;
}

CPracticeStenoView::~CPracticeStenoView() = default;

CHalvetteDoc* CPracticeStenoView::GetPracticeDoc()
{
    return dynamic_cast<CHalvetteDoc*>(GetDocument());
}

// ---- the track ------------------------------------------------------------------------------------

int CPracticeStenoView::GetStrokeCount()
{
    CHalvetteDoc* doc = GetPracticeDoc();
    return doc ? doc->GetPracticeStrokeCount() : 0;
}

int CPracticeStenoView::GetStrokeState(int i)
{
    return InRange(i) ? GetPracticeDoc()->GetPracticeStrokeState(i) : 0;
}

CStroke CPracticeStenoView::GetStroke(int i)
{
    CHalvetteDoc* doc = GetPracticeDoc();
    return doc ? doc->GetPracticeStroke(i) : CStroke();
}

CTime32 CPracticeStenoView::GetStrokeTime(int i)
{
    CHalvetteDoc* doc = GetPracticeDoc();
    return doc ? doc->GetPracticeStrokeTime(i) : CTime32();
}

CDocTranInfo CPracticeStenoView::GetTranInfo(int i)
{
    return InRange(i) ? GetPracticeDoc()->GetPracticeTranInfo(i) : CDocTranInfo();
}

void CPracticeStenoView::SetTranInfo(int i, CDocTranInfo& info)
{
    if (InRange(i))
        GetPracticeDoc()->SetPracticeTranInfo(i, info);
}

void CPracticeStenoView::InsertTranInfo(int i, CDocTranInfo& info)
{
    if (CHalvetteDoc* doc = GetPracticeDoc())
        doc->InsertPracticeStroke(std::clamp(i, 0, doc->GetPracticeStrokeCount()), info);
}

int CPracticeStenoView::GetStrokeStenoLink(int i)
{
    return InRange(i) ? GetPracticeDoc()->GetPracticeStenoLink(i) : -1;
}

int CPracticeStenoView::GetSelStart()
{
    return m_nSelStart = GetStrokeStenoLink(m_nRawStart);
}

int CPracticeStenoView::GetSelEnd()
{
    return m_nSelEnd = GetStrokeStenoLink(m_nRawEnd);
}

int CPracticeStenoView::GetCurrent()
{
    return m_nCurrent = GetStrokeStenoLink(m_nRawCurrent);
}

// ---- hints ---------------------------------------------------------------------------------------------

void CPracticeStenoView::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint)
{
    if (lHint == CHalvetteDoc::HintPracticeStrokeAdded)
        GoToNewestStroke();
    CTranscriptRawStenoView::OnUpdate(pSender, lHint, pHint);
}

void CPracticeStenoView::GoToNewestStroke()
{
    const int i = GetLastVisible();
    if (i >= 0)
        SetRawSelection(i, i, i);
    Invalidate(FALSE);
}

void CPracticeStenoView::ClearStrokes()
{
    if (CHalvetteDoc* doc = GetPracticeDoc())
        doc->ClearPracticeStrokes();
    SetRawSelection(0, 0, 0);
    Invalidate(FALSE);
}

// ---- painting and editing ------------------------------------------------------------------------------

int CPracticeStenoView::CalcFirstLine()
{
    const int N = m_nVisibleLines;
    const int count = GetStrokeCount();
    const int k = CountStrokes(m_nRawStart, m_nRawEnd);
    const int F = StepVisible(m_nRawStart, static_cast<int>(std::trunc(-0.4 * (N - k))));
    // The newest stroke stays about two thirds down the window.
    const int E = StepVisible(count, -static_cast<int>(std::ceil(2.0 * N / 3.0)));
    if (F > E)
        return E;
    const int firstVisible = GetFirstVisible();
    if (F <= firstVisible)
        return firstVisible;
    if (m_nRawCurrent <= 0)
        return F;
    if (m_nRawCurrent < F)
        return m_nRawCurrent;
    const int G = StepVisible(F, N);
    return m_nRawCurrent < G ? F : G;
}

void CPracticeStenoView::DeleteOutline()
{
    if (!CanEditOutline())
        return;
    CHalvetteDoc* doc = GetPracticeDoc();
    const int count = GetStrokeCount();
    const int lo = std::max(0, std::min(m_nRawStart, m_nRawEnd));
    const int hi = std::min(count - 1, std::max(m_nRawStart, m_nRawEnd));
    for (int i = hi; i >= lo; --i)
        doc->RemovePracticeStroke(i);
    const int current = std::max(0, lo - 1);
    SetRawSelection(current, current, current);
    Invalidate(FALSE);
}
