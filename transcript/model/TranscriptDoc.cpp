/*
 * Builds and copies the document object, routes its save and append commands, and supplies basic
 * services: stream names, title, modified flag and message boxes. The default constructor starts
 * from fixed values and then takes the debug mode, keyboard layout and playback lag from stored
 * settings. The copy constructor takes over the transcript's tables and settings but starts
 * working state afresh. Both fill the stream-name table, which GetStreamName later reads by index,
 * so the table must be complete before storage code asks for a name.
 */
#include "model/TranscriptDoc.h"

#include "afx/profile.h"
#include "settings/TessalyData.h"

#include <cstring>

namespace {

// The stream names, in the order of TRANSCRIPT_STREAM.
const char* const kStreamNames[CTranscriptDoc::NumStreams] = {
    "PageInfo",         "FileInfo",         "ParaPropInfo",        "PagePropInfo",         "FontInfo",
    "MiscellaneousInfo", "StenoInfo",       "RawStenoInfo",        "HeaderInfo",           "FooterInfo",
    "TranslatorInfo",   "ReducedPrintInfo", "AppendInfo",          "WitnessInfo",          "BookmarkInfo",
    "ExhibitInfo",      "ObjectionInfo",    "ExaminationInfo",     "IndexItemInfo",        "IndexPageInfo",
    "SpeakerInfo",      "IndexInfo",        "BirdCagesInfo",       "BirdCagesInfo2",       "MediaPathInfo",
    "MediaOffsetsInfo", "MediaSyncInfo",    "Elapsed",             "ExtendedDocTranInfo", "ExtendedDocTranInfo2",
    "DocTranInfoComments", "PagePropSkipLines",
};

}  // namespace

// Lets the framework create a document from its runtime class through the default constructor. In
// the map below, this class's entries are searched before those of CDocument, so ID_FILE_SAVE
// arrives at ForceFileSave.
IMPLEMENT_DYNCREATE(CTranscriptDoc, CDocument)

BEGIN_MESSAGE_MAP(CTranscriptDoc, CDocument)
ON_COMMAND(ID_FILE_SAVE, &CTranscriptDoc::ForceFileSave)
ON_COMMAND(ID_FILE_SAVE_AS, &CTranscriptDoc::OnFileSaveAs)
ON_COMMAND(ID_FILE_SAVE_TEMPLATE, &CTranscriptDoc::OnFileSaveTemplate)
ON_COMMAND(ID_FILE_APPEND, &CTranscriptDoc::OnFileAppend)
ON_COMMAND(ID_FILE_SAVE_AMICUS, &CTranscriptDoc::OnFileSaveAmicus)
ON_COMMAND(ID_FILE_SAVE_AMICUS_ZX, &CTranscriptDoc::OnFileSaveAmicusZX)
ON_COMMAND(ID_FILE_SAVE_PAGE_IMAGE, &CTranscriptDoc::OnFileSavePageImage)
ON_COMMAND(ID_FILE_SAVE_SPECIAL_PAGE_IMAGE, &CTranscriptDoc::OnFileSaveSpecialPageImage)
ON_COMMAND(ID_FILE_SAVE_HEADERS_FOOTERS, &CTranscriptDoc::OnFileSaveHeadersFooters)
ON_COMMAND(ID_FILE_SAVE_SUMMATION, &CTranscriptDoc::OnFileSaveSummation)
ON_COMMAND(ID_FILE_SAVE_CAP_PAGE_IMAGE, &CTranscriptDoc::OnFileSaveCapPageImage)
ON_COMMAND(ID_FILE_SAVE_TY3, &CTranscriptDoc::OnFileSaveTy3)
ON_COMMAND(ID_FILE_SAVE_CRE, &CTranscriptDoc::OnFileSaveCRE)
ON_COMMAND(ID_FILE_SAVE_DOC, &CTranscriptDoc::OnFileSaveDoc)
END_MESSAGE_MAP()

