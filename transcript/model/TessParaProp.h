// A paragraph style: indents, spacing, justification, tab stops, default font and the texts
// the transcript machinery puts around paragraphs of the style.
#pragma once

#include "afx.h"
#include "time/Time32.h"

class IStream;

class CTessParaProp
{
public:
    static constexpr int MaxTabs = 30;
    enum { JustifyLeft = 0, JustifyCenter = 1 };

    CTessParaProp();
    CTessParaProp(const CTessParaProp& other);
    CTessParaProp operator=(const CTessParaProp& other);
    virtual ~CTessParaProp();

    CString GetName() const { return m_strName; }
    void SetName(const CString& strName) { m_strName = strName; }
    // 0 for a centred style.
    int GetFirstLineIndent() const { return m_nJustify == JustifyCenter ? 0 : m_nFirstLineIndent; }
    void SetFirstLineIndent(int n) { m_nFirstLineIndent = n; }
    int GetLeftMargin() const { return m_nLeftMargin; }
    void SetLeftMargin(int n) { m_nLeftMargin = n; }
    int GetRightMargin() const { return m_nRightMargin; }
    void SetRightMargin(int n) { m_nRightMargin = n; }
    int GetSpacing() const { return m_nSpacing; }
    void SetSpacing(int n) { m_nSpacing = n; }
    int GetJustify() const { return m_nJustify; }
    void SetJustify(int n) { m_nJustify = n; }
    BYTE GetFontID() const { return m_byFontID; }
    void SetFontID(BYTE byFontID) { m_byFontID = byFontID; }
    int IsUserDefined() const { return m_bUserDefined; }
    void SetUserDefined(int b) { m_bUserDefined = b; }
    CTime32 GetModifiedTime() const { return m_ModifiedTime; }
    void SetModifiedTime(CTime32 t) { m_ModifiedTime = t; }

    // Tab stops, ascending and without duplicates.
    int GetNumTabs() const { return m_nNumTabs; }
    void ResetTabs() { m_nNumTabs = 0; }
    // Stop nIndex; an index outside the stops in use throws CInvalidArgException.
    int GetTab(int nIndex) const;
    const int* GetTabArrayPtr() const { return m_nTabs; }
    // 1 when the stop was already there or is the first; 0 when inserted, or when all 30 are used.
    int SetTab(int nPosition);
    void RemoveTab(int nIndex);
    int IsTab(int nPosition) const;
    // The first stop after the position, else the position plus half an inch.
    int GetNextTab(int nPosition) const;

    // The text as stored (bRaw or no "{"), else without its {...} groups.
    CString GetStyleChangeText(int bRaw = 0) const;
    void SetStyleChangeText(const CString& s) { m_strStyleChangeText = s; }
    CString GetContinuationText() const { return m_strContinuationText; }
    void SetContinuationText(const CString& s) { m_strContinuationText = s; }
    CString GetDefaultPunctText() const { return m_strDefaultPunctText; }
    void SetDefaultPunctText(const CString& s) { m_strDefaultPunctText = s; }

    int IsIndexParagraph() const;
    // Everything but the name, the user-defined flag and the modified time.
    int IsSameNoName(const CTessParaProp& other) const;

    // Stored records. Loading reads the whole record first and changes nothing when it throws
    // (CArchiveException: short record, more than 30 tab stops, a text past the bytes left).
    void Serialize(CArchive& ar, int nVersion);
    void Serialize(IStream* pStream, int nVersion, int bStoring);

private:
    void Store(class CTessRecordWriter& wr, int nVersion, bool bArchive) const;
    CTessParaProp ReadRecord(class CTessRecordReader& rd, int nVersion, bool bArchive) const;
    void CopyFrom(const CTessParaProp& other);

    CString m_strName;
    int m_nFirstLineIndent;
    int m_nLeftMargin;
    int m_nRightMargin;
    int m_nSpacing;
    int m_nJustify;
    int m_nNumTabs;
    BYTE m_byFontID;
    int m_nTabs[MaxTabs];
    CString m_strStyleChangeText;
    CString m_strContinuationText;
    CString m_strDefaultPunctText;
    int m_bUserDefined;
    CTime32 m_ModifiedTime;
};
