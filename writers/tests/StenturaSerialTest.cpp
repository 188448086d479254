#include "SerialWriterTestSupport.h"
#include "stentura/FileListDlg.h"
#include "stentura/StenturaSerial.h"
#include "FakeStentura.h"

#include <QApplication>
#include <QListWidget>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>

using Bytes = CScriptedWriter::Bytes;
using namespace fakestentura;

namespace {

// The writer's key table: where each key lies in the 4-byte stroke (6 key bits a byte).
struct StenturaKey {
    const char* name;
    int byte;
    unsigned char bit;
    int (CStroke::*get)() const;
};
const StenturaKey kStenturaKeys[] = {
    {"mark", 0, 0x20, &CStroke::GetMark}, {"#", 0, 0x10, &CStroke::GetNumberBar},
    {"S-", 0, 0x08, &CStroke::GetLS},     {"T-", 0, 0x04, &CStroke::GetLT},
    {"K-", 0, 0x02, &CStroke::GetLK},     {"P-", 0, 0x01, &CStroke::GetLP},
    {"W-", 1, 0x20, &CStroke::GetLW},     {"H-", 1, 0x10, &CStroke::GetLH},
    {"R-", 1, 0x08, &CStroke::GetLR},     {"A", 1, 0x04, &CStroke::GetA},
    {"O", 1, 0x02, &CStroke::GetO},       {"*", 1, 0x01, &CStroke::GetAsterisk},
    {"E", 2, 0x20, &CStroke::GetE},       {"U", 2, 0x10, &CStroke::GetU},
    {"-F", 2, 0x08, &CStroke::GetRF},     {"-R", 2, 0x04, &CStroke::GetRR},
    {"-P", 2, 0x02, &CStroke::GetRP},     {"-B", 2, 0x01, &CStroke::GetRB},
    {"-L", 3, 0x20, &CStroke::GetRL},     {"-G", 3, 0x10, &CStroke::GetRG},
    {"-T", 3, 0x08, &CStroke::GetRT},     {"-S", 3, 0x04, &CStroke::GetRS},
    {"-D", 3, 0x02, &CStroke::GetRD},     {"-Z", 3, 0x01, &CStroke::GetRZ},
};

Bytes StrokeOf(std::initializer_list<const StenturaKey*> keys)
{
    Bytes b(4, 0);
    for (const StenturaKey* k : keys)
        b[static_cast<size_t>(k->byte)] |= k->bit;
    return b;
}
Bytes KeyStroke(int i) { return StrokeOf({&kStenturaKeys[i]}); }

// Waits until the driver has read the realtime file to its end at least n times.
bool WaitForEmptyReads(const FakeStentura& fake, int n)
{
    for (int i = 0; i < 200 && fake.EmptyRealtimeReads() < n; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return fake.EmptyRealtimeReads() >= n;
}

} // namespace

TEST(StenturaProtocol, CrcAndHostPackets)
{
    const char* check = "123456789";
    EXPECT_EQ(StenturaCrc16(reinterpret_cast<const unsigned char*>(check), 9), 0xBB3D);
    EXPECT_EQ(StenturaCrc16(nullptr, 0), 0);

    const WORD none[5] = {0, 0, 0, 0, 0};
    EXPECT_EQ(StenturaRequest(0, StenturaActionConnect, none),
              (Bytes{0x01, 0x00, 0x12, 0x00, 0x14, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                     0x00, 0x22, 0x22}));
    const WORD list[5] = {65, 0, 21, 0, 0};
    const unsigned char pattern[] = {'*', '.', '*'};
    EXPECT_EQ(StenturaRequest(1, StenturaActionList, list, pattern, 3),
              (Bytes{0x01, 0x01, 0x17, 0x00, 0x18, 0x00, 0x41, 0x00, 0x00, 0x00, 0x15, 0x00, 0x00, 0x00, 0x00,
                     0x00, 0xA7, 0xE3, 0x2A, 0x2E, 0x2A, 0xBD, 0xB7}));
}

// Realtime at the writer's baud rate: strokes on file before the start are not delivered; every
// key alone and the full chord come through as the writer's key table says; the host's packets
// are the golden bytes.
TEST(StenturaRealtime, DeliversOnlyNewStrokesWithEveryKey)
{
    WriterOnPort port(9600);
    FakeStentura fake;
    fake.AddRealtime(StrokeOf({&kStenturaKeys[2], &kStenturaKeys[9]}));
    fake.AddRealtime(StrokeOf({&kStenturaKeys[3]}));
    port.writer.Serve(fake.Responder());
    port.writer.Start();

    SourcePtr source = NewSource(2);
    ASSERT_NE(source, nullptr);
    ASSERT_EQ(source->Open(), StenoStreamReady);
    ASSERT_TRUE(WaitForEmptyReads(fake, 1));

    Bytes written;
    for (size_t i = 0; i < std::size(kStenturaKeys); ++i) {
        const Bytes b = KeyStroke(static_cast<int>(i));
        written.insert(written.end(), b.begin(), b.end());
    }
    const Bytes all = {0x3F, 0x3F, 0x3F, 0x3F};
    written.insert(written.end(), all.begin(), all.end());
    fake.AddRealtime(written);

    const std::vector<CStroke> got = TakeStrokes(*source, std::size(kStenturaKeys) + 1);
    ASSERT_EQ(got.size(), std::size(kStenturaKeys) + 1);
    for (size_t i = 0; i < std::size(kStenturaKeys); ++i) {
        SCOPED_TRACE(kStenturaKeys[i].name);
        EXPECT_EQ((got[i].*kStenturaKeys[i].get)(), 1);
        EXPECT_EQ(__builtin_popcount(got[i].GetUINT()), 1) << std::hex << got[i].GetUINT();
    }
    EXPECT_EQ(got.back().GetUINT(), CStroke::kKeyMask);
    source->Close();
    ASSERT_TRUE(port.writer.Finish()) << port.writer.Failure();

    const std::vector<Bytes> requests = fake.Requests();
    ASSERT_GE(requests.size(), 5u);
    EXPECT_EQ(requests[0], (Bytes{0x01, 0x00, 0x12, 0x00, 0x14, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                  0x00, 0x00, 0x00, 0x22, 0x22}));
    EXPECT_EQ(requests[1], (Bytes{0x01, 0x01, 0x12, 0x00, 0x18, 0x00, 0x41, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00,
                                  0x00, 0x00, 0x00, 0x60, 0x3E}));
    EXPECT_EQ(requests[2], (Bytes{0x01, 0x02, 0x20, 0x00, 0x0A, 0x00, 0x41, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                  0x00, 0x00, 0x00, 0xE8, 0xE8, 0x52, 0x45, 0x41, 0x4C, 0x54, 0x49, 0x4D, 0x45,
                                  0x2E, 0x30, 0x30, 0x31, 0x88, 0x32}));
    EXPECT_EQ(requests[3], (Bytes{0x01, 0x03, 0x12, 0x00, 0x0B, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00,
                                  0x00, 0x00, 0x00, 0x9C, 0xCD}));
    // Closing: the file, then the line.
    EXPECT_EQ(Get16(requests[requests.size() - 2], 4), StenturaActionClose);
    EXPECT_EQ(Get16(requests.back(), 4), StenturaActionDisconnect);
}

// A line that brings noise, broken replies and stale replies before every answer is read through;
// reads in small pieces cross the 512-byte block and keep strokes split between replies whole.
TEST(HostileStenturaLine, NoiseAndSplitReadsAreResynchronised)
{
    WriterOnPort port;
    FakeStentura fake;
    fake.noisy = true;
    fake.maxChunk = 6;
    fake.realtimeListFailures = 1;
    // On file before the first successful open: delivered, as the first attempt failed.
    Bytes onFile;
    for (int i = 0; i < 130; ++i) {
        const Bytes b = KeyStroke(i % 24);
        onFile.insert(onFile.end(), b.begin(), b.end());
    }
    fake.AddRealtime(onFile);
    port.writer.Serve(fake.Responder());
    port.writer.Start();

    SourcePtr source = NewSource(2);
    ASSERT_EQ(source->Open(), StenoStreamReady);
    const std::vector<CStroke> got = TakeStrokes(*source, 130, 30000);
    ASSERT_EQ(got.size(), 130u);
    for (int i = 0; i < 130; ++i)
        EXPECT_EQ((got[static_cast<size_t>(i)].*kStenturaKeys[i % 24].get)(), 1) << i;
    source->Close();
    ASSERT_TRUE(port.writer.Finish()) << port.writer.Failure();
    // Each read asks for the rest of its block; at exactly 512 the reads go on in block 1 at 0.
    std::vector<std::pair<unsigned, unsigned>> reads;  // block, offset
    for (const Bytes& r : fake.Requests()) {
        if (Get16(r, 4) != StenturaActionRead)
            continue;
        EXPECT_EQ(Get16(r, 10), 512 - Get16(r, 14)) << CScriptedWriter::Hex(r);
        reads.emplace_back(Get16(r, 12), Get16(r, 14));
    }
    const auto next = std::find(reads.begin(), reads.end(), std::make_pair(1u, 0u));
    ASSERT_NE(next, reads.end());
    EXPECT_EQ(*(next - 1), std::make_pair(0u, 510u));
}

// The far side hangs up: the source hands out what came and ends with the port error.
TEST(StenturaRealtime, HangUpEndsTheSourceWithThePortError)
{
    WriterOnPort port;
    FakeStentura fake;
    port.writer.Serve(fake.Responder()).HangUp();
    port.writer.Start();

    SourcePtr source = NewSource(2);
    ASSERT_EQ(source->Open(), StenoStreamReady);
    ASSERT_TRUE(WaitForEmptyReads(fake, 1));
    fake.AddRealtime(KeyStroke(5));
    ASSERT_EQ(TakeStrokes(*source, 1).size(), 1u);
    fake.stop = true;
    // The script ends with the hang-up; the source ends within a second of it.
    EXPECT_TRUE(port.writer.Finish()) << port.writer.Failure();
    EXPECT_TRUE(WaitForEnd(*source, 1000));
    EXPECT_EQ(source->GetLastStenoStreamError(), StenoStreamPortError);
    source->Close();
}

// 1,000 random bytes before the reply that carries a stroke: the scan for the next start byte goes
// on inside the bytes of every false start, so the stroke comes with that reply and nothing
// is decoded from the noise.
TEST(StenturaRealtime, StrokeBehindLineNoise)
{
    WriterOnPort port;
    FakeStentura fake;
    std::mt19937 rng(83);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int i = 0; i < 1000; ++i)
        fake.noiseBeforeData.push_back(static_cast<unsigned char>(i % 50 == 49 ? 0x01 : byte(rng)));
    port.writer.Serve(fake.Responder());
    port.writer.Start();
    SourcePtr source = NewSource(2);
    ASSERT_EQ(source->Open(), StenoStreamReady);
    ASSERT_TRUE(WaitForEmptyReads(fake, 1));
    const auto added = std::chrono::steady_clock::now();
    fake.AddRealtime(KeyStroke(5));
    const std::vector<CStroke> got = TakeStrokes(*source, 1, 3000);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].GetLP(), 1);
    // One poll of the writer (300 ms) and the exchange.
    EXPECT_LE(std::chrono::steady_clock::now() - added, std::chrono::milliseconds(1000));
    EXPECT_TRUE(TakeStrokes(*source, 1, 700).empty());
    source->Close();
    port.writer.Finish();
}

