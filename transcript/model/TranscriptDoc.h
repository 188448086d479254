// The framework document of one open transcript: every table of the transcript (pages of
// lines, fonts, paragraph and page styles, headers and footers, the two stroke tracks, the legal
// and editing item lists, the undo stack), the print and export settings stored with it, the
// document lock, and the names of the compound-file streams that hold each table.
//
// The members of each area are defined in a source file of their own:
//   TranscriptDoc.cpp           construction, copying, lock, title, modified flag, routing
//   TranscriptDocLines.cpp      line primitives
//   TranscriptDocNavigate.cpp   position tests, moves, counts
//   TranscriptDocSearch.cpp     text search
//   TranscriptDocUndo.cpp       the undo stack, saving and restoring text
//   TranscriptDocBirdCages.cpp  bird cages and their layout beside the text
//   TranscriptDocFonts.cpp      the font table
//   TranscriptDocParaProps.cpp  paragraph styles
//   TranscriptDocPageProps.cpp  page styles
//   TranscriptDocPitch.cpp      characters per inch and per line
//   TranscriptDocPrint.cpp      print metrics
//   TranscriptDocEdit.cpp       text editing
//   TranscriptDocTracks.cpp     the steno and raw-steno tracks
//   TranscriptDocLinks.cpp      steno links between the text and the steno track
//   TranscriptDocAppend.cpp     realtime append of strokes and text
//   TranscriptDocCommands.cpp   embedded commands and redaction
//   TranscriptDocLegal.cpp      witnesses, objections, exhibits, examinations, index items
//   TranscriptDocBookmarks.cpp  bookmarks
//   TranscriptDocHeaders.cpp    the header list
//   TranscriptDocSpellMarks.cpp auto-corrections and batch-spell marks
//   storage/*                   the file overrides, save commands, interchange formats
//   storage/TranscriptStorage.cpp, storage/TranscriptStreams.cpp  the compound file
#pragma once

#include "afx.h"
#include "afx/document.h"
#include "model/BirdCage.h"
#include "model/ChunkedArray.h"
#include "model/Bookmark.h"
#include "model/DocPosition.h"
#include "model/DocTranInfo.h"
#include "model/HeaderIndex.h"
#include "model/LegalItems.h"
#include "model/PickListFile.h"
#include "model/SpellMarks.h"
#include "model/TessFont.h"
#include "model/TessPageProp.h"
#include "model/TessParaProp.h"
#include "model/TessStringGroup.h"
#include "model/UndoNode.h"
#include "steno/Steno.h"
#include "tran/TranslatorSettings.h"

#include <functional>
#include <vector>

class CWnd;
class IStorage;
class ILockBytes;

// A range of pages of the ASCII export.
struct tagPAGERANGE
{
    int32_t nFirstPage;
    int32_t nLastPage;
};

class CTranscriptDoc : public CDocument
{
    DECLARE_DYNCREATE(CTranscriptDoc)

public:
    // The compound-file streams of a transcript, in the order of the stream-name table.
    enum TRANSCRIPT_STREAM
    {
        StreamPageInfo,
        StreamFileInfo,
        StreamParaPropInfo,
        StreamPagePropInfo,
        StreamFontInfo,
        StreamMiscellaneousInfo,
        StreamStenoInfo,
        StreamRawStenoInfo,
        StreamHeaderInfo,
        StreamFooterInfo,
        StreamTranslatorInfo,
        StreamReducedPrintInfo,
        StreamAppendInfo,
        StreamWitnessInfo,
        StreamBookmarkInfo,
        StreamExhibitInfo,
        StreamObjectionInfo,
        StreamExaminationInfo,
        StreamIndexItemInfo,
        StreamIndexPageInfo,
        StreamSpeakerInfo,
        StreamIndexInfo,
        StreamBirdCagesInfo,
        StreamBirdCagesInfo2,
        StreamMediaPathInfo,
        StreamMediaOffsetsInfo,
        StreamMediaSyncInfo,
        StreamElapsed,
        StreamExtendedDocTranInfo,
        StreamExtendedDocTranInfo2,
        StreamDocTranInfoComments,
        StreamPagePropSkipLines,
        NumStreams
    };
    // Stream-name members after the transcript's own, filled by the theory-course document.
    static constexpr int NumCourseStreams = 8;

    // View hints, always sent with no sender view.
    enum VIEW_HINT : LPARAM
    {
        HintGeneral = 0,
        HintNewDocument = 1000,
        HintTextAppended = 1001,
        HintStrokeChanged = 1006,
        HintReloaded = 1007,
        HintSaved = 1008,
        HintLayoutChanged = 1009,
        HintNewDocumentInitialised = 1011,
        HintTextInserted = 1012,  // hint object: the insertion CDocPosition
        HintTemplateRead = 1013,
        HintImportConfirmed = 1025,
        HintSavedAs = 1026,
        HintPageImageImported = 1028,
        HintPagePropChanged = 1033,  // hint object: a CHintPageProp
    };

    // Commands the document routes (all handled by the save and append commands).
    enum : UINT
    {
        ID_FILE_SAVE_TEMPLATE = 32818,
        ID_FILE_APPEND = 32938,
        ID_FILE_SAVE_AMICUS = 33009,
        ID_FILE_SAVE_AMICUS_ZX = 33010,
        ID_FILE_SAVE_PAGE_IMAGE = 33011,
        ID_FILE_SAVE_SPECIAL_PAGE_IMAGE = 33012,
        ID_FILE_SAVE_HEADERS_FOOTERS = 33013,
        ID_FILE_SAVE_SUMMATION = 33053,
        ID_FILE_SAVE_CAP_PAGE_IMAGE = 33076,
        ID_FILE_SAVE_TY3 = 33324,
        ID_FILE_SAVE_CRE = 34080,
        ID_FILE_SAVE_DOC = 43010,
    };

    // The format level and version of a new document and of the usual save.
    static constexpr short CurrentFormat = 220;
    // Entries of the font table; font id 255 means no font.
    static constexpr int FontTableSize = 256;
    static constexpr BYTE NoFont = 255;

    // Save modes of SaveRegularStorage.
    enum enSaveMode
    {
        enSaveNormal = 0,
        enSaveToMemory = 1,
        enSaveFromMemory = 2,
    };

    // The state of an automatic save in progress.
    struct AUTOSAVESTATE
    {
        int32_t bInProgress;
        int32_t nValue;
        BYTE entries[8][16];
    };

    CTranscriptDoc();
    CTranscriptDoc(const CTranscriptDoc& other);
    CTranscriptDoc& operator=(const CTranscriptDoc&) = delete;
    ~CTranscriptDoc() override;

    static CRuntimeClass* GetThisClass() { return &classCTranscriptDoc; }

