/*
 * Receives the pieces of an RTF dictionary from the parser and writes its entries to the
 * recordset. Group callbacks keep a stack of states whose destination tells where text goes:
 * outline, translation, flags, date, style sheet or nowhere. An entry has no end mark of its own,
 * so it is held in members until the next steno group or the end of the file, and CommitEntry then
 * writes it and clears them. Failure and cancel are kept as marks that the callbacks return to the
 * parser as error codes. The transaction around all this belongs to the caller.
 */
#include "io/RtfDictClient.h"

#include "GlossaristRes.h"
#include "GlossaristView.h"
#include "rtf/RtfControlWords.h"
#include "settings/TessalyData.h"

#include <QCoreApplication>

#include <cstring>

namespace {

// strchr also finds the terminating zero of the set, so a zero character has to be refused first.
bool IsIn(char c, const char* set) { return c != 0 && std::strchr(set, c) != nullptr; }

bool ContainsAny(const CString& text, std::initializer_list<const char*> pieces) {
    for (const char* p : pieces)
        if (text.Find(p) >= 0) return true;
    return false;
}

// This suite's writers: "Tessaly RTF", or the generator text "Tessaly 00220 RTF ..." of any version.
bool IsOwnSystem(const CString& system) {
    // The fixed name is tried first, then each later place where the name is followed by digits.
    // In the sample above, i runs from 8 to 13 and the four characters there are " RTF". Without a
    // digit the place does not count.
    if (system.Find("Tessaly RTF") >= 0) return true;
    const std::string_view s = system.view();
    for (std::size_t at = s.find("Tessaly "); at != s.npos; at = s.find("Tessaly ", at + 1)) {
        std::size_t i = at + 8;
        const std::size_t digits = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
        if (i > digits && s.substr(i, 4) == " RTF") return true;
    }
    return false;
}

CString Trimmed(const char* psz) {
    CString s(psz);
    s.Trim();
    return s;
}

bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// m must be 1 to 12, since it indexes the table; PendingDate checks that before it calls.
int DaysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeapYear(y) ? 29 : days[m - 1];
}

}  // namespace

// ---- the status window -------------------------------------------------------------------------

namespace {

const CDialogTemplateRegistration g_importStatus(IDD_IMPORT_STATUS,
    CDialogTemplate("Operation Status", 200, 80)
        .LText("", IDC_STATUS_TEXT, 7, 7, 186, 8)
        .GroupBox("Entry Number", -1, 7, 20, 186, 34)
        .Edit(IDC_STATUS_COUNT, 14, 33, 172, 12, ES_READONLY | ES_AUTOHSCROLL)
        .PushButton("Cancel", IDCANCEL, 143, 59, 50, 14));

}  // namespace

BOOL CImportStatusDlg::Create(CWnd* pParent) {
    if (!CDialog::Create(IDD_IMPORT_STATUS, pParent)) return FALSE;
    // Only Cancel takes input while the import runs.
    if (QWidget* w = GetWidget()) {
        // Qt applies a change of modality when a window is next shown, so the window is hidden
        // around the call.
        w->hide();
        w->setWindowModality(Qt::ApplicationModal);
        w->show();
    }
    return TRUE;
}

// The base class is not called, because the window has to stay until PostParserStop destroys it.
void CImportStatusDlg::OnCancel() { Cancel(); }

void CImportStatusDlg::Cancel() {
    // The walk ends at its next entry and takes the window down itself.
    if (m_bCancelled) return;
    // The mark is set even when there is no window, because the long-run callback also comes here.
    m_bCancelled = TRUE;
    if (GetSafeHwnd()) SetDlgItemText(IDC_STATUS_TEXT, "Cancelling...");
}

// ---- the client --------------------------------------------------------------------------------

