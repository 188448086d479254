#pragma once
// What the reader needs of a HID report descriptor: the top-level collections with their usage
// page and input report length, and whether reports carry a report id.
#include <cstdint>
#include <vector>

namespace hidlatch {

struct HidCaps {
    std::uint16_t usagePage = 0;
    std::uint16_t usage = 0;
    // Bytes of the longest input report of the collection, report id byte included (the id byte
    // is 0 on a device without numbered reports); 0 when the collection has no input report.
    std::uint16_t inputReportByteLength = 0;
};

struct HidReportLayout {
    std::vector<HidCaps> collections;  // top-level collections in descriptor order
    bool numberedReports = false;      // a report id item appears
};

// False for a malformed descriptor (a cut item, an unbalanced collection or push/pop, a report
// id of 0, or a report longer than 65535 bytes).
bool ParseReportDescriptor(const std::vector<std::uint8_t>& descriptor, HidReportLayout& layout);

}  // namespace hidlatch
