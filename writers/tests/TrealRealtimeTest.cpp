#include "catalogue/StenoStreamManager.h"
#include "hidlatch/HidSystem.h"
#include "treal/KRTrealRealtime.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// A vendor collection on page 0xFFA1 with a 7-byte input report, as the writer describes itself.
const Bytes kTrealDescriptor = {0x06, 0xA1, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00,
                                0x75, 0x08, 0x95, 0x07, 0x09, 0x01, 0x81, 0x02, 0x95, 0x01, 0x09, 0x01,
                                0x91, 0x02, 0xC0};

// One Tréal writer (or none): every open hands out one end of a SOCK_SEQPACKET pair, and the
// test writes reports into the other end of the latest.
class CFakeTreal : public hidlatch::IHidSystem {
public:
    explicit CFakeTreal(bool present) : m_present(present) { m_previous = hidlatch::SetHidSystem(this); }
    ~CFakeTreal() override
    {
        CloseTrealKeyboard();
        hidlatch::SetHidSystem(m_previous);
        for (int fd : m_peers)
            ::close(fd);
    }

    bool InterfacePath(unsigned index, std::string& path) override
    {
        path = "fake";
        return m_present && index == 0;
    }
    int Open(const std::string&) override
    {
        int pair[2];
        if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) < 0)
            return -1;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_peers.push_back(pair[1]);
        m_opened.notify_all();
        return pair[0];
    }
    bool GetAttributes(int, std::uint16_t& vendor, std::uint16_t& product) override
    {
        vendor = 0x0DC6;
        product = 1;
        return true;
    }
    bool GetReportDescriptor(int, Bytes& descriptor) override
    {
        descriptor = kTrealDescriptor;
        return true;
    }

    // Sends a report to the reader (its open is the latest one).
    bool Send(const Bytes& report)
    {
        int fd;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_opened.wait_for(lock, std::chrono::seconds(10), [&] { return m_peers.size() >= 2; });
            if (m_peers.empty())
                return false;
            fd = m_peers.back();
        }
        return ::send(fd, report.data(), report.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(report.size());
    }
    // Takes the writer away: the reader's device end sees the other side closed.
    void Unplug()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_peers.empty()) {
            ::close(m_peers.back());
            m_peers.pop_back();
        }
    }

private:
    bool m_present;
    std::vector<int> m_peers;
    std::mutex m_mutex;
    std::condition_variable m_opened;
    hidlatch::IHidSystem* m_previous = nullptr;
};

UINT Keys(const char* steno)
{
    if (std::string(steno) == "#") {
        CStroke s;
        s.SetNumberBar(1);
        return s.GetUINT();
    }
    return CStroke(CString(steno), 0).GetUINT();
}

// The next stroke the source delivers within a few seconds; false when none came.
bool NextStroke(CStenoStream& source, CStroke& stroke)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < limit) {
        if (source.GetStroke(stroke) == StenoStreamReady)
            return true;
        source.WaitForStroke(50);
    }
    return false;
}

TEST(TrealRealtime, EachReportBitGivesItsKey)
{
    const struct {
        int byte;
        const char* keys[8];  // bits 0x01 to 0x80; "" for none
    } rows[] = {
        {1, {"-S", "-G", "-B", "-R", "*", "R", "W", "K"}},
        {2, {"S", "", "-D", "-T", "-L", "-P", "-F", "*"}},
        {3, {"H", "P", "T", "S", "", "#", "#", "#"}},
        {4, {"#", "#", "#", "#", "#", "#", "#", "#"}},
        {5, {"U", "E", "", "O", "A", "-Z", "", ""}},
    };
    for (const auto& row : rows)
        for (int bit = 0; bit < 8; ++bit) {
            SCOPED_TRACE(std::to_string(row.byte) + "/" + std::to_string(bit));
            BYTE report[5] = {};
            report[row.byte - 1] = static_cast<BYTE>(1u << bit);
            EXPECT_EQ(TrealKeyWord(report), row.keys[bit][0] ? Keys(row.keys[bit]) : 0u);
        }
}

