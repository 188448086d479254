#include "hidlatch/HidSystem.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/uhid.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <random>
#include <stdexcept>
#include <tuple>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using Call = std::tuple<int, int, int>;
constexpr auto kWait = std::chrono::seconds(10);  // only a broken reader waits this long

// A vendor collection on page 0xFFA1 with a 7-byte input report (8 bytes with the id byte).
const Bytes kTrealDescriptor = {0x06, 0xA1, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00,
                                0x75, 0x08, 0x95, 0x07, 0x09, 0x01, 0x81, 0x02, 0x95, 0x01, 0x09, 0x01,
                                0x91, 0x02, 0xC0};
// The same with numbered reports: id 5, four data bytes.
const Bytes kNumberedDescriptor = {0x06, 0xA1, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x05, 0x75,
                                   0x08, 0x95, 0x04, 0x09, 0x01, 0x81, 0x02, 0xC0};
// A keyboard collection: another usage page.
const Bytes kKeyboardDescriptor = {0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0x75, 0x08,
                                   0x95, 0x08, 0x09, 0x01, 0x81, 0x02, 0xC0};

// What the callback was given, in order.
struct Recorder {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Call> calls;
    bool throwOnKeyByte = false;

    void Add(int m, int v, int i) {
        std::lock_guard lock(mutex);
        calls.emplace_back(m, v, i);
        changed.notify_all();
    }
    // The calls once there are at least n of them (fewer after the wait ran out).
    std::vector<Call> WaitFor(std::size_t n) {
        std::unique_lock lock(mutex);
        changed.wait_for(lock, kWait, [&] { return calls.size() >= n; });
        return calls;
    }
    std::vector<Call> Take() {
        std::lock_guard lock(mutex);
        return std::exchange(calls, {});
    }
};
Recorder g_recorder;

void RecordCall(int message, int value, int index) {
    g_recorder.Add(message, value, index);
    if (g_recorder.throwOnKeyByte && message == TREAL_MSG_KEYBYTE) throw std::runtime_error("callback failed");
}

std::vector<Call> KeyBytes(const Bytes& report) {
    std::vector<Call> calls;
    for (std::size_t i = 0; i < report.size(); ++i) calls.emplace_back(TREAL_MSG_KEYBYTE, report[i], static_cast<int>(i));
    return calls;
}
const Call kReleased{TREAL_MSG_RELEASED, 0, 0};

// HID interfaces whose opens hand out one end of a SOCK_SEQPACKET pair; the test writes reports
// into the other end.
class CFakeHidSystem : public hidlatch::IHidSystem {
public:
    struct Device {
        std::uint16_t vendor = 0x0DC6;
        std::uint16_t product = 1;
        Bytes descriptor = kTrealDescriptor;
        bool openable = true;
        std::vector<int> peers;  // our end of every open, in order
    };

    explicit CFakeHidSystem(std::vector<Device> devices) : m_devices(std::move(devices)) {
        m_previous = hidlatch::SetHidSystem(this);
    }
    ~CFakeHidSystem() override {
        CloseTrealKeyboard();
        hidlatch::SetHidSystem(m_previous);
        for (auto& d : m_devices)
            for (int fd : d.peers) ::close(fd);
    }

    bool InterfacePath(unsigned index, std::string& path) override {
        if (index >= m_devices.size()) return false;
        path = "fake" + std::to_string(index);
        return true;
    }
    int Open(const std::string& path) override {
        Device& d = m_devices.at(std::stoul(path.substr(4)));
        if (!d.openable) return -1;
        int pair[2];
        if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) < 0) return -1;
        std::lock_guard lock(m_mutex);
        d.peers.push_back(pair[1]);
        m_byFd[pair[0]] = &d;
        m_opened.notify_all();
        return pair[0];
    }
    bool GetAttributes(int fd, std::uint16_t& vendor, std::uint16_t& product) override {
        const Device* d = Find(fd);
        if (!d) return false;
        vendor = d->vendor;
        product = d->product;
        return true;
    }
    bool GetReportDescriptor(int fd, Bytes& descriptor) override {
        const Device* d = Find(fd);
        if (!d) return false;
        descriptor = d->descriptor;
        return true;
    }

    // Our end of the n-th open (0-based) of device i, once it happened; -1 when it did not.
    int WaitOpen(std::size_t i, std::size_t n) {
        std::unique_lock lock(m_mutex);
        m_opened.wait_for(lock, kWait, [&] { return m_devices[i].peers.size() > n; });
        return m_devices[i].peers.size() > n ? m_devices[i].peers[n] : -1;
    }
    std::size_t Opens(std::size_t i) {
        std::lock_guard lock(m_mutex);
        return m_devices[i].peers.size();
    }
    // Whether the other side of our end was closed.
    static bool PeerClosed(int fd) {
        pollfd p{fd, POLLIN, 0};
        return ::poll(&p, 1, 0) == 1 && (p.revents & POLLHUP);
    }
    static bool Send(int fd, const Bytes& report) {
        return ::send(fd, report.data(), report.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(report.size());
    }

private:
    const Device* Find(int fd) {
        std::lock_guard lock(m_mutex);
        auto it = m_byFd.find(fd);
        return it == m_byFd.end() ? nullptr : it->second;
    }

    std::vector<Device> m_devices;
    std::map<int, Device*> m_byFd;
    std::mutex m_mutex;
    std::condition_variable m_opened;
    hidlatch::IHidSystem* m_previous = nullptr;
};

class HidlatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_recorder.Take();
        g_recorder.throwOnKeyByte = false;
    }
};

// Opens the reader on device i and returns our end of the reader's own open.
int OpenReader(CFakeHidSystem& system, std::size_t i = 0) {
    const std::size_t before = system.Opens(i);
    if (!OpenTrealKeyboard(RecordCall)) return -1;
    return system.WaitOpen(i, before + 1);  // the first open only tested the device
}

TEST_F(HidlatchTest, KeyBytesAndReleases) {
    CFakeHidSystem system({CFakeHidSystem::Device{}});
    const int dev = OpenReader(system);
    ASSERT_GE(dev, 0);

    // Hardware sends 7 bytes; byte 0 of what the callback sees is the id byte 0.
    ASSERT_TRUE(CFakeHidSystem::Send(dev, {0x00, 0x12, 0x00, 0x00, 0x00, 0x00, 0x80}));
    const Bytes down = {0x00, 0x00, 0x12, 0x00, 0x00, 0x00, 0x00, 0x80};
    EXPECT_EQ(g_recorder.WaitFor(8), KeyBytes(down));
    g_recorder.Take();

    // Keys beyond byte 5 do not count as down.
    ASSERT_TRUE(CFakeHidSystem::Send(dev, {0x00, 0x00, 0x00, 0x00, 0x00, 0x55, 0x66}));
    ASSERT_TRUE(CFakeHidSystem::Send(dev, {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
    auto calls = g_recorder.WaitFor(9);
    ASSERT_EQ(calls.size(), 9u);
    EXPECT_EQ(calls[0], kReleased);
    EXPECT_EQ(std::vector<Call>(calls.begin() + 1, calls.end()), KeyBytes({0, 1, 0, 0, 0, 0, 0, 0}));
    g_recorder.Take();

    CloseTrealKeyboard();
    EXPECT_TRUE(CFakeHidSystem::PeerClosed(dev));  // the reader's handle is closed
    EXPECT_FALSE(CFakeHidSystem::Send(dev, {0x00, 0x12, 0x00, 0x00, 0x00, 0x00, 0x80}));
    EXPECT_TRUE(g_recorder.Take().empty());
}

TEST_F(HidlatchTest, NumberedReportsKeepTheirIdByte) {
    CFakeHidSystem::Device d;
    d.descriptor = kNumberedDescriptor;
    CFakeHidSystem system({d});
    const int dev = OpenReader(system);
    ASSERT_GE(dev, 0);
    ASSERT_TRUE(CFakeHidSystem::Send(dev, {0x05, 0x00, 0x00, 0x00, 0x00}));
    ASSERT_TRUE(CFakeHidSystem::Send(dev, {0x05, 0x00, 0x40, 0x00, 0x00}));
    // The id byte is a nonzero byte among the first six, as the writer's reports lay it out.
    auto expected = KeyBytes({0x05, 0x00, 0x00, 0x00, 0x00});
    const auto second = KeyBytes({0x05, 0x00, 0x40, 0x00, 0x00});
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(g_recorder.WaitFor(10), expected);
}

TEST_F(HidlatchTest, WrongLengthOrFailedReadEndsWithOneRelease) {
    CFakeHidSystem system({CFakeHidSystem::Device{}});
    int dev = OpenReader(system);
    ASSERT_GE(dev, 0);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(CFakeHidSystem::Send(dev, {0x00, 0x12, 0x00}));
    EXPECT_EQ(g_recorder.WaitFor(1), std::vector<Call>{kReleased});
    // The reader has ended: its handle closes and later reports reach nobody.
    for (int i = 0; i < 1000 && !CFakeHidSystem::PeerClosed(dev); ++i) ::usleep(1000);
    EXPECT_TRUE(CFakeHidSystem::PeerClosed(dev));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("wrong number of bytes read: 4"), std::string::npos);
    EXPECT_EQ(g_recorder.Take(), std::vector<Call>{kReleased});

    // A report one byte too long is as wrong; then the device goes away on a fresh reader.
    dev = OpenReader(system);
    ASSERT_GE(dev, 0);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(CFakeHidSystem::Send(dev, Bytes(8, 0x01)));
    EXPECT_EQ(g_recorder.WaitFor(1), std::vector<Call>{kReleased});
    testing::internal::GetCapturedStderr();
    g_recorder.Take();

    dev = OpenReader(system);
    ASSERT_GE(dev, 0);
    ::shutdown(dev, SHUT_RDWR);  // unplugged
    EXPECT_EQ(g_recorder.WaitFor(1), std::vector<Call>{kReleased});
    CloseTrealKeyboard();
    EXPECT_EQ(g_recorder.Take(), std::vector<Call>{kReleased});
}

TEST_F(HidlatchTest, SearchSkipsOtherDevicesAndClosesThem) {
    CFakeHidSystem::Device locked, otherProduct, otherVendor, keyboard, treal;
    locked.openable = false;
    otherProduct.product = 2;
    otherVendor.vendor = 0x1234;
    keyboard.descriptor = kKeyboardDescriptor;
    CFakeHidSystem system({locked, otherProduct, otherVendor, keyboard, treal});
    const int dev = OpenReader(system, 4);
    ASSERT_GE(dev, 0);
    for (std::size_t i = 1; i <= 3; ++i) {
        ASSERT_EQ(system.Opens(i), 2u) << i;  // tested by the open and by the reader
        EXPECT_TRUE(CFakeHidSystem::PeerClosed(system.WaitOpen(i, 0))) << i;
        EXPECT_TRUE(CFakeHidSystem::PeerClosed(system.WaitOpen(i, 1))) << i;
    }
    EXPECT_TRUE(CFakeHidSystem::PeerClosed(system.WaitOpen(4, 0)));  // the open's own test
    EXPECT_FALSE(CFakeHidSystem::PeerClosed(dev));
    ASSERT_TRUE(CFakeHidSystem::Send(dev, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_EQ(g_recorder.WaitFor(1), std::vector<Call>{kReleased});
}

TEST_F(HidlatchTest, NoDeviceStartsNothing) {
    CFakeHidSystem::Device otherProduct;
    otherProduct.product = 2;
    CFakeHidSystem system({otherProduct});
    EXPECT_EQ(OpenTrealKeyboard(RecordCall), 0);
    EXPECT_EQ(system.Opens(0), 1u);
    EXPECT_EQ(OpenTrealKeyboard(nullptr), 0);
    EXPECT_EQ(CloseTrealKeyboard(), 1);  // nothing runs: nothing happens
}

TEST_F(HidlatchTest, CloseThenOpenStartsAFreshReader) {
    CFakeHidSystem system({CFakeHidSystem::Device{}});
    int dev = OpenReader(system);
    ASSERT_GE(dev, 0);
    CloseTrealKeyboard();
    EXPECT_TRUE(g_recorder.Take().empty());  // a close alone sends no release
    dev = OpenReader(system);
    ASSERT_GE(dev, 0);
    ASSERT_TRUE(CFakeHidSystem::Send(dev, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_EQ(g_recorder.WaitFor(1), std::vector<Call>{kReleased});
    // Opening again while it runs replaces the reader.
    const int again = OpenReader(system);
    ASSERT_GE(again, 0);
    EXPECT_TRUE(CFakeHidSystem::PeerClosed(dev));
    g_recorder.Take();
    ASSERT_TRUE(CFakeHidSystem::Send(again, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_EQ(g_recorder.WaitFor(1), std::vector<Call>{kReleased});
}

TEST_F(HidlatchTest, ACallbackThatThrowsLosesOnlyItsReport) {
    CFakeHidSystem system({CFakeHidSystem::Device{}});
    const int dev = OpenReader(system);
    ASSERT_GE(dev, 0);
    g_recorder.throwOnKeyByte = true;
    ASSERT_TRUE(CFakeHidSystem::Send(dev, {0x00, 0x12, 0x00, 0x00, 0x00, 0x00, 0x00}));
    ASSERT_TRUE(CFakeHidSystem::Send(dev, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_EQ(g_recorder.WaitFor(2), (std::vector<Call>{{TREAL_MSG_KEYBYTE, 0, 0}, kReleased}));
}

class HostileHidlatch : public HidlatchTest {};

// Descriptors from a hostile or broken device: the open refuses them or reads sensibly, and
// nothing reads outside its buffers.
TEST_F(HostileHidlatch, ReportDescriptors) {
    const std::vector<Bytes> cases = {
        {},
        {0x06, 0xA1},                                        // cut item
        {0x06, 0xA1, 0xFF, 0x09, 0x01, 0xA1, 0x01},          // collection never ends
        {0xC0},                                              // end without a collection
        {0xB4},                                              // pop without push
        {0x06, 0xA1, 0xFF, 0xA1, 0x01, 0x85, 0x00, 0xC0},    // report id 0
        {0x06, 0xA1, 0xFF, 0xA1, 0x01, 0x77, 0xFF, 0xFF, 0xFF, 0xFF, 0x97, 0xFF, 0xFF, 0xFF, 0xFF, 0x81, 0x02, 0xC0},
        {0x06, 0xA1, 0xFF, 0xA1, 0x01, 0xC0},                // no input report
        {0xFE, 0x10, 0x00, 0x01},                            // long item cut short
    };
    std::vector<Bytes> all = cases;
    Bytes deep(40, 0xA4);  // pushes beyond any sensible depth
    all.push_back(deep);
    std::mt19937 random(44);
    for (int n = 0; n < 300; ++n) {
        Bytes b = kTrealDescriptor;
        for (int k = 0; k < 4; ++k) b[random() % b.size()] = static_cast<std::uint8_t>(random());
        b.resize(random() % (b.size() + 1));
        all.push_back(b);
    }
    testing::internal::CaptureStderr();
    for (const auto& descriptor : all) {
        CFakeHidSystem::Device d;
        d.descriptor = descriptor;
        CFakeHidSystem system({d});
        if (OpenTrealKeyboard(RecordCall)) {
            const int dev = system.WaitOpen(0, 1);
            ASSERT_GE(dev, 0);
            CFakeHidSystem::Send(dev, Bytes(3, 0x01));
            CloseTrealKeyboard();
        }
    }
    testing::internal::GetCapturedStderr();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        CFakeHidSystem::Device d;
        d.descriptor = cases[i];
        CFakeHidSystem system({d});
        EXPECT_EQ(OpenTrealKeyboard(RecordCall), 0) << "case " << i;
    }
}

// The real hidraw road, through a virtual device of the kernel's uhid driver.
TEST_F(HidlatchTest, UhidDeviceThroughHidraw) {
    const int uhid = ::open("/dev/uhid", O_RDWR | O_CLOEXEC);
    if (uhid < 0)
        GTEST_SKIP() << "/dev/uhid cannot be opened here (" << std::strerror(errno)
                     << "): a virtual HID device needs the uhid driver and write access to it; "
                        "the reader is tested through the device seam instead";
    auto write = [uhid](const uhid_event& ev) { return ::write(uhid, &ev, sizeof ev) == sizeof ev; };
    uhid_event create{};
    create.type = UHID_CREATE2;
    std::strcpy(reinterpret_cast<char*>(create.u.create2.name), "Hidlatch test writer");
    create.u.create2.rd_size = static_cast<__u16>(kTrealDescriptor.size());
    create.u.create2.bus = BUS_USB;
    create.u.create2.vendor = 0x0DC6;
    create.u.create2.product = 1;
    std::memcpy(create.u.create2.rd_data, kTrealDescriptor.data(), kTrealDescriptor.size());
    ASSERT_TRUE(write(create));

    // Wait for the kernel's hidraw node, then for the reader's own open of it.
    bool opened = false;
    for (int i = 0; i < 500 && !opened; ++i) {
        opened = OpenTrealKeyboard(RecordCall) != 0;
        if (!opened) ::usleep(10000);
    }
    if (opened) {
        int opens = 0;
        for (int i = 0; i < 500 && opens < 2; ++i) {
            pollfd p{uhid, POLLIN, 0};
            if (::poll(&p, 1, 10) != 1) continue;
            uhid_event ev{};
            if (::read(uhid, &ev, sizeof ev) > 0 && ev.type == UHID_OPEN) ++opens;
        }
        uhid_event input{};
        input.type = UHID_INPUT2;
        const Bytes report = {0x00, 0x12, 0x00, 0x00, 0x00, 0x00, 0x80};
        input.u.input2.size = static_cast<__u16>(report.size());
        std::memcpy(input.u.input2.data, report.data(), report.size());
        EXPECT_TRUE(write(input));
        EXPECT_EQ(g_recorder.WaitFor(8), KeyBytes({0x00, 0x00, 0x12, 0x00, 0x00, 0x00, 0x00, 0x80}));
        CloseTrealKeyboard();
    }
    uhid_event destroy{};
    destroy.type = UHID_DESTROY;
    write(destroy);
    ::close(uhid);
    ASSERT_TRUE(opened) << "the virtual writer was not found among the hidraw devices";
}

}  // namespace
