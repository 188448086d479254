// The maintenance program's import and export dialogs in the gallery.
#include "Gallery.h"

#include "GlossaristApp.h"
#include "GlossaristRes.h"
#include "database/Dictionary.h"
#include "io/ExportDialogs.h"
#include "io/RtfDictClient.h"
#include "settings/TessalyData.h"

#include <cstdio>

namespace {

using tessgallery::CCamera;

// Shows the windows that a dictionary program uses for import and export, ending with its main
// window after a real import. That last entry creates an empty dictionary and a small RTF file,
// starts the application on the dictionary, and sends it the import command while a scripted user
// interface supplies the file name.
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
    // The scope object is declared after ui and so ends before it; DoModal has to run while both
    // exist.
    CUIScope scope(&ui);
    CAsciiExportDlg dlg(FALSE, "csv", nullptr, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY,
                        "Comma Separated Value Files (*.csv)|*.csv|Text Files (*.txt)|*.txt|All Files (*.*)|*.*||",
                        nullptr);
    dlg.m_bTranCount = 1;
    return dlg.DoModal();
}());

// The program after File > Import RTF of a small file of another system into a new dictionary.
TESS_GALLERY_ENTRY("glossarist-after-import", [](CCamera& camera) {
    const CString folder = CTessalyData().GetUserDir();
    AfxCreateFolders(folder);
    const CString dict = folder + "\\Imported.dct", rtf = folder + "\\Other.rtf";
    {
        CDictionary db;
        db.Create(dict);
        db.Close();
    }
    const char* const text =
        "{\\rtf1\\ansi{\\*\\cxrev100}\\cxdict{\\*\\cxsystem Courtline 7 RTF}\r\n"
        "{\\*\\cxs KAT}cat{\\*\\cxorvodictflags S}\r\n{\\*\\cxs TKOG}dog\r\n{\\*\\cxs -G}\\cxds ing\r\n"
        "{\\*\\cxs OBGS}objection{\\*\\cxsvatdictentrydate\\yr2016\\mo1\\da2}\r\n{\\*\\cxs TP-PL}{\\cxp .}\r\n"
        "{\\*\\cxs PHR-RBGS}Mr.\r\n{\\*\\cxs KWE}\\par\\s1{\\cxa Q}\r\n{\\*\\cxs KAT/XQZ}broken\r\n}\r\n";
    std::string fsRtf;
    AfxPathToFs(rtf, fsRtf);
    // Binary mode keeps the \r\n pairs as written; text mode on Windows would turn each into
    // \r\r\n.
    if (FILE* f = std::fopen(fsRtf.c_str(), "wb")) {
        std::fputs(text, f);
        std::fclose(f);
    }
    CGlossaristApp app;
    std::string fsPath;
    AfxPathToFs(dict, fsPath);
    char name[] = "Glossarist";
    char* args[] = {name, fsPath.data(), nullptr};
    app.SetCommandLineArgs(2, args);
    if (!app.InitInstance()) return;
    auto* frame = dynamic_cast<CFrameWnd*>(app.m_pMainWnd);
    frame->GetWidget()->resize(720, 360);
    tessgallery::Settle();
    {
        CScriptedUI ui;
        CUIScope scope(&ui);
        // The file name is queued first because SendMessage returns only after the command has
        // run, and the import asks for its file during that call.
        ui.QueueFile(rtf);
        frame->SendMessage(WM_COMMAND, ID_FILE_IMPORT_RTF, 0);
        // The last message the scripted interface received goes to stderr, so the import's outcome
        // can be read beside the picture.
        std::fprintf(stderr, "glossarist-after-import: %s\n", ui.LastMessage().GetString());
    }
    frame->UpdateCommandUI();
    tessgallery::Settle();
    camera.Window(frame);
    frame->DestroyWindow();
    tessgallery::Settle();
    app.ExitInstance();
});

}  // namespace
