// Opening, saving and closing transcripts through the table of file types, with real files on
// disk, the scripted user interface and an injected list of desktop windows.
#include "PageImageFixture.h"
#include "media/DmFixture.h"
#include "storage/DesktopWindows.h"
#include "storage/storage.h"

#include "afx/file.h"
#include "afx/path.h"
#include "afx/ui_service.h"
#include "settings/TessalyData.h"
#include "tess_test.h"
#include "ui/fontmetrics.h"
#include "ui/frame.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <regex>
#include <string>
#include <vector>

namespace
{

// Runs complete opens, saves and closes on files in a new folder and checks what a user would
// notice: the text, the prompts, the modified flag, the recent-file list and the bytes on disk.
// The document class opens up protected members and turns its text into one string, so that a
// second document can load what a first one saved and be compared with it. The fixture puts
// scripted replacements for message boxes, desktop windows and font metrics in place for the
// length of a test. Messages pile up until they are cleared, so a test clears them before a step
// whose prompts it compares exactly.
class COpenSaveDoc : public CPageImageDoc
{
public:
    using CTranscriptDoc::IsFileAlreadyOpen;
    using CTranscriptDoc::m_AutoSave;
    using CTranscriptDoc::m_bPrintPageHeightChanged;
    using CTranscriptDoc::m_dwDebugMode;
    using CTranscriptDoc::m_nBuild;
    using CTranscriptDoc::m_strAudioPath;
    using CTranscriptDoc::m_strMediaPathName;
    using CTranscriptDoc::m_strVideoPath;
    using CTranscriptDoc::m_TranslatorSettings;
    using CTranscriptDoc::SaveModified;

    // Every new document already holds these two lines. A test that looks for the same words after
    // an open must empty the document first, or it would find its own text.
    COpenSaveDoc() { SetPages({{{"Q.>Where were you?", 2}, {"A.>At home.", 2}}}); }
    // The first line's text comes from one stroke.
    void LinkOneStroke()
    {
        CStroke s(CString("KWR"), 0);
        s.SetTimeStamp(CTime32(At(10, 0, 0)));
        m_StenoInfo.Add(CDocTranInfo(s, CTranFlags(0)));
        // The command's number is written out in decimal: 1 << 24 is 16777216.
        SetPages({{{"Q.>Where were you?[S" + std::to_string(1 << 24) + "]", 2}, {"A.>At home.", 2}}});
    }
    // Each line is followed by "|", also an empty one, so a document with a single empty line
    // gives "|" and not an empty string.
    std::string Text()
    {
        std::string out;
        for (int p = 0; p < GetNumPages(); ++p)
            for (int l = 0; l < GetPageNumLines(p); ++l)
                out += Describe(GetLine(CDocPosition(p, l, 0))) + "|";
        return out;
    }
};

// Records the paths that join the recent-file list.
class CRecordingApp : public CWinApp
{
public:
    std::vector<std::string> recent;
    void AddToRecentFileList(LPCTSTR lpszPathName) override { recent.push_back(lpszPathName); }
};

// Answers retry prompts with retryAnswer, everything else from the script.
class CRetryUI : public CScriptedUI
{
public:
    // Cancel is the default so that a retry prompt nobody planned for ends the save instead of
    // starting another round.
    int retryAnswer = IDCANCEL;
    int MessageBox(const CString& strText, const CString& strCaption, UINT nType) override
    {
        // The base class is called first, even when its answer is then dropped, because it records
        // the message that the tests read later.
        const int answer = CScriptedUI::MessageBox(strText, strCaption, nType);
        // The type also carries icon bits, so it must be masked before comparing; MB_RETRYCANCEL |
        // MB_ICONQUESTION would not equal MB_RETRYCANCEL.
        return (nType & MB_TYPEMASK) == MB_RETRYCANCEL ? retryAnswer : answer;
    }
};

class CWindows : public IDesktopWindowSource
{
public:
    std::vector<CDesktopWindow> windows;
    std::vector<CDesktopWindow> TopLevelWindows() override { return windows; }
};

// An RTF/CRE steno group ("\\cxs" itself, not a longer control word such as "\\cxsystem").
bool HasStenoGroup(const std::string& rtf)
{
    // One more character must follow, and it must not be a lower-case letter: "\cxs KWR" matches
    // and "\cxsystem" does not.
    return std::regex_search(rtf, std::regex(R"(\\cxs[^a-z])"));
}

// Member order matters. Each scope takes the address of the object declared before it, and since
// members are destroyed in reverse order, the scope ends while that object still exists.
struct OpenSave : ::testing::Test
{
    std::string dir;
    CRetryUI ui;
    CUIScope uiScope{&ui};
    CRecordingApp app;
    CWindows windows;
    CDesktopWindowScope windowScope{&windows};
    CFixedFontMetricsSource metrics;
    CFontMetricsSourceScope metricsScope{&metrics};

