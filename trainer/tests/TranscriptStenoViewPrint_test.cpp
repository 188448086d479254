// Printing the steno tape from the File menu: the lesson's pages and then its strokes in two
// columns, read back from the PDF; a folder of lessons in one job; an empty folder.
#include "wren_fixture.h"

#include "steno_tape_fixture.h"

#include "WrenfieldRes.h"
#include "storage/CorvanaDoc.h"
#include "ui/preview.h"
#include "ui/printer.h"
#include "tess_pdf_printer.h"
#include "tess_pdf_text.h"

#include <QAbstractButton>
#include <QTimer>

#include <cstdio>
#include <filesystem>

using namespace wren;

namespace {

// A printer that writes PDF: 300 dpi Letter with a quarter inch it cannot print on.
using tesstest::PdfPrinter;

// pdftotext's text of every page, in drawing order.
std::vector<std::string> PdfPages(const std::string& pdf) { return tesstest::PdfPageTexts(pdf); }

std::string NoBlanks(const std::string& s)
{
    std::string out;
    for (char c : s)
        if (!std::isspace(static_cast<unsigned char>(c)))
            out += c;
    return out;
}

std::string Words(int n)
{
    const char* words[] = {"the", "cat", "sat", "on", "a", "mat", "and", "then", "ran", "home"};
    std::string text;
    for (int i = 0; i < n; ++i)
        text += std::string(i ? " " : "") + words[i % 10];
    return text + ".";
}

class TapePrintTest : public WrenTest
{
protected:
    void SetUp() override
    {
        WrenTest::SetUp();
        m_pdf = Path("tape.pdf");
        m_printer.strOutput = m_pdf.c_str();
        AfxSetPrinterSource(&m_printer);
    }
    void TearDown() override
    {
        WrenTest::TearDown();
        AfxSetPrinterSource(nullptr);
    }
    CTranscriptRawStenoView* tape() const { return frame()->GetTheoryView(); }
    // The visible strokes of the tape's track, keys only, in order.
    std::string TapeKeys(CTranscriptRawStenoView* v)
    {
        std::string keys;
        for (int i = 0; i < v->GetStrokeCount(); ++i)
            if (v->IsStrokeVisible(i))
                keys += NoBlanks(v->GetStroke(i).GetStrSpaced(0).GetString());
        return keys;
    }
    PdfPrinter m_printer;
    std::string m_pdf;
};

// What the print status window showed whenever the print let messages through, as the user saw
// it; act (when given) runs then too, as a user's click would.
class StatusWatch
{
public:
    struct Seen
    {
        std::string title, count;
        bool visible, enabled, mainEnabled;
    };
    StatusWatch(CTranscriptStenoView* view, CWnd* main, std::function<void(const Seen&, CPrintStatusDlg&)> act = {})
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this, view, main, act] {
            CPrintStatusDlg& dlg = view->GetPrintStatusDlg();
            if (dlg.GetSafeHwnd() == nullptr || !dlg.IsWindowVisible())
                return;
            CString title, count;
            dlg.GetDlgItemText(IDC_PRINT_STATUS_TEXT, title);
            dlg.GetDlgItemText(IDC_PRINT_STATUS_COUNT, count);
            Seen seen{title.GetString(), count.GetString(), true, dlg.IsWindowEnabled() != FALSE,
                      main->IsWindowEnabled() != FALSE};
            if (!m_seen.empty() && m_seen.back().title == seen.title && m_seen.back().count == seen.count)
                return;
            m_seen.push_back(seen);
            if (act)
                act(seen, dlg);
        });
        m_timer.start();
    }
    const std::vector<Seen>& seen() const { return m_seen; }

private:
    QTimer m_timer;
    std::vector<Seen> m_seen;
};

// Presses the window's Cancel button (nothing happens when the button cannot be pressed).
void ClickCancel(CPrintStatusDlg& dlg)
{
    if (CWnd* button = dlg.GetDlgItem(IDCANCEL))
        if (auto* b = qobject_cast<QAbstractButton*>(button->GetWidget()))
            b->click();
}

}  // namespace