    // --- Framework overrides --------------------------------------------------------------------
    void SetTitle(LPCTSTR lpszTitle) override;
    void SetModifiedFlag(BOOL bModified = TRUE) override;
    void Serialize(CArchive& ar) override;
    BOOL OnNewDocument() override;
    BOOL OnOpenDocument(LPCTSTR lpszPathName) override;
    BOOL OnSaveDocument(LPCTSTR lpszPathName) override;
    BOOL SaveModified() override;
    // The path name never keeps the RTF/CRE marker ("-cre" in the extension).
    void SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU = TRUE) override;

    // --- The document's own virtual operations, in slot order -----------------------------------
    virtual void DebugMessage(const CString& strText);
    virtual void DebugMessage(const CString& strText, unsigned long nLevel);
    virtual int HasBookmarkHistory();
    virtual void SetKeepBookmarkHistory(int bKeep);
    virtual int GetKeepBookmarkHistory();
    virtual void DeletePage(int nPage);
    virtual void SetTessChar(CDocPosition& pos, CTessChar ch);
    virtual CString GetMediaExtension();
    virtual void DeleteBookmark(int nID);
    virtual void AppendText(CString& strText, int nFlags);
    virtual void LineAppendString(CDocPosition& pos, CTessString& line);
    virtual void LineSetParagraph(CDocPosition pos, int bParagraph, short nStyleID);
    virtual short SetParaPropID(CDocPosition pos, short nID);
    virtual void SetPageBreak(int nPage, int bPageBreak);
    virtual void SetPagePropID(int nPage, int nID);
    virtual int DeleteChars(CDocPosition from, CDocPosition to, int bTouch);
    virtual int DeleteChars(CDocPosition pos, int nCount, int bTouch);
    virtual void DeleteLine(CDocPosition& pos);
    virtual void DemoteLine(int nPage);
    virtual void LineInsertString(CDocPosition& pos, CTessString line);
    virtual void InsertBlankLine(CDocPosition pos);
    virtual void InsertBlankPage(int nPage);
    virtual void InsertChar(CDocPosition& pos, CTessChar ch);
    virtual void InsertLine(CDocPosition& pos, CTessString& line);
    virtual void PromoteLine(int nPage);
    virtual void CreateParagraph(CDocPosition pos, const CTessChar* pBreakChar);
    virtual CTessString LineShortenBeg(CDocPosition& pos);
    virtual void LineShortenEnd(CDocPosition& pos, CTessString& out);
    virtual CTessString LineShortenEnd(CDocPosition& pos);
    virtual void ArchivePageImage(CArchive& ar);
    virtual void ReportMessage(CString strText, int n1, int n2, int n3, int n4);
    virtual void CallStackPush(CString strName);
    virtual void CallStackPop();
    virtual void ArchiveAmicus(CArchive& ar, int bZX, int bNoQuestion);
    virtual void ArchivePageImageSpecial(CArchive& ar);
    virtual void ArchiveHeadersFooters(CArchive& ar);
    virtual void ArchiveSummation(CArchive& ar);

    // --- Title, modified flag, lock, simple settings --------------------------------------------
    void SetModifiedSinceAutoSave(int bModified) { m_bModifiedSinceAutoSave = bModified; }
    int IsModifiedSinceAutoSave() const { return m_bModifiedSinceAutoSave; }
    CDocPosition GetLastEditPosition() const { return m_LastEditPosition; }
    void SetLastEditPosition(CDocPosition pos) { m_LastEditPosition = pos; }
    CDocPosition GetLastTranAppend() const { return m_LastTranAppend; }
    void SetLastTranAppend(CDocPosition pos) { m_LastTranAppend = pos; }
    int GetNumPages() const { return static_cast<int>(m_Pages.GetSize()); }
    int GetPageHeight() const { return m_nPageHeight; }
    int GetPageWidth() const { return m_nPageWidth; }
    void SetUpdateDoc(int bUpdate) { m_bUpdateDoc = bUpdate; }
    unsigned long GetDebugMode() const { return m_dwDebugMode; }
    // The format level of the file the document came from, widened with its sign.
    unsigned int GetBuild() const { return static_cast<unsigned int>(static_cast<int>(m_nBuild)); }
    short GetVersion() const { return m_nVersion; }
    int GetStenoKeyboardLayout() const { return m_nStenoKeyboardLayout; }
    CString GetExhibitsPathName() const { return m_strExhibitsPath; }
    void SetExhibitsPathName(CString s) { m_strExhibitsPath = s; }
    char GetBirdCageSeparator() const { return m_cBirdCageSeparator; }
    void SetBirdCageSeparator(char c) { m_cBirdCageSeparator = c; }
    int IsNumberQuestions() const { return m_bNumberQuestions; }
    unsigned long GetStartingNum() const { return m_dwStartingQuestionNum; }
    int GetMediaRecorded() const { return m_bMediaRecorded; }
    void SetMediaRecorded(int b) { m_bMediaRecorded = b; }
    int GetPlaybackLagTime() const { return m_nPlaybackLagTime; }
    int IsRealtime() const { return m_bRealtime; }
    // Switching realtime on makes room in both tracks for a long session (see the append area).
    void SetIsRealtime(int b);
    int GetLastStenoLinkPos() const { return m_nLastStenoLinkPos; }
    // The compound-file stream name of a table, as the storage functions take it.
    LPCTSTR GetStreamName(int nStream) const;

    // The document lock: recursive, held by appends, opens and saves for their whole work.
    void Lock() { m_DocLock.Lock(); }
    void Unlock() { m_DocLock.Unlock(); }
    // Takes the lock only when that needs no wait.
    BOOL TryLock() { return m_DocLock.TryLock(); }

    // --- Line primitives ------------------------------------------------------------------------
    // Strict ones throw CInvalidArgException for a page or line that does not exist.
    int LineExists(CDocPosition& pos);
    CTessString& GetLine(const CDocPosition& pos);
    CTessString CopyLine(CDocPosition pos);
    CTessChar GetTessChar(const CDocPosition& pos);
    CTessChar GetLineLastChar(CDocPosition& pos);
    int GetLineShortenBegLength(CDocPosition& pos);
    int LineGetLength(CDocPosition pos);
    int LineIsEmpty(CDocPosition pos);
    int LineIsWhitespace(CDocPosition pos);
    int LineAPtoCP(CDocPosition pos, int nIndex);
    int LineCPtoAP(CDocPosition pos, int nCol);
    CTessString LineLeft(CDocPosition pos, int nCount);
    void LineDeleteCharsFromBeg(CDocPosition pos, int nCount);
    void LineDeleteCharsFromEnd(CDocPosition pos, int nCount);
    int LineFindChar(CDocPosition pos, int nCol, char c, int bMatchCase, int bForward);
    void LineAppendCommand(CDocPosition pos, char cLetter, long nParam);
    void LineInsertCommand(CDocPosition pos, char cLetter, long nParam);
    void LineInsertStenoLink(CDocPosition pos, int nFirst, int nCount);
    int LineFindNextCommand(CDocPosition pos, char cLetter, int nCol);
    int LineGetNextCommandID(CDocPosition pos, char cLetter, int nIndex);
    CTessChar LineGetAtCommand(CDocPosition pos, int nIndex);
    long LineGetCommandParam(CDocPosition pos, int nIndex);
    void LineSetCommandParam(CDocPosition pos, int nIndex, int nValue);
    void LineDeleteCommand(CDocPosition pos, int nIndex);
    void LineGetStenoLink(CDocPosition pos, int nIndex, int& nFirst, int& nCount);
    void LineGetTranSourceLink(CDocPosition pos, int nIndex, int& nStroke, int& nHigh);
    void LineSetStenoLink(CDocPosition pos, int nIndex, int nFirst, int nCount);
    void TraceLine(CDocPosition pos);
    void TraceLineSize(CDocPosition pos);
    // Tolerant ones answer their "not found" value for a line that does not exist.
    int GetLineTextLength(CDocPosition& pos);
    int LineGetTextLength(CDocPosition pos);
    CString LineGetText(CDocPosition pos);
    void LineResetIterator(CDocPosition& pos);
    CTessChar LineGetFirstChar(CDocPosition& pos);
    int LineGetNextChar(CDocPosition& pos, CTessChar& out, int& nCmdIndex, int bStopAtCommands);
    int LineGetNextCharRedactionChange(CDocPosition& pos, int& nParam);
    int LineGetNextCharTranSource(CDocPosition& pos);
    int LineGetNextCharTranSourceLinkStroke(CDocPosition& pos);
    // Printed height of the line: its style's spacing times the page style's half-line height.
    int GetLineHeight(CDocPosition& pos);

    // --- Position tests, counts and moves -------------------------------------------------------
    int PageExists(CDocPosition& pos);
    int PosExists(CDocPosition& pos);
    int IsPosValid(CDocPosition& pos);
    int IsInsertPosValid(CDocPosition& pos);
    int IsPosFirstChar(CDocPosition& pos);
    int IsPosFirstLine(CDocPosition& pos);
    int IsFirstLine(CDocPosition& pos) { return IsPosFirstLine(pos); }
    int IsPosLastLine(CDocPosition& pos);
    int IsLastLine(CDocPosition& pos) { return IsPosLastLine(pos); }
    int IsPosLastChar(CDocPosition& pos);
    int IsParagraph(CDocPosition& pos);
    int IsPageBreak(int nPage);
    int IsTextEmpty();
    int IsEmpty();
    bool IsAnyText();

    int GetPageNumLines(int nPage);
    int GetNumChars(CDocPosition from, CDocPosition to);
    int GetNumLines(CDocPosition a, CDocPosition b);
    int GetNumPages(CDocPosition a, CDocPosition b);
    int GetDocLine(CDocPosition pos);
    int GetDocLineNumber(CDocPosition pos);
    int GetDocTotalLines();
    void SetPosToDocLine(CDocPosition& pos, int nLine);
    CString GetText(CDocPosition from, CDocPosition to);
    int GetPrevWordPos(CDocPosition& pos, CDocPosition& end);

    void MovePosBegOfDoc(CDocPosition& pos);
    void MovePosBegOfPage(CDocPosition& pos);
    void MovePosBegOfLine(CDocPosition& pos);
    void MovePosEndOfLine(CDocPosition& pos);
    void MovePosEndOfPage(CDocPosition& pos);
    void MovePosEndOfDoc(CDocPosition& pos);
    void MovePosBegOfParagraph(CDocPosition& pos);
    void MovePosEndOfParagraph(CDocPosition& pos);
    // These answer how far they moved: the count asked for when the whole move was possible.
    int MovePosDownChars(CDocPosition& pos, int nCount, int bToLineEnd);
    int MovePosUpChars(CDocPosition& pos, int nCount, int bToLineEnd);
    int MovePosDownLines(CDocPosition& pos, int nCount);
    int MovePosUpLines(CDocPosition& pos, int nCount);
    int MovePosDownPages(CDocPosition& pos, int nCount);
    int MovePosUpPages(CDocPosition& pos, int nCount);
    void MovePosClosestValid(CDocPosition& pos);
    void MovePosBegOfWord(CDocPosition& pos);
    void MovePosEndOfWord(CDocPosition& pos);
    void MovePosEndOfWordOrConflict(CDocPosition& pos);
    void MovePosNextWord(CDocPosition& pos);
    int MovePosNextIfSpace(CDocPosition& pos);
    int MovePosPrevIfSpace(CDocPosition& pos);
    int MovePosNextIfWhitespace(CDocPosition& pos);
    int MovePosPrevIfWhitespace(CDocPosition& pos);
    int MovePosNextWhileWhitespace(CDocPosition& pos);
    int MovePosPrevWhileWhitespace(CDocPosition& pos, int bStayOnLine);

    // --- Text search ----------------------------------------------------------------------------
    // Column -1 when not found; bForward 1 searches towards the end, other values backwards.
    CDocPosition FindTextA(CDocPosition start, CString strText, int bMatchCase, int bWholeWord, int bForward);
    int IsSameText(CDocPosition pos, CString strText, int bMatchCase, int bWholeWord);
    // Page -1 when none; the start unchanged for an empty set.
    CDocPosition FindOneOf(CDocPosition start, CString strSet, int bForward);
    int FindPrevParaStyle(CDocPosition& pos, short nStyleID);
    int FindPrevSearchReplaceDelimiter(CDocPosition& pos);

    // --- Embedded commands (TranscriptDocCommands.cpp) ------------------------------------------
    // Searches answer the array index of the command on the line they leave pos on, or -1.
    // Letter '*' matches every letter and parameter -1 every parameter. A position whose page or
    // line does not exist throws CInvalidArgException.
    // The next command after pos; on failure pos stays on the last line.
    int FindNextCommand(CDocPosition& pos, char cLetter, int nParam);
    // The next command after the one at nIndex on pos's line (from pos's column when nIndex < 0);
    // on failure pos becomes (0, 0, 0).
    int FindNextCommandById(CDocPosition& pos, char cLetter, int nIndex);
    // The nearest command at or before pos; on failure pos becomes (0, 0, 0).
    int FindPrevCommand(CDocPosition& pos, char cLetter, int nParam);
    // The nearest command before the one at nIndex (at or before pos's column when nIndex < 0).
    int FindPrevCommandById(CDocPosition& pos, char cLetter, int nIndex);
    // Removes every command of the letter; does not mark the document modified.
    void DeleteAllCommands(char cLetter);
    // The nearest command of the item's letter at or before pos.
    int FindWitnessPos(CDocPosition& pos);
    int FindExhibitPos(CDocPosition& pos);
    int FindObjectionPos(CDocPosition& pos);
    int FindBookmarkPos(CDocPosition& pos);
    int FindBirdCagePos(CDocPosition& pos);
    int FindBatchSpellPos(CDocPosition& pos);
    int FindAutoCorrectPos(CDocPosition& pos);
    int FindHeaderPos(CDocPosition& pos);
    // The parameter of that command, -1 when there is none.
    int GetWitnessID(CDocPosition pos);
    int GetExhibitID(CDocPosition pos);
    int GetObjectionID(CDocPosition pos);
    int GetExaminationID(CDocPosition pos);
    int GetIndexItemID(CDocPosition pos);
    int GetHeaderID(CDocPosition pos);
    int FindHeaderID(CDocPosition pos, int& nID);
    int GetIndexItemIDPos(CDocPosition& pos);
    // Place or rewrite the item's command: at the start of the paragraph's first line (witness,
    // objection, examination, index item, header), at pos (bookmark, batch-spell mark) or at the
    // end of pos's line (exhibit). None marks the document modified.
    void SetWitnessID(CDocPosition pos, int nID);
    void SetObjectionID(CDocPosition pos, int nID);
    void SetExaminationID(CDocPosition pos, int nID);
    void SetIndexItemID(CDocPosition pos, int nID);
    void SetHeaderID(CDocPosition pos, int nID);
    void SetBookmarkID(CDocPosition pos, int nID);
    void SetBatchSpellID(CDocPosition pos, int nID);
    void SetExhibitID(CDocPosition pos, int nID);
    // Redacted ranges run from an "N" command with parameter 1 to one with parameter 0.
    void AddRedaction(CDocPosition start, CDocPosition end);
    int IsPosRedacted(CDocPosition& pos);
    void DeleteAllRedaction();

    // --- Legal items (TranscriptDocLegal.cpp) ---------------------------------------------------
    int AddWitness(CString strName);
    int AddObjection(CString strName);
    int AddExhibit(CKRExhibit exhibit);
    int AddExamination(CKRExamination examination);
    int AddIndexItem(CKRIndexItem item);
    CString GetWitness(int nID);
    CString GetObjection(int nID);
    int GetExhibit(int nID, CKRExhibit& out);
    int GetExhibitByIndex(int nIndex, CKRExhibit& out);
    // The page number of out is kept.
    int GetExaminationByID(int nID, CKRExamination& out);
    int GetExaminationByIndex(int nIndex, CKRExamination& out);
    // The last index item with the id; out is untouched when there is none.
    void GetIndexItem(int nID, CKRIndexItem& out);
    int GetWitnessCount() const { return static_cast<int>(m_Witnesses.GetSize()); }
    int GetObjectionCount() const { return static_cast<int>(m_Objections.GetSize()); }
    int GetExhibitCount() const { return static_cast<int>(m_Exhibits.GetSize()); }
    int GetExaminationCount() const { return static_cast<int>(m_Examinations.GetSize()); }
    // 1 when a record has the id; the document is marked modified either way.
    int SetWitness(int nID, CString strName);
    int SetObjection(int nID, CString strName);
    int SetExhibit(int nID, CKRExhibit exhibit);
    int SetExamination(int nID, CKRExamination examination);
    int SetIndexItem(int nID, CKRIndexItem item);
    // Remove the record and every command carrying its id.
    void DeleteWitness(int nID);
    void DeleteObjection(int nID);
    void DeleteExamination(int nID);
    void DeleteIndexItem(int nID);
    void DeleteExhibit(int nID);
    void DeleteAllExaminations();
    void DeleteIndexItems(int nType);
    // A position on the line of the command carrying the id; page -1 when there is none.
    CDocPosition GetObjectionPos(int nID);
    CDocPosition GetExaminationPos(int nID);
    CDocPosition GetExhibitPos(int nID);
    int FindNextObjection(CDocPosition& pos);
    int FindNextExhibit(CDocPosition& pos, int& nIndex);
    void GetExhibitIDArray(CDocPosition pos, CArray<int, int&>& ids);
    // Builds an examination from the next "EXAMINATION" heading after pos.
    int FindNextExam(CDocPosition& pos, CKRExamination* pExamination, int& bCreated);
    void SortExaminations();

    // --- Bookmarks (TranscriptDocBookmarks.cpp) -------------------------------------------------
    int AddBookmark(CString strDescription);
    int AddBookmark(CString strDescription, CTime32 time);
    int GetBookmarkCount() const { return static_cast<int>(m_Bookmarks.GetSize()); }
    CArray<CKRBookmark, const CKRBookmark&>& GetBookmarks() { return m_Bookmarks; }
    CString GetBookmark(int nID);
    CTime32 GetBookmarkTimeStamp(int nID);
    int GetBookmarkGroup(int nID);
    int GetBookmarkCharsSelected(int nID);
    int SetBookmark(int nID, CString strDescription);
    int SetBookmark(int nID, CString strDescription, CTime32 time);
    void SetBookmarkCharsSelected(int nID, int nCount);
    void DeleteAllBookmarks();
    void RemoveAllBookmarks();
    int FindLastBookmark(CDocPosition& pos);

    // --- Header index (TranscriptDocHeaders.cpp) ------------------------------------------------
    int AddHeader(CTessStringGroup lines);
    CTessStringGroup GetHeader(int nID);
    void DeleteHeader(int nID);

    // --- Auto-corrections and batch-spell marks (TranscriptDocSpellMarks.cpp) -------------------
    int AddAutoCorrect(CString strOriginal, CString strCorrection);
    int GetAutoCorrectCount() const { return static_cast<int>(m_AutoCorrects.GetSize()); }
    int GetAutoCorrectIdByIndex(int nIndex);
    CString GetAutoCorrectOriginalByIndex(int nIndex);
    CString GetAutoCorrectCorrectionByIndex(int nIndex);
    void DeleteAllAutoCorrects();
    int AddBatchSpell(CString strWord, int nErrorType, CString strOther);
    CString GetBatchSpell(int nID);
    int GetBatchSpellErrType(int nID);
    CString GetBatchSpellOther(int nID);
    int SetBatchSpell(int nID, CString strWord, int nErrorType, CString strOther);
    void DeleteBatchSpell(int nID);
    void DeleteAllBatchSpells();
    void TraceBatchSpellArray() {}

    // --- Font table -----------------------------------------------------------------------------
    // Ids 0-254 address entries; NoFont (255) is the answer when no id can be given.
    CTessFont& GetFont(BYTE byID);
    int GetNumFonts() const { return m_nNumFonts; }
    BYTE AddFont(CTessFont& font);
    BYTE FindFont(CTessFont font);
    // Lets the user edit a copy of entry byID in the font dialog; NoFont when cancelled or
    // without a printer.
    BYTE GetNewFont(BYTE byID, CWnd* pParent, CString strCaption);
    BYTE GetFontIDOfString(CString strText);
    void SetFontID(CDocPosition& pos, BYTE byID);
    void LineChangeDefaultFont(CDocPosition pos, BYTE byID, bool bRenewTime);
    void ChangeLineDefaultFont(CDocPosition pos, BYTE byNewID, BYTE byOldID);
    void ChangeParagraphDefaultFont(short nStyleID, BYTE byFontID, int nFirstPage);

    // --- Paragraph styles -----------------------------------------------------------------------
    int GetNumParaProps() const { return static_cast<int>(m_ParaProps.GetSize()); }
    CTessParaProp GetParaProp(short nID);
    void SetParaProp(short nID, CTessParaProp prop);
    short AddParaProp(CTessParaProp prop);
    // Adds the style at the end, for a caller that knows no style has its name yet.
    short AddNewParaProp(CTessParaProp prop);
    short FindParaPropID(CString strName);
    short GetParaPropID(CString strName);
    void DeleteParaProp(short nID);
    short LineGetParaPropID(CDocPosition pos);
    short GetLineParaPropID(CDocPosition& pos);
    CTessParaProp GetLineParaProp(CDocPosition& pos);
    void SetParagraphStyle(CDocPosition pos, short nID, bool bSetFont);
    void SetParagraphStyleRTF(CDocPosition pos, short nID);
    int IsNumberedParagraph(CDocPosition pos);
    int SetNumberedParagraph(CDocPosition pos, int bNumbered);
    int AddParaStyles();
    void AddExamIndexTabs(CTessParaProp& prop);
    void AddObjIndexTabs(CTessParaProp& prop);
    void AddExhibitIndexTabs(CTessParaProp& prop);

    // --- Page styles ----------------------------------------------------------------------------
    int GetNumPageProps() const { return static_cast<int>(m_PageProps.GetSize()); }
    CTessPageProp GetPagePropFromID(int nID);
    int GetPagePropID(int nPage);
    CTessPageProp GetPageProp(int nPage);
    int AddPageProp(CTessPageProp prop);
    void SetPageProp(int nID, CTessPageProp prop);
    void ApplyPageStyle(int nPage, CTessPageProp prop);
    CTessPageProp GetIndexPageProp() const { return m_IndexPageProp; }
    void SetIndexPageProp(CTessPageProp& prop) { m_IndexPageProp = prop; }

    // --- Text editing (TranscriptDocEdit.cpp) ---------------------------------------------------
    // None of these sets the modified flag, records undo or sends a hint; a page or line that
    // does not exist throws CInvalidArgException.
    void InsertPlainText(CDocPosition& pos, const char* pszText, unsigned char byFontID);
    // Template text: '<' ends a paragraph, {A} {C} {Q} start an answer, colloquy or question
    // paragraph, {P} one in the same style, {B} switches bold. pos ends after the text; the
    // answer is the number of paragraphs made.
    int InsertText(CDocPosition& pos, CString strText, unsigned char byFontID, int nEdited);
    int DeleteLines(CDocPosition from, CDocPosition to);
    int DeletePages(CDocPosition from, CDocPosition to);
    void JoinToPreviousLine(int nPage, int nLine);
    // Takes the document lock.
    void JoinLineToPrevParagraph(CDocPosition pos);

    // --- Undo (TranscriptDocUndo.cpp) -----------------------------------------------------------
    // The stack keeps the newest MaxUndo records; a push onto a full stack drops the oldest.
    static constexpr int MaxUndo = 500;
    void PushUndo(CUndoNode& node);
    int PopUndo(CUndoNode& node);
    void ClearUndo();
    int IsUndoAvailable();
    int IsUndoPosValid(CDocPosition& pos);
    // Appends the text from `from` up to `to` (exclusive), one line per document line.
    void GetUndoText(CDocPosition from, CDocPosition to, CTessStringGroup& text);
    // Puts a saved group back at pos; pos ends at column 0 of the line after it. A group this
    // document saved goes back exactly (fonts, commands, paragraphs, page breaks, bird cages)
    // when it is put back where its deletion left the text; any other group is inserted as lines.
    void InsertUndoText(CDocPosition& pos, CTessStringGroup& text);

