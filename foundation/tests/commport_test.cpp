/*
 * Checks the serial port class, its buffer of typed data and its debug window. For an open port a
 * CScriptedWriter is mapped to a COM number and plays the far side: its Expect, Send, Wait and
 * HangUp steps are laid down first, Start runs them and Finish tells whether they were met. The
 * tests that compare a log file set Debug Mode through DebugSettings, fix the clock and the time
 * zone, and read the file after the port is gone. Tests that map a COM number use different ones
 * and clear the path at their end.
 */
#include "serial/CommPort.h"
#include "serial/CommPortDlg.h"
#include "settings/TessalyData.h"

#include "ScriptedWriter.h"
#include "afx/registry.h"
#include "devices/serialports.h"
#include "tess_test.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

namespace fs = std::filesystem;
using Bytes = CScriptedWriter::Bytes;
using Clock = std::chrono::steady_clock;

namespace {

long long MsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Debug Mode and user folder for one test; restores Debug Mode 0 afterwards.
struct DebugSettings {
    std::string userDir;
    explicit DebugSettings(DWORD mode)
    {
        userDir = tesstest::NewDir("user");
        CTessalyData data;
        data.SetDebugMode(mode);
        data.SetUserDir(userDir.c_str());
    }
    // The tests declare this before the port, so the mode is reset only after the port is gone.
    ~DebugSettings() { CTessalyData().SetDebugMode(0); }
};

// Types text into the window's entry and presses "Submit Read Data".
void Type(CCommPortDlg& dlg, const char* text)
{
    dlg.SetDlgItemText(IDC_COMMPORT_READ_DATA, text);
    auto* button = qobject_cast<QPushButton*>(dlg.GetDlgItem(IDC_BUTTON_SUBMIT)->GetWidget());
    // Ends only this helper, not the calling test, as ASSERT_NE just returns from the function it
    // stands in.
    ASSERT_NE(button, nullptr);
    button->click();
}

CString ShownLog(CCommPortDlg& dlg)
{
    CString text;
    dlg.GetDlgItemText(IDC_COMMPORT_LOG, text);
    return text;
}

} // namespace

TEST(CommPortDebugData, TypedHexBecomesReadData)
{
    // count is the most bytes the one read may return; left is what must still be pending after
    // it.
    struct Case {
        const char* typed;
        long count;
        Bytes first;
        const char* left;
    } cases[] = {
        {"C0 01\r\n02", 10, {0xC0, 0x01}, "02"},
        {"AABBCCDD", 3, {0xAA, 0xBB, 0xCC}, "DD"},
        {"4 1", 10, {0x41}, ""},
        {"4,g1", 10, {0x41}, ""},   // characters that are not hexadecimal are skipped
        {"ab\n", 10, {0xAB}, ""},
        {"7", 10, {}, ""},           // a lone digit at the end is dropped
        {"\n12", 10, {}, "12"},
        {"0102", 0, {}, "0102"},
    };
    // A read ends at count or at a line end, which it uses up: "C0 01\r\n02" gives two bytes and
    // leaves "02", while "\n12" gives none and leaves "12".
    for (const Case& c : cases) {
        CCommPortDebugData data;
        CString shown;
        ASSERT_TRUE(data.Submit(c.typed, shown));
        unsigned char buf[16] = {};
        int n = data.GetReadData(buf, c.count);
        EXPECT_EQ(Bytes(buf, buf + n), c.first) << c.typed;
        EXPECT_STREQ(data.GetPendingReadData(), c.left) << c.typed;
    }

    CCommPortDebugData data;
    CString shown;
    data.LogEvent("before\r\n");
    ASSERT_TRUE(data.Submit("C0 01\r\n02", shown));
    EXPECT_STREQ(shown, "\r\nDebug Read Data Submitted:\r\nC0 01\r\n02\r\n\r\nbefore\r\n");
    // An empty submission is refused and leaves the pending data alone.
    EXPECT_FALSE(data.Submit("", shown));
    EXPECT_STREQ(data.GetPendingReadData(), "C0 01\r\n02");
    ASSERT_TRUE(data.Submit("03", shown));  // appended as typed, no separator
    EXPECT_STREQ(data.GetPendingReadData(), "C0 01\r\n0203");
}

