// Transcript compound files: saving and opening whole documents, the format levels and their
// gated streams, hand-assembled stream layouts, failing writers and the partial file.
#include "StorageFixture.h"
#include "StgInterop.h"

#include "afx/clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

using namespace stgfile;

namespace
{

// Puts a recognisable value into the tables and settings a file stores, so that one lost or mixed
// up on the way shows in the comparisons. Fonts and paragraph styles go in before the pages, whose
// lines name their style by number. The tests count on its figures: three pages, four strokes and
// one bookmark with a time.
void Populate(CStoreDoc& doc)
{
    doc.AddDefaultFont();
    // Added after the default font, so it is font 1, the index at which the round trip looks for
    // the spacing 144 and the name Arial.
    CTessFont wide;
    wide.SetFaceName("Arial");
    wide.SetSpacing(144);
    doc.AddFont(wide);
    doc.AddParaStyles();
    CTessPageProp style;
    style.SetSkipLines(5);
    doc.AddPageProp(style);
    doc.SetPages({{{"Q. Where were you[W0]", 1}, {"on the night?[K0]"}},
                  {{"A. At home.[X0]", 2}, {"[C0]caged[C0] text"}},
                  {{"THE COURT: Sustained.[O0]", 0}}});
    doc.SetMatchedTracks({"KWR", "WR-R", "U", "TPHAOEUT"}, 1700000000, 2);
    doc.m_RawStenoInfo[1].SetComment("check spelling");
    doc.m_RawStenoInfo[2].SetHighlighted(static_cast<CDocTranInfo::HIGHLIGHTSTATE>(3));
    CStroke elapsed = doc.m_StenoInfo[3].GetStroke();
    elapsed.SetElapsed(1250);
    doc.m_StenoInfo[3].SetStroke(elapsed);
    doc.m_nLastStenoLinkPos = 3;

    doc.AddWitness("JOHN SMITH");
    doc.AddObjection("Hearsay");
    CKRExhibit exhibit;
    exhibit.SetNumber("12");
    exhibit.SetDescription("Photograph");
    doc.AddExhibit(exhibit);
    CKRExamination exam;
    exam.SetBy("MR. JONES");
    exam.SetWitnessName("JOHN SMITH");
    doc.AddExamination(exam);
    CKRIndexItem item;
    item.SetType(2);
    doc.AddIndexItem(item);
    // The time given here matters to the list of streams: a bookmark with a time makes the save
    // write BookmarkExtraInfo as well. The index returned is used to give the same bookmark its 14
    // selected characters.
    const int bookmark = doc.AddBookmark("Start of testimony", CTime32(1700000123));
    doc.SetBookmarkCharsSelected(bookmark, 14);
    CTessStringGroup header;
    header.InsertLine(0, MakeLine("CAPTION PAGE"));
    doc.AddHeader(header);
    doc.m_Footer.InsertLine(0, MakeLine("Certified transcript"));
    doc.AddBirdCage(40, "interpreter");
    doc.m_SpeakerPickList.AddNewChoice("MR. JONES");
    doc.m_SpeakerPickList.AddNewChoice("THE COURT");

    doc.SetExhibitsPathName("/cases/exhibits");
    doc.m_bNumberQuestions = 1;
    doc.m_dwStartingQuestionNum = 7;
    doc.SetMediaRecorded(1);
    doc.SetBirdCageSeparator('|');
    doc.m_wViewerPermissions = 0x1234;
    doc.SetLastEditPosition(CDocPosition(2, 0, 4));
    doc.m_strMediaPathName = "/cases/day1.dm";
    doc.m_strAudioPath = "audio";
    doc.m_nReduce4MarginTop = 720;
    doc.m_nReduce4PageOrder = 2;
    doc.m_nReducedHeaderTop = 360;
    doc.m_ReducedHeader.InsertLine(0, MakeLine("Condensed"));
    doc.m_nIndexHeaderCenter = 1;
    doc.m_IndexFooter.InsertLine(0, MakeLine("Index footer"));
}

// "PageInfo" in the layout of a level below 171: plain lines of 3-byte slots, no numbered flag.
Bytes OldPageInfo(const std::vector<std::vector<std::string>>& pages)
{
    Bytes b;
    Put32(b, 15840);
    Put32(b, 12240);
    // The page count is the third 32-bit value, at byte offset 8, the place where the partial-file
    // test reads it too.
    Put32(b, static_cast<uint32_t>(pages.size()));
    for (const auto& lines : pages)
    {
        Put32(b, static_cast<uint32_t>(lines.size()));
        for (const std::string& text : lines)
        {
            // A line has a head of three 32-bit values and then three bytes for each character,
            // the character code first. The 11 characters of "A. At home." take 12 + 33 = 45
            // bytes.
            Put32(b, static_cast<uint32_t>(text.size()));
            Put32(b, static_cast<uint32_t>(text.size()));
            Put32(b, 0);
            for (const char c : text)
                Put(b, {c, 0, 0});
        }
        Put32(b, 0);  // page break
        Put32(b, 0);  // page style
    }
    return b;
}

std::set<std::string> Names(const std::map<std::string, Bytes>& streams)
{
    std::set<std::string> out;
    for (const auto& s : streams)
        out.insert(s.first);
    return out;
}

// The 30 streams a save at level 220 writes for a document whose bookmarks have no times.
// BookmarkExtraInfo is left out because it depends on the content; a test with a timed bookmark
// has to add it.
const std::set<std::string> kTranscriptStreams = {
    "FileInfo",          "PageInfo",         "ParaPropInfo",     "PagePropInfo",        "PagePropSkipLines",
    "FontInfo",          "MiscellaneousInfo", "RawStenoInfo",     "StenoInfo",           "HeaderInfo",
    "FooterInfo",        "TranslatorInfo",   "ReducedPrintInfo", "WitnessInfo",         "BookmarkInfo",
    "ExhibitInfo",       "ObjectionInfo",    "ExaminationInfo",  "IndexItemInfo",       "IndexPageInfo",
    "SpeakerInfo",       "IndexInfo",        "BirdCagesInfo",    "MediaPathInfo",       "MediaSyncInfo",
    "Elapsed",           "ExtendedDocTranInfo", "ExtendedDocTranInfo2", "DocTranInfoComments", "BirdCagesInfo2"};

std::string PageText(CStoreDoc& doc, int page)
{
    // Describe spells out links in brackets along with the text, so comparing two of these strings
    // compares the links too. Each line ends in a newline, which keeps blank lines countable.
    std::string out;
    for (int l = 0; l < doc.GetPageNumLines(page); ++l)
        out += Describe(doc.m_Pages[page].GetLine(l)) + "\n";
    return out;
}

}  // namespace

