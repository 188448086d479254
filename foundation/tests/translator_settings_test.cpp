/*
 * Checks how CTranslatorSettings is stored and loaded, both through a CArchive and through a
 * stream, where only the length prefix of texts differs. The helpers at the top build the expected
 * bytes by hand and run the object through in-memory files and streams. The tests then compare
 * exact bytes for several record versions, load them back, and feed in records that are cut short
 * or claim too much. A failed load has to throw CArchiveException and leave the object as it was.
 */
#include "tran/TranslatorSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
// Numbers are stored low byte first, so 0x33 becomes 33 00 00 00.
Bytes Le32(DWORD v) { return {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)}; }
Bytes Chars(const std::string& s) { return Bytes(s.begin(), s.end()); }
// A text in the stream form: 4-byte length, then the characters.
Bytes StreamText(const std::string& s) { return Cat({Le32(DWORD(s.size())), Chars(s)}); }
// A short text in the archive form: 1-byte length, then the characters.
Bytes ArchiveText(const std::string& s) { return Cat({{BYTE(s.size())}, Chars(s)}); }

Bytes StoreToArchive(CTranslatorSettings& s, int version) {
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        s.Serialize(ar, version);
        // Closing the archive flushes its buffer into the file; the bytes may be read only after
        // that.
        ar.Close();
    }
    return file.Data();
}

void LoadFromArchive(CTranslatorSettings& s, const Bytes& bytes, int version) {
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    s.Serialize(ar, version);
}

Bytes StoreToStream(CTranslatorSettings& s, int version) {
    // The stream is reference-counted and is given up through Release, not delete. Its data has to
    // be copied out before that.
    CMemStream* stream = new CMemStream;
    s.Serialize(stream, version, TRUE);
    Bytes out = stream->Data();
    stream->Release();
    return out;
}

void LoadFromStream(CTranslatorSettings& s, const Bytes& bytes, int version) {
    CMemStream* stream = new CMemStream(bytes);
    try {
        s.Serialize(stream, version, FALSE);
    } catch (...) {
        stream->Release();
        // The stream is released first and the exception then passed on, because the tests for bad
        // records wait for it.
        throw;
    }
    stream->Release();
}

// Three entries, the option text present.
CTranslatorSettings ThreeEntries() {
    // The entries have values that differ from each other, so a swapped order or a mixed-up field
    // shows in the bytes.
    CTranslatorSettings s;
    s.m_nEntries = 3;
    for (int i = 0; i < 3; ++i) {
        s.m_strEntryName[i] = CString("e") + char('0' + i);
        s.m_dwEntryA[i] = 0x11u * (i + 1);
        s.m_dwEntryB[i] = 0xB0B0B000u + i;
    }
    s.m_bOption = TRUE;
    s.m_strOption = "opt";
    s.m_dwOptionValue = 0x01020304;
    s.m_bySetting = 7;
    s.m_strText = "";
    return s;
}

// The record starts with a one-byte count, then name and A value of each entry from the last to
// the first. The option flag takes four bytes and is followed by the option text and value, then
// come the setting byte and the text. The B values close the record, again last to first.
const Bytes kThreeEntriesStream220 = Cat({
    {0x03},
    StreamText("e2"), Le32(0x33), StreamText("e1"), Le32(0x22), StreamText("e0"), Le32(0x11),
    Le32(1), StreamText("opt"), Le32(0x01020304),
    {0x07},
    StreamText(""),
    Le32(0xB0B0B002), Le32(0xB0B0B001), Le32(0xB0B0B000),
});

const Bytes kThreeEntriesArchive220 = Cat({
    {0x03},
    ArchiveText("e2"), Le32(0x33), ArchiveText("e1"), Le32(0x22), ArchiveText("e0"), Le32(0x11),
    Le32(1), ArchiveText("opt"), Le32(0x01020304),
    {0x07},
    ArchiveText(""),
    Le32(0xB0B0B002), Le32(0xB0B0B001), Le32(0xB0B0B000),
});