    void SetUp() override { dir = tesstest::NewDir("docs"); }
    std::string Path(const std::string& name) const { return dir + "/" + name; }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> out;
        for (const CScriptedUI::Message& m : ui.Messages())
            out.push_back(m.text.GetString());
        return out;
    }
};

TEST(FileFormats, TableByExtension)
{
    struct Case
    {
        const char* ext;
        bool known, written, savedByPath;
    };
    // The lookup ignores case. "stn" has a reader but no writer, "doc" is the one type with a
    // function that saves by path, and "rtf-cre" is unknown, so the marker has to be cut from a
    // path before the lookup.
    const Case cases[] = {
        {"trn", true, true, false}, {"TRN", true, true, false}, {"amc", true, true, false},
        {"amz", true, true, false}, {"txt", true, true, false}, {"pim", true, true, false},
        {"Sum", true, true, false}, {"rtf", true, true, false}, {"doc", true, true, true},
        {"DOC", true, true, true},  {"dtm", true, true, false}, {"stn", true, false, false},
        {"docx", false, false, false}, {"", false, false, false}, {"rtf-cre", false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ext);
        const CTranscriptDoc::FileFormat* f = CTranscriptDoc::FindFileFormat(c.ext);
        ASSERT_EQ(c.known, f != nullptr);
        if (!f)
            continue;
        EXPECT_NE(nullptr, f->pfnRead);
        EXPECT_EQ(c.written, f->pfnWrite != nullptr);
        EXPECT_EQ(c.savedByPath, f->pfnSaveFile != nullptr);
    }
}

