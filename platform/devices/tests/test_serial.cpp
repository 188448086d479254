/*
 * Tests the serial port layer, from parsing port names, mode texts and time-outs to finding ports
 * and moving bytes. The parsing and arithmetic tests use tables and no device, and the enumeration
 * test builds a directory tree to search. The tests on an open port use PortOnPty, which maps a
 * COM number to a CScriptedWriter's terminal and opens it by that name. They usually set
 * time-outs, queue the script's steps, start it and then read or write; Finish tells whether the
 * far side saw what it expected. The timing limits are loose, so that a busy machine does not fail
 * them.
 */
#include "devices/serial.h"
#include "devices/serialports.h"

#include "afx/registry.h"

#include "ScriptedWriter.h"
#include "tess_test.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

namespace fs = std::filesystem;
using Bytes = CScriptedWriter::Bytes;
using Clock = std::chrono::steady_clock;

namespace {

// Uses the steady clock, so a change of the system time does not disturb the measured waits.
long long MsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// A port on the slave end of a scripted writer, set up as a driver would.
struct PortOnPty {
    // The writer must exist before the port is opened, since opening goes through its device path.
    // The destructor body closes the handle first; the writer, as a member, goes after that.
    CScriptedWriter writer;
    HCOMM h = INVALID_COMM_HANDLE;

    explicit PortOnPty(int number = 7)
    {
        // The mapping has to be in place before CreateFile, which finds the device through the COM
        // number. The constructor does not check the result, so each test asserts on h itself.
        writer.MapToPort(number);
        CString name;
        name.Format("\\\\.\\COM%d", number);
        h = CreateFile(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED);
    }
    ~PortOnPty()
    {
        if (h != INVALID_COMM_HANDLE)
            CloseHandle(h);
        AfxSetCommDevicePath(7, "");
    }
    void SetTimeouts(DWORD interval, DWORD mult, DWORD constant)
    {
        COMMTIMEOUTS t;
        t.ReadIntervalTimeout = interval;
        t.ReadTotalTimeoutMultiplier = mult;
        t.ReadTotalTimeoutConstant = constant;
        t.WriteTotalTimeoutMultiplier = 50;
        t.WriteTotalTimeoutConstant = 50;
        // A failed ASSERT leaves just this function; the calling test runs on and is marked as
        // failed.
        ASSERT_TRUE(SetCommTimeouts(h, &t));
    }
};

} // namespace

TEST(CommPortName, PlainNamesOnly)
{
    // The accepted names give numbers from 1 to 9999 in either letter case, with or without the
    // device prefix. Refused are 0, a leading zero, a fifth digit, and anything before or after
    // the name, even a colon or a blank.
    struct Case {
        const char* name;
        int number;  // 0: refused
    } cases[] = {
        {"COM1", 1}, {"com2", 2}, {"\\\\.\\COM10", 10}, {"COM9999", 9999},
        {"COM0", 0}, {"COM01", 0}, {"COM", 0}, {"COM10000", 0}, {"COM1:", 0}, {"COM2 ", 0},
        {"LPT1", 0}, {"..\\COM1", 0}, {"COM1/../x", 0}, {"\\\\.\\\\COM1", 0}, {"/dev/ttyS0", 0}, {"", 0},
    };
    for (const Case& c : cases) {
        // Starts at a value that is no port number, so a parser that reports success without
        // storing a result is caught.
        int n = -1;
        BOOL ok = AfxParseCommPortName(c.name, &n);
        EXPECT_EQ(ok != FALSE, c.number != 0) << c.name;
        if (c.number) {
            EXPECT_EQ(n, c.number) << c.name;
        }
    }
}

