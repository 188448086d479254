// The older forms of a transcript: the pre-storage archive, the steno file import, the older
// compound-file reader and writer and the compound-file test, each on real files on disk.
#include "PreStorageFixture.h"
#include "StorageFixture.h"

#include "afx/file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace stgfile;

namespace
{

class COldDoc : public CStoreDoc
{
public:
    using CTranscriptDoc::ArchiveRegular;
    using CTranscriptDoc::ArchiveSteno;
    using CTranscriptDoc::m_LastEditPosition;
    using CTranscriptDoc::m_nPageHeight;
    using CTranscriptDoc::m_nPageWidth;
    using CTranscriptDoc::m_Witnesses;
};

void ReadArchive(COldDoc& doc, const std::string& path, void (COldDoc::*member)(CArchive&))
{
    CFile file(path.c_str(), CFile::modeRead);
    CArchive ar(&file, CArchive::load);
    (doc.*member)(ar);
}

std::string Lines(const CTessStringGroup& group)
{
    std::string out;
    for (int i = 0; i < group.GetNumLines(); ++i)
        out += (i ? "|" : "") + Describe(group.GetLine(i));
    return out;
}

// What an archive read changes, in short.
std::string Snapshot(COldDoc& doc)
{
    std::string s = std::to_string(doc.GetNumPages()) + ";" + std::to_string(doc.GetNumParaProps()) + ";" +
                    std::to_string(doc.GetNumStrokes()) + ";" + std::to_string(doc.GetHeaderCount()) + ";" +
                    Lines(doc.m_Footer) + ";" + std::to_string(doc.GetReduce4MarginTop()) + ";" +
                    std::to_string(doc.m_nPageHeight);
    for (int p = 0; p < doc.GetNumPages(); ++p)
        s += ";" + Lines(doc.m_Pages[p]);
    return s;
}

struct OlderLayouts : ::testing::Test
{
    CScriptedUI ui;
    CUIScope scope{&ui};
    std::string dir = tesstest::NewDir("older");
};

}  // namespace

