// Theory-course lessons: saving and opening a lesson file, what a plain transcript reader and a
// first-generation reader find in it, the fallbacks, failed saves and read-only lessons.
#include "storage/CorvanaDoc.h"
#include "storage/DesktopWindows.h"
#include "storage/DocDialogs.h"

#include "StorageFixture.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>

#include <sys/stat.h>
#include <cstdio>
#include <map>
#include <unistd.h>

using namespace stgfile;

namespace
{

// Exercises lesson files from both ends: a test fills a document with a small fixed lesson, saves
// it to a folder of its own, and opens the file again in another document, so that the comparison
// sees what the file holds. Helpers flatten pages and stroke tracks into strings, which lets one
// comparison cover a whole track. Other tests remove or patch streams in a saved file, or damage
// its bytes, and check that a refused open leaves the current lesson alone. CLessonDoc opens up
// the members this needs and collects what is passed to ReportMessage, a separate channel from the
// message boxes that the scripted ui records.
class CLessonDoc : public CCorvanaDoc
{
public:
    // The documents here live on the stack. With auto-delete on, the framework would delete the
    // document when its last view is removed, as RemoveView does in the round-trip test.
    CLessonDoc() { m_bAutoDelete = FALSE; }
    using CTranscriptDoc::m_CourseStreamNames;
    using CTranscriptDoc::m_nBuild;
    using CTranscriptDoc::m_Pages;
    using CTranscriptDoc::m_RawStenoInfo;
    using CTranscriptDoc::m_StenoInfo;
    using CTranscriptDoc::m_nLastStenoLinkPos;

    // Keeps the texts in the order they were reported, so tests can check both the number of
    // messages and their sequence. The four numbers that come with a text are dropped.
    std::vector<std::string> reported;
    void ReportMessage(CString strText, int, int, int, int) override { reported.push_back(strText.GetString()); }
};

std::string PageLines(CTranscriptDoc& doc, int page)
{
    // The separator goes before every line but the first, so page 0 of the filled lesson reads "Q.
    // Lesson one|A. Yes." with nothing after the last line.
    std::string out;
    for (int l = 0; l < doc.GetPageNumLines(page); ++l)
        out += (l ? "|" : "") + Describe(doc.GetLine(CDocPosition(page, l, 0)));
    return out;
}

// The raw records in short: stroke time, source, state, steno link and comment.
std::string RawText(CTranscriptDoc& doc)
{
    std::string out;
    for (int i = 0; i < doc.GetNumRawStrokes(); ++i)
    {
        const CDocTranInfo r = doc.GetRawTranInfo(i);
        // Five fields joined by slashes, then a space. The second record of the filled lesson
        // starts with 1700000101 and ends with "/1/watch the vowel ", its steno link and its
        // comment.
        out += std::to_string(r.GetStroke().GetTimeStamp()) + "/" + std::to_string(r.GetSource()) + "/" +
               std::to_string(r.GetState()) + "/" + std::to_string(r.GetStenoLink()) + "/" +
               r.GetComment().GetString() + " ";
    }
    return out;
}

std::string StenoText(CTranscriptDoc& doc)
{
    // Gives time and raw reference for each stroke: the filled lesson reads "1700000000/2
    // 1700000001/1 1700000002/0 ". A lost, reordered or relinked stroke changes the string.
    std::string out;
    for (int i = 0; i < doc.GetNumStrokes(); ++i)
    {
        const CDocTranInfo r = doc.GetTranInfo(i);
        out += std::to_string(r.GetStroke().GetTimeStamp()) + "/" + std::to_string(r.GetRawStenoRef()) + " ";
    }
    return out;
}

// A lesson of two pages, three strokes with raw strokes, extended information and comments.
void Fill(CLessonDoc& doc)
{
    CTessFont font;
    doc.AddFont(font);
    doc.AddParaStyles();
    doc.AddPageProp(CTessPageProp());
    CTessPage first;
    first.InsertLine(0, MakeLine("Q. Lesson one"));
    first.InsertLine(1, MakeLine("A. Yes."));
    CTessPage second;
    second.InsertLine(0, MakeLine("THE END"));
    doc.m_Pages.Add(first);
    doc.m_Pages.Add(second);
    for (int i = 0; i < 3; ++i)
    {
        CStroke stroke;
        stroke.SetTimeStamp(CTime32(1700000000 + i));
        CDocTranInfo s(stroke, CTranFlags(0));
        // The references run backwards: strokes 0, 1, 2 point at raw records 2, 1, 0. A reader
        // that simply numbered the records in order would not reproduce them, so the round trip
        // shows that the links were really stored.
        s.SetRawStenoRef(2 - i);
        doc.m_StenoInfo.Add(s);
    }
    // One raw record more than there are steno strokes, so a reader that takes the length of one
    // track for the other is caught.
    for (int i = 0; i < 4; ++i)
    {
        CStroke stroke;
        stroke.SetTimeStamp(CTime32(1700000100 + i));
        CDocTranInfo r(stroke, CTranFlags(0));
        r.SetSource(CDocTranInfo::SourceWriter);
        r.SetState(i == 3 ? CDocTranInfo::StateNoSteno : CDocTranInfo::StateTranslated);
        // Mirrors the steno side: raw 0 links to steno 2 and back. The fourth record has no steno
        // stroke, hence the state above and the link -1.
        r.SetStenoLink(i == 3 ? -1 : 2 - i);
        r.SetComment(i == 1 ? "watch the vowel" : "");
        doc.m_RawStenoInfo.Add(r);
    }
    // The strokes were added straight to the arrays, so this position is set by hand. The round
    // trip expects the same 2 back from the file.
    doc.m_nLastStenoLinkPos = 2;
}

// The desktop's windows, as a test sets them.
class CWindows : public IDesktopWindowSource
{
public:
    std::vector<CDesktopWindow> windows;
    // Returns a copy of the list, so a test may change windows between two opens and the next
    // query sees the new state.
    std::vector<CDesktopWindow> TopLevelWindows() override { return windows; }
};

// A new fixture is built for every test, so messages and files do not carry over from one test to
// the next. ui comes before scope because scope holds its address.
struct Lessons : ::testing::Test
{
    CScriptedUI ui;
    CUIScope scope{&ui};
    std::string dir = tesstest::NewDir("lessons");
};

}  // namespace