TEST(BuildCommDCB, ModeTexts)
{
    // Covers both notations, named and comma-separated. A baud value of 96 is short for 9600.
    // Parity, data and stop bits that are not named come out as none, 8 and 1, except that 110
    // baud gives two stop bits unless the text says stop=1.
    struct Case {
        const char* text;
        DWORD baud;
        BYTE parity, data, stop;
    } cases[] = {
        {"baud=9600 parity=N data=8 stop=1", 9600, NOPARITY, 8, ONESTOPBIT},
        {"baud=19200 parity=e data=7 stop=2", 19200, EVENPARITY, 7, TWOSTOPBITS},
        {"BAUD=96 PARITY=O DATA=5 STOP=1.5", 9600, ODDPARITY, 5, ONE5STOPBITS},
        {"COM2: baud=2400 parity=m", 2400, MARKPARITY, 8, ONESTOPBIT},
        {"baud=110", 110, NOPARITY, 8, TWOSTOPBITS},
        {"baud=110 stop=1", 110, NOPARITY, 8, ONESTOPBIT},
        {"  baud=57600   parity=s ", 57600, SPACEPARITY, 8, ONESTOPBIT},
        {"4800,e,7,2", 4800, EVENPARITY, 7, TWOSTOPBITS},
        {"COM1: 96,n,8,1", 9600, NOPARITY, 8, ONESTOPBIT},
    };
    for (const Case& c : cases) {
        DCB dcb;
        // Set to the opposite of what is expected below, so that the checks prove the fields were
        // written and not just left at their defaults.
        dcb.fOutX = dcb.fInX = 1;
        dcb.fOutxCtsFlow = 1;
        dcb.fDtrControl = DTR_CONTROL_DISABLE;
        ASSERT_TRUE(BuildCommDCB(c.text, &dcb)) << c.text;
        EXPECT_EQ(dcb.BaudRate, c.baud) << c.text;
        EXPECT_EQ(dcb.Parity, c.parity) << c.text;
        EXPECT_EQ(dcb.ByteSize, c.data) << c.text;
        EXPECT_EQ(dcb.StopBits, c.stop) << c.text;
        // Flow control is switched off unless the text asks for it; DTR and RTS are on.
        EXPECT_EQ(dcb.fOutX, 0u) << c.text;
        EXPECT_EQ(dcb.fInX, 0u) << c.text;
        EXPECT_EQ(dcb.fOutxCtsFlow, 0u) << c.text;
        EXPECT_EQ(dcb.fDtrControl, DWORD(DTR_CONTROL_ENABLE)) << c.text;
        EXPECT_EQ(dcb.fRtsControl, DWORD(RTS_CONTROL_ENABLE)) << c.text;
    }

    // The counterpart to the table: here the text does ask for flow control, and xon=on has to set
    // both the sending and the receiving flag.
    DCB flow;
    ASSERT_TRUE(BuildCommDCB("baud=9600 xon=on octs=on rts=hs dtr=off", &flow));
    EXPECT_EQ(flow.fOutX, 1u);
    EXPECT_EQ(flow.fInX, 1u);
    EXPECT_EQ(flow.fOutxCtsFlow, 1u);
    EXPECT_EQ(flow.fRtsControl, DWORD(RTS_CONTROL_HANDSHAKE));
    EXPECT_EQ(flow.fDtrControl, DWORD(DTR_CONTROL_DISABLE));
}

TEST(BuildCommDCB, BadTextLeavesBlockUnchanged)
{
    // Each text breaks one rule: a missing, unknown or out-of-range value, an unknown key, a port
    // name without its colon, or extra parts at the end of the comma form. "baud=9600 parity"
    // shows that a good first part does not get through on its own.
    for (const char* text : {"", "baud=", "baud=abc", "baud=0", "parity=X", "data=9", "data=4", "stop=3",
                             "speed=9600", "baud=9600 parity", "=1", "xon=maybe", "COM1 baud=9600",
                             "9600,n,8,1,q", "9600,n,8,1,x,7"}) {
        DCB dcb;
        // Marker values that none of the texts contain; a parser that stores fields as it goes
        // would overwrite them before it meets the error.
        dcb.BaudRate = 1234;
        dcb.ByteSize = 6;
        // Cleared in each round, so that an error left by the previous text cannot satisfy the
        // check below.
        SetCommLastError(0);
        EXPECT_FALSE(BuildCommDCB(text, &dcb)) << text;
        EXPECT_EQ(GetCommLastError(), DWORD(COMM_ERROR_INVALID_PARAMETER)) << text;
        EXPECT_EQ(dcb.BaudRate, 1234u) << text;
        EXPECT_EQ(dcb.ByteSize, 6) << text;
    }
}

