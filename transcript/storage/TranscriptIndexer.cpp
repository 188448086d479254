/*
 * Cuts a transcript into words, filters them and stores each kept word with its place in a DAO
 * table that is read back in word order. SetDocument closes the old index, resets the options and
 * loads the exclusion list, so options and excluded pages are set after it and before indexing.
 * CreateIndex and OpenIndex both leave the word table open, and indexing and reading share that
 * one recordset and its current record. Reading starts with GotoFirstWord and goes on with
 * GetNextWord, or record by record with GetTupleInfo and MoveToNextTuple. The exclusion list stays
 * sorted in lower case, which its binary searches depend on.
 */
#include "storage/TranscriptIndexer.h"

#include "afx/path.h"
#include "afx/profile.h"
#include "afx/ui_service.h"
#include "model/TranscriptDoc.h"
#include "settings/TessalyData.h"

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace
{
const char kWordTable[] = "WordIndex";
const char kDistinctTable[] = "DistinctWordIndex";
constexpr int kWordSize = 255;
constexpr int kPageSize = 12;

bool IsNumeral(char c)
{
    return (c >= '0' && c <= '9') || c == '$';
}

// The hyphen and the apostrophe are not separators, so "don't" stays one word; those at the ends
// of a word are trimmed later. The nul counts as one because charAt gives it past the end of a
// line.
bool IsSeparatorChar(char c, bool bHardspaceJoins)
{
    if (c == '^')
        return !bHardspaceJoins;
    static const char kSeparators[] = " _<>.,\"?!:;@#%(){}+=|\\`&";
    return c == '\0' || static_cast<unsigned char>(c) == 0xFF || std::strchr(kSeparators, c) != nullptr;
}

void AddField(CDaoTableDef& td, const char* name, short type, long size, long attributes = 0)
{
    CDaoFieldInfo f;
    f.m_strName = name;
    f.m_nType = type;
    f.m_lSize = size;
    f.m_lAttributes = attributes;
    f.m_bAllowZeroLength = type == dbText;
    td.CreateField(f);
}

// Makes a unique key over the fields in the order given, each ascending. The first field therefore
// decides the order in which records are read, and a second record with the same key is refused.
void AddIndex(CDaoTableDef& td, const char* name, const std::vector<const char*>& fields)
{
    std::vector<CDaoIndexFieldInfo> info;
    for (const char* field : fields)
        info.push_back({field, FALSE});
    CDaoIndexInfo index;
    index.m_strName = name;
    index.SetFields(info);
    index.m_bPrimary = TRUE;
    index.m_bUnique = TRUE;
    index.m_bRequired = TRUE;
    index.m_bIgnoreNulls = FALSE;
    td.CreateIndex(index);
}

// The file at the path is a word index: it opens as a database with both index tables.
bool IsWordIndexFile(const CString& strPath)
{
    // A table that is not there is reported by an exception, so reaching the end of the block is
    // the proof. The file is opened read-only, since it may turn out to be something else.
    try
    {
        CDaoWorkspace ws;
        CDaoDatabase db(&ws);
        db.Open(strPath, FALSE, TRUE);
        CDaoTableDefInfo info;
        db.GetTableDefInfo(kWordTable, info);
        db.GetTableDefInfo(kDistinctTable, info);
        db.Close();
        return true;
    }
    catch (CException&)
    {
        return false;
    }
}

CString TempRoot()
{
    const char* env = std::getenv("TMPDIR");
    std::string root = env && *env ? env : "/tmp";
    // "/var/tmp//" becomes "/var/tmp", while a bare "/" is kept.
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    return AfxPathFromFs(root);
}
}  // namespace

// The workspace, database and recordsets are declared in that order in the class, so each exists
// before the next takes its address. The temporary flag must be set before SetDocument runs,
// because CloseIndex reads it.
CTranscriptIndexer::CTranscriptIndexer(CTranscriptDoc* pDoc)
    : m_bExcludeNumbers(1),
      m_nWordCase(0),
      m_pDoc(nullptr),
      m_db(&m_ws),
      m_rsWords(&m_db),
      m_rsDistinct(&m_db),
      m_bTempDb(FALSE),
      m_bHardspace(0)
{
    m_arrExclusions.SetSize(0, 200);
    SetDocument(pDoc);
}

CTranscriptIndexer::~CTranscriptIndexer()
{
    CloseIndex();
}