// A populated document saved and opened again holds the same tables, stream for stream, at the
// ordinary level and with full character records.
TEST(TranscriptFile, RoundTripKeepsEveryTable)
{
    for (const bool bFullChars : {false, true})
    {
        SCOPED_TRACE(bFullChars ? "full characters" : "ordinary");
        const std::string dir = tesstest::NewDir(bFullChars ? "rt1001" : "rt220");
        const std::string first = dir + "/day1.trn";
        const std::string second = dir + "/again.trn";
        CStoreDoc doc;
        Populate(doc);
        ASSERT_EQ(1, doc.SaveRegularStorage(first.c_str(), bFullChars, CTranscriptDoc::enSaveNormal, nullptr, nullptr));
        // The save sets the level in the document itself: 1001 with full character records, 220
        // without. The version is kept apart from it and reads back as 220 in both cases.
        EXPECT_EQ(bFullChars ? 1001u : 220u, doc.GetBuild());
        EXPECT_TRUE(doc.reported.empty());

        CStoreDoc back;
        ASSERT_EQ(1, back.OpenRegularStorage(first.c_str()));
        EXPECT_TRUE(back.reported.empty());
        EXPECT_EQ(bFullChars ? 1001u : 220u, back.GetBuild());
        EXPECT_EQ(220, back.GetVersion());
        ASSERT_EQ(3, back.GetNumPages());
        for (int p = 0; p < 3; ++p)
            EXPECT_EQ(PageText(doc, p), PageText(back, p));
        EXPECT_EQ(doc.GetNumParaProps(), back.GetNumParaProps());
        ASSERT_EQ(1, back.GetNumPageProps());
        EXPECT_EQ(5, back.GetPagePropFromID(0).GetSkipLines());
        ASSERT_GE(doc.GetNumFonts(), 2);
        EXPECT_EQ(doc.GetNumFonts(), back.GetNumFonts());
        EXPECT_EQ(144, back.GetFont(1).GetSpacing());
        EXPECT_EQ("Arial", std::string(back.GetFont(1).GetFaceName()));
        EXPECT_EQ(doc.StenoText(), back.StenoText());
        EXPECT_TRUE(back.TracksAgree());
        EXPECT_EQ(1250u, back.GetStroke(3).GetElapsed());
        EXPECT_EQ("check spelling", std::string(back.GetRawTranInfo(1).GetComment()));
        EXPECT_EQ(3, back.GetRawStenoHighlighted(2));
        EXPECT_EQ(3, back.GetLastStenoLinkPos());
        EXPECT_EQ("JOHN SMITH", std::string(back.GetWitness(0)));
        EXPECT_EQ("Hearsay", std::string(back.GetObjection(0)));
        CKRExhibit exhibit;
        ASSERT_TRUE(back.GetExhibitByIndex(0, exhibit));
        EXPECT_EQ("Photograph", std::string(exhibit.GetDescription()));
        EXPECT_EQ(1, back.GetExaminationCount());
        EXPECT_EQ(1, back.m_IndexItems.GetSize());
        EXPECT_EQ("Start of testimony", std::string(back.GetBookmark(0)));
        EXPECT_EQ(1700000123, back.GetBookmarkTimeStamp(0).GetTime());
        EXPECT_EQ(14, back.GetBookmarkCharsSelected(0));
        EXPECT_EQ("CAPTION PAGE", Describe(back.GetHeader(0).GetLine(0)));
        EXPECT_EQ("Certified transcript", Describe(back.m_Footer.GetLine(0)));
        int layout = 0;
        CString cage;
        EXPECT_TRUE(back.GetBirdCage(0, layout, cage));
        EXPECT_EQ("interpreter", std::string(cage));
        EXPECT_EQ('|', back.GetBirdCageSeparator());
        EXPECT_EQ("/cases/exhibits", std::string(back.GetExhibitsPathName()));
        EXPECT_EQ(1, back.IsNumberQuestions());
        EXPECT_EQ(7u, back.GetStartingNum());
        EXPECT_EQ(1, back.GetMediaRecorded());
        EXPECT_EQ(0x1234, back.m_wViewerPermissions);
        EXPECT_EQ("2,0,4", PosText(back.GetLastEditPosition()));
        EXPECT_EQ("/cases/day1.dm", std::string(back.m_strMediaPathName));
        EXPECT_EQ("audio", std::string(back.m_strAudioPath));
        EXPECT_EQ(720, back.m_nReduce4MarginTop);
        EXPECT_EQ(360, back.m_nReducedHeaderTop);
        EXPECT_EQ("Condensed", Describe(back.m_ReducedHeader.GetLine(0)));
        EXPECT_EQ("Index footer", Describe(back.m_IndexFooter.GetLine(0)));
        EXPECT_EQ(2, back.m_SpeakerPickList.GetNumChoices());

        // Saved again, the document gives the same bytes in every stream.
        ASSERT_EQ(1, back.SaveRegularStorage(second.c_str(), bFullChars, CTranscriptDoc::enSaveNormal, nullptr, nullptr));
        // Comparing the bytes of a second save reaches fields that no getter above looks at: a
        // value that the open drops or alters would come out differently here. The names are
        // compared first because the loop walks over the first file's streams and would not notice
        // an extra one in the second.
        const auto a = Streams(first);
        const auto b = Streams(second);
        EXPECT_EQ(Names(a), Names(b));
        for (const auto& s : a)
            EXPECT_EQ(s.second, b.at(s.first)) << s.first;
    }
}

