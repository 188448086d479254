// The save commands with a scripted file dialog: what each dialog proposes, which file each
// choice writes, and what the document keeps of its path, title and modified flag.
#include "PageImageFixture.h"
#include "StorageFixture.h"
#include "storage/DocDialogs.h"

#include "afx/clock.h"
#include "afx/profile.h"
#include "afx/ui_service.h"
#include "settings/TessalyData.h"
#include "ui/fontmetrics.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>

#include <sys/stat.h>

#include <filesystem>
#include <regex>

namespace fs = std::filesystem;

namespace
{

// Document under test that opens the protected version number and keeps each reported message as
// text in place of its base's reporting. Tests thus find a save's own errors in "reported", while
// prompts and file dialogs are recorded by the scripted UI, so a test has to look in the right one
// of the two.
class CSaveDoc : public CPageImageDoc
{
public:
    using CTranscriptDoc::m_nVersion;
    std::vector<std::string> reported;
    void ReportMessage(CString strText, int, int, int, int) override { reported.push_back(strText.GetString()); }
};

using Command = void (CTranscriptDoc::*)();

// PATH for the life of the object.
class CPathScope
{
public:
    explicit CPathScope(const char* pszPath)
    {
        // The old value is copied into a string before setenv runs, because setenv may change or
        // free the storage that getenv points to.
        if (const char* old = getenv("PATH"))
            m_old = old;
        setenv("PATH", pszPath, 1);
    }
    ~CPathScope() { setenv("PATH", m_old.c_str(), 1); }

private:
    std::string m_old;
};

// Each service is declared just before the scope that points to it, and all of them before the
// document. Members are destroyed in reverse order, so the document goes while the services are
// still installed, and each scope ends before the object it refers to. Keep that order when adding
// members.
struct SaveCommands : ::testing::Test
{
    CScriptedUI ui;
    CUIScope uiScope{&ui};
    // Thursday 5 March 2026, 14:07:30 UTC.
    CManualClock clock{1772719650};
    CClockScope clockScope{&clock};
    CFixedFontMetricsSource metrics;
    CFontMetricsSourceScope metricsScope{&metrics};
    // Two separate folders, so that a test can tell the configured transcript folder from the
    // folder in which the user chose a file.
    std::string transcripts = tesstest::NewDir("save-transcripts");
    std::string dir = tesstest::NewDir("save-jobs");
    CSaveDoc doc;
    CHintRecorder view;

    void SetUp() override
    {
        CTessalyData data(KEY_READ | KEY_WRITE);
        data.SetTranscriptDir(transcripts.c_str());
        // A null entry name deletes the whole "Document" section, as in MFC. Without this, an
        // "Ascii Path" or "DefaultName" written by an earlier test would change the folders and
        // names proposed here.
        AfxGetAppProfile()->WriteProfileString("Document", nullptr, nullptr);
        doc.Style(2, 0, 0, 0);
        doc.SetPages({{{"Q.>Where were you?", 2}, {"A.>At home.", 2}}});
        doc.SetTitle("Untitled");
        // Starts out modified, so a test can tell a save that clears the flag from an export that
        // leaves it.
        doc.SetModifiedFlag(TRUE);
        doc.AddView(&view);
    }
    // The view is declared after the document and so destroyed first; detaching it here keeps the
    // document from holding a pointer to a dead view.
    void TearDown() override { doc.RemoveView(&view); }

