// The dialogs' real windows on the desktop, with real keys and clicks: typing with the
// completion list dropped, Shift+6 on a selection, clicking a command and a suggestion.
#include "desktop.h"

#include "CmdDatabase.h"
#include "Commands.h"
#include "WordhoardRes.h"
#include "database/DictRecord.h"
#include "database/Dictionary.h"
#include "dialogs/AddEntryDlg.h"
#include "dialogs/DlgEntry.h"
#include "dialogs/EditEntryDlg.h"
#include "settings/TessalyData.h"
#include "spell/SpellChecker.h"
#include "spell/SpellDialogs.h"
#include "ui/qtui.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QItemSelectionModel>
#include <QTimer>

#include <fstream>

using namespace desk;

namespace {

QPoint CenterOf(QWidget* w) { return w->mapToGlobal(w->rect().center()); }
void ClickOn(QWidget* w) {
    const QPoint p = CenterOf(w);
    Click(p.x(), p.y());
}
QString TextOf(QWidget* w) {
    auto* e = qobject_cast<QLineEdit*>(w);
    return e ? e->text() : QString();
}
// Waits until the dialog's window is shown and has the keyboard.
bool Active(CWnd& dlg) {
    return WaitUntil([&] { return dlg.GetWidget() && dlg.GetWidget()->isActiveWindow(); });
}

// Lets the dialog take in what followed a key (a message box it might raise, a command posted).
void SettleAWhile() {
    WaitUntil([] { return false; }, 300);
}

class DialogsOnDesktop : public DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        if (IsSkipped()) return;
        dir = NewDir("dialogs");
        CTessalyData data;
        data.SetDictionaryDir(dir.c_str());
        data.SetUserDir(dir.c_str());
        data.SetSpellCheckDictEntry(0);
        db.Create((dir + "/Main.dct").c_str());
        CDictRecord* probe = db.OpenDictRecord(dbOpenTable);
        db.CloseDictRecord(probe);
        rs = std::make_unique<CDictRecord>(&db);
        rs->Open(dbOpenTable, "Dictionary");
        rs->SetCurrentIndex(CDictRecord::m_strIndSteno);
    }
    void TearDown() override {
        if (rs && rs->IsOpen()) rs->Close();
        rs.reset();
        db.Close();
    }
    void History(bool autoComplete) {
        std::ofstream(dir + "/History.ini") << "[Add Entry History]\r\nAuto Complete=" << (autoComplete ? 1 : 0)
                                            << "\r\nLoad History=1\r\nNum Chars=2\r\nCount=2\r\n0=testing\r\n1=toast\r\n";
    }
    // Runs the script inside the dialog's own loop, then cancels the dialog.
    template <class Dlg>
    void Run(Dlg& dlg, std::function<void()> script) {
        QTimer::singleShot(0, qApp, [&dlg, script] {
            script();
            if (dlg.GetSafeHwnd()) dlg.OnCancel();
        });
        dlg.DoModal();
    }
    std::string dir;
    CDictionary db;
    std::unique_ptr<CDictRecord> rs;
    CQtUserInterface ui;
    CUIScope scope{&ui};
};

}  // namespace

TEST_F(DialogsOnDesktop, AddEntryTypingGoesOnInTheFieldWhileTheCompletionListIsDropped) {
    History(true);
    CAddEntryDlg dlg(true, nullptr, rs.get());
    Run(dlg, [&] {
        ASSERT_TRUE(Active(dlg));
        auto* box = qobject_cast<QComboBox*>(dlg.m_cbTranslation.GetWidget());
        ASSERT_NE(box, nullptr);
        ClickOn(box->lineEdit());
        ASSERT_TRUE(WaitUntil([&] { return box->lineEdit()->hasFocus(); }));
        TypeText("tes");
        EXPECT_TRUE(WaitUntil([&] { return TextOf(box->lineEdit()) == "tes"; })) << TextOf(box->lineEdit()).toStdString();
        EXPECT_TRUE(dlg.m_cbTranslation.GetDroppedState());  // the list shows "testing"
        PressKey("Escape");
        EXPECT_TRUE(WaitUntil([&] { return !dlg.m_cbTranslation.GetDroppedState(); }));
        EXPECT_EQ(TextOf(box->lineEdit()), "tes");
        EXPECT_TRUE(dlg.GetSafeHwnd() != nullptr && dlg.GetWidget()->isVisible());
    });
}

