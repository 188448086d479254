/*
 * Checks spelling, spacing and doubled words with the SSCE engine and shows the prompts for
 * corrections and options. Each checker opens its own engine session, applies the saved options,
 * opens or creates the lexicons in the user folder and then puts itself at the head of a list of
 * live checkers. LookupWord uses the head of that list, or a shared, mutex-guarded session when no
 * checker is alive. The prompts are run by a host object and read back once it returns. Spacing
 * checks are pure text work and need no session, while everything that asks the engine first tests
 * that the session id is not negative.
 */
#include "spell/SpellChecker.h"

#include "settings/TessalyData.h"
#include "spell/SpellEngine.h"
#include "spell/SpellPrompts.h"

#include "afx/path.h"
#include "afx/profile.h"
#include "afx/registry.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Each name starts with a backslash because it is appended straight to the user folder. Positions
// matter: kUserLexicon and kIgnoreLexicon index this table, m_tableLexIds runs parallel to it, and
// EditLexicons shows its first entries, so reordering changes which file gets added words and
// which is cleared.
const char* const CSpellChecker::kLexiconNames[kLexiconFiles] = {
    "\\ssceam.tlx", "\\correct.tlx", "\\user.tlx",    "\\ignore.tlx",  "\\sscele.tlx",  "\\ssceme.tlx",
    "\\medical.tlx", "\\ssceam2.clx", "\\sscele2.clx", "\\ssceme2.clx", "\\medical.clx"};

namespace {

constexpr const char* kSection = "SpellChecker";
// Compared for equality with the debug mode, not tested as a bit: 8 shows the messages, 12 does
// not.
constexpr DWORD kDebugLexicons = 8;

// Ties a profile entry and its default to an engine option. SetOptions pairs the rows with form
// fields by position, so a new row also needs a pointer at the same place in its switches array.
struct OptionRow {
    const char* name;
    int nDefault;
    SSCE_U32 option;
};

// The engine options in the order they are applied.
const OptionRow kOptions[] = {
    {"CaseSensitive", 1, SSCE_CASE_SENSITIVE_OPT},
    {"IgnoreAllCapsWords", 0, SSCE_IGNORE_ALL_CAPS_WORD_OPT},
    {"IgnoreCappedWords", 0, SSCE_IGNORE_CAPPED_WORD_OPT},
    {"IgnoreMixedCase", 0, SSCE_IGNORE_MIXED_CASE_OPT},
    {"IgnoreMixedDigits", 1, SSCE_IGNORE_MIXED_DIGITS_OPT},
    {"PhoneticSuggestions", 0, SSCE_PHONETIC_SUGGESTIONS_OPT},
    {"ReportDoubledWord", 1, SSCE_REPORT_DOUBLED_WORD_OPT},
    {"SplitWords", 1, SSCE_SPLIT_WORDS_OPT},
    {"TypographicalSuggestions", 1, SSCE_TYPOGRAPHICAL_SUGGESTIONS_OPT},
};

int ProfileInt(const char* entry, int nDefault) {
    return static_cast<int>(AfxGetAppProfile()->GetProfileInt(kSection, entry, nDefault));
}

// Any non-zero profile number turns an option on. Auto-correct and suggestion depth take no
// session id, so setting them here affects the engine as a whole, other open sessions included.
// The depth is forced into 0 to 100: a stored 120 becomes 100 and -5 becomes 0.
void ApplyProfileOptions(SSCE_S16 sid) {
    for (const OptionRow& row : kOptions) SSCE_SetOption(sid, row.option, ProfileInt(row.name, row.nDefault) ? 1 : 0);
    SSCE_SetAutoCorrect(static_cast<SSCE_S16>(ProfileInt("AutoCorrect", 1) ? 1 : 0));
    SSCE_SetMinSuggestDepth(static_cast<SSCE_S16>(std::clamp(ProfileInt("MinSuggestDepth", 50), 0, 100)));
}

// Removes the marks everywhere, not just at the ends: "U.S.A." becomes "USA" and "3:30" becomes
// "330".
CString StripPunctuation(CString word) {
    for (char c : {'.', '?', '!', ',', ':', ';'}) word.Remove(c);
    return word;
}

// Older checkers hang behind it through m_pPrevActive, newest first.
CSpellChecker* g_pActive = nullptr;  // the checker constructed last that is still alive

// The shared look-up session: existing lexicon files only, opened read as they are.
struct LookupSession {
    // Get and Close do not lock by themselves. The caller takes this mutex and keeps it for as
    // long as it uses the session id, or another thread could close the session in between.
    std::mutex mutex;
    SSCE_S16 sid = -1;
    CString userDir;
    bool opened[CSpellChecker::kLexiconFiles] = {};
    // The user folder and the missing lexicons are looked at again when this process changed
    // the settings, a checker created lexicons, or a second passed (changes by other programs):
    // not on every look-up, which would read the settings and stat files each time.
    unsigned long settingsSeen = 0;
    bool stale = true;
    std::chrono::steady_clock::time_point lastCheck;

