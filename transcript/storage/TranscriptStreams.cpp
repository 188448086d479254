// The readers and writers of the single streams of a transcript compound file.
//
// Every reader takes its whole stream into local copies first and changes the document only
// after its last read, so a short or damaged stream leaves the document's table as it was.
#include "model/RecordIO.h"
#include "storage/StreamIO.h"

#include "afx/byteorder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using namespace tessstg;

namespace
{

// Smallest stored sizes of the records whose counts are bounded by the bytes left.
constexpr size_t kMinPage = 12;         // line count, page break, page style
constexpr size_t kMinRecord = 4;        // any record: at least one 32-bit value
constexpr size_t kMinStrokeRecord = 10; // key word, time stamp, translation flags
constexpr size_t kElapsedRecord = 4;
constexpr size_t kExtendedRecord = 12;  // source, state, steno link
constexpr size_t kBookmarkExtraRecord = 16;

// Format levels from which the gated streams and fields exist.
constexpr short kLevelNoOldMisc = 75;
// A reader compares the file's level with these limits and skips what the level is too old to
// have. A level of 90 has the reduced header and footer groups, while a level of 89 does not. The
// list is not in numeric order.
constexpr short kLevelReducedGroups = 90;
constexpr short kLevelCharPerInch = 121;
constexpr short kLevelExhibitsPath = 154;
constexpr short kLevelNumberQuestions = 171;
constexpr short kLevelCharPerLine = 206;
constexpr short kLevelMiscReserved = 216;
constexpr short kLevelMediaRecorded = 219;
constexpr short kLevelWitnesses = 82;
constexpr short kLevelBookmarks = 93;
constexpr short kLevelLegal = 114;
constexpr short kLevelIndexPage = 151;
constexpr short kLevelSpeakers = 167;
constexpr short kLevelIndex = 168;
constexpr short kLevelBirdCages = 184;
constexpr short kLevelMediaPaths = 199;
constexpr short kLevelMediaSync = 205;
// Below this level the page reader calls UpdateAllCharsTime after loading. Saving with full
// characters uses 1001, which is above it.
constexpr short kLevelFullChars = 1000;

// The stream that keeps what the bookmark record leaves out.
constexpr const char* kBookmarkExtraStream = "BookmarkExtraInfo";

// Reads a list of records of type T, each filled by read(T&, IStream*), into out.
template <class T, class F>
void ReadList(IStream* s, size_t nMinRecord, std::vector<T>& out, F read)
{
    // The count is read through rd and the records through the stream itself. Both move the same
    // stream position, so the records are read right where the count ended.
    CTessStreamReader rd(s);
    const int32_t n = ReadListCount(rd, nMinRecord);
    for (int32_t i = 0; i < n; ++i)
    {
        // Each record starts from a fresh object, so nothing carries over from the one before. If
        // a read throws, only the caller's local list has been filled.
        T item;
        read(item, s);
        out.push_back(std::move(item));
    }
}

template <class T, class ARG>
void AppendAll(CArray<T, ARG>& table, std::vector<T>& items)
{
    // The records go behind those already in the table; nothing is removed here.
    for (T& item : items)
        table.Add(item);
}

// Reads a list of records straight into a table of their own, each filled in place by
// read(T&, IStream*). The count is bounded by the bytes left first, so the table is made at
// once rather than moved on every growth.
template <class Table, class F>
void ReadTable(IStream* s, size_t nMinRecord, Table& out, F read)
{
    CTessStreamReader rd(s);
    const int32_t n = ReadListCount(rd, nMinRecord);
    // The size comes from the checked count, so where the stream can tell its length a damaged
    // count cannot ask for more records than its bytes could hold.
    out.SetSize(n);
    for (int32_t i = 0; i < n; ++i)
        read(out[i], s);
}

// Puts the records read after the table's own; an empty table takes them over without a copy.
template <class Table, class Items>
void AppendTable(Table& table, Items& items)
{
    // The table is not always empty: an opening that keeps the old pages reaches the second
    // branch. After the first branch the items have been moved from and must not be used again.
    if (table.GetSize() == 0)
        table = std::move(items);
    else
        table.Append(items);
}

template <class Table, class F>
void WriteList(IStream* s, Table& table, F write)
{
    // The layout is a 32-bit count followed by the records, which is what ReadListCount and the
    // list readers expect. An empty table still writes its count of 0.
    CTessStreamWriter wr(s);
    const int n = static_cast<int>(table.GetSize());
    wr.WriteInt32(n);
    for (int i = 0; i < n; ++i)
        write(table[i], s);
}

}  // namespace

namespace tessstg
{

// A count of zero or less means an empty list. nMinRecordBytes must not be 0, as it is a divisor.
int32_t ReadListCount(CTessRecordReader& rd, size_t nMinRecordBytes)
{
    const int32_t n = rd.ReadInt32();
    if (n <= 0)
        return 0;
    // The count itself has been read by now. A negative value means that the stream cannot tell
    // its size, and then the count goes unchecked.
    const long long left = rd.BytesLeft();
    // With 100 bytes left and records of at least 12 bytes, 100 / 12 allows 8 records, so a count
    // of 9 is refused. Dividing instead of multiplying the count avoids any overflow.
    if (left >= 0 && static_cast<unsigned long long>(n) > static_cast<unsigned long long>(left) / nMinRecordBytes)
        TessThrowShortRecord();
    return n;
}

// The low byte comes first in the stream whatever the byte order of the machine: DD 00 gives 221,
// and FF FF gives -1.
int16_t ReadInt16(CTessRecordReader& rd)
{
    unsigned char b[2];
    rd.Read(b, 2);
    return static_cast<int16_t>(static_cast<uint16_t>(b[0] | (b[1] << 8)));
}

// The shifting is done on the unsigned value, so a negative number gives the same two bytes that
// ReadInt16 turns back into it.
void WriteInt16(CTessRecordWriter& wr, int16_t v)
{
    const uint16_t u = static_cast<uint16_t>(v);
    const unsigned char b[2] = {static_cast<unsigned char>(u & 0xFF), static_cast<unsigned char>(u >> 8)};
    wr.Write(b, 2);
}

// The eight bytes are stored lowest first, so the loop starts at the last one and shifts each
// lower byte in behind it. The bytes 00 00 00 00 00 00 F0 3F give 1.0.
double ReadDouble(CTessRecordReader& rd)
{
    unsigned char b[8];
    rd.Read(b, 8);
    uint64_t u = 0;
    for (int i = 7; i >= 0; --i)
        u = (u << 8) | b[i];
    // Copying the bits is the defined way to view an integer as a double; a pointer cast would
    // break the aliasing rules.
    double d;
    std::memcpy(&d, &u, sizeof d);
    return d;
}

// Shifting by 8 * i puts the lowest byte first, the order ReadDouble expects on any machine.
void WriteDouble(CTessRecordWriter& wr, double v)
{
    uint64_t u;
    std::memcpy(&u, &v, sizeof u);
    unsigned char b[8];
    for (int i = 0; i < 8; ++i)
        b[i] = static_cast<unsigned char>(u >> (8 * i));
    wr.Write(b, 8);
}

// Copies from the stream's present position to its end, and leaves the source read to its end. The
// new stream belongs to the caller, who must release it.
IStream* CopyStream(IStream* pStream)
{
    CTessStreamReader rd(pStream);
    const long long left = rd.BytesLeft();
    std::vector<BYTE> bytes;
    if (left > 0)
    {
        // The size is checked before the buffer is made, so an absurd length is refused without
        // allocating it. A length equal to the limit is refused as well.
        if (static_cast<unsigned long long>(left) >= CMemStream::kMaxSize)
            TessThrowBadRecord();
        bytes.resize(static_cast<size_t>(left));
        rd.Read(bytes.data(), bytes.size());
    }
    else if (left < 0)
    {
        // A stream that cannot tell its size is read to its end in pieces.
        BYTE chunk[65536];
        for (;;)
        {
            // A read may return fewer bytes than asked for, so a short piece does not end the
            // loop; only a piece of zero bytes does.
            ULONG got = 0;
            if (FAILED(pStream->Read(chunk, sizeof chunk, &got)))
                TessThrowShortRecord();
            if (got == 0)
                break;
            // The limit is tested before the piece is added, with the same comparison as for a
            // stream of known size.
            if (bytes.size() + got >= CMemStream::kMaxSize)
                TessThrowBadRecord();
            bytes.insert(bytes.end(), chunk, chunk + got);
        }
    }
    // The buffer is moved into the stream, so the bytes are not copied a second time.
    return new CMemStream(std::move(bytes));
}

CString DamagedStreamText(LPCTSTR pszName)
{
    CString s;
    s.Format("Its part \"%s\" ends early or holds values out of range, so it was not read.", pszName);
    return s;
}

}  // namespace tessstg

