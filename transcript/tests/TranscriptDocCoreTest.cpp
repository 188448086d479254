// The document core: defaults, copying, title and modified flags, the lock, routing, hints.
#include "DocFixture.h"

#include "afx/profile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{

// Reads each value straight after construction, before a page, font or style is added, so a
// changed default shows up here first.
TEST(TranscriptDoc, DefaultsOfANewDocument)
{
    CFixtureDoc doc;
    EXPECT_EQ(doc.GetNumPages(), 0);
    EXPECT_EQ(doc.GetNumFonts(), 0);
    EXPECT_EQ(doc.GetNumParaProps(), 0);
    EXPECT_EQ(doc.GetNumPageProps(), 0);
    // The font count and the font table are separate: the count is 0, yet every index the table
    // has must still give a default-constructed font.
    const CTessFont def;
    for (int i = 0; i < CTranscriptDoc::FontTableSize; ++i)
        ASSERT_TRUE(doc.GetFont(static_cast<BYTE>(i)) == def) << i;
    EXPECT_EQ(doc.m_wViewerPermissions, 0xFFFF);
    EXPECT_EQ(doc.GetBuild(), 220u);
    EXPECT_EQ(doc.GetVersion(), 220);
    EXPECT_EQ(doc.GetPageHeight(), 15840);
    EXPECT_EQ(doc.GetStartingNum(), 1u);
    EXPECT_FALSE(doc.IsNumberQuestions());
    EXPECT_EQ(doc.GetBirdCageSeparator(), ')');
    EXPECT_TRUE(doc.IsUsingCharPerInch());
    EXPECT_DOUBLE_EQ(doc.GetDefaultCPI(), 9.0);
    EXPECT_DOUBLE_EQ(doc.GetDefaultCPL(), 76.5);  // 8.5 inches at nine to the inch
    // True with no edit made; the flag drops only once something clears it.
    EXPECT_TRUE(doc.IsModifiedSinceAutoSave());
    EXPECT_FALSE(doc.IsRealtime());
    EXPECT_EQ(doc.GetPlaybackLagTime(), 2);
    EXPECT_EQ(doc.GetMediaExtension(), ".dm");
    EXPECT_EQ(doc.GetLastEditPosition(), CDocPosition(0, 0, 0));
    EXPECT_TRUE(doc.GetIndexPageProp() == CTessPageProp());
    EXPECT_FALSE(doc.HasBookmarkHistory());
    EXPECT_FALSE(doc.GetKeepBookmarkHistory());
    EXPECT_TRUE(doc.IsEmpty());

    // Order matters here: a name's place in this array is its stream number, so a name added in
    // the middle shifts all that follow.
    const char* const names[] = {
        "PageInfo",         "FileInfo",         "ParaPropInfo",      "PagePropInfo",        "FontInfo",
        "MiscellaneousInfo", "StenoInfo",       "RawStenoInfo",      "HeaderInfo",          "FooterInfo",
        "TranslatorInfo",   "ReducedPrintInfo", "AppendInfo",        "WitnessInfo",         "BookmarkInfo",
        "ExhibitInfo",      "ObjectionInfo",    "ExaminationInfo",   "IndexItemInfo",       "IndexPageInfo",
        "SpeakerInfo",      "IndexInfo",        "BirdCagesInfo",     "BirdCagesInfo2",      "MediaPathInfo",
        "MediaOffsetsInfo", "MediaSyncInfo",    "Elapsed",           "ExtendedDocTranInfo", "ExtendedDocTranInfo2",
        "DocTranInfoComments", "PagePropSkipLines"};
    // Stops the build when the list and the stream count differ, which keeps the loop below from
    // reading past the array.
    static_assert(std::size(names) == CTranscriptDoc::NumStreams);
    for (int i = 0; i < CTranscriptDoc::NumStreams; ++i)
        EXPECT_STREQ(doc.GetStreamName(i), names[i]);
    // Ties the named constant to its slot, index 20 in the list above.
    EXPECT_STREQ(doc.GetStreamName(CTranscriptDoc::StreamSpeakerInfo), "SpeakerInfo");
    // The course streams are numbered straight after the fixed 32 and have empty names in a new
    // document. An index of 40 is already out of range and throws.
    for (int i = 0; i < CTranscriptDoc::NumCourseStreams; ++i)
        EXPECT_STREQ(doc.GetStreamName(CTranscriptDoc::NumStreams + i), "");
    EXPECT_THROW(doc.GetStreamName(40), CInvalidArgException);

    EXPECT_STREQ(doc.GetRuntimeClass()->m_lpszClassName, "CTranscriptDoc");
    EXPECT_EQ(CTranscriptDoc::GetThisClass(), doc.GetRuntimeClass());
    // 0xFFFF is the schema MFC gives classes that are not declared serializable.
    EXPECT_EQ(doc.GetRuntimeClass()->m_wSchema, 0xFFFFu);
    // CreateObject hands back a heap object that the caller owns, so the unique_ptr deletes it;
    // the cast then proves its real type.
    std::unique_ptr<CObject> made(CTranscriptDoc::GetThisClass()->CreateObject());
    EXPECT_NE(dynamic_cast<CTranscriptDoc*>(made.get()), nullptr);
}