TEST_F(OlderLayouts, PreStorageArchivesOfEachGeneration)
{
    struct Case
    {
        PreStorage file;
        std::string footer;
        std::vector<int> headerIds;
        bool reduced;
        bool styleTexts;
    };
    const std::vector<Case> cases = {
        // Level 5: three footer groups, the first kept; the header list is dropped.
        {PreStorage(5, 1, {{"HEAD"}}, {{"FOOT ONE"}, {"FOOT TWO"}, {"FOOT THREE"}}), "FOOT ONE", {}, false, false},
        // Level 7: no ids in the file, so the headers are numbered in file order.
        {PreStorage(7, 2, {{"H0"}, {"H1"}, {"H2"}}, {{"FOOTER"}}), "FOOTER", {0, 1, 2}, true, false},
        // Level 20: the ids of the file, and the four style-change texts.
        {PreStorage(20, 2, {{"H0"}, {"H1"}}, {{"FOOTER"}}), "FOOTER", {40, 41}, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("level " + std::to_string(c.file.level));
        const std::string path = dir + "/old" + std::to_string(c.file.level) + ".trn";
        WriteFile(path, c.file.Build());
        COldDoc doc;
        doc.SetPages({{{"unsaved", 0}}});
        doc.m_Headers.Add(CTessHeader());
        CHintRecorder view;
        doc.AddView(&view);
        ReadArchive(doc, path, &COldDoc::ArchiveRegular);
        doc.RemoveView(&view);

        ASSERT_EQ(doc.GetNumPages(), 2);
        EXPECT_EQ(Lines(doc.m_Pages[0]), "FIRST PAGE");
        EXPECT_EQ(Lines(doc.m_Pages[1]), "SECOND PAGE");
        EXPECT_EQ(Lines(doc.m_Footer), c.footer);
        ASSERT_EQ(doc.GetHeaderCount(), static_cast<int>(c.headerIds.size()));
        for (size_t i = 0; i < c.headerIds.size(); ++i)
            EXPECT_EQ(doc.m_Headers[static_cast<INT_PTR>(i)].GetID(), c.headerIds[i]);
        EXPECT_EQ(doc.GetNumStrokes(), 2);
        EXPECT_EQ(doc.GetStroke(1).GetTimeStamp(), 1700000000 + 0x22);
        EXPECT_EQ(doc.GetNumRawStrokes(), 0) << "the raw track is not touched";
        EXPECT_EQ(doc.GetLastStenoLinkPos(), 1);
        EXPECT_EQ(doc.IsAllowed(0x0102), 1);
        EXPECT_EQ(doc.GetPageHeight(), 15840);
        EXPECT_EQ(doc.GetTranslatorSettings().m_strText, "translator");
        EXPECT_EQ(doc.IsUsingCharPerInch(), 0);
        EXPECT_EQ(doc.GetReduce4MarginTop(), c.reduced ? 500 : COldDoc().GetReduce4MarginTop());
        EXPECT_EQ(doc.GetReduce4PageOrder(), c.reduced ? 511 : COldDoc().GetReduce4PageOrder());
        if (c.file.level >= 6)
        {
            EXPECT_EQ(doc.m_LastEditPosition, CDocPosition(1, 0, 3));
        }
        EXPECT_EQ(doc.GetParaProp(3).GetName(), "Style3");
        EXPECT_GT(doc.GetNumParaProps(), 4) << "the built-in styles complete the file's";
        const short ids[4] = {0, 3, 1, 2};
        for (int i = 0; i < 4; ++i)
        {
            const CTessParaProp& style = doc.GetParaProp(ids[i]);
            EXPECT_EQ(style.GetStyleChangeText(1), c.styleTexts ? c.file.styleTexts[i].c_str() : "") << i;
            if (c.styleTexts)
            {
                EXPECT_EQ(style.GetDefaultPunctText(), ids[i] == 3 ? "?" : ".") << i;
            }
        }
        ASSERT_FALSE(view.hints.empty());
        EXPECT_EQ(view.hints.back().hint, CTranscriptDoc::HintReloaded);
        EXPECT_TRUE(ui.Messages().empty());
    }
}

TEST_F(OlderLayouts, PreStorageRefusalsChangeNothing)
{
    // A newer version is refused with its message and the reload hint.
    PreStorage newer(20, 222);
    WriteFile(dir + "/newer.trn", newer.Build());
    COldDoc doc;
    doc.SetPages({{{"unsaved", 0}}});
    const std::string before = Snapshot(doc);
    CHintRecorder view;
    doc.AddView(&view);
    ReadArchive(doc, dir + "/newer.trn", &COldDoc::ArchiveRegular);
    doc.RemoveView(&view);
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0].text, "You need a newer version of this program to read this transcript");
    ASSERT_EQ(view.hints.size(), 1u);
    EXPECT_EQ(view.hints[0].hint, CTranscriptDoc::HintReloaded);
    EXPECT_EQ(Snapshot(doc), before);

    // Style-change texts need the four styles they belong to.
    PreStorage few(20, 2);
    few.nParaStyles = 2;
    WriteFile(dir + "/few.trn", few.Build());
    EXPECT_THROW(ReadArchive(doc, dir + "/few.trn", &COldDoc::ArchiveRegular), CInvalidArgException);
    EXPECT_EQ(Snapshot(doc), before);
}

using HostileOlderLayouts = OlderLayouts;