    void Close() {
        if (sid >= 0) SSCE_CloseSession(sid);
        sid = -1;
        stale = true;
        std::fill(std::begin(opened), std::end(opened), false);
    }
    // Returns the session id, or a negative code when the engine gives no session; in that case
    // sid stays negative and the next call tries again. The quick way out needs all four
    // conditions: an open session, no stale mark, an unchanged settings count and a last check
    // less than a second ago.
    SSCE_S16 Get() {
        const unsigned long settings = AfxRegGetChangeCount();
        const auto now = std::chrono::steady_clock::now();
        if (sid >= 0 && !stale && settings == settingsSeen && now - lastCheck < std::chrono::seconds(1)) return sid;
        // Noted before the settings are read, so a change made during the read still differs from
        // this count on the next call.
        settingsSeen = settings;
        lastCheck = now;
        CString dir = CTessalyData(KEY_READ).GetUserDir();
        // The open lexicons belong to the old folder, so the whole session goes. Close sets stale,
        // which is why stale is cleared only after it.
        if (sid >= 0 && dir != userDir) Close();
        stale = false;
        if (sid < 0) {
            sid = SSCE_OpenSession();
            if (sid < 0) return sid;
            userDir = dir;
            // Options are applied just once per session, when it opens, not on each refresh.
            ApplyProfileOptions(sid);
        }
        // Lexicons that a checker created since are picked up now.
        for (int i = 0; i < CSpellChecker::kLexiconFiles; ++i) {
            if (opened[i]) continue;
            CString path = userDir + CSpellChecker::kLexiconNames[i];
            // A file that cannot be opened keeps its false flag and is tried again at the next
            // refresh. Nothing is created here; that is left to the checkers.
            if (SSCE_OpenLex(sid, path, 0) >= 0) opened[i] = true;
        }
        return sid;
    }
};

// Allocated once and never deleted, so no destructor runs at program exit and late look-ups still
// find the mutex alive. The static's initialization is itself thread-safe.
LookupSession& Lookup() {
    static LookupSession* s = new LookupSession;
    return *s;
}

}  // namespace

// ---- construction --------------------------------------------------------------------------------