TEST(CommTimeouts, ReadArithmetic)
{
    // Inputs first, then the expected plan. The first three flags are returnAtOnce, returnOnAny
    // and useTotal; totalMs and intervalMs are compared just when their use flag is expected to be
    // set.
    struct Case {
        DWORD interval, mult, constant, count;
        bool atOnce, onAny, total;
        uint64_t totalMs;
        bool useInterval;
        uint32_t intervalMs;
    } cases[] = {
        // No time-outs: wait for every byte.
        {0, 0, 0, 10, false, false, false, 0, false, 0},
        // Interval MAXDWORD alone: hand out what is there.
        {MAXDWORD, 0, 0, 10, true, false, false, 0, false, 0},
        // Interval and multiplier MAXDWORD: first byte or the constant, per-byte part dropped.
        {MAXDWORD, MAXDWORD, 500, 10, false, true, true, 500, false, 0},
        // Interval MAXDWORD with finite totals: bytes already there at once, else the total.
        {MAXDWORD, 10, 100, 5, false, false, true, 150, false, 0},
        // Interval MAXDWORD with a constant of MAXDWORD sets no timer.
        {MAXDWORD, 0, MAXDWORD, 3, false, false, false, 0, false, 0},
        {MAXDWORD, MAXDWORD, MAXDWORD, 3, false, false, false, 0, false, 0},
        // Total = multiplier x count + constant.
        {0, 50, 50, 3, false, false, true, 200, false, 0},
        {25, 40, 0, 4, false, false, true, 160, true, 25},
        {0, 0, 4000, 13, false, false, true, 4000, false, 0},
        {100, 0, 0, 8, false, false, false, 0, true, 100},
        // No 32-bit overflow.
        {0, MAXDWORD, MAXDWORD, 2, false, false, true, 3ull * MAXDWORD, false, 0},
    };
    for (const Case& c : cases) {
        COMMTIMEOUTS t;
        t.ReadIntervalTimeout = c.interval;
        t.ReadTotalTimeoutMultiplier = c.mult;
        t.ReadTotalTimeoutConstant = c.constant;
        CommReadPlan p = AfxPlanCommRead(t, c.count);
        // Adds the inputs of the current row to a failure message, since the checks below do not
        // name them.
        SCOPED_TRACE(testing::Message() << c.interval << "," << c.mult << "," << c.constant << " n=" << c.count);
        EXPECT_EQ(p.returnAtOnce, c.atOnce);
        EXPECT_EQ(p.returnOnAny, c.onAny);
        EXPECT_EQ(p.useTotal, c.total);
        if (c.total) {
            EXPECT_EQ(p.totalMs, c.totalMs);
        }
        EXPECT_EQ(p.useInterval, c.useInterval);
        if (c.useInterval) {
            EXPECT_EQ(p.intervalMs, c.intervalMs);
        }
    }
    // Only that case hands out buffered bytes without waiting for the rest.
    COMMTIMEOUTS b;
    // The same constant of 100 in three variants. A finite multiplier with interval MAXDWORD sets
    // the flag; raising the multiplier to MAXDWORD clears it, and so does an interval of 0.
    b.ReadIntervalTimeout = MAXDWORD;
    b.ReadTotalTimeoutMultiplier = 10;
    b.ReadTotalTimeoutConstant = 100;
    EXPECT_TRUE(AfxPlanCommRead(b, 5).returnIfBuffered);
    b.ReadTotalTimeoutMultiplier = MAXDWORD;
    EXPECT_FALSE(AfxPlanCommRead(b, 5).returnIfBuffered);
    b.ReadIntervalTimeout = 0;
    EXPECT_FALSE(AfxPlanCommRead(b, 5).returnIfBuffered);

    COMMTIMEOUTS w;
    w.WriteTotalTimeoutMultiplier = 50;
    w.WriteTotalTimeoutConstant = 50;
    // 18 bytes x 50 + 50 = 950 ms. Time-outs left at their defaults give 0.
    EXPECT_EQ(AfxPlanCommWrite(w, 18), 950u);
    EXPECT_EQ(AfxPlanCommWrite(COMMTIMEOUTS(), 18), 0u);
}

