#pragma once
// Settings of the lesson audio that more than one layer reads (the media thread, the audio
// options dialog, the lesson views and the trainer's frame): each key with its one default.
#include "afx/profile.h"

namespace tessaudio {

constexpr const char* kSection = "TessAudio";
// Scroll the text with the audio (and put the caret where playback stopped).
constexpr const char* kScrollCaret = "ScrollCaret2";
constexpr int kScrollCaretDefault = 1;

inline int ScrollCaret()
{
    return static_cast<int>(AfxGetAppProfile()->GetProfileInt(kSection, kScrollCaret, kScrollCaretDefault));
}

inline void WriteScrollCaret(int bOn)
{
    AfxGetAppProfile()->WriteProfileInt(kSection, kScrollCaret, bOn ? 1 : 0);
}

}  // namespace tessaudio
