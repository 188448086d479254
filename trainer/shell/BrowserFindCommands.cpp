// The browser's find, go-to, bookmark, paragraph font and audio index commands, attached to the
// frame's command table; each runs on the lesson browser.
#include "MainFrm.h"
#include "TranscriptBrowserView.h"
#include "WrenfieldCommands.h"
#include "afx/strres.h"
#include "model/TranscriptDoc.h"

namespace {

// The commands' message-pane texts.
const AFX_STRING_RESOURCE kPrompts[] = {
    {ID_BROWSER_FIND_ALL, "Find all occurrences of the specified text"},
    {ID_BROWSER_FIND, "Find previous or next occurrence of specified text"},
    {ID_BROWSER_FIND_NEXT, "Find next occurrence of last searched for text"},
    {ID_BROWSER_FIND_PREVIOUS, "Find previous occurrence of last searched for text"},
    {ID_BROWSER_FIND_IN_CONTEXT, "Find primary text as it relates positionally to specified text"},
    {ID_BROWSER_FIND_TIME, "Go to the time specified"},
    {ID_BROWSER_GO_TO_PAGE, "Go to a page number"},
    {ID_BROWSER_ADD_BOOKMARK, "Add a Bookmark to the Transcript"},
    {ID_BROWSER_NEXT_BOOKMARK, "Go to the Next Bookmark"},
    {ID_BROWSER_PREVIOUS_BOOKMARK, "Go to the Previous Bookmark"},
    {ID_BROWSER_LIST_BOOKMARKS, "View a List of All Bookmarks"},
    {ID_BROWSER_OPEN_AUDIO_INDEX, "Opens the audio index for the current file"},
    {ID_BROWSER_ADD_AUDIO_INDEX, "Add selected text to the audio index for this file"},
};
// Handed over during static initialization, keyed by the same ids as the command table below. Find
// Again and the paragraph fonts have no entry in this list.
const CStringTableRegistrar g_prompts(AFX_APP_MODULE, kPrompts);

using Handler = void (CTranscriptBrowserView::*)();

CTranscriptBrowserView* Browser(wrenfield::CMainFrame& frame) { return frame.GetBrowserView(); }

// The method is a template argument, so each instance is a plain function that fits the table's
// handler type. The view is looked up at every call, and without one the command does nothing.
template <Handler H>
void Run(wrenfield::CMainFrame& frame)
{
    if (CTranscriptBrowserView* view = Browser(frame))
        (view->*H)();
}

// Passes the command id on, because one view method serves the four font commands and gets nothing
// else to tell them apart.
template <UINT nID>
void RunFont(wrenfield::CMainFrame& frame)
{
    if (CTranscriptBrowserView* view = Browser(frame))
        view->OnParagraphFont(nID);
}

// Null when there is no view or the view has no document, so callers need one test for both.
CTranscriptDoc* Doc(wrenfield::CMainFrame& frame)
{
    CTranscriptBrowserView* view = Browser(frame);
    return view ? view->GetDocument() : nullptr;
}

void UpdateNotEmpty(wrenfield::CMainFrame& frame, CCmdUI* ui)
{
    CTranscriptDoc* doc = Doc(frame);
    ui->Enable(doc != nullptr && !doc->IsEmpty());
}

// Stepping between bookmarks needs at least one of them; the pointer test comes first because the
// count is read through it.
void UpdateHasBookmarks(wrenfield::CMainFrame& frame, CCmdUI* ui)
{
    CTranscriptDoc* doc = Doc(frame);
    ui->Enable(doc != nullptr && !doc->IsEmpty() && doc->GetBookmarkCount() > 0);
}

void UpdateHasAudioIndex(wrenfield::CMainFrame& frame, CCmdUI* ui)
{
    CTranscriptBrowserView* view = Browser(frame);
    ui->Enable(view != nullptr && view->GetAudioIndexCount() > 0);
}

// Asked again at each update, so the state follows the caret. The document can only come from a
// view here, so testing it also covers the use of the view's caret.
void UpdateMediaAtCaret(wrenfield::CMainFrame& frame, CCmdUI* ui)
{
    CTranscriptBrowserView* view = Browser(frame);
    CTranscriptDoc* doc = view ? view->GetDocument() : nullptr;
    ui->Enable(doc != nullptr && doc->IsMediaAvailable(view->m_posCaret));
}

void UpdateHasView(wrenfield::CMainFrame& frame, CCmdUI* ui) { ui->Enable(Browser(frame) != nullptr); }

// The menu entry names the paragraph style whose font it changes; the style's number is its
// mnemonic (an "&" of the name is shown as it is).
template <short nStyle>
void UpdateFont(wrenfield::CMainFrame& frame, CCmdUI* ui)
{
    CTranscriptDoc* doc = Doc(frame);
    ui->Enable(doc != nullptr);
    if (doc == nullptr)
        return;
    // Styles count from 0 but are shown from 1, so an unnamed style 3 becomes "Paragraph Style 4".
    CString name = doc->GetParaProp(nStyle).GetName();
    if (name.IsEmpty())
        name.Format("Paragraph Style %d", nStyle + 1);
    // Doubled before the text is put together, so that the mnemonic's own "&" stays single. A
    // style 0 named "Q & A" gives "&1 Q && A Font...".
    name.Replace("&", "&&");
    CString text;
    text.Format("&%d %s Font...", nStyle + 1, name.GetString());
    ui->SetText(text);
}

// Each row pairs an action with the rule that enables it; List Bookmarks needs only a document
// with content, while the two steps need a bookmark. In a font row the command id and the style
// number are separate arguments and must be changed together, or the text would name another style
// than the command stands for.
const CWrenfieldCommandRegistration g_findCommands{
    {ID_BROWSER_FIND_ALL, &Run<&CTranscriptBrowserView::OnFindAll>, &UpdateHasView},
    {ID_BROWSER_FIND, &Run<&CTranscriptBrowserView::OnFind>, &UpdateHasView},
    {ID_BROWSER_FIND_NEXT, &Run<&CTranscriptBrowserView::OnFindNext>, &UpdateHasView},
    {ID_BROWSER_FIND_PREVIOUS, &Run<&CTranscriptBrowserView::OnFindPrevious>, &UpdateHasView},
    {ID_BROWSER_FIND_AGAIN, &Run<&CTranscriptBrowserView::OnFindAgain>, &UpdateHasView},
    {ID_BROWSER_FIND_IN_CONTEXT, &Run<&CTranscriptBrowserView::OnFindInContext>, &UpdateHasView},
    {ID_BROWSER_FIND_TIME, &Run<&CTranscriptBrowserView::OnFindTime>, &UpdateHasView},
    {ID_BROWSER_GO_TO_PAGE, &Run<&CTranscriptBrowserView::OnGoToPage>, &UpdateHasView},
    {ID_BROWSER_ADD_BOOKMARK, &Run<&CTranscriptBrowserView::OnAddBookmark>, &UpdateNotEmpty},
    {ID_BROWSER_NEXT_BOOKMARK, &Run<&CTranscriptBrowserView::OnNextBookmark>, &UpdateHasBookmarks},
    {ID_BROWSER_PREVIOUS_BOOKMARK, &Run<&CTranscriptBrowserView::OnPreviousBookmark>, &UpdateHasBookmarks},
    {ID_BROWSER_LIST_BOOKMARKS, &Run<&CTranscriptBrowserView::OnListBookmarks>, &UpdateNotEmpty},
    {ID_BROWSER_PARA_FONT_3, &RunFont<ID_BROWSER_PARA_FONT_3>, &UpdateFont<3>},
    {ID_BROWSER_PARA_FONT_0, &RunFont<ID_BROWSER_PARA_FONT_0>, &UpdateFont<0>},
    {ID_BROWSER_PARA_FONT_1, &RunFont<ID_BROWSER_PARA_FONT_1>, &UpdateFont<1>},
    {ID_BROWSER_PARA_FONT_2, &RunFont<ID_BROWSER_PARA_FONT_2>, &UpdateFont<2>},
    {ID_BROWSER_OPEN_AUDIO_INDEX, &Run<&CTranscriptBrowserView::OnOpenAudioIndex>, &UpdateHasAudioIndex},
    {ID_BROWSER_ADD_AUDIO_INDEX, &Run<&CTranscriptBrowserView::OnAddToAudioIndex>, &UpdateMediaAtCaret},
};

}  // namespace
