// Stroke translation records and legal item records: values and stored forms.
#include "StoredBytes.h"
#include "model/DocTranInfo.h"
#include "model/LegalItems.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

// Negative values are stored in two's complement: -2 becomes FE FF FF FF, which the tests use as
// an invalid length.
Bytes Ints(std::initializer_list<int32_t> v)
{
    Bytes b;
    for (int32_t x : v)
        Put32(b, static_cast<uint32_t>(x));
    return b;
}

// The stored form of a string: a 32-bit length, then the characters without a terminator. "hi"
// becomes 02 00 00 00 68 69.
Bytes Text(const char* s)
{
    Bytes b = Ints({static_cast<int32_t>(std::strlen(s))});
    b.insert(b.end(), s, s + std::strlen(s));
    return b;
}

CStroke StrokeAt(UINT keys, LONG time)
{
    CStroke s;
    s.SetUINT(keys);
    s.SetTimeStamp(CTime32(time));
    return s;
}

// Stroke 0x00ABCDEF at time 100, flags 0x8040, raw ref 7, media-sync time 55.
CDocTranInfo SampleRecord()
{
    // The constructor copies the stroke's time, 100, into the media-sync time. Setting 55
    // afterwards keeps the two apart, so a test can see which one was stored or loaded.
    CDocTranInfo r(StrokeAt(0x00ABCDEF, 100), CTranFlags(0x8040));
    r.SetRawStenoRef(7);
    r.SetMediaSyncTimeStamp(CTime32(55));
    return r;
}

// Keys first, then the time, eight bytes in all. These pieces are joined with Cat to build the
// expected record of each version.
const Bytes kStroke = Cat({Ints({0x00ABCDEF, 100})});
// 0x8040 as a 16-bit value with its low byte first.
const Bytes kFlags = {0x40, 0x80};
const Bytes kRawRef = Ints({7});
const Bytes kMediaSync = Ints({55});

TEST(DocTranInfo, Defaults)
{
    const CDocTranInfo d;
    EXPECT_EQ(d.GetRawStenoRef(), -1);
    EXPECT_EQ(d.GetStenoLink(), -1);
    EXPECT_EQ(d.GetLinkedUp(), -1);
    EXPECT_EQ(d.GetLinkedDown(), -1);
    EXPECT_EQ(d.GetSource(), CDocTranInfo::SourceNotSet);
    EXPECT_EQ(d.GetMediaSyncTimeStamp().GetTime(), 0);

    // Building from a stroke differs from the default: the media-sync time starts at the stroke's
    // time, 100, instead of 0, while the references and links still start at -1.
    const CDocTranInfo r(StrokeAt(3, 100), CTranFlags(0x0100));
    EXPECT_EQ(r.GetMediaSyncTimeStamp().GetTime(), 100);
    EXPECT_EQ(r.GetStrokeTimeStamp().GetTime(), 100);
    EXPECT_EQ(r.GetRawStenoRef(), -1);
    EXPECT_EQ(r.GetStenoLink(), -1);
    EXPECT_EQ(r.GetLinkedUp(), -1);
    EXPECT_EQ(r.GetLinkedDown(), -1);
    EXPECT_EQ(r.GetSource(), 0);
    EXPECT_EQ(r.GetState(), 0);
    EXPECT_EQ(r.GetHighlighted(), 0);
    EXPECT_EQ(r.GetAudioCommentAvailable(), 0);
    EXPECT_EQ(r.GetTranFlags().GetUShort(), 0x0100);

    CDocTranInfo copy(r);
    copy.SetTranslation("the");
    copy.SetComment("note");
    CDocTranInfo assigned;
    assigned = copy;
    EXPECT_EQ(assigned.GetTranslation(), "the");
    EXPECT_EQ(assigned.GetComment(), "note");
    // The stroke time moves to 5 after the assignment, and the media-sync time must not follow it.
    assigned.SetStrokeTimeStamp(CTime32(5));
    EXPECT_EQ(assigned.GetMediaSyncTimeStamp().GetTime(), 100);  // a time of its own
}

