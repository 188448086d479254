// The theory-course lesson document: opening a lesson from its course streams and saving it
// back with the notices and placeholders in the transcript streams.
#include "model/RecordIO.h"
#include "storage/CorvanaDoc.h"

#include "afx/clock.h"
#include "afx/file.h"
#include "afx/path.h"
#include "afx/profile.h"
#include "storage/DocDialogs.h"
#include "storage/StreamIO.h"
#include "ui/frame.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include <algorithm>
#include <vector>

using namespace tessstg;

// A lesson is opened in two passes: CheckLessonFile reads it into a throwaway document, and only
// when that pass reports nothing does OnOpenDocument empty this document and read the file again
// under m_DocLock. While a pass runs, m_pReports turns messages into a list, and one entry in it
// is enough to refuse the lesson. Raw strokes are read before steno strokes, and the extended data
// and comments after both, because they patch raw strokes already in place. Saving builds a
// storage in memory, first the regular streams and then the kWriters steps, which put the real
// lesson in the course streams and notices, placeholders or empty lists in the others, and then
// copies it over the file.
IMPLEMENT_DYNCREATE(CCorvanaDoc, CTranscriptDoc)

namespace
{

using TranInfoArray = CArray<CDocTranInfo, const CDocTranInfo&>;

// An entry is known by its position, since CreateCourseStreamNames copies the table index by
// index. Reordering it would send a part of the lesson to another part's stream. Three parts have
// a name ending in 2 and an older name; the last two have one course name and fall back to a
// regular stream when read.
const char* const kCourseStreamNames[CTranscriptDoc::NumCourseStreams] = {
    "CorvanaPageInfo2",    "CorvanaStenoInfo2",   "CorvanaRawStenoInfo2",       "CorvanaPageInfo",
    "CorvanaStenoInfo",    "CorvanaRawStenoInfo", "CorvanaExtendedDocTranInfo", "CorvanaDocTranInfoComments",
};

// The web address of the notice when no setting names one.
constexpr const char* kDefaultNoticeAddress = "https://tessaly.org";

// Placeholders of the first course generation: six strokes behind the newer-version notice,
// linked at these visible columns.
constexpr int kPlaceholders = 6;
// Entry i is the column for placeholder stroke i, so stroke 2 is linked at column 28. The columns
// count into NewerVersionNotice, so a change to that text means choosing them again.
constexpr int kNoticeLinkColumns[kPlaceholders] = {9, 17, 28, 38, 46, 56};

// Smallest stored sizes, for bounding counts by the bytes left.
constexpr size_t kMinPage = 12;
// A minimum must not be larger than the shortest record really stored, or a valid list of short
// records would seem to claim more entries than its bytes can hold.
constexpr size_t kMinStrokeRecord = 10;
// Three 32-bit values: source, state and steno link, as ReplaceRegularStorageExtendedDocTranInfo
// writes them.
constexpr size_t kExtendedRecord = 12;
// The shortest comment record is one 32-bit zero, which is what the placeholder comments consist
// of.
constexpr size_t kCommentRecord = 4;

bool HasStream(IStorage* pStorage, LPCTSTR pszName)
{
    // The stream is opened exclusively just to see whether it is there. The reference is local, so
    // it ends before ReadStream opens the same name.
    CStreamRef s;
    return SUCCEEDED(pStorage->OpenStream(pszName, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, s.Out())) &&
           s.Get();
}

// The name of the first stream of the two that the storage holds, or the first when neither.
LPCTSTR FirstPresent(IStorage* pStorage, LPCTSTR pszFirst, LPCTSTR pszSecond)
{
    // With both streams present the first wins. A saved lesson holds CorvanaPageInfo2 with the
    // real pages and CorvanaPageInfo with a notice, and this order makes the reader take the real
    // ones. With neither present, the first name goes on to ReadStream, so a failure concerns the
    // preferred stream.
    if (HasStream(pStorage, pszFirst) || !HasStream(pStorage, pszSecond))
        return pszFirst;
    return pszSecond;
}

// The format must hold exactly one %X. The cast makes the negative code print as plain hex digits:
// STG_E_ACCESSDENIED comes out as 80030005.
CString CodeText(const char* pszFormat, HRESULT hr)
{
    CString s;
    s.Format(pszFormat, static_cast<unsigned int>(hr));
    return s;
}

// Why a lesson could not be written, in plain words.
const char* SaveFailureReason(HRESULT hr)
{
    // The phrases are set into the middle of a sentence by SaveCorvanaStorage, after a colon and
    // before a full stop, so they start in lower case and end without punctuation.
    switch (hr)
    {
    case STG_E_MEDIUMFULL: return "the disk is full";
    case STG_E_ACCESSDENIED: return "the lesson's folder or file may not be written to";
    case STG_E_PATHNOTFOUND:
    case STG_E_FILENOTFOUND: return "the lesson's folder is missing";
    case STG_E_SHAREVIOLATION: return "another program is using the lesson file";
    case STG_E_NOTCURRENT: return "another program changed the lesson file meanwhile";
    default: return "the lesson file could not be written";
    }
}

// A placeholder stroke record: a default record translated.
CDocTranInfo Placeholder()
{
    CDocTranInfo r;
    r.SetState(CDocTranInfo::StateTranslated);
    return r;
}

// The text after the last separator in single quotes, or "File" for a bare name.
CString QuotedFileName(const CString& strPath)
{
    // ReverseFind gives -1 when the character is absent, so the larger result is the last
    // separator of either kind, and is negative when there is none. For "a/b.cvx" it is 1, and the
    // text from position 2 gives 'b.cvx'.
    const int nSlash = std::max(strPath.ReverseFind('\\'), strPath.ReverseFind('/'));
    if (nSlash < 0)
        return "File";
    CString s;
    s.Format("'%s'", strPath.Mid(nSlash + 1).GetString());
    return s;
}

// The first three texts head a message and say what the trouble means; the last two are details
// shown below a head.
constexpr const char* kDamaged = "This lesson file is damaged or is not a lesson, so it was not opened.";
constexpr const char* kTooLarge = "This lesson file is too large to open.";
constexpr const char* kUnreadable = "This lesson file could not be read.";
// Used when a required stream could not be read and yet no message was collected to explain it.
constexpr const char* kPartMissing = "A part every lesson has is missing from it.";
constexpr const char* kNoMemory = "There is not enough memory to read it.";

// The message of a lesson that cannot be opened: what it means for the student, the file, and
// what was found.
CString LessonFailureText(const char* pszHead, const CString& strPath, const CString& strDetail)
{
    // The result is the head, a blank line, the path, and then the reason on its own line. The
    // path or the reason is left out when empty.
    CString s = pszHead;
    const CString strShown = AfxNormalizePath(strPath);
    if (!strPath.IsEmpty())
        s += "\n\n" + strShown;
    // The file is named once, above the reason.
    CString strReason = strDetail;
    // The test matters: with an empty path the search text would be a single space, and Replace
    // would run the words of the reason together.
    if (!strShown.IsEmpty())
        strReason.Replace(" " + strShown, "");
    if (!strReason.IsEmpty())
        s += "\n" + strReason;
    return s;
}

}  // namespace