TEST(CommPortDebugData, LogIsNewestFirstAndBounded)
{
    CCommPortDebugData data;
    data.LogEvent("one\r\n");
    data.LogEvent("two\r\n");
    EXPECT_STREQ(data.GetLogText(), "two\r\none\r\n");

    // A log of exactly 2000 characters is kept; one longer is emptied first.
    CCommPortDebugData full;
    full.LogEvent(CString('x', 2000));
    full.LogEvent("a");
    EXPECT_EQ(full.GetLogText().GetLength(), 2001);
    full.LogEvent("b");
    EXPECT_STREQ(full.GetLogText(), "b");
}

TEST(CommPortDlg, WindowShowsLogAndTakesTypedData)
{
    CCommPortDlg dlg;
    ASSERT_TRUE(dlg.Create());
    QWidget* window = dlg.GetWidget();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Comm Port");
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(window->windowFlags() & Qt::Tool);
    ASSERT_NE(dlg.GetDlgItem(IDC_COMMPORT_LOG), nullptr);
    EXPECT_TRUE(dlg.GetDlgItem(IDC_COMMPORT_LOG)->GetStyle() & ES_READONLY);
    CString caption;
    dlg.GetDlgItemText(IDC_BUTTON_SUBMIT, caption);
    EXPECT_STREQ(caption, "Submit Read Data");

    Type(dlg, "C0 01\r\n02");
    CString entry;
    dlg.GetDlgItemText(IDC_COMMPORT_READ_DATA, entry);
    EXPECT_TRUE(entry.IsEmpty());
    EXPECT_NE(ShownLog(dlg).Find("Debug Read Data Submitted:"), -1);
    unsigned char buf[8];
    // The typed line break splits the data: two bytes come first, and 0x02 only with the next
    // read.
    ASSERT_EQ(dlg.GetReadData(buf, 8), 2);
    EXPECT_EQ(buf[0], 0xC0);
    EXPECT_EQ(buf[1], 0x01);
    ASSERT_EQ(dlg.GetReadData(buf, 8), 1);
    EXPECT_EQ(buf[0], 0x02);

    // A worker's entry reaches the window by the posted message, on this thread.
    std::thread([&] {
        for (int i = 0; i < 200; ++i)
            dlg.LogEvent("12-01-26 10:00:00\tRead\t02 \r\n");
    }).join();
    // The worker has ended, yet nothing shows: its entries wait for this thread until events are
    // processed.
    EXPECT_EQ(ShownLog(dlg).Find("12-01-26"), -1);
    // The entries arrive through the event loop; give a loaded machine time to deliver them.
    QElapsedTimer clock;
    clock.start();
    // Ends as soon as such an entry stands first in the log, or after about five seconds. The
    // wanted index is 0 because the newest entry is on top.
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    } while (ShownLog(dlg).Find("12-01-26 10:00:00\tRead\t02 ") != 0 && !clock.hasExpired(5000));
    EXPECT_EQ(ShownLog(dlg).Find("12-01-26 10:00:00\tRead\t02 "), 0) << ShownLog(dlg).GetString();

    // Messages still queued when the window goes are dropped.
    dlg.LogEvent("late\r\n");
    EXPECT_TRUE(dlg.DestroyWindow());
    QCoreApplication::processEvents();
    EXPECT_EQ(dlg.GetSafeHwnd(), nullptr);

    // Off the user-interface thread no window is made.
    std::thread([] {
        CCommPortDlg other;
        EXPECT_FALSE(other.Create());
    }).join();
}