TEST_F(TapePrintTest, LessonPagesThenStrokesInColumns)
{
    const std::string lesson = Lesson("Lesson 7.cvx", Words(90).c_str());
    ASSERT_TRUE(Start({lesson}));
    CTranscriptRawStenoView* v = tape();
    const int strokes = v->CountStrokes(0, v->GetStrokeCount() - 1);
    ASSERT_GT(strokes, 40);

    m_ui.QueuePrint(CPrintDialogRequest());
    Command(ID_FILE_PRINT_LESSON);
    const int transcriptPages = doc()->GetNumPages();
    const int perPage = v->GetStrokesPerPage();
    ASSERT_GT(perPage, 0);
    const int stenoPages = (strokes + perPage - 1) / perPage;
    EXPECT_EQ(v->GetStenoPageCount(), stenoPages);
    EXPECT_GE(stenoPages, 2);

    const auto pages = PdfPages(m_pdf);
    ASSERT_EQ(static_cast<int>(pages.size()), transcriptPages + stenoPages);
    std::string printed;
    for (int p = 0; p < static_cast<int>(pages.size()); ++p) {
        std::string text = NoBlanks(pages[p]);
        // Every page is headed by the lesson's name and its number.
        const std::string header = "Lesson7Page" + std::to_string(p + 1);
        ASSERT_EQ(text.rfind(header, 0), 0u) << p << ": " << text.substr(0, 40);
        if (p >= transcriptPages)
            printed += text.substr(header.size());
    }
    // The strokes, one after another, each key in its column (read back without the blanks).
    EXPECT_EQ(printed, TapeKeys(v));
}

