// Damaged transcript files: cut streams, counts that promise more than the stream holds and
// random bytes must fail the stream they are in, say so, and never crash or read past the data.
#include "StorageFixture.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

using namespace stgfile;

namespace
{

// Streams whose absence or damage does not fail the open (without raw strokes the raw track is
// rebuilt from the steno track).
const std::set<std::string> kOptional = {"RawStenoInfo", "PagePropSkipLines",    "Elapsed", "ExtendedDocTranInfo",
                                         "ExtendedDocTranInfo2", "DocTranInfoComments", "BirdCagesInfo2",
                                         "BookmarkExtraInfo"};

// A small populated transcript file; its streams by name.
std::map<std::string, Bytes> GoodFile(const std::string& path)
{
    CStoreDoc doc;
    doc.AddDefaultFont();
    doc.AddParaStyles();
    doc.AddPageProp(CTessPageProp());
    doc.SetPages({{{"Q. And then?[W0]", 1}, {"more[K0]"}}, {{"A. Nothing.", 2}}});
    doc.SetMatchedTracks({"KWR", "WR-R", "U"}, 1700000000, 1);
    doc.m_RawStenoInfo[0].SetComment("note");
    doc.AddWitness("JANE ROE");
    doc.AddObjection("Form");
    CKRExhibit exhibit;
    exhibit.SetNumber("1");
    doc.AddExhibit(exhibit);
    doc.AddExamination(CKRExamination());
    doc.AddIndexItem(CKRIndexItem());
    doc.AddBookmark("here", CTime32(1700000001));
    CTessStringGroup header;
    header.InsertLine(0, MakeLine("HEAD"));
    doc.AddHeader(header);
    doc.m_Footer.InsertLine(0, MakeLine("foot"));
    doc.m_ReducedFooter.InsertLine(0, MakeLine("small"));
    doc.m_IndexHeader.InsertLine(0, MakeLine("index"));
    doc.AddBirdCage(50, "cage");
    doc.m_SpeakerPickList.AddNewChoice("THE WITNESS");
    doc.m_strMediaPathName = "media.dm";
    doc.SetExhibitsPathName("exhibits");
    EXPECT_EQ(1, doc.SaveRegularStorage(path.c_str(), false, CTranscriptDoc::enSaveNormal, nullptr, nullptr));
    return Streams(path);
}

// Opens the file with one stream replaced; the open's result and the messages it gave.
int OpenWith(const std::string& path, const std::map<std::string, Bytes>& good, const std::string& name,
             const Bytes& bytes, std::vector<std::string>& reported)
{
    Rewrite(path, [&](IStorage* stg) {
        for (const auto& s : good)
            PutStream(stg, s.first.c_str(), s.first == name ? bytes : s.second);
    });
    CStoreDoc doc;
    const int result = doc.OpenRegularStorage(path.c_str());
    reported = doc.reported;
    // Whatever was read must be usable: walk every line and stroke.
    for (int p = 0; p < doc.GetNumPages(); ++p)
        for (int l = 0; l < doc.GetPageNumLines(p); ++l)
            (void)Describe(doc.m_Pages[p].GetLine(l));
    for (int i = 0; i < doc.GetNumStrokes(); ++i)
        (void)doc.GetStroke(i).GetStrSpaced(0);
    return result;
}

bool Names(const std::vector<std::string>& reported, const std::string& stream)
{
    for (const std::string& r : reported)
        if (r.find("\"" + stream + "\"") != std::string::npos)
            return true;
    return false;
}

}  // namespace

// Every stream cut short fails with a message naming it; a must-succeed stream fails the open.
TEST(HostileTranscriptFile, TruncatedStreams)
{
    const std::string path = tesstest::NewDir("hostile-cut") + "/cut.trn";
    const auto good = GoodFile(path);
    ASSERT_EQ(31u, good.size());
    for (const auto& s : good)
    {
        const size_t n = s.second.size();
        std::set<size_t> cuts = {0, n / 2, n - 1};
        for (const size_t cut : cuts)
        {
            if (cut >= n)
                continue;
            SCOPED_TRACE(s.first + " cut to " + std::to_string(cut));
            std::vector<std::string> reported;
            const Bytes shortBytes(s.second.begin(), s.second.begin() + static_cast<std::ptrdiff_t>(cut));
            const int result = OpenWith(path, good, s.first, shortBytes, reported);
            EXPECT_EQ(kOptional.count(s.first) ? 1 : 0, result);
            EXPECT_TRUE(Names(reported, s.first));
        }
    }
}

