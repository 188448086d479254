/*
 * Holds one translated unit of steno, answers questions about its text and edits that text in
 * place. A Set overload or SetCommand fills the unit and marks it non-empty; the tests read the
 * markers or figures in the text, while the capitalising and trimming methods rewrite it. When a
 * unit is filled from a recordset it keeps the recordset pointer and a bookmark, and
 * UpdateDictEntry later uses both to write the usage count back, so the recordset has to stay
 * alive until then. The fillers each set only part of the fields, so a reused unit keeps the rest
 * from its former content.
 */
#include "database/Translation.h"

#include "database/DictRecord.h"
#include "database/DictTables.h"
#include "database/Dictionary.h"
#include "textrules/StringRules.h"

#include <cstring>

CString CTranslation::m_strCapAfter = "\"'()[] ^><";

CTranslation::CTranslation() = default;

// Assigning first means a field added to the class is copied without a change here. The recordset
// pointer is shared with the other unit, not duplicated.
CTranslation::CTranslation(const CTranslation& other) {
    *this = other;
    m_strSearch.Empty();
    m_strReplace.Empty();
}

CTranslation& CTranslation::operator=(const CTranslation& other) = default;

CTranslation::~CTranslation() = default;

// The command, the entry mark, the recordset and the bookmark stay, so IsCommand and IsDictEntry
// still answer for the former content; IsEmpty tells that the unit was cleared.
void CTranslation::Empty() {
    m_flags.Clear();
    m_strTranslation.Empty();
    m_steno.Empty();
    m_bEmpty = 1;
    m_nTranCount = 0;
    m_nTranSource = 0;
}

void CTranslation::Set(int nSource, const CSteno& steno, CDictRecord* pRecord, long nCommand, int bIsNumber) {
    m_strTranslation = pRecord->GetEnglish();
    m_flags = pRecord->GetFlags();
    m_date = pRecord->GetDate();
    try {
        m_bookmark = pRecord->GetBookmark();
    } catch (const CDaoException&) {
        // An entry whose bookmark cannot be read is still usable for its text. The blank value
        // replaces a bookmark left from an earlier entry.
        m_bookmark = COleVariant();
    }
    m_nTranCount = pRecord->GetTranCount();
    m_steno = steno;
    m_bDictEntry = 1;
    m_pDictRecord = pRecord;
    m_nCommand = static_cast<int>(nCommand);
    m_bIsNumber = bIsNumber;
    m_nTranSource = nSource;
    m_bEmpty = 0;
}

void CTranslation::Set(int nSource, const CSteno& steno, CString strText, CTranFlags flags, long nCommand,
                       int bIsNumber) {
    m_strTranslation = strText;
    m_flags = flags;
    m_steno = steno;
    // With the mark at 0, UpdateDictEntry returns at once and counts no use against a recordset
    // kept from an earlier Set.
    m_bDictEntry = 0;
    m_nCommand = static_cast<int>(nCommand);
    m_bIsNumber = bIsNumber;
    m_nTranSource = nSource;
    m_bEmpty = 0;
}

void CTranslation::Set(int nSource, CStroke stroke, CString strText, CTranFlags flags, long nCommand, int bIsNumber) {
    Set(nSource, CSteno(stroke), strText, flags, nCommand, bIsNumber);
}

void CTranslation::SetCommand(long nCommand, long nParam1, long nParam2, long nParam3) {
    m_steno.Empty();
    m_nCommand = static_cast<int>(nCommand);
    m_nParam1 = static_cast<int>(nParam1);
    m_nParam2 = static_cast<int>(nParam2);
    m_nParam3 = static_cast<int>(nParam3);
    m_bEmpty = 0;
}

void CTranslation::GetCommand(long& nCommand, long& nParam1, long& nParam2, long& nParam3) const {
    nCommand = m_nCommand;
    nParam1 = m_nParam1;
    nParam2 = m_nParam2;
    nParam3 = m_nParam3;
}

CDictionary* CTranslation::GetDictionary() const {
    // Null also when the recordset's database is some other kind than CDictionary.
    return m_pDictRecord ? dynamic_cast<CDictionary*>(m_pDictRecord->m_pDatabase) : nullptr;
}

// ---- text tests

int CTranslation::IsConflict() const { return CStringRules::IsConflict(m_strTranslation); }
int CTranslation::IsUntranslate() const { return CStringRules::IsUntranslate(m_strTranslation); }

