// What a student and an instructor change in a lesson (a bookmark, a paragraph font, a comment
// and a recorded explanation in admin mode) is saved by File > Exit > Yes into the lesson and is
// there at the next start; a lesson that cannot be opened leaves the open one as it was.
#include "wren_fixture.h"

#include "KRGeneralDlg.h"
#include "StenoCommentsDlg.h"
#include "afx/clock.h"
#include "audio/wavebackend.h"
#include "media/TessMediaThread.h"
#include "model/TessFontDlg.h"
#include "modal_driver.h"
#include "settings/TessalyData.h"
#include "storage/storage.h"

#include <cstdio>
#include <filesystem>
#include <map>

using namespace wren;

namespace {

// Runs whole sessions of the trainer: a lesson is opened, changed through its dialogs, saved by
// the exit command and opened again by a new application object, so what is found comes from disk.
// Dialog handlers and message answers are queued before the command that needs them, because the
// command runs the dialog before it returns. The last part builds damaged copies of a good lesson,
// by altering raw bytes or replacing single streams, and opens each from the command line and from
// the file dialog.
class LessonSaveTest : public WrenTest
{
protected:
    void SetUp() override
    {
        WrenTest::SetUp();
        // A transcripts folder that does not exist yet, as on a first run.
        m_transcripts = Path("fresh/Transcripts");
        CTessalyData(0x2001F).SetTranscriptDir(m_transcripts.c_str());
        Profile().WriteProfileInt("Tonelock Options", "Startup", 2);
    }
    std::string m_transcripts;
};

TEST_F(LessonSaveTest, EveryChangeIsSavedOnExitAndComesBackAtTheNextStart)
{
    // Each scope is declared after the object it installs, so it is destroyed first and never
    // points at a dead backend or clock.
    tessaudio::CFakeWaveBackend fake{1, 1};
    tessaudio::CWaveBackendScope scope{fake};
    CManualClock clock{1000, 0};
    CClockScope clockScope{&clock};
    const std::string lesson = Lesson("Lesson 1.cvx", "The cat sat on the mat.");
    ASSERT_TRUE(Start({lesson}));

    // A bookmark, as the student adds it.
    OnModal<CKRGeneralDlg>([](CKRGeneralDlg& dlg) {
        // Runs when the command below opens the dialog, not here; without it the dialog would wait
        // for a user.
        Type(dlg, IDC_TESS_GENERAL_EDIT, "the cat");
        dlg.OnOK();
    });
    Command(ID_BROWSER_ADD_BOOKMARK);
    ASSERT_EQ(doc()->GetBookmarkCount(), 1);
    // A paragraph font.
    OnModal<CTessFontDlg>([](CTessFontDlg& dlg) {
        dlg.SetDlgItemText(AFX_IDC_FONT_SIZE, "19");
        static_cast<CButton*>(dlg.GetDlgItem(IDOK))->Click();
    });
    Command(ID_BROWSER_PARA_FONT_0);
    const BYTE font = doc()->GetParaProp(0).GetFontID();
    // The default template went into the transcripts folder, made for it, with no message.
    EXPECT_TRUE(std::filesystem::is_regular_file(m_transcripts + "/Default.dtm"));
    EXPECT_TRUE(m_ui.Messages().empty()) << m_ui.Messages()[0].text.GetString();
    // The height is kept for the later comparison rather than the font number, which is looked up
    // again after the reopening and need not be the same.
    const long height = doc()->GetFont(font).GetHeight();
    // In admin mode: a comment on the second stroke and a recorded explanation of it.
    Command(ID_TOOLS_ADMIN_MODE);
    CCorvanaStenoView* theory = frame()->GetTheoryView();
    ASSERT_NE(theory, nullptr);
    // Strokes are counted from 0, so 1 is the second.
    theory->SetRawCurrent(1);
    OnModal<CStenoCommentsDlg>([](CStenoCommentsDlg& dlg) {
        dlg.SetDlgItemText(IDC_COMMENTS_EDIT, "keep the vowel short");
        static_cast<CButton*>(dlg.GetDlgItem(IDC_COMMENTS_SAVE))->Click();
    });
    Command(ID_THEORY_READ_COMMENTS);
    ASSERT_EQ(CString("keep the vowel short"), doc()->GetRawTranInfo(1).GetComment());
    // The recording style the instructor chose once (GSM 6.10).
    GSM610WAVEFORMAT gsm{};
    // The numbers have to agree with each other: a block of 65 bytes holds 320 samples, so 11025
    // samples a second need 11025 / 320 * 65, about 2239 bytes a second. The final 2 is the size
    // of the extra field, wSamplesPerBlock.
    gsm.wfx = {WAVE_FORMAT_GSM610, 1, 11025, 2239, 65, 0, 2};
    gsm.wSamplesPerBlock = 320;
    // Stored before the recording starts, so that the recorder can find the chosen style.
    AfxGetAppProfile()->WriteProfileBinary("TessAudio", "RecordFormat", reinterpret_cast<LPBYTE>(&gsm), sizeof(gsm));
    theory->OnRecordExplanation();
    ASSERT_NE(nullptr, theory->GetExplanationPlayer());
    // The recording does not start within the call above, so the event loop has to run until the
    // player reports it.
    ASSERT_TRUE(SpinUntil([&] { return theory->GetExplanationPlayer()->IsRecording(); }))
        << theory->GetExplanationPlayer()->GetLastError() << " " << theory->GetExplanationPath(1).GetString();
    // Neither the fake device nor the manual clock moves by itself. Each pass pushes both on,
    // until the player has counted some recorded time.
    ASSERT_TRUE(SpinUntil([&] {
        fake.Tick();
        clock.Advance(1000);
        return theory->GetExplanationPlayer()->GetElapsed() > 0;
    }, 20000));
    // The same call that started the recording now stops it.
    theory->OnRecordExplanation();
    ASSERT_TRUE(SpinUntil([&] { return !theory->GetExplanationPlayer()->IsRecording(); }));
    theory->GetExplanationPlayer()->CloseMediaFile();
    // Waits until the player has let go of the file, so the recording is finished before the exit.
    ASSERT_TRUE(SpinUntil([&] { return !theory->GetExplanationPlayer()->IsFileOpen(); }));
    ASSERT_TRUE(doc()->IsModified());

    // File > Exit, Yes to saving: the program ends, having saved the lesson.
    m_ui.Clear();
    // Queued before the command, since the question is asked while the exit is running.
    m_ui.QueueAnswer(IDYES);
    Command(ID_APP_EXIT);
    EXPECT_EQ(m_app->m_pMainWnd, nullptr) << "the exit was cancelled";
    ASSERT_EQ(m_ui.Messages().size(), 1u);
    EXPECT_EQ(m_ui.Messages()[0].text, CString("Save changes to Lesson 1.cvx?"));
    QApplication::processEvents();
    EXPECT_EQ(m_app->ExitInstance(), 0);
    // The old application object has to go before Start makes another. From here on doc() can only
    // show what was read from the file.
    m_app.reset();

    // The next start finds all four.
    m_ui.Clear();
    ASSERT_TRUE(Start({lesson}));
    EXPECT_TRUE(m_ui.Messages().empty());
    EXPECT_FALSE(doc()->IsModified());
    ASSERT_EQ(doc()->GetBookmarkCount(), 1);
    bool marked = false;
    // Tries the ids 0 to 2, so the test does not depend on which one the bookmark was given.
    for (int id = 0; id <= 2; ++id)
        marked = marked || doc()->GetBookmark(id) == "the cat";
    EXPECT_TRUE(marked) << "the bookmark's description";
    EXPECT_EQ(CString("keep the vowel short"), doc()->GetRawTranInfo(1).GetComment());
    const BYTE reopened = doc()->GetParaProp(0).GetFontID();
    EXPECT_EQ(doc()->GetFont(reopened).GetHeight(), height);
    EXPECT_TRUE(std::filesystem::is_regular_file(Path("Lesson 1 comment 1.dm")));
    // The recording is a file of its own and this mark is in the lesson. Either could be lost
    // without the other, so both are checked.
    EXPECT_EQ(1, doc()->GetRawTranInfo(1).GetAudioCommentAvailable());
    Stop();
}

TEST_F(LessonSaveTest, ACommentThatCouldNotBeSavedIsOfferedAgainOnExit)
{
    // The lesson gets its own folder, so that renaming the folder takes the save path away without
    // touching the lesson's bytes.
    const std::string folder = Path("course");
    std::filesystem::create_directories(folder);
    const std::string lesson = folder + "/Lesson 1.cvx";
    ASSERT_TRUE(WriteSampleLesson(CString(lesson.c_str()), {CString("The cat sat on the mat.")}));
    ASSERT_TRUE(Start({lesson}));
    Command(ID_TOOLS_ADMIN_MODE);
    CCorvanaStenoView* theory = frame()->GetTheoryView();
    ASSERT_NE(theory, nullptr);
    theory->SetRawCurrent(1);
    // The lesson's folder is gone when the instructor saves: the dialog stays, the lesson is
    // changed.
    std::filesystem::rename(folder, Path("moved"));
    bool stayed = false;
    OnModal<CStenoCommentsDlg>([&](CStenoCommentsDlg& dlg) {
        dlg.SetDlgItemText(IDC_COMMENTS_EDIT, "keep the vowel short");
        static_cast<CButton*>(dlg.GetDlgItem(IDC_COMMENTS_SAVE))->Click();
        // Taken inside the handler, right after the click. The window must still exist and still
        // be the running modal dialog, as a successful save would have ended it.
        stayed = dlg.GetSafeHwnd() != nullptr && CDialog::GetRunningModal() == &dlg;
        // The dialog stayed open, so the test has to end it, or the command would never return.
        dlg.EndDialog(IDCANCEL);
    });
    m_ui.Clear();
    Command(ID_THEORY_READ_COMMENTS);
    EXPECT_TRUE(stayed);
    // The dialog ended with Cancel, yet the comment is kept in the open lesson; that is what makes
    // the exit offer to save it again.
    EXPECT_TRUE(doc()->IsModified());
    EXPECT_FALSE(m_ui.Messages().empty()) << "the failed save is told";
    // Back in place, Exit > Yes saves it.
    std::filesystem::rename(Path("moved"), folder);
    m_ui.Clear();
    m_ui.QueueAnswer(IDYES);
    Command(ID_APP_EXIT);
    EXPECT_EQ(m_app->m_pMainWnd, nullptr);
    m_app->ExitInstance();
    m_app.reset();
    ASSERT_TRUE(Start({lesson}));
    EXPECT_EQ(CString("keep the vowel short"), doc()->GetRawTranInfo(1).GetComment());
}

TEST_F(LessonSaveTest, AFailedOpenLeavesTheOpenLessonAsItWas)
{
    const std::string lesson = Lesson("Lesson 1.cvx", "The cat sat on the mat.");
    const std::string damaged = Path("Lesson 2.cvx");
    const std::string whole = tesstest::ReadFile(lesson);
    // The first half of a good lesson: it begins like a real file and fails only further in.
    tesstest::WriteFile(damaged, whole.substr(0, whole.size() / 2));
    ASSERT_TRUE(Start({lesson}));
    ASSERT_FALSE(doc()->IsModified());
    const int pages = doc()->GetNumPages();

    // The local file dialog (File > Open > Browse) on the damaged copy.
    m_ui.Clear();
    // The file dialog takes this queued path as the user's choice.
    m_ui.QueueFile(damaged.c_str());
    m_app->BrowseLocalLesson(frame());
    ASSERT_EQ(m_ui.Messages().size(), 1u);
    EXPECT_EQ(m_ui.Messages()[0].text.Find("This lesson file is damaged or is not a lesson"), 0);
    EXPECT_EQ(OpenedName(), CString("Lesson 1.cvx"));
    EXPECT_FALSE(doc()->IsModified());
    // With the name and the changed flag, the page count shows that the failed open did not
    // replace part of the document.
    EXPECT_EQ(doc()->GetNumPages(), pages);
    EXPECT_EQ(tesstest::ReadFile(damaged), whole.substr(0, whole.size() / 2));

    // Exit asks nothing: nothing changed.
    m_ui.Clear();
    Command(ID_APP_EXIT);
    EXPECT_EQ(m_app->m_pMainWnd, nullptr);
    EXPECT_TRUE(m_ui.Messages().empty());
}

TEST_F(LessonSaveTest, ADamagedLessonOnTheCommandLineLeavesTheTrainerOpenOnABlankFrame)
{
    const std::string damaged = Path("Lesson 2.cvx");
    tesstest::WriteFile(damaged, "not a lesson at all");
    // The start succeeds even though the lesson cannot be read; the failure shows only as a
    // message and an untitled document.
    ASSERT_TRUE(Start({damaged}));
    ASSERT_NE(frame(), nullptr);
    ASSERT_EQ(m_ui.Messages().size(), 1u);
    EXPECT_EQ(m_ui.Messages()[0].text.Find("This lesson file is damaged or is not a lesson"), 0);
    EXPECT_TRUE(doc()->GetPathName().IsEmpty());
    EXPECT_FALSE(doc()->IsModified());
    // Another lesson opens from there.
    const std::string lesson = Lesson("Lesson 1.cvx");
    ASSERT_NE(m_app->OpenDocumentFile(lesson.c_str()), nullptr);
    EXPECT_EQ(OpenedName(), CString("Lesson 1.cvx"));
}

}  // namespace

