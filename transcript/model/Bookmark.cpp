/*
 * Stores a bookmark as two separate records, a main one and one for the extra fields, each read in
 * the order it is written.
 */
#include "model/Bookmark.h"

#include "model/RecordIO.h"

void CKRBookmark::Serialize(IStream* pStream, int /*nVersion*/, int bStoring)
{
    if (bStoring)
    {
        CTessStreamWriter wr(pStream);
        wr.WriteText(m_strDescription);
        wr.WriteInt32(m_nID);
        return;
    }
    // Locals take the values first, so a read that throws leaves the bookmark unchanged.
    CTessStreamReader rd(pStream);
    CString description = rd.ReadText();
    const int32_t id = rd.ReadInt32();
    m_strDescription = description;
    m_nID = id;
}

void CKRBookmark::SerializeExtraFields(IStream* pStream, int /*nVersion*/, int bStoring)
{
    if (bStoring)
    {
        CTessStreamWriter wr(pStream);
        wr.WriteInt32(m_nID);
        wr.WriteInt32(m_nTimeStamp);
        wr.WriteInt32(m_nGroup);
        wr.WriteInt32(m_nCharsSelected);
        return;
    }
    CTessStreamReader rd(pStream);
    const int32_t id = rd.ReadInt32();
    const int32_t time = rd.ReadInt32();
    const int32_t group = rd.ReadInt32();
    const int32_t selected = rd.ReadInt32();
    // The record's id replaces the one the bookmark had, so a caller matching by id must keep the
    // old one itself.
    m_nID = id;
    m_nTimeStamp = time;
    m_nGroup = group;
    m_nCharsSelected = selected;
}