    // Gives the document a path without writing any file; FALSE keeps it off the recent file list.
    // The title follows from the path, so "smith.trn" in any folder gives the title "smith.trn".
    void Titled(const std::string& path)
    {
        doc.SetPathName(path.c_str(), FALSE);
        doc.SetModifiedFlag(TRUE);
    }
    // The default "(none)" tells an entry that was never written from one that holds a folder.
    std::string AsciiPath() { return AfxGetAppProfile()->GetProfileString("Document", "Ascii Path", "(none)").GetString(); }
    int SavedAsHints()
    {
        return static_cast<int>(std::count_if(view.hints.begin(), view.hints.end(),
                                              [](const auto& h) { return h.hint == CTranscriptDoc::HintSavedAs; }));
    }
    // Reads the file back through a second document, so the result shows what was stored and not
    // what the first document still holds in memory. A file that does not open, or has no pages,
    // gives an empty string, and the caller's comparison fails instead of reading a line that is
    // not there.
    static std::string FirstLine(const std::string& path)
    {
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
        // Directory iteration has no fixed order, so the names are sorted to compare with a
        // literal list. Comparing the whole list also catches stray files that a save leaves
        // beside its target.
        std::sort(out.begin(), out.end());
        return out;
    }
};

// Calls each command through a member pointer and checks the request that its dialog received.
// Since the dialogs are cancelled, one document serves for all rows and must still be modified at
// the end.
TEST_F(SaveCommands, EachDialogProposesItsNameFolderAndFilter)
{
    const std::string t = transcripts;
    const struct
    {
        Command command;
        const char* defExt;
        int filter;
        std::string folder;
    } cases[] = {
        {&CTranscriptDoc::OnFileSaveAs, "trn", 9, t},
        {&CTranscriptDoc::OnFileSaveAmicus, "amc", 1, "A:\\"},
        {&CTranscriptDoc::OnFileSaveAmicusZX, "amz", 2, "A:\\"},
        {&CTranscriptDoc::OnFileSavePageImage, "txt", 3, "A:\\"},
        {&CTranscriptDoc::OnFileSaveCapPageImage, "txt", 3, "A:\\"},
        {&CTranscriptDoc::OnFileSaveHeadersFooters, "txt", 3, "A:\\"},
        {&CTranscriptDoc::OnFileSaveSpecialPageImage, "pim", 4, "A:\\"},
        {&CTranscriptDoc::OnFileSaveSummation, "sum", 5, "A:\\"},
        {&CTranscriptDoc::OnFileSaveCRE, "rtf", 6, t},
        {&CTranscriptDoc::OnFileSaveRTF, "rtf", 6, t},
        {&CTranscriptDoc::OnFileSaveDoc, "doc", 7, t},
        {&CTranscriptDoc::OnFileSaveTemplate, "dtm", 8, t},
    };
    for (const auto& c : cases)
    {
        // Drops the requests of the row before, so that exactly one is expected per command.
        ui.Clear();
        (doc.*c.command)();  // nothing queued: the dialog is cancelled
        const auto requests = ui.FileRequests();
        ASSERT_EQ(requests.size(), 1u) << c.defExt;
        const CFileDialogRequest& r = requests[0];
        EXPECT_FALSE(r.bOpen);
        EXPECT_EQ(r.strDefExt, c.defExt);
        EXPECT_EQ(r.nFilterIndex, c.filter) << c.defExt;
        EXPECT_EQ(r.strInitialDir.GetString(), c.folder) << c.defExt;
        EXPECT_TRUE((r.dwFlags & OFN_OVERWRITEPROMPT) && (r.dwFlags & OFN_HIDEREADONLY));
        // Fifteen characters are the first filter's label with its closing bar: "Amicus " is 7,
        // "(*.amc)" is 7 and the bar is 1.
        EXPECT_EQ(r.strFilter.Left(15), "Amicus (*.amc)|");
        // The untitled name comes from the fixed clock: 5 March 2026, 14:07, gives "03-05-2026
        // 1407 Thursday". The template command proposes "default" whatever the time.
        EXPECT_EQ(r.strFileName, c.command == &CTranscriptDoc::OnFileSaveTemplate ? "default" : "03-05-2026 1407 Thursday");
    }
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.m_bCapsPageImage, 0) << "upper case only while its command runs";

    // A titled document proposes its title without the extension; the time format is a setting.
    const struct
    {
        // Only the last extension is cut, so "day.one.trn" gives "day.one". The row with a format
        // comes last because the setting stays written once set; there "%Y%m%d" turns the clock's
        // date into "20260305".
        const char* title;
        const char* format;
        const char* proposed;
    } names[] = {
        {"smith.trn", nullptr, "smith"},
        {"day.one.trn", nullptr, "day.one"},
        {"hearing", nullptr, "hearing"},
        {"Untitled", "%Y%m%d", "20260305"},
    };
    for (const auto& n : names)
    {
        ui.Clear();
        doc.SetTitle(n.title);
        if (n.format)
            AfxGetAppProfile()->WriteProfileString("Document", "DefaultName", n.format);
        doc.OnFileSaveSummation();
        ASSERT_EQ(ui.FileRequests().size(), 1u);
        EXPECT_EQ(ui.FileRequests()[0].strFileName, n.proposed);
    }
}