TEST_F(Lessons, LessonRoundTripsAtTheLevelGiven)
{
    // One level below, one equal to and one above the 220 passed as the last argument. The level
    // must reach the FileInfo stream and the build number of both documents unchanged.
    for (short level : {short(218), short(220), short(1001)})
    {
        SCOPED_TRACE(level);
        const std::string path = dir + "/lesson" + std::to_string(level) + ".cvx";
        CLessonDoc doc;
        Fill(doc);
        // A path other than the one saved to, and a set modified flag: SaveCorvanaStorage must
        // leave both as they are. Taking the flag down after a save is done in OnSaveDocument,
        // which a later test covers.
        doc.SetPathName("/somewhere/else.cvx", FALSE);
        doc.SetModifiedFlag(TRUE);
        CHintRecorder view;
        doc.AddView(&view);
        ASSERT_EQ(1, doc.SaveCorvanaStorage(path.c_str(), level, 220));
        // The view is declared after the document and destroyed before it, so it is detached here;
        // otherwise the document would be left with a dangling pointer.
        doc.RemoveView(&view);
        EXPECT_EQ(static_cast<unsigned int>(level), doc.GetBuild());
        EXPECT_EQ("/somewhere/else.cvx", std::string(doc.GetPathName()));
        EXPECT_TRUE(doc.IsModified());
        ASSERT_FALSE(view.hints.empty());
        EXPECT_EQ(CTranscriptDoc::HintSaved, view.hints.front().hint);
        EXPECT_TRUE(doc.reported.empty());
        EXPECT_EQ(FileInfoBytes(level, 220), Streams(path).at("FileInfo"));

        CLessonDoc back;
        // Set before the open to show that OpenCorvanaStorage leaves the flag alone. It does not
        // take over the path either; OnOpenDocument does both.
        back.SetModifiedFlag(TRUE);
        ASSERT_EQ(1, back.OpenCorvanaStorage(path.c_str()));
        EXPECT_TRUE(back.IsModified());
        EXPECT_TRUE(back.GetPathName().IsEmpty());
        EXPECT_EQ(static_cast<unsigned int>(level), back.GetBuild());
        ASSERT_EQ(2, back.GetNumPages());
        EXPECT_EQ("Q. Lesson one|A. Yes.", PageLines(back, 0));
        EXPECT_EQ("THE END", PageLines(back, 1));
        EXPECT_EQ(StenoText(doc), StenoText(back));
        EXPECT_EQ(RawText(doc), RawText(back));
        EXPECT_EQ(2, back.GetLastStenoLinkPos());
        EXPECT_TRUE(back.reported.empty());
    }
}

TEST_F(Lessons, WhatOtherReadersFind)
{
    const std::string path = dir + "/lesson.cvx";
    CLessonDoc doc;
    Fill(doc);
    ASSERT_EQ(1, doc.SaveCorvanaStorage(path.c_str(), 220, 220));

    // A plain transcript reader: the three-line course notice and no strokes.
    CStoreDoc plain;
    // The same file is read through the ordinary transcript streams. The save puts a notice there
    // in place of the lesson, so a reader that knows nothing of courses still opens a valid
    // one-page document.
    ASSERT_EQ(1, plain.OpenRegularStorage(path.c_str()));
    ASSERT_EQ(1, plain.GetNumPages());
    EXPECT_EQ("This is a Corvana document.|Please use Wrenfield to view it.|"
              "For more information contact Veltrane at https://tessaly.org.",
              PageLines(plain, 0));
    EXPECT_EQ(0, plain.GetNumStrokes());
    EXPECT_EQ(0, plain.GetNumRawStrokes());

    // A reader of the first course generation: the newer-version notice over six placeholder
    // strokes, each linked from its column.
    Rewrite(path, [](IStorage* stg) {
        // The save writes each of these parts twice, once under the plain name and once with a 2
        // at the end. With the newer streams gone, the open falls back to the older ones, which
        // hold the notice.
        for (const char* name : {"CorvanaPageInfo2", "CorvanaStenoInfo2", "CorvanaRawStenoInfo2"})
            stg->DestroyElement(name);
    });
    CLessonDoc first;
    ASSERT_EQ(1, first.OpenCorvanaStorage(path.c_str()));
    ASSERT_EQ(1, first.GetNumPages());
    const std::string notice = "You need a newer version of Wrenfield to view this file.";
    std::string linked;
    const size_t columns[6] = {9, 17, 28, 38, 46, 56};
    // Builds the expected line by inserting link n in front of the character at columns[n]. Link 0
    // stands before the "a" at column 9 and link 2 before "Wrenfield" at 28. The notice is 56
    // characters long and the last link sits at 56, behind the full stop, so the loop runs one
    // step past the text and the character is appended under its own check.
    for (size_t c = 0, n = 0; c <= notice.size(); ++c)
    {
        if (n < 6 && columns[n] == c)
            linked += Link('S', static_cast<int>(n++), 1);
        if (c < notice.size())
            linked += notice[c];
    }
    EXPECT_EQ(linked, Describe(first.m_Pages[0].GetLine(0)));
    ASSERT_EQ(6, first.GetNumStrokes());
    ASSERT_EQ(6, first.GetNumRawStrokes());
    // Six placeholders, so the last linked position is index 5 and not the 2 that the real lesson
    // was saved with.
    EXPECT_EQ(5, first.GetLastStenoLinkPos());
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(i, first.GetTranInfo(i).GetRawStenoRef()) << i;
    // The course's extended information and comments still apply to the placeholders.
    EXPECT_EQ("watch the vowel", std::string(first.GetRawTranInfo(1).GetComment()));
    EXPECT_EQ(CDocTranInfo::SourceWriter, first.GetRawTranInfo(0).GetSource());
}

