// Page styles: the table, the style of each page and the index page style.
#include "model/TranscriptDoc.h"

#include <algorithm>

CTessPageProp CTranscriptDoc::GetPagePropFromID(int nID)
{
    if (nID < 0 || nID >= GetNumPageProps())
        AfxThrowInvalidArgException();
    return m_PageProps[nID];
}

int CTranscriptDoc::GetPagePropID(int nPage)
{
    return CheckedPage(nPage).GetPagePropID();
}

// Unlike GetPagePropFromID this does not throw on a bad number: page and style ID are clamped, so
// page 99 of 10 uses page 9, and an empty table gives a default style.
CTessPageProp CTranscriptDoc::GetPageProp(int nPage)
{
    if (m_PageProps.IsEmpty())
        return CTessPageProp();
    if (GetNumPages() == 0)
        return m_PageProps[0];
    const int page = std::clamp(nPage, 0, GetNumPages() - 1);
    const int id = std::clamp(m_Pages[page].GetPagePropID(), 0, GetNumPageProps() - 1);
    return m_PageProps[id];
}

int CTranscriptDoc::AddPageProp(CTessPageProp prop)
{
    for (int i = 0; i < GetNumPageProps(); ++i)
        if (m_PageProps[i] == prop)
            return i;
    return static_cast<int>(m_PageProps.Add(prop));
}

void CTranscriptDoc::SetPageProp(int nID, CTessPageProp prop)
{
    if (nID < 0 || nID >= GetNumPageProps())
        AfxThrowInvalidArgException();
    m_PageProps[nID] = prop;
    // Page -1 marks a change of the style itself, not of one page's choice.
    CHintPageProp hint(nID, -1);
    UpdateAllViews(nullptr, HintPagePropChanged, &hint);
}

void CTranscriptDoc::SetPagePropID(int nPage, int nID)
{
    CheckedPage(nPage).SetPagePropID(nID);
    CHintPageProp hint(nID, nPage);
    UpdateAllViews(nullptr, HintPagePropChanged, &hint);
}

void CTranscriptDoc::ApplyPageStyle(int nPage, CTessPageProp prop)
{
    // Adds the style even if an equal one exists, where AddPageProp would return that one's index;
    // a later SetPageProp on the new ID then leaves pages using the equal style alone.
    const int nID = static_cast<int>(m_PageProps.Add(prop));
    CheckedPage(nPage).SetPagePropID(nID);
    CHintPageProp hint(nID, nPage);
    UpdateAllViews(nullptr, HintPagePropChanged, &hint);
}

void CTranscriptDoc::SetPageBreak(int nPage, int bPageBreak)
{
    CheckedPage(nPage).SetPageBreak(bPageBreak);
}