// The one save-as path that moves the document to the new file: path, title, modified flag and
// view hint all change together.
TEST_F(SaveCommands, SaveAsTranscriptMakesTheChosenFileTheDocumentsFile)
{
    const std::string path = dir + "/job.trn";
    ui.QueueFile(path.c_str(), 9);
    ASSERT_TRUE(doc.DoFileSaveAs(CString()));
    EXPECT_EQ(FirstLine(path), "Q.>Where were you?");
    EXPECT_EQ(doc.GetPathName(), path.c_str());
    EXPECT_EQ(doc.GetTitle(), "job.trn");
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(SavedAsHints(), 1);
    EXPECT_EQ(AsciiPath(), "(none)") << "a transcript save leaves the text-format folder";

    // A folder given by the caller is the first one shown.
    ui.Clear();
    // Nothing is queued, so the dialog is cancelled and the call answers false, yet its request is
    // still recorded. The proposed "job" comes from the title that the first save set.
    EXPECT_FALSE(doc.DoFileSaveAs(dir.c_str()));
    ASSERT_EQ(ui.FileRequests().size(), 1u);
    EXPECT_EQ(ui.FileRequests()[0].strInitialDir.GetString(), dir);
    EXPECT_EQ(ui.FileRequests()[0].strFileName, "job");
}

TEST_F(SaveCommands, SaveAsAnotherExtensionExportsAndKeepsTheDocumentsFile)
{
    const std::string own = dir + "/smith.trn";
    Titled(own);
    const std::string amc = dir + "/job.amc";
    // The transcript filter is chosen with an .amc name: the extension decides the format, not the
    // filter.
    ui.QueueFile(amc.c_str(), 9);
    ui.QueueAnswer(IDNO);  // no time stamps
    EXPECT_TRUE(doc.DoFileSaveAs(CString()));
    const std::string text = tesstest::ReadFile(amc);
    // Searching backwards from position 0 can match only at the start, so this tests that the file
    // begins with the page row.
    EXPECT_EQ(text.rfind("00001\r\n", 0), 0u) << "an Amicus page row";
    EXPECT_NE(text.find("Where were you?"), std::string::npos);
    EXPECT_EQ(doc.GetPathName(), own.c_str());
    EXPECT_EQ(doc.GetTitle(), "smith.trn");
    EXPECT_TRUE(doc.IsModified());
    // The document's own path was only set, never written, so a file there would mean that the
    // export had also saved the transcript.
    EXPECT_FALSE(fs::exists(own));
}

TEST_F(SaveCommands, FailedTranscriptSaveKeepsPathAndTitle)
{
    const std::string own = dir + "/smith.trn";
    Titled(own);
    const std::string blocked = dir + "/blocked.trn";
    // A folder in the place of the target makes the write fail whatever rights the tests run with,
    // which a read-only file would not do for root.
    fs::create_directory(blocked);
    ui.QueueFile(blocked.c_str(), 9);
    ui.QueueAnswer(IDCANCEL);  // the retry prompt of the failed save
    EXPECT_FALSE(doc.DoFileSaveAs(CString()));
    EXPECT_EQ(doc.GetPathName(), own.c_str());
    EXPECT_EQ(doc.GetTitle(), "smith.trn");
    EXPECT_TRUE(doc.IsModified());
}