TEST_F(Lessons, FallbacksAndSurplusEntries)
{
    const std::string path = dir + "/lesson.cvx";
    CLessonDoc doc;
    Fill(doc);
    ASSERT_EQ(1, doc.SaveCorvanaStorage(path.c_str(), 220, 220));

    // Without any raw-steno stream the raw track is rebuilt from the steno track.
    Rewrite(path, [](IStorage* stg) {
        // Both generations of the raw track go, and both extended information streams with them.
        // If those stayed, their sources and states could be laid over the rebuilt records and
        // hide what the rebuild itself sets.
        for (const char* name : {"CorvanaRawStenoInfo2", "CorvanaRawStenoInfo", "CorvanaExtendedDocTranInfo",
                                 "ExtendedDocTranInfo"})
            stg->DestroyElement(name);
    });
    CLessonDoc back;
    ASSERT_EQ(1, back.OpenCorvanaStorage(path.c_str()));
    ASSERT_EQ(3, back.GetNumRawStrokes());
    for (int i = 0; i < 3; ++i)
    {
        // The file was saved with references 2, 1, 0. They come back as 0, 1, 2, because a rebuilt
        // raw track has one record per steno stroke in the same order, and both directions are
        // linked anew.
        EXPECT_EQ(i, back.GetTranInfo(i).GetRawStenoRef());
        EXPECT_EQ(i, back.GetRawTranInfo(i).GetStenoLink());
        EXPECT_EQ(CDocTranInfo::SourceCopiedFromSteno, back.GetRawTranInfo(i).GetSource());
        EXPECT_EQ(CDocTranInfo::StateTranslated, back.GetRawTranInfo(i).GetState());
        EXPECT_TRUE(back.GetRawTranInfo(i).GetStroke() == back.GetStroke(i));
    }
    // The comments stream holds four entries for the three records: three apply.
    EXPECT_EQ("watch the vowel", std::string(back.GetRawTranInfo(1).GetComment()));
    EXPECT_TRUE(back.reported.empty());

    // Without either page stream the read fails after what it could read.
    Rewrite(path, [](IStorage* stg) {
        // Works on the file already stripped above. Both page streams have to go, since the older
        // one alone would still give the notice page.
        stg->DestroyElement("CorvanaPageInfo2");
        stg->DestroyElement("CorvanaPageInfo");
    });
    CLessonDoc none;
    // A failed OpenCorvanaStorage can leave a partly filled document: paragraph properties are
    // there, pages are not. Keeping the open lesson intact is therefore the work of
    // OnOpenDocument, not of this call.
    EXPECT_EQ(0, none.OpenCorvanaStorage(path.c_str()));
    EXPECT_EQ(0, none.GetNumPages());
    EXPECT_GT(none.GetNumParaProps(), 0);
    EXPECT_EQ(0, none.OpenCorvanaStorage((dir + "/missing.cvx").c_str()));
}

TEST_F(Lessons, FailedSaveKeepsTheOldLesson)
{
    const std::string path = dir + "/lesson.cvx";
    CLessonDoc doc;
    Fill(doc);
    ASSERT_EQ(1, doc.SaveCorvanaStorage(path.c_str(), 220, 220));
    // The whole file is kept as bytes, so even a change that would still read as the same lesson
    // counts as a failure.
    const std::string before = tesstest::ReadFile(path);

    // A part that cannot be written (its stream cannot be created) ends the save with its text.
    struct Case
    {
        int stream;
        const char* message;
    } cases[] = {
        {CCorvanaDoc::CourseStreamPageInfo2, "Error Saving Corvana Page Info"},
        {CCorvanaDoc::CourseStreamStenoInfo, "Error Replacing Corvana Steno Info"},
        {CCorvanaDoc::CourseStreamDocTranInfoComments, "Error Saving Corvana Doc Tran Info Comments"},
    };
    for (const Case& c : cases)
    {
        CLessonDoc changed;
        Fill(changed);
        // One page fewer and another build number make the document differ from the file, so a
        // save that got through in part would show in the bytes.
        changed.m_Pages.RemoveAt(1);
        changed.m_nBuild = 150;
        // Course stream numbers continue after those of the ordinary streams, so NumStreams is
        // taken off to index this array. A slash and a colon are not allowed in the name of a
        // compound file element, which makes creating the stream fail.
        changed.m_CourseStreamNames[c.stream - CTranscriptDoc::NumStreams] = "no/such:name";
        EXPECT_EQ(0, changed.SaveCorvanaStorage(path.c_str(), 220, 220));
        // The message of the failing part comes first, then the one about reverting. The exact
        // comparison also rules out a third.
        EXPECT_EQ((std::vector<std::string>{c.message, "Reverting save changes."}), changed.reported);
        // The save was asked for level 220, so the build number has to be put back to 150 when it
        // fails.
        EXPECT_EQ(150u, changed.GetBuild());
        EXPECT_EQ(before, tesstest::ReadFile(path)) << c.message;
    }

    // A file that cannot be written: the commit's message, and nothing there.
    CLessonDoc lost;
    Fill(lost);
    const std::string nowhere = dir + "/no/such/folder/lesson.cvx";
    EXPECT_EQ(0, lost.SaveCorvanaStorage(nowhere.c_str(), 220, 220));
    ASSERT_EQ(1u, lost.reported.size());
    // Plain words first, the technical reason after them.
    EXPECT_EQ(0u, lost.reported[0].find("Your changes were not saved: the lesson's folder is missing. The lesson stays open."))
        << lost.reported[0];
    EXPECT_NE(std::string::npos, lost.reported[0].find("Save commit failed with a code of: "));
    EXPECT_FALSE(AfxFileExists(nowhere.c_str()));
}