// --- FileInfo ---------------------------------------------------------------------------------

int CTranscriptDoc::OpenRegularStorageFileInfo(IStorage*& pStorage)
{
    // The values stay local until the version has been checked, so a refused file does not set
    // m_nBuild or m_nVersion from its own values.
    short nLevel = 0;
    short nVersion = 0;
    if (!ReadStream(*this, pStorage, StreamName(*this, StreamFileInfo), [&](IStream* s) {
            CTessStreamReader rd(s);
            nLevel = ReadInt16(rd);
            nVersion = ReadInt16(rd);
        }))
        return 0;
    // Version 221 is still read and 222 is refused.
    if (nVersion > 221)
    {
        OnNewDocument();
        // The text is set after the document has been reset. Because it is not empty,
        // OpenRegularStorage does not replace it with its message about damage.
        m_strOpenFailure = "You need a newer version of this program to read this transcript";
        ReportMessage(m_strOpenFailure, 0, 0, 0, 0);
        return 0;
    }
    // From here on the other readers take m_nBuild as the level of the file being read.
    m_nBuild = nLevel;
    m_nVersion = nVersion;
    return 1;
}

int CTranscriptDoc::SaveRegularStorageFileInfo(IStorage*& pStorage, short nLevel, short nVersion)
{
    // Version 221 files are written back as 220.
    const short nWritten = nVersion == 221 ? static_cast<short>(220) : nVersion;
    // The stream is four bytes long, the level before the version, in the order the reader takes
    // them. A document of version 221 therefore stores DC 00, which is 220, in the last two.
    return WriteStream(pStorage, StreamName(*this, StreamFileInfo), [&](IStream* s) {
        CTessStreamWriter wr(s);
        WriteInt16(wr, nLevel);
        WriteInt16(wr, nWritten);
    });
}

// --- Pages ------------------------------------------------------------------------------------

int CTranscriptDoc::OpenRegularStoragePageInfo(IStorage*& pStorage)
{
    const short nLevel = m_nBuild;
    return ReadStream(*this, pStorage, StreamName(*this, StreamPageInfo), [&](IStream* s) {
        CTessStreamReader rd(s);
        // Both measures go through TessBounded with the range from 0 to kTessMaxExtent before
        // anything in the document changes.
        const int32_t nHeight = TessBounded(rd.ReadInt32(), 0, kTessMaxExtent);
        const int32_t nWidth = TessBounded(rd.ReadInt32(), 0, kTessMaxExtent);
        CArray<CTessPage, const CTessPage&> pages;
        // The argument after the level is 0 for reading and 1 for writing; the last one is the
        // first line to write, which has no part in reading.
        ReadTable(s, kMinPage, pages, [&](CTessPage& page, IStream* st) { page.Serialize(st, nLevel, 0, 0); });
        m_nPageHeight = nHeight;
        m_nPageWidth = nWidth;
        AppendTable(m_Pages, pages);
        // The call comes after the pages are in m_Pages, since it takes no argument and has to
        // work on the document itself.
        if (nLevel < kLevelFullChars && GetNumPages() > 0)
            UpdateAllCharsTime();
    });
}

int CTranscriptDoc::SaveRegularStoragePageInfo(IStorage*& pStorage, short nLevel, int nFirstPage, int nFirstLine,
                                               int nLastPage)
{
    // Both ends count: pages 2 to 5 give 4. A last page just before the first gives 0, as for a
    // document without pages.
    const int nCount = nLastPage - nFirstPage + 1;
    // The range is checked before the stream is made. An empty range needs no check, because the
    // loop below then touches no page.
    if (nCount > 0 && (nFirstPage < 0 || nLastPage >= GetNumPages()))
        AfxThrowInvalidArgException();
    return WriteStream(pStorage, StreamName(*this, StreamPageInfo), [&](IStream* s) {
        CTessStreamWriter wr(s);
        wr.WriteInt32(m_nPageHeight);
        wr.WriteInt32(m_nPageWidth);
        wr.WriteInt32(nCount > 0 ? nCount : 0);
        for (int p = nFirstPage; p <= nLastPage; ++p)
            m_Pages[p].Serialize(s, nLevel, 1, p == nFirstPage ? nFirstLine : 0);
    });
}

// --- Styles and fonts -------------------------------------------------------------------------

int CTranscriptDoc::OpenRegularStorageParaPropInfo(IStorage*& pStorage)
{
    // The level is taken once so that all records of the stream are read by the same rules.
    const short nLevel = m_nBuild;
    return ReadStream(*this, pStorage, StreamName(*this, StreamParaPropInfo), [&](IStream* s) {
        std::vector<CTessParaProp> props;
        // For the styles the last argument of Serialize chooses the direction, 0 to read and 1 to
        // write; the writers below pass 1.
        ReadList(s, kMinRecord, props, [&](CTessParaProp& p, IStream* st) { p.Serialize(st, nLevel, 0); });
        AppendAll(m_ParaProps, props);
    });
}

int CTranscriptDoc::SaveRegularStorageParaPropInfo(IStorage*& pStorage, short nLevel)
{
    return WriteStream(pStorage, StreamName(*this, StreamParaPropInfo), [&](IStream* s) {
        WriteList(s, m_ParaProps, [&](CTessParaProp& p, IStream* st) { p.Serialize(st, nLevel, 1); });
    });
}

