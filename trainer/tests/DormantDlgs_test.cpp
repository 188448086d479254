// The dialogs no command opens: the port options with what they keep, and the exhibit list's
// court order on a transcript with exhibit marks.
#include "wren_fixture.h"

#include "../../transcript/tests/CommandDoc.h"
#include "DormantDlgs.h"
#include "serial/PortsList.h"

#include <QTimer>

using namespace wren;

namespace {

// Drives the dialogs in-process against a faked list of device names and reads the outcome back
// from their controls and from the profile. The port options run modally, so the steps for them
// are queued before the modal loop starts and execute inside it. The exhibit list is modeless and
// is driven by direct calls. Its ordering is checked first on bare pairs of exhibits, then on the
// marks collected from a document and the rows built from them.
struct Ports : ISerialPortEnumerator
{
    BOOL QueryDosDeviceNames(std::vector<CString>& names) override
    {
        // LPT1 is here to be filtered out. The gaps in the numbering keep list position and port
        // number apart: COM7 sits at index 2 of the filtered list, but 7 is what must be stored.
        names = {"COM1", "COM3", "LPT1", "COM7"};
        return TRUE;
    }
};

// Several pairs appear in both directions, and one compares an exhibit with its equal, which must
// give false: a strict ordering never puts an item before itself.
TEST(ExhibitOrder, PlaintiffFirstThenByNumberThenMarkedBeforeAdmitted)
{
    struct Case
    {
        const char *whoseA, *numberA;
        // 0 is a marked exhibit, 1 an admitted one.
        int typeA;
        const char *whoseB, *numberB;
        int typeB;
        bool before;
    } const cases[] = {
        {"PLAINTIFF'S", "9", 0, "DEFENDANT'S", "1", 0, true},
        {"DEFENDANT'S", "1", 0, "STATE'S", "9", 0, false},
        {"GOVERNMENT", "2", 0, "DEFENDANT'S", "1", 0, true},
        {"PLAINTIFF'S", "2", 0, "PLAINTIFF'S", "10", 0, true},  // integers, not text
        {"PLAINTIFF'S", "10", 0, "PLAINTIFF'S", "2", 0, false},
        {"DEFENDANT'S", "A", 0, "DEFENDANT'S", "B", 0, true},   // text
        {"DEFENDANT'S", "B", 0, "DEFENDANT'S", "A", 0, false},
        {"STATE'S", "4", 0, "STATE'S", "4", 1, true},           // marked before admitted
        {"STATE'S", "4", 1, "STATE'S", "4", 0, false},
        {"STATE'S", "4", 0, "STATE'S", "4", 0, false},
        {"STATE'S", "4", 0, "STATE'S", "04", 1, true},          // equal as integers
    };
    for (const Case& c : cases) {
        const CKRExhibit a(c.whoseA, c.numberA, "", c.typeA), b(c.whoseB, c.numberB, "", c.typeB);
        EXPECT_EQ(CExhibitsDlg::Before(a, b), c.before) << c.whoseA << c.numberA << "/" << c.whoseB << c.numberB;
    }
}

class DormantDlgsTest : public WrenTest
{
protected:
    void SetUp() override
    {
        WrenTest::SetUp();
        ASSERT_TRUE(Start({Lesson("Lesson 1.cvx")}));
        // Set only once the program has started; a failed start leaves SetUp at the assertion
        // above, and TearDown still runs.
        AfxSetSerialPortEnumerator(&m_ports);
    }
    void TearDown() override
    {
        // The enumerator is registered by address, so it is withdrawn while m_ports still exists.
        AfxSetSerialPortEnumerator(nullptr);
        WrenTest::TearDown();
    }
    Ports m_ports;
};

TEST_F(DormantDlgsTest, PortAndBaudAreKeptPerSection)
{
    struct Case
    {
        const char* section;
        // A factory rather than an instance, because each case needs a second, fresh dialog that
        // can know the values only from the profile.
        std::function<std::unique_ptr<CPortOptionsDlg>()> make;
        const char* caption;
    } const cases[] = {
        {"ViewerPort", [] { return std::make_unique<CViewerPortOptionsDlg>(); }, "Viewer Options"},
        {"DocSync", [] { return std::make_unique<CDocSyncOptionsDlg>(); }, "Doc Sync Options"},
    };
    for (const Case& c : cases) {
        // The defaults: port 1, 2400 baud.
        std::unique_ptr<CPortOptionsDlg> dlg = c.make();
        CString shownPort, shownBaud, caption;
        // DoModal blocks, so this is queued first and runs from the dialog's own loop. The
        // captured locals outlive that call. A failed ASSERT in here leaves only the lambda, not
        // the test.
        QTimer::singleShot(0, [&] {
            CDialog* d = CDialog::GetRunningModal();
            ASSERT_NE(d, nullptr);
            d->GetWindowText(caption);
            d->GetDlgItemText(IDC_PORT_LIST, shownPort);
            d->GetDlgItemText(IDC_BAUD_LIST, shownBaud);
            auto* ports = static_cast<CComboBox*>(d->GetDlgItem(IDC_PORT_LIST));
            std::string listed;
            for (int i = 0; i < ports->GetCount(); ++i) {
                CString t;
                ports->GetLBText(i, t);
                listed += std::string(t.GetString()) + ",";
            }
            EXPECT_EQ(listed, "COM1,COM3,COM7,") << c.section;  // serial ports only
            ports->SetCurSel(ports->FindStringExact(-1, "COM7"));
            auto* baud = static_cast<CComboBox*>(d->GetDlgItem(IDC_BAUD_LIST));
            EXPECT_EQ(baud->GetCount(), 15);
            baud->SetCurSel(baud->FindStringExact(-1, "57600"));
            // Goes through the dialog's OK command, so the values are stored the way a user's
            // click would store them.
            d->SendMessage(WM_COMMAND, IDOK, 0);
        });
        EXPECT_EQ(dlg->DoModal(), IDOK);
        EXPECT_EQ(caption, CString(c.caption));
        EXPECT_EQ(shownPort, CString("COM1")) << c.section;
        EXPECT_EQ(shownBaud, CString("2400")) << c.section;
        // The port is kept as a number and the baud rate as text. The fallbacks 0 and "" differ
        // from the expected values, so a missing entry fails.
        EXPECT_EQ(Profile().GetProfileInt(c.section, "Port", 0), 7u) << c.section;
        EXPECT_EQ(Profile().GetProfileString(c.section, "Baud", ""), CString("57600")) << c.section;

        // The stored values come back.
        dlg = c.make();
        QTimer::singleShot(0, [&] {
            CDialog* d = CDialog::GetRunningModal();
            ASSERT_NE(d, nullptr);
            d->GetDlgItemText(IDC_PORT_LIST, shownPort);
            d->GetDlgItemText(IDC_BAUD_LIST, shownBaud);
            d->EndDialog(IDCANCEL);
        });
        dlg->DoModal();
        EXPECT_EQ(shownPort, CString("COM7")) << c.section;
        EXPECT_EQ(shownBaud, CString("57600")) << c.section;
    }
    // Each section keeps its own.
    Profile().WriteProfileInt("ViewerPort", "Port", 3);
    // Still 7 from the loop above, although ViewerPort has just become 3.
    EXPECT_EQ(Profile().GetProfileInt("DocSync", "Port", 0), 7u);
}

TEST_F(DormantDlgsTest, TheExhibitListInCourtOrderWithMarkedAndAdmittedPages)
{
    CCommandDoc doc;
    // Added out of court order, so a list that merely kept insertion order would fail.
    const int def2 = doc.AddExhibit(CKRExhibit("DEFENDANT'S", "2", "Letter", 0));
    const int pl10 = doc.AddExhibit(CKRExhibit("PLAINTIFF'S", "10", "Contract", 0));
    const int pl2 = doc.AddExhibit(CKRExhibit("PLAINTIFF'S", "2", "Photo", 0));
    const int pl2adm = doc.AddExhibit(CKRExhibit("PLAINTIFF'S", "2", "Photo", 1));
    CString l0, l1, l2;
    // A mark in the text is [E<id>], with the id that AddExhibit returned. The first page carries
    // two marks, the other two pages one each.
    l0.Format("a[E%d]b[E%d]", def2, pl10);
    l1.Format("c[E%d]", pl2);
    l2.Format("d[E%d]", pl2adm);
    doc.SetPages({{{l0.GetString(), 0}}, {{l1.GetString(), 0}}, {{l2.GetString(), 0}}});

    // One entry per mark, so the admitted copy of exhibit 2 counts separately here.
    const std::vector<ExhibitMark> marks = CExhibitsDlg::CollectMarks(doc);
    ASSERT_EQ(marks.size(), 4u);
    EXPECT_EQ(marks[0].exhibit.GetID(), pl2);
    EXPECT_EQ(marks[1].exhibit.GetID(), pl2adm);
    EXPECT_EQ(marks[2].exhibit.GetID(), pl10);
    EXPECT_EQ(marks[3].exhibit.GetID(), def2);

    CExhibitsDlg dlg(&doc, frame());
    ASSERT_TRUE(dlg.Create());
    auto* list = static_cast<CListCtrl*>(dlg.GetDlgItem(IDC_EXHIBITS_LIST));
    ASSERT_EQ(list->GetItemCount(), 3);  // the admission has no row of its own
    const char* const numbers[] = {"2", "10", "2"};
    const char* const whose[] = {"PLAINTIFF'S", "PLAINTIFF'S", "DEFENDANT'S"};
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(list->GetItemText(r, 0), CString(numbers[r])) << r;
        EXPECT_EQ(list->GetItemText(r, 1), CString(whose[r])) << r;
    }
    CString mar, adm;
    // Page numbers are padded on the left to five characters in the list, so the expected text
    // needs the same padding.
    mar.Format("%5s", doc.GetPrintPageNumber(1).GetString());
    adm.Format("%5s", doc.GetPrintPageNumber(2).GetString());
    EXPECT_EQ(list->GetItemText(0, 3), mar);
    EXPECT_EQ(list->GetItemText(0, 4), adm);
    // Plaintiff's 10 was marked but never admitted, which leaves the admitted column empty.
    EXPECT_EQ(list->GetItemText(1, 4), CString());
    EXPECT_EQ(list->GetItemData(2), static_cast<DWORD_PTR>(def2));

    list->SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    dlg.SendMessage(WM_COMMAND, 3, 0);  // View
    EXPECT_EQ(m_ui.LastMessage(), CString("2"));
    // Moves are kept.
    dlg.MoveWindow(40, 50, 300, 250);
    // Lets pending window events run before the profile is read. The position must be there while
    // the dialog is still open.
    QApplication::processEvents();
    EXPECT_EQ(Profile().GetProfileInt("ExhibitsDlg", "Spacing X", -1), 40u);
    dlg.DestroyWindow();
}

}  // namespace
