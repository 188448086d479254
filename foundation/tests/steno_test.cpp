/*
 * Tests an outline, which is an ordered list of strokes: joining and parsing its text forms,
 * suffix keys on its last stroke, array editing, and its binary forms for a device, a file and an
 * archive. S and Outline build the input from text, and Texts reads an outline back stroke by
 * stroke. Strokes without keys matter throughout: they count as elements, but the joined texts
 * leave them out.
 */
#include "steno/Steno.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "tess_test.h"

namespace {

using Bytes = std::vector<BYTE>;
constexpr short kNormal = 0;

// The time defaults to 0, so tests that do not care about time stamps get equal ones.
CStroke S(const char* text, LONG time = 0) {
    CStroke s(text, kNormal);
    s.SetTimeStamp(CTime32(time));
    return s;
}

CSteno Outline(std::initializer_list<const char*> strokes) {
    CSteno o;
    for (const char* t : strokes) o.Append(S(t));
    return o;
}

// Returns one text per stroke, empty ones included. The joined display form would hide them.
std::vector<std::string> Texts(const CSteno& o) {
    std::vector<std::string> out;
    for (int i = 0; i < o.GetStrokeCount(); ++i) out.push_back(o[i].GetStrCompressed(kNormal).GetString());
    return out;
}

TEST(CSteno, TextFormsJoinTheStrokesThatHaveKeys) {
    const CSteno o = Outline({"ST", "", "-T"});
    EXPECT_EQ(o.GetStrDisplay(kNormal), "ST/-T");
    EXPECT_EQ(o.GetStrClipboard(kNormal), "ST- / -T");
    EXPECT_EQ(o.GetStrRtf(kNormal), "ST/-T");
    EXPECT_EQ(Outline({"", "-T"}).GetStrDisplay(kNormal), "-T");
    EXPECT_EQ(Outline({"!,KAT", "#1"}).GetStrRtf(kNormal), "!,KA-T/#1");
    EXPECT_EQ(CSteno().GetStrDisplay(kNormal), "");
    // Six hex digits per stroke and no separator, so the empty stroke between the two leaves no
    // trace.
    EXPECT_EQ(Outline({"KA-T", "", "S"}).GetStrHex(), "084008" "200000");
}

TEST(CSteno, EqualityLooksAtKeysOnly) {
    CSteno a = Outline({"KAT", "S"});
    CSteno b;
    b.Append(S("KAT", 100));
    b.Append(S("S", 200));
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a != b);
    b.Append(CStroke());
    EXPECT_TRUE(a != b);  // different lengths never compare equal
    EXPECT_TRUE(Outline({"KAT", "S"}) != Outline({"KAT", "T"}));
}

TEST(CSteno, ParsingSplitsAtSlashes) {
    struct Case {
        const char* text;
        int result;
        std::vector<std::string> strokes;
    };
    // Empty pieces at the start or in the middle are dropped, but a trailing slash leaves an empty
    // stroke. Errors are positions in the whole text: an unknown character counts from 1 (the X in
    // "S/XT" is 3), a repeated key gives the number of characters before the repeat ("T/ST/SS"
    // gives 6). The faulty stroke is still read to its end and kept; strokes after it are not
    // read.
    const Case cases[] = {
        {"", 0, {}},
        {"ST//T", 0, {"ST", "T"}},
        {"/T", 0, {"T"}},
        {"ST/", 0, {"ST", ""}},
        {"KAT/-S", 0, {"KA-T", "-S"}},
        {"S/XT", 3, {"S", "T"}},
        {"ST/X/T", 4, {"ST", ""}},
        {"SS/T", 1, {"S"}},
        {"T/ST/SS", 6, {"T", "ST", "S"}},
    };
    for (const Case& c : cases) {
        CSteno o;
        // Starts with a stroke in place, to show that parsing replaces the contents even for an
        // empty text.
        o.Append(S("KAT"));
        EXPECT_EQ(o.SetString(c.text, kNormal), c.result) << c.text;
        EXPECT_EQ(Texts(o), c.strokes) << c.text;
    }

    CSteno rtf;
    EXPECT_EQ(rtf.SetRtf("TS/!,KA-T", kNormal), 0);
    // In RTF the S after T can only be the right-hand one, hence "T-S". The prefix "!," is the
    // mark, which the compressed form prints as "@".
    EXPECT_EQ(Texts(rtf), (std::vector<std::string>{"T-S", "@KA-T"}));
    EXPECT_EQ(rtf.SetRtf("T/Q", kNormal), 3);
    CSteno quaver;
    EXPECT_EQ(quaver.SetQuaverString("KAT/V"), 0);
    EXPECT_EQ(Texts(quaver), (std::vector<std::string>{"KA-T", "SR"}));
    // V already presses S and R, so the R after it repeats a key; three characters stand before
    // it.
    EXPECT_EQ(quaver.SetQuaverString("V/VR"), 3);

    const CSteno typed("KAT/-S", kNormal);
    EXPECT_EQ(typed.GetStrDisplay(kNormal), "KA-T/-S");
}

