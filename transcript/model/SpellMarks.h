// Editing marks of spelling work: auto-corrections ("A" commands) and batch-spell marks ("T").
// Working data of the open document: neither is stored with the transcript.
#pragma once

#include "afx.h"

class CAutoCorrect
{
public:
    CAutoCorrect() = default;
    CAutoCorrect(const CAutoCorrect& other) = default;
    CAutoCorrect& operator=(const CAutoCorrect& other) = default;
    virtual ~CAutoCorrect() = default;

    int32_t m_nID = 0;
    CString m_strCorrection;
    CString m_strOriginal;
};

class CBatchSpell
{
public:
    CBatchSpell() = default;
    CBatchSpell(const CBatchSpell& other) = default;
    CBatchSpell& operator=(const CBatchSpell& other) = default;
    virtual ~CBatchSpell() = default;

    CString m_strWord;
    int32_t m_nID = 0;
    int32_t m_nErrorType = 0;
    CString m_strOther;
};
