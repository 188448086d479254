// The windows of the writer input library: the steno stream log and the steno file choice with
// its preview, the writer emulator, the Stentura USB options, the Mira USB first-stroke window.
#include "Gallery.h"

#include "afx/path.h"
#include "emulator/KREmulatorDlg.h"
#include "emulator/KRWriterEmulator.h"
#include "files/TessStenoFile.h"
#include "mira_usb/CybraUsbDlg.h"
#include "settings/TessalyData.h"
#include "stentura_usb/StenturaUsbRealtime.h"
#include "stream/KRFileDialog.h"
#include "stream/StenoStreamDebugDlg.h"
#include "ui/qtui.h"

#include <QFileDialog>

namespace {

using tessgallery::CCamera;

// Brings up the windows of a steno input library with sample content and no writer attached.
// Modeless windows are created, filled, given time to settle and passed to camera.Window, and an
// entry whose window or stream fails to open returns without a picture. Modal dialogs run inside
// camera.Modal, whose second callback receives the open widget and can still change it.
TESS_GALLERY_ENTRY("steno-stream-log", [](CCamera& camera) {
    CStenoStreamDebugDlg dlg;
    if (!dlg.Create(nullptr))
        return;
    for (const char* line : {"09:30:01 Open: COM3: baud=9600 parity=N data=8 stop=1\r\n",
                             "09:30:02 Writer is Ready\r\n", "09:30:05 Stroke KAT\r\n", "09:30:06 Stroke -T\r\n",
                             "09:31:40 Real-time ended on writer\r\n"})
        dlg.AddLine(line);
    tessgallery::Settle();
    camera.Window(&dlg);
});

TESS_GALLERY_ENTRY("steno-file-dialog", [](CCamera& camera) {
    // A folder of sample steno files: the preview shows the selected one's first strokes.
    const CString dir = CTessalyData().GetUserDir() + "\\Steno";
    AfxCreateFolders(dir);
    CSteno lesson(CString("KAT/-T/TKOG/STPH/PWEUG/HAOUS/SKWR-RBGS/TPH/-F/WEUT/-PBS"), 0);
    for (const char* name : {"Lesson 01.stn", "Lesson 02.stn", "Speed drill.stn"}) {
        // A new CFile for each name means that its destructor closes the file before the next one
        // is opened.
        CFile file;
        if (file.Open(dir + "\\" + name, CFile::modeCreate | CFile::modeWrite))
            lesson.WriteStn(&file);
    }
    CQtUserInterface ui;
    CUIScope scope(&ui);
    CTessStenoFile source(8);
    CKRFileDialog dlg(&source, TRUE, nullptr, nullptr, CKRFileDialog::kSourceFlags | OFN_ALLOWMULTISELECT,
                      "Steno Files (*.stn) | *.stn||", nullptr);
    dlg.m_ofn.lpstrTitle = "Select Steno File";
    // The structure keeps a bare pointer into dir, so dir must live unchanged until DoModal
    // returns.
    dlg.m_ofn.lpstrInitialDir = dir.GetString();
    camera.Modal([&] { dlg.DoModal(); },
                 [&](QWidget* w) {
                     // The cast gives null if the widget is not a Qt file dialog, and then nothing
                     // is selected. The selection is made only once the dialog is open, and the
                     // settling after it lets the preview catch up.
                     if (auto* fd = qobject_cast<QFileDialog*>(w))
                         fd->selectFile(QStringLiteral("Lesson 01.stn"));
                     tessgallery::Settle();
                 });
});

TESS_GALLERY_ENTRY("writer-emulator", [](CCamera& camera) {
    TStenoStreamClosing<CKRWriterEmulator> source(18);
    if (source.Open() != StenoStreamReady)
        return;
    // The dialog is reached through the opened source and is not deleted here.
    CKREmulatorDlg* dlg = source.GetEmulatorDialog();
    dlg->m_ctlSteno.SetSteno("KAT/-T/TKOG");
    tessgallery::Settle();
    camera.Window(dlg);
});

TESS_GALLERY_ENTRY("stentura-usb-config", [](CCamera& camera) {
    CStenturaUsbRealtime::m_bSendInitPacket = 1;
    camera.Modal([] { CStenturaUsbRealtime::Configure(); }, [](QWidget*) { tessgallery::Settle(); });
    // The member is static and would carry over to whatever runs later in the process, so it is
    // put back to 0, whatever it held before.
    CStenturaUsbRealtime::m_bSendInitPacket = 0;
});

TESS_GALLERY_ENTRY("mira-usb-first-stroke", [](CCamera& camera) {
    CCybraUsbDlg dlg;
    if (!dlg.Create(IDD_CYBRA_USB_FIRST_STROKE, nullptr))
        return;
    dlg.ShowWindow(SW_SHOW);
    tessgallery::Settle();
    camera.Window(&dlg);
});

}  // namespace
