/*
 * Builds and stores the record of one stroke, in an archive form and a stream form whose contents
 * depend on the format level. The main record comes from Serialize; source, state, link,
 * highlight, comment and elapsed value travel in separate calls, so a reader must make them in the
 * order they were written. Loading a main record fills a copy and assigns it at the end, which
 * leaves this record whole if a read throws. The records of a track share the time of the last
 * stroke read, so InitSerialization comes before the first of them and they are read in order.
 */
#include "model/DocTranInfo.h"

#include "model/RecordIO.h"

namespace {

// Archive records below this version hold the stroke alone.
constexpr int kArchiveVersionFlags = 154;

}  // namespace

// One value for the whole program: reading two tracks by turns would mix their times.
LONG CDocTranInfo::m_lastReadTime = 0;

CDocTranInfo::CDocTranInfo()
    : m_MediaSyncTime(0),
      m_nRawStenoRef(-1),
      m_Source(SourceNotSet),
      m_State(StateNotSet),
      m_nStenoLink(-1),
      m_Highlighted(HighlightNone),
      m_nLinkedUp(-1),
      m_nLinkedDown(-1),
      m_bAudioCommentAvailable(0)
{
}

// The media-sync time starts as the stroke's own time stamp and does not follow it when the stroke
// is changed later.
CDocTranInfo::CDocTranInfo(const CStroke& stroke, const CTranFlags& flags) : CDocTranInfo()
{
    m_Stroke = stroke;
    m_TranFlags = flags;
    m_MediaSyncTime = stroke.GetTimeStamp();
}

CDocTranInfo::~CDocTranInfo() = default;

void CDocTranInfo::InitSerialization()
{
    m_lastReadTime = 0;
}

void CDocTranInfo::Serialize(CArchive& ar, int nVersion)
{
    if (ar.IsStoring())
    {
        // The stroke gets a local copy that is dropped afterwards, so storing leaves the shared
        // read time alone.
        LONG previous = m_lastReadTime;
        m_Stroke.Serialize(ar, nVersion, previous);
        ar << m_TranFlags.GetUShort();
        if (nVersion >= VersionRawStenoRef)
            ar << static_cast<int>(m_nRawStenoRef);
        if (nVersion >= VersionMediaSync)
            ar << static_cast<int>(m_MediaSyncTime.GetTime());
        return;
    }
    // Starting from this record, not a blank one, keeps what the stored form lacks, such as the
    // comment, the links and the state.
    CDocTranInfo r(*this);
    LONG previous = m_lastReadTime;
    r.m_Stroke.Serialize(ar, nVersion, previous);
    // Stands as the media-sync time unless the record carries its own. A record of level 200 has
    // flags and a reference but no media time, so it keeps the stroke's time.
    r.m_MediaSyncTime = r.m_Stroke.GetTimeStamp();
    // At level 153 the record ends after the stroke: the flags are cleared, while the reference
    // keeps its old value.
    if (nVersion < kArchiveVersionFlags)
        r.m_TranFlags = CTranFlags();
    else
    {
        WORD flags;
        ar >> flags;
        r.m_TranFlags = flags;
        if (nVersion >= VersionRawStenoRef)
        {
            int ref;
            ar >> ref;
            r.m_nRawStenoRef = ref;
        }
        if (nVersion >= VersionMediaSync)
        {
            int t;
            ar >> t;
            r.m_MediaSyncTime = t;
        }
    }
    r.m_Source = SourceStored;
    *this = r;
    // Moved on only after the whole record was read, so the next stroke starts from this one's
    // time and a failed read does not shift it.
    m_lastReadTime = previous;
}

