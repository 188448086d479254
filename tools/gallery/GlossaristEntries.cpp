// The dictionary maintenance program in the gallery: its main window on a small dictionary and
// its own dialogs.
#include "Gallery.h"

#include "GlossaristApp.h"
#include "GlossaristRes.h"
#include "MainFrm.h"
#include "StatusDlg.h"
#include "database/DictRecord.h"
#include "database/Dictionary.h"
#include "ViewDialogs.h"
#include "care/FormatUpdate.h"
#include "settings/TessalyData.h"

namespace {

using tessgallery::CCamera;

// Registers gallery entries that bring up the windows of a dictionary program and hand them to the
// camera. The first entry fills a dictionary file, closes it, and then starts the whole
// application on that file through its command line, so the list shows real records. The other
// entries need no running application. Modal dialogs run inside a macro expression or a
// camera.Modal callback, while the modeless progress window is created, stepped, passed to
// camera.Window and destroyed by hand.
TESS_GALLERY_ENTRY("glossarist-main-window", [](CCamera& camera) {
    const CString path = CTessalyData().GetUserDir() + "\\Gallery.dct";
    AfxCreateFolders(CTessalyData().GetUserDir());
    {
        CDictionary db;
        db.Create(path);
        CDictRecord* rs = db.OpenDictRecord(dbOpenTable);
        const struct {
            const char* steno;
            const char* english;
            unsigned short flags;
        } entries[] = {{"KAT", "cat", 0},           {"TKOG", "dog", CTranFlags::flagMarked},
                       {"-G", "ing", CTranFlags::flagSuffix}, {"UPB", "un", CTranFlags::flagPrefix},
                       {"OBGS", "objection", 0},    {"SUS/TAEUPBD", "sustained", 0},
                       {"EBGS/HREUT", "exhibit", 0}, {"KOURT", "court", 0},
                       {"WEUT/TPHES", "witness", 0}, {"SKWRUPBLG", "judge", 0}};
        for (const auto& e : entries)
            rs->AddEntry(CSteno(CString(e.steno), 0), e.english, CTranFlags(e.flags), CTime32::GetTickCount(),
                         dupReplace, 0, CTime32::GetTickCount());
        // The recordset closes before the database it came from, and both close before the
        // application below opens the same path.
        db.CloseDictRecord(rs);
        db.Close();
    }
    CGlossaristApp app;
    std::string fsPath;
    AfxPathToFs(path, fsPath);
    char name[] = "Glossarist";
    char* args[] = {name, fsPath.data(), nullptr};
    // The argument array wants writable char pointers, hence the local array and fsPath.data().
    // The count of 2 leaves out the closing null, and fsPath must stay unchanged while args is in
    // use.
    app.SetCommandLineArgs(2, args);
    if (!app.InitInstance()) return;
    auto* frame = dynamic_cast<CFrameWnd*>(app.m_pMainWnd);
    frame->GetWidget()->resize(720, 420);
    frame->UpdateCommandUI();  // as the program's idle time does
    tessgallery::Settle();
    camera.Window(frame);
    // The frame goes while the application object is still alive, and ExitInstance comes last.
    frame->DestroyWindow();
    tessgallery::Settle();
    app.ExitInstance();
});

TESS_GALLERY_MODAL("glossarist-about", CAboutDlg().DoModal());
TESS_GALLERY_MODAL("glossarist-steno-layout", CLayoutDlg().DoModal());
TESS_GALLERY_MODAL("glossarist-keyboard-accelerators", CKeyHelpDlg().DoModal());
TESS_GALLERY_MODAL("glossarist-proofread", CProofreadDlg().DoModal());

TESS_GALLERY_ENTRY("glossarist-operation-status", [](CCamera& camera) {
    CStatusDlg status(100, nullptr);
    status.Create(nullptr);
    status.SetOperationText("Importing RTF/CRE entries");
    status.ShowWindow(SW_SHOW);
    for (int i = 0; i < 250; ++i) status.Step(1);
    camera.Window(&status);
    status.DestroyWindow();
});

TESS_GALLERY_ENTRY("glossarist-list-font", [](CCamera& camera) {
    // View > Font as the list view starts it, on the list's default font.
    CFont font;
    // CreatePointFont counts in tenths of a point, so 100 is 10 points.
    font.CreatePointFont(100, "Courier");
    LOGFONT lf{};
    // The dialog starts from lf because of CF_INITTOLOGFONTSTRUCT, so the structure has to be
    // filled before the dialog is built.
    font.GetLogFont(&lf);
    CFontDialog dlg(&lf, CF_SCREENFONTS | CF_ANSIONLY | CF_FORCEFONTEXIST | CF_NOSCRIPTSEL | CF_INITTOLOGFONTSTRUCT);
    camera.Modal([&] { dlg.DoModal(); });
});

TESS_GALLERY_MODAL("glossarist-update-locked", CUpdateLockedDlg().DoModal());
TESS_GALLERY_MODAL("glossarist-update-yesno", CUpdateYesNoDlg().DoModal());
TESS_GALLERY_ENTRY("glossarist-update-status", [](CCamera& camera) {
    // The dialog as it opens: the first step shown, before its start timer runs.
    CGlossaristDoc doc;
    // The dialog gets a pointer to doc, which is declared first and so outlives it.
    CUpdateStatusDlg dlg(&doc);
    camera.Modal([&] { dlg.DoModal(); });
});

}  // namespace