// Stop with a writer that has gone silent: the closing exchanges do not wait out the 4 s read
// time-out.
TEST(StenturaRealtime, CloseAfterTheWriterFellSilent)
{
    WriterOnPort port;
    FakeStentura fake;
    port.writer.Serve(fake.Responder()).Wait(15000);
    port.writer.Start();
    SourcePtr source = NewSource(2);
    ASSERT_EQ(source->Open(), StenoStreamReady);
    ASSERT_TRUE(WaitForEmptyReads(fake, 1));
    fake.stop = true;
    // The writer no longer answers; the driver is waiting for a reply.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    const auto closing = std::chrono::steady_clock::now();
    source->Close();
    EXPECT_LE(std::chrono::steady_clock::now() - closing, std::chrono::milliseconds(1000));
    port.writer.Finish(100);
}

TEST(StenturaRealtime, NoPortGivesThePortError)
{
    AfxSetCommDevicePath(kTestPort, "/nonexistent/tty");
    AfxGetAppProfile()->WriteProfileInt("Writer", "Port", kTestPort);
    SourcePtr source = NewSource(2);
    EXPECT_EQ(source->Open(), StenoStreamPortError);
    AfxSetCommDevicePath(kTestPort, "");
}

namespace {

// Answers the writer file list once it shows: selects the given lines and presses OK (none given:
// Cancel); the lines shown are kept.
struct FileListAnswer {
    std::vector<int> select;
    bool cancel = false;
    std::vector<CString> shown;
    QString title;

