// Short, damaged and hostile stored records must fail cleanly.
#include "LineText.h"
#include "StoredBytes.h"
#include "model/DocPosition.h"
#include "model/TessStringGroup.h"

#include <gtest/gtest.h>

#include <random>

namespace
{

// Gives the stored form of one line that mixes plain text, two commands and a numbered flag, so
// that cuts of the record can fall inside each of them.
Bytes LineBytes(int version)
{
    CTessString line = MakeLine("ab[S5]c[R7]");
    line.SetNumbered(1);
    return WriteToStream([&](IStream* s) { line.Serialize(s, version, 1); });
}

// Gives the stored form of a page whose three lines differ in kind: a command between characters,
// no text at all, and text enclosed by commands. The page property 2 differs from the 9 that the
// truncation test sets beforehand.
Bytes PageBytes(int version)
{
    CTessPage page;
    page.InsertLine(0, MakeLine("x[W1]y"));
    page.InsertLine(1, MakeLine(""));
    page.InsertLine(2, MakeLine("[N1]hello there[N0]"));
    page.SetPagePropID(2);
    return WriteToStream([&](IStream* s) { page.Serialize(s, version, 1, 1); });
}

// A stream that cannot tell its size, like a pipe.
class CSizelessStream : public IStream
{
public:
    explicit CSizelessStream(Bytes data) : m_data(std::move(data)) {}
    // The counts are constants because the tests keep this object on the stack; a Release that
    // deleted it would be wrong.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    // A short read still returns S_OK, so the shortage shows only in the count. With 3 bytes left
    // and a request for 8, it copies 3 and reports 3; at the end it reports 0.
    HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override
    {
        // m_pos grows only by n, so it never passes the size and the unsigned subtraction cannot
        // wrap.
        const size_t n = std::min<size_t>(cb, m_data.size() - m_pos);
        std::copy(m_data.begin() + m_pos, m_data.begin() + m_pos + n, static_cast<BYTE*>(pv));
        m_pos += n;
        if (pcbRead)
            *pcbRead = static_cast<ULONG>(n);
        return S_OK;
    }
    HRESULT Write(const void*, ULONG, ULONG* pcbWritten) override
    {
        if (pcbWritten)
            *pcbWritten = 0;
        return E_FAIL;
    }
    // With Seek and Stat both failing, a reader cannot compare a stored count with the bytes that
    // remain. It has to notice bad data from the values themselves or from a read that comes up
    // short.
    HRESULT Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) override { return E_FAIL; }
    HRESULT SetSize(ULARGE_INTEGER) override { return E_FAIL; }
    HRESULT Stat(STATSTG*, DWORD) override { return E_FAIL; }
    HRESULT Commit(DWORD) override { return S_OK; }

private:
    Bytes m_data;
    size_t m_pos = 0;
};

TEST(HostileTranscriptLine, EveryTruncationIsRefusedAndLeavesTheLine)
{
    for (int version : {120, 220, 1000})
    {
        Bytes full = LineBytes(version);
        if (version == 120)
        {
            // Written in the current form; build the two-byte form by hand.
            full.clear();
            // Four slots of two bytes follow the twelve header bytes: 'x' with font 2, then a
            // command K with parameter 7 that takes the other three slots. That gives one text
            // character and 20 bytes in all.
            Put32(full, 4);
            Put32(full, 1);
            Put32(full, 0);
            Put(full, {'x', 2, 0, 'K', 7, 0, 0, 0});
        }
        // Runs over every proper prefix, from no bytes at all to one byte short of the record. The
        // whole record is left out because it is not expected to throw.
        for (size_t cut = 0; cut < full.size(); ++cut)
        {
            const Bytes part(full.begin(), full.begin() + cut);
            // The target starts with text and a command, so a load that changed the line before
            // finding the shortage would show in Describe.
            CTessString line = MakeLine("keep[S1]");
            EXPECT_THROW(ReadFromStream(part, [&](IStream* s) { line.Serialize(s, version, 0); }), CArchiveException)
                << version << " cut " << cut;
            EXPECT_EQ(Describe(line), "keep[S1]");
            if (version != 1000)
            {
                EXPECT_THROW(ReadFromArchive(part, [&](CArchive& ar) { line.Serialize(ar, version); }),
                             CArchiveException)
                    << version << " cut " << cut;
                EXPECT_EQ(Describe(line), "keep[S1]");
            }
        }
    }
}