int CTranscriptDoc::OpenRegularStoragePagePropInfo(IStorage*& pStorage)
{
    const short nLevel = m_nBuild;
    return ReadStream(*this, pStorage, StreamName(*this, StreamPagePropInfo), [&](IStream* s) {
        std::vector<CTessPageProp> props;
        ReadList(s, kMinRecord, props, [&](CTessPageProp& p, IStream* st) { p.Serialize(st, nLevel, 0); });
        // This runs only when every style was read, so a damaged record leaves m_PageProps without
        // any of the new ones.
        AppendAll(m_PageProps, props);
    });
}

int CTranscriptDoc::SaveRegularStoragePagePropInfo(IStorage*& pStorage, short nLevel)
{
    return WriteStream(pStorage, StreamName(*this, StreamPagePropInfo), [&](IStream* s) {
        WriteList(s, m_PageProps, [&](CTessPageProp& p, IStream* st) { p.Serialize(st, nLevel, 1); });
    });
}

void CTranscriptDoc::OpenRegularStoragePagePropSkipLines(IStorage*& pStorage)
{
    ReadStream(*this, pStorage, StreamName(*this, StreamPagePropSkipLines), [&](IStream* s) {
        CTessStreamReader rd(s);
        const int32_t n = ReadListCount(rd, kMinRecord);
        // Values belong to styles by position. Three values for five styles set the first three
        // and leave the other two alone; five values for three styles leave the last two unread,
        // which does no harm as nothing follows them.
        const int nApply = std::min<int>(n, GetNumPageProps());
        std::vector<int32_t> values;
        for (int i = 0; i < nApply; ++i)
            values.push_back(rd.ReadInt32());
        // A second loop, so that a value missing at the end of the stream is noticed before the
        // first style is changed.
        for (int i = 0; i < nApply; ++i)
            m_PageProps[i].SetSkipLines(values[i]);
    });
}

int CTranscriptDoc::SaveRegularStoragePagePropSkipLines(IStorage*& pStorage)
{
    return WriteStream(pStorage, StreamName(*this, StreamPagePropSkipLines), [&](IStream* s) {
        // One value goes out for each page style in table order, the order by which the reader
        // assigns them.
        WriteList(s, m_PageProps, [&](CTessPageProp& p, IStream* st) { p.SerializeSkipLines(st, 1); });
    });
}

int CTranscriptDoc::OpenRegularStorageFontInfo(IStorage*& pStorage)
{
    const short nLevel = m_nBuild;
    return ReadStream(*this, pStorage, StreamName(*this, StreamFontInfo), [&](IStream* s) {
        CTessStreamReader rd(s);
        const int32_t n = ReadListCount(rd, kMinRecord);
        // A font id is an index into the table: a file with more fonts than it holds is damaged.
        if (n > FontTableSize)
            TessThrowBadRecord();
        // The fonts are read into a list of their own, so a damaged one leaves the document's
        // table whole.
        std::vector<CTessFont> fonts(static_cast<size_t>(n));
        for (CTessFont& f : fonts)
            f.Serialize(s, nLevel, 0);
        // Only the first n entries are replaced. Entries behind them may still hold older fonts,
        // but they lie beyond m_nNumFonts.
        for (int i = 0; i < n; ++i)
            m_Fonts[i] = fonts[static_cast<size_t>(i)];
        m_nNumFonts = n;
    });
}

int CTranscriptDoc::SaveRegularStorageFontInfo(IStorage*& pStorage, short nLevel)
{
    return WriteStream(pStorage, StreamName(*this, StreamFontInfo), [&](IStream* s) {
        CTessStreamWriter wr(s);
        // The count written is the number of fonts that follow, and it cannot exceed the limit
        // that the reader enforces.
        const int n = std::max(0, std::min(m_nNumFonts, FontTableSize));
        wr.WriteInt32(n);
        for (int i = 0; i < n; ++i)
            m_Fonts[i].Serialize(s, nLevel, 1);
    });
}

// --- MiscellaneousInfo ------------------------------------------------------------------------

int CTranscriptDoc::OpenRegularStorageMiscInfo(IStorage*& pStorage)
{
    // The usual opening reads by the newer rules.
    return OpenRegularStorageMiscInfo(pStorage, 0);
}

// The fields have no tags: the level alone tells which are present, so each must be read or
// skipped in stored order or all later ones would be misread. bOlderRules changes how the
// numbering defaults are chosen and leaves the media fields unread.
int CTranscriptDoc::OpenRegularStorageMiscInfo(IStorage*& pStorage, int bOlderRules)
{
    const short nLevel = m_nBuild;
    return ReadStream(*this, pStorage, StreamName(*this, StreamMiscellaneousInfo), [&](IStream* s) {
        CTessStreamReader rd(s);
        // This value is present at every level but is applied only from level 121 on; an older
        // file turns the setting off.
        const int32_t nUseCPI = rd.ReadInt32();
        int32_t nUseCPL = 0;
        double dCPI = m_dDefaultCPI;
        double dCPL = m_dDefaultCPL;
        // Files below level 206 have neither the second flag nor the two pitches, so the
        // document's current pitches are kept for them.
        if (nLevel >= kLevelCharPerLine)
        {
            nUseCPL = rd.ReadInt32();
            dCPI = ReadDouble(rd);
            dCPL = ReadDouble(rd);
        }
        // Two values are read only to move past them; the writer puts zeros there.
        rd.ReadInt32();
        rd.ReadInt32();
        const WORD wPermissions = static_cast<WORD>(ReadInt16(rd));
        // Files below level 75 hold 12 more bytes here, 8 and then 4, which have to be passed to
        // reach the edit position.
        if (nLevel < kLevelNoOldMisc)
        {
            unsigned char old[8];
            rd.Read(old, sizeof old);
            rd.ReadInt32();
        }
        CDocPosition lastEdit;
        lastEdit.Serialize(s, 0);
        CString strExhibits = m_strExhibitsPath;
        if (nLevel >= kLevelExhibitsPath)
            strExhibits = rd.ReadText();
        // The older reader leaves the numbering alone below the exhibits path's level.
        const bool bSetNumbering = !bOlderRules || nLevel >= kLevelExhibitsPath;
        // By the newer rules a level 160 file, which has no numbering fields, gets numbering off
        // and a start of 1. By the older rules a level 100 file keeps the document's values, while
        // a level 160 file gets the same defaults as by the newer ones.
        int32_t bNumberQuestions = bSetNumbering ? 0 : m_bNumberQuestions;
        DWORD dwStartingNum = bSetNumbering ? 1 : m_dwStartingQuestionNum;
        if (nLevel >= kLevelNumberQuestions)
        {
            // Only a stored 1 turns numbering on; any other value counts as off.
            bNumberQuestions = rd.ReadInt32() == 1 ? 1 : 0;
            dwStartingNum = rd.ReadUInt32();
        }
        int32_t bMediaRecorded = m_bMediaRecorded;
        if (nLevel >= kLevelMiscReserved)
            rd.ReadInt32();
        // These are the last fields of the stream, so leaving them unread by the older rules
        // disturbs nothing else, and the document's recorded flag then stays.
        if (nLevel >= kLevelMediaRecorded && !bOlderRules)
        {
            rd.ReadInt32();
            rd.ReadInt32();
            bMediaRecorded = rd.ReadInt32();
        }

        // All reading is done by now; the document is changed only from this line on.
        SetUseCharPerInch(nLevel >= kLevelCharPerInch ? nUseCPI : 0);
        SetUseCharPerLine(nUseCPL);
        // A pitch that is no length (zero, negative, not finite) keeps the current one.
        if (std::isfinite(dCPI) && dCPI > 0)
            m_dDefaultCPI = dCPI;
        if (std::isfinite(dCPL) && dCPL > 0)
            m_dDefaultCPL = dCPL;
        m_wViewerPermissions = wPermissions;
        m_LastEditPosition = lastEdit;
        m_strExhibitsPath = strExhibits;
        m_bNumberQuestions = bNumberQuestions;
        m_dwStartingQuestionNum = dwStartingNum;
        m_bMediaRecorded = bMediaRecorded;
    });
}

