// A bookmark of a transcript: a description, a time, a group and a selection length; its
// place in the text is a "K" command carrying its id.
#pragma once

#include "afx.h"

class IStream;

class CKRBookmark
{
public:
    CKRBookmark() = default;
    CKRBookmark(const CKRBookmark& other) = default;
    CKRBookmark& operator=(const CKRBookmark& other) = default;
    virtual ~CKRBookmark() = default;

    CString GetDescription() const { return m_strDescription; }
    void SetDescription(CString s) { m_strDescription = s; }
    int GetID() const { return m_nID; }
    void SetID(int nID) { m_nID = nID; }
    long GetTimeStamp() const { return m_nTimeStamp; }
    void SetTimeStamp(long t) { m_nTimeStamp = static_cast<int32_t>(t); }
    int GetGroup() const { return m_nGroup; }
    void SetGroup(int n) { m_nGroup = n; }
    int GetCharsSelected() const { return m_nCharsSelected; }
    void SetCharsSelected(int n) { m_nCharsSelected = n; }

    // Description (a 32-bit byte count and the bytes), id. Time stamp, group and chars selected
    // are not part of it: a read bookmark keeps the values it had.
    void Serialize(IStream* pStream, int nVersion, int bStoring);
    // The fields the record above leaves out, as a record of their own (16 bytes) kept apart
    // from it, so readers of the form above never see it: id, time stamp, group, chars selected,
    // 32-bit little-endian each. The id lets a reader give the fields to the bookmark read with
    // it. Reading takes the whole record before it changes anything; a short record throws
    // CArchiveException.
    void SerializeExtraFields(IStream* pStream, int nVersion, int bStoring);

private:
    CString m_strDescription;
    int32_t m_nID = 0;
    int32_t m_nTimeStamp = 0;
    int32_t m_nGroup = 0;
    int32_t m_nCharsSelected = 0;
};