int CTranslation::FirstIsNewParagraph() const {
    CString text = m_strTranslation;
    return CStringRules::FirstIsNewParagraph(text);
}

int CTranslation::FirstIsQAorC() const {
    CString text = m_strTranslation;
    return CStringRules::FirstIsQAorC(text);
}

int CTranslation::FirstIsHardspace() const { return !m_strTranslation.IsEmpty() && m_strTranslation.GetAt(0) == '^'; }

int CTranslation::EndsWithLF() const {
    return !m_strTranslation.IsEmpty() && m_strTranslation.GetAt(m_strTranslation.GetLength() - 1) == '<';
}

int CTranslation::FirstIsBothBanks(CString s) const {
    // One character more than s is examined, so s may start at position 0 or 1: for "{Q}" both
    // "{Q}" and " {Q}" pass.
    return m_strTranslation.Left(s.GetLength() + 1).Find(s) >= 0 ? 1 : 0;
}

int CTranslation::LastIsBothBanks(CString s) const {
    return m_strTranslation.Right(s.GetLength() + 1).Find(s) >= 0 ? 1 : 0;
}

int CTranslation::LastIsNewParagraph() const { return m_strTranslation.Right(3).Find("{<}") >= 0 ? 1 : 0; }

int CTranslation::LastIsQAorC() const {
    const CString tail = m_strTranslation.Right(3);
    return tail.Find("{Q}") >= 0 || tail.Find("{A}") >= 0 || tail.Find("{C}") >= 0 ? 1 : 0;
}

int CTranslation::LastIsQorA() const {
    const CString tail = m_strTranslation.Right(3);
    return tail.Find("{Q}") >= 0 || tail.Find("{A}") >= 0 ? 1 : 0;
}

// The whole text is searched, so the marker counts wherever it stands.
int CTranslation::LastIsParagraph() const { return m_strTranslation.Find("{P ") >= 0 ? 1 : 0; }

int CTranslation::LastIsCorExam() const {
    const CString& t = m_strTranslation;
    return t.Find("EXAMINATION") >= 0 || (t.Find(':') >= 0 && t.Find("{C}") >= 0) ? 1 : 0;
}

int CTranslation::LastIsAorAn() const { return CStringRules::LastIsAAn(m_strTranslation); }

int CTranslation::AllOf(const CString& text, const char* extra) const {
    // The test for 0 is needed because strchr also finds the terminating zero of extra and would
    // accept such a character. An empty text passes, as the loop never runs.
    for (char c : text.view())
        if (!AfxIsAsciiDigit(c) && (c == 0 || !std::strchr(extra, c))) return 0;
    return 1;
}

int CTranslation::NumberLike(CString text, const char* extra) const {
    if (text == ".^") return 0;
    // A lone comma counts as a number only while the flags attach numbers; "1,250" goes on to the
    // character test.
    if (text == "," && !m_flags.GetAttachNumbers()) return 0;
    return AllOf(text, extra);
}

int CTranslation::IsNumber() const {
    if (m_bIsNumber) return 1;
    CString text = m_strTranslation;
    text.Trim(' ');
    return NumberLike(text, ",.");
}

int CTranslation::IsNumberOrDollar() const {
    if (m_bIsNumber) return 1;
    // Tested before trimming, which would leave "." and let it pass as a number.
    if (m_strTranslation == ".  ") return 0;
    CString text = m_strTranslation;
    text.Trim(' ');
    return NumberLike(text, ",.$");
}

int CTranslation::IsDate() const {
    if (m_bIsNumber) return 1;
    CString text = m_strTranslation;
    // Only the right end is trimmed: "3/4 " passes, but " 3/4" fails on its leading blank.
    text.TrimRight(' ');
    return NumberLike(text, ",./");
}

// ---- text changes

int CTranslation::CapNextWord(int nPos) {
    for (int i = nPos < 0 ? 0 : nPos; i < m_strTranslation.GetLength(); ++i) {
        const char c = m_strTranslation.GetAt(i);
        if (m_strCapAfter.Find(c) >= 0) continue;
        // The first character not skipped ends the search even when it is no small letter: "(5th"
        // stops at the 5, stays unchanged and gives 1.
        if (c >= 'a' && c <= 'z') m_strTranslation.SetAt(i, static_cast<char>(c - 'a' + 'A'));
        return 1;
    }
    return 0;
}

