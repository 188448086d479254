#pragma once
// What a program that polls a source does when the source stops by itself (a lost line, a read
// error, a writer that hung up, the end of its data): the poll notices it from GetStroke and the
// source's last result, never from IsOpen, which stays set until Close. The program then closes
// and deletes the source, tells the user once and offers to start again.
#include "stream/StenoStream.h"

#include <functional>

// Hands every queued stroke to onStroke, in order, on the caller's thread; onStroke answers false
// to stop (it closed or replaced the source, which must then not be touched again). True when the
// source has ended: every stroke it queued was handed out and GetStroke gives neither 1 nor 2.
bool TakeStenoStrokes(CStenoStream& stream, const std::function<bool(const CStroke&)>& onStroke);

// "The steno writer stopped sending strokes", the reason when the last result is an error
// ("Communication Port Error"), then strWhatNow (what has stopped and the question to start
// again) as a paragraph of its own.
CString StenoStreamEndedText(int nLastError, const CString& strWhatNow);

// The text above in a message box with Yes and No: TRUE when the user asks to start again.
BOOL AskToStartStenoStreamAgain(int nLastError, const CString& strWhatNow);