    void Arm()
    {
        QTimer::singleShot(0, qApp, [this] {
            auto* dlg = dynamic_cast<CFileListDlg*>(CDialog::GetRunningModal());
            if (!dlg) {
                Arm();
                return;
            }
            title = dlg->GetWidget()->windowTitle();
            for (int i = 0; i < dlg->m_List.GetCount(); ++i) {
                CString line;
                dlg->m_List.GetText(i, line);
                shown.push_back(line);
            }
            for (int i : select)
                dlg->m_List.SetSel(i, TRUE);
            if (cancel)
                dlg->OnCancel();
            else
                dlg->OnOK();
        });
    }
};

Bytes FileOf(std::initializer_list<int> keys)
{
    Bytes b;
    for (int k : keys) {
        const Bytes s = KeyStroke(k);
        b.insert(b.end(), s.begin(), s.end());
    }
    return b;
}

} // namespace

// A listing of exactly 20 entries asks for the next page; the files chosen in the list are read
// one after the other, and the source ends after the last.
TEST(StenturaDownload, TwoPagesOfFilesAndTheChosenOnesRead)
{
    WriterOnPort port;
    FakeStentura fake;
    for (int i = 1; i <= 21; ++i)
        fake.files.push_back({"FILE" + std::to_string(i) + ".STN", FileOf({i % 24})});
    // A file larger than one block: its reads go on in block 1.
    Bytes big;
    for (int i = 0; i < 140; ++i) {
        const Bytes s = KeyStroke(i % 24);
        big.insert(big.end(), s.begin(), s.end());
    }
    fake.files[1].data = big;
    // Listing, then the reading session.
    port.writer.Serve(fake.Responder()).Serve(fake.Responder());
    port.writer.Start();

    FileListAnswer answer;
    answer.select = {1, 20};
    answer.Arm();
    SourcePtr source = NewSource(10);
    ASSERT_NE(source, nullptr);
    ASSERT_EQ(source->Open(), StenoStreamReady);
    const std::vector<CStroke> got = TakeStrokes(*source, 200, 20000);
    EXPECT_TRUE(WaitForEnd(*source));
    source->Close();
    ASSERT_TRUE(port.writer.Finish()) << port.writer.Failure();

    EXPECT_EQ(fake.ListFirsts(), (std::vector<unsigned>{1, 21}));
    EXPECT_EQ(answer.title, "Writer File List");
    ASSERT_EQ(answer.shown.size(), 21u);
    EXPECT_EQ(answer.shown[0], "FILE1.STN\t\t12/17/26\t9:05:07\t100");
    EXPECT_EQ(answer.shown[20], "FILE21.STN\t\t12/17/26\t9:05:07\t100");
    ASSERT_EQ(got.size(), 141u);
    for (size_t i = 0; i < 140; ++i)
        EXPECT_EQ((got[i].*kStenturaKeys[i % 24].get)(), 1) << i;
    EXPECT_EQ((got[140].*kStenturaKeys[21 % 24].get)(), 1) << "the one stroke of the second file chosen";
}

