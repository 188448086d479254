// The volume popup the volume commands show for a moment: the trainer's and the system's volume.
#include "MainFrm.h"
#include "VolumeDlg.h"
#include "audio/volume.h"
#include "media/TessAudioSettings.h"

#include <cmath>

namespace wrenfield {

void CMainFrame::ShowVolumePopup(int nFirst, int nSecond)
{
    KillTimer(kVolumePopupTimer);
    if (m_pVolumeDlg == nullptr) {
        auto* dlg = new CVolumeDlg(this);
        if (!dlg->Create(this)) {
            delete dlg;
            return;
        }
        m_pVolumeDlg = dlg;
    }
    if (auto* dlg = dynamic_cast<CVolumeDlg*>(m_pVolumeDlg))
        dlg->SetVolumeValues(nFirst, nSecond);
    if (!m_pVolumeDlg->IsWindowVisible())
        m_pVolumeDlg->ShowWindow(SW_SHOWNOACTIVATE);
    SetTimer(kVolumePopupTimer, kVolumePopupTime);
}

void CMainFrame::DestroyVolumePopup()
{
    KillTimer(kVolumePopupTimer);
    if (m_pVolumeDlg == nullptr)
        return;
    m_pVolumeDlg->DestroyWindow();
    delete m_pVolumeDlg;
    m_pVolumeDlg = nullptr;
}

void CMainFrame::OnVolumePopupTimer()
{
    KillTimer(kVolumePopupTimer);
    DestroyVolumePopup();
}

void CMainFrame::ShowVolumeLevels()
{
    // The system's master as the mixer reads it; -1 (shown as "-") when no mixer answers.
    int error = 0;
    float endpoint = 0.0f;
    std::shared_ptr<tessaudio::IVolumeControl> control =
        tessaudio::GetVolumeBackend().Open(tessaudio::VolumeEndpoint::Playback, error);
    const int system = control && control->GetLevel(endpoint) ? static_cast<int>(std::lround(endpoint * 100.0f)) : -1;
    ShowVolumePopup(tessaudio::PlaybackVolume(), system);
}

}  // namespace wrenfield