CCorvanaDoc::CCorvanaDoc()
{
    CreateCourseStreamNames();
}

// The base part is copied and the names are set from the table again. m_pReports is not taken over
// from the source, since it points to a list local to the call that is reading into the source.
CCorvanaDoc::CCorvanaDoc(const CCorvanaDoc& other) : CTranscriptDoc(other)
{
    CreateCourseStreamNames();
}

CCorvanaDoc::~CCorvanaDoc() = default;

// Both constructors call this, so the names are in place before a stream can be looked up, also in
// the probe document of CheckLessonFile.
void CCorvanaDoc::CreateCourseStreamNames()
{
    for (int i = 0; i < NumCourseStreams; ++i)
        m_CourseStreamNames[i] = kCourseStreamNames[i];
}

CString CCorvanaDoc::NoticeLine(int n)
{
    // Numbers 0 to 2 are the lines ReplaceRegularStoragePageInfo asks for; another number gives an
    // empty string. A further line needs a case here and a higher bound in that loop.
    switch (n)
    {
    case 0:
        return "This is a Corvana document.";
    case 1:
        return "Please use Wrenfield to view it.";
    case 2:
    {
        CString strAddress = kDefaultNoticeAddress;
        // The setting is read at each call, so a changed address shows up in the next lesson
        // saved. Without a profile the default stays.
        if (CAppProfile* pProfile = AfxGetAppProfile())
            strAddress = pProfile->GetProfileString(NoticeSection, NoticeAddressEntry, kDefaultNoticeAddress);
        return "For more information contact Veltrane at " + strAddress + ".";
    }
    default:
        return CString();
    }
}

// --- Opening ----------------------------------------------------------------------------------

BOOL CCorvanaDoc::OnOpenDocument(LPCTSTR lpszPathName)
{
    // A null path becomes an empty one, which skips the already-open test and is then turned away
    // by CheckLessonFile, so the code further down works with a real path.
    const CString strPath = lpszPathName ? lpszPathName : "";
    if (!strPath.IsEmpty() && IsFileAlreadyOpen(strPath))
    {
        AfxMessageBox(QuotedFileName(strPath) + " is already open", MB_OK, 0);
        return FALSE;
    }
    // The file is read whole once before this document is touched: a lesson that cannot be
    // opened leaves the open one as it was, modified flag and path included.
    const CString strWhy = CheckLessonFile(strPath);
    // An empty string is how CheckLessonFile says that the lesson can be opened.
    if (!strWhy.IsEmpty())
    {
        AfxMessageBox(strWhy, MB_OK | MB_ICONEXCLAMATION, 0);
        return FALSE;
    }
    // What a save of this file cut short left beside it goes now.
    AfxRemoveStaleTemporaries(strPath);

    // The lock covers the time in which the document is empty or half read. It is released before
    // the message box and before the views are updated, so no one waits for it while a dialog is
    // open.
    CSingleLock lock(&m_DocLock, TRUE);
    DeleteContents();
    SetModifiedFlag(TRUE);
    std::vector<CString> reports;
    // The pointer leads to a local vector, so it must be cleared again before this function
    // returns. The two handlers below let the code reach that line after a failed read as well.
    m_pReports = &reports;
    int nRead = 0;
    try
    {
        nRead = OpenCorvanaStorage(strPath);
    }
    catch (const CException& e)
    {
        reports.push_back(e.GetErrorMessage());
    }
    catch (const std::bad_alloc&)
    {
        reports.push_back(kNoMemory);
    }
    m_pReports = nullptr;
    // Both tests are needed. nRead speaks for the required streams, while OpenCorvanaStorage
    // ignores the results of the bookmark extras, elapsed times, extended data and comments;
    // trouble there can show only as a report.
    if (!nRead || !reports.empty())
    {
        // The file changed after it was checked: what was read is not kept, and nothing can
        // be saved over the lesson from this half.
        DeleteContents();
        SetModifiedFlag(FALSE);
        m_strPathName.Empty();
        lock.Unlock();
        AfxMessageBox(LessonFailureText(kDamaged, strPath, reports.empty() ? CString(kPartMissing) : reports.front()),
                      MB_OK | MB_ICONEXCLAMATION, 0);
        return FALSE;
    }
    DeleteAllBatchSpells();
    DeleteAllAutoCorrects();
    CheckForPossibleRedaction();
    SetPathName(lpszPathName, TRUE);
    // The flag was set for the time of loading. It is cleared last, so nothing done by the steps
    // above leaves a freshly opened lesson marked as changed.
    SetModifiedFlag(FALSE);
    lock.Unlock();
    UpdateAllViews(nullptr, HintReloaded);
    return TRUE;
}

