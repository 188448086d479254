/*
 * Pins down the byte format of CArchive. Most tests write values through Store into a memory file,
 * compare the result with literal bytes, then load the same bytes and expect the original values
 * back. Other tests feed hand-made bytes straight to a loading archive, to cover 16-bit strings
 * and truncated input. The last one sends a string array through a real file.
 */
#include "afx.h"

#include <gtest/gtest.h>

#include <functional>

#include "tess_test.h"

namespace {

// The archive is closed and its scope ended before the bytes are taken, so nothing can still be
// pending in it.
std::vector<BYTE> Store(const std::function<void(CArchive&)>& fn) {
    CMemFile f;
    {
        CArchive ar(&f, CArchive::store);
        fn(ar);
        ar.Close();
    }
    return f.Data();
}

std::vector<BYTE> Bytes(std::initializer_list<int> b) {
    std::vector<BYTE> v;
    for (int x : b) v.push_back(static_cast<BYTE>(x));
    return v;
}

struct PrefixCase {
    int length;
    std::vector<BYTE> prefix;
};

TEST(Archive, StringPrefixesMatchTheFrameworkAndReadBack) {
    // Lengths up to 254 take one byte. From 255 a 0xFF comes first, then 16 bits. From 65534 on,
    // 0xFFFF and 32 bits follow instead, because 0xFFFE in the 16-bit field marks a wide string.
    // 70000 is 0x00011170, stored as 70 11 01 00.
    const PrefixCase cases[] = {
        {0, Bytes({0x00})},
        {254, Bytes({0xFE})},
        {255, Bytes({0xFF, 0xFF, 0x00})},
        {65533, Bytes({0xFF, 0xFD, 0xFF})},
        {65534, Bytes({0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00})},
        {65535, Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00})},
        {70000, Bytes({0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        std::string text(static_cast<std::size_t>(c.length), 'x');
        // Cycling through the alphabet makes a shifted or misplaced read show up, which a run of
        // one letter would hide.
        for (int i = 0; i < c.length; ++i) text[static_cast<std::size_t>(i)] = static_cast<char>('a' + i % 26);
        const auto bytes = Store([&](CArchive& ar) { ar << CString(text); });
        // Must stop the test on failure, because the next line takes an iterator range of the
        // prefix size.
        ASSERT_EQ(bytes.size(), c.prefix.size() + text.size());
        EXPECT_EQ(std::vector<BYTE>(bytes.begin(), bytes.begin() + static_cast<long>(c.prefix.size())), c.prefix);
        CMemFile in(bytes);
        CArchive ar(&in, CArchive::load);
        CString back;
        ar >> back;
        EXPECT_EQ(back.str(), text);
        EXPECT_EQ(ar.BytesLeft(), 0u);
    }
}

TEST(Archive, WideStringMarkerIsAccepted) {
    // 0xFF 0xFFFE then the length of a string of 16-bit characters.
    const auto bytes = Bytes({0xFF, 0xFE, 0xFF, 0x03, 'a', 0, 0xE9, 0, 0x3A, 0x04});
    CMemFile in(bytes);
    CArchive ar(&in, CArchive::load);
    CString s;
    ar >> s;
    // The code unit 0x00E9 becomes the Windows-1252 byte E9, while 0x043A, a Cyrillic letter, has
    // no place in that code page and turns into a question mark.
    EXPECT_EQ(s, "a\xE9?");
}

TEST(Archive, CountsUseSixteenBitsBelowFFFF) {
    // 0xFFFF is the escape for a 32-bit count, so a count of exactly 0xFFFF needs the long form.
    // Unlike in string prefixes, 0xFFFE is an ordinary count here.
    struct { DWORD count; std::vector<BYTE> bytes; } cases[] = {
        {0, Bytes({0, 0})},
        {0xFFFE, Bytes({0xFE, 0xFF})},
        {0xFFFF, Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0, 0})},
        {70000, Bytes({0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        const auto bytes = Store([&](CArchive& ar) { ar.WriteCount(c.count); });
        EXPECT_EQ(bytes, c.bytes);
        CMemFile in(bytes);
        CArchive ar(&in, CArchive::load);
        EXPECT_EQ(ar.ReadCount(), c.count);
    }
}

TEST(Archive, IntegersAreLittleEndian) {
    const auto bytes = Store([](CArchive& ar) {
        ar << static_cast<BYTE>(1) << static_cast<WORD>(0x0203) << static_cast<DWORD>(0x04050607) << -2
           << static_cast<short>(-3) << 1.5;
    });
    // In order: 1, 0x0203, 0x04050607, -2 in four bytes, -3 in two, and 1.5 as the IEEE double
    // 0x3FF8000000000000, low byte first.
    EXPECT_EQ(bytes, Bytes({0x01, 0x03, 0x02, 0x07, 0x06, 0x05, 0x04, 0xFE, 0xFF, 0xFF, 0xFF, 0xFD, 0xFF,
                            0, 0, 0, 0, 0, 0, 0xF8, 0x3F}));
    CMemFile in(bytes);
    CArchive ar(&in, CArchive::load);
    BYTE b; WORD w; DWORD d; int i; short s; double x;
    // The bytes carry no type marks, so the reads must use the same types in the same order as the
    // writes.
    ar >> b >> w >> d >> i >> s >> x;
    EXPECT_EQ(b, 1); EXPECT_EQ(w, 0x0203); EXPECT_EQ(d, 0x04050607u); EXPECT_EQ(i, -2); EXPECT_EQ(s, -3);
    EXPECT_EQ(x, 1.5);
}

TEST(Archive, ShortReadsThrowEndOfFile) {
    // The inputs break off at different stages: no prefix, two of five characters, half of the
    // 16-bit length, half of the 32-bit length, and a claimed length of 0x7FFFFFFF with no text.
    const std::vector<std::vector<BYTE>> truncated = {
        {}, Bytes({0x05, 'a', 'b'}), Bytes({0xFF, 0x00}), Bytes({0xFF, 0xFF, 0xFF, 0x10, 0x00}),
        // A length far past the end must fail before anything is allocated.
        Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}),
    };
    for (const auto& bytes : truncated) {
        CMemFile in(bytes);
        CArchive ar(&in, CArchive::load);
        CString s;
        try {
            ar >> s;
            ADD_FAILURE() << "no exception for " << bytes.size() << " bytes";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
        }
    }
    CMemFile in(Bytes({1, 2, 3}));
    CArchive ar(&in, CArchive::load);
    DWORD d;
    EXPECT_THROW(ar >> d, CArchiveException);
}

TEST(Archive, StringArrayRoundTripsThroughADiskFile) {
    const std::string path = tesstest::NewDir("archive") + "\\list.bin";
    CStringArray a;
    a.Add("one");
    a.Add(CString('z', 300));
    {
        // The inner scope closes the file before it is opened again for reading.
        CFile f(path.c_str(), CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&f, CArchive::store);
        a.Serialize(ar);
        ar.Close();
    }
    CFile f(path.c_str(), CFile::modeRead);
    // Two bytes of count, one prefix byte plus "one", then a three-byte prefix for the 300
    // characters.
    EXPECT_EQ(f.GetLength(), 2u + 4u + 3u + 300u);
    CArchive ar(&f, CArchive::load);
    CStringArray b;
    b.Serialize(ar);
    ASSERT_EQ(b.GetSize(), 2);
    EXPECT_EQ(b[0], "one");
    EXPECT_EQ(b[1].GetLength(), 300);
}

}  // namespace