CSpellChecker::CSpellChecker() {
    // Fields get usable defaults before the engine is asked for anything, because the constructor
    // returns early when no session opens. Such a checker has no lexicons, is not entered in the
    // active list, and answers checks with -1.
    CTessalyData data(KEY_READ | KEY_WRITE);
    m_pPrevActive = nullptr;
    std::fill(std::begin(m_szReplacement), std::end(m_szReplacement), '\0');
    std::fill(std::begin(m_lexIds), std::end(m_lexIds), static_cast<short>(-1));
    std::fill(std::begin(m_tableLexIds), std::end(m_tableLexIds), static_cast<short>(-1));
    m_bReportSpaceErrors = 0;
    m_bReportDoubleQorA = 1;
    m_bReportMissingPunc = 1;
    m_nStartingPuncPage = 3;
    m_bConfirm = 0;

    // Takes no session id and so acts on the engine as a whole; it runs before this checker's
    // session is opened.
    ClearOtherLexicons();
    m_nRememberPosition = 0;
    m_nLexCount = 0;

    m_nSessionId = SSCE_OpenSession();
    m_nUserLexId = -1;
    m_nIgnoreLexId = -1;
    if (m_nSessionId < 0) return;

    ApplyProfileOptions(m_nSessionId);
    m_bReportSpaceErrors = ProfileInt("ReportSpaceErrors", 0);
    m_bReportDoubleQorA = ProfileInt("ReportDoubleQorA", 1);
    m_bReportMissingPunc = ProfileInt("ReportMissingPunc", 1);
    m_nStartingPuncPage = ProfileInt("StartingPuncPage", 3);
    m_bConfirm = ProfileInt("Confirm", 0);

    const CString userDir = data.GetUserDir();
    AfxCreateFolders(userDir, 0700);  // a fresh installation has no user folder yet
    const bool debug = data.GetDebugMode() == kDebugLexicons;
    for (int i = 0; i < kLexiconFiles; ++i) {
        CString path = userDir + kLexiconNames[i];
        SSCE_S16 id = SSCE_OpenLex(m_nSessionId, path, 0);
        if (debug) {
            CString msg;
            msg.Format("Opening lexicon: %s\nCode: %d", path.GetString(), static_cast<int>(id));
            AfxMessageBox(msg);
        }
        // Creates a lexicon only when the file is missing. Any other error leaves the existing
        // file alone, and the lexicon is skipped below.
        if (id == SSCE_FILE_NOT_FOUND_ERR) id = SSCE_CreateLex(m_nSessionId, path, SSCE_AMER_ENGLISH_LANG);
        if (id < 0 || m_nLexCount >= kMaxLexicons) continue;
        if (i == kUserLexicon) m_nUserLexId = id;
        // Clearing it on opening means that words ignored through an earlier checker are not
        // accepted by this one.
        if (i == kIgnoreLexicon) {
            m_nIgnoreLexId = id;
            SSCE_ClearLex(m_nSessionId, id);
        }
        // The two arrays differ once a lexicon fails. If entry 1 cannot be opened, m_lexIds[1]
        // holds the id of entry 2, while m_tableLexIds[1] stays -1. The packed array serves
        // closing, the table array serves EditLexicons.
        m_tableLexIds[i] = id;
        m_lexIds[m_nLexCount++] = id;
    }
    {
        // The shared look-up session opens the lexicons created here on its next look-up.
        LookupSession& l = Lookup();
        // The inner block releases the lock as soon as the mark is set.
        std::lock_guard lock(l.mutex);
        l.stale = true;
    }
    // Reached only with an open session, so every checker is linked in ready to answer look-ups.
    m_pPrevActive = g_pActive;
    g_pActive = this;
}

CSpellChecker::~CSpellChecker() {
    // Walks the links themselves instead of the objects, so the head and the middle of the list
    // are handled alike and checkers may be destroyed in any order. With A, B and C built in turn,
    // deleting B makes C point to A, and deleting C then makes A active. A checker that never got
    // a session is not found, and the walk ends at null.
    for (CSpellChecker** pp = &g_pActive; *pp; pp = &(*pp)->m_pPrevActive) {
        if (*pp == this) {
            *pp = m_pPrevActive;
            break;
        }
    }
    // Lexicons are closed while their session still exists. Without a session the count is 0, so
    // no call is made with a bad id.
    for (int i = 0; i < m_nLexCount; ++i) SSCE_CloseLex(m_nSessionId, m_lexIds[i]);
    if (m_nSessionId >= 0) SSCE_CloseSession(m_nSessionId);
    m_nSessionId = -1;
}

void CSpellChecker::ClearOtherLexicons() {
    SSCE_SetUserLexFiles("");
    SSCE_SetMainLexFiles("");
}

// ---- checks --------------------------------------------------------------------------------------

