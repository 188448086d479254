/*
 * Checks the XScribe drivers against a scripted writer on a port and against small disk files. The
 * serial tests set up the writer's answers and start it before Open, because opening already
 * exchanges an identify block; strokes are then taken, Close sends the end block, and the recorded
 * requests are looked at once Finish has returned. Source 16 downloads the stored units, source 3
 * follows the writer in real time, and source 9 reads files named by a scripted dialog. The tests
 * of block layout and key codes call static functions and need no writer.
 */
#include "PtyWriterSupport.h"

#include "xscribe/XScribeDrivers.h"
#include "FakeXScribe.h"
#include "tess_test.h"

#include "afx/ui_service.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace ptywriter;
using Bytes = CScriptedWriter::Bytes;
using namespace fakexscribe;

namespace {

std::string DisplayOf(const char* steno) { return std::string(CSteno(steno, 0).GetStrDisplay(0)); }

Bytes Hex(const char* text)
{
    Bytes out;
    for (const char* p = text; *p;) {
        if (*p == ' ') {
            ++p;
            continue;
        }
        // Takes exactly two digits for a byte, so the text must not hold a lone digit: p moves on
        // by two regardless.
        out.push_back(static_cast<unsigned char>(std::stoi(std::string(p, 2), nullptr, 16)));
        p += 2;
    }
    return out;
}

// A header of the disk files: not read.
const std::string XScribeDiskHeader(CXScribeDisk::kHeaderSize, '\x5A');

Bytes Block(const Bytes& data)
{
    unsigned char block[CXScribeSerial::kBlockSize];
    // BuildBlock is given no length, so data must hold the nine bytes of a command.
    CXScribeSerial::BuildBlock(data.data(), block);
    return Bytes(block, block + sizeof block);
}

} // namespace

