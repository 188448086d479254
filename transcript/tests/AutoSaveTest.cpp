// The auto-save and the emergency copy: where they write, what they leave of the document's
// state, and how they fail.
#include "PageImageFixture.h"
#include "StorageFixture.h"

#include "afx/path.h"
#include "afx/ui_service.h"
#include "settings/TessalyData.h"
#include "ui/fontmetrics.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>

namespace fs = std::filesystem;

namespace
{

// A document with a line of text, a transcripts folder of its own and the messages it shows.
struct AutoSave : ::testing::Test
{
    CScriptedUI ui;
    // Holds the address of ui, so it is declared after it; members are destroyed in reverse order,
    // and the scope ends while ui still exists.
    CUIScope scope{&ui};
    std::string transcripts = tesstest::NewDir("autosave-transcripts");
    std::string dir = tesstest::NewDir("autosave-jobs");
    CStoreDoc doc;

    // The transcripts folder is read from the settings, so it is stored there before a test saves
    // anything. The text is what FirstLine is expected to find in a saved file.
    void SetUp() override
    {
        CTessalyData data(KEY_READ | KEY_WRITE);
        data.SetTranscriptDir(transcripts.c_str());
        Fill(doc, "Q. Where were you?");
    }
    // Static and given its document, so that a test can fill a document of another class in the
    // same way. The text becomes one page of one line in style 1.
    static void Fill(CStoreDoc& d, const char* text)
    {
        d.AddDefaultFont();
        d.AddParaStyles();
        d.SetPages({{{text, 1}}});
    }
    // The first line of the transcript file at path, or "" when it does not open.
    static std::string FirstLine(const std::string& path)
    {
        // Opening the file in a fresh document proves that it parses and holds the text, which a
        // look at its size or existence would not.
        CStoreDoc other;
        if (!other.OpenRegularStorage(path.c_str()) || other.GetNumPages() == 0)
            return "";
        return Describe(other.m_Pages[0].GetLine(0));
    }
    static std::vector<std::string> Names(const std::string& folder)
    {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(folder))
            out.push_back(e.path().filename().string());
        // Directory iteration has no fixed order, so the names are sorted before they are
        // compared. Tests compare the whole list, which also shows that no temporary file was left
        // in the folder.
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(AutoSave, PathNameComesFromTheDocumentsPathOrTheTranscriptsFolder)
{
    // The settings folder comes back with a backslash added, while a folder cut from the
    // document's path keeps its forward slash.
    const std::string t = transcripts + "\\";
    const struct
    {
        std::string path;
        std::string folder, name, ext;
    } cases[] = {
        {"", t, "AutoSaveUntitled", ".trn"},
        {dir + "/smith.trn", dir + "/", "smith", ".trn"},
        {dir + "/smith.rtf", dir + "/", "smith", ".rtf"},
        // No file name extension: the name is lost, the extension holds the folder's dot.
        {dir + "/my.jobs/smith", dir + "/my.jobs/", "AutoSaveUntitled", ".jobs/smith"},
        // A folder on a volume that is gone, or a drive path: the transcripts folder, own name.
        {"/no-such-volume/jobs/smith.trn", t, "smith", ".trn"},
        {"C:\\jobs\\smith.trn", t, "smith", ".trn"},
        {"smith.trn", t, "AutoSaveUntitled", ".trn"},
    };
    for (const auto& c : cases)
    {
        doc.SetPathName(c.path.c_str(), FALSE);
        CString folder, name, ext;
        doc.GetAutoSavePathName(folder, name, ext);
        EXPECT_EQ(folder.GetString(), c.folder) << c.path;
        EXPECT_EQ(name.GetString(), c.name) << c.path;
        EXPECT_EQ(ext.GetString(), c.ext) << c.path;
    }
}

TEST_F(AutoSave, UntitledDocumentWritesItsOwnNameAndKeepsItsState)
{
    doc.SetTitle("Untitled");
    doc.SetModifiedFlag(TRUE);
    // 0 asks for messages, so the empty reported list below means that there was nothing to say,
    // not that it was held back.
    ASSERT_EQ(doc.DoAutoSaveDoc(0), 1);
    EXPECT_EQ(Names(transcripts), std::vector<std::string>{"AutoSaveUntitled.trn"});
    EXPECT_EQ(FirstLine(transcripts + "/AutoSaveUntitled.trn"), "Q. Where were you?");
    EXPECT_EQ(doc.GetPathName(), "");
    EXPECT_EQ(doc.GetTitle(), "Untitled");
    EXPECT_TRUE(doc.IsModified());
    // Still 1 after a good save: DoAutoSaveDoc does not clear the flag itself.
    EXPECT_EQ(doc.IsModifiedSinceAutoSave(), 1);
    EXPECT_EQ(doc.m_AutoSave.bInProgress, 0);
    EXPECT_TRUE(doc.reported.empty());
}

TEST_F(AutoSave, TitledDocumentIsWrittenOverItsOwnFile)
{
    const std::string path = dir + "/smith.trn";
    // Plain text that does not open as a transcript, so FirstLine would give "" if the save had
    // left the file alone.
    tesstest::WriteFile(path, "old");
    doc.SetPathName(path.c_str(), FALSE);
    doc.SetModifiedFlag(TRUE);
    doc.SetModifiedSinceAutoSave(0);
    ASSERT_EQ(doc.DoAutoSaveDoc(1), 1);
    EXPECT_EQ(FirstLine(path), "Q. Where were you?");
    EXPECT_EQ(doc.GetPathName(), path.c_str());
    EXPECT_EQ(doc.GetTitle(), "smith.trn");
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.IsModifiedSinceAutoSave(), 0) << "the host clears and reads this flag";
    EXPECT_EQ(Names(dir), std::vector<std::string>{"smith.trn"});
}

TEST_F(AutoSave, OtherFormatsAreReplacedWholeOrRefused)
{
    // A Summation file beside the transcript is replaced through a temporary file.
    const std::string sum = dir + "/smith.sum";
    tesstest::WriteFile(sum, "old");
    doc.SetPathName(sum.c_str(), FALSE);
    ASSERT_EQ(doc.DoAutoSaveDoc(0), 1);
    EXPECT_NE(tesstest::ReadFile(sum), "old");
    EXPECT_EQ(Names(dir), std::vector<std::string>{"smith.sum"});

    // A steno file is not written, and says so unless silent.
    const std::string stn = dir + "/smith.stn";
    tesstest::WriteFile(stn, "strokes");
    doc.SetPathName(stn.c_str(), FALSE);
    // The silent call goes first: the list is still empty after it, so the one entry found later
    // must come from the call with 0.
    EXPECT_EQ(doc.DoAutoSaveDoc(1), 0);
    EXPECT_TRUE(doc.reported.empty());
    EXPECT_EQ(doc.DoAutoSaveDoc(0), 0);
    EXPECT_EQ(doc.reported, std::vector<std::string>{"Unrecognized file type during auto save: .stn"});
    EXPECT_EQ(tesstest::ReadFile(stn), "strokes");
}

TEST_F(AutoSave, PageImageFollowsTheHeadersAndFootersFlag)
{
    CFixedFontMetricsSource metrics;
    CFontMetricsSourceScope metricsScope(&metrics);
    CPageImageDoc text;
    text.Style(2, 0, 0, 0);
    text.SetPages({{{"A.>At home.", 2}}});
    CTessString caption = MakeLine("CAPTION");
    caption.SetParagraph(1, 4);
    CTessStringGroup header;
    header.InsertLine(0, caption);
    text.SetHeaderID(CDocPosition(0, 0, 0), text.AddHeader(header));
    const std::string path = dir + "/job.txt";
    text.SetPathName(path.c_str(), FALSE);
    // The flag is tried on first and off second, over the same file. The second pass therefore
    // also shows that the first export's caption was replaced, not left behind.
    for (DWORD flag : {1u, 0u})
    {
        text.SetSaveHeadersFooters(flag);
        ASSERT_EQ(text.DoAutoSaveDoc(1), 1);
        const std::string written = tesstest::ReadFile(path);
        EXPECT_NE(written.find("At home."), std::string::npos);
        EXPECT_EQ(written.find("CAPTION") != std::string::npos, flag != 0);
    }
}

TEST_F(AutoSave, MissingFolderAndFailedSaveAreReportedUnlessSilent)
{
    fs::remove_all(transcripts);
    // Two failing calls, one of them silent, leave exactly one message, which names the folder
    // with its closing backslash.
    for (int silent : {1, 0})
        EXPECT_EQ(doc.DoAutoSaveDoc(silent), 0);
    EXPECT_EQ(doc.reported, std::vector<std::string>{"Can't auto save. The file path doesn't exist.\n" + transcripts +
                                                     "\\"});

    // A target the file system cannot replace (a folder in its place).
    doc.reported.clear();
    const std::string path = dir + "/smith.trn";
    // A folder named like the target keeps the path itself valid, so the save gets past the
    // missing-folder check and fails on the file.
    fs::create_directory(path);
    doc.SetPathName(path.c_str(), FALSE);
    doc.SetModifiedFlag(TRUE);
    EXPECT_EQ(doc.DoAutoSaveDoc(1), 0);
    EXPECT_TRUE(doc.reported.empty());
    EXPECT_EQ(doc.DoAutoSaveDoc(0), 0);
    ASSERT_FALSE(doc.reported.empty());
    EXPECT_EQ(doc.reported.back(), "There was an error auto saving the file.");
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.m_AutoSave.bInProgress, 0);
}

