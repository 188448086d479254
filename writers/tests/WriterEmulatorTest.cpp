/*
 * Drives the writer emulator through its dialog and checks the strokes that come out of its
 * stream. A test puts outlines in the steno control or loads a file, calls the button and timer
 * handlers directly, and drains the source with GetStroke. The fixture opens the source in layout
 * 0 before each test and closes it afterwards; the dialog lives only between Open and Close, so
 * its pointer must be fetched again after a reopen. A last test, outside the fixture, follows sent
 * strokes into the log file.
 */
#include "emulator/KREmulatorDlg.h"
#include "emulator/KRWriterEmulator.h"
#include "model/DocTranInfo.h"
#include "model/RecordIO.h"
#include "settings/TessalyData.h"
#include "storage/storage.h"
#include "tess_test.h"
#include "tran/TranFlags.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Bit 24 lies above the highest key bit, 23, in the Tréal driver's table, so a mark can be ORed in
// or masked off without touching a key.
constexpr UINT kMark = 1u << 24;
const CTime32 kStored(2001, 2, 3, 4, 5, 6, -1);

// A transcript compound file holding one steno track under streamName.
void WriteTranscript(const std::string& path, const char* streamName, const std::vector<CStroke>& strokes)
{
    IStorage* stg = nullptr;
    ASSERT_TRUE(SUCCEEDED(
        StgCreateDocfile(path.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &stg)));
    IStream* s = nullptr;
    ASSERT_TRUE(SUCCEEDED(stg->CreateStream(streamName, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &s)));
    CDocTranInfo::InitSerialization();
    CTessStreamWriter(s).WriteInt32(static_cast<int32_t>(strokes.size()));
    for (const CStroke& stroke : strokes) {
        CDocTranInfo info(stroke, CTranFlags());
        info.Serialize(s, 220, 1, 1);
    }
    // The stream goes before the commit and the storage is released last: it was created
    // share-exclusive, so it has to be closed before the dialog opens the same path.
    s->Release();
    ASSERT_TRUE(SUCCEEDED(stg->Commit(0)));
    stg->Release();
}

CStroke Stroke(const char* text, UINT extra = 0)
{
    CStroke s(CString(text), 0);
    s.SetUINT(s.GetUINT() | extra);
    s.SetTimeStamp(kStored);
    return s;
}

// The control's display text of one stroke.
std::string D(const char* text)
{
    return text[0] ? std::string(CSteno(CStroke(CString(text), 0)).GetStrDisplay(0)) : std::string();
}

std::vector<CStroke> Take(CStenoStream& source)
{
    std::vector<CStroke> out;
    CStroke s;
    // Any result but Ready ends the loop, so an idle source and a closed one look the same here.
    // Nothing waits: the strokes must have been sent before the call.
    while (source.GetStroke(s) == StenoStreamReady)
        out.push_back(s);
    return out;
}

class WriterEmulator : public ::testing::Test {
protected:
    void SetUp() override
    {
        CTessalyData(KEY_READ | KEY_WRITE).SetStenoKeyboardLayout(0);
        ASSERT_EQ(source.Open(), StenoStreamReady);
        dlg = source.GetEmulatorDialog();
        ASSERT_NE(dlg, nullptr);
    }
    // Also runs after a test that closed the source itself, so a second Close has to be harmless.
    void TearDown() override { source.Close(); }

    // Types the text in the control and presses "Send".
    void Type(const CString& text)
    {
        dlg->m_ctlSteno.SetSteno(text);
    }
    CString Shown() { return dlg->m_ctlSteno.GetSteno(); }
    void UseFile(const std::string& path, int nSource)
    {
        dlg->m_strFileName = CString(path.c_str());
        dlg->m_nSource = nSource;
        // UpdateData(FALSE) copies the members into the controls, so the two agree before the file
        // is loaded. ShowNextStroke comes last because it needs the loaded strokes.
        dlg->UpdateData(FALSE);
        dlg->LoadFile();
        dlg->ShowNextStroke();
    }

    TStenoStreamClosing<CKRWriterEmulator> source{18};
    CKREmulatorDlg* dlg = nullptr;
};

TEST_F(WriterEmulator, TypedStrokesArriveInOrderWithTheirSendTimes)
{
    EXPECT_TRUE(dlg->IsWindowVisible());
    CStroke none;
    EXPECT_EQ(source.GetStroke(none), StenoStreamNotReady);  // the window keeps the source alive

    Type("STKPW/HRAOEU");
    const CTime32 before = CTime32::GetTickCount();
    dlg->OnSend();
    EXPECT_EQ(std::string(Shown()), D("HRAOEU"));
    dlg->OnSend();
    const CTime32 after = CTime32::GetTickCount();
    EXPECT_EQ(std::string(Shown()), "");

    const std::vector<CStroke> got = Take(source);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], CStroke(CString("STKPW"), 0));
    EXPECT_EQ(got[1], CStroke(CString("HRAOEU"), 0));
    for (const CStroke& s : got) {
        EXPECT_GE(s.GetTimeStamp().GetTime(), before.GetTime());
        EXPECT_LE(s.GetTimeStamp().GetTime(), after.GetTime());
    }

    dlg->OnSend();  // nothing typed: nothing sent
    EXPECT_TRUE(Take(source).empty());

    source.ToggleWriterEmulatorDialog();
    EXPECT_FALSE(dlg->IsWindowVisible());
    source.ToggleWriterEmulatorDialog();
    EXPECT_TRUE(dlg->IsWindowVisible());

    // Closing takes the dialog away and turns the answer of an empty source from NotReady into
    // EndOfFile; dlg must not be used from here on.
    source.Close();
    EXPECT_EQ(source.GetEmulatorDialog(), nullptr);
    EXPECT_EQ(source.GetStroke(none), StenoStreamEndOfFile);
}

