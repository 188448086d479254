/*
 * Checks the list of serial ports: filling it from the system's device names, expanding it on
 * "MORE...", and adding or removing the special entries. Each entry's data is its port number, and
 * special entries carry 0, so the selected port is read from the data and not from the text. The
 * first tests run the logic on a list held in memory. The later ones use the real control in a
 * dialog, where a choice by the user reaches the control's own handler.
 */
#include "serial/PortsComboBox.h"
#include "serial/PortsList.h"

#include "devices/serialports.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>

#include <strings.h>

namespace {

// A combo box's list with the framework's rules: sorted insertion (case-insensitive)
// when the sort style is on, case-insensitive exact search, CB_ERR for "none".
class CListModel : public IComboBoxList {
public:
    explicit CListModel(bool sorted = false) : m_sorted(sorted) {}
    int GetCount() const override { return int(m_items.size()); }
    void ResetContent() override
    {
        m_items.clear();
        m_sel = -1;
    }
    // Returns where the entry landed, which in a sorted list need not be the end; a caller needs
    // that index to set the data. Equal texts go behind the ones already there. An insertion at or
    // before the selected entry moves the selection along with it.
    int AddString(LPCTSTR s) override
    {
        size_t at = m_items.size();
        if (m_sorted) {
            at = 0;
            while (at < m_items.size() && ::strcasecmp(m_items[at].text, s) <= 0)
                ++at;
        }
        m_items.insert(m_items.begin() + at, Item{s, 0});
        if (m_sel >= int(at))
            ++m_sel;
        return int(at);
    }
    // The index is unsigned, so a -1 from a failed search becomes a huge number and is refused.
    // Deleting the selected entry leaves nothing selected; deleting an earlier one shifts the
    // selection down.
    int DeleteString(UINT i) override
    {
        if (i >= m_items.size())
            return -1;
        m_items.erase(m_items.begin() + i);
        if (m_sel == int(i))
            m_sel = -1;
        else if (m_sel > int(i))
            --m_sel;
        return GetCount();
    }
    // The search begins after start and wraps round, looking at start itself last; -1 therefore
    // begins at entry 0. With an empty list the loop does not run, so nothing is divided by zero.
    int FindStringExact(int start, LPCTSTR s) const override
    {
        int n = GetCount();
        for (int k = 1; k <= n; ++k) {
            int i = (start + k) % n;
            if (::strcasecmp(m_items[i].text, s) == 0)
                return i;
        }
        return -1;
    }
    int GetCurSel() const override { return m_sel; }
    int SetCurSel(int i) override
    {
        m_sel = (i >= 0 && i < GetCount()) ? i : -1;
        return m_sel;
    }
    // at() throws on a bad index, so a wrong index in the tested code fails the test instead of
    // reading stray memory.
    DWORD_PTR GetItemData(int i) const override { return m_items.at(i).data; }
    int SetItemData(int i, DWORD_PTR d) override
    {
        m_items.at(i).data = d;
        return 0;
    }
    void GetLBText(int i, CString& s) const override { s = m_items.at(i).text; }
    // Counts the openings only; a call that closes the list adds nothing.
    void ShowDropDown(BOOL show) override { dropped += show ? 1 : 0; }

    std::string Texts() const
    {
        std::string out;
        for (const Item& it : m_items)
            out += std::string(it.text) + "=" + std::to_string(it.data) + " ";
        return out;
    }
    CString Selected() const { return m_sel < 0 ? CString("<none>") : m_items[m_sel].text; }

    int dropped = 0;

private:
    struct Item {
        CString text;
        DWORD_PTR data;
    };
    bool m_sorted;
    std::vector<Item> m_items;
    int m_sel = -1;
};

// Puts itself in as the source of device names for as long as it lives, and so must outlive the
// calls that list ports. A second one made meanwhile takes over from the first.
class CFakeEnumerator : public ISerialPortEnumerator {
public:
    explicit CFakeEnumerator(std::vector<CString> names, BOOL ok = TRUE) : m_names(std::move(names)), m_ok(ok)
    {
        AfxSetSerialPortEnumerator(this);
    }
    ~CFakeEnumerator() override { AfxSetSerialPortEnumerator(nullptr); }
    BOOL QueryDosDeviceNames(std::vector<CString>& names) override
    {
        // The names are handed out even when the result is FALSE, so a caller that ignores the
        // result would list them.
        names = m_names;
        return m_ok;
    }

private:
    std::vector<CString> m_names;
    BOOL m_ok;
};

} // namespace

