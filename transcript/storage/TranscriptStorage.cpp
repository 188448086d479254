// The transcript compound file: the order in which its streams are read and written, the
// whole-file open and save, the steno-only open and the partial save.
//
// A whole-file save builds the compound file in memory and replaces the file on disk only when
// every stream was written; the disk file is itself replaced atomically (temporary file beside
// it, synced, renamed), so a failing save leaves the previous file exactly as it was.
#include "storage/StreamIO.h"

#include "afx/clock.h"

#include <algorithm>

using namespace tessstg;

namespace
{

// Releases a storage or lock bytes unless handed on.
template <class T>
void ReleaseAndClear(T*& p)
{
    if (p)
        p->Release();
    // Clearing the caller's own pointer makes a second call on it do nothing, so the error paths
    // below may call this whether or not the pointer was ever set.
    p = nullptr;
}

// The format must hold exactly one %X. The cast gives it the unsigned value it expects, so E_FAIL
// prints as 80004005 and not as a negative number.
CString CodeText(const char* pszFormat, HRESULT hr)
{
    CString s;
    s.Format(pszFormat, static_cast<unsigned int>(hr));
    return s;
}

// The save-timing slot of the writer at 0-based position n of the writing order: writers 1 to 22
// take slots 1 to 22, writers 23 to 30 slots 24 to 31.
int SaveTimeSlot(int n)
{
    // Position 21 gives slot 22, position 22 gives slot 24 and the last position, 29, gives slot
    // 31. Slot 0 is not produced here: the whole-file save puts its starting tick there.
    return n < 22 ? n + 1 : n + 2;
}

}  // namespace

namespace tessstg
{

// Each step runs only if the one before it succeeded, so the value returned is the first failure
// or the result of the commit. The source storage stays the caller's and is not released here.
HRESULT CopyStorageToFile(IStorage* pStorage, const char* pszPath)
{
    IStorage* pFile = nullptr;
    HRESULT hr =
        StgCreateDocfile(pszPath, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_TRANSACTED, 0, &pFile);
    // A success code without a storage is turned into a failure, so that CopyTo and Commit are not
    // reached with a null target.
    if (SUCCEEDED(hr) && !pFile)
        hr = E_FAIL;
    // With no exclusions given, the whole content is copied. The target is transacted, so the copy
    // stays pending until the commit below.
    if (SUCCEEDED(hr))
        hr = pStorage->CopyTo(0, nullptr, nullptr, pFile);
    if (SUCCEEDED(hr))
        hr = pFile->Commit(STGC_DEFAULT);
    // Releasing a transacted storage that was not committed drops its pending changes, which is
    // what undoes a copy that failed halfway.
    ReleaseAndClear(pFile);
    return hr;
}

}  // namespace tessstg

// The slots hold raw tick counts, not durations: a writer's time is its slot minus the slot filled
// before it. Unsigned subtraction stays right even when the tick counter wraps between the two. An
// index outside the table gives 0.
DWORD CTranscriptDoc::GetAutoSaveRegularSaveTime(int n) const
{
    return n >= 0 && n < NumSaveTimes ? m_dwSaveTimes[n] : 0;
}

// --- Opening ----------------------------------------------------------------------------------

int CTranscriptDoc::OpenRegularStorage(const char* pszPath)
{
    const int nResult = OpenRegularStorage(pszPath, 1);
    // This does not depend on nResult. A failed read may already have emptied the tables and
    // refilled only some of them, so the views have to reload then too.
    if (m_bUpdateDoc)
    {
        ConformSteno();
        UpdateAllViews(nullptr, HintReloaded);
    }
    return nResult;
}

