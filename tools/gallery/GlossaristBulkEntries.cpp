// The maintenance program's bulk dialogs: copy and move, merge, remove old and identical entries.
#include "Gallery.h"

#include "GlossaristApp.h"
#include "GlossaristRes.h"
#include "GlossaristView.h"
#include "MainFrm.h"
#include "afx/profile.h"
#include "bulk/CopyMoveDlg.h"
#include "bulk/MergeDlg.h"
#include "bulk/RemoveDlgs.h"
#include "database/DictRecord.h"
#include "database/Dictionary.h"
#include "settings/TessalyData.h"

#include <QTimer>

namespace {

// Runs the bulk dialogs alone, then runs a real move inside the whole program. The single dialogs
// are built with null in place of the objects they would work on, so they only serve to be shown.
// The last entry writes a small dictionary, starts the application on it, marks two entries and
// opens Move To twice: once for the camera, and once with scripted answers so that the move
// happens. It then captures the frame and shuts the application down.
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

// The program on a dictionary with marked entries: Move To opens on "Marked entries"; then the
// move itself, with the list and the message line after it.
TESS_GALLERY_ENTRY("glossarist-move-marked", [](tessgallery::CCamera& camera) {
    const CString folder = CTessalyData().GetUserDir();
    AfxCreateFolders(folder);
    const CString path = folder + "\\Move.dct";
    const CString target = folder + "\\Moved.dct";
    {
        // The inner block closes and destroys this database before the application opens the same
        // file.
        CDictionary db;
        db.Create(path);
        CDictRecord* rs = db.OpenDictRecord(dbOpenTable);
        const char* const entries[][2] = {{"KAT", "cat"},     {"TKOG", "dog"},       {"-G", "ing"},
                                          {"OBGS", "objection"}, {"KOURT", "court"}, {"SKWRUPBLG", "judge"}};
        for (const auto& e : entries)
            rs->AddEntry(CSteno(CString(e[0]), 0), e[1], CTranFlags(), CTime32::GetTickCount(), dupReplace, 0,
                         CTime32::GetTickCount());
        db.CloseDictRecord(rs);
        db.Close();
    }
    // Written before the application is created, so the value is in place whenever startup reads
    // it.
    AfxGetAppProfile()->WriteProfileInt("MainView", "UnmarkAllOnOpen", 0);
    CGlossaristApp app;
    std::string fsPath;
    AfxPathToFs(path, fsPath);
    char name[] = "Glossarist";
    // The arguments point into name and fsPath, so both must stay alive and unchanged while the
    // application uses them. The count of 2 leaves out the closing null.
    char* args[] = {name, fsPath.data(), nullptr};
    app.SetCommandLineArgs(2, args);
    if (!app.InitInstance()) return;
    auto* frame = dynamic_cast<CMainFrame*>(app.m_pMainWnd);
    auto* view = dynamic_cast<CGlossaristView*>(frame->GetActiveView());
    frame->GetWidget()->resize(720, 420);
    tessgallery::Settle();
    // Mark "dog" and "judge" as the user would (the M key's command).
    for (const char* text : {"dog", "judge"}) {
        CDictRecord* rs = view->GetDictRecord();
        // The search makes the found entry current and EditMarked acts on the current one, so
        // anything but an exact match is skipped.
        if (rs->FindEnglish(text) == srchExact) rs->EditMarked(TRUE);
    }
    view->GetDictRecord()->CountEntries();
    view->Top();
    frame->UpdateCommandUI();
    tessgallery::Settle();
    camera.Modal([view] { view->RunCommand(ID_EDIT_MOVE_TO); });
    {
        CScriptedUI ui;
        CUIScope scope(&ui);
        // The file answer is queued before the command starts, because RunCommand does not return
        // until its dialog has closed.
        ui.QueueFile(target);
        // The timer fires inside the dialog's own event loop and sends what the OK button would.
        // If no dialog is running after 100 ms, nothing is sent.
        QTimer::singleShot(100, [] {
            if (CDialog* d = CDialog::GetRunningModal()) d->SendMessage(WM_COMMAND, IDOK, 0);
        });
        view->RunCommand(ID_EDIT_MOVE_TO);
    }
    frame->UpdateCommandUI();
    tessgallery::Settle();
    camera.Window(frame, "after");
    frame->DestroyWindow();
    // Lets pending work from the window's destruction finish before the application exits.
    tessgallery::Settle();
    app.ExitInstance();
});

}  // namespace
