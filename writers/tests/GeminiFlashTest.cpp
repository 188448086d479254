#include "SerialWriterTestSupport.h"
#include "flash/FlashDrivers.h"
#include "gemini/GeminiRealtime.h"
#include "settings/TessalyData.h"
#include "tess_test.h"

#include "afx/ui_service.h"

#include <sstream>
#include <string>
#include <vector>

using Bytes = CScriptedWriter::Bytes;

namespace {

CStroke Steno(const char* text)
{
    CStroke s;
    EXPECT_EQ(s.SetString(text, CStroke::layoutNormal), 0) << text;
    return s;
}

// The Gemini PR key table of the writer: one bit per key.
struct GeminiKey {
    const char* steno;
    int byte;
    unsigned char bit;
};
const GeminiKey kGeminiKeys[] = {
    {"#", 0, 0x01},  {"S", 1, 0x40},  {"T", 1, 0x10},  {"K", 1, 0x08},  {"P", 1, 0x04},  {"W", 1, 0x02},
    {"H", 1, 0x01},  {"R", 2, 0x40},  {"A", 2, 0x20},  {"O", 2, 0x10},  {"*", 2, 0x08},  {"*", 3, 0x20},
    {"E", 3, 0x08},  {"U", 3, 0x04},  {"-F", 3, 0x02}, {"-R", 3, 0x01}, {"-P", 4, 0x40}, {"-B", 4, 0x20},
    {"-L", 4, 0x10}, {"-G", 4, 0x08}, {"-T", 4, 0x04}, {"-S", 4, 0x02}, {"-D", 4, 0x01}, {"#", 5, 0x40},
    {"-Z", 5, 0x01},
};

Bytes GeminiPacket(const GeminiKey& k)
{
    Bytes p = {0x80, 0, 0, 0, 0, 0};
    p[static_cast<size_t>(k.byte)] |= k.bit;
    return p;
}

} // namespace

TEST(GeminiRealtime, PacketTable)
{
    struct Case {
        Bytes packet;
        const char* steno;  // null: the packet is dropped
    };
    const Case cases[] = {
        {{0x80, 0x40, 0, 0, 0, 0}, "S"},
        {{0x80, 0x20, 0, 0, 0, 0}, "S"},
        {{0x80, 0, 0, 0, 0, 0x01}, "-Z"},
        {{0x80, 0, 0x08, 0x10, 0, 0}, "*"},
        {{0x81, 0, 0, 0, 0, 0}, "#"},
        {{0x80, 0, 0, 0, 0, 0x02}, "#"},
        {{0xC0, 0, 0, 0, 0, 0}, ""},
        {{0x80, 0, 0x03, 0, 0, 0}, ""},
        {{0x80, 0x7F, 0x7C, 0x3F, 0x7F, 0x7F}, "#STKPWHRAO*EUFRPBLGTSDZ"},
        {{0x80, 0, 0, 0x40, 0, 0}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CScriptedWriter::Hex(c.packet));
        CStroke s;
        s.SetUINT(0xFFFFFFFF);
        const BOOL kept = CGeminiRealtime::DecodePacket(c.packet.data(), s);
        EXPECT_EQ(kept, c.steno ? TRUE : FALSE);
        if (c.steno) {
            EXPECT_EQ(s.GetUINT(), CStroke(c.steno, CStroke::layoutNormal).GetUINT());
        }
    }
}

// Every key alone and the full chord through a real pseudo-terminal at the writer's rate, with
// a broken packet before one stroke and a dropped packet among them; then the far side hangs up.
TEST(GeminiRealtime, KeysThroughThePortResyncAndHangUp)
{
    WriterOnPort port(9600);
    Bytes line;
    std::vector<CStroke> expected;
    for (const GeminiKey& k : kGeminiKeys) {
        const Bytes p = GeminiPacket(k);
        line.insert(line.end(), p.begin(), p.end());
        expected.push_back(Steno(k.steno));
    }
    // Two stray bytes, then a packet that the next read completes.
    for (unsigned char b : {0x01, 0x02, 0x80, 0x10, 0x00, 0x00, 0x00, 0x00})
        line.push_back(b);
    expected.push_back(Steno("T"));
    for (unsigned char b : {0x80, 0x00, 0x00, 0x40, 0x00, 0x00})
        line.push_back(b);
    for (unsigned char b : {0x80, 0x7F, 0x7C, 0x3F, 0x7F, 0x7F})
        line.push_back(b);
    expected.push_back(Steno("#STKPWHRAO*EUFRPBLGTSDZ"));
    // The writer sends once the port is open and set up.
    port.writer.Wait(300).Send(line).Wait(300).HangUp();
    port.writer.Start();

    SourcePtr source = NewSource(11);
    ASSERT_NE(source, nullptr);
    ASSERT_EQ(source->Open(), StenoStreamReady);
    const std::vector<CStroke> got = TakeStrokes(*source, expected.size() + 1);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(got[i].GetStrCompressed(CStroke::layoutNormal), expected[i].GetStrCompressed(CStroke::layoutNormal)) << i;
    EXPECT_EQ(source->GetLastStenoStreamError(), StenoStreamPortError);
    source->Close();
    EXPECT_TRUE(port.writer.Finish()) << port.writer.Failure();
}

