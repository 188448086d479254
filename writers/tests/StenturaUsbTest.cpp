/*
 * Runs the USB realtime source against a scripted transport: each packet the host writes goes to a
 * script, which parses it and returns the reply packets. The default script serves reads out of a
 * byte vector that stands for the writer's file; tests change its flags or replace it to bring
 * stale, short, missing or failing replies. Most tests use the public stream calls, while Probe
 * opens up the single steps. Settings go through the application profile, which outlasts a test,
 * so entries left behind affect the tests that follow.
 */
#include "ScriptedUsbTransport.h"
#include "catalogue/StenoStreamManager.h"
#include "stentura_usb/StenturaUsbRealtime.h"

#include "afx/profile.h"
#include "afxwin.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QListWidget>
#include <QTimer>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using Packet = CStenturaUsbRealtime::USB_Packet;

// The length in the header is given apart from the data, so a reply can claim more or less than it
// carries.
Bytes Reply(UINT sequence, int action, const Bytes& data, UINT claimedLength)
{
    Packet p;
    p.SetSync();
    p.SetSequence(sequence);
    p.SetAction(action);
    p.SetDataLength(claimedLength);
    Bytes out(p.bytes.begin(), p.bytes.begin() + Packet::kHeader);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// The written packet may be no longer than the packet buffer, as all of it is copied there.
Packet Parse(const Bytes& written)
{
    Packet p;
    std::copy(written.begin(), written.end(), p.bytes.begin());
    return p;
}

// Two writer strokes with filler between them, as the writer stores 8-byte records.
const Bytes kTwoStrokes = {0xC1, 0xC2, 0xC4, 0xC8, 0xEE, 0xEE, 0xEE, 0xEE,
                           0xD0, 0xE0, 0xC3, 0xCC, 0xEE, 0xEE, 0xEE, 0xEE};

// Expected strokes are decoded by CStroke itself, so a comparison shows which bytes were taken for
// a stroke, not whether each bit means the right key.
CStroke FromPacket(const BYTE* p)
{
    CStroke s;
    s.SetStentura(p);
    return s;
}

// A writer whose realtime file is `file`: reads answer from the asked offset, 512 bytes at most.
struct Writer {
    std::shared_ptr<CScriptedUsbTransport::Shared> shared = std::make_shared<CScriptedUsbTransport::Shared>();
    Bytes file;
    bool ended = false;
    int staleFor = -1;  // answer the read with this sequence number with the one before it

    Writer()
    {
        shared->listing.description = "Steno Writer USB";
        // Part of the description listed above; with no ids set, this text is what the writer is
        // found by.
        AfxGetAppProfile()->WriteProfileString("StenturaUsbRealtime", "DeviceDescription", "Steno Writer");
        // The script holds this object's address, so a Writer must stay where it was built and
        // outlive every source that talks to it.
        shared->script = [this](const Bytes& w) -> std::vector<Bytes> {
            const Packet p = Parse(w);
            const UINT seq = p.Sequence();
            switch (p.Action()) {
            case CStenturaUsbRealtime::ActionRead: {
                if (ended)
                    return {Reply(seq, CStenturaUsbRealtime::ActionEnded, {}, 0)};
                // Two packets answer one read, both numbered one too low: the first carries the
                // file, the second nothing. A driver that dropped only the first would take the
                // second as the answer to its next read.
                if (static_cast<int>(seq) == staleFor)
                    return {Reply(seq - 1, CStenturaUsbRealtime::ActionRead, file, static_cast<UINT>(file.size())),
                            Reply(seq - 1, CStenturaUsbRealtime::ActionRead, {}, 0)};
                // Parameter 1 is the offset and parameter 2 the length wanted. Both are cut to the
                // file: with 16 bytes on file, 512 asked from 0 gives 16, and 512 asked from 16
                // gives an empty reply, which means nothing new yet.
                const UINT from = std::min<UINT>(p.Param(1), static_cast<UINT>(file.size()));
                const UINT n = std::min<UINT>(p.Param(2), static_cast<UINT>(file.size()) - from);
                return {Reply(seq, CStenturaUsbRealtime::ActionRead, Bytes(file.begin() + from, file.begin() + from + n), n)};
            }
            default:
                // Any other request, such as init, open or close, is acknowledged with its own
                // action and no data.
                return {Reply(seq, p.Action(), {}, 0)};
            }
        };
    }
    std::vector<int> Actions()
    {
        // The list is built under the lock and returned by value, so the caller can go through it
        // without holding the lock.
        std::lock_guard<std::mutex> lock(shared->mutex);
        std::vector<int> a;
        for (const Bytes& w : shared->written)
            a.push_back(Parse(w).Action());
        return a;
    }
};

// The steps, for the tests that drive them one by one.
struct Probe : CStenturaUsbRealtime {
    Probe() : CStenturaUsbRealtime(20) {}
    // Closes while the driver part of the object is still whole; from a base class destructor,
    // virtual calls would no longer reach the driver's overrides.
    ~Probe() override { Close(); }
    using CStenturaUsbRealtime::CloseStream;
    using CStenturaUsbRealtime::GetNextStroke;
    using CStenturaUsbRealtime::GetStenoStrokes;
    using CStenturaUsbRealtime::m_nSequence;
    using CStenturaUsbRealtime::OpenStream;
};

void SetOptions(int openFile, int init)
{
    AfxGetAppProfile()->WriteProfileInt("StenturaUsbRealtime", "OpenFile", openFile);
    AfxGetAppProfile()->WriteProfileInt("StenturaUsbRealtime", "SendInitPacket", init);
}

// May return fewer than n strokes once 10 seconds have passed, so check the size before indexing.
// An ended source is treated like one that is not ready and uses up the full time.
std::vector<CStroke> Strokes(CStenoStream& source, std::size_t n)
{
    std::vector<CStroke> out;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    CStroke s;
    while (out.size() < n && std::chrono::steady_clock::now() < limit) {
        if (source.GetStroke(s) == StenoStreamReady)
            out.push_back(s);
        else
            source.WaitForStroke(50);
    }
    return out;
}

TEST(StenturaUsb, StrokesComeFromTheRealtimeFileInChunks)
{
    Writer writer;
    writer.file = kTwoStrokes;
    CScriptedUsbTransport::Scope scope(writer.shared);
    SetOptions(0, 0);
    CStenoStreamManager manager;
    CStenoStream* source = manager.NewStenoStream(20);
    ASSERT_NE(source, nullptr);
    ASSERT_EQ(source->Open(), StenoStreamReady);
    std::vector<CStroke> got = Strokes(*source, 2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], FromPacket(&kTwoStrokes[0]));
    EXPECT_EQ(got[1], FromPacket(&kTwoStrokes[8]));
    {
        // The writer goes on; the next read asks from byte 16.
        std::lock_guard<std::mutex> lock(writer.shared->mutex);
        // One more record makes the file 24 bytes; a read from 16 then returns 8 bytes, which is
        // one stroke.
        writer.file.insert(writer.file.end(), kTwoStrokes.begin(), kTwoStrokes.begin() + 8);
    }
    got = Strokes(*source, 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], FromPacket(&kTwoStrokes[0]));
    // Deleted before the requests are checked, so whatever closing sends is covered too.
    manager.DeleteStenoStream(source);
    for (int a : writer.Actions())
        EXPECT_EQ(a, CStenturaUsbRealtime::ActionRead);  // no open-file or close-file request
}

