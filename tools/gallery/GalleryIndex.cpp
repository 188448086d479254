// The word index dialogs of the transcript view library: page numbers, create index, excluded
// words.
#include "Gallery.h"

#include "SampleTranscriptView.h"
#include "index/IndexDlg.h"
#include "index/PageNumDlg.h"

#include "storage/TranscriptIndexer.h"

namespace {

// Opens the page number, index and excluded word dialogs on sample documents prepared in advance.
// Where an indexer is needed it is built on the document, and the dialog on the indexer, so
// destruction runs in the opposite, valid order.
TESS_GALLERY_ENTRY("page-numbers", [](tessgallery::CCamera& camera) {
    CSampleTranscriptDoc doc(1);
    CTessPageProp page = doc.GetIndexPageProp();
    page.SetShowPageNumbers(1);
    page.SetPageNumberXPosFrom(1);
    page.SetPageNumberXPos(6120);
    page.SetPageNumberYPos(14976);
    page.SetNewPageNumber(58);
    page.SetPageNumPrefix("Page ");
    CKRPageNumDlg dlg(&page, &doc);
    camera.Modal([&] { dlg.DoModal(); });
    // Both dialogs point at the same page object, so any change made to it through the first is
    // present for the second.
    CKRPageNumDlg hidden(&page, &doc);
    hidden.m_bHideApplyTo = 1;
    camera.Modal([&] { hidden.DoModal(); }, {}, "no-apply-to");
});

TESS_GALLERY_ENTRY("create-index", [](tessgallery::CCamera& camera) {
    CSampleTranscriptDoc doc(1);
    CTranscriptIndexer indexer(&doc);
    CIndexDlg dlg(&doc, &indexer);
    camera.Modal([&] { dlg.DoModal(); });
});

TESS_GALLERY_ENTRY("excluded-words", [](tessgallery::CCamera& camera) {
    CSampleTranscriptDoc doc(1);
    CTranscriptIndexer indexer(&doc);
    // The words are added before the dialog exists, so it finds them whenever it reads the
    // indexer.
    for (const char* word : {"and", "the", "of", "that", "with"})
        indexer.AddExclusion(word);
    CExcludedWordsDlg dlg(&indexer);
    camera.Modal([&] { dlg.DoModal(); });
});

}  // namespace