TEST(FlashRecords, ScanTable)
{
    struct Case {
        Bytes bytes;
        std::vector<UINT> strokes;  // key words, in order
        int left;                   // bytes still held
    };
    const Case cases[] = {
        {{0x01, 0x02, 0x03, 0xFF}, {0x030201}, 0},
        {{0x11, 0xFF, 0x01, 0x02, 0x03, 0xFF}, {0x030201}, 0},
        // No end mark: only the first byte goes, as a record may start at any of the next three.
        {{0x10, 0x20, 0x30, 0x40}, {}, 3},
        {{0x10, 0x20, 0x30, 0x40, 0x04, 0x05, 0x06, 0xFF}, {0x060504}, 0},
        {{0x10, 0x04, 0x05, 0x06, 0xFF}, {0x060504}, 0},
        {{0x10, 0x20, 0x04, 0x05, 0x06, 0xFF}, {0x060504}, 0},
        {{0x10, 0x20, 0x30, 0x04, 0x05, 0x06, 0xFF}, {0x060504}, 0},
        {{0x01, 0x02, 0x03, 0xFF, 0x04, 0x05}, {0x030201}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CScriptedWriter::Hex(c.bytes));
        unsigned char held[8] = {};
        int n = 0;
        std::vector<UINT> got;
        // Fed four bytes at a time, as the drivers read.
        for (size_t at = 0; at < c.bytes.size(); at += 4) {
            for (size_t i = at; i < c.bytes.size() && i < at + 4; ++i)
                held[n++] = c.bytes[i];
            // As the drivers scan: while four bytes are held.
            while (n >= 4) {
                CStroke s;
                if (FlashScanRecord(held, &n, s))
                    got.push_back(s.GetUINT());
            }
        }
        EXPECT_EQ(got, c.strokes);
        EXPECT_EQ(n, c.left);
    }
}

TEST(FlashRealtime, RecordsThroughThePortWithResyncAndHangUp)
{
    WriterOnPort port(9600);
    port.writer.Wait(300).Send({0x01, 0x02, 0x03, 0xFF, 0x11, 0xFF, 0x01}).Wait(200).Send({0x02, 0x03, 0xFF}).Wait(200);
    port.writer.Send({0x10, 0x20, 0x30, 0x40, 0xFF, 0xFF, 0xFF, 0xFF}).Wait(300).HangUp();
    port.writer.Start();

    SourcePtr source = NewSource(1);
    ASSERT_NE(source, nullptr);
    ASSERT_EQ(source->Open(), StenoStreamReady);
    const std::vector<CStroke> got = TakeStrokes(*source, 4);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].GetUINT(), 0x030201u);
    EXPECT_EQ(got[1].GetUINT(), 0x030201u);
    // 0x10 is no record's first byte: the record 20 30 40 FF one byte on is kept.
    EXPECT_EQ(got[2].GetUINT(), 0x403020u);
    EXPECT_EQ(source->GetLastStenoStreamError(), StenoStreamPortError);
    source->Close();
    EXPECT_TRUE(port.writer.Finish()) << port.writer.Failure();
}

// The download asks with "X" and "D", and ends at the all-keys stroke, which is never handed out.
TEST(FlashDownload, EndsAtTheAllKeysStroke)
{
    WriterOnPort port(9600);
    port.writer.Expect({'X'}).Expect({'D'});
    port.writer.Send({0x01, 0x02, 0x03, 0xFF, 0x04, 0x05, 0x06, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    port.writer.Wait(500);
    port.writer.Start();

    SourcePtr source = NewSource(5);
    ASSERT_NE(source, nullptr);
    ASSERT_EQ(source->Open(), StenoStreamReady);
    const std::vector<CStroke> got = TakeStrokes(*source, 3);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].GetUINT(), 0x030201u);
    EXPECT_EQ(got[1].GetUINT(), 0x060504u);
    source->Close();
    EXPECT_TRUE(port.writer.Finish()) << port.writer.Failure();
}