TEST_F(Lessons, ReadOnlyLesson)
{
    const std::string path = dir + "/lesson.cvx";
    CLessonDoc doc;
    Fill(doc);
    ASSERT_EQ(1, doc.SaveCorvanaStorage(path.c_str(), 220, 220));
    const std::string before = tesstest::ReadFile(path);
    ASSERT_EQ(0, chmod(path.c_str(), 0444));
    // Changed after the file was written, so saving over the lesson would alter its bytes and
    // leave one page instead of two.
    doc.m_Pages.RemoveAt(1);

    // Must be called before the save. The save blocks in a modal dialog, whose event loop then
    // runs the queued timer, finds the dialog and answers it. One call serves one dialog.
    const auto answer = [](int button) {
        QTimer::singleShot(0, qApp, [button] {
            CDialog* d = CDialog::GetRunningModal();
            ASSERT_NE(d, nullptr);
            // Cancel ends the dialog directly. The other buttons are clicked through their widget,
            // so that the dialog's own handler runs as it would for a user.
            if (button == IDCANCEL)
                d->EndDialog(IDCANCEL);
            else
                qobject_cast<QAbstractButton*>(d->GetDlgItem(button)->GetWidget())->click();
        });
    };
    answer(IDCANCEL);
    // Cancelling counts as a save that did not happen: 0 is returned and the read-only file stays
    // as it was.
    EXPECT_EQ(0, doc.SaveCorvanaStorage(path.c_str(), 220, 220));
    EXPECT_EQ(before, tesstest::ReadFile(path));

    // Save As: the save-as writes the document where the user says; the lesson stays.
    const std::string copy = dir + "/copy.trn";
    // Save As goes on to ask for a file name, and the scripted ui answers from this queue, so the
    // name is queued before the save starts.
    ui.QueueFile(copy.c_str());
    answer(CSaveReadOnlyDlg::IDC_SAVE_AS);
    // Gives 1 although the lesson file itself is untouched, because the document was written to
    // the copy. The copy has one page, which shows that it holds the changed document and not the
    // old file.
    EXPECT_EQ(1, doc.SaveCorvanaStorage(path.c_str(), 220, 220));
    EXPECT_EQ(before, tesstest::ReadFile(path));
    CStoreDoc saved;
    ASSERT_EQ(1, saved.OpenRegularStorage(copy.c_str()));
    EXPECT_EQ(1, saved.GetNumPages());

    answer(CSaveReadOnlyDlg::IDC_OVERWRITE);
    ASSERT_EQ(1, doc.SaveCorvanaStorage(path.c_str(), 220, 220));
    struct stat st{};
    ASSERT_EQ(0, stat(path.c_str(), &st));
    // The file was 0444 before. Overwriting has to add the owner's write bit, so 0600 is expected
    // under the owner mask, while read access for group and others stays in place.
    EXPECT_EQ(0644u & 0600u, st.st_mode & 0600u) << "writable by its owner again";
    EXPECT_EQ(0044u, st.st_mode & 0044u) << "the other bits kept";
    CLessonDoc back;
    ASSERT_EQ(1, back.OpenCorvanaStorage(path.c_str()));
    EXPECT_EQ(1, back.GetNumPages());
}