CRtfDictClient::CRtfDictClient(CDictRecord* pRecord, CGlossaristView* pView)
    : m_statusDlg(100, pView), m_pView(pView), m_pRecord(pRecord) {
    CTessalyData settings;
    // Read once, so that all outlines of the file are parsed with the same layout.
    m_nLayout = static_cast<short>(settings.GetStenoKeyboardLayout());
    // One time for the whole run. It is also the date of entries that carry none, and fills in the
    // missing parts of incomplete dates.
    m_importTime = CTime32::GetTickCount();
    m_entryDate = m_importTime;
    m_pState = &m_first;
    const int ignored = destIgnore;
    // Tells the parser which control words matter and which callback and code each one leads to.
    // Different words may share a code: the dashes and the non-breaking hyphen all arrive as
    // chDash. Destinations marked ignored lead to destIgnore, whose text OutputText drops, so
    // document properties and font names do not end up in a translation.
    m_table = RtfBuildTransTbl({
        {szRTFCW_emdash, 0, RTFKIND_SPECIALCHAR, chDash},
        {szRTFCW_endash, 0, RTFKIND_SPECIALCHAR, chDash},
        {szRTFCS_NONBRKHYPHEN, 0, RTFKIND_SPECIALCHAR, chDash},
        {szRTFCW_emspace, 0, RTFKIND_SPECIALCHAR, chSpace},
        {szRTFCW_enspace, 0, RTFKIND_SPECIALCHAR, chSpace},
        {szRTFCW_ldblquote, 0, RTFKIND_SPECIALCHAR, chDoubleQuote},
        {szRTFCW_rdblquote, 0, RTFKIND_SPECIALCHAR, chDoubleQuote},
        {szRTFCW_lquote, 0, RTFKIND_SPECIALCHAR, chQuote},
        {szRTFCW_rquote, 0, RTFKIND_SPECIALCHAR, chQuote},
        {szRTFCS_NONBRKSPACE, 0, RTFKIND_SPECIALCHAR, chHardSpace},
        {szRTFCW_tab, 0, RTFKIND_SPECIALCHAR, chTab},
        {szRTFCW_par, 0, RTFKIND_SPECIALCONTROL, ctlPar},
        {szRTFCW_pard, 0, RTFKIND_SPECIALCONTROL, ctlPar},
        {szRTFCW_cxorvods, 0, RTFKIND_SPECIALCONTROL, ctlDeleteSpace},
        {szRTFCW_line, 0, RTFKIND_SPECIALCONTROL, ctlOther},
        {szRTFCW_page, 0, RTFKIND_SPECIALCONTROL, ctlOther},
        {szRTFCW_sect, 0, RTFKIND_SPECIALCONTROL, ctlOther},
        {szRTFCW_plain, 0, RTFKIND_SPECIALCONTROL, ctlOther},
        {szRTFCW_cxa, 0, RTFKIND_DESTINATION, destCxa},
        {szRTFCW_stylesheet, 0, RTFKIND_DESTINATION, destStyleSheet},
        {szRTFCW_cxp, 0, RTFKIND_DESTINATION, destCxp},
        {szRTFCW_cxs, 0, RTFKIND_DESTINATION, destSteno},
        {szRTFCW_cxsystem, 0, RTFKIND_DESTINATION, destSystem},
        {szRTFCW_cxorvodictflags, 0, RTFKIND_DESTINATION, destFlags},
        {szRTFCW_cxorvodictentrydate, 0, RTFKIND_DESTINATION, destEntryDate},
        {szRTFCW_creatim, 0, RTFKIND_DESTINATION, ignored},
        {szRTFCW_footer, 0, RTFKIND_DESTINATION, ignored},
        {szRTFCW_header, 0, RTFKIND_DESTINATION, ignored},
        {szRTFCW_info, 0, RTFKIND_DESTINATION, ignored},
        {szRTFCW_printim, 0, RTFKIND_DESTINATION, ignored},
        {szRTFCW_revtim, 0, RTFKIND_DESTINATION, ignored},
        {szRTFCW_author, 0, RTFKIND_DESTINATION, ignored},
        {szRTFCW_buptim, 0, RTFKIND_DESTINATION, ignored},
        {szRTFCW_colortbl, 0, RTFKIND_DESTINATION, ignored},
        {szRTFCW_comment, 0, RTFKIND_DESTINATION, ignored},
        {szRTFCW_cxfrom, 0, RTFKIND_DESTINATION, ignored},
        {szRTFCW_cxindex, 0, RTFKIND_DESTINATION, ignored},
        {szRTFCW_cxnotes, 0, RTFKIND_DESTINATION, ignored},
        {szRTFCW_cxtname, 0, RTFKIND_DESTINATION, ignored},
        {szRTFCW_cxwit, 0, RTFKIND_DESTINATION, ignored},
        {szRTFCW_doccomm, 0, RTFKIND_DESTINATION, ignored},
        {szRTFCW_field, 0, RTFKIND_DESTINATION, ignored},
        {szRTFCW_filetbl, 0, RTFKIND_DESTINATION, ignored},
        {szRTFCW_fldinst, 0, RTFKIND_DESTINATION, ignored},
        {szRTFCW_fldrslt, 0, RTFKIND_DESTINATION, ignored},
        {szRTFCW_fonttbl, 0, RTFKIND_DESTINATION, ignored},
        {szRTFCW_keywords, 0, RTFKIND_DESTINATION, ignored},
        {szRTFCW_object, 0, RTFKIND_DESTINATION, ignored},
        {szRTFCW_operator, 0, RTFKIND_DESTINATION, ignored},
        {szRTFCW_pict, 0, RTFKIND_DESTINATION, ignored},
        {szRTFCW_subject, 0, RTFKIND_DESTINATION, ignored},
        {szRTFCW_cxcomment, 0, RTFKIND_DESTINATION, ignored},
        {szRTFCW_cxgbltable, 0, RTFKIND_DESTINATION, ignored},
        {szRTFCW_cxt, 0, RTFKIND_DESTINATION, ignored},
        {szRTFCW_cxto, 0, RTFKIND_DESTINATION, ignored},
        {szRTFCW_cxtranopt, 0, RTFKIND_DESTINATION, ignored},
        {szRTFCW_cxorvotrantim, 0, RTFKIND_DESTINATION, ignored},
        {szRTFCW_edmins, 0, RTFKIND_DESTINATION, ignored},
        {szRTFCW_yr, 0, RTFKIND_PROPERTY, propYear},
        {szRTFCW_mo, 0, RTFKIND_PROPERTY, propMonth},
        {szRTFCW_dy, 0, RTFKIND_PROPERTY, propDay2},
        {szRTFCW_da, 0, RTFKIND_PROPERTY, propDay},
        {szRTFCW_s, 0, RTFKIND_PROPERTY, propStyle},
        {szRTFCW_cxds, 0, RTFKIND_PROPERTY, propDeleteSpace},
        {szRTFCW_cxfing, 0, RTFKIND_PROPERTY, propFingerSpell},
        {szRTFCW_cxinc, 0, RTFKIND_PROPERTY, propInclude},
    });
}

