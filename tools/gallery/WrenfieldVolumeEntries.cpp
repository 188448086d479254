// The trainer's volume popup with the trainer's and the system's volume.
#include "Gallery.h"

#include "VolumeDlg.h"

namespace {

using tessgallery::CCamera;

TESS_GALLERY_ENTRY("wrenfield-volume-popup", [](CCamera& camera) {
    CVolumeDlg dlg;
    if (!dlg.Create(nullptr))
        return;
    dlg.SetVolumeValues(65, 100);
    dlg.ShowWindow(SW_SHOWNOACTIVATE);
    tessgallery::Settle();
    camera.Window(&dlg);
    dlg.DestroyWindow();
});

}  // namespace