TEST_F(Lessons, OpenRefusesWhatIsNoLessonAndSaysWhy)
{
    tesstest::WriteFile(dir + "/notes.cvx", "just text");
    const struct
    {
        std::string path;
        const char* head;
    } cases[] = {
        {dir + "/notes.cvx", "This lesson file is damaged or is not a lesson, so it was not opened."},
        {dir + "/missing.cvx", "This lesson file could not be read."},
        {dir, "This lesson file could not be read."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        CLessonDoc doc;
        // The document holds a lesson and a path before the open, so a refusal that came after the
        // document was cleared would show up in the checks below.
        Fill(doc);
        doc.SetPathName("/earlier/lesson.cvx", FALSE);
        // ui serves all the cases, so it is cleared for each one; the count of one message then
        // belongs to this open.
        ui.Clear();
        EXPECT_FALSE(doc.OnOpenDocument(c.path.c_str()));
        EXPECT_EQ(2, doc.GetNumPages()) << "nothing emptied";
        EXPECT_FALSE(doc.IsModified());
        EXPECT_EQ("/earlier/lesson.cvx", std::string(doc.GetPathName()));
        ASSERT_EQ(1u, ui.Messages().size());
        // Position 0 means that the message begins with the plain words. The path must follow
        // somewhere in the same text, so the user can tell which file is meant.
        EXPECT_EQ(0u, std::string(ui.Messages()[0].text).find(c.head)) << ui.Messages()[0].text;
        EXPECT_NE(std::string::npos, std::string(ui.Messages()[0].text).find(c.path));
        EXPECT_TRUE(doc.reported.empty());
    }
}

// Everything a student or instructor changes in a lesson goes through the framework's save
// (File > Save, the save-changes prompt) into the lesson layout, and comes back on open.
TEST_F(Lessons, FrameworkSaveKeepsBookmarksCommentsAndFonts)
{
    const std::string path = dir + "/lesson.cvx";
    {
        CLessonDoc doc;
        Fill(doc);
        ASSERT_EQ(1, doc.SaveCorvanaStorage(path.c_str(), 220, 220));
    }
    CLessonDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path.c_str()));
    // The returned ID is used again after reopening, so the test covers that bookmark IDs survive
    // the file along with their text.
    const int id = doc.AddBookmark("where the vowel changes", CTime32(1700000001));
    // The record is changed in a copy; the new comment reaches the document through
    // SetRawTranInfo.
    CDocTranInfo raw = doc.GetRawTranInfo(2);
    raw.SetComment("mind the thumb keys");
    doc.SetRawTranInfo(2, raw);
    CTessFont font;
    font.SetFaceName("Courier New");
    font.SetHeight(300);
    // The ID is the link between the paragraph style and the font table. Both must come back with
    // the same number, or the style would point at another font.
    const BYTE nFont = doc.AddFont(font);
    doc.ChangeParagraphDefaultFont(0, nFont, 0);
    CTessParaProp prop = doc.GetParaProp(0);
    prop.SetFontID(nFont);
    doc.SetParaProp(0, prop);
    doc.SetModifiedFlag(TRUE);

    // For a .cvx path this writes the lesson layout and then clears the modified flag, which
    // SaveCorvanaStorage by itself does not do.
    ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(doc.reported.empty());
    EXPECT_TRUE(ui.Messages().empty()) << ui.Messages()[0].text;

    CLessonDoc back;
    ASSERT_TRUE(back.OnOpenDocument(path.c_str()));
    ASSERT_EQ(1, back.GetBookmarkCount());
    EXPECT_EQ("where the vowel changes", std::string(back.GetBookmark(id)));
    EXPECT_EQ("mind the thumb keys", std::string(back.GetRawTranInfo(2).GetComment()));
    // This comment was not touched in the edited document. Finding it next to the new one shows
    // that the save writes the whole set and not just the changed record.
    EXPECT_EQ("watch the vowel", std::string(back.GetRawTranInfo(1).GetComment()));
    const BYTE nBackFont = back.GetParaProp(0).GetFontID();
    EXPECT_EQ(nFont, nBackFont);
    EXPECT_EQ("Courier New", std::string(back.GetFont(nBackFont).GetFaceName()));
    EXPECT_EQ(2, back.GetNumPages());
    EXPECT_EQ(StenoText(doc), StenoText(back));
    // Still a lesson: a plain transcript reader finds the course notice.
    CStoreDoc plain;
    ASSERT_EQ(1, plain.OpenRegularStorage(path.c_str()));
    EXPECT_EQ(0, plain.GetNumStrokes());

    // A save that fails leaves the lesson on disk byte for byte, and the document changed.
    const std::string before = tesstest::ReadFile(path);
    back.AddBookmark("second", CTime32(1700000002));
    back.SetModifiedFlag(TRUE);
    // The same unusable stream name as in the failed-save test, this time reached through
    // OnSaveDocument, which must return FALSE and keep the modified flag.
    back.m_CourseStreamNames[static_cast<int>(CCorvanaDoc::CourseStreamDocTranInfoComments) - CTranscriptDoc::NumStreams] =
        "no/such:name";
    EXPECT_FALSE(back.OnSaveDocument(path.c_str()));
    EXPECT_TRUE(back.IsModified());
    EXPECT_EQ(before, tesstest::ReadFile(path));
    // Other extensions still go to the transcript's own save.
    ASSERT_TRUE(doc.OnSaveDocument((dir + "/lesson.trn").c_str()));
    CStoreDoc trn;
    ASSERT_EQ(1, trn.OpenRegularStorage((dir + "/lesson.trn").c_str()));
    EXPECT_EQ(2, trn.GetNumPages());
}

using HostileLessons = Lessons;

