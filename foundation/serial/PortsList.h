// The serial-port list of a combo box: "COM%d" entries carrying their port number as
// item data, and the special entries "NONE", "USB", "TEST" and "MORE..." (item data 0).
#pragma once

#include "afx.h"

#include <vector>

// The combo-box operations the list needs, with the framework's meanings: AddString
// places the text by the control's sort style and returns its index (or a negative
// value); FindStringExact ignores case; CB_ERR (-1) is "none".
class IComboBoxList {
public:
    virtual ~IComboBoxList() = default;
    virtual int GetCount() const = 0;
    virtual void ResetContent() = 0;
    virtual int AddString(LPCTSTR lpszString) = 0;
    virtual int DeleteString(UINT nIndex) = 0;
    virtual int FindStringExact(int nIndexStart, LPCTSTR lpszFind) const = 0;
    virtual int GetCurSel() const = 0;
    virtual int SetCurSel(int nSelect) = 0;
    virtual DWORD_PTR GetItemData(int nIndex) const = 0;
    virtual int SetItemData(int nIndex, DWORD_PTR dwItemData) = 0;
    virtual void GetLBText(int nIndex, CString& rString) const = 0;
    virtual void ShowDropDown(BOOL bShowIt = TRUE) = 0;
};

// Where the port names come from: the system's DOS device names ("COM1", "LPT1", ...).
class ISerialPortEnumerator {
public:
    virtual ~ISerialPortEnumerator() = default;
    // FALSE when the system cannot be asked.
    virtual BOOL QueryDosDeviceNames(std::vector<CString>& names) = 0;
};

// The enumerator the port lists use (the system's unless a test installs another; the
// caller keeps ownership; null restores the system's).
ISerialPortEnumerator* AfxGetSerialPortEnumerator();
void AfxSetSerialPortEnumerator(ISerialPortEnumerator* pEnumerator);

class CPortsList {
public:
    explicit CPortsList(IComboBoxList& list) : m_list(list) {}

    // Fills the list afresh (a second call replaces what the first one listed).
    void EnumerateSerialPorts(int bAddTest, int bAddNone, int bAddMore);
    void AddAllPorts(unsigned int nFirst, unsigned int nLast);
    void AddRemoveNone(int bAdd);
    void AddRemoveUsb(int bAdd);
    void AddRemoveMore(int bAdd);
    unsigned int GetPort() const;
    void SetCurSelByPort(unsigned int nPort);
    // The reaction to a new selection: "MORE..." lists every port from 1 to 255.
    void OnSelChange();

private:
    int AddEntry(LPCTSTR text, DWORD_PTR data);

    IComboBoxList& m_list;
};
