/*
 * Sends message boxes, dialogs, status text and wait cursors to one process-wide service, held as
 * an atomic pointer that AfxSetUI swaps. Until a service is installed, a headless one answers
 * boxes with their default button and reports dialogs as cancelled. CScriptedUI plays back answers
 * queued beforehand, oldest first, and records what was asked; with nothing queued it acts like
 * the headless service. The pointer carries no ownership, so an installed service has to outlive
 * its use. The title and the scripted queues have separate mutexes.
 */
#include "afx/ui_service.h"

#include <atomic>
#include <cstdio>

namespace {
// Fallback for a process with no user to ask. The dialogs return FALSE and leave their output
// arguments as the caller set them, which callers read as a cancel.
class CHeadlessUI : public IUserInterface {
public:
    int MessageBox(const CString& strText, const CString& strCaption, UINT nType) override {
        std::fprintf(stderr, "%s: %s\n", strCaption.GetString(), strText.GetString());
        return AfxMessageBoxDefault(nType);
    }
    BOOL FileDialog(const CFileDialogRequest&, CFileDialogResult&) override { return FALSE; }
    BOOL FolderDialog(const CString&, CString&) override { return FALSE; }
    BOOL ColorDialog(COLORREF&) override { return FALSE; }
    BOOL FontDialog(LOGFONT&, COLORREF*) override { return FALSE; }
    BOOL ChoiceDialog(const CChoiceRequest&, int&, int&) override { return FALSE; }
    BOOL PrintDialog(CPrintDialogRequest&) override { return FALSE; }
    void SetStatusText(const CString&) override {}
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
};

CHeadlessUI g_headless;
std::atomic<IUserInterface*> g_ui{&g_headless};
std::mutex g_titleMutex;
CString g_title = "Tessaly";
}  // namespace

// The order of the buttons matters, because AfxMessageBoxDefault picks by position. The mask drops
// the icon and default-button bits first. An unknown type gives OK alone, so the list is never
// empty.
std::vector<int> AfxMessageBoxButtons(UINT nType) {
    switch (nType & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
    }
}

int AfxMessageBoxDefault(UINT nType) {
    const std::vector<int> buttons = AfxMessageBoxButtons(nType);
    // The default-button bits hold a zero-based position: MB_YESNO with MB_DEFBUTTON2 gives 1,
    // hence IDNO. A position past the end, such as the third button of a Yes/No box, falls back to
    // the first button.
    const std::size_t index = (nType & MB_DEFMASK) >> 8;
    return index < buttons.size() ? buttons[index] : buttons.front();
}

IUserInterface* AfxGetUI() { return g_ui.load(); }
// Null puts the headless service back, so AfxGetUI never returns null and its callers need no
// check.
void AfxSetUI(IUserInterface* pUI) { g_ui.store(pUI ? pUI : &g_headless); }

void AfxSetAppTitle(const CString& strTitle) {
    std::lock_guard<std::mutex> lock(g_titleMutex);
    g_title = strTitle;
}

CString AfxGetAppTitle() {
    std::lock_guard<std::mutex> lock(g_titleMutex);
    return g_title;
}

// The title lock is released before the box opens, so a box that waits for the user doesn't block
// AfxSetAppTitle. The last argument is ignored.
int AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT) { return AfxGetUI()->MessageBox(lpszText, AfxGetAppTitle(), nType); }

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT) {
    CString text;
    // A missing string resource still gives a readable box: id 42 shows "Message 42".
    if (!text.LoadString(nIDPrompt)) text.Format("Message %u", nIDPrompt);
    return AfxMessageBox(text, nType);
}

// The button is handed back as it is, without a check that the box asked really has it.
void CScriptedUI::QueueAnswer(int nButton) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_answers.push_back(nButton);
}

// An empty path queues a cancel: FileDialog uses up the entry and returns FALSE.
void CScriptedUI::QueueFile(const CString& strPath, int nFilterIndex, std::vector<BOOL> checks) {
    std::lock_guard<std::mutex> lock(m_mutex);
    CFileDialogResult r;
    r.paths.push_back(strPath);
    r.nFilterIndex = nFilterIndex;
    r.checks = std::move(checks);
    m_files.push_back(r);
}

void CScriptedUI::QueueFolder(const CString& strPath) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_folders.push_back(strPath);
}

void CScriptedUI::QueueColor(COLORREF color) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_colors.push_back(color);
}

void CScriptedUI::QueueFont(const LOGFONT& lf) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_fonts.push_back(lf);
}

void CScriptedUI::QueueChoice(int nGroup, int nItem) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_choices.emplace_back(nGroup, nItem);
}

int CScriptedUI::MessageBox(const CString& strText, const CString& strCaption, UINT nType) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Recorded before an answer is looked for, so boxes that fall back to the default button
    // appear in Messages too.
    m_messages.push_back({strText, strCaption, nType});
    if (m_answers.empty()) return AfxMessageBoxDefault(nType);
    const int a = m_answers.front();
    m_answers.pop_front();
    return a;
}