TEST(StenturaUsb, ReplyLengthsAndSequences)
{
    // The strokes expected are the smaller of the bytes claimed and the bytes sent, divided by the
    // 8-byte record and rounded down: 4 gives 0, a claim of 512 with 16 sent gives 2, and a claim
    // of 8 with 16 sent gives 1.
    const struct {
        const char* name;
        Bytes data;
        UINT claimed;
        std::size_t strokes;
    } cases[] = {
        {"two records", kTwoStrokes, 16, 2},
        {"four bytes", Bytes(kTwoStrokes.begin(), kTwoStrokes.begin() + 4), 4, 0},
        {"claims more than came", kTwoStrokes, 512, 2},
        {"claims less than came", kTwoStrokes, 8, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Writer writer;
        writer.shared->script = [&](const Bytes& w) -> std::vector<Bytes> {
            // The chunk at offset 0, then nothing more.
            const Packet p = Parse(w);
            // Without the empty reply, the same chunk would come back for every offset and the
            // counting loop below would not end.
            if (p.Param(1) != 0)
                return {Reply(p.Sequence(), CStenturaUsbRealtime::ActionRead, {}, 0)};
            return {Reply(p.Sequence(), CStenturaUsbRealtime::ActionRead, c.data, c.claimed)};
        };
        CScriptedUsbTransport::Scope scope(writer.shared);
        SetOptions(0, 0);
        Probe probe;
        ASSERT_EQ(probe.OpenStream(), StenoStreamReady);
        std::size_t n = 0;
        CStroke s;
        while (probe.GetNextStroke(s) == StenoStreamReady)
            ++n;
        EXPECT_EQ(n, c.strokes);
        probe.CloseStream();
    }

    // A reply with a stale sequence number is dropped with the packet after it.
    Writer writer;
    writer.file = kTwoStrokes;
    // The first read carries number 1, so it is answered with two packets numbered 0.
    writer.staleFor = 1;
    CScriptedUsbTransport::Scope scope(writer.shared);
    Probe probe;
    ASSERT_EQ(probe.OpenStream(), StenoStreamReady);
    EXPECT_EQ(probe.GetStenoStrokes(), -9);
    EXPECT_EQ(probe.m_nSequence, 1u);
    {
        std::lock_guard<std::mutex> lock(writer.shared->mutex);
        EXPECT_TRUE(writer.shared->replies.empty());
    }
    writer.staleFor = -1;
    // The whole file again, so the dropped reply did not move the read offset and no strokes were
    // lost with it.
    EXPECT_EQ(probe.GetStenoStrokes(), 16);
    EXPECT_EQ(probe.m_nSequence, 2u);
    probe.CloseStream();
}

TEST(StenturaUsb, OptionsOpeningAndEnding)
{
    {
        // No writer, and a writer that does not answer the initialisation packet.
        Writer none;
        none.shared->present = false;
        CScriptedUsbTransport::Scope scope(none.shared);
        SetOptions(0, 0);
        TStenoStreamClosing<CStenturaUsbRealtime> source(20);
        EXPECT_EQ(source.Open(), StenoStreamInitError);
    }
    {
        Writer mute;
        // Takes every packet and returns no reply.
        mute.shared->script = [](const Bytes&) { return std::vector<Bytes>{}; };
        CScriptedUsbTransport::Scope scope(mute.shared);
        SetOptions(0, 1);
        TStenoStreamClosing<CStenturaUsbRealtime> source(20);
        EXPECT_EQ(source.Open(), StenoStreamInitError);
    }

    Writer writer;
    writer.file = kTwoStrokes;
    CScriptedUsbTransport::Scope scope(writer.shared);
    SetOptions(1, 1);
    {
        TStenoStreamClosing<CStenturaUsbRealtime> source(20);
        ASSERT_EQ(source.Open(), StenoStreamReady);
        EXPECT_EQ(Strokes(source, 2).size(), 2u);
        // From here each read is answered with the ended action instead of data.
        writer.ended = true;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The error appears only after the source has made another read, so it is polled, with a
        // limit in case it never comes.
        while (source.GetLastStenoStreamError() != StenoStreamRealtimeEnded && std::chrono::steady_clock::now() < limit)
            source.WaitForStroke(50);
        EXPECT_EQ(source.GetLastStenoStreamError(), StenoStreamRealtimeEnded);
        source.Close();
    }
    // How many reads lie in between depends on timing, so only the first two requests and the last
    // are pinned.
    const std::vector<int> actions = writer.Actions();
    ASSERT_GE(actions.size(), 3u);
    EXPECT_EQ(actions[0], CStenturaUsbRealtime::ActionInit);
    EXPECT_EQ(actions[1], CStenturaUsbRealtime::ActionOpenFile);
    EXPECT_EQ(actions.back(), CStenturaUsbRealtime::ActionCloseFile);
    const Packet open = Parse(writer.shared->written[1]);
    EXPECT_EQ(open.DataLength(), 16u);
    // The name has 12 characters and is padded with zeros to 16. The explicit length keeps the
    // padding in the comparison; without it the string would stop at the first zero.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(open.Data()), 16), std::string("REALTIME.000\0\0\0\0", 16));
    // Switched off again, as the profile would carry both options into later tests.
    SetOptions(0, 0);
}

}  // namespace