void CTranscriptIndexer::SetDocument(CTranscriptDoc* pDoc)
{
    // Must come before the path is emptied below: a temporary database is deleted by that path.
    CloseIndex();
    m_pDoc = pDoc;
    ReadExclusions();
    m_strDbPath.Empty();
    m_strExcludedPages.Empty();
    m_bExcludeNumbers = 1;
    m_nWordCase = 0;
    m_bHardspace = 0;
}

// --- The database ---------------------------------------------------------------------------

int CTranscriptIndexer::CreateIndex(CString strName)
{
    if (!CreateIndexDatabase(strName))
        return 0;
    return IndexTranscript(m_pDoc, 0);
}

int CTranscriptIndexer::CreateIndexDatabase(CString strName)
{
    CloseIndex();
    try
    {
        if (strName.IsEmpty())
        {
            // A private folder of our own: nothing else can be at the path, and nothing else is
            // ever deleted.
            std::string pattern;
            if (!AfxPathToFs(TempRoot() + "/~TYXXXXXX", pattern))
                return 0;
            // mkdtemp writes the final name over the X characters, so it needs a writable buffer
            // with a closing nul.
            std::vector<char> buf(pattern.begin(), pattern.end());
            buf.push_back('\0');
            if (!mkdtemp(buf.data()))
                return 0;
            m_strTempFolder = AfxPathFromFs(buf.data());
            m_strDbPath = m_strTempFolder + "/WordIndex.dct";
            // Folder, path and flag are set before the database is created, so if creation throws,
            // CloseIndex in the handler still removes the folder.
            m_bTempDb = TRUE;
        }
        else
        {
            m_strDbPath = strName;
            m_bTempDb = FALSE;
            // An index of that name is replaced; any other file is left alone.
            if (AfxFileExists(strName))
            {
                // The test runs first, so a file that is not a word index is never unlinked. The
                // path is then emptied so that GetDatabasePath does not name that file.
                if (!IsWordIndexFile(strName) || AfxUnlink(strName) != 0)
                {
                    m_strDbPath.Empty();
                    return 0;
                }
            }
        }
        m_db.Create(m_strDbPath, dbLangGeneral);

        CDaoTableDef words(&m_db);
        words.Create(kWordTable);
        AddField(words, "Word", dbText, kWordSize);
        AddField(words, "Page", dbText, kPageSize);
        AddField(words, "Line", dbInteger, 2);
        AddField(words, "LogPage", dbInteger, 2);
        // LogPage is the page's number in the document and sorts as a number: page 9 comes before
        // page 10, where the text labels would sort the other way. Word comes first so that the
        // places of a word lie next to each other, as GetNextWord needs.
        AddIndex(words, "Primary", {"Word", "LogPage", "Line"});
        words.Append();

        // IsWordIndexFile looks for this table too: a database without it would not be recognised
        // as an index and so would not be replaced.
        CDaoTableDef distinct(&m_db);
        distinct.Create(kDistinctTable);
        AddField(distinct, "Word", dbText, kWordSize, dbUpdatableField);
        AddField(distinct, "SetLower", dbBoolean, 1, dbUpdatableField);
        AddIndex(distinct, kDistinctTable, {"Word"});
        distinct.Append();
        if (!m_rsDistinct.IsOpen())
            m_rsDistinct.Open(dbOpenTable, kDistinctTable);

        m_rsWords.Open(dbOpenTable, kWordTable);
        m_rsWords.SetCurrentIndex("Primary");
        return 1;
    }
    catch (CException&)
    {
        CloseIndex();
        return 0;
    }
}

int CTranscriptIndexer::OpenIndex(CString strPath)
{
    CloseIndex();
    // An opened file belongs to the caller, so closing the index leaves it on disk.
    m_bTempDb = FALSE;
    if (strPath.IsEmpty())
        return 0;
    try
    {
        m_strDbPath = strPath;
        m_db.Open(strPath, FALSE, FALSE, "");
        m_rsWords.Open(dbOpenTable, kWordTable);
        m_rsWords.SetCurrentIndex("Primary");
        return 1;
    }
    catch (CException&)
    {
        CloseIndex();
        return 0;
    }
}

