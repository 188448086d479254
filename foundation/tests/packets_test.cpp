/*
 * Checks the forms a stroke takes outside memory: the packets of several writers, the eight-byte
 * steno file record, the versioned record with its elapsed time, and the RTF group. A stroke holds
 * a 32-bit word, a time in seconds and an elapsed time in milliseconds. The low 24 bits of the
 * word are the keys; packet decoders replace these, and all but one keep the upper eight bits.
 * Files, archives and streams must give the same bytes, and each kind of record has its own rule
 * for input that ends too early.
 */
#include "stroke/Stroke.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "tess_test.h"
#include "tess_test.h"

namespace {

using Bytes = std::vector<BYTE>;

// Bits({3, 14, 19}) gives 0x00084008, which appears in the records below as 08 40 08 00, low byte
// first.
UINT Bits(std::initializer_list<int> bits) {
    UINT w = 0;
    for (int b : bits) w |= 1u << b;
    return w;
}

CStroke Keys(UINT w, LONG time = 0, UINT elapsed = 0) {
    CStroke s;
    s.SetUINT(w);
    s.SetTimeStamp(CTime32(time));
    s.SetElapsed(elapsed);
    return s;
}

constexpr int kS = 5, kK = 3, kA = 14, kRR = 8, kRT = 19, kRZ = 16, kNum = 6, kMark = 7;

using tesstest::ZoneScope;

TEST(WriterPackets, Sten8000) {
    struct Case {
        UINT keys;
        Bytes packet;
    };
    // Single keys come first, so a wrong bit points at one key; then a mix: K gives 0x20 and A
    // gives 0x01 in the first byte, together 0x21, and the last byte takes 0x20 from the third
    // key.
    const Case cases[] = {
        {Bits({kMark}), {0x00, 0x00, 0x01}},
        {Bits({kNum}), {0x00, 0x00, 0x02}},
        {Bits({kS}), {0x80, 0x00, 0x00}},
        {Bits({kA}), {0x01, 0x00, 0x00}},
        {Bits({kRR}), {0x00, 0x04, 0x00}},
        {Bits({kRZ}), {0x00, 0x00, 0x04}},
        {Bits({kK, kA, kRT}), {0x21, 0x00, 0x20}},
        {0x00FFFFFFu, {0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.keys);
        // The fourth byte is a guard: the call must write three bytes and no more.
        unsigned char out[4] = {0xEE, 0xEE, 0xEE, 0xEE};
        Keys(c.keys).GetSten8000(out);
        EXPECT_EQ(Bytes(out, out + 3), c.packet);
        EXPECT_EQ(out[3], 0xEE);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(Keys(c.keys).GetSten8000Byte(i), c.packet[i]);
        // Starts with every key bit set, so a decoder that only adds bits and does not clear the
        // old ones would fail.
        CStroke back = Keys(0x77000000u | 0x00FFFFFFu);
        back.SetSten8000(c.packet.data());
        EXPECT_EQ(back.GetUINT(), 0x77000000u | c.keys);  // bits 24-31 stay
    }
    EXPECT_THROW(CStroke().GetSten8000Byte(3), CInvalidArgException);
    EXPECT_THROW(CStroke().GetSten8000Byte(-1), CInvalidArgException);

    // The fixed seed gives the same 2000 words on each run, so a failure can be repeated.
    std::mt19937 rng(8000);
    for (int i = 0; i < 2000; ++i) {
        const UINT keys = rng() & CStroke::kKeyMask;
        unsigned char packet[3];
        Keys(keys).GetSten8000(packet);
        CStroke back;
        back.SetSten8000(packet);
        ASSERT_EQ(back.GetUINT(), keys);
    }
}

TEST(WriterPackets, StenturaFlashBaronMerit) {
    struct Case {
        const char* form;
        Bytes packet;
        UINT before, after;
    };
    // Stentura takes the low six bits of each of four bytes. Flash and XScribe put the first byte
    // lowest, so 01 02 03 becomes 0x030201; Baron puts it highest, giving 0x010203. Merit skips
    // the first byte and reverses the bits within the others, the last byte going highest: 04
    // becomes 0x20, 02 becomes 0x40 and 01 becomes 0x80, together 0x204080.
    const Case cases[] = {
        {"stentura", {0x20, 0x00, 0x00, 0x00}, 0x12FFFFFF, 0x12000000 | Bits({kMark})},
        {"stentura", {0x10, 0x00, 0x00, 0x00}, 0, Bits({kNum})},
        {"stentura", {0x08, 0x00, 0x00, 0x00}, 0, Bits({kS})},
        {"stentura", {0x00, 0x00, 0x00, 0x01}, 0, Bits({kRZ})},
        {"stentura", {0xC0, 0xC0, 0xC0, 0xC0}, 0x00FFFFFF, 0},  // the two high bits are ignored
        {"stentura", {0x02, 0x04, 0x00, 0x08}, 0, Bits({kK, kA, kRT})},
        {"flash", {0x01, 0x02, 0x03}, 0x34000000, 0x34030201},
        {"xscribe", {0x01, 0x02, 0x03}, 0x34000000, 0x34030201},
        {"baron", {0x01, 0x02, 0x03}, 0x34000000, 0x34010203},
        {"merit", {0x00, 0x80, 0x00, 0x01}, 0xFF000000, 0x00800001},  // the whole word is cleared
        {"merit", {0xFF, 0x01, 0x02, 0x04}, 0, 0x00204080},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        // The time is set beforehand because a packet brings keys only and must leave it alone.
        CStroke s = Keys(c.before, 42);
        const std::string form = c.form;
        if (form == "stentura") s.SetStentura(c.packet.data());
        if (form == "flash") s.SetFlash(c.packet.data());
        if (form == "xscribe") s.SetXScribe(c.packet.data());
        if (form == "baron") s.SetBaron(c.packet.data());
        if (form == "merit") s.SetMerit(c.packet.data());
        EXPECT_EQ(s.GetUINT(), c.after) << std::hex << s.GetUINT();
        EXPECT_EQ(s.GetTimeStamp().GetTime(), 42);
    }
    unsigned char untouched[4] = {1, 2, 3, 4};
    Keys(0x00FFFFFF).GetStentura(untouched);
    EXPECT_EQ(Bytes(untouched, untouched + 4), (Bytes{1, 2, 3, 4}));
}

// Two strokes: K- A -T at time 0x01020304 and the mark at time -2.
const Bytes kStnBody = {0x08, 0x40, 0x08, 0x00, 0x04, 0x03, 0x02, 0x01,
                        0x80, 0x00, 0x00, 0xA0, 0xFE, 0xFF, 0xFF, 0xFF};

// A record is the word and then the time, four bytes each, low byte first; -2 is written as FE FF
// FF FF. The elapsed time of 999 given to the first stroke leaves no trace in the bytes.
TEST(StenoFile, WrittenAndReadBackThroughAFile) {
    const std::string path = tesstest::NewDir("stn") + "/session.stn";
    {
        CFile f(path.c_str(), CFile::modeCreate | CFile::modeWrite);
        Keys(Bits({kK, kA, kRT}), 0x01020304, 999).WriteStn(&f);
        Keys(0xA0000000u | Bits({kMark}), -2).WriteStn(&f);
    }
    EXPECT_EQ(tesstest::ReadFile(path), std::string(kStnBody.begin(), kStnBody.end()));

    // A short record at the end (a torn write) is reported and not taken.
    tesstest::WriteFile(path, std::string(kStnBody.begin(), kStnBody.end()) + std::string("\x01\x02\x03\x04\x05", 5));
    CFile f(path.c_str(), CFile::modeRead);
    std::vector<CStroke> read;
    // The same object is read into again and again, so its elapsed time of 55 shows what a read
    // leaves untouched. The return value is the number of bytes got: 8 for a full record, less for
    // a torn one, 0 at the end.
    CStroke s = Keys(0, 0, 55);
    UINT n;
    while ((n = s.ReadStn(&f)) == 8) read.push_back(s);
    EXPECT_EQ(n, 5u);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].GetUINT(), Bits({kK, kA, kRT}));
    EXPECT_EQ(read[0].GetTimeStamp().GetTime(), 0x01020304);
    EXPECT_EQ(read[0].GetElapsed(), 55u);  // not part of the record
    EXPECT_EQ(read[1].GetUINT(), 0xA0000000u | Bits({kMark}));
    EXPECT_EQ(read[1].GetTimeStamp().GetTime(), -2);
    EXPECT_EQ(s.GetUINT(), read[1].GetUINT());  // the short record left the stroke alone
    EXPECT_EQ(s.ReadStn(&f), 0u);
}

