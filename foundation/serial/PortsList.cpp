/*
 * Keeps the serial ports in a combo box and turns the selection into a port number. AddEntry
 * stores the number as item data, and GetPort and SetCurSelByPort go by that number, not by the
 * text. EnumerateSerialPorts starts the list afresh; choosing "MORE..." extends it through
 * OnSelChange.
 */
#include "serial/PortsList.h"

#include "devices/serialports.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kErr = -1;

class CSystemPortEnumerator : public ISerialPortEnumerator {
public:
    BOOL QueryDosDeviceNames(std::vector<CString>& names) override
    {
        names = AfxQueryCommPortNames();
        return TRUE;
    }
};

CSystemPortEnumerator g_system;
std::atomic<ISerialPortEnumerator*> g_enumerator{nullptr};

} // namespace

ISerialPortEnumerator* AfxGetSerialPortEnumerator()
{
    // Loaded once, so the test and the result use the same pointer even if another thread installs
    // an enumerator.
    ISerialPortEnumerator* p = g_enumerator.load();
    return p ? p : &g_system;
}

void AfxSetSerialPortEnumerator(ISerialPortEnumerator* pEnumerator)
{
    g_enumerator = pEnumerator;
}

int CPortsList::AddEntry(LPCTSTR text, DWORD_PTR data)
{
    // A sorted control may insert anywhere, so the number must go to the index returned here.
    int index = m_list.AddString(text);
    if (index >= 0)
        m_list.SetItemData(index, data);
    return index;
}

void CPortsList::EnumerateSerialPorts(int bAddTest, int bAddNone, int bAddMore)
{
    m_list.ResetContent();
    // The list is empty here, so "NONE" always comes first.
    AddRemoveNone(bAddNone);

    std::vector<CString> names;
    if (AfxGetSerialPortEnumerator()->QueryDosDeviceNames(names)) {
        for (const CString& name : names) {
            // "COM" and one to three more characters: "COM7" gives 7 and "com12" gives 12, while
            // "LPT1" is passed over.
            int length = name.GetLength();
            if (length < 4 || length > 6 || ::strncasecmp(name, "COM", 3) != 0)
                continue;
            AddEntry(name, static_cast<DWORD_PTR>(std::strtoul(name.GetString() + 3, nullptr, 10)));
        }
    }
    if (bAddTest)
        AddEntry("TEST", 0);
    AddRemoveMore(bAddMore);
    m_list.SetCurSel(0);
}

void CPortsList::AddAllPorts(unsigned int nFirst, unsigned int nLast)
{
    for (unsigned int n = nFirst; n <= nLast && n >= nFirst; ++n) {
        CString name;
        name.Format("COM%u", n);
        if (m_list.FindStringExact(-1, name) == kErr)
            AddEntry(name, n);
        // If nLast is the largest unsigned value, ++n would wrap to 0, and with nFirst 0 the loop
        // condition would hold again.
        if (n == 0xFFFFFFFFu)
            break;
    }
}

void CPortsList::AddRemoveNone(int bAdd)
{
    // An empty list gets "NONE" even when bAdd is 0.
    if (bAdd || m_list.GetCount() == 0) {
        AddEntry("NONE", 0);
        return;
    }
    int index = m_list.FindStringExact(-1, "NONE");
    if (index != kErr)
        m_list.DeleteString(static_cast<UINT>(index));
}

void CPortsList::AddRemoveUsb(int bAdd)
{
    int index = m_list.FindStringExact(-1, "USB");
    if (bAdd && index == kErr) {
        AddEntry("USB", 0);
        // "USB" is already listed, so the count is not 0 and this removes "NONE" instead of adding
        // it.
        AddRemoveNone(0);
    } else if (!bAdd && index != kErr) {
        bool selected = m_list.GetCurSel() == index;
        m_list.DeleteString(static_cast<UINT>(index));
        // Adds "NONE" if "USB" was the last entry; otherwise removes any "NONE" still there.
        AddRemoveNone(0);
        if (selected)
            m_list.SetCurSel(0);
    }
}

void CPortsList::AddRemoveMore(int bAdd)
{
    int index = m_list.FindStringExact(-1, "MORE...");
    if (bAdd && index == kErr) {
        AddEntry("MORE...", 0);
    } else if (!bAdd && index != kErr) {
        // Asked before the deletion, which would leave nothing selected.
        bool selected = m_list.GetCurSel() == index;
        m_list.DeleteString(static_cast<UINT>(index));
        if (selected)
            m_list.SetCurSel(0);
    }
}

unsigned int CPortsList::GetPort() const
{
    int sel = m_list.GetCurSel();
    if (sel == kErr)
        return 0;
    return static_cast<unsigned int>(m_list.GetItemData(sel));
}

void CPortsList::SetCurSelByPort(unsigned int nPort)
{
    // The first match wins, so 0 selects the first special entry; without a match the selection
    // stays.
    for (int i = 0; i < m_list.GetCount(); ++i) {
        if (m_list.GetItemData(i) == nPort) {
            m_list.SetCurSel(i);
            return;
        }
    }
}

void CPortsList::OnSelChange()
{
    int sel = m_list.GetCurSel();
    if (sel == kErr)
        return;
    CString text;
    m_list.GetLBText(sel, text);
    if (text != "MORE...")
        return;
    AddAllPorts(1, 255);
    // "MORE..." is the selected entry, so removing it moves the selection to the first one; the
    // list then drops down for a new choice.
    AddRemoveMore(0);
    m_list.ShowDropDown(TRUE);
}