void CDocTranInfo::Serialize(IStream* pStream, int nVersion, int bStoring, int bReadRawRef)
{
    if (bStoring)
    {
        LONG previous = m_lastReadTime;
        m_Stroke.Serialize(pStream, nVersion, 1, previous);
        CTessStreamWriter wr(pStream);
        const WORD flags = m_TranFlags.GetUShort();
        // Low byte first whatever the machine's own order: flags 0x1234 are written as 0x34, 0x12.
        const BYTE b[2] = {static_cast<BYTE>(flags), static_cast<BYTE>(flags >> 8)};
        wr.Write(b, 2);
        if (nVersion >= VersionRawStenoRef)
            wr.WriteInt32(m_nRawStenoRef);
        if (nVersion >= VersionMediaSync)
            wr.WriteInt32(m_MediaSyncTime.GetTime());
        return;
    }
    CDocTranInfo r(*this);
    LONG previous = m_lastReadTime;
    r.m_Stroke.Serialize(pStream, nVersion, 0, previous);
    CTessStreamReader rd(pStream);
    BYTE b[2];
    rd.Read(b, 2);
    r.m_TranFlags = static_cast<unsigned short>(b[0] | (b[1] << 8));
    // The reference is read even when it is not wanted; skipping the read would make the next four
    // bytes pass for the media-sync time.
    if (StoresRawStenoRef(nVersion))
    {
        const int32_t ref = rd.ReadInt32();
        if (bReadRawRef)
            r.m_nRawStenoRef = ref;
    }
    // Below level 213 nothing is read here and the stroke's time stamp serves instead.
    r.m_MediaSyncTime = nVersion >= VersionMediaSync ? CTime32(rd.ReadInt32()) : r.m_Stroke.GetTimeStamp();
    r.m_Source = SourceStored;
    *this = r;
    m_lastReadTime = previous;
}

void CDocTranInfo::SerializeExtendedInfo(CArchive& ar)
{
    if (ar.IsStoring())
    {
        ar << static_cast<int>(m_Source) << static_cast<int>(m_State) << static_cast<int>(m_nStenoLink);
        return;
    }
    // All three are read before any member is set. The codes are not checked against the enums, so
    // an unlisted number is kept and written back as it came.
    int source, state, link;
    ar >> source >> state >> link;
    m_Source = static_cast<STROKESOURCE>(source);
    m_State = static_cast<STROKESTATE>(state);
    m_nStenoLink = link;
}

void CDocTranInfo::SerializeExtendedInfo(IStream* pStream, int bStoring)
{
    if (bStoring)
    {
        CTessStreamWriter wr(pStream);
        wr.WriteInt32(m_Source);
        wr.WriteInt32(m_State);
        wr.WriteInt32(m_nStenoLink);
        return;
    }
    CTessStreamReader rd(pStream);
    const int32_t source = rd.ReadInt32();
    const int32_t state = rd.ReadInt32();
    const int32_t link = rd.ReadInt32();
    m_Source = static_cast<STROKESOURCE>(source);
    m_State = static_cast<STROKESTATE>(state);
    m_nStenoLink = link;
}

void CDocTranInfo::SerializeExtendedInfo2(CArchive& ar)
{
    if (ar.IsStoring())
    {
        ar << static_cast<int>(m_Highlighted);
        return;
    }
    int h;
    ar >> h;
    m_Highlighted = static_cast<HIGHLIGHTSTATE>(h);
}

void CDocTranInfo::SerializeExtendedInfo2(IStream* pStream, int bStoring)
{
    if (bStoring)
    {
        CTessStreamWriter wr(pStream);
        wr.WriteInt32(m_Highlighted);
        return;
    }
    CTessStreamReader rd(pStream);
    // The read finishes before the assignment, so a throw leaves the old highlight.
    m_Highlighted = static_cast<HIGHLIGHTSTATE>(rd.ReadInt32());
}

void CDocTranInfo::SerializeComments(IStream* pStream, int bStoring)
{
    if (bStoring)
    {
        CTessStreamWriter wr(pStream);
        wr.WriteText(m_strComment);
        return;
    }
    CTessStreamReader rd(pStream);
    m_strComment = rd.ReadText();
}

void CDocTranInfo::SerializeElapsed(CArchive& ar)
{
    // The stroke does the work, and nothing else in the record changes.
    m_Stroke.SerializeElapsed(ar);
}

void CDocTranInfo::SerializeElapsed(IStream* pStream, int bStoring)
{
    m_Stroke.SerializeElapsed(pStream, bStoring);
}
