// The maintenance program's import and export dialogs in the gallery.
#include "Gallery.h"

#include "GlossaristRes.h"
#include "io/ExportDialogs.h"
#include "io/RtfDictClient.h"

namespace {

using tessgallery::CCamera;

TESS_GALLERY_ENTRY("glossarist-import-status", [](CCamera& camera) {
    CImportStatusDlg status(100, nullptr);
    status.Create(nullptr);
    status.SetOperationText("Importing RTF Dictionary...");
    for (int i = 0; i < 1250; ++i) status.Step(1);
    camera.Window(&status);
    status.DestroyWindow();
});

TESS_GALLERY_MODAL("glossarist-export-clipboard", CClipboardExportDlg().DoModal());

// The program's own file dialog (the Qt one) with the template's check box.
TESS_GALLERY_MODAL("glossarist-export-ascii", [] {
    CQtUserInterface ui;
    CUIScope scope(&ui);
    CAsciiExportDlg dlg(FALSE, "csv", nullptr, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY,
                        "Comma Separated Value Files (*.csv)|*.csv|Text Files (*.txt)|*.txt|All Files (*.*)|*.*||",
                        nullptr);
    dlg.m_bTranCount = 1;
    return dlg.DoModal();
}());

}  // namespace