private:
    // The before-image of what deleting from .. rangeEnd (last: its last character's end) can change.
    std::shared_ptr<const CUndoImage> MakeUndoImage(const CDocPosition& from, const CDocPosition& last,
                                                    const CDocPosition& rangeEnd, const CTessStringGroup& text);
    bool RestoreUndoImage(CDocPosition& pos, const CTessStringGroup& text);
    // Called by the outermost DeleteChars: the image saved for this deletion takes the lines
    // as the deletion left them, so that a later restore can tell later edits from its own.
    void CaptureUndoAfterDelete(const CDocPosition& pos, int nCount);
    // The parameters of the "N" commands from slot nFirstSlot of first's line up to the
    // character at last (the commands in front of it included).
    void CollectRedactionsBetween(const CDocPosition& first, int nFirstSlot, const CDocPosition& last,
                                  std::vector<long>& out);
    void RepairRedactionAfterDelete(const CDocPosition& pos, int nRunStart, int nBoundary,
                                    const std::vector<long>& before);
    void RestoreUndoCages(const CUndoImage& image);
    // Gives every "C" command of id nFrom the id nTo.
    void RenameCageCommands(int nFrom, int nTo);
    void DropCagesReplacedSince(const CUndoImage& image, const std::vector<const CBirdCage*>& returning);
    // The cages the deletion took that a later removal over the range would have taken from the
    // document as it was go.
    void DropCagesRemovedSince(const std::vector<std::pair<CDocPosition, CDocPosition>>& ranges,
                               const std::vector<const CBirdCage*>& taken);
    // The images of deletions that can still be undone, told of the later edits they note.
    std::vector<std::weak_ptr<const CUndoImage>> m_LiveUndoImages;
    bool m_bRestoringUndo = false;
    void NoteLaterEdit(const std::function<void(const CUndoImage&)>& note);
    CUndoAnchor MakeUndoAnchor(CDocPosition at);
    bool HasLiveUndoImages() const { return !m_LiveUndoImages.empty(); }
    // The redaction state of every character of the image's lines, line by line.
    std::vector<std::vector<char>> ImageRedactionStates(const CUndoImage& image);
    // Puts a noted redaction's place into the document as it stands (false when it is gone).
    bool ResolveUndoAnchor(const CUndoAnchor& anchor, const CUndoImage& image,
                           const std::vector<CTessString>& merged, const std::vector<int>& shiftAt,
                           const std::vector<int>& shift, CDocPosition& out);
    std::weak_ptr<const CUndoImage> m_pPendingUndo;
    // Per page, the parameters of the nearest "N" before it and after it (IsPosRedacted) and of
    // the nearest "H" before it (GetHeaderID), from the pages' summaries: after a change only
    // the pages changed are looked at again.
    void UpdateCommandCache();
    // The parameter of the nearest "N" in front of the character at pos (those standing
    // directly in front of it included) or after it; CTessPage::kNoCommand when there is none.
    // The line of pos must exist.
    long NearestRedactionParam(const CDocPosition& pos, bool bBefore);
    std::vector<CTessPage::CCommandSummary> m_PageSummaries;
    std::vector<long> m_RedactionBefore, m_RedactionAfter, m_HeaderBefore;
    bool m_bCommandCacheBuilt = false;
    // Where the pages' change cells note the pages that changed since the cache was brought up
    // to date.
    std::shared_ptr<CChangeLog> m_pPageChanges = std::make_shared<CChangeLog>();
    int m_nDeleteDepth = 0;