// The list readers append to these tables, so without this step the records of the new file would
// follow those of the old one. With bClearPages 0 the old pages stay and the pages of the file are
// added behind them.
void CTranscriptDoc::ClearStorageTables(int bClearPages)
{
    m_ParaProps.RemoveAll();
    m_PageProps.RemoveAll();
    m_RawStenoInfo.RemoveAll();
    m_StenoInfo.RemoveAll();
    m_Headers.RemoveAll();
    m_Witnesses.RemoveAll();
    m_Bookmarks.RemoveAll();
    m_Exhibits.RemoveAll();
    m_Objections.RemoveAll();
    m_Examinations.RemoveAll();
    m_IndexItems.RemoveAll();
    m_BirdCages.RemoveAll();
    m_Footer.RemoveAllLines();
    m_ReducedHeader.RemoveAllLines();
    m_ReducedFooter.RemoveAllLines();
    m_IndexHeader.RemoveAllLines();
    m_IndexFooter.RemoveAllLines();
    if (bClearPages)
        m_Pages.RemoveAll();
}

// Returns 1 only when every required reader succeeded. On 0, m_strOpenFailure holds the reason,
// and the tables read before the failing stream keep what they received.
int CTranscriptDoc::OpenRegularStorage(const char* pszPath, int bClearPages)
{
    IStorage* pStorage = nullptr;
    m_strOpenFailure.Empty();
    // A file that cannot be opened returns before the tables are cleared, so the document keeps
    // its present content.
    if (!pszPath || FAILED(StgOpenStorage(pszPath, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &pStorage)) ||
        !pStorage)
    {
        m_strOpenFailure = pszPath ? StgGetLastErrorText() : CString("No file was named.");
        if (m_strOpenFailure.IsEmpty())
            m_strOpenFailure = "The file is not a transcript (no compound file could be read from it).";
        return 0;
    }

    ClearStorageTables(bClearPages);

    // The readers that must succeed, in reading order; the first failure ends the reading.
    int nResult = 0;
    // The loop body runs once; it exists so that a break can skip the remaining readers and still
    // reach the shared ending below.
    do
    {
        // The file info must come first: it sets m_nBuild, the format level by which the later
        // readers choose which fields and streams to expect.
        if (!OpenRegularStorageFileInfo(pStorage) || !OpenRegularStoragePageInfo(pStorage) ||
            !OpenRegularStorageParaPropInfo(pStorage) || !OpenRegularStoragePagePropInfo(pStorage))
            break;
        // The values are applied by index to the page styles read just above, so this cannot move
        // ahead of them. Its outcome does not stop the opening.
        OpenRegularStoragePagePropSkipLines(pStorage);
        if (!OpenRegularStorageFontInfo(pStorage) || !OpenRegularStorageMiscInfo(pStorage))
            break;
        // The raw strokes come before the steno strokes for two reasons: the steno reader needs to
        // know whether they were read, and it builds a raw track itself when the raw table is
        // still empty. A failure here does not end the reading.
        const int bRawRead = OpenRegularStorageRawStenoInfo(pStorage);
        if (!OpenRegularStorageStenoInfo(pStorage, bRawRead) || !OpenRegularStorageHeaderInfo(pStorage) ||
            !OpenRegularStorageFooterInfo(pStorage) || !OpenRegularStorageTranslatorInfo(pStorage) ||
            !OpenRegularStorageReducedInfo(pStorage) || !OpenRegularStorageWitnessInfo(pStorage) ||
            !OpenRegularStorageBookmarkInfo(pStorage))
            break;
        // The extra fields are matched by id to bookmarks already in the table, so the bookmark
        // list has to be read first.
        OpenRegularStorageBookmarkExtraInfo(pStorage);
        if (!OpenRegularStorageExhibitInfo(pStorage) || !OpenRegularStorageObjectionInfo(pStorage) ||
            !OpenRegularStorageExaminationInfo(pStorage) || !OpenRegularStorageIndexItemInfo(pStorage) ||
            !OpenRegularStorageIndexPageInfo(pStorage) || !OpenRegularStorageSpeakerInfo(pStorage) ||
            !OpenRegularStorageIndexInfo(pStorage) || !OpenRegularStorageBirdCageInfo(pStorage) ||
            !OpenRegularStorageMediaPathInfo(pStorage) || !OpenRegularStorageMediaSyncInfo(pStorage))
            break;
        nResult = 1;
    } while (false);
    // A reader may have left a more exact reason, such as the one for a file that is too new; the
    // general text only fills an empty one.
    if (!nResult && m_strOpenFailure.IsEmpty())
        m_strOpenFailure = "Part of the transcript is damaged and could not be read.";

    // These readers run even after a required one failed, and their results are ignored. The
    // stroke ones change only records that exist, by index, so they must follow both stroke lists.
    OpenRegularStorageElapsedInfo(pStorage);
    OpenRegularStorageExtendedDocTranInfo(pStorage);
    OpenRegularStorageExtendedDocTranInfo2(pStorage);
    OpenRegularStorageDocTranInfoComments(pStorage);
    OpenRegularStorageBirdCageInfo2(pStorage);

    pStorage->Release();
    AddParaStyles();
    return nResult;
}