TEST(SerialEnumeration, ListsRealPortsInOrderWithoutOpening)
{
    fs::path sys = tesstest::NewDir("sysfs");
    fs::path target = tesstest::NewDir("devices");
    // Makes one entry like those the system keeps for a terminal: a directory, a "device" link if
    // hardware stands behind it, and a "type" file if a type is given.
    auto add = [&](const char* name, bool device, const char* type) {
        fs::create_directories(sys / name);
        if (device)
            fs::create_directory_symlink(target, sys / name / "device");
        if (type)
            tesstest::WriteFile((sys / name / "type").string(), std::string(type) + "\n");
    };
    // Added ahead of the lower numbers, and expected after ttyS2: ports sort by number, where
    // plain text order would put ttyS10 before ttyS2.
    add("ttyS10", true, "4");
    add("ttyS0", true, "4");
    add("ttyS1", true, "0");      // slot without a UART
    add("ttyS2", true, "4");
    add("ttyS3", false, "4");     // no device behind it
    // USB adapters have no type file here and are still listed; ttyUSB2 shows that the device link
    // is what counts for them.
    add("ttyUSB1", true, nullptr);
    add("ttyUSB0", true, nullptr);
    add("ttyUSB2", false, nullptr);
    add("ttyACM0", true, nullptr);
    add("tty0", true, nullptr);
    add("console", true, nullptr);
    // Has a device and a good type, but no number after the prefix, so it must not be listed.
    add("ttySx", true, "4");

    std::vector<CString> found = AfxEnumerateSerialDevices(sys.c_str(), "/dev");
    std::vector<std::string> names;
    for (const CString& s : found)
        names.emplace_back(s.GetString());
    // The kinds keep a fixed order too: ttyS, then ttyUSB, then ttyACM, although ttyACM would come
    // first by the alphabet.
    EXPECT_EQ(names, (std::vector<std::string>{"/dev/ttyS0", "/dev/ttyS2", "/dev/ttyS10", "/dev/ttyUSB0",
                                                "/dev/ttyUSB1", "/dev/ttyACM0"}));
    // A directory that does not exist gives an empty list, not an error.
    EXPECT_TRUE(AfxEnumerateSerialDevices((sys / "missing").c_str(), "/dev").empty());
}

TEST(SerialEnumeration, ConfiguredPortsAreListedAndMapped)
{
    // Number 42 needs no real device: the setting is stored and listed without the node being
    // opened. A relative path and port number 0 are refused already when set.
    ASSERT_TRUE(AfxSetCommDevicePath(42, "/dev/ttyFake42"));
    EXPECT_FALSE(AfxSetCommDevicePath(43, "relative/path"));
    EXPECT_FALSE(AfxSetCommDevicePath(0, "/dev/ttyS0"));
    EXPECT_STREQ(AfxGetCommDevicePath(42), "/dev/ttyFake42");
    // The setting lives in the registry store.
    EXPECT_NE(tesstest::ReadFile(AfxRegGetStorePath().GetString()).find("Serial Ports]"), std::string::npos);
    // A relative node written by hand is refused, not replaced by another device.
    {
        HKEY h = nullptr;
        ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Veltrane\\Tessaly\\Serial Ports", 0, nullptr, 0,
                                 KEY_WRITE, nullptr, &h, nullptr), ERROR_SUCCESS);
        // Writes the value past AfxSetCommDevicePath, which would refuse it. The length 5 is the
        // four letters and the closing zero.
        ASSERT_EQ(RegSetValueEx(h, "COM1", 0, REG_SZ, reinterpret_cast<const BYTE*>("ttyS0"), 5), ERROR_SUCCESS);
        RegCloseKey(h);
        EXPECT_TRUE(AfxGetCommDevicePath(1).IsEmpty());
        // An empty path removes the setting, so the broken entry does not stay behind for later
        // tests.
        ASSERT_TRUE(AfxSetCommDevicePath(1, ""));
    }
    std::vector<CString> names = AfxQueryCommPortNames();
    EXPECT_NE(std::find(names.begin(), names.end(), CString("COM42")), names.end());
    // The name has to vanish from the list along with the setting, which shows that it came from
    // there.
    ASSERT_TRUE(AfxSetCommDevicePath(42, ""));
    names = AfxQueryCommPortNames();
    EXPECT_EQ(std::find(names.begin(), names.end(), CString("COM42")), names.end());
}