namespace {

using Bytes = std::string;

// The streams of a compound file by name.
std::map<std::string, Bytes> StreamsOf(const std::string& path)
{
    // A file that cannot be opened as a compound file gives an empty map. Only the top level is
    // walked, and an element that does not open as a stream is skipped.
    std::map<std::string, Bytes> out;
    IStorage* stg = nullptr;
    if (FAILED(StgOpenStorage(path.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &stg)))
        return out;
    IEnumSTATSTG* en = nullptr;
    stg->EnumElements(0, nullptr, 0, &en);
    STATSTG st{};
    ULONG got = 0;
    while (en && en->Next(1, &st, &got) == S_OK && got == 1) {
        IStream* s = nullptr;
        if (SUCCEEDED(stg->OpenStream(st.szName, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &s))) {
            Bytes b(static_cast<size_t>(st.cbSize.QuadPart), '\0');
            ULONG n = 0;
            s->Read(b.data(), static_cast<ULONG>(b.size()), &n);
            // Shrinks the buffer to what was really read, so a short read does not leave zero
            // bytes at the end.
            b.resize(n);
            out[st.szName] = b;
            s->Release();
        }
    }
    if (en)
        en->Release();
    stg->Release();
    return out;
}

// A copy of the lesson with one stream replaced.
Bytes WithStream(const std::string& lesson, const std::string& scratch, const char* name, const Bytes& bytes)
{
    // Works on a scratch copy; the good lesson itself is never written to.
    tesstest::WriteFile(scratch, tesstest::ReadFile(lesson));
    IStorage* stg = nullptr;
    EXPECT_EQ(S_OK, StgOpenStorage(scratch.c_str(), nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_TRANSACTED,
                                   nullptr, 0, &stg));
    IStream* s = nullptr;
    // STGM_CREATE replaces the stream of that name, so the new bytes may be shorter or longer than
    // the old.
    EXPECT_EQ(S_OK, stg->CreateStream(name, STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_WRITE, 0, 0, &s));
    ULONG n = 0;
    s->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &n);
    s->Release();
    // The storage was opened as a transaction: without this commit the file would keep its old
    // stream. The release after it ends the exclusive hold before the file is read back.
    EXPECT_EQ(S_OK, stg->Commit(STGC_DEFAULT));
    stg->Release();
    return tesstest::ReadFile(scratch);
}

