// Appending another transcript file to the end of the document: its pages, styles, fonts, stroke
// tracks, headers and legal items, and the audio recorded with it.
//
// The appended file is read whole into a document of its own first; the document appended to
// changes only once every part it needs was read, so a missing or damaged part leaves it as it
// was.
#include "storage/StreamIO.h"

#include "media/TessMediaEditor.h"
#include "settings/TessalyData.h"
#include "ui/filedialog.h"

#include "afx/path.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <vector>

using namespace tessstg;

namespace
{

// Format levels from which the appended file holds its later lists.
constexpr short kLevelAppendLists = 75;
// Unlike kLevelAppendLists, this level itself already has its lists: level 75 stops before the
// witnesses, 76 to 113 stop after the bookmarks, and 114 goes on to the exhibits.
constexpr short kLevelAppendLegal = 114;
constexpr short kLevelFullChars = 1000;

// The tables of the appended file. What its readers report goes to the document appended to
// (or nowhere, for the probe that only looks for the file's media); any report means a part was
// damaged and fails the append.
class CAppendSource : public CTranscriptDoc
{
public:
    // The sources are local objects, so the framework must not delete them the way it deletes a
    // document that closes.
    CAppendSource(CTranscriptDoc* pOwner) : m_pOwner(pOwner) { m_bAutoDelete = FALSE; }
    void ReportMessage(CString strText, int n1, int n2, int n3, int n4) override
    {
        // Set with or without an owner. AppendRegularStorage drops the append on it even when
        // ReadAppendedFile answered 1, which also catches damage in the parts whose results that
        // method ignores.
        m_bDamaged = true;
        if (m_pOwner)
            m_pOwner->ReportMessage(strText, n1, n2, n3, n4);
    }
    bool m_bDamaged = false;

private:
    CTranscriptDoc* m_pOwner;
};

// Releases a storage at the end of the read.
struct CStorageRef
{
    // Filled through its address by StgOpenStorage; it stays null when the open fails, and the
    // destructor then has nothing to release.
    IStorage* p = nullptr;
    ~CStorageRef()
    {
        if (p)
            p->Release();
    }
};

// Compares the first eight bytes of the file. A file that can't be opened or is shorter than that
// answers false, so AppendFile hands it to AppendRegularArchive, which reports a failed read.
bool IsCompoundFile(const char* pszPath)
{
    static const unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    const int fd = AfxOpen(pszPath, O_RDONLY);
    if (fd < 0)
        return false;
    unsigned char head[8] = {};
    const ssize_t n = read(fd, head, sizeof head);
    close(fd);
    return n == static_cast<ssize_t>(sizeof head) && std::memcmp(head, kSignature, sizeof head) == 0;
}

bool Exists(const CString& strPath)
{
    return !strPath.IsEmpty() && AfxFileExists(strPath);
}

// The path up to its last "."; empty when it has none.
CString PathBase(const CString& strPath)
{
    const int nDot = strPath.ReverseFind('.');
    return nDot < 0 ? CString() : strPath.Left(nDot);
}

// The name of a path after its last separator.
CString PathFileName(const CString& strPath)
{
    // ReverseFind gives -1 when a separator is absent, so a bare name yields Mid(0), the whole
    // string.
    const int nSlash = std::max(strPath.ReverseFind('\\'), strPath.ReverseFind('/'));
    return strPath.Mid(nSlash + 1);
}

// A document's media file: the stored path when that file exists, else the path beside the
// transcript.
CString StoredOrBeside(const CString& strStored, const CString& strPathName, const char* pszExt)
{
    // The path beside the transcript is returned without a look at the disk: "x/dep.trn" with
    // ".wma" gives "x/dep.wma" even if there is no such file. Callers that need a real file wrap
    // the result in Exists; AppendAudio uses it as a target.
    if (Exists(strStored))
        return strStored;
    const CString strBase = PathBase(strPathName);
    return strBase.IsEmpty() ? CString() : strBase + pszExt;
}

}  // namespace

