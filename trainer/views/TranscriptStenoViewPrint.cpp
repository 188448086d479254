// Printing of the steno tape: the lesson's pages through the browser's page printing, then the
// strokes in two columns a page; or every lesson of a folder, one after the other in one job.
#include "MainFrm.h"
#include "TranscriptBrowserView.h"
#include "TranscriptStenoView.h"

#include "TranscriptView.h"
#include "settings/TessalyData.h"
#include "storage/CorvanaDoc.h"
#include "ui/frame.h"
#include "ui/qtui.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <memory>

namespace {

// Twips from the sheet's left edge to the first stroke column. On a sheet 12240 twips wide each
// column gets (12240 - 300) / 2 = 5970, so the columns start at 300 and 6270.
constexpr int kPrintColumnLeft = 300;
constexpr int kPrintRuleWidth = 20;

// An absent or empty string resource falls back to an English text, so the error box has something
// to show.
CString PrintFailureText()
{
    CString text;
    text.LoadString(AFX_IDP_FAILED_TO_START_PRINT);
    return text.IsEmpty() ? CString("Failed to start printing.") : text;
}

// The main window's close box is refused while a job runs (the window is disabled, and the pages
// still to print need its views); the user can close it once the job has ended.
class CRefuseCloseWhilePrinting : public QObject
{
public:
    CRefuseCloseWhilePrinting()
    {
        CWnd* main = AfxGetMainWnd();
        m_pWidget = main ? main->GetWidget() : nullptr;
        if (m_pWidget)
            m_pWidget->installEventFilter(this);
    }
    ~CRefuseCloseWhilePrinting() override
    {
        if (m_pWidget)
            m_pWidget->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        // ignore() refuses the close and returning true keeps the event from the window itself.
        // Other events pass through, so the window goes on repainting.
        if (pWatched == m_pWidget && pEvent->type() == QEvent::Close) {
            pEvent->ignore();
            return true;
        }
        return false;
    }

private:
    // Becomes null by itself if the window is destroyed during the job, so the destructor does not
    // touch a dead widget.
    QPointer<QWidget> m_pWidget;
};

// The frame's lesson browser, which prints the lessons' pages.
CTranscriptBrowserView* FrameBrowser()
{
    // Null when the main window is missing or of another class, so callers test the result before
    // they print through it.
    auto* frame = dynamic_cast<wrenfield::CMainFrame*>(AfxGetMainWnd());
    return frame ? frame->GetBrowserView() : nullptr;
}

}  // namespace

// Adds the heading and stroke font to the document being printed and keeps its index there. The
// index means nothing in another document, so PrintLessons calls this again for each lesson it
// opens.
void CTranscriptStenoView::AddPrintFont()
{
    CTranscriptDoc* doc = m_pPrintDoc ? m_pPrintDoc : GetDocument();
    if (doc == nullptr)
        return;
    LOGFONT lf{};
    // In twips, like the rest of the page: 260 / 20 = 13 points.
    lf.lfHeight = 260;
    lf.lfWeight = 700;
    lf.lfOutPrecision = 3;
    lf.lfClipPrecision = 2;
    lf.lfQuality = 2;
    lf.lfPitchAndFamily = 0x22;
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", "Microsoft Sans Serif");
    CTessFont font;
    font.SetLogFont(&lf);
    m_nPrintFontID = doc->AddFont(font);
}

// The emptied lesson list is what makes PrintLessons take the view's own document. The range is
// 1-based with both ends included, and comes from virtual methods so that a derived view can set
// its own.
void CTranscriptStenoView::PrintCurrentLesson()
{
    m_strPrintFolder.Empty();
    m_lessonsToPrint.RemoveAll();
    m_nPrintFirst = GetPrintFirst();
    m_nPrintLast = GetPrintLast();
    AddPrintFont();
    DoPrint(FALSE);
}

void CTranscriptStenoView::PreviewCurrentLesson()
{
    m_strPrintFolder.Empty();
    m_lessonsToPrint.RemoveAll();
    m_nPrintFirst = GetPrintFirst();
    m_nPrintLast = GetPrintLast();
    AddPrintFont();
    // The framework drives the preview through the same OnPreparePrinting, OnBeginPrinting and
    // OnPrint overrides, so the range and the font must be set before this call.
    CView::OnFilePrintPreview();
}