// Values from the writer are bounded: a stated entry count beyond the entries sent lists only
// those sent, names fill at most 12 bytes, and a writer whose pages always claim 20 entries is
// asked a bounded number of times. Cancelling the list gives 7.
TEST(HostileStenturaLine, LyingListingIsBoundedAndCancelGivesUserAbort)
{
    WriterOnPort port;
    FakeStentura fake;
    fake.statedCount = 400;
    fake.files = {{"ABCDEFGHIJKLMNOP", {}}, {"B.STN", {}}};
    port.writer.Serve(fake.Responder());
    port.writer.Start();

    FileListAnswer answer;
    answer.cancel = true;
    answer.Arm();
    SourcePtr source = NewSource(10);
    EXPECT_EQ(source->Open(), StenoStreamUserAbort);
    ASSERT_TRUE(port.writer.Finish()) << port.writer.Failure();
    EXPECT_EQ(fake.ListFirsts().size(), static_cast<size_t>(kStenturaMaxListPages));
    ASSERT_GE(answer.shown.size(), 2u);
    EXPECT_EQ(answer.shown[0].Left(13), "ABCDEFGHIJKL\t");
}

TEST(StenturaDownload, NothingChosenGivesTheFileError)
{
    WriterOnPort port;
    FakeStentura fake;
    fake.files = {{"A.STN", FileOf({1})}};
    port.writer.Serve(fake.Responder());
    port.writer.Start();

    FileListAnswer answer;
    answer.Arm();
    SourcePtr source = NewSource(10);
    EXPECT_EQ(source->Open(), StenoStreamFileError);
    ASSERT_TRUE(port.writer.Finish()) << port.writer.Failure();
    EXPECT_EQ(answer.shown.size(), 1u);
}

