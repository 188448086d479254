#pragma once
// The text rules of the automated cleanup: each takes an entry's English text and flags and
// answers whether it changed them.
#include "afx.h"

struct CCleanupEntry {
    CString english;
    unsigned short flags = 0;
};

// The rules in the order they run.
enum ECleanupRule {
    kCleanupTrimBeginning,
    kCleanupTrimEnding,
    kCleanupQuestion,
    kCleanupAnswer,
    kCleanupEnding,
    kCleanupMidEntry,
    kCleanupDateTimeAttach,
    kCleanupParagraph,
    kCleanupTrimAttach,
    kCleanupColloquy,
    kCleanupSquishedCommas,
    kCleanupRuleCount
};

bool CleanupTrimBeginning(CCleanupEntry& e);
bool CleanupTrimEnding(CCleanupEntry& e);
// "Q." (or "A.") and the white space after it become "{Q}" ("{A}").
bool CleanupParagraphMark(CCleanupEntry& e, char letter);
bool CleanupEnding(CCleanupEntry& e);
bool CleanupMidEntry(CCleanupEntry& e);
bool CleanupDateTimeAttach(CCleanupEntry& e);
bool CleanupParagraphCapitals(CCleanupEntry& e);
bool CleanupTrimAttach(CCleanupEntry& e);
bool CleanupColloquy(CCleanupEntry& e);
bool CleanupSquishedCommas(CCleanupEntry& e);

// Runs the rules switched on, in order, each on the result of the one before; whether any changed
// the entry.
bool CleanupApply(CCleanupEntry& e, const bool (&enabled)[kCleanupRuleCount]);