TEST(SerialPort, OpenIsExclusiveAndRefusesNonPorts)
{
    PortOnPty port;
    ASSERT_NE(port.h, INVALID_COMM_HANDLE) << GetCommLastError();
    // The fixture still holds COM7, so a second open must fail as access denied, and not as a port
    // that is missing.
    EXPECT_EQ(CreateFile("COM7"), INVALID_COMM_HANDLE);
    EXPECT_EQ(GetCommLastError(), DWORD(COMM_ERROR_ACCESS_DENIED));

    // "COM7:" and "..\COM7" contain a port that is mapped at this moment, so just the strict name
    // check can refuse them.
    for (const char* name : {"LPT1", "COM0", "..\\COM7", "COM7:"}) {
        EXPECT_EQ(CreateFile(name), INVALID_COMM_HANDLE) << name;
        EXPECT_EQ(GetCommLastError(), DWORD(COMM_ERROR_FILE_NOT_FOUND)) << name;
    }
    // A setting that names something other than a terminal is not opened as a port.
    std::string file = tesstest::NewDir("notatty") + "/plain";
    // An ordinary file that can be opened, so the refusal below must come from its not being a
    // terminal.
    tesstest::WriteFile(file, "x");
    ASSERT_TRUE(AfxSetCommDevicePath(8, file.c_str()));
    EXPECT_EQ(CreateFile("COM8"), INVALID_COMM_HANDLE);
    AfxSetCommDevicePath(8, "");

    // Closing frees the port for the next user.
    ASSERT_TRUE(CloseHandle(port.h));
    // The handle is no longer valid after the first close, and closing it again has to report
    // that.
    EXPECT_FALSE(CloseHandle(port.h));
    // Stored back in the fixture, so that its destructor closes the new handle and not the old
    // one.
    port.h = CreateFile("COM7");
    EXPECT_NE(port.h, INVALID_COMM_HANDLE);
}

TEST(SerialPort, StateAndBytesBothWays)
{
    PortOnPty port;
    ASSERT_NE(port.h, INVALID_COMM_HANDLE);
    DCB dcb;
    // Reads the current block first, so that fields the mode text does not mention keep the port's
    // own values.
    ASSERT_TRUE(GetCommState(port.h, &dcb));
    ASSERT_TRUE(BuildCommDCB("baud=9600 parity=N data=8 stop=1", &dcb));
    ASSERT_TRUE(SetCommState(port.h, &dcb));
    DCB back;
    ASSERT_TRUE(GetCommState(port.h, &back));
    EXPECT_EQ(back.BaudRate, 9600u);
    DCB bad = dcb;
    // Not one of the standard rates; the port must refuse it rather than round to a near one.
    bad.BaudRate = 12345;
    EXPECT_FALSE(SetCommState(port.h, &bad));
    port.SetTimeouts(0, 0, 2000);

    // Every byte value passes unchanged in both directions.
    Bytes all;
    for (int i = 0; i < 256; ++i)
        all.push_back(static_cast<unsigned char>(i));
    // The far side checks the 256 bytes from the port before it sends its own, so both directions
    // are tested in turn. The last five are control characters that a terminal not in raw mode
    // could translate or act on.
    port.writer.Expect(all).Send(all).Send({0x0D, 0x0A, 0x11, 0x13, 0x03});
    port.writer.Start();

    DWORD n = 0;
    ASSERT_TRUE(WriteFile(port.h, all.data(), DWORD(all.size()), &n));
    EXPECT_EQ(n, all.size());
    // 256 bytes plus the 5 control characters. With a total of 0 x 261 + 2000 = 2000 ms, a lost
    // byte makes the read come back short instead of hanging.
    Bytes got(261);
    ASSERT_TRUE(ReadFile(port.h, got.data(), DWORD(got.size()), &n));
    ASSERT_EQ(n, 261u);
    EXPECT_EQ(Bytes(got.begin(), got.begin() + 256), all);
    EXPECT_EQ(Bytes(got.begin() + 256, got.end()), (Bytes{0x0D, 0x0A, 0x11, 0x13, 0x03}));
    EXPECT_TRUE(port.writer.Finish()) << port.writer.Failure();
}