TEST_F(HostileLessons, CountsInTheCourseStreams)
{
    const std::string path = dir + "/lesson.cvx";
    CLessonDoc doc;
    Fill(doc);
    ASSERT_EQ(1, doc.SaveCorvanaStorage(path.c_str(), 220, 220));
    // The streams of the good file are read once; each case then patches a copy of one of them.
    const std::map<std::string, Bytes> streams = Streams(path);

    // Each count of each course stream made huge, or negative: refused or empty, never sized
    // from the file.
    struct Case
    {
        const char* stream;
        size_t offset;  // of the count
    } cases[] = {
        {"CorvanaPageInfo2", 8},  {"CorvanaStenoInfo2", 0},          {"CorvanaRawStenoInfo2", 0},
        {"CorvanaExtendedDocTranInfo", 0}, {"CorvanaDocTranInfoComments", 0}, {"CorvanaDocTranInfoComments", 4},
    };
    for (const Case& c : cases)
        for (uint32_t value : {0x7FFFFFFFu, 0xFFFFFFFFu, 0x00100000u})
        {
            SCOPED_TRACE(std::string(c.stream) + " " + std::to_string(value));
            Bytes b = streams.at(c.stream);
            ASSERT_GE(b.size(), c.offset + 4);
            // Writes the value low byte first: 0x00100000 becomes the bytes 00 00 10 00.
            for (int i = 0; i < 4; ++i)
                b[c.offset + static_cast<size_t>(i)] = static_cast<BYTE>(value >> (8 * i));
            const std::string bad = dir + "/bad.cvx";
            // Every case starts from a fresh copy of the good lesson, so damage does not add up
            // from one case to the next.
            tesstest::WriteFile(bad, tesstest::ReadFile(path));
            Rewrite(bad, [&](IStorage* stg) { PutStream(stg, c.stream, b); });
            CLessonDoc back;
            // The result is left out on purpose of the checks: the open may refuse the file or
            // skip the bad part. What counts is that no track grows beyond the 2 pages, 3 strokes
            // and 4 raw records that were saved.
            back.OpenCorvanaStorage(bad.c_str());
            EXPECT_LE(back.GetNumPages(), 2);
            EXPECT_LE(back.GetNumStrokes(), 3);
            EXPECT_LE(back.GetNumRawStrokes(), 4);
        }
}

TEST_F(Lessons, OpenThroughTheFramework)
{
    const std::string path = dir + "/lesson.cvx";
    {
        CLessonDoc doc;
        Fill(doc);
        ASSERT_EQ(1, doc.SaveCorvanaStorage(path.c_str(), 220, 220));
    }
    CLessonDoc doc;
    doc.SetPathName("/earlier/lesson.cvx", FALSE);
    CHintRecorder view;
    doc.AddView(&view);

    // Shown by another window: refused with the file's name, nothing emptied.
    CWindows windows;
    // The title begins with the file's name, which is how the open recognises that another window
    // shows the lesson.
    windows.windows = {{"lesson.cvx - Tessaly Translator/Editor", FALSE}};
    {
        CDesktopWindowScope scope(&windows);
        // One empty page gives the document something to lose, so a refused open that had already
        // emptied it would be noticed.
        doc.m_Pages.Add(CTessPage());
        EXPECT_FALSE(doc.OnOpenDocument(path.c_str()));
        ASSERT_EQ(1u, ui.Messages().size());
        EXPECT_EQ("'lesson.cvx' is already open", std::string(ui.Messages()[0].text));
        EXPECT_EQ(1, doc.GetNumPages());

        // A bare name is reported as "File".
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        // The working directory belongs to the whole process. It is put back before the result is
        // checked, so that a wrong result cannot leave later tests in the wrong folder.
        ASSERT_EQ(0, chdir(dir.c_str()));
        const BOOL bBare = doc.OnOpenDocument("lesson.cvx");
        ASSERT_EQ(0, chdir(cwd));
        EXPECT_FALSE(bBare);
        ASSERT_EQ(2u, ui.Messages().size());
        EXPECT_EQ("File is already open", std::string(ui.Messages()[1].text));
    }
    // Neither of the two refused opens may tell the views to reload. The window scope has ended by
    // now, so the same path can be opened next.
    EXPECT_TRUE(view.hints.empty());

    // Opened: the path taken, not modified, one reload hint, the lock free again.
    ASSERT_TRUE(doc.OnOpenDocument(path.c_str()));
    EXPECT_EQ(path, std::string(doc.GetPathName()));
    EXPECT_FALSE(doc.IsModified());
    ASSERT_EQ(1u, view.hints.size());
    EXPECT_EQ(CTranscriptDoc::HintReloaded, view.hints[0].hint);
    EXPECT_EQ(2, doc.GetNumPages());
    EXPECT_EQ("watch the vowel", std::string(doc.GetRawTranInfo(1).GetComment()));
    EXPECT_TRUE(doc.TryLock());
    doc.Unlock();

    // A lesson whose pages cannot be read: 0, one message, and the open lesson as it was (its
    // pages, its path, not modified), no hint.
    const std::string broken = dir + "/broken.cvx";
    tesstest::WriteFile(broken, tesstest::ReadFile(path));
    Rewrite(broken, [](IStorage* stg) {
        stg->DestroyElement("CorvanaPageInfo2");
        stg->DestroyElement("CorvanaPageInfo");
    });
    view.hints.clear();
    ui.Clear();
    EXPECT_FALSE(doc.OnOpenDocument(broken.c_str()));
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(path, std::string(doc.GetPathName()));
    EXPECT_EQ(2, doc.GetNumPages());
    ASSERT_EQ(1u, ui.Messages().size());
    EXPECT_EQ(0u, std::string(ui.Messages()[0].text).find("This lesson file is damaged or is not a lesson"));
    EXPECT_TRUE(view.hints.empty());
    EXPECT_TRUE(doc.TryLock());
    doc.Unlock();
    // The view goes out of scope before the document does, so it has to be detached first.
    doc.RemoveView(&view);
}

