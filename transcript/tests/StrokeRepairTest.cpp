// The links between the steno and raw-steno tracks after a read, and the raw track rebuilt from
// a steno file.
#include "StorageFixture.h"

#include <gtest/gtest.h>

namespace
{

std::vector<int> Links(const CTrackDoc& doc)
{
    std::vector<int> out;
    for (const CDocTranInfo& r : doc.m_RawStenoInfo)
        out.push_back(r.GetStenoLink());
    return out;
}

std::vector<int> States(const CTrackDoc& doc)
{
    std::vector<int> out;
    for (const CDocTranInfo& r : doc.m_RawStenoInfo)
        out.push_back(r.GetState());
    return out;
}

// A ".stn" file of 8-byte records (key word, time stamp); extra bytes are appended as they are.
std::string StnFile(const std::string& name, const std::vector<std::pair<const char*, long>>& strokes,
                    const Bytes& tail = {})
{
    const std::string path = tesstest::NewDir(name) + "/strokes.stn";
    Bytes b;
    for (const auto& s : strokes)
    {
        const CStroke st = Steno(s.first, s.second);
        Put32(b, st.GetUINT());
        Put32(b, static_cast<uint32_t>(s.second));
    }
    b.insert(b.end(), tail.begin(), tail.end());
    stgfile::WriteFile(path, b);
    return path;
}

}  // namespace

