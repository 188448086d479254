// The dictionary program's care dialogs: the automated cleanup and the confirmation of a change.
#include "Gallery.h"

#include "ConfirmReplaceDlg.h"
#include "care/CleanupDlg.h"

namespace {

TESS_GALLERY_MODAL("glossarist-cleanup", CCleanupDlg(nullptr, 0).DoModal());

TESS_GALLERY_MODAL("glossarist-confirm-replace", [] {
    CConfirmReplaceDlg dlg;
    dlg.m_strSteno = "KW-PL";
    dlg.m_strOldEnglish = "Q.  did you";
    dlg.m_strNewEnglish = "{Q}Did you";
    dlg.m_nNewFlags = 0x8000;
    dlg.DoModal();
}());

}  // namespace