// Picks the reader by the file's content, not its extension, and holds the document's lock around
// the whole append. The result is 0 when the append was refused or failed. A null path counts as
// not compound and is reported by AppendRegularArchive.
int CTranscriptDoc::AppendFile(const char* pszPath, int bAskForMedia)
{
    CallStackPush("CTranscriptDoc::AppendFile");
    const bool bCompound = pszPath && IsCompoundFile(pszPath);
    SetModifiedFlag(TRUE);
    Lock();
    int nResult = 0;
    try
    {
        nResult = bCompound ? AppendRegularStorage(pszPath, bAskForMedia) : AppendRegularArchive(pszPath);
    }
    catch (...)
    {
        // The lock and the call stack entry are undone here as well, or an exception would leave
        // the document locked.
        Unlock();
        CallStackPop();
        throw;
    }
    Unlock();
    CallStackPop();
    return nResult;
}

// Opens the file twice: a full open finds the media and may refuse the append, then
// ReadAppendedFile fetches the parts to merge. If the first open fails, no media is looked for and
// the second read decides the result.
int CTranscriptDoc::AppendRegularStorage(const char* pszPath, int bAskForMedia)
{
    const int nOldSteno = GetNumStrokes();
    const CString strPath(pszPath);
    auto dmPath = [](CTranscriptDoc& d) {
        return StoredOrBeside(d.m_strMediaPathName, d.GetPathName(), d.GetMediaExtension());
    };
    auto audioPath = [](CTranscriptDoc& d) { return StoredOrBeside(d.m_strAudioPath, d.GetPathName(), ".wma"); };
    auto videoPath = [](CTranscriptDoc& d) { return StoredOrBeside(d.m_strVideoPath, d.GetPathName(), ".wmv"); };

    // Step 1: the media of the appended transcript, from a whole open of it.
    CString strAppendedMedia;
    {
        CAppendSource probe(nullptr);
        CTranscriptDoc& other = probe;
        if (other.OpenRegularStorage(pszPath))
        {
            // The path lambdas build the names beside the transcript from GetPathName, so the
            // probe needs its path before they run.
            other.SetPathName(strPath, TRUE);
            const bool bThisAudio = Exists(audioPath(*this));
            const bool bThisDm = Exists(dmPath(*this));
            const bool bOtherAudio = Exists(audioPath(other));
            const bool bOtherDm = Exists(dmPath(other));
            // Audio on one side and a digital media file on the other can't be joined. Returning
            // here, before step 2, leaves the document's tables untouched.
            if ((bThisAudio && bOtherDm) || (bThisDm && bOtherAudio))
            {
                AfxMessageBox("Media formats are not compatible.", MB_OK, 0);
                return 0;
            }
            // A document with audio or video needs the same kind from the appended transcript. One
            // with a digital media file is let through without a match, because the user can still
            // choose a file below or AppendAudio fills the gap with silence.
            if ((bThisAudio && !bOtherAudio) || (Exists(videoPath(*this)) && !Exists(videoPath(other))))
            {
                AfxMessageBox("Can't append file without media data.", MB_OK, 0);
                return 0;
            }
            if (bOtherDm)
                strAppendedMedia = dmPath(other);
            else if (bAskForMedia)
            {
                CTessalyData data(KEY_READ);
                const CString strDir = data.GetTranscriptDir();
                const CString strTitle = "Choose an Audio File for " + PathFileName(strPath);
                CFileDialog dlg(TRUE, "dm", nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                                "Digital Media Files (*.dm)|*.dm||", nullptr);
                // m_ofn holds bare pointers, so the title and folder are named locals that outlive
                // DoModal. Cancelling leaves strAppendedMedia empty, which is the same as having
                // found no media.
                dlg.m_ofn.lpstrTitle = strTitle;
                dlg.m_ofn.lpstrInitialDir = strDir;
                if (dlg.DoModal() == IDOK)
                    strAppendedMedia = dlg.GetPathName();
            }
        }
    }

    // Step 2: every part the append takes, read into a document of its own.
    CAppendSource source(this);
    CAppendSource& srcDoc = source;
    CTranscriptDoc& src = srcDoc;
    int bRead = 0;
    {
        // The storage is released at the end of this block, before the merge, which works from the
        // tables in src alone.
        CStorageRef stg;
        if (SUCCEEDED(StgOpenStorage(pszPath, nullptr, STGM_READ | STGM_SHARE_DENY_NONE | STGM_TRANSACTED, nullptr,
                                     0, &stg.p)) &&
            stg.p)
            bRead = ReadAppendedFile(src, stg.p) && !srcDoc.m_bDamaged;
    }

    if (bRead)
    {
        // The merge comes first, then the audio. nOldSteno was taken before either, so it still
        // separates the old strokes from the added ones once the track has grown. An empty last
        // argument tells AppendAudio that the document has no media file yet.
        MergeAppendedFile(src, nOldSteno, 0);
        AppendAudio(src, nOldSteno, strAppendedMedia, Exists(dmPath(*this)) ? dmPath(*this) : CString());
    }
    UpdateAllViews(nullptr, HintGeneral);
    return bRead;
}