// A writer that stops sending ends the download once a read brings nothing.
TEST(FlashDownload, SilenceEndsTheDownload)
{
    WriterOnPort port(9600);
    port.writer.Expect({'X'}).Expect({'D'}).Send({0x01, 0x02, 0x03, 0xFF}).Wait(4000);
    port.writer.Start();

    SourcePtr source = NewSource(5);
    ASSERT_EQ(source->Open(), StenoStreamReady);
    const std::vector<CStroke> got = TakeStrokes(*source, 2, 10000);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(source->GetLastStenoStreamError(), StenoStreamEndOfFile);
    source->Close();
    port.writer.Finish();
}

// Debug mode 9 with a Gemini PR writer: the log holds every stroke, the lost line and why the
// source ended, then "Closing file".
TEST(GeminiRealtime, WriterLogHoldsTheStrokesAndTheEnd)
{
    const std::string dir = tesstest::NewDir("geminilog");
    {
        CTessalyData settings(KEY_READ | KEY_WRITE);
        settings.SetDebugMode(9);
        settings.SetUserDir(dir.c_str());
    }
    struct Restore {
        ~Restore() { CTessalyData(KEY_READ | KEY_WRITE).SetDebugMode(0); }
    } restore;
    WriterOnPort port(9600);
    port.writer.Wait(300)
        .Send({0x80, 0x40, 0, 0, 0, 0, 0x80, 0x10, 0, 0, 0, 0, 0x80, 0, 0, 0, 0, 0x01})
        .Wait(200)
        .HangUp();
    port.writer.Start();
    SourcePtr source = NewSource(11);
    ASSERT_EQ(source->Open(), StenoStreamReady);
    EXPECT_EQ(TakeStrokes(*source, 4).size(), 3u);
    EXPECT_TRUE(WaitForEnd(*source));
    source->Close();
    std::istringstream log(tesstest::ReadFile(dir + "/StenoStream.txt"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(log, line);)
        lines.push_back(line.size() > 9 ? line.substr(9) : line);
    const std::vector<std::string> expected = {
        "Stroke " + std::string(CStroke(CString("S"), 0).GetStrSpaced(0)),
        "Stroke " + std::string(CStroke(CString("T"), 0).GetStrSpaced(0)),
        "Stroke " + std::string(CStroke(CString("-Z"), 0).GetStrSpaced(0)),
        "The writer's line was lost",
        "The source ended: Communication Port Error",
        "Closing file",
    };
    EXPECT_EQ(lines, expected);
}

// Debug mode 3 with a user folder that is not there: the port's own log cannot be made; the
// user is told once, naming it, and the writer works on.
TEST(GeminiRealtime, PortLogThatCannotBeMadeIsToldOnce)
{
    const std::string dir = tesstest::NewDir("noportlog") + "/missing folder";
    {
        CTessalyData settings(KEY_READ | KEY_WRITE);
        settings.SetDebugMode(3);
        settings.SetUserDir(dir.c_str());
    }
    struct Restore {
        ~Restore() { CTessalyData(KEY_READ | KEY_WRITE).SetDebugMode(0); }
    } restore;
    CScriptedUI ui;
    CUIScope scope(&ui);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        WriterOnPort port(9600);
        port.writer.Wait(300).Send({0x80, 0x40, 0, 0, 0, 0}).Wait(300);
        port.writer.Start();
        SourcePtr source = NewSource(11);
        ASSERT_EQ(source->Open(), StenoStreamReady);
        EXPECT_EQ(TakeStrokes(*source, 1).size(), 1u);
        source->Close();
        port.writer.Finish();
    }
    const auto messages = ui.Messages();
    ASSERT_EQ(messages.size(), 1u);
    const std::string text = messages[0].text.GetString();
    EXPECT_NE(text.find("The serial port log could not be written"), std::string::npos) << text;
    EXPECT_NE(text.find("missing folder"), std::string::npos) << text;
    EXPECT_NE(text.find("TYCOM7.txt"), std::string::npos) << text;
}
