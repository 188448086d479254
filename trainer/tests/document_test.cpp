// The trainer document's practice strokes: the list operations, marking done, and the two files
// the student saves them as (".stn" records and RTF steno groups), read back from disk.
#include "HalvetteDoc.h"

#include "afx/file.h"
#include "afxwin.h"
#include "files/RtfStenoClient.h"
#include "rtf/RtfParser.h"
#include "settings/TessalyData.h"
#include "tess_test.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Text goes in as typed and reads back with a hyphen where the code expects one: "TKOG" comes out
// of GetStrCompressed as "TKO-G", while "STPH" comes back unchanged. Comparisons therefore use the
// compressed spelling, not the one passed here.
CStroke Stroke(const char* text, LONG time, UINT elapsed = 0)
{
    CStroke s;
    CString t(text);
    s.SetString(t, 0);
    s.SetTimeStamp(CTime32(time));
    s.SetElapsed(elapsed);
    return s;
}

class CTestDoc : public CHalvetteDoc
{
public:
    // The document is a plain member of the fixture. An MFC document with this flag set closes and
    // deletes itself when its last view is removed, which would free memory that was never
    // allocated on its own.
    CTestDoc() { m_bAutoDelete = FALSE; }
};

struct PracticeDoc : ::testing::Test
{
    // Declaration order matters: ui is built before the scope that holds its address, and
    // destruction runs in reverse, so the document goes first, then the scope, then ui.
    CScriptedUI ui;
    CUIScope scope{&ui};
    std::string dir = tesstest::NewDir("practice");
    CTestDoc doc;
    // Returns a temporary string, so its c_str() may be passed straight into a call but must not
    // be kept beyond that statement.
    std::string Path(const char* name) const { return dir + "/" + name; }
    // The gaps between the times differ (1 and 2 seconds), as do the elapsed values, so a swapped
    // or repeated stroke shows up in the checks.
    void AddThree()
    {
        doc.AddPracticeStroke(Stroke("KAT", 1700000000, 0));
        doc.AddPracticeStroke(Stroke("TKOG", 1700000001, 350));
        doc.AddPracticeStroke(Stroke("-FRLG", 1700000003, 1200));
    }
};

TEST_F(PracticeDoc, StrokesAreKeptInOrderWithTheirStates)
{
    AddThree();
    ASSERT_EQ(doc.GetPracticeStrokeCount(), 3);
    EXPECT_EQ(doc.GetPracticeStroke(1).GetStrCompressed(0), CString("TKO-G"));
    EXPECT_EQ(static_cast<LONG>(doc.GetPracticeStrokeTime(2)), 1700000003);
    const CDocTranInfo info = doc.GetPracticeTranInfo(0);
    EXPECT_EQ(static_cast<int>(info.GetState()), CHalvetteDoc::PracticeWritten);
    EXPECT_EQ(info.GetTranFlags().GetSigned(), 0);
    EXPECT_EQ(static_cast<LONG>(info.GetMediaSyncTimeStamp()), 1700000000);
    // Here -1 is the answer for a stroke without a link; a bad index throws instead.
    EXPECT_EQ(doc.GetPracticeStenoLink(0), -1);

    // One stroke is set to pause first, to show that marking done changes the written strokes on
    // both sides of it and leaves the pause alone.
    doc.SetPracticeStrokeState(1, CHalvetteDoc::PracticePause);
    doc.MarkPracticeStrokesDone();
    EXPECT_EQ(doc.GetPracticeStrokeState(0), CHalvetteDoc::PracticeDone);
    EXPECT_EQ(doc.GetPracticeStrokeState(1), CHalvetteDoc::PracticePause);
    EXPECT_EQ(doc.GetPracticeStrokeState(2), CHalvetteDoc::PracticeDone);

    // Appending comes first, while 3 is still the count. The list then runs STPH, KAT, TKOG,
    // -FRLG, STPH; removing index 0 brings KAT to the front and the appended STPH to index 3.
    CDocTranInfo inserted(Stroke("STPH", 1700000009), CTranFlags(0));
    doc.InsertPracticeStroke(3, inserted);  // the count appends
    doc.InsertPracticeStroke(0, inserted);
    EXPECT_EQ(doc.GetPracticeStrokeCount(), 5);
    doc.RemovePracticeStroke(0);
    EXPECT_EQ(doc.GetPracticeStroke(0).GetStrCompressed(0), CString("KA-T"));
    EXPECT_EQ(doc.GetPracticeStroke(3).GetStrCompressed(0), CString("STPH"));
    doc.ClearPracticeStrokes();
    EXPECT_EQ(doc.GetPracticeStrokeCount(), 0);
    EXPECT_EQ(doc.GetMediaExtension(), CString(".wav"));
}

// Records the hints a document sends its views.
class CHintProbe : public CView
{
public:
    std::vector<LPARAM> hints;
    void OnUpdate(CView*, LPARAM lHint, CObject*) override { hints.push_back(lHint); }
    // OnDraw is pure virtual in CView, so the probe needs a body to be instantiated.
    void OnDraw(CDC*) override {}
};