TEST(PortsList, FillsFromDeviceNames)
{
    // Only "COM" with a fitting number counts: LPT1, AUX, a bare COM and COM1000 are left out,
    // while "com4" is accepted and keeps its spelling.
    CFakeEnumerator ports({"COM3", "LPT1", "COM10", "com4", "COM1000", "COM", "AUX"});
    struct Case {
        bool sorted;
        int test, none, more;
        const char* texts;
        const char* selected;
    } cases[] = {
        {false, 0, 0, 0, "NONE=0 COM3=3 COM10=10 com4=4 ", "NONE"},
        {false, 1, 1, 1, "NONE=0 COM3=3 COM10=10 com4=4 TEST=0 MORE...=0 ", "NONE"},
        {true, 1, 0, 1, "COM10=10 COM3=3 com4=4 MORE...=0 NONE=0 TEST=0 ", "COM10"},
    };
    // The unsorted list keeps the order in which the names were reported. The sorted one goes by
    // text, so COM10 comes before COM3, and as the first entry it is the one selected.
    for (const Case& c : cases) {
        CListModel list(c.sorted);
        CPortsList ports(list);
        ports.EnumerateSerialPorts(c.test, c.none, c.more);
        EXPECT_EQ(list.Texts(), c.texts);
        EXPECT_STREQ(list.Selected(), c.selected);
    }

    // Filling again replaces the entries.
    CListModel again;
    CPortsList r(again);
    r.EnumerateSerialPorts(1, 0, 0);
    r.EnumerateSerialPorts(1, 0, 0);
    EXPECT_EQ(again.Texts(), "NONE=0 COM3=3 COM10=10 com4=4 TEST=0 ");

    // The query offers COM1 but reports failure, so no port may be listed.
    CFakeEnumerator failing({"COM1"}, FALSE);
    CListModel empty;
    CPortsList q(empty);
    q.EnumerateSerialPorts(0, 0, 0);
    EXPECT_EQ(empty.Texts(), "NONE=0 ");
}

TEST(PortsList, MoreListsEveryPortOnce)
{
    CFakeEnumerator ports({"COM2", "COM200"});
    CListModel list;
    CPortsList p(list);
    p.EnumerateSerialPorts(0, 1, 1);
    ASSERT_EQ(list.Texts(), "NONE=0 COM2=2 COM200=200 MORE...=0 ");
    list.SetCurSel(1);
    p.OnSelChange();  // not "MORE...": nothing happens
    EXPECT_EQ(list.GetCount(), 4);
    EXPECT_EQ(list.dropped, 0);

    list.SetCurSel(3);
    // "MORE..." goes away and the list grows to COM1 through COM255 behind "NONE". The first entry
    // is selected and the list opens once, ready for the real choice.
    p.OnSelChange();
    EXPECT_EQ(list.GetCount(), 1 + 255);
    EXPECT_EQ(list.FindStringExact(-1, "MORE..."), -1);
    EXPECT_STREQ(list.Selected(), "NONE");
    EXPECT_EQ(list.dropped, 1);
    for (unsigned n = 1; n <= 255; ++n) {
        CString name;
        name.Format("COM%u", n);
        int i = list.FindStringExact(-1, name);
        ASSERT_NE(i, -1) << n;
        EXPECT_EQ(list.GetItemData(i), n);
        // The search goes on after i and comes back to i only when no other entry has the same
        // text. COM2 and COM200 were listed before the expansion and must not be added again.
        EXPECT_EQ(list.FindStringExact(i, name), i) << "listed twice: " << n;
    }
}

TEST(PortsList, SelectionByPort)
{
    CFakeEnumerator ports({"COM1", "COM5"});
    CListModel list;
    CPortsList p(list);
    EXPECT_EQ(p.GetPort(), 0u);  // nothing selected
    p.EnumerateSerialPorts(1, 0, 1);
    p.AddRemoveUsb(1);  // removes "NONE"
    ASSERT_EQ(list.Texts(), "COM1=1 COM5=5 TEST=0 MORE...=0 USB=0 ");
    p.SetCurSelByPort(5);
    EXPECT_EQ(p.GetPort(), 5u);
    p.SetCurSelByPort(7);  // not listed: unchanged
    EXPECT_EQ(p.GetPort(), 5u);
    // Port 0 fits every special entry, so the order decides; with "NONE" removed, "TEST" is the
    // first.
    p.SetCurSelByPort(0);  // the first entry with data 0
    EXPECT_STREQ(list.Selected(), "TEST");
    EXPECT_EQ(p.GetPort(), 0u);
}