// Counts and lengths far beyond the stream's bytes are refused before anything is made from them.
TEST(HostileTranscriptFile, HostileCounts)
{
    const std::string path = tesstest::NewDir("hostile-count") + "/count.trn";
    const auto good = GoodFile(path);
    struct Field
    {
        const char* stream;
        size_t offset;
    };
    const Field fields[] = {
        {"PageInfo", 8},           {"PageInfo", 12},          {"ParaPropInfo", 0},       {"PagePropInfo", 0},
        {"PagePropSkipLines", 0},  {"FontInfo", 0},           {"MiscellaneousInfo", 46}, {"StenoInfo", 0},
        {"RawStenoInfo", 0},       {"HeaderInfo", 0},         {"HeaderInfo", 4},         {"FooterInfo", 0},
        {"ReducedPrintInfo", 72},  {"WitnessInfo", 0},        {"WitnessInfo", 4},        {"BookmarkInfo", 0},
        {"ExhibitInfo", 0},        {"ObjectionInfo", 0},      {"ExaminationInfo", 0},    {"IndexItemInfo", 0},
        {"SpeakerInfo", 0},        {"SpeakerInfo", 4},        {"IndexInfo", 8},          {"BirdCagesInfo", 0},
        {"MediaPathInfo", 0},      {"Elapsed", 0},            {"ExtendedDocTranInfo", 0}, {"ExtendedDocTranInfo2", 0},
        {"DocTranInfoComments", 0}, {"DocTranInfoComments", 4}, {"BookmarkExtraInfo", 0},
    };
    for (const Field& f : fields)
        for (const uint32_t count : {0x7FFFFFFFu, 0x40000000u, 0x00FFFFFFu})
        {
            SCOPED_TRACE(std::string(f.stream) + " at " + std::to_string(f.offset) + " = " + std::to_string(count));
            Bytes bytes = good.at(f.stream);
            ASSERT_GE(bytes.size(), f.offset + 4);
            for (int i = 0; i < 4; ++i)
                bytes[f.offset + static_cast<size_t>(i)] = static_cast<BYTE>(count >> (8 * i));
            std::vector<std::string> reported;
            const int result = OpenWith(path, good, f.stream, bytes, reported);
            EXPECT_EQ(kOptional.count(f.stream) ? 1 : 0, result);
            EXPECT_TRUE(Names(reported, f.stream));
        }

    // More fonts than the table holds, even with the bytes for them, are refused.
    {
        Bytes fonts = good.at("FontInfo");
        const Bytes one(fonts.begin() + 4, fonts.end());
        fonts.resize(4);
        for (int i = 0; i < 257; ++i)
            fonts.insert(fonts.end(), one.begin(), one.end());
        fonts[0] = 1, fonts[1] = 1, fonts[2] = 0, fonts[3] = 0;  // 257
        std::vector<std::string> reported;
        EXPECT_EQ(0, OpenWith(path, good, "FontInfo", fonts, reported));
        EXPECT_TRUE(Names(reported, "FontInfo"));
    }
}

// Random bytes in any stream never crash the open.
TEST(HostileTranscriptFile, RandomBytes)
{
    const std::string path = tesstest::NewDir("hostile-random") + "/random.trn";
    const auto good = GoodFile(path);
    std::mt19937 rng(36);
    for (const auto& s : good)
        for (int round = 0; round < 4; ++round)
        {
            Bytes bytes = s.second;
            if (bytes.empty())
                continue;
            std::uniform_int_distribution<size_t> at(0, bytes.size() - 1);
            for (int k = 0; k < 3; ++k)
                bytes[at(rng)] = static_cast<BYTE>(rng());
            std::vector<std::string> reported;
            OpenWith(path, good, s.first, bytes, reported);
        }
}