TEST_F(PracticeDoc, AddingTellsTheViewsAndMarkingDoesNot)
{
    CHintProbe probe;
    doc.AddView(&probe);
    doc.AddPracticeStroke(Stroke("KAT", 1700000000));
    doc.MarkPracticeStrokesDone();
    doc.SetPracticeStrokeState(0, CHalvetteDoc::PracticeWritten);
    // Comparing the whole vector checks the number of hints as well as their value: one add gives
    // one hint, and a second from either state change would fail here.
    EXPECT_EQ(probe.hints, (std::vector<LPARAM>{CHalvetteDoc::HintPracticeStrokeAdded}));
    // The lock is free again after each change.
    EXPECT_TRUE(doc.TryLock());
    doc.Unlock();
    // The probe is a local and dies before the fixture's document, so it is detached first.
    doc.RemoveView(&probe);
}

TEST_F(PracticeDoc, OutOfRangeIndexes)
{
    // With three strokes the valid indexes are 0 to 2. Insertion also accepts 3, the append
    // position, which is why its bad index below is 5.
    AddThree();
    // The two readers answer empty values; the others raise the invalid-argument exception.
    EXPECT_TRUE(doc.GetPracticeStroke(-1).IsEmpty());
    EXPECT_EQ(static_cast<LONG>(doc.GetPracticeStroke(3).GetTimeStamp()), 0);
    EXPECT_EQ(static_cast<LONG>(doc.GetPracticeStrokeTime(7)), 0);
    EXPECT_THROW(doc.GetPracticeStrokeState(-1), CInvalidArgException);
    EXPECT_THROW(doc.SetPracticeStrokeState(3, 1), CInvalidArgException);
    EXPECT_THROW(doc.GetPracticeTranInfo(3), CInvalidArgException);
    EXPECT_THROW(doc.GetPracticeStenoLink(-1), CInvalidArgException);
    EXPECT_THROW(doc.InsertPracticeStroke(5, CDocTranInfo()), CInvalidArgException);
    EXPECT_THROW(doc.RemovePracticeStroke(3), CInvalidArgException);
    // The refused insert and remove must leave the list as it was.
    EXPECT_EQ(doc.GetPracticeStrokeCount(), 3);
}

// Cuts the file into 8-byte records. A shorter tail is silently dropped, so callers check the file
// size themselves.
std::vector<CStroke> ReadStn(const std::string& bytes)
{
    std::vector<CStroke> out;
    for (size_t at = 0; at + 8 <= bytes.size(); at += 8) {
        CStroke s;
        CMemFile file;
        file.Write(bytes.data() + at, 8);
        // Writing leaves the position at the end; without the rewind the read would find no bytes.
        file.SeekToBegin();
        EXPECT_EQ(s.ReadStn(&file), 8u);
        out.push_back(s);
    }
    return out;
}

// The checks here are EXPECT because ASSERT needs a function returning void. A failed open
// therefore still runs on, and the caller's stroke count stops the test.
CSteno ReadRtf(const std::string& path)
{
    CSteno steno;
    CRtfStenoClient client(&steno, 0);
    CFile file;
    EXPECT_TRUE(file.Open(path.c_str(), CFile::modeRead));
    CRtfParser parser(file, &client);
    EXPECT_EQ(parser.Run(false), 0);
    return steno;
}