int CSpellChecker::CheckWord(CString word, CString& replacement) {
    if (m_nSessionId < 0) return -1;
    // Keeps the replacement of an earlier word from showing up when the engine writes none. The
    // last byte is set to zero after the call so that the text ends inside the buffer even if the
    // engine filled it.
    m_szReplacement[0] = '\0';
    SSCE_S16 rc = SSCE_CheckWord(m_nSessionId, word, m_szReplacement, kReplacementSize);
    m_szReplacement[kReplacementSize - 1] = '\0';
    replacement = m_szReplacement;
    return rc;
}

int CSpellChecker::CheckWord(CString word, CString& replacement, int strip) {
    if (strip) word = StripPunctuation(word);
    return CheckWord(word, replacement);
}

// Does nothing, and reports nothing, when the user lexicon could not be opened. Ignore behaves the
// same way with its own lexicon, whose words last only until a new checker clears it.
void CSpellChecker::Add(CString word) {
    if (m_nSessionId >= 0 && m_nUserLexId >= 0)
        SSCE_AddToLex(m_nSessionId, m_nUserLexId, word, SSCE_IGNORE_ACTION, nullptr);
}

void CSpellChecker::Ignore(CString word) {
    if (m_nSessionId >= 0 && m_nIgnoreLexId >= 0)
        SSCE_AddToLex(m_nSessionId, m_nIgnoreLexId, word, SSCE_IGNORE_ACTION, nullptr);
}

// Fills pOut, which must have room for nMax strings, and returns how many were set. No session, no
// room and an engine error all give 0, so a caller cannot tell them from a word without
// suggestions.
int CSpellChecker::SuggestSpelling(CString word, CString* pOut, int nMax) {
    if (m_nSessionId < 0 || !pOut || nMax <= 0) return 0;
    // The cap keeps nMax within the 16-bit count passed to the engine and the buffer at 30 * 1000
    // = 30000 bytes.
    nMax = std::min(nMax, 1000);
    SSCE_S16 depth = SSCE_GetMinSuggestDepth();
    const SSCE_S32 bufSize = 30 * nMax;
    // Allows 30 bytes per suggestion on average, so 15 suggestions get 450. The extra byte is not
    // announced to the engine and stays zero.
    std::vector<char> buf(static_cast<std::size_t>(bufSize) + 1, '\0');
    std::vector<SSCE_S16> scores(static_cast<std::size_t>(nMax), 0);
    SSCE_S16 n = SSCE_Suggest(m_nSessionId, word, depth, buf.data(), bufSize, scores.data(), static_cast<SSCE_S16>(nMax));
    if (n < 0) return 0;
    int taken = 0;
    SSCE_S32 at = 0;
    // Suggestions lie one after another, each ended by a zero: for "cat\0cart\0" the first starts
    // at 0 with length 3, the next at 0 + 3 + 1 = 4. While the loop runs taken equals i, so the
    // test against nMax also keeps scores[i] in range. The first score that is not positive ends
    // the list.
    for (int i = 0; i < n && taken < nMax && at < bufSize; ++i) {
        if (scores[i] <= 0) break;
        const char* s = buf.data() + at;
        SSCE_S32 len = 0;
        while (at + len < bufSize && s[len] != '\0') ++len;
        pOut[taken++] = CString(s, len);
        at += len + 1;
    }
    return taken;
}

// With a live checker the word is judged by that checker's lexicons, ignored words and options,
// and its m_szReplacement is overwritten. Otherwise the shared session answers. The suggested
// replacement is dropped either way; only the code is returned, or -1 when no session is to be
// had.
int CSpellChecker::LookupWord(const CString& word, int strip) {
    CString w = strip ? StripPunctuation(word) : word;
    if (g_pActive && g_pActive->m_nSessionId >= 0) {
        CString replacement;
        return g_pActive->CheckWord(w, replacement);
    }
    LookupSession& l = Lookup();
    // Held until the engine has answered, so CloseLookupSession cannot end the session during the
    // check.
    std::lock_guard lock(l.mutex);
    SSCE_S16 sid = l.Get();
    if (sid < 0) return -1;
    char repl[kReplacementSize] = {};
    return SSCE_CheckWord(sid, w, repl, kReplacementSize);
}

