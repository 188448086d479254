// Realtime practice through the frame: a scripted source polled on timer 85, the pause stroke as
// Listen, open failures, the Steno Source dialog, one source at a time, and real writers end to
// end into the practice view (the writer emulator, and Gemini PR frames on a pseudo-terminal).
#include "wren_fixture.h"

#include "ScriptedStenoStream.h"
#include "ScriptedWriter.h"
#include "StenoSourceDlg.h"
#include "WrenfieldCommands.h"
#include "afx/strres.h"
#include "devices/serialports.h"
#include "emulator/KREmulatorDlg.h"
#include "emulator/KRWriterEmulator.h"
#include "ui/dc.h"

#include <QTimer>

#include <cmath>

using namespace wren;

namespace {

CStroke Steno(const char* text)
{
    CStroke s;
    s.SetString(CString(text), 0);
    return s;
}

// A view of the frame that takes the Listen command when it is the active view, and counts it.
class CListenSpy : public CView
{
public:
    void OnDraw(CDC*) override {}
    void OnListen() { ++m_nListen; }
    int m_nListen = 0;
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CListenSpy, CView)
    ON_COMMAND(ID_AUDIO_LISTEN, &CListenSpy::OnListen)
END_MESSAGE_MAP()

// Counts the practice hints the document sends.
class CHintSpy : public CView
{
public:
    void OnDraw(CDC*) override {}
    void OnUpdate(CView*, LPARAM lHint, CObject*) override
    {
        if (lHint == CHalvetteDoc::HintPracticeStrokeAdded)
            ++m_nAdded;
    }
    int m_nAdded = 0;
};

class RealtimeTest : public WrenTest
{
protected:
    void SetUp() override
    {
        WrenTest::SetUp();
        ASSERT_TRUE(Start({Lesson("Lesson 1.cvx")}));
        frame()->GetWidget()->resize(1200, 800);
        QApplication::processEvents();
    }
    void TearDown() override
    {
        if (m_listen)
            m_listen->DestroyWindow();
        if (m_hints)
            m_hints->DestroyWindow();
        WrenTest::TearDown();
    }
    // Sources come from the script: the next one made is this one.
    void UseScripted(std::function<CScriptedStenoStream*(long)> make)
    {
        frame()->m_pfnNewStream = [this, make](long id) -> CStenoStream* {
            m_made.push_back(id);
            CScriptedStenoStream* s = make(id);
            m_sources.push_back(s);
            return s;
        };
    }
    template <class View>
    View* AddView()
    {
        auto* v = new View;
        CCreateContext context;
        context.m_pCurrentDoc = doc();
        EXPECT_TRUE(v->Create(nullptr, "Spy", WS_CHILD, CRect(0, 0, 10, 10), frame(), 0xE9F0, &context));
        return v;
    }
    std::vector<int> States()
    {
        std::vector<int> s;
        for (int i = 0; i < doc()->GetPracticeStrokeCount(); ++i)
            s.push_back(doc()->GetPracticeStrokeState(i));
        return s;
    }
    void Tick() { frame()->SendMessage(WM_TIMER, 85, 0); }

    std::vector<long> m_made;
    std::vector<CScriptedStenoStream*> m_sources;
    CListenSpy* m_listen = nullptr;
    CHintSpy* m_hints = nullptr;
};

}  // namespace