void ExpectSame(const CTranslatorSettings& a, const CTranslatorSettings& b) {
    EXPECT_EQ(a.m_nEntries, b.m_nEntries);
    // Compares all ten slots, not just the ones in use, so leftovers behind the count are found
    // too.
    for (int i = 0; i < CTranslatorSettings::kMaxEntries; ++i) {
        EXPECT_EQ(a.m_strEntryName[i], b.m_strEntryName[i]) << i;
        EXPECT_EQ(a.m_dwEntryA[i], b.m_dwEntryA[i]) << i;
        EXPECT_EQ(a.m_dwEntryB[i], b.m_dwEntryB[i]) << i;
    }
    EXPECT_EQ(a.m_bOption, b.m_bOption);
    EXPECT_EQ(a.m_strOption, b.m_strOption);
    EXPECT_EQ(a.m_dwOptionValue, b.m_dwOptionValue);
    EXPECT_EQ(a.m_bySetting, b.m_bySetting);
    EXPECT_EQ(a.m_strText, b.m_strText);
}

TEST(CTranslatorSettings, EmptyRecordBytes) {
    CTranslatorSettings s;
    s.m_bySetting = 0x2A;
    s.m_strText = "ab";
    // One byte for the count, four for the option flag, then the setting and the text. The option
    // text and value are missing because the option is off. Without entries there are no B values
    // either, so the three versions give the same bytes.
    const Bytes stream = {0x00, 0x00, 0x00, 0x00, 0x00, 0x2A, 0x02, 0x00, 0x00, 0x00, 'a', 'b'};
    const Bytes archive = {0x00, 0x00, 0x00, 0x00, 0x00, 0x2A, 0x02, 'a', 'b'};
    for (int version : {219, 220, 300}) {
        EXPECT_EQ(StoreToStream(s, version), stream);
        EXPECT_EQ(StoreToArchive(s, version), archive);
    }
}

TEST(CTranslatorSettings, EntriesAreStoredFromTheLastDown) {
    CTranslatorSettings s = ThreeEntries();
    EXPECT_EQ(StoreToStream(s, 220), kThreeEntriesStream220);
    EXPECT_EQ(StoreToArchive(s, 220), kThreeEntriesArchive220);
    // Before version 220 the B values are not part of the record.
    const Bytes stream219(kThreeEntriesStream220.begin(), kThreeEntriesStream220.end() - 12);
    EXPECT_EQ(StoreToStream(s, 219), stream219);
    // Storing always writes the one-byte count and setting.
    EXPECT_EQ(StoreToStream(s, 50), stream219);

    CTranslatorSettings fromStream, fromArchive;
    LoadFromStream(fromStream, kThreeEntriesStream220, 220);
    LoadFromArchive(fromArchive, kThreeEntriesArchive220, 220);
    ExpectSame(fromStream, s);
    ExpectSame(fromArchive, s);
}

TEST(CTranslatorSettings, Version219KeepsTheBValues) {
    CTranslatorSettings s;
    // All ten slots get known values first, to prove that loading an older record does not reset
    // them.
    for (int i = 0; i < 10; ++i) s.m_dwEntryB[i] = 1000u + i;
    const Bytes stream219(kThreeEntriesStream220.begin(), kThreeEntriesStream220.end() - 12);
    LoadFromStream(s, stream219, 219);
    EXPECT_EQ(s.m_nEntries, 3);
    EXPECT_EQ(s.m_strEntryName[2], "e2");
    for (int i = 0; i < 10; ++i) EXPECT_EQ(s.m_dwEntryB[i], 1000u + i);
}

TEST(CTranslatorSettings, OldStreamsHoldWideCountAndSetting) {
    // In this version the count and the setting take four bytes each, and only the low byte is
    // used: 0x00000101 gives one entry and 0x12345678 gives a setting of 0x78.
    const Bytes v76 = Cat({Le32(0x00000101), StreamText("n"), Le32(9), Le32(0), Le32(0x12345678), StreamText("t")});
    CTranslatorSettings s;
    LoadFromStream(s, v76, 76);
    EXPECT_EQ(s.m_nEntries, 1);  // the low byte counts
    EXPECT_EQ(s.m_strEntryName[0], "n");
    EXPECT_EQ(s.m_dwEntryA[0], 9u);
    EXPECT_EQ(s.m_bOption, FALSE);
    EXPECT_EQ(s.m_bySetting, 0x78);
    EXPECT_EQ(s.m_strText, "t");
}

