// The older forms a transcript is read from: the pre-storage archive, the steno file import,
// the older generation of the compound-file reader and writer, and the compound-file test.
#include "model/RecordIO.h"
#include "storage/StreamIO.h"

#include "afx/path.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <vector>

using namespace tessstg;

namespace
{

constexpr const char* kNewerTranscript = "You need a newer version of this program to read this transcript";

// Levels and versions that gate the pre-storage archive and the older reader.
constexpr int kArchiveLevelFooterGroup = 6;  // one footer group and the last edit position
constexpr int kArchiveLevelHeaderIds = 8;
constexpr int kArchiveLevelStyleTextsFirst = 8;
constexpr int kArchiveLevelStyleTextsLast = 45;
constexpr int kArchiveVersionReduced = 2;
constexpr short kOldLevelLists = 76;
constexpr short kOldLevelWitnesses = 81;
constexpr short kOldLevelBookmarks = 92;
constexpr short kOldLevelLegal = 114;
constexpr short kOldLevelIndexPage = 151;
constexpr short kOldLevelSpeakers = 167;
constexpr short kOldLevelIndex = 168;
constexpr short kOldLevelBirdCages = 184;
constexpr short kOldLevelMediaPaths = 199;
constexpr short kOldLevelMediaSync = 205;
constexpr short kOldNewestVersion = 220;
// The streams the older writer writes: "FileInfo" to "MediaSyncInfo" of the writing order.
constexpr int kOldStreamCount = 24;

// Smallest archive records, for bounding the counts of the pre-storage archive by the bytes
// left: a page (line count, page break, page style), a line group or header (line count), a
// style or font (any record), a stroke record (key word and time stamp).
constexpr ULONGLONG kMinArchivePage = 12;
constexpr ULONGLONG kMinArchiveRecord = 4;
constexpr ULONGLONG kMinArchiveStroke = 8;

int ReadArchiveInt(CArchive& ar)
{
    int n = 0;
    ar >> n;
    return n;
}

// A count of records of at least nMinBytes each: 0 for a count of 0 or below; one the bytes
// left cannot hold is damage.
int ReadArchiveCount(CArchive& ar, ULONGLONG nMinBytes)
{
    const int n = ReadArchiveInt(ar);
    if (n <= 0)
        return 0;
    if (static_cast<ULONGLONG>(n) > ar.BytesLeft() / nMinBytes)
        AfxThrowArchiveException(CArchiveException::badIndex);
    return n;
}

// Whether the storage holds an element of this name.
bool HasStream(IStorage* pStorage, LPCTSTR pszName)
{
    CStreamRef s;
    return SUCCEEDED(pStorage->OpenStream(pszName, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, s.Out())) &&
           s.Get();
}

CString CodeText(const char* pszFormat, HRESULT hr)
{
    CString s;
    s.Format(pszFormat, static_cast<unsigned int>(hr));
    return s;
}

}  // namespace

// --- The pre-storage archive ----------------------------------------------------------------