CTranscriptDoc::CTranscriptDoc()
    : m_bSkipOpenCheck(0),
      m_bRedaction(0),
      m_nStenoKeyboardLayout(0),
      m_dwDebugMode(0),
      m_AutoSave{},
      m_bLineTextFlag1(1),
      m_bLineTextFlag2(1),
      m_nHFExportSwitch1(0),
      m_nPageImageLeftPadding(2),
      m_nHFExportSwitch3(0),
      m_bAsciiPageRange(0),
      m_bNumberQuestions(0),
      m_dwStartingQuestionNum(1),
      m_nPlainTextLayout(0),
      m_bOpened(0),
      m_bSavedAsRTF(0),
      m_bCRE(0),
      m_bUpdateDoc(1),
      m_bModifiedSinceAutoSave(1),
      m_BracketRegionStart(0, 0, 0),
      m_BracketRegionEnd(0, 0, 0),
      m_bDefaultTemplate(0),
      m_bAsciiCharConversion(1),
      m_bCapsPageImage(0),
      m_bFormFeedAtEndOfPage(0),
      m_bFormFeedOnOwnLine(0),
      m_bAsciiPageNumbers(0),
      m_nBuild(CurrentFormat),
      m_nVersion(CurrentFormat),
      m_cBirdCageSeparator(')'),
      m_nIndexHeaderCenter(0),
      m_nIndexFooterCenter(0),
      m_nIndexHeaderHeight(0),
      m_nIndexFooterHeight(0),
      m_wViewerPermissions(0xFFFF),
      m_nNumFonts(0),
      m_nPageHeight(15840),
      // An 8.5-inch page until a new document, a template or a file gives the width.
      m_nPageWidth(12240),
      m_nLastStenoLinkPos(0),
      m_bRealtime(0),
      m_nAppendedChars(0),
      m_nReduce4MarginTop(0),
      m_nReduce4MarginBottom(0),
      m_nReduce4MarginLeft(0),
      m_nReduce4MarginRight(0),
      m_nReduce4CropTop(0),
      m_nReduce4CropBottom(0),
      m_nReduce4CropLeft(0),
      m_nReduce4CropRight(0),
      m_nReduce4AutoCrop(0),
      m_nReduce4AutoCropPage(0),
      m_nReduce4Gutter(0),
      m_nReduce4GutterType(0),
      m_nReduce4PageOrder(0),
      m_nReducedHeaderTop(0),
      m_nReducedHeaderBottom(0),
      m_nReducedFooterTop(0),
      m_nReducedFooterBottom(0),
      m_nReducedHeaderCenter(0),
      m_nReducedFooterCenter(0),
      m_bUseCharPerInch(1),
      m_bUseCharPerLine(0),
      m_dDefaultCPI(9.0),
      m_dDefaultCPL(0.0),
      m_bPrintPageHeightChanged(1),
      m_nPlaybackLagTime(2),
      m_bMediaRecorded(0),
      m_byFormatFontIDs{}
{
    {
        // The inner braces end the life of this settings object before the rest of the constructor
        // runs. Its values replace the zeros given in the initializer list.
        CTessalyData data(KEY_READ | KEY_WRITE);
        m_dwDebugMode = data.GetDebugMode();
        m_nStenoKeyboardLayout = data.GetStenoKeyboardLayout();
    }
    CreateStreamNames();
    // The initializer list leaves characters per line at 0.0; the second argument asks for that
    // value to be updated along with the pitch.
    SetDefaultCPI(9.0, 1);
    // Without a profile object the lag keeps the 2 from the initializer list, and the same 2 is
    // the answer when the entry is missing. Keep both defaults equal.
    if (CAppProfile* pProfile = AfxGetAppProfile())
        m_nPlaybackLagTime = static_cast<int32_t>(pProfile->GetProfileInt("GeneralOptions", "PlaybackLagTime", 2));
}