TEST(SerialPort, ReadTimeoutsEndReads)
{
    PortOnPty port;
    ASSERT_NE(port.h, INVALID_COMM_HANDLE);
    unsigned char buf[16];
    // Not a possible result of these reads, so the check for 0 shows that the call stored a count.
    DWORD n = 99;

    // Total: 4 x 50 + 50 = 250 ms with nothing to read.
    port.SetTimeouts(0, 50, 50);
    auto start = Clock::now();
    ASSERT_TRUE(ReadFile(port.h, buf, 4, &n));
    long long ms = MsSince(start);
    EXPECT_EQ(n, 0u);
    // A little under 250 ms to allow for clock rounding; the upper limit just has to tell the
    // time-out from a hang.
    EXPECT_GE(ms, 240);
    EXPECT_LT(ms, 2000);

    // Interval MAXDWORD alone: at once.
    port.SetTimeouts(MAXDWORD, 0, 0);
    start = Clock::now();
    ASSERT_TRUE(ReadFile(port.h, buf, 4, &n));
    EXPECT_EQ(n, 0u);
    EXPECT_LT(MsSince(start), 1000);

    // Interval: two bytes, then silence; the read ends 100 ms after them, not at 5000.
    port.SetTimeouts(100, 0, 5000);
    // The third byte comes about 3 s after the first two. A read that ignored the interval would
    // run on to collect it, so both the count of 2 and the limit of 2500 ms would fail.
    port.writer.Wait(50).Send({0x41, 0x42}).Wait(3000).Send({0x43});
    port.writer.Start();
    start = Clock::now();
    ASSERT_TRUE(ReadFile(port.h, buf, 10, &n));
    ms = MsSince(start);
    EXPECT_EQ(n, 2u);
    EXPECT_LT(ms, 2500);

    // First byte ends an interval-MAXDWORD read; the per-byte part is dropped.
    port.SetTimeouts(MAXDWORD, MAXDWORD, 10000);
    start = Clock::now();
    ASSERT_TRUE(ReadFile(port.h, buf, 10, &n));
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(buf[0], 0x43);
    EXPECT_LT(MsSince(start), 8000);
    EXPECT_TRUE(port.writer.Finish()) << port.writer.Failure();
}

TEST(SerialPort, IntervalMaxWithTotalsWaitsForEveryByteWhenNoneWasThere)
{
    PortOnPty port;
    ASSERT_NE(port.h, INVALID_COMM_HANDLE);
    port.SetTimeouts(MAXDWORD, 0, 10000);
    // The Expect step holds back the last two bytes until the test has finished its first read and
    // sent 0x01; otherwise that read could meet them already waiting.
    port.writer.Wait(100).Send({0x41}).Wait(200).Send({0x42, 0x43, 0x44}).Expect({0x01}).Send({0x45, 0x46});
    port.writer.Start();

    // Nothing there when the read starts: the first byte does not end it.
    unsigned char buf[8];
    DWORD n = 0;
    // The four bytes come in two parts about 200 ms apart, and the read must gather both. Its
    // total of 10000 ms is just a stop for the failing case.
    ASSERT_TRUE(ReadFile(port.h, buf, 4, &n));
    EXPECT_EQ(Bytes(buf, buf + n), (Bytes{0x41, 0x42, 0x43, 0x44}));

    // Bytes already there end the read at once.
    DWORD mask = 0, events = 0;
    ASSERT_TRUE(GetCommMask(port.h, &mask));
    ASSERT_TRUE(SetCommMask(port.h, mask | EV_RXCHAR));
    unsigned char ack = 0x01;
    ASSERT_TRUE(WriteFile(port.h, &ack, 1, &n));
    // Waits until input has arrived without taking it, so that the next read starts with bytes in
    // the buffer, which is the case to be tested.
    ASSERT_TRUE(WaitCommEventTimeout(port.h, &events, 5000));
    ASSERT_EQ(events, DWORD(EV_RXCHAR));
    auto start = Clock::now();
    // Asks for 8 with just 2 there. Waiting for the rest would last the full 10000 ms, twice the
    // limit checked below.
    ASSERT_TRUE(ReadFile(port.h, buf, 8, &n));
    EXPECT_EQ(Bytes(buf, buf + n), (Bytes{0x45, 0x46}));
    EXPECT_LT(MsSince(start), 5000);
    EXPECT_TRUE(port.writer.Finish()) << port.writer.Failure();
}