// Replaces the two stroke tracks and the media paths and leaves pages, styles and the legal lists
// alone. The file info is not read, so m_nBuild must already hold the format level of the file
// named.
int CTranscriptDoc::OpenRegularStorageStenoOnly(const char* pszPath)
{
    IStorage* pStorage = nullptr;
    if (!pszPath || FAILED(StgOpenStorage(pszPath, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &pStorage)) ||
        !pStorage)
        return 0;
    m_RawStenoInfo.RemoveAll();
    m_StenoInfo.RemoveAll();

    // The order is the same as in the full opening: raw strokes, steno strokes, then the details
    // laid over them by index.
    const int bRawRead = OpenRegularStorageRawStenoInfo(pStorage);
    int nResult = OpenRegularStorageStenoInfo(pStorage, bRawRead);
    if (nResult)
        nResult = OpenRegularStorageMediaPathInfo(pStorage);
    if (nResult)
        nResult = OpenRegularStorageMediaSyncInfo(pStorage);

    OpenRegularStorageElapsedInfo(pStorage);
    OpenRegularStorageExtendedDocTranInfo(pStorage);
    OpenRegularStorageExtendedDocTranInfo2(pStorage);
    OpenRegularStorageDocTranInfoComments(pStorage);
    pStorage->Release();
    return nResult;
}

// --- Saving -----------------------------------------------------------------------------------

int CTranscriptDoc::SaveRegularStorage(const char* pszPath, bool bFullChars, enSaveMode mode,
                                       ILockBytes** ppLockBytes, IStorage** ppStorage)
{
    // The current format level is used together with the version the document already carries.
    return SaveRegularStorage(pszPath, CurrentFormat, m_nVersion, bFullChars, mode, ppLockBytes, ppStorage);
}

