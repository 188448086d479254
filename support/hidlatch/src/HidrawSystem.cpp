/*
 * Lists the hidraw nodes in /dev, opens one by path and asks the kernel through ioctls for its ids
 * and raw report descriptor. InterfacePath reads /dev afresh on every call, so an index keeps its
 * meaning only while no node comes or goes.
 */
#include "HidrawSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace hidlatch {

namespace {

// Numbers of the hidraw nodes present now, ascending.
std::vector<unsigned long> HidrawNumbers() {
    std::vector<unsigned long> numbers;
    DIR* dir = opendir("/dev");
    if (!dir) return numbers;
    while (const dirent* e = readdir(dir)) {
        if (std::strncmp(e->d_name, "hidraw", 6) != 0) continue;
        const char* digits = e->d_name + 6;
        char* end = nullptr;
        const unsigned long n = std::strtoul(digits, &end, 10);
        // A bare "hidraw" has no digits and "hidraw1x" leaves a tail, so both are skipped.
        if (end != digits && *end == '\0') numbers.push_back(n);
    }
    closedir(dir);
    // readdir promises no order; sorting the numbers, not the names, puts hidraw2 before hidraw10.
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

}  // namespace

bool CHidrawSystem::InterfacePath(unsigned index, std::string& path) {
    const auto numbers = HidrawNumbers();
    if (index >= numbers.size()) return false;
    path = "/dev/hidraw" + std::to_string(numbers[index]);
    return true;
}

int CHidrawSystem::Open(const std::string& path) {
    return ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
}

bool CHidrawSystem::GetAttributes(int fd, std::uint16_t& vendorId, std::uint16_t& productId) {
    hidraw_devinfo info{};
    if (ioctl(fd, HIDIOCGRAWINFO, &info) < 0) return false;
    vendorId = static_cast<std::uint16_t>(info.vendor);
    productId = static_cast<std::uint16_t>(info.product);
    return true;
}

bool CHidrawSystem::GetReportDescriptor(int fd, std::vector<std::uint8_t>& descriptor) {
    int size = 0;
    if (ioctl(fd, HIDIOCGRDESCSIZE, &size) < 0 || size < 0 || size > HID_MAX_DESCRIPTOR_SIZE) return false;
    hidraw_report_descriptor rd{};
    // The kernel reads this field to know how many bytes to copy, so it is set before the call;
    // the check above keeps it within rd.value.
    rd.size = static_cast<__u32>(size);
    if (ioctl(fd, HIDIOCGRDESC, &rd) < 0) return false;
    descriptor.assign(rd.value, rd.value + size);
    return true;
}

}  // namespace hidlatch