TEST(PortsList, UsbNoneAndMoreEntries)
{
    CFakeEnumerator ports({});
    CListModel list;
    CPortsList p(list);
    p.EnumerateSerialPorts(0, 0, 0);
    ASSERT_EQ(list.Texts(), "NONE=0 ");
    // "USB" and "NONE" do not stand side by side here: adding the one takes the other out.
    p.AddRemoveUsb(1);
    EXPECT_EQ(list.Texts(), "USB=0 ");
    p.AddRemoveUsb(1);  // already there
    EXPECT_EQ(list.Texts(), "USB=0 ");
    list.SetCurSel(0);
    p.AddRemoveUsb(0);  // the only entry: "NONE" comes back and is selected
    EXPECT_EQ(list.Texts(), "NONE=0 ");
    EXPECT_STREQ(list.Selected(), "NONE");
    p.AddRemoveUsb(0);  // not there: nothing
    EXPECT_EQ(list.Texts(), "NONE=0 ");

    // Both ends of the range are included. "NONE" can be removed now because ports are there to
    // fill the list.
    p.AddAllPorts(3, 4);
    p.AddRemoveNone(0);
    EXPECT_EQ(list.Texts(), "COM3=3 COM4=4 ");
    // Added afterwards, "NONE" goes to the end and not to the top, and a second request for
    // "MORE..." changes nothing.
    p.AddRemoveNone(1);
    p.AddRemoveMore(1);
    p.AddRemoveMore(1);
    EXPECT_EQ(list.Texts(), "COM3=3 COM4=4 NONE=0 MORE...=0 ");
    list.SetCurSel(1);
    p.AddRemoveMore(0);  // not selected: the selection stays
    EXPECT_STREQ(list.Selected(), "COM4");
    p.AddAllPorts(4, 3);  // empty range
    EXPECT_EQ(list.GetCount(), 3);
}

TEST(PortsList, SystemEnumeratorListsConfiguredPorts)
{
    // No fake is in place, so the names come from the system's own enumerator. Setting a path for
    // port 77 is what makes COM77 appear.
    ASSERT_TRUE(AfxSetCommDevicePath(77, "/dev/ttyFake77"));
    CListModel list;
    CPortsList p(list);
    p.EnumerateSerialPorts(0, 0, 0);
    int i = list.FindStringExact(-1, "COM77");
    ASSERT_NE(i, -1);
    EXPECT_EQ(list.GetItemData(i), 77u);
    AfxSetCommDevicePath(77, "");
}

namespace {

constexpr UINT IDD_PORTS_PROBE = 60901;
constexpr int IDC_PORT = 1001;
constexpr int IDC_SORTED_PORT = 1002;
constexpr int IDC_CREATED_PORT = 1003;

// Registered while the program starts, before a test can ask for the dialog by its number. The
// third box has no entry because the dialog creates it in code.
const CDialogTemplateRegistration g_portsProbe(IDD_PORTS_PROBE,
                                               CDialogTemplate("Ports", 120, 60)
                                                   .ComboBox(IDC_PORT, 5, 5, 80, 60, CBS_DROPDOWNLIST)
                                                   .ComboBox(IDC_SORTED_PORT, 5, 25, 80, 60, CBS_DROPDOWNLIST | CBS_SORT));

// A derived control replaces the reaction to a choice.
class CCountingPortsComboBox : public CPortsComboBox {
public:
    int choices = 0;

protected:
    void OnSelChange() override
    {
        // The count comes on top of the usual handling; without the call to the base class,
        // "MORE..." would no longer expand the list.
        ++choices;
        CPortsComboBox::OnSelChange();
    }
};

// The three ways a dialog attaches the control: DDX_Control, SubclassDlgItem and Create.
class CPortsProbeDlg : public CDialog {
public:
    CPortsProbeDlg() : CDialog(IDD_PORTS_PROBE) {}
    void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, IDC_PORT, m_port); }
    BOOL OnInitDialog() override
    {
        // Must come first: the base class runs the data exchange, which binds m_port to its
        // window. Before that there is no list to fill.
        CDialog::OnInitDialog();
        m_port.EnumerateSerialPorts(1, 0, 1);
        // Has to follow the filling, since a port can be selected only once it is listed.
        m_port.SetCurSelByPort(m_stored);
        m_sorted.SubclassDlgItem(IDC_SORTED_PORT, this);
        m_sorted.EnumerateSerialPorts(0, 0, 1);
        m_created.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(5, 50, 120, 70), this, IDC_CREATED_PORT);
        m_created.EnumerateSerialPorts(0, 1, 1);
        return TRUE;
    }
    // Stands in the message map only to show that it is not called: the control deals with the
    // notification itself.
    void OnPortChange() { ++parentSaw; }
    CPortsComboBox m_port;
    CPortsComboBox m_sorted;
    CCountingPortsComboBox m_created;
    unsigned int m_stored = 2;
    int parentSaw = 0;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPortsProbeDlg, CDialog)
    ON_CBN_SELCHANGE(IDC_PORT, &CPortsProbeDlg::OnPortChange)