TEST(XScribeSerial, CommandBlocksCarryTheirCheckValues)
{
    struct Case {
        const char* data;
        const char* dataCheck;
        const char* headerCheck;
    } const cases[] = {
        {"03 00 00 FF 00 00 02 01 03", "BA DD B5 9A", "8A 91 25 A4"},
        {"04 00 00 FF 00 00 02 01 03", "99 27 52 26", "BD 34 6C F8"},
        {"01 00 00 00 00 00 02 03 03", "0C FD DF 39", "FF F8 6F 4E"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        const Bytes block = Block(Hex(c.data));
        // These ten bytes are alike in the three cases although the header checks differ, so the
        // header check cannot come from them alone.
        EXPECT_EQ(Bytes(block.begin(), block.begin() + 10), Hex("16 03 00 00 01 00 00 FF 09 00"));
        EXPECT_EQ(Bytes(block.begin() + 10, block.begin() + 14), Hex(c.dataCheck));
        EXPECT_EQ(Bytes(block.begin() + 14, block.begin() + 18), Hex(c.headerCheck));
        EXPECT_EQ(Bytes(block.begin() + 18, block.begin() + 27), Hex(c.data));
        EXPECT_EQ(block[27], 0);
    }
    unsigned char data[9];
    // Numbers go low byte first: position 300 is 0x012C and becomes 2C 01, and the count 100
    // becomes 64.
    CXScribeSerial::ReadRequest(300, 100, 1, data);
    EXPECT_EQ(Bytes(data, data + 9), Hex("01 2C 01 00 64 00 02 01 03"));
}

TEST(XScribeAbstract, KeyCodesOfEachSize)
{
    struct Case {
        const char* code;
        int used;
        const char* steno;
    } const cases[] = {
        {"8B", 1, "AOEU"},            // stroke table row 11
        {"A0", 1, "STKPWHRAO"},       // row 32
        {"80", 1, ""},                // row 0: no keys
        {"7F C0 00", 3, "STKPWHRAO"}, // the key group as it is
        {"00 D8 00", 3, "AOEU"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const Bytes code = Hex(c.code);
        CStroke stroke;
        // The first byte alone gives the size, and DecodeStroke must report the same number of
        // bytes used. A one-byte code is 0x80 plus its table row: 8B is row 11 and A0 is row 32.
        // First bytes 7F and 00 announce three bytes.
        EXPECT_EQ(CXScribeAbstract::CodeSize(code[0]), c.used);
        EXPECT_EQ(CXScribeAbstract::DecodeStroke(code.data(), stroke), c.used);
        CStroke expected;
        expected.SetString(c.steno, 0);
        EXPECT_EQ(std::string(stroke.GetStrCompressed(0)), std::string(expected.GetStrCompressed(0)));
    }
    // Left-bank index 0 (0x14) with right-bank index 0 (0x05): X 14, Y 05, Z 00.
    CStroke two, three;
    const unsigned char code2[2] = {0xC0, 0x00}, code3[3] = {0x14, 0x05, 0x00};
    EXPECT_EQ(CXScribeAbstract::DecodeStroke(code2, two), 2);
    CXScribeAbstract::DecodeStroke(code3, three);
    EXPECT_EQ(two, three);
    // Without this, two strokes that both decoded to nothing would count as equal.
    EXPECT_FALSE(two.IsEmpty());
}


TEST(XScribeDownload, TwoHundredFiftyUnitsInThreeRequests)
{
    WriterOnPort w(19200);
    XScribeWriter x;
    x.units = 250;
    x.codes = [](const Read& read) { return Bytes(static_cast<size_t>(read.units), 0x8B); };
    w.writer.Serve(x.Responder(), 5000);
    w.writer.Start();
    SourcePtr source = NewSource(16);
    ASSERT_TRUE(source);
    ASSERT_EQ(source->Open(), StenoStreamReady);
    bool ended = false;
    // The limit of 400 is above the 250 units, so the taking stops because the source ended and
    // not because enough strokes came.
    const auto strokes = Take(*source, 400, &ended, 20000);
    EXPECT_TRUE(ended);
    ASSERT_EQ(strokes.size(), 250u);
    EXPECT_EQ(std::string(strokes[249].GetStrCompressed(0)), DisplayOf("AOEU"));
    source->Close();
    EXPECT_TRUE(w.writer.Finish()) << w.writer.Failure();
    ASSERT_EQ(x.reads.size(), 3u);
    const long positions[] = {0, 100, 200};
    // A request asks for at most 100 units, and the last one only for what is left: 250 - 200 =
    // 50.
    const int wanted[] = {100, 100, 50};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(x.reads[i].position, positions[i]);
        EXPECT_EQ(x.reads[i].units, wanted[i]);
        EXPECT_EQ(x.reads[i].mode, 1);
    }
    EXPECT_TRUE(x.ended);
}

// The codes of one read reply, a cut-off code among them.
TEST(HostileXScribeRealtime, ReadsFromTheUnitsOnTheWriter)
{
    WriterOnPort w(19200);
    XScribeWriter x;
    x.model = "FCAT";
    x.units = 500;
    x.codes = [](const Read& read) {
        // Two 1-byte codes and a 2-byte one, then the first byte of a 3-byte code.
        return read.position == 500 ? Hex("8B A0 C0 00 7F") : Bytes{};
    };
    w.writer.Serve(x.Responder(), 5000);
    w.writer.Start();
    SourcePtr source = NewSource(3);
    ASSERT_TRUE(source);
    ASSERT_EQ(source->Open(), StenoStreamReady);
    const auto strokes = Take(*source, 3, nullptr, 5000);
    ASSERT_EQ(strokes.size(), 3u);
    EXPECT_EQ(Text({strokes[0], strokes[1]}), DisplayOf("AOEU/STKPWHRAO"));
    // Asked again while the writer has nothing new.
    Take(*source, 1, nullptr, 500);
    source->Close();
    EXPECT_TRUE(w.writer.Finish()) << w.writer.Failure();
    ASSERT_GE(x.reads.size(), 2u);
    // Reading starts behind the 500 units already stored, so old strokes are not delivered as new
    // ones.
    EXPECT_EQ(x.reads[0].position, 500);
    EXPECT_EQ(x.reads[0].units, 100);
    EXPECT_EQ(x.reads[0].mode, 2);
    // Positions count codes, not bytes: the whole codes of the reply are 8B, A0 and C0 00, three
    // units in four bytes, so the next read is at 500 + 3. The lone 7F begins a three-byte code
    // and is not counted, so its unit is asked for again.
    EXPECT_EQ(x.reads[1].position, 503);
    EXPECT_TRUE(x.ended);
}

TEST(XScribeSerial, BadIdentifyReplyFailsTheOpenAndStillEnds)
{
    WriterOnPort w(19200);
    XScribeWriter x;
    x.badIdentify = true;
    w.writer.Serve(x.Responder(), 5000);
    w.writer.Start();
    SourcePtr source = NewSource(16);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->Open(), StenoStreamInitError);
    EXPECT_TRUE(w.writer.Finish()) << w.writer.Failure();
    // Close is not called here, so the failing open has to send the end block on its own.
    EXPECT_TRUE(x.ended);
    EXPECT_TRUE(x.reads.empty());
}