void CTranscriptStenoView::PrintLessonsInFolder()
{
    m_strPrintFolder.Empty();
    m_lessonsToPrint.RemoveAll();
    CString folder = CTessalyData(0x2001F).GetWrenfieldTranscriptDir() + "\\";
    if (!AfxGetUI()->FolderDialog("Print Lessons In Folder", folder) || folder.IsEmpty())
        return;
    // Trailing separators go because one is added before the pattern and before each file name.
    // The length test leaves a folder of a single separator as it is.
    while (folder.GetLength() > 1 && (folder.Right(1) == "\\" || folder.Right(1) == "/"))
        folder = folder.Left(folder.GetLength() - 1);
    m_strPrintFolder = folder;
    m_lessonsToPrint.AddMatchingFiles(folder + "\\*.cvx");
    // The sorted order is the order in which the lessons print.
    m_lessonsToPrint.Sort();
    if (m_lessonsToPrint.GetSize() == 0) {
        AfxMessageBox(IDS_NO_LESSONS_TO_PRINT);
        m_strPrintFolder.Empty();
        return;
    }
    // Taken from the lesson on view, for the page count made before the job starts. PrintLessons
    // sets the range again for each lesson it opens.
    m_nPrintFirst = GetPrintFirst();
    m_nPrintLast = GetPrintLast();
    AddPrintFont();
    DoPrint(FALSE);
}

BOOL CTranscriptStenoView::OnPreparePrinting(CPrintInfo* pInfo)
{
    // The lesson's pages as they print, before the dialog offers their numbers.
    if (CTranscriptBrowserView* browser = FrameBrowser(); browser && browser->GetDocument() == GetDocument())
        browser->FitPagesToPrintedRows();
    m_bPrintStop = 0;
    m_bPrintCancel = 0;
    m_nNextPrintStroke = 0;
    m_bPreviewing = pInfo->m_bPreview;
    // A preview does not pass through DoPrint, which otherwise names the document to print, so it
    // is named here.
    if (m_bPreviewing) {
        m_pPrintDoc = GetDocument();
        if (m_nPrintFontID < 0)
            AddPrintFont();
    }
    return DoPreparePrinting(pInfo);
}

void CTranscriptStenoView::OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo)
{
    if (m_pPrintDoc == nullptr)
        m_pPrintDoc = GetDocument();
    CalcPrintPages(pDC, pInfo);
}

void CTranscriptStenoView::OnEndPrinting(CDC*, CPrintInfo* pInfo)
{
    if (pInfo != nullptr && pInfo->m_bPreview) {
        // Posted rather than sent, so the frame handles it after this call has returned.
        if (CWnd* main = AfxGetMainWnd())
            main->PostMessage(WM_COMMAND, ID_STENO_RESTORE_VIEWS, 0);
    }
    m_bPreviewing = 0;
}

int CTranscriptStenoView::TranscriptPages()
{
    CTranscriptDoc* doc = m_pPrintDoc ? m_pPrintDoc : GetDocument();
    return doc ? std::max(0, doc->GetNumPages()) : 0;
}

// Works out lines, strokes and pages for the document being printed. It runs once before the job
// starts and again for each document, since lessons differ in length and OnPrint relies on these
// numbers.
void CTranscriptStenoView::CalcPrintPages(CDC* pDC, CPrintInfo* pInfo)
{
    CTranscriptDoc* doc = m_pPrintDoc ? m_pPrintDoc : GetDocument();
    if (doc == nullptr)
        return;
    if (m_nPrintFontID < 0)
        AddPrintFont();
    // The mapping comes first because the text metrics and the page size below are read in logical
    // units.
    OnPrepareDC(pDC, nullptr);
    CFont* old = doc->GetFont(static_cast<BYTE>(m_nPrintFontID)).Select(pDC, 0);
    TEXTMETRIC tm{};
    pDC->GetTextMetrics(&tm);
    pDC->SelectObject(old);
    // Never below 1, as it divides the page height below. A font line of 260 with the default
    // spacing of 500 gives 760.
    m_nPrintLineHeight = std::max(1, static_cast<int>(tm.tmHeight + tm.tmExternalLeading) + m_nVSpacing);
    CSize page(pDC->GetDeviceCaps(HORZRES), pDC->GetDeviceCaps(VERTRES));
    pDC->DPtoLP(&page);
    // With y running upward the converted height can come out negative.
    const int height = std::abs(page.cy);
    // One line is taken off for the page heading. A sheet 15840 high with lines of 760 gives
    // (15840 - 360) / 760 = 20, less 1 = 19 lines, so 38 strokes in two columns.
    m_nLinesPerPage = std::max(1, (height - m_nTopMargin - m_nBottomMargin) / m_nPrintLineHeight - 1);
    m_nStrokesPerPage = m_nLinesPerPage * m_nPrintColumns;
    const int strokes = CountStrokes(m_nPrintFirst - 1, m_nPrintLast - 1);
    // Rounds up, so a last page that is partly filled counts: 100 strokes at 38 a page give (100 +
    // 37) / 38 = 3.
    m_nStenoPages = (strokes + m_nStrokesPerPage - 1) / m_nStrokesPerPage;
    if (pInfo != nullptr) {
        pInfo->SetMinPage(1);
        // The maximum stays at 1 for a lesson without pages. OnPrint then finds page 1 past the
        // end, sets the stop flag and draws nothing.
        pInfo->SetMaxPage(static_cast<UINT>(std::max(1, TranscriptPages() + m_nStenoPages)));
    }
}

