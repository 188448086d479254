// Ordered groups of lines: the text of a page, a header or footer, an undo record.
#pragma once

#include "model/TessString.h"

#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

struct CUndoImage;
struct CUndoAnchor;

class CTessStringGroup
{
public:
    CTessStringGroup();
    CTessStringGroup(const CTessStringGroup& other);
    // Moves hand the lines over whole, so arrays of pages grow without copying text.
    CTessStringGroup(CTessStringGroup&& other) noexcept;
    virtual ~CTessStringGroup();
    CTessStringGroup& operator=(const CTessStringGroup& other);
    CTessStringGroup& operator=(CTessStringGroup&& other) noexcept;

    int GetNumLines() const { return static_cast<int>(m_Lines.GetSize()); }
    CTessString& GetLine(int n);
    const CTessString& GetLine(int n) const;
    CTessString CopyLine(int n) const;
    int GetTextLength(int n) const;

    void RemoveAllLines();
    void DeleteLine(int n);
    void InsertLine(int n, const CTessString& line);
    void InsertZeroLine(int n);
    void InsertBlankLine(int n, short nStyleID);

    void Append(int n, const CTessString& line);
    void Insert(int n, int nCol, const CTessString& line);
    void InsertChar(int n, int nCol, const CTessChar& ch);
    int DeleteChars(int n, int nCol, int nCount);
    CTessChar GetTessChar(int n, int nCol) const;
    void SetTessChar(int n, int nCol, const CTessChar& ch);
    CTessChar GetLastChar(int n) const;
    void SetFontID(int n, int nCol, unsigned char byFontID);
    void ChangeLineDefaultFontID(int n, unsigned char byFontID);
    CString GetTextLeft(int n, int nCount) const;
    CString GetTextRight(int n, int nCount) const;

    int IsParagraph(int n) const;
    int GetParaPropID(int n) const;
    void SetParaPropID(int n, short nID);
    void SetParagraphID(int n, short nID);
    void ChangeParagraphDefaultFont(short nStyleID, unsigned char byFontID);
    void SetFontIDAll(unsigned char byFontID);
    void IncrementCommandParams(char cLetter, int nDelta);
    void CreateParagraph(int n, int nCol);

    int GetShortenBegLength(int n) const;
    int GetShortenEndLength(int n) const;
    CTessString ShortenBeg(int n);
    CTessString ShortenEnd(int n);
    void ShortenEnd(int n, CTessString& out);

    // Stored forms; reads leave the group unchanged when they throw.
    void Serialize(IStream* pStream, int nVersion, int bStoring, int nBlankCount);
    void Serialize(CArchive& ar, int nVersion);

    // The before-image a document attaches to text it saves for undo (CTranscriptDoc::GetUndoText):
    // shared, never changed, and never stored.
    const std::shared_ptr<const CUndoImage>& GetUndoImage() const { return m_pUndoImage; }
    void SetUndoImage(std::shared_ptr<const CUndoImage> pImage) { m_pUndoImage = std::move(pImage); }

    // A stamp at least as late as the last change to the list of lines or to any line of the
    // group (CTessString::NextStamp): what was built from the lines is current while this is not
    // later than the stamp it was built at. Costs the number of lines only after the list of
    // lines changed.
    uint64_t GetChangeStamp() const;
    // The group's change cell (ChangeLog.h) takes the log and the group's index in the log's
    // document, so that its next change is noted there; a group without a cell is given one.
    void ClaimChangeCell(const std::shared_ptr<CChangeLog>& pLog, int nIndex) const;
    // Whether the group's cell was given that log and index.
    bool HoldsChangeCell(const CChangeLog& log, int nIndex) const
    {
        return m_pChangeCell && m_pChangeCell->pLog.get() == &log && m_pChangeCell->nIndex == nIndex;
    }

protected:
    // A new stamp for the list of lines.
    void ListChanged();
    void CheckLine(int n) const;
    void SetGrowBy(int nGrowBy);
    void ReadLines(class CTessRecordReader& rd, int nVersion, bool bArchive);
    void WriteLines(class CTessRecordWriter& wr, int nVersion, int nBlankCount, bool bArchive) const;

    CArray<CTessString, const CTessString&> m_Lines;
    int m_nGrowBy;
    uint64_t m_nStamp = 0;  // changes to the list of lines (CTessString::NextStamp)
    std::shared_ptr<const CUndoImage> m_pUndoImage;
    // The cell every line of the group writes its changes to (it goes with the lines when they
    // move to another group), and the list stamp at which the lines were last given it (lines
    // that joined since do not write to it yet; kNotGiven: none were given it).
    static constexpr uint64_t kNotGiven = UINT64_MAX;
    mutable std::shared_ptr<CChangeCell> m_pChangeCell;
    mutable uint64_t m_nCellStamp = kNotGiven;
    // Takes other's lines, their stamps and cell; other is left without lines.
    void TakeLinesOf(CTessStringGroup& other);
};

class CTessPage : public CTessStringGroup
{
public:
    CTessPage();
    CTessPage(const CTessPage& other);
    CTessPage(CTessPage&& other) noexcept;
    virtual ~CTessPage();
    CTessPage& operator=(const CTessPage& other);
    CTessPage& operator=(CTessPage&& other) noexcept;

    int IsPageBreak() const { return m_bPageBreak; }
    void SetPageBreak(int bPageBreak) { m_bPageBreak = bPageBreak; }
    int GetPagePropID() const { return m_nPagePropID; }
    void SetPagePropID(int nID) { m_nPagePropID = nID; }

    void Serialize(IStream* pStream, int nVersion, int bStoring, int nBlankCount);
    void Serialize(CArchive& ar, int nVersion);

    // The parameters of the first and the last redaction command ("N") on the page and of its
    // last header command ("H"), kNoCommand where it has none; kept while no line of the page
    // and not its list of lines has changed, so that asking again costs nothing.
    static constexpr long kNoCommand = LONG_MIN;
    struct CCommandSummary
    {
        long nFirstN = kNoCommand, nLastN = kNoCommand, nLastH = kNoCommand;
        bool operator==(const CCommandSummary& o) const
        {
            return nFirstN == o.nFirstN && nLastN == o.nLastN && nLastH == o.nLastH;
        }
    };
    const CCommandSummary& GetCommandSummary() const;

protected:
    int m_bPageBreak;
    int m_nPagePropID;
    mutable uint64_t m_nSummaryStamp = 0;
    mutable CCommandSummary m_Summary;
};

class CTessHeader
{
public:
    CTessHeader();
    CTessHeader(const CTessHeader& other);
    CTessHeader(CTessHeader&& other) noexcept;
    virtual ~CTessHeader();
    CTessHeader& operator=(const CTessHeader& other);
    CTessHeader& operator=(CTessHeader&& other) noexcept;

    CTessStringGroup& GetDsgRef() { return m_Lines; }
    const CTessStringGroup& GetDsgRef() const { return m_Lines; }
    int GetID() const { return m_nID; }
    void SetID(int nID) { m_nID = nID; }
    void SetFontID(unsigned char byFontID) { m_Lines.SetFontIDAll(byFontID); }
    void SetParaPropID(short nID);

    void Serialize(IStream* pStream, int nVersion, int bStoring);
    void Serialize(CArchive& ar, int nVersion);

protected:
    CTessStringGroup m_Lines;
    int m_nID;
};