TEST_F(PracticeDoc, SavedFilesReadBackEqual)
{
    AddThree();
    doc.SetPracticeStrokeState(2, CHalvetteDoc::PracticePause);

    ASSERT_TRUE(doc.WriteStenoFile(Path("strokes.stn").c_str()));
    const std::string stn = tesstest::ReadFile(Path("strokes.stn"));
    // Stops the test on a wrong size, since the loop below indexes three records without checking.
    ASSERT_EQ(stn.size(), 3u * 8u);
    const std::vector<CStroke> back = ReadStn(stn);
    for (int i = 0; i < 3; ++i) {
        // Every record carries the student flag, the pause stroke's too.
        EXPECT_EQ(back[i].GetUINT(), doc.GetPracticeStroke(i).GetUINT() | 0x01000000u) << i;
        EXPECT_EQ(back[i].GetTimeStamp(), doc.GetPracticeStrokeTime(i)) << i;
    }

    ASSERT_TRUE(doc.WriteRtfSteno(Path("strokes.rtf").c_str()));
    const std::string rtf = tesstest::ReadFile(Path("strokes.rtf"));
    // The groups only: no RTF header and no closing brace of a document.
    EXPECT_EQ(rtf.rfind("{\\*\\cxs KA-T}", 0), 0u) << rtf;
    EXPECT_EQ(rtf.find("\\rtf"), std::string::npos);
    const CSteno steno = ReadRtf(Path("strokes.rtf"));
    ASSERT_EQ(steno.GetStrokeCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(const_cast<CSteno&>(steno)[i].GetUINT(), doc.GetPracticeStroke(i).GetUINT()) << i;
}

// dialogExt governs the dialog's texts and default extension, while chosen governs the bytes:
// "stn" with "c.RTF" shows the Tessaly dialog but writes RTF groups.
struct SaveCase
{
    const char* dialogExt;   // what the command asks for
    const char* chosen;      // the name the user picks
    const char* title;       // the dialog's title
    const char* filter;
    bool rtfWritten;         // the file holds RTF groups (else 8-byte records)
};

TEST_F(PracticeDoc, SaveDialogAndTheFormatOfTheChosenName)
{
    AddThree();
    doc.SetTitle("Lesson 4.cvx");
    const SaveCase cases[] = {
        {"rtf", "a.rtf", "Save As RTF Steno File", "RTF Steno Files (*.rtf)|*.rtf||", true},
        {"stn", "b.stn", "Save As Tessaly Steno File", "Tessaly Steno Files (*.stn)|*.stn||", false},
        // The written format follows the chosen extension, ignoring case.
        {"stn", "c.RTF", "Save As Tessaly Steno File", "Tessaly Steno Files (*.stn)|*.stn||", true},
        {"rtf", "d.stn", "Save As RTF Steno File", "RTF Steno Files (*.rtf)|*.rtf||", false},
    };
    for (const SaveCase& c : cases) {
        // Drops the previous case's request, so that exactly one is expected and index 0 belongs
        // to this case.
        ui.Clear();
        // The answer must be queued before the save; with none queued the dialog counts as
        // cancelled.
        ui.QueueFile(CString(Path(c.chosen).c_str()));
        EXPECT_TRUE(doc.SavePracticeStrokes(c.dialogExt)) << c.chosen;
        ASSERT_EQ(ui.FileRequests().size(), 1u);
        const CFileDialogRequest req = ui.FileRequests()[0];
        EXPECT_FALSE(req.bOpen);
        EXPECT_EQ(req.strTitle, CString(c.title));
        EXPECT_EQ(req.strFilter, CString(c.filter));
        EXPECT_EQ(req.strFileName, CString("Lesson 4"));
        EXPECT_EQ(req.strDefExt, CString(c.dialogExt));
        EXPECT_EQ(req.strInitialDir, CTessalyData(0x2001F).GetTranscriptDir());
        const std::string bytes = tesstest::ReadFile(Path(c.chosen));
        // rfind from position 0 can match only at the very start of the file.
        EXPECT_EQ(bytes.rfind("{\\*\\cxs", 0) == 0, c.rtfWritten) << c.chosen;
        if (!c.rtfWritten) {
            // Three strokes of 8 bytes; saving does not empty the list, so later cases write the
            // same number.
            EXPECT_EQ(bytes.size(), 24u) << c.chosen;
        }
        EXPECT_TRUE(ui.Messages().empty()) << c.chosen;
    }
}

TEST_F(PracticeDoc, TitleWithoutExtensionCancelAndEmptyList)
{
    doc.SetTitle("Warm up");
    // Cancelled: nothing written, nothing said.
    EXPECT_FALSE(doc.SavePracticeStrokes("stn"));
    ASSERT_EQ(ui.FileRequests().size(), 1u);
    EXPECT_EQ(ui.FileRequests()[0].strFileName, CString("Warm up"));
    EXPECT_TRUE(ui.Messages().empty());
    // No strokes: an empty file, and success.
    ui.QueueFile(CString(Path("empty.stn").c_str()));
    EXPECT_TRUE(doc.SavePracticeStrokes("stn"));
    // stat proves that the file exists, which reading back empty contents would not.
    struct stat st;
    ASSERT_EQ(stat(Path("empty.stn").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 0);
}

TEST_F(PracticeDoc, AFailedWriteSaysSoAndKeepsTheStrokesAndTheOldFile)
{
    AddThree();
    tesstest::WriteFile(Path("old.stn"), "previous");
    struct Case
    {
        // Owns its text because the path is built at run time; a pointer into Path's temporary
        // would dangle.
        std::string path;
        const char* ext;
        const char* message;
    } cases[] = {
        {Path("missing/folder/x.rtf"), "rtf", "Error saving the user outlines as a RTF file."},
        {Path("missing/folder/x.stn"), "stn", "Error saving the user outlines as a Tessaly steno file."},
    };
    // The folder missing/folder is never created, so opening either file for writing fails.
    for (const Case& c : cases) {
        ui.Clear();
        ui.QueueFile(CString(c.path.c_str()));
        EXPECT_FALSE(doc.SavePracticeStrokes(c.ext));
        EXPECT_EQ(ui.LastMessage(), CString(c.message));
        EXPECT_EQ(doc.GetPracticeStrokeCount(), 3);
    }
    EXPECT_EQ(tesstest::ReadFile(Path("old.stn")), "previous");
}

}  // namespace
