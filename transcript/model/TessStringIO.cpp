// Stored forms of a line.
#include "model/TessString.h"

#include "model/RecordIO.h"

#include <climits>
#include <vector>

namespace
{
// Bytes one slot takes in the stored form of a version.
int BytesPerSlot(int nVersion, bool bArchive)
{
    // Version 120 and below stores two bytes a slot, and a stream at version 1000 or above holds
    // full character records.
    if (nVersion <= 120)
        return 2;
    if (!bArchive && nVersion >= 1000)
        return CTessChar::RecordSize;
    // Archives stay at three bytes even from version 1000 on, which matches the CArchive overload
    // of Serialize: it stores three-byte slots without looking at nVersion.
    return 3;
}
} // namespace

// Each slot becomes three bytes: character, font id, edited flag. A command owns three slots, and
// its parameter goes as four little-endian bytes into the groups of the two slots after it. For a
// command at slot 0, bytes 0 to 2 hold the command, 3 to 6 the parameter, and 7 and 8 keep the
// zeros the buffer was filled with.
void CTessString::WriteSlots3(CTessRecordWriter& wr) const
{
    std::vector<unsigned char> buf(static_cast<size_t>(m_nLength) * 3, 0);
    for (int i = 0; i < m_nLength;)
    {
        const CTessChar& c = m_pChars[i];
        unsigned char* p = buf.data() + static_cast<size_t>(i) * 3;
        p[0] = static_cast<unsigned char>(c.GetChar());
        p[1] = c.GetFontID();
        p[2] = static_cast<unsigned char>(c.IsEdited());
        // Both following slots must exist: with 3 slots a command at 0 passes (0 < 1), with 2
        // slots it does not and is stored as a single slot. ReadSlots makes the same test, and the
        // two must stay alike.
        if (c.IsCommand() && i < m_nLength - 2)
        {
            AfxPutLE32(p + 3, static_cast<uint32_t>(m_pChars[i + 1].GetParamBytes()));
            i += 3;
        }
        else
            ++i;
    }
    if (!buf.empty())
        wr.Write(buf.data(), buf.size());
}

// Replaces the slot array with nSlots stored slots plus 25 spare ones. ReadRecord has already
// refused counts for which that sum would not fit an int.
void CTessString::ReadSlots(CTessRecordReader& rd, int nVersion, int nSlots, bool bArchive)
{
    Touch();
    const int bps = BytesPerSlot(nVersion, bArchive);
    std::vector<unsigned char> buf;
    rd.ReadBlock(buf, static_cast<size_t>(nSlots) * static_cast<size_t>(bps));

    m_pChars.reset(new CTessChar[static_cast<size_t>(nSlots) + 25]);
    m_nCapacity = nSlots + 25;
    m_nLength = nSlots;

    const unsigned char* p = buf.data();
    if (bps == CTessChar::RecordSize)
    {
        for (int i = 0; i < nSlots; ++i)
            m_pChars[i].LoadRecord(p + static_cast<size_t>(i) * CTessChar::RecordSize);
        return;
    }
    size_t pos = 0;
    for (int i = 0; i < nSlots;)
    {
        CTessChar& c = m_pChars[i];
        c.SetRecordByte(0, p[pos]);
        c.SetRecordByte(1, p[pos + 1]);
        if (bps == 3)
        {
            c.SetRecordByte(2, p[pos + 2]);
            // The three-byte form carries neither the transmitted flag nor a time, so the flag is
            // cleared; the time is renewed for streams only.
            c.SetTransmitted(0);
            if (!bArchive)
                c.UpdateTime();
        }
        // pos counts bytes while i counts slots, and each round ends with pos equal to i times
        // bps. A command moves pos by 2 + 4 = 6 or 3 + 6 = 9 bytes for its three slots.
        pos += bps;
        if (c.IsCommand() && i < nSlots - 2)
        {
            CTessChar& param = m_pChars[i + 1];
            // Version 120 and below: 4 parameter bytes follow the command's
            // two; later forms keep six bytes in the next two groups.
            const int extra = bps == 2 ? 4 : 6;
            for (int k = 0; k < extra; ++k)
                param.SetRecordByte(k, p[pos + k]);
            pos += extra;
            i += 3;
        }
        else
            ++i;
    }
}

