#pragma once
// The block of translation settings that a transcript carries and stores unchanged: up to ten
// named entries with two 32-bit values each, an optional text with a 32-bit value, a one-byte
// setting and a second text.
#include "afx.h"

class CTranslatorSettings {
public:
    static constexpr int kMaxEntries = 10;

    CTranslatorSettings() = default;
    CTranslatorSettings(const CTranslatorSettings&) = default;
    CTranslatorSettings& operator=(const CTranslatorSettings&) = default;
    virtual ~CTranslatorSettings() = default;

    // Loads or stores the record (the archive's mode decides). A stored entry count above ten or a
    // short record raises CArchiveException and leaves the object as it was.
    void Serialize(CArchive& ar, int nVersion);
    // The same record through a stream, texts as a 4-byte length and the characters. Failures
    // raise CArchiveException; a failed load leaves the object as it was.
    void Serialize(IStream* pStream, int nVersion, int bStoring);

    BOOL m_bOption = FALSE;           // the option text and value are stored when nonzero
    DWORD m_dwOptionValue = 0;
    CString m_strOption;
    CString m_strText;
    CString m_strEntryName[kMaxEntries];
    BYTE m_bySetting = 0;
    DWORD m_dwEntryA[kMaxEntries] = {};
    DWORD m_dwEntryB[kMaxEntries] = {};  // stored from version 220 on
    BYTE m_nEntries = 0;                 // entries in use, 0-10

private:
    int StoredEntryCount() const { return m_nEntries > kMaxEntries ? kMaxEntries : m_nEntries; }
};