// The cable is pulled during a download: what came is handed out and the source ends with 3.
// A writer switched off during a download (no hang-up on the line): once a read goes unanswered
// the download ends with the port error, not as if the files were complete.
TEST(StenturaDownload, SilentWriterCutsTheDownloadShort)
{
    WriterOnPort port;
    FakeStentura fake;
    fake.files = {{"A.STN", FileOf({0, 1, 2, 3, 4, 5})}};
    fake.maxChunk = 8;
    port.writer.Serve(fake.Responder());
    FakeStentura session;
    session.files = fake.files;
    session.maxChunk = 8;
    session.stopAtRead = 2;
    port.writer.Serve(session.Responder()).Wait(12000);
    port.writer.Start();

    FileListAnswer answer;
    answer.select = {0};
    answer.Arm();
    SourcePtr source = NewSource(10);
    ASSERT_EQ(source->Open(), StenoStreamReady);
    EXPECT_EQ(TakeStrokes(*source, 6, 12000).size(), 2u);
    EXPECT_TRUE(WaitForEnd(*source, 1000));
    EXPECT_EQ(source->GetLastStenoStreamError(), StenoStreamPortError);
    source->Close();
    port.writer.Finish(100);
}

TEST(StenturaDownload, HangUpEndsTheDownloadWithThePortError)
{
    WriterOnPort port;
    FakeStentura fake;
    fake.files = {{"A.STN", FileOf({0, 1, 2, 3, 4, 5})}};
    fake.maxChunk = 8;
    port.writer.Serve(fake.Responder());
    FakeStentura session;
    session.files = fake.files;
    session.maxChunk = 8;
    session.stopAtRead = 2;
    port.writer.Serve(session.Responder()).HangUp();
    port.writer.Start();

    FileListAnswer answer;
    answer.select = {0};
    answer.Arm();
    SourcePtr source = NewSource(10);
    ASSERT_EQ(source->Open(), StenoStreamReady);
    // The script ends with the hang-up at the second read; the download ends within a second.
    EXPECT_TRUE(port.writer.Finish()) << port.writer.Failure();
    const auto hungUp = std::chrono::steady_clock::now();
    EXPECT_EQ(TakeStrokes(*source, 6).size(), 2u);
    EXPECT_LE(std::chrono::steady_clock::now() - hungUp, std::chrono::milliseconds(1000));
    EXPECT_EQ(source->GetLastStenoStreamError(), StenoStreamPortError);
    source->Close();
}
