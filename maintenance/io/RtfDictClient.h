#pragma once
// The RTF/CRE dictionary reader: a client of the RTF parser that gathers each entry (the outline
// of its steno group, the translation, flag letters and an entry date) and writes it, with the
// word-ending variants its flags ask for, into a dictionary recordset. Files of other systems get
// translation flags from their punctuation; files of this suite are taken as they stand.
#include "StatusDlg.h"
#include "database/DictRecord.h"
#include "rtf/RtfParser.h"
#include "steno/Steno.h"
#include "textrules/StringRules.h"
#include "time/Time32.h"

#include <cstdint>
#include <string>
#include <vector>

class CGlossaristView;

// One open group of the file.
class CRtfDictClientState {
public:
    virtual ~CRtfDictClientState() = default;
    int m_nDest = 9;
    int m_bWrap = 0;  // the next body text is an include name
    CRtfDictClientState* m_pPrev = nullptr;
};

// The import's status window: the operation status with a Cancel button.
class CImportStatusDlg : public CStatusDlg {
public:
    CImportStatusDlg(int nRefreshInterval, CWnd* pParent) : CStatusDlg(nRefreshInterval, pParent) {}
    // Makes the window, modal to the program while it is shown.
    BOOL Create(CWnd* pParent);
    BOOL IsCancelled() const { return m_bCancelled; }
    // Escape, the close box and Cancel: the walk stops at its next entry.
    void OnCancel() override;
    void Cancel();

    BOOL m_bCancelled = FALSE;
};

class CRtfDictClient : public CRtfParserClient {
public:
    // Destination codes of the client.
    enum : int {
        destCxa = 1,
        destIgnore = 4,
        destBody = 9,
        destStyleSheet = 12,
        destCxp = 18,
        destSteno = 19,
        destSystem = 20,
        destFlags = 24,
        destEntryDate = 26,
    };
    // Results that end a run early.
    enum : long {
        errTooDeep = 100,   // groups nested deeper than kMaxDepth
        errCancelled = 101,
        errDatabase = 102,  // an entry could not be written (the recordset has said why)
    };
    static constexpr int kMaxDepth = 1000;
    // Column sizes of the dictionary: a translation's characters, an outline's strokes.
    static constexpr int kMaxEnglish = 255;
    static constexpr int kMaxStrokes = 42;

    // pView may be null: no status window then.
    CRtfDictClient(CDictRecord* pRecord, CGlossaristView* pView);
    ~CRtfDictClient() override;
    CRtfDictClient(const CRtfDictClient&) = delete;
    CRtfDictClient& operator=(const CRtfDictClient&) = delete;

    long PostParserStart() override;
    long PostParserStop() override;
    long PushState() override;
    long PopState() override;
    long OutputSpecialChar(int nCode) override;
    long OutputSpecialControl(int nCode) override;
    long OutputText(const char* pszText, bool bFlag) override;
    long OutputProperty(int nCode, int nValue) override;
    void SetDest(int nCode) override;
    int GetDest() override;
    RTFTransTblEntry* GetTransTbl() override;
    int GetTransTblEntries() override;
    CString GetErrorText(long nCode) override;

    // Writes the pending entry (when it has an outline) and starts the next one.
    void CommitEntry();
    // ",?" loses its "?": at the end or before white space it goes, elsewhere it becomes a blank.
    void CleanCommaQuestion();

    // What the import did, for the account at its end.
    struct Tally {
        int nEntries = 0;         // main entries written as new entries
        int nVariants = 0;        // word-ending variants written
        int nConflicts = 0;       // an outline repeated in the file: made a conflict (or replaced)
        int nRepeats = 0;         // an entry repeated exactly (merged into the earlier one)
        int nVariantsTaken = 0;   // variants whose outline was already taken (kept the other)
        int nBadSteno = 0;        // skipped: the outline could not be read
        int nNoSteno = 0;         // skipped: an empty steno group
        int nLongSteno = 0;       // skipped: more strokes than the dictionary holds
        int nLongText = 0;        // skipped: a translation longer than the column
        int nLongConflict = 0;    // skipped: the merged conflict would be too long
        int nLongVariants = 0;    // variants not made: their outline or text would be too long
        int nStenoGroups = 0;     // steno groups seen
        CString strFirstBadSteno; // the first outline that could not be read
        unsigned long nFirstBadOffset = 0;
        CString strLastOutline;   // the last entry read
        CString strLastText;
        CString strCutOutline;    // the entry the file ended in, left out (empty: none)
    };
    const Tally& GetTally() const { return m_tally; }
    // An entry could not be written: the run ends and is to be undone.
    bool HasFailed() const { return m_bFailed; }
    // Groups still open when the parse ended (a file cut short); negative: extra closing braces.
    int GetOpenGroups() const { return m_nDepth; }
    // The parser whose scanner gives the positions reported.
    void SetParser(const CRtfParser* pParser) { m_pParser = pParser; }

    // ---- members ----
    short m_nLayout = 0;
    int m_bTessalyRtf = 0;
    int m_nSheetStyle = 0;
    int m_nNormalStyle = 0;
    int m_nQuestionStyle = 1;
    int m_nAnswerStyle = 2;
    int m_nColloquyStyle = 3;
    CString m_strSystem;
    int m_nDupAction = dupConflict;
    CImportStatusDlg m_statusDlg;
    CGlossaristView* m_pView;
    CRtfDictClientState* m_pState = nullptr;
    CString m_strFlags;
    CTime32 m_importTime;
    CTime32 m_entryDate;
    CString m_strText;
    CSteno m_steno;
    CSteno m_parsed;  // the outline of the entry being committed (its storage kept for the next)
    CDictRecord* m_pRecord;
    CStringRules m_rules;

private:
    // Codes of the special characters, controls and properties.
    enum : int {
        chDash = 1,
        chSpace,
        chDoubleQuote,
        chQuote,
        chHardSpace,
        chTab,
        ctlPar = 1,
        ctlDeleteSpace,
        ctlOther,
        propDay = 5,
        propDay2 = 8,
        propMonth = 36,
        propYear = 65,
        propStyle = 100,
        propDeleteSpace,
        propFingerSpell,
        propInclude,
    };
    void AppendBody(const char* pszText);
    int Add(const CSteno& steno, const CString& strText, CTranFlags flags, int nAction);
    // Writes the entry unless its outline is held already: 1 written, -1 held, 0 refused.
    int AddIfNew(const CSteno& steno, const CString& strText, CTranFlags flags);
    void AddVariant(CSteno steno, const CString& strText, CTranFlags flags);
    CTime32 PendingDate() const;
    unsigned long Position() const;
    void PumpWhenShown();

    std::vector<RTFTransTblEntry> m_table;
    CRtfDictClientState m_first;
    int m_nDepth = 0;
    const CRtfParser* m_pParser = nullptr;
    // The pending entry's outline text, read when the entry is written.
    CString m_strSteno;
    bool m_bStenoGroup = false;
    unsigned long m_nStenoOffset = 0;
    // The pending entry's date parts from its date group (0: not given).
    int m_nYear = 0, m_nMonth = 0, m_nDay = 0;
    int m_nShownCount = 0;
    bool m_bFailed = false;
    Tally m_tally;
};