int CTranslation::CapFirstWord() {
    if (m_strTranslation.IsEmpty()) return 0;
    const CString head = m_strTranslation.Left(2);
    if (head == ", " || head == "; ") {
        // A leading comma or semicolon goes with its blank, so ", and" becomes "And", and the
        // suffix flag is cleared with it.
        m_strTranslation.Delete(0, 2);
        const int result = CapNextWord(0);
        m_flags.SetSuffix(0);
        return result;
    }
    if (m_strTranslation.GetAt(0) != '[') return CapNextWord(0);
    int capped = 0;
    // Bracketed alternatives are capitalised one by one: "[their|there]" becomes "[Their|There]".
    // CapNextWord keeps the length, so i stays valid.
    for (int i = 0; i < m_strTranslation.GetLength(); ++i) {
        const char c = m_strTranslation.GetAt(i);
        if (c == '[' || c == '|') capped += CapNextWord(i + 1);
    }
    return capped > 0 ? 1 : 0;
}

void CTranslation::CapAfterQAorC() {
    // Both markers are three characters long, so at + 3 is the character after the marker and also
    // where the next search starts.
    for (const char* marker : {"{Q}", "{A}"})
        for (int at = m_strTranslation.Find(marker); at >= 0; at = m_strTranslation.Find(marker, at + 3))
            CapNextWord(at + 3);
}

// Brace groups are copied as they are and only the stretches between them go through MakeUpper.
// The result is built apart, because t refers to the text being read.
void CTranslation::SetAllCaps() {
    const CString& t = m_strTranslation;
    CString out;
    int i = 0;
    bool afterC = false;
    while (i < t.GetLength()) {
        const int open = t.Find('{', i);
        // An opening brace without a closing one makes the rest of the text a single stretch.
        const int close = open < 0 ? -1 : t.Find('}', open);
        CString stretch = close < 0 ? t.Mid(i) : t.Mid(i, open - i);
        CStringRules::MakeUpper(stretch, afterC ? 1 : 0);
        out += stretch;
        if (close < 0) break;
        const CString group = t.Mid(open, close - open + 1);
        out += group;
        afterC = group.CompareNoCase("{C}") == 0;
        i = close + 1;
    }
    m_strTranslation = out;
}

void CTranslation::TrimLeft() { CStringRules::TrimLeft(m_strTranslation); }

void CTranslation::RemoveBeginningHardspace() { m_strTranslation.TrimLeft('^'); }

void CTranslation::RemoveSpacesAfterQorA() {
    // One pass takes a single blank per marker, so "{Q}  x" needs two passes and a third that
    // finds nothing.
    while (m_strTranslation.Replace("{Q} ", "{Q}") + m_strTranslation.Replace("{A} ", "{A}") > 0) {
    }
}

void CTranslation::RestoreStrippedAsterisk() {
    if (m_steno.IsEmpty()) return;
    m_steno[0].SetUINT(m_steno[0].GetUINT() | 0x1000u);
}

CString CTranslation::GetFirstWord() const {
    const CString& t = m_strTranslation;
    int end = t.GetLength();
    while (end > 0 && t.GetAt(end - 1) == ' ') --end;
    int start = end;
    while (start > 0 && t.GetAt(start - 1) != ' ') --start;
    return t.Mid(start, end - start);
}

CString CTranslation::GetLastWord() const {
    const CString& t = m_strTranslation;
    int start = 0;
    while (start < t.GetLength() && t.GetAt(start) == ' ') ++start;
    int end = start;
    while (end < t.GetLength() && t.GetAt(end) != ' ') ++end;
    return t.Mid(start, end - start);
}

int CTranslation::UpdateDictEntry() {
    if (!m_bDictEntry || m_nTranCount < 0 || !m_pDictRecord) return 0;
    try {
        // This moves the recordset to the unit's entry, and it stays there for other users of the
        // recordset.
        m_pDictRecord->SetBookmark(m_bookmark);
        m_pDictRecord->Edit();
        m_pDictRecord->SetTranslatedDate(CTime32::GetTickCount());
        m_pDictRecord->SetTranCount(m_nTranCount + 1);
        m_pDictRecord->Update();
        // Raised only after Update succeeded, so the unit's count does not run ahead of a failed
        // write.
        ++m_nTranCount;
        return 0;
    } catch (const CDaoException& e) {
        DictCancelEdit(*m_pDictRecord);
        return static_cast<int>(e.GetErrorCode());
    }
}
