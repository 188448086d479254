/*
 * Runs the Baron realtime and download sources against a scripted writer on a pseudo-terminal and
 * compares their strokes with steno text. Where a port is used, the writer is scripted and started
 * before the source opens, and Finish follows Close. Realtime cases send fixed bytes, while
 * downloads are answered by DownloadWriter, which serves prepared blocks and records the numbers
 * asked for. Those records are read after Finish, since the responder fills them while the writer
 * serves.
 */
#include "PtyWriterSupport.h"

#include "baron/BaronDrivers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

using namespace ptywriter;
using Bytes = CScriptedWriter::Bytes;

namespace {

std::string DisplayOf(const char* steno) { return std::string(CSteno(steno, 0).GetStrDisplay(0)); }

struct RealtimeCase {
    const char* what;
    Bytes sent;
    const char* strokes;
};

// The top two bits of a byte pick one of four key groups and the low six its keys: 0x03 is group 0
// with S and T, 0x41 is group 1 with R, so the first case gives STR.
const RealtimeCase kRealtime[] = {
    {"groups in order, ended by 0x00", {0x03, 0x41, 0x00}, "STR"},
    {"a lower group starts the next stroke; silence ends the last", {0x81, 0xC1, 0x01}, "-FT/S"},
    {"0x40 ends a stroke; a mark alone is no stroke", {0x50, 0x40, 0x00}, "E"},
    {"vowels between the banks", {0x06, 0x46, 0xA0, 0x00, 0xA0, 0x00}, "TKAOG/-G"},
};

} // namespace

TEST(BaronRealtime, WriterBytesBecomeStrokes)
{
    for (const RealtimeCase& c : kRealtime) {
        SCOPED_TRACE(c.what);
        // The opening pair 0x01 0x00 would read as an S stroke. No expected text allows for it, so
        // a source that kept it would fail the case.
        WriterOnPort w;
        // Sent after the open has drained what the writer held.
        w.writer.Send({0x01, 0x00}).Wait(700).Send(c.sent).Wait(300);
        w.writer.Start();
        SourcePtr source = NewSource(12);
        ASSERT_TRUE(source);
        ASSERT_EQ(source->Open(), StenoStreamReady);
        // A realtime source reports no end here, so Take is bounded by the expected count, 2 for
        // "-FT/S".
        const size_t want = static_cast<size_t>(CSteno(c.strokes, 0).GetStrokeCount());
        const auto strokes = Take(*source, want, nullptr, 5000);
        EXPECT_EQ(Text(strokes), DisplayOf(c.strokes));
        source->Close();
        EXPECT_TRUE(w.writer.Finish()) << w.writer.Failure();
    }
}

TEST(BaronRealtime, NoPortGivesPortError)
{
    AfxGetAppProfile()->WriteProfileInt("Writer", "Port", 250);
    SourcePtr source = NewSource(19);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->Open(), StenoStreamPortError);
}

namespace {

// A block is 6 header bytes, 256 data bytes and 2 end bytes, so data must not exceed 256. The
// length field counts 3 more than the data: two bytes give 5. A length of 0 or more replaces that
// count but leaves the data in place, which lets a test state a false one.
Bytes Block(unsigned char number, const Bytes& data, unsigned char cont = 1, unsigned char status = 0,
            int length = -1)
{
    Bytes b(264, 0);
    b[0] = 0xC0;
    b[1] = number;
    const int len = length < 0 ? static_cast<int>(data.size()) + 3 : length;
    b[2] = static_cast<unsigned char>(len);
    b[3] = static_cast<unsigned char>(len >> 8);
    b[4] = cont;
    b[5] = status;
    std::copy(data.begin(), data.end(), b.begin() + 6);
    b[262] = 0x0D;
    b[263] = 0x0A;
    return b;
}

// The writer's side of a download: the handshake answered with burst 0xFF bytes, then each block
// request answered with the next block of the list (the end block after the last), then the
// closing pairs.
struct DownloadWriter {
    int burst = 4;
    std::vector<Bytes> blocks;
    std::vector<unsigned char> requested;
    int closingPairs = 0;

    CScriptedWriter::Responder Responder()
    {
        // The lambda keeps state (0 handshake, 1 ready text, 2 requests) and next between calls.
        // It writes to this struct through this, so the struct must outlive the serving.
        return [this, state = 0, next = size_t{0}](const Bytes& in) mutable {
            CScriptedWriter::Reply r;
            if (state == 0) {
                r.consumed = in.size();
                if (std::find(in.begin(), in.end(), 0xFF) != in.end()) {
                    r.send.assign(static_cast<size_t>(burst), 0xFF);
                    state = 1;
                }
                return r;
            }
            if (state == 1) {
                static const Bytes ready = {'*', 'T', '*'};
                // Nothing is consumed until the whole text is there, so one split across reads
                // still matches. Bytes ahead of it are dropped with it.
                auto it = std::search(in.begin(), in.end(), ready.begin(), ready.end());
                if (it == in.end())
                    return r;
                r.consumed = static_cast<size_t>(it - in.begin()) + 3;
                r.send = {0x06};
                state = 2;
                return r;
            }
            // A lone trailing byte stays pending until its partner arrives: of 5 bytes, 4 are
            // taken.
            while (r.consumed + 2 <= in.size()) {
                const unsigned char marker = in[r.consumed];
                const unsigned char number = in[r.consumed + 1];
                r.consumed += 2;
                if (marker != 0xC0) {
                    r.failure = "not a block request";
                    return r;
                }
                if (number == 0xFF) {
                    if (++closingPairs == 30)
                        r.done = true;
                    continue;
                }
                requested.push_back(number);
                // Blocks go out by list position, whatever number was asked, so a repeated request
                // gets the next entry.
                const Bytes block = next < blocks.size() ? blocks[next++] : Block(0xFF, {});
                r.send.insert(r.send.end(), block.begin(), block.end());
            }
            return r;
        };
    }
};

} // namespace

