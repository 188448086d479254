#pragma once
// The order and search of a sorted list box, for the dialogs' behaviour classes: entries sorted
// without case (a new one after its equals), found by a case-blind prefix from the top.
#include "afx.h"

#include <algorithm>
#include <vector>

namespace cmdvault {

inline void InsertSorted(std::vector<CString>& list, const CString& item) {
    const auto at = std::upper_bound(list.begin(), list.end(), item,
                                     [](const CString& a, const CString& b) { return a.CompareNoCase(b) < 0; });
    list.insert(at, item);
}

// Index of the first entry that begins with the text (any entry for ""), -1 when none.
inline int FindPrefix(const std::vector<CString>& list, const CString& text) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].Left(text.GetLength()).CompareNoCase(text) == 0) return static_cast<int>(i);
    return -1;
}

}  // namespace cmdvault
