// The steno and raw-steno tracks: cross-references, alignment by stroke text, runs, searches.
#include "TrackFixture.h"

#include <gtest/gtest.h>

namespace
{

// A run goes from a record's reference up to the raw record before the next reference that is set.
// References 0, 2, -1, 5 give steno 0 the raw records 0 to 1 and steno 1 the records 2 to 4. The
// lookup answers 1 or 0 and hands the bounds back through its two arguments.
TEST(StrokeTracks, RawRunsOfStenoRecords)
{
    CTrackDoc doc;
    doc.SetSteno({{"A", 0}, {"B", 2}, {"KAT", -1}, {"D", 5}});
    doc.SetRaw(std::vector<CTrackDoc::Rec>(7, {"S", -1}));
    const struct
    {
        int n, first, last, ok;
    } cases[] = {
        {0, 0, 1, 1},   // up to the record before the next reference
        {1, 2, 4, 1},   // the record without a reference belongs to this run
        {2, 2, 4, 1},   // ... and reads its run from its neighbours
        {3, 5, 5, 1},   // the last record: last = first
        {4, -1, -1, 0}, // outside the track
        {-1, -1, -1, 0},
    };
    for (const auto& c : cases)
    {
        // No case expects 7, so the -1 values of the two refused indexes show that a failed lookup
        // overwrites both bounds.
        int first = 7, last = 7;
        EXPECT_EQ(doc.GetRawStrokeRefs(c.n, first, last), c.ok) << c.n;
        EXPECT_EQ(first, c.first) << c.n;
        EXPECT_EQ(last, c.last) << c.n;
    }

    // References pushed below -1 by deleted runs read as one raw record after the stroke before.
    doc.SetSteno({{"A", 0}, {"B", -3}, {"KAT", -3}});
    doc.SetRaw(std::vector<CTrackDoc::Rec>(3, {"S", -1}));
    for (int n = 0; n < 3; ++n)
    {
        int first = 7, last = 7;
        EXPECT_EQ(doc.GetRawStrokeRefs(n, first, last), 1);
        EXPECT_EQ(first, n);
        EXPECT_EQ(last, n);
    }
    EXPECT_EQ(doc.Refs(), (std::vector<int>{0, -3, -3})) << "a lookup of runs changes nothing";
}

// A record whose reference is -1 is placed by the references on both sides of it; the raw records
// strictly between these are the candidates. A match by text is stored in the track. With no
// candidates left, the successor's reference is the answer and is stored too. With candidates but
// no match, the answer is the same but the record stays at -1.
TEST(StrokeTracks, MissingReferenceIsAlignedByStrokeText)
{
    struct Case
    {
        const char* what;
        std::vector<CTrackDoc::Rec> steno;
        std::vector<const char*> raw;
        int n, result;
        // The whole reference column after the lookup, because the call may write to the track.
        std::vector<int> refs;
    };
    // Raw records 0 .. 9 are fillers no steno record names.
    auto raws = [](std::vector<const char*> tail) {
        // Ten fillers put the first record of the tail at raw index 10, so the KAT of H, KAT, O is
        // raw 11.
        std::vector<const char*> r(10, "W");
        r.insert(r.end(), tail.begin(), tail.end());
        return r;
    };
    const Case cases[] = {
        {"one candidate with the same text", {{"A", 9}, {"KAT", -1}, {"O", 12}}, raws({"H", "KAT", "O"}), 1, 11,
         {9, 11, 12}},
        {"no candidate with the same text: the successor gets the next reference",
         {{"A", 10}, {"TKOG", -1}, {"O", 12}}, raws({"A", "KAT", "O"}), 1, 12, {10, -1, 12}},
        {"neighbours one apart: no text compared", {{"A", 10}, {"TKOG", -1}, {"O", 11}}, raws({"A", "O"}), 1, 11,
         {10, 11, 11}},
        // Raw candidates KAT, TKOG, *, PHAOUS reduce to KAT, PHAOUS: the taken-back stroke is gone.
        {"an asterisk takes the stroke before it",
         {{"S", 0}, {"KAT", -1}, {"TKOG", -1}, {"E", 5}}, {"S", "KAT", "TKOG", "*", "PHAOUS", "E"}, 2, 5,
         {0, -1, -1, 5}},
        {"without the asterisk the stroke is found", {{"S", 0}, {"KAT", -1}, {"TKOG", -1}, {"E", 5}},
         {"S", "KAT", "TKOG", "PHAOUS", "H", "E"}, 2, 2, {0, -1, 2, 5}},
        // KAT, *, * reduces to nothing.
        {"two asterisks leave no candidate", {{"S", 0}, {"KAT", -1}, {"E", 4}}, {"S", "KAT", "*", "*", "E"}, 1, 4,
         {0, 4, 4}},
    };
    for (const Case& c : cases)
    {
        CTrackDoc doc;
        doc.SetSteno(c.steno);
        std::vector<CTrackDoc::Rec> raw;
        for (const char* s : c.raw)
            raw.push_back({s, -1});
        doc.SetRaw(raw);
        EXPECT_EQ(doc.GetRawStrokeNumByStrokeNum(c.n), c.result) << c.what;
        EXPECT_EQ(doc.Refs(), c.refs) << c.what;
    }
}

// The search for a neighbour with a reference stops at a distance of 51 records. Record 0 holds
// the nearest one before the record asked for, so a gap of 50 puts it 51 records back, within
// reach, and a gap of 51 puts it 52 back, out of reach.
TEST(StrokeTracks, AlignmentLooksAtMostFiftyOneRecordsEachWay)
{
    for (const int gap : {50, 51})
    {
        CTrackDoc doc;
        std::vector<CTrackDoc::Rec> steno{{"A", 0}};
        for (int i = 0; i < gap; ++i)
            steno.push_back({"KAT", -1});
        steno.push_back({"KAT", -1});  // the record asked for
        steno.push_back({"O", 1});
        doc.SetSteno(steno);
        doc.SetRaw({{"A", -1}, {"O", -1}});
        const int n = gap + 1;
        if (gap == 51)
        {
            // One side out of reach is enough to give up: O with its reference stands right after
            // this record, yet nothing is answered or stored.
            EXPECT_EQ(doc.GetRawStrokeNumByStrokeNum(n), -1);
            EXPECT_EQ(doc.GetTranInfo(n).GetRawStenoRef(), -1);
        }
        else
        {
            EXPECT_EQ(doc.GetRawStrokeNumByStrokeNum(n), 1);
            EXPECT_EQ(doc.GetTranInfo(n).GetRawStenoRef(), 1);
        }
    }
}

// The two lookups from raw to steno differ for a raw record without a link.
// GetStrokeNumByRawStrokeNum goes on to the next linked record, so raw 2 gives steno 1 by way of
// raw 3. GetStenoByRawSteno asks whose run covers the record and gives steno 0, which owns raw 0
// to 2.
TEST(StrokeTracks, RawToStenoLookups)
{
    CTrackDoc doc;
    // Steno 0 from raw 0; raw 1 and 2 are a stroke and its asterisk; steno 1 from raw 3.
    doc.SetSteno({{"A", 0}, {"O", 3}});
    doc.SetRaw({{"A", 0}, {"KAT", -1}, {"*", -1}, {"O", 1}});
    EXPECT_EQ(doc.GetStrokeNumByRawStrokeNum(0), 0);
    EXPECT_EQ(doc.GetStrokeNumByRawStrokeNum(3), 1);
    EXPECT_EQ(doc.GetStrokeNumByRawStrokeNum(2), 1) << "a correction belongs to the stroke after it";
    EXPECT_EQ(doc.GetStrokeNumByRawStrokeNum(4), -1);
    EXPECT_EQ(doc.GetStenoByRawSteno(2), 0) << "raw 2 lies in the run of steno 0";
    EXPECT_EQ(doc.GetStenoByRawSteno(3), 1);

    // A taken-back stroke comes back when its steno record is found again.
    doc.SetRawStenoState(3, CDocTranInfo::StateTakenBack);
    doc.UndeleteMatchingRawStroke(1);
    EXPECT_EQ(doc.GetRawStenoState(3), CDocTranInfo::StateTranslated);
    // One past the end of a track, the state and record getters throw, while the stroke getter
    // below answers an empty stroke.
    EXPECT_THROW(doc.GetRawStenoState(4), CInvalidArgException);
    EXPECT_THROW(doc.GetTranInfo(2), CInvalidArgException);
    EXPECT_TRUE(doc.GetStroke(2).IsEmpty());
    EXPECT_EQ(doc.GetPrintRawStrokeTime(-1).GetTime(), 0);
}

TEST(StrokeTracks, OutlinesFromTheTrackAndSearches)
{
    CTrackDoc doc;
    doc.SetSteno({{"A", -1}, {"KAT", -1}, {"TKOG", -1}, {"KAT", -1}, {"TKOG", -1}, {"O", -1}, {"E", -1}, {"A", -1}});
    doc.m_StenoInfo[7].SetStroke(CStroke());  // no keys
    // A count of -1 takes the records up to the end of the track; record 7 is among them but adds
    // nothing to the text.
    EXPECT_EQ(doc.GetSteno(5, -1).GetStrDisplay(0), "O/-E");
    EXPECT_EQ(doc.GetSteno(1, 2).GetStrDisplay(0), "KA-T/TKO-G");
    EXPECT_TRUE(doc.GetSteno(7, 2).IsEmpty()) << "past the end";
    EXPECT_TRUE(doc.GetSteno(-1, 1).IsEmpty());
    EXPECT_TRUE(doc.GetSteno(1, 0).IsEmpty());

    const CSteno outline(CString("KA-T/TKO-G"), 0);
    // The start index itself is left out: -1 covers the whole track forward, 1 goes on to the hit
    // at 3, and a backward search from 3 finds 1. Starting at 8, one past the last record, covers
    // the whole track backward.
    EXPECT_EQ(doc.FindSteno(-1, outline, 1), 1);
    EXPECT_EQ(doc.FindSteno(1, outline, 1), 3);
    EXPECT_EQ(doc.FindSteno(3, outline, 1), -1);
    EXPECT_EQ(doc.FindSteno(3, outline, 0), 1);
    EXPECT_EQ(doc.FindSteno(8, outline, 0), 3);
    EXPECT_EQ(doc.FindSteno(0, CSteno(), 1), -1);
    EXPECT_EQ(doc.FindPartial(-1, CSteno(CString("KA"), 0), 1), 1);
    EXPECT_EQ(doc.FindPartial(5, CSteno(CString("KA"), 0), 0), 3);

    EXPECT_TRUE(doc.IsStenoSame(4, 2, CSteno(CString("TKOG/KAT/TKOG"), 0))) << "compares strokes 2, 3 and 4";
    EXPECT_FALSE(doc.IsStenoSame(4, 2, CSteno(CString("TKOG/KAT"), 0)));
    EXPECT_FALSE(doc.IsStenoSame(7, 8, CSteno(CString("A/A"), 0)));

    // The raw track searched by steno index: steno 3 and 4 came from raw 4 and 5.
    doc.SetSteno({{"A", 0}, {"KAT", 1}, {"TKOG", 2}, {"KAT", 4}, {"TKOG", 5}});
    doc.SetRaw({{"A", 0}, {"KAT", 1}, {"TKOG", 2}, {"S", -1}, {"KAT", 3}, {"TKOG", 4}});
    // The start is a steno index, and the last argument picks the numbering of the answer: with 1
    // the second hit is raw 4, with 0 it is steno 3, the link of that raw record.
    EXPECT_EQ(doc.FindRawSteno(-1, outline, 1, 1), 1);
    EXPECT_EQ(doc.FindRawSteno(1, outline, 1, 1), 4);
    EXPECT_EQ(doc.FindRawSteno(1, outline, 1, 0), 3) << "a raw match is answered as its steno stroke";
    EXPECT_EQ(doc.FindRawSteno(4, outline, 0, 0), 3) << "backward from the raw strokes of steno 3";
    EXPECT_EQ(doc.FindRawSteno(3, outline, 0, 0), 1);
    EXPECT_EQ(doc.FindRawPartial(1, CSteno(CString("S"), 0), 1), 3);

    // A count of -1 removes the records from 3 to the end. The count of 5 further down is cut to
    // the two records left, where DeleteTranInfo throws for a run past the end.
    doc.DeleteStroke(3, -1);
    EXPECT_EQ(doc.GetNumStrokes(), 3);
    EXPECT_EQ(doc.GetLastStenoLinkPos(), 3);
    doc.DeleteStroke(1, 5);
    EXPECT_EQ(doc.GetNumStrokes(), 1);
    EXPECT_EQ(doc.GetLastStenoLinkPos(), 1) << "lowered by the two records removed";
}

// Six strokes get the times 100, 102 up to 110. A copied run is rebased to start at time 0,
// reference 0 and link 0, so that it can be pasted at another place.
TEST(StrokeTracks, CutAndPasteKeepMediaSyncTimes)
{
    CTrackDoc doc;
    doc.SetMatchedTracks({"A", "KAT", "TKOG", "O", "E", "U"}, 100, 2);
    ASSERT_TRUE(doc.TracksAgree());

    CTranscriptDoc::CTranInfoArray steno, raw;
    EXPECT_EQ(doc.CopyTranInfoAndRawSteno(2, 2, steno, raw).GetTime(), 2);
    ASSERT_EQ(steno.GetSize(), 2);
    ASSERT_EQ(raw.GetSize(), 2);
    EXPECT_EQ(steno[0].GetMediaSyncTimeStamp().GetTime(), 0);
    EXPECT_EQ(steno[1].GetMediaSyncTimeStamp().GetTime(), 2);
    EXPECT_EQ(steno[1].GetRawStenoRef(), 1);
    EXPECT_EQ(raw[1].GetStenoLink(), 1);
    EXPECT_EQ(raw[1].GetMediaSyncTimeStamp().GetTime(), 2);

    // The answer 4 is the time from TKOG at 104 to the next stroke at 108, and the later strokes
    // move back by that much: E from 108 to 104 and U from 110 to 106.
    EXPECT_EQ(doc.DeleteTranInfoAndRawSteno(2, 2).GetTime(), 4);
    EXPECT_EQ(doc.StenoText(), "A KA-T -E -U ");
    EXPECT_EQ(doc.Media(), (std::vector<long>{100, 102, 104, 106}));
    EXPECT_EQ(doc.RawMedia(), (std::vector<long>{100, 102, 104, 106}));
    EXPECT_TRUE(doc.TracksAgree()) << "references and links follow the removed run";

    // Pasted back after KAT (at its time): it goes before E.
    doc.InsertTranInfoAndRawSteno(CTime32(102), steno, raw);
    EXPECT_EQ(doc.StenoText(), "A KA-T TKO-G O -E -U ");
    // TKOG takes the 104 that E had and O follows at 106. E and U move on by the copied span of 2,
    // not by the 4 that the deletion took out, so E also stands at 106.
    EXPECT_EQ(doc.Media(), (std::vector<long>{100, 102, 104, 106, 106, 108}));
    EXPECT_EQ(doc.RawMedia(), (std::vector<long>{100, 102, 104, 106, 106, 108}));
    EXPECT_TRUE(doc.TracksAgree());
    EXPECT_EQ(doc.GetRawStenoSource(2), CDocTranInfo::SourcePasted);
    EXPECT_EQ(doc.GetRawStenoState(2), CDocTranInfo::StatePasted);

    // A copy of the steno records alone, pasted by time.
    doc.SetMatchedTracks({"A", "KAT", "TKOG"}, 100, 2);
    CTranscriptDoc::CTranInfoArray one;
    // One record has a span of 0, so pasting it moves no other time. It takes the time of the
    // record it is put before: pasted at 101 it goes before KAT and gets 102. Past the end it gets
    // the last record's time, so 200 becomes 104.
    doc.CopyTranInfo(0, 1, one);
    const struct
    {
        long at;
        const char* text;
        std::vector<long> media;
    } cases[] = {
        {104, "A KA-T TKO-G A ", {100, 102, 104, 104}},  // the last record's time: appended
        {102, "A A KA-T TKO-G ", {100, 102, 102, 104}},  // a middle record's time: before it
        {101, "A A KA-T TKO-G ", {100, 102, 102, 104}},
        {200, "A KA-T TKO-G A ", {100, 102, 104, 104}},
    };
    for (const auto& c : cases)
    {
        CTrackDoc d;
        d.SetMatchedTracks({"A", "KAT", "TKOG"}, 100, 2);
        d.InsertTranInfo(CTime32(c.at), one);
        EXPECT_EQ(d.StenoText(), c.text) << c.at;
        EXPECT_EQ(d.Media(), c.media) << c.at;
    }
    CTrackDoc d;
    d.SetMatchedTracks({"A", "KAT", "TKOG"}, 100, 2);
    CTranscriptDoc::CTranInfoArray s1, r1;
    d.CopyTranInfoAndRawSteno(0, 1, s1, r1);
    d.InsertTranInfoAndRawSteno(CTime32(102), s1, r1);
    EXPECT_EQ(d.StenoText(), "A KA-T A TKO-G ") << "with the raw strokes: after the record of that time";
    EXPECT_TRUE(d.TracksAgree());

    // Steno records pasted without raw strokes: the later references stay where they were.
    CTrackDoc d2;
    d2.SetMatchedTracks({"A", "KAT", "TKOG"}, 100, 2);
    CTranscriptDoc::CTranInfoArray s2, none;
    d2.CopyTranInfo(0, 1, s2);
    d2.InsertTranInfoAndRawSteno(CTime32(101), s2, none);
    EXPECT_EQ(d2.Refs(), (std::vector<int>{0, -1, 1, 2}));
}

TEST(StrokeTracks, DeletingTheLastStrokesOfATrack)
{
    CTrackDoc doc;
    doc.SetMatchedTracks({"A", "KAT", "TKOG", "O"}, 100, 2);
    // No record follows the run to measure to, so the answer is 106 - 104.
    EXPECT_EQ(doc.DeleteTranInfo(2, 2).GetTime(), 2) << "the run's own duration";
    EXPECT_EQ(doc.StenoText(), "A KA-T ");
    EXPECT_EQ(doc.Media(), (std::vector<long>{100, 102}));

    doc.SetMatchedTracks({"A", "KAT", "TKOG", "O"}, 100, 2);
    doc.m_RawStenoInfo.Add(CDocTranInfo(Steno("*", 108), CTranFlags(0)));  // a correction after the last
    // The asterisk is raw 4 and has no steno record of its own. Removing the last two steno
    // records takes raw 2 to 4 along, so no correction stays behind without its stroke.
    doc.DeleteTranInfoAndRawSteno(2, 2);
    EXPECT_EQ(doc.StenoText(), "A KA-T ");
    EXPECT_EQ(doc.GetNumRawStrokes(), 2) << "their raw strokes go, to the end of the raw track";
    EXPECT_TRUE(doc.TracksAgree());

    // A run past the end is refused and changes nothing.
    doc.SetMatchedTracks({"A", "KAT", "TKOG", "O"}, 100, 2);
    EXPECT_THROW(doc.DeleteTranInfo(3, 2), CInvalidArgException);
    EXPECT_THROW(doc.DeleteTranInfoAndRawSteno(3, 2), CInvalidArgException);
    // Refused even with a count of 0, as the start itself must name a record.
    EXPECT_THROW(doc.DeleteTranInfo(4, 0), CInvalidArgException);
    CTranscriptDoc::CTranInfoArray out;
    EXPECT_THROW(doc.CopyTranInfo(2, 3, out), CInvalidArgException);
    EXPECT_EQ(out.GetSize(), 0);
    EXPECT_EQ(doc.GetNumStrokes(), 4);
    EXPECT_EQ(doc.GetNumRawStrokes(), 4);
    EXPECT_EQ(doc.Media(), (std::vector<long>{100, 102, 104, 106}));
}

TEST(StrokeTracks, TimeStamps)
{
    CTrackDoc doc;
    doc.SetRaw({{"A", -1, 0}, {"O", -1, 0}});
    doc.m_RawStenoInfo[0].SetStrokeTimeStamp(CTime32(1000));
    doc.m_RawStenoInfo[1].SetStrokeTimeStamp(CTime32(1010));
    // With no steno records the shift is measured from the current tick count, so the clock is
    // read on both sides of the call and the shift has to lie between the two readings.
    const LONG before = CTime32::GetTickCount().GetTime();
    doc.SetStartTime(CTime32(500));
    const LONG after = CTime32::GetTickCount().GetTime();
    // Empty steno track: moved back by (now - start).
    const LONG moved = 1000 - doc.GetPrintRawStrokeTime(0).GetTime();
    EXPECT_GE(moved, before - 500);
    EXPECT_LE(moved, after - 500);
    EXPECT_EQ(doc.GetPrintRawStrokeTime(1).GetTime() - doc.GetPrintRawStrokeTime(0).GetTime(), 10);

    doc.SetSteno({{"A", 0}, {"O", 1}, {"E", 1}});
    for (int i = 0; i < 3; ++i)
        doc.m_StenoInfo[i].SetStrokeTimeStamp(CTime32(2000 + i));
    // With steno records the first stroke's time is the base: 2000 becomes 1500 and record 2 goes
    // by the same -500 from 2002 to 1502.
    doc.SetStartTime(CTime32(1500));
    EXPECT_EQ(doc.GetStartTime().GetTime(), 1500);
    EXPECT_EQ(doc.GetPrintStrokeTime(2).GetTime(), 1502);
    // Moves the strokes from index 1 on by 100, back because of the -1: 1502 becomes 1402.
    doc.AdjustTimestamps(1, CTimeSpan32(100), -1);
    EXPECT_EQ(doc.GetPrintStrokeTime(0).GetTime(), 1500);
    EXPECT_EQ(doc.GetPrintStrokeTime(2).GetTime(), 1402);
    EXPECT_EQ(doc.GetTranInfo(2).GetMediaSyncTimeStamp().GetTime(), 0) << "media-sync times stay";
}

// Emptying the tracks must also take the S links out of the text, since they tie it to strokes
// that no longer exist; the R link stays.
TEST(StrokeTracks, DeleteAllTranInfoEmptiesTracksAndStenoLinks)
{
    CTrackDoc doc;
    doc.AddParaStyles();
    doc.SetPages({{{"ab" + Link('S', 0, 1) + Link('R', 1, 1) + "c" + Link('S', 1, 1), 0}}});
    doc.SetMatchedTracks({"A", "O"}, 100, 2);
    doc.m_nLastStenoLinkPos = 2;
    doc.SetModifiedFlag(FALSE);
    doc.DeleteAllTranInfo();
    EXPECT_EQ(doc.GetNumStrokes(), 0);
    EXPECT_EQ(doc.GetNumRawStrokes(), 0);
    EXPECT_EQ(Describe(doc.GetLine(CDocPosition(0, 0, 0))), "ab" + Link('R', 1, 1) + "c");
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.GetLastStenoLinkPos(), 0) << "the next link names the next stroke appended";
}

}  // namespace