TEST(CommPort, OpenReadWriteThroughPty)
{
    CScriptedWriter writer;
    writer.MapToPort(11);
    CCommPort port;
    EXPECT_EQ(port.Open("COM11 baud=9600"), 0);  // no colon: nothing happens
    EXPECT_EQ(port.IsOpen(), 0);
    ASSERT_EQ(port.Open("COM11: baud=9600 parity=N data=8 stop=1"), 1);
    EXPECT_EQ(port.IsOpen(), 1);
    // Text without a colon changes nothing, so an open port stays open and reports 1.
    EXPECT_EQ(port.Open("no colon"), 1);  // the previous flag

    // A second port cannot take the same device.
    CCommPort other;
    // The prefixed name leads to the same device, hence the refusal while port holds it.
    EXPECT_EQ(other.Open("\\\\.\\COM11: baud=9600 parity=N data=8 stop=1"), 0);

    // The far side wants the three bytes first, so Write must come before the reads. The pause of
    // 100 ms before 0x7F gives WaitForCharReceived something to wait for.
    writer.Expect({0x01, 0x02, 0x03})
        .Send({0x10, 0x20, 0x01, 0x33})
        .Wait(100)
        .Send({0x7F});
    writer.Start();
    unsigned char out[] = {0x01, 0x02, 0x03};
    EXPECT_EQ(port.Write(out, 3), 3);
    // A read may take up to 3000 ms whatever its length: enough for a slow machine, without
    // hanging the test.
    port.SetReadTimeouts(0, 0, 3000);
    EXPECT_EQ(port.WaitForByte(0x01), 1);  // 0x10 and 0x20 are consumed on the way
    unsigned char in[4] = {};
    EXPECT_EQ(port.Read(in, 1), 1);
    EXPECT_EQ(in[0], 0x33);
    EXPECT_EQ(port.WaitForCharReceived(3000), 1);
    EXPECT_EQ(port.Read(in, 1), 1);
    EXPECT_EQ(in[0], 0x7F);
    EXPECT_TRUE(writer.Finish()) << writer.Failure();

    // Nothing to read: the read ends after 4 x 50 + 100 ms.
    port.SetReadTimeouts(0, 50, 100);
    auto start = Clock::now();
    EXPECT_EQ(port.Read(in, 4), 0);
    long long ms = MsSince(start);
    // 290 rather than 300 leaves room for timer rounding; the upper bound shows that the earlier
    // 3000 ms setting no longer holds.
    EXPECT_GE(ms, 290);
    EXPECT_LT(ms, 3000);
    // WaitForByte gives up when a read brings nothing.
    port.SetReadTimeouts(0, 0, 100);
    EXPECT_EQ(port.WaitForByte(0x01), 0);
    EXPECT_EQ(port.WaitForCharReceived(50), 0);

    EXPECT_EQ(port.Close(), 1);
    EXPECT_EQ(port.IsOpen(), 0);
    // Closing a closed port also reports success; its reads and writes then give 0.
    EXPECT_EQ(port.Close(), 1);
    EXPECT_EQ(port.Read(in, 4), 0);
    EXPECT_EQ(port.Write(out, 3), 0);
    // Closed ports can be opened again.
    EXPECT_EQ(other.Open("\\\\.\\COM11: baud=9600 parity=N data=8 stop=1"), 1);
    other.Close();
    AfxSetCommDevicePath(11, "");
}

TEST(CommPort, BadModeTextClosesTheDevice)
{
    CScriptedWriter writer;
    writer.MapToPort(12);
    CCommPort port;
    EXPECT_EQ(port.Open("COM12: baud=fast"), 0);
    EXPECT_EQ(port.IsOpen(), 0);
    CCommPort next;
    // Opening the device with another port shows that the failed Open gave it back, since a device
    // still held is refused.
    EXPECT_EQ(next.Open("COM12: baud=19200 parity=E data=7 stop=1"), 1);
    next.Close();
    AfxSetCommDevicePath(12, "");
}