// Not final: the next look-up without an active checker opens the session again.
void CSpellChecker::CloseLookupSession() {
    LookupSession& l = Lookup();
    std::lock_guard lock(l.mutex);
    l.Close();
}

// ---- prompts -------------------------------------------------------------------------------------

namespace {

// Returns the action picked in the prompt, or -1 when it ended without a choice. On a choice the
// remember answer is reset to 0; otherwise it takes the prompt's value. Both callers pass
// m_nRememberPosition for it, so the answer can be read from the checker afterwards.
int RunSuggestion(CSpellChecker* checker, CString word, CString& replacement, CString* pSuggestions, int nCount,
                  int bNoLexiconChanges, int bAllowRemember, BOOL bModeless, int& rememberAnswer) {
    // Declared outside the if block because pSuggestions may point to it until the prompt has been
    // run.
    CString found[15];
    if (nCount == 0 || !pSuggestions) {
        nCount = checker->SuggestSpelling(word, found, 15);
        pSuggestions = found;
    }
    auto dlg = std::make_unique<CCorrectSpellingPrompt>(nullptr);
    dlg->SetSuggestions(pSuggestions, nCount);
    dlg->SetWord(word);
    dlg->SetNoLexiconChanges(bNoLexiconChanges);
    dlg->SetAllowRemember(bAllowRemember);
    dlg->SetChecker(checker);
    // Emptied beforehand, so after -1 the caller finds no text left from an earlier word.
    replacement.Empty();
    // The end code is read right after this call in both modes, so the host must not return from a
    // modeless run before the user has finished.
    AfxGetSpellPromptHost()->RunSpelling(*dlg, bModeless);
    if (dlg->GetEndCode() == CCorrectSpellingPrompt::kEndChoice) {
        replacement = dlg->GetReplacement();
        rememberAnswer = 0;
        return dlg->GetAction();
    }
    rememberAnswer = dlg->GetRememberPosition();
    return -1;
}

}  // namespace

int CSpellChecker::ShowSuggestionDlg(CString word, CString& replacement, CString* pSuggestions, int nCount,
                                     int bNoLexiconChanges, int bAllowRemember) {
    return RunSuggestion(this, word, replacement, pSuggestions, nCount, bNoLexiconChanges, bAllowRemember, FALSE,
                         m_nRememberPosition);
}

int CSpellChecker::ShowModelessSuggestionDlg(CString word, CString& replacement, CString* pSuggestions, int nCount,
                                             int bNoLexiconChanges, int bAllowRemember) {
    return RunSuggestion(this, word, replacement, pSuggestions, nCount, bNoLexiconChanges, bAllowRemember, TRUE,
                         m_nRememberPosition);
}

namespace {

// strNew goes in as the proposed spacing and comes back as the prompt's text whatever the end code
// is, so callers have to look at the code before using it. RunPunctuation treats its text the same
// way.
int RunSpacing(CString strOld, CString& strNew, BOOL bModeless) {
    auto dlg = std::make_unique<CCorrectSpacingPrompt>(nullptr);
    dlg->SetTexts(strOld, strNew);
    AfxGetSpellPromptHost()->RunSpacing(*dlg, bModeless);
    strNew = dlg->GetNewSpacing();
    return dlg->GetEndCode();
}

int RunPunctuation(CString& strText, BOOL bModeless) {
    auto dlg = std::make_unique<CPunctuationPrompt>(nullptr);
    dlg->SetText(strText);
    AfxGetSpellPromptHost()->RunPunctuation(*dlg, bModeless);
    strText = dlg->GetText();
    return dlg->GetEndCode();
}

}  // namespace

int CSpellChecker::ShowSpacingDlg(CString strOld, CString& strNew) { return RunSpacing(strOld, strNew, FALSE); }
int CSpellChecker::ShowModelessSpacingDlg(CString strOld, CString& strNew) { return RunSpacing(strOld, strNew, TRUE); }
int CSpellChecker::ShowPunctuationDlg(CString& strText) { return RunPunctuation(strText, FALSE); }
int CSpellChecker::ShowModelessPunctuationDlg(CString& strText) { return RunPunctuation(strText, TRUE); }

