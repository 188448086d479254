#pragma once
// English text rules: the spacing tables and rule switches kept in the host program's profile
// (section "Translator"), the abbreviation list, character classes and small text helpers.
#include "afx/cstring.h"
#include "tran/TranFlags.h"

class CStringRules {
public:
    static constexpr int kSpaceTables = 16;
    static constexpr int kAbbreviations = 18;

    // Reads the sixteen tables and the eight switches from the application profile.
    CStringRules();
    CStringRules(const CStringRules& other);
    CStringRules(CStringRules&& other) noexcept;
    CStringRules& operator=(const CStringRules& other);
    CStringRules& operator=(CStringRules&& other) noexcept;
    ~CStringRules();

    static int GetUseRule1() { return m_bUseRule1; }
    static int GetSpaceInFront() { return m_bSpaceInFront; }
    static int GetUseErToOrRule() { return m_bErToOr; }
    static int GetUseReplaceTed() { return m_bReplaceTed; }
    static int GetPeriodCommaInsideQuotes() { return m_bPeriodCommaInsideQuotes; }
    static int GetPeriodCommaInsideParen() { return m_bPeriodCommaInsideParen; }
    static int GetQuestionMarkInsideQuotes() { return m_bQuestionMarkInsideQuotes; }
    static int GetQuestionMarkInsideParen() { return m_bQuestionMarkInsideParen; }
    // Each setter changes the switch for every instance and writes it to the profile at once.
    static void SetUseRule1(int nValue);
    static void SetSpaceInFront(int nValue);
    static void SetUseErToOrRule(int nValue);
    static void SetUseReplaceTed(int nValue);
    static void SetPeriodCommaInsideQuotes(int nValue);
    static void SetPeriodCommaInsideParen(int nValue);
    static void SetQuestionMarkInsideQuotes(int nValue);
    static void SetQuestionMarkInsideParen(int nValue);

    // 1 when a space goes between an entry with flags first and one with flags second.
    int IsSpaceNeeded(CTranFlags first, CTranFlags second) const;

    static int IsPunctuation(char c);
    static int IsWhitespace(char c);
    static int IsSpace(char c);
    static int IsWordDelimeter(char c);
    static int IsWordDelimeterEx(char c);
    static int IsTerminalPunctuation(char c);
    static int IsTerminalPunctuation(char c, int noColon, int noDash);
    static int IsTerminalPunctuation(CString s, int i, int noColon, int noDash);
    static int IsNonterminalPunctuation(char c);
    static int IsNonterminalPunctuation(CString s, int i);
    static int IsUpper(char c);
    static int IsLower(char c);
    static int IsHexDigit(char c);
    static int IsAllUpper(CString s);

    static void TrimLeft(CString& s);
    static int TrimRight(CString& s);
    static int FirstWordChar(CString& s, int start);
    static int LastWordChar(CString& s);
    static int GetNextWord(CString text, int start, CString& word);
    static CString GetFileExt(CString path);
    static CString GetFileFolder(CString path);
    static CString GetFileShortName(CString path);
    static int IsStitched(CString s);
    static int IsStitchedWithPeriods(CString s);

    // Joining an entry to the text before it.
    CString Concat(CTranFlags firstFlags, CString first, CTranFlags secondFlags, CString second);
    void ApplyConcatRules(CTranFlags firstFlags, CString& first, CTranFlags secondFlags, CString& second,
                          CString extra);
    static int NoSpace(CString& first, CString& second);
    void ApplyMovePuncRules(CString& first, CString& second, CString& third);
    static int IsPostPunctChar(char closing, CString punct);
    static int LastIsAAn(CString text);
    static int LastIsAbbreviation(CString text);
    static int LastIsDate(CString text);
    static int LastIsTime(CString text);
    static int PrevIsAbbreviation(CString text, int i);
    static int PrevIsDate(CString text, int i);
    static int PrevIsTime(CString text, int i);
    static void CapFirst(CString& text, int upper, int start);
    static void MakeUpper(CString& text, int keepMc);

    // Suffixes.
    CString AddSuffix(CTranFlags wordFlags, CString word, CTranFlags suffixFlags, CString suffix);
    void ApplySuffixRules(CTranFlags wordFlags, CString& word, CTranFlags suffixFlags, CString& suffix,
                          CString extra);

    // Numerals rewritten in place; 1 when the text fitted the format.
    int FormatBatesNumber(CString& text);
    int FormatCents(CString& text);
    int FormatDollars(CString& text);
    int FormatOrdinal(CString& text);
    int FormatPhoneNumber(CString& text);
    int FormatSSNumber(CString& text);
    int FormatTime(CString& text);
    int FormatDate(CString& text, int style);

    // Theory joining, conflict texts ("[one|two]"), markers and comments.
    CString TheoryConcat(CTranFlags flags, CString first, CString second);
    static CString MakeConflictString(CString a, CString b, CString c, CString d, CString e);
    static CString AddStringToConflict(CString conflict, CString text);
    static CString GetTextFromConflict(CString conflict, int n);
    static int FindConflictTextExact(CString conflict, CString text);
    static int IsConflict(CString text);
    static int IsUntranslate(CString text);
    static int FirstIsNewParagraph(CString& text);
    static int FirstIsQAorC(CString& text);
    static CString WithoutJotterComments(CString text);

    static CString m_strAbbreviations[kAbbreviations];

protected:
    // Prefix + 2 x Suffix + 4 x AttachLetters + 8 x AttachNumbers.
    static int AttachIndex(CTranFlags flags);
    int IsVowel(char c) const;
    int IsVowelOrY(char c) const;
    int IsConsonant(char c) const;
    static int IsIn(char c, CString set);
    int IsTerminalPunctuation(CString& s, int i) const;
    int BeginsWith(CString text, CString prefix) const;
    static int EndsWith(CString text, CString suffix);
    int SuffixIs(CString text, CString pattern) const;

    void InsertSpace(CString& first, CString& second);
    int TermPunctNeedsSpace(CString& first, CString& second);
    void ApplyAddStringRules(CString& first, CString& second);
    void ApplyRule1(CString& word, CString& suffix, CString extra);
    static void ReplaceEnding(CString& text, int n, CString ending);
    int SyllableCount(CString text) const;
    // The suffix takes a doubled final consonant.
    bool SuffixDoubles(const CString& suffix, CTranFlags suffixFlags) const;
    // Spell check of a joined form through the open spelling session: 0 when accepted.
    static int SpellLookup(const CString& text);

    CString m_strSpaceTables[kSpaceTables];

    static int m_bUseRule1;
    static int m_bSpaceInFront;
    static int m_bErToOr;
    static int m_bReplaceTed;
    static int m_bPeriodCommaInsideQuotes;
    static int m_bPeriodCommaInsideParen;
    static int m_bQuestionMarkInsideQuotes;
    static int m_bQuestionMarkInsideParen;
};