TEST_F(RealtimeTest, StrokesOfOneTickAndThePauseStrokeAsListen)
{
    AfxGetAppProfile()->WriteProfileInt("Writer", "Type", 2);
    frame()->m_pauseStroke = Steno("-FPLT");
    m_listen = AddView<CListenSpy>();
    m_hints = AddView<CHintSpy>();
    frame()->SetActiveView(m_listen);
    UseScripted([](long id) { return &(new CScriptedStenoStream(id))->Live(); });
    EXPECT_EQ(Update(ID_REALTIME_START).text, "&Start Realtime");
    Command(ID_REALTIME_START);
    ASSERT_EQ(m_sources.size(), 1u);
    EXPECT_EQ(m_made, (std::vector<long>{2}));
    EXPECT_TRUE(frame()->IsRealtimeOpen());
    EXPECT_EQ(Update(ID_REALTIME_START).text, "&Stop Realtime");

    // Without the poll timer: strokes queued together come in with the source's wake-up.
    frame()->KillTimer(85);
    CScriptedStenoStream* source = m_sources[0];
    CStroke pauseAsStudent = Steno("-FPLT");
    pauseAsStudent.SetUINT(pauseAsStudent.GetUINT() | 0x01000000u);
    for (const CStroke& s : {Steno("KAT"), Steno("-FPLT"), Steno("TKOG"), pauseAsStudent})
        source->Feed(s);
    ASSERT_TRUE(SpinUntil([&] { return doc()->GetPracticeStrokeCount() == 4; }));
    Tick();
    // The same keys with the student flag are not the pause stroke.
    EXPECT_EQ(States(), (std::vector<int>{1, 2, 1, 1}));
    EXPECT_EQ(m_listen->m_nListen, 1);
    EXPECT_EQ(m_hints->m_nAdded, 4);
    EXPECT_EQ(doc()->GetPracticeStroke(0).GetUINT(), Steno("KAT").GetUINT());
    EXPECT_EQ(frame()->GetPracticeView()->GetRawCurrent(), 3);

    // The tick (the fallback poll) armed the timer again; a later stroke comes in by itself.
    source->Feed(Steno("-FPLT"));
    ASSERT_TRUE(SpinUntil([&] { return doc()->GetPracticeStrokeCount() == 5; }));
    EXPECT_EQ(States().back(), 2);
    EXPECT_EQ(m_listen->m_nListen, 2);

    // Stop closes and deletes the source.
    auto calls = std::make_shared<std::vector<std::string>>();
    source->ShareCalls(calls);
    Command(ID_REALTIME_START);
    EXPECT_EQ(frame()->m_pStream, nullptr);
    EXPECT_FALSE(frame()->IsRealtimeOpen());
    EXPECT_EQ(std::count(calls->begin(), calls->end(), "CloseStream@worker") +
                  std::count(calls->begin(), calls->end(), "CloseStream@caller"),
              1);
    EXPECT_EQ(Update(ID_REALTIME_START).text, "&Start Realtime");
}

TEST_F(RealtimeTest, OpenFailureShowsItsExplanation)
{
    AfxGetAppProfile()->WriteProfileInt("Writer", "Type", 11);
    UseScripted([](long id) { return &(new CScriptedStenoStream(id))->OpenResult(3); });
    Command(ID_REALTIME_START);
    ASSERT_EQ(m_ui.Messages().size(), 1u);
    EXPECT_EQ(m_ui.Messages()[0].text,
              "Writer port could not be opened.\nMake sure the port is valid and no other program is using it.");
    EXPECT_EQ(frame()->m_pStream, nullptr);
    EXPECT_EQ(Update(ID_REALTIME_START).text, "&Start Realtime");
    // An empty pause stroke matches no stroke, and realtime being off no tick adds any.
    Tick();
    EXPECT_EQ(doc()->GetPracticeStrokeCount(), 0);
}

