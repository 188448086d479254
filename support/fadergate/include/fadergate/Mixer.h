#pragma once
// The program's playback volume and the microphone level on one scale, 0 to 0xFFFF. The playback
// volume is the master playback control of the default sound device, the microphone level its
// capture control. Check IsInitialized before any other call.
#include "afx/wintypes.h"
#include "audio/volume.h"

#include <memory>

class CMixer {
public:
    CMixer();
    // A copy shares the other mixer's controls; each copy keeps them alive on its own.
    CMixer(const CMixer& other);
    CMixer& operator=(const CMixer& other);
    ~CMixer();

    // Nonzero when both controls were found.
    int IsInitialized() const { return m_hr >= 0; }
    long GetMaximalVolume() const { return kMaximum; }
    long GetMaximalMicrophoneVolume() const { return kMaximum; }

    // The level (0 to 0xFFFF), or -1 when it cannot be read.
    long GetVolume();
    long GetMicrophoneVolume();
    // Sets the level; a value outside 0 to 0xFFFF, or a control that refuses it, changes nothing.
    void SetVolume(long lVolume);
    void SetMicrophoneVolume(long lVolume);

private:
    static constexpr long kMaximum = 0xFFFF;
    static long GetLevel(tessaudio::IVolumeControl* pControl);
    static void SetLevel(tessaudio::IVolumeControl* pControl, long lVolume);
    void ReleaseMixer();

    HRESULT m_hr = S_OK;                                             // result of the last set-up step
    std::shared_ptr<tessaudio::IVolumeControl> m_pSimpleVolume;    // playback master
    std::shared_ptr<tessaudio::IVolumeControl> m_pCaptureVolume;   // capture level
};
