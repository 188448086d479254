/*
 * Walks a HID report descriptor item by item, keeping the current global state, a stack of pushed
 * states and the first usage since the last main item. Input items add their bits to the open
 * top-level collection, per report id; after the walk the longest report of each collection
 * becomes its byte length. When parsing fails, layout holds no collections, though numberedReports
 * may already be set.
 */
#include "ReportDescriptor.h"

#include <algorithm>
#include <map>

namespace hidlatch {

namespace {

constexpr std::uint64_t kMaxReportBits = 65534ull * 8;  // the id byte makes 65535
constexpr int kMaxPushDepth = 32;

struct GlobalState {
    std::uint32_t usagePage = 0;
    std::uint32_t reportSize = 0;
    std::uint32_t reportCount = 0;
    std::uint32_t reportId = 0;
};

struct Collection {
    HidCaps caps;
    std::map<std::uint32_t, std::uint64_t> inputBits;  // by report id
};

}  // namespace

bool ParseReportDescriptor(const std::vector<std::uint8_t>& d, HidReportLayout& layout) {
    layout = HidReportLayout{};
    std::vector<Collection> collections;
    GlobalState global;
    std::vector<GlobalState> stack;
    // The first usage since the last main item; a four-byte usage carries its own page.
    bool haveUsage = false;
    std::uint32_t usage = 0;
    bool usageHasPage = false;
    int depth = 0;

    std::size_t i = 0;
    while (i < d.size()) {
        const std::uint8_t prefix = d[i];
        if (prefix == 0xFE) {  // long item: size, tag, data
            if (d.size() - i < 3) return false;
            const std::size_t size = d[i + 1];
            if (d.size() - i - 3 < size) return false;
            i += 3 + size;
            continue;
        }
        static constexpr std::size_t kSizes[] = {0, 1, 2, 4};
        // The low two bits code the data size, and code 3 means four bytes. Prefix 0x26 thus has
        // two data bytes, type 1 and tag 2.
        const std::size_t size = kSizes[prefix & 3];
        if (d.size() - i - 1 < size) return false;
        std::uint32_t value = 0;
        // Data is little-endian: A1 FF gives 0xFFA1.
        for (std::size_t b = 0; b < size; ++b) value |= static_cast<std::uint32_t>(d[i + 1 + b]) << (8 * b);
        i += 1 + size;

        const int type = (prefix >> 2) & 3;
        const int tag = prefix >> 4;
        if (type == 0) {  // main
            switch (tag) {
            case 0x8:  // input
                if (depth > 0 && !collections.empty()) {
                    // Nested collections add no entry of their own, so their input counts toward
                    // the top-level one around them. Returning to an earlier report id continues
                    // its sum.
                    auto& bits = collections.back().inputBits[global.reportId];
                    // Size and count are each at most 524272, so the 64-bit product cannot
                    // overflow before the check below.
                    bits += static_cast<std::uint64_t>(global.reportSize) * global.reportCount;
                    if (bits > kMaxReportBits) return false;
                }
                break;
            case 0xA:  // collection
                if (depth == 0) {
                    Collection c;
                    // A four-byte usage 0xFFA10001 gives page 0xFFA1 and usage 1, whatever the
                    // global page is.
                    c.caps.usagePage = static_cast<std::uint16_t>(usageHasPage ? usage >> 16 : global.usagePage);
                    c.caps.usage = static_cast<std::uint16_t>(usage & 0xFFFF);
                    collections.push_back(std::move(c));
                }
                ++depth;
                break;
            case 0xC:  // end collection
                if (depth == 0) return false;
                --depth;
                break;
            default:  // output, feature
                break;
            }
            // Local items last only until the next main item, of whatever kind; the globals carry
            // on.
            haveUsage = false;
            usage = 0;
            usageHasPage = false;
        } else if (type == 1) {  // global
            switch (tag) {
            case 0x0: global.usagePage = value; break;
            case 0x7:
                if (value > kMaxReportBits) return false;
                global.reportSize = value;
                break;
            case 0x8:
                if (value == 0 || value > 0xFF) return false;
                global.reportId = value;
                layout.numberedReports = true;
                break;
            case 0x9:
                if (value > kMaxReportBits) return false;
                global.reportCount = value;
                break;
            case 0xA:
                if (stack.size() >= kMaxPushDepth) return false;
                // Saves the whole global state, report id included; a pop brings all of it back.
                stack.push_back(global);
                break;
            case 0xB:
                if (stack.empty()) return false;
                global = stack.back();
                stack.pop_back();
                break;
            default: break;
            }
        } else if (type == 2) {  // local
            if (tag == 0x0 && !haveUsage) {
                haveUsage = true;
                usage = value;
                usageHasPage = size == 4;
            }
        }
    }
    if (depth != 0) return false;

    for (const auto& c : collections) {
        HidCaps caps = c.caps;
        std::uint64_t longest = 0;
        for (const auto& [id, bits] : c.inputBits) longest = std::max(longest, (bits + 7) / 8);
        // Seven 8-bit fields make 56 bits, 7 bytes, and 8 with the id byte. The bit limit keeps
        // the sum at 65535 or less, so it fits 16 bits.
        caps.inputReportByteLength = longest ? static_cast<std::uint16_t>(longest + 1) : 0;
        layout.collections.push_back(caps);
    }
    return true;
}

}  // namespace hidlatch