// ---- spacing and doubled words -------------------------------------------------------------------

int CSpellChecker::CheckSpace(CString strSpacing, CString& strCorrected, CString strPrevWord, CString strNextWord) {
    CString prevUpper = strPrevWord;
    prevUpper.MakeUpper();
    const int len = strSpacing.GetLength();
    auto hasFigure = [](const CString& s) { return s.FindOneOf("0123456789") >= 0; };

    int wanted = 1;          // spaces wanted after the last mark
    int allowed = 1;         // most spaces allowed in a row
    int run = 0;             // current run of spaces
    int sentenceEndPos = 0;  // last sentence-ending mark that had spaces in front of it
    bool sentenceEnd = false;
    bool waived = false;

    for (int i = 0; i < len; ++i) {
        const char c = strSpacing.GetAt(i);
        waived = false;
        // The caret counts as a space in a run.
        if (c == ' ' || c == '^') {
            ++run;
            CString copy = strSpacing;
            // Two spaces after a sentence end show that a space in front of the mark is surplus.
            // After an ordinary word " .  " has its mark at position 1, so the space at 0 goes and
            // ".  " is returned.
            if (run > 1 && sentenceEndPos > 0) {
                for (int j = sentenceEndPos - 1; j >= 0 && copy.GetAt(j) == ' '; --j) copy.Delete(j);
            }
            // The copy may already be shorter than the original, hence the test of i against its
            // length.
            if (run > allowed && i < copy.GetLength()) copy.Delete(i);
            if (copy.GetLength() < len) {
                strCorrected = copy;
                return 0;
            }
            continue;
        }
        bool keepsSentenceEnd = false;
        switch (c) {
        case '!':
        case '?':
            wanted = allowed = 2;
            if (run > 0) sentenceEndPos = i;
            sentenceEnd = keepsSentenceEnd = true;
            break;
        case '.': {
            // A period does not end the sentence after a single letter, after a title such as
            // "Dr", or next to figures as in "No. 5" and "3.5". It then needs no space and allows
            // one. After another word such as "done" it wants two, so "." is corrected to ".  ".
            const bool notEnd = strPrevWord.GetLength() == 1 ||
                                CString("CORP ESQ DR JR INC MR MRS MS SR").Find(prevUpper) >= 0 ||
                                (hasFigure(strNextWord) && (prevUpper == "NO" || hasFigure(strPrevWord) || strSpacing == " ."));
            if (notEnd) {
                wanted = 0;
                allowed = 1;
            } else {
                wanted = allowed = 2;
                if (run > 0) sentenceEndPos = i;
            }
            sentenceEnd = keepsSentenceEnd = true;
            break;
        }
        // A quote mark right after a sentence end takes over its two spaces, so ."  is complete
        // with both. Elsewhere it may stand without a space.
        case '"':
            allowed = sentenceEnd ? 2 : 1;
            wanted = sentenceEnd ? 2 : 0;
            break;
        case ',':
            wanted = allowed = 1;
            // A comma after a digit may be part of a number such as 1,000, so no space is
            // demanded.
            waived = !strPrevWord.IsEmpty() && AfxIsAsciiDigit(strPrevWord.GetAt(strPrevWord.GetLength() - 1));
            break;
        case '-':
            wanted = allowed = 1;
            // A single hyphen joins words and needs no space; after two in a row one is wanted, so
            // "--" becomes "-- ".
            waived = !(i > 0 && strSpacing.GetAt(i - 1) == '-');
            break;
        case ':':
            wanted = allowed = 2;
            break;
        default:
            wanted = allowed = 1;
            waived = true;
            break;
        }
        // Spaces are counted afresh after each mark, so after the loop run holds just those at the
        // end.
        run = 0;
        if (!keepsSentenceEnd) sentenceEnd = false;
    }

    strCorrected = strSpacing;
    int result = 1;
    // The waiver is cleared for every character, so it counts only if the waiving mark is the last
    // one.
    if (run < wanted && !waived) {
        strCorrected += CString(' ', wanted - run);
        result = 0;
    }
    // One pass is not enough for longer runs: ",,," becomes ",," and only the second pass gives
    // ",".
    while (strCorrected.Find(",,") >= 0) {
        strCorrected.Replace(",,", ",");
        result = 0;
    }
    return result;
}

