/*
 * Exercises the threading and queue of CStenoStream through a source whose results are scripted.
 * Open does a first step on the caller's thread, then a worker opens the stream and queues
 * strokes, which the caller takes with GetStroke; Close ends the worker and finishes on the
 * caller's thread. The scripted source records its calls as "name@worker" or "name@caller", so the
 * tests can check order and thread together. Because the worker runs alongside, tests wait for a
 * condition under a time limit before they look at shared state. The last tests cover the result
 * texts, the debug log and its window.
 */
#include "ScriptedStenoStream.h"

#include "afx/ui_service.h"
#include "settings/TessalyData.h"
#include "stream/StenoStream.h"
#include "stream/StenoStreamDebugDlg.h"
#include "tess_test.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <sstream>
#include <thread>

namespace {

using Calls = std::vector<std::string>;

// Polls as a program's timer does until GetStroke stops giving 2; gives up after 10 s.
std::vector<CStroke> DrainUntilEnd(CStenoStream& source, int* pLast = nullptr)
{
    std::vector<CStroke> out;
    // The steady clock is not moved by changes to the system time, so the limit holds.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int r;
    CStroke stroke;
    while ((r = source.GetStroke(stroke)) != StenoStreamEndOfFile && std::chrono::steady_clock::now() < limit) {
        // After a stroke the next one is tried at once. Otherwise the loop waits up to 50 ms for
        // one, so it does not spin.
        if (r == StenoStreamReady)
            out.push_back(stroke);
        else
            source.WaitForStroke(50);
    }
    // Lets a caller tell a true end of file from a loop that ran out of time.
    if (pLast)
        *pLast = r;
    return out;
}

// Joins strokes with slashes in compressed form, which places the hyphen itself: "KAT" comes back
// as "KA-T" and "TKOG" as "TKO-G".
CString Steno(const std::vector<CStroke>& strokes)
{
    CString s;
    for (const CStroke& stroke : strokes)
        s += (s.IsEmpty() ? "" : "/") + stroke.GetStrCompressed(0);
    return s;
}

TEST(StenoStream, StrokesArriveInOrderThenTheSourceEnds)
{
    CScriptedStenoStream source;
    // The not-ready codes stand for pauses between strokes. They must neither end the reading nor
    // reach the caller as strokes, so four strokes are counted.
    source.Strokes({"KAT", "-T"}).Code(StenoStreamNotReady).Stroke("TKOG").Code(StenoStreamNotReady).Stroke("S").End();
    ASSERT_EQ(source.Open(), StenoStreamReady);
    EXPECT_EQ(source.IsOpen(), 1);

    int last = -1;
    const std::vector<CStroke> strokes = DrainUntilEnd(source, &last);
    EXPECT_EQ(Steno(strokes), "KA-T/-T/TKO-G/S");
    EXPECT_EQ(last, StenoStreamEndOfFile);
    EXPECT_EQ(source.GetStrokesUsed(), 4);
    // Writer strokes are stamped when they arrive.
    for (const CStroke& s : strokes)
        EXPECT_NE(s.GetTimeStamp().GetTime(), 0);

    source.Close();
    EXPECT_EQ(source.IsOpen(), 0);
    const Calls calls = source.Calls();
    // Guards the fixed positions read below, from the front and from the back.
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls.front(), "DoPreThreadStart@caller");
    EXPECT_EQ(calls[1], "OpenStream@worker");
    EXPECT_EQ(calls[2], "GetFirstStroke@worker");
    EXPECT_EQ(calls[calls.size() - 2], "CloseStream@worker");
    EXPECT_EQ(calls.back(), "DoPostThreadEnd@caller");
    // Between the three opening calls and the two closing ones, each call must be a further read
    // on the worker.
    for (size_t i = 3; i + 2 < calls.size(); ++i)
        EXPECT_EQ(calls[i], "GetNextStroke@worker");
}

