// Appending one transcript file to another: styles, fonts, page styles, stroke tracks, headers
// and legal items merged; the parts each format level needs; damaged files; the audio.
#include "PreStorageFixture.h"
#include "StorageFixture.h"
#include "media/DmFixture.h"
#include "storage/StreamIO.h"

#include "afx/ui_service.h"
#include "settings/TessalyData.h"

#include <gtest/gtest.h>

using namespace stgfile;

namespace
{

class CAppendDoc : public CStoreDoc
{
public:
    using CTranscriptDoc::m_nPageHeight;
    using CTranscriptDoc::m_nPageWidth;
};

CTessParaProp Style(const char* name, BYTE font)
{
    CTessParaProp p;
    p.SetName(name);
    p.SetFontID(font);
    return p;
}

CTessFont Font(const char* face)
{
    CTessFont f;
    f.SetFaceName(face);
    return f;
}

CTessPageProp PageStyle(int skip)
{
    CTessPageProp p;
    p.SetSkipLines(skip);
    return p;
}

// "PageInfo" in the layout of a level below 171: plain lines of 3-byte slots.
Bytes OldPageInfo(const std::vector<std::vector<std::string>>& pages)
{
    Bytes b;
    Put32(b, 15840);
    Put32(b, 12240);
    Put32(b, static_cast<uint32_t>(pages.size()));
    for (const auto& lines : pages)
    {
        Put32(b, static_cast<uint32_t>(lines.size()));
        for (const std::string& text : lines)
        {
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

std::string PageText(CStoreDoc& doc, int page)
{
    std::string out;
    for (int l = 0; l < doc.GetPageNumLines(page); ++l)
        out += Describe(doc.m_Pages[page].GetLine(l)) + "\n";
    return out;
}

// The document appended to: styles Question, Answer, Header over one font; one page style;
// two strokes; a header and two bookmarks.
void MakeFirst(CStoreDoc& doc)
{
    doc.m_Fonts[0] = Font("Courier");
    doc.m_nNumFonts = 1;
    doc.m_ParaProps.RemoveAll();
    doc.AddParaProp(Style("Question", 0));
    doc.AddParaProp(Style("Answer", 0));
    doc.AddParaProp(Style("Header", 0));
    doc.m_PageProps.RemoveAll();
    doc.m_PageProps.Add(PageStyle(1));
    doc.SetPages({{{"Q. First?" + Link('S', 0, 1), 0}, {"A. Yes." + Link('S', 1, 1) + "[H0][K1]", 1}}});
    doc.SetMatchedTracks({"KWR", "KWRES"}, 1000, 1);
    CTessStringGroup header;
    header.InsertLine(0, MakeLine("FIRST HEADER"));
    doc.AddHeader(header);
    doc.AddBookmark("one");
    doc.AddBookmark("two");
}

// The appended file: styles in another order (Answer, Question) and one of its own, over two
// fonts of which one the document lacks; three page styles; three strokes; legal items.
void MakeSecond(CAppendDoc& doc)
{
    doc.m_Fonts[0] = Font("Courier");
    doc.m_nNumFonts = 1;
    CTessFont bold = Font("Bold Face");
    doc.AddFont(bold);
    doc.m_ParaProps.RemoveAll();
    doc.AddParaProp(Style("Answer", 0));
    doc.AddParaProp(Style("Question", 0));
    doc.AddParaProp(Style("Exhibit Note", 1));
    doc.m_PageProps.RemoveAll();
    for (int skip : {2, 3, 4})
        doc.m_PageProps.Add(PageStyle(skip));
    doc.SetPages({{{"Q. Second?" + Link('S', 0, 2) + "[W0]", 1}, {"A. No." + Link('R', 2, 1) + "[K0]", 0}},
                  {{"Note[E0][O0][X0][I0][H0]", 2}}});
    doc.m_Pages[0].SetPagePropID(2);
    doc.m_Pages[1].SetPagePropID(1);
    doc.m_Pages[1].GetLine(0).SetFontID(0, 1);
    doc.SetMatchedTracks({"STPH", "-FRLG", "-T"}, 500, 2);
    doc.m_StenoInfo[2].SetMediaSyncTimeStamp(CTime32(505));
    doc.m_RawStenoInfo[2].SetMediaSyncTimeStamp(CTime32(505));
    doc.m_RawStenoInfo[1].SetComment("check");
    CTessStringGroup header;
    header.InsertLine(0, MakeLine("SECOND HEADER", 1));
    doc.AddHeader(header);
    doc.AddWitness("JANE ROE");
    doc.AddBookmark("appended");
    CKRExhibit exhibit;
    exhibit.SetNumber("7");
    doc.AddExhibit(exhibit);
    doc.AddObjection("Leading");
    CKRExamination exam;
    exam.SetBy("MS. POE");
    doc.AddExamination(exam);
    CKRIndexItem item;
    item.SetType(1);
    doc.AddIndexItem(item);
    doc.m_nPageHeight = 20160;
    doc.m_nPageWidth = 12000;
}

struct AppendTest : ::testing::Test
{
    std::string dir;
    CScriptedUI ui;
    CUIScope scope{&ui};
    CStoreDoc doc;
    void SetUp() override
    {
        dir = tesstest::NewDir("append");
        CTessalyData data(KEY_READ | KEY_WRITE);
        data.SetTranscriptDir(dir.c_str());
        MakeFirst(doc);
        doc.SetPathName((dir + "/first.trn").c_str(), FALSE);
    }
    std::string SaveSecond(const std::function<void(CAppendDoc&)>& adjust = {}, short level = 220)
    {
        CAppendDoc second;
        MakeSecond(second);
        if (adjust)
            adjust(second);
        const std::string path = dir + "/second.trn";
        EXPECT_EQ(1, second.SaveRegularStorage(path.c_str(), level, 220, false, CTranscriptDoc::enSaveNormal,
                                               nullptr, nullptr));
        return path;
    }
    std::string StyleName(int page, int line)
    {
        return std::string(doc.GetParaProp(doc.m_Pages[page].GetLine(line).GetParaPropID()).GetName());
    }
};

}  // namespace

// The merge: styles by name whatever their order, fonts added once, page styles after the
// document's, links and times moved once, items renumbered with their commands.
TEST_F(AppendTest, MergesEveryTable)
{
    const std::string path = SaveSecond();
    doc.AddBatchSpell("teh", 1, "");
    CHintRecorder view;
    doc.AddView(&view);
    ASSERT_EQ(1, doc.AppendFile(path.c_str(), 0));
    doc.RemoveView(&view);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(ui.Messages().empty());
    EXPECT_TRUE(doc.reported.empty());
    ASSERT_EQ(3, doc.GetNumPages());
    EXPECT_EQ(20160, doc.GetPageHeight());
    EXPECT_EQ(12000, doc.GetPageWidth());

    // Styles: the appended Question and Answer lines take the document's styles of those names.
    EXPECT_EQ("Question", StyleName(1, 0));
    EXPECT_EQ("Answer", StyleName(1, 1));
    EXPECT_EQ("Exhibit Note", StyleName(2, 0));
    EXPECT_EQ(4, doc.GetNumParaProps());
    EXPECT_TRUE(doc.m_Pages[1].GetLine(0).IsParagraph());
    // Fonts: Courier matched, the bold face added once and given to its style and character.
    EXPECT_EQ(2, doc.GetNumFonts());
    EXPECT_EQ("Bold Face", std::string(doc.GetFont(1).GetFaceName()));
    EXPECT_EQ(1, doc.GetParaProp(3).GetFontID());
    EXPECT_EQ(1, doc.m_Pages[2].GetLine(0)[0].GetFontID());
    EXPECT_EQ(0, doc.m_Pages[2].GetLine(0)[1].GetFontID());
    EXPECT_EQ(0, doc.m_Pages[1].GetLine(0)[0].GetFontID());

    // Page styles: three after the document's one, each page keeping its own.
    ASSERT_EQ(4, doc.GetNumPageProps());
    EXPECT_EQ(3, doc.GetPagePropID(1));
    EXPECT_EQ(4, doc.GetPageProp(1).GetSkipLines());
    EXPECT_EQ(2, doc.GetPagePropID(2));
    EXPECT_EQ(0, doc.GetPagePropID(0));

    // Links move by the document's two strokes; item commands by each list's old count.
    EXPECT_EQ("Q. Second?" + Link('S', 2, 2) + "[W0]\nA. No." + Link('R', 4, 1) + "[K2]\n", PageText(doc, 1));
    EXPECT_EQ("Note[E0][O0][X0][I0][H1]\n", PageText(doc, 2));
    EXPECT_EQ("Q. First?" + Link('S', 0, 1) + "\nA. Yes." + Link('S', 1, 1) + "[H0][K1]\n", PageText(doc, 0));

    // Tracks: times rebased on the document's last stroke, spacing kept; references moved.
    ASSERT_EQ(5, doc.GetNumStrokes());
    ASSERT_EQ(5, doc.GetNumRawStrokes());
    const long times[] = {1000, 1001, 1001, 1003, 1006};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(times[i], doc.GetTranInfo(i).GetMediaSyncTimeStamp().GetTime()) << i;
        EXPECT_EQ(times[i], doc.GetRawTranInfo(i).GetMediaSyncTimeStamp().GetTime()) << i;
        EXPECT_EQ(i, doc.GetTranInfo(i).GetRawStenoRef()) << i;
        EXPECT_EQ(i, doc.GetRawTranInfo(i).GetStenoLink()) << i;
    }
    EXPECT_EQ("check", std::string(doc.GetRawTranInfo(3).GetComment()));
    EXPECT_EQ(5, doc.GetLastStenoLinkPos());
    EXPECT_EQ("2,0,4", PosText(doc.GetLastTranAppend()));

    // Headers and items: added after the document's, numbered by their place.
    ASSERT_EQ(2, doc.GetHeaderCount());
    EXPECT_EQ(1, doc.m_Headers[1].GetID());
    EXPECT_EQ("SECOND HEADER", Describe(doc.GetHeader(1).GetLine(0)));
    EXPECT_EQ(2, doc.GetHeader(1).GetLine(0).GetParaPropID());
    EXPECT_EQ(0, doc.GetHeader(1).GetLine(0)[0].GetFontID());
    ASSERT_EQ(3, doc.GetBookmarkCount());
    EXPECT_EQ("appended", std::string(doc.GetBookmark(2)));
    EXPECT_EQ("JANE ROE", std::string(doc.GetWitness(0)));
    EXPECT_EQ(1, doc.GetExhibitCount());
    EXPECT_EQ(1, doc.GetObjectionCount());
    EXPECT_EQ(1, doc.GetExaminationCount());
    EXPECT_EQ(1, static_cast<int>(doc.m_IndexItems.GetSize()));
    // Batch-spell marks do not survive an append.
    EXPECT_EQ(0, static_cast<int>(doc.m_BatchSpells.GetSize()));

    ASSERT_FALSE(view.hints.empty());
    EXPECT_EQ(CTranscriptDoc::HintGeneral, view.hints.back().hint);
}

// Appending to an empty document keeps the strokes' own times; appending twice moves the items
// of the second copy past those of the first.
TEST_F(AppendTest, EmptyDocumentAndRepeatedAppend)
{
    const std::string path = SaveSecond();
    CStoreDoc empty;
    empty.SetPages({{{"", 0}}});
    ASSERT_EQ(1, empty.AppendFile(path.c_str(), 0));
    ASSERT_EQ(3, empty.GetNumStrokes());
    EXPECT_EQ(500, empty.GetTranInfo(0).GetMediaSyncTimeStamp().GetTime());
    EXPECT_EQ(505, empty.GetTranInfo(2).GetMediaSyncTimeStamp().GetTime());
    ASSERT_EQ(1, empty.AppendFile(path.c_str(), 0));
    EXPECT_EQ(505, empty.GetTranInfo(3).GetMediaSyncTimeStamp().GetTime());
    EXPECT_EQ("Q. Second?" + Link('S', 3, 2) + "[W1]\nA. No." + Link('R', 5, 1) + "[K1]\n", PageText(empty, 3));
    EXPECT_EQ("Note[E1][O1][X1][I1][H1]\n", PageText(empty, 4));
    EXPECT_EQ(1, empty.m_Witnesses[1].GetID());
}

// Which parts a file must hold depends on its level: none of the item lists at 75, no exhibit
// or later list at 113, every list at 220. A file without raw strokes gets one per stroke.
TEST_F(AppendTest, PartsEachLevelNeeds)
{
    struct Case
    {
        short level;
        std::vector<const char*> removed;
        int expected;
    } cases[] = {
        {75, {"WitnessInfo", "BookmarkInfo", "ExhibitInfo", "ObjectionInfo", "ExaminationInfo", "IndexItemInfo",
              "MiscellaneousInfo"},
         1},
        {75, {"ReducedPrintInfo"}, 0},
        {113, {"ExhibitInfo", "ObjectionInfo", "ExaminationInfo", "IndexItemInfo", "MiscellaneousInfo"}, 1},
        {113, {"BookmarkInfo"}, 0},
        {220, {"RawStenoInfo", "ExtendedDocTranInfo", "PagePropSkipLines"}, 1},
        {220, {"ExhibitInfo"}, 0},
        {220, {"IndexItemInfo"}, 0},
        {220, {"MiscellaneousInfo"}, 0},
        {220, {"FooterInfo"}, 0},
        {220, {"StenoInfo"}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.level) + " without " + c.removed[0]);
        // The writers store the newest record layouts: one style and one font of each kind keep
        // an older level's reader in step.
        const std::string path = SaveSecond(
            [&](CAppendDoc& second) {
                if (c.level >= 220)
                    return;
                second.m_PageProps.SetSize(1);
                second.m_ParaProps.SetSize(1);
                second.m_nNumFonts = 1;
                second.SetPages({{{"Q. Second?", 0}}, {{"A. No.", 0}}});
            },
            c.level);
        Rewrite(path, [&](IStorage* stg) {
            if (c.level < 171)
                PutStream(stg, "PageInfo", OldPageInfo({{"Q. Second?"}, {"A. No."}}));
            if (c.level <= 76)
            {
                // Translator settings of those levels keep their one-byte values in four bytes.
                Bytes translator;
                Put32(translator, 0), Put32(translator, 0), Put32(translator, 0), Put32(translator, 0);
                PutStream(stg, "TranslatorInfo", translator);
            }
            for (const char* name : c.removed)
                ASSERT_EQ(S_OK, stg->DestroyElement(name));
        });
        CStoreDoc target;
        MakeFirst(target);
        const int nPages = target.GetNumPages();
        EXPECT_EQ(c.expected, target.AppendFile(path.c_str(), 0)) << (target.reported.empty() ? "" : target.reported[0]);
        EXPECT_EQ(c.expected ? nPages + 2 : nPages, target.GetNumPages());
        EXPECT_EQ(c.expected ? 5 : 2, target.GetNumStrokes());
        if (c.expected)
        {
            ASSERT_EQ(5, target.GetNumRawStrokes());
            EXPECT_EQ(4, target.GetRawTranInfo(4).GetStenoLink());
            if (c.level >= 198)
            {
                EXPECT_EQ(4, target.GetTranInfo(4).GetRawStenoRef());
            }
        }
    }
}

// A damaged part fails the append with its message and leaves the document as it was.
using HostileAppend = AppendTest;
TEST_F(HostileAppend, CountsFailTheAppendAndChangeNothing)
{
    for (const char* name : {"StenoInfo", "HeaderInfo", "IndexItemInfo", "ExtendedDocTranInfo"})
    {
        SCOPED_TRACE(name);
        const std::string path = SaveSecond();
        Rewrite(path, [&](IStorage* stg) { PutStream(stg, name, Bytes{0xFF, 0xFF, 0xFF, 0x7F, 1, 2}); });
        CStoreDoc target;
        MakeFirst(target);
        const std::string before = PageText(target, 0);
        EXPECT_EQ(0, target.AppendFile(path.c_str(), 0));
        ASSERT_EQ(1u, target.reported.size());
        EXPECT_EQ(std::string(tessstg::DamagedStreamText(name)), target.reported[0]);
        EXPECT_EQ(1, target.GetNumPages());
        EXPECT_EQ(before, PageText(target, 0));
        EXPECT_EQ(2, target.GetNumStrokes());
        EXPECT_EQ(3, target.GetNumParaProps());
        EXPECT_EQ(1, target.GetNumPageProps());
        EXPECT_EQ(1, target.GetNumFonts());
        EXPECT_EQ(1, target.GetHeaderCount());
        EXPECT_NE(20160, target.GetPageHeight());
    }
    // A file that is no compound file at all.
    const std::string text = dir + "/notes.trn";
    tesstest::WriteFile(text, "plain text");
    EXPECT_EQ(0, doc.AppendFile(text.c_str(), 0));
    EXPECT_EQ(1, doc.GetNumPages());
}

namespace
{

std::string ShowRecords(const std::string& path)
{
    std::string s;
    for (const dmtest::StoredRecord& r : dmtest::StoredRecords(path))
        s += (s.empty() ? "" : " ") + std::to_string(r.time) + r.letter;
    return s;
}

}  // namespace

// The audio of the appended transcript (its strokes' span) is pasted at the document's last
// stroke, where the appended strokes now start; without any, a gap as long as the appended
// strokes is left one second after it.
TEST_F(AppendTest, AudioPastedOrSilenceInserted)
{
    struct Case
    {
        const char* name;
        bool secondDm;       // second.dm beside the appended file
        bool chosen;         // a media file chosen in the dialog
        bool secondStrokes;  // the appended file has strokes
        const char* expected;
    } cases[] = {
        {"beside", true, false, true, "1000a 1001x 1003y 1003b 1004c"},
        {"chosen", false, true, true, "1000a 1001p 1003q 1003b 1004c"},
        {"none", false, false, true, "1000a 1001b 1007b 1007c"},
        {"no strokes", true, false, false, "1000a 1001b 1002c"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string first = dir + "/first.dm";
        tesstest::WriteFile(first, dmtest::DmBytes({1000, 1001, 1002}, dmtest::kSmallRecord, 'a'));
        const std::string second = dir + "/second.dm";
        const std::string chosen = dir + "/elsewhere.dm";
        std::remove(second.c_str());
        if (c.secondDm)
            tesstest::WriteFile(second, dmtest::DmBytes({500, 502, 505}, dmtest::kSmallRecord, 'x'));
        tesstest::WriteFile(chosen, dmtest::DmBytes({500, 502, 505}, dmtest::kSmallRecord, 'p'));
        const std::string path = SaveSecond([&](CAppendDoc& d) {
            if (!c.secondStrokes)
                d.SetMatchedTracks({}, 0, 0);
        });
        CStoreDoc target;
        MakeFirst(target);
        target.SetPathName((dir + "/first.trn").c_str(), FALSE);
        ui.Clear();
        if (c.chosen)
            ui.QueueFile(chosen.c_str());
        ASSERT_EQ(1, target.AppendFile(path.c_str(), 1));
        EXPECT_EQ(c.expected, ShowRecords(first));
        const auto asked = ui.FileRequests();
        if (c.secondDm)
            EXPECT_TRUE(asked.empty());
        else
        {
            ASSERT_EQ(1u, asked.size());
            EXPECT_EQ("Choose an Audio File for second.trn", std::string(asked[0].strTitle));
            EXPECT_EQ("Digital Media Files (*.dm)|*.dm||", std::string(asked[0].strFilter));
            EXPECT_EQ(dir, std::string(asked[0].strInitialDir));
        }
    }
}

// Media of different kinds refuse the append before anything changes.
TEST_F(AppendTest, IncompatibleMediaRefused)
{
    struct Case
    {
        bool secondDm;
        const char* message;
    } cases[] = {
        {true, "Media formats are not compatible."},
        {false, "Can't append file without media data."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        tesstest::WriteFile(dir + "/first.wma", "audio");
        std::remove((dir + "/second.dm").c_str());
        if (c.secondDm)
            tesstest::WriteFile(dir + "/second.dm", dmtest::DmBytes({500}));
        const std::string path = SaveSecond();
        CStoreDoc target;
        MakeFirst(target);
        target.SetPathName((dir + "/first.trn").c_str(), FALSE);
        CHintRecorder view;
        target.AddView(&view);
        ui.Clear();
        EXPECT_EQ(0, target.AppendFile(path.c_str(), 1));
        target.RemoveView(&view);
        ASSERT_EQ(1u, ui.Messages().size());
        EXPECT_EQ(c.message, std::string(ui.Messages()[0].text));
        EXPECT_EQ(1, target.GetNumPages());
        EXPECT_EQ(2, target.GetNumStrokes());
        EXPECT_TRUE(view.hints.empty());
    }
}

// A transcript in the pre-storage archive layout appends its pages, styles, strokes and headers;
// a newer, damaged or empty one changes nothing.
TEST_F(AppendTest, OlderArchiveLayout)
{
    const std::string path = dir + "/old.trn";
    WriteFile(path, PreStorage(20, 2, {{"OLD HEADER"}}, {{"FOOTER"}}).Build());
    CHintRecorder view;
    doc.AddView(&view);
    ASSERT_EQ(1, doc.AppendFile(path.c_str(), 1));
    ASSERT_EQ(3, doc.GetNumPages());
    EXPECT_EQ("FIRST PAGE\n", PageText(doc, 1));
    EXPECT_EQ("SECOND PAGE\n", PageText(doc, 2));
    EXPECT_EQ("Style0", StyleName(1, 0));
    EXPECT_EQ("A.", std::string(doc.GetParaProp(doc.FindParaPropID("Style0")).GetStyleChangeText()));
    ASSERT_EQ(4, doc.GetNumStrokes());
    EXPECT_EQ(2, doc.GetNumRawStrokes());
    EXPECT_EQ(0x22u, doc.GetStroke(3).GetUINT());
    ASSERT_EQ(2, doc.GetHeaderCount());
    EXPECT_EQ(1, doc.m_Headers[1].GetID());
    EXPECT_EQ("OLD HEADER", Describe(doc.GetHeader(1).GetLine(0)));
    EXPECT_EQ(4, doc.GetLastStenoLinkPos());
    EXPECT_TRUE(ui.Messages().empty());
    ASSERT_FALSE(view.hints.empty());
    EXPECT_EQ(CTranscriptDoc::HintReloaded, view.hints.back().hint);
    EXPECT_TRUE(ui.FileRequests().empty());

    struct Case
    {
        const char* name;
        Bytes bytes;
        int expected;
        const char* message;
    };
    Bytes shortFile = PreStorage(20, 2).Build();
    shortFile.resize(shortFile.size() / 2);
    const Case cases[] = {
        {"newer", PreStorage(20, 222).Build(), 0, "You need a newer version of this program to read this transcript"},
        {"short", shortFile, 0, "Failed to open document."},
        {"empty", Bytes(), 1, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteFile(path, c.bytes);
        ui.Clear();
        view.hints.clear();
        EXPECT_EQ(c.expected, doc.AppendFile(path.c_str(), 1));
        EXPECT_EQ(3, doc.GetNumPages());
        EXPECT_EQ(4, doc.GetNumStrokes());
        EXPECT_EQ(2, doc.GetHeaderCount());
        if (c.message)
        {
            ASSERT_EQ(1u, ui.Messages().size());
            EXPECT_EQ(0, std::string(ui.Messages()[0].text).rfind(c.message, 0)) << ui.Messages()[0].text;
        }
        else
            EXPECT_TRUE(ui.Messages().empty());
    }
    doc.RemoveView(&view);
}
