// The transcript view's print loop into a real PDF printer: page lists, copies, duplex halves,
// the multi-up page array, the job name, print preview's first sheet and the printed text.
#include "TranscriptView.h"
#include "TessPrintDlg.h"
#include "testing/SampleTranscriptView.h"

#include "afx/profile.h"
#include "storage/TranscriptIndexer.h"
#include "tess_test.h"
#include "ui/controls.h"
#include "tess_pdf_printer.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// 300 dpi Letter that writes PDF, a quarter inch it cannot print on.
using tesstest::PdfPrinter;

// Records every transcript and context page it is asked to print, and prints each transcript
// page's lines.
class CRecordingPrintView : public CSampleTranscriptView
{
public:
    using CSampleTranscriptView::CSampleTranscriptView;
    std::vector<int> pages;
    std::vector<int> contextPages;
    void PrintTranscriptPage(CDC* pDC, CPrintInfo* pInfo, CDC* pAttribDC) override
    {
        pages.push_back(static_cast<int>(pInfo->m_nCurPage));
        CSampleTranscriptView::PrintTranscriptPage(pDC, pInfo, pAttribDC);
    }
    void PrintContextPage(CDC*, CPrintInfo* pInfo, CDC*) override
    {
        contextPages.push_back(static_cast<int>(pInfo->m_nCurPage));
    }
};

std::string PdfText(const std::string& pdf, int page = 0)
{
    std::vector<std::string> argv = {"pdftotext", "-q", "-layout"};
    if (page > 0)
    {
        argv.insert(argv.end(), {"-f", std::to_string(page), "-l", std::to_string(page)});
    }
    argv.insert(argv.end(), {pdf, "-"});
    std::string out;
    tesstest::Run(argv, &out);
    return out;
}

int PdfPageCount(const std::string& pdf)
{
    std::string out;
    if (tesstest::Run({"pdfinfo", pdf}, &out) != 0)
        return 0;
    const size_t at = out.find("Pages:");
    return at == std::string::npos ? 0 : std::atoi(out.c_str() + at + 6);
}

std::string PdfTitle(const std::string& pdf)
{
    std::string out;
    tesstest::Run({"pdfinfo", pdf}, &out);
    const size_t at = out.find("Title:");
    if (at == std::string::npos)
        return "";
    size_t from = out.find_first_not_of(' ', at + 6);
    return out.substr(from, out.find('\n', from) - from);
}

CPrintDialogRequest PagesAnswer(const char* text, WORD nCopies = 1, bool bCollate = true)
{
    CPrintDialogRequest a;
    a.dwFlags = PD_PAGENUMS | (bCollate ? PD_COLLATE : 0);
    a.strPageRanges = text;
    a.nCopies = nCopies;
    return a;
}

// Answers the duplex question that the next job asks with the button of nMode, and keeps the
// button it showed chosen.
void AnswerDuplex(int nMode, int* pShown)
{
    QTimer::singleShot(0, [nMode, pShown]() {
        CDialog* d = CDialog::GetRunningModal();
        ASSERT_NE(d, nullptr);
        const int ids[] = {IDC_TESS_DUPLEX_NONE, IDC_TESS_DUPLEX_FRONTS, IDC_TESS_DUPLEX_BACKS};
        for (int i = 0; i < 3; ++i)
        {
            auto* b = dynamic_cast<CButton*>(d->GetDlgItem(ids[i]));
            ASSERT_NE(b, nullptr);
            if (b->GetCheck())
                *pShown = i;
            b->SetCheck(i == nMode);
        }
        d->OnOK();
    });
}

struct PrintLoop : ::testing::Test
{
    std::filesystem::path dir = tesstest::NewDir("printloop");
    std::string pdf = (dir / "job.pdf").string();
    PdfPrinter printer;
    CScriptedUI ui;
    CUIScope uiScope{&ui};
    CSampleTranscriptDoc doc{10, -1};
    CRecordingPrintView view{&doc};

