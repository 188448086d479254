/*
 * Converts element names between Windows-1252 text and UTF-16, folds them into lookup keys, and
 * copies or detaches whole subtrees. A caller's text passes NameFromText first and FoldName
 * second; the result finds the element in its parent's map, while the unfolded name is kept for
 * display.
 */
#include "cfbtree.h"
#include "afx/codepage.h"
#include "storage/storage.h"

#include <glib.h>

namespace tessstg {
namespace {

char16_t FromByte(unsigned char c) { return static_cast<char16_t>(AfxCodePointOf1252(c)); }

char ToByte(char16_t u) {
    char c = '?';
    return AfxByteOf1252(u, c) ? c : '?';
}

}  // namespace

// Use the name only after TRUE: a forbidden character leaves the part before it in place.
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
    // Each input byte gives one UTF-16 unit, so the limit counts characters.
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
        // Surrogate halves stay as they are, and so does a character whose upper case needs two
        // units. The key is therefore as long as the name: "Résumé" becomes "RÉSUMÉ".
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

// Only sets flags; an open stream still owns its node.
void Detach(Node& node) {
    node.bDetached = true;
    for (auto& [key, child] : node.children) Detach(*child);
}

}  // namespace tessstg