// The cases sit on both sides of each format gate. The record is 10 bytes up to 197, 14 from 198
// when the raw steno reference joins, and 18 from 213 when the media-sync time joins.
TEST(DocTranInfo, StoredAtEachVersionGate)
{
    const struct
    {
        int version;
        Bytes bytes;
    } cases[] = {
        {197, Cat({kStroke, kFlags})},
        {198, Cat({kStroke, kFlags, kRawRef})},
        {212, Cat({kStroke, kFlags, kRawRef})},
        {213, Cat({kStroke, kFlags, kRawRef, kMediaSync})},
        {220, Cat({kStroke, kFlags, kRawRef, kMediaSync})},
    };
    for (const auto& c : cases)
    {
        CDocTranInfo r = SampleRecord();
        // The last argument is 0, yet the reference is still written from 198 on: when storing,
        // the version alone decides the layout. The archive form has to give the same bytes.
        EXPECT_EQ(WriteToStream([&](IStream* s) { r.Serialize(s, c.version, 1, 0); }), c.bytes) << c.version;
        EXPECT_EQ(WriteToArchive([&](CArchive& ar) { r.Serialize(ar, c.version); }), c.bytes) << c.version;
    }
    // Below 154 the archive record is read as the stroke alone.
    CDocTranInfo r = SampleRecord();
    const Bytes old153 = WriteToArchive([&](CArchive& ar) { r.Serialize(ar, 153); });
    // Eight bytes of stroke plus two of flags; the reference and the media-sync time are left out
    // because 153 is below both gates.
    EXPECT_EQ(old153.size(), 10u);  // storing writes the current fields of its version
}

// A field that the version did not store takes a fallback: flags 0, raw reference -1, and the
// media-sync time taken from the stroke, 100.
TEST(DocTranInfo, ArchiveLoadingGates)
{
    const struct
    {
        int version;
        Bytes bytes;
        int flags, rawRef, mediaSync;
    } cases[] = {
        {153, kStroke, 0, -1, 100},
        {154, Cat({kStroke, kFlags}), 0x8040, -1, 100},
        {200, Cat({kStroke, kFlags, kRawRef}), 0x8040, 7, 100},
        {213, Cat({kStroke, kFlags, kRawRef, kMediaSync}), 0x8040, 7, 55},
    };
    for (const auto& c : cases)
    {
        CDocTranInfo r;
        // Source and flags are given other values first, so the checks prove that loading replaces
        // them. At version 153 the flags must drop from 0x0200 to 0, not keep the old value.
        r.SetSource(CDocTranInfo::SourceWriter);
        r.SetTranFlags(CTranFlags(0x0200));
        // A result of 0 means the record was consumed to its last byte, so a following record
        // would start in the right place.
        EXPECT_EQ(ReadFromArchive(c.bytes, [&](CArchive& ar) { r.Serialize(ar, c.version); }), 0) << c.version;
        EXPECT_EQ(r.GetStroke().GetUINT(), 0x00ABCDEFu);
        EXPECT_EQ(r.GetTranFlags().GetUShort(), c.flags) << c.version;
        EXPECT_EQ(r.GetRawStenoRef(), c.rawRef) << c.version;
        EXPECT_EQ(r.GetMediaSyncTimeStamp().GetTime(), c.mediaSync) << c.version;
        EXPECT_EQ(r.GetSource(), CDocTranInfo::SourceStored) << c.version;
    }
}