// What python3-olefile sees: the 30 streams of a transcript and, for bookmarks with a time, the
// stream that keeps their time stamps; the bytes it reads are those written.
TEST(TranscriptFile, OlefileReadsTheStreams)
{
    const std::string path = tesstest::NewDir("ole") + "/ole.trn";
    CStoreDoc doc;
    Populate(doc);
    ASSERT_EQ(1, doc.SaveRegularStorage(path.c_str(), false, CTranscriptDoc::enSaveNormal, nullptr, nullptr));
    // An independent reader lists the file, so an error that the save and the open share, and that
    // the round trip cannot see, would show here.
    const std::string listing = stgtest::OlefileListing(path);
    ASSERT_FALSE(listing.empty());
    std::set<std::string> names;
    std::istringstream lines(listing);
    // The name is the part of a listing line before the first space; the content of a stream is
    // checked for FileInfo alone.
    for (std::string line; std::getline(lines, line);)
        names.insert(line.substr(0, line.find(' ')));
    std::set<std::string> expected = kTranscriptStreams;
    expected.insert("BookmarkExtraInfo");
    EXPECT_EQ(expected, names);
    const auto streams = Streams(path);
    const Bytes& info = streams.at("FileInfo");
    EXPECT_NE(std::string::npos,
              listing.find(stgtest::ListingLine("FileInfo", std::string(info.begin(), info.end()))));
    EXPECT_EQ(FileInfoBytes(220, 220), info);

    // A document whose bookmarks carry nothing more has exactly the 30 streams.
    CStoreDoc plain;
    plain.AddParaStyles();
    plain.AddBookmark("no time");
    // Saved over the first file. Finding exactly the 30 names shows both that an untimed bookmark
    // needs no extra stream and that the BookmarkExtraInfo of the earlier save does not survive.
    ASSERT_EQ(1, plain.SaveRegularStorage(path.c_str(), false, CTranscriptDoc::enSaveNormal, nullptr, nullptr));
    EXPECT_EQ(kTranscriptStreams, Names(Streams(path)));
}