// Page numbers run through the transcript first and then the strokes. With 5 transcript pages and
// 3 steno pages, page 7 is steno page 2, and page 9 sets the flag that ends PrintDocument's loop.
void CTranscriptStenoView::OnPrint(CDC* pDC, CPrintInfo* pInfo)
{
    const int page = static_cast<int>(pInfo->m_nCurPage);
    const int transcriptPages = TranscriptPages();
    if (page > transcriptPages + m_nStenoPages) {
        m_bPrintStop = 1;
        return;
    }
    PrintPageHeader(pDC, pInfo);
    if (page <= transcriptPages) {
        // The lesson's own pages, printed by the frame's browser (a lesson of the print folder
        // has no views of its own).
        CTranscriptDoc* doc = m_pPrintDoc ? m_pPrintDoc : GetDocument();
        if (CTranscriptBrowserView* browser = FrameBrowser(); browser && doc)
            browser->PrintTranscriptPageOf(doc, pDC, pInfo, pDC);
        // Sets this view's mapping again after the browser has drawn on the same device context.
        OnPrepareDC(pDC, nullptr);
    } else {
        PrintStenoPage(pDC, pInfo, page - transcriptPages);
    }
}

void CTranscriptStenoView::PrintPageHeader(CDC* pDC, CPrintInfo* pInfo)
{
    CTranscriptDoc* doc = m_pPrintDoc ? m_pPrintDoc : GetDocument();
    if (doc == nullptr)
        return;
    CFont* old = doc->GetFont(static_cast<BYTE>(m_nPrintFontID)).Select(pDC, 0);
    const UINT align = pDC->SetTextAlign(TA_CENTER | TA_TOP);
    const int width = std::abs(pInfo->m_rectDraw.Width());
    if (m_bPrintLessonName) {
        // Centred on the left half; a name wider than that half starts at the sheet's edge.
        const CString name = doc->GetPathNameShortNoExt();
        const int half = static_cast<int>(pDC->GetTextExtent(name).cx) / 2;
        // On a width of 12240 the centre is 3060. A name 7000 wide has a half of 3500, so its
        // centre moves to 3500 and its left end to 0.
        pDC->TextOut(std::max(width / 4, half), -m_nTopMargin, name);
    }
    if (m_bPrintPageNumber) {
        CString text;
        text.Format("Page %d", static_cast<int>(pInfo->m_nCurPage));
        pDC->TextOut(width * 3 / 4, -m_nTopMargin, text);
    }
    // PrintStenoPage places each key by its left edge, so the centred alignment must not outlast
    // the heading.
    pDC->SetTextAlign(align);
    pDC->SelectObject(old);
}

CString CTranscriptStenoView::GetPrintStrokeText(int i)
{
    // During a folder job PrintLessons has put the lesson in place of the view's document, so this
    // reads the lesson being printed. An index past the end of the track gives an empty text.
    CTranscriptDoc* doc = GetDocument();
    if (doc == nullptr)
        return CString();
    if (ShowsRawTrack())
        return i < doc->GetNumRawStrokes() ? doc->GetRawStroke(i).GetStrSpaced(m_nStenoLayout) : CString();
    return i < doc->GetNumStrokes() ? doc->GetStroke(i).GetStrSpaced(m_nStenoLayout) : CString();
}