// Every mode writes all streams into a storage; the modes differ in where it comes from and where
// it goes. enSaveFromMemory takes over the caller's storage, enSaveToMemory hands the storage out
// without touching the disk, and the modes other than enSaveToMemory end by copying it to pszPath.
int CTranscriptDoc::SaveRegularStorage(const char* pszPath, short nLevel, short nVersion, bool bFullChars,
                                       enSaveMode mode, ILockBytes** ppLockBytes, IStorage** ppStorage)
{
    CallStackPush("CTranscriptDoc::SaveRegularStorage");
    // A value of 0 or more is the final result of the save and is returned as it is; a negative
    // one means the save goes on.
    const int nReadOnly = AskReadOnlyTarget(pszPath);
    if (nReadOnly >= 0)
    {
        // Each return path has to pop the entry pushed at the top.
        CallStackPop();
        return nReadOnly;
    }
    // Level 1001 lies above kLevelFullChars (1000), so the page reader does not call
    // UpdateAllCharsTime when it opens such a file.
    if (bFullChars)
        nLevel = 1001;
    UpdateAllViews(nullptr, HintSaved);

    // An automatic save shows no message when creating the storage or writing the file fails.
    const bool bReport = !m_AutoSave.bInProgress;
    ILockBytes* pLockBytes = nullptr;
    IStorage* pStorage = nullptr;
    if (mode == enSaveFromMemory)
    {
        if (ppLockBytes)
        {
            // The caller's pointers are cleared as they are taken, so this method is the one that
            // releases the objects or hands them out again.
            pLockBytes = *ppLockBytes;
            *ppLockBytes = nullptr;
        }
        if (ppStorage)
        {
            pStorage = *ppStorage;
            *ppStorage = nullptr;
        }
    }
    else
    {
        // A null handle makes the call allocate its own memory, and TRUE frees that memory with
        // the last release of the lock bytes.
        HRESULT hr = CreateILockBytesOnHGlobal(nullptr, TRUE, &pLockBytes);
        if (SUCCEEDED(hr))
            hr = StgCreateDocfileOnILockBytes(
                pLockBytes, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_TRANSACTED, 0, &pStorage);
        if (FAILED(hr) || !pStorage)
        {
            if (bReport)
                ReportMessage(CodeText("Error Creating Structured Storage.\nError Code: %X", FAILED(hr) ? hr : E_FAIL),
                              0, 1, 1, 0);
            // Either object may exist alone here, for example lock bytes whose storage could not
            // be made, so both are released.
            ReleaseAndClear(pStorage);
            ReleaseAndClear(pLockBytes);
            CallStackPop();
            return 0;
        }
    }
    // Reached when enSaveFromMemory was asked for but no storage was handed in.
    if (!pStorage)
    {
        ReleaseAndClear(pLockBytes);
        CallStackPop();
        return 0;
    }

    m_dwSaveTimes[0] = GetTickCount();
    // A document without pages passes -1 as its last page, which the page writer turns into a
    // count of 0.
    int nResult =
        SaveRegularStorage(pStorage, nLevel, nVersion, 0, 0, GetNumPages() - 1, m_strMediaPathName);

    // Drops the streams written since the storage's last commit, so half a transcript does not
    // stay in it.
    if (!nResult)
    {
        ReportMessage("Reverting save changes.", 0, 1, 1, 0);
        pStorage->Revert();
    }

    // The objects go out even when nResult is 0, the storage then being reverted, so the caller
    // must release them in both cases. The storage is handed over with its changes still
    // uncommitted.
    if (mode == enSaveToMemory)
    {
        if (nResult)
            m_nBuild = nLevel;
        // An object the caller gave no place for is released here, since nobody else would hold
        // it.
        if (ppLockBytes)
            *ppLockBytes = pLockBytes;
        else
            ReleaseAndClear(pLockBytes);
        if (ppStorage)
            *ppStorage = pStorage;
        else
            ReleaseAndClear(pStorage);
        CallStackPop();
        return nResult;
    }

    if (nResult)
    {
        // The file on disk is replaced in one piece at its commit; nothing reaches it before.
        // CopyTo takes the storage as written, so the memory storage is not committed first:
        // its lock bytes are released unread.
        const HRESULT hr = CopyStorageToFile(pStorage, pszPath);
        if (FAILED(hr))
        {
            // Clearing the result also keeps m_nBuild from changing below.
            nResult = 0;
            if (bReport)
            {
                CString strText =
                    CodeText("Error Writing Structured Storage.\nError Code: %X", hr);
                const CString strWhy = StgGetLastErrorText();
                if (!strWhy.IsEmpty())
                    strText += "\n" + strWhy;
                ReportMessage(strText, 0, 1, 1, 0);
                ReportMessage("Reverting save changes.", 0, 1, 1, 0);
            }
        }
    }
    // The level becomes the document's own only once the file carries it, because the readers
    // interpret streams by m_nBuild.
    if (nResult)
        m_nBuild = nLevel;
    ReleaseAndClear(pStorage);
    ReleaseAndClear(pLockBytes);
    CallStackPop();
    return nResult;
}

int CTranscriptDoc::SaveRegularStorage(IStorage*& pStorage, short nLevel, short nVersion, int nFirstPage,
                                       int nFirstLine, int nLastPage, CString strMediaPath)
{
    // The whole-file and partial saves both come through here, with all 30 streams, messages and
    // timings on.
    return SaveRegularStorageStreams(pStorage, nLevel, nVersion, nFirstPage, nFirstLine, nLastPage, strMediaPath, 30,
                                     true);
}