// Hand-assembled "MiscellaneousInfo" streams at the older levels read field by field.
TEST(TranscriptFile, MiscellaneousInfoLevels)
{
    // Builds the stream as a file of the given level holds it; a field is present or absent by the
    // level alone. The sizes are 38 bytes at 60, 26 at 120, 34 at 160, 42 at 205, 66 at 218 and 78
    // at 219.
    auto misc = [](int level, int useCPI, int numberQuestions) {
        Bytes b;
        Put32(b, static_cast<uint32_t>(useCPI));
        if (level >= 206)
        {
            Put32(b, 1);                                           // use characters per line
            Put(b, {0, 0, 0, 0, 0, 0, 0x24, 0x40});                // 10.0
            Put(b, {0, 0, 0, 0, 0, 0, 0x50, 0x40});                // 64.0
        }
        Put32(b, 0);
        Put32(b, 0);
        Put(b, {0x21, 0x43});                                      // permissions 0x4321
        if (level < 75)
        {
            // Twelve bytes that are present only below level 75. The reader has to step over them;
            // taken for the next field they would turn the edit position 1,2,3 into nines.
            Put(b, {9, 9, 9, 9, 9, 9, 9, 9});
            Put32(b, 9);
        }
        Put32(b, 1), Put32(b, 2), Put32(b, 3);                     // last edit position
        if (level >= 154)
            Put32(b, 4), Put(b, {'/', 'e', 'x', 'h'});
        if (level >= 171)
            Put32(b, static_cast<uint32_t>(numberQuestions)), Put32(b, 9);
        if (level >= 216)
            Put32(b, 0);
        // The third value is the media-recorded flag, the one the case at level 219 expects back
        // as 1.
        if (level >= 219)
            Put32(b, 0), Put32(b, 0), Put32(b, 1);
        return b;
    };
    struct Case
    {
        int level;
        int useCPI;
        int numberQuestions;
        int wantCPI, wantCPL;
        double wantDefaultCPI;
        int wantNumberQuestions;
        unsigned wantStart;
        int wantMediaRecorded;
        const char* wantExhibits;
    };
    // What a level lacks leaves the document's value alone: the path stays /keep below 154, the
    // starting number 1 below 171 and the default CPI 9.0 below 206. At 60 and 120 the stored flag
    // of 1 is not taken over. At 205 a stored 2 for numbered questions reads as 0. At 218
    // IsUsingCharPerInch answers 1 although 0 is stored, with characters per line switched on.
    const Case cases[] = {
        {60, 1, 0, 0, 0, 9.0, 0, 1, 0, "/keep"},
        {120, 1, 0, 0, 0, 9.0, 0, 1, 0, "/keep"},
        {160, 1, 0, 1, 0, 9.0, 0, 1, 0, "/exh"},
        {205, 1, 2, 1, 0, 9.0, 0, 9, 0, "/exh"},
        {218, 0, 1, 1, 1, 10.0, 1, 9, 0, "/exh"},
        {219, 1, 1, 1, 1, 10.0, 1, 9, 1, "/exh"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.level);
        CStoreDoc doc;
        doc.SetExhibitsPathName("/keep");
        // The reader takes its gates from the document's level. It is set by hand because this
        // storage has no FileInfo stream from which an open would learn it.
        doc.m_nBuild = static_cast<short>(c.level);
        ILockBytes* lb = nullptr;
        IStorage* stg = nullptr;
        // The storage lives in memory. TRUE hands the memory block to the lock bytes, so it is
        // freed with their last release.
        ASSERT_EQ(S_OK, CreateILockBytesOnHGlobal(nullptr, TRUE, &lb));
        ASSERT_EQ(S_OK, StgCreateDocfileOnILockBytes(lb, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &stg));
        PutStream(stg, "MiscellaneousInfo", misc(c.level, c.useCPI, c.numberQuestions));
        EXPECT_EQ(1, doc.OpenRegularStorageMiscInfo(stg));
        EXPECT_EQ(c.wantCPI, doc.IsUsingCharPerInch());
        EXPECT_EQ(c.wantCPL, doc.m_bUseCharPerLine);
        EXPECT_DOUBLE_EQ(c.wantDefaultCPI, doc.GetDefaultCPI());
        EXPECT_EQ(0x4321, doc.m_wViewerPermissions);
        EXPECT_EQ("1,2,3", PosText(doc.GetLastEditPosition()));
        EXPECT_EQ(c.wantExhibits, std::string(doc.GetExhibitsPathName()));
        EXPECT_EQ(c.wantNumberQuestions, doc.IsNumberQuestions());
        EXPECT_EQ(c.wantStart, doc.GetStartingNum());
        EXPECT_EQ(c.wantMediaRecorded, doc.GetMediaRecorded());
        EXPECT_TRUE(doc.reported.empty());
        stg->Release();
        lb->Release();
    }

    // The writer at 218 stops after the reserved value of 216; at 220 the three of 219 follow.
    for (const int level : {218, 220})
    {
        SCOPED_TRACE(level);
        CStoreDoc doc;
        doc.SetUseCharPerLine(1);
        doc.SetDefaultCPL(64.0, 0);
        doc.m_dDefaultCPI = 10.0;
        doc.m_wViewerPermissions = 0x4321;
        doc.SetLastEditPosition(CDocPosition(1, 2, 3));
        doc.SetExhibitsPathName("/exh");
        doc.m_bNumberQuestions = 1;
        doc.m_dwStartingQuestionNum = 9;
        doc.SetMediaRecorded(1);
        ILockBytes* lb = nullptr;
        IStorage* stg = nullptr;
        ASSERT_EQ(S_OK, CreateILockBytesOnHGlobal(nullptr, TRUE, &lb));
        ASSERT_EQ(S_OK, StgCreateDocfileOnILockBytes(lb, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &stg));
        ASSERT_EQ(1, doc.SaveRegularStorageMiscInfo(stg, static_cast<short>(level)));
        ASSERT_EQ(1, doc.SaveRegularStorageFileInfo(stg, static_cast<short>(level), 221));
        IStream* s = nullptr;
        ASSERT_EQ(S_OK, stg->OpenStream("MiscellaneousInfo", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &s));
        // Larger than the longest expected stream, 78 bytes, so that surplus bytes from the writer
        // would be read as well and fail the comparison.
        Bytes got(200);
        ULONG n = 0;
        s->Read(got.data(), 200, &n);
        got.resize(n);
        s->Release();
        // Level 220 adds nothing to this stream, so it is compared with the layout of 219. The
        // expected sizes are 66 and 78 bytes, apart by the three values of 219.
        EXPECT_EQ(misc(level == 218 ? 218 : 219, 1, 1), got);
        ASSERT_EQ(S_OK, stg->OpenStream("FileInfo", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &s));
        got.assign(8, 0);
        s->Read(got.data(), 8, &n);
        got.resize(n);
        s->Release();
        EXPECT_EQ(FileInfoBytes(level, 220), got);  // version 221 is written as 220
        stg->Release();
        lb->Release();
    }
}

