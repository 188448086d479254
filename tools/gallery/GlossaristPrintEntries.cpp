// The maintenance program's Print Options dialog and the print preview of its list.
#include "Gallery.h"

#include "GlossaristApp.h"
#include "GlossaristRes.h"
#include "GlossaristView.h"
#include "database/Dictionary.h"
#include "print/EntrySelectionDialog.h"
#include "settings/TessalyData.h"

namespace {

using tessgallery::CCamera;

// Print Options opened on the criteria, some of them filled.
TESS_GALLERY_MODAL("glossarist-print-options", [] {
    CEntrySelectionDialog dlg;
    // The mode and the criteria are set before DoModal, because the dialog loads its controls from
    // these members as it opens.
    dlg.m_nPrintMode = CEntrySelectionDialog::modeCriteria;
    dlg.m_strPrintFrom = "a";
    dlg.m_strPrintContaining = "tion";
    dlg.m_bPrintSuffix = 1;
    return dlg.DoModal();
}());

// A printer that writes PDF, whatever the machine has (nothing is printed here).
struct CListPrinter : IPrinterSource {
    BOOL GetDefaults(AFX_PRINTER_DEFAULTS& out) override {
        out.strName = "Gallery printer";
        out.strOutput = CTessalyData().GetUserDir() + "\\gallery-list.pdf";
        out.nPaperSize = DMPAPER_LETTER;
        out.nDpiX = out.nDpiY = 300;
        // Paper and margins are in dots at 300 per inch: 8.5 x 300 = 2550, 11 x 300 = 3300, and 75
        // is a quarter inch. A change of resolution has to change these figures too.
        out.sizePaper = CSize(2550, 3300);
        out.rectMargins = CRect(75, 75, 75, 75);
        return TRUE;
    }
};

// The first two pages of a dictionary of seventy entries, the "#" column shown.
TESS_GALLERY_ENTRY("glossarist-print-preview", [](CCamera& camera) {
    CListPrinter printer;
    // The scope is declared after the printer and before the application, so the printer stays in
    // place until the preview is closed and the application has ended.
    CPrinterSourceScope scope(&printer);
    const CString folder = CTessalyData().GetUserDir();
    AfxCreateFolders(folder);
    const CString path = folder + "\\Court Words.dct";
    {
        static const char* const words[][2] = {
            {"KAT", "cat"},          {"TKOG", "dog"},           {"-G", "ing"},         {"UPB", "un"},
            {"OBGS", "objection"},   {"SUS/TAEUPBD", "sustained"}, {"EBGS/HREUT", "exhibit"}, {"KOURT", "court"},
            {"WEUT/TPHES", "witness"}, {"SKWRUPBLG", "judge"}};
        CDictionary db;
        db.Create(path);
        CDictRecord* rs = db.OpenDictRecord(dbOpenTable);
        for (int i = 0; i < 70; ++i) {
            const auto& w = words[i % 10];
            CString steno = w[0], english = w[1];
            // The first ten entries are the plain words; later ones add a second word chosen by
            // the tens digit. For i = 23 that is words[3] and words[2], giving UPB/-G and "un
            // ing". Each pair of indexes occurs once, so dupReplace finds no duplicate and all
            // seventy entries stay.
            if (i >= 10) {
                steno.AppendFormat("/%s", words[i / 10][0]);
                english.AppendFormat(" %s", words[i / 10][1]);
            }
            // Every seventh entry from i = 3 on (3, 10, 17 up to 66) is a suffix, ten in all.
            const CTranFlags flags(i % 7 == 3 ? CTranFlags::flagSuffix : 0);
            rs->AddEntry(CSteno(steno, 0), english, flags, CTime32::GetTickCount(), dupReplace, 0,
                         CTime32::GetTickCount());
        }
        db.CloseDictRecord(rs);
        db.Close();
    }
    CAppProfile profile;
    profile.SetRegistryKey("Veltrane");
    profile.SetProfileName("Dictionary Maintenance");
    // The setting is stored before the application starts, so that the view finds it when it is
    // created. The key and profile name have to be those the application itself reads.
    profile.WriteProfileInt("MainView", "ShowEntryNumbers", 1);
    CGlossaristApp app;
    std::string fsPath;
    AfxPathToFs(path, fsPath);
    char name[] = "Glossarist";
    char* args[] = {name, fsPath.data(), nullptr};
    app.SetCommandLineArgs(2, args);
    if (!app.InitInstance()) return;
    auto* frame = dynamic_cast<CFrameWnd*>(app.m_pMainWnd);
    tessgallery::Settle();
    frame->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW, 0);
    // Without an active preview no picture is taken, but the frame and the application are still
    // shut down below.
    if (CPreviewView* preview = CPreviewView::GetActive()) {
        preview->MoveWindow(0, 0, 900, 640);
        // The handler is called directly, as its button would, to change the number of pages
        // shown.
        preview->OnNumPageChange();
        tessgallery::Settle();
        camera.Window(preview);
        // The preview closes before the frame that it belongs to is destroyed.
        preview->OnPreviewClose();
    }
    frame->DestroyWindow();
    tessgallery::Settle();
    app.ExitInstance();
});

}  // namespace