// Can be called at any time and more than once: each part is closed only if open, and the flag and
// folder are cleared after deletion. The recordsets go before the database they read from.
// Exceptions stop here because the destructor and the error handlers call this, and the temporary
// files are still removed after a failed close. The path of a named database is kept.
int CTranscriptIndexer::CloseIndex()
{
    try
    {
        if (m_rsWords.IsOpen())
            m_rsWords.Close();
        if (m_rsDistinct.IsOpen())
            m_rsDistinct.Close();
        if (m_db.IsOpen())
            m_db.Close();
    }
    catch (CException&)
    {
    }
    if (m_bTempDb && !m_strTempFolder.IsEmpty())
    {
        // Only what this indexer made: its database, the engine's journal beside it, its folder.
        AfxUnlink(m_strDbPath);
        AfxUnlink(m_strDbPath + "-journal");
        AfxRmdir(m_strTempFolder);
        m_strTempFolder.Empty();
        m_strDbPath.Empty();
        m_bTempDb = FALSE;
    }
    return 1;
}

// --- Indexing -------------------------------------------------------------------------------

int CTranscriptIndexer::IndexTranscript(CTranscriptDoc* pDoc, int nPageOffset)
{
    // The offset is added to the page number in the key, not to the printed label, so several
    // transcripts can share one index: with offset 100, page 3 is stored as 103. Without it, the
    // same word at the same page and line of two transcripts would be taken for one place.
    if (!m_rsWords.IsOpen() || !pDoc)
        return 0;
    m_strMessage = "Indexing Page: 1";
    SetMessageText();

    CTranscriptDoc& doc = *pDoc;
    if (doc.GetNumPages() == 0 || doc.GetPageNumLines(0) == 0)
    {
        m_strMessage = "Ready";
        SetMessageText();
        return 1;
    }

    // Printed line numbers count half lines: a line moves the counter by its style's spacing.
    CDocPosition pos(0, 0, 0);
    int nPage = 0;
    int nLine = 0;
    // The 1 taken off makes the first line round to its own number: a start line of 5 gives 9, and
    // (9 + 1) / 2 is 5.
    int nCounter = 2 * doc.GetPageProp(0).GetTextStartLine() - 1;
    const auto lineSpacing = [&](int page, int line) {
        CDocPosition at(page, line, 0);
        return doc.GetLineParaProp(at).GetSpacing();
    };
    // Brings the counter to the position's line: the spacing of every line passed, a fresh
    // count on a new page.
    const auto follow = [&](const CDocPosition& at) {
        // Works only forwards, as the walk does; nLine holds the line whose spacing has not yet
        // been added.
        if (at.Page() != nPage)
        {
            nPage = at.Page();
            nLine = 0;
            nCounter = 2 * doc.GetPageProp(nPage).GetTextStartLine() - 1;
        }
        for (; nLine < at.Line(); ++nLine)
            nCounter += lineSpacing(nPage, nLine);
    };

    bool bEnd = false;
    // The text of the line last read: a character costs a look-up, not a walk along its line.
    int nTextPage = -1, nTextLine = -1;
    CString strText;
    const auto charAt = [&](CDocPosition at) -> char {
        if (at.Page() != nTextPage || at.Line() != nTextLine)
        {
            nTextPage = at.Page();
            nTextLine = at.Line();
            strText = doc.LineGetText(CDocPosition(at.Page(), at.Line(), 0));
        }
        return at.Col() >= 0 && at.Col() < strText.GetLength() ? strText[at.Col()] : '\0';
    };
    // Page labels, read once a page (the words' pages come in page order: each label is
    // counted on from the one before).
    std::vector<CString> labels(static_cast<size_t>(doc.GetNumPages()));
    // The vectors keep their size from here on, so the references labelOf returns stay valid.
    std::vector<bool> labelRead(labels.size(), false);
    CTranscriptDoc::CPrintPageWalk numbers;
    const auto labelOf = [&](int nPageAt) -> const CString& {
        const size_t i = static_cast<size_t>(nPageAt);
        if (!labelRead[i])
        {
            labels[i] = doc.GetPrintPageNumber(nPageAt, numbers);
            labelRead[i] = true;
        }
        return labels[i];
    };
    // The places stored: the same word on the same line again is not stored twice (words
    // compare as the table's key does, letters of either case alike).
    std::set<std::tuple<std::string, int, int>> stored;
    // The only way the walk moves on. Moving pos by itself would leave the line counter behind and
    // give later words wrong line numbers.
    const auto advance = [&]() {
        if (doc.MovePosDownChars(pos, 1, 0) != 1)
            bEnd = true;
        else
            follow(pos);
    };

    CString strLastLabel = labelOf(0);
    CDaoWorkspace* pWs = &m_ws;
    // One transaction spans the whole run, so a run that fails leaves none of its words in the
    // table.
    pWs->BeginTrans();
    try
    {
        while (!bEnd)
        {
            while (!bEnd && IsSeparatorChar(charAt(pos), m_bHardspace != 0))
                advance();
            if (bEnd)
                break;

            std::string word;
            bool bNumber = false;
            bool bRedacted = doc.IsPosRedacted(pos) != 0;
            CDocPosition last = pos;
            int nWordCounter = nCounter;
            // Adds the current character, then looks at the next one to decide whether the word
            // goes on.
            while (!bEnd)
            {
                const char c = charAt(pos);
                // Place and counter are taken before advancing, since pos may then already be on
                // the next line or page.
                last = pos;
                nWordCounter = nCounter;
                word += c;
                if (IsNumeral(c))
                    bNumber = true;
                advance();
                if (bEnd)
                    break;
                // One redacted character marks the whole word. The test comes before the separator
                // test, so a word directly followed by a redacted character is left out as well.
                if (doc.IsPosRedacted(pos))
                    bRedacted = true;
                // With hard spaces joined, "New^York" becomes the single word "New York".
                if (m_bHardspace)
                    while (!bEnd && charAt(pos) == '^')
                    {
                        word += ' ';
                        advance();
                    }
                if (bEnd)
                    break;
                const char next = charAt(pos);
                // Once a numeral has been seen, these marks do not end the word, so "$1,200.50"
                // and "10:30" stay whole.
                if (bNumber && (next == ',' || next == '.' || next == ':'))
                    continue;
                if (IsSeparatorChar(next, m_bHardspace != 0))
                    break;
            }
            // Takes back punctuation that the rule above drew in: "1994." at the end of a sentence
            // becomes "1994".
            if (bNumber)
                while (!word.empty() && std::strchr(" ,.-", word.back()))
                    word.pop_back();

            // The place of a word is that of its last character.
            const int nWordPage = last.Page();
            const CString& strLabel = labelOf(nWordPage);
            if (strLabel != strLastLabel)
            {
                strLastLabel = strLabel;
                m_strMessage.Format("Indexing Page: %d", nWordPage + 1);
                SetMessageText();
            }

            CString strWord(word);
            if (m_nWordCase == 0)
                strWord.MakeLower();
            else if (m_nWordCase == 1)
                strWord.MakeUpper();
            else if (m_nWordCase == 3)
            {
                // "NASA" is kept in capitals, "McDonald" becomes "Mcdonald" and "iPhone" becomes
                // "iphone".
                if (IsAcronym(strWord))
                    strWord.MakeUpper();
                else if (!strWord.IsEmpty() && !isLower(strWord[0]))
                {
                    CString rest = strWord.Mid(1);
                    strWord = strWord.Left(1) + rest.MakeLower();
                }
                else
                    strWord.MakeLower();
            }
            // Trimmed before the tests below, so a lone dash becomes empty and is dropped, and a
            // quoted word is looked up and measured without its quotes.
            strWord.Trim(" ^-'\"");

            // Words without a numeral need at least three characters: "is" is dropped, "the" is
            // kept unless excluded. Words with a numeral, "B2" included, may have any length but
            // depend on the number option. Pages are excluded by printed label, not by position.
            const bool bKeep = !strWord.IsEmpty() && !IsExcludedPage(strLabel) && !IsExclusion(strWord) &&
                               !bRedacted && (bNumber ? !m_bExcludeNumbers : strWord.GetLength() > 2);
            if (!bKeep)
                continue;
            // Cut to the field size before the key is made, so words that differ only after 255
            // characters count as the same, as they do in the table.
            const CString strStored = strWord.Left(kWordSize);
            std::string key(strStored.GetString());
            for (char& c : key)
                if (c >= 'A' && c <= 'Z')
                    c = static_cast<char>(c - 'A' + 'a');
            const int nStoredLine = (nWordCounter + 1) / 2;
            if (!stored.emplace(std::move(key), static_cast<short>(nWordPage + nPageOffset), static_cast<short>(nStoredLine)).second)
                continue;
            // The set starts empty at each call, so a place stored by an earlier call on the same
            // database is caught only here, by the unique key.
            try
            {
                m_rsWords.AddNew();
                m_rsWords.SetFieldValue("Word", COleVariant(strStored));
                m_rsWords.SetFieldValue("Page", COleVariant(strLabel.Left(kPageSize)));
                m_rsWords.SetFieldValue("Line", COleVariant(static_cast<short>(nStoredLine)));
                m_rsWords.SetFieldValue("LogPage", COleVariant(static_cast<short>(nWordPage + nPageOffset)));
                m_rsWords.Update();
            }
            catch (CDaoException&)
            {
                // The same word on the same line again.
                if (m_rsWords.GetEditMode() != dbEditNone)
                    m_rsWords.CancelUpdate();
            }
        }
        pWs->CommitTrans();
    }
    catch (...)
    {
        // The exception goes on to the caller; a return of 0 comes only from the check at the top.
        pWs->Rollback();
        throw;
    }
    m_strMessage = "Ready";
    SetMessageText();
    return 1;
}

