// The record of one stroke of a transcript's steno or raw-steno track: the stroke, its
// translation flags, the media-sync time, the links between the two tracks, and two texts.
#pragma once

#include "afx.h"
#include "stroke/Stroke.h"
#include "time/Time32.h"
#include "tran/TranFlags.h"

#include <cstdint>

class IStream;

class CDocTranInfo
{
public:
    enum STROKESOURCE : int32_t
    {
        SourceNotSet = 0,
        SourceWriter = 1,          // received live from the writer
        SourceCopiedFromSteno = 4, // a stored transcript had no raw track
        SourceStored = 5,          // read from a stored transcript
        SourcePasted = 7,          // pasted together with its raw strokes
    };
    enum STROKESTATE : int32_t
    {
        StateNotSet = 0,
        StateTranslated = 1,  // the raw stroke produced a steno stroke
        StateNoSteno = 2,     // it arrived with no steno stroke to link
        StateTakenBack = 3,   // the steno stroke it produced was taken back
        StateKeep = 4,        // kept unchanged when pasted
        StatePasted = 5,
    };
    enum HIGHLIGHTSTATE : int32_t
    {
        HighlightNone = 0,
    };

    // Format level from which a stored record carries the raw-steno reference, and from which
    // it carries the media-sync time.
    static constexpr int VersionRawStenoRef = 198;
    static constexpr int VersionMediaSync = 213;
    // Whether a record stored at this format level carries the raw-steno reference.
    static bool StoresRawStenoRef(int nVersion) { return nVersion >= VersionRawStenoRef; }

    CDocTranInfo();
    CDocTranInfo(const CStroke& stroke, const CTranFlags& flags);
    CDocTranInfo(const CDocTranInfo& other) = default;
    CDocTranInfo& operator=(const CDocTranInfo& other) = default;
    // Moves keep a growing track from copying every record's texts when it reallocates.
    CDocTranInfo(CDocTranInfo&& other) noexcept = default;
    CDocTranInfo& operator=(CDocTranInfo&& other) noexcept = default;
    virtual ~CDocTranInfo();

    CStroke GetStroke() const { return m_Stroke; }
    void SetStroke(CStroke stroke) { m_Stroke = stroke; }
    CTime32 GetStrokeTimeStamp() const { return m_Stroke.GetTimeStamp(); }
    void SetStrokeTimeStamp(CTime32 t) { m_Stroke.SetTimeStamp(t); }
    CTranFlags GetTranFlags() const { return m_TranFlags; }
    void SetTranFlags(CTranFlags flags) { m_TranFlags = flags; }
    CTime32 GetMediaSyncTimeStamp() const { return m_MediaSyncTime; }
    void SetMediaSyncTimeStamp(CTime32 t) { m_MediaSyncTime = t; }
    int GetRawStenoRef() const { return m_nRawStenoRef; }
    void SetRawStenoRef(int n) { m_nRawStenoRef = n; }
    STROKESOURCE GetSource() const { return m_Source; }
    void SetSource(STROKESOURCE s) { m_Source = s; }
    STROKESTATE GetState() const { return m_State; }
    void SetState(STROKESTATE s) { m_State = s; }
    int GetStenoLink() const { return m_nStenoLink; }
    void SetStenoLink(int n) { m_nStenoLink = n; }
    HIGHLIGHTSTATE GetHighlighted() const { return m_Highlighted; }
    void SetHighlighted(HIGHLIGHTSTATE h) { m_Highlighted = h; }
    int GetLinkedUp() const { return m_nLinkedUp; }
    void SetLinkedUp(int n) { m_nLinkedUp = n; }
    int GetLinkedDown() const { return m_nLinkedDown; }
    void SetLinkedDown(int n) { m_nLinkedDown = n; }
    int GetAudioCommentAvailable() const { return m_bAudioCommentAvailable; }
    void SetAudioCommentAvailable(int b) { m_bAudioCommentAvailable = b; }
    CString GetTranslation() const { return m_strTranslation; }
    void SetTranslation(CString s) { m_strTranslation = s; }
    CString GetComment() const { return m_strComment; }
    void SetComment(CString s) { m_strComment = s; }

    // Resets the time stamp of the last stroke read; call before reading a track.
    static void InitSerialization();

    // The archive form of the older formats. Loading reads the whole record before it changes
    // anything and sets the source to 5; a short record throws CArchiveException.
    void Serialize(CArchive& ar, int nVersion);
    // The stream form. Whether the raw-steno reference is in the record is decided by the
    // format level alone (StoresRawStenoRef); bReadRawRef only decides whether the value read
    // is kept (nonzero) or the record's own reference stays.
    void Serialize(IStream* pStream, int nVersion, int bStoring, int bReadRawRef);
    // Source, state and steno link.
    void SerializeExtendedInfo(CArchive& ar);
    void SerializeExtendedInfo(IStream* pStream, int bStoring);
    // The highlight code.
    void SerializeExtendedInfo2(CArchive& ar);
    void SerializeExtendedInfo2(IStream* pStream, int bStoring);
    // The comment: a 32-bit byte count and its bytes; a count past the bytes left throws.
    void SerializeComments(IStream* pStream, int bStoring);
    // The stroke's elapsed value alone.
    void SerializeElapsed(CArchive& ar);
    void SerializeElapsed(IStream* pStream, int bStoring);

    // Time stamp of the last stroke read, for the elapsed values of older formats.
    static LONG m_lastReadTime;

private:
    CStroke m_Stroke;
    CTranFlags m_TranFlags;
    CTime32 m_MediaSyncTime;
    int32_t m_nRawStenoRef;
    STROKESOURCE m_Source;
    STROKESTATE m_State;
    int32_t m_nStenoLink;
    HIGHLIGHTSTATE m_Highlighted;
    int32_t m_nLinkedUp;
    int32_t m_nLinkedDown;
    int32_t m_bAudioCommentAvailable;
    CString m_strTranslation;
    CString m_strComment;
};