// Members are copied one by one, so a new field must be added to this list or the copy silently
// starts with that field's default. The base class is default-constructed, and the copy has a
// document lock of its own, independent of the source's. The command cache starts unbuilt. The
// open-check, CRE-read and default-template flags, as well as the format font ids, are reset
// instead of copied.
CTranscriptDoc::CTranscriptDoc(const CTranscriptDoc& o)
    : CDocument(),
      m_bSkipOpenCheck(0),
      m_bRedaction(o.m_bRedaction),
      m_nStenoKeyboardLayout(o.m_nStenoKeyboardLayout),
      m_dwDebugMode(o.m_dwDebugMode),
      m_AutoSave(o.m_AutoSave),
      m_bLineTextFlag1(o.m_bLineTextFlag1),
      m_bLineTextFlag2(o.m_bLineTextFlag2),
      m_nHFExportSwitch1(o.m_nHFExportSwitch1),
      m_nPageImageLeftPadding(o.m_nPageImageLeftPadding),
      m_nHFExportSwitch3(o.m_nHFExportSwitch3),
      m_bAsciiPageRange(o.m_bAsciiPageRange),
      m_PageRanges(o.m_PageRanges),
      m_bNumberQuestions(o.m_bNumberQuestions),
      m_dwStartingQuestionNum(o.m_dwStartingQuestionNum),
      m_nPlainTextLayout(o.m_nPlainTextLayout),
      m_bOpened(o.m_bOpened),
      m_bSavedAsRTF(o.m_bSavedAsRTF),
      m_bCRE(0),
      m_bUpdateDoc(o.m_bUpdateDoc),
      m_bModifiedSinceAutoSave(o.m_bModifiedSinceAutoSave),
      m_BracketRegionStart(0, 0, 0),
      m_BracketRegionEnd(0, 0, 0),
      m_bDefaultTemplate(0),
      m_bAsciiCharConversion(o.m_bAsciiCharConversion),
      m_bCapsPageImage(o.m_bCapsPageImage),
      m_bFormFeedAtEndOfPage(o.m_bFormFeedAtEndOfPage),
      m_bFormFeedOnOwnLine(o.m_bFormFeedOnOwnLine),
      m_bAsciiPageNumbers(o.m_bAsciiPageNumbers),
      m_strExhibitsPath(o.m_strExhibitsPath),
      m_IndexPageProp(o.m_IndexPageProp),
      m_nBuild(o.m_nBuild),
      m_nVersion(o.m_nVersion),
      m_LastEditPosition(o.m_LastEditPosition),
      m_LastTranAppend(o.m_LastTranAppend),
      m_ParaProps(o.m_ParaProps),
      m_PageProps(o.m_PageProps),
      m_Pages(o.m_Pages),
      m_StenoInfo(o.m_StenoInfo),
      m_RawStenoInfo(o.m_RawStenoInfo),
      m_Headers(o.m_Headers),
      m_Witnesses(o.m_Witnesses),
      m_Bookmarks(o.m_Bookmarks),
      m_BirdCages(o.m_BirdCages),
      m_Exhibits(o.m_Exhibits),
      m_Objections(o.m_Objections),
      m_Examinations(o.m_Examinations),
      m_IndexItems(o.m_IndexItems),
      m_cBirdCageSeparator(o.m_cBirdCageSeparator),
      m_Footer(o.m_Footer),
      m_IndexHeader(o.m_IndexHeader),
      m_IndexFooter(o.m_IndexFooter),
      m_nIndexHeaderCenter(o.m_nIndexHeaderCenter),
      m_nIndexFooterCenter(o.m_nIndexFooterCenter),
      m_nIndexHeaderHeight(o.m_nIndexHeaderHeight),
      m_nIndexFooterHeight(o.m_nIndexFooterHeight),
      m_wViewerPermissions(o.m_wViewerPermissions),
      m_TranslatorSettings(o.m_TranslatorSettings),
      m_nNumFonts(o.m_nNumFonts),
      m_nPageHeight(o.m_nPageHeight),
      m_nPageWidth(o.m_nPageWidth),
      m_nLastStenoLinkPos(o.m_nLastStenoLinkPos),
      m_bRealtime(o.m_bRealtime),
      m_nAppendedChars(o.m_nAppendedChars),
      m_nReduce4MarginTop(o.m_nReduce4MarginTop),
      m_nReduce4MarginBottom(o.m_nReduce4MarginBottom),
      m_nReduce4MarginLeft(o.m_nReduce4MarginLeft),
      m_nReduce4MarginRight(o.m_nReduce4MarginRight),
      m_nReduce4CropTop(o.m_nReduce4CropTop),
      m_nReduce4CropBottom(o.m_nReduce4CropBottom),
      m_nReduce4CropLeft(o.m_nReduce4CropLeft),
      m_nReduce4CropRight(o.m_nReduce4CropRight),
      m_nReduce4AutoCrop(o.m_nReduce4AutoCrop),
      m_nReduce4AutoCropPage(o.m_nReduce4AutoCropPage),
      m_nReduce4Gutter(o.m_nReduce4Gutter),
      m_nReduce4GutterType(o.m_nReduce4GutterType),
      m_nReduce4PageOrder(o.m_nReduce4PageOrder),
      m_ReducedHeader(o.m_ReducedHeader),
      m_ReducedFooter(o.m_ReducedFooter),
      m_nReducedHeaderTop(o.m_nReducedHeaderTop),
      m_nReducedHeaderBottom(o.m_nReducedHeaderBottom),
      m_nReducedFooterTop(o.m_nReducedFooterTop),
      m_nReducedFooterBottom(o.m_nReducedFooterBottom),
      m_nReducedHeaderCenter(o.m_nReducedHeaderCenter),
      m_nReducedFooterCenter(o.m_nReducedFooterCenter),
      m_bUseCharPerInch(o.m_bUseCharPerInch),
      m_bUseCharPerLine(o.m_bUseCharPerLine),
      m_dDefaultCPI(o.m_dDefaultCPI),
      m_dDefaultCPL(o.m_dDefaultCPL),
      m_bPrintPageHeightChanged(o.m_bPrintPageHeightChanged),
      m_strMediaPathName(o.m_strMediaPathName),
      m_strAudioPath(o.m_strAudioPath),
      m_strVideoPath(o.m_strVideoPath),
      m_nPlaybackLagTime(o.m_nPlaybackLagTime),
      m_bMediaRecorded(o.m_bMediaRecorded),
      m_byFormatFontIDs{},
      m_dwSaveHeadersFooters(o.m_dwSaveHeadersFooters)
{
    // The undo stack, header index, batch-spell marks, auto-corrections and the last delete's
    // bracket region stay empty: they are working data of the source document.
    CreateStreamNames();
    // The qualified call goes past this class's own SetPathName, so the path is taken over exactly
    // as the source holds it. FALSE keeps the copy out of the recent-files list.
    if (!o.GetPathName().IsEmpty())
        CDocument::SetPathName(o.GetPathName(), FALSE);
    // This must follow the path, because the framework's SetPathName also derives a title from the
    // file name. This class's SetTitle runs here, so a source titled "Untitled" gives a copy with
    // an empty path.
    SetTitle(o.GetTitle());
    m_SpeakerPickList.Copy(o.m_SpeakerPickList);
    // All 256 entries are copied at their own index, not just the first m_nNumFonts, since
    // characters refer to fonts by their position in this table.
    for (int i = 0; i < FontTableSize; ++i)
        m_Fonts[i] = o.m_Fonts[i];
}