void CTranscriptDoc::ArchiveRegular(CArchive& ar)
{
    if (!ar.IsLoading())
        return;

    CString strTitle;
    WORD wLevel = 0;
    short nVersion = 0;
    ar >> strTitle >> wLevel >> nVersion;
    if (nVersion > 221)
    {
        AfxMessageBox(kNewerTranscript, MB_OK, 0);
        UpdateAllViews(nullptr, HintReloaded);
        return;
    }
    const int nLevel = wLevel;

    // The whole archive is read into local tables first: a short or damaged file raises its
    // archive exception with the document as it was.
    CArray<CTessPage, const CTessPage&> pages;
    for (int i = 0, n = ReadArchiveCount(ar, kMinArchivePage); i < n; ++i)
        pages[pages.Add(CTessPage())].Serialize(ar, nLevel);
    CArray<CTessParaProp, const CTessParaProp&> paraProps;
    for (int i = 0, n = ReadArchiveCount(ar, kMinArchiveRecord); i < n; ++i)
        paraProps[paraProps.Add(CTessParaProp())].Serialize(ar, nLevel);
    CArray<CTessPageProp, const CTessPageProp&> pageProps;
    for (int i = 0, n = ReadArchiveCount(ar, kMinArchiveRecord); i < n; ++i)
        pageProps[pageProps.Add(CTessPageProp())].Serialize(ar, nLevel);
    // A font id is an index into the table: more fonts than it holds is damage.
    const int nFonts = ReadArchiveCount(ar, kMinArchiveRecord);
    if (nFonts > FontTableSize)
        AfxThrowArchiveException(CArchiveException::badIndex);
    std::vector<CTessFont> fonts(static_cast<size_t>(nFonts));
    for (CTessFont& f : fonts)
        f.Serialize(ar, nLevel);

    ReadArchiveInt(ar);
    WORD wPermissions = 0;
    ar >> wPermissions;
    const int nPageHeight = TessBounded(ReadArchiveInt(ar), 0, kTessMaxExtent);
    const int nPageWidth = TessBounded(ReadArchiveInt(ar), 0, kTessMaxExtent);

    CDocTranInfo::InitSerialization();
    CTranInfoArray steno;
    for (int i = 0, n = ReadArchiveCount(ar, kMinArchiveStroke); i < n; ++i)
        steno[steno.Add(CDocTranInfo())].Serialize(ar, nLevel);
    const int nLastStenoLinkPos = ReadArchiveInt(ar);

    CArray<CTessHeader, const CTessHeader&> headers;
    for (int i = 0, n = ReadArchiveCount(ar, kMinArchiveRecord); i < n; ++i)
    {
        CTessHeader& h = headers[headers.Add(CTessHeader())];
        h.Serialize(ar, nLevel);
        if (nLevel < kArchiveLevelHeaderIds)
            h.SetID(i);
    }
    CTessStringGroup footer;
    if (nLevel < kArchiveLevelFooterGroup)
    {
        // The oldest files keep a list of footers where the header list is: the first one is the
        // footer, the headers are dropped.
        headers.RemoveAll();
        for (int i = 0, n = ReadArchiveCount(ar, kMinArchiveRecord); i < n; ++i)
        {
            CTessStringGroup group;
            group.Serialize(ar, nLevel);
            if (i == 0)
                footer = group;
        }
    }
    else
        footer.Serialize(ar, nLevel);

    for (int i = 0; i < 3; ++i)
        ReadArchiveInt(ar);
    CTranslatorSettings translator = m_TranslatorSettings;
    translator.Serialize(ar, nLevel);
    CDocPosition lastEdit = m_LastEditPosition;
    if (nLevel >= kArchiveLevelFooterGroup)
        lastEdit.Serialize(ar);

    const bool bStyleTexts = nLevel >= kArchiveLevelStyleTextsFirst && nLevel <= kArchiveLevelStyleTextsLast;
    CString styleTexts[4];
    if (bStyleTexts)
    {
        for (CString& s : styleTexts)
            ar >> s;
        if (paraProps.GetSize() < 4)
            AfxThrowInvalidArgException();
    }
    ReadArchiveInt(ar);
    int reduced[12] = {};
    const bool bReduced = nVersion >= kArchiveVersionReduced;
    if (bReduced)
        for (int& v : reduced)
            ar >> v;

    // Everything was read: the document takes it.
    if (bStyleTexts)
    {
        // The four texts belong to the answer, question, colloquy and by-line styles.
        static const short kIds[4] = {0, 3, 1, 2};
        for (int i = 0; i < 4; ++i)
        {
            paraProps[kIds[i]].SetStyleChangeText(styleTexts[i]);
            paraProps[kIds[i]].SetDefaultPunctText(kIds[i] == 3 ? "?" : ".");
        }
    }
    m_Pages = std::move(pages);
    m_ParaProps = std::move(paraProps);
    m_PageProps = std::move(pageProps);
    for (int i = 0; i < nFonts; ++i)
        m_Fonts[i] = fonts[static_cast<size_t>(i)];
    m_nNumFonts = nFonts;
    SetUseCharPerInch(0);
    m_wViewerPermissions = wPermissions;
    m_nPageHeight = nPageHeight;
    m_nPageWidth = nPageWidth;
    m_StenoInfo = std::move(steno);
    m_nLastStenoLinkPos = nLastStenoLinkPos;
    m_Headers = std::move(headers);
    m_Footer = footer;
    m_TranslatorSettings = translator;
    m_LastEditPosition = lastEdit;
    if (bReduced)
    {
        int32_t* const fields[12] = {&m_nReduce4MarginTop, &m_nReduce4MarginBottom, &m_nReduce4MarginLeft,
                                     &m_nReduce4MarginRight, &m_nReduce4CropTop,    &m_nReduce4CropBottom,
                                     &m_nReduce4CropLeft,   &m_nReduce4CropRight,  &m_nReduce4AutoCropPage,
                                     &m_nReduce4Gutter,     &m_nReduce4GutterType, &m_nReduce4PageOrder};
        for (int i = 0; i < 12; ++i)
            *fields[i] = reduced[i];
    }
    AddParaStyles();
    UpdateAllViews(nullptr, HintReloaded);
}