TEST(TrealRealtime, AChordOverSeveralReportsIsOneStroke)
{
    CFakeTreal writer(true);
    // A chord of an earlier connection still listed when this one opens.
    TrealKeyboardCallback(TREAL_MSG_KEYBYTE, 0x80, 1);
    TrealKeyboardCallback(TREAL_MSG_RELEASED, 0, 0);

    CStenoStreamManager manager;
    CStenoStream* source = manager.NewStenoStream(17);
    ASSERT_NE(source, nullptr);
    ASSERT_EQ(source->Open(), StenoStreamReady);

    // K- down, then A as well, then -T; then all up.
    ASSERT_TRUE(writer.Send({0x80, 0, 0, 0, 0, 0, 0}));
    ASSERT_TRUE(writer.Send({0x80, 0, 0, 0, 0x10, 0, 0}));
    ASSERT_TRUE(writer.Send({0x80, 0x08, 0, 0, 0x10, 0, 0}));
    ASSERT_TRUE(writer.Send({0, 0, 0, 0, 0, 0, 0}));
    // Only a bit that stands for no key: no stroke.
    ASSERT_TRUE(writer.Send({0, 0x02, 0, 0, 0, 0, 0}));
    ASSERT_TRUE(writer.Send({0, 0, 0, 0, 0, 0, 0}));
    // Number bar and -Z.
    ASSERT_TRUE(writer.Send({0, 0, 0, 0x01, 0x20, 0, 0}));
    ASSERT_TRUE(writer.Send({0, 0, 0, 0, 0, 0, 0}));

    CStroke stroke;
    ASSERT_TRUE(NextStroke(*source, stroke));
    EXPECT_EQ(stroke.GetUINT(), Keys("KA-T"));
    EXPECT_NE(stroke.GetTimeStamp().GetTime(), 0);
    ASSERT_TRUE(NextStroke(*source, stroke));
    EXPECT_EQ(stroke.GetUINT(), Keys("#") | Keys("-Z"));
    source->WaitForStroke(400);  // at least one more read of the list
    EXPECT_NE(source->GetStroke(stroke), StenoStreamReady);
    manager.DeleteStenoStream(source);
}

// The writer taken away: its last stroke is delivered, then the source ends with 4.
TEST(TrealRealtime, AWriterTakenAwayEndsTheSource)
{
    CFakeTreal writer(true);
    CStenoStreamManager manager;
    CStenoStream* source = manager.NewStenoStream(17);
    ASSERT_NE(source, nullptr);
    ASSERT_EQ(source->Open(), StenoStreamReady);
    ASSERT_TRUE(writer.Send({0x80, 0, 0, 0, 0, 0, 0}));
    ASSERT_TRUE(writer.Send({0, 0, 0, 0, 0, 0, 0}));
    CStroke stroke;
    ASSERT_TRUE(NextStroke(*source, stroke));
    EXPECT_EQ(stroke.GetUINT(), Keys("K"));
    writer.Unplug();
    const auto unplugged = std::chrono::steady_clock::now();
    int r = StenoStreamNotReady;
    while (r == StenoStreamNotReady && std::chrono::steady_clock::now() - unplugged < std::chrono::seconds(5)) {
        r = source->GetStroke(stroke);
        source->WaitForStroke(20);
    }
    EXPECT_EQ(r, StenoStreamEndOfFile);
    EXPECT_LE(std::chrono::steady_clock::now() - unplugged, std::chrono::milliseconds(1000));
    EXPECT_EQ(source->GetLastStenoStreamError(), StenoStreamInitError);
    manager.DeleteStenoStream(source);
}

TEST(TrealRealtime, OpenFailsWithoutAWriter)
{
    CFakeTreal none(false);
    CStenoStreamManager manager;
    CStenoStream* source = manager.NewStenoStream(17);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->Open(), StenoStreamInitError);
    manager.DeleteStenoStream(source);

    TStenoStreamClosing<CLightSpeedUsbRealtime> lightSpeed(19);
    EXPECT_EQ(lightSpeed.Open(), StenoStreamEndOfFile);
}

}  // namespace
