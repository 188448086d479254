// A combo box listing the machine's serial ports (the behaviour is CPortsList's).
// Dialogs subclass one of their combo boxes with it, fill it once, select the stored port
// and read the choice back as a number.
#pragma once

#include "afxwin.h"
#include "serial/PortsList.h"

class CPortsComboBox : public CComboBox {
    DECLARE_DYNCREATE(CPortsComboBox)
public:
    CPortsComboBox();
    ~CPortsComboBox() override;

    void EnumerateSerialPorts(int bAddTest, int bAddNone, int bAddMore) { m_ports.EnumerateSerialPorts(bAddTest, bAddNone, bAddMore); }
    void AddAllPorts(unsigned int nFirst, unsigned int nLast) { m_ports.AddAllPorts(nFirst, nLast); }
    void AddRemoveNone(int bAdd) { m_ports.AddRemoveNone(bAdd); }
    void AddRemoveUsb(int bAdd) { m_ports.AddRemoveUsb(bAdd); }
    void AddRemoveMore(int bAdd) { m_ports.AddRemoveMore(bAdd); }
    unsigned int GetPort() const { return m_ports.GetPort(); }
    void SetCurSelByPort(unsigned int nPort) { m_ports.SetCurSelByPort(nPort); }

protected:
    // The user chose an entry (the combo box's selection change, reflected to the control).
    virtual void OnSelChange();
    DECLARE_MESSAGE_MAP()

private:
    // The list operations of this control, for CPortsList.
    class CList : public IComboBoxList {
    public:
        explicit CList(CComboBox& combo) : m_combo(combo) {}
        int GetCount() const override { return m_combo.GetCount(); }
        void ResetContent() override { m_combo.ResetContent(); }
        int AddString(LPCTSTR s) override { return m_combo.AddString(s); }
        int DeleteString(UINT i) override { return m_combo.DeleteString(i); }
        int FindStringExact(int start, LPCTSTR s) const override { return m_combo.FindStringExact(start, s); }
        int GetCurSel() const override { return m_combo.GetCurSel(); }
        int SetCurSel(int i) override { return m_combo.SetCurSel(i); }
        DWORD_PTR GetItemData(int i) const override { return m_combo.GetItemData(i); }
        int SetItemData(int i, DWORD_PTR d) override { return m_combo.SetItemData(i, d); }
        void GetLBText(int i, CString& s) const override { m_combo.GetLBText(i, s); }
        void ShowDropDown(BOOL show) override { m_combo.ShowDropDown(show); }

    private:
        CComboBox& m_combo;
    };

    CList m_list;
    CPortsList m_ports;
};