// States are left over when the file ends inside a group or the run stops early. m_first is a
// member and not from the heap, so the loop ends there.
CRtfDictClient::~CRtfDictClient() {
    while (m_pState != &m_first && m_pState != nullptr) {
        CRtfDictClientState* prev = m_pState->m_pPrev;
        delete m_pState;
        m_pState = prev;
    }
}

RTFTransTblEntry* CRtfDictClient::GetTransTbl() { return m_table.data(); }

int CRtfDictClient::GetTransTblEntries() { return static_cast<int>(m_table.size()); }

// The client's own codes are answered here and all others by the base class. The text for
// errTooDeep also appears in the account of a damaged file.
CString CRtfDictClient::GetErrorText(long nCode) {
    switch (nCode) {
        case errTooDeep: return "Its groups are nested too deeply.";
        case errCancelled: return "The import was cancelled.";
        case errDatabase: return "An entry could not be written to the dictionary.";
        default: return CRtfParserClient::GetErrorText(nCode);
    }
}

unsigned long CRtfDictClient::Position() const {
    const CRtfScanner* scanner = m_pParser ? m_pParser->GetScannerPtr() : nullptr;
    return scanner ? scanner->GetCharCount() : 0;
}

long CRtfDictClient::PostParserStart() {
    // Without a view, or when the window cannot be made, the import runs on without one; the later
    // steps ask for its handle first.
    if (m_pView != nullptr && m_statusDlg.Create(m_pView)) {
        m_statusDlg.SetOperationText("Importing RTF Dictionary...");
        m_statusDlg.SetDlgItemText(IDC_STATUS_TEXT, "Importing RTF Dictionary...");
        m_statusDlg.ShowWindow(SW_SHOW);
        m_statusDlg.UpdateWindow();
    }
    return 0;
}