// Fills src part by part and answers 0 at the first required part that can't be read. Parts whose
// results are ignored may be absent. How far it reads depends on the level at the start of the
// file information stream.
int CTranscriptDoc::ReadAppendedFile(CTranscriptDoc& src, IStorage* pStorage)
{
    // The merge uses the file's ids as indexes into these tables, so they must hold nothing but
    // the file's own records.
    src.m_Pages.RemoveAll();
    src.m_ParaProps.RemoveAll();
    src.m_PageProps.RemoveAll();
    src.m_StenoInfo.RemoveAll();
    src.m_RawStenoInfo.RemoveAll();
    src.m_Headers.RemoveAll();
    src.m_nNumFonts = 0;

    short nLevel = 0;
    short nVersion = 0;
    if (!ReadStream(src, pStorage, StreamName(src, StreamFileInfo), [&](IStream* s) {
            CTessStreamReader rd(s);
            nLevel = ReadInt16(rd);
            nVersion = ReadInt16(rd);
        }))
        return 0;
    // A newer version was refused, with its message, by the whole open before.
    if (nVersion > 221)
        return 0;
    src.m_nBuild = nLevel;
    src.m_nVersion = nVersion;

    // Reading the pages of a level below full character records renews their ids and times.
    if (!src.OpenRegularStoragePageInfo(pStorage) || !src.OpenRegularStorageParaPropInfo(pStorage) ||
        !src.OpenRegularStoragePagePropInfo(pStorage))
        return 0;
    // A failure here doesn't stop the read, but a message reported on the way still sets
    // m_bDamaged and fails the append.
    src.OpenRegularStoragePagePropSkipLines(pStorage);
    if (!src.OpenRegularStorageFontInfo(pStorage))
        return 0;
    // Without a raw-steno track the steno reader builds one, a record per stroke.
    src.OpenRegularStorageRawStenoInfo(pStorage);
    if (!src.OpenRegularStorageStenoInfo(pStorage, 1))
        return 0;
    src.OpenRegularStorageExtendedDocTranInfo(pStorage);
    src.OpenRegularStorageExtendedDocTranInfo2(pStorage);
    src.OpenRegularStorageDocTranInfoComments(pStorage);
    if (!src.OpenRegularStorageHeaderInfo(pStorage) || !src.OpenRegularStorageFooterInfo(pStorage) ||
        !src.OpenRegularStorageTranslatorInfo(pStorage) || !src.OpenRegularStorageReducedInfo(pStorage))
        return 0;
    if (nLevel <= kLevelAppendLists)
        return 1;
    if (!src.OpenRegularStorageWitnessInfo(pStorage) || !src.OpenRegularStorageBookmarkInfo(pStorage))
        return 0;
    if (nLevel < kLevelAppendLegal)
        return 1;
    return src.OpenRegularStorageExhibitInfo(pStorage) && src.OpenRegularStorageObjectionInfo(pStorage) &&
           src.OpenRegularStorageExaminationInfo(pStorage) && src.OpenRegularStorageIndexItemInfo(pStorage) &&
           src.OpenRegularStorageMiscInfo(pStorage);
}