public:

    // --- Bird cages (TranscriptDocBirdCages.cpp) ------------------------------------------------
    // A cage's start and end hold the slot index of its "C" command in their column field;
    // positions handed in are visible columns.
    int AddBirdCage(int nLayoutCount, CString strText);
    int GetBirdCage(int nID, int& nLayoutCount, CString& strText);
    void SetBirdCage(int nID, int nLayoutCount, CString strText);
    void RemoveBirdCage(int nID);
    void DeleteAllBirdCages();
    int BracketSelection(CDocPosition& start, CDocPosition& end, int nID);
    int UnBracketSelection(CDocPosition& from, CDocPosition& to);
    void UpdateBracketPositions();
    // The id of the first cage whose region holds pos (its boundaries in start and end), or -1.
    int GetBracketsRegion(CDocPosition pos, CDocPosition& start, CDocPosition& end);
    void GetBracketRegionAfterLastDelete(CDocPosition& start, CDocPosition& end);
    // The row of cage text shown beside the line of pos, after the separator: measured in
    // character cells shared among nColumns, or in logical units of the context's font.
    int GetBirdCageLineText(CDocPosition pos, int nWidth, int nColumns, int& nLayoutCount, CString& strLine);
    int GetBirdCageLineText(CDocPosition pos, int nWidth, CDC* pDC, int& nLayoutCount, CString& strLine);

private:
    int GetBirdCagePos(int nID);
    int IsBracketPositionValid(CDocPosition pos);
    // A boundary in visible columns.
    CDocPosition BracketColumnPos(const CDocPosition& boundary);
    // Edits of "C" commands that keep every other cage's slot indexes current.
    void DeleteCageCommand(const CDocPosition& boundary);
    void InsertCageCommand(const CDocPosition& at, int nIndex, int nID);
    void RemoveCageWithCommands(int nID);
    // The repair of the cages a deletion of pos .. end crosses.
    void RepairCagesBeforeDelete(const CDocPosition& pos, const CDocPosition& end);
    // Slot indexes of the boundaries on the lines first .. last again, after their text changed.
    void ReindexCageLines(const CDocPosition& first, const CDocPosition& last);

public:
    // --- Print metrics (TranscriptDocPrint.cpp) -------------------------------------------------
    int GetHeaderHeight(CDocPosition& pos);
    int GetFooterHeight(CDocPosition& pos);
    int GetPageMarginWidth(CDocPosition pos);
    int GetHeaderLength(CDocPosition& pos);
    int GetFooterLength(CDocPosition& pos);
    int GetPrintPageLeftMargin(CDocPosition pos);
    int GetPrintLineIndent(CDocPosition pos);
    void GetPrintExtentInfo(CDocPosition& pos, int& nLineLeft, int& nPageLeft, CTessParaProp& style);
    int GetPrintLineCutOff(CDocPosition pos);
    int GetLineSpacing(CDocPosition& pos);
    int GetNumPrintLines(int nPage);
    int GetPrintLineNumber(CDocPosition pos);
    CString GetPrintPageNumber(int nPage);
    // Where a count of page numbers stands: the numbers of pages asked for in page order each
    // go on from the page before, not from the first page. A walk is for one pass over an
    // unchanged document.
    struct CPrintPageWalk
    {
        int nPage = -1;  // the last page counted
        int nNumber = 0;
        int nPrevID = -1;
        CTessPageProp prop;
    };
    CString GetPrintPageNumber(int nPage, CPrintPageWalk& walk);
    CString GetFormattedPrintPageNumber(int nPage, int nWidth);
    int GetMaxCharsForPrintPageNumbers();
    int GetPageFromPrintPage(CString strText);
    int IsQuestionParagraph(CDocPosition pos);
    unsigned long GetQuestionNum(CDocPosition pos);

    // --- Character pitch ------------------------------------------------------------------------
    int IsUsingCharPerInch() const { return m_bUseCharPerInch; }
    void SetUseCharPerInch(int b) { m_bUseCharPerInch = b; }
    // Also switches characters per inch on when b is nonzero.
    void SetUseCharPerLine(int b);
    double GetDefaultCPI() const { return m_dDefaultCPI; }
    double GetDefaultCPL() const { return m_dDefaultCPL; }
    // A value of zero, below zero or not finite keeps the current one.
    void SetDefaultCPI(double dCPI, int bUpdateCPL);
    void SetDefaultCPL(double dCPL, int bUpdateCPI);

    // --- Headers, footers and print settings (storage/TranscriptDocSettings.cpp) --------------
    int GetHeaderCount() const { return static_cast<int>(m_Headers.GetSize()); }
    // 1 when a header of that id took the lines; 0 (and the document marked modified) otherwise.
    int SetHeader(int nID, CTessStringGroup lines);
    CTessStringGroup GetFooter() const { return m_Footer; }
    void SetFooter(CTessStringGroup lines) { m_Footer = lines; }
    void SetFooterDefaultFonts();
    CTessStringGroup GetIndexHeader() const { return m_IndexHeader; }
    void SetIndexHeader(CTessStringGroup& lines) { m_IndexHeader = lines; }
    CTessStringGroup GetIndexFooter() const { return m_IndexFooter; }
    void SetIndexFooter(CTessStringGroup& lines) { m_IndexFooter = lines; }
    CTessStringGroup GetReducedHeader() const { return m_ReducedHeader; }
    void SetReducedHeader(CTessStringGroup& lines) { m_ReducedHeader = lines; }
    CTessStringGroup GetReducedFooter() const { return m_ReducedFooter; }
    void SetReducedFooter(CTessStringGroup& lines) { m_ReducedFooter = lines; }
