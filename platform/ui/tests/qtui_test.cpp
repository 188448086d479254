/*
 * Drives the Qt side of the user interface through real modal dialogs and checks both what they
 * show and what the calls return. Such a call blocks in a nested event loop, so a test queues a
 * timer callback first; the callback runs inside that loop, finds the active modal widget, reads
 * it and answers it. Findings travel back through locals captured by reference and are compared
 * once the blocking call has returned. Queueing the callback after the call would leave the dialog
 * waiting for a user. The later print tests use synthetic key events and their own polling
 * functions, since one dialog there is answered in several rounds.
 */
#include "ui/font.h"
#include "ui/print.h"
#include "ui/printer.h"
#include "ui/qtui.h"
#include "ui/text.h"

#include "tess_test.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPrinterInfo>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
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
    // The function has to name itself to be queued again, so it lives behind a shared pointer. The
    // lambda's own copy of that pointer keeps it alive after WhenModal has returned.
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [action, poll]() {
        // The cast gives null both when nothing is modal yet and when the modal widget is of
        // another type; either way the poll tries again in 5 ms. With W = QDialog, a message box
        // or file dialog would match too.
        if (W* w = qobject_cast<W*>(QApplication::activeModalWidget())) {
            // Runs once and is not queued again, so a test that expects a second dialog has to
            // call WhenModal again. The action must close the dialog, because the call under test
            // is blocked until then.
            action(w);
            return;
        }
        QTimer::singleShot(5, *poll);
    };
    // Zero delay still means "when events are next processed", which is inside the dialog's own
    // loop or in a test's processEvents call, not here.
    QTimer::singleShot(0, *poll);
}

// Answers the box the way a user's click would. A box without that standard button returns null
// for it, which is reported as a test failure before the pointer is used.
void ClickButton(QMessageBox* box, QMessageBox::StandardButton which)
{
    QAbstractButton* b = box->button(which);
    ASSERT_NE(b, nullptr);
    b->click();
}

}  // namespace

TEST(QtUserInterface, MessageBoxButtonsIconsAndAnswers)
{
    // One row gives the type flags, the button to press, the ID the call must return for it, and
    // the icon and number of buttons the flags must produce.
    struct Case {
        UINT type;
        QMessageBox::StandardButton click;
        int expected;
        QMessageBox::Icon icon;
        size_t buttons;
    };
    // For example, MB_YESNOCANCEL | MB_ICONSTOP must show three buttons and the Critical icon, and
    // pressing Yes must return IDYES. The first row has no icon flag and so expects NoIcon.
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
        // Capturing locals by reference works because MessageBox does not return before the box is
        // closed. The box is read first and clicked last, as the click ends it.
        WhenModal<QMessageBox>([&](QMessageBox* box) {
            seenText = box->text();
            seenIcon = box->icon();
            seenButtons = box->buttons().size();
            ClickButton(box, c.click);
        });
        // The program's strings are Windows-1252 bytes: E9 is an accented e, 93 and 94 are curly
        // quotes. The box must show the same characters as Unicode, which the next check spells in
        // UTF-8.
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
    // The buttons are Yes, No, Cancel in that order, so MB_DEFBUTTON2 makes No the default, and
    // clicking the default button must return IDNO.
    EXPECT_EQ(ui.MessageBox("Save?", "", MB_YESNOCANCEL | MB_DEFBUTTON2), IDNO);
}