TEST_F(DialogsOnDesktop, EnterInTheDroppedCompletionListFillsTheFieldAndAddsNothing) {
    History(true);
    CAddEntryDlg dlg(true, nullptr, rs.get());
    Run(dlg, [&] {
        ASSERT_TRUE(Active(dlg));
        auto* box = qobject_cast<QComboBox*>(dlg.m_cbTranslation.GetWidget());
        ASSERT_NE(box, nullptr);
        ClickOn(box->lineEdit());
        ASSERT_TRUE(WaitUntil([&] { return box->lineEdit()->hasFocus(); }));
        TypeText("tes");
        ASSERT_TRUE(WaitUntil([&] { return dlg.m_cbTranslation.GetDroppedState() != FALSE; }));
        // The matching history item is the lit one.
        EXPECT_TRUE(WaitUntil([&] {
            const QModelIndex lit = box->view()->currentIndex();
            return lit.isValid() && lit.data().toString() == "testing" &&
                   box->view()->selectionModel()->isSelected(lit);
        })) << "lit: " << box->view()->currentIndex().data().toString().toStdString();
        PressKey("Return");
        EXPECT_TRUE(WaitUntil([&] { return !dlg.m_cbTranslation.GetDroppedState(); }));
        EXPECT_TRUE(WaitUntil([&] { return TextOf(box->lineEdit()) == "testing"; }))
            << TextOf(box->lineEdit()).toStdString();
        // Nothing was added and nothing was said: the dialog is still there for the outline.
        SettleAWhile();
        EXPECT_EQ(QApplication::activeModalWidget(), dlg.GetWidget());
        EXPECT_TRUE(dlg.GetSafeHwnd() != nullptr && dlg.GetWidget()->isVisible());
        EXPECT_EQ(rs->CDaoRecordset::GetRecordCount(), 0);
    });
}

TEST_F(DialogsOnDesktop, ShiftSixOnASelectionTurnsTheBlanksIntoCarets) {
    History(false);
    {
        CAddEntryDlg dlg(true, nullptr, rs.get());
        Run(dlg, [&] {
            ASSERT_TRUE(Active(dlg));
            auto* box = qobject_cast<QComboBox*>(dlg.m_cbTranslation.GetWidget());
            ClickOn(box->lineEdit());
            ASSERT_TRUE(WaitUntil([&] { return box->lineEdit()->hasFocus(); }));
            TypeText("a b c");
            ASSERT_TRUE(WaitUntil([&] { return TextOf(box->lineEdit()) == "a b c"; }));
            PressKey("Home", kShift);
            ASSERT_TRUE(WaitUntil([&] { return box->lineEdit()->hasSelectedText(); }));
            PressKey("6", kShift);
            EXPECT_TRUE(WaitUntil([&] { return TextOf(box->lineEdit()) == "a^b^c"; }))
                << TextOf(box->lineEdit()).toStdString();
        });
    }
    {
        const CTime32 day(2024, 5, 17, 0, 0, 0, -1);
        rs->AddEntry(CSteno(CString("KAT"), 0), "one two", CTranFlags(0), day, dupReplace, 0, day, CTime32(-1));
        ASSERT_EQ(rs->FindSteno(CSteno(CString("KAT"), 0)), srchExact);
        CEditEntryDlg dlg(nullptr, rs.get());
        Run(dlg, [&] {
            ASSERT_TRUE(Active(dlg));
            QWidget* edit = dlg.GetDlgItem(IDC_EE_TRANSLATION)->GetWidget();
            ClickOn(edit);
            ASSERT_TRUE(WaitUntil([&] { return edit->hasFocus(); }));
            PressKey("End");
            PressKey("Home", kShift);
            PressKey("6", kShift);
            EXPECT_TRUE(WaitUntil([&] { return TextOf(edit) == "one^two"; })) << TextOf(edit).toStdString();
        });
    }
}

