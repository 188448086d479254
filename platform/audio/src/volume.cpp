/*
 * Reads and sets the volume of the default ALSA device as a level from 0 to 1. The backend opens a
 * mixer, picks one element for playback or capture and hands both to a control object, which owns
 * the mixer from then on. The control prefers the decibel scale and falls back to the element's
 * raw steps; the free functions at the end convert between level and either scale, in pairs that
 * undo each other apart from rounding. The backend in use sits behind an atomic pointer that a
 * scope object can swap for a while.
 */
#include "audio/volume.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <mutex>

namespace tessaudio {

namespace {

constexpr long kLoudnessCurveMinRange = 2400;  // 24 dB, in hundredths

double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// One mixer element of the default device, opened on its own mixer handle.
class CAlsaVolumeControl final : public IVolumeControl {
public:
    // Takes over the mixer. The element lives inside it and goes away when the mixer is closed, so
    // it is not freed separately.
    CAlsaVolumeControl(snd_mixer_t* mixer, snd_mixer_elem_t* elem, bool capture)
        : m_mixer(mixer), m_elem(elem), m_capture(capture) {}
    ~CAlsaVolumeControl() override { snd_mixer_close(m_mixer); }

    bool GetLevel(float& level) override {
        // Handling events and reading the element work on the same mixer handle, so both happen
        // under the lock.
        std::lock_guard lock(m_mutex);
        snd_mixer_handle_events(m_mixer);  // take in changes made by other programs
        double current = 0;
        if (!CurrentLevel(current)) return false;
        level = static_cast<float>(current);
        return true;
    }

    bool SetLevel(float level) override {
        // Written as a negated test so that a NaN, which fails both comparisons, is refused as
        // well.
        if (!(level >= 0.0f && level <= 1.0f)) return false;
        std::lock_guard lock(m_mutex);
        snd_mixer_handle_events(m_mixer);
        // Round towards the change, so that small steps up or down always move the control.
        double current = 0;
        // ALSA picks the exact value or the next one above for 1, below for -1. On a control with
        // 1 dB steps standing at -10 dB, a request for -10.3 dB thus goes to -11 instead of back
        // to -10. An unreadable current level rounds up.
        const int dir = !CurrentLevel(current) || level >= current ? 1 : -1;
        long dbMin = 0, dbMax = 0;
        if (DbRange(dbMin, dbMax) && dbMin < dbMax) {
            const long db = VolumeDecibelsFromLevel(level, dbMin, dbMax);
            const int err = m_capture ? snd_mixer_selem_set_capture_dB_all(m_elem, db, dir)
                                      : snd_mixer_selem_set_playback_dB_all(m_elem, db, dir);
            // A failed decibel call is not final; the raw steps below are tried next.
            if (err == 0) return true;
        }
        long min = 0, max = 0;
        if (!StepRange(min, max) || min >= max) return false;
        const long steps = VolumeStepsFromLevel(level, min, max);
        const int err = m_capture ? snd_mixer_selem_set_capture_volume_all(m_elem, steps)
                                  : snd_mixer_selem_set_playback_volume_all(m_elem, steps);
        return err == 0;
    }

private:
    // The loudest channel's level (a balance does not lower what is shown).
    bool CurrentLevel(double& level) const {
        // Levels are never negative, so -1 marks that no channel could be read.
        double best = -1;
        for (int ch = 0; ch <= SND_MIXER_SCHN_LAST; ++ch) {
            const auto channel = static_cast<snd_mixer_selem_channel_id_t>(ch);
            double v = 0;
            // Left at 0.8 and right at 0.4 give 0.8.
            if (HasChannel(channel) && ReadChannel(channel, v)) best = std::max(best, v);
        }
        if (best < 0) return false;
        level = best;
        return true;
    }
    bool HasChannel(snd_mixer_selem_channel_id_t ch) const {
        return m_capture ? snd_mixer_selem_has_capture_channel(m_elem, ch)
                         : snd_mixer_selem_has_playback_channel(m_elem, ch);
    }
    bool DbRange(long& min, long& max) const {
        return (m_capture ? snd_mixer_selem_get_capture_dB_range(m_elem, &min, &max)
                          : snd_mixer_selem_get_playback_dB_range(m_elem, &min, &max)) == 0;
    }
    bool StepRange(long& min, long& max) const {
        return (m_capture ? snd_mixer_selem_get_capture_volume_range(m_elem, &min, &max)
                          : snd_mixer_selem_get_playback_volume_range(m_elem, &min, &max)) == 0;
    }
    bool ReadChannel(snd_mixer_selem_channel_id_t ch, double& level) const {
        long dbMin = 0, dbMax = 0, value = 0;
        // The same preference as in SetLevel, so that a level is normally read on the scale it was
        // set on. An empty decibel range would leave nothing to divide by and goes to the raw
        // steps.
        if (DbRange(dbMin, dbMax) && dbMin < dbMax &&
            (m_capture ? snd_mixer_selem_get_capture_dB(m_elem, ch, &value)
                       : snd_mixer_selem_get_playback_dB(m_elem, ch, &value)) == 0) {
            level = VolumeLevelFromDecibels(value, dbMin, dbMax);
            return true;
        }
        long min = 0, max = 0;
        if (!StepRange(min, max) || min >= max) return false;
        if ((m_capture ? snd_mixer_selem_get_capture_volume(m_elem, ch, &value)
                       : snd_mixer_selem_get_playback_volume(m_elem, ch, &value)) != 0)
            return false;
        level = VolumeLevelFromSteps(value, min, max);
        return true;
    }