// Whether the raw-steno reference is in a stored record follows the format level alone, so a
// reader that does not keep the reference still reads the next record from its first byte.
TEST(DocTranInfo, StreamLoadingTakesTheLayoutFromTheLevel)
{
    // A complete 18-byte record of the later layout: keys 0x11, time 101, flags 1, reference 8,
    // media-sync time 56.
    const Bytes second = Cat({Ints({0x11, 101}), Bytes{0x01, 0x00}, Ints({8, 56})});
    const struct
    {
        int version;
        // Whether the caller keeps the reference. With 0 the four bytes are still consumed but the
        // field stays -1, as the pairs at 198 and 230 show.
        int readRawRef;
        Bytes bytes;
        int rawRef, mediaSync;
    } cases[] = {
        {197, 1, Cat({kStroke, kFlags}), -1, 100},
        {198, 0, Cat({kStroke, kFlags, kRawRef}), -1, 100},
        {198, 1, Cat({kStroke, kFlags, kRawRef}), 7, 100},
        {230, 0, Cat({kStroke, kFlags, kRawRef, kMediaSync}), -1, 55},
        {230, 1, Cat({kStroke, kFlags, kRawRef, kMediaSync}), 7, 55},
    };
    for (const auto& c : cases)
    {
        CDocTranInfo r;
        EXPECT_EQ(ReadFromStream(c.bytes, [&](IStream* s) { r.Serialize(s, c.version, 0, c.readRawRef); }), 0)
            << c.version << " " << c.readRawRef;
        EXPECT_EQ(r.GetRawStenoRef(), c.rawRef) << c.version << " " << c.readRawRef;
        EXPECT_EQ(r.GetMediaSyncTimeStamp().GetTime(), c.mediaSync) << c.version;
        EXPECT_EQ(r.GetSource(), CDocTranInfo::SourceStored);
        EXPECT_EQ(r.GetTranFlags().GetUShort(), 0x8040);
    }
    // Two records in a row, read without keeping the references.
    CDocTranInfo::InitSerialization();
    // The elapsed time of a record is worked out from the time of the one read before it, which is
    // shared static state. The loop above has already read records, so that state is initialised
    // again before this sequence.
    CDocTranInfo a, b;
    const Bytes both = Cat({kStroke, kFlags, kRawRef, kMediaSync, second});
    // If the first read left out the reference's four bytes, it would take 7 as its media-sync
    // time and the second record would start at the value 55, giving keys 55 instead of 0x11 and
    // four bytes left over.
    EXPECT_EQ(ReadFromStream(both, [&](IStream* s) {
                  a.Serialize(s, 220, 0, 0);
                  b.Serialize(s, 220, 0, 0);
              }),
              0);
    EXPECT_EQ(b.GetStroke().GetUINT(), 0x11u);
    EXPECT_EQ(b.GetMediaSyncTimeStamp().GetTime(), 56);
    EXPECT_EQ(b.GetStroke().GetElapsed(), 1000u);  // one second after the record before
    EXPECT_TRUE(CDocTranInfo::StoresRawStenoRef(198));
    EXPECT_FALSE(CDocTranInfo::StoresRawStenoRef(197));
}

// Besides the main record, a stroke has companion forms, each written by its own method: source,
// state and steno link as three 32-bit values, then highlight, elapsed time and comment on their
// own. The expected numbers pin the enum values, since renumbering an enum would change the
// meaning of stored files.
TEST(DocTranInfo, CompanionForms)
{
    CDocTranInfo r;
    r.SetSource(CDocTranInfo::SourcePasted);
    r.SetState(CDocTranInfo::StatePasted);
    r.SetStenoLink(12);
    r.SetHighlighted(static_cast<CDocTranInfo::HIGHLIGHTSTATE>(3));
    // The elapsed time belongs to the stroke, so a copy is changed and then set back as a whole.
    CStroke s = r.GetStroke();
    s.SetElapsed(250);
    r.SetStroke(s);
    EXPECT_EQ(WriteToStream([&](IStream* st) { r.SerializeExtendedInfo(st, 1); }), Ints({7, 5, 12}));
    EXPECT_EQ(WriteToArchive([&](CArchive& ar) { r.SerializeExtendedInfo(ar); }), Ints({7, 5, 12}));
    EXPECT_EQ(WriteToStream([&](IStream* st) { r.SerializeExtendedInfo2(st, 1); }), Ints({3}));
    EXPECT_EQ(WriteToStream([&](IStream* st) { r.SerializeElapsed(st, 1); }), Ints({250}));
    // An empty comment is stored as a bare zero length, so a reader finds an entry for each
    // record.
    EXPECT_EQ(WriteToStream([&](IStream* st) { r.SerializeComments(st, 1); }), Ints({0}));
    r.SetComment("hi");
    EXPECT_EQ(WriteToStream([&](IStream* st) { r.SerializeComments(st, 1); }), Text("hi"));

    CDocTranInfo back;
    ReadFromStream(Ints({4, 2, 9}), [&](IStream* st) { back.SerializeExtendedInfo(st, 0); });
    EXPECT_EQ(back.GetSource(), CDocTranInfo::SourceCopiedFromSteno);
    EXPECT_EQ(back.GetState(), CDocTranInfo::StateNoSteno);
    EXPECT_EQ(back.GetStenoLink(), 9);
    ReadFromStream(Text("note"), [&](IStream* st) { back.SerializeComments(st, 0); });
    EXPECT_EQ(back.GetComment(), "note");
    // A stored length of zero must clear the comment loaded just before, not leave "note" in
    // place.
    ReadFromStream(Ints({0}), [&](IStream* st) { back.SerializeComments(st, 0); });
    EXPECT_EQ(back.GetComment(), "");
    ReadFromStream(Ints({77}), [&](IStream* st) { back.SerializeElapsed(st, 0); });
    EXPECT_EQ(back.GetStroke().GetElapsed(), 77u);
}