TEST(SerialPort, WaitForReceivedAndPurge)
{
    PortOnPty port;
    ASSERT_NE(port.h, INVALID_COMM_HANDLE);
    // Starts at a value that the waits below should not return, so that the later check for 0
    // means something.
    DWORD mask = 0, events = 7;
    ASSERT_TRUE(GetCommMask(port.h, &mask));
    EXPECT_FALSE(WaitCommEventTimeout(port.h, &events, 10));  // no event asked for
    ASSERT_TRUE(SetCommMask(port.h, mask | EV_RXCHAR));
    auto start = Clock::now();
    // With the event asked for but no input, running out of time is a success that reports no
    // events; the call before it failed because nothing was asked for.
    ASSERT_TRUE(WaitCommEventTimeout(port.h, &events, 100));
    EXPECT_EQ(events, 0u);
    EXPECT_GE(MsSince(start), 90);

    port.writer.Send({1, 2, 3});
    port.writer.Start();
    ASSERT_TRUE(WaitCommEventTimeout(port.h, &events, 5000));
    EXPECT_EQ(events, DWORD(EV_RXCHAR));
    EXPECT_TRUE(port.writer.Finish());
    // Finish says that the far side has written its bytes; the pause gives them time to reach the
    // port, so that the purge finds all three.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));

    ASSERT_TRUE(PurgeComm(port.h, PURGE_TXCLEAR | PURGE_RXCLEAR));
    // These time-outs hand out what is there at once, so a count of 0 proves that the purge
    // emptied the buffer.
    port.SetTimeouts(MAXDWORD, 0, 0);
    unsigned char buf[8];
    DWORD n = 9;
    ASSERT_TRUE(ReadFile(port.h, buf, 8, &n));
    EXPECT_EQ(n, 0u);
    // An unknown purge flag and an unknown escape function must be refused, not ignored.
    EXPECT_FALSE(PurgeComm(port.h, 0x100));
    EXPECT_FALSE(EscapeCommFunction(port.h, 77));
    EXPECT_TRUE(SetupComm(port.h, 4096, 4096));
}

TEST(SerialPort, HungUpFarSideIsReportedNotWaitedFor)
{
    PortOnPty port;
    ASSERT_NE(port.h, INVALID_COMM_HANDLE);
    port.SetTimeouts(0, 0, 0);  // a read that would wait forever for its bytes
    port.writer.Send({0x55}).Wait(100).HangUp();
    port.writer.Start();

    // Shared with the thread, which may outlive this test if the read hangs. A promise on the
    // stack would then be gone when the thread used it.
    auto result = std::make_shared<std::promise<std::pair<BOOL, DWORD>>>();
    auto future = result->get_future();
    // Copied, so that the thread does not touch the fixture, which may already be destroyed.
    HCOMM h = port.h;
    std::thread([h, result] {
        unsigned char buf[4];
        DWORD n = 0;
        BOOL ok = ReadFile(h, buf, 4, &n);
        // The byte sent before the hang-up is handed out; the next read fails.
        if (ok && n == 1)
            ok = ReadFile(h, buf, 4, &n);
        // The error is fetched on the thread that made the failing call, before anything else can
        // change it.
        result->set_value({ok, GetCommLastError()});
    }).detach();
    // A detached thread with a limited wait turns a hanging read into a failed test; joining the
    // thread would hang the whole run.
    ASSERT_EQ(future.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "read hangs after hang-up";
    auto [ok, error] = future.get();
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, DWORD(COMM_ERROR_BROKEN_PIPE));
    EXPECT_TRUE(port.writer.Finish());

    unsigned char b = 1;
    DWORD n = 0;
    // Writing to the lost far side has to fail too, not just reading from it.
    EXPECT_FALSE(WriteFile(port.h, &b, 1, &n));
}

TEST(ScriptedWriter, ReportsMismatchAndSilence)
{
    PortOnPty port;
    ASSERT_NE(port.h, INVALID_COMM_HANDLE);
    // The mismatch is in the second byte, so the step fails when that is read and its 2000 ms do
    // not matter.
    port.writer.Expect({1, 2, 3}, 2000);
    port.writer.Start();
    unsigned char wrong[] = {1, 9, 3};
    DWORD n;
    ASSERT_TRUE(WriteFile(port.h, wrong, 3, &n));
    EXPECT_FALSE(port.writer.Finish());
    EXPECT_NE(port.writer.Failure().find("expected 01 02 03"), std::string::npos) << port.writer.Failure();

    // Has no port mapped and no Start call: Finish starts the script itself, and the step fails
    // when no byte comes within 100 ms.
    CScriptedWriter quiet;
    quiet.Expect({1}, 100);
    EXPECT_FALSE(quiet.Finish());
}