int CTranscriptDoc::SaveRegularStorageMiscInfo(IStorage*& pStorage, short nLevel)
{
    return WriteStream(pStorage, StreamName(*this, StreamMiscellaneousInfo), [&](IStream* s) {
        CTessStreamWriter wr(s);
        // The fields up to the single zero after the starting number are written whatever nLevel
        // is. For the reader to find them in the same places, nLevel has to be at least 206, the
        // level from which it expects the second flag and the pitches.
        wr.WriteInt32(m_bUseCharPerInch);
        wr.WriteInt32(m_bUseCharPerLine);
        WriteDouble(wr, m_dDefaultCPI);
        WriteDouble(wr, m_dDefaultCPL);
        wr.WriteInt32(0);
        wr.WriteInt32(0);
        WriteInt16(wr, static_cast<int16_t>(m_wViewerPermissions));
        m_LastEditPosition.Serialize(s, 1);
        wr.WriteText(m_strExhibitsPath);
        wr.WriteInt32(m_bNumberQuestions);
        wr.WriteUInt32(m_dwStartingQuestionNum);
        wr.WriteInt32(0);
        // The same limit as in the reader, which looks for these three values only from level 219
        // on.
        if (nLevel >= kLevelMediaRecorded)
        {
            wr.WriteInt32(0);
            wr.WriteInt32(0);
            wr.WriteInt32(m_bMediaRecorded);
        }
    });
}

// --- The stroke tracks ------------------------------------------------------------------------

int CTranscriptDoc::OpenRegularStorageRawStenoInfo(IStorage*& pStorage)
{
    const short nLevel = m_nBuild;
    return ReadStream(*this, pStorage, StreamName(*this, StreamRawStenoInfo), [&](IStream* s) {
        CDocTranInfo::InitSerialization();
        CTranInfoArray records;
        // The smallest stroke record is 10 bytes, so 1000 bytes left allow at most 100 records
        // before the list is refused.
        ReadTable(s, kMinStrokeRecord, records,
                  [&](CDocTranInfo& r, IStream* st) { r.Serialize(st, nLevel, 0, 1); });
        AppendTable(m_RawStenoInfo, records);
    });
}

int CTranscriptDoc::SaveRegularStorageRawStenoInfo(IStorage*& pStorage, short nLevel)
{
    return WriteStream(pStorage, StreamName(*this, StreamRawStenoInfo), [&](IStream* s) {
        // The raw track is written in table order. The elapsed, extended and comment streams rely
        // on that order, as their records carry no index.
        WriteList(s, m_RawStenoInfo, [&](CDocTranInfo& r, IStream* st) { r.Serialize(st, nLevel, 1, 0); });
    });
}

int CTranscriptDoc::OpenRegularStorageStenoInfo(IStorage*& pStorage, int bReadRawRef)
{
    // The usual opening also builds a raw track when the file has none.
    return OpenRegularStorageStenoInfo(pStorage, bReadRawRef, 1);
}

// bReadRawRef is handed to every record read and comes from the result of the raw reader in both
// openings. With bRebuildRaw 0 an empty raw table is left empty.
int CTranscriptDoc::OpenRegularStorageStenoInfo(IStorage*& pStorage, int bReadRawRef, int bRebuildRaw)
{
    const short nLevel = m_nBuild;
    const int nResult = ReadStream(*this, pStorage, StreamName(*this, StreamStenoInfo), [&](IStream* s) {
        CDocTranInfo::InitSerialization();
        CTranInfoArray records;
        ReadTable(s, kMinStrokeRecord, records,
                  [&](CDocTranInfo& r, IStream* st) { r.Serialize(st, nLevel, 0, bReadRawRef); });
        // A new reader on the same stream continues after the last record, where the writer stored
        // the link position.
        CTessStreamReader rd(s);
        const int32_t nLinkPos = rd.ReadInt32();
        AppendTable(m_StenoInfo, records);
        m_nLastStenoLinkPos = nLinkPos;
    });
    // An empty table is what counts here, so a raw stream that was read but held no strokes leads
    // to the same rebuilding as one that failed.
    if (nResult && bRebuildRaw && m_RawStenoInfo.GetSize() == 0)
    {
        // A file without raw strokes gets its raw track from the steno track.
        const int n = GetNumStrokes();
        for (int i = 0; i < n; ++i)
        {
            // The raw table starts empty, so the stroke added in round i lands at index i. It is
            // copied before the steno stroke gets its reference, so the copy does not carry the
            // new value.
            m_RawStenoInfo.Add(m_StenoInfo[i]);
            m_StenoInfo[i].SetRawStenoRef(i);
            // The reference is taken after the addition, because adding may move the table's
            // records in memory.
            CDocTranInfo& raw = m_RawStenoInfo[i];
            // The pair now points both ways: steno stroke 7 refers to raw stroke 7, and raw stroke
            // 7 links back to steno stroke 7.
            raw.SetStenoLink(i);
            raw.SetSource(CDocTranInfo::SourceCopiedFromSteno);
            raw.SetState(CDocTranInfo::StateTranslated);
        }
    }
    return nResult;
}

int CTranscriptDoc::SaveRegularStorageStenoInfo(IStorage*& pStorage, short nLevel)
{
    return WriteStream(pStorage, StreamName(*this, StreamStenoInfo), [&](IStream* s) {
        WriteList(s, m_StenoInfo, [&](CDocTranInfo& r, IStream* st) { r.Serialize(st, nLevel, 1, 0); });
        CTessStreamWriter wr(s);
        // The position goes behind the list because the reader takes it after the last record.
        wr.WriteInt32(m_nLastStenoLinkPos);
    });
}