TEST_F(WriterEmulator, TypedOutlineIsReadInTheUsersLayout)
{
    source.Close();
    CTessalyData(KEY_READ | KEY_WRITE).SetStenoKeyboardLayout(2);
    ASSERT_EQ(source.Open(), StenoStreamReady);
    dlg = source.GetEmulatorDialog();

    const CStroke stroke(CString("STKPWHRAO*EUFRPBLGTSDZ"), 0);
    const CString german = CSteno(stroke).GetStrDisplay(2);
    // If both layouts displayed this stroke alike, reading the typed text in the wrong one would
    // go unnoticed.
    ASSERT_NE(std::string(german), std::string(CSteno(stroke).GetStrDisplay(0)));
    Type(german);
    dlg->OnSend();
    const std::vector<CStroke> got = Take(source);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], stroke);
    // The setting outlives this test. A failed ASSERT above skips this line, and then the next
    // SetUp puts layout 0 back.
    CTessalyData(KEY_READ | KEY_WRITE).SetStenoKeyboardLayout(0);
}

TEST_F(WriterEmulator, TranscriptTracksReplayTheirStrokes)
{
    // Only the middle stroke carries the mark, so one that stuck to later strokes or moved to a
    // neighbour would show.
    const std::vector<CStroke> strokes = {Stroke("KAT"), Stroke("TKOG", kMark), Stroke("PWEUFRD")};
    for (const char* streamName : {"RawStenoInfo", "StenoInfo"}) {
        SCOPED_TRACE(streamName);
        const std::string path = tesstest::NewDir("emu") + "/job.TRN";
        WriteTranscript(path, streamName, strokes);
        UseFile(path, CKREmulatorDlg::SourceFile);
        EXPECT_EQ(std::string(Shown()), D("KAT"));

        for (int i = 0; i < 3; ++i)
            dlg->OnSend();
        EXPECT_EQ(std::string(Shown()), "");  // "File": the end empties the control
        dlg->OnSend();

        const std::vector<CStroke> got = Take(source);
        ASSERT_EQ(got.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(got[i].GetUINT() & ~kMark, strokes[i].GetUINT() & ~kMark);
            EXPECT_NE(got[i].GetTimeStamp().GetTime(), kStored.GetTime());
        }
        EXPECT_EQ(got[0].GetUINT() & kMark, 0u);
        EXPECT_EQ(got[1].GetUINT() & kMark, kMark);  // the stored mark travels with its stroke
        EXPECT_EQ(got[2].GetUINT() & kMark, 0u);
    }
}

TEST_F(WriterEmulator, LoopFileStartsAgainAfterTheLastStroke)
{
    const std::string dir = tesstest::NewDir("emu");
    const std::string path = dir + "/loop.stn";
    std::string bytes;
    for (const char* text : {"KAT", "TKOG"}) {
        CStroke s(CString(text), 0);
        const UINT keys = s.GetUINT();
        // Each record is the key word, low byte first, and then four zero bytes. By the bit
        // numbers of the Tréal table, K-, A and -T are bits 3, 14 and 19, so KAT is 0x00084008 and
        // is stored as 08 40 08 00 00 00 00 00.
        for (int i = 0; i < 4; ++i)
            bytes += static_cast<char>((keys >> (8 * i)) & 0xFF);
        bytes += std::string(4, '\0');
    }
    tesstest::WriteFile(path, bytes);
    UseFile(path, CKREmulatorDlg::SourceLoopFile);
    std::vector<std::string> shown;
    for (int i = 0; i < 5; ++i) {
        shown.push_back(std::string(Shown()));
        dlg->OnSend();
    }
    EXPECT_EQ(shown, (std::vector<std::string>{D("KAT"), D("TKOG"), D("KAT"), D("TKOG"), D("KAT")}));
    EXPECT_EQ(Take(source).size(), 5u);
}