    void SetUp() override
    {
        AfxGetAppProfile()->SetAppName("Pageloom Tests");
        AfxGetAppProfile()->SetRegistryKey("Veltrane");
        AfxGetAppProfile()->WriteProfileInt("GeneralOptions", "AllowDuplexPrinting", 0);
        printer.strOutput = pdf.c_str();
        AfxSetPrinterSource(&printer);
        doc.SetTitle("Deposition of M. Quade");
        // Every sheet carries the watermark, so a sheet without content still shows in the PDF.
        view.m_bPrintWatermark = 1;
        view.m_strWatermarkText = "SHEET";
        view.m_nWatermarkOrientation = 1;  // level text, which pdftotext reads
        view.m_pIndexer->SetDocument(&doc);
    }
    void TearDown() override
    {
        AfxGetAppProfile()->WriteProfileInt("GeneralOptions", "AllowDuplexPrinting", 0);
        AfxSetPrinterSource(nullptr);
    }
    void Print(int nKind, const CPrintDialogRequest& answer)
    {
        std::filesystem::remove(pdf);
        view.pages.clear();
        view.m_nPrintKind = nKind;
        ui.QueuePrint(answer);
        view.OnFilePrint();
    }
};

}  // namespace

TEST_F(PrintLoop, PageListsCopiesAndCollation)
{
    struct Case
    {
        const char* text;
        WORD copies;
        bool collate;
        std::vector<int> want;
    } cases[] = {
        {"2-4,7", 1, true, {2, 3, 4, 7}},
        {"3", 1, true, {3}},
        {"5-3,6", 1, true, {6}},                   // a descending range prints nothing
        {"9,2,3", 1, true, {9, 2, 3}},             // a later range below the first one's start
        {"9-40", 1, true, {9, 10}},                // cut to the document
        {"1-2", 3, false, {1, 1, 1, 2, 2, 2}},     // not collated: each page in a row
        {"1-2,5", 2, true, {1, 2, 1, 2, 5, 5}},    // collated: a whole pass per copy and range
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        Print(0, PagesAnswer(c.text, c.copies, c.collate));
        EXPECT_EQ(view.pages, c.want);
        EXPECT_EQ(PdfPageCount(pdf), static_cast<int>(c.want.size()));
    }
    EXPECT_TRUE(ui.Messages().empty());
    // The dialog opened on all pages with Collate ticked.
    ASSERT_FALSE(ui.PrintRequests().empty());
    const CPrintDialogRequest shown = ui.PrintRequests()[0];
    EXPECT_TRUE(shown.dwFlags & PD_COLLATE);
    EXPECT_TRUE(shown.dwFlags & PD_PAGENUMS);
    EXPECT_EQ(shown.nMaxPage, 10);
}