#define TESS_DOC_INT_SETTING(name, member) \
    int Get##name() const { return member; } \
    void Set##name(int n) { member = n; }
    TESS_DOC_INT_SETTING(IndexHeaderCenter, m_nIndexHeaderCenter)
    TESS_DOC_INT_SETTING(IndexFooterCenter, m_nIndexFooterCenter)
    TESS_DOC_INT_SETTING(IndexHeaderHeight, m_nIndexHeaderHeight)
    TESS_DOC_INT_SETTING(IndexFooterHeight, m_nIndexFooterHeight)
    TESS_DOC_INT_SETTING(Reduce4MarginTop, m_nReduce4MarginTop)
    TESS_DOC_INT_SETTING(Reduce4MarginBottom, m_nReduce4MarginBottom)
    TESS_DOC_INT_SETTING(Reduce4MarginLeft, m_nReduce4MarginLeft)
    TESS_DOC_INT_SETTING(Reduce4MarginRight, m_nReduce4MarginRight)
    TESS_DOC_INT_SETTING(Reduce4CropTop, m_nReduce4CropTop)
    TESS_DOC_INT_SETTING(Reduce4CropBottom, m_nReduce4CropBottom)
    TESS_DOC_INT_SETTING(Reduce4CropLeft, m_nReduce4CropLeft)
    TESS_DOC_INT_SETTING(Reduce4CropRight, m_nReduce4CropRight)
    TESS_DOC_INT_SETTING(Reduce4AutoCrop, m_nReduce4AutoCrop)
    TESS_DOC_INT_SETTING(Reduce4AutoCropPage, m_nReduce4AutoCropPage)
    TESS_DOC_INT_SETTING(Reduce4Gutter, m_nReduce4Gutter)
    TESS_DOC_INT_SETTING(Reduce4GutterType, m_nReduce4GutterType)
    TESS_DOC_INT_SETTING(Reduce4PageOrder, m_nReduce4PageOrder)
    TESS_DOC_INT_SETTING(ReducedHeaderTop, m_nReducedHeaderTop)
    TESS_DOC_INT_SETTING(ReducedHeaderBottom, m_nReducedHeaderBottom)
    TESS_DOC_INT_SETTING(ReducedFooterTop, m_nReducedFooterTop)
    TESS_DOC_INT_SETTING(ReducedFooterBottom, m_nReducedFooterBottom)
    TESS_DOC_INT_SETTING(ReducedHeaderCenter, m_nReducedHeaderCenter)
    TESS_DOC_INT_SETTING(ReducedFooterCenter, m_nReducedFooterCenter)
#undef TESS_DOC_INT_SETTING
    int IsUsingCharPerLine() const { return m_bUseCharPerLine; }
    // Copy one group of fields of prop into every page style.
    void SetTranscriptBorder(CTessPageProp& prop);
    void SetTranscriptHeadersFooters(CTessPageProp& prop);
    void SetTranscriptLineNums(CTessPageProp& prop);
    void SetTranscriptMargins(CTessPageProp& prop);
    void SetTranscriptPageNums(CTessPageProp& prop);
    // 1 when every bit of the mask is set in the viewer permissions.
    int IsAllowed(unsigned int nMask) const { return (m_wViewerPermissions & nMask) == nMask ? 1 : 0; }
    WORD GetViewerPermissions() const { return m_wViewerPermissions; }
    void SetViewerPermissions(WORD w) { m_wViewerPermissions = w; }
    void SetNumberQuestions(int b) { m_bNumberQuestions = b; }
    void SetStartingNum(unsigned long n) { m_dwStartingQuestionNum = static_cast<DWORD>(n); }
    const CTranslatorSettings& GetTranslatorSettings() const { return m_TranslatorSettings; }
    CPickListFile& GetSpeakerPickList() { return m_SpeakerPickList; }

    // --- New documents and templates (storage/TranscriptDocNew.cpp, storage/TemplateFile.cpp) --
    int DoNewDocument(int bUseTemplate);
    void ClearOpenedTranscript();
    void ApplyTemplate(CArchive& ar, int nFirstPage);
    void SaveTranscriptFormatInfo();
    BYTE GetFormatFontID(int n) const { return m_byFormatFontIDs[n]; }
    void SetMediaPathName(CString& strPath) { m_strMediaPathName = strPath; }
    int IsDefaultTemplate() const { return m_bDefaultTemplate; }

protected:
    void SetReducedDefaults();
    void SetIndexPagePropFromProfile(int bWithYPos);
    void EmptyTextAndLists();
    void ApplyTemplateGroup(const struct CTemplateLineGroup& group, CTessStringGroup& into);