TEST(TranscriptDoc, PlaybackLagComesFromTheProfile)
{
    // The profile outlives this document, so the value goes in before construction and 2, which
    // the defaults test expects, is put back at the end.
    AfxGetAppProfile()->WriteProfileInt("GeneralOptions", "PlaybackLagTime", 5);
    CFixtureDoc doc;
    EXPECT_EQ(doc.GetPlaybackLagTime(), 5);
    AfxGetAppProfile()->WriteProfileInt("GeneralOptions", "PlaybackLagTime", 2);
}

TEST(TranscriptDoc, TitleAndModifiedFlags)
{
    CFixtureDoc doc;
    doc.SetPathName("/tmp/a.trn", FALSE);
    doc.SetTitle("untitled");
    EXPECT_EQ(doc.GetPathName(), "/tmp/a.trn");
    // Only this exact spelling clears the path; the lower-case title above left it alone.
    doc.SetTitle("Untitled");
    EXPECT_EQ(doc.GetPathName(), "");
    EXPECT_EQ(doc.GetTitle(), "Untitled");

    doc.SetModifiedFlag(TRUE);
    EXPECT_TRUE(doc.IsModified());
    // The two flags are linked one way: clearing the autosave flag leaves the document modified,
    // while clearing the modified flag clears both.
    doc.SetModifiedSinceAutoSave(0);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_FALSE(doc.IsModifiedSinceAutoSave());
    // Raised again so that the next call has an autosave flag to clear.
    doc.SetModifiedSinceAutoSave(1);
    doc.SetModifiedFlag(FALSE);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_FALSE(doc.IsModifiedSinceAutoSave());
}

TEST(TranscriptDoc, CopyTakesTheTablesButNotTheWorkingData)
{
    CFixtureDoc src;
    src.SetPages({{{"abc", 0}, {"def"}}, {{"ghi", 1}}});
    src.SetPathName("/tmp/b.trn", FALSE);
    src.SetTitle("Shown");
    src.AddDefaultFont();
    // Changes slot 7 directly while the count stays 1, so the copy passes only if it takes table
    // slots beyond the count.
    src.m_Fonts[7].SetWeight(700);
    CTessParaProp style;
    style.SetName("Answer");
    src.AddParaProp(style);
    CKRWitness w;
    w.SetName("Jane");
    src.m_Witnesses.Add(w);
    src.m_Examinations.Add(CKRExamination("Jane", "DIRECT", "MR. X", ""));
    // One entry in each working list, since an empty list in the copy would otherwise prove
    // nothing.
    src.m_UndoStack.Add(CUndoNode());
    src.m_BatchSpells.Add(CBatchSpell());
    src.m_AutoCorrects.Add(CAutoCorrect());
    src.SetLastEditPosition(CDocPosition(1, 0, 2));
    src.SetExhibitsPathName("/exhibits");

    // The cast makes the argument a base document, so the copy is built from that and not by
    // CFixtureDoc's own copy constructor.
    CFixtureDoc c(static_cast<const CTranscriptDoc&>(src));
    EXPECT_EQ(c.GetNumPages(), 2);
    EXPECT_EQ(c.LineGetText(CDocPosition(1, 0, 0)), "ghi");
    EXPECT_EQ(c.GetPathName(), "/tmp/b.trn");
    EXPECT_EQ(c.GetTitle(), "Shown");
    EXPECT_EQ(c.GetNumFonts(), 1);
    EXPECT_EQ(c.GetFont(7).GetWeight(), 700);
    EXPECT_EQ(c.GetNumParaProps(), 1);
    EXPECT_EQ(c.m_Witnesses.GetSize(), 1);
    EXPECT_EQ(c.m_Examinations.GetSize(), 1);
    EXPECT_EQ(c.GetLastEditPosition(), CDocPosition(1, 0, 2));
    EXPECT_EQ(c.GetExhibitsPathName(), "/exhibits");
    EXPECT_TRUE(c.m_UndoStack.IsEmpty());
    EXPECT_TRUE(c.m_BatchSpells.IsEmpty());
    EXPECT_TRUE(c.m_AutoCorrects.IsEmpty());
    EXPECT_STREQ(c.GetStreamName(0), "PageInfo");
}