TEST_F(WriterEmulator, GoToStrokeStartsAtThatStroke)
{
    const std::string path = tesstest::NewDir("emu") + "/goto.trn";
    WriteTranscript(path, "RawStenoInfo", {Stroke("KAT"), Stroke("TKOG"), Stroke("PWEUFRD"), Stroke("HOUS")});
    UseFile(path, CKREmulatorDlg::SourceFile);
    // Stroke numbers count from 1, so 3 shows PWEUFRD. Numbers below 1 show the first stroke, and
    // in this file of four so do 4 and 9.
    const struct {
        int n;
        const char* shown;
    } cases[] = {{1, "KAT"}, {0, "KAT"}, {-3, "KAT"}, {3, "PWEUFRD"}, {4, "KAT"}, {9, "KAT"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        dlg->OnSend();  // move on, so each case starts elsewhere
        dlg->m_nGoToStroke = c.n;
        dlg->UpdateData(FALSE);
        dlg->OnGoToStroke();
        EXPECT_EQ(std::string(Shown()), D(c.shown));
    }
}

TEST_F(WriterEmulator, TimerStartsStopsAndStopsOnAMethodChange)
{
    auto* method = static_cast<CComboBox*>(dlg->GetDlgItem(IDC_EMULATOR_METHOD));
    ASSERT_NE(method, nullptr);
    CString text;
    const auto button = [&] {
        dlg->m_btnSend.GetWindowText(text);
        return std::string(text);
    };

    // SetCurSel, as in Win32, sends no change notification, so the handler has to be called by
    // hand.
    method->SetCurSel(CKREmulatorDlg::MethodTimer);
    dlg->OnSelChangeMethod();
    EXPECT_EQ(button(), "Start");
    // Two strokes, so that one is still left after the single tick below and the timer can run on.
    Type("KAT/TKOG");
    dlg->OnSend();
    EXPECT_TRUE(dlg->IsTimerRunning());
    EXPECT_EQ(button(), "Stop");
    dlg->OnTimer(CKREmulatorDlg::kTimerID);  // one period: one stroke, and the timer runs on
    EXPECT_TRUE(dlg->IsTimerRunning());
    // One stroke after a start and a tick: starting the timer sends nothing by itself.
    EXPECT_EQ(Take(source).size(), 1u);
    dlg->OnSend();
    EXPECT_FALSE(dlg->IsTimerRunning());
    EXPECT_EQ(button(), "Start");

    dlg->OnSend();
    ASSERT_TRUE(dlg->IsTimerRunning());
    method->SetCurSel(CKREmulatorDlg::MethodManual);
    dlg->OnSelChangeMethod();
    EXPECT_FALSE(dlg->IsTimerRunning());
    EXPECT_EQ(button(), "Send");
}

TEST_F(WriterEmulator, UnreadableFilesLoadNothing)
{
    const std::string dir = tesstest::NewDir("emu");
    tesstest::WriteFile(dir + "/plain.trn", "not a compound file");
    WriteTranscript(dir + "/other.trn", "PageInfo", {Stroke("KAT")});
    // The first is no compound file, the second is one without a steno track, and the last two
    // were never written.
    for (const std::string name : {"plain.trn", "other.trn", "missing.stn", "notes.txt"}) {
        SCOPED_TRACE(name);
        Type("HOUS");
        UseFile(dir + "/" + name, CKREmulatorDlg::SourceFile);
        EXPECT_EQ(std::string(Shown()), "");
        dlg->OnSend();
        EXPECT_TRUE(Take(source).empty());
    }
}


// Debug mode 9: the emulator's source keeps the writer log as the other sources do: each stroke
// sent, then "Closing file" when it closes.
TEST(WriterEmulatorLog, StrokesSentAreLogged)
{
    const std::string dir = tesstest::NewDir("emulog");
    {
        CTessalyData settings(KEY_READ | KEY_WRITE);
        settings.SetDebugMode(9);
        settings.SetUserDir(dir.c_str());
        settings.SetStenoKeyboardLayout(0);
    }
    // Resets the debug mode even when an ASSERT leaves the test early. Declared before source, it
    // is destroyed after it, so the mode stays 9 until the source is gone.
    struct Restore {
        ~Restore() { CTessalyData(KEY_READ | KEY_WRITE).SetDebugMode(0); }
    } restore;
    TStenoStreamClosing<CKRWriterEmulator> source{18};
    ASSERT_EQ(source.Open(), StenoStreamReady);
    CKREmulatorDlg* dlg = source.GetEmulatorDialog();
    ASSERT_NE(dlg, nullptr);
    EXPECT_NE(source.GetDebugWindow(), nullptr);
    dlg->m_ctlSteno.SetSteno("STKPW/HRAOEU");
    dlg->OnSend();
    dlg->OnSend();
    source.Close();
    EXPECT_EQ(source.GetDebugWindow(), nullptr);
    const std::string log = tesstest::ReadFile(dir + "/StenoStream.txt");
    const std::string first = "Stroke " + std::string(CStroke(CString("STKPW"), 0).GetStrSpaced(0));
    const std::string second = "Stroke " + std::string(CStroke(CString("HRAOEU"), 0).GetStrSpaced(0));
    ASSERT_NE(log.find(first), std::string::npos) << log;
    EXPECT_LT(log.find(first), log.find(second)) << log;
    // 13 is the 12 characters of the closing line plus its newline; comparing the very end shows
    // that nothing is logged after it.
    EXPECT_GE(log.size(), 13u);
    EXPECT_EQ(log.substr(log.size() - 13), "Closing file\n") << log;
}

}  // namespace