    std::mutex m_mutex;
    snd_mixer_t* m_mixer;
    snd_mixer_elem_t* m_elem;
    bool m_capture;
};

// Tries the usual element names first, then takes the first active element with a volume in the
// wanted direction. Null means the mixer has none.
snd_mixer_elem_t* FindElement(snd_mixer_t* mixer, bool capture) {
    auto hasVolume = [capture](snd_mixer_elem_t* e) {
        return capture ? snd_mixer_selem_has_capture_volume(e) : snd_mixer_selem_has_playback_volume(e);
    };
    const char* const playbackNames[] = {"Master", "PCM"};
    const char* const captureNames[] = {"Capture"};
    snd_mixer_selem_id_t* sid = nullptr;
    // The id is allocated on this function's stack: it needs no free and must not outlive the
    // call.
    snd_mixer_selem_id_alloca(&sid);
    auto tryNames = [&](auto& names) -> snd_mixer_elem_t* {
        for (const char* name : names) {
            snd_mixer_selem_id_set_index(sid, 0);
            snd_mixer_selem_id_set_name(sid, name);
            snd_mixer_elem_t* e = snd_mixer_find_selem(mixer, sid);
            // An element may carry the right name and have no volume, for example only a switch;
            // the search then goes on.
            if (e && hasVolume(e)) return e;
        }
        return nullptr;
    };
    if (snd_mixer_elem_t* e = capture ? tryNames(captureNames) : tryNames(playbackNames)) return e;
    for (snd_mixer_elem_t* e = snd_mixer_first_elem(mixer); e; e = snd_mixer_elem_next(e))
        if (snd_mixer_selem_is_active(e) && hasVolume(e)) return e;
    return nullptr;
}

class CAlsaVolumeBackend final : public IVolumeBackend {
public:
    // On failure error holds a negative code, on success 0. The mixer is closed on the failure
    // paths after it was opened, and otherwise belongs to the returned control.
    std::shared_ptr<IVolumeControl> Open(VolumeEndpoint endpoint, int& error) override {
        snd_mixer_t* mixer = nullptr;
        error = snd_mixer_open(&mixer, 0);
        if (error < 0) return nullptr;
        // The order is fixed: the elements that FindElement looks through exist only after attach,
        // register and load.
        if ((error = snd_mixer_attach(mixer, "default")) < 0 ||
            (error = snd_mixer_selem_register(mixer, nullptr, nullptr)) < 0 ||
            (error = snd_mixer_load(mixer)) < 0) {
            snd_mixer_close(mixer);
            return nullptr;
        }
        const bool capture = endpoint == VolumeEndpoint::Capture;
        snd_mixer_elem_t* elem = FindElement(mixer, capture);
        if (!elem) {
            snd_mixer_close(mixer);
            error = -ENOENT;
            return nullptr;
        }
        error = 0;
        return std::make_shared<CAlsaVolumeControl>(mixer, elem, capture);
    }
};

CAlsaVolumeBackend g_alsaBackend;
// Not owned: a backend set through a scope must live at least as long as that scope.
std::atomic<IVolumeBackend*> g_backend{&g_alsaBackend};

}  // namespace

IVolumeBackend& GetVolumeBackend() { return *g_backend.load(); }

// Remembers the backend it replaces and puts it back at the end, so nested scopes must end in
// reverse order.
CVolumeBackendScope::CVolumeBackendScope(IVolumeBackend& backend) : m_previous(g_backend.exchange(&backend)) {}
CVolumeBackendScope::~CVolumeBackendScope() { g_backend.store(m_previous); }

// A range of exactly 24 dB still counts as linear.
bool VolumeUsesLoudnessCurve(long minimum, long maximum) {
    return maximum - minimum > kLoudnessCurveMinRange;
}

double VolumeLevelFromDecibels(long value, long minimum, long maximum) {
    if (minimum >= maximum) return 0.0;
    if (value <= minimum) return 0.0;
    if (value >= maximum) return 1.0;
    if (!VolumeUsesLoudnessCurve(minimum, maximum))
        return Clamp01(static_cast<double>(value - minimum) / static_cast<double>(maximum - minimum));
    double level = std::pow(10.0, static_cast<double>(value - maximum) / 6000.0);
    // Shifts the curve so that the minimum lands on 0. A minimum that means mute is already
    // silence and needs no shift.
    if (minimum != SND_CTL_TLV_DB_GAIN_MUTE) {
        const double floor = std::pow(10.0, static_cast<double>(minimum - maximum) / 6000.0);
        level = (level - floor) / (1.0 - floor);
    }
    return Clamp01(level);
}

// The inverse of VolumeLevelFromDecibels: 0.24 in -6000..0 becomes 0.24 * 0.9 + 0.1 = 0.316, whose
// logarithm of -0.5 gives about -3000.
long VolumeDecibelsFromLevel(double level, long minimum, long maximum) {
    level = Clamp01(level);
    if (minimum >= maximum) return minimum;
    if (!VolumeUsesLoudnessCurve(minimum, maximum))
        return minimum + std::lround(level * static_cast<double>(maximum - minimum));
    if (minimum != SND_CTL_TLV_DB_GAIN_MUTE) {
        const double floor = std::pow(10.0, static_cast<double>(minimum - maximum) / 6000.0);
        level = level * (1.0 - floor) + floor;
    }
    // The logarithm of 0 does not exist; level 0 over a muting minimum ends here.
    if (level <= 0.0) return minimum;
    return std::clamp(maximum + std::lround(6000.0 * std::log10(level)), minimum, maximum);
}

double VolumeLevelFromSteps(long value, long minimum, long maximum) {
    if (minimum >= maximum) return 0.0;
    return Clamp01(static_cast<double>(value - minimum) / static_cast<double>(maximum - minimum));
}

// Rounds to the nearest step, halves upwards for a positive offset: 0.5 in 0..31 is 15.5 and gives
// 16.
long VolumeStepsFromLevel(double level, long minimum, long maximum) {
    if (minimum >= maximum) return minimum;
    return minimum + std::lround(Clamp01(level) * static_cast<double>(maximum - minimum));
}

}  // namespace tessaudio