// Every row queues the same filter index, so the formats differ only through the command and the
// extension. The page image and its upper-case form share ".txt", and there the command alone
// makes the difference.
TEST_F(SaveCommands, TextFormatsRememberTheirFolderAndReplaceTheFileWhole)
{
    const std::string out = tesstest::NewDir("save-ascii");
    const struct
    {
        Command command;
        const char* name;
        const char* contains;
    } cases[] = {
        {&CTranscriptDoc::OnFileSaveAmicus, "job.amc", "Where were you?"},
        {&CTranscriptDoc::OnFileSaveAmicusZX, "job.amz", "Where were you?"},
        {&CTranscriptDoc::OnFileSavePageImage, "job.txt", "Where were you?"},
        {&CTranscriptDoc::OnFileSaveCapPageImage, "caps.txt", "WHERE WERE YOU?"},
        {&CTranscriptDoc::OnFileSaveSpecialPageImage, "job.pim", "Where were you?"},
        {&CTranscriptDoc::OnFileSaveSummation, "job.sum", "Where were you?"},
    };
    for (const auto& c : cases)
    {
        const std::string path = out + "/" + c.name;
        tesstest::WriteFile(path, "previous export");
        ui.QueueAnswer(IDNO);  // Amicus asks for time stamps
        ui.QueueFile(path.c_str(), 1);
        (doc.*c.command)();
        EXPECT_NE(tesstest::ReadFile(path).find(c.contains), std::string::npos) << c.name;
        EXPECT_EQ(AsciiPath(), out) << c.name;
        ui.Clear();
    }
    // Exactly the six targets remain, so no temporary or backup file is left behind by replacing
    // the earlier exports.
    EXPECT_EQ(Names(out), (std::vector<std::string>{"caps.txt", "job.amc", "job.amz", "job.pim", "job.sum", "job.txt"}));
    EXPECT_EQ(doc.m_bCapsPageImage, 0);
    EXPECT_EQ(doc.GetTitle(), "Untitled");
    EXPECT_EQ(doc.GetPathName(), "");
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(SavedAsHints(), 0);
}

// Both commands write the same path in turn. The caption must be there after the first and gone
// after the second, which shows that the flag was cleared and that the earlier contents were
// replaced.
TEST_F(SaveCommands, HeadersAndFootersFlagFollowsTheLastPageImageCommand)
{
    CTessString caption = MakeLine("CAPTION");
    caption.SetParagraph(1, 4);
    CTessStringGroup header;
    header.InsertLine(0, caption);
    // The header is stored in the document first; the page then refers to it by the ID that
    // AddHeader returns.
    doc.SetHeaderID(CDocPosition(0, 0, 0), doc.AddHeader(header));

    const std::string path = dir + "/job.txt";
    ui.QueueFile(path.c_str(), 3);
    doc.OnFileSaveHeadersFooters();
    EXPECT_EQ(doc.IsSaveHeadersFooters(), 1u);
    EXPECT_NE(tesstest::ReadFile(path).find("CAPTION"), std::string::npos);

    ui.QueueFile(path.c_str(), 3);
    doc.OnFileSavePageImage();
    EXPECT_EQ(doc.IsSaveHeadersFooters(), 0u);
    EXPECT_EQ(tesstest::ReadFile(path).find("CAPTION"), std::string::npos) << "the plain page image the second time";
}

// RTF/CRE carries the strokes in "\\cxs" groups; plain RTF has none.
bool HasStenoGroups(const std::string& rtf)
{
    // The character after "cxs" must not be a lower-case letter, so "\cxs KAT" matches while
    // "\cxsnum0", "\cxsr2" and "\cxsystem" do not.
    return std::regex_search(rtf, std::regex(R"(\\cxs[^a-z])"));
}