// Forty damaged copies: truncations, random bytes, header fields, bit flips, huge counts.
std::vector<std::pair<std::string, Bytes>> DamagedCopies(const std::string& lesson, const std::string& scratch)
{
    const Bytes ok = tesstest::ReadFile(lesson);
    std::vector<std::pair<std::string, Bytes>> out;
    // A compound file's header is 512 bytes, so 511 cuts just inside it and 512 leaves the header
    // with nothing behind it. The last size drops a single byte.
    for (size_t n : {size_t(0), size_t(7), size_t(100), size_t(511), size_t(512), size_t(1000), ok.size() / 2,
                     ok.size() - 1})
        out.emplace_back("truncated to " + std::to_string(n), ok.substr(0, n));
    // A fixed seed gives the same damage on every run, so a failing case can be repeated. The
    // product wraps at 32 bits, and the shift drops the low bits, which vary least in such a
    // generator.
    uint32_t seed = 4711;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    for (int i = 0; i < 4; ++i) {
        Bytes b(ok.size(), '\0');
        for (char& c : b)
            c = static_cast<char>(next());
        // The last two of the four keep the real first eight bytes, the compound file signature,
        // so the reader gets past that check and meets the random bytes behind it.
        if (i >= 2)
            b.replace(0, 8, ok.substr(0, 8));
        out.emplace_back("random bytes " + std::to_string(i), b);
    }
    for (size_t offset : {0x1Cu, 0x1Eu, 0x20u, 0x2Cu, 0x30u, 0x3Cu, 0x40u, 0x44u, 0x48u, 0x4Cu}) {
        Bytes b = ok;
        // Lowest byte first, the two bytes make 0x7FF0, or 32752, far too large for a small
        // lesson's sector sizes, counts and sector numbers.
        b[offset] = static_cast<char>(0xF0);
        b[offset + 1] = static_cast<char>(0x7F);
        out.emplace_back("header field at " + std::to_string(offset), b);
    }
    // A single flipped bit may fall where the loader never looks, so a copy from here can still
    // open as a good lesson.
    for (int i = 0; i < 8; ++i) {
        Bytes b = ok;
        const size_t at = next() % b.size();
        b[at] = static_cast<char>(b[at] ^ (1 << (next() % 8)));
        out.emplace_back("bit flip at " + std::to_string(at), b);
    }
    const std::map<std::string, Bytes> streams = StreamsOf(lesson);
    const struct
    {
        const char* stream;
        size_t offset;
    } counts[] = {{"CorvanaPageInfo2", 8},          {"CorvanaStenoInfo2", 0},          {"CorvanaRawStenoInfo2", 0},
                  {"CorvanaExtendedDocTranInfo", 0}, {"CorvanaDocTranInfoComments", 0}, {"CorvanaDocTranInfoComments", 4},
                  {"FontInfo", 0},                  {"ParaPropInfo", 0},               {"BookmarkInfo", 0},
                  {"PagePropInfo", 0}};
    for (const auto& c : counts) {
        auto it = streams.find(c.stream);
        // A stream the lesson lacks, or one too short for the four bytes, is passed over. The
        // comment stream at offset 4, for example, needs at least 8 bytes.
        if (it == streams.end() || it->second.size() < c.offset + 4)
            continue;
        Bytes b = it->second;
        // Writes 0x7FFFFFFF, lowest byte first, over the count. The stream keeps its length, so
        // the count promises far more than follows it.
        b.replace(c.offset, 4, "\xFF\xFF\xFF\x7F", 4);
        out.emplace_back(std::string("huge count in ") + c.stream, WithStream(lesson, scratch, c.stream, b));
    }
    return out;
}

}  // namespace