void CTranscriptDoc::OpenRegularStorageElapsedInfo(IStorage*& pStorage)
{
    ReadStream(*this, pStorage, StreamName(*this, StreamElapsed), [&](IStream* s) {
        CTessStreamReader rd(s);
        // Each value is the stroke's elapsed time, one 32-bit value.
        auto readValues = [&](int nRecords, std::vector<UINT>& out) {
            // All values are read even when there are fewer strokes, since the second list starts
            // right behind the first. With 5 values and 3 strokes, 5 are read and 3 kept.
            const int32_t n = ReadListCount(rd, kElapsedRecord);
            for (int32_t i = 0; i < n; ++i)
            {
                const UINT v = rd.ReadUInt32();
                if (i < nRecords)
                    out.push_back(v);
            }
        };
        std::vector<UINT> steno;
        std::vector<UINT> raw;
        // The steno list comes first and the raw list second, as the writer stores them. Both are
        // complete before any stroke changes.
        readValues(GetNumStrokes(), steno);
        readValues(GetNumRawStrokes(), raw);
        for (size_t i = 0; i < steno.size(); ++i)
        {
            // The stroke is changed in a local object, so it has to be put back with SetStroke to
            // take effect. Strokes beyond the stored values keep the elapsed time they had.
            CStroke st = m_StenoInfo[static_cast<INT_PTR>(i)].GetStroke();
            st.SetElapsed(steno[i]);
            m_StenoInfo[static_cast<INT_PTR>(i)].SetStroke(st);
        }
        for (size_t i = 0; i < raw.size(); ++i)
        {
            CStroke st = m_RawStenoInfo[static_cast<INT_PTR>(i)].GetStroke();
            st.SetElapsed(raw[i]);
            m_RawStenoInfo[static_cast<INT_PTR>(i)].SetStroke(st);
        }
    });
}

int CTranscriptDoc::SaveRegularStorageElapsedInfo(IStorage*& pStorage)
{
    return WriteStream(pStorage, StreamName(*this, StreamElapsed), [&](IStream* s) {
        // Two lists, each with its own count, share this stream; swapping them would give the
        // times to the wrong track.
        WriteList(s, m_StenoInfo, [&](CDocTranInfo& r, IStream* st) { r.SerializeElapsed(st, 1); });
        WriteList(s, m_RawStenoInfo, [&](CDocTranInfo& r, IStream* st) { r.SerializeElapsed(st, 1); });
    });
}

void CTranscriptDoc::OpenRegularStorageExtendedDocTranInfo(IStorage*& pStorage)
{
    ReadStream(*this, pStorage, StreamName(*this, StreamExtendedDocTranInfo), [&](IStream* s) {
        CTessStreamReader rd(s);
        const int32_t n = ReadListCount(rd, kExtendedRecord);
        // Records belong to raw strokes by position, and any beyond the raw track are left unread
        // at the end of the stream.
        const int nApply = std::min<int>(n, GetNumRawStrokes());
        // Source, state and steno link: the three 32-bit values of each record.
        std::vector<int32_t> values(static_cast<size_t>(nApply) * 3);
        // The records are read in one block: 10 strokes take 30 values, or 120 bytes. With no
        // strokes there is nothing to read and the call is skipped.
        if (!values.empty())
            rd.Read(values.data(), values.size() * sizeof(int32_t));
        for (int i = 0; i < nApply; ++i)
        {
            // The block was filled with plain bytes, so each value is decoded as lowest byte first
            // from offsets 0, 4 and 8 of its 12-byte record. Using the integers directly would be
            // right only on a machine with that byte order.
            const BYTE* p = reinterpret_cast<const BYTE*>(&values[static_cast<size_t>(i) * 3]);
            CDocTranInfo& raw = m_RawStenoInfo[i];
            raw.SetSource(static_cast<CDocTranInfo::STROKESOURCE>(static_cast<int32_t>(AfxGetLE32(p))));
            raw.SetState(static_cast<CDocTranInfo::STROKESTATE>(static_cast<int32_t>(AfxGetLE32(p + 4))));
            raw.SetStenoLink(static_cast<int32_t>(AfxGetLE32(p + 8)));
        }
    });
}

int CTranscriptDoc::SaveRegularStorageExtendedDocTranInfo(IStorage*& pStorage)
{
    return WriteStream(pStorage, StreamName(*this, StreamExtendedDocTranInfo), [&](IStream* s) {
        WriteList(s, m_RawStenoInfo, [&](CDocTranInfo& r, IStream* st) { r.SerializeExtendedInfo(st, 1); });
    });
}

void CTranscriptDoc::OpenRegularStorageExtendedDocTranInfo2(IStorage*& pStorage)
{
    ReadStream(*this, pStorage, StreamName(*this, StreamExtendedDocTranInfo2), [&](IStream* s) {
        CTessStreamReader rd(s);
        const int32_t n = ReadListCount(rd, kMinRecord);
        // As with the other stroke details, the shorter of the stored list and the raw track
        // decides how many are applied.
        const int nApply = std::min<int>(n, GetNumRawStrokes());
        // The highlight code of each record, one 32-bit value.
        std::vector<int32_t> values(static_cast<size_t>(nApply));
        // All values are read before the first stroke is changed, so a stream that ends early
        // alters no highlight.
        for (int32_t& v : values)
            v = rd.ReadInt32();
        for (int i = 0; i < nApply; ++i)
            m_RawStenoInfo[i].SetHighlighted(static_cast<CDocTranInfo::HIGHLIGHTSTATE>(values[static_cast<size_t>(i)]));
    });
}

int CTranscriptDoc::SaveRegularStorageExtendedDocTranInfo2(IStorage*& pStorage)
{
    return WriteStream(pStorage, StreamName(*this, StreamExtendedDocTranInfo2), [&](IStream* s) {
        WriteList(s, m_RawStenoInfo, [&](CDocTranInfo& r, IStream* st) { r.SerializeExtendedInfo2(st, 1); });
    });
}

void CTranscriptDoc::OpenRegularStorageDocTranInfoComments(IStorage*& pStorage)
{
    ReadStream(*this, pStorage, StreamName(*this, StreamDocTranInfoComments), [&](IStream* s) {
        CTessStreamReader rd(s);
        const int32_t n = ReadListCount(rd, kMinRecord);
        const int nApply = std::min<int>(n, GetNumRawStrokes());
        // Each comment is a text: a 32-bit byte count and the bytes.
        std::vector<CString> comments;
        // Texts vary in length, so they are read one by one instead of as a block, and are held
        // back until the last needed one has arrived.
        for (int i = 0; i < nApply; ++i)
            comments.push_back(rd.ReadText());
        for (int i = 0; i < nApply; ++i)
            m_RawStenoInfo[i].SetComment(comments[static_cast<size_t>(i)]);
    });
}

int CTranscriptDoc::SaveRegularStorageDocTranInfoComments(IStorage*& pStorage)
{
    return WriteStream(pStorage, StreamName(*this, StreamDocTranInfoComments), [&](IStream* s) {
        // Every raw stroke gets an entry, since the reader finds the stroke by counting.
        WriteList(s, m_RawStenoInfo, [&](CDocTranInfo& r, IStream* st) { r.SerializeComments(st, 1); });
    });
}