TEST(CommPort, HungUpWriterIsReportedNotWaitedFor)
{
    CScriptedWriter writer;
    writer.MapToPort(13);
    CCommPort port;
    ASSERT_EQ(port.Open("COM13: baud=9600 parity=N data=8 stop=1"), 1);
    port.SetReadTimeouts(0, 0, 0);  // reads would wait for their bytes without end
    // The hang-up comes only after the port has taken the byte and answered: bytes still
    // unread when the far side goes are dropped by the system.
    writer.Send({0x42}).Expect({0x06}).Wait(50).HangUp();
    writer.Start();

    // Shared by the test and the thread: if the wait below times out, the detached thread still
    // has a promise to set.
    auto done = std::make_shared<std::promise<std::pair<long, int>>>();
    auto future = done->get_future();
    std::thread([&port, done] {
        unsigned char buf[4];
        long first = port.Read(buf, 1);
        unsigned char ack = 0x06;
        // The script hangs up only after it has this byte, so WaitForByte then meets a dead line
        // with no timeout set.
        port.Write(&ack, 1);
        port.Flush();
        int waited = port.WaitForByte(0x01);
        done->set_value({first, waited});
    }).detach();
    // Fails after five seconds instead of blocking the whole run, as a plain join would do.
    ASSERT_EQ(future.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "port hangs on a closed writer";
    auto [first, waited] = future.get();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(waited, 0);
    unsigned char b = 0;
    EXPECT_EQ(port.Write(&b, 1), 0);
    EXPECT_TRUE(writer.Finish());
    port.Close();
    AfxSetCommDevicePath(13, "");
}

TEST(CommPort, DebugModeWithoutDeviceLogsAndServesTypedData)
{
    DebugSettings debug(3);
    tesstest::ZoneScope zone("UTC");  // the log's time stamps are local time
    CManualClock clock(1700000000);  // 11-14-23 22:13:20 UTC
    CClockScope clockScope(&clock);
    // The device cannot be opened, but in this mode Open still returns 1 while IsOpen stays 0.
    AfxSetCommDevicePath(14, "/nonexistent/tty14");

    {
        CCommPort port;
        ASSERT_EQ(port.Open("COM14: baud=9600 parity=N data=8 stop=1"), 1);
        EXPECT_EQ(port.IsOpen(), 0);
        unsigned char buf[8] = {0x41, 0x42};
        EXPECT_EQ(port.Write(buf, 2), 0);  // no window: a write to nowhere
        EXPECT_EQ(port.Read(buf, 8), 0);

        port.ShowDebugWindow();
        ASSERT_NE(port.GetDebugWindow(), nullptr);
        EXPECT_TRUE(port.GetDebugWindow()->IsWindowVisible());
        EXPECT_EQ(port.Write(buf, 2), 2);

        // One second on, so that the entries from here get 22:13:21 and the earlier ones keep
        // 22:13:20.
        clock.SetNow(1700000001);
        Type(*port.GetDebugWindow(), "C0 01\r\n02");
        EXPECT_EQ(port.Read(buf, 8), 2);
        EXPECT_EQ(buf[0], 0xC0);
        EXPECT_EQ(buf[1], 0x01);
        EXPECT_EQ(port.Read(buf, 8), 1);
        EXPECT_EQ(buf[0], 0x02);
        EXPECT_EQ(port.Read(buf, 8), 0);
        EXPECT_EQ(port.Close(), 1);

        // Newest entry first, with CRLF line ends. The submitted text carries no time stamp, and
        // the reads that brought nothing leave no entry.
        EXPECT_STREQ(port.GetDebugWindow()->GetLogText(),
                     "11-14-23 22:13:21\tClose\r\n"
                     "11-14-23 22:13:21\tRead Debug Data\t02 \r\n"
                     "11-14-23 22:13:21\tRead Debug Data\tC0 01 \r\n"
                     "\r\nDebug Read Data Submitted:\r\nC0 01\r\n02\r\n\r\n"
                     "11-14-23 22:13:20\tWrite to Debug Window\t41 42 \r\n");
    }
    // The file runs oldest first with plain LF line ends. It has the Open line from before the
    // window existed, but not the submitted text.
    EXPECT_EQ(tesstest::ReadFile(debug.userDir + "/TYCOM14.txt"),
              "11-14-23 22:13:20\tOpen failed but debugging: COM14: baud=9600 parity=N data=8 stop=1\n"
              "11-14-23 22:13:20\tWrite to Debug Window\t41 42 \n"
              "11-14-23 22:13:21\tRead Debug Data\tC0 01 \n"
              "11-14-23 22:13:21\tRead Debug Data\t02 \n"
              "11-14-23 22:13:21\tClose\n");
    AfxSetCommDevicePath(14, "");
}

TEST(CommPort, DebugModeLogsTrafficOfAnOpenPort)
{
    DebugSettings debug(3);
    tesstest::ZoneScope zone("UTC");
    CManualClock clock(1700000000);
    CClockScope clockScope(&clock);
    CScriptedWriter writer;
    writer.MapToPort(15);
    writer.Expect({0xAB}).Send({0x0F});
    writer.Start();
    {
        CCommPort port;
        // The prefixed name keeps its prefix for the device; the log is named by the plain name.
        ASSERT_EQ(port.Open("\\\\.\\COM15: baud=9600 parity=N data=8 stop=1"), 1);
        unsigned char b = 0xAB;
        EXPECT_EQ(port.Write(&b, 1), 1);
        port.SetReadTimeouts(0, 0, 3000);
        EXPECT_EQ(port.Read(&b, 1), 1);
        port.Close();
    }
    EXPECT_TRUE(writer.Finish()) << writer.Failure();
    // The file name uses the plain COM15, while the Open line repeats the text as given. Setting
    // the timeouts is logged too.
    EXPECT_EQ(tesstest::ReadFile(debug.userDir + "/TYCOM15.txt"),
              "11-14-23 22:13:20\tOpen: \\\\.\\COM15: baud=9600 parity=N data=8 stop=1\n"
              "11-14-23 22:13:20\tWrite\tAB \n"
              "11-14-23 22:13:20\tSetReadTimeouts\n"
              "11-14-23 22:13:20\tRead\t0F \n"
              "11-14-23 22:13:20\tClose\n");
    AfxSetCommDevicePath(15, "");
}

TEST(CommPort, PortNamesThatAreNotPlainOpenNothing)
{
    DebugSettings debug(3);
    // A name with ".." could put a log outside the user folder, so the folder above it is checked
    // too.
    fs::path parent = fs::path(debug.userDir).parent_path();
    for (const char* text : {"..\\x: baud=9600", "COM1/../../x: baud=9600", "\\\\.\\..: baud=9600", ": baud=9600",
                             "a\\b: baud=9600"}) {
        CCommPort port;
        EXPECT_EQ(port.Open(text), 0) << text;
    }
    EXPECT_TRUE(fs::is_empty(debug.userDir));
    // Only names starting with "TY", as the log files do, count here, because the user folder
    // itself lies in this one.
    for (const auto& entry : fs::directory_iterator(parent))
        EXPECT_EQ(entry.path().filename().string().rfind("TY", 0), std::string::npos) << entry.path();
}

TEST(CommPort, DebugWindowThatCannotBeCreated)
{
    // The scripted UI takes the message in place of a real box and keeps it for LastMessage.
    CScriptedUI ui;
    CUIScope scope(&ui);
    CCommPort port;
    // Asked for off the user-interface thread, the window cannot be made.
    std::thread([&] { port.ShowDebugWindow(); }).join();
    EXPECT_STREQ(ui.LastMessage(), "Failed to create comm debug window!");
    EXPECT_EQ(port.GetDebugWindow(), nullptr);
    unsigned char b = 1;
    // With neither device nor window the write goes nowhere and gives 0.
    EXPECT_EQ(port.Write(&b, 1), 0);
}