void CTranscriptStenoView::PrintStenoPage(CDC* pDC, CPrintInfo* pInfo, int nPage)
{
    CTranscriptDoc* doc = m_pPrintDoc ? m_pPrintDoc : GetDocument();
    if (doc == nullptr)
        return;
    CFont* old = doc->GetFont(static_cast<BYTE>(m_nPrintFontID)).Select(pDC, 0);
    const int charWidth = std::max(1, GetKeyCharWidth(pDC));
    const int pageWidth = std::abs(pInfo->m_rectDraw.Width());
    const int columnWidth = (pageWidth - kPrintColumnLeft) / 2;
    const int count = GetStrokeCount();
    // The range's 1-based end becomes a 0-based index, held within the track in case the range
    // reaches past it.
    const int last = std::min(m_nPrintLast, count) - 1;
    // Each page starts at its own first stroke, so a page range that does not begin at the
    // first steno page prints the strokes of the pages asked for.
    int i = OffsetStroke(0, m_nPrintFirst + (nPage - 1) * m_nStrokesPerPage - 1);
    const int top = -m_nTopMargin - m_nPrintLineHeight;
    for (int column = 0; column < m_nPrintColumns; ++column) {
        const int x = kPrintColumnLeft + column * columnWidth;
        int y = top;
        int printed = 0;
        // The index is not reset between columns, so the second column carries on where the first
        // one stopped.
        for (; printed < m_nLinesPerPage && i <= last; ++i) {
            // A hidden stroke is passed over without using a line, so the page still fills up with
            // visible ones.
            if (!IsStrokeVisible(i))
                continue;
            const CString text = GetPrintStrokeText(i);
            // Keys are set one by one at fixed steps, so they line up under each other in a
            // proportional font. A space draws nothing but still holds its key's place.
            for (int k = 0; k < text.GetLength(); ++k)
                if (text[k] != ' ')
                    pDC->TextOut(x + 5 + k * charWidth, y, text.Mid(k, 1));
            y -= m_nPrintLineHeight;
            ++printed;
        }
        // The rule between the columns is drawn after the last one and is as long as that column's
        // strokes. A page whose strokes all fit in the first column gets none.
        if (column == m_nPrintColumns - 1 && printed > 0) {
            CPen pen(PS_SOLID, kPrintRuleWidth, RGB(0, 0, 0));
            CPen* oldPen = pDC->SelectObject(&pen);
            pDC->MoveTo(columnWidth, y);
            pDC->LineTo(columnWidth, top);
            pDC->SelectObject(oldPen);
        }
    }
    m_nNextPrintStroke = i > last ? 0 : i;
    pDC->SelectObject(old);
}

void CTranscriptStenoView::ShowPrintStatus(const CString& strTitle)
{
    if (m_printStatusDlg.GetSafeHwnd() == nullptr) {
        if (!m_printStatusDlg.Create(IDD_PRINT_STATUS, this))
            return;
        // Gives the window the flag that the print loops test, which is how Cancel reaches them.
        m_printStatusDlg.SetOwner(&m_bPrintCancel);
    }
    m_printStatusDlg.SetStatus(strTitle);
    m_printStatusDlg.SetCount("");
    m_printStatusDlg.ShowWindow(SW_SHOW);
    // Disabling the main window disables the windows it holds, this one too when it was made by
    // an earlier print; it alone takes input (Cancel) while the job runs.
    m_printStatusDlg.EnableWindow(TRUE);
    m_printStatusDlg.UpdateWindow();
}

void CTranscriptStenoView::ShowPrintStatusPage(UINT nPage)
{
    if (m_printStatusDlg.GetSafeHwnd() == nullptr)
        return;
    CString format;
    format.LoadString(AFX_IDS_PRINTPAGENUM);
    CString text;
    text.Format(format.IsEmpty() ? CString("Page %u") : format, nPage);
    m_printStatusDlg.SetCount(text);
    m_printStatusDlg.UpdateWindow();
}

