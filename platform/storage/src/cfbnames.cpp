#include "cfbtree.h"
#include "storage/storage.h"

#include <glib.h>

namespace tessstg {
namespace {

// Windows-1252 bytes 0x80-0x9F; the five unassigned bytes keep their C1 code points.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char16_t FromByte(unsigned char c) { return c >= 0x80 && c < 0xA0 ? kHigh[c - 0x80] : c; }

char ToByte(char16_t u) {
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return static_cast<char>(u);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == u) return static_cast<char>(0x80 + i);
    return '?';
}

}  // namespace

BOOL NameFromText(LPCTSTR psz, std::u16string& name, CString& reason) {
    name.clear();
    if (psz == nullptr || *psz == 0) {
        reason = "An element name cannot be empty.";
        return FALSE;
    }
    for (const char* p = psz; *p; ++p) {
        if (*p == '/' || *p == '\\' || *p == ':' || *p == '!') {
            reason.Format("The name \"%s\" holds \"%c\", which an element name cannot hold.", psz, *p);
            return FALSE;
        }
        name.push_back(FromByte(static_cast<unsigned char>(*p)));
    }
    if (name.size() > static_cast<std::size_t>(STG_MAX_NAME)) {
        reason.Format("The name \"%s\" is longer than %d characters.", psz, STG_MAX_NAME);
        name.clear();
        return FALSE;
    }
    return TRUE;
}

CString NameToText(const std::u16string& name) {
    std::string s;
    s.reserve(name.size());
    for (char16_t u : name) s.push_back(ToByte(u));
    return CString(s.c_str());
}

std::u16string FoldName(const std::u16string& name) {
    std::u16string key;
    key.reserve(name.size());
    for (char16_t u : name) {
        const bool surrogate = u >= 0xD800 && u <= 0xDFFF;
        const gunichar up = surrogate ? u : g_unichar_toupper(u);
        key.push_back(up <= 0xFFFF ? static_cast<char16_t>(up) : u);
    }
    return key;
}

NodePtr DeepCopy(const Node& node) {
    auto copy = std::make_shared<Node>();
    copy->bStorage = node.bStorage;
    copy->name = node.name;
    copy->data = node.data;
    std::copy(std::begin(node.clsid), std::end(node.clsid), copy->clsid);
    for (const auto& [key, child] : node.children) copy->children.emplace(key, DeepCopy(*child));
    return copy;
}

void Detach(Node& node) {
    node.bDetached = true;
    for (auto& [key, child] : node.children) Detach(*child);
}

}  // namespace tessstg
