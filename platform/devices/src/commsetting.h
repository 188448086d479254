// Storage of the COMn -> device node setting.
#pragma once

#include "afx.h"

#include <vector>

// The configured device node of COMn, empty when none.
CString AfxReadCommSetting(int number);
// Writes the node of COMn; an empty path removes the value.
BOOL AfxWriteCommSetting(int number, LPCTSTR path);
// The port numbers that have a configured node.
std::vector<int> AfxListCommSettings();