TEST(CSteno, SuffixTags) {
    CSteno kat = Outline({"S", "KAT"});
    EXPECT_FALSE(kat.GetTagS());
    EXPECT_TRUE(kat.GetLastT());
    // The suffix goes into the last stroke and the first one stays as it was.
    kat.SetTagS(1);
    EXPECT_EQ(kat.GetStrDisplay(kNormal), "S/KA-TS");
    EXPECT_TRUE(kat.GetTagS());
    // Bit 0 of 2 is clear, so this call removes the key.
    kat.SetTagS(2);  // bit 0 of the argument
    EXPECT_FALSE(kat.GetTagS());
    kat.SetTagD(1);
    kat.SetTagG(1);
    kat.SetTagR(1);
    kat.SetTagZ(1);
    EXPECT_EQ(kat.GetStrDisplay(kNormal), "S/KA-RGTDZ");
    EXPECT_TRUE(kat.GetTagD() && kat.GetTagG() && kat.GetTagR() && kat.GetTagZ());

    struct Case {
        void (CSteno::*set)(int);
        const char* text;
    };
    // Pointers to members let one loop run the five setters against the same expectations.
    const Case cases[] = {{&CSteno::SetTagD, "-D"}, {&CSteno::SetTagG, "-G"}, {&CSteno::SetTagR, "-R"},
                          {&CSteno::SetTagS, "-S"}, {&CSteno::SetTagZ, "-Z"}};
    for (const Case& c : cases) {
        CSteno empty;
        EXPECT_FALSE(empty.GetTagS() || empty.GetTagD() || empty.GetLastT());
        (empty.*c.set)(0);  // an empty outline gets a stroke with the key whatever the argument
        EXPECT_EQ(empty.GetStrDisplay(kNormal), c.text);
    }
}

TEST(CSteno, ArrayOperations) {
    CSteno o = Outline({"S", "T", "K"});
    o.RemoveTail(1);
    EXPECT_EQ(o.GetStrDisplay(kNormal), "S/T");
    // Asking for more strokes than there are empties the outline and is no error; RemoveTail
    // behaves alike.
    o.RemoveHead(5);
    EXPECT_TRUE(o.IsEmpty());
    o = Outline({"S", "T", "K"});
    o.RemoveHead(1);
    EXPECT_EQ(o.GetStrDisplay(kNormal), "T/K");
    o.RemoveTail(9);
    EXPECT_EQ(o.GetStrokeCount(), 0);

    o = Outline({"S"});
    o.InsertAt(3, S("T"));  // past the end: the gap is filled with empty strokes
    EXPECT_EQ(Texts(o), (std::vector<std::string>{"S", "", "", "T"}));
    o.InsertAt(1, Outline({"A", "O"}));
    EXPECT_EQ(Texts(o), (std::vector<std::string>{"S", "A", "O", "", "", "T"}));
    // Puts two copies of the stroke in front: 6 + 2 = 8.
    o.InsertAt(0, S("W"), 2);
    EXPECT_EQ(o.GetStrokeCount(), 8);
    // Inserting an outline into itself is allowed and doubles it to 16, while appending it to
    // itself throws, as checked below.
    o.InsertAt(0, o);
    EXPECT_EQ(o.GetStrokeCount(), 16);
    // Removes 14 strokes from index 2 on, which leaves the first two, the copies of "W".
    o.RemoveAt(2, 14);
    EXPECT_EQ(o.GetStrDisplay(kNormal), "W/W");

    EXPECT_THROW(o.Append(o), CInvalidArgException);
    o.Append(Outline({"K", ""}));
    EXPECT_EQ(o.GetStrokeCount(), 4);
    // The strokes are now W, W, K and an empty one, so the last stroke with keys is at index 2.
    // Without such a stroke the result is -1.
    EXPECT_EQ(o.GetLastUsedPos(), 2);
    EXPECT_EQ(CSteno().GetLastUsedPos(), -1);
    EXPECT_EQ(Outline({"", ""}).GetLastUsedPos(), -1);
    EXPECT_THROW(o[4], CInvalidArgException);
    EXPECT_THROW(o[-1], CInvalidArgException);
    o.Empty();
    EXPECT_TRUE(o.IsEmpty());

    CSteno sized(3, -1);
    EXPECT_EQ(sized.GetStrokeCount(), 3);
    EXPECT_TRUE(sized[2].IsEmpty());
    EXPECT_EQ(sized[2].GetTimeStamp().GetTime(), 0);

    CSteno stamped;
    EXPECT_EQ(stamped.GetTimeStamp().GetTime(), 0);
    stamped.Append(S("S", 500));
    stamped.Append(S("T", 600));
    // An outline takes its time from its first stroke, and an empty outline reports 0.
    EXPECT_EQ(stamped.GetTimeStamp().GetTime(), 500);
    const CSteno one(S("KAT", 9));
    EXPECT_EQ(one.GetStrokeCount(), 1);
}