TEST_F(LessonSaveTest, FortyDamagedLessonsFromTheCommandLineAndFromFileOpen)
{
    const std::string lesson = Lesson("Lesson 1.cvx", "The cat sat on the mat. The dog ran.");
    const auto damaged = DamagedCopies(lesson, Path("scratch.cvx"));
    // There are 8 + 4 + 10 + 8 = 30 copies before the huge counts, which add up to ten more. At
    // least 36 therefore means that six or more of the counts were found and overwritten.
    ASSERT_GE(damaged.size(), 36u);
    int refusedByCommandLine = 0, refusedByFileOpen = 0;
    for (const auto& [name, bytes] : damaged) {
        SCOPED_TRACE(name);
        const std::string path = Path("Lesson 2.cvx");
        tesstest::WriteFile(path, bytes);

        // The command line: one message at most, the trainer open, the file as it was.
        m_ui.Clear();
        ASSERT_TRUE(Start({path}));
        ASSERT_NE(frame(), nullptr);
        // No message is allowed too: a copy whose damage does no harm may open normally. When
        // there is one, it has to be the only one.
        EXPECT_LE(m_ui.Messages().size(), 1u);
        if (!m_ui.Messages().empty()) {
            ++refusedByCommandLine;
            EXPECT_TRUE(doc()->GetPathName().IsEmpty());
        }
        EXPECT_FALSE(doc()->IsModified());
        EXPECT_EQ(tesstest::ReadFile(path), bytes);

        // File > Open > Browse over a good lesson: that lesson stays, unchanged and not changed.
        ASSERT_NE(m_app->OpenDocumentFile(lesson.c_str()), nullptr);
        const int pages = doc()->GetNumPages();
        m_ui.Clear();
        m_ui.QueueFile(path.c_str());
        m_app->BrowseLocalLesson(frame());
        EXPECT_LE(m_ui.Messages().size(), 1u);
        if (!m_ui.Messages().empty()) {
            ++refusedByFileOpen;
            EXPECT_EQ(OpenedName(), CString("Lesson 1.cvx"));
            EXPECT_EQ(doc()->GetNumPages(), pages);
            EXPECT_EQ(m_ui.Messages()[0].text.Find("This lesson file is"), 0) << m_ui.Messages()[0].text.GetString();
        }
        // Holds for both outcomes: a refused copy leaves the good lesson unchanged, and one that
        // opened has not been edited.
        EXPECT_FALSE(doc()->IsModified());
        EXPECT_EQ(tesstest::ReadFile(path), bytes);
        Stop();
    }
    EXPECT_GE(refusedByCommandLine, 30);
    // Both ways of opening have to refuse the same number of copies.
    EXPECT_EQ(refusedByCommandLine, refusedByFileOpen);
    std::printf("%d of %zu damaged lessons refused from the command line, %d from File > Open\n",
                refusedByCommandLine, damaged.size(), refusedByFileOpen);
}