// A message of hundreds of lines (a long list of files) fits the screen: its text scrolls in a
// box of its own, all of it there to read and select, and Enter still answers.
TEST(QtUserInterface, ALongMessageScrollsInABoxThatFitsTheScreen)
{
    CString text = "These files were not downloaded:";
    // With the heading this makes 401 lines, enough to force the scrolling form of the message
    // box.
    for (int i = 0; i < 400; ++i)
        text += "\n    \"Level 1\\Lesson " + CString(std::to_string(i).c_str()) + ".cvx\": the disk is full";
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    CQtUserInterface ui;
    // Results are gathered here and checked after the call, so the callback gets as far as closing
    // the box whatever it finds.
    struct {
        bool scrolls = false, fits = false, labelHidden = false;
        QString shown;
    } seen;
    WhenModal<QMessageBox>([&](QMessageBox* box) {
        // The two object names are what ties this test to the box: "tess_msgbox_text" is the
        // scrolling view, "qt_msgbox_label" is the name Qt gives its own text label. A scroll bar
        // maximum above 0 means the text is taller than the view.
        auto* view = box->findChild<QPlainTextEdit*>("tess_msgbox_text");
        seen.scrolls = view && view->isVisible() && view->verticalScrollBar()->maximum() > 0;
        seen.shown = view ? view->toPlainText() : QString();
        // Either the framed or the unframed rectangle may fit, since the size of the window frame
        // depends on the platform's window system.
        seen.fits = avail.contains(box->frameGeometry()) || avail.contains(box->geometry());
        auto* label = box->findChild<QLabel*>("qt_msgbox_label");
        seen.labelHidden = label && !label->isVisible();
        // The key goes to whichever widget has the focus, which may be the text view, so this
        // shows that Enter answers the box even from there.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(box->focusWidget() ? box->focusWidget() : box, &enter);
    });
    EXPECT_EQ(ui.MessageBox(text, "Lessons", MB_OK | MB_ICONEXCLAMATION), IDOK);
    EXPECT_TRUE(seen.scrolls);
    EXPECT_TRUE(seen.fits);
    EXPECT_TRUE(seen.labelHidden);
    // Compares the whole text, including the lines scrolled out of sight, so nothing may be cut or
    // shortened.
    EXPECT_EQ(seen.shown, ToQt(text));

    // A short one keeps its plain label.
    bool plain = false;
    // The absence of the named view is the sign that the short message took the plain form.
    WhenModal<QMessageBox>([&](QMessageBox* box) {
        plain = box->findChild<QPlainTextEdit*>("tess_msgbox_text") == nullptr;
        ClickButton(box, QMessageBox::Ok);
    });
    EXPECT_EQ(ui.MessageBox("One file was not downloaded.", "Lessons", MB_OK), IDOK);
    EXPECT_TRUE(plain);
}

TEST(QtUserInterface, FilterTextBecomesQtNameFilters)
{
    // The text is pairs of label and pattern split by "|". A label that already shows its pattern
    // is not given it twice, and "*.*" becomes "*", since in Qt the former would match just names
    // with a dot. "Steno" has no pattern in its label, so "*.stn;*.rtf" is added in parentheses
    // with a blank in place of the semicolon.
    EXPECT_EQ(AfxQtNameFilters("Dictionaries (*.dct)|*.dct|All Files (*.*)|*.*||"),
              (QStringList{"Dictionaries (*.dct)", "All Files (*)"}));
    EXPECT_EQ(AfxQtNameFilters("Steno|*.stn;*.rtf|"), (QStringList{"Steno (*.stn *.rtf)"}));
    EXPECT_TRUE(AfxQtNameFilters("").isEmpty());
}

