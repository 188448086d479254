/*
 * Saves and loads one block of settings, through an archive or a COM stream. Both routes use the
 * same order: entry count, entries from last to first, option flag with its optional text and
 * value, setting byte, text, and the second entry values in newer versions. Loading fills a copy
 * and assigns it to the object only after the last read, so an exception on the way changes
 * nothing. Small helpers turn stream failures into exceptions, which is why the stream code tests
 * no results.
 */
#include "tran/TranslatorSettings.h"

#include <algorithm>

namespace {

constexpr int kVersionEntryB = 220;
constexpr int kVersionWideBytes = 76;  // streams up to this version hold the two bytes as 4 bytes

void Put(IStream* s, const void* p, ULONG n) {
    if (!AfxStreamWriteAll(s, p, n)) AfxThrowArchiveException(CArchiveException::genericException);
}

// Bytes go out lowest first whatever the processor's own order: 0x12345678 is written as 78 56 34
// 12.
void PutDword(IStream* s, DWORD v) {
    const BYTE b[4] = {static_cast<BYTE>(v), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v >> 16),
                       static_cast<BYTE>(v >> 24)};
    Put(s, b, 4);
}

void PutText(IStream* s, const CString& text) {
    // The length counts the characters without a terminating zero, and none is written.
    PutDword(s, static_cast<DWORD>(text.GetLength()));
    Put(s, text.GetString(), static_cast<ULONG>(text.GetLength()));
}

void Get(IStream* s, void* p, ULONG n) {
    if (!AfxStreamReadExact(s, p, n)) AfxThrowArchiveException(CArchiveException::endOfFile);
}

DWORD GetDword(IStream* s) {
    BYTE b[4];
    Get(s, b, 4);
    // Each byte is widened to DWORD before the shift; as a plain int, a high byte of 0x80 or more
    // shifted by 24 would run into the sign bit.
    return static_cast<DWORD>(b[0]) | (static_cast<DWORD>(b[1]) << 8) | (static_cast<DWORD>(b[2]) << 16) |
           (static_cast<DWORD>(b[3]) << 24);
}

BYTE GetByte(IStream* s, bool wide) {
    // All four bytes must be consumed to keep the stream in step, though only the lowest is used.
    if (wide) return static_cast<BYTE>(GetDword(s) & 0xFF);
    BYTE b;
    Get(s, &b, 1);
    return b;
}

// The characters arrive in pieces, so a hostile length costs no more memory than the bytes
// that are really there.
CString GetText(IStream* s) {
    DWORD left = GetDword(s);
    std::string text;
    char chunk[4096];
    while (left > 0) {
        // A length of 10000 is read as 4096, 4096 and 1808 bytes; a stream that ends early raises
        // the exception in Get.
        const ULONG n = std::min<DWORD>(left, sizeof chunk);
        Get(s, chunk, n);
        text.append(chunk, n);
        left -= n;
    }
    return CString(std::move(text));
}

}  // namespace

void CTranslatorSettings::Serialize(CArchive& ar, int nVersion) {
    if (ar.IsStoring()) {
        // The count is limited to the array size, so storing cannot index past the arrays or write
        // a count that loading rejects.
        const int count = StoredEntryCount();
        ar << static_cast<BYTE>(count);
        // Entries run from the highest index down to 0; the loading loop must do the same or the
        // entries would come back reversed.
        for (int i = count - 1; i >= 0; --i) ar << m_strEntryName[i] << static_cast<DWORD>(m_dwEntryA[i]);
        ar << static_cast<DWORD>(m_bOption);
        if (m_bOption) ar << m_strOption << m_dwOptionValue;
        ar << m_bySetting;
        ar << m_strText;
        if (nVersion >= kVersionEntryB)
            for (int i = count - 1; i >= 0; --i) ar << m_dwEntryB[i];
        return;
    }

    // Starting from the current values means that fields absent from the record, such as the
    // option text when its flag is 0, keep what they held.
    CTranslatorSettings loaded(*this);
    BYTE count;
    ar >> count;
    // Must come before the loops, which use the count to index arrays of ten.
    if (count > kMaxEntries) AfxThrowArchiveException(CArchiveException::badIndex);
    loaded.m_nEntries = count;
    for (int i = count - 1; i >= 0; --i) ar >> loaded.m_strEntryName[i] >> loaded.m_dwEntryA[i];
    DWORD option;
    ar >> option;
    loaded.m_bOption = static_cast<BOOL>(option);
    if (loaded.m_bOption) ar >> loaded.m_strOption >> loaded.m_dwOptionValue;
    ar >> loaded.m_bySetting;
    ar >> loaded.m_strText;
    if (nVersion >= kVersionEntryB)
        for (int i = count - 1; i >= 0; --i) ar >> loaded.m_dwEntryB[i];
    *this = loaded;
}

void CTranslatorSettings::Serialize(IStream* pStream, int nVersion, int bStoring) {
    if (!pStream) AfxThrowInvalidArgException();
    if (bStoring) {
        const int count = StoredEntryCount();
        const BYTE countByte = static_cast<BYTE>(count);
        Put(pStream, &countByte, 1);
        for (int i = count - 1; i >= 0; --i) {
            PutText(pStream, m_strEntryName[i]);
            PutDword(pStream, m_dwEntryA[i]);
        }
        PutDword(pStream, static_cast<DWORD>(m_bOption));
        // The flag is written first because the reader needs it to know whether a text and a value
        // follow.
        if (m_bOption) {
            PutText(pStream, m_strOption);
            PutDword(pStream, m_dwOptionValue);
        }
        Put(pStream, &m_bySetting, 1);
        PutText(pStream, m_strText);
        if (nVersion >= kVersionEntryB)
            for (int i = count - 1; i >= 0; --i) PutDword(pStream, m_dwEntryB[i]);
        return;
    }

    // The old width applies to the entry count and the setting byte; the other numbers are 4 bytes
    // in every version.
    const bool wide = nVersion <= kVersionWideBytes;
    CTranslatorSettings loaded(*this);
    const BYTE count = GetByte(pStream, wide);
    if (count > kMaxEntries) AfxThrowArchiveException(CArchiveException::badIndex);
    loaded.m_nEntries = count;
    for (int i = count - 1; i >= 0; --i) {
        loaded.m_strEntryName[i] = GetText(pStream);
        loaded.m_dwEntryA[i] = GetDword(pStream);
    }
    loaded.m_bOption = static_cast<BOOL>(GetDword(pStream));
    if (loaded.m_bOption) {
        loaded.m_strOption = GetText(pStream);
        loaded.m_dwOptionValue = GetDword(pStream);
    }
    loaded.m_bySetting = GetByte(pStream, wide);
    loaded.m_strText = GetText(pStream);
    // Older records end before these values, so reading them there would take bytes that belong to
    // whatever follows.
    if (nVersion >= kVersionEntryB)
        for (int i = count - 1; i >= 0; --i) loaded.m_dwEntryB[i] = GetDword(pStream);
    *this = loaded;
}
