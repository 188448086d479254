/*
 * Runs the Mira USB realtime driver against a scripted transport in place of a device. Writer
 * answers the packets the driver writes, and the transport keeps them, so a test can check both
 * the strokes that come out and the packets that went in. Some tests call the driver's steps one
 * by one through Probe; the rest go through the stream manager, and those that wait for strokes
 * pump Qt events meanwhile. The transport's Scope and the settings that name the writer have to be
 * in place before the open. The last test takes those settings from the README.
 */
#include "ScriptedUsbTransport.h"
#include "catalogue/StenoStreamManager.h"
#include "mira_usb/CybraUsb.h"
#include "mira_usb/CybraUsbDlg.h"
#include "settings/TessalyData.h"
#include "tess_test.h"

#include "afx/profile.h"
#include "afx/registry.h"
#include "tess_test_paths.h"

#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using Packet = CCybraUsb::Packet;

// 8-byte records: the stroke in the first four bytes, filler after.
Bytes Records(std::initializer_list<std::array<BYTE, 4>> strokes)
{
    Bytes out;
    for (const auto& s : strokes) {
        out.insert(out.end(), s.begin(), s.end());
        out.insert(out.end(), 4, 0xEE);
    }
    return out;
}

const std::array<BYTE, 4> kA = {0xC1, 0xC2, 0xC4, 0xC8};
const std::array<BYTE, 4> kB = {0xD0, 0xE0, 0xC3, 0xCC};
const std::array<BYTE, 4> kC = {0xC0, 0xC0, 0xC1, 0xC0};
const std::array<BYTE, 4> kOld = {0xFF, 0xC0, 0xC0, 0xC0};

CStroke S(const std::array<BYTE, 4>& packet)
{
    CStroke s;
    s.SetStentura(packet.data());
    return s;
}

Bytes Reply(UINT sequence, int action, const Bytes& data, UINT claimed)
{
    // Only the header comes from the Packet; the data is appended at its own size, so a reply may
    // carry less or more than the claimed length, and even more than a Packet holds. Records({kA,
    // kB}) with 512 claimed gives a header and 16 bytes.
    Packet p;
    p.Reset();
    p.SetSequence(sequence);
    p.SetAction(action);
    p.SetDataLength(claimed);
    Bytes out(Packet::kHeader + data.size());
    std::copy(p.bytes.begin(), p.bytes.begin() + Packet::kHeader, out.begin());
    std::copy(data.begin(), data.end(), out.begin() + Packet::kHeader);
    return out;
}

Packet Parse(const Bytes& written)
{
    Packet p;
    std::copy(written.begin(), written.begin() + std::min(written.size(), Packet::kSize), p.bytes.begin());
    return p;
}

// One answer of the writer to a read-file packet.
struct ReadAnswer {
    Bytes data;
    UINT claimed;
    bool staleFirst = false;  // an answer to an earlier packet comes first
};

// The writer: answers initialise, open, close; read-file packets take the next answer (none
// left: no data). fileReady decides whether "REALTIME.000" opens.
struct Writer {
    std::shared_ptr<CScriptedUsbTransport::Shared> shared = std::make_shared<CScriptedUsbTransport::Shared>();
    std::deque<ReadAnswer> answers;
    bool fileReady = true;
    bool answerInit = true;