TEST(StenoStream, FirstReadWaitsWhileTheWriterIsNotReady)
{
    CScriptedStenoStream source;
    source.Code(StenoStreamNotReady).Code(StenoStreamRealtimeEnded).Stroke("PH").End();
    ASSERT_EQ(source.Open(), StenoStreamReady);
    EXPECT_EQ(Steno(DrainUntilEnd(source)), "PH");
    source.Close();
    // Not ready, realtime ended, then the stroke: three tries at the first stroke, because neither
    // code counts as having read one.
    EXPECT_EQ(source.CountOf("GetFirstStroke@worker"), 3);
}

TEST(StenoStream, FailedOpenLeavesTheSourceClosed)
{
    // Results to script for the two steps of Open, and the full list of calls expected from them.
    struct Case {
        int preThread;
        int open;
        Calls calls;
    };
    // The first two cases fail before the worker starts, so OpenStream is not called. The other
    // three fail on the worker, and Open must still hand that result to the caller.
    const Case cases[] = {
        {StenoStreamUserAbort, StenoStreamReady, {"DoPreThreadStart@caller"}},
        {StenoStreamFileError, StenoStreamReady, {"DoPreThreadStart@caller"}},
        {StenoStreamReady, StenoStreamPortError, {"DoPreThreadStart@caller", "OpenStream@worker"}},
        {StenoStreamReady, StenoStreamInitError, {"DoPreThreadStart@caller", "OpenStream@worker"}},
        {StenoStreamReady, StenoStreamFileError, {"DoPreThreadStart@caller", "OpenStream@worker"}},
    };
    for (const Case& c : cases) {
        CScriptedStenoStream source;
        source.PreThreadStart(c.preThread).OpenResult(c.open).Stroke("KAT");
        // The open result matters only when the step before the thread was ready.
        const int expected = c.preThread != StenoStreamReady ? c.preThread : c.open;
        EXPECT_EQ(source.Open(), expected);
        EXPECT_EQ(source.IsOpen(), 0);
        CStroke stroke;
        // The scripted stroke is not read after a failed open, so the queue is empty and the end
        // is reported at once.
        EXPECT_EQ(source.GetStroke(stroke), StenoStreamEndOfFile);
        // Close of a source that is not open does nothing (no DoPostThreadEnd).
        source.Close();
        EXPECT_EQ(source.Calls(), c.calls) << "open result " << expected;
    }
}

