// The job choice of the Merit download.
#include "Gallery.h"

#include "merit/MeritDrivers.h"

namespace {

TESS_GALLERY_MODAL("merit-files", {
    CKRMeritFileDlg dlg;
    dlg.SetJobCount(3);
    dlg.DoModal();
});

}  // namespace