TEST(StenoFile, ArchiveAndStreamFormsMatch) {
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        Keys(Bits({kK, kA, kRT}), 0x01020304).WriteStn(ar);
        Keys(0xA0000000u | Bits({kMark}), -2).WriteStn(ar);
        // Closing writes out what the archive still buffers; the bytes are compared only after
        // that.
        ar.Close();
    }
    EXPECT_EQ(file.Data(), kStnBody);

    // The stream is reference counted, so it is given up with Release and not with delete.
    CMemStream* stream = new CMemStream;
    EXPECT_EQ(Keys(Bits({kK, kA, kRT}), 0x01020304).WriteStn(stream), 8u);
    EXPECT_EQ(Keys(0xA0000000u | Bits({kMark}), -2).WriteStn(stream), 8u);
    EXPECT_EQ(stream->Data(), kStnBody);
    stream->Release();

    // Of 16 bytes 13 remain, one full record and 5 bytes of the next. ReadStn reports the 5 and
    // raises nothing, unlike Serialize with a short record.
    Bytes cut(kStnBody.begin(), kStnBody.end() - 3);
    CMemFile in(cut);
    CArchive ar(&in, CArchive::load);
    CStroke s;
    EXPECT_EQ(s.ReadStn(ar), 8u);
    EXPECT_EQ(s.ReadStn(ar), 5u);
    EXPECT_EQ(s.GetUINT(), Bits({kK, kA, kRT}));

    CMemStream* is = new CMemStream(cut);
    CStroke t;
    EXPECT_EQ(t.ReadStn(is), 8u);
    EXPECT_EQ(t.ReadStn(is), 5u);
    EXPECT_EQ(t.GetTimeStamp().GetTime(), 0x01020304);
    is->Release();
}