// Rewrites the pages of src in place to the document's numbering and then adds them, so src can't
// be merged a second time. nOldSteno must be the stroke count from before the merge. bArchive
// selects the older layout, for which the legal items and the raw track are not merged.
void CTranscriptDoc::MergeAppendedFile(CTranscriptDoc& src, int nOldSteno, int bArchive)
{
    // These counts are the offsets for the appended ids, so they are taken before a table grows.
    // With 3 witnesses in the document, the first appended one lands at index 3 and the 'W'
    // commands move on by 3.
    const int nOldHeaders = GetHeaderCount();
    const int nOldWitnesses = GetWitnessCount();
    const int nOldBookmarks = GetBookmarkCount();
    const int nOldExhibits = GetExhibitCount();
    const int nOldObjections = GetObjectionCount();
    const int nOldExaminations = GetExaminationCount();
    const int nOldIndexItems = static_cast<int>(m_IndexItems.GetSize());
    const int nOldRaw = GetNumRawStrokes();

    if (!bArchive)
    {
        m_nPageHeight = src.m_nPageHeight;
        m_nPageWidth = src.m_nPageWidth;
        // The mark is set but not cleared, so appending an unrecorded transcript leaves a recorded
        // document marked.
        if (src.m_bMediaRecorded)
            SetMediaRecorded(1);
    }

    // The document's id of an appended font, added when the document has no equal one.
    auto mergedFont = [&](BYTE byFont) -> BYTE {
        // An id without a record in the source font table, NoFont included, passes through
        // unchanged, as there is no font to look up.
        if (byFont >= src.m_nNumFonts || byFont >= NoFont)
            return byFont;
        return AddFont(src.m_Fonts[byFont]);
    };

    // 1. Paragraph styles by name, and the lines that use them.
    const int nSrcStyles = src.GetNumParaProps();
    std::vector<short> styleIds(static_cast<size_t>(nSrcStyles));
    std::vector<BYTE> styleFonts(static_cast<size_t>(nSrcStyles));
    for (int b = 0; b < nSrcStyles; ++b)
    {
        const CTessParaProp& prop = src.m_ParaProps[b];
        // The name alone decides. A style the document already has wins with its own font and
        // settings, so the appended text takes on the document's look; just the styles it lacks
        // are copied, with their font translated.
        short nID = FindParaPropID(prop.GetName());
        if (nID < 0)
        {
            CTessParaProp copy = prop;
            copy.SetFontID(mergedFont(prop.GetFontID()));
            nID = AddParaProp(copy);
        }
        styleIds[static_cast<size_t>(b)] = nID;
        styleFonts[static_cast<size_t>(b)] = m_ParaProps[nID].GetFontID();
    }
    for (int p = 0; p < src.GetNumPages(); ++p)
    {
        CTessPage& page = src.m_Pages[p];
        for (int l = 0; l < page.GetNumLines(); ++l)
        {
            CTessString& line = page.GetLine(l);
            // The links point into the appended track, which now follows the document's.
            line.IncrementCommandParams('S', nOldSteno);
            if (!bArchive)
                line.IncrementCommandParams('R', nOldSteno);
            // Read before the paragraph word is rewritten: b indexes the source tables, while the
            // line afterwards carries the document's style id.
            const short b = line.GetParaPropID();
            const bool bKnownStyle = b >= 0 && b < nSrcStyles;
            // The style id sits in the low 16 bits and the high 16 are kept: 0x00030002 with style
            // 2 mapped to 7 becomes 0x00030007. The cast to 16 bits keeps a sign from spreading
            // into the high half.
            if (bKnownStyle)
                line.SetParagraphWord((line.GetParagraphWord() & 0xFFFF0000u) |
                                      static_cast<uint16_t>(styleIds[static_cast<size_t>(b)]));
            // Characters in their style's own font follow the style to its font in the document;
            // the others keep their look through mergedFont. If a style uses font 2 in the file
            // and font 0 here, text in font 2 becomes 0, while a word in font 3 gets the
            // document's id for that same font.
            const BYTE byStyleFont = bKnownStyle ? src.m_ParaProps[b].GetFontID() : NoFont;
            for (int c = 0; c < line.GetTextLength(); ++c)
            {
                const BYTE byFont = line[c].GetFontID();
                line.SetFontID(c, bKnownStyle && byFont == byStyleFont ? styleFonts[static_cast<size_t>(b)]
                                                                       : mergedFont(byFont));
            }
        }
    }

    // 2. Page styles go after the document's.
    const int nOldPageProps = GetNumPageProps();
    // Page styles are not matched by name as paragraph styles are. With 2 in the document, id 1 of
    // an appended page becomes 3; an id outside the source table stays as it is.
    const int nSrcPageProps = src.GetNumPageProps();
    for (int i = 0; i < nSrcPageProps; ++i)
        m_PageProps.Add(src.m_PageProps[i]);
    for (int p = 0; p < src.GetNumPages(); ++p)
    {
        CTessPage& page = src.m_Pages[p];
        if (page.GetPagePropID() >= 0 && page.GetPagePropID() < nSrcPageProps)
            page.SetPagePropID(page.GetPagePropID() + nOldPageProps);
    }

    // 3, 4. The stroke tracks, their times moved on to follow the document's last stroke.
    auto appendTrack = [](CTranInfoArray& track, const CTranInfoArray& added, bool bSteno, int nRefDelta) {
        if (added.GetSize() == 0)
            return;
        // Times are kept relative to the first added stroke. Strokes at 100, 104 and 110 after a
        // document ending at 500 become 500, 504 and 510. With an empty track the base is t0
        // itself, so the times don't change.
        const LONG t0 = added[0].GetMediaSyncTimeStamp().GetTime();
        const LONG base = track.GetSize() > 0 ? track[track.GetSize() - 1].GetMediaSyncTimeStamp().GetTime() : t0;
        for (INT_PTR i = 0; i < added.GetSize(); ++i)
        {
            // Works on a copy, because AppendAudio later needs the original times in src to cut
            // the matching piece of media.
            CDocTranInfo r = added[i];
            r.SetMediaSyncTimeStamp(CTime32(base + (r.GetMediaSyncTimeStamp().GetTime() - t0)));
            // The two tracks refer to each other, so each reference moves by the old length of the
            // other track: with 40 raw strokes before, raw reference 5 becomes 45. Negative
            // references are left alone.
            if (bSteno && r.GetRawStenoRef() >= 0)
                r.SetRawStenoRef(r.GetRawStenoRef() + nRefDelta);
            if (!bSteno && r.GetStenoLink() >= 0)
                r.SetStenoLink(r.GetStenoLink() + nRefDelta);
            track.Add(r);
        }
    };
    if (bArchive)
        m_StenoInfo.Append(src.m_StenoInfo);
    else
    {
        appendTrack(m_StenoInfo, src.m_StenoInfo, true, nOldRaw);
        appendTrack(m_RawStenoInfo, src.m_RawStenoInfo, false, nOldSteno);
    }

    // 5. Headers take the document's header style (those of the older layout keep theirs).
    const short nHeaderStyle = bArchive ? -1 : FindParaPropID("Header");
    for (INT_PTR i = 0; i < src.m_Headers.GetSize(); ++i)
    {
        CTessHeader h = src.m_Headers[i];
        if (nHeaderStyle >= 0)
        {
            h.SetParaPropID(nHeaderStyle);
            h.SetFontID(m_ParaProps[nHeaderStyle].GetFontID());
        }
        // The size before Add is the index the header is about to get, which keeps ids equal to
        // places and agrees with the shift of the 'H' commands by nOldHeaders.
        h.SetID(static_cast<int>(m_Headers.GetSize()));
        m_Headers.Add(h);
    }

    // 6. Legal items, each numbered by its place in its list.
    auto appendList = [](auto& table, const auto& added) {
        for (INT_PTR i = 0; i < added.GetSize(); ++i)
        {
            // The id is set on the record now in the table, from the index Add returned, so the
            // source list stays unchanged.
            const INT_PTR n = table.Add(added[i]);
            table[n].SetID(static_cast<int>(n));
        }
    };
    if (!bArchive)
    {
        appendList(m_Witnesses, src.m_Witnesses);
        appendList(m_Bookmarks, src.m_Bookmarks);
        appendList(m_Exhibits, src.m_Exhibits);
        appendList(m_Objections, src.m_Objections);
        appendList(m_Examinations, src.m_Examinations);
        appendList(m_IndexItems, src.m_IndexItems);
    }

    // 7, 8. The commands follow their renumbered records; the pages go after the document's.
    for (int p = 0; p < src.GetNumPages(); ++p)
    {
        CTessPage& page = src.m_Pages[p];
        // By now the lines and page style ids of the page are already translated, which has to
        // happen before Add puts it into the document. The legal commands below are shifted on the
        // added page, and are skipped for an archive because its legal lists were not merged.
        page.IncrementCommandParams('H', nOldHeaders);
        m_Pages.Add(page);
        if (bArchive)
            continue;
        CTessPage& added = m_Pages[m_Pages.GetSize() - 1];
        added.IncrementCommandParams('W', nOldWitnesses);
        added.IncrementCommandParams('K', nOldBookmarks);
        added.IncrementCommandParams('E', nOldExhibits);
        added.IncrementCommandParams('O', nOldObjections);
        added.IncrementCommandParams('X', nOldExaminations);
        added.IncrementCommandParams('I', nOldIndexItems);
    }

    // 9, 10.
    MovePosEndOfDoc(m_LastTranAppend);
    // Counted after the merge, so it lies past the added strokes too: 200 old and 50 new give 250.
    m_nLastStenoLinkPos = GetNumStrokes();
    if (bArchive)
        return;
    DeleteAllBatchSpells();
    DeleteAllAutoCorrects();
    CheckForPossibleRedaction();
}