long CRtfDictClient::PostParserStop() {
    // A failed or cancelled run is undone as a whole: nothing pending is written then. An entry
    // that the file ends in before its groups close is cut short: it is left out and named.
    if (!m_bFailed && !m_statusDlg.IsCancelled()) {
        if (m_nDepth > 0 && m_bStenoGroup) {
            m_tally.strCutOutline = m_strSteno;
            m_tally.strCutOutline.Trim();
            m_bStenoGroup = false;
        }
        // The last entry has no following steno group to bring it to CommitEntry, so it is written
        // here. For a cut-short entry m_bStenoGroup is now false, and the call merely clears the
        // members.
        CommitEntry();
    }
    if (m_statusDlg.GetSafeHwnd()) m_statusDlg.DestroyWindow();
    return 0;
}

long CRtfDictClient::PushState() {
    // The depth goes up before the test, so it stays above zero after errTooDeep. No state is
    // allocated in that case.
    if (++m_nDepth > kMaxDepth) return errTooDeep;
    auto* state = new CRtfDictClientState;
    // A nested group starts with its parent's destination: bold text inside a translation still
    // goes to the translation.
    state->m_nDest = GetDest();
    state->m_pPrev = m_pState;
    m_pState = state;
    return 0;
}

long CRtfDictClient::PopState() {
    --m_nDepth;
    // The chain can be shorter than the brace count after SetDest has dropped states, so a closing
    // brace may find just m_first, which stays.
    if (m_pState != &m_first) {
        CRtfDictClientState* state = m_pState;
        m_pState = state->m_pPrev;
        delete state;
    }
    // Callbacks that add to the entry have no other way to stop the parser, so a failed write or a
    // cancel is reported here. The failure goes first, because it has to be told as such.
    if (m_bFailed) return errDatabase;
    if (m_statusDlg.IsCancelled()) return errCancelled;
    return 0;
}

void CRtfDictClient::SetDest(int nCode) {
    if (nCode == destSteno) {
        // A new entry. Groups left open inside the previous entry end here.
        if (GetDest() != destBody) {
            // The states of those groups are dropped down to the nearest body, and a fresh state
            // is pushed for the group now open, so its closing brace returns to the body. m_nDepth
            // is left alone: braces that were never closed still count, and mark the file as
            // damaged at its end.
            while (m_pState != &m_first && m_pState->m_nDest != destBody) {
                CRtfDictClientState* state = m_pState;
                m_pState = state->m_pPrev;
                delete state;
            }
            auto* state = new CRtfDictClientState;
            state->m_pPrev = m_pState;
            m_pState = state;
        }
        // Writes the previous entry, whose translation, flags and date came after its outline. It
        // must run before m_nStenoOffset is renewed, because a bad outline is reported with the
        // old offset.
        CommitEntry();
        m_bStenoGroup = true;
        m_strSteno.Empty();
        m_nStenoOffset = Position();
    }
    m_pState->m_nDest = nCode;
}

int CRtfDictClient::GetDest() { return m_pState ? m_pState->m_nDest : destBody; }

void CRtfDictClient::AppendBody(const char* pszText) {
    if (m_pState->m_bWrap) {
        m_pState->m_bWrap = 0;
        m_strText += "{I ";
        m_strText += pszText;
        m_strText += "}";
        return;
    }
    m_strText += pszText;
}

