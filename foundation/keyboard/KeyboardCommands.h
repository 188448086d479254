#pragma once
// The built-in command names of the keyboard tables (internal to the library).
#include "afx/wintypes.h"

// Module name of the library's string resources.
#define KEELSON_STRING_MODULE "Keelson"

enum EBuiltInNameSource { kPlainName, kFromLibraryString, kFromProgramString };

struct SBuiltInCommand {
    WORD wCode;
    const char* pszName;  // null when the name comes from a string resource numbered wCode
    EBuiltInNameSource source;
};

constexpr int kKeyboardCommandCount = 392;
extern const SBuiltInCommand g_keyboardCommands[kKeyboardCommandCount];