namespace
{

// Forty damaged copies of a lesson: truncations, random bytes, header fields, bit flips and huge
// counts in the streams. mustFail is false where the damage may land on bytes no reader uses.
struct Damaged
{
    std::string name;
    Bytes bytes;
    bool mustFail;
};

// Makes 8 truncations, 4 random files, 10 header changes, 8 bit flips and 10 bad counts, 40 in
// all. The file at scratch is overwritten for each bad count and has no meaning afterwards.
std::vector<Damaged> DamagedLessons(const std::string& good, const std::string& scratch)
{
    const Bytes ok = FileBytes(good);
    std::vector<Damaged> out;
    // Length 7 stops inside the eight-byte signature, and 511 and 512 lie on either side of the
    // end of a 512-byte compound file header. The last length drops a single byte from the end.
    for (size_t n : {size_t(0), size_t(7), size_t(100), size_t(511), size_t(512), size_t(1000), ok.size() / 2,
                     ok.size() - 1})
        out.push_back({"truncated to " + std::to_string(n), Bytes(ok.begin(), ok.begin() + static_cast<long>(n)),
                       true});
    // A fixed seed gives the same damage on every run, so a failing case can be repeated by name.
    // The low eight bits of each number are dropped because they repeat after short cycles in this
    // kind of generator.
    uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    for (int i = 0; i < 4; ++i)
    {
        Bytes b(ok.size());
        for (BYTE& c : b)
            c = static_cast<BYTE>(next());
        // Copies 2 and 3 keep the first eight bytes of the good file, so they get past a check of
        // the signature and reach the code that reads the header.
        if (i >= 2)  // a signature, then noise
            std::copy(ok.begin(), ok.begin() + 8, b.begin());
        out.push_back({"random bytes " + std::to_string(i), b, true});
    }
    const struct
    {
        size_t offset, width;
        uint32_t value;
    } fields[] = {{0x1C, 2, 0xFEFF},      {0x1E, 2, 0x0030},     {0x20, 2, 0x0010},     {0x2C, 4, 0x7FFFFFF0},
                  {0x30, 4, 0x7FFFFFF0}, {0x3C, 4, 0x00FFFFF0}, {0x40, 4, 0x7FFFFFF0}, {0x44, 4, 0x00FFFFF0},
                  {0x48, 4, 0x7FFFFFF0}, {0x4C, 4, 0x7FFFFFF0}};
    for (const auto& f : fields)
    {
        Bytes b = ok;
        // Writes exactly width bytes, the low one first, so that a two-byte change leaves the
        // neighbouring field as it was.
        for (size_t i = 0; i < f.width; ++i)
            b[f.offset + i] = static_cast<BYTE>(f.value >> (8 * i));
        out.push_back({"header field at " + std::to_string(f.offset), b, false});
    }
    for (int i = 0; i < 8; ++i)
    {
        Bytes b = ok;
        const size_t at = next() % b.size();
        // The shift is 0 to 7, so the mask has exactly one bit set, and the exclusive or is
        // certain to change the byte.
        b[at] ^= static_cast<BYTE>(1u << (next() % 8));
        out.push_back({"bit flip at " + std::to_string(at), b, false});
    }
    const std::map<std::string, Bytes> streams = Streams(good);
    const struct
    {
        const char* stream;
        size_t offset;
        uint32_t value;
    } counts[] = {
        {"CorvanaPageInfo2", 8, 0x7FFFFFFF},          {"CorvanaStenoInfo2", 0, 0x7FFFFFFF},
        {"CorvanaRawStenoInfo2", 0, 0x7FFFFFFF},      {"CorvanaExtendedDocTranInfo", 0, 0x7FFFFFFF},
        {"CorvanaDocTranInfoComments", 0, 0x7FFFFFFF}, {"CorvanaDocTranInfoComments", 4, 0x7FFFFFFF},
        {"CorvanaPageInfo2", 8, 0x00100000},          {"CorvanaStenoInfo2", 0, 0x00100000},
        {"CorvanaRawStenoInfo2", 0, 0x00100000},      {"CorvanaDocTranInfoComments", 0, 0x00100000},
    };
    // These copies are rebuilt through the storage layer, so the container itself stays valid and
    // just the count inside the stream is wrong. The reader of the lesson has to notice it, hence
    // mustFail is true.
    for (const auto& c : counts)
    {
        Bytes b = streams.at(c.stream);
        for (int i = 0; i < 4; ++i)
            b[c.offset + static_cast<size_t>(i)] = static_cast<BYTE>(c.value >> (8 * i));
        tesstest::WriteFile(scratch, tesstest::ReadFile(good));
        Rewrite(scratch, [&](IStorage* stg) { PutStream(stg, c.stream, b); });
        out.push_back({std::string("count ") + std::to_string(c.value) + " in " + c.stream + " at " +
                           std::to_string(c.offset),
                       FileBytes(scratch), true});
    }
    return out;
}

}  // namespace