void CTranscriptStenoView::PumpBetweenPages()
{
    QApplication::processEvents(QEventLoop::AllEvents);
    if (CWinApp* app = AfxGetApp()) {
        LONG idle = 0;
        // Runs idle work until the application reports that none is left.
        while (app->OnIdle(idle++)) {
        }
    }
}

BOOL CTranscriptStenoView::PrintDocument(CDC* pDC, CPrintInfo* pInfo)
{
    CalcPrintPages(pDC, pInfo);
    ShowPrintStatus(m_pPrintDoc->GetTitle());
    const UINT from = std::max(1u, pInfo->GetFromPage());
    // The range is cut to this document's own last page: pages 2 to 10 of a lesson with 6 pages
    // print as 2 to 6.
    const UINT to = std::min(pInfo->GetToPage(), pInfo->GetMaxPage());
    const UINT copies = pInfo->m_bDirect ? 1 : static_cast<UINT>(std::max(1, pInfo->m_pPD->GetCopies()));
    const BOOL collate = pInfo->m_pPD->PrintCollate();
    // Collated copies repeat the whole run, others repeat each page. Two pages in three copies
    // come out as 1 2 1 2 1 2 or as 1 1 1 2 2 2.
    const UINT passes = collate ? copies : 1;
    const UINT repeats = collate ? 1 : copies;
    // The stop flag ends one document and is cleared for the next. The cancel flag is left alone
    // here, so Cancel ends the whole folder job.
    m_bPrintStop = 0;
    for (UINT pass = 0; pass < passes; ++pass) {
        for (UINT page = from; page <= to; ++page) {
            // A cancelled job counts as a success: DoPrint ends it normally, without the failure
            // message, and pages already sent are kept.
            if (m_bPrintStop || m_bPrintCancel)
                return TRUE;
            pInfo->m_nCurPage = page;
            ShowPrintStatusPage(page);
            for (UINT copy = 0; copy < repeats; ++copy) {
                pInfo->m_rectDraw.SetRect(0, 0, pDC->GetDeviceCaps(HORZRES), pDC->GetDeviceCaps(VERTRES));
                OnPrepareDC(pDC, nullptr);
                pDC->DPtoLP(&pInfo->m_rectDraw);
                if (pDC->StartPage() < 0)
                    return FALSE;
                // StartPage may reset the device context's attributes, so the mapping is set again
                // before drawing.
                OnPrepareDC(pDC, nullptr);
                OnPrint(pDC, pInfo);
                if (pDC->EndPage() < 0)
                    return FALSE;
            }
            // Cancel is seen here, once the page and its repeated copies are done.
            PumpBetweenPages();
        }
    }
    return TRUE;
}

BOOL CTranscriptStenoView::PrintLessons(CDC* pDC, CPrintInfo* pInfo)
{
    if (m_lessonsToPrint.GetSize() == 0) {
        m_pPrintDoc = GetDocument();
        return PrintDocument(pDC, pInfo);
    }
    CDocument* own = m_pDocument;
    BOOL ok = TRUE;
    for (INT_PTR n = 0; n < m_lessonsToPrint.GetSize() && ok && !m_bPrintCancel; ++n) {
        const CString path = m_strPrintFolder + "\\" + m_lessonsToPrint[n];
        auto lesson = std::make_unique<CCorvanaDoc>();
        // A lesson that cannot be opened is skipped and the job goes on with the next one.
        if (!lesson->OpenCorvanaStorage(path))
            continue;
        lesson->SetPathName(path, FALSE);
        // In the pages it prints on, as the browser lays out the lesson it shows.
        if (CTranscriptBrowserView* browser = FrameBrowser())
            browser->FitPagesToPrintedRows(lesson.get());
        // The lesson stands in as the view's document, because the range, the stroke count and the
        // stroke texts are read through GetDocument(). This must come before GetPrintFirst and
        // GetPrintLast.
        m_pDocument = lesson.get();
        m_pPrintDoc = lesson.get();
        m_nPrintFirst = GetPrintFirst();
        m_nPrintLast = GetPrintLast();
        m_nNextPrintStroke = 0;
        AddPrintFont();
        ok = PrintDocument(pDC, pInfo);
        // The view gets its own document back before the lesson is destroyed at the end of this
        // turn, so no pointer to it is left behind.
        m_pDocument = own;
        m_pPrintDoc = nullptr;
    }
    m_pDocument = own;
    m_pPrintDoc = GetDocument();
    m_strPrintFolder.Empty();
    m_lessonsToPrint.RemoveAll();
    return ok;
}