// A command and the two slots after it count for nothing: a letter, a command with its two slots
// and another letter give 2.
int CTessString::CountVisibleSlots() const
{
    int visible = 0;
    for (int i = 0; i < m_nLength;)
    {
        if (m_pChars[i].IsCommand())
            i += 3;
        else
        {
            ++visible;
            ++i;
        }
    }
    return visible;
}

void CTessString::ReadRecord(CTessRecordReader& rd, int nVersion, bool bArchive)
{
    Touch();
    const int32_t nSlots = rd.ReadInt32();
    const int32_t nTextLength = rd.ReadInt32();
    const uint32_t dwParagraph = rd.ReadUInt32();
    if (nSlots < 0 || nTextLength < 0 || nTextLength > nSlots || nSlots > INT_MAX - 25)
        TessThrowBadRecord();
    // This runs before ReadSlots allocates, so a huge count in a damaged record fails early. The
    // product is taken in 64 bits; a negative BytesLeft skips the check.
    const long long need = static_cast<long long>(nSlots) * BytesPerSlot(nVersion, bArchive);
    const long long left = rd.BytesLeft();
    if (left >= 0 && need > left)
        TessThrowShortRecord();

    // The line is built aside and moved in at the end, so a throw during reading leaves the
    // present slots as they were.
    CTessString tmp;
    tmp.ReadSlots(rd, nVersion, nSlots, bArchive);
    tmp.m_nTextLength = nTextLength;
    tmp.m_dwParagraph = dwParagraph;
    if (nVersion >= 171)
        tmp.m_bNumbered = rd.ReadInt32();
    // A count that disagrees with the slots is taken from the slots, so that
    // every column stays inside the array; the text itself is kept.
    tmp.m_nTextLength = tmp.CountVisibleSlots();

    TransferFrom(tmp);
    m_nIterator = -1;
    m_nTranSource = -1;
    m_nRedaction = -1;
}

void CTessString::Serialize(IStream* pStream, int nVersion, int bStoring)
{
    if (!bStoring)
    {
        CTessStreamReader rd(pStream);
        ReadRecord(rd, nVersion, false);
        return;
    }
    CTessStreamWriter wr(pStream);
    wr.WriteInt32(m_nLength);
    wr.WriteInt32(m_nTextLength);
    wr.WriteUInt32(m_dwParagraph);
    if (nVersion < 1000)
        WriteSlots3(wr);
    else if (m_nLength > 0)
    {
        // Full records are gathered in one buffer and written with a single call; an empty line
        // writes no slot data.
        std::vector<unsigned char> buf(static_cast<size_t>(m_nLength) * CTessChar::RecordSize);
        for (int i = 0; i < m_nLength; ++i)
            m_pChars[i].StoreRecord(buf.data() + static_cast<size_t>(i) * CTessChar::RecordSize);
        wr.Write(buf.data(), buf.size());
    }
    wr.WriteInt32(m_bNumbered);
}

void CTessString::Serialize(CArchive& ar, int nVersion)
{
    if (!ar.IsStoring())
    {
        CTessArchiveReader rd(ar);
        ReadRecord(rd, nVersion, true);
        return;
    }
    CTessArchiveWriter wr(ar);
    wr.WriteInt32(m_nLength);
    wr.WriteInt32(m_nTextLength);
    wr.WriteUInt32(m_dwParagraph);
    WriteSlots3(wr);
    wr.WriteInt32(m_bNumbered);
}

// Writes the fields in the order Serialize uses, with zero slots, zero text length and no
// numbering, so ReadRecord takes it as an empty line that keeps only the paragraph value.
void CTessString::SerializeBlankLine(IStream* pStream)
{
    CTessStreamWriter wr(pStream);
    wr.WriteInt32(0);
    wr.WriteInt32(0);
    wr.WriteUInt32(m_dwParagraph);
    wr.WriteInt32(0);
}