// A refused load has to leave the object as it was. The full record is 18 bytes and the cuts fall
// at 0, 3, 6, 9, 12 and 15, inside the stroke as well as in the fields after it.
TEST(HostileStrokeRecord, ShortRecordsAndLongCommentsAreRefused)
{
    const Bytes full = Cat({kStroke, kFlags, kRawRef, kMediaSync});
    CDocTranInfo::InitSerialization();
    for (size_t cut = 0; cut < full.size(); cut += 3)
    {
        CDocTranInfo r = SampleRecord();
        const Bytes part(full.begin(), full.begin() + static_cast<long>(cut));
        EXPECT_THROW(ReadFromStream(part, [&](IStream* s) { r.Serialize(s, 220, 0, 1); }), CArchiveException) << cut;
        EXPECT_THROW(ReadFromArchive(part, [&](CArchive& ar) { r.Serialize(ar, 220); }), CArchiveException) << cut;
        // The reference comes from SampleRecord. The source would have become SourceStored had the
        // load completed, so both checks show that nothing was taken over from the partial record.
        EXPECT_EQ(r.GetRawStenoRef(), 7);
        EXPECT_EQ(r.GetSource(), CDocTranInfo::SourceNotSet);
        // The shared time must not move either, or the next good record would compute its elapsed
        // time from a record that was refused.
        EXPECT_EQ(CDocTranInfo::m_lastReadTime, 0);
    }
    CDocTranInfo r;
    r.SetComment("kept");
    // The length announces 0x7FFFFFFF characters while two follow; it must end in the archive
    // exception and leave the old comment alone.
    EXPECT_THROW(ReadFromStream(Cat({Ints({0x7FFFFFFF}), Bytes{'a', 'b'}}),
                                [&](IStream* s) { r.SerializeComments(s, 0); }),
                 CArchiveException);
    EXPECT_THROW(ReadFromStream(Ints({-2}), [&](IStream* s) { r.SerializeComments(s, 0); }), CArchiveException);
    EXPECT_EQ(r.GetComment(), "kept");
    // Two of the three values are present, so the read fails at the steno link, which keeps its
    // -1.
    EXPECT_THROW(ReadFromStream(Ints({1, 2}), [&](IStream* s) { r.SerializeExtendedInfo(s, 0); }), CArchiveException);
    EXPECT_EQ(r.GetStenoLink(), -1);
}

// --- Legal items ----------------------------------------------------------------------------

