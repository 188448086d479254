#include "ui/font.h"
#include "ui/qtui.h"
#include "ui/text.h"

#include "tess_test.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Runs action on the first modal widget of type W once it is up.
template <class W>
void WhenModal(std::function<void(W*)> action)
{
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [action, poll]() {
        if (W* w = qobject_cast<W*>(QApplication::activeModalWidget())) {
            action(w);
            return;
        }
        QTimer::singleShot(5, *poll);
    };
    QTimer::singleShot(0, *poll);
}

void ClickButton(QMessageBox* box, QMessageBox::StandardButton which)
{
    QAbstractButton* b = box->button(which);
    ASSERT_NE(b, nullptr);
    b->click();
}

}  // namespace

TEST(QtUserInterface, MessageBoxButtonsIconsAndAnswers)
{
    struct Case {
        UINT type;
        QMessageBox::StandardButton click;
        int expected;
        QMessageBox::Icon icon;
        size_t buttons;
    };
    const Case cases[] = {
        {MB_OK, QMessageBox::Ok, IDOK, QMessageBox::NoIcon, 1},
        {MB_OKCANCEL | MB_ICONEXCLAMATION, QMessageBox::Cancel, IDCANCEL, QMessageBox::Warning, 2},
        {MB_YESNO | MB_ICONQUESTION, QMessageBox::No, IDNO, QMessageBox::Question, 2},
        {MB_YESNOCANCEL | MB_ICONSTOP, QMessageBox::Yes, IDYES, QMessageBox::Critical, 3},
        {MB_YESNOCANCEL | MB_ICONINFORMATION, QMessageBox::Cancel, IDCANCEL, QMessageBox::Information, 3},
    };
    CQtUserInterface ui;
    for (const Case& c : cases) {
        QString seenText;
        QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
        size_t seenButtons = 0;
        WhenModal<QMessageBox>([&](QMessageBox* box) {
            seenText = box->text();
            seenIcon = box->icon();
            seenButtons = box->buttons().size();
            ClickButton(box, c.click);
        });
        EXPECT_EQ(ui.MessageBox("Caf\xE9 \x93quoted\x94", "Title", c.type), c.expected);
        EXPECT_EQ(seenText, QString::fromUtf8("Caf\xC3\xA9 \xE2\x80\x9Cquoted\xE2\x80\x9D"));
        EXPECT_EQ(seenIcon, c.icon);
        EXPECT_EQ(seenButtons, c.buttons);
    }
}

TEST(QtUserInterface, MessageBoxDefaultButtonFollowsType)
{
    CQtUserInterface ui;
    QString defaultText;
    WhenModal<QMessageBox>([&](QMessageBox* box) {
        ASSERT_NE(box->defaultButton(), nullptr);
        defaultText = box->defaultButton()->text();
        box->defaultButton()->click();
    });
    EXPECT_EQ(ui.MessageBox("Save?", "", MB_YESNOCANCEL | MB_DEFBUTTON2), IDNO);
}

TEST(QtUserInterface, FilterTextBecomesQtNameFilters)
{
    EXPECT_EQ(AfxQtNameFilters("Dictionaries (*.dct)|*.dct|All Files (*.*)|*.*||"),
              (QStringList{"Dictionaries (*.dct)", "All Files (*)"}));
    EXPECT_EQ(AfxQtNameFilters("Steno|*.stn;*.rtf|"), (QStringList{"Steno (*.stn *.rtf)"}));
    EXPECT_TRUE(AfxQtNameFilters("").isEmpty());
}

