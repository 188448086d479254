#pragma once
#include "hidlatch/HidSystem.h"

namespace hidlatch {

// The kernel's hidraw devices, /dev/hidraw0, /dev/hidraw1 ... in numeric order.
class CHidrawSystem final : public IHidSystem {
public:
    bool InterfacePath(unsigned index, std::string& path) override;
    int Open(const std::string& path) override;
    bool GetAttributes(int fd, std::uint16_t& vendorId, std::uint16_t& productId) override;
    bool GetReportDescriptor(int fd, std::vector<std::uint8_t>& descriptor) override;
};

}  // namespace hidlatch