TEST(LegalItems, StreamFormsMatchHandAssembledBytes)
{
    CKRWitness w;
    w.SetName("Jane Roe");
    w.SetID(7);
    // A witness stores its name before its ID, and so does an objection. Exhibits, examinations
    // and index items put the ID first, so the layouts cannot be shared.
    const Bytes wBytes = Cat({Text("Jane Roe"), Ints({7})});
    EXPECT_EQ(WriteToStream([&](IStream* s) { w.Serialize(s, 220, 1); }), wBytes);
    CKRWitness w2;
    ReadFromStream(wBytes, [&](IStream* s) { w2.Serialize(s, 220, 0); });
    EXPECT_EQ(w2.GetName(), "Jane Roe");
    EXPECT_EQ(w2.GetID(), 7);

    CKRObjection o;
    o.SetName("Leading");
    o.SetID(2);
    EXPECT_EQ(WriteToStream([&](IStream* s) { o.Serialize(s, 220, 1); }), Cat({Text("Leading"), Ints({2})}));

    CKRExhibit e("Plaintiff", "12A", "A letter", 3);
    e.SetID(4);
    const Bytes eBytes = Cat({Ints({4}), Text("Plaintiff"), Text("12A"), Text("A letter"), Ints({3})});
    EXPECT_EQ(WriteToStream([&](IStream* s) { e.Serialize(s, 220, 1); }), eBytes);
    CKRExhibit e2;
    ReadFromStream(eBytes, [&](IStream* s) { e2.Serialize(s, 220, 0); });
    EXPECT_EQ(e2.GetID(), 4);
    EXPECT_EQ(e2.GetWhose(), "Plaintiff");
    EXPECT_EQ(e2.GetNumber(), "12A");
    EXPECT_EQ(e2.GetDescription(), "A letter");
    EXPECT_EQ(e2.GetType(), 3);

    CKRExamination x("Jane Roe", "DIRECT", "MR. SMITH", "free text");
    x.SetID(9);
    x.SetPageNum(12);
    const Bytes xBytes = Cat({Ints({9}), Text("Jane Roe"), Text("DIRECT"), Text("MR. SMITH"), Text("free text")});
    EXPECT_EQ(WriteToStream([&](IStream* s) { x.Serialize(s, 220, 1); }), xBytes);
    CKRExamination x2;
    // A page number set before the load shows that reading leaves it alone; x was given page 12,
    // and no 12 appears in its bytes.
    x2.SetPageNum(3);
    ReadFromStream(xBytes, [&](IStream* s) { x2.Serialize(s, 220, 0); });
    EXPECT_EQ(x2.GetID(), 9);
    EXPECT_EQ(x2.GetWitnessName(), "Jane Roe");
    EXPECT_EQ(x2.GetType(), "DIRECT");
    EXPECT_EQ(x2.GetBy(), "MR. SMITH");
    EXPECT_EQ(x2.GetText(), "free text");
    EXPECT_EQ(x2.GetPageNum(), 3);  // not stored

    CKRIndexItem i;
    EXPECT_EQ(i.GetType(), -1);
    CKRIndexItem i2(2, 5);
    i2.SetID(1);
    // ID, type and index item ID in that order, while the constructor takes only the last two.
    EXPECT_EQ(WriteToStream([&](IStream* s) { i2.Serialize(s, 220, 1); }), Ints({1, 2, 5}));
    ReadFromStream(Ints({1, 2, 5}), [&](IStream* s) { i.Serialize(s, 220, 0); });
    EXPECT_EQ(i.GetType(), 2);
    EXPECT_EQ(i.GetIndexItemID(), 5);
}

// The name is split at its last space and the last word goes first. A leading title such as Dr.,
// Officer or Detective, matched without regard to case, moves behind " -- ": "Officer Jane Q.
// Public" gives "Public", then "Jane Q.", then "Officer". "Mr." stays with the first name, and in
// "Dr. Smith" the title stays as the first part because no other name is left. Extra spaces are
// kept, not trimmed.
TEST(LegalItems, LastNameFirst)
{
    const struct
    {
        const char *name, *sorted;
    } cases[] = {
        {"John Smith", "Smith, John"},
        {"Dr. John Smith", "Smith, John -- Dr."},
        {"Officer Jane Q. Public", "Public, Jane Q. -- Officer"},
        {"Mr. John Smith", "Smith, Mr. John"},
        {"Smith", "Smith"},
        {"Dr. Smith", "Smith, Dr."},
        {"Detective Ann Lee", "Lee, Ann -- Detective"},
        {"deputy Al Bo", "Bo, Al -- deputy"},
        {"ann lee", "lee, ann"},
        {"John  Smith", "Smith, John "},
        {" Smith", "Smith, "},
    };
    for (const auto& c : cases)
    {
        CKRExamination x(c.name, "", "", "");
        EXPECT_EQ(x.GetLastNameFirst(), c.sorted) << c.name;
        // The argument chooses the form: 1 gives last name first, 0 the name as entered.
        EXPECT_EQ(x.GetWitnessName(1), c.sorted);
        EXPECT_EQ(x.GetWitnessName(0), c.name);
    }
}

