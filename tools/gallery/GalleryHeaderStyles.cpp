// The header and footer editor with a centred two-paragraph header, and the paragraph style
// dialogs on the sample transcript's styles.
#include "Gallery.h"

#include "SampleTranscriptView.h"
#include "hfedit/TessRichEditCtrl.h"
#include "styledlg/MultiParaPropDlg.h"
#include "styledlg/ParaPropDlg.h"

namespace {

// Builds each editor or dialog over a new sample document and hands it to the camera. The document
// is a local declared ahead of the window that takes its address, so it is still there when the
// window is destroyed. The editor is driven by hand: it is created, filled, shown, settled,
// captured in two states and destroyed. The dialogs instead pass their DoModal call to the camera
// as a callback, with the starting style or tabs set beforehand.
TESS_GALLERY_ENTRY("header-footer-editor", [](tessgallery::CCamera& camera) {
    CSampleTranscriptDoc doc(1, -1);
    CTessRichEditCtrl ed(9360, 0);
    ed.SetDoc(&doc);
    ed.Create(CRect(0, 0, 760, 200), nullptr, 100);
    ed.SetTextHeight(1440);
    ed.SetTextLength(9360);
    CTessStringGroup lines;
    CTessString first("IN THE CIRCUIT COURT OF MARLOW COUNTY<", 1);
    const short header = doc.GetParaPropID("Header");
    // A negative ID means the style was not found, so paragraph property 0 stands in for it.
    first.SetParagraph(1, header >= 0 ? header : 0);
    lines.InsertLine(0, first);
    CTessString second("Deposition of Marta Ellison Quade, taken on behalf of the plaintiff at the offices of "
                       "counsel, 14 Delmore Street^Suite 200", 0);
    second.SetParagraph(1, doc.GetParaPropID("Paragraph") >= 0 ? doc.GetParaPropID("Paragraph") : 0);
    lines.InsertLine(1, second);
    ed.SetData(lines);
    ed.SetTextLength(9360);  // wraps the long paragraph
    ed.m_nSelStartLine = 1;
    ed.m_nSelStartCol = 0;
    ed.m_nSelEndLine = 1;
    ed.m_nSelEndCol = 10;
    ed.m_nCaretLine = 1;
    ed.m_nCaretCol = 10;
    ed.m_bHasFocus = 1;
    ed.GetWidget()->show();
    tessgallery::Settle();
    camera.Window(&ed);
    // The caret alone, inside a word of the wrapped paragraph's second line.
    ed.ResetSelection();
    ed.m_nCaretLine = 2;
    ed.m_nCaretCol = 4;
    // The caret fields were written directly, so the window has to be told to repaint before the
    // second capture.
    ed.Invalidate(FALSE);
    tessgallery::Settle();
    camera.Window(&ed, "caret");
    ed.DestroyWindow();
});

TESS_GALLERY_ENTRY("format-paragraph", [](tessgallery::CCamera& camera) {
    CSampleTranscriptDoc doc(1, -1);
    CTessParaProp prop = doc.GetParaProp(doc.GetParaPropID("Question"));
    // Both tabs go in before the dialog is constructed from prop.
    prop.SetTab(1440);
    prop.SetTab(2160);
    CParaPropDlg dlg(prop, &doc);
    camera.Modal([&] { dlg.DoModal(); });
});

TESS_GALLERY_ENTRY("select-paragraph-style", [](tessgallery::CCamera& camera) {
    CSampleTranscriptDoc doc(1, -1);
    CPickParaPropDlg dlg(&doc);
    dlg.SetParaPropNum(doc.GetParaPropID("Colloquy"));
    camera.Modal([&] { dlg.DoModal(); });
});

TESS_GALLERY_ENTRY("manage-paragraph-styles", [](tessgallery::CCamera& camera) {
    CSampleTranscriptDoc doc(1, -1);
    // The same class as in the previous entry, here with a third argument of 1 and no style chosen
    // beforehand.
    CPickParaPropDlg dlg(&doc, nullptr, 1);
    camera.Modal([&] { dlg.DoModal(); });
});

}  // namespace

namespace {

TESS_GALLERY_ENTRY("format-paragraph-styles", [](tessgallery::CCamera& camera) {
    CSampleTranscriptDoc doc(1, -1);
    CMultiParaPropDlg dlg(&doc, doc.GetParaPropID("Question"));
    camera.Modal([&] { dlg.DoModal(); });
});

}  // namespace