void CCorvanaDoc::ReportMessage(CString strText, int n1, int n2, int n3, int n4)
{
    // While a lesson is being read, the text is kept and the four numbers are dropped, so no
    // dialog opens in the middle of a read and the caller decides what to show. At other times the
    // base class handles the message.
    if (m_pReports)
        m_pReports->push_back(strText);
    else
        CTranscriptDoc::ReportMessage(strText, n1, n2, n3, n4);
}

// Returns an empty string for a lesson that can be opened, otherwise the finished message. The
// tests go from cheap to costly: file status, a plain open, the signature, the storage structure,
// and last a full read.
CString CCorvanaDoc::CheckLessonFile(const char* pszPath)
{
    const CString strPath = pszPath ? pszPath : "";
    struct stat st{};
    if (strPath.IsEmpty() || AfxStat(strPath, &st) != 0)
        return LessonFailureText(kUnreadable, strPath, strerror(errno));
    if (!S_ISREG(st.st_mode))
        return LessonFailureText(kUnreadable, strPath, "It is a folder, not a file.");
    // The descriptor is not read from. Opening it here gives the system's own reason, such as a
    // missing permission, before the storage functions are asked.
    const int fd = AfxOpen(strPath, O_RDONLY);
    if (fd < 0)
        return LessonFailureText(kUnreadable, strPath, strerror(errno));
    close(fd);
    // The comparison is with S_OK because StgIsStorageFile answers S_FALSE for a file of another
    // kind, and SUCCEEDED would accept that too.
    if (StgIsStorageFile(strPath) != S_OK)
        return LessonFailureText(kDamaged, strPath, "It does not begin as a lesson file does.");

    IStorage* pStorage = nullptr;
    const HRESULT hr = StgOpenStorage(strPath, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &pStorage);
    if (FAILED(hr) || !pStorage)
    {
        // Taken directly after the failed open, before another storage call can replace the text.
        const CString strReason = StgGetLastErrorText();
        const char* pszHead = kDamaged;
        // Two of the size limits are recognised by words in the storage error text, so rewording
        // those messages would turn the heading from too large to damaged. Codes not listed here
        // keep the damaged heading.
        if (hr == STG_E_INSUFFICIENTMEMORY || strReason.Find("more entries") >= 0 || strReason.Find("nested deeper") >= 0)
            pszHead = kTooLarge;
        else if (hr == STG_E_FILENOTFOUND || hr == STG_E_PATHNOTFOUND || hr == STG_E_ACCESSDENIED ||
                 hr == STG_E_READFAULT || hr == STG_E_SHAREVIOLATION)
            pszHead = kUnreadable;
        return LessonFailureText(pszHead, strPath, strReason);
    }
    // The storage was opened for exclusive use, so it has to be let go before OpenCorvanaStorage
    // opens the same file below.
    pStorage->Release();

    // The probe has its own tables and goes through the same OpenCorvanaStorage as the real read,
    // so what passes here is judged by the same rules, and a failure leaves this document as it
    // was.
    CCorvanaDoc probe;
    std::vector<CString> reports;
    probe.m_pReports = &reports;
    int nRead = 0;
    try
    {
        nRead = probe.OpenCorvanaStorage(strPath);
    }
    catch (const CException& e)
    {
        reports.push_back(e.GetErrorMessage());
    }
    catch (const std::bad_alloc&)
    {
        reports.push_back(kNoMemory);
    }
    // reports is declared after probe and is therefore destroyed before it. Clearing the pointer
    // keeps the probe from reaching a vanished list while it is itself being destroyed.
    probe.m_pReports = nullptr;
    // A lesson with a damaged part is not opened: a save would write the part empty over it.
    if (!nRead || !reports.empty())
        return LessonFailureText(kDamaged, strPath, reports.empty() ? CString(kPartMissing) : reports.front());
    return CString();
}