TEST_F(RealtimeTest, SourceDialogWhenNoWriterIsChosen)
{
    UseScripted([](long id) { return new CScriptedStenoStream(id); });
    // Cancelled: nothing starts, nothing is written.
    QTimer::singleShot(0, [] {
        auto* dlg = dynamic_cast<wrenfield::CStenoSourceDlg*>(CDialog::GetRunningModal());
        ASSERT_NE(dlg, nullptr);
        dlg->SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    Command(ID_REALTIME_START);
    EXPECT_TRUE(m_made.empty());
    EXPECT_EQ(AfxGetAppProfile()->GetProfileInt("Writer", "Type", -7), static_cast<UINT>(-7));

    // Chosen: only realtime writers are listed, the port follows the writer, and the choice opens.
    std::vector<CString> names;
    std::vector<std::pair<CString, bool>> portEnabled;
    QTimer::singleShot(0, [&] {
        auto* dlg = dynamic_cast<wrenfield::CStenoSourceDlg*>(CDialog::GetRunningModal());
        ASSERT_NE(dlg, nullptr);
        CComboBox& writers = dlg->m_ctlWriter;
        for (int i = 0; i < writers.GetCount(); ++i) {
            CString n;
            writers.GetLBText(i, n);
            names.push_back(n);
        }
        CString selected;
        writers.GetLBText(writers.GetCurSel(), selected);
        EXPECT_EQ(selected, "Stentura Realtime");  // the default type 2
        for (const char* name : {"Gemini Realtime", "Writer Emulator"}) {
            writers.SetCurSel(writers.FindStringExact(-1, name));
            dlg->UpdateSourceControls();
            portEnabled.emplace_back(name, dlg->m_ctlPort.IsWindowEnabled() != FALSE);
        }
        dlg->SendMessage(WM_COMMAND, IDOK, 0);
    });
    Command(ID_REALTIME_START);
    EXPECT_EQ(names.size(), 12u);
    EXPECT_EQ(std::count(names.begin(), names.end(), CString("Stentura Disk")), 0);
    EXPECT_EQ(portEnabled, (std::vector<std::pair<CString, bool>>{{"Gemini Realtime", true}, {"Writer Emulator", false}}));
    EXPECT_EQ(AfxGetAppProfile()->GetProfileInt("Writer", "Type", 0), 18u);
    EXPECT_EQ(m_made, (std::vector<long>{18}));
    EXPECT_TRUE(frame()->IsRealtimeOpen());
}

TEST_F(RealtimeTest, OneSourceAtATimeAndNoneLeftWithTheFrame)
{
    // A source of a type that is not realtime leaves the command reading Start; starting again
    // closes and deletes it before the next one opens.
    AfxGetAppProfile()->WriteProfileInt("Writer", "Type", 8);
    auto first = std::make_shared<std::vector<std::string>>();
    auto second = std::make_shared<std::vector<std::string>>();
    int made = 0;
    UseScripted([&](long id) {
        auto* s = &(new CScriptedStenoStream(id))->Live();
        s->ShareCalls(made++ == 0 ? first : second);
        return s;
    });
    Command(ID_REALTIME_START);
    EXPECT_FALSE(frame()->IsRealtimeOpen());
    EXPECT_EQ(Update(ID_REALTIME_START).text, "&Start Realtime");
    Command(ID_REALTIME_START);
    EXPECT_EQ(made, 2);
    auto closes = [](const std::vector<std::string>& calls) {
        return std::count_if(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("CloseStream", 0) == 0; });
    };
    EXPECT_EQ(closes(*first), 1);
    EXPECT_EQ(closes(*second), 0);
    Stop();
    EXPECT_EQ(closes(*second), 1);
}

TEST_F(RealtimeTest, WriterEmulatorIntoThePracticeView)
{
    AfxGetAppProfile()->WriteProfileInt("Writer", "Type", 18);
    frame()->TogglePractice();
    QApplication::processEvents();
    CPracticeStenoView* view = frame()->GetPracticeView();
    ASSERT_TRUE(view->IsWindowVisible());
    Command(ID_REALTIME_START);
    auto* emulator = dynamic_cast<CKRWriterEmulator*>(frame()->m_pStream);
    ASSERT_NE(emulator, nullptr);
    CKREmulatorDlg* dlg = emulator->GetEmulatorDialog();
    ASSERT_NE(dlg, nullptr);
    const char* const typed[] = {"KAT", "TKOG", "SAT", "PHAT", "HAT", "RAT", "PWAT", "TPAT", "STKPW", "HR"};
    for (const char* t : typed) {
        dlg->m_ctlSteno.SetSteno(t);
        dlg->OnSend();
    }
    // The frame's own timer takes them.
    ASSERT_TRUE(SpinUntil([&] { return doc()->GetPracticeStrokeCount() == 10; }));
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(doc()->GetPracticeStroke(i).GetUINT() & 0x00FFFFFFu, Steno(typed[i]).GetUINT() & 0x00FFFFFFu) << i;
    EXPECT_EQ(view->GetRawStart(), 9);
    EXPECT_EQ(view->GetRawCurrent(), 9);

    // Drawn: the newest stroke about two thirds down the pane.
    view->GetWidget()->resize(view->GetWidget()->width(), 200);
    CRecordingDC dc;
    view->OnPrepareDC(&dc);
    view->OnDraw(&dc);
    const int N = view->GetVisibleLineCount();
    ASSERT_GT(N, 2);
    ASSERT_LT(N, 10);
    EXPECT_EQ(9 - view->GetFirstLine(), static_cast<int>(std::ceil(2.0 * N / 3.0)) - 1);

    // Deleting the first stroke leaves stroke 0 current.
    view->SetRawSelection(0, 0, 0);
    view->DeleteOutline();
    EXPECT_EQ(doc()->GetPracticeStrokeCount(), 9);
    EXPECT_EQ(view->GetRawCurrent(), 0);
    EXPECT_EQ(doc()->GetPracticeStroke(0).GetUINT() & 0x00FFFFFFu, Steno("TKOG").GetUINT() & 0x00FFFFFFu);

    Command(ID_REALTIME_START);
    EXPECT_EQ(frame()->m_pStream, nullptr);
}

TEST_F(RealtimeTest, GeminiWriterOnAPseudoTerminalIntoThePracticeView)
{
    constexpr int kPort = 9;
    CScriptedWriter writer;
    writer.MapToPort(kPort);
    AfxGetAppProfile()->WriteProfileInt("Writer", "Type", 11);
    AfxGetAppProfile()->WriteProfileInt("Writer", "Port", kPort);
    AfxGetAppProfile()->WriteProfileInt("Writer", "PortBaud", 9600);
    // Gemini PR: six bytes a stroke, the first with its high bit set.
    const CScriptedWriter::Bytes line = {
        0x80, 0x08, 0x20, 0x00, 0x04, 0x00,  // KA-T
        0x80, 0x18, 0x00, 0x00, 0x08, 0x00,  // TK-G
        0x80, 0x10, 0x10, 0x00, 0x08, 0x00,  // TOG
    };
    writer.Wait(300).Send(line).Wait(2000).HangUp();
    writer.Start();
    frame()->TogglePractice();
    Command(ID_REALTIME_START);
    ASSERT_TRUE(frame()->IsRealtimeOpen()) << (m_ui.Messages().empty() ? "" : m_ui.Messages()[0].text.GetString());
    ASSERT_TRUE(SpinUntil([&] { return doc()->GetPracticeStrokeCount() == 3; }, 10000));
    const char* const expected[] = {"KAT", "TK-G", "TOG"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(doc()->GetPracticeStroke(i).GetUINT() & 0x00FFFFFFu, Steno(expected[i]).GetUINT() & 0x00FFFFFFu) << i;
    EXPECT_EQ(frame()->GetPracticeView()->GetRawCurrent(), 2);
    Command(ID_REALTIME_START);
    EXPECT_TRUE(writer.Finish()) << writer.Failure();
    AfxSetCommDevicePath(kPort, "");
}

TEST_F(RealtimeTest, WriterHungUpIsToldOnceAndStartRealtimeIsOfferedAgain)
{
    constexpr int kPort = 9;
    CScriptedWriter writer;
    writer.MapToPort(kPort);
    AfxGetAppProfile()->WriteProfileInt("Writer", "Type", 11);
    AfxGetAppProfile()->WriteProfileInt("Writer", "Port", kPort);
    AfxGetAppProfile()->WriteProfileInt("Writer", "PortBaud", 9600);
    writer.Wait(300).Send({0x80, 0x08, 0x20, 0x00, 0x04, 0x00}).Wait(300).HangUp();
    frame()->TogglePractice();
    m_ui.QueueAnswer(IDNO);
    writer.Start();
    const auto started = std::chrono::steady_clock::now();
    Command(ID_REALTIME_START);
    ASSERT_TRUE(frame()->IsRealtimeOpen());
    // The stroke written before the line went down is kept; the student is told within 2 s of it.
    ASSERT_TRUE(SpinUntil([&] { return !m_ui.Messages().empty(); }, 5000));
    const double toldMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count() - 600;
    EXPECT_LT(toldMs, 2000.0);
    EXPECT_EQ(doc()->GetPracticeStrokeCount(), 1);
    const CString text = m_ui.Messages()[0].text;
    EXPECT_NE(text.Find("stopped sending strokes"), -1) << text.GetString();
    EXPECT_NE(text.Find("Start realtime again?"), -1) << text.GetString();
    EXPECT_FALSE(frame()->IsRealtimeOpen());
    EXPECT_EQ(Update(ID_REALTIME_START).text, "&Start Realtime");
    // Once: nothing more while the frame goes on.
    SpinUntil([] { return false; }, 600);
    EXPECT_EQ(m_ui.Messages().size(), 1u);
    EXPECT_TRUE(writer.Finish()) << writer.Failure();
    AfxSetCommDevicePath(kPort, "");
}

TEST_F(RealtimeTest, AStrokeReachesThePracticeViewWithoutWaitingForThePoll)
{
    constexpr int kPort = 9;
    CScriptedWriter writer;
    writer.MapToPort(kPort);
    AfxGetAppProfile()->WriteProfileInt("Writer", "Type", 11);
    AfxGetAppProfile()->WriteProfileInt("Writer", "Port", kPort);
    AfxGetAppProfile()->WriteProfileInt("Writer", "PortBaud", 9600);
    writer.Wait(400).Send({0x80, 0x08, 0x20, 0x00, 0x04, 0x00}).Wait(1500);
    frame()->TogglePractice();
    writer.Start();
    Command(ID_REALTIME_START);
    ASSERT_TRUE(frame()->IsRealtimeOpen());
    // The 250 ms poll timer is held off: only the source's own wake-up can bring the stroke in.
    frame()->KillTimer(85);
    EXPECT_TRUE(SpinUntil([&] { return doc()->GetPracticeStrokeCount() == 1; }, 1500));
    Command(ID_REALTIME_START);
    EXPECT_TRUE(writer.Finish()) << writer.Failure();
    AfxSetCommDevicePath(kPort, "");
}
