// A combo box listing the machine's serial ports (see CPortsList).
#pragma once

#include "serial/PortsList.h"

#include <QComboBox>

class CPortsComboBox : public QComboBox, public IComboBoxList {
public:
    // bSorted: entries are placed in alphabetical order (ignoring case) as they are added.
    explicit CPortsComboBox(QWidget* pParent = nullptr, bool bSorted = false);
    ~CPortsComboBox() override;

    void EnumerateSerialPorts(int bAddTest, int bAddNone, int bAddMore) { m_ports.EnumerateSerialPorts(bAddTest, bAddNone, bAddMore); }
    void AddAllPorts(unsigned int nFirst, unsigned int nLast) { m_ports.AddAllPorts(nFirst, nLast); }
    void AddRemoveNone(int bAdd) { m_ports.AddRemoveNone(bAdd); }
    void AddRemoveUsb(int bAdd) { m_ports.AddRemoveUsb(bAdd); }
    void AddRemoveMore(int bAdd) { m_ports.AddRemoveMore(bAdd); }
    unsigned int GetPort() const { return m_ports.GetPort(); }
    void SetCurSelByPort(unsigned int nPort) { m_ports.SetCurSelByPort(nPort); }

    // IComboBoxList
    int GetCount() const override;
    void ResetContent() override { clear(); }
    int AddString(LPCTSTR lpszString) override;
    int DeleteString(UINT nIndex) override;
    int FindStringExact(int nIndexStart, LPCTSTR lpszFind) const override;
    int GetCurSel() const override;
    int SetCurSel(int nSelect) override;
    DWORD_PTR GetItemData(int nIndex) const override;
    int SetItemData(int nIndex, DWORD_PTR dwItemData) override;
    void GetLBText(int nIndex, CString& rString) const override;
    void ShowDropDown(BOOL bShowIt = TRUE) override;

protected:
    // The user chose an entry; a derived class may react otherwise.
    virtual void OnSelChange();

private:
    bool m_bSorted;
    CPortsList m_ports;
};