public:

    // --- Print metrics --------------------------------------------------------------------------
    // The page height from the current printer (legal paper 20160, any other 15840) while the
    // refresh flag is set; without a printer the stored height.
    int GetPrintPageHeight();
    int SetPrintPageHeightChanged();

    // --- Steno and raw-steno tracks (TranscriptDocTracks.cpp) -----------------------------------
    using CTranInfoArray = CTessChunkedArray<CDocTranInfo>;
    // A stroke's spaced text and its index: the candidates of the track alignment.
    struct StringPos
    {
        CString strText;
        int32_t nIndex;
    };
    int GetNumStrokes() const { return static_cast<int>(m_StenoInfo.GetSize()); }
    int GetNumRawStrokes() const { return static_cast<int>(m_RawStenoInfo.GetSize()); }
    int GetTranInfoUpperBound() const { return GetNumStrokes() - 1; }
    int GetRawTranInfoUpperBound() const { return GetNumRawStrokes() - 1; }
    // Strict: an index outside the track throws CInvalidArgException.
    CDocTranInfo GetTranInfo(int n);
    CDocTranInfo GetRawTranInfo(int n);
    void SetRawTranInfo(int n, CDocTranInfo& info);
    void SetTranFlags(int n, CTranFlags flags);
    CDocTranInfo::STROKESTATE GetRawStenoState(int n);
    void SetRawStenoState(int n, CDocTranInfo::STROKESTATE state);
    CDocTranInfo::STROKESOURCE GetRawStenoSource(int n);
    void SetRawStenoSource(int n, CDocTranInfo::STROKESOURCE source);
    CDocTranInfo::HIGHLIGHTSTATE GetRawStenoHighlighted(int n);
    void SetRawStenoHighlighted(int n, CDocTranInfo::HIGHLIGHTSTATE highlight);
    // Tolerant: an empty stroke, no flags or time 0 for an index outside the track.
    CStroke GetStroke(int n);
    CStroke GetRawStroke(int n);
    CTranFlags GetTranFlags(int n);
    CTime32 GetPrintStrokeTime(int n);
    CTime32 GetPrintRawStrokeTime(int n);
    CTime32 GetStartTime();
    CSteno GetSteno(int nFirst, int nCount);
    CSteno GetUnlinkedSteno();

    void InsertStroke(int n, CStroke stroke);
    void InsertRawSteno(int n, CDocTranInfo& info);
    void DeleteStroke(int n, int nCount);
    void DeleteRawStroke(int n, int nCount);
    void DeleteAllTranInfo();
    void AdjustRawStenoRefs(int nFrom, int nDelta);
    void UndeleteMatchingRawStroke(int n);

    // Runs of records handed out and taken in carry media-sync times relative to their first.
    CTimeSpan32 CopyTranInfo(int nFirst, int nCount, CTranInfoArray& out);
    CTimeSpan32 CopyTranInfoAndRawSteno(int nFirst, int nCount, CTranInfoArray& stenoOut, CTranInfoArray& rawOut);
    CTimeSpan32 DeleteTranInfo(int nFirst, int nCount);
    CTimeSpan32 DeleteTranInfoAndRawSteno(int nFirst, int nCount);
    void InsertTranInfo(CTime32 at, CTranInfoArray& steno);
    void InsertTranInfoAndRawSteno(CTime32 at, CTranInfoArray& steno, CTranInfoArray& raw);

    int GetRawStrokeRefs(int n, int& nFirst, int& nLast);
    int GetRawStrokeNumByStrokeNum(int n);
    int GetStrokeNumByRawStrokeNum(int nRaw);
    int GetStenoByRawSteno(int nRaw);

    int FindSteno(int nStart, CSteno steno, int bForward);
    int FindRawSteno(int nStart, CSteno steno, int bForward, int bRawIndices);
    int FindPartial(int nStart, CSteno steno, int bForward);
    int FindRawPartial(int nStart, CSteno steno, int bForward);
    int IsStenoSame(int a, int b, CSteno steno);

    void SetStartTime(CTime32 start);
    void AdjustTimestamps(int nFirst, CTimeSpan32 span, int nLast);
    void SetTranscriptTimestamps(CTessPageProp& prop);

    // --- Steno links in the text (TranscriptDocLinks.cpp) ---------------------------------------
    // Searches answer the slot of the command found or -1; bForward 1 searches towards the end.
    int FindStenoLinkInfo(CDocPosition pos, int bForward, int& nFirst, int& nCount);
    int FindStenoLinkInfoEx(CDocPosition& pos, int bForward, int& nFirst, int& nCount);
    int FindTranSourceLinkInfoEx(CDocPosition& pos, int bForward, int& nFirst, int& nCount);
    int FindStenoLinkPos(CDocPosition& pos, int bForward);
    int FindTranSourceLinkPos(CDocPosition& pos, int bForward);
    int FindStenoLinkTimestamp(CDocPosition& pos, int bForward, CTime32& time, int& nSameCount);
    // Column -1 when there is none.
    CDocPosition FindStenoLink(int nStroke);
    CDocPosition FindStenoLinkExactMatch(int nStroke);
    void SetStenoLink(CDocPosition pos, int nFirst, int nLast);
    void SetTranSourceLink(CDocPosition pos, int nFirst, int nCount, int nSlot);
    int GetNumStrokes(CDocPosition from, CDocPosition to);
    int FindPrevTranslation(CDocPosition& start, CDocPosition& pos, int nSlot);

    // --- Realtime append (TranscriptDocAppend.cpp) ----------------------------------------------
    void AppendStroke(CStroke stroke, int nRaw);
    void AppendRawStroke(CStroke stroke, int nSteno);
    void AppendStenoInfo(CSteno& steno, CTranFlags flags);
    void AppendTranSourceLink(int nCount);
    void AdjustLastStenoLinkPos(int nDelta) { m_nLastStenoLinkPos += nDelta; }
    void DeleteLastStroke(int bMoveLinkPosition);
    void DeleteLastRawStroke();
    void AppendNewParagraph(short nStyleID, int bInsertStyleText);
    void AppendNewParagraph(CString strStyleName, int bInsertStyleText);
    void CapLastWordOnly(int bAllCaps);
    void StitchLastWord();
    void StitchLastWordWithPeriods();
    void UnstitchLastWord();
    int IsCharToBeCapped(CDocPosition& pos);
    int FindLastA(CDocPosition& pos);
    int FindLastC(CDocPosition& pos);
    int FindLastQ(CDocPosition& pos);
    int FindLastUntranslate(CDocPosition& start, CDocPosition& end);
    int LastIsDollar();
    void UpdateAllCharsTime();
    void UpdateCharTime(CDocPosition pos);
    int GetTessCharTransmitted(CDocPosition& pos);
    void SetTessCharTransmitted(CDocPosition& pos, int bTransmitted);

    // --- Storage and interchange ----------------------------------------------------------------
    // The file types of open and save, one row per extension (storage/TranscriptDocOpenSave.cpp).
    // Loading archives go to pfnRead, storing ones to pfnWrite; a row with pfnSaveFile is saved
    // by handing it the path (the format writes the file itself).
    struct FileFormat
    {
        const char* pszExtension;  // lower case, without the dot
        void (*pfnRead)(CTranscriptDoc& doc, CArchive& ar);
        void (*pfnWrite)(CTranscriptDoc& doc, CArchive& ar);  // null: not written
        BOOL (*pfnSaveFile)(CTranscriptDoc& doc, LPCTSTR pszPath);
    };
    // The row of an extension (compared without regard to case); null when there is none.
    static const FileFormat* FindFileFormat(const CString& strExtension);
    // The text after the last "." of a path; empty when there is none.
    static CString GetPathExtension(const CString& strPath);
    // A path whose extension holds "-cre" loses its last four characters (*pbMarked is then TRUE).
    static CString StripCreMarker(const CString& strPath, BOOL* pbMarked = nullptr);
    void ClearDocument(int bUseTemplate);
    int ArchiveTemplate(CArchive& ar);
    int IsMediaAvailable(CDocPosition pos);
    CString GetMediaPathName();
    CString GetMediaPathName(CString strPath);
    CString GetMediaPathName(CDocPosition pos);
    // Side files that share the transcript's name (storage/TranscriptDocPaths.cpp). The base of a
    // path is the text before its last "."; a path without one gives empty side-file paths.
    CString GetMediaPathNameOther();
    CString GetAudioPath();
    CString GetVideoPath();
    CString GetStenoPathName();
    CString GetExhibitsDefaultPathName();
    CString GetDictPathName();
    CString GetPathNameFolder();
    CString GetPathNameShort();
    CString GetPathNameShortNoExt();
    int IsDmExist();
    int IsAudioExist();
    int IsVideoExist();
    int IsMediaExtensionDm();
    int IsMediaExtensionWav();
    int GetMediaRecordedAvailable() const { return m_nBuild >= 219; }
    void EditDocOptions(CDocPosition pos);
    // Where DoAutoSaveDoc writes: the document's own folder, name and extension, with the
    // transcripts folder, "AutoSaveUntitled" and ".trn" for what its path lacks.
    void GetAutoSavePathName(CString& strFolder, CString& strName, CString& strExt);
    int DoAutoSaveDoc(int bSilent);
    BOOL DoFileSaveAs(CString strFirstFolder);
    void DoUnrecoverableSave();
    int AppendFile(const char* pszPath, int nFlags);
    int AppendRegularStorage(const char* pszPath, int nFlags);
    // Include files and partial files (storage/IncludeFiles.cpp).
    void AppendIncludeFile(CString strName);
    int InsertIncludeFile(CString strPath, CDocPosition pos);
    int InsertIncludeFileTrn(CString strPath, CDocPosition pos, int bFormatIncludeFile);
    void InsertIncludeFileRtf(CString strPath, CDocPosition pos, int bFormatIncludeFile);
    int AppendPartialStorage(const char* pszPath);
    void ParseTranscript();
    // The loading side of the page-image, Amicus and Summation archive members: each reads the
    // file behind the archive into this (new, empty) document.
    void ReadPageImage(CArchive& ar);
    void ReadPageImageSpecial(CArchive& ar);
    void ReadHeadersFooters(CArchive& ar);
    void ReadAmicus(CArchive& ar);
    void ReadSummation(CArchive& ar);
    int SaveRegularStorage(const char* pszPath, bool bFullChars, enSaveMode mode, ILockBytes** ppLockBytes,
                           IStorage** ppStorage);
    int SaveRegularStorage(const char* pszPath, short nLevel, short nVersion, bool bFullChars, enSaveMode mode,
                           ILockBytes** ppLockBytes, IStorage** ppStorage);
    int OpenRegularStorage(const char* pszPath);
    int OpenRegularStorage(const char* pszPath, int bClearPages);
    // Why the last OpenRegularStorage or OnOpenDocument of this document failed, in words (empty
    // after a success): the compound-file layer's reason when the file could not be opened as
    // one, the refusal of a newer version, the reader's reason.
    const CString& GetOpenFailureReason() const { return m_strOpenFailure; }
    int OpenRegularStorageStenoOnly(const char* pszPath);
    int SavePartialStorage(const char* pszPath, int nFirstPage, int nFirstLine, int nLastPage, CString strMediaPath);
    // The older generation of the compound-file reader and writer (storage/OlderLayouts.cpp):
    // fewer streams, refusing versions above 220, always writing version 220.
    int OpenRegularStorageOld(const char* pszPath);
    int SaveRegularStorageOld(const char* pszPath, bool bFullChars, enSaveMode mode, ILockBytes** ppLockBytes,
                              IStorage** ppStorage);
    // 1 when the file opens as a compound file with read and share-exclusive access.
    static int CheckValid(CString strPath);
    // Tick count n (0-31) recorded by the last compound-file save; 0 outside the table.
    static constexpr int NumSaveTimes = 32;
    DWORD GetAutoSaveRegularSaveTime(int n) const;

    // Stroke-track repair (storage/StrokeRepair.cpp): the links between the two tracks after a
    // read, and a raw-steno track rebuilt from a steno file by time stamps.
    void ConformSteno();
    void RepairRawStenoFromStn(CString strPath, bool bReplace);

    // RTF and RTF/CRE (storage/TranscriptDocRtf.cpp): storing writes the whole document in the
    // dialect of the save flag; loading reads the file in at the start of the document.
    void ArchiveRTF(CArchive& ar);
    // The RTF/CRE read and save flags: set by an open or save whose path carries "-cre", never
    // cleared afterwards.
    int IsRtfCreRead() const { return m_bCRE; }
    void SetRtfCreRead() { m_bCRE = 1; }
    int IsRtfCreSave() const { return m_bSavedAsRTF; }
    void SetRtfCreSave() { m_bSavedAsRTF = 1; }
    // Set: a ".txt" save writes the page image with headers and footers; clear: the plain one.
    void SetSaveHeadersFooters(DWORD bHeadersFooters) { m_dwSaveHeadersFooters = bHeadersFooters; }
    DWORD IsSaveHeadersFooters() const { return m_dwSaveHeadersFooters; }

    // --- Page-image text (storage/PageImageText.cpp) --------------------------------------------
    // Lines, header lines and footer lines as fixed-width columns of characters, and the small
    // writers the page-image formats share. Column widths are in twips (a width below 1 counts as
    // 1); a page, line, paragraph style or font that does not exist throws CInvalidArgException.
    void ArchiveAsciiLine(CArchive& ar, CString strText);
    void ArchiveAsciiEndOfPage(CArchive& ar);
    void ArchiveAsciiPageNumber(CArchive& ar, int nPage);
    void ArchiveAsciiHeader(CArchive& ar, int nPage, int nIndent);
    void ArchiveAsciiFooter(CArchive& ar, int nPage, int nIndent);
    CString GetLineTextSpaced(CDC* pDC, CDocPosition pos, int bRedact, int bSuperscripts);
    CString GetLineTextSpaced(CDocPosition pos, int nColWidth, int bRedact, int bSuperscripts);
    // Throws CInvalidArgException naming the first line whose paragraph style the document does
    // not have, so a page-image or litigation export that cannot be written says why.
    void CheckLineStylesForExport();
    // nPitch in hundredths of an inch.
    CString GetTessStringTextSpaced(CTessString line, CDocPosition pos, int nPitch, int nIndent);
    CString GetHeaderTextSpaced(CDC* pDC, CDocPosition pos);
    CString GetHeaderTextSpaced(CDocPosition pos, int nColWidth);
    int CountAsciiChars(CDocPosition pos, int nColWidth);
    char ConvertSuperscriptToAscii(CTessChar ch, int bConvert);
    int GetBirdCageAsciiText(CDocPosition pos, int nWidth, int nColWidth, int& nPercent, int& nColumn,
                             CString& strText);
    int IsInAsciiPageRange(int nPage);
    // The column width of a font: its character spacing, else its average character width on
    // pDC (null: the running export's device, or one taken for the call).
    int GetAsciiColumnWidth(CDC* pDC, BYTE byFontID);
    // The time stamp of the row at pos in a page style's time-stamp format (lower case; "a" or
    // "p" after formats 0 and 1); FALSE when no stroke is linked there.
    BOOL GetAsciiTimeStamp(CDocPosition pos, int nFormat, CString& strStamp);
    // The columns a time-stamp format takes (0 for a format that does not exist).
    static int GetAsciiTimeStampWidth(int nFormat);
    // Writes the document through one of the Archive... format functions into lpszPath: a
    // temporary file beside it, renamed over it only when the whole export succeeded. Framework
    // exceptions of the writer or the file pass to the caller; the target is then unchanged.
    void SaveInterchangeFile(LPCTSTR lpszPath, void (CTranscriptDoc::*pfnArchive)(CArchive&));

    // Save and append commands (routed by the message map).
    void ForceFileSave();
    void OnFileSaveAs();
    void OnFileSaveTemplate();
    void OnFileAppend();
    void OnFileSaveAmicus();
    void OnFileSaveAmicusZX();
    void OnFileSavePageImage();
    void OnFileSaveSpecialPageImage();
    void OnFileSaveHeadersFooters();
    void OnFileSaveSummation();
    void OnFileSaveCapPageImage();
    void OnFileSaveTy3();
    void OnFileSaveCRE();
    void OnFileSaveDoc();
    void OnFileSaveRTF();

    // --- Word-processor documents (storage/TranscriptDocWordProc.cpp) ---------------------------
    // The ".doc" road through the outside converter. Failures are reported through
    // ReportMessage and answer FALSE; the file on disk is replaced only by a whole conversion.
    BOOL SaveDocFile(LPCTSTR pszPath);
    BOOL OpenDocFile(LPCTSTR pszPath);