    Writer()
    {
        // The lambda keeps this, so a Writer must stay where it was built and live as long as the
        // transport may call the script. A refused file is answered with action 0, while a writer
        // silent to the initialisation sends no reply at all; the driver goes on waiting after the
        // first and fails the open on the second.
        shared->script = [this](const Bytes& w) -> std::vector<Bytes> {
            const Packet p = Parse(w);
            const UINT seq = p.Sequence();
            switch (p.Action()) {
            case CCybraUsb::ActionInit:
                return answerInit ? std::vector<Bytes>{Reply(seq, CCybraUsb::ActionInit, {}, 0)} : std::vector<Bytes>{};
            case CCybraUsb::ActionOpenFile:
                return {Reply(seq, fileReady ? CCybraUsb::ActionOpenFile : 0, {}, 0)};
            case CCybraUsb::ActionCloseFile:
                return {Reply(seq, CCybraUsb::ActionClosed, {}, 0)};
            case CCybraUsb::ActionRead: {
                // Answers go out in the order queued whatever offset the packet asks for, so a
                // wrong offset shows in m_nFileOffset or Offsets(), not in the strokes.
                if (answers.empty())
                    return {Reply(seq, CCybraUsb::ActionRead, {}, 0)};
                ReadAnswer a = answers.front();
                answers.pop_front();
                std::vector<Bytes> out;
                // The stale reply carries the number before the one asked for and two kOld
                // strokes, which would surface in the results if the driver did not compare
                // sequence numbers.
                if (a.staleFirst)
                    out.push_back(Reply(seq - 1, CCybraUsb::ActionRead, Records({kOld, kOld}), 16));
                out.push_back(Reply(seq, CCybraUsb::ActionRead, a.data, a.claimed));
                return out;
            }
            }
            return {};
        };
    }
    std::vector<Packet> Written()
    {
        std::lock_guard<std::mutex> lock(shared->mutex);
        std::vector<Packet> out;
        for (const Bytes& w : shared->written)
            out.push_back(Parse(w));
        return out;
    }
    // The file offsets the read-file packets asked for.
    std::vector<UINT> Offsets()
    {
        std::vector<UINT> out;
        for (const Packet& p : Written())
            if (p.Action() == CCybraUsb::ActionRead)
                out.push_back(p.Param(1));
        return out;
    }
};

void NameWriter(const char* description)
{
    // The driver looks for a device by this text; "USB writer" fits the one the scripted transport
    // lists. The profile outlives a test, so a test sets the value before opening instead of
    // relying on what was left there.
    AfxGetAppProfile()->WriteProfileString("MiraUsbRealtime", "DeviceDescription", description);
}

// The driver's steps, called one by one as the worker would.
struct Probe : CCybraUsbRealtime {
    Probe() : CCybraUsbRealtime(23) {}
    ~Probe() override { CloseStream(); }
    using CCybraUsbRealtime::CloseStream;
    using CCybraUsbRealtime::GetFirstStroke;
    using CCybraUsbRealtime::GetNextStroke;
    using CCybraUsbRealtime::m_nFileOffset;
    using CCybraUsbRealtime::OpenStream;

    // The strokes of n steps (the first one GetFirstStroke).
    std::vector<CStroke> Steps(int n)
    {
        std::vector<CStroke> out;
        // Each call begins with GetFirstStroke again, so a test that continues a session calls
        // GetNextStroke itself. Steps that return anything but StenoStreamReady are passed over,
        // so errors do not show in the result.
        for (int i = 0; i < n; ++i) {
            CStroke s;
            if ((i == 0 ? GetFirstStroke(s) : GetNextStroke(s)) == StenoStreamReady)
                out.push_back(s);
        }
        return out;
    }
};

TEST(MiraUsb, RecordsBeforeTheFirstEmptyReplyAreDropped)
{
    // The offset moves on by whole records from matching replies: 24 bytes of dropped old records
    // plus 16 make 40; 16 bytes claimed as 512 count 16; two records claimed as 8 bytes count one;
    // 3 bytes count nothing. In the stale case the kOld reply adds nothing, and two single records
    // make 16.
    const struct {
        const char* name;
        std::vector<ReadAnswer> answers;
        std::vector<CStroke> strokes;
        UINT offset;  // the file offset the next read asks for
    } cases[] = {
        {"old records, then none, then new ones",
         {{Records({kOld, kOld, kOld}), 24}, {{}, 0}, {Records({kA, kB}), 16}},
         {S(kA), S(kB)},
         40},
        {"empty first, then two records", {{{}, 0}, {Records({kA, kB}), 16}}, {S(kA), S(kB)}, 16},
        {"a reply claiming more than came", {{{}, 0}, {Records({kA, kB}), 512}}, {S(kA), S(kB)}, 16},
        {"a reply claiming less than came", {{{}, 0}, {Records({kA, kB}), 8}}, {S(kA)}, 8},
        {"a part record is not a stroke", {{{}, 0}, {Bytes(kA.begin(), kA.begin() + 3), 3}}, {}, 0},
        {"a stale answer is dropped", {{{}, 0}, {Records({kA}), 8, true}, {Records({kC}), 8}}, {S(kA), S(kC)}, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Writer writer;
        writer.answers.assign(c.answers.begin(), c.answers.end());
        CScriptedUsbTransport::Scope scope(writer.shared);
        NameWriter("USB writer");
        Probe probe;
        ASSERT_EQ(probe.OpenStream(), StenoStreamReady);
        // Thirty steps are more than the answers queued; the later ones meet empty replies, which
        // must neither give strokes nor move the offset.
        EXPECT_EQ(probe.Steps(30), c.strokes);
        EXPECT_EQ(probe.m_nFileOffset, c.offset);
        probe.CloseStream();
        const std::vector<Packet> written = writer.Written();
        ASSERT_GE(written.size(), 3u);
        // Initialise, open "REALTIME.000", reads, close; sequence numbers from 0 on.
        EXPECT_EQ(written.front().Action(), CCybraUsb::ActionInit);
        EXPECT_EQ(written[1].Action(), CCybraUsb::ActionOpenFile);
        EXPECT_EQ(written[1].DataLength(), 16u);
        // Twelve characters and four zeros make the 16 bytes; the lengths are given because a
        // string built from the pointer alone would stop at the first zero.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(written[1].Data()), 16),
                  std::string("REALTIME.000\0\0\0\0", 16));
        EXPECT_EQ(written.back().Action(), CCybraUsb::ActionCloseFile);
        for (std::size_t i = 0; i < written.size(); ++i)
            EXPECT_EQ(written[i].Sequence(), i);
        for (std::size_t i = 2; i + 1 < written.size(); ++i) {
            EXPECT_EQ(written[i].Action(), CCybraUsb::ActionRead);
            EXPECT_EQ(written[i].Param(2), 512u);
        }
    }
}