const Bytes kRecord221 = {0x08, 0x40, 0x08, 0x00, 0x10, 0x00, 0x00, 0x00, 0xD2, 0x04, 0x00, 0x00};

// Storing writes the word and the time only, even for version 221, whose loader expects twelve
// bytes. Whoever stores must add the elapsed time with SerializeElapsed after each stroke.
TEST(StrokeRecord, StoresEightBytesAndLoadsByVersion) {
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        LONG prev = 0;
        Keys(Bits({kK, kA, kRT}), 16, 1234).Serialize(ar, 221, prev);
        ar.Close();
    }
    EXPECT_EQ(file.Data(), Bytes(kRecord221.begin(), kRecord221.begin() + 8));

    CMemFile in(kRecord221);
    CArchive ar(&in, CArchive::load);
    // Version 221 takes the elapsed time from the record: the result is 1234 and not the 13000
    // that the times 3 and 16 would give. The previous time is still moved on to 16 for the next
    // record.
    LONG prev = 3;
    CStroke s;
    s.Serialize(ar, 221, prev);
    EXPECT_EQ(s.GetUINT(), Bits({kK, kA, kRT}));
    EXPECT_EQ(s.GetTimeStamp().GetTime(), 16);
    EXPECT_EQ(s.GetElapsed(), 1234u);
    EXPECT_EQ(prev, 16);

    // Without an elapsed field: whole seconds since the previous record, in milliseconds.
    const Bytes three = {0, 0, 0, 0, 100, 0, 0, 0, 0, 0, 0, 0, 103, 0, 0, 0, 0, 0, 0, 0, 90, 0, 0, 0};
    CMemFile in2(three);
    CArchive ar2(&in2, CArchive::load);
    // The caller carries the previous time from record to record, and 0 means there is none, so
    // the first stroke gets 0 and not 100000. The second gets (103 - 100) * 1000 = 3000. The third
    // lies 13 seconds back and gets 0, yet its time of 90 becomes the new starting point.
    LONG previous = 0;
    CStroke a, b, c;
    a.Serialize(ar2, 220, previous);
    b.Serialize(ar2, 220, previous);
    c.Serialize(ar2, 220, previous);
    EXPECT_EQ(a.GetElapsed(), 0u);     // no previous record
    EXPECT_EQ(b.GetElapsed(), 3000u);
    EXPECT_EQ(c.GetElapsed(), 0u);     // a clock that went back gives no elapsed time
    EXPECT_EQ(previous, 90);
}

