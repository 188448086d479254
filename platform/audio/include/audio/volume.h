#pragma once
// Volume controls of the sound system: the playback master and the capture level of the default
// sound device, each as a level from 0.0 to 1.0, over ALSA's mixer. Tests install their own
// backend with CVolumeBackendScope.
#include <memory>

namespace tessaudio {

enum class VolumeEndpoint { Playback, Capture };

// One volume control. Calls may come from several threads.
class IVolumeControl {
public:
    virtual ~IVolumeControl() = default;
    // The current level (0.0 to 1.0); false when it cannot be read.
    virtual bool GetLevel(float& level) = 0;
    // Sets every channel of the control to the level; false (and nothing changed) when the level
    // is outside 0.0 to 1.0 or the control refuses it.
    virtual bool SetLevel(float level) = 0;
};

class IVolumeBackend {
public:
    virtual ~IVolumeBackend() = default;
    // The control of the default device for that direction, or nullptr (error: a negative errno
    // value) when the device or its control cannot be found.
    virtual std::shared_ptr<IVolumeControl> Open(VolumeEndpoint endpoint, int& error) = 0;
};

// The backend in use: ALSA's mixer of the "default" device unless a scope installed another.
IVolumeBackend& GetVolumeBackend();

// Installs a backend for its lifetime (tests); the previous one returns afterwards.
class CVolumeBackendScope {
public:
    explicit CVolumeBackendScope(IVolumeBackend& backend);
    ~CVolumeBackendScope();
    CVolumeBackendScope(const CVolumeBackendScope&) = delete;
    CVolumeBackendScope& operator=(const CVolumeBackendScope&) = delete;

private:
    IVolumeBackend* m_previous;
};

// The level shown for a mixer setting, as sound-system mixers show it: on controls with a wide
// decibel range the level follows loudness (a cube-root curve of amplitude between the range's
// ends), on narrow or unknown ranges it is linear in the control's steps. Values are in
// hundredths of a decibel (dB controls) or raw steps (linear controls).
double VolumeLevelFromDecibels(long value, long minimum, long maximum);
long VolumeDecibelsFromLevel(double level, long minimum, long maximum);
double VolumeLevelFromSteps(long value, long minimum, long maximum);
long VolumeStepsFromLevel(double level, long minimum, long maximum);
// True when a decibel range is wide enough for the loudness curve (more than 24 dB).
bool VolumeUsesLoudnessCurve(long minimum, long maximum);

}  // namespace tessaudio