// --- Headers, footer, translator settings, reduced printing -----------------------------------

int CTranscriptDoc::OpenRegularStorageHeaderInfo(IStorage*& pStorage)
{
    const short nLevel = m_nBuild;
    return ReadStream(*this, pStorage, StreamName(*this, StreamHeaderInfo), [&](IStream* s) {
        std::vector<CTessHeader> headers;
        // A header takes at least 4 bytes, which is enough to refuse a count that the rest of the
        // stream could not hold.
        ReadList(s, kMinRecord, headers, [&](CTessHeader& h, IStream* st) { h.Serialize(st, nLevel, 0); });
        AppendAll(m_Headers, headers);
    });
}

int CTranscriptDoc::SaveRegularStorageHeaderInfo(IStorage*& pStorage, short nLevel)
{
    return WriteStream(pStorage, StreamName(*this, StreamHeaderInfo), [&](IStream* s) {
        WriteList(s, m_Headers, [&](CTessHeader& h, IStream* st) { h.Serialize(st, nLevel, 1); });
    });
}

int CTranscriptDoc::OpenRegularStorageFooterInfo(IStorage*& pStorage)
{
    const short nLevel = m_nBuild;
    return ReadStream(*this, pStorage, StreamName(*this, StreamFooterInfo), [&](IStream* s) {
        // The footer is read into an empty group and then replaces the old one, so no lines of the
        // earlier footer are mixed in.
        CTessStringGroup footer;
        footer.Serialize(s, nLevel, 0, 0);
        m_Footer = footer;
    });
}

int CTranscriptDoc::SaveRegularStorageFooterInfo(IStorage*& pStorage, short nLevel)
{
    return WriteStream(pStorage, StreamName(*this, StreamFooterInfo),
                       [&](IStream* s) { m_Footer.Serialize(s, nLevel, 1, 0); });
}

int CTranscriptDoc::OpenRegularStorageTranslatorInfo(IStorage*& pStorage)
{
    const short nLevel = m_nBuild;
    return ReadStream(*this, pStorage, StreamName(*this, StreamTranslatorInfo), [&](IStream* s) {
        // Reading starts from a copy of the present settings, not from an empty object, so
        // whatever Serialize leaves alone for this level keeps its current value.
        CTranslatorSettings settings = m_TranslatorSettings;
        settings.Serialize(s, nLevel, 0);
        m_TranslatorSettings = settings;
    });
}

int CTranscriptDoc::SaveRegularStorageTranslatorInfo(IStorage*& pStorage, short nLevel)
{
    return WriteStream(pStorage, StreamName(*this, StreamTranslatorInfo),
                       [&](IStream* s) { m_TranslatorSettings.Serialize(s, nLevel, 1); });
}

int CTranscriptDoc::OpenRegularStorageReducedInfo(IStorage*& pStorage)
{
    const short nLevel = m_nBuild;
    return ReadStream(*this, pStorage, StreamName(*this, StreamReducedPrintInfo), [&](IStream* s) {
        CTessStreamReader rd(s);
        // Twelve values are present at every level; the six further ones and the two groups follow
        // only from level 90 on.
        int32_t v[12];
        for (int32_t& x : v)
            x = rd.ReadInt32();
        // For files below level 90 the last two defaults turn on centring for footer and header.
        // The first four are not used then, as the positions are assigned only under the same
        // level test.
        int32_t g[6] = {0, 0, 0, 0, 1, 1};
        CTessStringGroup footer;
        CTessStringGroup header;
        if (nLevel >= kLevelReducedGroups)
        {
            for (int32_t& x : g)
                x = rd.ReadInt32();
            // The footer group is stored before the header group, although the header positions
            // come before the footer positions in the values above.
            footer.Serialize(s, nLevel, 0, 0);
            header.Serialize(s, nLevel, 0, 0);
        }
        m_nReduce4MarginTop = v[0];
        m_nReduce4MarginBottom = v[1];
        m_nReduce4MarginLeft = v[2];
        m_nReduce4MarginRight = v[3];
        m_nReduce4CropTop = v[4];
        m_nReduce4CropBottom = v[5];
        m_nReduce4CropLeft = v[6];
        m_nReduce4CropRight = v[7];
        m_nReduce4AutoCropPage = v[8];
        m_nReduce4Gutter = v[9];
        m_nReduce4GutterType = v[10];
        m_nReduce4PageOrder = v[11];
        // An older file says nothing about these positions, so the document keeps its own. The two
        // groups below are replaced in any case, by empty ones when the file has none.
        if (nLevel >= kLevelReducedGroups)
        {
            m_nReducedHeaderTop = g[0];
            m_nReducedHeaderBottom = g[1];
            m_nReducedFooterTop = g[2];
            m_nReducedFooterBottom = g[3];
        }
        m_nReducedFooterCenter = g[4];
        m_nReducedHeaderCenter = g[5];
        m_ReducedFooter = footer;
        m_ReducedHeader = header;
    });
}

int CTranscriptDoc::SaveRegularStorageReducedInfo(IStorage*& pStorage, short nLevel)
{
    return WriteStream(pStorage, StreamName(*this, StreamReducedPrintInfo), [&](IStream* s) {
        CTessStreamWriter wr(s);
        // The order must match the reader: the first twelve fill v[0] to v[11], the last six g[0]
        // to g[5]. No level is tested, and a reader at a level below 90 simply stops after the
        // twelfth.
        for (int32_t v : {m_nReduce4MarginTop, m_nReduce4MarginBottom, m_nReduce4MarginLeft, m_nReduce4MarginRight,
                          m_nReduce4CropTop, m_nReduce4CropBottom, m_nReduce4CropLeft, m_nReduce4CropRight,
                          m_nReduce4AutoCropPage, m_nReduce4Gutter, m_nReduce4GutterType, m_nReduce4PageOrder,
                          m_nReducedHeaderTop, m_nReducedHeaderBottom, m_nReducedFooterTop, m_nReducedFooterBottom,
                          m_nReducedFooterCenter, m_nReducedHeaderCenter})
            wr.WriteInt32(v);
        m_ReducedFooter.Serialize(s, nLevel, 1, 0);
        m_ReducedHeader.Serialize(s, nLevel, 1, 0);
    });
}

// --- Legal item lists -------------------------------------------------------------------------

