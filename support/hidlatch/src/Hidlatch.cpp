#include "hidlatch/HidSystem.h"

#include "HidrawSystem.h"
#include "ReportDescriptor.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace hidlatch {

namespace {

constexpr std::uint16_t kTrealVendorId = 0x0DC6;
constexpr std::uint16_t kTrealProductId = 1;
constexpr std::uint16_t kTrealUsagePage = 0xFFA1;
constexpr unsigned kMaxInterfaces = 4096;  // a search ends even on a system that never says "no more"

CHidrawSystem g_hidraw;
std::atomic<IHidSystem*> g_system{&g_hidraw};

struct ReportFormat {
    std::uint16_t length = 0;  // input report byte length, report id byte included
    bool numbered = false;     // reads bring the id byte themselves
};

// One reader thread and what stops it.
struct Reader {
    std::thread thread;
    int stopFd = -1;
    std::atomic<bool> stop{false};
    // Set as the reader thread's last step (the writer is gone or a read failed).
    std::atomic<bool> ended{false};
    ~Reader() {
        // The last owner may be the reader thread itself (its caller never closed it).
        if (thread.joinable()) thread.detach();
        if (stopFd >= 0) ::close(stopFd);
    }
};

std::mutex g_mutex;              // serialises open and close
std::shared_ptr<Reader> g_reader;  // the reader started last
thread_local Reader* t_reader = nullptr;  // set on a reader thread: its own reader

// Opens the interface at index; more is cleared when no interface exists there.
int OpenHidDeviceByIndex(IHidSystem& system, unsigned index, bool& more) {
    std::string path;
    if (!system.InterfacePath(index, path)) {
        more = false;
        return -1;
    }
    more = true;
    return system.Open(path);
}

// Tests one open device. The report format is set from the capabilities whenever they can be
// read, also for a device that then does not match.
bool IsTrealDevice(IHidSystem& system, int fd, ReportFormat& format, std::uint16_t productId) {
    std::uint16_t vendor = 0, product = 0;
    if (!system.GetAttributes(fd, vendor, product)) return false;
    std::vector<std::uint8_t> descriptor;
    HidReportLayout layout;
    if (!system.GetReportDescriptor(fd, descriptor) || !ParseReportDescriptor(descriptor, layout) ||
        layout.collections.empty())
        return false;
    // The writer's own collection when the interface has several; else the first.
    const HidCaps* caps = &layout.collections.front();
    for (const auto& c : layout.collections)
        if (c.usagePage == kTrealUsagePage) {
            caps = &c;
            break;
        }
    format.length = caps->inputReportByteLength;
    format.numbered = layout.numberedReports;
    return vendor == kTrealVendorId && caps->usagePage == kTrealUsagePage && product == productId &&
           format.length > 0;
}

int FindTrealDevice(std::uint16_t productId, ReportFormat& format) {
    IHidSystem& system = *g_system.load();
    bool more = true;
    for (unsigned index = 0; index < kMaxInterfaces; ++index) {
        const int fd = OpenHidDeviceByIndex(system, index, more);
        if (!more) break;
        if (fd < 0) continue;  // an interface this user may not open (keyboards, mice)
        if (IsTrealDevice(system, fd, format, productId)) return fd;
        ::close(fd);
    }
    return -1;
}

// Calls the callback unless the reader was stopped meanwhile; an exception from it ends the
// report but not the reader.
bool Deliver(Reader& reader, TrealCallback callback, int message, int value, int index) {
    if (reader.stop.load()) return false;
    callback(message, value, index);
    return true;
}

void TrealReadThread(TrealCallback callback, std::shared_ptr<Reader> reader) {
    t_reader = reader.get();
    struct EndMark {
        Reader& reader;
        ~EndMark() { reader.ended = true; }
    } endMark{*reader};
    ReportFormat format;
    const int fd = FindTrealDevice(kTrealProductId, format);
    if (fd < 0) return;  // gone since the open: the reader ends without a call
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    // One byte more than a report, so that a longer report shows as one.
    std::vector<unsigned char> buffer(format.length + 1u);
    const std::size_t offset = format.numbered ? 0 : 1;  // unnumbered reports get a 0 id byte
    const std::size_t keyBytes = std::min<std::size_t>(6, format.length);

    auto released = [&] {
        try {
            Deliver(*reader, callback, TREAL_MSG_RELEASED, 0, 0);
        } catch (...) {
        }
    };
    for (;;) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {reader->stopFd, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            released();
            break;
        }
        if (reader->stop.load() || fds[1].revents) break;
        if (!fds[0].revents) continue;
        buffer[0] = 0;
        const ssize_t n = ::read(fd, buffer.data() + offset, buffer.size() - offset);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (reader->stop.load()) break;
        if (n <= 0) {  // the device went away or the read failed
            released();
            break;
        }
        const std::size_t got = static_cast<std::size_t>(n) + offset;
        if (got != format.length) {
            std::fprintf(stderr, "Hidlatch: wrong number of bytes read: %zu, the report length is %u; the reader stops\n",
                         got, static_cast<unsigned>(format.length));
            released();
            break;
        }
        bool keyDown = false;
        for (std::size_t i = 0; i < keyBytes; ++i) keyDown = keyDown || buffer[i] != 0;
        try {
            if (!keyDown) {
                Deliver(*reader, callback, TREAL_MSG_RELEASED, 0, 0);
            } else {
                for (std::size_t i = 0; i < format.length; ++i)
                    if (!Deliver(*reader, callback, TREAL_MSG_KEYBYTE, buffer[i], static_cast<int>(i))) break;
            }
        } catch (...) {
            // the next report is read as usual
        }
    }
    ::close(fd);
}

void WakeReader(Reader& reader) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t w = ::write(reader.stopFd, &one, sizeof one);
}

// Stops the reader and waits for it; a reader ended by itself is only collected.
void StopReader() {
    std::shared_ptr<Reader> reader = std::move(g_reader);
    if (!reader) return;
    reader->stop = true;
    WakeReader(*reader);
    if (reader->thread.joinable()) reader->thread.join();
}

}  // namespace

IHidSystem* SetHidSystem(IHidSystem* system) {
    IHidSystem* previous = g_system.exchange(system ? system : &g_hidraw);
    return previous == &g_hidraw ? nullptr : previous;
}

}  // namespace hidlatch

using namespace hidlatch;

extern "C" int OpenTrealKeyboard(TrealCallback callback) {
    if (!callback || t_reader) return 0;
    std::lock_guard lock(g_mutex);
    StopReader();
    ReportFormat format;
    const int probe = FindTrealDevice(kTrealProductId, format);
    if (probe < 0) return 0;
    ::close(probe);

    auto reader = std::make_shared<Reader>();
    reader->stopFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (reader->stopFd < 0) return 0;
    try {
        reader->thread = std::thread(TrealReadThread, callback, reader);
    } catch (const std::system_error&) {
        return 0;
    }
    g_reader = std::move(reader);
    return 1;
}

extern "C" int IsTrealKeyboardReading(void) {
    std::lock_guard lock(g_mutex);
    return g_reader && !g_reader->ended.load() ? 1 : 0;
}

extern "C" int CloseTrealKeyboard(void) {
    if (Reader* own = t_reader) {
        // Called from the callback: the reader calls no more and ends once the callback
        // returns; the next open or close collects the thread.
        own->stop = true;
        WakeReader(*own);
        return 1;
    }
    std::lock_guard lock(g_mutex);
    StopReader();
    return 1;
}
