#pragma once
// Byte-wise name comparisons with ASCII letter case folded (the C locale's rule).
#include "afx/cstring.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace nsFTP {

inline bool EqualsNoCase(std::string_view x, std::string_view y) {
    return x.size() == y.size() &&
           std::equal(x.begin(), x.end(), y.begin(), [](char a, char b) { return AfxAsciiLower(a) == AfxAsciiLower(b); });
}

inline std::string FoldCase(std::string name) {
    for (char& c : name) c = AfxAsciiLower(c);
    return name;
}

// The last characters of the name equal the suffix ignoring case; a shorter name is compared
// whole.
inline bool EndsWithNoCase(std::string_view name, std::string_view suffix) {
    return EqualsNoCase(name.size() < suffix.size() ? name : name.substr(name.size() - suffix.size()), suffix);
}

}  // namespace nsFTP