// The separator must be exactly one space, so words parted by punctuation or a wider gap are not
// reported. Case is ignored: "The the" is reported. Without a session the option reads as off and
// the result is 0.
int CSpellChecker::ShouldReportDoubled(CString word, CString strPrevWord, CString strSeparator) {
    return GetReportDoubled() && strSeparator == " " && word.CompareNoCase(strPrevWord) == 0 && !IsDoubledException(word)
               ? 1
               : 0;
}

// Tests the second word of the pair and minds its case: "That that" is let through, "that That" is
// reported.
int CSpellChecker::IsDoubledException(CString word) { return word == "that" ? 1 : 0; }

// ---- lexicons and options ------------------------------------------------------------------------

void CSpellChecker::EditLexicons(CWnd* pParent) {
    short ids[CLexiconEditor::kLexicons];
    CString names[CLexiconEditor::kLexicons];
    for (int i = 0; i < CLexiconEditor::kLexicons; ++i) {
        // Drops the leading backslash, so the editor shows plain file names.
        names[i] = CString(kLexiconNames[i]).Mid(1);
        ids[i] = m_tableLexIds[i];  // each name with its own lexicon, also when one failed to open
    }
    CLexiconEditor editor(m_nSessionId, ids, names, pParent);
    AfxGetSpellPromptHost()->RunLexicons(editor);
}

namespace {
// Only the value 1 counts as on, so a missing session or an error code from the engine reads as
// off.
int OptionOn(short sid, SSCE_U32 opt) { return sid >= 0 && SSCE_GetOption(sid, opt) == 1 ? 1 : 0; }
}  // namespace

int CSpellChecker::GetCaseSensitive() { return OptionOn(m_nSessionId, SSCE_CASE_SENSITIVE_OPT); }
int CSpellChecker::GetIgnoreAllCaps() { return OptionOn(m_nSessionId, SSCE_IGNORE_ALL_CAPS_WORD_OPT); }
int CSpellChecker::GetIgnoreCapitalized() { return OptionOn(m_nSessionId, SSCE_IGNORE_CAPPED_WORD_OPT); }
int CSpellChecker::GetIgnoreMixedCase() { return OptionOn(m_nSessionId, SSCE_IGNORE_MIXED_CASE_OPT); }
int CSpellChecker::GetIgnoreNumbers() { return OptionOn(m_nSessionId, SSCE_IGNORE_MIXED_DIGITS_OPT); }
int CSpellChecker::GetPhoneticSuggestions() { return OptionOn(m_nSessionId, SSCE_PHONETIC_SUGGESTIONS_OPT); }
int CSpellChecker::GetReportDoubled() { return OptionOn(m_nSessionId, SSCE_REPORT_DOUBLED_WORD_OPT); }
int CSpellChecker::GetSuggestSplitWords() { return OptionOn(m_nSessionId, SSCE_SPLIT_WORDS_OPT); }
int CSpellChecker::GetTypographicalSuggestions() { return OptionOn(m_nSessionId, SSCE_TYPOGRAPHICAL_SUGGESTIONS_OPT); }
// The setting belongs to the engine and not to a session, so it can be read without one.
int CSpellChecker::GetbAutoCorrect() { return SSCE_GetAutoCorrect() ? 1 : 0; }

// Changes this session only and writes nothing to the profile. If SetOptions is later confirmed,
// the form starts from the engine's state and so saves the change too. SetIgnoreCapitalized works
// alike, while SetConfirm writes to the profile at once.
void CSpellChecker::SetIgnoreAllCaps(int bIgnore) {
    if (m_nSessionId >= 0) SSCE_SetOption(m_nSessionId, SSCE_IGNORE_ALL_CAPS_WORD_OPT, bIgnore ? 1 : 0);
}

