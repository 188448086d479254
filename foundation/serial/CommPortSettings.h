// The two settings a port reads when it opens.
#pragma once

#include "afx.h"

struct CommPortSettings {
    DWORD debugMode = 0;
    CString userDir;
};

CommPortSettings AfxReadCommPortSettings();