// Returns 1 when the required streams were read and 0 otherwise. Messages go through
// ReportMessage, and exceptions are left to the two callers, which turn them into reports.
int CCorvanaDoc::OpenCorvanaStorage(const char* pszPath)
{
    IStorage* pStorage = nullptr;
    if (!pszPath || FAILED(StgOpenStorage(pszPath, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &pStorage)) ||
        !pStorage)
        return 0;

    ClearStorageTables(TRUE);

    int nResult = 0;
    // The loop body runs once; it exists so that break can leave at the first required stream that
    // fails and still reach the shared ending, where the storage is released.
    do
    {
        // The page, raw and steno readers take their record level from m_nBuild at the moment they
        // are called, so whatever sets it has to be read before them.
        if (!OpenRegularStorageFileInfo(pStorage) || !OpenCorvanaStoragePageInfo(pStorage) ||
            !OpenRegularStorageParaPropInfo(pStorage) || !OpenRegularStoragePagePropInfo(pStorage) ||
            !OpenRegularStorageFontInfo(pStorage) || !OpenRegularStorageMiscInfo(pStorage))
            break;
        // A failed raw read does not end the opening here. The result is passed on to the steno
        // reader, which hands it to each record and fills an empty raw track from the steno
        // strokes.
        const int bRawRead = OpenCorvanaStorageRawStenoInfo(pStorage);
        if (!OpenCorvanaStorageStenoInfo(pStorage, bRawRead) || !OpenRegularStorageHeaderInfo(pStorage) ||
            !OpenRegularStorageFooterInfo(pStorage) || !OpenRegularStorageTranslatorInfo(pStorage) ||
            !OpenRegularStorageReducedInfo(pStorage) || !OpenRegularStorageWitnessInfo(pStorage) ||
            !OpenRegularStorageBookmarkInfo(pStorage))
            break;
        OpenRegularStorageBookmarkExtraInfo(pStorage);
        if (!OpenRegularStorageExhibitInfo(pStorage) || !OpenRegularStorageObjectionInfo(pStorage) ||
            !OpenRegularStorageExaminationInfo(pStorage) || !OpenRegularStorageIndexItemInfo(pStorage) ||
            !OpenRegularStorageIndexPageInfo(pStorage) || !OpenRegularStorageSpeakerInfo(pStorage) ||
            !OpenRegularStorageIndexInfo(pStorage) || !OpenRegularStorageBirdCageInfo(pStorage) ||
            !OpenRegularStorageMediaPathInfo(pStorage) || !OpenRegularStorageMediaSyncInfo(pStorage))
            break;
        nResult = 1;
    } while (false);

    // These parts run whether or not the loop was left early, and their results do not change
    // nResult. The extended data and comments must come after the steno reader, since they fill in
    // raw strokes that it may just have created.
    OpenRegularStorageElapsedInfo(pStorage);
    OpenCorvanaStorageExtendedDocTranInfo(pStorage);
    OpenRegularStorageExtendedDocTranInfo2(pStorage);
    OpenCorvanaStorageDocTranInfoComments(pStorage);

    pStorage->Release();
    AddParaStyles();
    return nResult;
}

int CCorvanaDoc::OpenCorvanaStoragePageInfo(IStorage*& pStorage)
{
    const short nLevel = m_nBuild;
    LPCTSTR pszName =
        FirstPresent(pStorage, GetStreamName(CourseStreamPageInfo2), GetStreamName(CourseStreamPageInfo));
    return ReadStream(*this, pStorage, pszName, [&](IStream* s) {
        CTessStreamReader rd(s);
        // Height, width, count and then the pages is the order WritePages uses; the two must be
        // changed together.
        const int32_t nHeight = TessBounded(rd.ReadInt32(), 0, kTessMaxExtent);
        const int32_t nWidth = TessBounded(rd.ReadInt32(), 0, kTessMaxExtent);
        const int32_t n = ReadListCount(rd, kMinPage);
        CArray<CTessPage, const CTessPage&> pages;
        // Add returns the index of the new empty page, which is then filled in place. The third
        // argument of Serialize is the direction: 0 reads and 1 writes.
        for (int32_t i = 0; i < n; ++i)
            pages[pages.Add(CTessPage())].Serialize(s, nLevel, 0, 0);
        // The members are touched only after the last page was read, so an exception on the way
        // leaves them as they were.
        m_nPageHeight = nHeight;
        m_nPageWidth = nWidth;
        // Append keeps what the list already holds, so reading into a document that was not
        // emptied would join two lessons.
        m_Pages.Append(pages);
    });
}

int CCorvanaDoc::OpenCorvanaStorageRawStenoInfo(IStorage*& pStorage)
{
    const short nLevel = m_nBuild;
    LPCTSTR pszName =
        FirstPresent(pStorage, GetStreamName(CourseStreamRawStenoInfo2), GetStreamName(CourseStreamRawStenoInfo));
    return ReadStream(*this, pStorage, pszName, [&](IStream* s) {
        CDocTranInfo::InitSerialization();
        CTessStreamReader rd(s);
        const int32_t n = ReadListCount(rd, kMinStrokeRecord);
        TranInfoArray records;
        for (int32_t i = 0; i < n; ++i)
            records[records.Add(CDocTranInfo())].Serialize(s, nLevel, 0, 1);
        // As with the pages, the strokes are gathered in a local list first, so a stream that
        // breaks off adds none of them.
        m_RawStenoInfo.Append(records);
    });
}