void CSpellChecker::SetIgnoreCapitalized(int bIgnore) {
    if (m_nSessionId >= 0) SSCE_SetOption(m_nSessionId, SSCE_IGNORE_CAPPED_WORD_OPT, bIgnore ? 1 : 0);
}

void CSpellChecker::SetConfirm(int bConfirm) {
    m_bConfirm = bConfirm;
    AfxGetAppProfile()->WriteProfileInt(kSection, "Confirm", bConfirm);
}

// Fills the form, runs it, and on OK applies the values to the engine first and saves them second.
// Any other answer returns before anything is changed.
void CSpellChecker::SetOptions(CWnd* pParent) {
    CSpellOptionsForm form(pParent);
    const bool engine = m_nSessionId >= 0;
    // Without a session the form starts from the saved values, so that nothing is lost.
    auto current = [&](const OptionRow& row) {
        return engine ? OptionOn(m_nSessionId, row.option) : (ProfileInt(row.name, row.nDefault) ? 1 : 0);
    };
    // Must follow the order of kOptions entry by entry, since the loops use one index for both.
    // Swapping two pointers would store one switch under the other's name.
    int* const switches[] = {&form.m_bCaseSensitive, &form.m_bIgnoreAllCaps, &form.m_bIgnoreCapitalized,
                             &form.m_bIgnoreMixedCase, &form.m_bIgnoreNumbers, &form.m_bPhonetic,
                             &form.m_bReportDoubled, &form.m_bSplitWords, &form.m_bTypographical};
    for (std::size_t i = 0; i < std::size(kOptions); ++i) *switches[i] = current(kOptions[i]);
    form.m_bAutoCorrect = GetbAutoCorrect();
    form.m_nMinSuggestDepth = SSCE_GetMinSuggestDepth();
    form.m_bReportSpacing = ProfileInt("ReportSpaceErrors", 0);
    form.m_bReportDoubleQorA = ProfileInt("ReportDoubleQorA", 1);
    form.m_bReportMissingPunc = ProfileInt("ReportMissingPunc", 1);
    form.m_nStartingPage = ProfileInt("StartingPuncPage", 3);
    form.m_bConfirm = ProfileInt("Confirm", 0);

    if (AfxGetSpellPromptHost()->RunOptions(form) != IDOK) return;

    SSCE_SetAutoCorrect(static_cast<SSCE_S16>(form.m_bAutoCorrect ? 1 : 0));
    for (std::size_t i = 0; i < std::size(kOptions); ++i)
        if (engine) SSCE_SetOption(m_nSessionId, kOptions[i].option, *switches[i] ? 1 : 0);
    SSCE_SetMinSuggestDepth(static_cast<SSCE_S16>(std::clamp(form.m_nMinSuggestDepth, 0, 100)));

    CAppProfile* profile = AfxGetAppProfile();
    // With a session the profile receives what the engine reports after the change rather than
    // what was ticked, so an option the engine refused is saved as it really stands. The
    // suggestion depth below is read back too, after its clamp to 0 to 100.
    for (std::size_t i = 0; i < std::size(kOptions); ++i)
        profile->WriteProfileInt(kSection, kOptions[i].name, engine ? OptionOn(m_nSessionId, kOptions[i].option) : (*switches[i] ? 1 : 0));
    profile->WriteProfileInt(kSection, "AutoCorrect", GetbAutoCorrect());
    profile->WriteProfileInt(kSection, "ReportSpaceErrors", form.m_bReportSpacing);
    profile->WriteProfileInt(kSection, "ReportDoubleQorA", form.m_bReportDoubleQorA);
    profile->WriteProfileInt(kSection, "ReportMissingPunc", form.m_bReportMissingPunc);
    profile->WriteProfileInt(kSection, "StartingPuncPage", form.m_nStartingPage);
    profile->WriteProfileInt(kSection, "MinSuggestDepth", SSCE_GetMinSuggestDepth());
    profile->WriteProfileInt(kSection, "Confirm", form.m_bConfirm);
}