TEST(QtUserInterface, OpenFileDialogReturnsChosenPathAndFilter)
{
    const std::string dir = tesstest::NewDir("filedlg");
    tesstest::WriteFile(dir + "/lesson.dct", "x");
    tesstest::WriteFile(dir + "/other.txt", "y");

    CQtUserInterface ui;
    CFileDialogRequest req;
    req.bOpen = TRUE;
    req.strFilter = "Text (*.txt)|*.txt|Dictionaries (*.dct)|*.dct||";
    req.strInitialDir = dir.c_str();
    req.dwFlags = OFN_FILEMUSTEXIST;
    WhenModal<QFileDialog>([&](QFileDialog* dlg) {
        dlg->selectNameFilter("Dictionaries (*.dct)");
        dlg->selectFile("lesson.dct");
        static_cast<QDialog*>(dlg)->accept();
    });
    CFileDialogResult result;
    ASSERT_TRUE(ui.FileDialog(req, result));
    ASSERT_EQ(result.paths.size(), 1u);
    EXPECT_EQ(result.paths[0], CString((dir + "/lesson.dct").c_str()));
    EXPECT_EQ(result.nFilterIndex, 2);

    WhenModal<QFileDialog>([&](QFileDialog* dlg) { dlg->reject(); });
    EXPECT_FALSE(ui.FileDialog(req, result));

    // The request's filter index is the one shown first.
    req.nFilterIndex = 2;
    QString shown;
    WhenModal<QFileDialog>([&](QFileDialog* dlg) {
        shown = dlg->selectedNameFilter();
        dlg->reject();
    });
    EXPECT_FALSE(ui.FileDialog(req, result));
    EXPECT_EQ(shown, "Dictionaries (*.dct)");
}