#define TESS_LIST_STREAM(Suffix, Stream, Table, Type, MinLevel)                                          \
    int CTranscriptDoc::OpenRegularStorage##Suffix(IStorage*& pStorage)                                  \
    {                                                                                                    \
        return OpenRegularStorage##Suffix(pStorage, static_cast<short>(MinLevel));                       \
    }                                                                                                    \
    int CTranscriptDoc::OpenRegularStorage##Suffix(IStorage*& pStorage, short nFromLevel)                \
    {                                                                                                    \
        const short nLevel = m_nBuild;                                                                   \
        if (nLevel < nFromLevel)                                                                         \
            return 1;                                                                                    \
        return ReadStream(*this, pStorage, StreamName(*this, Stream), [&](IStream* s) {                  \
            std::vector<Type> items;                                                                     \
            ReadList(s, kMinRecord, items, [&](Type& item, IStream* st) { item.Serialize(st, nLevel, 0); }); \
            AppendAll(Table, items);                                                                     \
        });                                                                                              \
    }                                                                                                    \
    int CTranscriptDoc::SaveRegularStorage##Suffix(IStorage*& pStorage, short nLevel)                    \
    {                                                                                                    \
        return WriteStream(pStorage, StreamName(*this, Stream), [&](IStream* s) {                        \
            WriteList(s, Table, [&](Type& item, IStream* st) { item.Serialize(st, nLevel, 1); });        \
        });                                                                                              \
    }

// Each use defines three methods: an opener with the usual level limit, an opener that takes the
// limit from its caller, and a saver. A file below the limit counts as read, with 1 returned and
// the table untouched, so a level 81 file opens without witnesses. The savers test no level.
TESS_LIST_STREAM(WitnessInfo, StreamWitnessInfo, m_Witnesses, CKRWitness, kLevelWitnesses)
TESS_LIST_STREAM(BookmarkInfo, StreamBookmarkInfo, m_Bookmarks, CKRBookmark, kLevelBookmarks)
TESS_LIST_STREAM(ExhibitInfo, StreamExhibitInfo, m_Exhibits, CKRExhibit, kLevelLegal)
TESS_LIST_STREAM(ObjectionInfo, StreamObjectionInfo, m_Objections, CKRObjection, kLevelLegal)
TESS_LIST_STREAM(ExaminationInfo, StreamExaminationInfo, m_Examinations, CKRExamination, kLevelLegal)
TESS_LIST_STREAM(IndexItemInfo, StreamIndexItemInfo, m_IndexItems, CKRIndexItem, kLevelLegal)
#undef TESS_LIST_STREAM

int CTranscriptDoc::OpenRegularStorageBookmarkExtraInfo(IStorage*& pStorage)
{
    // The limit is that of the bookmarks themselves, as there is nothing to add the fields to in
    // an older file.
    const short nLevel = m_nBuild;
    if (nLevel < kLevelBookmarks)
        return 1;
    return ReadStream(*this, pStorage, kBookmarkExtraStream, [&](IStream* s) {
        // These temporary bookmarks serve only to carry the id and the extra fields to the real
        // ones.
        std::vector<CKRBookmark> extras;
        ReadList(s, kBookmarkExtraRecord, extras,
                 [&](CKRBookmark& b, IStream* st) { b.SerializeExtraFields(st, nLevel, 0); });
        // Each record goes to the bookmark of its id.
        for (const CKRBookmark& e : extras)
            for (int i = 0; i < GetBookmarkCount(); ++i)
                if (m_Bookmarks[i].GetID() == e.GetID())
                {
                    // Only the first bookmark with the id receives the fields, as the search stops
                    // there. A record whose id is not found is passed over.
                    m_Bookmarks[i].SetTimeStamp(e.GetTimeStamp());
                    m_Bookmarks[i].SetGroup(e.GetGroup());
                    m_Bookmarks[i].SetCharsSelected(e.GetCharsSelected());
                    break;
                }
    });
}

int CTranscriptDoc::SaveRegularStorageBookmarkExtraInfo(IStorage*& pStorage, short nLevel)
{
    // Only bookmarks that carry something beyond their description and id need the stream.
    bool bAny = false;
    // The search ends at the first bookmark that has a time stamp, a group or a selected length.
    for (int i = 0; i < GetBookmarkCount() && !bAny; ++i)
        bAny = m_Bookmarks[i].GetTimeStamp() != 0 || m_Bookmarks[i].GetGroup() != 0 ||
               m_Bookmarks[i].GetCharsSelected() != 0;
    if (!bAny)
    {
        // The storage may have been handed in with streams from an earlier save, and an old extra
        // stream would bring its values back at the next opening. The result is ignored, because
        // usually there is no such stream to remove.
        if (pStorage)
            pStorage->DestroyElement(kBookmarkExtraStream);
        return 1;
    }
    return WriteStream(pStorage, kBookmarkExtraStream, [&](IStream* s) {
        // Once one bookmark needs the stream all are written, including those whose extra fields
        // are zero.
        WriteList(s, m_Bookmarks, [&](CKRBookmark& b, IStream* st) { b.SerializeExtraFields(st, nLevel, 1); });
    });
}

// --- Index page style, speakers, index header and footer --------------------------------------

int CTranscriptDoc::OpenRegularStorageIndexPageInfo(IStorage*& pStorage)
{
    const short nLevel = m_nBuild;
    // An older file leaves the document's index page style as it is and still counts as read.
    if (nLevel < kLevelIndexPage)
        return 1;
    return ReadStream(*this, pStorage, StreamName(*this, StreamIndexPageInfo), [&](IStream* s) {
        CTessPageProp prop;
        prop.Serialize(s, nLevel, 0);
        m_IndexPageProp = prop;
    });
}

int CTranscriptDoc::SaveRegularStorageIndexPageInfo(IStorage*& pStorage, short nLevel)
{
    return WriteStream(pStorage, StreamName(*this, StreamIndexPageInfo),
                       [&](IStream* s) { m_IndexPageProp.Serialize(s, nLevel, 1); });
}

int CTranscriptDoc::OpenRegularStorageIndexInfo(IStorage*& pStorage)
{
    const short nLevel = m_nBuild;
    // Unlike most of the level tests here, this one sets defaults: both parts centred and without
    // lines, so nothing of the previous document's index header remains.
    if (nLevel < kLevelIndex)
    {
        m_nIndexHeaderCenter = 1;
        m_nIndexFooterCenter = 1;
        m_IndexHeader.RemoveAllLines();
        m_IndexFooter.RemoveAllLines();
        return 1;
    }
    return ReadStream(*this, pStorage, StreamName(*this, StreamIndexInfo), [&](IStream* s) {
        CTessStreamReader rd(s);
        // Both centring flags come first and then the two groups, header before footer; the writer
        // keeps the same order.
        const int32_t nHeaderCenter = rd.ReadInt32();
        const int32_t nFooterCenter = rd.ReadInt32();
        CTessStringGroup header;
        CTessStringGroup footer;
        // Both groups are read completely before either is assigned, so damage in the footer also
        // leaves the header unchanged.
        header.Serialize(s, nLevel, 0, 0);
        footer.Serialize(s, nLevel, 0, 0);
        m_nIndexHeaderCenter = nHeaderCenter;
        m_nIndexFooterCenter = nFooterCenter;
        m_IndexHeader = header;
        m_IndexFooter = footer;
    });
}

int CTranscriptDoc::SaveRegularStorageIndexInfo(IStorage*& pStorage, short nLevel)
{
    return WriteStream(pStorage, StreamName(*this, StreamIndexInfo), [&](IStream* s) {
        CTessStreamWriter wr(s);
        wr.WriteInt32(m_nIndexHeaderCenter);
        wr.WriteInt32(m_nIndexFooterCenter);
        m_IndexHeader.Serialize(s, nLevel, 1, 0);
        m_IndexFooter.Serialize(s, nLevel, 1, 0);
    });
}