TEST(CSteno, RemoveLastChar) {
    CSteno kat = Outline({"KAT"});
    kat.RemoveLastChar(kNormal);
    EXPECT_EQ(kat.GetStrDisplay(kNormal), "KA");
    CSteno t = Outline({"S", "-T"});
    t.RemoveLastChar(kNormal);
    // The stroke's only key was removed, so the stroke itself goes as well and no empty one is
    // left behind.
    EXPECT_EQ(t.GetStrokeCount(), 1);
    EXPECT_EQ(t.GetStrDisplay(kNormal), "S");
    CSteno empty;
    EXPECT_THROW(empty.RemoveLastChar(kNormal), CInvalidArgException);
}

TEST(CSteno, HexText) {
    CSteno o;
    o.SetStrHex("084008200000");
    EXPECT_EQ(o.GetStrDisplay(kNormal), "KA-T/S");
    // Seven digits make one full stroke and a rest of "1". The rest is read as 000001, whose last
    // byte holds the right-hand Z.
    o.SetStrHex("0840081");
    ASSERT_EQ(o.GetStrokeCount(), 2);
    EXPECT_EQ(o[1].GetStrCompressed(kNormal), "-Z");
    o.SetStrHex("");
    EXPECT_TRUE(o.IsEmpty());
}

TEST(CSteno, DeviceAndFileForms) {
    CSteno o;
    o.Append(S("KAT", 0x01020304));
    o.Append(S("@", -2));
    // Three bytes for each of the two strokes, and a seventh with a known value that shows whether
    // the call writes too far.
    unsigned char packets[7] = {0, 0, 0, 0, 0, 0, 0xEE};
    o.GetSten8000(packets);
    EXPECT_EQ(Bytes(packets, packets + 7), (Bytes{0x21, 0x00, 0x20, 0x00, 0x00, 0x01, 0xEE}));

    const std::string path = tesstest::NewDir("outline") + "/o.stn";
    {
        CFile f(path.c_str(), CFile::modeCreate | CFile::modeWrite);
        o.WriteStn(&f);
    }
    // Eight bytes per stroke: three key bytes, a zero byte, then the time stamp with its low byte
    // first. So 0x01020304 is written as 04 03 02 01 and -2 as FE FF FF FF.
    const Bytes expected = {0x08, 0x40, 0x08, 0x00, 0x04, 0x03, 0x02, 0x01,
                            0x80, 0x00, 0x00, 0x00, 0xFE, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(tesstest::ReadFile(path), std::string(expected.begin(), expected.end()));
}

// Count 2 (16 bits), then 12-byte records: key word, time stamp, elapsed.
const Bytes kArchive = {0x02, 0x00,
                        0x08, 0x40, 0x08, 0x00, 0x10, 0x00, 0x00, 0x00, 0xD2, 0x04, 0x00, 0x00,
                        0x20, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00};

TEST(CSteno, ArchiveForm) {
    CSteno o;
    CStroke kat = S("KAT", 16);
    // 1234 is 0x04D2, which appears in the archive as D2 04 00 00.
    kat.SetElapsed(1234);
    o.Append(kat);
    o.Append(S("S", -1));
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        o.Serialize(ar);
        ar.Close();
    }
    EXPECT_EQ(file.Data(), kArchive);

    CMemFile in(kArchive);
    CArchive ar(&in, CArchive::load);
    CSteno back;
    back.Serialize(ar);
    // Asserted because the strokes are indexed below. Equality ignores times, so these are checked
    // one by one.
    ASSERT_EQ(back.GetStrokeCount(), 2);
    EXPECT_TRUE(back == o);
    EXPECT_EQ(back[0].GetTimeStamp().GetTime(), 16);
    EXPECT_EQ(back[0].GetElapsed(), 1234u);
    EXPECT_EQ(back[1].GetTimeStamp().GetTime(), -1);
}

TEST(HostileSteno, CountsBeyondTheBytesLeftAreRefused) {
    // The count FFFF announces a 32-bit count in MFC archives, here 0x0FFFFFFF strokes with three
    // bytes left. The other inputs lack the final byte of the last record and half of the count.
    const Bytes huge = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0x01, 0x02, 0x03};
    const Bytes truncated(kArchive.begin(), kArchive.end() - 1);
    for (const Bytes& bytes : {huge, truncated, Bytes{0x02}}) {
        CSteno o = Outline({"KAT"});
        CMemFile in(bytes);
        CArchive ar(&in, CArchive::load);
        EXPECT_THROW(o.Serialize(ar), CArchiveException);
        EXPECT_EQ(o.GetStrDisplay(kNormal), "KA-T");  // the outline stays as it was
    }
}

}  // namespace
