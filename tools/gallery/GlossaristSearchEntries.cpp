// The maintenance program's Search menu dialogs and the delete question, with sample content
// (Replace Entry is in GalleryCare.cpp).
#include "Gallery.h"

#include "edit/EntryEdit.h"
#include "search/SearchDialogs.h"
#include "tran/TranFlags.h"

namespace {

// Opens the search, replace and delete dialogs of a dictionary program on sample content. Most
// entries build the dialog on the stack, set its members and then return the result of DoModal;
// the order matters because the controls are filled from the members as the dialog opens. The two
// delete questions differ only in their constructor argument.
TESS_GALLERY_MODAL("glossarist-goto-english", [] {
    CEnglishDlg dlg;
    dlg.m_strText = "objection";
    return dlg.DoModal();
}());
TESS_GALLERY_MODAL("glossarist-goto-steno", [] {
    CStenoDlg dlg;
    dlg.m_strSteno = "OB/SKWREBGS";
    return dlg.DoModal();
}());
TESS_GALLERY_MODAL("glossarist-search-english", [] {
    CSearchEnglishDlg dlg;
    dlg.m_strEnglish = "your honor";
    dlg.m_nDirection = 1;
    dlg.m_bWholeWords = 1;
    return dlg.DoModal();
}());
TESS_GALLERY_MODAL("glossarist-search-steno", [] {
    CSearchStenoDlg dlg;
    dlg.m_strSteno = "KORT";
    dlg.m_nDirection = 1;
    return dlg.DoModal();
}());
TESS_GALLERY_MODAL("glossarist-search-steno-advanced", [] {
    CSearchStenoAdvDlg dlg;
    dlg.m_strWith = "-S";
    dlg.m_strWithout = "*";
    // The other search entries that set a direction use 1; this one shows the choice at 0.
    dlg.m_nDirection = 0;
    return dlg.DoModal();
}());
TESS_GALLERY_MODAL("glossarist-search-flags", [] {
    CSearchFlagsDlg dlg;
    // Both flags go in with one call, joined by OR.
    dlg.SetFlags(CTranFlags::flagProperName | CTranFlags::flagCapitalizeNext);
    dlg.m_nDirection = 1;
    return dlg.DoModal();
}());
TESS_GALLERY_MODAL("glossarist-replace-english", [] {
    CReplaceEnglishDlg dlg;
    dlg.m_strSearch = "Mr.";
    dlg.m_strReplace = "Mister";
    dlg.m_bConfirm = 1;
    dlg.m_bAdd[6] = 1;
    return dlg.DoModal();
}());
TESS_GALLERY_MODAL("glossarist-replace-steno", [] {
    CReplaceStenoDlg dlg;
    dlg.m_strSearch = "TPH-G";
    dlg.m_strReplace = "-G";
    dlg.m_bConfirm = 1;
    return dlg.DoModal();
}());
TESS_GALLERY_MODAL("glossarist-replace-partial-steno", [] {
    CKRReplacePartialSteno dlg;
    // These three names are easily mixed up: m_strStrokesWith is the plural one, while
    // m_strStrokeWith and m_strStrokeWithout differ only in their ending.
    dlg.m_strStrokesWith = "-Z";
    dlg.m_strStrokeWith = "-S";
    dlg.m_strStrokeWithout = "-Z";
    dlg.m_bConfirm = 1;
    dlg.m_bMultipleOnly = 1;
    return dlg.DoModal();
}());
TESS_GALLERY_MODAL("glossarist-delete-selected", CDelConfirmDlg(0).DoModal());
TESS_GALLERY_MODAL("glossarist-delete-marked", CDelConfirmDlg(1).DoModal());

}  // namespace