TEST_F(HostileLessons, EachDamagedLessonIsToldOnceAndChangesNothing)
{
    const std::string good = dir + "/good.cvx";
    {
        CLessonDoc doc;
        Fill(doc);
        ASSERT_EQ(1, doc.SaveCorvanaStorage(good.c_str(), 220, 220));
    }
    const std::vector<Damaged> damaged = DamagedLessons(good, dir + "/scratch.cvx");
    // Stops the test when a case is added to or dropped from the list, because the limit on
    // refusals further down is chosen for 40.
    ASSERT_EQ(40u, damaged.size());
    CLessonDoc doc;
    // One document stays open through all the cases, so anything that a refused open changed would
    // also show in the rounds that follow.
    ASSERT_TRUE(doc.OnOpenDocument(good.c_str()));
    int refused = 0;
    for (const Damaged& d : damaged)
    {
        SCOPED_TRACE(d.name);
        const std::string path = dir + "/damaged.cvx";
        WriteFile(path, d.bytes);
        ui.Clear();
        doc.reported.clear();
        const BOOL bOpened = doc.OnOpenDocument(path.c_str());
        // Checked whether or not the file was accepted: opening must not write to it.
        EXPECT_EQ(d.bytes, FileBytes(path)) << "the file is unchanged";
        EXPECT_TRUE(doc.reported.empty());
        if (bOpened)
        {
            // Accepting a file is fine where the damage may have hit bytes that do not matter. The
            // good lesson is then opened again, so that the next round starts from the state the
            // checks below expect.
            EXPECT_FALSE(d.mustFail);
            EXPECT_TRUE(ui.Messages().empty());
            ASSERT_TRUE(doc.OnOpenDocument(good.c_str()));
            continue;
        }
        ++refused;
        ASSERT_EQ(1u, ui.Messages().size());
        const std::string text = ui.Messages()[0].text.GetString();
        // rfind with position 0 tests for a beginning without searching the rest of the text. The
        // second wording is allowed because a damaged size can make a file look too large.
        EXPECT_TRUE(text.rfind("This lesson file is damaged or is not a lesson", 0) == 0 ||
                    text.rfind("This lesson file is too large to open.", 0) == 0)
            << text;
        // The lesson that was open stays as it was.
        EXPECT_EQ(good, std::string(doc.GetPathName()));
        EXPECT_FALSE(doc.IsModified());
        EXPECT_EQ(2, doc.GetNumPages());
        EXPECT_EQ("watch the vowel", std::string(doc.GetRawTranInfo(1).GetComment()));
    }
    // The truncated, random and bad-count copies make 22 that must fail. Reaching 30 therefore
    // also takes at least 8 of the 18 header changes and bit flips.
    EXPECT_GE(refused, 30);
    std::printf("%d of %zu damaged lessons refused\n", refused, damaged.size());
}

TEST_F(HostileLessons, ACompoundFileTooLargeToOpenSaysSo)
{
    // More directory entries than a file of the suite holds.
    const std::string path = dir + "/crowded.cvx";
    IStorage* stg = nullptr;
    // In transacted mode the new streams are collected in the storage and go to the file at
    // Commit, so that is the call that decides whether so many entries can be written.
    ASSERT_EQ(S_OK, StgCreateDocfile(path.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_TRANSACTED,
                                     0, &stg));
    for (int i = 0; i < 9000; ++i)
    {
        IStream* s = nullptr;
        ASSERT_EQ(S_OK, stg->CreateStream(("s" + std::to_string(i)).c_str(),
                                          STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_WRITE, 0, 0, &s));
        // Released at once and left empty: each stream is there for the directory entry it takes
        // up, not for its contents.
        s->Release();
    }
    const HRESULT hr = stg->Commit(STGC_DEFAULT);
    // Released before the result is looked at, so the storage is freed on the skip path too and
    // exclusive access has ended when the document opens the file.
    stg->Release();
    if (FAILED(hr))
        GTEST_SKIP() << "the writer refuses so many entries";
    CLessonDoc doc;
    Fill(doc);
    EXPECT_FALSE(doc.OnOpenDocument(path.c_str()));
    ASSERT_EQ(1u, ui.Messages().size());
    const std::string text = ui.Messages()[0].text.GetString();
    EXPECT_EQ(0u, text.find("This lesson file is too large to open.")) << text;
    EXPECT_NE(std::string::npos, text.find("more entries")) << text;
    EXPECT_EQ(2, doc.GetNumPages());
}

// The transcript's own open keeps the same rule for its compound files.
TEST_F(HostileLessons, ATranscriptThatDoesNotReadLeavesTheOpenOneAsItWas)
{
    const std::string good = dir + "/job.trn";
    {
        // A lesson document serves here just to write an ordinary transcript of two pages. The
        // block ends its life before the file is opened again.
        CLessonDoc doc;
        Fill(doc);
        ASSERT_EQ(1, doc.SaveRegularStorage(good.c_str(), false, CTranscriptDoc::enSaveNormal, nullptr, nullptr));
    }
    // The plain transcript class, so its own open is tested and not the lesson's. It is on the
    // stack as well, and auto-delete is switched off by hand.
    CTranscriptDoc doc;
    doc.m_bAutoDelete = FALSE;
    ASSERT_TRUE(doc.OnOpenDocument(good.c_str()));
    ASSERT_EQ(2, doc.GetNumPages());
    const Bytes whole = FileBytes(good);
    const std::string bad = dir + "/cut.trn";
    // Half the file keeps the signature and the header but loses later sectors, so the failure
    // comes while the contents are read, not at a first look.
    WriteFile(bad, Bytes(whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2)));
    ui.Clear();
    EXPECT_FALSE(doc.OnOpenDocument(bad.c_str()));
    ASSERT_EQ(1u, ui.Messages().size());
    EXPECT_EQ(0u, std::string(ui.Messages()[0].text).find("This transcript file is damaged or could not be read"))
        << ui.Messages()[0].text;
    EXPECT_EQ(2, doc.GetNumPages());
    EXPECT_FALSE(doc.IsModified());
}