TEST(StenoStream, ReadErrorsAreKeptWithoutEndingTheReading)
{
    CScriptedStenoStream source;
    // The port error lies between two strokes, and both must still arrive: an error after the
    // first stroke is noted, not final.
    source.Stroke("A").Code(StenoStreamPortError).Stroke("O").Code(StenoStreamNotReady);
    // Keeps the worker running when the script is used up, where End would finish it.
    source.Live();
    ASSERT_EQ(source.Open(), StenoStreamReady);
    CStroke stroke;
    std::vector<CStroke> got;
    // One wake may stand for several strokes, so the inner loop empties the queue. If none comes
    // within 5 s the loop stops and the comparison below fails instead of hanging.
    while (got.size() < 2 && source.WaitForStroke(5000))
        while (source.GetStroke(stroke) == StenoStreamReady)
            got.push_back(stroke);
    EXPECT_EQ(Steno(got), "A/O");
    // Live and idle: the source runs, nothing is queued.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The worker sets the last error as it reads, so it has to get past the second stroke to the
    // idle state before the value can be checked.
    while (source.GetLastStenoStreamError() != StenoStreamNotReady && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(source.GetStroke(stroke), StenoStreamNotReady);
    EXPECT_EQ(source.GetLastStenoStreamError(), StenoStreamNotReady);
    EXPECT_EQ(source.IsLastStenoStreamErrorNotable(), 0);

    // Hands over a stroke while the worker is running, to show that it still reads after the error
    // and the idle time.
    source.Feed(CStroke(CString("STKPW"), 0));
    ASSERT_TRUE(source.WaitForStroke(5000));
    ASSERT_EQ(source.GetStroke(stroke), StenoStreamReady);
    EXPECT_EQ(stroke.GetStrCompressed(0), "STKPW");

    source.Close();
    // With the queue empty, the same call that gave not ready on the running source now gives end
    // of file.
    EXPECT_EQ(source.GetStroke(stroke), StenoStreamEndOfFile);
    EXPECT_EQ(source.CountOf("CloseStream@worker"), 1);
    EXPECT_EQ(source.CountOf("DoPostThreadEnd@caller"), 1);
}

TEST(StenoStream, LastErrorNotability)
{
    // A first read that fails ends the worker with its code as the last result.
    for (int code : {0, 3, 4, 5, 6, 7, 8}) {
        CScriptedStenoStream source;
        source.Code(code);
        // Open succeeds although the first read will fail: it reports only on opening, and the
        // read's code shows up later as the last error.
        ASSERT_EQ(source.Open(), StenoStreamReady);
        DrainUntilEnd(source);
        source.Close();
        // The code outlasts Close, so a program can still tell the user why the source ended.
        EXPECT_EQ(source.GetLastStenoStreamError(), code);
        EXPECT_EQ(source.IsLastStenoStreamErrorNotable(), 1) << code;
    }
    // Ready (before any read) and not ready (an idle writer) are not worth telling.
    CScriptedStenoStream source;
    EXPECT_EQ(source.IsLastStenoStreamErrorNotable(), 0);
    source.Live();
    ASSERT_EQ(source.Open(), StenoStreamReady);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The worker calls in sequence, so a second try at the first stroke means that the first try
    // has come back not ready.
    while (source.CountOf("GetFirstStroke@worker") < 2 && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(source.GetLastStenoStreamError(), StenoStreamNotReady);
    EXPECT_EQ(source.IsLastStenoStreamErrorNotable(), 0);
    source.Close();
}

TEST(StenoStream, CloseStopsAnIdleWriterAtOnce)
{
    // A writer with a long read delay: Close does not wait the delay out.
    CScriptedStenoStream source(2, 60000);
    source.Live();
    ASSERT_EQ(source.Open(), StenoStreamReady);
    source.Feed(CStroke(CString("KAT"), 0));
    // Makes sure the stroke is queued before Close, as the checks at the end rely on it.
    ASSERT_TRUE(source.WaitForStroke(5000));
    const auto start = std::chrono::steady_clock::now();
    source.Close();
    // Half of the 60,000 ms read delay: passing shows that the delay was cut short, while a slow
    // machine still has ample time.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    CStroke stroke;
    EXPECT_EQ(source.GetStroke(stroke), StenoStreamReady);  // queued strokes stay
    EXPECT_EQ(source.GetStroke(stroke), StenoStreamEndOfFile);
}

TEST(StenoStream, DestructorClosesTheSourceFirst)
{
    // Held here as well as by the source, so the calls made during destruction can be read
    // afterwards.
    auto calls = std::make_shared<Calls>();
    {
        auto* source = new TStenoStreamClosing<CScriptedStenoStream>(2);
        source->ShareCalls(calls);
        source->Live();
        ASSERT_EQ(source->Open(), StenoStreamReady);
        // Deleted through the base pointer, as a program would do. Virtual calls no longer reach a
        // derived class once its part is destroyed, so the close has to happen before that; the
        // recorded calls show that the scripted overrides still ran.
        delete static_cast<CStenoStream*>(source);
    }
    ASSERT_GE(calls->size(), 2u);
    EXPECT_EQ((*calls)[calls->size() - 2], "CloseStream@worker");
    EXPECT_EQ(calls->back(), "DoPostThreadEnd@caller");
}

TEST(StenoStream, EmulatorRunsWithoutWorker)
{
    // For this id Open gives ready but starts no worker, so IsOpen stays 0 and OpenStream is not
    // called.
    CScriptedStenoStream source(kStenoStreamEmulatorId);
    EXPECT_EQ(source.Open(), StenoStreamReady);
    EXPECT_EQ(source.IsOpen(), 0);
    EXPECT_EQ(source.Calls(), Calls{"DoPreThreadStart@caller"});
    CStroke stroke;
    EXPECT_EQ(source.GetStroke(stroke), StenoStreamEndOfFile);
    // Strokes come from the caller itself. The end of file given for the empty queue is not final:
    // after the append both strokes are delivered, then the end is given again.
    source.AppendSteno(CSteno(CString("KAT/-T"), 0));
    EXPECT_EQ(source.GetStroke(stroke), StenoStreamReady);
    EXPECT_EQ(stroke.GetStrCompressed(0), "KA-T");
    EXPECT_EQ(source.GetStroke(stroke), StenoStreamReady);
    EXPECT_EQ(source.GetStroke(stroke), StenoStreamEndOfFile);
    source.Close();
    // Close finds nothing open, so no DoPostThreadEnd is added.
    EXPECT_EQ(source.Calls(), Calls{"DoPreThreadStart@caller"});
}

TEST(StenoStream, QueueKeepsOrderAcrossLongRuns)
{
    // More strokes than the program takes at once: the queue's head moves and is compacted.
    CScriptedStenoStream source;
    // Each stroke carries its own number, so a lost, doubled or swapped one shows at its index:
    // got[0] must hold 1 and got[1999] must hold 2000.
    for (int i = 1; i <= 2000; ++i) {
        CStroke s;
        s.SetUINT(static_cast<UINT>(i));
        source.Stroke(s);
    }
    source.End();
    ASSERT_EQ(source.Open(), StenoStreamReady);
    const std::vector<CStroke> got = DrainUntilEnd(source);
    // Must stop the test on a wrong count, since the loop below indexes 2000 entries.
    ASSERT_EQ(got.size(), 2000u);
    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ(got[static_cast<size_t>(i)].GetUINT(), static_cast<UINT>(i + 1));
    source.Close();
}

TEST(StenoStream, ResultTexts)
{
    const char* unknown = "Unknown Error trying to open writer";
    struct Row {
        int code;
        const char* message;
        const char* explain;
    };
    // Code 0 has a message but no explanation of its own, and code 2 has neither. The codes -1 and
    // 10 lie just outside the known range and must fall back to the unknown text.
    const Row rows[] = {
        {0, "End Of File was reached", unknown},
        {1, "Writer is Ready", "Writer is Ready"},
        {2, unknown, unknown},
        {3, "Communication Port Error",
         "Writer port could not be opened.\nMake sure the port is valid and no other program is using it."},
        {4, "Writer Initialization Error", "Writer could not be initialized.\nMake sure it is correctly connected and turned on."},
        {5, "Writer Not Cleared Error", "Writer must be cleared before it can be connected."},
        {6, "File could not be opened", "The specified file could not be opened."},
        {7, "User aborted operation", "User aborted operation."},
        {8, "Steno backup file could not be created",
         "Steno backup file could not be created.\nMake sure no other program is accessing the file."},
        {9, "Real-time ended on writer", "Real-time was ended on the writer."},
        {-1, unknown, unknown},
        {10, unknown, unknown},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(CStenoStream::GetErrorMessage(r.code), r.message) << r.code;
        EXPECT_EQ(CStenoStream::GetErrorExplain(r.code), r.explain) << r.code;
    }
    CScriptedStenoStream source;
    EXPECT_EQ(source.GetLastStenoStreamErrorMessage(), "Writer is Ready");
}

// Debug mode 9: the log file and the window, written from both threads.
TEST(StenoStream, DebugLogAndWindow)
{
    const std::string dir = tesstest::NewDir("debuglog");
    {
        // The settings outlive this object: the source opened later works by them, and the cleanup
        // below resets them through another object.
        CTessalyData settings;
        settings.SetDebugMode(9);
        settings.SetUserDir(dir.c_str());
    }
    // Its destructor also runs when an ASSERT returns early, so debug mode does not stay on for
    // the tests that follow.
    struct Restore {
        ~Restore() { CTessalyData().SetDebugMode(0); }
    } restore;

    CScriptedStenoStream source;
    source.Log("from the worker").Stroke("KAT").End();
    ASSERT_EQ(source.Open(), StenoStreamReady);
    CStenoStreamDebugDlg* window = source.GetDebugWindow();
    ASSERT_NE(window, nullptr);
    DrainUntilEnd(source);  // the worker has written its line before its stroke
    source.DebugMessage("from the caller");
    // The worker's line reaches the window through the window's own thread.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // No event loop runs during the test, so events are processed by hand until the worker's line
    // has been shown.
    while (window->m_strLog.Find("from the worker") < 0 && std::chrono::steady_clock::now() < limit)
        QApplication::processEvents();
    QApplication::processEvents();
    const std::string shown = window->m_strLog.GetString();
    EXPECT_NE(shown.find("from the worker"), std::string::npos);
    EXPECT_NE(shown.find("from the caller"), std::string::npos);
    // Newest line first.
    EXPECT_LT(shown.find("from the caller"), shown.find("from the worker")) << shown;
    source.Close();
    EXPECT_EQ(source.GetDebugWindow(), nullptr);

    // Read after Close, because closing writes the last line of the log.
    std::istringstream log(tesstest::ReadFile(dir + "/StenoStream.txt"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(log, line);)
        lines.push_back(line);
    // The worker's line, the stroke it queued, its end; the caller's line; the close.
    ASSERT_EQ(lines.size(), 5u);
    // The time takes eight characters and a blank follows, which is why the checks below compare
    // from position 9.
    const std::regex stamp("^[0-9]{2}:[0-9]{2}:[0-9]{2} .*");
    for (const std::string& line : lines)
        EXPECT_TRUE(std::regex_match(line, stamp)) << line;
    EXPECT_NE(lines[0].find("from the worker"), std::string::npos);
    // The log shows strokes in spaced form, so the expected text is made with the same formatting
    // call.
    EXPECT_EQ(lines[1].substr(9), "Stroke " + std::string(CStroke(CString("KAT"), 0).GetStrSpaced(0)));
    EXPECT_EQ(lines[2].substr(9), "The source ended: End Of File was reached");
    EXPECT_NE(lines[3].find("from the caller"), std::string::npos);
    EXPECT_EQ(lines[4].substr(9), "Closing file");
}

// A new profile whose user folder does not exist yet: the log cannot be written, the user is told
// once (not at every open), and the source works on.
TEST(StenoStream, DebugLogThatCannotBeWrittenIsToldOnce)
{
    // NewDir prepares only the parent; the folder below it is left out on purpose.
    const std::string dir = tesstest::NewDir("nolog") + "/missing folder";
    {
        CTessalyData settings;
        settings.SetDebugMode(9);
        settings.SetUserDir(dir.c_str());
    }
    struct Restore {
        ~Restore() { CTessalyData().SetDebugMode(0); }
    } restore;
    CScriptedUI ui;
    CUIScope scope(&ui);
    // Each round uses a new source, so what remembers that the user was told must outlive a single
    // source.
    for (int i = 0; i < 2; ++i) {
        CScriptedStenoStream source;
        source.Stroke("KAT").End();
        ASSERT_EQ(source.Open(), StenoStreamReady);
        DrainUntilEnd(source);
        source.Close();
    }
    const auto messages = ui.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(std::string(messages[0].text.GetString()).find("The steno stream log could not be written"),
              std::string::npos);
    // The message has to name the path, so the user can see which folder is meant.
    EXPECT_NE(std::string(messages[0].text.GetString()).find("missing folder"), std::string::npos);
}

TEST(StenoStream, DebugWindowKeepsTheNewestLines)
{
    CStenoStreamDebugDlg dlg;
    // The lines come to 31,890 characters in all: 8 to 11 each, depending on the digits in the
    // number.
    for (int i = 0; i < 3000; ++i) {
        CString line;
        line.Format("line %d\r\n", i);
        dlg.AddLine(line);
    }
    EXPECT_LE(dlg.m_strLog.GetLength(), CStenoStreamDebugDlg::kMaxLogText);
    EXPECT_EQ(dlg.m_strLog.Left(11), "line 2999\r\n");
    // Old text goes from the end, and what remains must still finish with a line break.
    EXPECT_EQ(dlg.m_strLog.Right(2), "\r\n");
}

}  // namespace