// A writer that sends two strokes and then fails every read, answering or taken away: exactly
// the two strokes, never again from the last packet, and then the source ends with 4.
TEST(StenturaUsb, FailingReadsEndTheSourceAfterItsStrokes)
{
    for (bool unplugged : {false, true}) {
        SCOPED_TRACE(unplugged ? "unplugged" : "failing reads");
        Writer writer;
        writer.file = kTwoStrokes;
        // The first read succeeds and brings both strokes; the failures start with the next one.
        writer.shared->failReadsAfter = 1;
        CScriptedUsbTransport::Scope scope(writer.shared);
        SetOptions(0, 0);
        CStenoStreamManager manager;
        CStenoStream* source = manager.NewStenoStream(20);
        ASSERT_NE(source, nullptr);
        ASSERT_EQ(source->Open(), StenoStreamReady);
        std::vector<CStroke> got = Strokes(*source, 2);
        ASSERT_EQ(got.size(), 2u);
        if (unplugged) {
            std::lock_guard<std::mutex> lock(writer.shared->mutex);
            writer.shared->present = false;
        }
        const auto failing = std::chrono::steady_clock::now();
        int r = StenoStreamNotReady;
        CStroke s;
        while (std::chrono::steady_clock::now() - failing < std::chrono::seconds(5)) {
            r = source->GetStroke(s);
            // Leaves on the end of the source or on a stroke. A stroke here would be an old packet
            // decoded again, and the check below fails on it.
            if (r != StenoStreamNotReady)
                break;
            source->WaitForStroke(50);
        }
        EXPECT_EQ(r, StenoStreamEndOfFile) << "a stroke came again after the reads failed";
        EXPECT_LE(std::chrono::steady_clock::now() - failing, std::chrono::milliseconds(1000));
        // GetStroke reports only that the source has ended; the reason is kept here.
        EXPECT_EQ(source->GetLastStenoStreamError(), StenoStreamInitError);
        const auto closing = std::chrono::steady_clock::now();
        // Closed and timed apart from the delete, to show that closing does not wait on a device
        // that no longer answers.
        source->Close();
        EXPECT_LE(std::chrono::steady_clock::now() - closing, std::chrono::milliseconds(1000));
        manager.DeleteStenoStream(source);
    }
}