CTranscriptDoc::~CTranscriptDoc() = default;

// Copies the fixed names into the member strings, index for index. An enumerator added to
// TRANSCRIPT_STREAM without a name in the table still compiles and leaves a null entry at its end,
// so the two must grow together. The course names are not touched here.
void CTranscriptDoc::CreateStreamNames()
{
    for (int i = 0; i < NumStreams; ++i)
        m_StreamNames[i] = kStreamNames[i];
}

// One index range covers two tables: 0 to 31 are the transcript's own streams and 32 to 39 the
// course streams, so 35 gives course entry 3. The pointer returned belongs to the member string
// and holds only while the document lives and that string is unchanged.
LPCTSTR CTranscriptDoc::GetStreamName(int nStream) const
{
    if (nStream >= 0 && nStream < NumStreams)
        return m_StreamNames[nStream];
    if (nStream >= NumStreams && nStream < NumStreams + NumCourseStreams)
        return m_CourseStreamNames[nStream - NumStreams];
    // Negative indexes and those from 40 up end here, so a caller never receives a null name.
    AfxThrowInvalidArgException();
}

// Giving the exact title "Untitled", case included, also empties the stored path, so the document
// no longer points at an earlier file. Any other title leaves the path alone, and the null test
// keeps strcmp from reading a null pointer.
void CTranscriptDoc::SetTitle(LPCTSTR lpszTitle)
{
    CDocument::SetTitle(lpszTitle);
    if (lpszTitle && std::strcmp(lpszTitle, "Untitled") == 0)
        m_strPathName.Empty();
}

// The autosave marker follows the flag in both directions: clearing the modified flag also clears
// the marker. SetModifiedSinceAutoSave alone changes the marker without making the document count
// as saved.
void CTranscriptDoc::SetModifiedFlag(BOOL bModified)
{
    SetModifiedSinceAutoSave(bModified);
    CDocument::SetModifiedFlag(bModified);
}

// This overload shows its text whatever the debug mode is; only the one with a level filters.
void CTranscriptDoc::DebugMessage(const CString& strText)
{
    AfxMessageBox(strText);
}

void CTranscriptDoc::DebugMessage(const CString& strText, unsigned long nLevel)
{
    // The level must equal the mode; it is not a threshold. With mode 3 a level 3 message appears
    // but levels 1 and 2 do not, and mode 0 silences them all, level 0 included.
    if (m_dwDebugMode != 0 && nLevel == m_dwDebugMode)
        AfxMessageBox(strText);
}

// The four numbers are ignored here; only the text is shown, in a box that holds up the caller
// until it is closed.
void CTranscriptDoc::ReportMessage(CString strText, int, int, int, int)
{
    AfxMessageBox(strText, MB_OK, 0);
}

// The answer includes the dot, unlike the extensions in the FileFormat rows.
CString CTranscriptDoc::GetMediaExtension()
{
    return ".dm";
}

int CTranscriptDoc::HasBookmarkHistory()
{
    return 0;
}

// This class keeps no bookmark history: the setting is dropped, and the getter answers 0 even
// after a call with 1.
void CTranscriptDoc::SetKeepBookmarkHistory(int) {}

int CTranscriptDoc::GetKeepBookmarkHistory()
{
    return 0;
}

// Push and pop do nothing at this level, so callers may bracket their work with them at no cost;
// both are virtual, and a derived class can give them a body.
void CTranscriptDoc::CallStackPush(CString) {}

void CTranscriptDoc::CallStackPop() {}