// Runs the first nStreams writers in table order and stops at the first that fails. Nothing is
// committed or reverted here: that is left to whoever owns pStorage.
int CTranscriptDoc::SaveRegularStorageStreams(IStorage*& pStorage, short nLevel, short nVersion, int nFirstPage,
                                              int nFirstLine, int nLastPage, const CString& strMediaPath,
                                              int nStreams, bool bReport)
{
    // The writers take different arguments, so each is wrapped in a function with one common
    // signature. A lambda without captures converts to such a plain function pointer.
    struct Writer
    {
        const char* pszFailure;
        int (*write)(CTranscriptDoc&, IStorage*&, short, short, int, int, int, const CString&);
    };
// The macro puts "d." only before the start of the call, which is why the bookmark entry has to
// write it again before its second call. The casts to void silence warnings about parameters a
// given writer does not use.
#define TESS_WRITER(text, call)                                                                         \
    {                                                                                                  \
        text, [](CTranscriptDoc& d, IStorage*& s, short l, short v, int fp, int fl, int lp,             \
                 const CString& m) -> int {                                                            \
            (void)l, (void)v, (void)fp, (void)fl, (void)lp, (void)m;                                    \
            return d.call;                                                                             \
        }                                                                                              \
    }
    // The position in this table decides both the writing order and the timing slot, so inserting
    // an entry shifts the slots of those after it.
    static const Writer kWriters[] = {
        TESS_WRITER("Error Saving File Info", SaveRegularStorageFileInfo(s, l, v)),
        TESS_WRITER("Error Saving Page Info", SaveRegularStoragePageInfo(s, l, fp, fl, lp)),
        TESS_WRITER("Error Saving Para Prop Info", SaveRegularStorageParaPropInfo(s, l)),
        TESS_WRITER("Error Saving Page Prop Info", SaveRegularStoragePagePropInfo(s, l)),
        TESS_WRITER("Error Saving Font Info", SaveRegularStorageFontInfo(s, l)),
        TESS_WRITER("Error Saving Misc Info", SaveRegularStorageMiscInfo(s, l)),
        TESS_WRITER("Error Saving Steno Info", SaveRegularStorageStenoInfo(s, l)),
        TESS_WRITER("Error Saving Raw Steno Info", SaveRegularStorageRawStenoInfo(s, l)),
        TESS_WRITER("Error Saving Header Info", SaveRegularStorageHeaderInfo(s, l)),
        TESS_WRITER("Error Saving Footer Info", SaveRegularStorageFooterInfo(s, l)),
        TESS_WRITER("Error Saving Translator Info", SaveRegularStorageTranslatorInfo(s, l)),
        TESS_WRITER("Error Saving Reduced Info", SaveRegularStorageReducedInfo(s, l)),
        TESS_WRITER("Error Saving Witness Info", SaveRegularStorageWitnessInfo(s, l)),
        TESS_WRITER("Error Saving Bookmark Info",
                    SaveRegularStorageBookmarkInfo(s, l) && d.SaveRegularStorageBookmarkExtraInfo(s, l)),
        TESS_WRITER("Error Saving Exhibit Info", SaveRegularStorageExhibitInfo(s, l)),
        TESS_WRITER("Error Saving Objection Info", SaveRegularStorageObjectionInfo(s, l)),
        TESS_WRITER("Error Saving Examination Info", SaveRegularStorageExaminationInfo(s, l)),
        TESS_WRITER("Error Saving Index Item Info", SaveRegularStorageIndexItemInfo(s, l)),
        TESS_WRITER("Error Saving Index Page Info", SaveRegularStorageIndexPageInfo(s, l)),
        TESS_WRITER("Error Saving Speaker Info", SaveRegularStorageSpeakerInfo(s)),
        TESS_WRITER("Error Saving Index Info", SaveRegularStorageIndexInfo(s, l)),
        TESS_WRITER("Error Saving Bird Cage Info", SaveRegularStorageBirdCageInfo(s, l)),
        TESS_WRITER("Error Saving Media Path Info", SaveRegularStorageMediaPathInfo(s, l, m)),
        TESS_WRITER("Error Saving Media Sync Info", SaveRegularStorageMediaSyncInfo(s, l)),
        TESS_WRITER("Error Saving Elapsed Info", SaveRegularStorageElapsedInfo(s)),
        TESS_WRITER("Error Saving Extended Doc Tran Info", SaveRegularStorageExtendedDocTranInfo(s)),
        TESS_WRITER("Error Saving Extended Doc Tran Info", SaveRegularStorageExtendedDocTranInfo2(s)),
        TESS_WRITER("Error Saving Doc Tran Info Comments", SaveRegularStorageDocTranInfoComments(s)),
        TESS_WRITER("Error Save Page Prop Skip Lines", SaveRegularStoragePagePropSkipLines(s)),
        TESS_WRITER("Error Save Page Prop Skip Lines", SaveRegularStorageBirdCageInfo2(s)),
    };
#undef TESS_WRITER
    // A change in the number of entries must also reach the limit below, the count passed by
    // SaveRegularStorage and SaveTimeSlot.
    static_assert(sizeof kWriters / sizeof kWriters[0] == 30, "a transcript has 30 streams");

    // A request for 45 streams is cut to 30, and one for -1 becomes 0, which writes nothing and
    // returns 1.
    const int nCount = std::max(0, std::min(nStreams, 30));
    for (int i = 0; i < nCount; ++i)
    {
        const int bOk = kWriters[i].write(*this, pStorage, nLevel, nVersion, nFirstPage, nFirstLine, nLastPage,
                                          strMediaPath);
        // The tick is taken before the result is looked at, so a failing writer gets its slot too.
        if (bReport)
            m_dwSaveTimes[SaveTimeSlot(i)] = GetTickCount();
        if (!bOk)
        {
            if (bReport)
                ReportMessage(kWriters[i].pszFailure, 0, 1, 1, 0);
            return 0;
        }
    }
    return 1;
}