// --- Reading the index ----------------------------------------------------------------------

int CTranscriptIndexer::GotoFirstWord()
{
    try
    {
        m_rsWords.SetCurrentIndex("Primary");
        m_rsWords.MoveFirst();
        return 1;
    }
    catch (CException&)
    {
        return 0;
    }
}

int CTranscriptIndexer::GetNextWord(CString& strWord, CString& strPlaces)
{
    try
    {
        if (m_rsWords.IsEOF())
            return 0;
        CString strPage;
        int nLine = 0;
        if (!GetTupleInfo(strWord, strPage, nLine))
            return 0;
        strPlaces.Format("(%s:%d)", strPage.GetString(), nLine);
        m_rsWords.MoveNext();
        while (!m_rsWords.IsEOF())
        {
            CString strNext;
            if (!GetTupleInfo(strNext, strPage, nLine) || strNext.CompareNoCase(strWord) != 0)
                break;
            strPlaces.AppendFormat("(%s:%d)", strPage.GetString(), nLine);
            m_rsWords.MoveNext();
        }
        return 1;
    }
    catch (CException&)
    {
        return 0;
    }
}

// Reads the current record without moving, so repeated calls give the same place until the
// recordset is moved.
int CTranscriptIndexer::GetTupleInfo(CString& strWord, CString& strPage, int& nLine)
{
    try
    {
        strWord = m_rsWords.GetFieldValue("Word").GetString();
        strPage = m_rsWords.GetFieldValue("Page").GetString();
        const COleVariant line = m_rsWords.GetFieldValue("Line");
        nLine = line.vt == VT_I2 ? line.iVal : static_cast<int>(line.lVal);
        return 1;
    }
    catch (CException&)
    {
        return 0;
    }
}

