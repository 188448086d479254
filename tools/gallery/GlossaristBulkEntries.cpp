// The maintenance program's bulk dialogs: copy and move, merge, remove old and identical entries.
#include "Gallery.h"

#include "bulk/CopyMoveDlg.h"
#include "bulk/MergeDlg.h"
#include "bulk/RemoveDlgs.h"

namespace {

TESS_GALLERY_MODAL("glossarist-copy-to", CCopyMoveDlg(1, nullptr).DoModal());
TESS_GALLERY_MODAL("glossarist-move-to", [] {
    CCopyMoveDlg dlg(0, nullptr);
    dlg.m_nKind = CCopyMoveDlg::kindMarked;
    dlg.m_strWordText = "cat";
    return dlg.DoModal();
}());
TESS_GALLERY_MODAL("glossarist-duplicate-action", [] {
    CDuplicateActionDlg dlg(nullptr);
    dlg.m_bTransferCount = 1;
    return dlg.DoModal();
}());
TESS_GALLERY_MODAL("glossarist-remove-old", CGetDateDlg().DoModal());
TESS_GALLERY_MODAL("glossarist-remove-identical", [] {
    CRemoveEntriesDlg dlg(nullptr, nullptr);
    dlg.m_strOtherPath = "/home/reporter/Documents/Dictionaries/Court.dct";
    return dlg.DoModal();
}());

}  // namespace