long CRtfDictClient::OutputText(const char* pszText, bool /*bFlag*/) {
    switch (GetDest()) {
        case destBody: AppendBody(pszText); break;
        case destCxa:
            // Once a paragraph style has put a question or answer marker into the text, the text
            // of this group is left out.
            if (m_strText.Find("{Q}") < 0 && m_strText.Find("{A}") < 0) m_strText += pszText;
            break;
        case destCxp: m_strText += pszText; break;
        case destSteno: m_strSteno += pszText; break;
        case destStyleSheet: {
            // The style number came just before as a property. Matching the name here ties the
            // number to a marker that OutputProperty later adds.
            const CString name = Trimmed(pszText);
            if (name.CompareNoCase("Normal;") == 0)
                m_nNormalStyle = m_nSheetStyle;
            else if (name.CompareNoCase("Question;") == 0)
                m_nQuestionStyle = m_nSheetStyle;
            else if (name.CompareNoCase("Answer;") == 0)
                m_nAnswerStyle = m_nSheetStyle;
            else if (name.CompareNoCase("Colloquy;") == 0)
                m_nColloquyStyle = m_nSheetStyle;
            break;
        }
        case destSystem:
            // The generator text may come in several pieces, so the whole of it is tested again
            // after each one. It decides two things for the rest of the file: whether a repeated
            // outline replaces the earlier entry, and whether CommitEntry reads flags out of the
            // punctuation.
            m_strSystem += pszText;
            if (m_strSystem.Find("Brevis RTF") >= 0) m_nDupAction = dupReplace;
            m_bTessalyRtf = IsOwnSystem(m_strSystem) ? 1 : 0;
            break;
        case destFlags: m_strFlags += pszText; break;
        default: break;
    }
    if (m_bFailed) return errDatabase;
    if (m_statusDlg.IsCancelled()) return errCancelled;
    return 0;
}

long CRtfDictClient::OutputSpecialChar(int nCode) {
    // Special characters are text of the entry: its body and its punctuation groups.
    const int dest = GetDest();
    if (dest != destBody && dest != destCxp) return 0;
    // The translation holds these as plain characters: a tab becomes ">" and a hard space "_".
    switch (nCode) {
        case chDash: m_strText += "-"; break;
        case chSpace: m_strText += " "; break;
        case chDoubleQuote: m_strText += "\""; break;
        case chQuote: m_strText += "'"; break;
        case chHardSpace: m_strText += "_"; break;
        case chTab: m_strText += ">"; break;
        default: break;
    }
    return 0;
}

long CRtfDictClient::OutputSpecialControl(int nCode) {
    // A paragraph end is stored as "<" and a deleted space as "~"; outside the body both are
    // dropped. ctlOther adds nothing.
    if (GetDest() != destBody) return 0;
    if (nCode == ctlPar)
        m_strText += "<";
    else if (nCode == ctlDeleteSpace)
        m_strText += "~";
    return 0;
}

long CRtfDictClient::OutputProperty(int nCode, int nValue) {
    const int dest = GetDest();
    switch (nCode) {
        case propYear:
        case propMonth:
        case propDay:
        case propDay2:
            // The same words also date other groups, such as the creation time, and must not
            // change the entry's date there.
            if (dest != destEntryDate) break;
            if (nCode == propYear)
                m_nYear = nValue;
            else if (nCode == propMonth)
                m_nMonth = nValue;
            else
                m_nDay = nValue;
            break;
        case propStyle:
            if (dest == destStyleSheet) {
                // Inside the style sheet the number belongs to the style whose name follows.
                m_nSheetStyle = nValue;
            } else if (dest == destBody) {
                const char* marker = nValue == m_nQuestionStyle  ? "{Q}"
                                     : nValue == m_nAnswerStyle  ? "{A}"
                                     : nValue == m_nColloquyStyle ? "{C}"
                                                                  : nullptr;
                if (marker == nullptr) break;
                // The marker takes the place of a paragraph end just before it: "yes<" followed by
                // the answer style becomes "yes{A}".
                if (!m_strText.IsEmpty() && m_strText[m_strText.GetLength() - 1] == '<')
                    m_strText.Truncate(m_strText.GetLength() - 1);
                m_strText += marker;
            }
            break;
        case propDeleteSpace:
            // Before any text the word joins the entry to what precedes it (U, suffix); after text
            // it joins it to what follows (P, prefix). A second one before the text gives P, as U
            // is there already.
            if (m_strText.IsEmpty() && m_strFlags.Find('U') < 0)
                m_strFlags += "U";
            else
                m_strFlags += "P";
            break;
        case propFingerSpell: m_strFlags += "A"; break;
        case propInclude: m_pState->m_bWrap = 1; break;
        default: break;
    }
    return 0;
}