protected:
    // Word-processor RTF: stored with the word-processor writer, loaded with its reader.
    void ArchiveDOC(CArchive& ar);
    // Older layouts: the pre-storage transcript archive and the steno file import.
    void ArchiveRegular(CArchive& ar);
    void ArchiveSteno(CArchive& ar);

    CTessString& GetLine(CDocPosition& pos);
    // The page of the position; throws CInvalidArgException when it does not exist.
    CTessPage& CheckedPage(int nPage);
    // The page of the position, its line checked; throws CInvalidArgException otherwise.
    CTessPage& CheckedLinePage(const CDocPosition& pos);
    int IsFileAlreadyOpen(CString strPath);
    // A save over a read-only file asks first: overwrite (the owner's write right comes back),
    // save elsewhere through the save-as, or cancel. -1 lets the save go on; otherwise the
    // save's result (that of the save-as, or 0).
    int AskReadOnlyTarget(const char* pszPath);
    // "No" in the save-changes prompt: a "<media>~" file that opens as media takes the place of
    // the media file, which is kept under a name of its own.
    void RestoreMediaBackup();

    // Embedded commands: the examination and index-item searches, the redaction flag from the
    // text, and the walks the item operations share.
    int FindExaminationPos(CDocPosition& pos);
    int FindIndexItemPos(CDocPosition& pos);
    void CheckForPossibleRedaction();
    // The per-letter backward search; the column moves to the command only when bSetCol is set.
    int FindPrevLetter(CDocPosition& pos, char cLetter, bool bSetCol);
    void SetIDAtParagraph(CDocPosition pos, char cLetter, int nID);
    void SetIDAtPosition(CDocPosition pos, char cLetter, int nID);
    // Removes every command of the letter carrying the id; answers how many went.
    int DeleteCommandsWithID(char cLetter, int nID);
    // The last line of the document with its whole text as the column; 0 when there is no line.
    int GetEndOfText(CDocPosition& pos);

    // The page-image writers (storage/PageImageExport.cpp): plain, special, with headers and
    // footers, and the text rows the last two share.
    void WritePageImage(CArchive& ar);
    void WritePageImageSpecial(CArchive& ar);
    void WriteHeadersFooters(CArchive& ar);
    void WriteFixedColumnPage(CArchive& ar, int nPage, CDC* pDC, bool bHeadersFooters, bool bStampRight);
    // Fills m_AsciiLineRedacted (the answers IsPosRedacted gives at column 0 of every line).
    void BuildAsciiRedactionTable();

    // Empties the tables a compound-file read fills (the pages only when asked).
    void ClearStorageTables(int bClearPages);
    // Per-stream readers and writers of the transcript file.
    int OpenRegularStorageFileInfo(IStorage*& pStorage);
    int OpenRegularStoragePageInfo(IStorage*& pStorage);
    int OpenRegularStorageParaPropInfo(IStorage*& pStorage);
    int OpenRegularStoragePagePropInfo(IStorage*& pStorage);
    void OpenRegularStoragePagePropSkipLines(IStorage*& pStorage);
    int OpenRegularStorageFontInfo(IStorage*& pStorage);
    int OpenRegularStorageMiscInfo(IStorage*& pStorage);
    // bOlderRules: the older reader's rules (no level-219 values, numbering only from level 154).
    int OpenRegularStorageMiscInfo(IStorage*& pStorage, int bOlderRules);
    int OpenRegularStorageRawStenoInfo(IStorage*& pStorage);
    // bReadRawRef: whether the raw-steno references read are kept (the raw track was read).
    int OpenRegularStorageStenoInfo(IStorage*& pStorage, int bReadRawRef);
    // bRebuildRaw 0: a file without raw strokes keeps an empty raw track (the older reader).
    int OpenRegularStorageStenoInfo(IStorage*& pStorage, int bReadRawRef, int bRebuildRaw);
    int OpenRegularStorageHeaderInfo(IStorage*& pStorage);
    int OpenRegularStorageFooterInfo(IStorage*& pStorage);
    int OpenRegularStorageTranslatorInfo(IStorage*& pStorage);
    int OpenRegularStorageReducedInfo(IStorage*& pStorage);
    int OpenRegularStorageWitnessInfo(IStorage*& pStorage);
    int OpenRegularStorageBookmarkInfo(IStorage*& pStorage);
    int OpenRegularStorageExhibitInfo(IStorage*& pStorage);
    int OpenRegularStorageObjectionInfo(IStorage*& pStorage);
    int OpenRegularStorageExaminationInfo(IStorage*& pStorage);
    int OpenRegularStorageIndexItemInfo(IStorage*& pStorage);
    // The item lists read from nFromLevel on instead of their usual first level.
    int OpenRegularStorageWitnessInfo(IStorage*& pStorage, short nFromLevel);
    int OpenRegularStorageBookmarkInfo(IStorage*& pStorage, short nFromLevel);
    int OpenRegularStorageExhibitInfo(IStorage*& pStorage, short nFromLevel);
    int OpenRegularStorageObjectionInfo(IStorage*& pStorage, short nFromLevel);
    int OpenRegularStorageExaminationInfo(IStorage*& pStorage, short nFromLevel);
    int OpenRegularStorageIndexItemInfo(IStorage*& pStorage, short nFromLevel);
    int OpenRegularStorageIndexPageInfo(IStorage*& pStorage);
    int OpenRegularStorageSpeakerInfo(IStorage*& pStorage);
    int OpenRegularStorageIndexInfo(IStorage*& pStorage);
    int OpenRegularStorageBirdCageInfo(IStorage*& pStorage);
    int OpenRegularStorageMediaPathInfo(IStorage*& pStorage);
    int OpenRegularStorageMediaSyncInfo(IStorage*& pStorage);
    void OpenRegularStorageElapsedInfo(IStorage*& pStorage);
    void OpenRegularStorageExtendedDocTranInfo(IStorage*& pStorage);
    void OpenRegularStorageExtendedDocTranInfo2(IStorage*& pStorage);
    void OpenRegularStorageDocTranInfoComments(IStorage*& pStorage);
    int OpenRegularStorageBirdCageInfo2(IStorage*& pStorage);

    int SaveRegularStorage(IStorage*& pStorage, short nLevel, short nVersion, int nFirstPage, int nFirstLine,
                           int nLastPage, CString strMediaPath);
    // The first nStreams writers of the writing order; bReport: report the failing stream's text
    // and record the save times (the older writer does neither).
    int SaveRegularStorageStreams(IStorage*& pStorage, short nLevel, short nVersion, int nFirstPage, int nFirstLine,
                                  int nLastPage, const CString& strMediaPath, int nStreams, bool bReport);
    int SaveRegularStorageFileInfo(IStorage*& pStorage, short nLevel, short nVersion);
    int SaveRegularStoragePageInfo(IStorage*& pStorage, short nLevel, int nFirstPage, int nFirstLine, int nLastPage);
    int SaveRegularStorageParaPropInfo(IStorage*& pStorage, short nLevel);
    int SaveRegularStoragePagePropInfo(IStorage*& pStorage, short nLevel);
    int SaveRegularStoragePagePropSkipLines(IStorage*& pStorage);
    int SaveRegularStorageFontInfo(IStorage*& pStorage, short nLevel);
    int SaveRegularStorageMiscInfo(IStorage*& pStorage, short nLevel);
    int SaveRegularStorageStenoInfo(IStorage*& pStorage, short nLevel);
    int SaveRegularStorageRawStenoInfo(IStorage*& pStorage, short nLevel);
    int SaveRegularStorageHeaderInfo(IStorage*& pStorage, short nLevel);
    int SaveRegularStorageFooterInfo(IStorage*& pStorage, short nLevel);
    int SaveRegularStorageTranslatorInfo(IStorage*& pStorage, short nLevel);
    int SaveRegularStorageReducedInfo(IStorage*& pStorage, short nLevel);
    int SaveRegularStorageWitnessInfo(IStorage*& pStorage, short nLevel);
    int SaveRegularStorageBookmarkInfo(IStorage*& pStorage, short nLevel);
    int SaveRegularStorageExhibitInfo(IStorage*& pStorage, short nLevel);
    int SaveRegularStorageObjectionInfo(IStorage*& pStorage, short nLevel);
    int SaveRegularStorageExaminationInfo(IStorage*& pStorage, short nLevel);
    int SaveRegularStorageIndexItemInfo(IStorage*& pStorage, short nLevel);
    int SaveRegularStorageIndexPageInfo(IStorage*& pStorage, short nLevel);
    int SaveRegularStorageSpeakerInfo(IStorage*& pStorage);
    int SaveRegularStorageIndexInfo(IStorage*& pStorage, short nLevel);
    int SaveRegularStorageBirdCageInfo(IStorage*& pStorage, short nLevel);
    int SaveRegularStorageMediaPathInfo(IStorage*& pStorage, short nLevel, CString strMediaPath);
    int SaveRegularStorageMediaSyncInfo(IStorage*& pStorage, short nLevel);
    int SaveRegularStorageElapsedInfo(IStorage*& pStorage);
    int SaveRegularStorageExtendedDocTranInfo(IStorage*& pStorage);
    int SaveRegularStorageExtendedDocTranInfo2(IStorage*& pStorage);
    int SaveRegularStorageDocTranInfoComments(IStorage*& pStorage);
    int SaveRegularStorageBirdCageInfo2(IStorage*& pStorage);
    // Time stamp, group and selection length of the bookmarks, in a stream of their own.
    int OpenRegularStorageBookmarkExtraInfo(IStorage*& pStorage);
    int SaveRegularStorageBookmarkExtraInfo(IStorage*& pStorage, short nLevel);
    DWORD m_dwSaveTimes[NumSaveTimes] = {};
    // The transcript append (storage/TranscriptAppend.cpp): reading the appended file into a
    // document of its own, merging it into this one, and its audio.
    int ReadAppendedFile(CTranscriptDoc& src, IStorage* pStorage);
    int AppendRegularArchive(const char* pszPath);
    // bArchive: the older archive layout, which brings no raw strokes, legal items or audio.
    void MergeAppendedFile(CTranscriptDoc& src, int nOldSteno, int bArchive);
    void AppendAudio(CTranscriptDoc& src, int nOldSteno, const CString& strAppendedMedia,
                     const CString& strDocMedia);

    DECLARE_MESSAGE_MAP()

    // --- Data, in the order of the document's layout --------------------------------------------
    int32_t m_bSkipOpenCheck;
    CPickListFile m_SpeakerPickList;
    int32_t m_bRedaction;
    int32_t m_nStenoKeyboardLayout;
    DWORD m_dwDebugMode;
    AUTOSAVESTATE m_AutoSave;
    int32_t m_bLineTextFlag1;  // page images apply redaction
    int32_t m_bLineTextFlag2;  // page images convert superscript digits
    int32_t m_nHFExportSwitch1;  // page image with headers and footers: where the page number goes (0-3)
    int32_t m_nPageImageLeftPadding;  // lines are padded with spaces to this width + 2
    int32_t m_nHFExportSwitch3;  // page image with headers and footers: the header group at the bottom
    int32_t m_bAsciiPageRange;
    CArray<tagPAGERANGE, const tagPAGERANGE&> m_PageRanges;
    int32_t m_bNumberQuestions;
    DWORD m_dwStartingQuestionNum;
    int32_t m_nPlainTextLayout;
    BYTE m_bOpened;
    BYTE m_bSavedAsRTF;
    int32_t m_bCRE;
    int32_t m_bUpdateDoc;
    int32_t m_bModifiedSinceAutoSave;
    CDocPosition m_BracketRegionStart;
    CDocPosition m_BracketRegionEnd;
    int32_t m_bDefaultTemplate;
    int32_t m_bAsciiCharConversion;  // page images expand tabs
    int32_t m_bCapsPageImage;        // page images in upper case
    int32_t m_bFormFeedAtEndOfPage;
    int32_t m_bFormFeedOnOwnLine;    // a line break after that form feed
    int32_t m_bAsciiPageNumbers;     // two empty rows where a page number is not shown
    CString m_strExhibitsPath;
    CTessPageProp m_IndexPageProp;
    CCriticalSection m_DocLock;
    short m_nBuild;
    short m_nVersion;
    CDocPosition m_LastEditPosition;
    CDocPosition m_LastTranAppend;
    CArray<CTessParaProp, const CTessParaProp&> m_ParaProps;
    CArray<CTessPageProp, const CTessPageProp&> m_PageProps;
    CTessChunkedArray<CTessPage> m_Pages;
    CTranInfoArray m_StenoInfo;
    CTranInfoArray m_RawStenoInfo;
    CArray<CTessHeader, const CTessHeader&> m_Headers;
    CArray<CKRWitness, const CKRWitness&> m_Witnesses;
    CArray<CKRBookmark, const CKRBookmark&> m_Bookmarks;
    CArray<CBatchSpell, const CBatchSpell&> m_BatchSpells;
    CArray<CBirdCage, const CBirdCage&> m_BirdCages;
    CArray<CKRExhibit, const CKRExhibit&> m_Exhibits;
    CArray<CKRObjection, const CKRObjection&> m_Objections;
    CSortableExamArray m_Examinations;
    CArray<CKRIndexItem, const CKRIndexItem&> m_IndexItems;
    CArray<CAutoCorrect, const CAutoCorrect&> m_AutoCorrects;
    char m_cBirdCageSeparator;
    CTessStringGroup m_Footer;
    CTessStringGroup m_IndexHeader;
    CTessStringGroup m_IndexFooter;
    int32_t m_nIndexHeaderCenter;
    int32_t m_nIndexFooterCenter;
    int32_t m_nIndexHeaderHeight;
    int32_t m_nIndexFooterHeight;
    WORD m_wViewerPermissions;
    CTranslatorSettings m_TranslatorSettings;
    CKRHeaderIndex m_HeaderIndex;
    CString m_StreamNames[NumStreams];
    CString m_CourseStreamNames[NumCourseStreams];
    CArray<CUndoNode, const CUndoNode&> m_UndoStack;
    CString m_strOpenFailure;
    int32_t m_nNumFonts;
    CTessFont m_Fonts[FontTableSize];
    int32_t m_nPageHeight;
    int32_t m_nPageWidth;
    int32_t m_nLastStenoLinkPos;
    int32_t m_bRealtime;
    int32_t m_nAppendedChars;
    int32_t m_nReduce4MarginTop;
    int32_t m_nReduce4MarginBottom;
    int32_t m_nReduce4MarginLeft;
    int32_t m_nReduce4MarginRight;
    int32_t m_nReduce4CropTop;
    int32_t m_nReduce4CropBottom;
    int32_t m_nReduce4CropLeft;
    int32_t m_nReduce4CropRight;
    int32_t m_nReduce4AutoCrop;
    int32_t m_nReduce4AutoCropPage;
    int32_t m_nReduce4Gutter;
    int32_t m_nReduce4GutterType;
    int32_t m_nReduce4PageOrder;
    CTessStringGroup m_ReducedHeader;
    CTessStringGroup m_ReducedFooter;
    int32_t m_nReducedHeaderTop;
    int32_t m_nReducedHeaderBottom;
    int32_t m_nReducedFooterTop;
    int32_t m_nReducedFooterBottom;
    int32_t m_nReducedHeaderCenter;
    int32_t m_nReducedFooterCenter;
    int32_t m_bUseCharPerInch;
    int32_t m_bUseCharPerLine;
    double m_dDefaultCPI;
    double m_dDefaultCPL;
    CString m_strSpare;
    int32_t m_bPrintPageHeightChanged;
    CString m_strMediaPathName;
    CString m_strAudioPath;
    CString m_strVideoPath;
    int32_t m_nPlaybackLagTime;
    int32_t m_bMediaRecorded;
    // Format font ids: answer, question, by, footer, header, text.
    BYTE m_byFormatFontIDs[6];
    // The headers-and-footers choice of the ".txt" save.
    DWORD m_dwSaveHeadersFooters = 0;
    // The device the running page-image export measures fonts on (null outside one).
    CDC* m_pAsciiDC = nullptr;
    // The count of page numbers of the running page-image or litigation export (null outside
    // one), so that each page's number goes on from the one before; and what keeps it.
    CPrintPageWalk* m_pAsciiPageWalk = nullptr;
    class CAsciiPageWalkScope
    {
    public:
        explicit CAsciiPageWalkScope(CTranscriptDoc& doc) : m_doc(doc), m_pPrev(doc.m_pAsciiPageWalk)
        {
            doc.m_pAsciiPageWalk = &m_walk;
        }
        ~CAsciiPageWalkScope() { m_doc.m_pAsciiPageWalk = m_pPrev; }
        CAsciiPageWalkScope(const CAsciiPageWalkScope&) = delete;
        CAsciiPageWalkScope& operator=(const CAsciiPageWalkScope&) = delete;

    private:
        CTranscriptDoc& m_doc;
        CPrintPageWalk* m_pPrev;
        CPrintPageWalk m_walk;
    };
    // GetPrintPageNumber through the running export's count when there is one.
    CString GetAsciiPageNumber(int nPage);
    // Whether each line of each page starts inside a redaction, for the running page-image export
    // (empty outside one): the line conversion then needs no search of the whole text per line.
    std::vector<std::vector<BYTE>> m_AsciiLineRedacted;

private:
    void CreateStreamNames();
};