// The levels gate the streams: an old file opens without the newer ones, a 221 file is written
// back as 220, a 222 file is refused and the document reset.
TEST(TranscriptFile, FormatLevelsAndVersions)
{
    CScriptedUI ui;
    // ui is declared first and so outlives the scope that points to it. It collects messages shown
    // to the user, of which the last part expects none.
    CUIScope scope(&ui);
    const std::string dir = tesstest::NewDir("levels");
    const std::string path = dir + "/old.trn";

    // Level 150: the elements' level-150 records, lines of that layout, no newer streams.
    {
        CStoreDoc doc;
        Populate(doc);
        ASSERT_EQ(1, doc.SaveRegularStorage(path.c_str(), 150, 150, false, CTranscriptDoc::enSaveNormal, nullptr,
                                            nullptr));
        // Turns the saved file into one with the content of level 150: the newer streams are taken
        // out, and MiscellaneousInfo and PageInfo, whose layouts depend on the level, are replaced
        // by hand-made ones.
        Rewrite(path, [](IStorage* stg) {
            for (const char* name : {"IndexPageInfo", "SpeakerInfo", "IndexInfo", "BirdCagesInfo", "MediaPathInfo",
                                     "MediaSyncInfo", "PagePropSkipLines", "Elapsed", "ExtendedDocTranInfo",
                                     "ExtendedDocTranInfo2", "DocTranInfoComments", "BirdCagesInfo2",
                                     "BookmarkExtraInfo"})
                stg->DestroyElement(name);
            // At 150 the stream ends after the edit position: no characters-per-line fields, which
            // begin at 206, and no exhibits path, which begins at 154. That makes 26 bytes.
            Bytes misc;
            Put32(misc, 1), Put32(misc, 0), Put32(misc, 0);
            Put(misc, {0xFF, 0xFF});
            Put32(misc, 0), Put32(misc, 1), Put32(misc, 0);
            PutStream(stg, "MiscellaneousInfo", misc);
            PutStream(stg, "PageInfo", OldPageInfo({{"Q. Where were you", "on the night?"}, {"A. At home."}}));
        });
        CStoreDoc back;
        // Wrong values on purpose. The streams that would set these members are not in the file,
        // so the open itself has to put them back to their defaults, or an earlier document's
        // header and media path would show up in this one.
        back.m_nIndexHeaderCenter = 0;
        back.m_IndexHeader.InsertLine(0, MakeLine("stale"));
        back.m_strMediaPathName = "stale.dm";
        ASSERT_EQ(1, back.OpenRegularStorage(path.c_str()));
        EXPECT_EQ(150u, back.GetBuild());
        ASSERT_EQ(2, back.GetNumPages());
        EXPECT_EQ("Q. Where were you\non the night?\n", PageText(back, 0));
        EXPECT_EQ("A. At home.\n", PageText(back, 1));
        EXPECT_EQ("JOHN SMITH", std::string(back.GetWitness(0)));
        EXPECT_EQ(1, back.GetBookmarkCount());
        EXPECT_EQ(0, static_cast<int>(back.m_BirdCages.GetSize()));
        EXPECT_EQ(1, back.m_nIndexHeaderCenter);
        EXPECT_EQ(1, back.m_nIndexFooterCenter);
        EXPECT_EQ(0, back.m_IndexHeader.GetNumLines());
        EXPECT_TRUE(back.m_strMediaPathName.IsEmpty());
        EXPECT_EQ(doc.StenoText(), back.StenoText());
        EXPECT_TRUE(back.reported.empty());
    }

    // Missing streams at or above their level make the open fail, after what was read.
    {
        CStoreDoc doc;
        Populate(doc);
        ASSERT_EQ(1, doc.SaveRegularStorage(path.c_str(), false, CTranscriptDoc::enSaveNormal, nullptr, nullptr));
        // Level 220 calls for this stream, so its absence fails the open. The pages, strokes and
        // comments stay in the document all the same, and the caller has to go by the return
        // value.
        Rewrite(path, [](IStorage* stg) { stg->DestroyElement("MediaSyncInfo"); });
        CStoreDoc back;
        EXPECT_EQ(0, back.OpenRegularStorage(path.c_str()));
        EXPECT_EQ(3, back.GetNumPages());
        EXPECT_EQ(4, back.GetNumStrokes());
        EXPECT_EQ("check spelling", std::string(back.GetRawTranInfo(1).GetComment()));
        // Without FileInfo there is no level to read by. The open fails, and the three pages left
        // from the attempt before are gone.
        Rewrite(path, [](IStorage* stg) { stg->DestroyElement("FileInfo"); });
        EXPECT_EQ(0, back.OpenRegularStorage(path.c_str()));
        EXPECT_EQ(0, back.GetNumPages());
    }

    // Version 221 opens and is saved as 220; version 222 is refused.
    {
        CStoreDoc doc;
        Populate(doc);
        ASSERT_EQ(1, doc.SaveRegularStorage(path.c_str(), false, CTranscriptDoc::enSaveNormal, nullptr, nullptr));
        // Version 221 is still accepted. The document keeps that number after the open, while a
        // save writes 220 in its place.
        Rewrite(path, [](IStorage* stg) { PutStream(stg, "FileInfo", FileInfoBytes(220, 221)); });
        CStoreDoc back;
        ASSERT_EQ(1, back.OpenRegularStorage(path.c_str()));
        EXPECT_EQ(221, back.GetVersion());
        const std::string again = dir + "/again.trn";
        ASSERT_EQ(1, back.SaveRegularStorage(again.c_str(), false, CTranscriptDoc::enSaveNormal, nullptr, nullptr));
        EXPECT_EQ(FileInfoBytes(220, 220), Streams(again).at("FileInfo"));

        Rewrite(path, [](IStorage* stg) { PutStream(stg, "FileInfo", FileInfoBytes(220, 222)); });
        CStoreDoc refused;
        // Text of its own makes the reset visible: afterwards no page is left, newDocuments counts
        // one, and the version is 220, not the 222 of the file.
        refused.SetPages({{{"unsaved work", 0}}});
        EXPECT_EQ(0, refused.OpenRegularStorage(path.c_str()));
        EXPECT_EQ(1, refused.newDocuments);
        // Told through the document's reports, which the open's check collects.
        EXPECT_TRUE(ui.Messages().empty());
        ASSERT_EQ(1u, refused.reported.size());
        EXPECT_EQ("You need a newer version of this program to read this transcript", refused.reported[0]);
        EXPECT_EQ(refused.reported[0], std::string(refused.GetOpenFailureReason()));
        EXPECT_EQ(220, refused.GetVersion());
        EXPECT_EQ(0, refused.GetNumPages());
    }
}