TEST_F(SaveCommands, OnlyTheRtfCreFilterWritesRtfCre)
{
    // One stroke linked to the answer (a steno link command: first stroke 0, one stroke).
    CStroke stroke(CString("HOEPL"), 0);
    stroke.SetTimeStamp(CTime32(At(13, 5, 9)));
    doc.m_StenoInfo.Add(CDocTranInfo(stroke, CTranFlags(0)));
    // 16777216 is 1 shifted left by 24 bits: the count, 1, sits in the top byte and the first
    // stroke, 0, in the lower 24 bits.
    doc.SetPages({{{"Q.>Where were you?", 2}, {"A.>At home.[S16777216]", 2}}});
    // The plain save has to come first: the RTF/CRE flag stays set once its command has run, so
    // the check for 0 would fail after it.
    const std::string plain = dir + "/plain.rtf";
    ui.QueueFile(plain.c_str(), 1);
    doc.OnFileSaveRTF();
    ASSERT_TRUE(fs::exists(plain));
    EXPECT_EQ(doc.IsRtfCreSave(), 0);
    EXPECT_FALSE(HasStenoGroups(tesstest::ReadFile(plain)));

    const std::string cre = dir + "/cre.rtf";
    ui.QueueFile(cre.c_str(), 6);
    doc.OnFileSaveCRE();
    ASSERT_TRUE(fs::exists(cre));
    EXPECT_EQ(doc.IsRtfCreSave(), 1) << "kept for the life of the document";
    EXPECT_TRUE(HasStenoGroups(tesstest::ReadFile(cre)));
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"cre.rtf", "plain.rtf"}));
    EXPECT_EQ(AsciiPath(), "(none)");
}

TEST_F(SaveCommands, WordDocumentWithoutTheConverterWritesNothing)
{
    const std::string path = dir + "/job.doc";
    // PATH is cut down to the test's own empty folder, so a converter installed on the machine
    // cannot be found and the result does not depend on the machine.
    CPathScope noConverter(dir.c_str());
    ui.QueueFile(path.c_str(), 7);
    doc.OnFileSaveDoc();
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(doc.reported, std::vector<std::string>{"Microsoft Word is not available on this machine."});
    EXPECT_EQ(doc.GetTitle(), "Untitled");
}

TEST_F(SaveCommands, TemplateSaveWritesATemplate)
{
    const std::string path = dir + "/default.dtm";
    ui.QueueFile(path.c_str(), 8);
    doc.OnFileSaveTemplate();
    ASSERT_TRUE(fs::exists(path));
    CSaveDoc other;
    // The file is declared before the archive, so the archive is destroyed first, while the file
    // it reads from is still open.
    CFile file(path.c_str(), CFile::modeRead);
    CArchive ar(&file, CArchive::load);
    EXPECT_TRUE(other.ArchiveTemplate(ar));
}

TEST_F(SaveCommands, OlderFormatSaveRefusesNewAndUntitledDocuments)
{
    const struct
    {
        const char* title;
        // The first row is refused for its title alone, as 218 is a version that the next test
        // saves. The other two have a proper title and are refused for their version, with 219 as
        // the nearest one past the limit.
        short version;
    } refused[] = {{"Untitled", 218}, {"smith.trn", 220}, {"smith.trn", 219}};
    for (const auto& c : refused)
    {
        ui.Clear();
        doc.SetTitle(c.title);
        doc.m_nVersion = c.version;
        doc.OnFileSaveTy3();
        ASSERT_EQ(ui.Messages().size(), 1u) << c.title << c.version;
        EXPECT_EQ(ui.Messages()[0].text, "You can only save a pre-existing TY-3 transcript this way.");
        EXPECT_TRUE(ui.FileRequests().empty());
    }
}

TEST_F(SaveCommands, OlderFormatSaveWritesLevel218AndTakesTheFile)
{
    const std::string own = dir + "/smith.trn";
    Titled(own);
    doc.m_nVersion = 218;
    const std::string path = dir + "/old.trn";
    tesstest::WriteFile(path, "previous");
    ui.QueueFile(path.c_str(), 1);
    doc.OnFileSaveTy3();
    const auto requests = ui.FileRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].strFilter, "Transcripts (*.trn)|*.trn||");
    EXPECT_EQ(requests[0].strFileName, "smith");
    EXPECT_EQ(requests[0].strInitialDir.GetString(), transcripts);
    // Compares the version stream inside the file, since the name and extension are the same as
    // for a current transcript.
    EXPECT_EQ(stgfile::Streams(path)["FileInfo"], stgfile::FileInfoBytes(218, 218));
    EXPECT_EQ(doc.GetPathName(), path.c_str());
    EXPECT_EQ(doc.GetTitle(), "old.trn");
    EXPECT_TRUE(doc.IsModified()) << "the older-format save leaves the modified flag";
    EXPECT_EQ(SavedAsHints(), 1);
}