TEST(StrokeRecord, StreamFormAndElapsedAlone) {
    CMemStream* out = new CMemStream;
    LONG prev = 0;
    CStroke s = Keys(Bits({kK, kA, kRT}), 16, 1234);
    s.Serialize(out, 221, TRUE, prev);
    // Together the two calls make up the twelve bytes that a single loading call for version 221
    // reads back.
    s.SerializeElapsed(out, TRUE);
    EXPECT_EQ(out->Data(), kRecord221);
    out->Release();

    CMemStream* in = new CMemStream(kRecord221);
    CStroke t;
    t.Serialize(in, 221, FALSE, prev);
    EXPECT_EQ(t.GetUINT(), s.GetUINT());
    EXPECT_EQ(t.GetElapsed(), 1234u);
    in->Release();

    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        s.SerializeElapsed(ar);
        ar.Close();
    }
    EXPECT_EQ(file.Data(), (Bytes{0xD2, 0x04, 0x00, 0x00}));
    CMemFile back(file.Data());
    CArchive ar(&back, CArchive::load);
    CStroke u;
    u.SerializeElapsed(ar);
    EXPECT_EQ(u.GetElapsed(), 1234u);
}

TEST(HostileStrokeRecord, ShortRecordsRaiseAndLeaveTheStroke) {
    // Tries every length from 0 to 11. Even when the word or the time is complete, nothing may
    // reach the stroke or the previous time until the whole record has been read. The odd starting
    // values make a partial change visible.
    for (std::size_t n = 0; n < kRecord221.size(); ++n) {
        const Bytes cut(kRecord221.begin(), kRecord221.begin() + n);
        CStroke s = Keys(0x5A, 7, 8);
        LONG prev = 1;
        CMemFile file(cut);
        CArchive ar(&file, CArchive::load);
        EXPECT_THROW(s.Serialize(ar, 221, prev), CArchiveException) << n;
        CMemStream* stream = new CMemStream(cut);
        EXPECT_THROW(s.Serialize(stream, 221, FALSE, prev), CArchiveException) << n;
        stream->Release();
        EXPECT_EQ(s.GetUINT(), 0x5Au);
        EXPECT_EQ(s.GetTimeStamp().GetTime(), 7);
        EXPECT_EQ(s.GetElapsed(), 8u);
        EXPECT_EQ(prev, 1);
    }
}

TEST(RtfStenoGroup, ElapsedText) {
    struct Case {
        UINT ms;
        const char* text;
    };
    // The text is hours, minutes, seconds and a count of about thirty to the second. 1234 ms
    // leaves 234 ms, shown as 07; 999 ms shows 30 and does not carry into the seconds. Hours have
    // no leading zero and do not wrap at 24.
    const Case cases[] = {
        {1234, "0:00:01:07"}, {3600000, "1:00:00:00"}, {999, "0:00:00:30"},
        {0, "0:00:00:00"},    {3723034, "1:02:03:01"}, {36000000 * 3, "30:00:00:00"},
    };
    for (const Case& c : cases) EXPECT_EQ(Keys(0, 0, c.ms).GetElapsedString(), c.text) << c.ms;
}

TEST(RtfStenoGroup, ExactBytesInAPinnedZone) {
    // The RTF time is local time, so the zone is fixed here; otherwise the expected text would
    // depend on the machine. In July this zone is four hours behind UTC.
    ZoneScope zone("EST5EDT,M3.2.0,M11.1.0");
    const LONG at140509 = 1719857109;  // 2024-07-01 18:05:09 UTC, 14:05:09 in New York
    const std::string path = tesstest::NewDir("rtf") + "/group.rtf";
    {
        CFile f(path.c_str(), CFile::modeCreate | CFile::modeWrite);
        Keys(Bits({kK, kA, kRT}), at140509, 1234).WriteRtf(&f, 0);
        Keys(Bits({kMark, kS}), at140509 + 3600, 0).WriteRtf(&f, 0);
    }
    EXPECT_EQ(tesstest::ReadFile(path),
              "{\\*\\cxs KA-T}{\\*\\cxt 14:05:09}{\\*\\cxe 0:00:01:07}\r\n"
              "{\\*\\cxs @S}{\\*\\cxt 15:05:09}{\\*\\cxe 0:00:00:00}\r\n");
}

}  // namespace