// --- Bird cages -------------------------------------------------------------------------------

int CTranscriptDoc::OpenRegularStorageBirdCageInfo(IStorage*& pStorage)
{
    const short nLevel = m_nBuild;
    // Below level 184 no such stream is expected, and the opening goes on as if it had been read.
    if (nLevel < kLevelBirdCages)
        return 1;
    return ReadStream(*this, pStorage, StreamName(*this, StreamBirdCagesInfo), [&](IStream* s) {
        std::vector<CBirdCage> cages;
        ReadList(s, kMinRecord, cages, [&](CBirdCage& c, IStream* st) { c.Serialize(st, nLevel, 0); });
        AppendAll(m_BirdCages, cages);
    });
}

int CTranscriptDoc::SaveRegularStorageBirdCageInfo(IStorage*& pStorage, short nLevel)
{
    // The writer uses the reader's limit: a stream at a lower level would be ignored on opening,
    // so none is made.
    if (nLevel < kLevelBirdCages)
        return 1;
    return WriteStream(pStorage, StreamName(*this, StreamBirdCagesInfo), [&](IStream* s) {
        WriteList(s, m_BirdCages, [&](CBirdCage& c, IStream* st) { c.Serialize(st, nLevel, 1); });
    });
}

int CTranscriptDoc::OpenRegularStorageBirdCageInfo2(IStorage*& pStorage)
{
    // The separator has a stream of its own, one byte long, that is looked for at any level. The
    // whole-file opening ignores the result, so a file without it still opens.
    return ReadStream(*this, pStorage, StreamName(*this, StreamBirdCagesInfo2), [&](IStream* s) {
        CTessStreamReader rd(s);
        SetBirdCageSeparator(static_cast<char>(rd.ReadByte()));
    });
}

int CTranscriptDoc::SaveRegularStorageBirdCageInfo2(IStorage*& pStorage)
{
    return WriteStream(pStorage, StreamName(*this, StreamBirdCagesInfo2), [&](IStream* s) {
        CTessStreamWriter wr(s);
        // The cast keeps the byte unchanged where char is signed: a separator stored as -89 is
        // written as A7 and read back as the same character.
        wr.WriteByte(static_cast<uint8_t>(m_cBirdCageSeparator));
    });
}

// --- Media ------------------------------------------------------------------------------------

int CTranscriptDoc::OpenRegularStorageMediaPathInfo(IStorage*& pStorage)
{
    const short nLevel = m_nBuild;
    // The paths are emptied before the level is tested and before anything is read, so an old or
    // damaged file cannot leave the document pointing at the media of the one before it.
    m_strMediaPathName.Empty();
    m_strAudioPath.Empty();
    m_strVideoPath.Empty();
    if (nLevel < kLevelMediaPaths)
        return 1;
    return ReadStream(*this, pStorage, StreamName(*this, StreamMediaPathInfo), [&](IStream* s) {
        CTessStreamReader rd(s);
        // The three texts are stored one behind the other without tags, so their order here must
        // match the writer.
        const CString strMedia = rd.ReadText();
        const CString strAudio = rd.ReadText();
        const CString strVideo = rd.ReadText();
        m_strMediaPathName = strMedia;
        m_strAudioPath = strAudio;
        m_strVideoPath = strVideo;
    });
}

int CTranscriptDoc::SaveRegularStorageMediaPathInfo(IStorage*& pStorage, short nLevel, CString strMediaPath)
{
    if (nLevel < kLevelMediaPaths)
        return 1;
    return WriteStream(pStorage, StreamName(*this, StreamMediaPathInfo), [&](IStream* s) {
        CTessStreamWriter wr(s);
        // The main path comes from the argument and not from m_strMediaPathName, so a partial save
        // can name another media file. The audio and video paths are the document's own.
        wr.WriteText(strMediaPath);
        wr.WriteText(m_strAudioPath);
        wr.WriteText(m_strVideoPath);
    });
}

int CTranscriptDoc::OpenRegularStorageMediaSyncInfo(IStorage*& pStorage)
{
    // Files below level 205 have no such stream, and that is not a failure.
    if (m_nBuild < kLevelMediaSync)
        return 1;
    return ReadStream(*this, pStorage, StreamName(*this, StreamMediaSyncInfo), [&](IStream* s) {
        CTessStreamReader rd(s);
        // The value is dropped, but reading it still makes a stream shorter than 4 bytes count as
        // damaged.
        rd.ReadInt32();
    });
}

int CTranscriptDoc::SaveRegularStorageMediaSyncInfo(IStorage*& pStorage, short nLevel)
{
    if (nLevel < kLevelMediaSync)
        return 1;
    return WriteStream(pStorage, StreamName(*this, StreamMediaSyncInfo), [&](IStream* s) {
        CTessStreamWriter wr(s);
        // A single zero fills the place that the reader passes over.
        wr.WriteInt32(0);
    });
}

// --- Speakers ---------------------------------------------------------------------------------

int CTranscriptDoc::OpenRegularStorageSpeakerInfo(IStorage*& pStorage)
{
    if (m_nBuild < kLevelSpeakers)
        return 1;
    return ReadStream(*this, pStorage, StreamName(*this, StreamSpeakerInfo), [&](IStream* s) {
        CTessStreamReader rd(s);
        // Each name takes at least the 4 bytes of its length, which bounds the count.
        const int32_t n = ReadListCount(rd, kMinRecord);
        std::vector<CString> names;
        for (int32_t i = 0; i < n; ++i)
            names.push_back(rd.ReadText());
        // An empty list leaves the present pick list untouched, because the return comes before
        // its order is reset.
        if (n <= 0)
            return;
        m_SpeakerPickList.ResetOrder("", "");
        for (const CString& name : names)
        {
            // Empty names are passed over, so they do not become choices.
            if (name.IsEmpty())
                continue;
            // A name already in the list is marked as used instead of being added again, so names
            // repeated in the file or known before do not appear twice.
            const int nFound = m_SpeakerPickList.FindChoice(name);
            if (nFound >= 0)
                m_SpeakerPickList.SetLastUsed(nFound);
            else
                m_SpeakerPickList.AddNewChoice(name);
        }
    });
}

int CTranscriptDoc::SaveRegularStorageSpeakerInfo(IStorage*& pStorage)
{
    return WriteStream(pStorage, StreamName(*this, StreamSpeakerInfo), [&](IStream* s) {
        CTessStreamWriter wr(s);
        // Only the names within the current order are stored, and never more than there are
        // choices: an order of 3 with 10 choices writes the first 3.
        const int n = std::min(m_SpeakerPickList.GetOrder(), m_SpeakerPickList.GetNumChoices());
        wr.WriteInt32(n);
        for (int i = 0; i < n; ++i)
            wr.WriteText(m_SpeakerPickList.GetChoice(i));
    });
}