END_MESSAGE_MAP()

// The user picks entry i of the list, as a click in the drop-down does.
void Choose(CPortsComboBox& combo, int i)
{
    // Setting the index alone does not emit activated, the signal Qt sends for a choice by the
    // user, so it is emitted by hand. The ASSERT ends only this helper and not the test that calls
    // it.
    auto* widget = qobject_cast<QComboBox*>(combo.GetWidget());
    ASSERT_NE(widget, nullptr);
    widget->setCurrentIndex(i);
    emit widget->activated(i);
}

} // namespace

TEST(PortsComboBox, DialogListsPortsAndExpandsOnMore)
{
    CFakeEnumerator ports({"COM4", "COM2"});
    CPortsProbeDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_PORTS_PROBE));
    CPortsComboBox& combo = dlg.m_port;  // bound by DDX_Control
    // The five are NONE, COM4, COM2, TEST and MORE..., with the ports in the order reported.
    ASSERT_EQ(combo.GetCount(), 5);
    CString text;
    combo.GetLBText(0, text);
    EXPECT_STREQ(text, "NONE");
    EXPECT_EQ(combo.GetPort(), 2u);  // the stored port is selected
    combo.GetLBText(combo.GetCurSel(), text);
    EXPECT_STREQ(text, "COM2");
    EXPECT_EQ(combo.FindStringExact(-1, "com4"), 1);

    // The user chooses "MORE...": the list expands and drops down.
    Choose(combo, combo.FindStringExact(-1, "MORE..."));
    EXPECT_EQ(combo.GetCount(), 1 + 255 + 1);  // NONE, COM1..COM255, TEST
    EXPECT_EQ(combo.FindStringExact(-1, "MORE..."), -1);
    EXPECT_EQ(combo.GetCurSel(), 0);
    auto* widget = qobject_cast<QComboBox*>(combo.GetWidget());
    // Lets the drop-down appear before its visibility is checked; it is then closed so that it
    // does not stay open over the following steps.
    QCoreApplication::processEvents();
    EXPECT_TRUE(widget->view()->isVisible());
    widget->hidePopup();
    // The control handled its own notification; the dialog's entry does not run as well.
    EXPECT_EQ(dlg.parentSaw, 0);

    // Choosing a port changes nothing in the list.
    Choose(combo, combo.FindStringExact(-1, "COM7"));
    EXPECT_EQ(combo.GetCount(), 257);
    EXPECT_EQ(combo.GetPort(), 7u);

    // With the sort style the entries stand in order and the first is selected.
    CPortsComboBox& sorted = dlg.m_sorted;  // bound by SubclassDlgItem
    sorted.GetLBText(0, text);
    EXPECT_STREQ(text, "COM2");
    sorted.GetLBText(3, text);
    EXPECT_STREQ(text, "NONE");
    EXPECT_EQ(sorted.GetPort(), 2u);
    Choose(sorted, sorted.FindStringExact(-1, "MORE..."));
    // One less than the first box, which was also filled with "TEST".
    EXPECT_EQ(sorted.GetCount(), 1 + 255);
    widget = qobject_cast<QComboBox*>(sorted.GetWidget());
    widget->hidePopup();

    // Created by the dialog, of a derived class that replaces the reaction.
    CCountingPortsComboBox& created = dlg.m_created;
    Choose(created, created.FindStringExact(-1, "MORE..."));
    // One choice runs the handler once, although the expansion moves the selection itself.
    EXPECT_EQ(created.choices, 1);
    EXPECT_EQ(created.GetCount(), 1 + 255);
    qobject_cast<QComboBox*>(created.GetWidget())->hidePopup();

    // Dynamic creation, as dialogs that name the class do.
    CObject* made = RUNTIME_CLASS(CPortsComboBox)->CreateObject();
    // CreateObject gives null for a class that does not support dynamic creation. The object
    // belongs to the caller, hence the delete.
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CComboBox)));
    delete made;
    dlg.DestroyWindow();
}