TEST(QtUserInterface, OpenFileDialogReturnsChosenPathAndFilter)
{
    const std::string dir = tesstest::NewDir("filedlg");
    // The chosen file has to exist because the request sets OFN_FILEMUSTEXIST.
    tesstest::WriteFile(dir + "/lesson.dct", "x");
    tesstest::WriteFile(dir + "/other.txt", "y");

    CQtUserInterface ui;
    CFileDialogRequest req;
    req.bOpen = TRUE;
    req.strFilter = "Text (*.txt)|*.txt|Dictionaries (*.dct)|*.dct||";
    req.strInitialDir = dir.c_str();
    req.dwFlags = OFN_FILEMUSTEXIST;
    WhenModal<QFileDialog>([&](QFileDialog* dlg) {
        // The dictionary filter is the second pair of the request, so choosing it must come back
        // as nFilterIndex 2: the index counts from 1.
        dlg->selectNameFilter("Dictionaries (*.dct)");
        dlg->selectFile("lesson.dct");
        // QFileDialog makes accept() protected, while QDialog has it public. The cast gets at the
        // public one, and as it is virtual the file dialog's own version still runs.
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
    // Cancels after reading the filter, so the check covers the dialog's opening state and not a
    // choice made in it.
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
    // B7 is the middle dot in Windows-1252 and C2 B7 in UTF-8, so status text goes through the
    // same conversion as message text.
    ui.SetStatusText("Ready \xB7 1");
    EXPECT_EQ(bar.currentMessage(), QString::fromUtf8("Ready \xC2\xB7 1"));
    {
        // CWaitCursor takes no argument and finds the interface through this scope, so the scope
        // has to be opened before the first wait cursor and outlive both.
        CUIScope scope(&ui);
        CWaitCursor outer;
        {
            // Depth goes 1, 2, then back to 1 and 0 as the objects are destroyed in reverse order.
            CWaitCursor inner;
            EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
            EXPECT_EQ(ui.GetWaitDepth(), 2);
        }
        EXPECT_EQ(ui.GetWaitDepth(), 1);
    }
    EXPECT_EQ(ui.GetWaitDepth(), 0);
    // Qt keeps override cursors on a stack, so a null here shows that nothing pushed for the two
    // wait cursors was left behind.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(QtUserInterface, ColourAndFolderDialogsReturnTheChoice)
{
    CQtUserInterface ui;
    // Starts with a colour different from the one picked below, so an unchanged variable cannot
    // pass for the user's choice.
    COLORREF color = RGB(1, 2, 3);
    WhenModal<QColorDialog>([](QColorDialog* dlg) {
        dlg->setCurrentColor(QColor(10, 20, 30));
        dlg->accept();
    });
    ASSERT_TRUE(ui.ColorDialog(color));
    EXPECT_EQ(color, RGB(10, 20, 30));
    // Cancelling must leave the caller's variable alone: it still holds 10, 20, 30 from the
    // accepted round.
    WhenModal<QColorDialog>([](QColorDialog* dlg) { dlg->reject(); });
    EXPECT_FALSE(ui.ColorDialog(color));
    EXPECT_EQ(color, RGB(10, 20, 30));

    const std::string dir = tesstest::NewDir("folder");
    // The path goes in as the starting folder and comes out as the choice; accepting without
    // touching anything must give the same folder back.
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
    // Both indexes count from 0 and are read as well as written. Group 1, item 1 is "GSM 6.10"
    // with "11,025 Hz, Mono", which must be preselected.
    int group = 1, item = 1;
    WhenModal<QDialog>([](QDialog* dlg) {
        auto* groups = dlg->findChild<QComboBox*>("ChoiceGroup");
        auto* items = dlg->findChild<QComboBox*>("ChoiceItem");
        ASSERT_TRUE(groups && items);
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Pick a recording style"));
        EXPECT_EQ(groups->currentText(), QStringLiteral("GSM 6.10"));
        EXPECT_EQ(items->currentText(), QStringLiteral("11,025 Hz, Mono"));
        // Changing the group replaces the entries, from three to the two of PCM. The item is
        // therefore chosen after the group.
        groups->setCurrentIndex(0);
        EXPECT_EQ(items->count(), 2);
        items->setCurrentIndex(1);
        dlg->accept();
    });
    ASSERT_TRUE(ui.ChoiceDialog(request, group, item));
    EXPECT_EQ(group, 0);
    EXPECT_EQ(item, 1);
    // The choice of the accepted round, group 0, must survive a cancelled one.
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
    // Queued from the main thread, so the timer and the callback belong to that thread even though
    // the dialog is asked for by another.
    WhenModal<QDialog>([&](QDialog* dlg) {
        onUiThread = dlg->thread() == QApplication::instance()->thread() && QThread::currentThread() == dlg->thread();
        dlg->findChild<QComboBox*>("ChoiceItem")->setCurrentIndex(1);
        dlg->accept();
    });
    // The worker's result is 0 or 1, so -1 can stand for "no answer yet".
    std::atomic<int> answer{-1};
    int group = 0, item = 0;
    std::thread worker([&] { answer = ui.ChoiceDialog(request, group, item); });
    // The main thread has to go on processing events here, because the dialog runs on it while the
    // worker waits. Joining straight away would leave the two threads waiting for each other.
    while (answer.load() < 0)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    // Joining comes before item is read, so the worker's write to that plain int is complete and
    // visible here.
    worker.join();
    EXPECT_EQ(TRUE, answer.load());
    EXPECT_TRUE(onUiThread);
    EXPECT_EQ(1, item);

    // The same round trip for a message box, where the value to bring back is the button's ID.
    WhenModal<QMessageBox>([](QMessageBox* box) { ClickButton(box, QMessageBox::No); });
    std::atomic<int> pressed{-1};
    std::thread asker([&] { pressed = ui.MessageBox("Keep it?", "Title", MB_YESNO); });
    while (pressed.load() < 0)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    asker.join();
    EXPECT_EQ(IDNO, pressed.load());
}

namespace {
// Sends a press and its release straight to the widget, without the window system. The press is
// handled before sendEvent returns, so if it opens another dialog, that dialog is run and closed
// before the release goes out.
void Press(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(w, &release);
}
// A line edit inserts the event's text, while the key code matters for shortcuts and special keys.
// Digits and the punctuation of page lists get their own codes, so "9,2" arrives as Key_9,
// Key_Comma, Key_2; other characters share Key_A and differ in their text.
void TypeInto(QWidget* w, const QString& text)
{
    for (QChar c : text)
        Press(w, c.isDigit() ? Qt::Key_0 + c.digitValue() : c == QLatin1Char(',') ? Qt::Key_Comma
                                                          : c == QLatin1Char('-') ? Qt::Key_Minus
                                                          : c == QLatin1Char('/') ? Qt::Key_Slash
                                                          : c == QLatin1Char('.') ? Qt::Key_Period
                                                                                  : Qt::Key_A,
              Qt::NoModifier, QString(c));
}
}  // namespace

TEST(QtUserInterface, PrintSetupsButtonIsOkNotPrint)
{
    CQtUserInterface ui;
    CPrintDialogRequest request;
    request.dwFlags = PD_PRINTSETUP;
    QStringList texts;
    QString title;
    WhenModal<QDialog>([&](QDialog* dlg) {
        title = dlg->windowTitle();
        // Gathers the labels from the dialog's button boxes without the "&" that marks the
        // mnemonic, so "&OK" is compared as "OK".
        for (auto* box : dlg->findChildren<QDialogButtonBox*>())
            for (QAbstractButton* b : box->buttons())
                texts << QString(b->text()).remove('&');
        dlg->reject();
    });
    EXPECT_FALSE(ui.PrintDialog(request));
    EXPECT_EQ(title, "Print Setup");
    EXPECT_TRUE(texts.contains("OK")) << texts.join(",").toStdString();
    EXPECT_FALSE(texts.contains("Print")) << texts.join(",").toStdString();
}

TEST(QtUserInterface, PrintDialogKeepsThePageListAsTypedAndChecksItWhileOpen)
{
    CQtUserInterface ui;
    CPrintDialogRequest request;
    request.dwFlags = PD_PAGENUMS | PD_NOSELECTION | PD_COLLATE | PD_HIDEPRINTTOFILE;
    request.strPageRanges = "1-12";
    request.strPageNote = "12 pages on 3 sheets";
    std::vector<CString> checked;
    // The list is passed by reference, and the trimmed form is what must end up in the request: "
    // 9,2,2-3" typed with a leading blank becomes "9,2,2-3".
    request.checkPageRanges = [&](CString& list) {
        list.Trim();
        checked.push_back(list);
        return list != "7";  // refuses "7", the dialog stays open
    };
    const std::string dir = tesstest::NewDir("printdlg");
    const QString file = QString::fromStdString(dir + "/out.pdf");
    bool sawNote = false, sawPdf = false, toFileShown = false;
    int round = 0;
    // WhenModal acts once, but this dialog is answered twice while it stays open, so the poll
    // keeps its own count in round.
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [&, poll]() {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // Recognised by object name, so that another modal dialog is not typed into by mistake.
        if (!dlg || dlg->objectName() != QLatin1String("PrintDialog")) {
            QTimer::singleShot(5, *poll);
            return;
        }
        auto* list = dlg->findChild<QLineEdit*>("PageRange");
        ASSERT_NE(list, nullptr);
        if (round == 0) {
            // Shown as given, the note beside it, the PDF printer always there, and print to
            // file not hidden on a machine without a system printer.
            EXPECT_EQ(list->text(), QStringLiteral("1-12"));
            auto* note = dlg->findChild<QLabel*>("PageNote");
            sawNote = note && note->text() == QStringLiteral("12 pages on 3 sheets");
            auto* printers = dlg->findChild<QComboBox*>("PrinterName");
            sawPdf = printers && printers->findText(QStringLiteral("PDF File")) >= 0;
            auto* toFile = dlg->findChild<QCheckBox*>("PrintToFile");
            toFileShown = toFile && (!toFile->isHidden() || !QPrinterInfo::availablePrinterNames().isEmpty());
            QWidget* focus = dlg->focusWidget();
            ASSERT_EQ(focus, list);
            // Ctrl+A selects the old text, so what is typed next replaces it instead of being
            // added to it.
            Press(list, Qt::Key_A, Qt::ControlModifier);
            TypeInto(list, QStringLiteral("7"));
            // The check refuses "7", so Return must leave the dialog open. The next poll then
            // finds the same dialog with round at 1.
            Press(list, Qt::Key_Return);
            round = 1;
            QTimer::singleShot(5, *poll);
            return;
        }
        // Still open after the refused list: "9,2,2-3" as typed, two copies, PDF into a file.
        Press(list, Qt::Key_A, Qt::ControlModifier);
        TypeInto(list, QStringLiteral(" 9,2,2-3"));
        auto* printers = dlg->findChild<QComboBox*>("PrinterName");
        printers->setFocus();
        // End moves to the last printer, which must be the PDF one. Choosing it has to enable the
        // file name field, as asserted below.
        Press(printers, Qt::Key_End);
        auto* name = dlg->findChild<QLineEdit*>("PrintFileName");
        ASSERT_TRUE(name->isEnabled());
        Press(name, Qt::Key_A, Qt::ControlModifier);
        for (QChar c : file)
            Press(name, Qt::Key_A, Qt::NoModifier, QString(c));
        auto* copies = dlg->findChild<QSpinBox*>("Copies");
        copies->setFocus();
        // One step up takes the copies from 1 to 2; Return in the spin box then accepts the
        // dialog.
        Press(copies, Qt::Key_Up);
        Press(copies, Qt::Key_Return);
    };
    QTimer::singleShot(0, *poll);
    ASSERT_TRUE(ui.PrintDialog(request));
    EXPECT_TRUE(sawNote);
    EXPECT_TRUE(sawPdf);
    EXPECT_TRUE(toFileShown);
    // One check per attempt to accept: the refused "7" and the final list.
    ASSERT_EQ(checked.size(), 2u);
    EXPECT_EQ(checked[0], CString("7"));
    EXPECT_EQ(checked[1], CString("9,2,2-3"));
    EXPECT_EQ(request.dwFlags & PD_RANGEMASK, PD_PAGENUMS);
    EXPECT_EQ(request.strPageRanges, CString("9,2,2-3"));
    // From and to are the lowest and highest pages in the list, not the first and last typed:
    // "9,2,2-3" gives 2 and 9.
    EXPECT_EQ(request.nFromPage, 2);
    EXPECT_EQ(request.nToPage, 9);
    EXPECT_EQ(request.nCopies, 2);
    EXPECT_TRUE(request.dwFlags & PD_COLLATE);
    EXPECT_TRUE(request.dwFlags & PD_PRINTTOFILE);
    EXPECT_EQ(request.strPrinter, CString(AFX_PDF_PRINTER_NAME));
    EXPECT_EQ(ToQt(request.strOutputFile), file);

    // Escape cancels.
    auto cancel = std::make_shared<std::function<void()>>();
    *cancel = [cancel]() {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dlg && dlg->objectName() == QLatin1String("PrintDialog"))
            Press(dlg, Qt::Key_Escape);
        else
            QTimer::singleShot(5, *cancel);
    };
    QTimer::singleShot(0, *cancel);
    EXPECT_FALSE(ui.PrintDialog(request));
}

// The framework's own print dialog shows its range as "first-last" and refuses, while open, a
// range outside the document.
TEST(QtUserInterface, FrameworkPrintDialogChecksItsRangeWhileOpen)
{
    CQtUserInterface ui;
    // The framework's dialog is given no interface object, so it needs this scope to reach the Qt
    // one.
    CUIScope scope(&ui);
    CPrintDialog dlg(FALSE, PD_PAGENUMS | PD_NOSELECTION);
    dlg.m_pd.nMinPage = 1;
    dlg.m_pd.nMaxPage = 5;
    dlg.m_pd.nFromPage = 1;
    dlg.m_pd.nToPage = 5;
    QString shown;
    QStringList messages;
    int round = 0;
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [&, poll]() {
        QWidget* modal = QApplication::activeModalWidget();
        // While the refusal message is up, it is the active modal widget and covers the print
        // dialog. The next poll is queued before Return closes it, so the chain goes on to the
        // second round.
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            messages << box->text();
            QTimer::singleShot(5, *poll);
            Press(box, Qt::Key_Return);
            return;
        }
        auto* d = qobject_cast<QDialog*>(modal);
        if (!d || d->objectName() != QLatin1String("PrintDialog")) {
            QTimer::singleShot(5, *poll);
            return;
        }
        auto* list = d->findChild<QLineEdit*>("PageRange");
        if (round == 0)
            shown = list->text();
        Press(list, Qt::Key_A, Qt::ControlModifier);
        TypeInto(list, round == 0 ? QStringLiteral("9") : QStringLiteral("2-3"));
        // The round is advanced and the next poll queued before Return is sent. Refusing "9" opens
        // a message box inside that key press, and the nested poll must already be queued to close
        // it.
        ++round;
        if (round == 1)
            QTimer::singleShot(5, *poll);
        Press(list, Qt::Key_Return);
    };
    QTimer::singleShot(0, *poll);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(shown, QStringLiteral("1-5"));
    // One message: "9" lies outside 1 to 5 and is refused, while "2-3" passes without a word.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], QStringLiteral("Enter a page number or a range of pages from 1 to 5, for example 1-5."));
    EXPECT_EQ(dlg.GetFromPage(), 2);
    EXPECT_EQ(dlg.GetToPage(), 3);
}
