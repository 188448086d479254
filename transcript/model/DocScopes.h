// Scopes over a transcript document: its lock, and its call-stack hooks, each let go on every
// way out.
#pragma once

#include "model/TranscriptDoc.h"

class CDocLockScope
{
public:
    explicit CDocLockScope(CTranscriptDoc& doc) : m_doc(doc) { m_doc.Lock(); }
    ~CDocLockScope() { m_doc.Unlock(); }
    CDocLockScope(const CDocLockScope&) = delete;
    CDocLockScope& operator=(const CDocLockScope&) = delete;

private:
    CTranscriptDoc& m_doc;
};

class CCallStackScope
{
public:
    CCallStackScope(CTranscriptDoc& doc, const char* pszName) : m_doc(doc) { m_doc.CallStackPush(pszName); }
    ~CCallStackScope() { m_doc.CallStackPop(); }
    CCallStackScope(const CCallStackScope&) = delete;
    CCallStackScope& operator=(const CCallStackScope&) = delete;

private:
    CTranscriptDoc& m_doc;
};
