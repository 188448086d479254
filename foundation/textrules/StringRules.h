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