TEST_F(HostileOlderLayouts, PreStorageArchives)
{
    PreStorage good(20, 2, {{"H0"}}, {{"FOOTER"}});
    const Bytes bytes = good.Build();
    COldDoc doc;
    doc.SetPages({{{"unsaved", 0}}});
    const std::string before = Snapshot(doc);
    const std::string path = dir + "/hostile.trn";

    // Cut anywhere: the archive error, and the document as it was.
    for (size_t cut = 0; cut < bytes.size(); cut += 7)
    {
        WriteFile(path, Bytes(bytes.begin(), bytes.begin() + static_cast<long>(cut)));
        EXPECT_THROW(ReadArchive(doc, path, &COldDoc::ArchiveRegular), CArchiveException) << cut;
        ASSERT_EQ(Snapshot(doc), before) << cut;
    }
    // Any four bytes made a huge count: refused before anything is sized from it.
    for (size_t at = 16; at + 4 < bytes.size(); at += 5)
    {
        Bytes b = bytes;
        for (int i = 0; i < 4; ++i)
            b[at + static_cast<size_t>(i)] = i == 3 ? 0x7F : 0xFF;
        WriteFile(path, b);
        try
        {
            ReadArchive(doc, path, &COldDoc::ArchiveRegular);
            doc.SetPages({{{"unsaved", 0}}});
            doc.m_ParaProps.RemoveAll();
            doc.m_StenoInfo.RemoveAll();
            doc.m_Headers.RemoveAll();
            doc.m_Footer.RemoveAllLines();
            doc.m_nReduce4MarginTop = COldDoc().GetReduce4MarginTop();
            doc.m_nPageHeight = COldDoc().GetPageHeight();
        }
        catch (CException&)
        {
            ASSERT_EQ(Snapshot(doc), before) << at;
        }
    }
}

TEST_F(OlderLayouts, StenoFileAppendsItsStrokes)
{
    // 8-byte records (u32 keys, i32 time); a trailing partial record is ignored.
    Bytes stn;
    Put32(stn, 0x000123), Put32(stn, 1700000001);
    Put32(stn, 0x0456), Put32(stn, 1700000002);
    Put(stn, {1, 2, 3, 4});
    ASSERT_EQ(stn.size(), 20u);
    const std::string path = dir + "/writer.stn";
    WriteFile(path, stn);

    COldDoc doc;
    CHintRecorder view;
    doc.AddView(&view);
    ReadArchive(doc, path, &COldDoc::ArchiveSteno);
    ASSERT_EQ(doc.GetNumStrokes(), 2);
    EXPECT_EQ(doc.GetStroke(0).GetTimeStamp(), 1700000001);
    EXPECT_EQ(doc.GetStroke(1).GetTimeStamp(), 1700000002);
    CStroke second;
    {
        CFile file(path.c_str(), CFile::modeRead);
        file.Seek(8, CFile::begin);
        CArchive ar(&file, CArchive::load);
        second.ReadStn(ar);
    }
    EXPECT_TRUE(doc.GetStroke(1) == second);
    EXPECT_EQ(doc.GetTranInfo(0).GetRawStenoRef(), -1);
    EXPECT_EQ(doc.GetTranInfo(1).GetRawStenoRef(), -1);
    EXPECT_EQ(doc.GetNumRawStrokes(), 0);
    std::vector<LPARAM> hints;
    for (const auto& h : view.hints)
        hints.push_back(h.hint);
    EXPECT_EQ(hints, (std::vector<LPARAM>{CTranscriptDoc::HintStrokeChanged, CTranscriptDoc::HintStrokeChanged,
                                          CTranscriptDoc::HintReloaded}));

    // An empty file appends nothing and still reloads the views; a storing archive does nothing.
    view.hints.clear();
    WriteFile(dir + "/empty.stn", Bytes());
    ReadArchive(doc, dir + "/empty.stn", &COldDoc::ArchiveSteno);
    EXPECT_EQ(doc.GetNumStrokes(), 2);
    ASSERT_EQ(view.hints.size(), 1u);
    EXPECT_EQ(view.hints[0].hint, CTranscriptDoc::HintReloaded);
    doc.RemoveView(&view);
    {
        CFile file((dir + "/out.stn").c_str(), CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&file, CArchive::store);
        doc.ArchiveSteno(ar);
        doc.ArchiveRegular(ar);
        ar.Close();
    }
    EXPECT_TRUE(tesstest::ReadFile(dir + "/out.stn").empty());
}