TEST(HostileTranscriptLine, InconsistentHeadersAreRefused)
{
    struct Case
    {
        int32_t nSlots;
        int32_t textLength;
        const char* why;
    };
    // Three slots of data follow each header, so the case with text length -1 has a believable
    // slot count and only its text length is wrong. The two huge counts also exceed a signed
    // 32-bit integer once multiplied by a slot size of two or three bytes.
    const std::vector<Case> cases = {
        {-1, 0, "negative slot count"},
        {3, -1, "negative text length"},
        {1, 2, "more text than slots"},
        {0x7FFFFFFF, 0, "slot count far beyond the data"},
        {0x7FFFFFF0, 5, "slot count at the top of the range"},
    };
    for (const auto& c : cases)
    {
        for (int version : {120, 220, 1000})
        {
            Bytes b;
            Put32(b, static_cast<uint32_t>(c.nSlots));
            Put32(b, static_cast<uint32_t>(c.textLength));
            Put32(b, 0);
            Put(b, {'a', 0, 0, 'b', 0, 0, 'c', 0, 0});
            Put32(b, 0);
            CTessString line = MakeLine("keep");
            EXPECT_THROW(ReadFromStream(b, [&](IStream* s) { line.Serialize(s, version, 0); }), CArchiveException)
                << c.why << " at " << version;
            EXPECT_EQ(Describe(line), "keep");
            // The same bytes come again without a known size, so the refusal may not depend on
            // asking the stream how much is left.
            CSizelessStream pipe(b);
            EXPECT_THROW(line.Serialize(&pipe, version, 0), CArchiveException) << c.why << " at " << version;
            if (version != 1000)
            {
                EXPECT_THROW(ReadFromArchive(b, [&](CArchive& ar) { line.Serialize(ar, version); }), CArchiveException)
                    << c.why << " at " << version;
            }
            EXPECT_EQ(Describe(line), "keep");
        }
    }
}

// The six slots are 'a', a command S of three slots, 'b' and 'c', which makes three characters.
// Each stored length is too small, yet the load must succeed and count 3.
TEST(HostileTranscriptLine, TextLengthIsTakenFromTheSlots)
{
    for (int32_t stored : {0, 1, 2})
    {
        Bytes b;
        Put32(b, 6);
        Put32(b, static_cast<uint32_t>(stored));
        Put32(b, 0);
        Put(b, {'a', 0, 0, 0, 'S', 0, 1, 0, 0, 0, 0, 0, 'b', 0, 0, 'c', 0, 0});
        Put32(b, 0);
        CTessString line;
        EXPECT_EQ(ReadFromStream(b, [&](IStream* s) { line.Serialize(s, 220, 0); }), 0);
        EXPECT_EQ(line.GetTextLength(), 3) << stored;
        EXPECT_EQ(Describe(line), "a[S1]bc");
        // An edit at the end depends on the text length, so this shows that the corrected length
        // is used and not merely reported: 'c' goes and the command stays.
        line.DeleteCharsFromEnd(1);
        EXPECT_EQ(Describe(line), "a[S1]b");
    }
}

TEST(HostileTranscriptGroup, HugeOrNegativeLineCountsAreRefused)
{
    // Read as signed numbers, the first two counts are -1 and the lowest integer, and the third is
    // the highest. One million is an ordinary positive number, but only 16 bytes follow it.
    for (uint32_t count : {0xFFFFFFFFu, 0x80000000u, 0x7FFFFFFFu, 1000000u})
    {
        Bytes b;
        Put32(b, count);
        Put32(b, 0);
        Put32(b, 0);
        Put32(b, 0);
        Put32(b, 0);
        CTessStringGroup group;
        group.InsertLine(0, CTessString("keep", 0));
        EXPECT_THROW(ReadFromStream(b, [&](IStream* s) { group.Serialize(s, 220, 0, 0); }), CArchiveException)
            << count;
        CSizelessStream pipe(b);
        EXPECT_THROW(group.Serialize(&pipe, 220, 0, 0), CArchiveException) << count;
        EXPECT_THROW(ReadFromArchive(b, [&](CArchive& ar) { group.Serialize(ar, 220); }), CArchiveException)
            << count;
        // The earlier line must survive all three refused loads. The assertion stops the test
        // before GetLine(0) could be called on an emptied group.
        ASSERT_EQ(group.GetNumLines(), 1);
        EXPECT_EQ(group.GetLine(0).ToCString(), CString("keep"));
    }
}