TEST(BaronDownload, HandshakeNeedsFourFFBytes)
{
    for (int burst : {3, 4}) {
        SCOPED_TRACE(burst);
        WriterOnPort w;
        DownloadWriter d;
        d.burst = burst;
        d.blocks = {Block(1, {0x01, 0x00})};
        w.writer.Serve(d.Responder(), 3000);
        w.writer.Start();
        SourcePtr source = NewSource(15);
        ASSERT_TRUE(source);
        if (burst == 3) {
            EXPECT_EQ(source->Open(), StenoStreamEndOfFile);
            // The result is not checked, because the responder is done only after 30 closing
            // pairs.
            w.writer.Finish(4000);
            EXPECT_TRUE(d.requested.empty());
            continue;
        }
        ASSERT_EQ(source->Open(), StenoStreamReady);
        bool ended = false;
        EXPECT_EQ(Text(Take(*source, 10, &ended)), DisplayOf("S"));
        EXPECT_TRUE(ended);
        source->Close();
        EXPECT_TRUE(w.writer.Finish()) << w.writer.Failure();
        EXPECT_EQ(d.requested, (std::vector<unsigned char>{1, 2}));
        EXPECT_EQ(d.closingPairs, 30);
    }
}

TEST(BaronDownload, BlockNumbersWrapAfter127)
{
    WriterOnPort w;
    DownloadWriter d;
    // Numbers run 1 to 127 and then restart: i = 126 gives 127, i = 127 gives 1. The 130th request
    // gets the end block.
    for (int i = 0; i < 129; ++i)
        d.blocks.push_back(Block(static_cast<unsigned char>(i % 127 + 1), {0x01, 0x00}));
    w.writer.Serve(d.Responder(), 5000);
    w.writer.Start();
    SourcePtr source = NewSource(15);
    ASSERT_TRUE(source);
    ASSERT_EQ(source->Open(), StenoStreamReady);
    bool ended = false;
    const auto strokes = Take(*source, 200, &ended, 60000);
    EXPECT_TRUE(ended);
    EXPECT_EQ(strokes.size(), 129u);
    source->Close();
    EXPECT_TRUE(w.writer.Finish()) << w.writer.Failure();
    ASSERT_EQ(d.requested.size(), 130u);
    EXPECT_EQ(d.requested[0], 1);
    EXPECT_EQ(d.requested[126], 127);
    EXPECT_EQ(d.requested[127], 1);
    EXPECT_EQ(d.requested[128], 2);
    EXPECT_EQ(d.requested[129], 3);
}

// Strokes across blocks, refused and empty blocks, and lengths past the block.
TEST(HostileBaronDownload, BlocksAsTheWriterSendsThem)
{
    WriterOnPort w;
    DownloadWriter d;
    // One K, ended by the first zero; the other 254 zeros must add no stroke.
    Bytes longData(256, 0x00);
    longData[0] = 0x04;
    // A cont of 0 marks a fresh block, which discards an unfinished stroke; 1 lets the stroke
    // carry over.
    d.blocks = {
        Block(1, {0x01}, 0),                // S- begins a stroke ...
        Block(2, {0x41, 0x00}, 1),          // ... that goes on here: SR
        Block(3, {0x02}, 0),                // T- dropped by the next fresh block
        Block(9, {0x08, 0x00}),             // wrong number: asked again
        Block(4, {0x08, 0xE0}, 0),               // 0xE0 arrives as 0x00: P
        Block(5, {}, 1, 7, 0),              // empty block: skipped
        Block(6, longData, 0, 0, 0xFFFF),   // length past the block: 256 bytes used
        Block(7, {0x10, 0x00}, 1, 0, 1),    // length below 3: no data
    };
    w.writer.Serve(d.Responder(), 5000);
    w.writer.Start();
    SourcePtr source = NewSource(15);
    ASSERT_TRUE(source);
    ASSERT_EQ(source->Open(), StenoStreamReady);
    bool ended = false;
    EXPECT_EQ(Text(Take(*source, 20, &ended)), DisplayOf("SR/P/K"));
    EXPECT_TRUE(ended);
    source->Close();
    EXPECT_TRUE(w.writer.Finish()) << w.writer.Failure();
    // The second 4 follows the block numbered 9. Blocks 5 and 7 yield no strokes yet still advance
    // the number, and 8 gets the end block.
    EXPECT_EQ(d.requested, (std::vector<unsigned char>{1, 2, 3, 4, 4, 5, 6, 7, 8}));
}