BOOL CScriptedUI::FileDialog(const CFileDialogRequest& request, CFileDialogResult& result) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_fileRequests.push_back(request);
    // A cancel is an empty queue, an entry without paths or an entry whose first path is empty.
    // The entry is still removed, so the next dialog gets the answer queued after it.
    if (m_files.empty() || m_files.front().paths.empty() || m_files.front().paths.front().IsEmpty()) {
        if (!m_files.empty()) m_files.pop_front();
        return FALSE;
    }
    result = m_files.front();
    m_files.pop_front();
    return TRUE;
}

BOOL CScriptedUI::FolderDialog(const CString&, CString& strPath) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_folders.empty()) return FALSE;
    strPath = m_folders.front();
    m_folders.pop_front();
    // A queued empty path means cancel, but strPath has already been overwritten with it by then.
    return !strPath.IsEmpty();
}

BOOL CScriptedUI::ColorDialog(COLORREF& color) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_colors.empty()) return FALSE;
    color = m_colors.front();
    m_colors.pop_front();
    return TRUE;
}

// Only the font is scripted; the colour argument is left untouched.
BOOL CScriptedUI::FontDialog(LOGFONT& logFont, COLORREF*) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_fonts.empty()) return FALSE;
    logFont = m_fonts.front();
    m_fonts.pop_front();
    return TRUE;
}

BOOL CScriptedUI::ChoiceDialog(const CChoiceRequest& request, int& nGroup, int& nItem) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Keeps the group and item the caller passed in, before they are overwritten, so a test can
    // check the initial selection.
    m_choiceRequests.push_back({request, nGroup, nItem});
    if (m_choices.empty()) return FALSE;
    // The pair is copied, not referenced, because pop_front destroys the queued one.
    const auto [group, item] = m_choices.front();
    m_choices.pop_front();
    // A negative group is a scripted cancel: it is used up, and the caller's selection stays as it
    // was.
    if (group < 0) return FALSE;
    nGroup = group;
    nItem = item;
    return TRUE;
}

void CScriptedUI::QueuePrint(const CPrintDialogRequest& answer) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_prints.emplace_back(true, answer);
}

// The false flag marks the cancel, since a default-constructed request could also be a genuine
// answer.
void CScriptedUI::QueuePrintCancel() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_prints.emplace_back(false, CPrintDialogRequest());
}

BOOL CScriptedUI::PrintDialog(CPrintDialogRequest& request) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_printRequests.push_back(request);
    if (m_prints.empty()) return FALSE;
    const auto [ok, a] = m_prints.front();
    m_prints.pop_front();
    if (!ok) return FALSE;
    constexpr DWORD kAnswered = PD_RANGEMASK | PD_COLLATE | PD_PRINTTOFILE;
    // Only the range, collate and print-to-file bits come from the answer; the caller's other
    // flags survive.
    request.dwFlags = (request.dwFlags & ~kAnswered) | (a.dwFlags & kAnswered);
    if (request.dwFlags & PD_PAGENUMS) {
        request.nFromPage = a.nFromPage;
        request.nToPage = a.nToPage;
        request.strPageRanges = a.strPageRanges;
        // An answer that gives only first and last page gets its range text built from them: 2 and
        // 5 become "2-5".
        if (request.strPageRanges.IsEmpty()) request.strPageRanges.Format("%u-%u", a.nFromPage, a.nToPage);
    }
    request.nCopies = a.nCopies;
    // An empty printer name keeps the caller's printer, whereas copies, output file and
    // orientation are always taken from the answer.
    if (!a.strPrinter.IsEmpty()) request.strPrinter = a.strPrinter;
    request.strOutputFile = a.strOutputFile;
    request.nOrientation = a.nOrientation;
    return TRUE;
}

// Returns a copy made under the lock, so the caller can walk it while other threads go on
// recording.
std::vector<CPrintDialogRequest> CScriptedUI::PrintRequests() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_printRequests;
}

void CScriptedUI::SetStatusText(const CString& strText) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_status.push_back(strText);
}

void CScriptedUI::BeginWaitCursor() {
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_wait;
}

void CScriptedUI::EndWaitCursor() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // An end without a matching begin is ignored, so the depth can't go negative.
    if (m_wait > 0) --m_wait;
}

std::vector<CScriptedUI::Message> CScriptedUI::Messages() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_messages;
}

std::vector<CScriptedUI::ChoiceAsked> CScriptedUI::ChoiceRequests() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_choiceRequests;
}

std::vector<CFileDialogRequest> CScriptedUI::FileRequests() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_fileRequests;
}

std::vector<CString> CScriptedUI::StatusTexts() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_status;
}

// Gives an empty string when no box has been recorded, as back() on an empty list would be
// undefined.
CString CScriptedUI::LastMessage() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_messages.empty() ? CString() : m_messages.back().text;
}

int CScriptedUI::WaitDepth() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_wait;
}

void CScriptedUI::Clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_answers.clear();
    m_files.clear();
    m_folders.clear();
    m_messages.clear();
    m_fileRequests.clear();
    m_status.clear();
    m_choices.clear();
    m_choiceRequests.clear();
    m_prints.clear();
    m_printRequests.clear();
}