TEST(ScriptedWriter, ServesRequests)
{
    PortOnPty port;
    ASSERT_NE(port.h, INVALID_COMM_HANDLE);
    port.SetTimeouts(0, 0, 3000);
    // Echo every 2-byte request with its bytes swapped; stop after a request 0xFF 0xFF.
    port.writer.Serve([](const Bytes& in) {
        CScriptedWriter::Reply r;
        // An empty reply consumes nothing and asks for more input, so a request split across two
        // reads is still put together.
        if (in.size() < 2)
            return r;
        r.consumed = 2;
        r.send = {in[1], in[0]};
        r.done = in[0] == 0xFF && in[1] == 0xFF;
        return r;
    });
    port.writer.Start();
    unsigned char req[] = {1, 2, 3, 4, 0xFF, 0xFF};
    DWORD n;
    // The three requests go out in one write, so the responder has to be offered the rest again
    // after each one it takes: 1 2, then 3 4, then the stop request.
    ASSERT_TRUE(WriteFile(port.h, req, 6, &n));
    unsigned char got[6];
    ASSERT_TRUE(ReadFile(port.h, got, 6, &n));
    ASSERT_EQ(n, 6u);
    // The last pair shows that the reply is still sent when done ends the step.
    EXPECT_EQ(Bytes(got, got + 6), (Bytes{2, 1, 4, 3, 0xFF, 0xFF}));
    EXPECT_TRUE(port.writer.Finish()) << port.writer.Failure();
    EXPECT_EQ(port.writer.Received(), Bytes(req, req + 6));

}

TEST(ScriptedWriter, ResponderCanRefuseARequest)
{
    PortOnPty port;
    ASSERT_NE(port.h, INVALID_COMM_HANDLE);
    port.writer.Serve([](const Bytes& in) {
        CScriptedWriter::Reply r;
        // Input starting with 0x01 would get an empty reply and be waited on further; the 0x02
        // sent below takes the failing branch.
        if (!in.empty() && in[0] != 0x01)
            r.failure = "bad request";
        return r;
    });
    port.writer.Start();
    unsigned char b = 0x02;
    DWORD n;
    ASSERT_TRUE(WriteFile(port.h, &b, 1, &n));
    EXPECT_FALSE(port.writer.Finish());
    // Compared in full: the general message about the step that did not complete must not replace
    // or extend the responder's text.
    EXPECT_EQ(port.writer.Failure(), "bad request");
}

// Waits cancelled from another thread: a read waiting for a silent writer (no time-outs at all)
// ends at once, and every later read, write wait and event wait ends by the cap.
TEST(SerialPort, CancelledWaitsEndByTheCap)
{
    PortOnPty port;
    ASSERT_NE(port.h, INVALID_COMM_HANDLE);
    port.SetTimeouts(0, 0, 0);  // a read waits until its bytes come
    unsigned char buf[4];
    DWORD n = 99;
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // The 200 ms let the read below start waiting first. 300 is the cap, in milliseconds, that
        // later waits on this handle must keep to.
        EXPECT_TRUE(CancelCommWaits(port.h, 300));
    });
    const auto start = Clock::now();
    // A cancelled read is a success with 0 bytes, so callers see the same result as from a
    // time-out.
    EXPECT_TRUE(ReadFile(port.h, buf, 4, &n));
    EXPECT_EQ(n, 0u);
    EXPECT_LT(MsSince(start), 2000);
    // The thread uses the fixture by reference, so it has to end before the test does.
    canceller.join();
    // Later waits end by the cap, well before their own time-outs.
    port.SetTimeouts(0, 0, 10000);
    const auto later = Clock::now();
    EXPECT_TRUE(ReadFile(port.h, buf, 4, &n));
    DWORD mask = EV_RXCHAR, events = 99;
    ASSERT_TRUE(SetCommMask(port.h, mask));
    EXPECT_TRUE(WaitCommEventTimeout(port.h, &events, 10000));
    EXPECT_EQ(events, 0u);
    EXPECT_LT(MsSince(later), 3000);
    // Bytes that are there are still read.
    port.writer.Send({0x41});
    port.writer.Start();
    // Gives the byte time to arrive, because the read below takes what is there and does not wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    port.SetTimeouts(MAXDWORD, 0, 0);
    EXPECT_TRUE(ReadFile(port.h, buf, 4, &n));
    EXPECT_EQ(n, 1u);
    port.writer.Finish();
}
