#pragma once
// Where the reader finds HID interfaces: the system's hidraw devices, or (in tests) a system of
// the caller's that hands out file descriptors it feeds with reports (a SOCK_SEQPACKET socket
// keeps each report whole).
#include "hidlatch/Hidlatch.h"

#include <cstdint>
#include <string>
#include <vector>

namespace hidlatch {

class IHidSystem {
public:
    virtual ~IHidSystem() = default;
    // The path of the present HID interface at index (0, 1, 2 ...); false when there is none at
    // this index (nor after it).
    virtual bool InterfacePath(unsigned index, std::string& path) = 0;
    // Opens the interface for reading and writing: a file descriptor the caller closes, or -1.
    virtual int Open(const std::string& path) = 0;
    virtual bool GetAttributes(int fd, std::uint16_t& vendorId, std::uint16_t& productId) = 0;
    virtual bool GetReportDescriptor(int fd, std::vector<std::uint8_t>& descriptor) = 0;
};

// Installs the system that later opens search (nullptr: the hidraw devices); returns the one
// installed before. Install it while no reader runs.
HIDLATCH_API IHidSystem* SetHidSystem(IHidSystem* system);

}  // namespace hidlatch