// A writer that fails in the middle of an export.
class CFailingSummationDoc : public CStoreDoc
{
public:
    void ArchiveSummation(CArchive&) override { AfxThrowArchiveException(CArchiveException::genericException); }
};

TEST_F(AutoSave, FailingWriterLeavesTheFileAndReleasesTheLock)
{
    CFailingSummationDoc failing;
    Fill(failing, "A. At home.");
    const std::string sum = dir + "/smith.sum";
    tesstest::WriteFile(sum, "old");
    failing.SetPathName(sum.c_str(), FALSE);
    // The exception leaves DoAutoSaveDoc and is not turned into a 0, so the lock and the progress
    // flag have to be released while the stack unwinds.
    EXPECT_THROW(failing.DoAutoSaveDoc(1), CArchiveException);
    EXPECT_EQ(tesstest::ReadFile(sum), "old");
    EXPECT_EQ(Names(dir), std::vector<std::string>{"smith.sum"});
    EXPECT_EQ(failing.m_AutoSave.bInProgress, 0);
    // Tried from a second thread because a recursive lock would let its own holder in again and
    // hide a leak. The thread that gets the lock gives it back itself.
    auto other = std::async(std::launch::async, [&] {
        const BOOL got = failing.TryLock();
        if (got)
            failing.Unlock();
        return got;
    });
    EXPECT_TRUE(other.get()) << "the document lock is free again";
}

