#include "model/DocPosition.h"

#include "model/RecordIO.h"

namespace
{
int Cmp(int a, int b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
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
        wr.WriteInt32(m_nPage);
        wr.WriteInt32(m_nLine);
        wr.WriteInt32(m_nCol);
        return;
    }
    CTessStreamReader rd(pStream);
    const int p = rd.ReadInt32();
    const int l = rd.ReadInt32();
    const int c = rd.ReadInt32();
    m_nPage = p;
    m_nLine = l;
    m_nCol = c;
}

void CDocPosition::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
    {
        CTessArchiveWriter wr(ar);
        wr.WriteInt32(m_nPage);
        wr.WriteInt32(m_nLine);
        wr.WriteInt32(m_nCol);
        return;
    }
    CTessArchiveReader rd(ar);
    const int p = rd.ReadInt32();
    const int l = rd.ReadInt32();
    const int c = rd.ReadInt32();
    m_nPage = p;
    m_nLine = l;
    m_nCol = c;
}
