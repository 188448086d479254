// The legal item records of a transcript: witnesses, exhibits, examinations, objections and
// index items. Each is anchored in the text by a command carrying its id.
#pragma once

#include "afx.h"

class IStream;

// Stream forms of the records: 32-bit little-endian integers, texts as a 32-bit byte count and
// the bytes. Reading takes the whole record before it changes anything; a short record or a
// count past the bytes left throws CArchiveException.

class CKRWitness
{
public:
    CKRWitness();
    CKRWitness(const CKRWitness& other) = default;
    CKRWitness& operator=(const CKRWitness& other) = default;
    virtual ~CKRWitness();

    int GetID() const { return m_nID; }
    void SetID(int nID) { m_nID = nID; }
    CString GetName() const { return m_strName; }
    void SetName(CString s) { m_strName = s; }

    // Name, id.
    void Serialize(IStream* pStream, int nVersion, int bStoring);

private:
    CString m_strName;
    int m_nID;
};

class CKRObjection
{
public:
    CKRObjection();
    CKRObjection(const CKRObjection& other) = default;
    CKRObjection& operator=(const CKRObjection& other) = default;
    virtual ~CKRObjection();

    int GetID() const { return m_nID; }
    void SetID(int nID) { m_nID = nID; }
    CString GetName() const { return m_strName; }
    void SetName(CString s) { m_strName = s; }

    // Name, id.
    void Serialize(IStream* pStream, int nVersion, int bStoring);

private:
    CString m_strName;
    int m_nID;
};

class CKRExhibit
{
public:
    CKRExhibit();
    CKRExhibit(CString strWhose, CString strNumber, CString strDescription, int nType);
    CKRExhibit(const CKRExhibit& other) = default;
    CKRExhibit& operator=(const CKRExhibit& other) = default;
    virtual ~CKRExhibit();

    int GetID() const { return m_nID; }
    void SetID(int nID) { m_nID = nID; }
    CString GetDescription() const { return m_strDescription; }
    void SetDescription(CString s) { m_strDescription = s; }
    CString GetWhose() const { return m_strWhose; }
    void SetWhose(CString s) { m_strWhose = s; }
    CString GetNumber() const { return m_strNumber; }
    void SetNumber(CString s) { m_strNumber = s; }
    int GetType() const { return m_nType; }
    void SetType(int n) { m_nType = n; }

    // Id, whose, number, description, type.
    void Serialize(IStream* pStream, int nVersion, int bStoring);

private:
    int m_nID;
    CString m_strDescription;
    CString m_strWhose;
    CString m_strNumber;
    int m_nType;
};

class CKRExamination
{
public:
    CKRExamination();
    CKRExamination(CString strWitnessName, CString strType, CString strBy, CString strText);
    CKRExamination(const CKRExamination& other) = default;
    CKRExamination& operator=(const CKRExamination& other) = default;
    virtual ~CKRExamination();

    int GetID() const { return m_nID; }
    void SetID(int nID) { m_nID = nID; }
    CString GetBy() const { return m_strBy; }
    void SetBy(CString s) { m_strBy = s; }
    CString GetText() const { return m_strText; }
    void SetText(CString s) { m_strText = s; }
    CString GetType() const { return m_strType; }
    void SetType(CString s) { m_strType = s; }
    CString GetWitnessName() const { return m_strWitnessName; }
    // The name in sorting form when bLastNameFirst is nonzero.
    CString GetWitnessName(int bLastNameFirst) const;
    void SetWitnessName(CString s) { m_strWitnessName = s; }
    int GetPageNum() const { return m_nPageNum; }
    void SetPageNum(int n) { m_nPageNum = n; }

    // "Smith, John -- Dr." for "Dr. John Smith".
    CString GetLastNameFirst() const;
    // By last-name-first form without case, then by page number.
    int Compare(const CKRExamination& other) const;

    // Id, witness name, type, by, text; the page number is not stored.
    void Serialize(IStream* pStream, int nVersion, int bStoring);

private:
    int m_nID;
    CString m_strBy;
    CString m_strText;
    CString m_strType;
    CString m_strWitnessName;
    int m_nPageNum;
};

class CKRIndexItem
{
public:
    CKRIndexItem();
    CKRIndexItem(int nType, int nIndexItemID);
    CKRIndexItem(const CKRIndexItem& other) = default;
    CKRIndexItem& operator=(const CKRIndexItem& other) = default;
    virtual ~CKRIndexItem();

    int GetID() const { return m_nID; }
    void SetID(int nID) { m_nID = nID; }
    int GetType() const { return m_nType; }
    void SetType(int n) { m_nType = n; }
    int GetIndexItemID() const { return m_nIndexItemID; }
    void SetIndexItemID(int n) { m_nIndexItemID = n; }

    // Id, type, index item id.
    void Serialize(IStream* pStream, int nVersion, int bStoring);

private:
    int m_nID;
    int m_nType;
    int m_nIndexItemID;
};

// The examinations of a document, sortable by witness and page.
class CSortableExamArray : public CArray<CKRExamination, const CKRExamination&>
{
public:
    // Orders the examinations by CKRExamination::Compare (equal ones keep their order).
    void Sort();
};