// Takes the "?" out of ",?": "well,?" and "well,? yes" lose it, while in "well,?yes" it turns into
// a space, giving "well, yes". The loop runs backwards, so a deletion does not shift characters
// still to be looked at, and stops at 1 because it reads the character before.
void CRtfDictClient::CleanCommaQuestion() {
    for (int i = m_strText.GetLength() - 1; i > 0; --i) {
        if (m_strText[i] != '?' || m_strText[i - 1] != ',') continue;
        if (i == m_strText.GetLength() - 1 || CStringRules::IsWhitespace(m_strText[i + 1]))
            m_strText.Delete(i);
        else
            m_strText.SetAt(i, ' ');
    }
}

CTime32 CRtfDictClient::PendingDate() const {
    // 0 means that the file gave no such part. With no part at all the entry takes the import
    // time; a missing part comes from the import date, so a lone year 1999 read on 5 March gives 5
    // March 1999.
    if (m_nYear == 0 && m_nMonth == 0 && m_nDay == 0) return m_entryDate;
    const int y = m_nYear ? m_nYear : m_importTime.GetYear();
    const int m = m_nMonth ? m_nMonth : m_importTime.GetMonth();
    const int d = m_nDay ? m_nDay : m_importTime.GetDay();
    // A day that the calendar or the dictionary's dates cannot hold: the entry has no date of its own.
    if (y < 1970 || y > 2037 || m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m)) return m_entryDate;
    const CTime32 date(static_cast<unsigned long>(y), static_cast<unsigned long>(m), static_cast<unsigned long>(d), 0, 0,
                       0, -1);
    return date.GetTime() == -1 ? m_entryDate : date;
}

void CRtfDictClient::PumpWhenShown() {
    // Events are handled when the window shows a new count, not for each entry. Without a window
    // there is nothing to let through.
    if (!m_statusDlg.GetSafeHwnd() || m_statusDlg.GetShownCount() == m_nShownCount) return;
    m_nShownCount = m_statusDlg.GetShownCount();
    // Lets Cancel be pressed; the window is modal, so nothing else takes input meanwhile.
    m_statusDlg.LetEventsThrough();
}

int CRtfDictClient::Add(const CSteno& steno, const CString& strText, CTranFlags flags, int nAction) {
    const int written = m_pRecord->AddEntry(steno, strText, flags, PendingDate(), nAction, 0, m_importTime);
    // 0 is a failed write. The mark stays set for the rest of the run; CommitEntry then writes
    // nothing more and the callbacks return errDatabase.
    if (written == 0) m_bFailed = true;
    return written;
}

int CRtfDictClient::AddIfNew(const CSteno& steno, const CString& strText, CTranFlags flags) {
    const int added = m_pRecord->AddEntryIfNew(steno, strText, flags, PendingDate(), 0, m_importTime);
    // Positive means added, negative that the outline is held already, and 0 that the write
    // failed; just the last is an error.
    if (added == 0) m_bFailed = true;
    return added;
}

void CRtfDictClient::AddVariant(CSteno steno, const CString& strText, CTranFlags flags) {
    // A variant can be too long although its base entry was not. It is counted and left out, and
    // the import goes on.
    if (steno.GetStrokeCount() > kMaxStrokes || strText.GetLength() > kMaxEnglish) {
        ++m_tally.nLongVariants;
        return;
    }
    const int added = AddIfNew(steno, strText, flags);
    if (added > 0) {
        ++m_tally.nVariants;
    } else if (added < 0) {
        ++m_tally.nVariantsTaken;
        Add(steno, strText, flags, dupKeep);
    }
}