// --- The steno file -------------------------------------------------------------------------

void CTranscriptDoc::ArchiveSteno(CArchive& ar)
{
    if (!ar.IsLoading())
        return;
    for (;;)
    {
        CStroke stroke;
        if (stroke.ReadStn(ar) != 8)
            break;
        AppendStroke(stroke, -1);
    }
    UpdateAllViews(nullptr, HintReloaded);
}

// --- The compound-file test -------------------------------------------------------------------

int CTranscriptDoc::CheckValid(CString strPath)
{
    // Share-exclusive: no other program may hold the file open under a lock of its own.
    const int fd = AfxOpen(strPath, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    const bool bExclusive = flock(fd, LOCK_EX | LOCK_NB) == 0;
    int nResult = 0;
    if (bExclusive)
    {
        IStorage* pStorage = nullptr;
        if (SUCCEEDED(StgOpenStorage(strPath, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &pStorage)) &&
            pStorage)
            nResult = 1;
        if (pStorage)
            pStorage->Release();
        flock(fd, LOCK_UN);
    }
    close(fd);
    return nResult;
}

// --- The older compound-file reader -----------------------------------------------------------

int CTranscriptDoc::OpenRegularStorageOld(const char* pszPath)
{
    IStorage* pStorage = nullptr;
    m_strOpenFailure.Empty();
    if (!pszPath || FAILED(StgOpenStorage(pszPath, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &pStorage)) ||
        !pStorage)
        return 0;

    // "FileInfo" first: a newer version is refused before anything of the document changes.
    short nLevel = 0;
    short nVersion = 0;
    if (!ReadStream(*this, pStorage, StreamName(*this, StreamFileInfo), [&](IStream* s) {
            CTessStreamReader rd(s);
            nLevel = ReadInt16(rd);
            nVersion = ReadInt16(rd);
        }))
    {
        pStorage->Release();
        return 0;
    }
    if (nVersion > kOldNewestVersion)
    {
        pStorage->Release();
        m_strOpenFailure = kNewerTranscript;
        AfxMessageBox(kNewerTranscript, MB_OK, 0);
        UpdateAllViews(nullptr, HintReloaded);
        return 0;
    }
    m_nBuild = nLevel;
    m_nVersion = nVersion;

    ClearStorageTables(TRUE);

    int nResult = 0;
    do
    {
        if (!OpenRegularStoragePageInfo(pStorage) || !OpenRegularStorageParaPropInfo(pStorage) ||
            !OpenRegularStoragePagePropInfo(pStorage) || !OpenRegularStorageFontInfo(pStorage) ||
            !OpenRegularStorageMiscInfo(pStorage, 1))
            break;
        const int bRawRead = OpenRegularStorageRawStenoInfo(pStorage);
        if (!OpenRegularStorageStenoInfo(pStorage, bRawRead, 0) || !OpenRegularStorageHeaderInfo(pStorage) ||
            !OpenRegularStorageFooterInfo(pStorage) || !OpenRegularStorageTranslatorInfo(pStorage) ||
            !OpenRegularStorageReducedInfo(pStorage))
            break;
        nResult = 1;
        if (nLevel < kOldLevelLists)
            break;
        if (!OpenRegularStorageWitnessInfo(pStorage, kOldLevelWitnesses) ||
            !OpenRegularStorageBookmarkInfo(pStorage, kOldLevelBookmarks))
        {
            nResult = 0;
            break;
        }
        OpenRegularStorageBookmarkExtraInfo(pStorage);

        bool bIndexRead = false;
        if (nLevel >= kOldLevelLegal)
        {
            // The first of these that is missing ends them.
            if (!OpenRegularStorageExhibitInfo(pStorage, kOldLevelLegal) ||
                !OpenRegularStorageObjectionInfo(pStorage, kOldLevelLegal) ||
                !OpenRegularStorageExaminationInfo(pStorage, kOldLevelLegal) ||
                !OpenRegularStorageIndexItemInfo(pStorage, kOldLevelLegal) ||
                (nLevel >= kOldLevelIndexPage && !OpenRegularStorageIndexPageInfo(pStorage)) ||
                (nLevel >= kOldLevelSpeakers && !OpenRegularStorageSpeakerInfo(pStorage)))
                nResult = 0;
            else if (nLevel >= kOldLevelIndex)
            {
                if (OpenRegularStorageIndexInfo(pStorage))
                    bIndexRead = true;
                else
                    nResult = 0;
            }
        }
        if (!bIndexRead)
        {
            m_nIndexHeaderCenter = 1;
            m_nIndexFooterCenter = 1;
            m_IndexHeader.RemoveAllLines();
            m_IndexFooter.RemoveAllLines();
        }
        if (nResult && nLevel >= kOldLevelBirdCages && !OpenRegularStorageBirdCageInfo(pStorage))
            nResult = 0;

        m_strMediaPathName.Empty();
        m_strAudioPath.Empty();
        m_strVideoPath.Empty();
        if (nResult && nVersion == kOldNewestVersion)
        {
            if (nLevel >= kOldLevelMediaPaths && HasStream(pStorage, StreamName(*this, StreamMediaPathInfo)) &&
                !OpenRegularStorageMediaPathInfo(pStorage))
                nResult = 0;
            if (nResult && nLevel >= kOldLevelMediaSync &&
                HasStream(pStorage, StreamName(*this, StreamMediaSyncInfo)) && !OpenRegularStorageMediaSyncInfo(pStorage))
                nResult = 0;
        }
    } while (false);

    AddParaStyles();
    pStorage->Release();
    if (m_bUpdateDoc)
    {
        ConformSteno();
        UpdateAllViews(nullptr, HintReloaded);
    }
    return nResult;
}

// --- The older compound-file writer -----------------------------------------------------------

int CTranscriptDoc::SaveRegularStorageOld(const char* pszPath, bool bFullChars, enSaveMode mode,
                                          ILockBytes** ppLockBytes, IStorage** ppStorage)
{
    const short nLevel = bFullChars ? static_cast<short>(1001) : CurrentFormat;
    const short nVersion = kOldNewestVersion;
    UpdateAllViews(nullptr, HintSaved);

    ILockBytes* pLockBytes = nullptr;
    IStorage* pStorage = nullptr;
    const auto release = [&]() {
        if (pStorage)
            pStorage->Release();
        if (pLockBytes)
            pLockBytes->Release();
        pStorage = nullptr;
        pLockBytes = nullptr;
    };
    if (mode == enSaveFromMemory)
    {
        if (ppLockBytes)
        {
            pLockBytes = *ppLockBytes;
            *ppLockBytes = nullptr;
        }
        if (ppStorage)
        {
            pStorage = *ppStorage;
            *ppStorage = nullptr;
        }
        if (!pStorage)
        {
            release();
            return 0;
        }
    }
    else
    {
        HRESULT hr = CreateILockBytesOnHGlobal(nullptr, TRUE, &pLockBytes);
        if (SUCCEEDED(hr))
            hr = StgCreateDocfileOnILockBytes(
                pLockBytes, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_TRANSACTED, 0, &pStorage);
        if (FAILED(hr) || !pStorage)
        {
            AfxMessageBox(CodeText("Error Creating Old Structured Storage.\nError Code: %X", FAILED(hr) ? hr : E_FAIL),
                          MB_OK, 0);
            release();
            return 0;
        }
    }

    int nResult = SaveRegularStorageStreams(pStorage, nLevel, nVersion, 0, 0, GetNumPages() - 1, m_strMediaPathName,
                                            kOldStreamCount, false);
    if (!nResult)
        pStorage->Revert();

    if (mode == enSaveToMemory)
    {
        if (nResult)
            m_nBuild = nLevel;
        // The caller takes what it asked for; the rest is released.
        if (ppLockBytes)
        {
            *ppLockBytes = pLockBytes;
            pLockBytes = nullptr;
        }
        if (ppStorage)
        {
            *ppStorage = pStorage;
            pStorage = nullptr;
        }
        release();
        return nResult;
    }

    // The file on disk is replaced in one piece, only after every stream was written.
    if (nResult && FAILED(CopyStorageToFile(pStorage, pszPath)))
        nResult = 0;
    if (nResult)
        m_nBuild = nLevel;
    release();
    return nResult;
}