// The writer is found by its description and its vendor-specific bulk interface; the profile's
// ids, when set, name the device instead.
TEST(StenturaUsb, WritersFoundByDescriptionOrProfileIds)
{
    CUsbDeviceListing writer{"usb:1-2", "Steno Writer USB", 0x1111, 0x2222, 2, kUsbClassVendorSpecific, 0x83, 0x04};
    // Matches the text but not the interface class; the next device has the class but not the
    // text. Only the first has both.
    CUsbDeviceListing storage{"usb:1-3", "Steno Writer Card Reader", 0x1111, 0x3333, 0, 0x08, 0x81, 0x02};
    CUsbDeviceListing other{"usb:1-4", "Other maker Keyboard", 0x4444, 0x5555, 0, kUsbClassVendorSpecific, 0x81, 0x01};
    // The writer comes last, so taking simply the first device would fail.
    const std::vector<CUsbDeviceListing> devices = {other, storage, writer};
    AfxGetAppProfile()->WriteProfileString("StenturaUsbRealtime", "DeviceDescription", "Steno Writer");
    AfxGetAppProfile()->WriteProfileInt("StenturaUsbRealtime", "VendorId", 0);
    AfxGetAppProfile()->WriteProfileInt("StenturaUsbRealtime", "ProductId", 0);
    // Only the listing is replaced, so the search can be given several devices at once.
    struct Lister : CScriptedUsbTransport {
        std::vector<CUsbDeviceListing> list;
        Lister() : CScriptedUsbTransport(std::make_shared<Shared>()) {}
        std::vector<CUsbDeviceListing> ListDevices() override { return list; }
    } lister;
    lister.list = devices;
    // No text and no ids name nothing: no device is claimed on a guess.
    AfxGetAppProfile()->WriteProfileString("StenturaUsbRealtime", "DeviceDescription", "");
    EXPECT_TRUE(CStenturaUsbRealtime::FindWriters(lister).empty());
    AfxGetAppProfile()->WriteProfileString("StenturaUsbRealtime", "DeviceDescription", "Steno Writer");
    auto found = CStenturaUsbRealtime::FindWriters(lister);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].identity.path, "usb:1-2");
    EXPECT_EQ(found[0].identity.interfaceNumber, 2);
    EXPECT_EQ(found[0].identity.inEndpoint, 0x83);
    EXPECT_EQ(found[0].identity.outEndpoint, 0x04);

    // The description still names the other device, so this shows that an id overrides the text.
    // The product id stays 0 and does not narrow the match.
    AfxGetAppProfile()->WriteProfileInt("StenturaUsbRealtime", "VendorId", 0x4444);
    found = CStenturaUsbRealtime::FindWriters(lister);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].listing.description, "Other maker Keyboard");
    AfxGetAppProfile()->WriteProfileInt("StenturaUsbRealtime", "VendorId", 0);
}