TEST_F(TapePrintTest, FolderOfLessonsInOneJob)
{
    const std::string folder = Path("course");
    std::filesystem::create_directories(folder);
    std::vector<std::pair<std::string, int>> lessons = {{"Lesson 10.cvx", 70}, {"Lesson 9.cvx", 20}};
    for (const auto& [name, words] : lessons)
        ASSERT_TRUE(WriteSampleLesson(CString((folder + "/" + name).c_str()), {CString(Words(words).c_str())}));
    {
        FILE* f = std::fopen((folder + "/notes.txt").c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
    ASSERT_TRUE(Start({Lesson("Open.cvx")}));
    CTranscriptRawStenoView* v = tape();

    m_ui.QueueFolder(CString(folder.c_str()));
    m_ui.QueuePrint(CPrintDialogRequest());
    Command(ID_FILE_PRINT_LESSONS_IN_FOLDER);
    const auto pages = PdfPages(m_pdf);

    // Lesson 9 first (series order), each with its pages and its strokes.
    int expected = 0;
    std::vector<std::string> firstHeaders;
    for (const char* name : {"Lesson 9.cvx", "Lesson 10.cvx"}) {
        CCorvanaDoc lesson;
        lesson.m_bAutoDelete = FALSE;
        ASSERT_TRUE(lesson.OpenCorvanaStorage(CString((folder + "/" + name).c_str())));
        int visible = 0;
        for (int i = 0; i < lesson.GetNumRawStrokes(); ++i)
            if (v->StateVisible(lesson.GetRawStenoState(i)))
                ++visible;
        expected += lesson.GetNumPages() + (visible + v->GetStrokesPerPage() - 1) / v->GetStrokesPerPage();
    }
    ASSERT_EQ(static_cast<int>(pages.size()), expected);
    EXPECT_EQ(NoBlanks(pages.front()).rfind("Lesson9Page1", 0), 0u);
    EXPECT_EQ(NoBlanks(pages.back()).rfind("Lesson10Page", 0), 0u);
    EXPECT_TRUE(v->GetLessonsToPrint().IsEmpty());
    // The view's own lesson is back.
    EXPECT_EQ(v->GetDocument(), doc());
}

TEST_F(TapePrintTest, EmptyFolderPrintsNothing)
{
    const std::string folder = Path("empty");
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(Start({Lesson("Open.cvx")}));
    m_ui.QueueFolder(CString(folder.c_str()));
    Command(ID_FILE_PRINT_LESSONS_IN_FOLDER);
    EXPECT_EQ(m_ui.LastMessage(), "No lessons to print in the selected folder.");
    EXPECT_TRUE(m_ui.PrintRequests().empty());
    EXPECT_FALSE(std::filesystem::exists(m_pdf));
    // Cancelling the folder choice ends the command without a word.
    m_ui.Clear();
    Command(ID_FILE_PRINT_LESSONS_IN_FOLDER);
    EXPECT_TRUE(m_ui.Messages().empty());
    EXPECT_TRUE(m_ui.PrintRequests().empty());
}

TEST_F(TapePrintTest, PreviewShowsTheTapePagesAndRestoresTheViews)
{
    ASSERT_TRUE(Start({Lesson("Lesson 3.cvx", Words(60).c_str())}));
    CTranscriptRawStenoView* v = tape();
    Command(ID_FILE_PREVIEW_LESSON);
    CPreviewView* preview = CPreviewView::GetActive();
    ASSERT_NE(preview, nullptr);
    EXPECT_GE(v->GetStenoPageCount(), 1);
    preview->OnPreviewClose();
    QApplication::processEvents();
    EXPECT_EQ(CPreviewView::GetActive(), nullptr);
    // Nothing was printed.
    EXPECT_FALSE(std::filesystem::exists(m_pdf));
}

TEST_F(TapePrintTest, ThePreviewsPrintButtonPrintsTheLesson)
{
    ASSERT_TRUE(Start({Lesson("Lesson 3.cvx", Words(60).c_str())}));
    CTranscriptRawStenoView* v = tape();
    Command(ID_FILE_PREVIEW_LESSON);
    CPreviewView* preview = CPreviewView::GetActive();
    ASSERT_NE(preview, nullptr);
    m_ui.QueuePrint(CPrintDialogRequest());
    preview->OnPreviewPrint();
    QApplication::processEvents();
    EXPECT_EQ(CPreviewView::GetActive(), nullptr);
    EXPECT_EQ(static_cast<int>(PdfPages(m_pdf).size()), doc()->GetNumPages() + v->GetStenoPageCount());
}

// A tape of its own on a transcript of n strokes, printed to the PDF printer.
TEST(TapePrintEdges, OneStrokeMoreThanFullPagesTakesOneMorePage)
{
    CScriptedUI ui;
    CUIScope scope(&ui);
    const std::string dir = tesstest::NewDir("tapeprint");
    PdfPrinter printer;
    CPrinterSourceScope printerScope(&printer);
    struct Printed
    {
        int perPage = 0, transcriptPages = 0, stenoPages = 0;
        std::vector<std::string> pages;
    };
    // Odd strokes are KAT, even ones STKPW.
    auto print = [&](int strokes, const std::string& name) {
        Printed out;
        CTranscriptDoc doc;
        doc.m_bAutoDelete = FALSE;
        for (int i = 0; i < strokes; ++i)
            doc.AppendStroke(tape::Stroke(i % 2 ? "STKPW" : "KAT"), -1);
        auto* view = new CTranscriptStenoView;
        CCreateContext context;
        context.m_pCurrentDoc = &doc;
        EXPECT_TRUE(view->Create(nullptr, "Tape", 0, CRect(0, 0, 200, 200), nullptr, AFX_IDW_PANE_FIRST, &context));
        view->SetShowRawSteno(0);
        const std::string pdf = dir + "/" + name;
        printer.strOutput = pdf.c_str();
        ui.QueuePrint(CPrintDialogRequest());
        view->PrintCurrentLesson();
        out.perPage = view->GetStrokesPerPage();
        out.transcriptPages = doc.GetNumPages();
        out.stenoPages = view->GetStenoPageCount();
        view->DestroyWindow();
        QApplication::processEvents();
        for (const std::string& page : PdfPages(pdf))
            out.pages.push_back(NoBlanks(page));
        EXPECT_EQ(static_cast<int>(out.pages.size()), out.transcriptPages + out.stenoPages) << name;
        return out;
    };
    const int perPage = print(1, "one.pdf").perPage;
    ASSERT_GT(perPage, 0);
    EXPECT_EQ(print(perPage, "full.pdf").stenoPages, 1);
    const Printed plusOne = print(perPage + 1, "plus-one.pdf");
    ASSERT_EQ(plusOne.stenoPages, 2);
    ASSERT_FALSE(plusOne.pages.empty());
    // The last page holds the one stroke left, under its header.
    const std::string lastStroke = perPage % 2 ? "STKPW" : "KAT";
    EXPECT_EQ(plusOne.pages.back(), "Page" + std::to_string(plusOne.transcriptPages + 2) + lastStroke);
}

TEST_F(TapePrintTest, StatusWindowShowsTheLessonAndEachPageWhilePrinting)
{
    ASSERT_TRUE(Start({Lesson("Lesson 7.cvx", Words(90).c_str())}));
    CTranscriptRawStenoView* v = tape();
    StatusWatch watch(v, frame());
    m_ui.QueuePrint(CPrintDialogRequest());
    Command(ID_FILE_PRINT_LESSON);
    const int pages = static_cast<int>(PdfPages(m_pdf).size());
    ASSERT_GE(pages, 3);

    // One look per page: the lesson's title and the page's number; only the status window took
    // input meanwhile.
    ASSERT_EQ(static_cast<int>(watch.seen().size()), pages);
    for (int p = 0; p < pages; ++p) {
        const auto& seen = watch.seen()[p];
        EXPECT_EQ(seen.title, doc()->GetTitle().GetString());
        EXPECT_EQ(seen.count, "Page " + std::to_string(p + 1));
        EXPECT_TRUE(seen.enabled);
        EXPECT_FALSE(seen.mainEnabled);
    }
    // Afterwards the window is gone and the frame takes input again.
    EXPECT_FALSE(v->GetPrintStatusDlg().IsWindowVisible());
    EXPECT_TRUE(frame()->IsWindowEnabled());
    EXPECT_TRUE(m_ui.Messages().empty());
}

TEST_F(TapePrintTest, CancelDuringAFolderPrintEndsItAfterThatPage)
{
    const std::string folder = Path("course");
    std::filesystem::create_directories(folder);
    for (const auto& [name, words] : {std::pair{"Lesson 9.cvx", 90}, std::pair{"Lesson 10.cvx", 40}})
        ASSERT_TRUE(WriteSampleLesson(CString((folder + "/" + name).c_str()), {CString(Words(words).c_str())}));
    ASSERT_TRUE(Start({Lesson("Open.cvx", Words(90).c_str())}));
    CTranscriptRawStenoView* v = tape();
    // A first print in full leaves the status window made, as it is for every later print.
    m_ui.QueuePrint(CPrintDialogRequest());
    Command(ID_FILE_PRINT_LESSON);
    const int fullPages = static_cast<int>(PdfPages(m_pdf).size());
    ASSERT_GT(fullPages, 2);
    ASSERT_NE(v->GetPrintStatusDlg().GetSafeHwnd(), nullptr);
    std::filesystem::remove(m_pdf);

    bool clicked = false;
    StatusWatch watch(v, frame(), [&clicked](const StatusWatch::Seen& seen, CPrintStatusDlg& dlg) {
        if (seen.count == "Page 2" && !clicked) {
            clicked = true;
            ClickCancel(dlg);
        }
    });
    m_ui.QueueFolder(CString(folder.c_str()));
    m_ui.QueuePrint(CPrintDialogRequest());
    Command(ID_FILE_PRINT_LESSONS_IN_FOLDER);

    // The page under way was finished, nothing after it was printed, and the file is whole.
    const auto pages = PdfPages(m_pdf);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(NoBlanks(pages[0]).rfind("Lesson9Page1", 0), 0u);
    EXPECT_EQ(NoBlanks(pages[1]).rfind("Lesson9Page2", 0), 0u);
    ASSERT_EQ(watch.seen().size(), 2u);
    EXPECT_EQ(watch.seen()[0].title, "Lesson 9.cvx");
    // The job ended cleanly: no failure reported, the window gone, the frame enabled, and the
    // view back on its own lesson.
    EXPECT_TRUE(m_ui.Messages().empty());
    EXPECT_FALSE(v->GetPrintStatusDlg().IsWindowVisible());
    EXPECT_TRUE(frame()->IsWindowEnabled());
    EXPECT_EQ(v->GetDocument(), doc());
    EXPECT_TRUE(v->GetLessonsToPrint().IsEmpty());

    // The next print is not cut short by the earlier Cancel.
    ASSERT_TRUE(clicked);
    std::filesystem::remove(m_pdf);
    m_ui.QueuePrint(CPrintDialogRequest());
    Command(ID_FILE_PRINT_LESSON);
    EXPECT_EQ(static_cast<int>(PdfPages(m_pdf).size()), fullPages);
}

TEST_F(TapePrintTest, TheFrameIsNotClosedUnderARunningPrint)
{
    ASSERT_TRUE(Start({Lesson("Lesson 7.cvx", Words(90).c_str())}));
    CTranscriptRawStenoView* v = tape();
    QWidget* window = frame()->GetWidget();
    int closes = 0;
    StatusWatch watch(v, frame(), [&](const StatusWatch::Seen&, CPrintStatusDlg&) {
        if (closes++ == 0)
            window->close();  // the window's close box, pressed between two pages
    });
    m_ui.QueuePrint(CPrintDialogRequest());
    Command(ID_FILE_PRINT_LESSON);
    ASSERT_GT(closes, 0);
    ASSERT_NE(frame(), nullptr);
    EXPECT_EQ(static_cast<int>(PdfPages(m_pdf).size()), doc()->GetNumPages() + v->GetStenoPageCount());
    // Once the job has ended the close box closes the window again.
    window->close();
    QApplication::processEvents();
    EXPECT_EQ(frame(), nullptr);
}

// The shell's print verbs: "/pt <lesson> <printer> [<driver> <port>]" and "/p <lesson>" print the
// lesson and its strokes with no dialog and end the start; a printer that does not exist prints
// nothing and says so.
TEST_F(TapePrintTest, ThePrintVerbsOnTheCommandLinePrintTheLessonAndEndTheStart)
{
    const std::string lesson = Lesson("Lesson 4.cvx", Words(60).c_str());
    const struct
    {
        std::vector<std::string> args;
        const char* message;  // nullptr: printed
    } cases[] = {
        {{"/pt", lesson, "Test PDF printer", "driver", "port"}, nullptr},
        {{"/p", lesson}, nullptr},
        {{"/pt", lesson, "Nowhere"}, "Could not start print job.\nThere is no printer named \"Nowhere\"."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front() + " " + c.args.back());
        std::filesystem::remove(m_pdf);
        m_ui.Clear();
        EXPECT_FALSE(Start(c.args));
        EXPECT_EQ(m_app->m_pMainWnd, nullptr);
        EXPECT_TRUE(m_ui.PrintRequests().empty());
        if (c.message == nullptr) {
            const auto pages = PdfPages(m_pdf);
            ASSERT_GE(pages.size(), 2u);
            EXPECT_EQ(NoBlanks(pages.front()).rfind("Lesson4Page1", 0), 0u) << pages.front();
            EXPECT_EQ(NoBlanks(pages.back()).rfind("Lesson4Page" + std::to_string(pages.size()), 0), 0u);
            EXPECT_EQ(m_ui.LastMessage(), CString());
        } else {
            EXPECT_FALSE(std::filesystem::exists(m_pdf));
            EXPECT_EQ(m_ui.LastMessage(), CString(c.message));
        }
        Stop();
    }
}
