// The transcript view library: the base view drawing a sample transcript at zoom 100 and 200,
// and its dialogs.
#include "Gallery.h"

#include "CaretSizeDlg.h"
#include "TessPrintDlg.h"
#include "SampleTranscriptView.h"

namespace {

void ShootView(tessgallery::CCamera& camera, int nZoom, const char* suffix)
{
    CSampleTranscriptDoc doc(2);
    auto* view = new CSampleTranscriptView(&doc);  // a view deletes itself when its window goes
    view->m_nZoom = nZoom;
    view->m_posTop = CDocPosition(0, 0, 0);
    view->m_posSelStart = CDocPosition(0, 1, 4);
    view->m_posSelEnd = CDocPosition(0, 2, 21);
    view->m_posCaret = view->m_posSelEnd;
    view->m_posHighStart = CDocPosition(0, 7, 4);
    view->m_posHighEnd = CDocPosition(0, 7, 8);
    view->m_crHighlight = RGB(255, 255, 0);
    view->Create(nullptr, "Transcript", 0, CRect(0, 0, 860, 520), nullptr, AFX_IDW_PANE_FIRST);
    view->m_bHasFocus = 1;
    view->GetWidget()->show();
    tessgallery::Settle();
    camera.Window(view, suffix);
    view->DestroyWindow();
}

TESS_GALLERY_ENTRY("transcript-view", [](tessgallery::CCamera& camera) {
    ShootView(camera, 100, nullptr);
    ShootView(camera, 200, "zoom200");
});

TESS_GALLERY_ENTRY("caret-size", [](tessgallery::CCamera& camera) {
    CCaretSizeDlg dlg(49);
    camera.Modal([&] { dlg.DoModal(); });
});

TESS_GALLERY_ENTRY("duplex-printing", [](tessgallery::CCamera& camera) {
    CPrintDuplexOperationDlg dlg;
    dlg.m_nDuplexMode = 2;
    camera.Modal([&] { dlg.DoModal(); });
});

}  // namespace
