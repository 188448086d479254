#pragma once
// Settings of the lesson audio that more than one layer reads (the media thread, the audio
// options dialog, the lesson views and the trainer's frame): each key with its one default.
#include "afx/profile.h"

#include <cstddef>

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

// The program's own playback volume: a gain in percent (0 to 100) on every sample its media
// threads play, apart from the computer's mixer. Kept in the profile; read once, then held for
// the process (TessMediaThread.cpp).
constexpr const char* kPlaybackVolume = "PlaybackVolume";
constexpr int kPlaybackVolumeDefault = 100;
int PlaybackVolume();
// Reads it again from the profile (a program's start).
int ReadPlaybackVolume();
// Clamps to 0..100, applies to what plays from now on and writes the profile.
void SetPlaybackVolume(int nPercent);
// Scales 16-bit samples in place by the volume (nothing at 100).
void ApplyPlaybackVolume(short* pSamples, std::size_t nCount, int nPercent);

}  // namespace tessaudio
