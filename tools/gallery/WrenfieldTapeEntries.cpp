// The trainer's steno tapes in the gallery: the steno-track tape with a selection, the raw tape
// with its state colours (cut strokes shown), the Edit and Insert Steno dialogs, and the print
// status window of a tape print.
#include "Gallery.h"

#include "KREditStenoDlg.h"
#include "SampleLesson.h"
#include "TranscriptRawStenoView.h"
#include "afx/path.h"
#include "settings/TessalyData.h"
#include "storage/CorvanaDoc.h"

#include <memory>

namespace {

using tessgallery::CCamera;

std::unique_ptr<CCorvanaDoc> GalleryLesson()
{
    const CString folder = CTessalyData().GetUserDir();
    AfxCreateFolders(folder);
    const CString path = folder + "\\Tape Lesson.cvx";
    if (!WriteSampleLesson(path, SampleLessonParagraphs()))
        return nullptr;
    auto doc = std::make_unique<CCorvanaDoc>();
    doc->m_bAutoDelete = FALSE;
    if (!doc->OpenCorvanaStorage(path))
        return nullptr;
    doc->SetPathName(path, FALSE);
    return doc;
}

template <class View>
View* TapeOn(CCorvanaDoc* doc)
{
    auto* view = new View;  // deletes itself with its window
    CCreateContext context;
    context.m_pCurrentDoc = doc;
    if (!view->Create(nullptr, "Steno", WS_VISIBLE, CRect(0, 0, 300, 620), nullptr, AFX_IDW_PANE_FIRST, &context))
        return nullptr;
    view->GetWidget()->resize(300, 620);
    return view;
}

TESS_GALLERY_ENTRY("wrenfield-steno-tape", [](CCamera& camera) {
    auto doc = GalleryLesson();
    if (!doc)
        return;
    auto* view = TapeOn<CTranscriptStenoView>(doc.get());
    if (!view)
        return;
    view->SetShowRawSteno(0);
    view->SetSelStart(4);
    view->SetSelEnd(6);
    view->SetCurrent(6);
    view->SetTimeStroke(4);
    view->GetWidget()->show();
    tessgallery::Settle();
    camera.Window(view);
    view->SetShowTimeHeader(0);
    view->FitFontToWidth(220);
    view->Invalidate(FALSE);
    tessgallery::Settle();
    camera.Window(view, "fitted");
    view->DestroyWindow();
    tessgallery::Settle();
});

TESS_GALLERY_ENTRY("wrenfield-raw-steno", [](CCamera& camera) {
    auto doc = GalleryLesson();
    if (!doc)
        return;
    // A few strokes in each state: deleted, cut, inserted, edited, command.
    const struct
    {
        int index, state;
    } states[] = {{2, 3}, {3, 4}, {5, 6}, {6, 7}, {8, 2}, {9, 0}};
    for (const auto& s : states)
        if (s.index < doc->GetNumRawStrokes())
            doc->SetRawStenoState(s.index, static_cast<CDocTranInfo::STROKESTATE>(s.state));
    auto* view = TapeOn<CTranscriptRawStenoView>(doc.get());
    if (!view)
        return;
    view->SetShowRawSteno(1);
    view->SetShowTimeHeader(1);
    view->SetRawSelection(4, 6, 6);
    view->GetWidget()->show();
    view->GetWidget()->activateWindow();
    view->SetFocus();
    tessgallery::Settle();
    camera.Window(view);
    view->SetCutVisible(1);
    view->SetCutColor(RGB(200, 0, 0));
    tessgallery::Settle();
    camera.Window(view, "cut-shown");
    view->DestroyWindow();
    tessgallery::Settle();
});

TESS_GALLERY_MODAL("wrenfield-edit-steno", [] {
    CKREditStenoDlg dlg(FALSE);
    dlg.m_strSteno = "KAT";
    return dlg.DoModal();
}());

TESS_GALLERY_MODAL("wrenfield-insert-steno", [] {
    CKREditStenoDlg dlg(TRUE);
    dlg.m_nInsertAfter = 1;
    return dlg.DoModal();
}());

// The print status window as a tape print shows it: the lesson's title and the page under way.
TESS_GALLERY_ENTRY("wrenfield-print-status-printing", [](CCamera& camera) {
    auto doc = GalleryLesson();
    if (!doc)
        return;
    auto* view = TapeOn<CTranscriptStenoView>(doc.get());
    if (!view)
        return;
    view->ShowPrintStatus(doc->GetTitle());
    view->ShowPrintStatusPage(3);
    tessgallery::Settle();
    camera.Window(&view->GetPrintStatusDlg());
    view->GetPrintStatusDlg().DestroyWindow();
    view->DestroyWindow();
    tessgallery::Settle();
});

}  // namespace