// A stream whose writer fails ends the save with its text and "Reverting save changes.", and the
// file on disk keeps every byte it had.
TEST(TranscriptFile, FailingWriterLeavesTheFile)
{
    // Hands out a real memory storage but refuses to create one stream, or gives it a stream
    // that takes no more than a few bytes.
    class CFaultyStorage : public IStorage
    {
    public:
        // Takes over the caller's reference to inner and gives it back with its own last release.
        CFaultyStorage(IStorage* inner, std::string name, bool bShortWrite)
            : m_inner(inner), m_name(std::move(name)), m_bShort(bShortWrite)
        {
        }
        ULONG AddRef() override { return ++m_refs; }
        ULONG Release() override
        {
            // At the last release the inner storage goes first, while m_inner can still be read;
            // after delete this no member may be touched, so 0 is returned as a constant.
            if (--m_refs == 0)
            {
                m_inner->Release();
                delete this;
                return 0;
            }
            return m_refs;
        }
        HRESULT CreateStream(LPCTSTR name, DWORD mode, DWORD r1, DWORD r2, IStream** out) override
        {
            // The other streams come from the real storage, so the save gets as far as the named
            // one before it fails.
            if (m_name != name)
                return m_inner->CreateStream(name, mode, r1, r2, out);
            if (!m_bShort)
                return STG_E_INSUFFICIENTMEMORY;
            *out = new CShortStream;
            return S_OK;
        }
        HRESULT OpenStream(LPCTSTR n, void* r1, DWORD m, DWORD r2, IStream** out) override
        {
            return m_inner->OpenStream(n, r1, m, r2, out);
        }
        HRESULT CopyTo(DWORD c, const void* i, SNB s, IStorage* d) override { return m_inner->CopyTo(c, i, s, d); }
        HRESULT Commit(DWORD f) override { return m_inner->Commit(f); }
        HRESULT Revert() override
        {
            // Counted so that a case can check that a failed save reverts the storage exactly
            // once.
            ++reverts;
            return m_inner->Revert();
        }
        HRESULT EnumElements(DWORD a, void* b, DWORD c, IEnumSTATSTG** e) override
        {
            return m_inner->EnumElements(a, b, c, e);
        }
        HRESULT DestroyElement(LPCTSTR n) override { return m_inner->DestroyElement(n); }
        HRESULT Stat(STATSTG* s, DWORD f) override { return m_inner->Stat(s, f); }
        int reverts = 0;

    private:
        // Takes the first 2 bytes and no more.
        class CShortStream : public IStream
        {
        public:
            ULONG AddRef() override { return ++m_refs; }
            ULONG Release() override
            {
                if (--m_refs == 0)
                {
                    delete this;
                    return 0;
                }
                return m_refs;
            }
            HRESULT Read(void*, ULONG, ULONG* pcbRead) override
            {
                if (pcbRead)
                    *pcbRead = 0;
                return S_OK;
            }
            HRESULT Write(const void*, ULONG cb, ULONG* written) override
            {
                // The limit covers the stream as a whole: a first write of 4 bytes stores 2 and
                // later ones store 0. The result is S_OK in both cases, so a writer notices the
                // failure only by comparing the count written with the count asked for.
                const ULONG n = std::min<ULONG>(cb, 2 - m_size);
                m_size += n;
                if (written)
                    *written = n;
                return S_OK;
            }
            HRESULT Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) override { return E_FAIL; }
            HRESULT SetSize(ULARGE_INTEGER) override { return E_FAIL; }
            HRESULT Stat(STATSTG*, DWORD) override { return E_FAIL; }
            HRESULT Commit(DWORD) override { return S_OK; }

        private:
            // Private, so that the object can end only through Release, which is where delete is
            // called.
            ~CShortStream() override = default;
            ULONG m_refs = 1;
            ULONG m_size = 0;
        };
        IStorage* m_inner;
        std::string m_name;
        bool m_bShort;
        ULONG m_refs = 1;
    };

    struct Case
    {
        const char* stream;
        bool bShortWrite;
        const char* text;
    };
    const Case cases[] = {
        {"HeaderInfo", false, "Error Saving Header Info"},
        {"FileInfo", true, "Error Saving File Info"},
        {"PageInfo", true, "Error Saving Page Info"},
        {"StenoInfo", true, "Error Saving Steno Info"},
        {"MiscellaneousInfo", true, "Error Saving Misc Info"},
        {"ExtendedDocTranInfo2", false, "Error Saving Extended Doc Tran Info"},
        {"BirdCagesInfo2", false, "Error Save Page Prop Skip Lines"},
        {"PagePropSkipLines", true, "Error Save Page Prop Skip Lines"},
    };
    const std::string path = tesstest::NewDir("faults") + "/kept.trn";
    {
        CStoreDoc doc;
        Populate(doc);
        ASSERT_EQ(1, doc.SaveRegularStorage(path.c_str(), false, CTranscriptDoc::enSaveNormal, nullptr, nullptr));
    }
    const Bytes before = FileBytes(path);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stream);
        CStoreDoc doc;
        Populate(doc);
        doc.SetPages({{{"newer text that must not reach the file", 0}}});
        ILockBytes* lb = nullptr;
        IStorage* inner = nullptr;
        ASSERT_EQ(S_OK, CreateILockBytesOnHGlobal(nullptr, TRUE, &lb));
        // Transacted, so that writes are held back until a commit and Revert can drop them.
        ASSERT_EQ(S_OK, StgCreateDocfileOnILockBytes(
                            lb, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_TRANSACTED, 0, &inner));
        auto* faulty = new CFaultyStorage(inner, c.stream, c.bShortWrite);
        // The save consumes one reference, as saving from memory does with the storage handed in.
        // The second one keeps the object alive for reading reverts afterwards.
        faulty->AddRef();
        IStorage* stg = faulty;
        EXPECT_EQ(0, doc.SaveRegularStorage(path.c_str(), false, CTranscriptDoc::enSaveFromMemory, &lb, &stg));
        // Exactly two reports, the stream's own text and then the notice; a save that went on to
        // further streams after the first failure could add more.
        EXPECT_EQ((std::vector<std::string>{c.text, "Reverting save changes."}), doc.reported);
        EXPECT_EQ(1, faulty->reverts);
        faulty->Release();
        EXPECT_EQ(before, FileBytes(path));
        EXPECT_EQ(220u, doc.GetBuild());
    }

    // A file that cannot be written (its folder is gone) fails the save and says so.
    CStoreDoc doc;
    Populate(doc);
    const std::string nowhere = tesstest::NewDir("faults2") + "/missing/folder.trn";
    EXPECT_EQ(0, doc.SaveRegularStorage(nowhere.c_str(), false, CTranscriptDoc::enSaveNormal, nullptr, nullptr));
    ASSERT_EQ(2u, doc.reported.size());
    // A position of 0 means the report starts with this text. The error code that follows is not
    // compared.
    EXPECT_EQ(0u, doc.reported[0].find("Error Writing Structured Storage.\nError Code: "));
    EXPECT_EQ("Reverting save changes.", doc.reported[1]);
}

