/*
 * Orders places in a transcript and moves them to and from a stream or an archive. Both Serialize
 * forms go through the helpers Store and Load, so the field order is kept in that one pair. A
 * change to one helper needs the same change in the other.
 */
#include "model/DocPosition.h"

#include "model/RecordIO.h"

namespace
{
int Cmp(int a, int b)
{
    // Comparing instead of subtracting keeps far-apart values from overflowing.
    return a < b ? -1 : (a > b ? 1 : 0);
}

void Store(CTessRecordWriter& wr, int nPage, int nLine, int nCol)
{
    wr.WriteInt32(nPage);
    wr.WriteInt32(nLine);
    wr.WriteInt32(nCol);
}

// The position changes only once all three fields were read.
void Load(CTessRecordReader& rd, int& nPage, int& nLine, int& nCol)
{
    const int p = rd.ReadInt32();
    const int l = rd.ReadInt32();
    const int c = rd.ReadInt32();
    nPage = p;
    nLine = l;
    nCol = c;
}
} // namespace

int CDocPosition::Compare(int nPage, int nLine, int nCol) const
{
    if (int c = Cmp(m_nPage, nPage))
        return c;
    if (int c = Cmp(m_nLine, nLine))
        return c;
    return Cmp(m_nCol, nCol);
}

// Leaves the column out, so two places on one line give 0 even where operator== tells them apart.
int CDocPosition::LineCmp(const CDocPosition& other) const
{
    if (int c = Cmp(m_nPage, other.m_nPage))
        return c;
    return Cmp(m_nLine, other.m_nLine);
}

void CDocPosition::Serialize(IStream* pStream, int bStoring)
{
    if (bStoring)
    {
        CTessStreamWriter wr(pStream);
        Store(wr, m_nPage, m_nLine, m_nCol);
        return;
    }
    CTessStreamReader rd(pStream);
    Load(rd, m_nPage, m_nLine, m_nCol);
}

void CDocPosition::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
    {
        CTessArchiveWriter wr(ar);
        Store(wr, m_nPage, m_nLine, m_nCol);
        return;
    }
    CTessArchiveReader rd(ar);
    Load(rd, m_nPage, m_nLine, m_nCol);
}