// Runs one print job: prepare the printer, ask for an output file if one is needed, start the job,
// print the lesson or the folder's lessons, then end or abort it. The callers must have set the
// lesson list, the range and the font.
void CTranscriptStenoView::DoPrint(BOOL)
{
    CWaitCursor wait;
    m_pPrintDoc = GetDocument();
    CPrintInfo info;
    info.m_bDirect = m_nCurrentCommand == ID_FILE_PRINT_DIRECT;
    if (!AfxPrepareCommandLinePrinter(m_nCurrentCommand, &info) || !OnPreparePrinting(&info) ||
        info.m_pPD->m_pd.hDC == nullptr) {
        m_strPrintFolder.Empty();
        m_lessonsToPrint.RemoveAll();
        return;
    }
    CPrintDialog* pd = info.m_pPD;

    // A printer that writes files asks for its file now when nothing named it.
    CString strOutput;
    const bool bFileDevice = AfxIsPdfPrinter(pd->m_pd.devMode.strName) != FALSE;
    if (((pd->m_pd.Flags & PD_PRINTTOFILE) || bFileDevice) && pd->m_pd.devMode.strOutput.IsEmpty()) {
        CFileDialogRequest request;
        request.bOpen = FALSE;
        request.strTitle.LoadString(AFX_IDS_PRINTTOFILE);
        request.strFilter.LoadString(AFX_IDS_PRINTFILTER);
        request.strDefExt = "pdf";
        request.dwFlags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
        request.strFileName = GetDocument() ? GetDocument()->GetTitle() + ".pdf" : CString("Lesson.pdf");
        CFileDialogResult result;
        if (!AfxGetUI()->FileDialog(request, result) || result.paths.empty()) {
            m_lessonsToPrint.RemoveAll();
            m_strPrintFolder.Empty();
            return;
        }
        strOutput = result.paths.front();
    }

    CString title = GetDocument() ? GetDocument()->GetTitle() : CString("Lesson");
    if (title.GetLength() > 31)
        title = title.Left(31);
    DOCINFO docInfo;
    docInfo.lpszDocName = title;
    // A null output leaves the destination to the printer and its settings. The structure holds
    // plain pointers, so title and strOutput must live until StartDoc has returned.
    docInfo.lpszOutput = strOutput.IsEmpty() ? nullptr : strOutput.GetString();

    CDC dcPrint;
    // The handle is only borrowed: Detach on both ways out below keeps dcPrint's destructor from
    // deleting it.
    dcPrint.Attach(pd->m_pd.hDC);
    dcPrint.SetPrinting(TRUE);
    OnBeginPrinting(&dcPrint, &info);
    // Only the status window takes input until the job ends: the view's document may be a
    // lesson of the print folder meanwhile.
    CAfxPrintingDisablesMainWindow disabled;
    CRefuseCloseWhilePrinting refuseClose;
    if (dcPrint.StartDoc(&docInfo) == SP_ERROR) {
        // The main window takes input again before the message box appears. Enabling it by hand is
        // needed because the guard would otherwise last until the function returns.
        disabled.Enable();
        OnEndPrinting(&dcPrint, &info);
        AfxMessageBox(PrintFailureText(), MB_OK | MB_ICONEXCLAMATION);
        dcPrint.Detach();
        m_lessonsToPrint.RemoveAll();
        m_strPrintFolder.Empty();
        return;
    }
    const BOOL ok = PrintLessons(&dcPrint, &info);
    BOOL failed = !ok;
    if (ok) {
        if (dcPrint.EndDoc() < 0)
            failed = TRUE;
    } else {
        // A page that failed abandons the job instead of closing it as complete.
        dcPrint.AbortDoc();
    }
    OnEndPrinting(&dcPrint, &info);
    // Hidden rather than destroyed, so the next job can use the same window again.
    if (m_printStatusDlg.GetSafeHwnd())
        m_printStatusDlg.ShowWindow(SW_HIDE);
    disabled.Enable();
    if (failed)
        AfxMessageBox(PrintFailureText(), MB_OK | MB_ICONEXCLAMATION);
    dcPrint.Detach();
    // With no print document set, the printing helpers fall back to the view's own document.
    m_pPrintDoc = nullptr;
}