TEST(MiraUsb, AnAnswerNotYetArrivedReadsAsEmpty)
{
    // The first read stays unanswered for a while: the driver goes on polling without touching
    // its packet, takes the silence as the empty reply, and delivers what the late answer holds.
    Writer writer;
    // inner takes the old script before the assignment replaces it; it still answers all but the
    // reads, which now get nothing.
    writer.shared->script = [inner = writer.shared->script](const Bytes& w) {
        return Parse(w).Action() == CCybraUsb::ActionRead ? std::vector<Bytes>{} : inner(w);
    };
    CScriptedUsbTransport::Scope scope(writer.shared);
    NameWriter("USB writer");
    Probe probe;
    ASSERT_EQ(probe.OpenStream(), StenoStreamReady);
    EXPECT_TRUE(probe.Steps(5).empty());
    EXPECT_EQ(writer.Offsets().size(), 1u);  // one read, still pending
    {
        std::lock_guard<std::mutex> lock(writer.shared->mutex);
        // Sequence 2 is the pending read: 0 was the initialisation, 1 the open. An answer with
        // another number would not be taken for it.
        writer.shared->replies.push_back(Reply(2, CCybraUsb::ActionRead, Records({kA, kB}), 16));
    }
    std::vector<CStroke> got;
    for (int i = 0; i < 5; ++i) {
        CStroke s;
        if (probe.GetNextStroke(s) == StenoStreamReady)
            got.push_back(s);
    }
    // Had the silence not counted as the first empty reply, these two would have been dropped as
    // old records.
    EXPECT_EQ(got, (std::vector<CStroke>{S(kA), S(kB)}));
    EXPECT_EQ(probe.m_nFileOffset, 16u);
}