// A writer that never answers: the identify exchange costs its 3 s, the end block still goes
// out and is not waited for again.
TEST(XScribeSerial, SilentWriterCostsOneExchangeTime)
{
    WriterOnPort w(19200);
    Bytes seen;
    w.writer.Serve(
        [&](const Bytes& in) {
            CScriptedWriter::Reply r;
            seen = in;
            // Nothing is consumed before both blocks are in, so the input grows from 28 to 56
            // bytes and seen ends up holding the two together. The reply itself stays empty
            // throughout.
            r.done = in.size() >= 56;
            r.consumed = r.done ? in.size() : 0;
            return r;
        },
        8000);
    w.writer.Start();
    SourcePtr source = NewSource(3);
    ASSERT_TRUE(source);
    const auto opening = std::chrono::steady_clock::now();
    EXPECT_EQ(source->Open(), StenoStreamInitError);
    const auto took = std::chrono::steady_clock::now() - opening;
    EXPECT_GE(took, std::chrono::milliseconds(2900));
    // A second 3 s wait, for an answer to the end block, would take the open to about 6 s.
    EXPECT_LE(took, std::chrono::milliseconds(3700));
    w.writer.Finish();
    // The identify block, then the end block.
    ASSERT_EQ(seen.size(), 56u);
    EXPECT_EQ(seen[18], 0x03);
    // Data begins at byte 18 of a block, so byte 25 is data byte 7. It is 03 in the third command
    // of the check-value test and 01 in the other two, which tells the end block from an identify
    // block.
    EXPECT_EQ(seen[28 + 25], 0x03);
}

namespace {

class CChoiceUI : public CScriptedUI {
public:
    std::vector<CString> paths;
    BOOL FileDialog(const CFileDialogRequest&, CFileDialogResult& result) override
    {
        // An empty list plays the user who cancels the dialog.
        if (paths.empty())
            return FALSE;
        result.paths = paths;
        return TRUE;
    }
};

std::string DiskFile(const std::string& dir, const std::string& name, const char* codes)
{
    const std::string path = dir + "/" + name;
    const Bytes b = Hex(codes);
    tesstest::WriteFile(path, std::string(XScribeDiskHeader) + std::string(b.begin(), b.end()));
    return path;
}

} // namespace

TEST(HostileXScribeDisk, FilesWithMarkersAndCutCodes)
{
    // 00 00 01 is a three-byte code that serves as the marker. In 8B 00 00 01 11 22 33 A0 it is
    // dropped together with the 11 22 33 behind it, leaving 8B and A0; with nothing behind it, it
    // comes out as the stroke #.
    struct Case {
        const char* what;
        std::vector<const char*> files;
        const char* strokes;
    } const cases[] = {
        {"1- and 3-byte codes after the header", {"8B 7F C0 00"}, "AOEU/STKPWHRAO"},
        {"a marker drops the run after it", {"8B 00 00 01 11 22 33 A0"}, "AOEU/STKPWHRAO"},
        {"a marker at the end is delivered", {"8B 00 00 01"}, "AOEU/#"},
        {"a code cut off at the end is dropped", {"8B 7F C0"}, "AOEU"},
        {"no code is built across files", {"7F C0", "8B"}, "AOEU"},
        {"the last name the dialog returned is read first", {"A0", "8B"}, "AOEU/STKPWHRAO"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = tesstest::NewDir("xscribe");
        CChoiceUI ui;
        for (size_t i = 0; i < c.files.size(); ++i)
            ui.paths.push_back(DiskFile(dir, "f" + std::to_string(i) + ".srd", c.files[i]).c_str());
        CUIScope scope(&ui);
        SourcePtr source = NewSource(9);
        ASSERT_TRUE(source);
        ASSERT_EQ(source->Open(), StenoStreamReady);
        bool ended = false;
        const std::string text = Text(Take(*source, 100, &ended));
        EXPECT_TRUE(ended);
        EXPECT_EQ(text, DisplayOf(c.strokes));
        source->Close();
    }
}

TEST(XScribeDisk, PreviewKeepsMarkersAndCancelGivesSeven)
{
    const std::string path = DiskFile(tesstest::NewDir("xscribe-preview"), "p.srt", "8B 00 00 01 A0 8B");
    SourcePtr source = NewSource(9);
    CSteno steno;
    // The limit of 2 takes 8B and the marker, which a preview keeps as #, and stops before A0.
    source->GetPreviewSteno(path.c_str(), steno, 2);
    EXPECT_EQ(std::string(steno.GetStrDisplay(0)), DisplayOf("AOEU/#"));
    CChoiceUI ui;
    CUIScope scope(&ui);
    EXPECT_EQ(source->Open(), StenoStreamUserAbort);
}

// A preview that asks for far more strokes than a small file holds reads what the file holds:
// no buffer sized from the count (1e8 strokes would be 300 MB).
TEST(HostileXScribeDisk, PreviewSizedFromTheFile)
{
    const std::string path = DiskFile(tesstest::NewDir("xscribe-big-ask"), "p.srt", "8B 00 00 01 A0 8B");
    SourcePtr source = NewSource(9);
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    CSteno steno;
    source->GetPreviewSteno(path.c_str(), steno, 100000000);
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    // The six bytes hold four codes, 8B, 00 00 01, A0 and 8B, and the marker counts as a stroke.
    EXPECT_EQ(steno.GetStrokeCount(), 4);
    // ru_maxrss is the peak resident size, in kB on Linux, so the bound is 64 MB, well under the
    // 300 MB that a buffer sized from the count would take.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024) << "kB grown";
}