TEST_F(SaveCommands, SaveUsesThePathOrAsksForOne)
{
    // Untitled: the save-as dialog.
    doc.ForceFileSave();
    // The requests are not cleared in this test, so the same count of 1 further down proves that
    // the save with a path opened no dialog.
    EXPECT_EQ(ui.FileRequests().size(), 1u);

    const std::string own = dir + "/smith.trn";
    Titled(own);
    doc.ForceFileSave();
    EXPECT_EQ(FirstLine(own), "Q.>Where were you?");
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(SavedAsHints(), 1);
    EXPECT_EQ(ui.FileRequests().size(), 1u);

    // A file that cannot be written: the retry prompt, then the save's own message.
    const std::string blocked = dir + "/blocked.trn";
    fs::create_directory(blocked);
    Titled(blocked);
    ui.QueueAnswer(IDCANCEL);
    doc.ForceFileSave();
    ASSERT_FALSE(doc.reported.empty());
    EXPECT_EQ(doc.reported.back(), "There was an error trying to save the file.\n");
    EXPECT_TRUE(doc.IsModified());
}

// Runs act on the read-only prompt once it shows.
void OnReadOnlyPrompt(std::function<void(CDialog*)> act)
{
    // The save blocks in the prompt's own event loop, so the action has to be queued before the
    // save is called; the zero timer then fires inside that loop. The action is captured by value
    // because this function has returned by the time it runs.
    QTimer::singleShot(0, qApp, [act] {
        CDialog* d = CDialog::GetRunningModal();
        // Inside the lambda a failed assertion leaves only the lambda, which keeps the action from
        // running on a null dialog.
        ASSERT_NE(d, nullptr);
        act(d);
    });
}

void Press(CDialog* d, int id)
{
    qobject_cast<QAbstractButton*>(d->GetDlgItem(id)->GetWidget())->click();
}

// The three answers run in this order on one locked file: Cancel and Save As leave its contents
// and rights alone, so the next step meets the prompt again, while Overwrite makes it writable and
// must come last.
TEST_F(SaveCommands, ReadOnlyTargetAsksFirst)
{
    const std::string path = dir + "/locked.trn";
    Titled(path);
    tesstest::WriteFile(path, "kept");
    // Replaces all rights with read for owner and group only, so that the final checks can tell an
    // added owner write right from rights reset to a default.
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read);

    OnReadOnlyPrompt([](CDialog* d) { Press(d, IDCANCEL); });
    EXPECT_EQ(doc.SaveRegularStorage(path.c_str(), false, CTranscriptDoc::enSaveNormal, nullptr, nullptr), 0);
    EXPECT_TRUE(tesstest::ReadFile(path) == "kept");

    // Save As writes elsewhere and answers that save's result.
    const std::string other = dir + "/copy.trn";
    ui.QueueFile(other.c_str(), 9);
    OnReadOnlyPrompt([](CDialog* d) { Press(d, CSaveReadOnlyDlg::IDC_SAVE_AS); });
    EXPECT_EQ(doc.SaveRegularStorage(path.c_str(), false, CTranscriptDoc::enSaveNormal, nullptr, nullptr), 1);
    EXPECT_EQ(FirstLine(other), "Q.>Where were you?");
    EXPECT_TRUE(tesstest::ReadFile(path) == "kept");

    // Overwrite gives the owner the write right back and saves; the other rights stay.
    OnReadOnlyPrompt([](CDialog* d) { Press(d, CSaveReadOnlyDlg::IDC_OVERWRITE); });
    EXPECT_EQ(doc.SaveRegularStorage(path.c_str(), false, CTranscriptDoc::enSaveNormal, nullptr, nullptr), 1);
    EXPECT_EQ(FirstLine(path), "Q.>Where were you?");
    const fs::perms p = fs::status(path).permissions();
    EXPECT_NE(p & fs::perms::owner_write, fs::perms::none);
    EXPECT_NE(p & fs::perms::group_read, fs::perms::none);
    EXPECT_EQ(p & fs::perms::others_read, fs::perms::none);
}

}  // namespace