TEST(MiraUsb, OpeningFails)
{
    const std::string dir = tesstest::NewDir("miralog");
    {
        CTessalyData settings;
        settings.SetDebugMode(9);
        settings.SetUserDir(dir.c_str());
    }
    struct Restore {
        // Runs on every way out of the test, a failed ASSERT included, so later tests do not go on
        // logging.
        ~Restore() { CTessalyData().SetDebugMode(0); }
    } restore;

    // The number of opens tells the failures apart: with no device chosen the transport is not
    // opened at all, while a writer that fits but stays silent is opened once and then times out.
    // An empty description must choose nothing, not just the first device listed.
    const struct {
        const char* name;
        bool present;
        const char* description;
        bool answerInit;
        const char* logged;
        int opens;
    } cases[] = {
        {"no device", false, "USB writer", true, "No device found", 0},
        {"another device", true, "Other maker", true, "No device found", 0},
        {"nothing names the writer", true, "", true, "No device found", 0},
        {"no answer to the initialisation", true, "USB writer", false, "Read data timed out", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Writer writer;
        writer.shared->present = c.present;
        writer.answerInit = c.answerInit;
        CScriptedUsbTransport::Scope scope(writer.shared);
        NameWriter(c.description);
        {
            CStenoStreamManager manager;
            CStenoStream* source = manager.NewStenoStream(23);
            ASSERT_NE(source, nullptr);
            const int opened = source->Open();
            EXPECT_EQ(opened, StenoStreamInitError);
            EXPECT_EQ(CStenoStream::GetErrorMessage(opened), "Writer Initialization Error");
            EXPECT_FALSE(source->IsOpen());
            manager.DeleteStenoStream(source);
        }
        const std::string log = tesstest::ReadFile(dir + "/StenoStream.txt");
        EXPECT_NE(log.find("Starting USB communications"), std::string::npos) << log;
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        std::lock_guard<std::mutex> lock(writer.shared->mutex);
        EXPECT_EQ(writer.shared->opens, c.opens);
    }
    // The packets go to the log as dumps: "SG", sequence, action, length, the parameters.
    const std::string log = tesstest::ReadFile(dir + "/StenoStream.txt");
    // Only the last case opens the device, so this is its initialise packet, with sequence number
    // 0 and no data.
    EXPECT_NE(log.find("Write packet:\n         53 47 0 1 0 0 0\n         0 0 0 0 0 0 0 0 0 0 0 0\n"),
              std::string::npos)
        << log;
}

bool Visible(CCybraUsbDlg* dlg)
{
    return dlg && dlg->GetWidget() && dlg->GetWidget()->isVisible();
}

template <class F>
bool PumpUntil(F done)
{
    // The window changes only as events are handled on this thread, so waiting has to pump them
    // instead of sleeping. done runs once more after the loop, which lets a condition met in the
    // last round count even when the time is up; it must therefore bear repeated calls.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < limit)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

TEST(MiraUsb, TheTranslationWindowWaitsForTheRealtimeFile)
{
    Writer writer;
    // A refused file is not a failed open: Open still returns StenoStreamReady, and the answers
    // stay queued, as only a read packet takes one.
    writer.fileReady = false;
    writer.answers = {{{}, 0}, {Records({kA, kB}), 16}};
    CScriptedUsbTransport::Scope scope(writer.shared);
    NameWriter("USB writer");
    CStenoStreamManager manager;
    CStenoStream* source = manager.NewStenoStream(23);
    ASSERT_NE(source, nullptr);
    ASSERT_EQ(source->Open(), StenoStreamReady);
    auto* mira = dynamic_cast<CCybraUsbRealtime*>(source);
    ASSERT_NE(mira, nullptr);
    CCybraUsbDlg* dlg = mira->GetFirstStrokeDialog();
    ASSERT_NE(dlg, nullptr);
    CString caption;
    dlg->GetWindowText(caption);
    EXPECT_EQ(caption, "Translation");

    // The writer refuses the file: the window is shown, the source stays open, no stroke.
    EXPECT_TRUE(PumpUntil([&] { return Visible(dlg); }));
    CStroke s;
    EXPECT_EQ(source->GetStroke(s), StenoStreamNotReady);
    EXPECT_TRUE(source->IsOpen());

    // A stroke on the writer makes the file: the window goes and the strokes come.
    {
        std::lock_guard<std::mutex> lock(writer.shared->mutex);
        writer.fileReady = true;
    }
    std::vector<CStroke> got;
    // Strokes and window are awaited together, since either may come first. The strokes are
    // gathered inside the condition, and got keeps them from one call to the next.
    EXPECT_TRUE(PumpUntil([&] {
        while (source->GetStroke(s) == StenoStreamReady)
            got.push_back(s);
        return got.size() >= 2 && !Visible(dlg);
    }));
    EXPECT_EQ(got, (std::vector<CStroke>{S(kA), S(kB)}));
    source->Close();
    EXPECT_EQ(mira->GetFirstStrokeDialog(), nullptr);
    // Looked at after Close and before the source is deleted, so the close packet is shown to come
    // from Close itself.
    EXPECT_EQ(writer.Written().back().Action(), CCybraUsb::ActionCloseFile);
    manager.DeleteStenoStream(source);
}

}  // namespace

namespace {

// Replies no writer should send: each is cut to what arrived, never read past.
TEST(HostileMiraUsb, BrokenRepliesAreCutToWhatArrived)
{
    const Bytes full = Records({kA, kB, kC});
    // The strokes follow from what arrived, capped at one read of 512 bytes: 16 bytes claimed as
    // 0xFFFFFFFF give 16 / 8 = 2, and 100 times 24 bytes, which is 300 records, give 512 / 8 = 64.
    // A reply shorter than a header, or with a number not asked for, gives none.
    const struct {
        const char* name;
        std::function<Bytes(UINT seq)> reply;
        std::size_t strokes;
    } cases[] = {
        {"shorter than a header", [](UINT) { return Bytes(10, 0x53); }, 0},
        {"a huge length over two records", [&](UINT s) { return Reply(s, CCybraUsb::ActionRead, Records({kA, kB}), 0xFFFFFFFFu); }, 2},
        {"more bytes than a packet holds",
         [&](UINT s) {
             Bytes data;
             for (int i = 0; i < 100; ++i)
                 data.insert(data.end(), full.begin(), full.end());
             return Reply(s, CCybraUsb::ActionRead, data, static_cast<UINT>(data.size()));
         },
         64},
        {"a length with no data", [](UINT s) { return Reply(s, CCybraUsb::ActionRead, {}, 512); }, 0},
        {"a sequence never asked for", [&](UINT s) { return Reply(s + 100, CCybraUsb::ActionRead, full, 24); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Writer writer;
        int reads = 0;
        // reads and c are held by reference, so this script is valid only within the current round
        // of the loop; packets other than reads go to the earlier script copied into inner.
        writer.shared->script = [&, inner = writer.shared->script](const Bytes& w) {
            const Packet p = Parse(w);
            if (p.Action() != CCybraUsb::ActionRead)
                return inner(w);
            // The first read finds the file empty, the second gets the broken reply, the rest
            // find nothing new.
            ++reads;
            if (reads == 2)
                return std::vector<Bytes>{c.reply(p.Sequence())};
            return std::vector<Bytes>{Reply(p.Sequence(), CCybraUsb::ActionRead, {}, 0)};
        };
        CScriptedUsbTransport::Scope scope(writer.shared);
        NameWriter("USB writer");
        Probe probe;
        ASSERT_EQ(probe.OpenStream(), StenoStreamReady);
        // Two hundred steps leave room for more than the 64 strokes allowed, so a driver that took
        // the surplus would be caught.
        EXPECT_EQ(probe.Steps(200).size(), c.strokes);
        EXPECT_LE(probe.m_nFileOffset, CCybraUsb::kChunk);
        probe.CloseStream();
    }
}

}  // namespace

// Reads that fail once the writer has sent two strokes (taken away, or no longer answering): the
// two strokes, then the source ends with 4 instead of polling a dead device for ever.
TEST(MiraUsb, FailingReadsEndTheSource)
{
    Writer writer;
    writer.answers = {{{}, 0}, {Records({kA, kB}), 16}};
    // Initialise, open, the empty read and the read with the two strokes; then every read fails.
    writer.shared->failReadsAfter = 4;
    CScriptedUsbTransport::Scope scope(writer.shared);
    NameWriter("USB writer");
    CStenoStreamManager manager;
    CStenoStream* source = manager.NewStenoStream(23);
    ASSERT_NE(source, nullptr);
    ASSERT_EQ(source->Open(), StenoStreamReady);
    std::vector<CStroke> got;
    // Declared outside the loop so that the check after it sees the result that ended it, or the
    // last one if the ten seconds ran out.
    int r = StenoStreamNotReady;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < limit) {
        CStroke s;
        r = source->GetStroke(s);
        if (r == StenoStreamReady)
            got.push_back(s);
        else if (r == StenoStreamEndOfFile)
            break;
        else
            QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_EQ(got, (std::vector<CStroke>{S(kA), S(kB)}));
    EXPECT_EQ(r, StenoStreamEndOfFile);
    EXPECT_EQ(source->GetLastStenoStreamError(), StenoStreamInitError);
    source->Close();
    manager.DeleteStenoStream(source);
}

namespace {

// The registry blocks the README's USB part shows, each as a user types it into the file.
std::vector<std::string> ReadmeRegistryBlocks()
{
    std::istringstream readme(tesstest::ReadFile(tesstest::TestPath("source") + "/README.md"));
    std::vector<std::string> blocks;
    bool inPart = false;
    std::optional<std::string> block;
    for (std::string line; std::getline(readme, line);) {
        // A second-level heading switches the part on or off; a "### " line does not match and
        // leaves it as it is.
        if (line.rfind("## ", 0) == 0)
            inPart = line == "## USB writers on Linux";
        if (!inPart)
            continue;
        // The block starts at this line, which the code further down then adds itself, without its
        // four spaces. Unindented text ends the block; a blank line does not and is kept as an
        // empty line. Two blocks need such text between them, since a new REGEDIT4 starts again
        // from an empty string.
        if (line == "    REGEDIT4") {
            block = std::string();
        } else if (block && !line.empty() && line.rfind("    ", 0) != 0) {
            blocks.push_back(*block);
            block.reset();
        }
        if (block)
            *block += (line.size() >= 4 ? line.substr(4) : std::string()) + "\n";
    }
    // Takes a block still open when the part or the file ends, as lines outside the part are
    // skipped before they could close it.
    if (block)
        blocks.push_back(*block);
    return blocks;
}

// A home no program has run on: its own config folder, no registry file named by the environment,
// and the profile of Glossarist (its registry key).
class BrandNewHome {
public:
    BrandNewHome()
    {
        root = tesstest::NewDir("usb-home");
        Keep("XDG_CONFIG_HOME");
        Keep("TESSALY_REGISTRY");
        setenv("XDG_CONFIG_HOME", (root + "/.config").c_str(), 1);
        unsetenv("TESSALY_REGISTRY");
        // The profile object is one for the whole test program, so both names are saved here for
        // the destructor to put back.
        m_key = AfxGetAppProfile()->GetRegistryKeyName();
        m_name = AfxGetAppProfile()->GetProfileName();
        AfxGetAppProfile()->SetRegistryKey("Veltrane");
        AfxGetAppProfile()->SetProfileName("Dictionary Maintenance");
    }
    ~BrandNewHome()
    {
        AfxGetAppProfile()->SetRegistryKey(m_key);
        AfxGetAppProfile()->SetProfileName(m_name);
        for (const auto& [name, value] : m_saved) {
            // A variable that was not set before is removed again, which differs from setting it
            // to an empty string.
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }
    std::string root;

private:
    void Keep(const char* name)
    {
        // Copied into a string at once, as the pointer from getenv may not survive the setenv that
        // follows.
        const char* v = std::getenv(name);
        m_saved.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
    CString m_key, m_name;
};

}  // namespace

// The README's set-up of a Mira writer, followed on a brand-new home: its lines in the settings
// file where the README says it lives, the writer chosen as the source dialog does, and the
// attached writer (the scripted device) is found by those settings and read.
TEST(MiraUsb, TheReadmeSetUpOnABrandNewHome)
{
    const std::vector<std::string> blocks = ReadmeRegistryBlocks();
    ASSERT_EQ(blocks.size(), 2u) << "the README's USB part shows a Mira writer named by its text and by its ids";
    for (const std::string& block : blocks) {
        SCOPED_TRACE(block);
        BrandNewHome home;
        const std::string file = home.root + "/.config/Veltrane/registry.reg";
        // Checks that the path the program reads is the one written to below; otherwise the
        // README's lines would have no effect.
        EXPECT_EQ(std::string(AfxRegGetStorePath().GetString()), file);
        std::filesystem::create_directories(home.root + "/.config/Veltrane");
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before the profile is used. The directories are made first because ofstream creates
        // none.
        std::ofstream(file, std::ios::binary) << block;
        // Tools > R-LIFT Steno Source: "Mira USB Realtime".
        CStenoStreamManager manager;
        // This goes through the profile into a registry that already holds the README's lines, and
        // they have to survive it: NameWriter is not called here, so nothing else in the test
        // names the writer.
        AfxGetAppProfile()->WriteProfileInt("Writer", "Type", manager.GetID("Mira USB Realtime"));

        Writer writer;
        writer.shared->listing.description = "Mira Writers Mira USB";
        // The empty answer comes first, or kA would be dropped as an old record.
        writer.answers = {{{}, 0}, {Records({kA}), 8}};
        CScriptedUsbTransport::Scope scope(writer.shared);
        CStenoStream* source =
            manager.NewStenoStream(static_cast<long>(AfxGetAppProfile()->GetProfileInt("Writer", "Type", -1)));
        ASSERT_NE(source, nullptr);
        ASSERT_EQ(source->Open(), StenoStreamReady);
        std::vector<CStroke> got;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (got.empty() && std::chrono::steady_clock::now() < limit) {
            CStroke s;
            if (source->GetStroke(s) == StenoStreamReady)
                got.push_back(s);
            else
                QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        EXPECT_EQ(got, (std::vector<CStroke>{S(kA)}));
        source->Close();
        manager.DeleteStenoStream(source);
        EXPECT_EQ(writer.shared->opens, 1);
    }
}