TEST(StrokeRepair, ConformSteno)
{
    // Fewer raw records than steno records: the raw track becomes a copy of the steno track.
    {
        CTrackDoc doc;
        doc.SetSteno({{"A", 3}, {"B", 3}, {"C", 3}, {"D", 3}, {"E", 3}, {"F", 3}, {"G", 3}, {"H", 3}, {"I", 3}, {"J", 3}});
        doc.SetRaw({{"A", -1}, {"B", -1}, {"C", -1}, {"D", -1}});
        doc.ConformSteno();
        ASSERT_EQ(10, doc.GetNumRawStrokes());
        EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}), doc.Refs());
        EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}), Links(doc));
        for (const CDocTranInfo& r : doc.m_RawStenoInfo)
        {
            EXPECT_EQ(CDocTranInfo::SourceCopiedFromSteno, r.GetSource());
            EXPECT_EQ(CDocTranInfo::StateTranslated, r.GetState());
        }
        EXPECT_TRUE(doc.TracksAgree());
    }

    // References out of range, to another stroke, and to a raw record already linked.
    struct Case
    {
        const char* name;
        std::vector<CTrackDoc::Rec> steno;
        std::vector<CTrackDoc::Rec> raw;
        std::vector<int> refs, links, states;
    };
    const Case cases[] = {
        {"past the end, same stroke",
         {{"E", 7}},
         {{"A", -1}, {"B", -1}, {"C", -1}, {"D", -1}, {"E", -1}},
         {4},
         {-1, -1, -1, -1, 0},
         {0, 0, 0, 0, 1}},
        {"past the end, other stroke",
         {{"X", 7}},
         {{"A", -1}, {"B", -1}, {"C", -1}, {"D", -1}, {"E", -1}},
         {-1},
         {-1, -1, -1, -1, -1},
         {0, 0, 0, 0, 0}},
        {"below -1", {{"A", -5}}, {{"A", -1}}, {-1}, {-1}, {0}},
        {"existing link kept",
         {{"A", 0}, {"B", 1}, {"C", 1}},
         {{"A", -1}, {"C", 2}, {"D", -1}},
         {0, -1, 1},
         {0, 2, -1},
         {1, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CTrackDoc doc;
        doc.SetSteno(c.steno);
        doc.SetRaw(c.raw);
        doc.ConformSteno();
        EXPECT_EQ(c.refs, doc.Refs());
        EXPECT_EQ(c.links, Links(doc));
        EXPECT_EQ(c.states, States(doc));
    }

    // No raw track: nothing happens.
    CTrackDoc doc;
    doc.SetSteno({{"A", 5}});
    doc.ConformSteno();
    EXPECT_EQ((std::vector<int>{5}), doc.Refs());
    EXPECT_EQ(0, doc.GetNumRawStrokes());
}

TEST(StrokeRepair, RawTrackFromStenoFile)
{
    CScriptedUI ui;
    CUIScope scope(&ui);

    // Linked by equal times in order; gaps take the reference before them, the first 0. Two raw
    // strokes of one time: the first is linked, the second not.
    {
        CTrackDoc doc;
        doc.SetSteno({{"A", -1, 100}, {"B", -1, 101}, {"C", -1, 103}, {"D", -1, 104}});
        const std::string stn =
            StnFile("stn1", {{"A", 99}, {"B", 101}, {"B", 101}, {"C", 102}, {"C", 103}, {"D", 104}}, {1, 2, 3});
        doc.RepairRawStenoFromStn(stn.c_str(), false);
        ASSERT_EQ(6, doc.GetNumRawStrokes());
        EXPECT_EQ((std::vector<int>{0, 1, 4, 5}), doc.Refs());
        EXPECT_EQ((std::vector<int>{-1, 1, -1, -1, 2, 3}), Links(doc));
        EXPECT_EQ((std::vector<int>{0, 1, 0, 0, 1, 1}), States(doc));
        EXPECT_EQ(6, doc.GetRawStenoSource(0));
        EXPECT_EQ(99, doc.GetRawTranInfo(0).GetMediaSyncTimeStamp().GetTime());
        EXPECT_TRUE(ui.Messages().empty());
    }
    {
        CTrackDoc doc;
        doc.SetSteno({{"A", -1, 100}, {"B", -1, 105}, {"C", -1, 106}});
        doc.RepairRawStenoFromStn(StnFile("stn2", {{"B", 105}, {"C", 106}}).c_str(), false);
        EXPECT_EQ((std::vector<int>{0, 0, 1}), doc.Refs());
    }

    // An existing raw track is kept without bReplace, and by a file of another transcript.
    struct Case
    {
        const char* name;
        std::vector<std::pair<const char*, long>> strokes;
        bool bReplace;
        bool bMessage;
    };
    const Case kept[] = {
        {"no replace", {{"A", 100}, {"B", 101}}, false, false},
        {"all after the last stroke", {{"A", 200}, {"B", 201}}, true, true},
        {"ends before the first stroke", {{"A", 10}, {"B", 11}}, true, true},
        {"no strokes", {}, true, false},
    };
    for (const Case& c : kept)
    {
        SCOPED_TRACE(c.name);
        CScriptedUI local;
        CUIScope localScope(&local);
        CTrackDoc doc;
        doc.SetMatchedTracks({"A", "B"}, 100, 1);
        doc.RepairRawStenoFromStn(StnFile("kept", c.strokes, {7, 7}).c_str(), c.bReplace);
        EXPECT_EQ((std::vector<int>{0, 1}), doc.Refs());
        EXPECT_EQ((std::vector<int>{0, 1}), Links(doc));
        ASSERT_EQ(c.bMessage ? 1u : 0u, local.Messages().size());
        if (c.bMessage)
        {
            EXPECT_EQ("Application can't load the RAW steno track from the selected file (incorrect steno size).\n"
                      "Please check that you use a steno file for current transcript.",
                      std::string(local.Messages()[0].text));
        }
    }

    // With bReplace a file of this transcript replaces the raw track.
    {
        CTrackDoc doc;
        doc.SetMatchedTracks({"A", "B"}, 100, 1);
        doc.RepairRawStenoFromStn(StnFile("replace", {{"A", 100}, {"X", 100}, {"B", 101}}).c_str(), true);
        EXPECT_EQ(3, doc.GetNumRawStrokes());
        EXPECT_EQ((std::vector<int>{0, 2}), doc.Refs());
    }

    // An empty steno track, a missing file or an empty file change nothing.
    {
        CTrackDoc doc;
        doc.RepairRawStenoFromStn(StnFile("nosteno", {{"A", 1}}).c_str(), true);
        EXPECT_EQ(0, doc.GetNumRawStrokes());
        doc.SetSteno({{"A", -1, 1}});
        doc.RepairRawStenoFromStn("/nonexistent/strokes.stn", true);
        doc.RepairRawStenoFromStn(StnFile("empty", {}).c_str(), false);
        EXPECT_EQ(0, doc.GetNumRawStrokes());
        EXPECT_EQ((std::vector<int>{-1}), doc.Refs());
    }
}

// After an open the tracks are conformed: a file whose references point at other strokes
// opens with those references dropped.
TEST(StrokeRepair, OpenConformsTheTracks)
{
    const std::string path = tesstest::NewDir("conform") + "/c.trn";
    {
        CStoreDoc doc;
        doc.AddParaStyles();
        doc.SetSteno({{"A", 0}, {"B", 0}, {"C", 9}});
        doc.SetRaw({{"A", -1}, {"B", -1}, {"C", -1}});
        ASSERT_EQ(1, doc.SaveRegularStorage(path.c_str(), false, CTranscriptDoc::enSaveNormal, nullptr, nullptr));
    }
    CStoreDoc back;
    ASSERT_EQ(1, back.OpenRegularStorage(path.c_str()));
    EXPECT_EQ((std::vector<int>{0, -1, 2}), back.Refs());
    EXPECT_EQ((std::vector<int>{0, -1, 2}), Links(back));

    // A file without raw strokes gets them copied from the steno track.
    stgfile::Rewrite(path, [](IStorage* stg) {
        stg->DestroyElement("RawStenoInfo");
        stg->DestroyElement("ExtendedDocTranInfo");
    });
    CStoreDoc copied;
    ASSERT_EQ(1, copied.OpenRegularStorage(path.c_str()));
    EXPECT_EQ((std::vector<int>{0, 1, 2}), copied.Refs());
    EXPECT_EQ((std::vector<int>{0, 1, 2}), Links(copied));
    EXPECT_EQ(CDocTranInfo::SourceCopiedFromSteno, copied.GetRawStenoSource(2));
}