// A save into memory hands the storage back; the save from memory writes it to the file. The
// save-timing table has every slot but 23 filled.
TEST(TranscriptFile, SaveToMemoryThenFromMemory)
{
    // The clock stands still at tick 5000, so a filled timing slot holds exactly 5000 and an
    // unfilled one 0.
    CManualClock clock(1700000000, 5000);
    CClockScope clockScope(&clock);
    const std::string path = tesstest::NewDir("memory") + "/mem.trn";
    CStoreDoc doc;
    Populate(doc);
    CHintRecorder view;
    doc.AddView(&view);
    ILockBytes* lb = nullptr;
    IStorage* stg = nullptr;
    // Hands back a storage and its lock bytes, which the test now holds, and leaves the file
    // unwritten.
    ASSERT_EQ(1, doc.SaveRegularStorage(path.c_str(), false, CTranscriptDoc::enSaveToMemory, &lb, &stg));
    ASSERT_NE(nullptr, lb);
    ASSERT_NE(nullptr, stg);
    EXPECT_TRUE(FileBytes(path).empty());
    // Changed between the two saves to show which state reaches the file: the open below reads
    // "second version", so saving from memory writes the document as it is at that moment into the
    // storage it is given.
    doc.SetPages({{{"second version", 0}}});
    ASSERT_EQ(1, doc.SaveRegularStorage(path.c_str(), false, CTranscriptDoc::enSaveFromMemory, &lb, &stg));
    // Both pointers are cleared because the save has taken over the references; the test has
    // nothing left to release.
    EXPECT_EQ(nullptr, lb);
    EXPECT_EQ(nullptr, stg);
    ASSERT_EQ(2u, view.hints.size());
    EXPECT_EQ(CTranscriptDoc::HintSaved, view.hints[0].hint);
    // view is declared after doc and is destroyed before it, so it has to be taken out of the
    // document while both exist.
    doc.RemoveView(&view);
    for (int i = 0; i < CTranscriptDoc::NumSaveTimes; ++i)
        EXPECT_EQ(i == 23 ? 0u : 5000u, doc.GetAutoSaveRegularSaveTime(i)) << i;

    CStoreDoc back;
    ASSERT_EQ(1, back.OpenRegularStorage(path.c_str()));
    EXPECT_EQ("second version\n", PageText(back, 0));
}