// The order follows the last-name-first form without regard to case, and the page number decides
// between equal names.
TEST(LegalItems, ExaminationsSortByWitnessThenPage)
{
    CSortableExamArray list;
    const struct
    {
        const char* name;
        int page;
    } items[] = {{"Zed Young", 1}, {"ann lee", 30}, {"Detective Ann Lee", 4}, {"Smith", 2},
                 {"Ann Lee", 12},  {"Ann Lee", 7},  {"Bob Adams", 50}};
    for (const auto& it : items)
    {
        CKRExamination x(it.name, "DIRECT", "", "");
        x.SetPageNum(it.page);
        list.Add(x);
    }
    list.Sort();
    std::vector<std::string> order;
    for (const CKRExamination& x : list)
        order.push_back(std::string(x.GetWitnessName().GetString()) + "/" + std::to_string(x.GetPageNum()));
    // The keys behind this order are "Adams, Bob", "Lee, Ann" three times, "Lee, Ann --
    // Detective", "Smith" and "Young, Zed". "Ann Lee" and "ann lee" count as one name, so their
    // pages run 7, 12, 30. The detective comes after them despite page 4, because the longer key
    // sorts later.
    const std::vector<std::string> expected = {"Bob Adams/50", "Ann Lee/7", "Ann Lee/12", "ann lee/30",
                                               "Detective Ann Lee/4", "Smith/2", "Zed Young/1"};
    EXPECT_EQ(order, expected);

    CKRExamination a("Ann Lee", "", "", ""), b("ann lee", "", "", "");
    a.SetPageNum(12);
    b.SetPageNum(7);
    // The names differ only in case, so the pages decide: 12 against 7 is positive, and the
    // reverse call must be negative for the sort to be consistent.
    EXPECT_GT(a.Compare(b), 0);
    EXPECT_LT(b.Compare(a), 0);
    b.SetPageNum(12);
    // Zero means equal in sort order, not identical: the stored spellings still differ.
    EXPECT_EQ(a.Compare(b), 0);
}

TEST(HostileLegalRecord, LongTextsAndShortRecordsAreRefused)
{
    CKRExhibit e("w", "n", "d", 1);
    // A valid ID of 4, then a text that claims 1000000 characters with a single byte behind it.
    const Bytes bad = Cat({Ints({4}), Ints({1000000}), Bytes{'x'}});
    EXPECT_THROW(ReadFromStream(bad, [&](IStream* s) { e.Serialize(s, 220, 0); }), CArchiveException);
    EXPECT_EQ(e.GetWhose(), "w");
    // The ID was read before the bad text, yet it stays 0: fields may be assigned only after the
    // whole record has been read.
    EXPECT_EQ(e.GetID(), 0);
    CKRWitness w;
    // The name is complete but the ID after it is missing, so the name must not be taken over
    // either.
    EXPECT_THROW(ReadFromStream(Text("abc"), [&](IStream* s) { w.Serialize(s, 220, 0); }), CArchiveException);
    EXPECT_EQ(w.GetName(), "");
    CKRIndexItem i;
    EXPECT_THROW(ReadFromStream(Ints({1, 2}), [&](IStream* s) { i.Serialize(s, 220, 0); }), CArchiveException);
    EXPECT_EQ(i.GetType(), -1);
    CKRExamination x("a", "b", "c", "d");
    // The ID and two texts are valid, and the third text has a negative length. The failure late
    // in the record must still leave the first name, "a", unchanged.
    EXPECT_THROW(ReadFromStream(Cat({Ints({1}), Text("w"), Text("t"), Ints({-5})}),
                                [&](IStream* s) { x.Serialize(s, 220, 0); }),
                 CArchiveException);
    EXPECT_EQ(x.GetWitnessName(), "a");
}

}  // namespace