TEST_F(DialogsOnDesktop, ClickingACommandShowsItsDescriptionAndClickingASuggestionFillsTheReplacement) {
    const std::string path = dir + "/Commands.rcm";
    CCmdDatabase cmds;
    cmds.Create(path.c_str());
    cmds.Close();
    cmds.Open(path.c_str());
    ASSERT_NE(cmds.GetCommands(), nullptr);
    {
        CDlgEntry dlg(&cmds);
        Run(dlg, [&] {
            ASSERT_TRUE(Active(dlg));
            auto* list = qobject_cast<QListWidget*>(dlg.m_lbCommands.GetWidget());
            ASSERT_NE(list, nullptr);
            ASSERT_GT(list->count(), 3);
            const int row = list->currentRow() == 2 ? 3 : 2;
            const QString name = list->item(row)->text();
            const CString expected = cmds.GetCommands()->GetDescriptionString(
                static_cast<int>(cmds.GetCommands()->GetCommandValue(CString(name.toLatin1().constData()))));
            const QPoint at = list->viewport()->mapToGlobal(list->visualItemRect(list->item(row)).center());
            Click(at.x(), at.y());
            CString shown;
            EXPECT_TRUE(WaitUntil([&] {
                dlg.GetDlgItemText(IDC_DE_DESCRIPTION, shown);
                return list->currentRow() == row && shown == expected;
            })) << "row " << list->currentRow() << ", description \"" << shown.GetString() << "\" for "
                << name.toStdString();
        });
    }
    cmds.Close();

    AfxInstallSpellDialogs();
    CSpellChecker checker;
    CString words[3] = {"three", "there", "tree"};
    bool clicked = false;
    QTimer::singleShot(0, qApp, [&] {
        CDialog* dlg = CDialog::GetRunningModal();
        ASSERT_NE(dlg, nullptr);
        ASSERT_TRUE(Active(*dlg));
        auto* list = qobject_cast<QListWidget*>(dlg->GetDlgItem(IDC_SPELL_SUGGESTIONS)->GetWidget());
        QWidget* replacement = dlg->GetDlgItem(IDC_SPELL_REPLACEMENT)->GetWidget();
        ASSERT_NE(list, nullptr);
        const QPoint at = list->viewport()->mapToGlobal(list->visualItemRect(list->item(1)).center());
        Click(at.x(), at.y());
        EXPECT_TRUE(WaitUntil([&] { return TextOf(replacement) == "there"; })) << TextOf(replacement).toStdString();
        clicked = true;
        ClickOn(dlg->GetDlgItem(IDC_SPELL_REPLACE)->GetWidget());
    });
    CString r;
    EXPECT_EQ(checker.ShowSuggestionDlg("thre", r, words, 3), 0);  // Replace
    EXPECT_TRUE(clicked);
    EXPECT_EQ(r, "there");
}

namespace {
// A dialog that sizes itself before it is shown from its window and client rectangles, as the
// trainer's Edit Steno does: its window rectangle, made `shorter` pixels shorter.
class CShrinkingDialog : public CDialog {
public:
    explicit CShrinkingDialog(int shorter) : m_shorter(shorter) {}
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        GetWidget()->resize(320, 200);
        GetClientRect(&m_client);
        GetWindowRect(&m_before);
        SetWindowPos(nullptr, 0, 0, m_before.Width(), m_before.Height() - m_shorter,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        return TRUE;
    }
    int m_shorter;
    CRect m_client, m_before;
};
}  // namespace

