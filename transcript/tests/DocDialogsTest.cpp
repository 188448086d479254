// The document options dialog and the read-only save prompt, run headless as a user runs them.
#include "storage/DocDialogs.h"

#include "DocFixture.h"
#include "afx/ui_service.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <functional>

namespace
{

// A zero timer fires only when an event loop runs, so the function must be queued before DoModal,
// whose loop then runs it with the dialog open. Locals captured by reference stay valid because
// DoModal returns before they go out of scope.
void Then(std::function<void()> f)
{
    QTimer::singleShot(0, qApp, std::move(f));
}

// Gives null for a missing dialog or control; the helpers below use the result unchecked, so their
// id must name an existing control of the right kind.
QWidget* Item(CWnd* dlg, int id)
{
    CWnd* p = dlg ? dlg->GetDlgItem(id) : nullptr;
    return p ? p->GetWidget() : nullptr;
}

// QAbstractButton::click toggles a check box and does nothing on a disabled button, as with a real
// user.
void Click(CWnd* dlg, int id)
{
    qobject_cast<QAbstractButton*>(Item(dlg, id))->click();
}

// Line edits give their content; any other control is taken as a button and gives its caption,
// with the & of its shortcut.
QString Text(CWnd* dlg, int id)
{
    if (auto* e = qobject_cast<QLineEdit*>(Item(dlg, id)))
        return e->text();
    return qobject_cast<QAbstractButton*>(Item(dlg, id))->text();
}

// setText also works on a disabled or read-only edit, so a test can fill a field that a user
// couldn't type in at that moment.
void SetText(CWnd* dlg, int id, const char* text)
{
    qobject_cast<QLineEdit*>(Item(dlg, id))->setText(text);
}

// Positive steps raise the value and negative ones lower it.
void Spin(CWnd* dlg, int id, int steps)
{
    dynamic_cast<CSpinButtonCtrl*>(dlg->GetDlgItem(id))->Spin(steps);
}

using D = CKRDocOptionsDlg;

// The scope takes the address of ui, so ui must be declared first: it is then built before the
// scope and destroyed after it.
struct DocDialogs : ::testing::Test
{
    CScriptedUI ui;
    CUIScope scope{&ui};
};

TEST_F(DocDialogs, OptionsShowTheirTextsAndStates)
{
    D dlg;
    dlg.m_nWidthMode = D::WidthCharsPerLine;
    dlg.m_dCPI = 10;
    dlg.m_dCPL = 65;
    dlg.m_strAudioFile = "/records/a very long folder name/hearing.dm";
    dlg.m_bAllowPrinting = 0;
    dlg.m_bAllowReducedPrinting = 1;
    dlg.m_nStartingNumber = 7;
    // Everything in here runs inside DoModal below, and the closing click on IDOK is what lets
    // DoModal return.
    Then([&] {
        CDialog* d = CDialog::GetRunningModal();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->GetWidget()->windowTitle(), "Document Options");
        EXPECT_EQ(Text(d, D::IDC_ALLOW_REDUCED), "Allow &Reduced Printing in  Inkwarden");
        EXPECT_EQ(Text(d, D::IDC_ALLOW_COPYING), "Allow &Copying to Clipboard from  Inkwarden");
        EXPECT_EQ(Text(d, D::IDC_CPL), "65");
        // The dialog was given the characters per line mode, so only that edit and its spin are
        // usable.
        EXPECT_FALSE(Item(d, D::IDC_CPI)->isEnabled());
        EXPECT_TRUE(Item(d, D::IDC_CPL)->isEnabled());
        EXPECT_TRUE(Item(d, D::IDC_CPL_SPIN)->isEnabled());
        EXPECT_TRUE(d->IsDlgButtonChecked(D::IDC_SET_AUDIO)) << "an audio file sets its location";
        auto* audio = qobject_cast<QLineEdit*>(Item(d, D::IDC_AUDIO_FILE));
        EXPECT_TRUE(audio->isReadOnly());
        EXPECT_TRUE(audio->font().bold());
        // With the cursor at the end, a path too long for the field is scrolled to its last part.
        EXPECT_EQ(audio->cursorPosition(), audio->text().size()) << "the file name shows";
        for (int id : {D::IDC_VIDEO_FILE, D::IDC_SET_VIDEO, D::IDC_VIDEO_BROWSE, D::IDC_VIDEO_FILENAME_LABEL})
            EXPECT_FALSE(Item(d, id)->isEnabled()) << id;
        // Printing is off here, yet the box is enabled: opening doesn't apply that dependency,
        // only a click on the printing box does.
        EXPECT_TRUE(Item(d, D::IDC_ALLOW_REDUCED)->isEnabled()) << "enabled on opening";
        EXPECT_TRUE(qobject_cast<QLineEdit*>(Item(d, D::IDC_STARTING_NUMBER))->isReadOnly());
        EXPECT_FALSE(Item(d, D::IDC_STARTING_NUMBER_SPIN)->isEnabled());

        // The width mode switches its edits; the spins step by a tenth and by one.
        Click(d, D::IDC_USE_CPI);
        EXPECT_TRUE(Item(d, D::IDC_CPI)->isEnabled());
        EXPECT_FALSE(Item(d, D::IDC_CPL)->isEnabled());
        // Three steps of 0.1 take 10 to 10.3, and one step back gives the 10.2 that is checked
        // again after OK.
        Spin(d, D::IDC_CPI_SPIN, 3);
        EXPECT_EQ(Text(d, D::IDC_CPI), "10.3");
        Spin(d, D::IDC_CPI_SPIN, -1);
        EXPECT_EQ(Text(d, D::IDC_CPI), "10.2");
        Click(d, D::IDC_USE_FONT_SPACING);
        EXPECT_FALSE(Item(d, D::IDC_CPI)->isEnabled());
        EXPECT_FALSE(Item(d, D::IDC_CPL_SPIN)->isEnabled());
        Click(d, D::IDC_USE_CPL);
        // Steps of one here: 65 becomes 67.
        Spin(d, D::IDC_CPL_SPIN, 2);
        EXPECT_EQ(Text(d, D::IDC_CPL), "67");

        // Printing off disables the two boxes without clearing them.
        Click(d, D::IDC_ALLOW_PRINTING);
        // Printing started off, so the first click turned it on and this one turns it off again.
        // Two clicks are needed to reach the off state through the click handler.
        Click(d, D::IDC_ALLOW_PRINTING);
        EXPECT_FALSE(Item(d, D::IDC_ALLOW_REDUCED)->isEnabled());
        EXPECT_TRUE(d->IsDlgButtonChecked(D::IDC_ALLOW_REDUCED));

        Click(d, D::IDC_SHOW_QUESTION_NUMBERS);
        EXPECT_FALSE(qobject_cast<QLineEdit*>(Item(d, D::IDC_STARTING_NUMBER))->isReadOnly());
        EXPECT_TRUE(Item(d, D::IDC_STARTING_NUMBER_SPIN)->isEnabled());
        // Numbering goes off again, so OK reads the starting number from a read-only edit; the
        // value 7 must still come back.
        Click(d, D::IDC_SHOW_QUESTION_NUMBERS);
        Click(d, IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_nWidthMode, D::WidthCharsPerLine);
    EXPECT_DOUBLE_EQ(dlg.m_dCPL, 67.0);
    // The rate is stored although characters per line is the chosen mode, so OK writes back both
    // counts.
    EXPECT_DOUBLE_EQ(dlg.m_dCPI, 10.2);
    EXPECT_EQ(dlg.m_bAllowPrinting, 0);
    EXPECT_EQ(dlg.m_bAllowReducedPrinting, 1) << "written back although disabled";
    EXPECT_EQ(dlg.m_nStartingNumber, 7) << "read while it cannot be edited";
    EXPECT_EQ(dlg.m_bShowQuestionNumbers, 0);
    EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(DocDialogs, OptionsCheckTheCharacterCounts)
{
    // Only the count of the chosen mode is range checked: 0.5 per inch is refused in the first
    // mode but accepted in the other two, and 500 per line passes with font spacing. The limit 128
    // itself is allowed. A comma works as the decimal sign, so "12,5" reads as 12.5, and a minus
    // is dropped, so "-20" reads as 20. Refused rows don't use readCPI.
    const struct
    {
        int mode;
        const char* cpi;
        const char* cpl;
        const char* message;  // nullptr: accepted
        double readCPI;
    } cases[] = {
        {D::WidthCharsPerInch, "12,5", "65", nullptr, 12.5},
        {D::WidthCharsPerInch, "-20", "65", nullptr, 20.0},
        {D::WidthCharsPerInch, "0.5", "65", "The number of characters per inch should be from 1 to 128.", 0},
        {D::WidthCharsPerInch, "129", "65", "The number of characters per inch should be from 1 to 128.", 0},
        {D::WidthCharsPerLine, "10", "200", "The number of characters per line should be from 1 to 128.", 0},
        {D::WidthCharsPerLine, "0.5", "128", nullptr, 0.5},
        {D::WidthFontSpacing, "0.5", "500", nullptr, 0.5},
    };
    for (const auto& c : cases)
    {
        // Messages of the previous row are dropped, so the count of one below belongs to this row.
        ui.Clear();
        D dlg;
        dlg.m_nWidthMode = c.mode;
        bool open = false;  // a message was shown
        bool focused = false;
        Then([&] {
            CDialog* d = CDialog::GetRunningModal();
            ASSERT_NE(d, nullptr);
            SetText(d, D::IDC_CPI, c.cpi);
            SetText(d, D::IDC_CPL, c.cpl);
            Click(d, IDOK);
            // A refused count keeps the dialog open with its edit focused.
            open = !ui.Messages().empty();
            if (open)
            {
                // The edit expected to have the focus is the one whose count was refused, which
                // depends on the mode.
                const int id = c.mode == D::WidthCharsPerInch ? D::IDC_CPI : D::IDC_CPL;
                focused = d->GetWidget()->focusWidget() == Item(d, id);
                // A refused OK leaves the modal loop running, so the test has to end the dialog
                // itself or DoModal would not return.
                d->EndDialog(IDCANCEL);
            }
        });
        const INT_PTR result = dlg.DoModal();
        if (c.message)
        {
            EXPECT_EQ(result, IDCANCEL) << c.cpi;
            EXPECT_TRUE(focused) << c.cpi;
            ASSERT_EQ(ui.Messages().size(), 1u) << c.cpi;
            EXPECT_EQ(ui.Messages()[0].text, c.message);
            // The mask picks out the icon bits, so other flags in the type, such as the buttons,
            // don't affect the check.
            EXPECT_EQ(ui.Messages()[0].type & MB_ICONEXCLAMATION, UINT(MB_ICONEXCLAMATION));
        }
        else
        {
            EXPECT_EQ(result, IDOK) << c.cpi;
            EXPECT_DOUBLE_EQ(dlg.m_dCPI, c.readCPI) << c.cpi;
            EXPECT_TRUE(ui.Messages().empty()) << c.cpi;
        }
    }

    // The starting number keeps to 1 .. 99999.
    ui.Clear();
    D dlg;
    Then([&] {
        CDialog* d = CDialog::GetRunningModal();
        // A count of 10 is in range, so the one message expected below comes from the starting
        // number.
        SetText(d, D::IDC_CPI, "10");
        // One above the upper limit of 99999.
        SetText(d, D::IDC_STARTING_NUMBER, "100000");
        Click(d, IDOK);
        // OK was refused, so the dialog is still open and has to be ended here.
        d->EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0].text, "Please enter an integer between 1 and 99999.");
}

TEST_F(DocDialogs, BrowseTakesTheChosenFile)
{
    D dlg;
    // A valid count lets the OK below pass the range check, which this test isn't about.
    dlg.m_dCPI = 10;
    // The answer is queued before the dialog opens; the click on the browse button takes it
    // instead of waiting for a real file chooser.
    ui.QueueFile("/exhibits/set one.pdf");
    Then([&] {
        CDialog* d = CDialog::GetRunningModal();
        Click(d, D::IDC_EXHIBITS_BROWSE);
        // The edit changes as soon as a file is chosen, while the member is checked only after OK.
        EXPECT_EQ(Text(d, D::IDC_EXHIBITS_FILE), "/exhibits/set one.pdf");
        Click(d, IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_strExhibitsFile, "/exhibits/set one.pdf");
    ASSERT_EQ(ui.FileRequests().size(), 1u);
    EXPECT_EQ(ui.FileRequests()[0].strTitle, "Choose an Exhibits File");
}

TEST_F(DocDialogs, ReadOnlyPromptAnswers)
{
    const CString expected = "C:\\a.trn can not be saved because it is marked as read-only.\n\n"
                             "You can save the file in a different location or Tessaly can attempt to remove the "
                             "read-only attribute and overwrite the file in its current location.";
    // Overwrite and save as both end with IDOK, so a caller has to read m_nChoice to tell them
    // apart. The cancel button and Escape give the same result and choice.
    const struct
    {
        int action;  // a button id, or 0 for the Escape key
        INT_PTR result;
        int choice;
    } cases[] = {
        {CSaveReadOnlyDlg::IDC_OVERWRITE, IDOK, CSaveReadOnlyDlg::ChoiceOverwrite},
        {CSaveReadOnlyDlg::IDC_SAVE_AS, IDOK, CSaveReadOnlyDlg::ChoiceSaveAs},
        {IDCANCEL, IDCANCEL, CSaveReadOnlyDlg::ChoiceCancel},
        {0, IDCANCEL, CSaveReadOnlyDlg::ChoiceCancel},
    };
    for (const auto& c : cases)
    {
        CSaveReadOnlyDlg dlg("C:\\a.trn");
        // The message is built by the constructor, so it can be checked before the dialog is
        // shown.
        EXPECT_EQ(dlg.m_strMessage, expected);
        QString shown, title;
        Then([&] {
            CDialog* d = CDialog::GetRunningModal();
            ASSERT_NE(d, nullptr);
            // Title and text are copied while the dialog is up and compared after DoModal has
            // returned.
            title = d->GetWidget()->windowTitle();
            shown = qobject_cast<QLabel*>(Item(d, CSaveReadOnlyDlg::IDC_MESSAGE))->text();
            if (c.action)
                Click(d, c.action);
            else
            {
                // sendEvent delivers the key at once and doesn't take ownership, so an event on
                // the stack is enough.
                QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(d->GetWidget(), &esc);
            }
        });
        EXPECT_EQ(dlg.DoModal(), c.result) << c.action;
        EXPECT_EQ(dlg.m_nChoice, c.choice) << c.action;
        EXPECT_EQ(title, "Save of Read-Only File");
        EXPECT_EQ(shown.toStdString(), std::string(expected.GetString()));
    }
}

}  // namespace