TEST(QtUserInterface, StatusTextAndNestedWaitCursor)
{
    CQtUserInterface ui;
    QStatusBar bar;
    ui.SetStatusBar(&bar);
    ui.SetStatusText("Ready \xB7 1");
    EXPECT_EQ(bar.currentMessage(), QString::fromUtf8("Ready \xC2\xB7 1"));
    {
        CUIScope scope(&ui);
        CWaitCursor outer;
        {
            CWaitCursor inner;
            EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
            EXPECT_EQ(ui.GetWaitDepth(), 2);
        }
        EXPECT_EQ(ui.GetWaitDepth(), 1);
    }
    EXPECT_EQ(ui.GetWaitDepth(), 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(QtUserInterface, ColourAndFolderDialogsReturnTheChoice)
{
    CQtUserInterface ui;
    COLORREF color = RGB(1, 2, 3);
    WhenModal<QColorDialog>([](QColorDialog* dlg) {
        dlg->setCurrentColor(QColor(10, 20, 30));
        dlg->accept();
    });
    ASSERT_TRUE(ui.ColorDialog(color));
    EXPECT_EQ(color, RGB(10, 20, 30));
    WhenModal<QColorDialog>([](QColorDialog* dlg) { dlg->reject(); });
    EXPECT_FALSE(ui.ColorDialog(color));
    EXPECT_EQ(color, RGB(10, 20, 30));

    const std::string dir = tesstest::NewDir("folder");
    CString path(dir.c_str());
    WhenModal<QFileDialog>([](QFileDialog* dlg) { static_cast<QDialog*>(dlg)->accept(); });
    ASSERT_TRUE(ui.FolderDialog("Pick", path));
    EXPECT_EQ(path, CString(dir.c_str()));
}

TEST(QtUserInterface, ChoiceDialogShowsTheFirstChoiceAndRefillsEntries)
{
    CQtUserInterface ui;
    CChoiceRequest request;
    request.strTitle = "Pick a recording style";
    request.strGroupLabel = "&Format:";
    request.strItemLabel = "&Attributes:";
    request.groups = {{"PCM", {"8,000 Hz, 8 Bit, Mono", "8,000 Hz, 16 Bit, Mono"}},
                      {"GSM 6.10", {"8,000 Hz, Mono", "11,025 Hz, Mono", "22,050 Hz, Mono"}}};
    int group = 1, item = 1;
    WhenModal<QDialog>([](QDialog* dlg) {
        auto* groups = dlg->findChild<QComboBox*>("ChoiceGroup");
        auto* items = dlg->findChild<QComboBox*>("ChoiceItem");
        ASSERT_TRUE(groups && items);
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Pick a recording style"));
        EXPECT_EQ(groups->currentText(), QStringLiteral("GSM 6.10"));
        EXPECT_EQ(items->currentText(), QStringLiteral("11,025 Hz, Mono"));
        groups->setCurrentIndex(0);
        EXPECT_EQ(items->count(), 2);
        items->setCurrentIndex(1);
        dlg->accept();
    });
    ASSERT_TRUE(ui.ChoiceDialog(request, group, item));
    EXPECT_EQ(group, 0);
    EXPECT_EQ(item, 1);
    WhenModal<QDialog>([](QDialog* dlg) { dlg->reject(); });
    EXPECT_FALSE(ui.ChoiceDialog(request, group, item));
    EXPECT_EQ(group, 0);
}

TEST(QtUserInterface, DialogsAskedForOnAWorkerThreadRunOnTheUserInterfaceThread)
{
    CQtUserInterface ui;
    CChoiceRequest request;
    request.groups = {{"GSM 6.10", {"8,000 Hz, Mono", "11,025 Hz, Mono"}}};
    bool onUiThread = false;
    WhenModal<QDialog>([&](QDialog* dlg) {
        onUiThread = dlg->thread() == QApplication::instance()->thread() && QThread::currentThread() == dlg->thread();
        dlg->findChild<QComboBox*>("ChoiceItem")->setCurrentIndex(1);
        dlg->accept();
    });
    std::atomic<int> answer{-1};
    int group = 0, item = 0;
    std::thread worker([&] { answer = ui.ChoiceDialog(request, group, item); });
    while (answer.load() < 0)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    EXPECT_EQ(TRUE, answer.load());
    EXPECT_TRUE(onUiThread);
    EXPECT_EQ(1, item);

    WhenModal<QMessageBox>([](QMessageBox* box) { ClickButton(box, QMessageBox::No); });
    std::atomic<int> pressed{-1};
    std::thread asker([&] { pressed = ui.MessageBox("Keep it?", "Title", MB_YESNO); });
    while (pressed.load() < 0)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    asker.join();
    EXPECT_EQ(IDNO, pressed.load());
}

TEST(QtUserInterface, PrintSetupsButtonIsOkNotPrint)
{
    CQtUserInterface ui;
    CPrintDialogRequest request;
    request.dwFlags = PD_PRINTSETUP;
    QStringList texts;
    WhenModal<QPrintDialog>([&](QPrintDialog* dlg) {
        // Read once the dialog is up and has settled.
        QTimer::singleShot(50, dlg, [&texts, dlg] {
            for (auto* box : dlg->findChildren<QDialogButtonBox*>())
                for (QAbstractButton* b : box->buttons())
                    texts << b->text();
            dlg->reject();
        });
    });
    EXPECT_FALSE(ui.PrintDialog(request));
    EXPECT_TRUE(texts.contains("OK")) << texts.join(",").toStdString();
    for (const QString& t : texts)
        EXPECT_NE(QString(t).remove('&'), "Print");
}

TEST(QtUserInterface, PrintDialogReturnsPagesCopiesAndTheFile)
{
    CQtUserInterface ui;
    CPrintDialogRequest request;
    request.dwFlags = PD_NOSELECTION | PD_COLLATE;
    request.nMinPage = 1;
    request.nMaxPage = 5;
    request.nFromPage = 1;
    request.nToPage = 5;
    const std::string dir = tesstest::NewDir("printdlg");
    const QString file = QString::fromStdString(dir + "/out.pdf");
    bool found = false;
    WhenModal<QPrintDialog>([&](QPrintDialog* dlg) {
        // The machine may have no printer: print to a file, pages "2-3,5", two copies.
        dlg->printer()->setOutputFileName(file);
        auto* range = dlg->findChild<QRadioButton*>("pagesRadioButton");
        auto* pages = dlg->findChild<QLineEdit*>("pagesLineEdit");
        auto* copies = dlg->findChild<QSpinBox*>("copies");
        found = range && pages && copies;

        if (found) {
            range->setChecked(true);
            pages->setText("2-3,5");
            copies->setValue(2);
        }
        dlg->accept();
    });
    ASSERT_TRUE(ui.PrintDialog(request));
    ASSERT_TRUE(found);
    EXPECT_EQ(request.dwFlags & PD_RANGEMASK, PD_PAGENUMS);
    EXPECT_EQ(request.nFromPage, 2);
    EXPECT_EQ(request.nToPage, 5);
    EXPECT_EQ(request.strPageRanges, CString("2-3,5"));
    EXPECT_EQ(request.nCopies, 2);
    EXPECT_TRUE(request.dwFlags & PD_COLLATE);

    WhenModal<QPrintDialog>([](QPrintDialog* dlg) { dlg->reject(); });
    EXPECT_FALSE(ui.PrintDialog(request));
}