TEST(CTranslatorSettings, TenEntriesRoundTripAndCopy) {
    CTranslatorSettings s;
    s.m_nEntries = 10;
    for (int i = 0; i < 10; ++i) {
        s.m_strEntryName[i].Format("entry %d", i);
        s.m_dwEntryA[i] = 0xA0000000u | i;
        s.m_dwEntryB[i] = 0x0B000000u | i;
    }
    // A text of 300 characters does not fit a one-byte length, so the archive has to use its
    // longer prefix form.
    s.m_strText = CString('x', 300);  // a long archive prefix
    s.m_bySetting = 0xFF;
    CTranslatorSettings a, b;
    LoadFromArchive(a, StoreToArchive(s, 221), 221);
    LoadFromStream(b, StoreToStream(s, 221), 221);
    ExpectSame(a, s);
    ExpectSame(b, s);
    CTranslatorSettings copy(s), assigned;
    assigned = s;
    ExpectSame(copy, s);
    ExpectSame(assigned, s);
}

TEST(CTranslatorSettings, NothingPastTheTenEntriesIsStored) {
    CTranslatorSettings s;
    // A count beyond the ten slots is cut to 10 when storing, so the record can be loaded again.
    s.m_nEntries = 12;
    const Bytes stream = StoreToStream(s, 220);
    ASSERT_FALSE(stream.empty());
    EXPECT_EQ(stream[0], 10);
    CTranslatorSettings back;
    LoadFromStream(back, stream, 220);
    EXPECT_EQ(back.m_nEntries, 10);
}

TEST(HostileTranslatorSettings, MoreThanTenEntriesAreRefused) {
    // Eleven is the first count that is too large. The 200 zero bytes behind it provide plenty of
    // data, so the refusal comes from the count and not from a record that ends early.
    const Bytes archive = Cat({{11}, Bytes(200, 0)});
    const Bytes stream = Cat({{11}, Bytes(200, 0)});
    CTranslatorSettings s = ThreeEntries();
    EXPECT_THROW(LoadFromArchive(s, archive, 220), CArchiveException);
    EXPECT_THROW(LoadFromStream(s, stream, 220), CArchiveException);
    // The wide count of the older version goes through the same limit.
    EXPECT_THROW(LoadFromStream(s, Cat({Le32(0xFF), Bytes(200, 0)}), 76), CArchiveException);
    // After three refused loads the object still equals a fresh one, so nothing was taken over
    // from the bad records.
    ExpectSame(s, ThreeEntries());
}

TEST(HostileTranslatorSettings, TruncatedRecordsAreRefusedAndLeaveTheObject) {
    // Cuts the record after each possible length, from no bytes at all to one byte short. Since
    // the count and text must stay as they were even when only the last byte is missing, a load
    // may change the object only once the whole record has been read.
    for (std::size_t n = 0; n < kThreeEntriesStream220.size(); ++n) {
        CTranslatorSettings s;
        s.m_strText = "before";
        const Bytes cut(kThreeEntriesStream220.begin(), kThreeEntriesStream220.begin() + n);
        EXPECT_THROW(LoadFromStream(s, cut, 220), CArchiveException) << n;
        EXPECT_EQ(s.m_nEntries, 0) << n;
        EXPECT_EQ(s.m_strText, "before") << n;
    }
    for (std::size_t n = 0; n < kThreeEntriesArchive220.size(); ++n) {
        CTranslatorSettings s;
        s.m_strText = "before";
        const Bytes cut(kThreeEntriesArchive220.begin(), kThreeEntriesArchive220.begin() + n);
        EXPECT_THROW(LoadFromArchive(s, cut, 220), CArchiveException) << n;
        EXPECT_EQ(s.m_nEntries, 0) << n;
        EXPECT_EQ(s.m_strText, "before") << n;
    }
}

TEST(HostileTranslatorSettings, HugeTextLengthFailsWithoutAllocating) {
    // The name claims almost 4 GB but three characters follow. The expected cause is the end of
    // the file, so the length has to be checked against the data before memory is set aside for
    // it.
    const Bytes stream = Cat({{0x01}, Le32(0xFFFFFFF0u), Chars("abc")});
    CTranslatorSettings s;
    try {
        LoadFromStream(s, stream, 220);
        FAIL() << "no exception";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
    }
}

}  // namespace