// Makes the media match the times appendTrack gave the merged strokes. The piece of appended media
// between its first and last stroke goes in at the document's last old stroke; the times in src
// must still be the file's own.
void CTranscriptDoc::AppendAudio(CTranscriptDoc& src, int nOldSteno, const CString& strAppendedMedia,
                                 const CString& strDocMedia)
{
    // Without strokes there is no time span to copy or to fill.
    const int nAdded = src.GetNumStrokes();
    if (nAdded == 0)
        return;
    const CTime32 first = src.m_StenoInfo[0].GetMediaSyncTimeStamp();
    const CTime32 last = src.m_StenoInfo[nAdded - 1].GetMediaSyncTimeStamp();
    // The track already ends with the merged strokes, so the old end is found through nOldSteno.
    // For a document that had none, first stands in, just as appendTrack falls back to t0.
    const CTime32 docLast = nOldSteno > 0 ? m_StenoInfo[nOldSteno - 1].GetMediaSyncTimeStamp() : first;
    CTessalyData data(KEY_READ);
    CTessMediaEditor editor(data.GetTranscriptDir());
    editor.DeleteMediaBuffers();
    // With no appended media, a document that has media and strokes gets silence instead, one
    // second after docLast and as long as the appended span: strokes from 100 to 110 after 500
    // give 10 seconds from 501.
    if (!strAppendedMedia.IsEmpty())
    {
        const CString strTarget = strDocMedia.IsEmpty()
                                      ? StoredOrBeside(m_strMediaPathName, GetPathName(), GetMediaExtension())
                                      : strDocMedia;
        // Paste runs only after a successful Copy and covers a span of equal length: 100 to 110 is
        // copied and, with docLast at 500, pasted over 500 to 510. An empty target, from a
        // document path without an extension, skips both.
        if (!strTarget.IsEmpty() && editor.Copy(strAppendedMedia, first, last, nullptr))
            editor.Paste(strTarget, docLast, CTime32(docLast.GetTime() + (last.GetTime() - first.GetTime())),
                         nullptr);
    }
    else if (!strDocMedia.IsEmpty() && nOldSteno > 0)
        editor.InsertSilence(strDocMedia, CTime32(docLast.GetTime() + 1),
                             CTimeSpan32(last.GetTime() - first.GetTime()));
    editor.DeleteMediaBuffers();
}