TEST_F(AutoSave, EmergencySavesRotateTheRecoveryPair)
{
    const std::string path = dir + "/smith.trn";
    doc.SetPathName(path.c_str(), FALSE);
    doc.SetModifiedFlag(TRUE);
    // The copy goes to the transcripts folder even though the document has a path of its own, and
    // success clears the modified flag, unlike DoAutoSaveDoc.
    doc.DoUnrecoverableSave();
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(Names(transcripts), std::vector<std::string>{"AutoSaveRecover.trn"});

    // A new text tells the two generations apart: the second save turns the first .trn into the
    // .bak and writes this text to the .trn.
    doc.SetPages({{{"A. At home.", 2}}});
    doc.SetModifiedFlag(TRUE);
    doc.DoUnrecoverableSave();
    EXPECT_EQ(Names(transcripts), (std::vector<std::string>{"AutoSaveRecover.bak", "AutoSaveRecover.trn"}));
    EXPECT_EQ(FirstLine(transcripts + "/AutoSaveRecover.bak"), "Q. Where were you?");
    EXPECT_EQ(FirstLine(transcripts + "/AutoSaveRecover.trn"), "A. At home.");
    EXPECT_EQ(doc.GetPathName(), path.c_str()) << "the recovery file is a copy";
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(doc.reported.empty());
}

TEST_F(AutoSave, FailedEmergencySaveKeepsTheDocumentModified)
{
    fs::remove_all(transcripts);
    doc.SetModifiedFlag(TRUE);
    doc.DoUnrecoverableSave();
    ASSERT_FALSE(doc.reported.empty());
    EXPECT_EQ(doc.reported.back(), "Error Saving Backup of Transcript");
    EXPECT_TRUE(doc.IsModified()) << "closing still asks to save";
}

}  // namespace