TEST_F(PrintLoop, AllPagesGiveTheTranscriptsTextAndTheJobName)
{
    doc.SetTitle("A deposition title forty characters long");
    CPrintDialogRequest all;
    all.dwFlags = PD_ALLPAGES | PD_COLLATE;
    Print(0, all);
    EXPECT_EQ(view.pages, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(PdfPageCount(pdf), 10);
    const std::string first = PdfText(pdf, 1);
    EXPECT_NE(first.find("Would you state your name for the record, please?"), std::string::npos) << first;
    EXPECT_NE(first.find("Marta Ellison Quade."), std::string::npos);
    EXPECT_NE(first.find("SHEET"), std::string::npos);
    EXPECT_EQ(PdfTitle(pdf), "A deposition title forty charac");

    // One page (kind 4) prints one sheet of page 1; a list that starts past page 1 stops at
    // once, as the job's length is unknown.
    Print(4, all);
    EXPECT_EQ(view.pages, (std::vector<int>{1}));
    EXPECT_EQ(PdfPageCount(pdf), 1);
    Print(4, PagesAnswer("3"));
    EXPECT_TRUE(view.pages.empty());
    // Context pages (kind 7) are the derived view's: its OnPreparePrinting prepares the printer.
    Print(7, PagesAnswer("1"));
    EXPECT_TRUE(view.pages.empty());
    EXPECT_TRUE(view.contextPages.empty());
    EXPECT_FALSE(ui.Messages().empty());  // no printer context: the job cannot start
}

TEST_F(PrintLoop, DuplexHalvesAndTheNextQuestion)
{
    AfxGetAppProfile()->WriteProfileInt("GeneralOptions", "AllowDuplexPrinting", 1);
    int shown = -1;
    AnswerDuplex(1, &shown);
    Print(0, PagesAnswer("1-5"));
    EXPECT_EQ(shown, 0);  // "&None" first
    EXPECT_EQ(view.pages, (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(view.m_nDuplexMode, 1);

    // After the fronts the question proposes the backs; they stop before passing the range's
    // last page (page 6 was not asked for).
    AnswerDuplex(2, &shown);
    Print(0, PagesAnswer("1-5"));
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(view.pages, (std::vector<int>{2, 4}));

    // Closing the question prints nothing.
    QTimer::singleShot(0, []() { CDialog::GetRunningModal()->OnCancel(); });
    Print(0, PagesAnswer("1-5"));
    EXPECT_TRUE(view.pages.empty());
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

TEST_F(PrintLoop, MultiUpSheetsFromTheLogicalPageArray)
{
    struct Case
    {
        int kind;
        const char* text;
        WORD copies;
        bool collate;
        std::vector<int> logical;
        int sheets;
    } cases[] = {
        {1, "9,2", 1, true, {9, 2}, 1},
        {1, "1-6", 1, true, {1, 2, 3, 4, 5, 6}, 2},
        {1, "1-6", 3, false, {1, 2, 3, 4, 5, 6}, 6},  // kind 1 uncollated: whole passes
        {1, "2,2", 1, true, {2, 2}, 1},               // a page named twice is there twice
        {3, "1-5", 1, true, {1, 2, 3, 4, 5}, 3},
        {5, "4-1,7,1-4000000000", 1, true, {7, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 6},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " " << c.text);
        Print(c.kind, PagesAnswer(c.text, c.copies, c.collate));
        std::vector<int> logical(view.m_arrLogicalPages.GetData(),
                                 view.m_arrLogicalPages.GetData() + view.m_arrLogicalPages.GetSize());
        EXPECT_EQ(logical, c.logical);
        EXPECT_EQ(PdfPageCount(pdf), c.sheets);
        EXPECT_TRUE(view.pages.empty());
    }
}

TEST_F(PrintLoop, PreviewOpensOnTheSheetOfTheCaret)
{
    struct Case
    {
        int kind;
        int caretPage;  // 0-based
        UINT want;
    } cases[] = {{0, 5, 6}, {1, 5, 2}, {1, 3, 1}, {3, 5, 3}, {5, 0, 1}, {8, 5, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "kind " << c.kind);
        view.m_nPrintKind = c.kind;
        view.m_posCaret = CDocPosition(c.caretPage, 0, 0);
        CPrintInfo info;
        info.m_bPreview = TRUE;
        ASSERT_TRUE(view.OnPreparePrinting(&info));
        EXPECT_EQ(info.m_nCurPage, c.want);
        EXPECT_EQ(view.m_arrLogicalPages.GetSize(), 0);  // the preview takes pages as they are
        EXPECT_EQ(view.m_nDuplexMode, 0);
    }
    EXPECT_TRUE(ui.PrintRequests().empty());
}

TEST_F(PrintLoop, ParseRangeAppendsInTextOrder)
{
    struct Case
    {
        const char* text;
        std::vector<std::pair<int, int>> want;
    } cases[] = {
        {"2-4,7", {{2, 4}, {7, 7}}},
        {"5-3", {{5, 3}}},
        {",3-4,9", {{3, 4}}},  // a leading comma makes the rest one piece
        {"", {}},
    };
    view.m_nPrintKind = 0;
    for (const Case& c : cases)
    {
        CPageRangeArray ranges;
        ranges.Add(tagPAGERANGE{1, 1});
        CPrintInfo info;
        view.ParseRange(c.text, &ranges, &info);
        std::vector<std::pair<int, int>> got;
        for (INT_PTR i = 1; i < ranges.GetSize(); ++i)
            got.emplace_back(ranges[i].nFirstPage, ranges[i].nLastPage);
        EXPECT_EQ(got, c.want) << c.text;
    }
}

namespace {

// The test printer, and one more by name that writes its own file.
struct NamedPrinters : PdfPrinter
{
    CString strOfficeOutput;
    BOOL GetPrinter(const CString& strName, AFX_PRINTER_DEFAULTS& out) override
    {
        if (strName != "Office Laser")
            return PdfPrinter::GetPrinter(strName, out);
        GetDefaults(out);
        out.strName = strName;
        out.strOutput = strOfficeOutput;
        return TRUE;
    }
};

// A view whose direct print command runs the transcript print loop.
class CDirectPrintView : public CRecordingPrintView
{
public:
    using CRecordingPrintView::CRecordingPrintView;
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CDirectPrintView, CRecordingPrintView)
    ON_COMMAND(ID_FILE_PRINT_DIRECT, &CTranscriptView::OnFilePrint)
END_MESSAGE_MAP()

}  // namespace

TEST_F(PrintLoop, PrintToANamedPrinterFromTheCommandLine)
{
    const std::string office = (dir / "office.pdf").string();
    NamedPrinters printers;
    printers.strOutput = pdf.c_str();
    printers.strOfficeOutput = office.c_str();
    CPrinterSourceScope scope(&printers);
    CWinApp app;
    CDirectPrintView direct(&doc);
    direct.m_nPrintKind = 0;

    // The named printer prints every page, without the dialog.
    CCommandLineInfo toOffice;
    AfxParseCommandLine(toOffice, {"/pt", "lesson.cvx", "Office Laser", "driver", "port"});
    app.m_pCmdInfo = &toOffice;
    ASSERT_TRUE(direct.OnCmdMsg(ID_FILE_PRINT_DIRECT, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(direct.pages, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(PdfPageCount(office), 10);
    EXPECT_FALSE(std::filesystem::exists(pdf));
    EXPECT_TRUE(ui.PrintRequests().empty());
    EXPECT_TRUE(ui.Messages().empty()) << ui.LastMessage().GetString();

    // A printer nobody has: the message, and nothing printed anywhere.
    std::filesystem::remove(office);
    direct.pages.clear();
    CCommandLineInfo toNowhere;
    AfxParseCommandLine(toNowhere, {"/pt", "lesson.cvx", "Nowhere"});
    app.m_pCmdInfo = &toNowhere;
    ASSERT_TRUE(direct.OnCmdMsg(ID_FILE_PRINT_DIRECT, CN_COMMAND, nullptr, nullptr));
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.LastMessage(), CString("Could not start print job.\nThere is no printer named \"Nowhere\"."));
    EXPECT_TRUE(direct.pages.empty());
    EXPECT_FALSE(std::filesystem::exists(office));
    EXPECT_FALSE(std::filesystem::exists(pdf));

    // The print command itself still asks, and prints on the printer chosen there.
    ui.QueuePrint(PagesAnswer("2"));
    direct.OnFilePrint();
    EXPECT_EQ(direct.pages, (std::vector<int>{2}));
    EXPECT_EQ(PdfPageCount(pdf), 1);
    EXPECT_EQ(ui.PrintRequests().size(), 1u);
    app.m_pCmdInfo = nullptr;
}