int CCorvanaDoc::OpenCorvanaStorageStenoInfo(IStorage*& pStorage, int bRawRead)
{
    const short nLevel = m_nBuild;
    LPCTSTR pszName =
        FirstPresent(pStorage, GetStreamName(CourseStreamStenoInfo2), GetStreamName(CourseStreamStenoInfo));
    const int nResult = ReadStream(*this, pStorage, pszName, [&](IStream* s) {
        CDocTranInfo::InitSerialization();
        CTessStreamReader rd(s);
        const int32_t n = ReadListCount(rd, kMinStrokeRecord);
        TranInfoArray records;
        for (int32_t i = 0; i < n; ++i)
            records[records.Add(CDocTranInfo())].Serialize(s, nLevel, 0, bRawRead);
        // The link position follows the last record, as WriteStenoStream puts it. It is read
        // before the strokes are appended, so a stream that ends too early changes neither member.
        const int32_t nLinkPos = rd.ReadInt32();
        m_StenoInfo.Append(records);
        m_nLastStenoLinkPos = nLinkPos;
    });
    if (nResult && m_RawStenoInfo.GetSize() == 0)
    {
        // A lesson without raw strokes gets its raw track from the steno track.
        for (int i = 0; i < GetNumStrokes(); ++i)
        {
            // The raw list was empty, so the copy lands at index i. It is made before the steno
            // record gets its raw reference, and the reference to the raw record is taken after
            // Add, which may move the array.
            m_RawStenoInfo.Add(m_StenoInfo[i]);
            m_StenoInfo[i].SetRawStenoRef(i);
            CDocTranInfo& raw = m_RawStenoInfo[i];
            raw.SetStenoLink(i);
            raw.SetSource(CDocTranInfo::SourceCopiedFromSteno);
            raw.SetState(CDocTranInfo::StateTranslated);
        }
    }
    return nResult;
}

void CCorvanaDoc::OpenCorvanaStorageExtendedDocTranInfo(IStorage*& pStorage)
{
    LPCTSTR pszName = FirstPresent(pStorage, GetStreamName(CourseStreamExtendedDocTranInfo),
                                   GetStreamName(StreamExtendedDocTranInfo));
    ReadStream(*this, pStorage, pszName, [&](IStream* s) {
        CTessStreamReader rd(s);
        const int32_t n = ReadListCount(rd, kExtendedRecord);
        // The shorter of the two lists decides. With 10 records and 8 raw strokes the last two are
        // not read; with 5 records, strokes 5 to 7 keep what they have.
        const int nApply = std::min<int>(n, GetNumRawStrokes());
        std::vector<CDocTranInfo> read(static_cast<size_t>(nApply));
        for (CDocTranInfo& r : read)
            r.SerializeExtendedInfo(s, 0);
        for (int i = 0; i < nApply; ++i)
        {
            // Only the three extended values are carried over. The rest of the temporary record is
            // still at its defaults, and assigning it whole would wipe the stroke.
            CDocTranInfo& raw = m_RawStenoInfo[i];
            raw.SetSource(read[static_cast<size_t>(i)].GetSource());
            raw.SetState(read[static_cast<size_t>(i)].GetState());
            raw.SetStenoLink(read[static_cast<size_t>(i)].GetStenoLink());
        }
    });
}

void CCorvanaDoc::OpenCorvanaStorageDocTranInfoComments(IStorage*& pStorage)
{
    LPCTSTR pszName = FirstPresent(pStorage, GetStreamName(CourseStreamDocTranInfoComments),
                                   GetStreamName(StreamDocTranInfoComments));
    ReadStream(*this, pStorage, pszName, [&](IStream* s) {
        CTessStreamReader rd(s);
        const int32_t n = ReadListCount(rd, kCommentRecord);
        // The same rule as for the extended data: surplus comments are not read, and strokes
        // beyond the last stored comment keep theirs.
        const int nApply = std::min<int>(n, GetNumRawStrokes());
        std::vector<CDocTranInfo> read(static_cast<size_t>(nApply));
        for (CDocTranInfo& r : read)
            r.SerializeComments(s, 0);
        for (int i = 0; i < nApply; ++i)
            m_RawStenoInfo[i].SetComment(read[static_cast<size_t>(i)].GetComment());
    });
}

// --- Saving -----------------------------------------------------------------------------------

short CCorvanaDoc::GetLessonSaveLevel() const
{
    // The higher of the two levels, so a lesson read at a level above LessonLevel is not written
    // back at a lower one.
    return m_nBuild > LessonLevel ? m_nBuild : LessonLevel;
}

BOOL CCorvanaDoc::OnSaveDocument(LPCTSTR lpszPathName)
{
    const CString strPath = lpszPathName ? lpszPathName : "";
    // The extension alone chooses the layout, in upper or lower case. Another extension, or an
    // empty path, takes the ordinary transcript save.
    if (GetPathExtension(strPath).CompareNoCase("cvx") != 0)
        return CTranscriptDoc::OnSaveDocument(lpszPathName);
    // Everything a student or instructor changes in a lesson (bookmarks, comments, paragraph
    // fonts, the lesson's media path) lives in the streams the lesson layout writes; the file
    // is replaced only once it was written whole.
    CSingleLock lock(&m_DocLock, TRUE);
    // On failure the function leaves before the modified flag is cleared, so the lesson still
    // counts as changed.
    if (!SaveCorvanaStorage(strPath, GetLessonSaveLevel(), LessonLevel))
        return FALSE;
    lock.Unlock();
    if (CWinApp* pApp = AfxGetApp())
        pApp->AddToRecentFileList(strPath);
    SetModifiedFlag(FALSE);
    return TRUE;
}

