/*
 * Maps a pair of volume controls with levels from 0 to 1 onto an integer scale. The constructor
 * opens playback first and capture only if that worked, and m_hr records how far it got. The
 * public calls pass their control to the shared GetLevel and SetLevel, which accept a null one.
 */
#include "fadergate/Mixer.h"

#include <new>

CMixer::CMixer() {
    try {
        auto& backend = tessaudio::GetVolumeBackend();
        int error = 0;
        m_pSimpleVolume = backend.Open(tessaudio::VolumeEndpoint::Playback, error);
        m_hr = m_pSimpleVolume ? S_OK : E_FAIL;
        if (m_hr >= 0) {
            m_pCaptureVolume = backend.Open(tessaudio::VolumeEndpoint::Capture, error);
            m_hr = m_pCaptureVolume ? S_OK : E_FAIL;
        }
    } catch (const std::bad_alloc&) {
        m_hr = E_OUTOFMEMORY;
    }
}

CMixer::CMixer(const CMixer& other) = default;
CMixer& CMixer::operator=(const CMixer& other) = default;

CMixer::~CMixer() { ReleaseMixer(); }

void CMixer::ReleaseMixer() {
    m_pSimpleVolume.reset();
    m_pCaptureVolume.reset();
}

long CMixer::GetLevel(tessaudio::IVolumeControl* pControl) {
    float level = 0;
    if (!pControl || !pControl->GetLevel(level)) return -1;
    // For example 0.25 gives 16383.75 and so 16383.
    return static_cast<long>(level * 65535.0);  // truncated toward zero
}

void CMixer::SetLevel(tessaudio::IVolumeControl* pControl, long lVolume) {
    // The range check keeps the quotient below within 0 to 1.
    if (!pControl || lVolume < 0 || lVolume > kMaximum) return;
    pControl->SetLevel(static_cast<float>(lVolume / 65535.0));
}

long CMixer::GetVolume() { return GetLevel(m_pSimpleVolume.get()); }
long CMixer::GetMicrophoneVolume() { return GetLevel(m_pCaptureVolume.get()); }
void CMixer::SetVolume(long lVolume) { SetLevel(m_pSimpleVolume.get(), lVolume); }
void CMixer::SetMicrophoneVolume(long lVolume) { SetLevel(m_pCaptureVolume.get(), lVolume); }