TEST(TranscriptDoc, TheLockReentersOnOneThreadAndBlocksAnother)
{
    CFixtureDoc doc;
    // Tries the lock from a fresh thread, because the holder's own attempt would succeed by
    // re-entry. It releases only what it got, and the join makes the result safe to read.
    const auto otherThreadCanLock = [&doc] {
        bool got = false;
        std::thread t([&] {
            got = doc.TryLock() != 0;
            if (got)
                doc.Unlock();
        });
        t.join();
        return got;
    };
    EXPECT_TRUE(otherThreadCanLock());
    doc.Lock();
    doc.Lock();  // the holder enters again without waiting
    // A successful TryLock by the holder counts as a third entry, so three Unlock calls are
    // needed; other threads stay out at depths 2 and 1 and get in at 0.
    EXPECT_TRUE(doc.TryLock());
    doc.Unlock();
    EXPECT_FALSE(otherThreadCanLock());
    doc.Unlock();
    EXPECT_FALSE(otherThreadCanLock());
    doc.Unlock();
    EXPECT_TRUE(otherThreadCanLock());

    // A second thread that waits in Lock goes on once the holder leaves.
    doc.Lock();
    // Atomic because this thread reads it while the waiter may be running.
    std::atomic<bool> entered{false};
    std::thread waiter([&] {
        doc.Lock();
        entered = true;
        doc.Unlock();
    });
    // Holds whether or not the waiter has started yet, as it sets the flag only after getting the
    // lock still held here.
    EXPECT_FALSE(entered.load());
    doc.Unlock();
    waiter.join();
    EXPECT_TRUE(entered.load());
}

TEST(TranscriptDoc, MessageMapRoutesTheSaveCommands)
{
    CFixtureDoc doc;
    const UINT ids[] = {57603, 57604, 32818, 32938, 33009, 33010, 33011,
                        33012, 33013, 33053, 33076, 33324, 34080, 43010};
    for (UINT id : ids)
    {
        AFX_CMDHANDLERINFO info;
        // With a handler info passed in, MFC's OnCmdMsg fills in the target and does not run the
        // handler, so no save starts here.
        EXPECT_TRUE(doc.OnCmdMsg(id, CN_COMMAND, nullptr, &info)) << id;
        EXPECT_EQ(info.pTarget, &doc) << id;
    }
    AFX_CMDHANDLERINFO info;
    // An id between mapped ones, 32938 and 33009, that has no entry itself.
    EXPECT_FALSE(doc.OnCmdMsg(33000, CN_COMMAND, nullptr, &info));
}

TEST(TranscriptDoc, DebugMessagesFollowTheDebugMode)
{
    CScriptedUI ui;
    CUIScope scope(&ui);
    CFixtureDoc doc;
    doc.DebugMessage("always");
    doc.DebugMessage("level one", 1);  // the debug mode is 0: nothing shown
    doc.ReportMessage("report", 0, 1, 1, 0);
    // An assert, since the lines below index both messages.
    ASSERT_EQ(ui.Messages().size(), 2u);
    EXPECT_EQ(ui.Messages()[0].text, "always");
    EXPECT_EQ(ui.Messages()[1].text, "report");
}

}  // namespace