int CCorvanaDoc::SaveCorvanaStorage(const char* pszPath, short nLevel, short nVersion)
{
    CallStackPush("CCorvanaDoc::SaveCorvanaStorage");
    // The function has several return points; the destructor pops the call-stack entry at
    // whichever is taken.
    struct Pop
    {
        CTranscriptDoc* d;
        ~Pop() { d->CallStackPop(); }
    } pop{this};

    // A lesson file is read-only when no one may write it (the read-only attribute).
    struct stat st{};
    // The mask picks the write bits of owner, group and others. Mode 0444 leaves 0 and asks the
    // user; 0644 leaves 0200 and goes straight on. A file that does not exist yet skips the
    // question.
    if (pszPath && AfxStat(pszPath, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0)
    {
        CSaveReadOnlyDlg dlg(pszPath);
        if (dlg.DoModal() != IDOK)
            dlg.m_nChoice = CSaveReadOnlyDlg::ChoiceCancel;
        // Saving under another name is a complete save of its own, so its result is returned and
        // nothing more is done for this path.
        if (dlg.m_nChoice == CSaveReadOnlyDlg::ChoiceSaveAs)
            return DoFileSaveAs(CString());
        if (dlg.m_nChoice != CSaveReadOnlyDlg::ChoiceOverwrite)
            return 0;
        // Adds the owner's write bit and keeps the other permissions, so 0444 becomes 0644. The
        // mask drops the file-type bits that st_mode also carries.
        chmod(pszPath, (st.st_mode & 07777) | S_IWUSR);
    }

    UpdateAllViews(nullptr, HintSaved);
    m_dwSaveTimes[0] = GetTickCount();

    // The lesson is built whole in memory; the file on disk is replaced only after every part
    // was written.
    ILockBytes* pLockBytes = nullptr;
    IStorage* pStorage = nullptr;
    // The null handle asks for new memory, and TRUE has it freed when the last reference to the
    // lock bytes is released.
    HRESULT hr = CreateILockBytesOnHGlobal(nullptr, TRUE, &pLockBytes);
    if (SUCCEEDED(hr))
        hr = StgCreateDocfileOnILockBytes(pLockBytes, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0,
                                          &pStorage);
    // The storage goes first because it lies on the lock bytes. Both pointers are cleared, so a
    // second call would do nothing.
    const auto release = [&]() {
        if (pStorage)
            pStorage->Release();
        if (pLockBytes)
            pLockBytes->Release();
        pStorage = nullptr;
        pLockBytes = nullptr;
    };
    if (FAILED(hr) || !pStorage)
    {
        // An automatic save gives no message at this point. E_FAIL stands in when the call
        // succeeded but gave no storage, so that the text does not show a success code.
        if (!m_AutoSave.bInProgress)
            ReportMessage(CodeText("Error Creating Structured Storage.\nError Code: %X", FAILED(hr) ? hr : E_FAIL), 0,
                          1, 1, 0);
        release();
        return 0;
    }

    struct Writer
    {
        int (CCorvanaDoc::*write)(IStorage*&, short);
        const char* pszFailure;
    };
    // The page, steno and raw groups each have three steps: the real data in the stream ending in
    // 2, a notice or empty list in the regular stream, and placeholders in the older course
    // stream. The extended data and comments have two. The first-generation placeholders depend on
    // one another, so their steps must stay together in the list.
    static const Writer kWriters[] = {
        {&CCorvanaDoc::SaveCorvanaStoragePageInfo, "Error Saving Corvana Page Info"},
        {&CCorvanaDoc::ReplaceRegularStoragePageInfo, "Error Replacing Page Info"},
        {&CCorvanaDoc::ReplaceCorvanaStoragePageInfo, "Error Replacing Corvana Page Info"},
        {&CCorvanaDoc::SaveCorvanaStorageStenoInfo, "Error Saving Corvana Steno Info"},
        {&CCorvanaDoc::ReplaceRegularStorageStenoInfo, "Error Replacing Steno Info"},
        {&CCorvanaDoc::ReplaceCorvanaStorageStenoInfo, "Error Replacing Corvana Steno Info"},
        {&CCorvanaDoc::SaveCorvanaStorageRawStenoInfo, "Error Saving Corvana Raw Steno Info"},
        {&CCorvanaDoc::ReplaceRegularStorageRawStenoInfo, "Error Replacing Raw Steno Info"},
        {&CCorvanaDoc::ReplaceCorvanaStorageRawStenoInfo, "Error Replacing Corvana Raw Steno Info"},
        {&CCorvanaDoc::SaveCorvanaStorageExtendedDocTranInfo, "Error Saving Corvana Extended Doc Tran Info"},
        {&CCorvanaDoc::ReplaceRegularStorageExtendedDocTranInfo, "Error Replacing Extended Doc Tran Info"},
        {&CCorvanaDoc::SaveCorvanaStorageDocTranInfoComments, "Error Saving Corvana Doc Tran Info Comments"},
        {&CCorvanaDoc::ReplaceRegularStorageDocTranInfoComments, "Error Replacing Doc Tran Info Comments"},
    };

    // This goes before the writers, so that the notices and placeholders are what the regular
    // streams hold in the end, whatever was put there first.
    int nResult = SaveRegularStorage(pStorage, nLevel, nVersion, 0, 0, GetNumPages() - 1, m_strMediaPathName);
    // nResult in the condition stops the loop at the first writer that fails, so one message names
    // the part and the file on disk is not touched.
    for (size_t i = 0; nResult && i < sizeof kWriters / sizeof kWriters[0]; ++i)
        if (!(this->*kWriters[i].write)(pStorage, nLevel))
        {
            ReportMessage(kWriters[i].pszFailure, 0, 1, 1, 0);
            nResult = 0;
        }

    if (nResult)
    {
        hr = CopyStorageToFile(pStorage, pszPath);
        // m_nBuild follows the file: it changes only once the file holds records of that level,
        // because later reads and saves take their level from it.
        if (SUCCEEDED(hr))
            m_nBuild = nLevel;
        else
        {
            // Nothing reached the file: the previous lesson is still there. What it means for
            // the student comes first, the technical reason after it.
            nResult = 0;
            CString strText;
            strText.Format("Your changes were not saved: %s. The lesson stays open.\n\n", SaveFailureReason(hr));
            strText += CodeText("Save commit failed with a code of: %X", hr);
            const CString strWhy = StgGetLastErrorText();
            if (!strWhy.IsEmpty())
                strText += "\n" + strWhy;
            ReportMessage(strText, 0, 1, 1, 0);
        }
    }
    else
        ReportMessage("Reverting save changes.", 0, 1, 1, 0);
    release();
    return nResult;
}

namespace
{

// Writes a steno stream: count, records, last steno link position.
template <class Records>
void WriteStenoStream(IStream* s, const Records& records, short nLevel, int nLastLinkPos)
{
    // ReadListCount and the record loop of OpenCorvanaStorageStenoInfo expect this order. An empty
    // list still gives a whole stream of two numbers, the count 0 and the link position.
    CTessStreamWriter wr(s);
    wr.WriteInt32(static_cast<int32_t>(records.GetSize()));
    // Serialize both reads and writes and so is not const; the cast lets it be called on a const
    // list, such as the temporary empty one.
    for (INT_PTR i = 0; i < records.GetSize(); ++i)
        const_cast<CDocTranInfo&>(records[i]).Serialize(s, nLevel, 1, 0);
    wr.WriteInt32(nLastLinkPos);
}

// Raw streams end with the last record. A link position written here would not be read by
// OpenCorvanaStorageRawStenoInfo.
template <class Records>
void WriteRecords(IStream* s, const Records& records, short nLevel)
{
    CTessStreamWriter wr(s);
    wr.WriteInt32(static_cast<int32_t>(records.GetSize()));
    for (INT_PTR i = 0; i < records.GetSize(); ++i)
        const_cast<CDocTranInfo&>(records[i]).Serialize(s, nLevel, 1, 0);
}

template <class Pages>
void WritePages(IStream* s, int nHeight, int nWidth, Pages& pages, short nLevel)
{
    CTessStreamWriter wr(s);
    wr.WriteInt32(nHeight);
    wr.WriteInt32(nWidth);
    wr.WriteInt32(static_cast<int32_t>(pages.GetSize()));
    for (INT_PTR i = 0; i < pages.GetSize(); ++i)
        pages[i].Serialize(s, nLevel, 1, 0);
}

CArray<CTessPage, const CTessPage&> OnePage(const std::vector<CTessString>& lines)
{
    CTessPage page;
    // Inserting at the current number of lines appends, so the page keeps the order of the vector.
    for (const CTessString& line : lines)
        page.InsertLine(page.GetNumLines(), line);
    CArray<CTessPage, const CTessPage&> pages;
    pages.Add(page);
    return pages;
}

TranInfoArray Placeholders(bool bRawRefs)
{
    TranInfoArray records;
    for (int i = 0; i < kPlaceholders; ++i)
    {
        CDocTranInfo r = Placeholder();
        // Steno placeholders refer to the raw placeholder of the same number; raw ones are written
        // without a reference.
        if (bRawRefs)
            r.SetRawStenoRef(i);
        records.Add(r);
    }
    return records;
}

}  // namespace

int CCorvanaDoc::SaveCorvanaStoragePageInfo(IStorage*& pStorage, short nLevel)
{
    return WriteStream(pStorage, GetStreamName(CourseStreamPageInfo2),
                       [&](IStream* s) { WritePages(s, m_nPageHeight, m_nPageWidth, m_Pages, nLevel); });
}

int CCorvanaDoc::ReplaceRegularStoragePageInfo(IStorage*& pStorage, short nLevel)
{
    std::vector<CTessString> lines;
    // The bound must match the lines NoticeLine knows. Each line is made a paragraph of its own.
    for (int i = 0; i < 3; ++i)
    {
        CTessString line(NoticeLine(i), 0);
        line.SetParagraph(1, 0);
        lines.push_back(line);
    }
    CArray<CTessPage, const CTessPage&> pages = OnePage(lines);
    return WriteStream(pStorage, GetStreamName(StreamPageInfo),
                       [&](IStream* s) { WritePages(s, m_nPageHeight, m_nPageWidth, pages, nLevel); });
}

int CCorvanaDoc::ReplaceCorvanaStoragePageInfo(IStorage*& pStorage, short nLevel)
{
    CTessString line(NewerVersionNotice, 0);
    line.SetParagraph(1, 0);
    // Links 0 to 5 point to the six records ReplaceCorvanaStorageStenoInfo writes. Both use
    // kPlaceholders, so no link leads past the end of that stream.
    for (int i = 0; i < kPlaceholders; ++i)
        line.InsertStenoLink(kNoticeLinkColumns[i], i, 1);
    CArray<CTessPage, const CTessPage&> pages = OnePage({line});
    return WriteStream(pStorage, GetStreamName(CourseStreamPageInfo),
                       [&](IStream* s) { WritePages(s, m_nPageHeight, m_nPageWidth, pages, nLevel); });
}

int CCorvanaDoc::SaveCorvanaStorageStenoInfo(IStorage*& pStorage, short nLevel)
{
    return WriteStream(pStorage, GetStreamName(CourseStreamStenoInfo2),
                       [&](IStream* s) { WriteStenoStream(s, m_StenoInfo, nLevel, m_nLastStenoLinkPos); });
}

int CCorvanaDoc::ReplaceRegularStorageStenoInfo(IStorage*& pStorage, short nLevel)
{
    return WriteStream(pStorage, GetStreamName(StreamStenoInfo),
                       [&](IStream* s) { WriteStenoStream(s, TranInfoArray(), nLevel, 0); });
}

int CCorvanaDoc::ReplaceCorvanaStorageStenoInfo(IStorage*& pStorage, short nLevel)
{
    return WriteStream(pStorage, GetStreamName(CourseStreamStenoInfo), [&](IStream* s) {
        // The last link position is the index of the last placeholder, 5 for six strokes.
        WriteStenoStream(s, Placeholders(true), nLevel, kPlaceholders - 1);
    });
}

int CCorvanaDoc::SaveCorvanaStorageRawStenoInfo(IStorage*& pStorage, short nLevel)
{
    return WriteStream(pStorage, GetStreamName(CourseStreamRawStenoInfo2),
                       [&](IStream* s) { WriteRecords(s, m_RawStenoInfo, nLevel); });
}

int CCorvanaDoc::ReplaceRegularStorageRawStenoInfo(IStorage*& pStorage, short nLevel)
{
    return WriteStream(pStorage, GetStreamName(StreamRawStenoInfo),
                       [&](IStream* s) { WriteRecords(s, TranInfoArray(), nLevel); });
}

int CCorvanaDoc::ReplaceCorvanaStorageRawStenoInfo(IStorage*& pStorage, short nLevel)
{
    // Six raw records again, so the references 0 to 5 of the steno placeholders each find their
    // stroke.
    return WriteStream(pStorage, GetStreamName(CourseStreamRawStenoInfo),
                       [&](IStream* s) { WriteRecords(s, Placeholders(false), nLevel); });
}

int CCorvanaDoc::SaveCorvanaStorageExtendedDocTranInfo(IStorage*& pStorage, short)
{
    return WriteStream(pStorage, GetStreamName(CourseStreamExtendedDocTranInfo), [&](IStream* s) {
        CTessStreamWriter wr(s);
        // The count is that of the raw strokes, one record for each in track order, because the
        // reader matches records to strokes by position alone.
        wr.WriteInt32(GetNumRawStrokes());
        for (int i = 0; i < GetNumRawStrokes(); ++i)
            m_RawStenoInfo[i].SerializeExtendedInfo(s, 1);
    });
}

int CCorvanaDoc::ReplaceRegularStorageExtendedDocTranInfo(IStorage*& pStorage, short)
{
    return WriteStream(pStorage, GetStreamName(StreamExtendedDocTranInfo), [&](IStream* s) {
        CTessStreamWriter wr(s);
        wr.WriteInt32(kPlaceholders);
        for (int i = 0; i < kPlaceholders; ++i)
        {
            // Written by hand as source, state and link, the three values that make up
            // kExtendedRecord. Six records and the count come to 76 bytes.
            wr.WriteInt32(CDocTranInfo::SourceNotSet);
            wr.WriteInt32(CDocTranInfo::StateTranslated);
            wr.WriteInt32(i);
        }
    });
}

int CCorvanaDoc::SaveCorvanaStorageDocTranInfoComments(IStorage*& pStorage, short)
{
    return WriteStream(pStorage, GetStreamName(CourseStreamDocTranInfoComments), [&](IStream* s) {
        CTessStreamWriter wr(s);
        // Strokes without a comment get a record too; leaving one out would shift the later
        // comments to the wrong strokes.
        wr.WriteInt32(GetNumRawStrokes());
        for (int i = 0; i < GetNumRawStrokes(); ++i)
            m_RawStenoInfo[i].SerializeComments(s, 1);
    });
}

int CCorvanaDoc::ReplaceRegularStorageDocTranInfoComments(IStorage*& pStorage, short)
{
    return WriteStream(pStorage, GetStreamName(StreamDocTranInfoComments), [&](IStream* s) {
        CTessStreamWriter wr(s);
        wr.WriteInt32(kPlaceholders);
        // A lone zero is the shortest comment record, so the stream is 28 bytes: the count and six
        // zeros.
        for (int i = 0; i < kPlaceholders; ++i)
            wr.WriteInt32(0);
    });
}