TEST(HostileTranscriptPage, EveryTruncationIsRefused)
{
    for (int version : {220, 1000})
    {
        const Bytes full = PageBytes(version);
        CTessPage check;
        // The uncut record has to load first; otherwise the refusals below could come from a bad
        // record and would say nothing about the cuts.
        ASSERT_EQ(ReadFromStream(full, [&](IStream* s) { check.Serialize(s, version, 0, 0); }), 0);
        for (size_t cut = 0; cut < full.size(); ++cut)
        {
            const Bytes part(full.begin(), full.begin() + cut);
            CTessPage page;
            // A value the record does not hold shows whether a failed load has already overwritten
            // the page's own fields.
            page.SetPagePropID(9);
            EXPECT_THROW(ReadFromStream(part, [&](IStream* s) { page.Serialize(s, version, 0, 0); }), CArchiveException)
                << version << " cut " << cut;
            EXPECT_EQ(page.GetPagePropID(), 9);
            EXPECT_EQ(page.GetNumLines(), 0);
        }
    }
    CTessHeader header;
    header.SetID(4);
    EXPECT_THROW(ReadFromStream(Bytes{1, 0, 0}, [&](IStream* s) { header.Serialize(s, 220, 0); }), CArchiveException);
    EXPECT_EQ(header.GetID(), 4);
}

// Whatever a damaged record holds, reading either fails cleanly or gives lines
// on which every operation stays inside the slot array.
TEST(HostileTranscriptPage, MutatedRecordsFailOrGiveUsableLines)
{
    // The fixed seed gives the same sequence of mutations on each run, so a failing round can be
    // repeated.
    std::mt19937 rng(20261216);
    for (int version : {220, 1000})
    {
        const Bytes base = PageBytes(version);
        int accepted = 0;
        for (int round = 0; round < 3000; ++round)
        {
            Bytes b = base;
            const int flips = 1 + static_cast<int>(rng() % 4);
            for (int k = 0; k < flips; ++k)
            {
                const size_t at = rng() % b.size();
                // Zero is the character value of a command's first slot, so it is written in at
                // least a third of the changes; this makes false or broken commands common.
                b[at] = (rng() % 3 == 0) ? 0 : static_cast<BYTE>(rng());
            }
            // About one round in eight also loses its tail. The new size runs from 0 to one less
            // than the old, so the record always gets shorter.
            if (rng() % 8 == 0)
                b.resize(rng() % b.size());
            CTessPage page;
            try
            {
                ReadFromStream(b, [&](IStream* s) { page.Serialize(s, version, 0, 0); });
            }
            catch (const CArchiveException&)
            {
                // Only an archive exception counts as a clean refusal; one of another type leaves
                // the loop and fails the test.
                continue;
            }
            ++accepted;
            for (int i = 0; i < page.GetNumLines(); ++i)
            {
                CTessString& line = page.GetLine(i);
                const int len = line.GetTextLength();
                ASSERT_EQ(len, line.ToCString().GetLength());
                ASSERT_LE(line.CPtoAP(len), line.GetLength());
                (void)Describe(line);
                // The extra element keeps the buffer from being empty when the line has no text.
                std::vector<unsigned char> fonts(static_cast<size_t>(len) + 1);
                line.GetFontIDs(fonts.data());
                line.FindFirstBreakPos();
                line.FindLastBreakPos();
                line.IncrementCommandParams('*', 1);
                for (int idx = line.FindNextCommand('*', -1); idx >= 0; idx = line.GetNextCommandID('*', idx))
                    line.GetCommandParam(idx);
                // The edits touch the middle, the end and the start. With four characters, 'z'
                // goes in at 2 and the line grows to five, so the command at 4 lands before the
                // last one.
                line.Insert(len / 2, CTessChar('z', 0, 0));
                line.InsertCommand(len, 'K', 1);
                line.DeleteChars(0, 1);
                line.DeleteCharsFromEnd(1);
                CTessString again;
                // This stands outside the try block, so an accepted line that cannot be stored and
                // loaded again after the edits fails the test.
                ReadFromStream(WriteToStream([&](IStream* s) { line.Serialize(s, version, 1); }),
                               [&](IStream* s) { again.Serialize(s, version, 0); });
                ASSERT_EQ(again.ToCString(), line.ToCString());
            }
        }
        // Without this check the test would also pass if every mutated record were refused and no
        // line were ever used.
        EXPECT_GT(accepted, 0) << version;
    }
}

// The stream's Write returns E_FAIL and a count of 0, and each serializer must turn that into an
// exception instead of returning as if the data were stored.
TEST(HostileTranscriptWrite, FailedWritesAreReported)
{
    CSizelessStream full(Bytes{});
    CTessString line = MakeLine("ab");
    EXPECT_THROW(line.Serialize(&full, 220, 1), CArchiveException);
    EXPECT_THROW(line.SerializeBlankLine(&full), CArchiveException);
    CTessPage page;
    EXPECT_THROW(page.Serialize(&full, 220, 1, 0), CArchiveException);
    CDocPosition pos;
    EXPECT_THROW(pos.Serialize(&full, 1), CArchiveException);
}

} // namespace