TEST(FileFormats, ExtensionAndCreMarker)
{
    struct Case
    {
        const char* path;
        const char* ext;
        const char* stripped;
        bool marked;
    };
    // The marker counts wherever it appears in the extension, and the last four characters of the
    // path are then dropped. For "/t/a.rtf-cre" these are "-cre"; for "/t.x-cre/a" they are
    // "re/a", which leaves "/t.x-c".
    const Case cases[] = {
        {"C:\\t\\a.rtf-cre", "rtf-cre", "C:\\t\\a.rtf", true},
        {"/t/a.rtf-cre", "rtf-cre", "/t/a.rtf", true},
        {"/t/a.rtf", "rtf", "/t/a.rtf", false},
        {"/t.x-cre/a", "x-cre/a", "/t.x-c", true},  // the extension is what follows the last "."
        {"/t/noext", "", "/t/noext", false},
        {"/t/a.", "", "/t/a.", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(c.ext, std::string(CTranscriptDoc::GetPathExtension(c.path).GetString()));
        BOOL marked = FALSE;
        EXPECT_EQ(c.stripped, std::string(CTranscriptDoc::StripCreMarker(c.path, &marked).GetString()));
        EXPECT_EQ(c.marked, marked != FALSE);
    }
}

TEST_F(OpenSave, TranscriptRoundTripJoinsRecentFiles)
{
    COpenSaveDoc doc;
    doc.SetModifiedFlag(TRUE);
    const std::string path = Path("job.trn");
    ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
    EXPECT_FALSE(doc.IsModified());
    EXPECT_FALSE(doc.IsModifiedSinceAutoSave());
    EXPECT_EQ(std::vector<std::string>{path}, app.recent);

    COpenSaveDoc back;
    // Different text goes in first, so the comparison can only hold if the open replaced it.
    back.SetPages({{{"old text", 2}}});
    ASSERT_TRUE(back.OnOpenDocument(path.c_str()));
    EXPECT_EQ(doc.Text(), back.Text());
    EXPECT_FALSE(back.IsModified());
    // TryLock takes the lock when it succeeds, which is why Unlock has to follow.
    EXPECT_TRUE(back.TryLock());  // the lock was let go
    back.Unlock();
    EXPECT_TRUE(Texts().empty());
}

TEST_F(OpenSave, CreMarkerReadsAndWritesTheDialect)
{
    COpenSaveDoc doc;
    doc.LinkOneStroke();
    // A second document is needed for the plain file because the dialect stays switched on in a
    // document once it has been used. Both have the same stroke, so the missing steno group is due
    // to the file type and not to the content.
    COpenSaveDoc other;
    other.LinkOneStroke();
    ASSERT_TRUE(other.OnSaveDocument(Path("plain.rtf").c_str()));
    EXPECT_FALSE(HasStenoGroup(tesstest::ReadFile(Path("plain.rtf"))));
    const std::string rtf = Path("a.rtf");
    ASSERT_TRUE(doc.OnSaveDocument((rtf + "-cre").c_str()));
    EXPECT_TRUE(doc.IsRtfCreSave());
    // The marker only selects the dialect. The file is written under the path without it, and no
    // file with the longer name appears.
    EXPECT_FALSE(AfxFileExists((rtf + "-cre").c_str()));
    const std::string cre = tesstest::ReadFile(rtf);
    EXPECT_TRUE(HasStenoGroup(cre));

    // A later plain RTF save of the same document keeps the dialect.
    const std::string plain = Path("b.rtf");
    ASSERT_TRUE(doc.OnSaveDocument(plain.c_str()));
    EXPECT_TRUE(HasStenoGroup(tesstest::ReadFile(plain)));

    COpenSaveDoc back;
    back.SetPages({});
    // The same holds for reading: the path carries the marker, while the file on disk is "a.rtf".
    ASSERT_TRUE(back.OnOpenDocument((rtf + "-cre").c_str()));
    EXPECT_TRUE(back.IsRtfCreRead());
    EXPECT_NE(std::string::npos, back.Text().find("Where were you?"));
    // The marker must not stay in the document's own path, so setting a marked path stores the
    // stripped one.
    back.SetPathName((rtf + "-cre").c_str(), FALSE);
    EXPECT_EQ(rtf, std::string(back.GetPathName().GetString()));
}

TEST_F(OpenSave, EmptyFileLeavesTheDocumentAsItWas)
{
    for (const char* name : {"empty.txt", "empty.trn", "empty.sum"})
    {
        SCOPED_TRACE(name);
        tesstest::WriteFile(Path(name), "");
        COpenSaveDoc doc;
        const std::string before = doc.Text();
        // An empty file counts as opened and gives no message, but the earlier text stays and the
        // modified flag is down afterwards.
        ASSERT_TRUE(doc.OnOpenDocument(Path(name).c_str()));
        EXPECT_EQ(before, doc.Text());
        EXPECT_FALSE(doc.IsModified());
    }
    EXPECT_TRUE(Texts().empty());
}

TEST_F(OpenSave, UnrecognizedTypes)
{
    // Opening reads nothing; saving creates nothing; a steno file is never written.
    tesstest::WriteFile(Path("notes.xyz"), "some text");
    COpenSaveDoc doc;
    const std::string before = doc.Text();
    // Opening an unknown type returns TRUE in spite of the message, whereas saving one below
    // returns FALSE. Callers cannot take TRUE as proof that something was read.
    EXPECT_TRUE(doc.OnOpenDocument(Path("notes.xyz").c_str()));
    EXPECT_EQ(before, doc.Text());
    EXPECT_EQ(std::vector<std::string>{"Unrecognized file type"}, Texts());

    ui.Clear();
    doc.SetModifiedFlag(TRUE);
    EXPECT_FALSE(doc.OnSaveDocument(Path("out.xyz").c_str()));
    EXPECT_FALSE(AfxFileExists(Path("out.xyz").c_str()));
    const std::string steno = "\x01\x02\x03\x04steno bytes";
    tesstest::WriteFile(Path("job.stn"), steno);
    // "stn" is in the table but has no writer, so the user sees the same message as for an unknown
    // type. The refusal must come before the target is opened for writing, or the old bytes would
    // be lost.
    EXPECT_FALSE(doc.OnSaveDocument(Path("job.stn").c_str()));
    EXPECT_EQ(steno, tesstest::ReadFile(Path("job.stn")));
    EXPECT_EQ((std::vector<std::string>{"Unrecognized file type", "Unrecognized file type"}), Texts());
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(OpenSave, MissingFileIsReported)
{
    COpenSaveDoc doc;
    EXPECT_FALSE(doc.OnOpenDocument(Path("gone.txt").c_str()));
    ASSERT_EQ(1u, Texts().size());
    // Position 0 means that the message starts with this text; whatever follows the path is not
    // compared.
    EXPECT_EQ(0u, Texts()[0].find("Failed to open document.\n" + Path("gone.txt")));
    EXPECT_TRUE(doc.IsModified());  // a failed open spoils the document
    // The failing way out has to release the lock as well.
    EXPECT_TRUE(doc.TryLock());
    doc.Unlock();
}

TEST_F(OpenSave, ExportKeepsTheModifiedFlagAndChoosesThePageImage)
{
    COpenSaveDoc doc;
    const std::string plain = Written([&](CArchive& ar) { doc.ArchivePageImage(ar); });
    const std::string withHF = Written([&](CArchive& ar) { doc.ArchiveHeadersFooters(ar); });
    // If the two images were equal, the comparisons below could not tell which one was written, so
    // the test stops here.
    ASSERT_NE(plain, withHF);
    // Runs with the flag up and down, because an export must neither clear nor raise it, while
    // saving a transcript clears it.
    for (BOOL modified : {TRUE, FALSE})
    {
        doc.SetModifiedFlag(modified);
        doc.SetSaveHeadersFooters(0);
        ASSERT_TRUE(doc.OnSaveDocument(Path("p.txt").c_str()));
        EXPECT_EQ(plain, tesstest::ReadFile(Path("p.txt")));
        doc.SetSaveHeadersFooters(1);
        ASSERT_TRUE(doc.OnSaveDocument(Path("p.txt").c_str()));
        EXPECT_EQ(withHF, tesstest::ReadFile(Path("p.txt")));
        EXPECT_EQ(modified, doc.IsModified());
    }
    // An export does not take over the document: the path stays empty and the recent-file list
    // gets nothing.
    EXPECT_TRUE(app.recent.empty());
    EXPECT_TRUE(doc.GetPathName().IsEmpty());
}

TEST_F(OpenSave, ExportOverAFolderLeavesItAndReports)
{
    // A target that cannot be replaced is reported and left as it is.
    const std::string target = Path("taken.pim");
    // A folder with the target's name cannot be replaced by a file, which makes the export fail
    // without depending on access rights.
    ASSERT_EQ(0, mkdir(target.c_str(), 0755));
    COpenSaveDoc doc;
    EXPECT_FALSE(doc.OnSaveDocument(target.c_str()));
    EXPECT_TRUE(AfxIsFolder(target.c_str()));
    ASSERT_EQ(1u, Texts().size());
    EXPECT_EQ(0u, Texts()[0].find("Failed to save document.\n" + target));
}

TEST_F(OpenSave, FileShownByAnotherWindowIsRefused)
{
    const std::string path = Path("job.trn");
    COpenSaveDoc saved;
    ASSERT_TRUE(saved.OnSaveDocument(path.c_str()));
    struct Case
    {
        const char* caption;
        BOOL disabled;
        bool refused;
    };
    // A window counts when its caption is the file name plus the application's suffix, in any
    // case, and the window is enabled. The same caption on a disabled window, another suffix or
    // another file name does not block the open.
    const Case cases[] = {
        {"job.trn - Tessaly Translator/Editor", FALSE, true},
        {"JOB.TRN - tessaly translator/editor", FALSE, true},
        {"job.trn - Tessaly Translator/Editor", TRUE, false},
        {"job.trn - Wrenfield", FALSE, false},
        {"other.trn - Tessaly Translator/Editor", FALSE, false},
        {"", FALSE, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.caption);
        ui.Clear();
        // The unrelated window comes first, so the search has to go on past a caption that does
        // not match.
        windows.windows = {{"Desktop", FALSE}, {c.caption, c.disabled}};
        COpenSaveDoc doc;
        // Cleared so the refused cases can show that the check comes before anything is changed; a
        // failed open of a missing file, by contrast, leaves the flag up.
        doc.SetModifiedFlag(FALSE);
        const std::string before = doc.Text();
        EXPECT_EQ(!c.refused, doc.OnOpenDocument(path.c_str()) != FALSE);
        if (c.refused)
        {
            EXPECT_EQ(std::vector<std::string>{"'job.trn' is already open"}, Texts());
            EXPECT_EQ(before, doc.Text());
            EXPECT_FALSE(doc.IsModified());
        }
        EXPECT_TRUE(doc.TryLock());
        doc.Unlock();
    }
    // Without a folder in the path there is a match all the same, but the message then leaves out
    // the name.
    windows.windows = {{"job - Tessaly Translator/Editor", FALSE}};
    COpenSaveDoc doc;
    EXPECT_TRUE(doc.IsFileAlreadyOpen("job"));  // a path without a folder
    ui.Clear();
    EXPECT_FALSE(doc.OnOpenDocument("job"));
    EXPECT_EQ(std::vector<std::string>{"File is already open"}, Texts());
    // A name of 300 characters must simply give no match.
    EXPECT_FALSE(doc.IsFileAlreadyOpen(CString(std::string(300, 'x').c_str())));
}

TEST_F(OpenSave, FailedTranscriptSaveOffersRetry)
{
    struct Case
    {
        std::string path;
        std::string prompt;
    };
    ASSERT_EQ(0, mkdir(Path("dir.trn").c_str(), 0755));  // exists, and cannot be written as a file
    // The prompt depends on what went wrong: a missing folder is named by itself, while a target
    // that exists but cannot be written is named with its full path.
    const Case cases[] = {
        {Path("missing/job.trn"),
         "Could not save to the following folder:\n" + Path("missing") + "\nWould you like to try again?"},
        {Path("dir.trn"),
         "An error occured trying to save to the following path:\n" + Path("dir.trn") + "\nWould you like to try again?"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        ui.Clear();
        COpenSaveDoc doc;
        doc.SetModifiedFlag(TRUE);
        ui.retryAnswer = IDCANCEL;
        EXPECT_FALSE(doc.OnSaveDocument(c.path.c_str()));
        // Other messages may come before the question, so only the last one is compared. The check
        // that the list is not empty has to precede back().
        const std::vector<CScriptedUI::Message> m = ui.Messages();
        ASSERT_FALSE(m.empty());
        EXPECT_EQ(c.prompt, std::string(m.back().text.GetString()));
        EXPECT_EQ(MB_RETRYCANCEL | MB_ICONQUESTION, m.back().type);
        EXPECT_TRUE(doc.IsModified());
        EXPECT_TRUE(app.recent.empty());
    }

    // During an auto-save nothing is asked and the flag stays.
    ui.Clear();
    COpenSaveDoc doc;
    doc.SetModifiedFlag(TRUE);
    // Marks an auto-save as running, when no one may be there to answer a question.
    doc.m_AutoSave.bInProgress = 1;
    EXPECT_FALSE(doc.OnSaveDocument(Path("missing/job.trn").c_str()));
    // Messages of other kinds are allowed here; only the retry question must not appear.
    for (const CScriptedUI::Message& m : ui.Messages())
        EXPECT_NE(MB_RETRYCANCEL, m.type & MB_TYPEMASK);
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(OpenSave, RetryRunsTheSaveAs)
{
    for (bool chosen : {true, false})
    {
        SCOPED_TRACE(chosen);
        const std::string elsewhere = Path(chosen ? "chosen.trn" : "unchosen.trn");
        ui.Clear();
        COpenSaveDoc doc;
        doc.SetModifiedFlag(TRUE);
        ui.retryAnswer = IDRETRY;
        // With no file queued, the Save As request ends without a choice. The save then returns
        // FALSE and the document stays modified.
        if (chosen)
            ui.QueueFile(elsewhere.c_str());
        EXPECT_EQ(chosen, doc.OnSaveDocument(Path("missing/job.trn").c_str()) != FALSE);
        EXPECT_EQ(!chosen, doc.IsModified() != FALSE);
        // S_OK shows that a compound file was really written to the chosen place, not just that
        // the call reported success.
        EXPECT_EQ(chosen, StgIsStorageFile(elsewhere.c_str()) == S_OK);
        // The file is asked for once in both runs, so giving up the Save As does not lead back to
        // the retry question.
        EXPECT_EQ(1u, ui.FileRequests().size());
    }
}

// A pre-storage transcript archive of level 20 with one page of one line.
std::string OldArchive(const std::string& text)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        // Writes a line count and then, for each line, its length twice, a zero DWORD and one
        // character plus a zero byte per position. An empty list gives just the count 0, which
        // serves as the footer below.
        auto group = [&](const std::vector<std::string>& lines) {
            ar << static_cast<int>(lines.size());
            for (const std::string& t : lines)
            {
                ar << static_cast<int>(t.size()) << static_cast<int>(t.size()) << DWORD(0);
                for (char c : t)
                    ar << c << BYTE(0);
            }
        };
        // The operand's type decides how many bytes are written, two for WORD and short, four for
        // int. The casts are therefore part of the layout, and dropping one would shift everything
        // after it.
        ar << CString("Transcript") << WORD(20) << short(2);
        ar << 1;
        group({text});
        ar << 1 << 0;                                  // page break, page style
        ar << 4;                                       // paragraph styles of that generation
        for (int i = 0; i < 4; ++i)
            ar << CString("Style") << 0 << 0 << 0 << 1 << 0 << BYTE(0) << 0;
        ar << 0 << 0;                                  // page styles, fonts
        ar << 0 << WORD(0) << 15840 << 12240;          // reserved, permissions, height, width
        ar << 0 << 0;                                  // strokes, last steno link
        ar << 0;                                       // headers
        group({});                                     // footer
        ar << 0 << 0 << 0;
        CTranslatorSettings().Serialize(ar, 20);
        ar << 0 << 0 << 0;                             // last edit position
        for (int i = 0; i < 4; ++i)
            ar << CString("");                         // style-change texts
        ar << 0;
        for (int i = 0; i < 12; ++i)
            ar << 0;                                   // reduced print
        // Closing empties the archive's buffer into the memory file. Detach below must come after
        // it, or the end of the data would be absent.
        ar.Close();
    }
    const std::vector<BYTE> bytes = file.Detach();
    return std::string(bytes.begin(), bytes.end());
}

TEST_F(OpenSave, OlderTranscriptArchiveAndStenoFile)
{
    // A ".trn" that is not a compound file is read by the older reader and joins the recent
    // files.
    const std::string old = Path("old.trn");
    tesstest::WriteFile(old, OldArchive("OLD TEXT"));
    COpenSaveDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(old.c_str())) << ::testing::PrintToString(Texts());
    EXPECT_NE(std::string::npos, doc.Text().find("OLD TEXT"));
    EXPECT_EQ(std::vector<std::string>{old}, app.recent);

    // A 20-byte steno file opens as two strokes; saving it is refused and leaves it whole.
    std::string stn;
    // Each stroke is a pair of four-byte values, the second being its time: two pairs make 16
    // bytes. The four bytes added below bring the size to 20 and are too few for a third stroke.
    for (uint32_t v : {0x000123u, 1700000001u, 0x0456u, 1700000002u})
        stn.append(reinterpret_cast<const char*>(&v), 4);
    stn += "\x01\x02\x03\x04";
    ASSERT_EQ(20u, stn.size());
    const std::string path = Path("writer.stn");
    tesstest::WriteFile(path, stn);
    COpenSaveDoc steno;
    // Removes the text that the constructor put in before the strokes are read.
    steno.ClearDocument(0);
    ASSERT_TRUE(steno.OnOpenDocument(path.c_str()));
    ASSERT_EQ(2, steno.GetNumStrokes());
    EXPECT_EQ(1700000002, steno.GetStroke(1).GetTimeStamp());
    ui.Clear();
    steno.SetModifiedFlag(TRUE);
    EXPECT_FALSE(steno.OnSaveDocument(path.c_str()));
    EXPECT_EQ(std::vector<std::string>{"Unrecognized file type"}, Texts());
    EXPECT_EQ(stn, tesstest::ReadFile(path));
    EXPECT_TRUE(steno.IsModified());
}

TEST_F(OpenSave, DebugModeShowsTheProgressOfAnOpen)
{
    tesstest::WriteFile(Path("rows.txt"), "");
    const std::vector<std::string> progress = {
        "OnOpenDocument begin",
        "OnOpenDocument file already open check",
        "OnOpenDocument crit section lock",
        "OnOpenDocument delete contents",
        "OnOpenDocument is word file check",
        "OnOpenDocument opening word file",
        "OnOpenDocument opening archive",
        "OnOpenDocument delete batch spells",
        "OnOpenDocument delete auto corrects",
        "OnOpenDocument delete redaction",
        "OnOpenDocument end",
    };
    // Only the value 1 shows the steps; 2 stays as silent as 0, so the setting is not a simple on
    // or off.
    for (DWORD mode : {0ul, 1ul, 2ul})
    {
        SCOPED_TRACE(mode);
        ui.Clear();
        COpenSaveDoc doc;
        doc.m_dwDebugMode = mode;
        ASSERT_TRUE(doc.OnOpenDocument(Path("rows.txt").c_str()));
        // Compares the whole list, so the order of the steps counts and no further message may
        // appear. The Word steps are reported for a text file too: they mark points passed, not
        // work done.
        EXPECT_EQ(mode == 1 ? progress : std::vector<std::string>{}, Texts());
    }
}

TEST_F(OpenSave, WordProcessorFileByExtensionInAnyCase)
{
    // "x.DOC" takes the converter's road both ways.
    COpenSaveDoc doc;
    const std::string path = Path("x.DOC");
    ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
    ASSERT_TRUE(AfxFileExists(path.c_str()));
    // The saved file must not begin with "{\rtf", which shows that the converter produced another
    // format and not RTF under a ".DOC" name.
    EXPECT_NE(0, tesstest::ReadFile(path).compare(0, 5, "{\\rtf"));

    COpenSaveDoc back;
    // Needed because a new document already contains "At home.", the words looked for after the
    // open.
    back.ClearDocument(0);
    ASSERT_TRUE(back.OnOpenDocument(path.c_str())) << ::testing::PrintToString(Texts());
    EXPECT_NE(std::string::npos, back.Text().find("At home."));
    EXPECT_EQ(0, back.m_TranslatorSettings.m_nEntries);
}

struct SaveModifiedTest : OpenSave
{
    std::string media, backup;
    // The base version has to run first: it creates the folder from which Path builds both names.
    void SetUp() override
    {
        OpenSave::SetUp();
        media = Path("job.dm");
        backup = media + "~";
    }
};

TEST_F(SaveModifiedTest, Answers)
{
    COpenSaveDoc doc;
    // FALSE keeps the path out of the recent-file list; the file itself does not exist yet.
    doc.SetPathName(Path("job.trn").c_str(), FALSE);

    doc.SetModifiedFlag(FALSE);
    EXPECT_TRUE(doc.SaveModified());
    EXPECT_TRUE(Texts().empty());

    doc.SetModifiedFlag(TRUE);
    ui.QueueAnswer(IDCANCEL);
    // FALSE tells the caller not to go on closing. Yes and No both end in TRUE below, one after
    // saving and the other without.
    EXPECT_FALSE(doc.SaveModified());
    ASSERT_EQ(1u, ui.Messages().size());
    EXPECT_EQ("Save changes to job.trn?", std::string(ui.Messages()[0].text.GetString()));
    EXPECT_EQ(UINT(MB_YESNOCANCEL), ui.Messages()[0].type & MB_TYPEMASK);

    ui.QueueAnswer(IDYES);
    EXPECT_TRUE(doc.SaveModified());
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(S_OK, StgIsStorageFile(Path("job.trn").c_str()));

    // Untitled documents are named by their title, else as untitled.
    COpenSaveDoc untitled;
    untitled.SetModifiedFlag(TRUE);
    ui.Clear();
    ui.QueueAnswer(IDCANCEL);
    // The messages are not cleared between the two questions on this document, so the comparison
    // at the end sees both names in order.
    EXPECT_FALSE(untitled.SaveModified());
    untitled.SetTitle("Lesson 4");
    ui.QueueAnswer(IDNO);
    EXPECT_TRUE(untitled.SaveModified());
    EXPECT_EQ((std::vector<std::string>{"Save changes to Untitled?", "Save changes to Lesson 4?"}), Texts());
}

TEST_F(SaveModifiedTest, NoRestoresTheMediaBackup)
{
    // The two recordings differ in records and fill, so the bytes found later show which of them
    // is in place.
    const std::string current = dmtest::DmBytes({100, 101, 102}, dmtest::kSmallRecord, 'a');
    const std::string earlier = dmtest::DmBytes({100}, dmtest::kSmallRecord, 'x');
    struct Case
    {
        const char* name;
        bool haveBackup;
        std::string backupBytes;
        bool restored;
    };
    const Case cases[] = {
        {"backup is media", true, earlier, true},
        {"backup is not media", true, "not a media file", false},
        {"no backup", false, "", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder, so a backup or a ".replaced" file from the case before
        // cannot affect it. Both paths are built again because they depend on the folder.
        dir = tesstest::NewDir("media");
        media = Path("job.dm");
        backup = media + "~";
        tesstest::WriteFile(media, current);
        if (c.haveBackup)
            tesstest::WriteFile(backup, c.backupBytes);
        COpenSaveDoc doc;
        doc.SetPathName(Path("job.trn").c_str(), FALSE);
        doc.SetModifiedFlag(TRUE);
        // No throws away the changes to the transcript, and the recording with the same base name
        // has to go back with it, provided the backup is really media.
        ui.QueueAnswer(IDNO);
        EXPECT_TRUE(doc.SaveModified());
        if (c.restored)
        {
            EXPECT_EQ(earlier, tesstest::ReadFile(media));
            EXPECT_FALSE(AfxFileExists(backup.c_str()));
            // The recording that was current is kept beside it, not deleted.
            EXPECT_EQ(current, tesstest::ReadFile(media + ".replaced"));
        }
        else
        {
            // A backup that is not media must be found out before anything is moved: the current
            // recording and the rejected backup both stay where they were.
            EXPECT_EQ(current, tesstest::ReadFile(media));
            EXPECT_EQ(c.haveBackup, AfxFileExists(backup.c_str()) != FALSE);
        }
    }
}

TEST_F(OpenSave, ClearDocumentKeepsThePageHeightRefreshFlag)
{
    // Both values are tried, because with 0 alone a clear that resets the flag would pass
    // unnoticed.
    for (int32_t flag : {0, 1})
    {
        COpenSaveDoc doc;
        doc.m_bPrintPageHeightChanged = flag;
        doc.ClearDocument(0);
        EXPECT_EQ(flag, doc.m_bPrintPageHeightChanged);
        EXPECT_EQ(1, doc.GetNumPages());
        // One empty line remains, so a cleared document still has a page and a line for a position
        // to point to.
        EXPECT_EQ("|", doc.Text());
    }
}

}  // namespace

namespace
{

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
struct HostileOpen : OpenSave
{
};

TEST_F(HostileOpen, DamagedFilesOfEveryType)
{
    // Every type of the table (but the converter's) gets bytes that are not its format: random
    // bytes, a truncated transcript file, and text. Opens fail with a report or read what they
    // can; the lock is always let go.
    COpenSaveDoc source;
    ASSERT_TRUE(source.OnSaveDocument(Path("whole.trn").c_str()));
    const std::string whole = tesstest::ReadFile(Path("whole.trn"));
    std::string noise;
    // The fixed seed gives the same bytes on every run, so a failing case can be repeated.
    unsigned int seed = 12345;
    for (int i = 0; i < 5000; ++i)
    {
        seed = seed * 1103515245u + 12345u;
        // Takes bits from 16 upwards, because the low bits of such a generator repeat after short
        // cycles.
        noise += static_cast<char>(seed >> 16);
    }
    // The last entry begins with zero bytes, so its length of 8 must be given; otherwise the
    // string would end at the first zero and be empty. The cuts at half and at 600 bytes keep the
    // start of a real transcript, so the reader gets past its first checks.
    const std::string contents[] = {noise, whole.substr(0, whole.size() / 2), whole.substr(0, 600),
                                    "{\\rtf1{\\fonttbl{\\f0 A;}}{\\*\\cxs KWR}\\par\\par}}}{{{",
                                    std::string(3000, '\f'), std::string("\0\0\0\x7f\xff\xff\xff\xff", 8)};
    // Nine types with six contents each make 54 opens, every one with a new document.
    for (const char* ext : {"trn", "amc", "amz", "txt", "pim", "sum", "rtf", "dtm", "stn"})
        for (std::size_t i = 0; i < std::size(contents); ++i)
        {
            SCOPED_TRACE(std::string(ext) + " #" + std::to_string(i));
            const std::string path = Path("bad." + std::string(ext));
            tesstest::WriteFile(path, contents[i]);
            ui.Clear();
            COpenSaveDoc doc;
            const BOOL ok = doc.OnOpenDocument(path.c_str());
            // A cut transcript can still begin like a compound file and pass this test. For such a
            // file a failed open is accepted without a message; every other failure has to be
            // reported.
            if (!ok && StgIsStorageFile(path.c_str()) != S_OK)
            {
                EXPECT_FALSE(ui.Messages().empty());
            }
            EXPECT_TRUE(doc.TryLock());
            doc.Unlock();
        }
}

}  // namespace
