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

protected:
    void CheckLine(int n) const;
    void SetGrowBy(int nGrowBy);
    void ReadLines(class CTessRecordReader& rd, int nVersion, bool bArchive);
    void WriteLines(class CTessRecordWriter& wr, int nVersion, int nBlankCount, bool bArchive) const;

    CArray<CTessString, const CTessString&> m_Lines;
    int m_nGrowBy;
    uint64_t m_nStamp = 0;  // changes to the list of lines (CTessString::NextStamp)
    std::shared_ptr<const CUndoImage> m_pUndoImage;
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

    // The parameters of the first and the last "N" command on the page (kNoCommand when it has
    // none), kept while no line of the page and not its list of lines has changed.
    static constexpr long kNoCommand = LONG_MIN;
    void GetRedactionSummary(long& nFirst, long& nLast) const;

protected:
    int m_bPageBreak;
    int m_nPagePropID;
    mutable uint64_t m_nSummaryStamp = 0;
    mutable long m_nFirstN = kNoCommand, m_nLastN = kNoCommand;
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
