#pragma once
// Printing the lesson to PDF through the print dialog the user sees, driven with key events, and
// the PDF read back with pdftotext: the words of each sheet with their boxes.
#include "wren_fixture.h"

#include "tess_test_paths.h"
#include "ui/preview.h"
#include "ui/printer.h"
#include "ui/qtui.h"
#include "tess_pdf_printer.h"
#include "tess_pdf_text.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace wren {

struct PdfPrinter : tesstest::PdfPrinter
{
    PdfPrinter() { strName = "Office printer"; }
};

using tesstest::PdfPage;
using tesstest::ReadPdf;
using tesstest::Shell;
using tesstest::Word;

// Prints through the real print dialog into the PDF file m_pdf of the test's folder.
class PrintToPdfTest : public WrenTest
{
protected:
    void SetUp() override
    {
        WrenTest::SetUp();
        m_pdf = Path("lesson.pdf");
        m_printer.strOutput = m_pdf.c_str();
        AfxSetPrinterSource(&m_printer);
    }
    void TearDown() override
    {
        WrenTest::TearDown();
        AfxSetPrinterSource(nullptr);
    }

    // What the user does in the print dialog, with key events: the page list typed over the
    // one shown (none: left as it opens), then Enter. A message box that comes up is read and
    // answered with Enter; the dialog is then cancelled with Escape.
    struct Outcome
    {
        bool dialogShown = false;
        CString shownList, note, printer;
        std::vector<CString> messages;
        bool stayedOpen = false;
    };
    Outcome Drive(const char* typed)
    {
        auto outcome = std::make_shared<Outcome>();
        auto step = std::make_shared<int>(0);
        auto poll = std::make_shared<std::function<void()>>();
        std::string list = typed ? typed : "";
        const bool type = typed != nullptr;
        *poll = [=]() {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                outcome->messages.push_back(CString(box->text().toLatin1().constData()));
                Key(box, Qt::Key_Return);
                QTimer::singleShot(5, *poll);
                return;
            }
            auto* dlg = qobject_cast<QDialog*>(modal);
            if (dlg && dlg->objectName() == QLatin1String("PrintDialog")) {
                if (*step == 0) {
                    outcome->dialogShown = true;
                    if (auto* e = dlg->findChild<QLineEdit*>("PageRange"))
                        outcome->shownList = CString(e->text().toLatin1().constData());
                    if (auto* n = dlg->findChild<QLabel*>("PageNote"))
                        outcome->note = CString(n->text().toLatin1().constData());
                    if (auto* c = dlg->findChild<QComboBox*>("PrinterName"))
                        outcome->printer = CString(c->currentText().toLatin1().constData());
                    // The dialog as the user sees it, beside the other test output.
                    std::filesystem::create_directories(TESS_TEST_OUTPUT);
                    dlg->grab().save(QString::fromStdString(TESS_TEST_OUTPUT + "/print-dialog.png"));
                    QWidget* focus = dlg->focusWidget();
                    if (type && focus) {
                        Key(focus, Qt::Key_A, Qt::ControlModifier);
                        Key(focus, Qt::Key_Backspace);
                        for (char c : list) {
                            const int key = c >= '0' && c <= '9'   ? Qt::Key_0 + (c - '0')
                                            : c >= 'a' && c <= 'z' ? Qt::Key_A + (c - 'a')
                                            : c == ','             ? Qt::Key_Comma
                                            : c == '-'             ? Qt::Key_Minus
                                                                   : Qt::Key_Space;
                            Key(focus, key, Qt::NoModifier, QString(QChar(c)));
                        }
                    }
                    *step = 1;
                    // Enter runs the checks (and any message box) before it returns.
                    QTimer::singleShot(5, *poll);
                    Key(focus ? focus : dlg, Qt::Key_Return);
                    return;
                } else {
                    // Still open after Enter: the list was refused.
                    outcome->stayedOpen = true;
                    Key(dlg, Qt::Key_Escape);
                    return;
                }
            } else if (*step == 1 && !modal) {
                return;  // closed and printing
            } else if (dlg && *step == 0 && dlg->objectName() != QLatin1String("PrintDialog")) {
                // A settings dialog before the print dialog (reduced, index): confirmed as it opens.
                if (CDialog* d = CDialog::GetRunningModal())
                    if (auto* ok = dynamic_cast<CButton*>(d->GetDlgItem(IDOK)))
                        ok->Click();
            }
            QTimer::singleShot(5, *poll);
        };
        QTimer::singleShot(0, *poll);
        m_outcome = outcome;
        return *outcome;
    }
    // Runs a print command with the dialog driven as Drive says.
    Outcome Print(const std::function<void()>& command, const char* typed = nullptr)
    {
        std::filesystem::remove(m_pdf);
        Drive(typed);
        command();
        QApplication::processEvents();
        return *m_outcome;
    }
    void Keep(const std::string& name)
    {
        std::filesystem::create_directories(TESS_TEST_OUTPUT);
        if (std::filesystem::exists(m_pdf))
            std::filesystem::copy_file(m_pdf, TESS_TEST_OUTPUT + "/" + name,
                                       std::filesystem::copy_options::overwrite_existing);
    }

    // No word outside its sheet; with cells, every word inside one of the cells' frames (twips
    // from the printable area's corner, which lies a quarter inch into the paper).
    static void ExpectWordsInCells(const std::vector<PdfPage>& pages, const std::vector<CRect>& frames = {})
    {
        for (std::size_t s = 0; s < pages.size(); ++s)
            for (const Word& w : pages[s].words) {
                EXPECT_GE(w.xMin, 0) << w.text << " sheet " << s + 1;
                EXPECT_GE(w.yMin, 0) << w.text;
                EXPECT_LE(w.xMax, pages[s].width) << w.text;
                EXPECT_LE(w.yMax, pages[s].height) << w.text;
                if (frames.empty())
                    continue;
                const bool inside = std::any_of(frames.begin(), frames.end(), [&](const CRect& f) {
                    return w.xMin >= f.left / 20.0 + 18 - 1 && w.xMax <= f.right / 20.0 + 18 + 1 &&
                           w.yMin >= -f.top / 20.0 + 18 - 1 && w.yMax <= -f.bottom / 20.0 + 18 + 1;
                });
                EXPECT_TRUE(inside) << w.text << " at " << w.xMin << "," << w.yMin << " sheet " << s + 1;
            }
    }
    std::vector<CRect> Frames() const
    {
        std::vector<CRect> out;
        for (INT_PTR i = 0; i < view->m_arrCells.GetSize(); ++i)
            out.push_back(view->m_arrCells[i]);
        return out;
    }


    // Runs a command that opens a preview, confirming a settings dialog that comes first and
    // answering message boxes with Enter (their texts kept).
    CPreviewView* Preview(const std::function<void()>& command, std::vector<CString>* pMessages = nullptr)
    {
        QTimer answer;
        answer.setInterval(5);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                if (pMessages)
                    pMessages->push_back(CString(box->text().toLatin1().constData()));
                Key(box, Qt::Key_Return);
            } else if (CDialog* d = CDialog::GetRunningModal()) {
                if (auto* ok = dynamic_cast<CButton*>(d->GetDlgItem(IDOK)))
                    ok->Click();
            }
        });
        answer.start();
        command();
        QApplication::processEvents();
        return CPreviewView::GetActive();
    }

    // The pages a preview goes through with Next Page until it can go no further.
    static UINT PagesPreviewed(CPreviewView* preview)
    {
        while (preview->CanNext())
            preview->OnNextPage();
        return preview->GetCurrentPage() + preview->GetPagesShown() - 1;
    }

    CQtUserInterface m_qt;
    CUIScope m_qtScope{&m_qt};
    PdfPrinter m_printer;
    std::string m_pdf;
    std::shared_ptr<Outcome> m_outcome;
    CTranscriptBrowserView* view = nullptr;
};

}  // namespace wren