// The configuration dialog lists the attached writers; choosing one names it by its ids, the
// first line goes back to finding the writer when realtime starts.
TEST(StenturaUsb, ConfigureListsTheAttachedWriters)
{
    Writer writer;
    CScriptedUsbTransport::Scope scope(writer.shared);
    AfxGetAppProfile()->WriteProfileInt("StenturaUsbRealtime", "VendorId", 0);
    AfxGetAppProfile()->WriteProfileInt("StenturaUsbRealtime", "ProductId", 0);
    // Row 1 goes first so that the ids are set when row 0 has to clear them; the other way round,
    // row 0 would find them 0 already.
    for (int row : {1, 0}) {
        SCOPED_TRACE(row);
        QStringList shown;
        // Set up before Configure, which does not return until the dialog closes; the timer fires
        // inside the dialog's own event loop.
        QTimer::singleShot(0, qApp, [&] {
            CDialog* d = CDialog::GetRunningModal();
            ASSERT_NE(d, nullptr);
            auto* list = qobject_cast<QListWidget*>(d->GetDlgItem(12506)->GetWidget());
            ASSERT_NE(list, nullptr);
            for (int i = 0; i < list->count(); ++i)
                shown << list->item(i)->text();
            list->setCurrentRow(row);
            qobject_cast<QAbstractButton*>(d->GetDlgItem(IDOK)->GetWidget())->click();
        });
        CStenturaUsbRealtime::Configure();
        ASSERT_EQ(shown.size(), 2);
        EXPECT_TRUE(shown[1].contains("Steno Writer USB")) << shown[1].toStdString();
        EXPECT_TRUE(shown[1].contains("1234:5678")) << shown[1].toStdString();
        // The default of -1 tells a missing entry from one written as 0.
        EXPECT_EQ(AfxGetAppProfile()->GetProfileInt("StenturaUsbRealtime", "VendorId", -1), row ? 0x1234 : 0);
        EXPECT_EQ(AfxGetAppProfile()->GetProfileInt("StenturaUsbRealtime", "ProductId", -1), row ? 0x5678 : 0);
    }
}