// Loads the file into memory and parses it twice: once for the version, once in full through
// ArchiveRegular. Failures are shown to the user and answer 0. No media is joined on this path.
int CTranscriptDoc::AppendRegularArchive(const char* pszPath)
{
    auto report = [](const CString& strReason) {
        CString strText = "Failed to open document.";
        if (!strReason.IsEmpty())
            strText += "\n" + strReason;
        AfxMessageBox(strText, MB_OK | MB_ICONEXCLAMATION);
    };
    std::vector<BYTE> bytes;
    CString strError;
    if (!pszPath || !AfxReadWholeFile(pszPath, bytes, &strError))
    {
        report(strError);
        return 0;
    }
    // An empty file counts as appended: no message, and nothing in the document's tables changes.
    if (bytes.empty())
        return 1;

    CWaitCursor wait;
    const int nOldSteno = GetNumStrokes();
    CAppendSource source(this);
    CTranscriptDoc& src = source;
    try
    {
        {
            // The version comes first: a newer file is refused before anything is read.
            CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
            // This first file borrows the buffer of bytes. The inner block ends both it and its
            // archive before the vector is moved into the second file.
            CArchive ar(&file, CArchive::load);
            CString strTitle;
            WORD wLevel = 0;
            short nVersion = 0;
            ar >> strTitle >> wLevel >> nVersion;
            // The same limit as in ReadAppendedFile: 221 is the newest version accepted by both.
            if (nVersion >= 222)
            {
                AfxMessageBox("You need a newer version of this program to read this transcript", MB_OK, 0);
                UpdateAllViews(nullptr, HintReloaded);
                return 0;
            }
        }
        // A fresh file starts again at the first byte, so ArchiveRegular also meets the title,
        // level and version read above.
        CMemFile file(std::move(bytes));
        CArchive ar(&file, CArchive::load);
        src.ArchiveRegular(ar);
        ar.Close();
        // Reached only when ArchiveRegular and Close raised nothing, so an archive that ends too
        // early leaves the document's tables as they were.
        MergeAppendedFile(src, nOldSteno, 1);
    }
    catch (const CException& e)
    {
        // Other exception types pass on to AppendFile, which unlocks the document and rethrows
        // them.
        report(e.what());
        return 0;
    }
    UpdateAllViews(nullptr, HintReloaded);
    return 1;
}

void CTranscriptDoc::OnFileAppend()
{
    ForceFileSave();
    CTessalyData data(KEY_READ);
    const CString strDir = data.GetTranscriptDir();
    CFileDialog dlg(TRUE, "trn", nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                    "All Files (*.*)|*.*|Amicus (*.amc)|*.amc|Amicus ZX(*.amz)|*.amz|Page Image (*.txt)|*.txt|"
                    "Page Image Special(*.pim)|*.pim|Summation(*.sum)|*.sum|Rich Text Format (RTF/CRE) (*.rtf)|*.rtf|"
                    "MS-Word DOC format (*.doc)|*.doc|Tessaly Steno (*.stn)|*.stn|"
                    "Transcripts (*.trn;*.tr_)|*.trn;*.tr_||",
                    nullptr);
    // The index counts from one, and the tenth pair in the filter text is Transcripts; inserting a
    // pair before it means changing this number.
    dlg.m_ofn.nFilterIndex = 10;
    dlg.m_ofn.lpstrInitialDir = strDir;
    if (dlg.DoModal() != IDOK)
        return;
    // TRUE lets a compound file without media of its own ask for an audio file; the archive path
    // doesn't use it.
    AppendFile(dlg.GetPathName(), TRUE);
    ConformSteno();
}
