// The dictionary library's entry dialogs in the gallery, on a small dictionary of their own.
#include "Gallery.h"

#include "CmdDatabase.h"
#include "WordhoardRes.h"
#include "database/DictRecord.h"
#include "database/Dictionary.h"
#include "dialogs/AddEntryDlg.h"
#include "dialogs/AddEntryOptions.h"
#include "dialogs/AddEntryTestDlg.h"
#include "dialogs/DlgEntry.h"
#include "dialogs/EditConflictDlg.h"
#include "dialogs/EditEntryDlg.h"
#include "dialogs/EntriesList.h"
#include "dialogs/QuickEntryList.h"
#include "settings/TessalyData.h"

namespace {

using tessgallery::CCamera;

// A dictionary with one entry, its recordset on that entry.
struct CSampleDictionary {
    CDictionary db;
    CDictRecord* rs = nullptr;
    CSampleDictionary() {
        // The counter is shared by all samples in the process, so each gets its own file:
        // Sample1.dct, then Sample2.dct. The number depends on the order in which the entries run.
        static int made = 0;
        CString path;
        path.Format("%s\\Sample%d.dct", CTessalyData().GetUserDir().GetString(), ++made);
        AfxCreateFolders(CTessalyData().GetUserDir());
        db.Create(path);
        rs = db.OpenDictRecord(dbOpenTable);
        rs->AddEntry(CSteno(CString("TEFT"), 0), "test", CTranFlags(CTranFlags::flagProperName),
                     CTime32::GetTickCount(), dupReplace, 0, CTime32::GetTickCount());
        // The dialogs receive only the recordset and no steno, so it has to stand on the entry
        // before they are built.
        rs->FindSteno(CSteno(CString("TEFT"), 0));
    }
    ~CSampleDictionary() {
        // The recordset closes before its database. In the entries below the sample is declared
        // ahead of the dialog, so the dialog is gone by the time this runs.
        db.CloseDictRecord(rs);
        db.Close();
    }
};

template <class T>
T* DialogOf(QWidget* w) {
    // The result is null when the widget has no window object or one of another class, so callers
    // have to test it.
    return dynamic_cast<T*>(CWnd::FromWidget(w));
}

TESS_GALLERY_ENTRY("wordhoard-add-entry", [](CCamera& camera) {
    CSampleDictionary sample;
    // The first argument chooses the mode: true opens the dialog for adding, false, as in the next
    // entry, for editing.
    CAddEntryDlg dlg(true, nullptr, sample.rs);
    camera.Modal([&] { dlg.DoModal(); },
                 [](QWidget* w) {
                     auto* d = DialogOf<CAddEntryDlg>(w);
                     if (!d) return;
                     d->m_ctlSteno.SetSteno("TEFT");
                     // Setting the steno from code moves no focus, so the handler that normally
                     // runs on leaving the field is called by hand.
                     d->OnKillFocusChordpadCtrl();
                     d->m_cbTranslation.SetWindowText("test");
                     // CheckDlgButton changes the box without sending a click notification, so the
                     // click handler has to be called after it; the D box below needs the same
                     // pair of calls.
                     d->CheckDlgButton(IDC_AE_CHECK_S, BST_CHECKED);
                     d->OnCheckTagS();
                     d->CheckDlgButton(IDC_AE_CHECK_D, BST_CHECKED);
                     d->OnCheckTagD();
                     d->m_ctlShadow1.SetSteno("S");
                     // This comes last so that the focus rests in the translation box.
                     d->GotoDlgCtrl(&d->m_cbTranslation);
                 });
});

TESS_GALLERY_ENTRY("wordhoard-edit-entry-mode", [](CCamera& camera) {
    CSampleDictionary sample;
    CAddEntryDlg dlg(false, nullptr, sample.rs);
    camera.Modal([&] { dlg.DoModal(); });
});

TESS_GALLERY_ENTRY("wordhoard-add-entry-test", [](CCamera& camera) {
    CSampleDictionary sample;
    CAddEntryTestDlg dlg(true, nullptr, sample.rs);
    camera.Modal([&] { dlg.DoModal(); });
});

TESS_GALLERY_ENTRY("wordhoard-edit-entry", [](CCamera& camera) {
    CSampleDictionary sample;
    CEditEntryDlg dlg(nullptr, sample.rs);
    camera.Modal([&] { dlg.DoModal(); });
});

TESS_GALLERY_ENTRY("wordhoard-edit-conflict", [](CCamera& camera) {
    // Descenders in every box but the empty last one.
    CEditConflictDlg dlg;
    // The bars divide the text into four parts, one for each box to be filled.
    dlg.SetConflict("[jogging|gypsy quays|yearly|pigeon]");
    camera.Modal([&] { dlg.DoModal(); });
});

TESS_GALLERY_MODAL("wordhoard-quick-entry-list", CKRQuickEntryList().DoModal());

TESS_GALLERY_ENTRY("wordhoard-misstroke-entries", [](CCamera& camera) {
    CKREntriesList list;
    for (const char* line : {"TK", "STK", "ST", "T", "TKOG/-S"}) list.Add(line);
    camera.Modal([&] { list.DoModal(); });
});

TESS_GALLERY_MODAL("wordhoard-shadows-drops", CAddEntryShadowsDlg(0).DoModal());

TESS_GALLERY_ENTRY("wordhoard-add-entry-options", [](CCamera& camera) {
    CAddEntryAutoComplete options;
    // The options object is filled completely before its dialog opens.
    options.SetShowStartingText(1);
    for (const char* item : {"objection", "sustained", "overruled"}) options.AddItem(item);
    camera.Modal([&] { options.DoModalDialog(0); });
});

TESS_GALLERY_ENTRY("wordhoard-command-entry", [](CCamera& camera) {
    const CString path = CTessalyData().GetUserDir() + "\\Gallery.rcm";
    AfxCreateFolders(CTessalyData().GetUserDir());
    CCmdDatabase db;
    db.Create(path);
    db.Close();
    // The new file is closed and opened again, so the dialog works on a database opened from disk.
    // It stays open until DoModal returns because the dialog was given a pointer to it.
    db.Open(path);
    CDlgEntry dlg(&db);
    camera.Modal([&] { dlg.DoModal(); });
    db.Close();
});

}  // namespace