int CTranscriptDoc::SavePartialStorage(const char* pszPath, int nFirstPage, int nFirstLine, int nLastPage,
                                       CString strMediaPath)
{
    // Only the page stream is cut to the range given, starting at nFirstLine of the first page;
    // the other streams are written in full. The media path goes into the new file without
    // changing the document's own, and m_nBuild stays as it was.
    CallStackPush("CTranscriptDoc::SavePartialStorage");
    // Transacted on the file, so a failing writer leaves whatever file was there untouched.
    IStorage* pStorage = nullptr;
    HRESULT hr = StgCreateDocfile(pszPath, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_TRANSACTED, 0,
                                  &pStorage);
    if (FAILED(hr) || !pStorage)
    {
        ReportMessage(CodeText("Error Creating Partial Structured Storage.\nError Code: %X", FAILED(hr) ? hr : E_FAIL),
                      0, 1, 1, 0);
        ReleaseAndClear(pStorage);
        CallStackPop();
        return 0;
    }
    int nResult =
        SaveRegularStorage(pStorage, CurrentFormat, m_nVersion, nFirstPage, nFirstLine, nLastPage, strMediaPath);
    if (nResult)
    {
        // This commit is the moment the file named by pszPath is replaced; until then the writers
        // only filled the transaction.
        hr = pStorage->Commit(STGC_DEFAULT);
        if (FAILED(hr))
        {
            nResult = 0;
            CString strText = CodeText("Error Writing Partial Structured Storage.\nError Code: %X", hr);
            const CString strWhy = StgGetLastErrorText();
            if (!strWhy.IsEmpty())
                strText += "\n" + strWhy;
            ReportMessage(strText, 0, 1, 1, 0);
        }
    }
    else
        pStorage->Revert();
    ReleaseAndClear(pStorage);
    CallStackPop();
    return nResult;
}