// A partial file holds the chosen pages, the first from its chosen line (earlier lines blank),
// and is read by appending its pages.
TEST(TranscriptFile, PartialFileAppendsItsPages)
{
    const std::string path = tesstest::NewDir("partial") + "/part.trn";
    CStoreDoc doc;
    Populate(doc);
    std::vector<std::vector<FixtureLine>> pages;
    // Each line names its page and line, so p2l5 in the result tells where it came from.
    for (int p = 0; p < 5; ++p)
    {
        std::vector<FixtureLine> lines;
        for (int l = 0; l < 7; ++l)
            lines.push_back({"p" + std::to_string(p) + "l" + std::to_string(l), 0});
        pages.push_back(lines);
    }
    doc.SetPages(pages);
    ASSERT_EQ(1, doc.SavePartialStorage(path.c_str(), 2, 5, 4, "/cases/part.dm"));
    const Bytes pageInfo = Streams(path).at("PageInfo");
    ASSERT_GE(pageInfo.size(), 12u);
    EXPECT_EQ(3, pageInfo[8]);

    CStoreDoc back;
    back.SetPages({{{"one", 0}}, {{"two", 0}}, {{"three", 0}}});
    // Opening with 0 as second argument appends: the three pages already there stay at 0 to 2, the
    // saved page 2 becomes page 3 and the saved page 4 becomes page 5. The strokes and the media
    // path come along.
    ASSERT_EQ(1, back.OpenRegularStorage(path.c_str(), 0));
    ASSERT_EQ(6, back.GetNumPages());
    EXPECT_EQ("one\n", PageText(back, 0));
    const std::string first = PageText(back, 3);
    EXPECT_EQ("\n\n\n\n\np2l5\np2l6\n", first);
    EXPECT_EQ(PageText(doc, 4), PageText(back, 5));
    EXPECT_EQ("/cases/part.dm", std::string(back.m_strMediaPathName));
    EXPECT_EQ(4, back.GetNumStrokes());
}

// The steno-only open replaces the two tracks and nothing else.
TEST(TranscriptFile, StenoOnlyOpen)
{
    const std::string path = tesstest::NewDir("stenoonly") + "/s.trn";
    {
        CStoreDoc doc;
        Populate(doc);
        ASSERT_EQ(1, doc.SaveRegularStorage(path.c_str(), false, CTranscriptDoc::enSaveNormal, nullptr, nullptr));
    }
    CStoreDoc doc;
    doc.SetPages({{{"my own text", 0}}});
    // Two strokes, so that a count of 4 after the open can come only from the file.
    doc.SetMatchedTracks({"A", "B"}, 10, 1);
    ASSERT_EQ(1, doc.OpenRegularStorageStenoOnly(path.c_str()));
    EXPECT_EQ("my own text\n", PageText(doc, 0));
    EXPECT_EQ(4, doc.GetNumStrokes());
    EXPECT_EQ(4, doc.GetNumRawStrokes());
    EXPECT_EQ("check spelling", std::string(doc.GetRawTranInfo(1).GetComment()));
    EXPECT_EQ(0, doc.OpenRegularStorageStenoOnly((path + ".missing").c_str()));
}