// A return of 1 means only that the move did not throw, not that a record is there: the move may
// have reached the end.
int CTranscriptIndexer::MoveToNextTuple()
{
    try
    {
        m_rsWords.MoveNext();
        return 1;
    }
    catch (CException&)
    {
        return 0;
    }
}

// --- Exclusions -----------------------------------------------------------------------------

CString CTranscriptIndexer::GetExclusionPath()
{
    const CString strDefault = CTessalyData().GetUserDir() + "\\Exclude.txt";
    return AfxGetAppProfile()->GetProfileString("PrintIndex", "ExcludeList", strDefault);
}

BOOL CTranscriptIndexer::InsertSorted(const CString& strLower, BOOL& bAtEnd)
{
    int lo = 0;
    int hi = GetExclusionCount();
    // Everything before lo is smaller than the word and everything from hi on is larger. Inserting
    // "in" into "and", "of", "the": mid 1 is "of", so hi becomes 1; mid 0 is "and", so lo becomes
    // 1, and the word goes in at 1.
    while (lo < hi)
    {
        const int mid = (lo + hi) / 2;
        const int cmp = m_arrExclusions[mid].Compare(strLower);
        if (cmp == 0)
        {
            bAtEnd = mid == GetExclusionCount() - 1;
            return FALSE;
        }
        if (cmp < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    // Asked before the insertion, while the count is still that of the old list.
    bAtEnd = lo == GetExclusionCount();
    m_arrExclusions.InsertAt(lo, strLower);
    return TRUE;
}

// Loads the list one line at a time through InsertSorted, which sorts it and drops duplicates. An
// unreadable file leaves the list empty. The file is written back only if a word had to go before
// one already read: "the" followed by "and" causes it, a mere duplicate does not.
void CTranscriptIndexer::ReadExclusions()
{
    m_arrExclusions.RemoveAll();
    std::vector<BYTE> data;
    if (!AfxReadWholeFile(GetExclusionPath(), data))
        return;
    bool bOutOfOrder = false;
    std::string line;
    const auto take = [&]() {
        // WriteExclusions ends lines with a carriage return and a line feed; files with line feeds
        // alone are read too.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        CString word(line);
        word.MakeLower();
        BOOL bAtEnd = TRUE;
        if (InsertSorted(word, bAtEnd) && !bAtEnd)
            bOutOfOrder = true;
        line.clear();
    };
    for (BYTE b : data)
    {
        if (b == '\n')
            take();
        else
            line += static_cast<char>(b);
    }
    // The last line may lack a line end.
    if (!line.empty())
        take();
    if (bOutOfOrder)
        WriteExclusions();
}

void CTranscriptIndexer::WriteExclusions()
{
    std::string text;
    for (int i = 0; i < GetExclusionCount(); ++i)
        text += m_arrExclusions[i].str() + "\r\n";
    AfxWriteFileAtomic(GetExclusionPath(), text.data(), text.size());
}

// Changes the list in memory only, as DeleteExclusion does. The change is lost at the next
// SetDocument, which reads the file again, unless WriteExclusions is called first.
void CTranscriptIndexer::AddExclusion(CString strWord)
{
    strWord.MakeLower();
    BOOL bAtEnd = TRUE;
    InsertSorted(strWord, bAtEnd);
}

void CTranscriptIndexer::DeleteExclusion(int nIndex)
{
    if (nIndex < 0 || nIndex >= GetExclusionCount())
        AfxThrowInvalidArgException();
    // Later words move down by one, so indexes a caller still holds must be adjusted.
    m_arrExclusions.RemoveAt(nIndex);
}

CString CTranscriptIndexer::GetExclusion(int nIndex)
{
    if (nIndex < 0 || nIndex >= GetExclusionCount())
        AfxThrowInvalidArgException();
    return m_arrExclusions[nIndex];
}

// A binary search over the sorted list; for an empty list hi starts at -1 and the answer is 0. The
// order by CompareNoCase matches that of InsertSorted because the stored words are in lower case.
int CTranscriptIndexer::IsExclusion(CString strWord)
{
    strWord.MakeLower();
    int lo = 0;
    int hi = GetExclusionCount() - 1;
    while (lo <= hi)
    {
        const int mid = (lo + hi) / 2;
        const int cmp = m_arrExclusions[mid].CompareNoCase(strWord);
        if (cmp == 0)
            return 1;
        if (cmp < 0)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return 0;
}

// Labels are kept in one string, each closed by a semicolon, as in "12;13;". A label must
// therefore not contain a semicolon itself.
void CTranscriptIndexer::AddExcludedPage(CString strLabel)
{
    if (!IsExcludedPage(strLabel))
        m_strExcludedPages += strLabel + ";";
}

int CTranscriptIndexer::IsExcludedPage(CString strLabel)
{
    int start = 0;
    const CString& pages = m_strExcludedPages;
    while (start < pages.GetLength())
    {
        const int end = pages.Find(';', start);
        if (end < 0)
            break;
        // Whole labels are compared, so "1" does not match the entry "12".
        if (pages.Mid(start, end - start) == strLabel)
            return 1;
        start = end + 1;
    }
    return 0;
}

// --- Letter tests ---------------------------------------------------------------------------

int CTranscriptIndexer::isUpper(char c)
{
    return c >= 'A' && c <= 'Z';
}

int CTranscriptIndexer::isLower(char c)
{
    return c >= 'a' && c <= 'z';
}

// Tells that no lower-case letter from a to z occurs, so "A-1" and an empty text also give 1.
int CTranscriptIndexer::isUpper(CString strText)
{
    for (int i = 0; i < strText.GetLength(); ++i)
        if (isLower(strText[i]))
            return 0;
    return 1;
}

// From three characters on, two capitals among the second to fourth decide: "NASA" has three,
// "McDonald" only the D. The first character need only not be lower case, so a digit may lead, as
// in "3COM". Shorter words must be capitals throughout.
int CTranscriptIndexer::IsAcronym(CString strWord)
{
    const int n = strWord.GetLength();
    if (n == 0 || isLower(strWord[0]))
        return 0;
    if (n == 1)
        return isUpper(strWord[0]);
    if (n == 2)
        return isUpper(strWord[0]) && isUpper(strWord[1]);
    int nCaps = isUpper(strWord[1]) + isUpper(strWord[2]);
    if (n >= 4)
        nCaps += isUpper(strWord[3]);
    return nCaps >= 2;
}

void CTranscriptIndexer::SetMessageText()
{
    AfxGetUI()->SetStatusText(m_strMessage);
}