// A window rectangle given before the window manager framed the window (the frame's extents may
// reach Qt with no move or resize of their own): the window comes up with it, and a rectangle
// read from the window before it was framed is the one it has once framed.
TEST_F(DialogsOnDesktop, AWindowRectangleGivenBeforeTheFrameIsKnownIsTheFramedWindows) {
    struct Case {
        const char* what;
        bool sameSize;  // the size the window reports, given back with a new place
    };
    for (const Case c : {Case{"given back", true}, Case{"new size", false}}) {
        SCOPED_TRACE(c.what);
        CDialog dlg;
        ASSERT_TRUE(dlg.Create(0));
        QWidget* w = dlg.GetWidget();
        w->resize(320, 200);
        CRect rc;
        dlg.GetWindowRect(&rc);
        const CRect asked = c.sameSize ? CRect(100, 100, 100 + rc.Width(), 100 + rc.Height()) : CRect(100, 100, 600, 450);
        dlg.MoveWindow(&asked);
        w->show();
        ASSERT_TRUE(WaitUntil([&] { return w->frameGeometry().size() != w->size(); })) << "no frame";
        if (c.sameSize) {
            EXPECT_TRUE(WaitUntil([&] { return w->size() == QSize(320, 200); })) << w->width() << "x" << w->height();
        } else {
            EXPECT_TRUE(WaitUntil([&] { return w->frameGeometry().size() == QSize(500, 350); }))
                << w->frameGeometry().width() << "x" << w->frameGeometry().height();
        }
        // Nothing more comes later.
        SettleAWhile();
        CRect now;
        dlg.GetWindowRect(&now);
        EXPECT_EQ(now.Width(), w->frameGeometry().width());
        EXPECT_EQ(now.Height(), w->frameGeometry().height());
        if (c.sameSize) {
            EXPECT_EQ(w->size(), QSize(320, 200));
            EXPECT_EQ(now.Size(), rc.Size()) << "the frame expected before is not the frame";
        } else {
            EXPECT_EQ(now.Size(), CSize(500, 350));
        }
        // Where the X server has it: the frame at the place asked. Checked for the window that
        // keeps its size: one resized as the window manager first frames it may still be placed
        // anew by the window manager under load.
        if (c.sameSize) {
            EXPECT_EQ(now.TopLeft(), CPoint(100, 100)) << now.left << "," << now.top;
            const std::vector<long> f = FrameExtents(w->winId());
            ASSERT_EQ(f.size(), 4u);
            const Rect client = ClientRect(w->winId());
            EXPECT_EQ(client, (Rect{static_cast<int>(100 + f[0]), static_cast<int>(100 + f[2]), 320, 200}))
                << "client " << client.x << "," << client.y << " " << client.w << "x" << client.h;
        }
        dlg.DestroyWindow();
    }

    // Sized from its own rectangles before it is first shown: the client area is as much shorter
    // as the window rectangle was made, and the window rectangle read before is the framed one.
    CShrinkingDialog shrinking(30);
    Run(shrinking, [&] {
        QWidget* w = shrinking.GetWidget();
        ASSERT_TRUE(WaitUntil([&] { return w->isVisible() && w->frameGeometry().size() != w->size(); })) << "no frame";
        SettleAWhile();
        EXPECT_EQ(shrinking.m_client.Size(), CSize(320, 200));
        EXPECT_EQ(w->size(), QSize(320, 170)) << w->width() << "x" << w->height();
        CRect now;
        shrinking.GetWindowRect(&now);
        EXPECT_EQ(now.Width(), shrinking.m_before.Width());
        EXPECT_EQ(now.Height(), shrinking.m_before.Height() - 30);
        EXPECT_EQ(now.Height(), w->frameGeometry().height());
    });
}