// Finishes the entry held in the members: parses the outline, works out the flags, writes the
// entry and its word-ending variants, and counts each way an entry can fall out. The members are
// cleared on all paths, also when there is no entry, so text before the first steno group does not
// get into a translation.
void CRtfDictClient::CommitEntry() {
    CleanCommaQuestion();
    if (m_bStenoGroup && !m_bFailed) {
        ++m_tally.nStenoGroups;
        m_statusDlg.Step(1);
        PumpWhenShown();
        m_strSteno.Trim();  // emptied below
        // A reference to the member, so what the tally needs has to be copied before the member is
        // emptied at the end.
        const CString& outline = m_strSteno;
        CSteno& steno = m_parsed;
        int error = 0;
        if (outline.IsEmpty())
            steno.Empty();
        else
            error = steno.SetRtf(outline, m_nLayout);
        // A stroke without keys ("KAT/", "/") cannot be written: the outline is not read.
        for (int i = 0; error == 0 && i < steno.GetStrokeCount(); ++i)
            if (steno[i].IsEmpty()) error = 1;
        if (outline.IsEmpty()) {
            ++m_tally.nNoSteno;
        } else if (error != 0) {
            // The count rises for each bad outline, but the text and offset are kept for the first
            // one alone, the one the account names.
            if (m_tally.nBadSteno++ == 0) {
                m_tally.strFirstBadSteno = outline;
                m_tally.nFirstBadOffset = m_nStenoOffset;
            }
        } else if (steno.GetStrokeCount() > kMaxStrokes) {
            ++m_tally.nLongSteno;
        } else {
            m_steno = steno;
            m_tally.strLastOutline = outline;
            CTranFlags f;
            // S, G, D and R are not properties of the entry itself: they ask for its -s, -ing, -ed
            // and -er forms, made after the entry is written.
            bool s = false, g = false, d = false, r = false;
            for (int i = 0; i < m_strFlags.GetLength(); ++i) {
                switch (m_strFlags[i]) {
                    case '1': f.SetAttachNumbers(1); break;
                    case 'A': f.SetAttachLetters(1); break;
                    case 'L': f.SetDoubleLast(1); break;
                    case 'N': f.SetCapitalizeNext(1); break;
                    case 'O': f.SetOrEnding(1); break;
                    case 'P': f.SetPrefix(1); break;
                    case 'U': f.SetSuffix(1); break;
                    case 'S': s = true; break;
                    case 'G': g = true; break;
                    case 'D': d = true; break;
                    case 'R': r = true; break;
                    default: break;
                }
            }
            CString& text = m_strText;
            // This suite's own files state their flags; for other files they are read from the
            // punctuation of the text. An empty text is left out because its first and last
            // characters are looked at.
            if (!text.IsEmpty() && !m_bTessalyRtf) {
                // "1,000" and "$5" attach to numbers; a lone comma does not, though all its
                // characters are in the set.
                bool numbers = text != ",";
                for (int i = 0; numbers && i < text.GetLength(); ++i) numbers = IsIn(text[i], "0123456789./:,$%-");
                if (numbers) f.SetAttachNumbers(1);
                if (IsIn(text[0], "!,.:;?{")) f.SetSuffix(1);
                // The length before a "^" is added; the cases below index the text by it.
                const int n = text.GetLength();
                switch (text[n - 1]) {
                    case '!':
                    case ':':
                    case '?':
                        text += "^";
                        f.SetCapitalizeNext(1);
                        break;
                    case ';': text += "^"; break;
                    case '}':
                        f.SetCapitalizeNext(1);
                        f.SetPrefix(1);
                        break;
                    case '.':
                        // A lone "." becomes ".^" and capitalizes the next word. Two characters,
                        // as in "A.", stay as they are, and testing them here keeps n - 3 from
                        // going below 0. "U.S." and the listed abbreviations stay too, titles such
                        // as "Mr." also become a prefix, and other texts end a sentence: "stop."
                        // becomes "stop.^".
                        if (n == 1) {
                            text += "^";
                            f.SetCapitalizeNext(1);
                        } else if (n == 2) {
                        } else if (text[n - 3] == '.' ||
                                   ContainsAny(text, {"a.m.", "p.m.", "Inc.", "Nos.", "Jr.", "Sr.", "et ", "Mt.",
                                                      "etc.", "vs.", "Co..", "Ltd.", "Corp.", "St."})) {
                        } else if (ContainsAny(text, {"Mr.", "Mrs.", "Ms.", "Dr.", "Drs."})) {
                            text += "^";
                            f.SetCapitalizeNext(1);
                            f.SetPrefix(1);
                        } else {
                            text += "^";
                            f.SetCapitalizeNext(1);
                        }
                        break;
                    default: break;
                }
            }
            m_tally.strLastText = text;
            // Measured after the marks above were added. A text that is too long is dropped
            // together with its variants.
            if (text.GetLength() > kMaxEnglish) {
                ++m_tally.nLongText;
            } else {
                // Written at once unless the outline is held already (the file repeats it): the
                // dictionary's own outline index tells.
                const int added = AddIfNew(steno, text, f);
                bool written = added > 0;
                if (added < 0) {
                    // The file repeats an outline: the earlier entry decides what happens.
                    bool write = true;
                    CString earlier;
                    // The search may switch the recordset to another index, so the name is kept
                    // and the index set back if it changed.
                    const CString index = m_pRecord->GetCurrentIndex();
                    if (m_pRecord->FindSteno(steno) == srchExact) earlier = m_pRecord->GetEnglish();
                    if (index.CompareNoCase(m_pRecord->GetCurrentIndex()) != 0) m_pRecord->SetCurrentIndex(index);
                    // The earlier text may itself be a conflict that already lists this
                    // translation; that counts as a repeat too. It still goes through Add.
                    if (earlier == text || CStringRules::FindConflictTextExact(earlier, text)) {
                        ++m_tally.nRepeats;
                    } else if (m_nDupAction == dupConflict &&
                               CStringRules::AddStringToConflict(earlier, text).GetLength() > kMaxEnglish) {
                        ++m_tally.nLongConflict;
                        write = false;
                    } else {
                        ++m_tally.nConflicts;
                    }
                    if (write) written = Add(steno, text, f, m_nDupAction) != 0;
                } else {
                    ++m_tally.nEntries;
                }
                // Variants are made just for an entry that was written.
                if (written) {
                    if (s) {
                        CTranFlags g0 = f;
                        g0.Remove(CTranFlags(CTranFlags::flagAttachNumbers | CTranFlags::flagAttachLetters |
                                             CTranFlags::flagDoubleLast));
                        const CString plural = m_rules.AddSuffix(f, text, CTranFlags(), "s");
                        // An outline without the D tag gets a form with the S tag, and one for
                        // which GetLastT is false a form with the Z tag. With neither condition in
                        // the way both are written, with the same plural text.
                        if (!steno.GetTagD()) {
                            CSteno withS = steno;
                            withS.SetTagS(1);
                            CTranFlags fs = g0;
                            if (!steno.GetLastT()) fs.SetOrEnding(0);
                            AddVariant(withS, plural, fs);
                        }
                        if (!steno.GetLastT()) {
                            CSteno withZ = steno;
                            withZ.SetTagZ(1);
                            CTranFlags fz = g0;
                            fz.SetOrEnding(0);
                            AddVariant(withZ, plural, fz);
                        }
                    }
                    CTranFlags fv = f;
                    // The suffix rules below still get the entry's full flags in f; fv is the
                    // reduced set that the finished variants carry.
                    fv.Remove(CTranFlags(CTranFlags::flagOrEnding | CTranFlags::flagAttachNumbers |
                                         CTranFlags::flagAttachLetters | CTranFlags::flagDoubleLast));
                    if (g) {
                        // Each variant starts from a fresh copy of the outline, so with the flags
                        // "GD" the -ed form does not carry the G tag as well.
                        CSteno v = steno;
                        v.SetTagG(1);
                        AddVariant(v, m_rules.AddSuffix(f, text, CTranFlags(), "ing"), fv);
                    }
                    if (d) {
                        CSteno v = steno;
                        v.SetTagD(1);
                        AddVariant(v, m_rules.AddSuffix(f, text, CTranFlags(), "ed"), fv);
                    }
                    if (r) {
                        CSteno v = steno;
                        v.SetTagR(1);
                        AddVariant(v, m_rules.AddSuffix(f, text, CTranFlags(), "er"), fv);
                    }
                }
            }
        }
    }
    m_bStenoGroup = false;
    m_strSteno.Empty();
    m_strFlags.Empty();
    m_strText.Empty();
    // The date is reset last, because the entry and its variants all take it from PendingDate.
    // Zeros stand for parts not given.
    m_entryDate = m_importTime;
    m_nYear = m_nMonth = m_nDay = 0;
}
