#pragma once
// The suite's spelling service: one engine session with the user's options and lexicons, word
// checks, suggestions, the user and ignore lexicons, and the proofreading prompts.
#include "afx.h"

class CWnd;

#pragma pack(push, 1)
class CSpellChecker {
public:
    // Lexicon table: files in the user folder, opened in this order.
    static constexpr int kLexiconFiles = 11;
    static const char* const kLexiconNames[kLexiconFiles];
    static constexpr int kUserLexicon = 2;
    static constexpr int kIgnoreLexicon = 3;
    static constexpr int kMaxLexicons = 32;
    static constexpr int kReplacementSize = 64;

    CSpellChecker();
    virtual ~CSpellChecker();
    CSpellChecker(const CSpellChecker&) = delete;
    CSpellChecker& operator=(const CSpellChecker&) = delete;

    // The engine's result (bit 0: misspelled), -1 without a session; the engine's replacement.
    int CheckWord(CString word, CString& replacement);
    // With strip nonzero the characters . ? ! , : ; are removed from the word first.
    int CheckWord(CString word, CString& replacement, int strip);
    void Add(CString word);
    void Ignore(CString word);
    int SuggestSpelling(CString word, CString* pOut, int nMax);

    // "Correct Spelling": 0 Replace, 1 Ignore, 2 Add, 3 Skip, 4 Replace All, -1 Quit.
    int ShowSuggestionDlg(CString word, CString& replacement, CString* pSuggestions = nullptr, int nCount = 0,
                          int bNoLexiconChanges = 0, int bAllowRemember = 0);
    int ShowModelessSuggestionDlg(CString word, CString& replacement, CString* pSuggestions = nullptr,
                                  int nCount = 0, int bNoLexiconChanges = 0, int bAllowRemember = 0);
    // "Correct Spacing": 6 Replace, 7 Skip, 2 Quit.
    int ShowSpacingDlg(CString strOldSpacing, CString& strNewSpacing);
    int ShowModelessSpacingDlg(CString strOldSpacing, CString& strNewSpacing);
    // "Insert Punctuation": 6 chosen, 7 Skip, 2 Quit.
    int ShowPunctuationDlg(CString& strText);
    int ShowModelessPunctuationDlg(CString& strText);

    // 1 when the spacing between two words is right, else 0 with one correction made.
    int CheckSpace(CString strSpacing, CString& strCorrected, CString strPrevWord, CString strNextWord);
    int ShouldReportDoubled(CString word, CString strPrevWord, CString strSeparator);
    int IsDoubledException(CString word);

    void EditLexicons(CWnd* pParent);
    void SetOptions(CWnd* pParent);
    void ClearOtherLexicons();

    int GetCaseSensitive();
    int GetIgnoreAllCaps();
    int GetIgnoreCapitalized();
    int GetIgnoreMixedCase();
    int GetIgnoreNumbers();
    int GetPhoneticSuggestions();
    int GetReportDoubled();
    int GetSuggestSplitWords();
    int GetTypographicalSuggestions();
    int GetbAutoCorrect();
    int GetCheckSpaceErrors() const { return m_bReportSpaceErrors; }
    int GetCheckDoubleQorA() const { return m_bReportDoubleQorA; }
    int GetCheckMissingPunc() const { return m_bReportMissingPunc; }
    int GetStartingPuncPage() const { return m_nStartingPuncPage; }
    int GetConfirm() const { return m_bConfirm; }

    void SetIgnoreAllCaps(int bIgnore);
    void SetIgnoreCapitalized(int bIgnore);
    void SetConfirm(int bConfirm);

    // The Remember Position answer of the last suggestion prompt.
    int GetRememberPosition() const { return m_nRememberPosition; }
    short GetSessionId() const { return m_nSessionId; }
    short GetUserLexId() const { return m_nUserLexId; }
    short GetIgnoreLexId() const { return m_nIgnoreLexId; }
    int GetLexiconCount() const { return m_nLexCount; }

    // Checks one word (strip as in CheckWord) without opening lexicons of its own: the session
    // of the checker constructed last that is still alive, else a shared look-up session that
    // reads the existing lexicon files and never creates, empties or writes one. -1 without an
    // engine.
    static int LookupWord(const CString& word, int strip = 1);
    // Closes the shared look-up session (it reopens on the next look-up).
    static void CloseLookupSession();

protected:
    int m_nRememberPosition;
    char m_szReplacement[kReplacementSize];
    int m_nLexCount;
    short m_lexIds[kMaxLexicons];
    short m_nSessionId;
    short m_nUserLexId;
    short m_nIgnoreLexId;
    int m_bReportSpaceErrors;
    int m_bReportDoubleQorA;
    int m_bReportMissingPunc;
    int m_nStartingPuncPage;
    int m_bConfirm;
    // The id of each lexicon of the table, -1 for one that did not open.
    short m_tableLexIds[kLexiconFiles];

private:
    CSpellChecker* m_pPrevActive;
};
#pragma pack(pop)