TEST_F(OlderLayouts, CheckValid)
{
    COldDoc doc;
    doc.SetPages({{{"text", 0}}});
    const std::string trn = dir + "/valid.trn";
    ASSERT_EQ(doc.SaveRegularStorage(trn.c_str(), false, CTranscriptDoc::enSaveNormal, nullptr, nullptr), 1);
    tesstest::WriteFile(dir + "/notes.txt", "plain text, not a compound file\n");

    EXPECT_EQ(CTranscriptDoc::CheckValid(trn.c_str()), 1);
    EXPECT_EQ(CTranscriptDoc::CheckValid((dir + "/notes.txt").c_str()), 0);
    EXPECT_EQ(CTranscriptDoc::CheckValid((dir + "/missing.trn").c_str()), 0);
    EXPECT_EQ(CTranscriptDoc::CheckValid(dir.c_str()), 0);

    // Held open with exclusive access elsewhere.
    const int fd = open(trn.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(CTranscriptDoc::CheckValid(trn.c_str()), 0);
    close(fd);
    EXPECT_EQ(CTranscriptDoc::CheckValid(trn.c_str()), 1);
}

namespace
{

// A compound file holding exactly these streams.
void MakeStorage(const std::string& path, const std::map<std::string, Bytes>& streams)
{
    IStorage* stg = nullptr;
    ASSERT_EQ(S_OK, StgCreateDocfile(path.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &stg));
    for (const auto& s : streams)
        PutStream(stg, s.first.c_str(), s.second);
    ASSERT_EQ(S_OK, stg->Commit(STGC_DEFAULT));
    stg->Release();
}

// The streams of a level-81 transcript, each in the layout of that level:
//   FileInfo           i16 level, i16 version
//   PageInfo           i32 height, i32 width, i32 pages; per page i32 lines, lines, i32 page
//                      break, i32 page style; a line is i32 slots, i32 text length,
//                      u32 paragraph and two bytes (character, font) per slot
//   ParaPropInfo, PagePropInfo, FontInfo, HeaderInfo, RawStenoInfo   i32 count 0
//   MiscellaneousInfo  i32 use-CPI, 2 x i32 reserved, u16 permissions, 3 x i32 last edit
//   StenoInfo          i32 count 0, i32 last steno link position
//   FooterInfo         i32 line count 0
//   TranslatorInfo     the settings record of level 81
//   ReducedPrintInfo   12 x i32
//   WitnessInfo        i32 count; per witness i32 length, name bytes, i32 id
std::map<std::string, Bytes> Level81Streams()
{
    Bytes page;
    Put32(page, 15840), Put32(page, 12240), Put32(page, 1), Put32(page, 1);
    const std::string text = "Q. Old text";
    Put32(page, static_cast<uint32_t>(text.size())), Put32(page, static_cast<uint32_t>(text.size())), Put32(page, 0);
    for (char c : text)
        Put(page, {c, 0});
    Put32(page, 0), Put32(page, 0);
    Bytes zero;
    Put32(zero, 0);
    Bytes misc;
    Put32(misc, 1), Put32(misc, 0), Put32(misc, 0);
    Put(misc, {0xFF, 0xFF});
    Put32(misc, 0), Put32(misc, 0), Put32(misc, 0);
    Bytes steno;
    Put32(steno, 0), Put32(steno, 0);
    Bytes reduced;
    for (int i = 0; i < 12; ++i)
        Put32(reduced, 100 + static_cast<uint32_t>(i));
    Bytes witnesses;
    Put32(witnesses, 1);
    Put32(witnesses, 10);
    for (char c : std::string("JANE ROE M"))
        witnesses.push_back(static_cast<BYTE>(c));
    Put32(witnesses, 0);
    CTranslatorSettings settings;
    const Bytes translator = WriteToStream([&](IStream* s) { settings.Serialize(s, 81, 1); });
    return {{"FileInfo", FileInfoBytes(81, 81)}, {"PageInfo", page},         {"ParaPropInfo", zero},
            {"PagePropInfo", zero},               {"FontInfo", zero},         {"MiscellaneousInfo", misc},
            {"RawStenoInfo", zero},               {"StenoInfo", steno},       {"HeaderInfo", zero},
            {"FooterInfo", zero},                 {"TranslatorInfo", translator}, {"ReducedPrintInfo", reduced},
            {"WitnessInfo", witnesses}};
}

// A small transcript with both tracks, media paths and a witness, saved at the current level.
void SaveSample(const std::string& path)
{
    COldDoc doc;
    doc.AddDefaultFont();
    doc.AddParaStyles();
    doc.AddPageProp(CTessPageProp());
    doc.SetPages({{{"Q. Where were you", 3}}, {{"A. Home.", 0}}});
    doc.SetMatchedTracks({"KWR", "WR-R", "U"}, 1700000000, 2);
    doc.m_RawStenoInfo[1].SetComment("check");
    doc.AddWitness("JOHN SMITH");
    doc.m_strMediaPathName = "/cases/day1.dm";
    doc.m_strAudioPath = "audio";
    doc.SetMediaRecorded(1);
    doc.m_bNumberQuestions = 1;
    ASSERT_EQ(1, doc.SaveRegularStorage(path.c_str(), false, CTranscriptDoc::enSaveNormal, nullptr, nullptr));
}

}  // namespace

TEST_F(OlderLayouts, OlderReaderRules)
{
    const std::string path = dir + "/sample.trn";
    SaveSample(path);

    // Version 221: the current reader opens it, the older one refuses it without touching the
    // document.
    Rewrite(path, [](IStorage* stg) { PutStream(stg, "FileInfo", FileInfoBytes(220, 221)); });
    {
        COldDoc current;
        EXPECT_EQ(1, current.OpenRegularStorage(path.c_str()));
        COldDoc old;
        old.SetPages({{{"unsaved", 0}}});
        CHintRecorder view;
        old.AddView(&view);
        EXPECT_EQ(0, old.OpenRegularStorageOld(path.c_str()));
        old.RemoveView(&view);
        EXPECT_EQ(0, old.newDocuments);
        ASSERT_EQ(1, old.GetNumPages());
        EXPECT_EQ("unsaved", Lines(old.m_Pages[0]));
        ASSERT_EQ(1u, ui.Messages().size());
        EXPECT_EQ("You need a newer version of this program to read this transcript",
                  std::string(ui.Messages()[0].text));
        ASSERT_EQ(1u, view.hints.size());
        EXPECT_EQ(CTranscriptDoc::HintReloaded, view.hints[0].hint);
    }

    // Version 219 at level 220: no media paths and no recorded flag for the older reader.
    Rewrite(path, [](IStorage* stg) { PutStream(stg, "FileInfo", FileInfoBytes(220, 219)); });
    {
        COldDoc current;
        ASSERT_EQ(1, current.OpenRegularStorage(path.c_str()));
        EXPECT_EQ("/cases/day1.dm", std::string(current.m_strMediaPathName));
        COldDoc old;
        old.m_strMediaPathName = "stale.dm";
        ASSERT_EQ(1, old.OpenRegularStorageOld(path.c_str()));
        EXPECT_TRUE(old.m_strMediaPathName.IsEmpty());
        EXPECT_TRUE(old.m_strAudioPath.IsEmpty());
        EXPECT_EQ(0, old.GetMediaRecorded());
        EXPECT_EQ(1, old.IsNumberQuestions());
        EXPECT_EQ(2, old.GetNumPages());
        EXPECT_EQ("JOHN SMITH", std::string(old.GetWitness(0)));
        EXPECT_EQ(3, old.GetNumStrokes());
        EXPECT_EQ(3, old.GetNumRawStrokes());
        // Only the streams it knows: the comments stream is not read.
        EXPECT_TRUE(old.GetRawTranInfo(1).GetComment().IsEmpty());
        EXPECT_EQ("check", std::string(current.GetRawTranInfo(1).GetComment()));
    }

    // Without a raw track the older reader leaves it empty; the current one rebuilds it.
    Rewrite(path, [](IStorage* stg) {
        PutStream(stg, "FileInfo", FileInfoBytes(220, 220));
        stg->DestroyElement("RawStenoInfo");
    });
    {
        COldDoc current;
        ASSERT_EQ(1, current.OpenRegularStorage(path.c_str()));
        EXPECT_EQ(3, current.GetNumRawStrokes());
        COldDoc old;
        ASSERT_EQ(1, old.OpenRegularStorageOld(path.c_str()));
        EXPECT_EQ(3, old.GetNumStrokes());
        EXPECT_EQ(0, old.GetNumRawStrokes());
        EXPECT_EQ("/cases/day1.dm", std::string(old.m_strMediaPathName));
    }

    // A missing stream the older reader needs ends it with 0.
    Rewrite(path, [](IStorage* stg) { stg->DestroyElement("BirdCagesInfo"); });
    {
        COldDoc old;
        EXPECT_EQ(0, old.OpenRegularStorageOld(path.c_str()));
        EXPECT_EQ(2, old.GetNumPages());
    }
    EXPECT_EQ(0, COldDoc().OpenRegularStorageOld((dir + "/missing.trn").c_str()));
}

TEST_F(OlderLayouts, OlderReaderTakesWitnessesFromLevel81)
{
    const std::string path = dir + "/level81.trn";
    MakeStorage(path, Level81Streams());

    COldDoc current;
    EXPECT_EQ(1, current.OpenRegularStorage(path.c_str()));
    EXPECT_EQ(0, static_cast<int>(current.m_Witnesses.GetSize()));

    COldDoc old;
    ASSERT_EQ(1, old.OpenRegularStorageOld(path.c_str()));
    EXPECT_EQ(81, old.GetBuild());
    ASSERT_EQ(1, static_cast<int>(old.m_Witnesses.GetSize()));
    EXPECT_EQ("JANE ROE M", std::string(old.GetWitness(0)));
    ASSERT_EQ(1, old.GetNumPages());
    EXPECT_EQ("Q. Old text", Lines(old.m_Pages[0]));
    EXPECT_EQ(111, old.GetReduce4PageOrder());
    EXPECT_TRUE(old.reported.empty());
}

TEST_F(OlderLayouts, OlderWriter)
{
    const std::string sample = dir + "/sample.trn";
    SaveSample(sample);
    COldDoc doc;
    ASSERT_EQ(1, doc.OpenRegularStorage(sample.c_str()));
    doc.m_nBuild = 150;
    CHintRecorder view;
    doc.AddView(&view);

    const std::string path = dir + "/older.trn";
    ASSERT_EQ(1, doc.SaveRegularStorageOld(path.c_str(), false, CTranscriptDoc::enSaveNormal, nullptr, nullptr));
    ASSERT_FALSE(view.hints.empty());
    EXPECT_EQ(CTranscriptDoc::HintSaved, view.hints.front().hint);
    EXPECT_EQ(220, doc.GetBuild());
    const std::map<std::string, Bytes> streams = Streams(path);
    EXPECT_EQ(FileInfoBytes(220, 220), streams.at("FileInfo"));
    for (const char* absent : {"Elapsed", "ExtendedDocTranInfo", "ExtendedDocTranInfo2", "DocTranInfoComments",
                               "PagePropSkipLines", "BirdCagesInfo2"})
        EXPECT_EQ(0u, streams.count(absent)) << absent;
    EXPECT_EQ(24u, streams.size());

    // The current reader opens it; the streams it lacks are simply absent.
    COldDoc back;
    ASSERT_EQ(1, back.OpenRegularStorage(path.c_str()));
    EXPECT_EQ(220, back.GetVersion());
    EXPECT_EQ(2, back.GetNumPages());
    EXPECT_EQ(doc.StenoText(), back.StenoText());
    EXPECT_EQ("/cases/day1.dm", std::string(back.m_strMediaPathName));
    EXPECT_TRUE(back.reported.empty());

    // Full character records: level 1001, still version 220.
    ASSERT_EQ(1, doc.SaveRegularStorageOld(path.c_str(), true, CTranscriptDoc::enSaveNormal, nullptr, nullptr));
    EXPECT_EQ(FileInfoBytes(1001, 220), Streams(path).at("FileInfo"));

    // A file that cannot be written: 0, nothing reported, the level kept.
    doc.m_nBuild = 150;
    const std::string nowhere = dir + "/no/such/folder/x.trn";
    EXPECT_EQ(0, doc.SaveRegularStorageOld(nowhere.c_str(), false, CTranscriptDoc::enSaveNormal, nullptr, nullptr));
    EXPECT_EQ(150, doc.GetBuild());
    EXPECT_TRUE(doc.reported.empty());
    EXPECT_TRUE(ui.Messages().empty());

    // To memory and from memory: the file appears only at the second step.
    ILockBytes* pLockBytes = nullptr;
    IStorage* pStorage = nullptr;
    const std::string later = dir + "/later.trn";
    ASSERT_EQ(1, doc.SaveRegularStorageOld(later.c_str(), false, CTranscriptDoc::enSaveToMemory, &pLockBytes,
                                           &pStorage));
    EXPECT_FALSE(AfxFileExists(later.c_str()));
    ASSERT_EQ(1, doc.SaveRegularStorageOld(later.c_str(), false, CTranscriptDoc::enSaveFromMemory, &pLockBytes,
                                           &pStorage));
    EXPECT_EQ(24u, Streams(later).size());
    doc.RemoveView(&view);
}

TEST_F(OlderLayouts, ThroughTheFrameworkOpenAndSave)
{
    // A 20-byte steno file opens as two strokes; saving over it is refused and leaves it as it was.
    Bytes stn;
    Put32(stn, 0x000123), Put32(stn, 1700000001);
    Put32(stn, 0x0456), Put32(stn, 1700000002);
    Put(stn, {1, 2, 3, 4});
    const std::string steno = dir + "/writer.stn";
    WriteFile(steno, stn);
    COldDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(steno.c_str()));
    EXPECT_EQ(2, doc.GetNumStrokes());
    EXPECT_FALSE(doc.OnSaveDocument(steno.c_str()));
    ASSERT_EQ(1u, ui.Messages().size());
    EXPECT_EQ("Unrecognized file type", std::string(ui.Messages()[0].text));
    EXPECT_EQ(stn, FileBytes(steno));

    // Pre-storage transcripts of each generation open as ".trn" files.
    for (int level : {5, 7, 20})
    {
        PreStorage file(level, 2, {{"H0"}}, {{"FOOTER"}});
        const std::string path = dir + "/pre" + std::to_string(level) + ".trn";
        WriteFile(path, file.Build());
        COldDoc opened;
        ASSERT_TRUE(opened.OnOpenDocument(path.c_str())) << level;
        ASSERT_EQ(2, opened.GetNumPages()) << level;
        EXPECT_EQ("SECOND PAGE", Lines(opened.m_Pages[1])) << level;
        EXPECT_EQ(level < 6 ? 0 : 1, opened.GetHeaderCount()) << level;
        EXPECT_FALSE(opened.IsModified());
    }
    EXPECT_EQ(1u, ui.Messages().size());
}
